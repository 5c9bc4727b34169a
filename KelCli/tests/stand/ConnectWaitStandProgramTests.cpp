// The real program meets a database server that accepts the connection and
// never answers (a host behind a route that drops its replies), through the
// stand's PostgreSQL driver on both architectures: the connect's wait shows
// on the console as every long wait does, and one Ctrl-C ends the command
// within a second, as cancelled. Its shared-memory ODBC server (the 32-bit
// architecture) that stops answering in the middle of a command is ended by
// one Ctrl-C too; one that is killed is named in the failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "KelCli/tests/stand/WarehouseRun.h"
#include "ServiceLib/DetachedProcess.h"
#include "tests/services/StandInServices.h"
#include "tests/stand/Stand.h"
#include "tests/support/Patience.h"
#include "tests/support/RememberedProcess.h"

namespace {

using Orvalin::Testing::SilentServer;

const char* const Prompt = "\nKelCli>";

// A data source of the stand's PostgreSQL driver that names the silent
// server.
std::string SilentDataSource(const SilentServer& server)
{
    static int count = 0;
    const std::string name = "KelSilentServer" + std::to_string(++count);
    Orvalin::Stand::ProcessOdbcIni::Instance().SetDataSource(name, {{"Driver", "PostgreSQL Unicode"},
                                                                    {"Servername", "127.0.0.1"},
                                                                    {"Port", std::to_string(server.Port())},
                                                                    {"Database", "kel_silent"},
                                                                    {"SSLmode", "disable"}});
    return name;
}

// The wait for a server that never answers, ended by one interrupt: shown
// first, then "Operation has been cancelled" within a second, and the
// program ends by itself.
void InterruptTheWait(KelCommandTest::TypedSession& session, const SilentServer& server, const std::string& dsn)
{
    ASSERT_TRUE(KelTest::WaitUntil([&] { return server.Accepted() > 0; })) << session.Seen();
    const std::string waiting = "Waiting for the data source \"" + dsn + "\" to accept the connection: ";
    ASSERT_TRUE(session.WaitFor(waiting + "3 seconds so far", 60'000)) << session.Seen();
    const auto interrupted = std::chrono::steady_clock::now();
    session.Signal(SIGINT);
    EXPECT_TRUE(session.WaitFor("Operation has been cancelled", 5000)) << session.Seen();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1));
    const std::size_t cancelledAt = session.Consumed();
    EXPECT_EQ(session.WaitForEnd(30'000), 0) << session.Seen();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(10)) << "the program ends by itself";
    EXPECT_THAT(session.Since(cancelledAt), ::testing::Not(::testing::HasSubstr(waiting)));
}

TEST(ConnectWaitStandProgram, OneInterruptEndsTheRepositorysConnectToAServerThatNeverAnswersOnBothArchitectures)
{
    const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
    for (const char* architecture : {"64", "32"}) {
        SCOPED_TRACE(std::string(architecture) + "-bit");
        const SilentServer server;
        const std::string dsn = SilentDataSource(server);
        KelCommandTest::BatchFolder folder;
        KelCommandTest::TypedSession session(
            {"connection", "list-all", "--meta-dsn", dsn, "--meta-dsn-arch", architecture, "--meta-user-name",
             Orvalin::Utf16ToUtf8(stand.user), "--meta-password", Orvalin::Utf16ToUtf8(stand.password)},
            {{"KEL_PROGRAM_DATA", (folder.path / "data").string()}});
        InterruptTheWait(session, server, dsn);
    }
}

// A deployment whose target's data source is a server that never answers:
// the target's connect (with its login time-out of 300 seconds) shows its
// wait and ends at one interrupt, the deployment ended as cancelled.
TEST(ConnectWaitStandProgram, OneInterruptEndsADeploymentsConnectToATargetThatNeverAnswers)
{
    const auto form = Orvalin::Dao::Testing::StandForms().front();
    Orvalin::KelCli::Testing::WarehouseRun run(form);
    run.Prepare();
    const SilentServer server;
    const std::string dsn = SilentDataSource(server);
    run.check.Execute(L"UPDATE " + run.p + L"vq_dbc_connect SET dc_odbc_source = '" + Orvalin::Utf8ToUtf16(dsn) +
                      L"' WHERE dc_name = 'Warehouse'");
    std::vector<std::string> arguments = run.DeployArguments("");
    for (auto& option : KelCommandTest::StandLogin(form))
        arguments.push_back(std::move(option));
    KelCommandTest::BatchFolder folder;
    KelCommandTest::TypedSession session(arguments, {{"KEL_PROGRAM_DATA", (folder.path / "data").string()}});
    InterruptTheWait(session, server, dsn);
    EXPECT_THAT(run.TargetObjects(), ::testing::Not(::testing::HasSubstr(L"fact_orders"))) << "nothing deployed";
}

// The program's shared-memory server: its child of that name.
pid_t SharedMemoryServerOf(pid_t program)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(program) + "/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) {
            std::ifstream name("/proc/" + std::to_string(child) + "/comm");
            std::string comm;
            if (std::getline(name, comm) && comm.starts_with("VqOdbcShmServer"))
                return child;
        }
    }
    return 0;
}

