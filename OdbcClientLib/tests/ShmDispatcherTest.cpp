// Architecture 0 through the dispatcher's entry points, as the program uses
// it: the shared-memory back end registered with the dispatcher, the server
// program beside the test, the SQLite driver behind it.
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "OdbcClientLib/tests/LeakCheckPause.h"
#include "OdbcClientLib/tests/TestDataSources.h"
#include "OdbcClientLib/tests/WideCallChecks.h"

#include "CommonLib/TextConversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

namespace Orvalin {
namespace {

using namespace VqOdbc;
using Testing::LeakCheckPause;
using Testing::TestDataSources;

// Padded: the driver manager's text conversion reads past the terminator of
// a short connect text.
std::u16string Padded(const std::string& text)
{
    std::u16string units = ToUtf16Units(Utf8ToUtf16(text));
    units.resize(units.size() + 128, u'\0');
    return units;
}
using Testing::W;

void RegisterOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterShmBackEnd(); });
}

struct Connection {
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLHSTMT stmt = nullptr;

    explicit Connection(int architecture, const char* dataSource = TestDataSources::SqliteDsn)
    {
        EXPECT_EQ(SQLAllocEnv(&env), SQL_SUCCESS);
        EXPECT_EQ(SQLAllocConnect(env, &dbc), SQL_SUCCESS);
        std::u16string dsn = Padded(dataSource), empty = Padded("");
        EXPECT_EQ(SQLConnectArchW(dbc, W(dsn), W(empty), W(empty), architecture), SQL_SUCCESS) << dataSource;
        EXPECT_EQ(SQLAllocStmt(dbc, &stmt), SQL_SUCCESS);
    }
    ~Connection()
    {
        SQLFreeStmt(stmt, SQL_DROP);
        SQLDisconnect(dbc);
        SQLFreeConnect(dbc);
        SQLFreeEnv(env);
    }
    SQLRETURN Exec(const std::string& sql)
    {
        std::u16string text = Padded(sql);
        return SQLExecDirectW(stmt, W(text), SQL_NTS);
    }
};

TEST(ShmDispatcher, ArchitectureZeroServesTheEntryPoints)
{
    TestDataSources::Get();
    RegisterOnce();
    {
        // The driver manager and the driver keep caches they never free
        // before they are unloaded; that is theirs, not a leak of ours.
        LeakCheckPause pause;
        Connection direct(VqOdbcArchitecture64);
        ASSERT_EQ(direct.Exec("DROP TABLE IF EXISTS via_dispatcher"), SQL_SUCCESS);
        ASSERT_EQ(direct.Exec("CREATE TABLE via_dispatcher (id INTEGER)"), SQL_SUCCESS);
        ASSERT_EQ(direct.Exec("INSERT INTO via_dispatcher WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                              "FROM c WHERE x < 5000) SELECT x FROM c"),
                  SQL_SUCCESS);
    }
    Connection shared(VqOdbcArchitecture32);
    ASSERT_EQ(shared.Exec("SELECT id FROM via_dispatcher ORDER BY id"), SQL_SUCCESS);
    SQLINTEGER id = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLBindCol(shared.stmt, 1, SQL_C_SLONG, &id, 4, &indicator), SQL_SUCCESS);
    long long sum = 0;
    int rows = 0;
    while (SQLFetch(shared.stmt) == SQL_SUCCESS) {
        sum += id;
        ++rows;
    }
    EXPECT_EQ(rows, 5000);
    EXPECT_EQ(sum, 5000LL * 5001 / 2);
    SQLWCHAR name[64] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQLGetInfoW(shared.dbc, SQL_DBMS_NAME, name, sizeof name, &length), SQL_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name)), u"SQLite");

    const auto viaServer = VqOdbcDispatcher::Instance().ListDataSources(VqOdbcArchitecture32);
    LeakCheckPause pause;
    EXPECT_EQ(viaServer, VqOdbcDispatcher::Instance().ListDataSources(VqOdbcArchitecture64));
}

