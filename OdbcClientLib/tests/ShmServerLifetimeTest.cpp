// The server program's life against the real process: a server killed in the
// middle of a request, the restart through the management channel, a missing
// server program, and a server that must end when its client ends.
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/tests/TestDataSources.h"
#include "OdbcClientLib/tests/WideCallChecks.h"

#include "CommonLib/TextConversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace Orvalin {
namespace {

using Testing::TestDataSources;
using SendCanceled = SharedMemoryBufferClient::SendCanceledException;

using Testing::U;
using Testing::W;

bool ProcessRuns(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}

TEST(ShmServerLifetime, KilledInTheMiddleOfARequestFailsTheRequestNamingItReapedAndANewServerServesTheNext)
{
    TestDataSources::Get();
    VqOdbcShmBackEnd backEnd;
    std::promise<void> executing;
    pid_t firstServer = 0;
    std::thread caller([&] {
        VqOdbcHandle env = 0, dbc = 0, stmt = 0;
        ASSERT_EQ(backEnd.AllocEnv(&env), SQL_SUCCESS);
        ASSERT_EQ(backEnd.AllocConnect(env, &dbc), SQL_SUCCESS);
        std::u16string dsn = U(TestDataSources::SqliteDsn), empty = U("");
        ASSERT_EQ(backEnd.ConnectW(dbc, W(dsn), W(empty), W(empty)), SQL_SUCCESS);
        ASSERT_EQ(backEnd.AllocStmt(dbc, &stmt), SQL_SUCCESS);
        firstServer = backEnd.Client().ServerProcessId();
        // A query that never ends: only the server's death ends the request.
        std::u16string endless =
            U("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
        executing.set_value();
        try {
            backEnd.ExecDirectW(stmt, W(endless), SQL_NTS);
            ADD_FAILURE() << "the request outlived its server";
        } catch (const SendCanceled& error) {
            // Named in the program's own words, and reaped: no ended child
            // is left behind.
            EXPECT_EQ(std::string(error.what()), "The shared-memory ODBC server VqOdbcShmServer32 (process " +
                                                     std::to_string(firstServer) + ") has ended: killed by signal 9");
            EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(firstServer))) << "not reaped";
        }
        // The thread's channel went with its server: the next request asks
        // the management channel, which starts a new one.
        VqOdbcHandle another = 0;
        EXPECT_EQ(backEnd.AllocEnv(&another), SQL_SUCCESS);
        EXPECT_EQ(backEnd.FreeEnv(another), SQL_SUCCESS);
        const pid_t secondServer = backEnd.Client().ServerProcessId();
        EXPECT_NE(secondServer, firstServer);
        EXPECT_TRUE(ProcessRuns(secondServer));
        // From here on the new server serves the thread.
        EXPECT_EQ(backEnd.AllocEnv(&another), SQL_SUCCESS);
        EXPECT_EQ(backEnd.FreeEnv(another), SQL_SUCCESS);
    });
    executing.get_future().wait();
    // Give the request a moment to reach the server; the outcome is the same
    // if the server dies just before it arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_GT(firstServer, 0);
    ::kill(firstServer, SIGKILL);
    caller.join();
}

// The handles a server made mean nothing to the next one, whose numbers
// start anew: a call with one fails as the end of its server (never as
// another object's call, nor as an invalid handle), its connection reads as
// lost, and freeing them frees nothing of the new server's.
TEST(ShmServerLifetime, AnEndedServersHandlesNeverReachTheNextServer)
{
    TestDataSources::Get();
    VqOdbcShmBackEnd backEnd;
    std::u16string dsn = U(TestDataSources::SqliteDsn), empty = U("");
    const auto connect = [&](VqOdbcHandle& env, VqOdbcHandle& dbc, VqOdbcHandle& stmt) {
        ASSERT_EQ(backEnd.AllocEnv(&env), SQL_SUCCESS);
        ASSERT_EQ(backEnd.AllocConnect(env, &dbc), SQL_SUCCESS);
        ASSERT_EQ(backEnd.ConnectW(dbc, W(dsn), W(empty), W(empty)), SQL_SUCCESS);
        ASSERT_EQ(backEnd.AllocStmt(dbc, &stmt), SQL_SUCCESS);
    };
    VqOdbcHandle oldEnv = 0, oldDbc = 0, oldStmt = 0;
    connect(oldEnv, oldDbc, oldStmt);
    const pid_t first = backEnd.Client().ServerProcessId();
    ::kill(first, SIGKILL);
    std::u16string select = U("SELECT 1");
    EXPECT_THROW(backEnd.ExecDirectW(oldStmt, W(select), SQL_NTS), SendCanceled);
    // A new server, and the same objects made on it.
    VqOdbcHandle env = 0, dbc = 0, stmt = 0;
    connect(env, dbc, stmt);
    EXPECT_NE(backEnd.Client().ServerProcessId(), first);
    for (int round = 0; round < 2; ++round) {
        try {
            backEnd.ExecDirectW(oldStmt, W(select), SQL_NTS);
            ADD_FAILURE() << "an ended server's statement reached the new server";
        } catch (const SendCanceled& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("(process " + std::to_string(first) + ") has ended"));
        }
        SQLUINTEGER dead = SQL_CD_FALSE;
        EXPECT_EQ(backEnd.GetConnectAttrW(oldDbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(dead, static_cast<SQLUINTEGER>(SQL_CD_TRUE));
    }
    EXPECT_EQ(backEnd.FreeStmt(oldStmt, SQL_DROP), SQL_SUCCESS);
    EXPECT_EQ(backEnd.Disconnect(oldDbc), SQL_SUCCESS);
    EXPECT_EQ(backEnd.FreeConnect(oldDbc), SQL_SUCCESS);
    EXPECT_EQ(backEnd.FreeEnv(oldEnv), SQL_SUCCESS);
    // The new server's objects are whole.
    EXPECT_EQ(backEnd.ExecDirectW(stmt, W(select), SQL_NTS), SQL_SUCCESS);
    SQLUINTEGER dead = SQL_CD_TRUE;
    EXPECT_EQ(backEnd.GetConnectAttrW(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(dead, static_cast<SQLUINTEGER>(SQL_CD_FALSE));
    EXPECT_EQ(backEnd.FreeStmt(stmt, SQL_DROP), SQL_SUCCESS);
    EXPECT_EQ(backEnd.Disconnect(dbc), SQL_SUCCESS);
    EXPECT_EQ(backEnd.FreeConnect(dbc), SQL_SUCCESS);
    EXPECT_EQ(backEnd.FreeEnv(env), SQL_SUCCESS);
}

// A server that serves a call kept from the cancel is not ended by the
// cancel, whichever wait asks; once the call has ended, it is.
TEST(ShmServerLifetime, TheCancelNeverEndsAServerWhileItServesAKeptCall)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::pause();
        ::_exit(0);
    }
    const auto life = std::make_shared<ServerLife>(child, "VqOdbcShmServer32");
    {
        const ServerLife::KeptCall kept(life);
        EXPECT_FALSE(life->EndForCancel());
        EXPECT_FALSE(life->Ended());
        EXPECT_TRUE(ProcessRuns(child));
    }
    EXPECT_TRUE(life->EndForCancel());
    EXPECT_TRUE(life->EndedByCancel());
    life->Reap(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(child)));
}

