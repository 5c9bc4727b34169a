// The Rdbms classes through the dispatcher and the direct back end, against
// the real unixODBC driver manager with the SQLite and PostgreSQL drivers.
#include "OdbcClientLib/tests/TestDataSources.h"

#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/CatalogRows.h"
#include "RdbmsLib/Connection.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/RepositorySettings.h"
#include "RdbmsLib/Statement.h"
#include "RdbmsLib/Transaction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace Orvalin::Rdbms {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Testing::TestDataSources;

constexpr int Arch64 = VqOdbcArchitecture64;

// Converts UTF-8 test text, including non-ASCII literals, to the wide strings the Rdbms calls
// take.
std::wstring L8(const std::string& utf8)
{
    return Utf8ToUtf16(utf8);
}

// Returns the message instead of asserting, so a missing exception shows up as a text mismatch.
// Anything not derived from std::exception passes through and fails the test.
template <typename F>
std::string ErrorText(F&& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no exception>";
}

// A buffer with a value type no table knows, or a length ODBC refuses.
class OddBuffer : public IDataType {
public:
    // The defaults pair an unknown value type with an ordinary length. Passing SQL_C_CHAR and -1
    // does the reverse: a known type whose length SQLBindCol refuses.
    explicit OddBuffer(SQLSMALLINT valueType = 99, SQLLEN length = sizeof(std::int64_t))
        : m_valueType(valueType), m_length(length)
    {}
    void PreColumnBind(std::uint64_t, std::int32_t) override {}
    SQLSMALLINT ValueType() const override { return m_valueType; }
    SQLLEN BufferLength() const override { return m_length; }
    SQLPOINTER ValuePointer() override { return &m_value; }
    SQLLEN* IndicatorPointer() override { return &m_indicator; }
    SQLULEN ColumnSize() const override { return 0; }

private:
    SQLSMALLINT m_valueType;
    SQLLEN m_length;
    std::int64_t m_value = 0;
    SQLLEN m_indicator = 0;
};

// The driver writes straight into these members, so a row must neither move nor go out of scope
// while a statement may still fetch into it.
struct PersonRow {
    SLongDataType Id;
    WCharDataType Name;
    WCharDataType Note;
    TimestampDataType Stamp;
    SShortDataType Small;

    // The order must follow the select list, because columns are matched by position and the names
    // serve error messages. nameWidth counts UTF-16 units.
    static std::vector<ColumnBinding> GetColumnBindings(PersonRow& row, std::uint64_t nameWidth = 40,
                                                        std::int32_t truncation = 0)
    {
        return {{L"id", &row.Id, 1, 0},
                {L"name", &row.Name, nameWidth, truncation},
                {L"note", &row.Note, 10, 0},
                {L"stamp", &row.Stamp, 1, 0},
                {L"small", &row.Small, 1, 0}};
    }
};

// Every test leaves the dispatcher with no more numbers registered than it
// found: nothing the Rdbms classes allocate outlives its owner.
class HandleCheckedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared data sources are set up before counting, so handles opened on their behalf
        // belong to the baseline and not to the test.
        TestDataSources::Get();
        m_baseline = VqOdbcDispatcher::Instance().OpenHandles();
    }
    // Runs after the test body, when its local statements and connections are already destroyed.
    void TearDown() override { EXPECT_TRUE(VqOdbcDispatcher::Instance().OpenHandles() == m_baseline); }

private:
    VqOdbcDispatcher::HandleCounts m_baseline;
};
using RdbmsConnectTest = HandleCheckedTest;
using RdbmsPoolTest = HandleCheckedTest;
using RdbmsRepositoryTest = HandleCheckedTest;

class RdbmsTest : public HandleCheckedTest {
protected:
    void SetUp() override
    {
        // The baseline must be taken before the environment below exists, or its handles would be
        // counted as already there and TearDown would see fewer.
        HandleCheckedTest::SetUp();
        m_environment = Environment::Create(10);
        m_connection = m_environment->Connect(L8(TestDataSources::SqliteDsn), L"", L"", Arch64);
        m_statement = m_connection->CreateStatement();
        // The database outlives a single test, so a table left by the previous one has to go
        // first.
        m_statement->ExecDirect(L"drop table if exists person");
        m_statement->ExecDirect(
            L"create table person (id integer, name varchar(40), note varchar(10), stamp timestamp, small smallint)");
    }

    void TearDown() override
    {
        // Released from the inside out and before the base check. Fixture members would otherwise
        // live until after TearDown and count as handles left open.
        m_statement.reset();
        m_connection.reset();
        m_environment.reset();
        HandleCheckedTest::TearDown();
    }

    std::shared_ptr<Environment> m_environment;
    std::shared_ptr<IConnection> m_connection;
    std::shared_ptr<IStatement> m_statement;
};

// Text beyond ASCII, and beyond the Basic Multilingual Plane (two UTF-16
// units per character), survives the UTF-16 buffers both ways.
const std::wstring Accented = L8("Grüße, 北京");
// Nine characters but eleven UTF-16 units, since the clef and the emoji take two each.
// Utf16Length(Astral) is therefore 11, the item count used for binding below.
const std::wstring Astral = L8("𝄞 notes 😀");

