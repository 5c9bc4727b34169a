// An interactive session driven through standard input as a person types:
// each line is written only once the prompt for it has appeared.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/CommandSession.h"

using KelCommandTest::TypedSession;

namespace {

constexpr const char* Prompt = "\nKelCli>";

}  // namespace

TEST(InteractiveProgram, TypedSessionRunsLinesChangesModesAndEndsWithExit)
{
    TypedSession session({"interactive"});
    ASSERT_TRUE(session.WaitFor("Field \"Interactive mode\" -> [Interactive mode started.]")) << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();

    session.Type("version");
    ASSERT_TRUE(session.WaitFor("Showing the version succeeded\n")) << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));

    session.Type("log-level 4");
    ASSERT_TRUE(session.WaitFor("log level was changed to 4, which is 'debug' logging\n")) << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));

    session.Type("output-mode json");
    ASSERT_TRUE(session.WaitFor("Output mode was changed to Json\n")) << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));

    const std::size_t jsonStart = session.Consumed();
    session.Type("connection");
    ASSERT_TRUE(session.WaitFor(
        "{\"Batch\":[{\"Information\":\"Sub Command expected. Use -h or --help for more information.\"}]}"))
        << session.Seen();
    EXPECT_NE(session.Since(jsonStart).find("Content-Type: application/json"), std::string::npos);
    ASSERT_TRUE(session.WaitFor(Prompt));

    session.Type("version --bogus");
    ASSERT_TRUE(session.WaitFor("\"Error Message\":\"unrecognised option '--bogus'\"")) << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt)) << "the prompt comes back after a failing line";

    session.Type("exit");
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    EXPECT_EQ(session.Since(session.Consumed()).find(Prompt), std::string::npos) << "no prompt after exit";
}

TEST(InteractiveProgram, EndOfInputEndsTheSessionWithoutExit)
{
    TypedSession session({"interactive", "--hide-prompt"});
    ASSERT_TRUE(session.WaitFor("Type help for a list of commands.")) << session.Seen();
    session.CloseInput();
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    EXPECT_EQ(session.Seen().find(Prompt), std::string::npos);
}

// At the prompt no command runs for a signal to cancel: SIGINT, SIGTERM and
// SIGHUP end the program at once, as they do by default, and its exit says so.
TEST(InteractiveProgram, ASignalAtThePromptEndsTheProgramAsTheSignalDoes)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TypedSession session({"interactive"});
        ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();
        session.Signal(signal);
        EXPECT_EQ(session.WaitForEnd(), -1) << session.Seen();
        EXPECT_EQ(session.TermSignal(), signal);
    }
}

TEST(InteractiveProgram, SessionConnectsDisconnectsAndReconnects)
{
    KelCommandTest::RecordedRepository repository;
    TypedSession session({"interactive", "--meta-dsn", "KelBatchRepository", "--meta-dsn-arch", "64",
                          "--meta-user-name", "kel", "--meta-password", "secret"},
                         repository.Environment());
    ASSERT_TRUE(session.WaitFor("Field \"Connected To\" -> [Connected to KelBatchRepository (64bit) as [kel]]"))
        << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));

    const std::vector<std::pair<std::string, std::string>> steps{
        {"show-connection-info", "Field \"User Name\" -> [kel]\n\t\tField \"Password\" -> [(supplied)]"},
        {"reconnect",
         "Completed successfully.\nDisconnected from KelBatchRepository (64bit)\n"
         "Connected to KelBatchRepository (64bit) as [kel]\n"},
        {"disconnect", "Completed successfully.\nDisconnected from KelBatchRepository (64bit)\n"},
        {"show-connection-info", "Not connected to an RDBMS\n"},
        {"deployment show --meta-dsn x", "An error occurred. ReturnCode = "},
        {"reconnect", "Completed successfully.\nConnected to KelBatchRepository (64bit) as [kel]\n"},
        // A batch whose connection fails leaves the session's connection as it was.
        {"batch execute -f " + repository.Write("elsewhere.json",
                                                "{\"Metadata Repository\": {\"meta-dsn\": \"KelNoSuchDsn\", "
                                                "\"meta-dsn-arch\": \"64\"}, \"Commands\": [\"version\"]}"),
         "An error occurred. ReturnCode = "},
        {"show-connection-info", "Field \"ODBC DSN\" -> [KelBatchRepository]"},
        {"connect --meta-dsn KelBatchRepository --meta-dsn-arch 64",
         "Completed successfully.\nDisconnected from KelBatchRepository (64bit)\n"
         "Connected to KelBatchRepository (64bit)\n"},
    };
    for (const auto& [line, answer] : steps) {
        session.Type(line);
        ASSERT_TRUE(session.WaitFor(answer)) << line << "\n--- output:\n" << session.Seen();
        ASSERT_TRUE(session.WaitFor(Prompt)) << line;
    }
    session.Type("exit");
    EXPECT_EQ(session.WaitForEnd(), 0);
    EXPECT_NE(session.Since(session.Consumed()).find("Disconnected from KelBatchRepository (64bit)\n"),
              std::string::npos)
        << session.Seen();
    EXPECT_EQ(session.Seen().find("secret"), std::string::npos);
}