// Whether a thread of the program waits in recvmsg (x86-64's call 47): for
// the reply of its shared-memory server.
bool WaitsForAReply(pid_t program)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(program) + "/task")) {
        std::ifstream syscall(task.path() / "syscall");
        long number = -1;
        if (syscall >> number && number == 47)
            return true;
    }
    return false;
}

// What each thread of the program and of its children is in: its state and
// system call, for a failure to say where the program waits instead.
std::string WhereEachThreadIs(pid_t program)
{
    std::ostringstream out;
    const auto threadsOf = [&](pid_t pid) {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            std::ifstream stat(task.path() / "stat");
            std::string line;
            std::getline(stat, line);
            const std::size_t close = line.rfind(')');
            std::ifstream syscall(task.path() / "syscall");
            std::string call;
            std::getline(syscall, call);
            out << "  " << pid << "/" << task.path().filename().string() << " state "
                << (close != std::string::npos && close + 2 < line.size() ? line.substr(close + 2, 1) : "?")
                << ", system call " << call.substr(0, call.find(' ')) << "\n";
            std::ifstream children(task.path() / "children");
            for (pid_t child = 0; children >> child;) {
                std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
                std::string name;
                std::getline(comm, name);
                out << "  child " << child << " " << name << "\n";
            }
        }
    };
    threadsOf(program);
    return out.str();
}

