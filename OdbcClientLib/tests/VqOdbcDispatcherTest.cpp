// The dispatcher and the direct back end against the real unixODBC driver
// manager and the SQLite and PostgreSQL ODBC drivers.
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcClientLib/VqOdbcDirectBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "OdbcClientLib/tests/TestDataSources.h"
#include "OdbcClientLib/tests/WideCallChecks.h"

#include "CommonLib/TextConversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace Orvalin {
namespace {

using namespace VqOdbc;
using ::testing::HasSubstr;
using Testing::TestDataSources;

using Testing::U;
using Testing::W;
// Shows the number inside an opaque handle, so that tests can compare the order and distance of
// handles.
std::uint64_t Number(SQLHANDLE handle)
{
    return reinterpret_cast<std::uint64_t>(handle);
}
// A handle that no allocation in these tests is expected to return. It points at no object, so a
// call has to refuse it by looking it up, not by following it.
SQLHANDLE Unknown()
{
    return reinterpret_cast<SQLHANDLE>(std::uint64_t{0x7fff0000});
}

// Gives each test its own environment and connection on the dispatcher, which the whole process
// shares. Tests call the ODBC entry points as an application would, and the helpers only shorten
// the usual steps.
class DispatcherTest : public ::testing::Test {
protected:
    // Has to come before the first ODBC call, because it sets the environment variables that lead
    // unixODBC to the test's files. Only the first call in the process does the work.
    void SetUp() override { TestDataSources::Get(); }

    // Frees from the inside out: disconnect, connection, environment. The codes are ignored, so a
    // test may already have disconnected. A test that frees the connection itself must set the
    // member to null, or it would be freed twice. GoogleTest runs this after a failed assertion
    // too.
    void TearDown() override
    {
        if (m_connection != nullptr) {
            SQLDisconnect(m_connection);
            SQLFreeConnect(m_connection);
        }
        if (m_environment != nullptr)
            SQLFreeEnv(m_environment);
    }

    // Leaves the connection allocated but unconnected. It returns void because the fatal
    // assertions need that.
    void Allocate()
    {
        ASSERT_EQ(SQLAllocEnv(&m_environment), SQL_SUCCESS);
        ASSERT_EQ(SQLAllocConnect(m_environment, &m_connection), SQL_SUCCESS);
    }

    // Connects with an empty user and password. The back end is chosen by `architecture` at this
    // point, not when the connection is allocated. The texts are locals, so they live until the
    // call has returned.
    SQLRETURN ConnectTo(const std::string& dsn, int architecture = VqOdbcArchitecture64)
    {
        std::u16string name = U(dsn), user = U(""), password = U("");
        return SQLConnectArchW(m_connection, W(name), W(user), W(password), architecture);
    }

    // Uses EXPECT because a function that returns a value cannot hold a fatal assertion. If the
    // allocation fails without setting its output, the caller gets null.
    SQLHSTMT NewStatement()
    {
        SQLHSTMT statement = nullptr;
        EXPECT_EQ(SQLAllocStmt(m_connection, &statement), SQL_SUCCESS);
        return statement;
    }

    // SQL_NTS makes the call find the end of the text by its terminator instead of a length.
    SQLRETURN Execute(SQLHSTMT statement, const std::string& sql)
    {
        std::u16string text = U(sql);
        return SQLExecDirectW(statement, W(text), SQL_NTS);
    }

    SQLHENV m_environment = nullptr;
    SQLHDBC m_connection = nullptr;
};

// If the environment is number 5, the connection is 6 and the statement 7. After the drop of 7 the
// next statement must be above 7, so a stale handle can never name a newer object.
TEST_F(DispatcherTest, HandleNumbersComeFromOneCounterAndAreNeverReused)
{
    Allocate();
    EXPECT_EQ(Number(m_connection), Number(m_environment) + 1);
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteDsn), SQL_SUCCESS);
    SQLHSTMT statement = NewStatement();
    EXPECT_EQ(Number(statement), Number(m_connection) + 1);
    ASSERT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
    SQLHSTMT next = NewStatement();
    // Only greater, not exactly one more: the rule under test is that a number does not come back.
    EXPECT_GT(Number(next), Number(statement));
}