TEST_F(RdbmsTest, RowsWrittenAndReadBackThroughBoundColumns)
{
    EXPECT_EQ(m_statement->ExecDirect(L"insert into person values (1, '" + Accented +
                                      L"', 'short', '2024-02-29 13:14:15', 7)"),
              SqlResult::Success);
    // The count belongs to the latest execution on the handle, so it is read before the next
    // statement runs.
    EXPECT_EQ(m_statement->RowCount(), 1);
    // The driver manager hands SQL text to a narrow driver (SQLite's) through
    // UCS-2, which has no room for characters beyond the BMP; parameters
    // carry them whole.
    WCharDataType astral(Astral);
    // nullopt leaves the SQL type to the lookup by value type. The buffer is read when the
    // statement executes, so astral has to stay alive until then.
    m_statement->BindParameters({{SQL_PARAM_INPUT, std::nullopt, &astral, Utf16Length(Astral), 0}});
    m_statement->ExecDirect(L"insert into person values (2, ?, NULL, NULL, NULL)");
    EXPECT_EQ(m_statement->RowCount(), 1);
    // Both rows match, so the count is 2, and the first row's small changes from 7 to 8, the value
    // expected further down.
    m_statement->ExecDirect(L"update person set small = 8 where id < 3");
    EXPECT_EQ(m_statement->RowCount(), 2);
    const SqlResult none = m_statement->ExecDirect(L"update person set small = 9 where id > 100");
    // ODBC 3 reports an update that touched no row as SQL_NO_DATA, while older behaviour is plain
    // success. Either is accepted, and the row count of 0 settles the matter.
    EXPECT_TRUE(none == SqlResult::NoData || none == SqlResult::Success);
    EXPECT_EQ(m_statement->RowCount(), 0);

    PersonRow row;
    m_statement->ExecDirect(L"select id, name, note, stamp, small from person order by id");
    EXPECT_EQ(m_statement->NumResultCols(), 5);
    // Bound once after execution; the later fetches reuse the same buffers, so each row overwrites
    // the one before.
    m_statement->BindColumns(PersonRow::GetColumnBindings(row));

    ASSERT_EQ(m_statement->Fetch(), SqlResult::Success);
    EXPECT_EQ(row.Id.Value(), 1);
    EXPECT_EQ(ToWString(row.Name), Accented);
    EXPECT_EQ(ToWString(row.Note), L"short");
    const SQL_TIMESTAMP_STRUCT& stamp = row.Stamp.Value();
    EXPECT_EQ(stamp.year, 2024);
    EXPECT_EQ(stamp.month, 2);
    EXPECT_EQ(stamp.day, 29);
    EXPECT_EQ(stamp.hour, 13);
    EXPECT_EQ(stamp.second, 15);
    EXPECT_EQ(row.Small.Value(), 8);

    ASSERT_EQ(m_statement->Fetch(), SqlResult::Success);
    EXPECT_EQ(ToWString(row.Name), Astral);
    // The length comes back in UTF-16 units, 11 here, not in characters.
    EXPECT_EQ(row.Name.ItemCount(), Utf16Length(Astral));
    // NULL columns: the text reads as empty or absent, everything else refuses.
    EXPECT_EQ(ToWString(row.Note), L"");
    EXPECT_EQ(ToOptionalWString(row.Note), std::nullopt);
    EXPECT_EQ(ErrorText([&] { row.Note.Data(); }), "Can't access null object");
    EXPECT_EQ(ErrorText([&] { row.Stamp.Value(); }), "Can't access null object");

    // At the end the buffers keep the last row.
    EXPECT_EQ(m_statement->Fetch(), SqlResult::NoData);
    EXPECT_EQ(row.Id.Value(), 2);
}

// The name has 11 units and the buffer takes 3, so the driver cuts it. With truncation 0 the value
// counts as unusable; with 1 the first three units remain, which are the two of the clef and the
// space after it.
TEST_F(RdbmsTest, AValueWiderThanItsColumnIsNotValidUnlessTruncationIsAccepted)
{
    WCharDataType astral(Astral);
    m_statement->BindParameters({{SQL_PARAM_INPUT, std::nullopt, &astral, Utf16Length(Astral), 0}});
    m_statement->ExecDirect(L"insert into person (id, name) values (1, ?)");
    for (const std::int32_t truncation : {0, 1}) {
        PersonRow row;
        // On the second pass this also closes the cursor that the first pass left open.
        m_statement->ExecDirect(L"select id, name, note, stamp, small from person");
        m_statement->BindColumns(PersonRow::GetColumnBindings(row, 3, truncation));
        ASSERT_EQ(m_statement->Fetch(), SqlResult::SuccessWithInfo) << "the driver reports the truncation";
        if (truncation == 0) {
            EXPECT_EQ(ErrorText([&] { ToWString(row.Name); }), "Data is not valid");
            EXPECT_EQ(ErrorText([&] { row.Name.ItemCount(); }), "Data is not valid");
            // Copying goes through the same check as reading, so a cut value cannot slip into
            // another buffer unnoticed.
            EXPECT_EQ(ErrorText([&] { WCharDataType copy(row.Name); }), "Data is not valid");
        } else {
            EXPECT_EQ(row.Name.ItemCount(), 3u);
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(row.Name.Data()), 3),
                      ToUtf16Units(Astral).substr(0, 3));
        }
        EXPECT_EQ(row.Id.Value(), 1) << "the other members read normally";
        // Unbinds before row leaves the scope; otherwise the handle would keep pointers into a
        // destroyed object.
        m_statement->BindColumns({});
    }
}

