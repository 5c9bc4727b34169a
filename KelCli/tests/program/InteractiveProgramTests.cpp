// An interactive session driven through standard input as a person types:
// each line is written only once the prompt for it has appeared.
#include <gtest/gtest.h>

#include <string>

#include "CommandSession.h"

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