// Covers numbers that were never given out, and also valid numbers used where another kind of
// handle belongs. Both must give the same code.
TEST_F(DispatcherTest, UnknownHandlesGiveInvalidHandle)
{
    Allocate();
    std::u16string text = U("select 1");
    SQLLEN count = 0;
    SQLSMALLINT columns = 0;
    std::array<SQLWCHAR, 6> state{};
    // 64 units of two bytes each. SQLGetInfoW takes the size in bytes and is given 128, while
    // SQLErrorW and SQLGetDiagRecW count characters and are given 64.
    std::array<SQLWCHAR, 64> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLHSTMT statement = nullptr;
    SQLHDBC connection = nullptr;
    // The calls run while the list is built, in the order written, and their codes are compared
    // afterwards. The name beside each call is what identifies it in a failure. The entries that
    // pass `m_environment` or `m_connection` use live handles, so there the refusal comes from the
    // handle type or from the other handle.
    const std::vector<std::pair<const char*, SQLRETURN>> calls = {
        {"ExecDirect", SQLExecDirectW(Unknown(), W(text), SQL_NTS)},
        {"Fetch", SQLFetch(Unknown())},
        {"RowCount", SQLRowCount(Unknown(), &count)},
        {"NumResultCols", SQLNumResultCols(Unknown(), &columns)},
        {"BindCol", SQLBindCol(Unknown(), 1, SQL_C_SLONG, &native, 4, &count)},
        {"FreeStmt", SQLFreeStmt(Unknown(), SQL_DROP)},
        {"AllocStmt", SQLAllocStmt(Unknown(), &statement)},
        {"AllocConnect", SQLAllocConnect(Unknown(), &connection)},
        {"Disconnect", SQLDisconnect(Unknown())},
        {"FreeConnect", SQLFreeConnect(Unknown())},
        {"FreeEnv", SQLFreeEnv(Unknown())},
        {"GetInfo", SQLGetInfoW(Unknown(), SQL_DBMS_NAME, message.data(), 128, &length)},
        {"SetConnectOption", SQLSetConnectOptionW(Unknown(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON)},
        {"SetConnectAttr", SQLSetConnectAttrW(Unknown(), SQL_ATTR_AUTOCOMMIT, nullptr, 0)},
        {"GetConnectAttr", SQLGetConnectAttrW(Unknown(), SQL_ATTR_CONNECTION_DEAD, &native, sizeof native, nullptr)},
        {"EndTran", SQLEndTran(SQL_HANDLE_DBC, Unknown(), SQL_COMMIT)},
        {"EndTran on an environment", SQLEndTran(SQL_HANDLE_ENV, m_environment, SQL_COMMIT)},
        {"Error without any handle",
         SQLErrorW(nullptr, nullptr, nullptr, state.data(), &native, message.data(), 64, &length)},
        {"Error on an unknown statement",
         SQLErrorW(m_environment, m_connection, Unknown(), state.data(), &native, message.data(), 64, &length)},
        {"GetDiagRec with a descriptor",
         SQLGetDiagRecW(4, m_connection, 1, state.data(), &native, message.data(), 64, &length)},
        {"GetDiagField with a descriptor", SQLGetDiagFieldW(4, m_connection, 0, SQL_DIAG_NUMBER, &native, 0, &length)},
        {"GetDiagRec on an environment number",
         SQLGetDiagRecW(SQL_HANDLE_STMT, m_environment, 1, state.data(), &native, message.data(), 64, &length)},
    };
    for (const auto& [name, code] : calls)
        EXPECT_EQ(code, SQL_INVALID_HANDLE) << name;
    // A refused allocation must not have written to its output.
    EXPECT_EQ(statement, nullptr);
    EXPECT_EQ(connection, nullptr);
}

// Before a connect there is no driver to ask, so the expected answers are fixed ones: no records,
// a count of 0 and a disconnect that succeeds.
TEST_F(DispatcherTest, AnUnconnectedConnectionHasNoDiagnosticsAndDisconnectsQuietly)
{
    Allocate();
    // The X marks show whether a call wrote to the buffers.
    std::array<SQLWCHAR, 6> state{u'X'};
    std::array<SQLWCHAR, 64> message{u'X'};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQLGetDiagRecW(SQL_HANDLE_DBC, m_connection, 1, state.data(), &native, message.data(), 64, &length),
              SQL_NO_DATA);
    EXPECT_EQ(state[0], u'X') << "buffers are left alone";
    // Same code as the call above but a different effect on the buffer, so the two entry points
    // cannot simply share one path.
    EXPECT_EQ(SQLErrorW(m_environment, m_connection, nullptr, state.data(), &native, message.data(), 64, &length),
              SQL_NO_DATA);
    EXPECT_EQ(state[0], 0) << "the entry point clears the first character";
    // Starts at 99 so that the 0 expected below must have been written by the call.
    SQLINTEGER records = 99;
    EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_DBC, m_connection, 0, SQL_DIAG_NUMBER, &records, 0, &length), SQL_SUCCESS);
    EXPECT_EQ(records, 0);
    // Record 0 is the header and can be read even without records; record 1 does not exist, so
    // asking for its state is an error. The 12 is in bytes: six characters of two bytes.
    EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_DBC, m_connection, 1, SQL_DIAG_SQLSTATE, state.data(), 12, &length),
              SQL_ERROR);
    EXPECT_EQ(SQLDisconnect(m_connection), SQL_SUCCESS);
}

