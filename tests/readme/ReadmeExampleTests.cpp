// The examples of README.md, run with the real program (see ReadmeExamples.h
// for how they are written), and the tests of the harness itself on a
// sample file of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "tests/readme/ReadmeExamples.h"
#include "tests/stand/Stand.h"
#include "tests/support/TestIsolation.h"

namespace KelTest {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

// What `KelCli` runs: the built program, or the one KEL_README_PROGRAM names
// (an installed one, say).
std::string ProgramUnderTest()
{
    const char* configured = std::getenv("KEL_README_PROGRAM");
    return configured != nullptr && *configured != '\0' ? configured : std::string(KEL_BINARY_DIR) + "/bin/KelCli";
}

fs::path FreshWorkingFolder(const std::string& name)
{
    const fs::path folder = fs::path(ScratchFolder()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string Joined(const std::vector<std::string>& problems)
{
    std::string text;
    for (const auto& problem : problems) {
        text += problem + "\n";
    }
    return text;
}

// ---------------------------------------------------------------------------
// Reading the examples.

TEST(ReadmeHarness, ReadsCommandsWithTheLinesTheyMustWrite)
{
    const auto examples = ParseReadmeExamples(
        "# Title\n"
        "```console\n"
        "$ KelCli --version\n"
        "\tField \"Product Name\" ->   [KEL]\n"
        "...\n"
        "\n"
        "Completed successfully.\n"
        "$ echo one \\\n"
        "  two\n"
        "one two\n"
        "$ false # exit 1\n"
        "```\n");
    ASSERT_EQ(examples.size(), 1u);
    const auto& example = examples[0];
    EXPECT_EQ(example.line, 2);
    EXPECT_FALSE(example.stand);
    EXPECT_THAT(example.errors, IsEmpty());
    ASSERT_EQ(example.commands.size(), 3u);
    EXPECT_EQ(example.commands[0].line, 3);
    EXPECT_EQ(example.commands[0].command, "KelCli --version");
    // Empty lines inside the output count; those at its end do not.
    EXPECT_THAT(example.commands[0].expected,
                ElementsAre("Field \"Product Name\" -> [KEL]", "...", "", "Completed successfully."));
    EXPECT_EQ(example.commands[0].exitCode, 0);
    EXPECT_EQ(example.commands[1].command, "echo one \\\n  two");
    EXPECT_THAT(example.commands[1].expected, ElementsAre("one two"));
    EXPECT_EQ(example.commands[2].exitCode, 1);
}

TEST(ReadmeHarness, OnlyConsoleBlocksAreExamplesAndMarkersChangeHowTheyRun)
{
    const auto examples = ParseReadmeExamples(
        "```sh\n$ not an example\n```\n"
        "    $ indented, not an example\n"
        "<!-- example: stand -->\n\n"
        "```console\n$ KelCli odbc list-dsns\n```\n"
        "<!-- example: skip -->\n"
        "```console\n$ KelCli needs a real server\n```\n"
        "~~~~console\n$ echo tilde\n```\nstill inside\n~~~~\n"
        "<!-- example: stand -->\nsome text after the marker\n"
        "```console\n$ echo plain\n```\n"
        "<!-- example: stand empty -->\n"
        "```console\n$ KelCli repository create\n```\n");
    ASSERT_EQ(examples.size(), 4u);
    EXPECT_TRUE(examples[0].stand);
    EXPECT_FALSE(examples[0].emptyDatabase);
    EXPECT_EQ(examples[0].commands[0].command, "KelCli odbc list-dsns");
    EXPECT_FALSE(examples[1].stand);
    EXPECT_EQ(examples[1].commands[0].command, "echo tilde");
    EXPECT_THAT(examples[1].commands[0].expected, ElementsAre("```", "still inside"));
    EXPECT_FALSE(examples[2].stand);  // the marker must come right before the block
    EXPECT_TRUE(examples[3].stand);
    EXPECT_TRUE(examples[3].emptyDatabase);
}

TEST(ReadmeHarness, BlocksWrittenWronglyFailWithTheReason)
{
    struct Case {
        const char* markdown;
        const char* error;
    } cases[] = {
        {"```console\nCompleted successfully.\n$ KelCli --version\n```\n", "line 2: output before the first command"},
        {"```console\n$ KelCli --version\n", "the block is not closed"},
        {"```console\n```\n", "the block has no command"},
        {"<!-- example: stnad -->\n```console\n$ true\n```\n", "unknown marker \"stnad\" before the block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto examples = ParseReadmeExamples(c.markdown);
        ASSERT_EQ(examples.size(), 1u);
        EXPECT_THAT(examples[0].errors, ElementsAre(c.error));
        EXPECT_THAT(RunReadmeExample(examples[0], {}), ElementsAre(c.error));
    }
}

TEST(ReadmeHarness, TheOutputMustBeWhatTheExampleShowsWithMarkersForWhatVaries)
{
    const std::string output =
        "Record Set: \"Versions\"\n\t\tField  \"Product Name\" -> [KEL]\r\n\n"
        "Field \"Build Number\" -> [261214-1645]\nCompleted successfully.\n\n\n";
    const std::string set = "Record Set: \"Versions\"", name = "Field \"Product Name\" -> [KEL]";
    const std::string build = "Field \"Build Number\" -> [...]", done = "Completed successfully.";
    struct Case {
        std::vector<std::string> expected;
        bool matches;
    } cases[] = {
        {{set, name, "", build, done}, true},
        {{set, name, "", "Field \"Build Number\" -> [261214-1645]", done, "", ""}, true},
        {{set, "...", done}, true},
        {{"...", build, "..."}, true},
        {{"...", "Field \"...\" -> [...]", "...", done}, true},
        {{"...Versions...", "...", "Completed ..."}, true},
        // Fragments of lines, lines left out, another order, more or less.
        {{"Versions", name, "", build, done}, false},
        {{set, name, build, done}, false},
        {{set, name, "", done, build}, false},
        {{set, name, "", build}, false},
        {{set, name, "", build, done, done}, false},
        {{"...", "Field \"Build Number\" -> [...] x", done}, false},
        {{"... -> [KEL] Completed"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        EXPECT_EQ(OutputMatches(c.expected, output), c.matches);
    }
    EXPECT_TRUE(OutputMatches({}, "\n"));
    EXPECT_TRUE(OutputMatches({"..."}, ""));
}

// ---------------------------------------------------------------------------
// Running examples with the real program.

ExampleRun RunIn(const std::string& folder)
{
    ExampleRun run;
    run.program = ProgramUnderTest();
    run.workingFolder = FreshWorkingFolder(folder).string();
    return run;
}

TEST(ReadmeHarnessProgram, TheSampleFileRuns)
{
    const auto examples = ParseReadmeExamples(ReadTextFile(KEL_SOURCE_DIR "/tests/readme/SampleReadme.md"));
    ASSERT_EQ(examples.size(), 3u);
    for (const auto& example : examples) {
        SCOPED_TRACE("example at line " + std::to_string(example.line));
        EXPECT_FALSE(example.stand);
        const auto problems = RunReadmeExample(example, RunIn("sample-" + std::to_string(example.line)));
        EXPECT_THAT(problems, IsEmpty()) << Joined(problems);
    }
}

TEST(ReadmeHarnessProgram, WrongOutputAndExitCodesAreCaught)
{
    const auto examples = ParseReadmeExamples(
        "```console\n"
        "$ KelCli --version\n"
        "Field \"Product Name\" -> [NOT KEL]\n"
        "$ KelCli --version # exit 3\n"
        "$ exit 4\n"
        "$ echo reached\n"
        "reached\n"
        "```\n");
    ASSERT_EQ(examples.size(), 1u);
    const auto problems = RunReadmeExample(examples[0], RunIn("wrong"));
    ASSERT_EQ(problems.size(), 3u) << Joined(problems);
    EXPECT_THAT(problems[0], testing::StartsWith("line 2 `KelCli --version`: it did not write what the example shows"));
    EXPECT_THAT(problems[0], testing::HasSubstr("[NOT KEL]"));
    EXPECT_THAT(problems[1], testing::StartsWith("line 4 `KelCli --version # exit 3`: exit code 0, expected 3"));
    EXPECT_THAT(problems[2], testing::StartsWith("line 5 `exit 4`: exit code 4, expected 0"));
}

// ---------------------------------------------------------------------------
// README.md itself: each example is a test of its own, named by the line of
// its block.

std::vector<ReadmeExample> ExamplesOfReadme(bool stand)
{
    std::vector<ReadmeExample> chosen;
    for (auto& example : ParseReadmeExamples(ReadTextFile(KEL_SOURCE_DIR "/README.md"))) {
        if (example.stand == stand) {
            chosen.push_back(example);
        }
    }
    return chosen;
}

}  // namespace

// How GoogleTest shows an example in test listings and failures.
void PrintTo(const ReadmeExample& example, std::ostream* out)
{
    *out << "the block at line " << example.line;
}

namespace {

std::string ExampleName(const testing::TestParamInfo<ReadmeExample>& info)
{
    return "Line" + std::to_string(info.param.line);
}

class ReadmeExamples : public testing::TestWithParam<ReadmeExample> {};
class ReadmeStandExamples : public testing::TestWithParam<ReadmeExample> {};

TEST_P(ReadmeExamples, Run)
{
    const auto problems = RunReadmeExample(GetParam(), RunIn("readme-" + std::to_string(GetParam().line)));
    EXPECT_THAT(problems, IsEmpty()) << Joined(problems);
}

TEST_P(ReadmeStandExamples, Run)
{
    const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
    std::optional<Orvalin::Stand::FreshRepository> fresh;
    std::optional<Orvalin::Stand::EmptyDatabase> empty;
    if (GetParam().emptyDatabase)
        empty.emplace();
    else
        fresh.emplace();
    ExampleRun run = RunIn("readme-" + std::to_string(GetParam().line));
    run.environment["KEL_STAND_USER"] = Orvalin::Utf16ToUtf8(stand.user);
    run.environment["KEL_STAND_PASSWORD"] = Orvalin::Utf16ToUtf8(stand.password);
    const auto problems = RunReadmeExample(GetParam(), run);
    EXPECT_THAT(problems, IsEmpty()) << Joined(problems);
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExamples, testing::ValuesIn(ExamplesOfReadme(false)), ExampleName);
INSTANTIATE_TEST_SUITE_P(Readme, ReadmeStandExamples, testing::ValuesIn(ExamplesOfReadme(true)), ExampleName);
// README.md may have no example of a kind.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReadmeExamples);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReadmeStandExamples);

}  // namespace
}  // namespace KelTest
