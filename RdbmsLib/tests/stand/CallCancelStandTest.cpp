// Every call into the driver hears the command's cancel, whatever it waits
// on: each call below waits inside the driver on a lock another session
// holds, through either back end, and one cancel (VqOdbcDispatcher's, as the
// program's main thread makes it) ends it within its grace and a little
// more, in words that say what became of the work. A commit waits in the
// repository itself (a deferred constraint trigger that takes the lock); the
// other calls wait where the stand's driver makes them wait (its
// KEL_STAND_WAIT_FILE), as a driver whose call waits on its server would.
// A statement's call is cancelled in place; a connection's, which no driver
// need cancel, is let go (its server ended, on architecture 32), so that a
// commit among them cannot know what became of its change, and says so.
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

#include "CommonLib/Cancellation.h"
#include "CommonLib/ListedWaits.h"
#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/Connection.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/Statement.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace Orvalin::Rdbms {
namespace {

// Named before any driver is loaded or server started: the server inherits
// it.
const std::string& WaitFile()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string file = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/kel-stand-wait-" +
                           std::to_string(::getpid());
        ::setenv("KEL_STAND_WAIT_FILE", file.c_str(), 1);
        return file;
    }();
    return path;
}
[[maybe_unused]] const std::string& g_waitFileNamed = WaitFile();

// While it lives, the stand's driver makes each call of the entry point
// wait on the advisory lock `key`.
class CallWaitAt {
public:
    CallWaitAt(const std::string& entryPoint, long long key)
    {
        if (!entryPoint.empty())
            std::ofstream(WaitFile()) << entryPoint << ' ' << key << '\n';
    }
    ~CallWaitAt() { std::filesystem::remove(WaitFile()); }
    CallWaitAt(const CallWaitAt&) = delete;
    CallWaitAt& operator=(const CallWaitAt&) = delete;
};

struct Case {
    const char* name;
    // Where the stand's driver makes the call wait; none: the repository
    // itself makes it wait (the commit's deferred trigger).
    const char* waitAt;
    // What runs before the wait begins, and the call that waits.
    std::function<void(IConnection&, IStatement&)> before;
    std::function<void(IConnection&, IStatement&)> call;
    // Whether the call commits, and the cancel cannot know whether it did.
    bool commits = false;
};

TEST(CallCancelStandTest, EachCallWaitingOnALockEndsByOneCancelInWordsThatSayWhatBecameOfTheWork)
{
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterShmBackEnd(); });
    const Stand::StandInfo& stand = Stand::Stand();
    const std::wstring suffix = std::to_wstring(::getpid());
    const std::wstring table = L"dbo.kel_cancel_" + suffix;
    const long long key = 420000000LL + ::getpid();
    Stand::OdbcConnection holder(Stand::kPostgresDsn, stand.user, stand.password);
    holder.Execute(L"CREATE TABLE " + table + L" (x integer)");
    holder.Execute(L"CREATE FUNCTION dbo.kel_cancel_wait_" + suffix +
                   L"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_advisory_xact_lock_shared(" +
                   std::to_wstring(key) + L"); RETURN NULL; END $$");
    holder.Execute(L"CREATE CONSTRAINT TRIGGER kel_cancel_wait AFTER INSERT ON " + table +
                   L" DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION dbo.kel_cancel_wait_" + suffix +
                   L"()");
    // Each case writes a row of its own: a change let go may land while a
    // later case runs.
    int row = 0;
    const auto inTransaction = [&](IConnection& connection, IStatement& statement) {
        connection.SetAutoCommit(false);
        statement.ExecDirect(L"INSERT INTO kel_cancel_" + suffix + L" (x) VALUES (" + std::to_wstring(row) + L")");
    };
    const auto nothing = [](IConnection&, IStatement&) {};
    const Case cases[] = {
        {"EndTran commit", nullptr, inTransaction, [](IConnection& c, IStatement&) { c.EndTransaction(true); }, true},
        {"EndTran rollback", "SQLEndTran", inTransaction, [](IConnection& c, IStatement&) { c.EndTransaction(false); }},
        {"SetConnectAttr (which commits)", "SQLSetConnectAttr", inTransaction,
         [](IConnection& c, IStatement&) { c.SetAutoCommit(true); }, true},
        // The statement ran before: its close, the first call of the next
        // run, has a result to drop (a close of nothing makes no driver call).
        {"FreeStmt", "SQLFreeStmt", [](IConnection&, IStatement& s) { s.ExecDirect(L"SELECT 1"); },
         [](IConnection&, IStatement& s) { s.ExecDirect(L"SELECT 1"); }},
        {"GetInfo", "SQLGetInfo", nothing, [](IConnection& c, IStatement&) { c.DriverName(); }},
        {"NumResultCols", "SQLNumResultCols", [](IConnection&, IStatement& s) { s.ExecDirect(L"SELECT 1"); },
         [](IConnection&, IStatement& s) { s.NumResultCols(); }},
        {"Disconnect", "SQLDisconnect", nothing,
         [](IConnection& c, IStatement&) {
             auto& connection = dynamic_cast<Connection&>(c);
             if (VqOdbc::SQLDisconnect(connection.Handle()) == SQL_ERROR && VqOdbc::LastCallCancelled())
                 throw std::runtime_error(OperationCancelledText);
         }},
    };
    auto environment = Environment::Create(10);
    for (const int architecture : {VqOdbcArchitecture64, VqOdbcArchitecture32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", architecture " + std::to_string(architecture));
            ++row;
            std::string words;
            std::chrono::steady_clock::duration answeredIn{};
            {
                auto connection = environment->Connect(Stand::kSqlServerDsn, stand.user, stand.password, architecture);
                auto statement = connection->CreateStatement();
                c.before(*connection, *statement);
                holder.Scalar(L"SELECT pg_advisory_lock(" + std::to_wstring(key) + L")");
                const CallWaitAt waitAt(c.waitAt != nullptr ? c.waitAt : "", key);
                std::future<std::string> waited = std::async(std::launch::async, [&] {
                    try {
                        c.call(*connection, *statement);
                        return std::string("ended well");
                    } catch (const std::exception& error) {
                        return std::string(error.what());
                    }
                });
                // The program's main thread, from the moment of the cancel.
                const auto cancelled = std::chrono::steady_clock::now();
                while (waited.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
                       std::chrono::steady_clock::now() - cancelled < std::chrono::seconds(20))
                    CancelListedWaits(cancelled);
                answeredIn = std::chrono::steady_clock::now() - cancelled;
                const bool answered = waited.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                holder.Scalar(L"SELECT pg_advisory_unlock(" + std::to_wstring(key) + L")");
                ASSERT_TRUE(answered) << "the call waited until the lock went";
                words = waited.get();
            }
            const auto rows = holder.Scalar(L"SELECT count(*) FROM " + table + L" WHERE x = " + std::to_wstring(row));
            if (c.commits) {
                EXPECT_EQ(words, CancelledWhileCommittingText);
            } else {
                EXPECT_EQ(words, OperationCancelledText);
                EXPECT_EQ(rows, std::optional<std::wstring>(L"0"));
            }
            EXPECT_LT(answeredIn, std::chrono::milliseconds(2500))
                << std::chrono::duration_cast<std::chrono::milliseconds>(answeredIn).count() << " ms";
            EXPECT_GE(answeredIn, VqOdbcDispatcher::CancelGrace);
        }
    }
    holder.Execute(L"DROP TABLE " + table);
    holder.Execute(L"DROP FUNCTION dbo.kel_cancel_wait_" + suffix + L"()");
}

}  // namespace
}  // namespace Orvalin::Rdbms
