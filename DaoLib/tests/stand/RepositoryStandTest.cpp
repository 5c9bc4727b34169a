// Connecting to the repository test stand in each RDBMS form, and the API
// audit log written and read back there.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Admin/KelCliAuditLogTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin {
namespace {

using KelCli::ConnectToMetadataRepository;

// The same value as the plain 1 that the other tests pass as the last argument when they connect.
constexpr int Architecture64 = 1;

using Testing::ErrorOf;

// A stand data source that reports the given DBMS name.
std::wstring DataSourceReporting(const std::string& name, const std::string& dbmsName)
{
    // The section is a copy of the SQL Server data source, so changing the reported name leaves
    // the original as it was. The new source must be registered before anything connects to it by
    // the returned name.
    const auto& stand = Stand::Stand();
    auto section = Stand::ReadIniFile(stand.folder + "/odbc.ini").at("KelStandSqlServer");
    section["KelDbmsName"] = dbmsName;
    Stand::ProcessOdbcIni::Instance().SetDataSource(name, section);
    return Utf8ToUtf16(name);
}

// One database of this program's own for all its tests.
[[maybe_unused]] testing::Environment* const RepositoryStandRepository = Dao::Testing::FreshRepositoryForProgram();

// Holds a reference to the stand's shared description, not a copy; the tests take user, password
// and database names from it.
class RepositoryStandTest : public testing::Test {
protected:
    const Stand::StandInfo& m_stand = Stand::Stand();
};

TEST_F(RepositoryStandTest, ConnectsInEachRdbmsFormWithItsPrefixAndTerminator)
{
    struct Case {
        const wchar_t* dsn;
        std::wstring database;
        int rdbmsType;
        std::wstring prefix;
        std::wstring terminator;
    };
    // The prefix has a different source in each form: fixed "dbo." on SQL Server whatever database
    // is named, the database name on Teradata, and the user name on Oracle. Oracle is also the one
    // with no statement terminator.
    const Case cases[] = {
        {Stand::kSqlServerDsn, L"AnyDatabase", 2, L"dbo.", L";"},
        {Stand::kTeradataDsn, m_stand.teradataDatabase, 4, m_stand.teradataDatabase + L".", L";"},
        {Stand::kOracleDsn, L"", 5, m_stand.user + L".", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.dsn));
        auto repository =
            ConnectToMetadataRepository(c.dsn, m_stand.user, m_stand.password, c.database, Architecture64);
        EXPECT_EQ(repository->GetRdbmsType(), c.rdbmsType);
        EXPECT_EQ(repository->GetPrefixAndTerminator(), std::pair(c.prefix, c.terminator));
        const auto& settings = repository->GetRepositorySettings();
        // Both prefixes of the settings are the same here, and equal to the one in the pair above.
        EXPECT_EQ(settings.TablePrefix(), c.prefix);
        EXPECT_EQ(settings.SecondPrefix(), c.prefix);
        EXPECT_EQ(settings.StatementTerminator(), c.terminator);
        EXPECT_EQ(settings.Dsn(), c.dsn);
        // The stand answers SERVERPROPERTY('EngineEdition') with 3 (not Azure).
        EXPECT_EQ(repository->GetEngineEdition(), c.rdbmsType == 2 ? std::optional<std::int32_t>(3) : std::nullopt);
        EXPECT_FALSE(repository->IsAzureSqlDatabase());
    }
}

TEST_F(RepositoryStandTest, AzureEditionsAreToldApart)
{
    Stand::OdbcConnection admin(Stand::kSqlServerDsn, m_stand.user, m_stand.password);
    // Changes the value that the stand gives for EngineEdition; it is kept as text in one row of a
    // table.
    const auto setEdition = [&](const wchar_t* edition) {
        admin.Execute(std::wstring(L"UPDATE public.kel_stand_server_property SET value = '") + edition +
                      L"' WHERE name = 'EngineEdition'");
    };
    // The admin connection reaches this program's database, as the stand
    // data sources do; the stand's own edition comes back afterwards.
    struct Restore {
        std::function<void()> restore;
        // The destructor runs however the test ends, also when a connection throws. The object is
        // declared after admin and setEdition, so it is destroyed before them and can still use
        // both.
        ~Restore() { restore(); }
    } restore{[&] { setEdition(L"3"); }};
    // The edition is set before the connection that should see it, and that repository is checked
    // before the next change. 6 means Synapse and 5 means Azure SQL Database.
    setEdition(L"6");
    auto synapse = ConnectToMetadataRepository(Stand::kSqlServerDsn, m_stand.user, m_stand.password, L"", 1);
    EXPECT_TRUE(synapse->IsAzureSynapse());
    EXPECT_FALSE(synapse->IsAzureSqlDatabase());
    setEdition(L"5");
    auto azure = ConnectToMetadataRepository(Stand::kSqlServerDsn, m_stand.user, m_stand.password, L"", 1);
    EXPECT_TRUE(azure->IsAzureSqlDatabase());
    EXPECT_FALSE(azure->IsAzureSynapse());
}