TEST_F(RdbmsTest, ParametersAreBoundByPosition)
{
    SLongDataType id(7);
    WCharDataType name(Astral);
    SShortDataType small;  // NULL
    // The first entry fills the first question mark and so on. The third names SQL_INTEGER itself,
    // which replaces the type the lookup gives.
    m_statement->BindParameters({{SQL_PARAM_INPUT, std::nullopt, &id, 1, 0},
                                 {SQL_PARAM_INPUT, std::nullopt, &name, Utf16Length(Astral), 0},
                                 {SQL_PARAM_INPUT, SQL_INTEGER, &small, 1, 0}});
    m_statement->ExecDirect(L"insert into person (id, name, small) values (?, ?, ?)");
    EXPECT_EQ(m_statement->RowCount(), 1);

    PersonRow row;
    // A fresh statement carries none of the parameter bindings made on m_statement.
    auto reader = m_connection->CreateStatement();
    reader->ExecDirect(L"select id, name, note, stamp, small from person");
    reader->BindColumns(PersonRow::GetColumnBindings(row));
    ASSERT_EQ(reader->Fetch(), SqlResult::Success);
    EXPECT_EQ(row.Id.Value(), 7);
    EXPECT_EQ(ToWString(row.Name), Astral);
    // A default-constructed buffer is NULL and arrives in the table as NULL.
    EXPECT_TRUE(row.Small.IsNull());
}

// Work inside a transaction takes effect at Commit and is undone when the
// scope is left without it, by a failure too; a transaction begun inside
// another leaves the end to the outer one. Afterwards each statement commits
// by itself again.
TEST_F(RdbmsTest, TransactionsCommitOrRollBackTheirStatements)
{
    // Reads the ids through a new statement on the same connection, so uncommitted rows are
    // visible too. The ordering makes the result comparable with a fixed list.
    const auto ids = [&] {
        SLongDataType id;
        auto reader = m_connection->CreateStatement();
        reader->ExecDirect(L"select id from person order by id");
        reader->BindColumns({{L"id", &id, 1, 0}});
        std::vector<std::int32_t> found;
        while (reader->Fetch() != SqlResult::NoData)
            found.push_back(id.Value());
        return found;
    };
    const auto insert = [&](int id) {
        m_statement->ExecDirect(L"insert into person (id) values (" + std::to_wstring(id) + L")");
    };
    {
        // Leaves the block without Commit, so its destructor rolls row 1 back and then restores
        // autocommit, as the two checks after the block show.
        Transaction left(m_connection);
        EXPECT_FALSE(m_connection->AutoCommit());
        insert(1);
        EXPECT_EQ(ids(), std::vector<std::int32_t>{1}) << "the connection sees its own work";
    }
    EXPECT_TRUE(m_connection->AutoCommit());
    EXPECT_EQ(ids(), std::vector<std::int32_t>{});

    {
        Transaction outer(m_connection);
        insert(2);
        {
            // Finds autocommit already off, so it does not own the transaction. Its Commit returns
            // at once, and row 3 is kept only because the outer one commits.
            Transaction inner(m_connection);
            insert(3);
            inner.Commit();
        }
        EXPECT_FALSE(m_connection->AutoCommit()) << "the inner transaction ended nothing";
        outer.Commit();
        // The second call returns early because the transaction is already marked as ended.
        outer.Commit();
    }
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{2, 3}));

    EXPECT_THAT(ErrorText([&] {
                    // The bad insert throws out of the lambda. Unwinding destroys this object and
                    // rolls row 4 back before ErrorText returns the message.
                    Transaction failing(m_connection);
                    insert(4);
                    m_statement->ExecDirect(L"insert into no_such_table values (1)");
                    failing.Commit();
                }),
                HasSubstr("no_such_table"));
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{2, 3}));
    // Runs with no transaction open, so it shows that the failed one gave autocommit back.
    insert(5);
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{2, 3, 5})) << "each statement commits by itself again";
}

TEST_F(RdbmsTest, ValueTypesMapToSqlTypes)
{
    // A sample of the table. SQL_C_INTERVAL_DAY checks the interval loop, where the code maps to
    // itself, and SQL_C_UBIGINT checks that an unsigned type shares the SQL type of the signed
    // one.
    const std::vector<std::pair<SQLSMALLINT, SQLSMALLINT>> cases = {{SQL_C_WCHAR, SQL_WVARCHAR},
                                                                    {SQL_C_SLONG, SQL_INTEGER},
                                                                    {SQL_C_SSHORT, SQL_SMALLINT},
                                                                    {SQL_C_TIMESTAMP, SQL_TYPE_TIMESTAMP},
                                                                    {SQL_C_UBIGINT, SQL_BIGINT},
                                                                    {SQL_C_FLOAT, SQL_FLOAT},
                                                                    {SQL_C_INTERVAL_DAY, SQL_INTERVAL_DAY},
                                                                    {SQL_C_GUID, SQL_GUID},
                                                                    {SQL_C_UTINYINT, SQL_TINYINT}};
    for (const auto& [valueType, sqlType] : cases)
        EXPECT_EQ(SqlTypeForValueType(valueType), sqlType) << valueType;
    // SQL_C_DEFAULT asks the driver to choose a type and has no entry, so the lookup throws.
    EXPECT_EQ(ErrorText([] { SqlTypeForValueType(SQL_C_DEFAULT); }), "Unexpected SQL_C_XXX datatype used");

    // The lookup happens even when the binding names its own SQL type.
    OddBuffer unknown;
    EXPECT_EQ(ErrorText([&] {
                  m_statement->BindParameters({{SQL_PARAM_INPUT, SQL_INTEGER, &unknown, 1, 0}});
              }),
              "Unexpected SQL_C_XXX datatype used");
}

