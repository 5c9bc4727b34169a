// The help, usage and version texts of the real program.
#include <gtest/gtest.h>

#include "KelCli/tests/program/ProgramRunner.h"

using KelTest::ProgramRun;
using KelTest::RunProgram;

namespace {

// Runs the program with the arguments and returns what it wrote to standard output. Standard error
// appears only in the message of a failed check. Each call also expects a normal exit with code 0,
// so the tests below hold the program to that even where it answers with a complaint. The check
// does not stop the test: the text comes back either way and the caller's own checks still run.
std::string Output(std::vector<std::string> arguments)
{
    ProgramRun run;
    run.arguments = std::move(arguments);
    const auto result = RunProgram(run);
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;
    return result.out;
}

}  // namespace

TEST(HelpProgram, HelpListsTheTopLevelWords)
{
    const std::string text = Output({"--help"});
    // Position 0 means nothing may be printed ahead of the usage line.
    EXPECT_EQ(text.find("Usage: KelCli [--help] [--version] <command> [<args>]\n\nThese are the Kel CLI commands:\n\n"),
              0u);
    for (const char* word : {"batch",
                             "connection",
                             "dfs",
                             "dtm",
                             "deployment",
                             "ext-prop-definition",
                             "ext-prop-value",
                             "script-lang-definition",
                             "interactive",
                             "object",
                             "odbc",
                             "options",
                             "parameter",
                             "powershell",
                             "procedure",
                             "repository",
                             "scheduler",
                             "script",
                             "target",
                             "template",
                             "ui-config"}) {
        // The line break, four spaces and closing space make the word a whole entry at the start
        // of its line. Without the closing space, "script" would be found in the
        // "script-lang-definition" line even if its own entry were gone.
        EXPECT_NE(text.find("\n    " + std::string(word) + " "), std::string::npos) << word;
    }
    EXPECT_NE(text.find("Each command has its own help e.g. 'KelCli deployment --help' will list available\n"
                        "commands relevant to deployment applications.\n"),
              std::string::npos);
}

TEST(HelpProgram, MissingOrUnknownWordsAreExplained)
{
    // Whole outputs are compared here, so one extra line or a missing final line break fails the
    // test.
    EXPECT_EQ(Output({}), "Command expected. Use --help for more information.\n");
    EXPECT_EQ(Output({"help"}), "Unexpected command. Use --help for more information.\n");
    // The first word decides: "list-all" after an unknown group does not change the answer.
    EXPECT_EQ(Output({"conection", "list-all"}), "Unexpected command. Use --help for more information.\n");
}

TEST(HelpProgram, GroupAloneAsksForAVerbAndItsHelpListsThem)
{
    EXPECT_EQ(Output({"connection"}), "Sub Command expected. Use -h or --help for more information.\n");
    // The verb list is plain text in every output mode (after the run's
    // framed progress begin in JSON mode).
    const std::string text = Output({"CONNECTION", "--help", "-o", "json"});
    // The brace ends the JSON printed before the list. Matching it together with the heading shows
    // that no Content-Type line comes between them.
    EXPECT_NE(text.find("}\nAvailable Sub Commands:\n\n    add                      Add a new connection\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    show                     Show the contents of an existing connection\n"),
              std::string::npos);
    EXPECT_NE(text.find("Connection Arguments:\n"), std::string::npos);
}

TEST(HelpProgram, VerbHelpShowsItsOptionSections)
{
    // The verb is in capitals here, as the group is in the test above: both must be accepted in
    // either case.
    const std::string text = Output({"batch", "EXECUTE", "--help"});
    const auto own = text.find("Batch: Execute Arguments:\n");
    const auto common = text.find("Common Arguments:\n");
    ASSERT_NE(own, std::string::npos) << text;
    // Must stop the test: a missing heading gives npos, the largest position, and the order check
    // below would then pass.
    ASSERT_NE(common, std::string::npos);
    EXPECT_LT(own, common);
    EXPECT_NE(text.find("-f [ --file-name ] arg"), std::string::npos);
    EXPECT_NE(text.find("-c [ --config-file ] arg"), std::string::npos);

    const std::string interactive = Output({"interactive", "-h"});
    const auto login = interactive.find("Metadata Repository Login Arguments:\n");
    ASSERT_NE(login, std::string::npos);
    // A missing "Interactive Arguments" heading fails here too, since npos is never less than a
    // found position.
    EXPECT_LT(interactive.find("Interactive Arguments:\n"), login);
    EXPECT_LT(login, interactive.find("Common Arguments:\n"));
    EXPECT_NE(interactive.find("--meta-dsn-arch arg (=32)"), std::string::npos);
}

TEST(HelpProgram, VersionShowsProductAndVersionTexts)
{
    const std::string text = Output({"--version"});
    // The match stops at the opening bracket, so the product name itself is left open.
    EXPECT_EQ(text.find("Record Set: \"Versions\"\n\tRecord: \"Version\"\n\t\tField \"Product Name\" -> ["), 0u)
        << text;
    EXPECT_NE(text.find("\t\tField \"File Version\" -> ["), std::string::npos);
    EXPECT_NE(text.find("\t\tField \"Build Number\" -> ["), std::string::npos);
    EXPECT_NE(text.find("Completed successfully.\nShowing the version succeeded\n"), std::string::npos);

    const std::string json = Output({"--version", "-s", "-o", "json"});
    // This is compared as text, not parsed: another key order or added spaces would fail it.
    EXPECT_NE(json.find("{\"Information\":[\"Showing the version succeeded\"],\"Result\":\"Success\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"Name\":\"Product Name\",\"Value\":"), std::string::npos);
}