TEST_F(RepositoryStandTest, RefusesWhatItCannotServe)
{
    // The text is compared whole, so the blank at its end belongs to the expectation.
    const std::string db2Refusal =
        "KEL release 8.2.1 is the terminal release for DB2 metadata support."
        "Later versions of KEL support DB2 as a custom DB target. "
        "Please contact your Orvalin account representative for more information and assistance. ";
    struct Case {
        std::wstring dsn;
        std::wstring database;
        std::string error;
    };
    // The ambiguous source reports a name that contains two known systems at once. It is
    // registered while this array is being built, which is before the loop connects to it.
    const Case cases[] = {
        {Stand::kUnknownDsn, L"", "Unable to identify the metadata repository's RDBMS type"},
        {DataSourceReporting("KelRepoAmbiguous", "Microsoft SQL Server on Teradata"), L"",
         "The metadata repository's RDBMS type is ambiguous"},
        {Stand::kDb2Dsn, L"", db2Refusal},
        {Stand::kTeradataDsn, L"", "A database name is required when connecting to Teradata"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { ConnectToMetadataRepository(c.dsn, m_stand.user, m_stand.password, c.database, 1); }),
                  c.error);
    }
}

// The schema prefix is written unquoted before every table name: a database
// name that is not a plain identifier is refused before any statement runs.
TEST_F(RepositoryStandTest, RefusesASchemaPrefixThatIsNotAPlainIdentifier)
{
    // The name carries a second statement and a comment mark. Written unquoted before a table
    // name, it would change the SQL, so it has to be refused and not escaped.
    const auto error = ErrorOf([&] {
        ConnectToMetadataRepository(Stand::kTeradataDsn, m_stand.user, m_stand.password, L"kelrepo.x; DROP TABLE y --",
                                    1);
    });
    // Only the message's main part is looked for; the whole text is printed if it is missing.
    EXPECT_NE(error.find("The Teradata database name \"kelrepo.x; DROP TABLE y --\" cannot be used"), std::string::npos)
        << error;
}

// The audit row of a command: the Part's values, times in local time, in
// every RDBMS form; read back through the same data-access class.
TEST_F(RepositoryStandTest, AuditLogRowRoundTrip)
{
    struct Case {
        const wchar_t* dsn;
        std::wstring database;
    };
    const std::time_t finished = std::time(nullptr);
    // 65 seconds apart means that both the minute and the second differ: a finish at 10:00:30
    // gives a start at 09:59:25. Exchanged columns would therefore show.
    const std::time_t started = finished - 65;
    for (const Case& c : {Case{Stand::kSqlServerDsn, L""}, Case{Stand::kOracleDsn, L""},
                          Case{Stand::kTeradataDsn, m_stand.teradataDatabase}}) {
        SCOPED_TRACE(Utf16ToUtf8(c.dsn));
        auto repository = ConnectToMetadataRepository(c.dsn, m_stand.user, m_stand.password, c.database, 1);
        const std::int64_t start = started, finish = finished, same = finished;
        // The description holds double quotes and an apostrophe, which must come back unchanged.
        repository->AddApiAuditLogEntry(L"ConnectionDeleteCommand", L"Deleted connection \"O'Brien\"", start, finish, 0,
                                        L"Success", 1, 2, 3);
        // The second entry covers the edge values: empty texts, equal times, a negative result
        // code and zero counts.
        repository->AddApiAuditLogEntry(L"EmptyCommand", L"", same, same, -7, L"", 0, 0, 0);

        auto table = repository->GetDataAccessLayer().GetKelCliAuditLogTable();
        // The name is stored in mixed case and searched for in small letters, so the match must
        // ignore case.
        auto rows = table->SelectByName(L"connectiondeletecommand");
        ASSERT_FALSE(rows->AtEnd());
        // This refers to the row set's current row, so the checks that use it come before
        // MoveNext.
        const auto& row = rows->Current();
        EXPECT_EQ(Rdbms::ToWString(row.kaal_name), L"ConnectionDeleteCommand");
        EXPECT_EQ(Rdbms::ToWString(row.kaal_description), L"Deleted connection \"O'Brien\"");
        // The entry was added without a parent, so that key is NULL, while its own key must have
        // been filled in.
        EXPECT_TRUE(row.kaal_parent_key.IsNull());
        EXPECT_FALSE(row.kaal_key.IsNull());
        EXPECT_EQ(row.kaal_result_code.Value(), 0);
        EXPECT_EQ(Rdbms::ToWString(row.kaal_result_message), L"Success");
        EXPECT_EQ(row.kaal_num_inserted.Value(), 1);
        EXPECT_EQ(row.kaal_num_updated.Value(), 2);
        EXPECT_EQ(row.kaal_num_deleted.Value(), 3);
        // Compares with the local time of the given moment, field by field. The times went in as
        // whole seconds, so the fraction must be 0.
        const auto expectStamp = [](const SQL_TIMESTAMP_STRUCT& stamp, std::time_t at) {
            const TimestampFields local = LocalTimeFields(at);
            EXPECT_EQ(stamp.year, local.year);
            EXPECT_EQ(stamp.month, local.month);
            EXPECT_EQ(stamp.day, local.day);
            EXPECT_EQ(stamp.hour, local.hour);
            EXPECT_EQ(stamp.minute, local.minute);
            EXPECT_EQ(stamp.second, local.second);
            EXPECT_EQ(stamp.fraction, 0u);
        };
        expectStamp(row.kaal_time_started.Value(), started);
        expectStamp(row.kaal_time_finished.Value(), finished);
        // Exactly one row has this name; the other entry must not match.
        rows->MoveNext();
        EXPECT_TRUE(rows->AtEnd());

        auto empty = Dao::ZeroOrOneRow(table->SelectByName(L"EmptyCommand"));
        ASSERT_TRUE(empty.has_value());
        EXPECT_EQ(Rdbms::ToWString(empty->kaal_description), L"");
        EXPECT_EQ(empty->kaal_result_code.Value(), -7);
        EXPECT_EQ(empty->kaal_time_started.Value().second, empty->kaal_time_finished.Value().second);

        // Each RDBMS form fills the key its own way; keys stay distinct.
        std::size_t count = 0;
        // A set keeps equal keys once, so its size equals the row count only if no key occurs
        // twice.
        std::set<std::int32_t> keys;
        for (auto all = table->SelectAll(); !all->AtEnd(); all->MoveNext()) {
            ++count;
            keys.insert(all->Current().kaal_key.Value());
        }
        // At least the two entries above are there; the database serves the whole program, so more
        // rows are allowed.
        EXPECT_GE(count, 2u);
        EXPECT_EQ(keys.size(), count);
        // The row set is let go before the table object, and both before the repository ends with
        // this pass of the loop.
        rows.reset();
        table.reset();
    }
}

