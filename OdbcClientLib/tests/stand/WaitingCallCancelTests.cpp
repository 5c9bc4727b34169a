// A statement that keeps its caller waiting ends when a command's cancel
// reaches it: VqOdbcDispatcher::CancelWaitingCalls, called from another
// thread as the program's main thread calls it, cancels it through either
// back end (the shared-memory server's thread of the cancelling thread's own
// channel calls SQLCancel while the statement's request still runs). On
// PostgreSQL the statement waits on a lock another session holds until that
// statement has ended: only the cancel can have ended it. The SQLite driver
// ends a statement that runs on, but not one that waits for another
// session's lock (it waits out its data source's busy time-out), so on
// SQLite the statement runs without end.
#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace Orvalin {
namespace {

using namespace VqOdbc;

// A connection of the dispatcher.
class DispatcherConnection {
public:
    DispatcherConnection(const std::wstring& dsn, int architecture)
    {
        static std::once_flag registered;
        std::call_once(registered, [] { RegisterShmBackEnd(); });
        EXPECT_EQ(SQLAllocEnv(&m_environment), SQL_SUCCESS);
        EXPECT_EQ(SQLAllocConnect(m_environment, &m_connection), SQL_SUCCESS);
        const Stand::StandInfo& stand = Stand::Stand();
        std::u16string name = ToUtf16Units(dsn), user = ToUtf16Units(stand.user),
                       password = ToUtf16Units(stand.password);
        connected = SQLConnectArchW(m_connection, reinterpret_cast<SQLWCHAR*>(name.data()),
                                    reinterpret_cast<SQLWCHAR*>(user.data()),
                                    reinterpret_cast<SQLWCHAR*>(password.data()), architecture) == SQL_SUCCESS;
        EXPECT_TRUE(connected);
        EXPECT_EQ(SQLAllocStmt(m_connection, &m_statement), SQL_SUCCESS);
    }
    ~DispatcherConnection()
    {
        SQLFreeStmt(m_statement, SQL_DROP);
        SQLDisconnect(m_connection);
        SQLFreeConnect(m_connection);
        SQLFreeEnv(m_environment);
    }
    DispatcherConnection(const DispatcherConnection&) = delete;
    DispatcherConnection& operator=(const DispatcherConnection&) = delete;

    SQLRETURN Execute(const std::wstring& sql)
    {
        SQLFreeStmt(m_statement, SQL_CLOSE);
        std::u16string text = ToUtf16Units(sql);
        return SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
    }

    SQLHDBC Connection() const { return m_connection; }