// Both options are set while no back end is chosen yet, so they can only be kept until the
// connect. The values are the ODBC defaults, so the test shows that the replay succeeds, not that
// it changes anything.
TEST_F(DispatcherTest, OptionsSetBeforeConnectAreReplayedAtConnect)
{
    Allocate();
    EXPECT_EQ(SQLSetConnectOptionW(m_connection, SQL_ACCESS_MODE, SQL_MODE_READ_WRITE), SQL_SUCCESS);
    EXPECT_EQ(SQLSetConnectOptionW(m_connection, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON), SQL_SUCCESS);
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteDsn), SQL_SUCCESS);
}

// The set call succeeds although the value is bad, since nothing can judge it before the connect.
// The error therefore shows up in the code of the connect.
TEST_F(DispatcherTest, AFailingReplayedOptionEndsTheConnectWithItsCode)
{
    Allocate();
    // An option value the driver manager refuses for a known option.
    EXPECT_EQ(SQLSetConnectOptionW(m_connection, SQL_TXN_ISOLATION, 0x7777), SQL_SUCCESS);
    const SQLRETURN code = ConnectTo(TestDataSources::SqliteDsn);
    EXPECT_EQ(code, SQL_ERROR);
    // The connection stays bound: its diagnostics come from the driver manager.
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 256> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // A connection without a back end would answer SQL_NO_DATA here, as in the test of the
    // unconnected connection. Finding a record shows that the binding outlived the failure.
    EXPECT_EQ(SQLGetDiagRecW(SQL_HANDLE_DBC, m_connection, 1, state.data(), &native, message.data(), 256, &length),
              SQL_SUCCESS);
    // Freed without a disconnect, which must work after a failed connect. The member is then
    // cleared to keep TearDown from freeing it again.
    EXPECT_EQ(SQLFreeConnect(m_connection), SQL_SUCCESS);
    m_connection = nullptr;
}

// Follows the life of a statement number: closing keeps it, dropping ends it, and so does the
// disconnect of its connection.
TEST_F(DispatcherTest, DisconnectInvalidatesTheStatementsAndAllowsANewConnect)
{
    Allocate();
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteDsn), SQL_SUCCESS);
    SQLHSTMT first = NewStatement();
    // Never executed, so it can stay allocated across the disconnect and show what becomes of it.
    SQLHSTMT second = NewStatement();
    EXPECT_EQ(Execute(first, "select 1"), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeStmt(first, SQL_CLOSE), SQL_SUCCESS);
    EXPECT_EQ(Execute(first, "select 2"), SQL_SUCCESS) << "SQL_CLOSE keeps the number";
    EXPECT_EQ(SQLFreeStmt(first, SQL_DROP), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(first), SQL_INVALID_HANDLE) << "SQL_DROP ends the number";
    // (The SQLite driver refuses to disconnect while an executed statement lives.)
    ASSERT_EQ(SQLDisconnect(m_connection), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeStmt(second, SQL_DROP), SQL_INVALID_HANDLE) << "disconnect ends the connection's statements";
    // The same connection number is used again with another data source; only its statements were
    // lost.
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteOtherDsn), SQL_SUCCESS);
    SQLHSTMT third = NewStatement();
    EXPECT_EQ(Execute(third, "select 3"), SQL_SUCCESS);
    // Dropped so that the disconnect in TearDown is not refused because of an executed statement.
    EXPECT_EQ(SQLFreeStmt(third, SQL_DROP), SQL_SUCCESS);
}