// Objects given one statement share it; pooled objects run on connections
// of their own, the same repository all the same.
TEST_F(RepositoryStandTest, StatementsAreSharedOrLentAsAsked)
{
    auto repository = ConnectToMetadataRepository(Stand::kSqlServerDsn, m_stand.user, m_stand.password, L"", 1);
    auto& layer = repository->GetDataAccessLayer();
    // One statement is given to both objects, so they share it and must take turns in using it.
    auto statement = repository->GetConnection()->CreateStatement();
    auto writer = layer.GetKelCliAuditLogTable(statement);
    auto reader = layer.GetKelCliAuditLogTable(statement);
    // The braces set the remaining fields, the time of day and the fraction, to zero.
    SQL_TIMESTAMP_STRUCT now{};
    now.year = 2024;
    now.month = 1;
    now.day = 2;
    writer->Insert(L"Shared", L"", now, now, 0, L"", 0, 0, 0);
    EXPECT_TRUE(Dao::ZeroOrOneRow(reader->SelectByName(L"Shared")).has_value());
    // A row set holds its statement until it is gone: another object on the
    // same statement then runs its own statement on it.
    {
        // The row set is left after its first row without being read to the end. The block's end
        // destroys it, which frees the statement for the insert that follows.
        auto open = reader->SelectAll();
        EXPECT_FALSE(open->AtEnd());
    }
    writer->Insert(L"Shared again", L"", now, now, 0, L"", 0, 0, 0);

    // Declared before the pooled object, so it is destroyed after it and the lent connection
    // outlasts its user.
    Rdbms::PooledConnection holder;
    // The cast to a reference throws std::bad_cast if the settings are of another type, so the
    // test would fail here and not later.
    KelCli::KelCliDaoFactory factory(
        dynamic_cast<const Rdbms::RepositorySettings&>(repository->GetRepositorySettings()),
        repository->GetConnection());
    auto pooled = factory.CreateKelCliAuditLogTableOnPooledConnection(holder);
    EXPECT_NE(holder.GetConnection(), repository->GetConnection());
    pooled->Insert(L"Pooled", L"", now, now, 0, L"", 0, 0, 0);
    // The reader is still on the repository's first connection. Finding the row there shows that
    // the insert on the pooled connection is visible outside it.
    EXPECT_TRUE(Dao::ZeroOrOneRow(reader->SelectByName(L"Pooled")).has_value());
}

}  // namespace
}  // namespace Orvalin
