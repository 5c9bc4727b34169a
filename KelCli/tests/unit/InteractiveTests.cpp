/*
 * Runs whole interactive sessions from scripted lines and checks the text they write, the state
 * they leave in the context and the exceptions that end some of them. Session queues the lines,
 * closes the input and runs the command to its end, so a test looks at a finished session. A
 * failing line is normally reported and the next one runs; with exit-on-error, or after a line
 * that is not UTF-8, an exception leaves the session instead.
 */
#include <gtest/gtest.h>

#include "KelCli/Framework/CommandExecution.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/TextCount.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

using namespace Orvalin::KelCli;
using KelFrameworkTest::ContextTest;
using KelTest::Count;

namespace {

// Adds the scripted session to ContextTest, which supplies the input, the context and the
// collected output.
class InteractiveSession : public ContextTest {
protected:
    // Runs "interactive" over the given typed lines; the input then ends.
    std::string Session(const std::vector<std::string>& lines, std::vector<std::wstring> arguments = {L"--hide-prompt"})
    {
        for (const auto& line : lines) {
            m_input.Push(line);
        }
        // Gives a session without an "exit" line an end of input to stop at.
        m_input.Close();
        // Callers pass only the options. An explicit empty list therefore drops the default
        // --hide-prompt and shows the prompt.
        arguments.insert(arguments.begin(), L"interactive");
        m_context.Run(arguments);
        // Not reached when Run throws; a test that expects an exception and needs the text calls
        // Output() itself.
        return Output();
    }

    void TearDown() override
    {
        // The level is set by a free function, not held in the fixture, so a "log-level" line or
        // -l option would otherwise carry over into later tests.
        SetLogLevel(DefaultLogLevel);
        ContextTest::TearDown();
    }
};

TEST_F(InteractiveSession, BannerThenSessionCommandsAnswerInOrder)
{
    // The empty and the blank line have no entry in the expected list. "interactive" typed inside
    // a session is answered as an unexpected command, and level 9 is reported as 5.
    const std::string text = Session({"output-mode", "exit-on-error", "log-level 9", "", "   \t", "interactive",
                                      "disconnect", "show-connection-info", "reconnect", "exit", "version"});
    const std::vector<std::string> expected{
        "Record Set: \"Interactive\"\n\tRecord: \"Help\"\n"
        "\t\tField \"Interactive mode\" -> [Interactive mode started.]\n"
        "\t\tField \"Connected To\" -> [Not connected to an RDBMS]\n",
        "\t\tField \"Exit on Error\" -> [Exit on error is currently false]\n"
        "\t\tField \"Exit\" -> [Type exit to exit the program.]\n"
        "\t\tField \"Help\" -> [Type help for a list of commands.]\n",
        "Output mode is currently Human\n",
        "Exit on error is currently false\n",
        "log level was changed to 5, which is 'trace' logging\n",
        "Unexpected command. Use --help for more information.\n",
        "An error occurred. Not connected to an RDBMS\n",
        "Not connected to an RDBMS\n",
        "An error occurred. No login information has been specified within this session.\n",
    };
    // Each search starts behind the previous match, so the order counts and one piece of output
    // cannot serve two entries. The answer to "show-connection-info" also occurs within the error
    // from "disconnect", and would otherwise be found there.
    std::size_t at = 0;
    for (const auto& part : expected) {
        const auto found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << part << "\n--- output:\n" << text;
        at = found + part.size();
    }
    // "exit" ends the session: the line after it never runs.
    EXPECT_EQ(text.find("Versions"), std::string::npos);
    EXPECT_TRUE(m_context.ExitRequested());
    EXPECT_EQ(m_context.Mode(), ExecutionMode::Interactive);
    EXPECT_EQ(text.find(InteractivePrompt), std::string::npos);
}

TEST_F(InteractiveSession, PromptBeforeEveryLineAndEndOfInputEndsTheSession)
{
    const std::string text = Session({"version", "", "log-level"}, {});
    // Three lines give four prompts: one before each line, the blank one included, and one before
    // the end of input is met.
    EXPECT_EQ(Count(text, "\nKelCli>"), 4u);
    EXPECT_NE(text.find("log level is currently 3, which is 'info' logging\n"), std::string::npos);
    // Running out of input ends the session without counting as a request to exit, unlike an
    // "exit" line.
    EXPECT_FALSE(m_context.ExitRequested());
    EXPECT_FALSE(m_running);
}

TEST_F(InteractiveSession, FailingLinesAreReportedAndTheSessionGoesOn)
{
    // The first two lines fail on their options, one unknown and one missing. The mode change and
    // the exit after them show that the session still takes commands.
    const std::string text = Session({"version --bogus", "deployment show", "output-mode xml", "exit"});
    EXPECT_NE(text.find("An error occurred. unrecognised option '--bogus'\n"), std::string::npos) << text;
    EXPECT_NE(text.find("An error occurred. the option '--meta-dsn' is required but missing\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Output mode was changed to Xml\n"), std::string::npos);
    EXPECT_TRUE(m_context.ExitRequested());
}

// The parameter is the argument list of the interactive command, so one test body covers
// exit-on-error left out, off and on.
class InteractiveSessionWithExitOnError : public InteractiveSession,
                                          public ::testing::WithParamInterface<std::vector<std::wstring>> {};

TEST_P(InteractiveSessionWithExitOnError, LineThatIsNotUtf8EndsTheSession)
{
    try {
        // A lone 0xE9 byte starts a three-byte UTF-8 sequence that never continues, so the line
        // cannot be converted. The position in the message counts from one.
        Session({"version", "\xE9", "log-level"}, GetParam());
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "The line typed at the prompt is not UTF-8 text (byte 1 of the line); it was not run, and the "
                     "session ends, as the lines after it would be misread.");
    }
    const std::string text = Output();
    EXPECT_NE(text.find("Showing the version succeeded"), std::string::npos);
    EXPECT_EQ(text.find("An error occurred."), std::string::npos) << "not reported as a line's failure: " << text;
    EXPECT_EQ(text.find("\nlog level is currently"), std::string::npos) << "no line runs after it: " << text;
    // The running commands are unwound even though the session was left by an exception.
    EXPECT_TRUE(m_context.RunningCommands().empty());
}