// Both connections share one environment number, while each needs a real environment of its own
// behind it.
TEST_F(DispatcherTest, TwoConnectionsOnOneEnvironmentKeepTheirOwnRealEnvironment)
{
    Allocate();
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteDsn), SQL_SUCCESS);
    SQLHDBC other = nullptr;
    ASSERT_EQ(SQLAllocConnect(m_environment, &other), SQL_SUCCESS);
    std::u16string name = U(TestDataSources::SqliteOtherDsn), empty = U("");
    ASSERT_EQ(SQLConnectArchW(other, W(name), W(empty), W(empty), VqOdbcArchitecture64), SQL_SUCCESS);
    // Disconnecting the second must not take the first one's environment with it.
    EXPECT_EQ(SQLDisconnect(other), SQL_SUCCESS);
    // TearDown knows only `m_connection`, so this one has to be freed here.
    EXPECT_EQ(SQLFreeConnect(other), SQL_SUCCESS);
    // Made and run after the other connection is gone, which is the proof that the first still has
    // its environment.
    SQLHSTMT statement = NewStatement();
    EXPECT_EQ(Execute(statement, "select 1"), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
}

// Uses a different missing table for each failure, so that a message left from the first cannot
// satisfy the second check.
TEST_F(DispatcherTest, ErrorPrefersTheStatementAndReadsDriverDiagnostics)
{
    Allocate();
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteDsn), SQL_SUCCESS);
    SQLHSTMT statement = NewStatement();
    EXPECT_EQ(Execute(statement, "select * from no_such_table_here"), SQL_ERROR);
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 512> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // All three handles are valid; the text about the missing table shows that the statement's
    // record was chosen.
    ASSERT_EQ(SQLErrorW(m_environment, m_connection, statement, state.data(), &native, message.data(), 512, &length),
              SQL_SUCCESS);
    // `length` counts UTF-16 units here, not bytes, so it is passed on as it is.
    EXPECT_THAT(Utf16ToUtf8(FromUtf16Units(reinterpret_cast<char16_t*>(message.data()), length)),
                HasSubstr("no_such_table_here"));
    // Only the success of the call is checked, since SQLErrorW may already have taken the record
    // away.
    SQLINTEGER records = 0;
    EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_NUMBER, &records, 0, &length), SQL_SUCCESS);
    // Record number -1 asks the old-style error call for the handle.
    EXPECT_EQ(Execute(statement, "select * from no_such_table_either"), SQL_ERROR);
    // Reset so that the length used below can only come from the next call.
    length = 0;
    ASSERT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, statement, -1, state.data(), &native, message.data(), 512, &length),
              SQL_SUCCESS);
    EXPECT_THAT(Utf16ToUtf8(FromUtf16Units(reinterpret_cast<char16_t*>(message.data()), length)),
                HasSubstr("no_such_table_either"));
}

// Shows the connected side; the refusal without a connection ends the process and is tested with
// the death tests.
TEST_F(DispatcherTest, GetInfoAndStatementsNeedAConnection)
{
    Allocate();
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteDsn), SQL_SUCCESS);
    std::array<SQLWCHAR, 64> name{};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQLGetInfoW(m_connection, SQL_DBMS_NAME, name.data(), sizeof name, &length), SQL_SUCCESS);
    // SQLGetInfoW reports its length in bytes: "SQLite" gives 12, and half of that is the 6 units
    // to convert.
    EXPECT_EQ(FromUtf16Units(reinterpret_cast<char16_t*>(name.data()), length / 2), L"SQLite");
}