bool Gone(pid_t pid)
{
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

// The process's state letter ("T" stopped, "Z" ended and not reaped, ...),
// and its process group, or "gone".
std::string StateAndGroup(pid_t pid)
{
    const std::optional<Orvalin::Scm::ProcessStat> stat = Orvalin::Scm::ReadProcessStat(pid);
    if (!stat)
        return "gone";
    return std::string("state ") + stat->state + ", process group " + std::to_string(stat->group);
}

// An interactive session of the program on the 32-bit architecture, at its
// prompt, and its shared-memory server.
struct SessionOnTheServer {
    explicit SessionOnTheServer(std::map<std::string, std::string> environment = {})
        : session{Arguments(), WithData(folder, std::move(environment))}
    {
        EXPECT_TRUE(session.WaitFor(Prompt, 60'000)) << session.Seen();
        server = SharedMemoryServerOf(session.ProcessId());
        serverProcess = KelTest::Remember(server);
        EXPECT_GT(server, 0);
    }

    static std::vector<std::string> Arguments()
    {
        const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
        const auto form = Orvalin::Dao::Testing::StandForms().front();
        return {"interactive",
                "--meta-dsn",
                Orvalin::Utf16ToUtf8(form.dsn),
                "--meta-dsn-arch",
                "32",
                "--meta-user-name",
                Orvalin::Utf16ToUtf8(stand.user),
                "--meta-password",
                Orvalin::Utf16ToUtf8(stand.password)};
    }

    static std::map<std::string, std::string> WithData(const KelCommandTest::BatchFolder& folder,
                                                       std::map<std::string, std::string> environment)
    {
        environment["KEL_PROGRAM_DATA"] = (folder.path / "data").string();
        return environment;
    }

    KelCommandTest::BatchFolder folder;
    KelCommandTest::TypedSession session;
    pid_t server = 0;
    // The server is the program's child, not the test's: its number may be
    // another's once the program has reaped it.
    KelTest::RememberedProcess serverProcess;
};

// The server stopped (as a debugger or a driver that holds it would) while
// the session waits at its prompt: the next command's first call into it
// waits, and one interrupt ends the command as cancelled within about a
// second (the statements' grace and a little more), the stopped server
// ended and reaped; the session goes on, served by a new one.
TEST(ConnectWaitStandProgram, OneInterruptEndsACommandWhoseSharedMemoryServerStoppedAnswering)
{
    SessionOnTheServer on;
    KelCommandTest::TypedSession& session = on.session;
    const pid_t server = on.server;
    ASSERT_GT(server, 0);
    ASSERT_TRUE(KelTest::SignalRemembered(on.serverProcess, SIGSTOP));
    session.Type("connection list-all");
    // The call begins within a second; a minute is past any load. Should it
    // not, the failure says where each thread is instead, and the server
    // goes on so that the session can end.
    const auto callDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!WaitsForAReply(session.ProcessId()) && std::chrono::steady_clock::now() < callDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!WaitsForAReply(session.ProcessId())) {
        const std::string where = WhereEachThreadIs(session.ProcessId());
        const std::string serverState = StateAndGroup(server);
        // What the program answered while its server was to be stopped, read
        // before the server goes on: an answer tells whether another process
        // served it, or the server ended, or the line was refused.
        const std::size_t typed = session.Consumed();
        session.WaitFor(Prompt, 2000);
        const std::string answered = session.Since(typed);
        KelTest::SignalRemembered(on.serverProcess, SIGCONT);
        FAIL() << "the program never waited for its server's reply\n"
               << session.Seen() << "\nwhat it answered to the line: [" << answered << "]\nthe stopped server "
               << server << ": " << serverState << "; the program's threads:\n"
               << where;
    }
    const auto interrupted = std::chrono::steady_clock::now();
    session.Signal(SIGINT);
    EXPECT_TRUE(session.WaitFor("Operation has been cancelled", 10'000)) << session.Seen();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::milliseconds(2000));
    EXPECT_TRUE(KelTest::WaitUntil([&] { return Gone(server); })) << "the stopped server is left, or not reaped";
    ASSERT_TRUE(session.WaitFor(Prompt, 10'000)) << session.Seen();
    session.CloseInput();
    EXPECT_EQ(session.WaitForEnd(30'000), 0) << session.Seen();
}

// Whether the process is stopped (by a signal).
bool Stopped(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

// The server held (stopped, by the stand driver's hold) at each call a
// command at the prompt makes into it, outside any unit of a deployment: one
// interrupt ends the command as cancelled within about two seconds, never
// silent and never with a failure of a handle, the held server ended and
// reaped; and the next line works, on a connection made again.
TEST(ConnectWaitStandProgram, AServerHeldAtEachCallOfACommandEndsItAsCancelledAndTheNextLineWorks)
{
    const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
    const auto form = Orvalin::Dao::Testing::StandForms().front();
    const char* const calls[] = {"SQLAllocHandle", "SQLExecDirectW", "SQLBindCol", "SQLFetch", "SQLFreeHandle"};
    const std::string listed = "\"" + Orvalin::Utf16ToUtf8(stand.user) + "\"";
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        KelCommandTest::BatchFolder holds;
        const std::filesystem::path held = holds.path / "held";
        // Nothing is held until the session waits at its prompt.
        std::ofstream(held).close();
        SessionOnTheServer on({{"KEL_STAND_HOLD_AT", call}, {"KEL_STAND_HOLD_ONCE", held.string()}});
        KelCommandTest::TypedSession& session = on.session;
        const pid_t server = on.server;
        ASSERT_GT(server, 0);
        std::filesystem::remove(held);
        const std::size_t typed = session.Consumed();
        session.Type("connection list-all");
        ASSERT_TRUE(KelTest::WaitUntil([&] {
            return Stopped(server) || session.Since(typed).find(Prompt) != std::string::npos;
        })) << session.Seen();
        ASSERT_TRUE(Stopped(server)) << "the command never made that call:\n" << session.Seen();
        const std::size_t before = session.Consumed();
        const auto interrupted = std::chrono::steady_clock::now();
        session.Signal(SIGINT);
        // About the statements' grace and a little more; the bound is a busy
        // machine's, the wait it bounds otherwise endless.
        EXPECT_TRUE(session.WaitFor("Operation has been cancelled", 30'000)) << session.Seen();
        const auto took = std::chrono::steady_clock::now() - interrupted;
        EXPECT_LT(took, std::chrono::seconds(15));
        std::cout << call << ": cancelled after " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                  << " ms\n";
        EXPECT_TRUE(KelTest::WaitUntil([&] { return Gone(server); })) << "the held server is left, or not reaped";
        ASSERT_TRUE(session.WaitFor(Prompt, 30'000)) << session.Seen();
        // The next line: served by a new server, on a new connection.
        const std::size_t next = session.Consumed();
        session.Type("connection list-all");
        ASSERT_TRUE(session.WaitFor(Prompt, 60'000)) << session.Seen();
        EXPECT_THAT(session.Since(next), ::testing::HasSubstr("Completed successfully")) << session.Seen();
        EXPECT_THAT(session.Since(before), ::testing::Not(::testing::HasSubstr("SQL Statement handle")));
        EXPECT_THAT(session.Since(before), ::testing::Not(::testing::HasSubstr("ReturnCode = -2")));
        session.CloseInput();
        EXPECT_EQ(session.WaitForEnd(30'000), 0) << session.Seen();
    }
}

// A server killed while the session waits at its prompt: the next command
// fails naming it, as the program's own words say it, not as a channel's
// handle.
TEST(ConnectWaitStandProgram, AKilledSharedMemoryServerIsNamedInTheFailure)
{
    SessionOnTheServer on;
    KelCommandTest::TypedSession& session = on.session;
    const pid_t server = on.server;
    ASSERT_GT(server, 0);
    ASSERT_TRUE(KelTest::SignalRemembered(on.serverProcess, SIGKILL));
    session.Type("connection list-all");
    EXPECT_TRUE(session.WaitFor("The shared-memory ODBC server VqOdbcShmServer32 (process " + std::to_string(server) +
                                ") has ended: killed by signal 9"))
        << session.Seen();
    session.WaitForEnd(30'000);
    EXPECT_THAT(session.Seen(), ::testing::Not(::testing::HasSubstr("Send canceled")));
}

}  // namespace