// The row with "-e false" shows that switching exit-on-error off does not keep the session alive
// after such a line.
INSTANTIATE_TEST_SUITE_P(WhateverItSays, InteractiveSessionWithExitOnError,
                         ::testing::Values(std::vector<std::wstring>{L"--hide-prompt"},
                                           std::vector<std::wstring>{L"--hide-prompt", L"-e", L"false"},
                                           std::vector<std::wstring>{L"--hide-prompt", L"-e", L"true"}));

TEST_F(InteractiveSession, ExitOnErrorEndsTheSessionAtTheFirstFailure)
{
    try {
        // The "exit" line is there to be missed: ExitRequested stays false below because the
        // failure before it already ended the session.
        Session({"version --bogus", "exit"}, {L"--hide-prompt", L"-e", L"true"});
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The exception carries a general text; the rejected option is not named in it.
        EXPECT_STREQ(error.what(),
                     "An exception occurred during interactive processing; exit-on-error is enabled. Exiting the "
                     "application.");
    }
    EXPECT_FALSE(m_context.ExitRequested());
    EXPECT_TRUE(m_context.RunningCommands().empty());
}

TEST_F(InteractiveSession, OutputModeChangeReachesTheSessionsOwnMessages)
{
    const std::string text =
        Session({"output-mode json", "version --bogus", "exit-on-error false"}, {L"--hide-prompt", L"-l", L"4"});
    // The failure of the second line is written by the interactive command
    // itself, now in JSON.
    EXPECT_NE(text.find("{\"Batch\":[{\"Error Message\":\"unrecognised option '--bogus'\",\"Result\":\"Failure\"}]}"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"Exit on error was changed to false\""), std::string::npos);
    // The level given with -l when the session was started still stands after its lines have run.
    EXPECT_EQ(m_context.StandingLogLevel(), 4u);
}

TEST_F(InteractiveSession, SessionCommandsShowTheirUsage)
{
    // Both spellings of the help option are tried, --help and -h.
    const std::string text = Session({"log-level --help", "output-mode -h", "exit-on-error --help", "connect -h"});
    EXPECT_NE(text.find("log-level [level] [arguments]\n\nInteractive: Log Level Arguments:"), std::string::npos)
        << text;
    EXPECT_NE(text.find("output-mode [mode] [arguments]\n"), std::string::npos);
    EXPECT_NE(text.find("exit-on-error [true/false] [arguments]\n"), std::string::npos);
    EXPECT_NE(text.find("Interactive: Connect Arguments:"), std::string::npos);
    // The group of hidden options must not show up in any of the four usages.
    EXPECT_EQ(text.find("Interactive: Hidden Arguments"), std::string::npos);
}

}  // namespace