// The commit mode and the end of a transaction reach the driver: with
// autocommit off a rollback undoes the insert and a commit keeps it.
TEST_F(DispatcherTest, AutocommitOffThenRollbackOrCommit)
{
    Allocate();
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteDsn), SQL_SUCCESS);
    SQLHSTMT statement = NewStatement();
    // Created while autocommit is still on, so that the later rollback cannot undo the table
    // itself. The delete clears rows left by an earlier run in the same process, which uses the
    // same database.
    ASSERT_EQ(Execute(statement, "create table if not exists kept (id integer)"), SQL_SUCCESS);
    ASSERT_EQ(Execute(statement, "delete from kept"), SQL_SUCCESS);
    // Binds its own locals, so it must unbind before it returns, or a later fetch would write to
    // variables that are gone. SQL_CLOSE ends the cursor first, which frees the statement for the
    // next execute.
    const auto count = [&] {
        EXPECT_EQ(Execute(statement, "select count(*) from kept"), SQL_SUCCESS);
        // Starts at -1 so that a fetch that writes nothing is not taken for a count of 0.
        SQLINTEGER rows = -1;
        SQLLEN indicator = 0;
        EXPECT_EQ(SQLBindCol(statement, 1, SQL_C_SLONG, &rows, sizeof rows, &indicator), SQL_SUCCESS);
        EXPECT_EQ(SQLFetch(statement), SQL_SUCCESS);
        EXPECT_EQ(SQLFreeStmt(statement, SQL_CLOSE), SQL_SUCCESS);
        EXPECT_EQ(SQLFreeStmt(statement, SQL_UNBIND), SQL_SUCCESS);
        return rows;
    };
    // The option's value travels in the pointer argument itself; it is not the address of a value.
    ASSERT_EQ(
        SQLSetConnectAttrW(m_connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
        SQL_SUCCESS);
    ASSERT_EQ(Execute(statement, "insert into kept values (1)"), SQL_SUCCESS);
    // The transaction sees its own insert: 1 before the rollback, 0 after it.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK), SQL_SUCCESS);
    EXPECT_EQ(count(), 0);
    ASSERT_EQ(Execute(statement, "insert into kept values (2)"), SQL_SUCCESS);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_COMMIT), SQL_SUCCESS);
    // A rollback right after the commit has nothing left to undo, so the count stays 1. If the
    // commit had not reached the driver, this rollback would bring it back to 0.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK), SQL_SUCCESS);
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(SQLSetConnectAttrW(m_connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
              SQL_SUCCESS);
    // Starts at 99, a value that neither attribute read below is expected to give.
    SQLUINTEGER value = 99;
    EXPECT_EQ(SQLGetConnectAttrW(m_connection, SQL_ATTR_AUTOCOMMIT, &value, sizeof value, nullptr), SQL_SUCCESS);
    EXPECT_EQ(value, SQL_AUTOCOMMIT_ON);
    EXPECT_EQ(SQLGetConnectAttrW(m_connection, SQL_ATTR_CONNECTION_DEAD, &value, sizeof value, nullptr), SQL_SUCCESS);
    EXPECT_EQ(value, SQL_CD_FALSE);
    // The statement was executed, so it has to go before TearDown can disconnect.
    EXPECT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
}

// ElementsAre fixes both the order and the number of entries, so a data source added to
// TestDataSources must be added here as well. The unreachable PostgreSQL source is listed too,
// because listing does not connect.
TEST_F(DispatcherTest, ListDataSourcesGivesTheTestSourcesInOrder)
{
    const auto sources = VqOdbcDispatcher::Instance().ListDataSources(VqOdbcArchitecture64);
    using Pair = std::pair<std::wstring, std::wstring>;
    // The user's sources first, then the system's.
    EXPECT_THAT(sources, ::testing::ElementsAre(Pair{L"KelSqlite", L"SQLite3 ODBC Driver"},
                                                Pair{L"KelSqliteOther", L"SQLite3 ODBC Driver"},
                                                Pair{L"KelPostgresDown", L"PostgreSQL Unicode"},
                                                Pair{L"lake_\u03a9", L"SQLite3 \u00e9t\u00e9 \u03a9"},
                                                Pair{L"clef_\U0001d11e", L"SQLite3 ODBC Driver"}));
}

