#include <gtest/gtest.h>

#include <boost/program_options/errors.hpp>

#include "KelCli/Commands/CommandCatalogue.h"
#include "KelCli/Commands/Deployment/DeploymentCommands.h"
#include "KelCli/Commands/Help/HelpCommand.h"
#include "KelCli/Framework/GroupCommand.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

using namespace Orvalin::KelCli;
using KelFrameworkTest::ContextTest;
namespace po = boost::program_options;

TEST(FrameworkOutputMode, TextsParseWithoutRegardToAsciiCaseOnly)
{
    const std::vector<std::pair<std::string, std::optional<OutputModeValue>>> cases{
        {"json", OutputModeValue::Json}, {"JSON", OutputModeValue::Json},
        {"Json", OutputModeValue::Json}, {"human", OutputModeValue::Human},
        {"XmL", OutputModeValue::Xml},   {"JSON ", std::nullopt},
        {" xml", std::nullopt},          {"", std::nullopt},
        {"jsonx", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(OutputModeFromText(text), expected) << "[" << text << "]";
    }
    EXPECT_EQ(OutputModeToText(OutputModeValue::Human), "Human");
    EXPECT_EQ(OutputModeToText(OutputModeValue::Xml), "Xml");
    EXPECT_EQ(OutputModeToText(OutputModeValue::Json), "Json");
    EXPECT_EQ(OutputModeToText(static_cast<OutputModeValue>(3)), std::nullopt);
}

TEST(FrameworkGlobalOptions, TakenFromAnywhereOnTheLineOthersIgnored)
{
    struct Case {
        std::vector<std::wstring> line;
        std::optional<OutputModeValue> mode;
        std::optional<std::uint64_t> level;
        std::optional<bool> exitOnError;
    };
    const std::vector<Case> cases{
        {{}, {}, {}, {}},
        {{L"connection", L"list-all", L"--meta-dsn", L"Sales"}, {}, {}, {}},
        {{L"connection", L"list-all", L"-o", L"xml", L"-l", L"5"}, OutputModeValue::Xml, 5u, {}},
        {{L"--output-mode=JSON", L"--exit-on-error", L"yes", L"--unknown", L"x"}, OutputModeValue::Json, {}, true},
        {{L"-e", L"false", L"--log-level", L"0"}, {}, 0u, false},
    };
    for (const auto& c : cases) {
        const GlobalOptions options = ParseGlobalOptions(c.line);
        EXPECT_EQ(options.OutputMode, c.mode);
        EXPECT_EQ(options.LogLevel, c.level);
        EXPECT_EQ(options.ExitOnError, c.exitOnError);
    }
    EXPECT_THROW(ParseGlobalOptions({L"-o", L"text"}), po::invalid_option_value);
    EXPECT_THROW(ParseGlobalOptions({L"--log-level", L"high"}), po::invalid_option_value);
    EXPECT_THROW(ParseGlobalOptions({L"--exit-on-error"}), po::invalid_command_line_syntax);
}

TEST(FrameworkLoginArguments, DescriptionNamesDatabaseOnlyWhenGiven)
{
    LoginArguments login;
    login.Dsn = L"Sales";
    login.UserName = L"bob";
    EXPECT_EQ(login.Describe(), L"Sales (32bit)");
    login.Database = L"Dw";
    login.Architecture = 1;
    EXPECT_EQ(login.Describe(), L"Sales [Dw] (64bit)");
}

TEST_F(ContextTest, UnconnectedContextRefusesTheRepository)
{
    EXPECT_FALSE(m_context.IsConnected());
    EXPECT_EQ(m_context.ConnectionStatusText(), L"Not connected to an RDBMS");
    try {
        m_context.Repository();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Can't get the metadata repository; not connected yet.");
    }
    m_context.Disconnect();  // harmless when not connected
    EXPECT_EQ(m_context.LoginInfo().Dsn, L"");
}

TEST_F(ContextTest, WordsAreLookedUpInTheTableOfTheExecutionMode)
{
    struct Case {
        ExecutionMode mode;
        std::vector<std::wstring> line;
        bool found;
    };
    const std::vector<Case> cases{
        {ExecutionMode::SingleCommand, {L"CONNECTION"}, true},
        {ExecutionMode::SingleCommand, {L"--Help"}, true},
        {ExecutionMode::SingleCommand, {L"help"}, false},
        {ExecutionMode::SingleCommand, {L"version"}, false},
        {ExecutionMode::SingleCommand, {L"exit"}, false},
        {ExecutionMode::SingleCommand, {L""}, false},
        {ExecutionMode::SingleCommand, {L" connection"}, false},
        {ExecutionMode::Interactive, {L"interactive"}, false},
        {ExecutionMode::Interactive, {L"Exit"}, true},
        {ExecutionMode::Batch, {L"--help"}, false},
        {ExecutionMode::Batch, {L"--version"}, false},
        {ExecutionMode::Batch, {L"show-connection-info"}, true},
    };
    for (const auto& c : cases) {
        m_context.SetMode(c.mode);
        auto command = CommandLineParser::Parse(c.line, m_context);
        auto* help = dynamic_cast<HelpCommand*>(command.get());
        const bool unknown =
            help != nullptr && help->HelpText() == L"Unexpected command. Use --help for more information.\n";
        EXPECT_EQ(!unknown, c.found) << Orvalin::KelCli::ToLogText(c.line.front());
    }
    EXPECT_EQ(TopLevelWordTable().size(), 23u);
    EXPECT_EQ(InnerWordTable().size(), 30u);

    auto empty = CommandLineParser::Parse({}, m_context);
    EXPECT_EQ(dynamic_cast<HelpCommand&>(*empty).HelpText(), L"Command expected. Use --help for more information.\n");
}

TEST_F(ContextTest, GroupWithoutVerbAsksForOneOrRejectsItsOptions)
{
    m_context.Run({L"connection"});
    EXPECT_EQ(Output(), "Sub Command expected. Use -h or --help for more information.\n");
    m_context.Run({L"connection", L"-l", L"3"});
    EXPECT_EQ(Output(), "An error occurred. Unexpected command\n");
    EXPECT_THROW(m_context.Run({L"connection", L"lost-all"}), po::too_many_positional_options_error);
    EXPECT_THROW(m_context.Run({L"connection", L"--meta-dsn", L"x"}), po::unknown_option);
}

TEST_F(ContextTest, VerbIsFoundWithoutRegardToCase)
{
    auto command = CommandLineParser::Parse({L"Deployment", L"SHOW", L"--meta-dsn", L"x"}, m_context);
    auto& group = dynamic_cast<GroupCommand&>(*command);
    ASSERT_NE(dynamic_cast<DeploymentAppShowCommand*>(group.SubCommand()), nullptr);
}

TEST_F(ContextTest, GroupUsageListsVerbsInCaseInsensitiveOrderAlignedAtColumn30)
{
    m_context.Run({L"ext-prop-definition", L"--help"});
    const std::string text = Output();
    EXPECT_EQ(text.find("\nAvailable Sub Commands:\n\n"), 0u);
    EXPECT_LT(text.find("    list-all                 List all extended"), text.find("    list-scopes"));
    EXPECT_NE(text.find("Extended Property Definition Arguments:\n  -h [ --help ]"), std::string::npos);
    EXPECT_NE(text.find("Common Arguments:\n"), std::string::npos);

    m_context.Run({L"ui-config", L"-h"});
    const std::string uiConfig = Output();
    EXPECT_LT(uiConfig.find("    delete                   Delete an existing UIConfig"), uiConfig.find("    export"));

    m_context.Run({L"connection", L"--help"});
    EXPECT_NE(Output().find("    clear-default-template   Clear a default template"), std::string::npos);
}

TEST(FrameworkCommandTables, EveryGroupHasItsVerbsAndEveryVerbItsGroup)
{
    EXPECT_EQ(CommandGroups().size(), 20u);
    std::size_t verbs = 0;
    for (const auto& verb : CommandVerbs()) {
        ASSERT_NE(FindGroup(verb.Group), nullptr) << Orvalin::KelCli::ToLogText(verb.Group);
        EXPECT_LE(std::wstring(verb.Word).size(), VerbColumnWidth);
        EXPECT_NE(verb.Description, nullptr);
        EXPECT_NE(verb.Caption, nullptr);
        EXPECT_NE(verb.ClassName, nullptr);
        EXPECT_NE(verb.Factory, nullptr);
        ++verbs;
    }
    EXPECT_EQ(verbs, 110u);
    for (const auto& word : CommandWords())
        EXPECT_NE(word.Factory, nullptr) << Orvalin::KelCli::ToLogText(word.Word);
    for (const auto& group : CommandGroups()) {
        EXPECT_TRUE(InnerWordTable().count(group.Word));
        EXPECT_TRUE(TopLevelWordTable().count(group.Word));
    }
}

TEST_F(ContextTest, RunningCommandStackIgnoresAMismatchedPop)
{
    const auto first = CommandLineParser::Parse({}, m_context);
    const auto second = CommandLineParser::Parse({}, m_context);
    {
        RunningCommandScope outer(m_context, *first);
        m_context.PopCommand(*second);
        ASSERT_EQ(m_context.RunningCommands().size(), 1u);
        EXPECT_EQ(m_context.RunningCommands().back(), first.get());
    }
    EXPECT_TRUE(m_context.RunningCommands().empty());
    m_context.PopCommand(*first);  // logged only
    EXPECT_TRUE(m_context.RunningCommands().empty());
}

TEST_F(ContextTest, StandingOutputModeRecreatesTheOutputOfTheCommandOnTop)
{
    const auto help = CommandLineParser::Parse({L"no-such-word"}, m_context);
    RunningCommandScope scope(m_context, *help);
    m_context.ApplySettings({OutputModeValue::Json, {}, {}}, SettingsUse::StandingFromNextLine);
    EXPECT_EQ(m_context.StandingOutputMode(), OutputModeValue::Json);
    help->Run(false);
    const std::string text = Output();
    EXPECT_EQ(text.find("Unexpected command. Use --help for more information.\n"), 0u);
    EXPECT_NE(text.find("Content-Type: application/json"), std::string::npos);
}

// A cancel that came after the line was marked running, before its Run,
// is the line's own: Run keeps it.
TEST_F(ContextTest, RunKeepsACancelThatCameBeforeItAndAppliesOnlyTheLinesLogLevel)
{
    m_cancel = true;
    m_context.ApplySettings({{}, 9u, {}}, SettingsUse::StandingFromNextLine);
    EXPECT_EQ(m_context.StandingLogLevel(), 5u);
    m_context.Run({L"--version", L"-l", L"1"});
    EXPECT_TRUE(m_cancel);
    EXPECT_EQ(GetLogLevel(), 1u);
    EXPECT_EQ(m_context.StandingLogLevel(), 5u);
    m_context.Run({L"--version"});
    EXPECT_EQ(GetLogLevel(), 5u);
    SetLogLevel(DefaultLogLevel);
}

TEST_F(ContextTest, FailingCommandEndsItsProgressWithTheErrorAndPassesItOn)
{
    m_context.ApplySettings({OutputModeValue::Json, {}, {}}, SettingsUse::Standing);
    try {
        m_context.Run({L"batch", L"execute", L"-f", L"/nonexistent/kel-batch.json"});
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No file exists named \"/nonexistent/kel-batch.json\"");
    }
    const std::string text = Output();
    EXPECT_NE(text.find("{\"Progress Begin\":\"Batch Command\"}"), std::string::npos);
    EXPECT_NE(text.find("\"Error Message\":\"No file exists named \\\"/nonexistent/kel-batch.json\\\"\""),
              std::string::npos)
        << text;
}