TEST(InteractiveProgram, LoginFromVariablesAShellCanExport)
{
    KelCommandTest::RecordedRepository repository;
    auto environment = repository.Environment();
    environment["KEL_API_META_DSN"] = "KelBatchRepository";
    environment["KEL_API_META_DSN_ARCH"] = "64";
    environment["KEL_API_META_USER_NAME"] = "kel";
    environment["KEL_API_META_PASSWORD"] = "secret";
    TypedSession session({"interactive"}, environment);
    ASSERT_TRUE(session.WaitFor("Field \"Connected To\" -> [Connected to KelBatchRepository (64bit) as [kel]]"))
        << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));
    // The variables give the session's login; the lines, which take no login
    // options, do not read them.
    session.Type("show-connection-info");
    ASSERT_TRUE(session.WaitFor("Field \"User Name\" -> [kel]\n")) << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));
    session.Type("version");
    ASSERT_TRUE(session.WaitFor("Showing the version succeeded\n")) << session.Seen();
    ASSERT_TRUE(session.WaitFor(Prompt));
    session.Type("exit");
    EXPECT_EQ(session.WaitForEnd(), 0);
    EXPECT_NE(session.Since(session.Consumed()).find("Disconnected from KelBatchRepository (64bit)\n"),
              std::string::npos)
        << session.Seen();
    EXPECT_EQ(session.Seen().find("unrecognised option"), std::string::npos) << session.Seen();
}

TEST(InteractiveProgram, LineThatIsNotUtf8EndsTheSession)
{
    TypedSession session({"interactive", "-e", "false"});
    ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();
    session.Type("version \xE9t\xE9");
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    EXPECT_TRUE(
        session.Seen().ends_with("The line typed at the prompt is not UTF-8 text (byte 9 of the line); it was "
                                 "not run, and the session ends, as the lines after it would be misread."))
        << session.Seen();
    EXPECT_EQ(session.Since(session.Consumed()).find(Prompt), std::string::npos) << "no prompt after it";
    EXPECT_EQ(session.Seen().find("Versions"), std::string::npos) << "the line did not run";
}

namespace {

std::string ProcFile(pid_t pid, const char* name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\0', '\n');
    return text;
}

// The children of a process, of all its threads.
std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream in(task.path() / "children");
        for (pid_t child = 0; in >> child;)
            children.push_back(child);
    }
    return children;
}

}  // namespace