    bool connected = false;

private:
    SQLHENV m_environment = nullptr;
    SQLHDBC m_connection = nullptr;
    SQLHSTMT m_statement = nullptr;
};

// The outcome of a statement run on a thread of its own.
struct WaitedCall {
    SQLRETURN code = SQL_SUCCESS;
    bool cancelled = false;
};

TEST(WaitingCallCancel, AStatementWaitingOnALockEndsByTheCancelThroughEitherBackEnd)
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::PostgresTarget postgres;
    Stand::SqliteTarget sqlite;
    Stand::OdbcConnection(postgres.Dsn(), stand.user, stand.password).Execute(L"CREATE TABLE gate (x integer)");
    struct Case {
        const wchar_t* name;
        const std::wstring& dsn;
        const wchar_t* statement;
        // How another session keeps the statement waiting (none: it runs on).
        const wchar_t* lock;
    };
    const Case cases[] = {
        {L"PostgreSQL", postgres.Dsn(), L"INSERT INTO gate (x) VALUES (1)", L"LOCK TABLE gate IN SHARE MODE"},
        {L"SQLite", sqlite.Dsn(),
         L"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) FROM c", nullptr},
    };
    for (const Case& c : cases) {
        for (const int architecture : {VqOdbcArchitecture32, VqOdbcArchitecture64}) {
            SCOPED_TRACE(Utf16ToUtf8(c.name) + " architecture " + std::to_string(architecture));
            DispatcherConnection waiter(c.dsn, architecture);
            ASSERT_TRUE(waiter.connected);
            Stand::OdbcConnection holder(c.dsn, stand.user, stand.password);
            if (c.lock != nullptr) {
                ::SQLSetConnectAttrW(holder.Handle(), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
                holder.Execute(c.lock);
            }

            std::future<WaitedCall> waited = std::async(std::launch::async, [&waiter, &c] {
                WaitedCall call;
                call.code = waiter.Execute(c.statement);
                call.cancelled = LastCallCancelled();
                return call;
            });
            // The program's main thread: it saw the cancel long ago, and
            // cancels the call once it has had its grace.
            std::atomic<bool> ended{false};
            std::thread canceller([&ended] {
                const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
                while (!ended && std::chrono::steady_clock::now() < deadline &&
                       VqOdbcDispatcher::CancelWaitingCalls(std::chrono::steady_clock::time_point{}) == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            });
            const bool endedWhileHeld = waited.wait_for(KelTest::Patience) == std::future_status::ready;
            ended = true;
            if (c.lock != nullptr)
                ::SQLEndTran(SQL_HANDLE_DBC, holder.Handle(), SQL_ROLLBACK);
            canceller.join();
            ASSERT_TRUE(endedWhileHeld) << "the statement waited until the lock went";
            const WaitedCall call = waited.get();
            EXPECT_EQ(call.code, SQL_ERROR);
            EXPECT_TRUE(call.cancelled);

            // The connection serves the next statement, which no cancel ended.
            EXPECT_EQ(waiter.Execute(L"SELECT 1"), SQL_SUCCESS);
            EXPECT_FALSE(LastCallCancelled());
        }
    }
}

// A call its thread keeps from the cancel runs to its end however long it
// waits; its thread's notice is told once, when the cancel would have ended
// the call.
TEST(WaitingCallCancel, AKeptCallOutlivesTheCancelAndItsNoticeIsToldOnce)
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::PostgresTarget postgres;
    Stand::OdbcConnection(postgres.Dsn(), stand.user, stand.password).Execute(L"CREATE TABLE gate (x integer)");
    DispatcherConnection waiter(postgres.Dsn(), VqOdbcArchitecture64);
    ASSERT_TRUE(waiter.connected);
    Stand::OdbcConnection holder(postgres.Dsn(), stand.user, stand.password);
    ::SQLSetConnectAttrW(holder.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    holder.Execute(L"LOCK TABLE gate IN SHARE MODE");

    std::atomic<int> notices{0};
    std::future<WaitedCall> waited = std::async(std::launch::async, [&waiter, &notices] {
        KeepCallsFromCancel(true, [&notices] { ++notices; });
        WaitedCall call;
        call.code = waiter.Execute(L"INSERT INTO gate (x) VALUES (1)");
        call.cancelled = LastCallCancelled();
        KeepCallsFromCancel(false);
        return call;
    });
    const auto cancelled = std::chrono::steady_clock::now();
    std::size_t ended = 0;
    const bool told = KelTest::WaitUntil([&] {
        ended += VqOdbcDispatcher::CancelWaitingCalls(cancelled);
        return notices.load() > 0 || waited.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    });
    for (int look = 0; look < 5; ++look)
        ended += VqOdbcDispatcher::CancelWaitingCalls(cancelled);
    const bool waitedOn = waited.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready;
    ::SQLEndTran(SQL_HANDLE_DBC, holder.Handle(), SQL_ROLLBACK);
    EXPECT_TRUE(told && waitedOn) << "the call ended while the lock was held";
    EXPECT_EQ(ended, 0u);
    EXPECT_EQ(notices.load(), 1);
    const WaitedCall call = waited.get();
    EXPECT_EQ(call.code, SQL_SUCCESS);
    EXPECT_FALSE(call.cancelled);
}

// A call whose lock goes just as the cancel asks it to stop, or just as it
// would be given up, at moments spread around both, on either architecture:
// a statement that waits on a table's lock (the cancel's request ends it),
// and a commit that waits on a lock the repository takes as it commits
// (which no request ends: it is given up). Each ends one way only, and what
// it says holds: ended well, its row is there; cancelled, its row is not
// and its connection serves the next statement; given up, its connection is
// lost: it reports itself dead, and the next call fails.
TEST(WaitingCallCancel, ACallEndingAsTheCancelReachesItEndsOneWayAndWhatItSaysHolds)
{
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::PostgresTarget postgres;
    Stand::OdbcConnection check(postgres.Dsn(), stand.user, stand.password);
    const long long key = 430000000LL + ::getpid();
    check.Execute(L"CREATE TABLE gate (x integer)");
    check.Execute(L"CREATE TABLE held (x integer)");
    check.Execute(
        L"CREATE FUNCTION held_wait() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        L"pg_advisory_xact_lock_shared(" +
        std::to_wstring(key) + L"); RETURN NULL; END $$");
    check.Execute(
        L"CREATE CONSTRAINT TRIGGER held_wait AFTER INSERT ON held DEFERRABLE INITIALLY DEFERRED FOR "
        L"EACH ROW EXECUTE FUNCTION held_wait()");
    struct Kind {
        const char* name;
        const wchar_t* table;
        // When the lock goes, after the cancel: around the request to stop,
        // or around the moment the call is given up.
        std::chrono::milliseconds firstMoment;
        bool commits;
    };
    const Kind kinds[] = {{"a statement waiting on a table's lock", L"gate", std::chrono::milliseconds(900), false},
                          {"a commit waiting on a lock", L"held", std::chrono::milliseconds(1150), true}};
    std::map<int, std::map<std::string, int>> outcomes;
    int row = 0;
    for (const int architecture : {VqOdbcArchitecture64, VqOdbcArchitecture32}) {
        for (const Kind& kind : kinds) {
            for (int moment = 0; moment < 6; ++moment) {
                const auto lockGoes = kind.firstMoment + std::chrono::milliseconds(moment * 60);
                SCOPED_TRACE(std::string(kind.name) + ", architecture " + std::to_string(architecture) +
                             ", the lock goes " + std::to_string(lockGoes.count()) + " ms after the cancel");
                ++row;
                DispatcherConnection waiter(postgres.Dsn(), architecture);
                ASSERT_TRUE(waiter.connected);
                const std::wstring insert =
                    L"INSERT INTO " + std::wstring(kind.table) + L" (x) VALUES (" + std::to_wstring(row) + L")";
                if (kind.commits) {
                    ASSERT_EQ(SQLSetConnectAttrW(waiter.Connection(), SQL_ATTR_AUTOCOMMIT,
                                                 reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                              SQL_SUCCESS);
                    ASSERT_EQ(waiter.Execute(insert), SQL_SUCCESS);
                }
                Stand::OdbcConnection holder(postgres.Dsn(), stand.user, stand.password);
                if (kind.commits) {
                    holder.Scalar(L"SELECT pg_advisory_lock(" + std::to_wstring(key) + L")");
                } else {
                    ::SQLSetConnectAttrW(holder.Handle(), SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
                    holder.Execute(L"LOCK TABLE gate IN SHARE MODE");
                }
                const auto release = [&] {
                    if (kind.commits)
                        holder.Scalar(L"SELECT pg_advisory_unlock(" + std::to_wstring(key) + L")");
                    else
                        ::SQLEndTran(SQL_HANDLE_DBC, holder.Handle(), SQL_ROLLBACK);
                };
                struct Outcome {
                    SQLRETURN code = SQL_SUCCESS;
                    bool cancelled = false;
                    bool givenUp = false;
                };
                std::future<Outcome> waited = std::async(std::launch::async, [&] {
                    Outcome outcome;
                    outcome.code = kind.commits ? SQLEndTran(SQL_HANDLE_DBC, waiter.Connection(), SQL_COMMIT)
                                                : waiter.Execute(insert);
                    outcome.cancelled = CancelReachedLatestCall();
                    outcome.givenUp = LatestCallAbandoned();
                    return outcome;
                });
                // The program's main thread, from the moment of the cancel.
                const auto cancelled = std::chrono::steady_clock::now();
                bool released = false;
                while (waited.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
                       std::chrono::steady_clock::now() - cancelled < std::chrono::seconds(30)) {
                    VqOdbcDispatcher::CancelWaitingCalls(cancelled);
                    if (!released && std::chrono::steady_clock::now() - cancelled >= lockGoes) {
                        release();
                        released = true;
                    }
                }
                const bool answered = waited.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                if (!released)
                    release();
                ASSERT_TRUE(answered) << "the call waited on past its cancel";
                const Outcome outcome = waited.get();
                const auto rows = [&] {
                    return check.Scalar(L"SELECT count(*) FROM " + std::wstring(kind.table) + L" WHERE x = " +
                                        std::to_wstring(row));
                };
                // A connection given up serves no call after, and says it is
                // lost.
                const auto lostOrServes = [&] {
                    const SQLRETURN next = waiter.Execute(L"SELECT 1");
                    EXPECT_TRUE(next == SQL_SUCCESS || LastCallCancelled());
                    SQLUINTEGER dead = SQL_CD_FALSE;
                    EXPECT_EQ(SQLGetConnectAttrW(waiter.Connection(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr),
                              SQL_SUCCESS);
                    return next == SQL_SUCCESS ? "serves" : dead == SQL_CD_TRUE ? "lost" : "neither";
                };
                if (outcome.code == SQL_SUCCESS) {
                    // Ended well just before it was given up, it may be gone
                    // with its connection all the same.
                    ++outcomes[architecture]["ended well"];
                    EXPECT_EQ(rows(), std::optional<std::wstring>(L"1"));
                    EXPECT_NE(std::string(lostOrServes()), "neither");
                } else if (!outcome.givenUp) {
                    ++outcomes[architecture]["cancelled"];
                    EXPECT_EQ(outcome.code, SQL_ERROR);
                    EXPECT_TRUE(outcome.cancelled);
                    EXPECT_EQ(rows(), std::optional<std::wstring>(L"0"));
                    EXPECT_EQ(waiter.Execute(L"SELECT 1"), SQL_SUCCESS);
                    EXPECT_FALSE(LastCallCancelled());
                } else {
                    // Its row may or may not be there.
                    ++outcomes[architecture]["given up"];
                    EXPECT_EQ(outcome.code, SQL_ERROR);
                    EXPECT_TRUE(outcome.cancelled);
                    EXPECT_EQ(std::string(lostOrServes()), "lost");
                }
            }
        }
    }
    // Each way comes about among the moments: on architecture 32 a commit
    // let go may have ended well just before its server went.
    EXPECT_EQ(outcomes[VqOdbcArchitecture64].size(), 3u);
    for (const auto& [architecture, ways] : outcomes)
        for (const auto& [way, count] : ways)
            std::cout << "architecture " << architecture << ", " << way << ": " << count << "\n";
}

}  // namespace
}  // namespace Orvalin