// Creates the table through one data source and looks for it through the two others that name the
// same file. A name damaged on its way would miss its data source, and the connect or the fetch
// would fail.
TEST_F(DispatcherTest, DataSourcesNamedOutsideAsciiConnectToTheirOwnDatabase)
{
    Allocate();
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteDsn), SQL_SUCCESS);
    SQLHSTMT statement = NewStatement();
    // Dropped first so that the test can run again in the same process, against the same database.
    ASSERT_EQ(Execute(statement, "DROP TABLE IF EXISTS \"fish_\u03a9\""), SQL_SUCCESS);
    ASSERT_EQ(Execute(statement, "CREATE TABLE \"fish_\u03a9\" (id INTEGER)"), SQL_SUCCESS);
    ASSERT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
    // The loop below reuses this connection, which must be disconnected before each new connect.
    ASSERT_EQ(SQLDisconnect(m_connection), SQL_SUCCESS);

    for (const char* dsn : {TestDataSources::LakeDsn, TestDataSources::ClefDsn}) {
        ASSERT_EQ(ConnectTo(dsn), SQL_SUCCESS) << dsn;
        // Only the database the source names holds the table; catalogue texts
        // go to the driver, not through the driver manager's name lookup.
        statement = NewStatement();
        std::u16string table = U("fish_\u03a9");
        // The null arguments leave catalogue, schema and table type open. The table name is a
        // search pattern in which the underscore matches any one character, itself included.
        ASSERT_EQ(SQLTablesW(statement, nullptr, 0, nullptr, 0, W(table), SQL_NTS, nullptr, 0), SQL_SUCCESS);
        std::array<SQLWCHAR, 64> name{};
        SQLLEN indicator = 0;
        // Column 3 of the SQLTables result is the table name.
        ASSERT_EQ(SQLBindCol(statement, 3, SQL_C_WCHAR, name.data(), sizeof name, &indicator), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS) << dsn;
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name.data())), u"fish_\u03a9");
        // Exactly one row: the pattern matched no second table.
        EXPECT_EQ(SQLFetch(statement), SQL_NO_DATA);
        ASSERT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
        ASSERT_EQ(SQLDisconnect(m_connection), SQL_SUCCESS);
    }
}

// Listing reports an architecture nobody serves with an exception the caller can catch, unlike the
// connect in the death test below, which ends the process.
TEST_F(DispatcherTest, ListDataSourcesOfAnArchitectureWithoutBackEndRaises)
{
    try {
        VqOdbcDispatcher::Instance().ListDataSources(7);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No such back end available with that architecture");
    }
}

using DispatcherDeathTest = DispatcherTest;

// EXPECT_DEATH runs its statement in a child process, so the handler set there never replaces the
// one in this process. It writes to stderr because that is the output the expected text is matched
// against. The handler itself returns, so the process must be ended by the code that called it.
TEST_F(DispatcherDeathTest, ConnectingWithAnArchitectureWithoutBackEndTakesTheFatalPath)
{
    Allocate();
    EXPECT_DEATH(
        {
            VqOdbcDispatcher::SetFatalErrorHandler([](const std::wstring& text) {
                std::cerr << "ODBC bridge exception: " << Utf16ToUtf8(text) << std::endl;
            });
            ConnectTo(TestDataSources::SqliteDsn, 7);
        },
        "ODBC bridge exception: An internal error has occurred and this application will exit.\n\n"
        "No such back end available with that architecture");
}

