// The examples of README.md, run with the real program in reading order in
// one shell (see ReadmeExamples.h for how they are written), and the tests
// of the harness itself on a sample file of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/readme/ReadmeExamples.h"
#include "tests/support/TestIsolation.h"

namespace KelTest {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

// What `KelCli` runs: the program of the build under test.
std::string ProgramUnderTest()
{
    // The path must be laid out as bin/KelCli under the build folder; the README test links the
    // same bin folder into its checkout.
    return BuildUnderTest() + "/bin/KelCli";
}

// Gives an existing, empty folder, whatever an earlier run left under that name. Each test passes
// a name of its own, so one test's files cannot satisfy another's examples.
fs::path FreshWorkingFolder(const std::string& name)
{
    const fs::path folder = fs::path(ScratchFolder()) / name;
    // remove_all deletes a symbolic link itself and not what it points to. That matters for the
    // README checkout, whose entries link into the source tree: clearing it must leave the sources
    // alone.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// One problem to a line for a failure message; an empty list gives an empty text.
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
    // An ASSERT, because the lines below index the vector; the same holds for the command count
    // further down.
    ASSERT_EQ(examples.size(), 1u);
    const auto& example = examples[0];
    EXPECT_EQ(example.line, 2);
    EXPECT_THAT(example.errors, IsEmpty());
    ASSERT_EQ(example.commands.size(), 3u);
    EXPECT_EQ(example.commands[0].line, 3);
    EXPECT_EQ(example.commands[0].command, "KelCli --version");
    // Empty lines inside the output count; those at its end do not.
    EXPECT_THAT(example.commands[0].expected,
                ElementsAre("Field \"Product Name\" -> [KEL]", "...", "", "Completed successfully."));
    EXPECT_EQ(example.commands[0].exitCode, 0);
    // The backslash and the line break stay in the command's text: bash joins the two lines itself
    // when it reads them.
    EXPECT_EQ(example.commands[1].command, "echo one \\\n  two");
    EXPECT_THAT(example.commands[1].expected, ElementsAre("one two"));
    // The exit code is read from the comment, which also stays in the command, where bash skips
    // it.
    EXPECT_EQ(example.commands[2].exitCode, 1);
}

TEST(ReadmeHarness, OnlyConsoleBlocksAreExamplesAndSkipLeavesOneOut)
{
    // The `sh` block, the line indented by four spaces and the marked block give no example, which
    // leaves three. The tilde block opens with four marks, so the three backticks inside it are
    // plain output and only "~~~~" ends it.
    const auto examples = ParseReadmeExamples(
        "```sh\n$ not an example\n```\n"
        "    $ indented, not an example\n"
        "```console\n$ KelCli odbc list-dsns\n```\n"
        "<!-- example: skip -->\n\n"
        "```console\n$ KelCli needs a real server\n```\n"
        "~~~~console\n$ echo tilde\n```\nstill inside\n~~~~\n"
        "<!-- example: skip -->\nsome text after the marker\n"
        "```console\n$ echo plain\n```\n");
    ASSERT_EQ(examples.size(), 3u);
    EXPECT_EQ(examples[0].commands[0].command, "KelCli odbc list-dsns");
    EXPECT_EQ(examples[1].commands[0].command, "echo tilde");
    EXPECT_THAT(examples[1].commands[0].expected, ElementsAre("```", "still inside"));
    // The marker must come right before the block.
    EXPECT_EQ(examples[2].commands[0].command, "echo plain");
    for (const auto& example : examples) {
        EXPECT_THAT(example.errors, IsEmpty());
    }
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
        // What a marker would set up, a reader would not see.
        {"<!-- example: stand -->\n```console\n$ true\n```\n", "unknown marker \"stand\" before the block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto examples = ParseReadmeExamples(c.markdown);
        ASSERT_EQ(examples.size(), 1u);
        EXPECT_THAT(examples[0].errors, ElementsAre(c.error));
        // An empty ExampleRun is enough here: errors are returned before a shell is started, so
        // neither a program nor a folder is needed.
        EXPECT_THAT(RunReadmeExamples(examples, {}),
                    ElementsAre(std::string("the block at line ") + std::to_string(examples[0].line) + ": " + c.error));
    }
}

TEST(ReadmeHarness, TheOutputMustBeWhatTheExampleShowsWithMarkersForWhatVaries)
{
    // Tabs, a doubled space, a carriage return and spare line ends are put in on purpose. Read
    // with blanks evened out and the empty end dropped, this is five lines: set, name, an empty
    // one, build and done.
    const std::string output =
        "Record Set: \"Versions\"\n\t\tField  \"Product Name\" -> [KEL]\r\n\n"
        "Field \"Build Number\" -> [261214-1645]\nCompleted successfully.\n\n\n";
    const std::string set = "Record Set: \"Versions\"", name = "Field \"Product Name\" -> [KEL]";
    const std::string build = "Field \"Build Number\" -> [...]", done = "Completed successfully.";
    // In the fifth case, for example, the first "..." can stand for the set line, the Field line
    // then matches the product name, and the second "..." takes the empty line and the build line
    // before done. The last but one fails because a marker inside a line does not reach into the
    // next line.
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
    // A lone line end counts as no output, and a "..." line may stand for no lines at all.
    EXPECT_TRUE(OutputMatches({}, "\n"));
    EXPECT_TRUE(OutputMatches({"..."}, ""));
}

// ---------------------------------------------------------------------------
// Running examples with the real program.

ExampleRun RunIn(const std::string& folder)
{
    // The environment and the time limit keep their defaults; a test that needs others changes the
    // returned value.
    ExampleRun run;
    run.program = ProgramUnderTest();
    run.workingFolder = FreshWorkingFolder(folder).string();
    return run;
}

TEST(ReadmeHarnessProgram, TheSampleFileRunsInOneShell)
{
    const auto examples = ParseReadmeExamples(ReadTextFile(KEL_SOURCE_DIR "/tests/readme/SampleReadme.md"));
    // The count pins the sample file: a block the parser lost would otherwise go unnoticed, since
    // fewer commands can only give fewer problems.
    ASSERT_EQ(examples.size(), 4u);
    const auto problems = RunReadmeExamples(examples, RunIn("sample"));
    EXPECT_THAT(problems, IsEmpty()) << Joined(problems);
}

TEST(ReadmeHarnessProgram, WrongOutputExitCodesAndAnEndedShellAreCaught)
{
    // Of the six commands, `echo reached` passes, which shows that a wrong output or exit code
    // does not stop the run, and that `(exit 4)` ends only a subshell. `exit 5` ends the shell
    // itself, so the last command is not tried: four problems in all.
    const auto examples = ParseReadmeExamples(
        "```console\n"
        "$ KelCli --version\n"
        "Field \"Product Name\" -> [NOT KEL]\n"
        "$ KelCli --version # exit 3\n"
        "$ (exit 4)\n"
        "$ echo reached\n"
        "reached\n"
        "$ exit 5\n"
        "$ echo not reached\n"
        "```\n");
    ASSERT_EQ(examples.size(), 1u);
    const auto problems = RunReadmeExamples(examples, RunIn("wrong"));
    ASSERT_EQ(problems.size(), 4u) << Joined(problems);
    EXPECT_THAT(problems[0], testing::StartsWith("line 2 `KelCli --version`: it did not write what the example shows"));
    EXPECT_THAT(problems[0], testing::HasSubstr("[NOT KEL]"));
    EXPECT_THAT(problems[1], testing::StartsWith("line 4 `KelCli --version # exit 3`: exit code 0, expected 3"));
    EXPECT_THAT(problems[2], testing::StartsWith("line 5 `(exit 4)`: exit code 4, expected 0"));
    EXPECT_EQ(problems[3], "line 8 `exit 5`: ended the shell; the commands after it did not run");
}

TEST(ReadmeHarnessProgram, ACommandThatDoesNotEndEndsTheRun)
{
    auto examples = ParseReadmeExamples("```console\n$ sleep 600\n$ echo not reached\n```\n");
    ExampleRun run = RunIn("hang");
    // 1000 ms is reported as "1 s". On the timeout the shell's process group is killed, so the
    // test does not wait for the sleep to finish.
    run.timeoutMs = 1000;
    const auto problems = RunReadmeExamples(examples, run);
    EXPECT_THAT(problems, ElementsAre("line 2 `sleep 600`: did not end within 1 s"));
}

// ---------------------------------------------------------------------------
// README.md itself, read from top to bottom in one shell, in a checkout as
// its reader has it after the README's first command: the source tree, with
// the built programs in ./build, and the program installed (on the PATH).
// Everything else the examples need, the test stand included, they set up
// themselves, as the README shows it.

// The README's stand ends with the test, whatever became of the examples.
class StandStoppedAtTheEnd {
public:
    explicit StandStoppedAtTheEnd(fs::path checkout) : m_checkout(std::move(checkout)) {}
    // Runs on each way out of the test, a failed ASSERT included, since that returns from the
    // test's body.
    ~StandStoppedAtTheEnd()
    {
        // Without this file there is taken to be no stand to stop, as when the examples failed
        // before starting one.
        if (fs::exists(m_checkout / "build" / "stand" / "stand.env")) {
            // The script's path is relative, hence the change of folder first. The checkout's path
            // stands in single quotes, so it must not contain one.
            const std::string stop = "cd '" + m_checkout.string() + "' && bash scripts/stand.sh stop >/dev/null 2>&1";
            // EXPECT notes a failure and goes on; a fatal ASSERT cannot be used in a destructor.
            EXPECT_EQ(std::system(stop.c_str()), 0);
        }
    }
    StandStoppedAtTheEnd(const StandStoppedAtTheEnd&) = delete;
    StandStoppedAtTheEnd& operator=(const StandStoppedAtTheEnd&) = delete;

private:
    fs::path m_checkout;
};

TEST(Readme, EveryExampleRunsInReadingOrderInOneShell)
{
    const fs::path checkout = FreshWorkingFolder("readme");
    // The checkout is made of links to the source tree's entries, so nothing is copied. `rfind(x,
    // 0)` asks whether the name starts with x: hidden entries and names such as "build" or
    // "build-debug" are left out. "build" has to be a real folder here, so that what the examples
    // write directly under it stays in the checkout.
    for (const auto& entry : fs::directory_iterator(KEL_SOURCE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind('.', 0) != 0 && name.rfind("build", 0) != 0) {
            fs::create_symlink(entry.path(), checkout / name);
        }
    }
    for (const char* folder : {"bin", "lib"}) {
        // The second round finds the folder there already, which create_directories accepts.
        fs::create_directories(checkout / "build");
        fs::create_directory_symlink(fs::path(BuildUnderTest()) / folder, checkout / "build" / folder);
    }
    // Declared before the examples run and otherwise unused: its lifetime is the point. It is
    // destroyed after RunReadmeExamples has returned and ended its shell.
    const StandStoppedAtTheEnd stand(checkout);
    ExampleRun run;
    run.program = ProgramUnderTest();
    run.workingFolder = checkout.string();
    // The README's stand takes a port of its own.
    run.environment["KEL_STAND_PORT"] = std::nullopt;
    const auto examples = ParseReadmeExamples(ReadTextFile(KEL_SOURCE_DIR "/README.md"));
    // With no examples there would be no problems either, and the test would pass without having
    // run anything.
    ASSERT_FALSE(examples.empty());
    const auto problems = RunReadmeExamples(examples, run);
    EXPECT_THAT(problems, IsEmpty()) << Joined(problems);
}

}  // namespace
}  // namespace KelTest
