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

}  // namespace
}  // namespace Orvalin