// The expected texts contain the position of each check in VqOdbcDispatcher.cpp, so they must be
// updated whenever an edit there moves the check.
TEST_F(DispatcherDeathTest, AMissingOutputIsAPreconditionFailure)
{
    ASSERT_EQ(SQLAllocEnv(&m_environment), SQL_SUCCESS);
    // The location is the same wherever the tree was built.
    EXPECT_DEATH(SQLAllocConnect(m_environment, nullptr),
                 "\n\nPrecondition failed at OdbcClientLib/VqOdbcDispatcher\\.cpp:163\n");
    // The call that died did so in a child process, so the environment is still intact here.
    ASSERT_EQ(SQLAllocConnect(m_environment, &m_connection), SQL_SUCCESS);
    // Connected first, so that the missing output is the only thing wrong with the next call. On
    // an unconnected connection, allocating a statement is fatal for a reason of its own.
    ASSERT_EQ(ConnectTo(TestDataSources::SqliteDsn), SQL_SUCCESS);
    EXPECT_DEATH(SQLAllocStmt(m_connection, nullptr),
                 "\n\nPrecondition failed at OdbcClientLib/VqOdbcDispatcher\\.cpp:269\n");
}

// The connection number is valid here, so this is not the invalid-handle case: using a known
// connection too early ends the process instead of returning a code.
TEST_F(DispatcherDeathTest, AStatementOnAnUnconnectedConnectionIsFatal)
{
    Allocate();
    SQLHSTMT statement = nullptr;
    EXPECT_DEATH(SQLAllocStmt(m_connection, &statement), "Attempting to allocate a statement on an unconnected handle");
    // A real output for the length, so that the missing connection is what the call fails on.
    SQLSMALLINT length = 0;
    EXPECT_DEATH(SQLGetInfoW(m_connection, SQL_DBMS_NAME, nullptr, 0, &length),
                 "Cannot call GetInfo on a disconnected connection handle");
}