// The second binding is refused and the loop stops there. The first column stays bound and
// receives 1, while the third buffer is never given to the driver and stays NULL.
TEST_F(RdbmsTest, AFailedBindNamesTheColumnAndKeepsTheEarlierOnes)
{
    SLongDataType first;
    OddBuffer second(SQL_C_CHAR, -1);
    SLongDataType third;
    m_statement->ExecDirect(L"select 1, 2, 3");
    const std::string text = ErrorText([&] {
        m_statement->BindColumns({{L"first", &first, 1, 0}, {L"second", &second, 1, 0}, {L"third", &third, 1, 0}});
    });
    // -1 is SQL_ERROR, and the 2 in the second bracket is the column's position counted from 1.
    EXPECT_THAT(text, StartsWith("ReturnCode = -1, Message = Failed to bind the column [second][2] to a statement "
                                 "handle\n\n[State="));
    ASSERT_EQ(m_statement->Fetch(), SqlResult::Success);
    EXPECT_EQ(first.Value(), 1);
    EXPECT_TRUE(third.IsNull());
}

TEST_F(RdbmsTest, ARejectedStatementCarriesTheDriverDiagnostics)
{
    const std::string text = ErrorText([&] { m_statement->ExecDirect(L"select * from no_such_table"); });
    EXPECT_THAT(text, StartsWith("ReturnCode = -1, Message = Execution of a SQL statement returned an error\n\n"
                                 "[State="));
    EXPECT_THAT(text, HasSubstr("no such table: no_such_table"));
    // Building the exception leaves the driver's record in place, so it can still be asked for
    // afterwards.
    const StatementError last = m_statement->LastError();
    EXPECT_THAT(Utf16ToUtf8(last.Message), HasSubstr("no_such_table"));
    // The statement stays usable; a second execution closes the first cursor.
    EXPECT_EQ(m_statement->ExecDirect(L"select 1"), SqlResult::Success);
    EXPECT_EQ(m_statement->ExecDirect(L"select 2"), SqlResult::Success);
    std::vector<std::wstring> seen;
    // The observer holds a reference to seen, so it is removed while seen still exists. The later
    // select 4 must not be recorded.
    m_statement->SetExecuteObserver([&](const std::wstring& sql) { seen.push_back(sql); });
    m_statement->ExecDirect(L"select 3");
    m_statement->SetExecuteObserver({});
    m_statement->ExecDirect(L"select 4");
    EXPECT_THAT(seen, ::testing::ElementsAre(L"select 3"));
    // One select gives one result, so there is no next one to move to.
    EXPECT_EQ(std::dynamic_pointer_cast<Statement>(m_statement)->MoreResults(), SqlResult::NoData);
}

// Two Statement objects share one handle here. Only the owner may free it, and the wrapper's
// destructor must leave it usable.
TEST_F(RdbmsTest, AStatementAroundAForeignHandleNeitherReportsNorFreesIt)
{
    auto owner = std::dynamic_pointer_cast<Statement>(m_connection->CreateStatement());
    {
        auto wrapped = Statement::FromHandle(owner->Handle());
        EXPECT_EQ(wrapped->GetConnection(), nullptr);
        EXPECT_EQ(wrapped->ExecDirect(L"select 1"), SqlResult::Success);
        // Without a connection there is no environment to ask through, so LastError returns its
        // empty default even though the handle itself works.
        const StatementError error = wrapped->LastError();
        EXPECT_EQ(error.ReturnCode, 0);
        EXPECT_EQ(error.NativeError, 0);
        EXPECT_TRUE(error.SqlState.empty() && error.Message.empty());
    }
    EXPECT_EQ(owner->ExecDirect(L"select 2"), SqlResult::Success) << "the handle is still allocated";
}

// Failures at two depths: an unknown name stops in the driver manager with IM002, while the
// unreachable server is reported by the driver with 08001. Both messages must show the data source
// and the user.
TEST_F(RdbmsConnectTest, FailuresNameTheDataSourceAndUserButNeverThePassword)
{
    auto environment = Environment::Create(10);
    struct Case {
        std::string dsn;
        std::string expectedDiagnostic;
    };
    for (const Case& c : {Case{"NoSuchDsn",
                               "[State=IM002, NativeError=0, Message=[unixODBC][Driver Manager]Data "
                               "source name not found"},
                          Case{TestDataSources::UnreachablePostgresDsn, "[State=08001"}}) {
        const std::string text = ErrorText([&] { environment->Connect(L8(c.dsn), L"someone", L"s3cret", Arch64); });
        EXPECT_THAT(text, StartsWith("ReturnCode = -1, Message = Failed to connect to the Data Source [" + c.dsn +
                                     "] as [someone]\nConnection Error Message: " + c.expectedDiagnostic));
        // The text ends after the connection's own records; anything appended later would move the
        // final newline.
        EXPECT_THAT(text, ::testing::EndsWith("\n")) << "no environment records follow the driver's";
        // The password goes in with the call, so this guards against it being copied into the
        // message or the diagnostics.
        EXPECT_THAT(text, ::testing::Not(HasSubstr("s3cret")));
    }
}

