// Batch files through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "KelCli/tests/TextCount.h"
#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/program/ProgramRunner.h"

using KelTest::Count;
using KelTest::ProgramRun;
using KelTest::RunProgram;
namespace fs = std::filesystem;

namespace {

using KelCommandTest::BatchFolder;
using KelCommandTest::RecordedRepository;

KelTest::ProgramResult RunBatch(std::vector<std::string> arguments)
{
    ProgramRun run;
    run.arguments = std::move(arguments);
    auto result = RunProgram(run);
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.out << result.err;
    return result;
}

}  // namespace

TEST(BatchProgram, GeneratedExampleFileIsValidJsonOnOneLine)
{
    BatchFolder folder;
    const std::string file = (folder.path / "example batch.json").string();
    const auto result = RunBatch({"batch", "generate-file", "-f", file});
    EXPECT_EQ(result.out, "Completed successfully.\nCreated the file \"" + file + "\"\n");
    std::ifstream stream(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("{\"Commands\":[\"ext-prop-definition list-all\""), 0u);
    EXPECT_EQ(content.find('\n'), content.size() - 1);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");

    const auto folderResult = RunBatch({"batch", "generate-file", "-f", folder.path.string()});
    EXPECT_EQ(folderResult.out,
              "A non-file object already exists in the file system named \"" + folder.path.string() + "\"");
}

TEST(BatchProgram, UnusableFilesRunNoLine)
{
    BatchFolder folder;
    const std::string missing = (folder.path / "none.json").string();
    struct Case {
        std::string file;
        std::string text;
    };
    const std::vector<Case> cases{
        {missing, "No file exists named \"" + missing + "\""},
        {folder.Write("text.json", "connection list-all\n"), ""},
        {folder.Write("types.json", "{\"Metadata Repository\": {\"meta-dsn\": 1}, \"Commands\": [\"--version\"]}"),
         "not a string"},
        {folder.Write("nul.json",
                      "{\"Metadata Repository\": {\"meta-dsn\": \"KelBatch\\u0000Repository\", \"meta-dsn-arch\": "
                      "\"64\"}, \"Commands\": [\"version\"]}"),
         "The value of \"meta-dsn\" in the batch file holds a NUL character"},
        {folder.Write("nodsn.json",
                      "{\"Metadata Repository\": {\"meta-dsn\": \"KelNoSuchDsn\", \"meta-dsn-arch\": \"64\"}, "
                      "\"Commands\": [\"version\"]}"),
         "KelNoSuchDsn"},
    };
    for (const auto& c : cases) {
        const auto result = RunBatch({"batch", "execute", "-f", c.file});
        EXPECT_NE(result.out.find(c.text), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("Versions"), std::string::npos) << "a line ran: " << result.out;
        EXPECT_EQ(result.out.find("Finished executing the file"), std::string::npos);
    }
}