// Checks the properties the dispatcher can rely on when it picks this back end for calls made
// inside the process.
TEST(DirectBackEndTest, ServesArchitecture64WithoutPayloadLimit)
{
    VqOdbcDirectBackEnd backEnd;
    EXPECT_EQ(backEnd.Architecture(), 1);
    // An empty optional means no limit, whatever the column count, including 0.
    for (SQLSMALLINT count : {0, 1, 500})
        EXPECT_FALSE(backEnd.MaxRowPayload(count).has_value());
    // Every entry point the operations use exists in unixODBC; the installer
    // functions come from the installer library.
    for (std::size_t i = 0; i < OdbcFunctionTable::Count; ++i)
        EXPECT_TRUE(backEnd.Has(static_cast<OdbcFunctionTable::Index>(i))) << i;
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the process.
    // A non-null result thus shows that the back end loaded it, which is why `backEnd` must still
    // be alive here.
    void* installer = dlopen(VqOdbcDirectBackEnd::InstallerLibrary, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(installer, nullptr);
    // Equal addresses show that the table entry was taken from the installer library and not from
    // a function of the same name elsewhere.
    EXPECT_EQ(backEnd.EntryAddress(OdbcFunctionTable::SQLConfigDataSourceWIndex),
              dlsym(installer, "SQLConfigDataSourceW"));
    // dlopen adds a reference even with RTLD_NOLOAD; this gives it back.
    dlclose(installer);
}

// Breaks one library at a time and keeps the other valid, so that each message can only be about
// the broken one. The exception leaves the constructor, so no half-loaded back end is ever
// available to use.
TEST(DirectBackEndTest, LoadingFailuresNameTheLibrary)
{
    try {
        VqOdbcDirectBackEnd backEnd("libkel-no-such-manager.so", VqOdbcDirectBackEnd::InstallerLibrary);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Error loading libkel-no-such-manager.so: "));
    }
    try {
        VqOdbcDirectBackEnd backEnd(VqOdbcDirectBackEnd::DriverManagerLibrary, "libkel-no-such-installer.so");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Error loading libkel-no-such-installer.so: "));
        // After the prefix comes the dynamic loader's own reason, which must not get lost.
        EXPECT_THAT(e.what(), HasSubstr("libkel-no-such-installer.so: cannot open shared object file"));
    }
}

// Calls the back end without the dispatcher. ConnectW takes no lengths, so the end of each text is
// known only from its terminator, even for the empty user and password.
TEST(DirectBackEndTest, ConnectPassesTerminatedTexts)
{
    TestDataSources::Get();
    VqOdbcDirectBackEnd backEnd;
    VqOdbcHandle environment = 0, connection = 0;
    ASSERT_EQ(backEnd.AllocEnv(&environment), SQL_SUCCESS);
    ASSERT_EQ(backEnd.AllocConnect(environment, &connection), SQL_SUCCESS);
    std::u16string name = U(TestDataSources::SqliteDsn), empty = U("");
    EXPECT_EQ(backEnd.ConnectW(connection, W(name), W(empty), W(empty)), SQL_SUCCESS);
    // Undone in the reverse order of the set-up, each step with its code checked, since no fixture
    // cleans up here.
    EXPECT_EQ(backEnd.Disconnect(connection), SQL_SUCCESS);
    EXPECT_EQ(backEnd.FreeConnect(connection), SQL_SUCCESS);
    EXPECT_EQ(backEnd.FreeEnv(environment), SQL_SUCCESS);
}

TEST(DirectBackEndTest, NamesOutsideAsciiAreListedAsTheFilesHoldThem)
{
    TestDataSources::Get();
    VqOdbcDirectBackEnd backEnd;
    VqOdbcHandle environment = 0;
    ASSERT_EQ(backEnd.AllocEnv(&environment), SQL_SUCCESS);
    std::array<SQLWCHAR, 128> name{}, other{};
    SQLSMALLINT nameLength = 0, otherLength = 0;
    // Builds the text from the reported length and not from the terminator, so a wrong length
    // shows up as a wrong text.
    auto text = [](const std::array<SQLWCHAR, 128>& units, SQLSMALLINT length) {
        return std::u16string(reinterpret_cast<const char16_t*>(units.data()), length);
    };

    std::vector<std::u16string> drivers;
    // The first call starts the list and each later one moves on, until a code that is no success,
    // such as SQL_NO_DATA, ends the loop.
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST; Succeeded(
             backEnd.DriversW(environment, direction, name.data(), 128, &nameLength, other.data(), 128, &otherLength));
         direction = SQL_FETCH_NEXT)
        drivers.push_back(text(name, nameLength));
    // Only the one name matters here; the ASCII-named drivers of the same file may be listed
    // beside it.
    EXPECT_THAT(drivers, ::testing::Contains(u"SQLite3 \u00e9t\u00e9 \u03a9"));

    // The lengths count UTF-16 code units, a surrogate pair as two.
    std::vector<std::u16string> names, descriptions;
    // Starting with SQL_FETCH_FIRST_SYSTEM keeps the whole walk to the system data sources. The
    // three user sources are left out, and just two names are expected.
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST_SYSTEM; Succeeded(backEnd.DataSourcesW(
             environment, direction, name.data(), 128, &nameLength, other.data(), 128, &otherLength));
         direction = SQL_FETCH_NEXT) {
        // The name with the clef has 5 ASCII characters and one surrogate pair, so its length must
        // be 7; a length of 6 would cut the pair in half.
        names.push_back(text(name, nameLength));
        descriptions.push_back(text(other, otherLength));
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"lake_\u03a9", u"clef_\U0001d11e"}));
    EXPECT_EQ(descriptions, (std::vector<std::u16string>{u"SQLite3 \u00e9t\u00e9 \u03a9", u"SQLite3 ODBC Driver"}));

    // A buffer too small for the whole name ends it before a character cut in two.
    name.fill(0xFFFF);
    // The name has 6 UTF-16 units but takes 7 bytes in UTF-8, where its last letter needs two.
    // With 7 places, one of them for the terminator, 6 bytes remain and the cut falls inside that
    // letter. It is dropped whole, which leaves "lake_" and the code for a shortened text.
    ASSERT_EQ(
        backEnd.DataSourcesW(environment, SQL_FETCH_FIRST_SYSTEM, name.data(), 7, &nameLength, nullptr, 0, nullptr),
        SQL_SUCCESS_WITH_INFO);
    // Read up to the terminator on purpose: the buffer was filled with 0xFFFF, so a missing
    // terminator would leave extra units in the text.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.data())), u"lake_");
    EXPECT_EQ(backEnd.FreeEnv(environment), SQL_SUCCESS);
}

}  // namespace
}  // namespace Orvalin