TEST(ShmServerLifetime, MissingServerProgramFailsTheFirstRequest)
{
    const auto empty = std::filesystem::temp_directory_path() / ("kel-no-server-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    auto factory = std::make_unique<ProcessFactory>(empty);
    EXPECT_FALSE(factory->ServerExists(0));
    VqOdbcShmBackEnd backEnd(VqOdbcArchitecture32, std::move(factory));
    VqOdbcHandle env = 0;
    try {
        backEnd.AllocEnv(&env);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "The shared-memory ODBC server " + (empty / "VqOdbcShmServer32").string() +
                                                 " could not be started: No such file or directory");
    }
    std::filesystem::remove_all(empty);
    EXPECT_TRUE(ProcessFactory().ServerExists(0));
    EXPECT_EQ(ServerProgramPath(0).filename(), "VqOdbcShmServer32");
    EXPECT_EQ(ServerProgramPath(1).filename(), "VqOdbcShmServer64");
}

TEST(ShmServerLifetime, ServerEndsWhenItsClientIsKilled)
{
    // The orphaned server becomes our child, so waiting for it needs no
    // polling: waitpid returns once it has ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t client = ::fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        ::close(pipeFds[0]);
        VqOdbcShmBackEnd backEnd;
        VqOdbcHandle env = 0;
        backEnd.AllocEnv(&env);
        const pid_t server = backEnd.Client().ServerProcessId();
        (void)!::write(pipeFds[1], &server, sizeof server);
        ::pause();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    pid_t server = 0;
    ASSERT_EQ(::read(pipeFds[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    ::close(pipeFds[0]);
    ASSERT_TRUE(ProcessRuns(server));
    // The terminal's Ctrl-C reaches the client's process group: the client
    // cancels its command, which still needs its server.
    EXPECT_EQ(::getpgid(server), server);
    EXPECT_NE(::getpgid(server), ::getpgid(client));
    ::kill(client, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    ASSERT_EQ(::waitpid(server, &status, 0), server);
    EXPECT_TRUE(WIFEXITED(status));
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(ShmServerLifetime, EveryThreadGetsItsOwnChannelAndServerThread)
{
    TestDataSources::Get();
    VqOdbcShmBackEnd backEnd;
    VqOdbcHandle env = 0;
    ASSERT_EQ(backEnd.AllocEnv(&env), SQL_SUCCESS);
    const auto mainChannel = backEnd.Client().GetThreadChannel();
    std::shared_ptr<ShmThreadChannel> otherChannel;
    std::thread([&] {
        VqOdbcHandle dbc = 0;
        EXPECT_EQ(backEnd.AllocConnect(env, &dbc), SQL_SUCCESS);
        otherChannel = backEnd.Client().GetThreadChannel();
        EXPECT_EQ(backEnd.FreeConnect(dbc), SQL_SUCCESS);
    }).join();
    ASSERT_TRUE(otherChannel);
    EXPECT_NE(otherChannel->serverThreadId, mainChannel->serverThreadId);
    EXPECT_NE(otherChannel->baseName, mainChannel->baseName);
    EXPECT_THAT(mainChannel->baseName,
                ::testing::StartsWith("VqOdbcShmThreadEvent_" + std::to_string(::getpid()) + "_"));
    EXPECT_EQ(backEnd.FreeEnv(env), SQL_SUCCESS);
}

}  // namespace
}  // namespace Orvalin