namespace {

// Checks that the parts appear in this order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t at = 0;
    for (const auto& part : parts) {
        const auto found = text.find(part, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "missing in order: [" << part << "] in:\n" << text;
        }
        at = found + part.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(BatchProgram, LinesRunInOrderOnOneConnection)
{
    RecordedRepository repository;
    const auto result = repository.Execute(repository.BatchFile(
        {"version", "", "show-connection-info", "output-mode", "log-level 2", "--help", "exit-on-error"}));
    EXPECT_TRUE(InOrder(result.out, {
                                        "Showing the version succeeded\n",
                                        "Field \"ODBC DSN\" -> [KelBatchRepository]",
                                        "Field \"Password\" -> [(supplied)]",
                                        "Field \"Identified RDBMS as\" -> [SQL Server]",
                                        "Output mode is currently Human\n",
                                        "log level was changed to 2, which is 'warning' logging\n",
                                        "Unexpected command. Use --help for more information.\n",
                                        "Exit on error is currently false\n",
                                        "Completed successfully.\nFinished executing the file \"",
                                    }));
    EXPECT_EQ(result.out.find("secret"), std::string::npos) << "the password is never shown";
}

TEST(BatchProgram, ExitOnErrorStopsTheRestOfTheBatch)
{
    RecordedRepository repository;
    const std::vector<std::string> lines{"exit-on-error", "deployment show", "version"};

    const auto goesOn = repository.Execute(repository.BatchFile(lines, "{\"exit-on-error\": false}"));
    EXPECT_TRUE(
        InOrder(goesOn.out, {"Exit on error is currently false\n",
                             "An error occurred. The option --app-dir is required when deploying a VQT application",
                             "Showing the version succeeded\n", "Finished executing the file"}));

    const auto stops = repository.Execute(repository.BatchFile(lines, "{\"exit-on-error\": true}"));
    EXPECT_TRUE(
        InOrder(stops.out, {"Exit on error is currently true\n",
                            "An error occurred. The option --app-dir is required when deploying a VQT application",
                            "An exception occurred during batch processing; exit-on-error is enabled. Exiting the "
                            "application."}));
    EXPECT_EQ(stops.out.find("Showing the version succeeded"), std::string::npos) << stops.out;
    EXPECT_EQ(stops.out.find("Finished executing the file"), std::string::npos);
}

TEST(BatchProgram, CancelTypedWhileTheBatchRunsStopsIt)
{
    RecordedRepository repository;
    constexpr std::size_t LineCount = 100000;
    const std::string file = repository.BatchFile(std::vector<std::string>(LineCount, "exit-on-error"));
    KelCommandTest::TypedSession session({"batch", "execute", "-f", file}, repository.Environment());
    ASSERT_TRUE(session.WaitFor("Exit on error is currently false\n")) << session.Seen();
    session.Type("CANCEL ");
    EXPECT_EQ(session.WaitForEnd(), 0);
    EXPECT_TRUE(session.Seen().ends_with("Operation has been cancelled"))
        << session.Seen().substr(session.Seen().size() - 300);
    EXPECT_LT(Count(session.Seen(), "Exit on error is currently false\n"), LineCount);
    EXPECT_EQ(session.Seen().find("Finished executing the file"), std::string::npos);
}

TEST(BatchProgram, CommonOptionsOfTheFileBecomeTheStandingSettings)
{
    RecordedRepository repository;
    struct Case {
        std::string common;
        std::vector<std::string> answers;
    };
    const std::vector<Case> cases{
        {"{\"output-mode\": \"bogus\", \"log-level\": 9}",
         {"Output mode is currently Human\n", "log level is currently 5, which is 'trace' logging\n",
          "Exit on error is currently false\n"}},
        {"{\"output-mode\": \"XML\", \"log-level\": 2.9, \"exit-on-error\": false}",
         {"Output mode is currently Xml", "log level is currently 2, which is 'warning' logging",
          "Exit on error is currently false"}},
        {"{\"output-mode\": \"JSON\", \"log-level\": -1, \"exit-on-error\": true}",
         {"\"Output mode is currently Json\"", "\"log level is currently 5, which is 'trace' logging\"",
          "\"Exit on error is currently true\""}},
        {"{}",
         {"Output mode is currently Human\n", "log level is currently 3, which is 'info' logging\n",
          "Exit on error is currently false\n"}},
    };
    for (const auto& c : cases) {
        const auto result =
            repository.Execute(repository.BatchFile({"output-mode", "log-level", "exit-on-error"}, c.common));
        EXPECT_TRUE(InOrder(result.out, c.answers)) << c.common;
    }
}

// The file's settings replace those of the line that runs it, from the file's
// first line on; only the execute command's own frames, made before the file
// is read, keep the line's output mode.
TEST(BatchProgram, TheFilesCommonOptionsWinOverThoseOfTheExecuteLine)
{
    RecordedRepository repository;
    const auto result = repository.Execute(
        repository.BatchFile({"output-mode", "log-level", "exit-on-error", "deployment show", "version"},
                             "{\"output-mode\": \"Human\", \"log-level\": 4, \"exit-on-error\": false}"),
        {"-o", "json", "-e", "true", "-l", "1"});
    EXPECT_TRUE(result.out.starts_with("Content-Type: application/json")) << result.out;
    EXPECT_TRUE(InOrder(result.out,
                        {"{\"Progress Begin\":\"Batch Command\"}", "Output mode is currently Human\n",
                         "log level is currently 4, which is 'debug' logging\n", "Exit on error is currently false\n",
                         "An error occurred.", "Showing the version succeeded\n", "Finished executing the file",
                         "Content-Type: application/json", "\"Progress End\":\"Batch Command\"}"}))
        << result.out;
}

// A batch file that runs itself, directly or through another file, would
// nest until the stack gave out; the line that would start it again fails at
// once and the rest runs. The file is known whatever name reaches it. A line
// holding a NUL would run cut short; it fails alone too.
TEST(BatchProgram, LinesThatRunTheirOwnFileOrHoldNulFailAlone)
{
    RecordedRepository repository;
    const std::string outer = (repository.Folder() / "outer.json").string();
    const std::string inner = repository.BatchFile(
        {"batch execute -f " + (repository.Folder() / "." / "outer.json").string(), "version"}, "{}", "inner.json");
    repository.BatchFile(
        {"batch execute -f " + outer, "batch execute -f " + inner, "version\\u0000 --bogus", "log-level"}, "{}",
        "outer.json");

    const auto result = repository.Execute(outer);
    const std::string refusedOuter =
        "The batch file \"" + outer + "\" is already running; a batch file cannot run itself";
    const std::string refusedDotted = "The batch file \"" + (repository.Folder() / "." / "outer.json").string() +
                                      "\" is already running; a batch file cannot run itself";
    EXPECT_TRUE(InOrder(result.out, {refusedOuter, refusedDotted, "Showing the version succeeded\n",
                                     "Finished executing the file \"" + inner + "\"",
                                     "The value of a command line of the batch file holds a NUL character",
                                     "log level is currently 3, which is 'info' logging\n",
                                     "Finished executing the file \"" + outer + "\""}));
    EXPECT_EQ(Count(result.out, "is already running"), 2u) << result.out;
}