TEST_F(ContextTest, SessionSettingsTakeEffectByTheirUse)
{
    // Defaults fill only what has no standing value; the filter stays.
    SetLogLevel(1);
    m_context.ApplySettings({{}, {}, true}, SettingsUse::StandingFromNextLine);
    m_context.ApplySettings({OutputModeValue::Human, DefaultLogLevel, false}, SettingsUse::StandingDefaults);
    EXPECT_EQ(m_context.StandingOutputMode(), OutputModeValue::Human);
    EXPECT_EQ(m_context.StandingLogLevel(), DefaultLogLevel);
    EXPECT_EQ(m_context.StandingExitOnError(), true);
    EXPECT_EQ(GetLogLevel(), 1u);

    // A change for the next line is stored, clamped, and leaves the filter alone...
    m_context.ApplySettings({{}, 7u, {}}, SettingsUse::StandingFromNextLine);
    EXPECT_EQ(m_context.StandingLogLevel(), 5u);
    EXPECT_EQ(GetLogLevel(), 1u);
    // ...which the next line applies, unless it gives its own.
    m_context.ApplySettings({}, SettingsUse::ThisLine);
    EXPECT_EQ(GetLogLevel(), 5u);
    m_context.ApplySettings({{}, 2u, {}}, SettingsUse::ThisLine);
    EXPECT_EQ(GetLogLevel(), 2u);
    EXPECT_EQ(m_context.StandingLogLevel(), 5u);
    // A standing change takes the filter at once.
    m_context.ApplySettings({{}, 4u, {}}, SettingsUse::Standing);
    EXPECT_EQ(GetLogLevel(), 4u);

    // Exit-on-error of a line: never for a single command; else the line's,
    // the standing one, or false.
    struct Case {
        ExecutionMode mode;
        std::optional<bool> line;
        bool expected;
    };
    for (const Case& c : {Case{ExecutionMode::SingleCommand, true, false}, Case{ExecutionMode::Batch, false, false},
                          Case{ExecutionMode::Batch, {}, true}, Case{ExecutionMode::Interactive, true, true}}) {
        m_context.SetMode(c.mode);
        EXPECT_EQ(m_context.ApplySettings({{}, {}, c.line}, SettingsUse::ThisLine), c.expected);
    }
    SetLogLevel(DefaultLogLevel);
}