TEST(ShmDispatcher, DataSourcesNamedOutsideAsciiAreReachedThroughTheServer)
{
    TestDataSources::Get();
    RegisterOnce();
    {
        LeakCheckPause pause;
        Connection direct(VqOdbcArchitecture64);
        ASSERT_EQ(direct.Exec("DROP TABLE IF EXISTS reached_by_name"), SQL_SUCCESS);
        ASSERT_EQ(direct.Exec("CREATE TABLE reached_by_name (id INTEGER)"), SQL_SUCCESS);
        ASSERT_EQ(direct.Exec("INSERT INTO reached_by_name VALUES (42)"), SQL_SUCCESS);
    }
    for (const char* dsn : {TestDataSources::LakeDsn, TestDataSources::ClefDsn}) {
        // The table exists only in the database the source names.
        Connection shared(VqOdbcArchitecture32, dsn);
        ASSERT_EQ(shared.Exec("SELECT id FROM reached_by_name"), SQL_SUCCESS) << dsn;
        SQLINTEGER id = 0;
        SQLLEN indicator = 0;
        ASSERT_EQ(SQLBindCol(shared.stmt, 1, SQL_C_SLONG, &id, 4, &indicator), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(shared.stmt), SQL_SUCCESS);
        EXPECT_EQ(id, 42);
    }
    LeakCheckPause pause;
    const auto sources = VqOdbcDispatcher::Instance().ListDataSources(VqOdbcArchitecture32);
    using Pair = std::pair<std::wstring, std::wstring>;
    EXPECT_THAT(sources, ::testing::IsSupersetOf({Pair{L"lake_\u03a9", L"SQLite3 \u00e9t\u00e9 \u03a9"},
                                                  Pair{L"clef_\U0001d11e", L"SQLite3 ODBC Driver"}}));
}

// Connected by a name outside ASCII (through the narrow connect), the
// connection still takes and gives UTF-16 texts on both architectures. The
// SQLite driver takes narrow texts: the driver manager converts for it with a
// UCS-2 converter, so the texts stay within the Basic Multilingual Plane.
TEST(ShmDispatcher, ConnectionsToSourcesNamedOutsideAsciiServeWideCalls)
{
    TestDataSources::Get();
    RegisterOnce();
    LeakCheckPause pause;
    for (const int architecture : {VqOdbcArchitecture32, VqOdbcArchitecture64}) {
        for (const char* dsn : {TestDataSources::LakeDsn, TestDataSources::ClefDsn}) {
            SCOPED_TRACE(std::string(dsn) + " architecture " + std::to_string(architecture));
            Connection connection(architecture, dsn);
            Testing::CheckWideCalls(connection.dbc, "\u03a9\u20ac \u00e9", "\u03a9\u20ac \u00e9",
                                    std::to_string(architecture));
        }
    }
}

// The server program among this process's children.
pid_t ServerChild()
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state, parent;
        if (stat >> pid >> comm >> state >> parent && parent == std::to_string(::getpid()) &&
            comm.find("VqOdbcShmServ") != std::string::npos) {
            return static_cast<pid_t>(std::stol(pid));
        }
    }
    return 0;
}

TEST(ShmDispatcherDeathTest, ServerKilledInTheMiddleOfARequestTakesTheFatalPath)
{
    // A fresh process: a forked copy would share this process's server.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TestDataSources::Get();
            RegisterOnce();
            VqOdbcDispatcher::SetFatalErrorHandler([](const std::wstring& text) {
                std::cerr << "ODBC bridge exception: " << Utf16ToUtf8(text) << std::endl;
            });
            Connection shared(VqOdbcArchitecture32);
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (const pid_t server = ServerChild(); server > 0) {
                    ::kill(server, SIGKILL);
                }
            }).detach();
            shared.Exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
        },
        "ODBC bridge exception: An internal error has occurred and this application will exit.\n\n"
        "The shared-memory ODBC server VqOdbcShmServer32 \\(process [0-9]+\\) has ended: killed by signal 9");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace Orvalin