TEST_F(RdbmsConnectTest, ConnectionInformationAndIdentification)
{
    TestDataSources::Get();
    auto environment = Environment::Create(10);
    auto connection = environment->Connect(L8(TestDataSources::SqliteDsn), L"", L"", Arch64);
    EXPECT_EQ(connection->DbmsName(), L"SQLite");
    EXPECT_FALSE(connection->DbmsVersion().empty());
    EXPECT_THAT(Utf16ToUtf8(connection->DriverName()), HasSubstr("sqlite3odbc"));
    EXPECT_FALSE(connection->DriverVersion().empty());
    EXPECT_THAT(Utf16ToUtf8(connection->DatabaseName()), HasSubstr("kel.db"));
    // Neither the DBMS name nor the driver name contains one of the recognised substrings, which
    // gives an empty list and not an error.
    EXPECT_TRUE(connection->IdentifyRdbmsTypes().empty()) << "SQLite is none of the repository RDBMS";
    EXPECT_EQ(connection->GetEnvironment(), environment);
    // Nothing has failed on these handles, so no records are waiting.
    EXPECT_TRUE(connection->Diagnostics().empty());
    EXPECT_TRUE(environment->Diagnostics().empty());
}

// The rules look at two plain strings, so no database is needed. The result lists codes in the
// order of the rules, not of the text: Teradata with Ibm gives 3 before 4.
TEST(RdbmsIdentifyTest, SubstringRulesInTheirOrder)
{
    struct Case {
        std::wstring dbms;
        std::wstring driver;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {L"Microsoft SQL Server 15.00.2000", L"msodbcsql17.dll 17.10", {2}},
        {L"Oracle 19.0.0", L"SQORA32.DLL 19.1", {5}},
        {L"Teradata 17.10", L"tdata.dll 17.10", {4}},
        {L"TDATA 16", L"driver 1", {4}},
        {L"DB2/NT64 11.5", L"DB2CLI.DLL 11.5", {3}},
        {L"UDB 11", L"IBM Data Server Driver 11", {3}},  // only the driver names Db2
        {L"Oracle and SQL Server 1", L"x 1", {5, 2}},    // order Oracle, Db2, SQL Server, Teradata
        {L"SQLSRV 1", L"x 1", {2}},
        {L"Sql Server 1", L"x 1", {2}},
        {L"SQL SERVER 1", L"x 1", {2}},
        {L"teradata 17", L"x 1", {}},  // case matters
        {L"ORACLE 19", L"x 1", {}},
        {L"sql server 1", L"x 1", {}},
        {L"PostgreSQL 15", L"psqlodbcw.so 13.02", {}},
        {L"Ibm Teradata 1", L"x 1", {3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdentifyRdbmsTypes(c.dbms, c.driver), c.expected) << Utf16ToUtf8(c.dbms);
}

// Ten pairs use up a capacity of ten, and the eleventh request throws instead of waiting. A pair
// is free again once its holder is gone or releases it.
TEST_F(RdbmsPoolTest, TenPairsThenExhaustedAndAReleasedPairIsReused)
{
    TestDataSources::Get();
    auto environment = Environment::Create(10);
    EXPECT_FALSE(environment->IsPoolExhausted());
    const std::wstring dsn = L8(TestDataSources::SqliteDsn);
    // Keeps the holders alive; a holder destroyed inside the loop would return its pair and the
    // pool would never fill.
    std::vector<PooledConnection> held;
    for (int i = 0; i < 10; ++i)
        held.push_back(environment->AcquirePooledConnection(dsn, L"", L"", Arch64));
    EXPECT_TRUE(environment->IsPoolExhausted());
    EXPECT_EQ(ErrorText([&] { environment->AcquirePooledConnection(dsn, L"", L"", Arch64); }),
              "Connection statement pool is exhausted");

    // Holding both objects makes the comparison below reliable, since a new object could otherwise
    // appear at a freed address.
    const auto connection = held[4].GetConnection();
    const auto statement = held[4].GetStatement();
    // Gives back just the fifth pair. The holders behind it move down one place and keep theirs.
    held.erase(held.begin() + 4);
    EXPECT_FALSE(environment->IsPoolExhausted());
    // A reused pair keeps the data source it was opened with.
    PooledConnection again = environment->AcquirePooledConnection(L"IgnoredDsn", L"", L"", Arch64);
    EXPECT_EQ(again.GetConnection(), connection);
    EXPECT_EQ(again.GetStatement(), statement);

    // Moving hands the pair over; the moved-from holder gives nothing back.
    PooledConnection moved = std::move(again);
    {
        PooledConnection drop = std::move(again);
    }
    // Still full, because moved holds the tenth pair and destroying drop returned nothing.
    EXPECT_TRUE(environment->IsPoolExhausted());
    // Gives the pair back before the end of the scope and leaves the holder empty, so its
    // connection is null.
    moved.Release();
    EXPECT_FALSE(environment->IsPoolExhausted());
    EXPECT_EQ(moved.GetConnection(), nullptr);
}

// The name any is no configured data source, so the pool message also shows that capacity is
// checked before a connection is tried.
TEST_F(RdbmsPoolTest, CapacityZeroIsAlwaysExhausted)
{
    TestDataSources::Get();
    auto environment = Environment::Create(0);
    EXPECT_TRUE(environment->IsPoolExhausted());
    EXPECT_EQ(ErrorText([&] { environment->AcquirePooledConnection(L"any", L"", L"", Arch64); }),
              "Connection statement pool is exhausted");
}

// The names are made up, since building a description opens no connection. A copy shares the
// environment, and with it the pool, instead of creating a second one.
TEST_F(RdbmsRepositoryTest, DescriptionKeepsItsSettingsAndOwnEnvironment)
{
    TestDataSources::Get();
    // The last two arguments are the architecture, 1, and the pool capacity, 10, both read back
    // below.
    RepositorySettings repository(RdbmsTypeOracle, L"dsn", L"user", L"pwd", L"USER.", L"USER.", L"", 1, 10);
    const RepositorySettings copy = repository;
    EXPECT_EQ(copy.GetEnvironment(), repository.GetEnvironment());
    EXPECT_EQ(copy.RdbmsType(), 5);
    EXPECT_EQ(copy.TablePrefix(), L"USER.");
    EXPECT_EQ(copy.SecondPrefix(), L"USER.");
    EXPECT_EQ(copy.StatementTerminator(), L"");
    EXPECT_EQ(copy.Architecture(), 1);
    EXPECT_EQ(repository.GetEnvironment()->PoolCapacity(), 10u);
}

// Catalogue functions are called on the raw handle and their results read through the ordinary
// BindColumns and Fetch.
TEST_F(RdbmsTest, CatalogueRowsReadTablesAndColumns)
{
    auto statement = std::dynamic_pointer_cast<Statement>(m_connection->CreateStatement());
    std::u16string table = u"person";
    ASSERT_EQ(VqOdbc::SQLTablesW(statement->Handle(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLWCHAR*>(table.data()),
                                 ToSqlSmallIntLength(table.size()), nullptr, 0),
              SQL_SUCCESS);
    SQLTablesRow tables;
    // The catalogue call has already opened the result, so binding comes afterwards, just as with
    // a select.
    statement->BindColumns(SQLTablesRow::GetColumnBindings(tables));
    ASSERT_EQ(statement->Fetch(), SqlResult::Success);
    EXPECT_EQ(ToWString(tables.TableName), L"person");
    EXPECT_EQ(ToWString(tables.TableType), L"TABLE");
    EXPECT_EQ(statement->Fetch(), SqlResult::NoData);
    // ExecDirect would close the old cursor by itself, but the raw call below does not, and ODBC
    // refuses a new catalogue query while a cursor is open.
    statement->CloseCursor();

    std::u16string column = u"%";
    ASSERT_EQ(
        VqOdbc::SQLColumnsW(statement->Handle(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLWCHAR*>(table.data()),
                            SQL_NTS, reinterpret_cast<SQLWCHAR*>(column.data()), SQL_NTS),
        SQL_SUCCESS);
    SQLColumnsRow columns;
    // Replaces the bindings to tables, because BindColumns first unbinds everything on the handle.
    statement->BindColumns(SQLColumnsRow::GetColumnBindings(columns));
    std::vector<std::wstring> names;
    while (statement->Fetch() != SqlResult::NoData) {
        names.push_back(ToWString(columns.ColumnName));
        // The name is added first, so the size runs 1 to 5 along with the ordinals.
        EXPECT_EQ(columns.OrdinalPosition.Value(), static_cast<std::int32_t>(names.size()));
    }
    EXPECT_THAT(names, ::testing::ElementsAre(L"id", L"name", L"note", L"stamp", L"small"));
    statement->CloseCursor();

    std::u16string none = u"no_such_table";
    // A name that matches nothing still succeeds and opens a result without rows; the end shows at
    // the first fetch.
    ASSERT_EQ(VqOdbc::SQLTablesW(statement->Handle(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLWCHAR*>(none.data()),
                                 SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    statement->BindColumns(SQLTablesRow::GetColumnBindings(tables));
    EXPECT_EQ(statement->Fetch(), SqlResult::NoData);
}

// ODBC takes name lengths as a signed 16-bit number. Without the check 32768 would wrap to a
// negative length, so the largest allowed value and the next one are both tried.
TEST(CatalogueLengthTest, NamesLongerThan32767AreOutOfRange)
{
    EXPECT_EQ(ToSqlSmallIntLength(0), 0);
    EXPECT_EQ(ToSqlSmallIntLength(32767), 32767);
    EXPECT_EQ(ErrorText([] { ToSqlSmallIntLength(32768); }), "32768 is out of range: > 32767");
}

// The return code and message come first. Records follow after a blank line, one per line with no
// newline at the end, and without records the blank line is left out too.
TEST(ExceptionTextTest, ComposedFromCodeMessageAndRecords)
{
    const std::vector<DiagnosticRecord> NoRecords;
    EXPECT_STREQ(ExceptionBase(SQL_ERROR, L"Plain", NoRecords).what(), "ReturnCode = -1, Message = Plain");
    EXPECT_STREQ(ExceptionBase(SQL_INVALID_HANDLE, L"x", NoRecords).what(), "ReturnCode = -2, Message = x");
    EXPECT_STREQ(ExceptionBase(SQL_NO_DATA, L"x", NoRecords).what(), "ReturnCode = 100, Message = x");
    // Covers a negative native code, a code of 0 and text beyond ASCII.
    const std::vector<DiagnosticRecord> records = {
        {L"42S02", -204, L8("Tabelle „x“ fehlt")}, {L"01000", 0, L"warn"}, {L"HY000", 7, L"last"}};
    const ExceptionBase error(SQL_ERROR, L"Failed", records);
    EXPECT_EQ(std::string(error.what()),
              "ReturnCode = -1, Message = Failed\n\n[State=42S02, NativeError=-204, Message=Tabelle „x“ fehlt]\n"
              "[State=01000, NativeError=0, Message=warn]\n[State=HY000, NativeError=7, Message=last]");
    EXPECT_EQ(WideExceptionMessage(error), L8(error.what()));
    EXPECT_EQ(error.Records().size(), 3u);
    // Exceptions may be copied when thrown or stored, so the composed text has to survive a copy.
    const ExceptionBase copy = error;
    EXPECT_STREQ(copy.what(), error.what());
}

// What the failures a command says in words are told by: any record of the
// failure, by its state and, where the state is shared with other faults,
// the RDBMS's own code.
TEST(ExceptionKindTest, UniqueKeysMissingTablesAndDeadlocksByStateAndNativeCode)
{
    // deadlock defaults to false, so the rows about keys and tables can leave it out.
    struct Case {
        DiagnosticRecord record;
        bool unique;
        bool missingTable;
        bool deadlock = false;
    };
    // Many rows come in pairs that differ in one part. State 23000 means a duplicate key with 2627
    // but not with 547; code 208 means a missing table under 42000 but not under HY000; code 60
    // means a deadlock under HY000 but not under 42000. State 40001 alone is not enough: it needs
    // 1205 beside it.
    const Case cases[] = {
        {{L"23505", 7, L"duplicate key value violates unique constraint"}, true, false},
        {{L"23000", 2627, L"Violation of PRIMARY KEY constraint"}, true, false},
        {{L"23000", 2601, L"Cannot insert duplicate key row"}, true, false},
        {{L"23000", 1, L"ORA-00001: unique constraint violated"}, true, false},
        {{L"23000", 2801, L"Duplicate unique prime key error"}, true, false},
        {{L"23000", 2802, L"Duplicate row error"}, true, false},
        {{L"23000", 2803, L"Secondary index uniqueness violation"}, true, false},
        {{L"23000", 515, L"Cannot insert the value NULL"}, false, false},
        {{L"23000", 547, L"The INSERT statement conflicted with the FOREIGN KEY constraint"}, false, false},
        {{L"23502", 0, L"null value violates not-null constraint"}, false, false},
        {{L"42S02", 0, L"Invalid object name"}, false, true},
        {{L"42P01", 7, L"relation does not exist"}, false, true},
        {{L"42000", 942, L"ORA-00942: table or view does not exist"}, false, true},
        {{L"42000", 3807, L"Object does not exist"}, false, true},
        {{L"42000", 208, L"Invalid object name"}, false, true},
        {{L"42000", 102, L"Incorrect syntax"}, false, false},
        {{L"HY000", 208, L"general error"}, false, false},
        {{L"08S01", 0, L"Communication link failure"}, false, false},
        {{L"40P01", 7, L"deadlock detected"}, false, false, true},
        {{L"40001", 1205, L"Transaction was deadlocked on lock resources"}, false, false, true},
        {{L"40001", 0, L"serialization failure"}, false, false, false},
        {{L"HY000", 60, L"ORA-00060: deadlock detected while waiting for resource"}, false, false, true},
        {{L"HY000", 2631, L"Transaction ABORTed due to deadlock"}, false, false, true},
        {{L"42000", 60, L"syntax"}, false, false, false},
        {{L"HY000", 1205, L"general error"}, false, false, true},
    };
    for (const Case& c : cases) {
        // Names the failing row by its message, since the checks are the same for all of them.
        SCOPED_TRACE(Utf16ToUtf8(c.record.Message));
        // Behind a warning, as drivers put them.
        const ExceptionBase failure(SQL_ERROR, L"Failed", {{L"01000", 0, L"warn"}, c.record});
        EXPECT_EQ(IsUniqueKeyViolation(failure), c.unique);
        EXPECT_EQ(IsMissingTableFailure(failure), c.missingTable);
        EXPECT_EQ(IsDeadlockVictim(failure), c.deadlock);
    }
    // Only an ODBC failure is one.
    const std::runtime_error plain("State=23505 duplicate key; relation does not exist");
    // The words and states appear in the text, but a plain exception carries no records, and the
    // text is not searched.
    EXPECT_FALSE(IsUniqueKeyViolation(plain));
    EXPECT_FALSE(IsMissingTableFailure(plain));
    EXPECT_FALSE(IsDeadlockVictim(std::runtime_error("State=40P01 deadlock detected")));
}

// The indicator holds the byte count the driver wrote. A fresh buffer is NULL, 4 matches a 32-bit
// integer and lets the value be read, and 8 does not match and makes it invalid.
TEST(ScalarBufferTest, IndicatorDecidesBetweenValueNullAndInvalid)
{
    SLongDataType value;
    EXPECT_EQ(ErrorText([&] { value.Value(); }), "Can't access null object");
    *static_cast<std::int32_t*>(value.ValuePointer()) = 42;
    *value.IndicatorPointer() = 4;
    EXPECT_EQ(value.Value(), 42);
    *value.IndicatorPointer() = 8;
    EXPECT_EQ(ErrorText([&] { value.Value(); }), "Data is not valid");
    // An invalid value cannot be copied, whereas a NULL one can, as the assignment further down
    // shows.
    EXPECT_EQ(ErrorText([&] { SLongDataType copy(value); }), "Data is not valid");
    // A scalar buffer has room for one value, so any other count is refused at binding time.
    EXPECT_EQ(ErrorText([&] { value.PreColumnBind(2, 0); }), "Item count must be 1");
    SShortDataType small(5);
    SShortDataType copy(small);
    EXPECT_EQ(copy.Value(), 5);
    copy = SShortDataType();
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(small.BufferLength(), 2);
    // Six 2-byte fields from year to second and a 4-byte fraction make 16.
    EXPECT_EQ(TimestampDataType().BufferLength(), 16);
}

// Plays the driver's part by writing units and an indicator in bytes. The two need not agree,
// which is how the tests fake truncated or odd lengths. The buffer must have been sized by
// PreColumnBind first, as nothing here checks the room.
void SetText(WCharDataType& text, const std::u16string& units, SQLLEN indicator)
{
    std::memcpy(text.ValuePointer(), units.data(), units.size() * 2);
    *text.IndicatorPointer() = indicator;
}

// All cases hold the same ten letters in a buffer for ten, so the indicator and the truncation
// flag alone decide the outcome.
TEST(TextBufferTest, IndicatorRulesForWidthNoTotalAndOddLengths)
{
    const std::u16string ten = u"abcdefghij";
    struct Case {
        std::int32_t truncation;
        SQLLEN indicator;
        std::string expected;  // the text read, or the error
    };
    // 20 bytes are ten units and fit. 22 bytes or SQL_NO_TOTAL mean that more was available, which
    // is invalid with flag 0 and gives the ten letters with flag 1. 3 bytes end in the middle of a
    // unit and -7 is no known marker, so both are refused. 0 is empty text, not NULL.
    const std::vector<Case> cases = {
        {0, 20, "abcdefghij"},           {0, 22, "Data is not valid"},
        {1, 22, "abcdefghij"},           {0, SQL_NO_TOTAL, "Data is not valid"},
        {1, SQL_NO_TOTAL, "abcdefghij"}, {1, 3, "Data is not valid"},
        {0, -7, "Data is not valid"},    {0, 0, ""},
    };
    for (const Case& c : cases) {
        WCharDataType text;
        text.PreColumnBind(10, c.truncation);
        // Ten units and a terminator at two bytes each: (10 + 1) * 2 = 22.
        EXPECT_EQ(text.BufferLength(), 22);
        SetText(text, ten, c.indicator);
        // Takes either the text or the error message, so one column of expected values covers both
        // outcomes.
        std::string read;
        try {
            read = Utf16ToUtf8(ToWString(text));
        } catch (const std::exception& e) {
            read = e.what();
        }
        EXPECT_EQ(read, c.expected) << c.truncation << " " << c.indicator;
    }
    WCharDataType text;
    // A width of zero is refused before any storage is set up, so the buffer stays NULL, as the
    // next check shows.
    EXPECT_EQ(ErrorText([&] { text.PreColumnBind(0, 0); }), "Size of buffer cannot be zero items");
    EXPECT_EQ(ErrorText([&] { text.ItemCount(); }), "Can't access null object");
}

// Copies take the value but not the bound mark, while moves take both. The mark matters because a
// statement may still hold the address of a bound buffer.
TEST(TextBufferTest, CopyMoveAndAssignment)
{
    WCharDataType null;
    WCharDataType nullCopy(null);
    EXPECT_TRUE(nullCopy.IsNull());
    // Copying a NULL text allocates nothing.
    EXPECT_EQ(nullCopy.ValuePointer(), nullptr);

    WCharDataType bound;
    bound.PreColumnBind(20, 0);
    // Four units are 8 bytes, well inside the 20 units bound above.
    SetText(bound, u"four", 8);
    WCharDataType copy(bound);
    EXPECT_EQ(ToWString(copy), L"four");
    // The copy is sized to its text, 4 units, and not to the 20 that were bound.
    EXPECT_EQ(copy.ColumnSize(), 4u);
    EXPECT_FALSE(copy.IsBound());

    const std::string refused =
        "After IDataType::PreColumnBind was called it is not allowed to modify the object via CompoundDataType "
        "interface";
    // Assigning could replace the storage the driver was told to write to, so it throws and the
    // old value stays, as the last check of this test confirms.
    EXPECT_EQ(ErrorText([&] { bound = WCharDataType(L"x"); }), refused);

    WCharDataType target;
    WCharDataType source(L"moved");
    // Neither side was bound, so the move is allowed and leaves the source NULL.
    target = std::move(source);
    EXPECT_EQ(ToWString(target), L"moved");
    EXPECT_TRUE(source.IsNull());

    // A buffer moved out of a bound row keeps the bound mark.
    WCharDataType out(std::move(bound));
    EXPECT_TRUE(out.IsBound());
    EXPECT_EQ(ErrorText([&] { out = WCharDataType(L"y"); }), refused);
    // Being bound forbids changing the buffer but not reading or copying it.
    EXPECT_EQ(ToWString(WCharDataType(out)), L"four");
}

}  // namespace
}  // namespace Orvalin::Rdbms