// Any local user may read a process's arguments and a child's environment
// is one more copy of what it holds. A password given as an option shows as
// "x"s in the process listing once the program has started (a second after
// its start, at its prompt, while it serves a session), however the option
// is written. The shared-memory ODBC server of a 32-bit login gets none of
// the program's option variables (a KEL_API_ password among them) nor a
// repository login inherited from the program's own environment, and keeps
// the ODBC settings it does need.
TEST(InteractiveProgram, APasswordOptionLeavesTheProcessListingAndNoChildGetsTheOptionVariables)
{
    KelCommandTest::RecordedRepository repository;
    auto environment = repository.Environment();
    environment["KEL_API_META_PASSWORD"] = "variable-s3cret";
    environment["KEL_META_PWD"] = "inherited-s3cret";
    const struct {
        std::vector<std::string> words;
        std::string listed;
    } cases[] = {
        {{"--meta-password", "option-s3cret"}, "\n--meta-password\nxxxxxxxxxxxxx\n"},
        {{"--meta-password=option-s3cret"}, "\n--meta-password=xxxxxxxxxxxxx\n"},
        {{"--meta-pass", "option-s3cret"}, "\n--meta-pass\nxxxxxxxxxxxxx\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.front());
        std::vector<std::string> arguments{
            "interactive", "--meta-dsn", "KelBatchRepository", "--meta-dsn-arch", "32", "--meta-user-name", "kel"};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        const auto started = std::chrono::steady_clock::now();
        TypedSession session(arguments, environment);
        ASSERT_TRUE(session.WaitFor("Field \"Connected To\" -> [Connected to KelBatchRepository (32bit) as [kel]]"))
            << session.Seen();
        ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();
        std::this_thread::sleep_until(started + std::chrono::seconds(1));
        const std::string listed = ProcFile(session.Pid(), "cmdline");
        EXPECT_EQ(listed.find("s3cret"), std::string::npos) << listed;
        EXPECT_NE(listed.find(c.listed), std::string::npos) << listed;

        std::optional<pid_t> server;
        for (const pid_t child : ChildrenOf(session.Pid()))
            if (ProcFile(child, "comm").starts_with("VqOdbcShmServer"))
                server = child;
        ASSERT_TRUE(server) << "the 32-bit login goes through the server";
        const std::string variables = ProcFile(*server, "environ");
        EXPECT_EQ(variables.find("s3cret"), std::string::npos) << variables;
        EXPECT_EQ(variables.find("KEL_API_"), std::string::npos) << variables;
        EXPECT_EQ(variables.find("KEL_META_"), std::string::npos) << variables;
        EXPECT_NE(variables.find("ODBCINI=" + environment["ODBCINI"] + "\n"), std::string::npos) << variables;

        session.Type("exit");
        EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    }
}

// A line far past the limit is refused by its length, read a piece at a time
// and dropped as it comes, before anything parses it: the prompt goes on, and
// the program never holds more than about the limit of it.
TEST(InteractiveProgram, ALineLongerThanACommandLineMayBeIsRefusedInBoundedMemory)
{
    TypedSession session({"interactive", "-e", "false"});
    ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();
    constexpr std::size_t lineBytes = 64u << 20;
    const std::string line = "parameter add -n long -v " + std::string(lineBytes, 'v');
    session.Type(line);
    ASSERT_TRUE(
        session.WaitFor("The line typed at the prompt is longer than 1048576 bytes, the most a command line "
                        "may hold; it was not run.\n"))
        << session.Seen().substr(0, 2000);
    ASSERT_TRUE(session.WaitFor(Prompt)) << "the prompt goes on";
    session.Type("version");
    ASSERT_TRUE(session.WaitFor("Showing the version succeeded\n")) << session.Seen().substr(0, 2000);
    ASSERT_TRUE(session.WaitFor(Prompt));
    session.Type("exit");
    EXPECT_EQ(session.WaitForEnd(), 0);
    // The program at rest takes some tens of MB (more under the sanitizers);
    // held whole, the line alone would be 64 MiB, parsed 40 times that.
    EXPECT_LT(session.PeakResidentKiB(), 160 * 1024) << "KiB at the peak";
    std::cout << "Peak resident after a 64 MiB line at the prompt: " << session.PeakResidentKiB() << " KiB\n";
}

// A program that stopped reading its output has nobody to tell anything to:
// the write that finds its output closed ends the session by itself, as the
// end of its input would, not by the signal of a broken pipe.
TEST(InteractiveProgram, AClosedOutputEndsTheSessionByItself)
{
    TypedSession session({"interactive"});
    ASSERT_TRUE(session.WaitFor(Prompt)) << session.Seen();
    session.CloseOutput();
    session.Type("help");
    EXPECT_EQ(session.WaitForEnd(), 0);
    EXPECT_EQ(session.TermSignal(), 0);
}

// What a program wrote just before it ended is seen with its end, however
// late the session looked: it ends with its last words read.
TEST(InteractiveProgram, AnEndSeenLateStillComesWithEverythingTheProgramWrote)
{
    TypedSession session({"--version"});
    ASSERT_TRUE(session.WaitUntilEndedUnread());
    EXPECT_EQ(session.WaitForEnd(0), 0);
    EXPECT_NE(session.Seen().find("Showing the version succeeded\n"), std::string::npos) << session.Seen();
}
