// An interactive session driven through standard input as a person types:
// each line is written only once the prompt for it has appeared.
#include <gtest/gtest.h>

#include <string>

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

// At the prompt no command runs for a signal to cancel: SIGINT and SIGTERM
// end the program at once, as they do by default, and its exit says so.
TEST(InteractiveProgram, ASignalAtThePromptEndsTheProgramAsTheSignalDoes)
{
    for (const int signal : {SIGINT, SIGTERM}) {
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
    EXPECT_TRUE(session.Seen().ends_with("bad conversion")) << session.Seen();
    EXPECT_EQ(session.Since(session.Consumed()).find(Prompt), std::string::npos) << "no prompt after it";
    EXPECT_EQ(session.Seen().find("Versions"), std::string::npos) << "the line did not run";
}
