/*
 * Checks the command-line framework: how words and options are parsed, what the tables of command
 * rows contain, and how a context runs lines and keeps session settings. The table tests walk the
 * rows of CommandWords and CommandVerbs directly. The context tests build on the ContextTest
 * fixture, hand a line to Run or to CommandLineParser::Parse, and read what was printed through
 * Output. The log level is reached through free functions and outlives a single test, so the tests
 * that assert on it put DefaultLogLevel back as their last step.
 */
#include <gtest/gtest.h>

#include <boost/program_options/errors.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// Collects the rows of both tables, top-level words first, as addresses. The loop variable is a
// copy of what each table function returns, so the pointers stay valid only while those functions
// return a view over rows that outlive the call; a container returned by value would leave them
// dangling.
std::vector<const CommandRow*> AllRows()
{
    std::vector<const CommandRow*> rows;
    for (const auto part : {CommandWords(), CommandVerbs()}) {
        for (const CommandRow& row : part) {
            rows.push_back(&row);
        }
    }
    return rows;
}

// Names a row in failure messages: "connection add" for a verb, plain "connection" for a top-level
// word, whose Group is null.
std::string RowText(const CommandRow& row)
{
    // The parentheses around the conditional matter: without them the word would join only the
    // empty branch, and a verb row would print its group alone.
    return (row.Group ? Orvalin::KelCli::ToLogText(row.Group) + " " : "") + Orvalin::KelCli::ToLogText(row.Word);
}

}  // namespace

TEST(FrameworkOutputMode, TextsParseWithoutRegardToAsciiCaseOnly)
{
    // The cases with a blank before or after the word and "jsonx" show that the whole text must
    // match: nothing is trimmed and a matching prefix is not enough.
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
    // Going back to text gives one fixed spelling per mode, "Json" and not "json" or "JSON", and
    // this comparison does regard case.
    EXPECT_EQ(OutputModeToText(OutputModeValue::Human), "Human");
    EXPECT_EQ(OutputModeToText(OutputModeValue::Xml), "Xml");
    EXPECT_EQ(OutputModeToText(OutputModeValue::Json), "Json");
    // A cast can produce a value that has no text; the answer is then an empty optional and not
    // some other mode's name.
    EXPECT_EQ(OutputModeToText(static_cast<OutputModeValue>(3)), std::nullopt);
}

TEST(FrameworkGlobalOptions, TakenFromAnywhereOnTheLineOthersIgnored)
{
    // An empty optional means the option was not on the line, which differs from an option given
    // as 0 or false.
    struct Case {
        std::vector<std::wstring> line;
        std::optional<OutputModeValue> mode;
        std::optional<std::uint64_t> level;
        std::optional<bool> exitOnError;
    };
    // The second line shows a command's own option, --meta-dsn, passed over with its value, and
    // the fourth does the same for an option nobody declares. The last line must yield 0 and false
    // as real values, not as absent ones.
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
    // Unknown options are ignored, but a known option with a bad value is not: "text" is no output
    // mode and "high" is no number.
    EXPECT_THROW(ParseGlobalOptions({L"-o", L"text"}), po::invalid_option_value);
    EXPECT_THROW(ParseGlobalOptions({L"--log-level", L"high"}), po::invalid_option_value);
    // An option that ends the line without its value fails earlier, as a syntax error, which is a
    // different exception type from a value that can't be converted.
    EXPECT_THROW(ParseGlobalOptions({L"--exit-on-error"}), po::invalid_command_line_syntax);
}

// The description is built from data source, database and architecture. The user name is set here
// but must not appear in the text.
TEST(FrameworkLoginArguments, DescriptionNamesDatabaseOnlyWhenGiven)
{
    LoginArguments login;
    login.Dsn = L"Sales";
    login.UserName = L"bob";
    // Architecture has not been assigned yet, so this also fixes its default as the 32-bit one;
    // the value 1 below selects 64 bit.
    EXPECT_EQ(login.Describe(), L"Sales (32bit)");
    login.Database = L"Dw";
    login.Architecture = 1;
    EXPECT_EQ(login.Describe(), L"Sales [Dw] (64bit)");
}

TEST_F(ContextTest, UnconnectedContextRefusesTheRepository)
{
    EXPECT_FALSE(m_context.IsConnected());
    EXPECT_EQ(m_context.ConnectionStatusText(), L"Not connected to an RDBMS");
    // The exception is caught by hand because its message is checked too. FAIL leaves the test at
    // once, so a call that returns normally can't pass unnoticed.
    try {
        m_context.Repository();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Can't get the metadata repository; not connected yet.");
    }
    m_context.Disconnect();  // harmless when not connected
    // The login data can still be read without a connection and has an empty data source name.
    EXPECT_EQ(m_context.LoginInfo().Dsn, L"");
}

TEST_F(ContextTest, WordsAreLookedUpInTheTableOfTheExecutionMode)
{
    // The field found tells whether the first word of the line must be known in that mode.
    struct Case {
        ExecutionMode mode;
        std::vector<std::wstring> line;
        bool found;
    };
    // The same word can be right in one mode and wrong in another: "--help" is found for a single
    // command but not in a batch. The empty word and " connection" show that words are matched
    // untrimmed, while "CONNECTION" and "Exit" show that case is ignored.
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
        // The mode has to be set before parsing, since Parse takes the table of words from the
        // context's mode.
        m_context.SetMode(c.mode);
        auto command = CommandLineParser::Parse(c.line, m_context);
        // Parse answers an unknown word with a HelpCommand carrying an error text, neither
        // throwing nor returning null. A genuine "--help" makes a HelpCommand as well, so the
        // class alone proves nothing and the text must be compared.
        auto* help = dynamic_cast<HelpCommand*>(command.get());
        const bool unknown =
            help != nullptr && help->HelpText() == L"Unexpected command. Use --help for more information.\n";
        EXPECT_EQ(!unknown, c.found) << Orvalin::KelCli::ToLogText(c.line.front());
    }
    // Each mode's table has every word that may run in it, and no other.
    for (const auto& [table, tableMode] : {std::pair{&TopLevelWordTable(), ExecutionMode::SingleCommand},
                                           std::pair{&InnerWordTable(), ExecutionMode::Interactive}}) {
        // Before C++20 a lambda can't capture a structured binding, and the count below needs the
        // mode inside one, hence the plain copy.
        const ExecutionMode mode = tableMode;
        for (const CommandRow& word : CommandWords()) {
            // Compares in both directions: a word that runs in the mode must be in the table, and
            // one that doesn't must be absent.
            EXPECT_EQ(table->count(word.Word) == 1, RunsInMode(word.Where, mode)) << RowText(word);
        }
        // The loop above sees only words that have a row. Equal totals rule out further entries in
        // the table that come from no row. The cast matches the signed type that count_if returns.
        EXPECT_EQ(std::count_if(CommandWords().begin(), CommandWords().end(),
                                [&](const CommandRow& word) { return RunsInMode(word.Where, mode); }),
                  static_cast<std::ptrdiff_t>(table->size()));
    }

    auto empty = CommandLineParser::Parse({}, m_context);
    // An empty line also yields a HelpCommand, with a text of its own. The cast to a reference
    // throws std::bad_cast for any other class, which fails the test.
    EXPECT_EQ(dynamic_cast<HelpCommand&>(*empty).HelpText(), L"Command expected. Use --help for more information.\n");
}

// A group named without a verb is answered with printed text, whereas words or options the group
// can't place leave Run as exceptions.
TEST_F(ContextTest, GroupWithoutVerbAsksForOneOrRejectsItsOptions)
{
    m_context.Run({L"connection"});
    EXPECT_EQ(Output(), "Sub Command expected. Use -h or --help for more information.\n");
    m_context.Run({L"connection", L"-l", L"3"});
    // The whole text is compared, so what the run before printed must be gone from Output by now.
    // With a global option present the hint about a missing sub command gives way to an error
    // text, still without an exception.
    EXPECT_EQ(Output(), "An error occurred. Unexpected command\n");
    // A misspelt verb is not treated as a verb at all: it remains as a surplus positional
    // argument, and that is the error the caller gets.
    EXPECT_THROW(m_context.Run({L"connection", L"lost-all"}), po::too_many_positional_options_error);
    // The option belongs to verbs such as show, not to the group, so without a verb it is unknown.
    EXPECT_THROW(m_context.Run({L"connection", L"--meta-dsn", L"x"}), po::unknown_option);
}

TEST_F(ContextTest, VerbIsFoundWithoutRegardToCase)
{
    // The line is parsed but never run, so the data source "x" is not opened.
    auto command = CommandLineParser::Parse({L"Deployment", L"SHOW", L"--meta-dsn", L"x"}, m_context);
    // Parse returns the group and not the verb; the verb's command hangs below it as SubCommand.
    // The pointer cast that follows gives null both for a missing verb and for one of another
    // class.
    auto& group = dynamic_cast<GroupCommand&>(*command);
    ASSERT_NE(dynamic_cast<DeploymentAppShowCommand*>(group.SubCommand()), nullptr);
}

// The layout is four blanks, then the verb padded to 25 characters, so that descriptions begin at
// column 30. For clear-default-template that is 4 + 22 + 3 = 29 characters before the description.
TEST_F(ContextTest, GroupUsageListsVerbsInCaseInsensitiveOrderAlignedAtColumn30)
{
    m_context.Run({L"ext-prop-definition", L"--help"});
    // Kept in a variable because several searches must look at the same text.
    const std::string text = Output();
    EXPECT_EQ(text.find("\nAvailable Sub Commands:\n\n"), 0u);
    // The offsets give the order of printing: the smaller one comes first. If the left text is
    // missing, find returns npos, the largest value, and the check fails.
    EXPECT_LT(text.find("    list-all                 List all extended"), text.find("    list-scopes"));
    EXPECT_NE(text.find("Extended Property Definition Arguments:\n  -h [ --help ]"), std::string::npos);
    EXPECT_NE(text.find("Common Arguments:\n"), std::string::npos);

    m_context.Run({L"ui-config", L"-h"});
    const std::string uiConfig = Output();
    // A second group is checked for the same order, with delete before export; the blanks in the
    // searched text check the padding at the same time.
    EXPECT_LT(uiConfig.find("    delete                   Delete an existing UIConfig"), uiConfig.find("    export"));

    m_context.Run({L"connection", L"--help"});
    EXPECT_NE(Output().find("    clear-default-template   Clear a default template"), std::string::npos);
}

// Ties the two levels of rows together: no verb without a group to reach it through, and no group
// that would offer nothing to choose.
TEST(FrameworkCommandTables, EveryGroupHasItsVerbsAndEveryVerbItsGroup)
{
    for (const auto& verb : CommandVerbs()) {
        // Stops at the first verb without a group, as the checks on groups further down rely on
        // verb groups that are real names.
        ASSERT_NE(FindGroup(verb.Group), nullptr) << Orvalin::KelCli::ToLogText(verb.Group);
        EXPECT_LE(std::wstring(verb.Word).size(), VerbColumnWidth);
        EXPECT_NE(verb.Description, nullptr);
        EXPECT_NE(verb.Caption, nullptr);
    }
    for (const auto& group : CommandGroups()) {
        // A group must be reachable both from the program's own command line and from inside a
        // session, so it has to be in both word tables.
        EXPECT_TRUE(InnerWordTable().count(group.Word));
        EXPECT_TRUE(TopLevelWordTable().count(group.Word));
        const auto verbs = std::count_if(CommandVerbs().begin(), CommandVerbs().end(), [&](const CommandRow& verb) {
            // One side is made a std::wstring so that the characters are compared; two plain
            // pointers would be compared by address.
            return std::wstring(verb.Group) == group.Word;
        });
        EXPECT_GT(verbs, 0) << Orvalin::KelCli::ToLogText(group.Word);
    }
}

// Each row makes its command and names it; a word means one row in its group
// (the top-level words are one group) and a name one command class.
TEST(FrameworkCommandTables, EveryRowHasItsClassAndItsNamesAreOwnedOnce)
{
    // The order ignores ASCII case, as word lookup does, so rows "Exit" and "exit" would count as
    // the same word.
    std::map<std::wstring, const CommandRow*, Orvalin::LessIgnoreAsciiCase> words;
    // The two maps check opposite directions: a name must not belong to two factories, and a
    // factory must not carry two names. The factory stands for the command class.
    std::map<std::wstring, RowFactory> factoryOfName;
    std::map<RowFactory, std::wstring> nameOfFactory;
    for (const CommandRow* row : AllRows()) {
        ASSERT_NE(row->Factory, nullptr) << RowText(*row);
        ASSERT_NE(row->ClassName, nullptr) << RowText(*row);
        EXPECT_NE(std::wstring(row->ClassName), L"") << RowText(*row);
        // The group is part of the key, so "connection show" and "target show" can coexist, while
        // two "show" rows in one group collide.
        const std::wstring word = (row->Group ? std::wstring(row->Group) + L" " : L"") + row->Word;
        // emplace inserts nothing when the key exists and reports false, which is how a duplicate
        // shows.
        EXPECT_TRUE(words.emplace(word, row).second) << RowText(*row) << " twice";
        const auto [sameName, newName] = factoryOfName.emplace(row->ClassName, row->Factory);
        // A name may occur again if the factory is the same: "help" and "--help" are two rows for
        // one class.
        EXPECT_TRUE(newName || sameName->second == row->Factory)
            << RowText(*row) << ": its name " << Orvalin::KelCli::ToLogText(row->ClassName) << " is another class's";
        // Rows with the groups' factory are left out of this direction, because groups carry
        // different names, such as "Batch Command" and "Connection Command", and would fail the
        // check at the second group.
        if (row->Factory != CommandGroups().front().Factory) {
            const auto [sameClass, newClass] = nameOfFactory.emplace(row->Factory, row->ClassName);
            EXPECT_TRUE(newClass || sameClass->second == row->ClassName)
                << RowText(*row) << ": its class has the name " << Orvalin::KelCli::ToLogText(sameClass->second);
        }
    }
}

// Each row's name is stored data: the audit row of a verb that writes one
// names the verb by it in the repository, and the progress sequence of the
// output is named by it. A command class renamed keeps the name its rows
// had. Rows added later need no line here.
TEST(FrameworkCommandTables, EveryRowKeepsTheNameTheRepositoryHolds)
{
    // One expected row: a null group marks a top-level word, otherwise group and word together
    // find the row.
    struct Stored {
        const wchar_t* group;
        const wchar_t* word;
        const wchar_t* name;
    };
    // clang-format off
    const Stored names[] = {
        {nullptr, L"batch", L"Batch Command"},
        {nullptr, L"connection", L"Connection Command"},
        {nullptr, L"dfs", L"Database Function Set Command"},
        {nullptr, L"dtm", L"Data Type Mapping Command"},
        {nullptr, L"deployment", L"Deployment Application Command"},
        {nullptr, L"ext-prop-definition", L"Extended Property Definition Command"},
        {nullptr, L"ext-prop-value", L"Extended Property Value Command"},
        {nullptr, L"help", L"HelpCommand"},
        {nullptr, L"--help", L"HelpCommand"},
        {nullptr, L"script-lang-definition", L"Host Script Language Definition Command"},
        {nullptr, L"connect", L"InteractiveConnectCommand"},
        {nullptr, L"disconnect", L"InteractiveDisconnectCommand"},
        {nullptr, L"exit", L"InteractiveExitCommand"},
        {nullptr, L"exit-on-error", L"InteractiveExitOnErrorCommand"},
        {nullptr, L"log-level", L"InteractiveLogLevelCommand"},
        {nullptr, L"output-mode", L"InteractiveOutputModeCommand"},
        {nullptr, L"reconnect", L"InteractiveReconnectCommand"},
        {nullptr, L"show-connection-info", L"InteractiveShowConnectionInfoCommand"},
        {nullptr, L"interactive", L"InteractiveCommand"},
        {nullptr, L"object", L"Object Command"},
        {nullptr, L"odbc", L"ODBC Command"},
        {nullptr, L"options", L"Options Command"},
        {nullptr, L"parameter", L"Parameter Command"},
        {nullptr, L"powershell", L"PowerShell Command"},
        {nullptr, L"procedure", L"Procedure Command"},
        {nullptr, L"repository", L"Metadata Repository Command"},
        {nullptr, L"scheduler", L"Scheduler Command"},
        {nullptr, L"script", L"Script Command"},
        {nullptr, L"target", L"Target Command"},
        {nullptr, L"template", L"Template Command"},
        {nullptr, L"ui-config", L"UI Configuration Command"},
        {nullptr, L"version", L"VersionCommand"},
        {nullptr, L"--version", L"VersionCommand"},
        {L"batch", L"execute", L"BatchExecuteCommand"},
        {L"batch", L"generate-file", L"BatchGenerateFileCommand"},
        {L"connection", L"add", L"ConnectionAddCommand"},
        {L"connection", L"clear-default-template", L"connection:clear-default-template"},
        {L"connection", L"delete", L"ConnectionDeleteCommand"},
        {L"connection", L"list-all", L"ConnectionListAllCommand"},
        {L"connection", L"modify", L"ConnectionModifyCommand"},
        {L"connection", L"rename", L"ConnectionRenameCommand"},
        {L"connection", L"set-default-template", L"connection:set-default-template"},
        {L"connection", L"show", L"ConnectionShowCommand"},
        {L"dfs", L"delete", L"DatabaseFunctionSetDeleteCommand"},
        {L"dfs", L"duplicate", L"DatabaseFunctionSetDuplicateCommand"},
        {L"dfs", L"export", L"DatabaseFunctionSetExportCommand"},
        {L"dfs", L"import", L"DatabaseFunctionSetImportCommand"},
        {L"dfs", L"list-all", L"DatabaseFunctionSetListAllCommand"},
        {L"dfs", L"list-db-names", L"DatabaseFunctionSetListDbNamesCommand"},
        {L"dfs", L"modify", L"DatabaseFunctionSetModifyCommand"},
        {L"dfs", L"rename", L"DatabaseFunctionSetRenameCommand"},
        {L"dfs", L"show", L"DatabaseFunctionSetShowCommand"},
        {L"dtm", L"delete", L"DataTypeMappingDeleteCommand"},
        {L"dtm", L"export", L"DataTypeMappingExportCommand"},
        {L"dtm", L"import", L"DataTypeMappingImportCommand"},
        {L"dtm", L"list-all", L"DataTypeMappingListAllCommand"},
        {L"dtm", L"modify", L"DataTypeMappingModifyCommand"},
        {L"dtm", L"show", L"DataTypeMappingShowCommand"},
        {L"deployment", L"deploy", L"DeploymentAppDeployCommand"},
        {L"deployment", L"list-all", L"DeploymentAppListAllCommand"},
        {L"deployment", L"show", L"DeploymentAppShowCommand"},
        {L"ext-prop-definition", L"add", L"ExtPropDefinitionAddCommand"},
        {L"ext-prop-definition", L"delete", L"ExtPropDefinitionDeleteCommand"},
        {L"ext-prop-definition", L"export", L"ExtPropDefinitionExportCommand"},
        {L"ext-prop-definition", L"generate-file", L"ExtPropDefinitionGenerateFileCommand"},
        {L"ext-prop-definition", L"import", L"ExtPropDefinitionImportCommand"},
        {L"ext-prop-definition", L"list-all", L"ExtPropDefinitionListAllCommand"},
        {L"ext-prop-definition", L"modify", L"ExtPropDefinitionModifyCommand"},
        {L"ext-prop-definition", L"show", L"ExtPropDefinitionShowCommand"},
        {L"ext-prop-definition", L"list-scopes", L"ExtPropDefinitionListScopesCommand"},
        {L"ext-prop-value", L"clear", L"ExtPropValueClearCommand"},
        {L"ext-prop-value", L"list-all", L"ExtPropValueListAllCommand"},
        {L"ext-prop-value", L"modify", L"ExtPropValueModifyCommand"},
        {L"ext-prop-value", L"show", L"ExtPropValueShowCommand"},
        {L"script-lang-definition", L"add", L"HostScriptLangDefinitionAddCommand"},
        {L"script-lang-definition", L"delete", L"HostScriptLangDefinitionDeleteCommand"},
        {L"script-lang-definition", L"export", L"HostScriptLangDefinitionExportCommand"},
        {L"script-lang-definition", L"generate-file", L"HostScriptLangDefinitionGenerateFileCommand"},
        {L"script-lang-definition", L"import", L"HostScriptLangDefinitionImportCommand"},
        {L"script-lang-definition", L"list-all", L"HostScriptLangDefinitionListAllCommand"},
        {L"script-lang-definition", L"modify", L"HostScriptLangDefinitionModifyCommand"},
        {L"script-lang-definition", L"show", L"HostScriptLangDefinitionShowCommand"},
        {L"repository", L"create", L"MetadataRepositoryCreateCommand"},
        {L"repository", L"exists", L"MetadataRepositoryExistsCommand"},
        {L"repository", L"upgrade", L"MetadataRepositoryUpgradeCommand"},
        {L"repository", L"validate", L"MetadataRepositoryValidateCommand"},
        {L"object", L"exists", L"ObjectExistsCommand"},
        {L"object", L"generate-routine", L"ObjectGenerateRoutineCommand"},
        {L"object", L"list-all", L"ObjectListAllCommand"},
        {L"object", L"show", L"ObjectShowCommand"},
        {L"odbc", L"list-dsns", L"OdbcListDsnsCommand"},
        {L"odbc", L"validate-dsn", L"OdbcValidateDsnCommand"},
        {L"options", L"export", L"OptionsExportCommand"},
        {L"options", L"find", L"OptionsFindCommand"},
        {L"options", L"import", L"OptionsImportCommand"},
        {L"options", L"list-all", L"OptionsListAllCommand"},
        {L"parameter", L"add", L"ParameterAddCommand"},
        {L"parameter", L"delete", L"ParameterDeleteCommand"},
        {L"parameter", L"list-all", L"ParameterListAllCommand"},
        {L"parameter", L"modify", L"ParameterModifyCommand"},
        {L"parameter", L"rename", L"ParameterRenameCommand"},
        {L"parameter", L"show", L"ParameterShowCommand"},
        {L"powershell", L"install-module", L"PowerShellInstallModuleCommand"},
        {L"powershell", L"install-modules", L"PowerShellInstallModulesCommand"},
        {L"procedure", L"export", L"ProcedureExportCommand"},
        {L"procedure", L"import-directory", L"ProcedureImportDirectoryCommand"},
        {L"procedure", L"import-file", L"ProcedureImportFileCommand"},
        {L"procedure", L"list-all", L"ProcedureListAllCommand"},
        {L"procedure", L"show", L"ProcedureShowCommand"},
        {L"scheduler", L"add", L"SchedulerAddCommand"},
        {L"scheduler", L"delete", L"SchedulerDeleteCommand"},
        {L"scheduler", L"generate-id", L"SchedulerGenerateIdCommand"},
        {L"scheduler", L"list-all", L"SchedulerListAllCommand"},
        {L"scheduler", L"modify", L"SchedulerModifyCommand"},
        {L"scheduler", L"pause", L"SchedulerPauseCommand"},
        {L"scheduler", L"restart", L"SchedulerRestartCommand"},
        {L"scheduler", L"resume", L"SchedulerResumeCommand"},
        {L"scheduler", L"show", L"SchedulerShowCommand"},
        {L"scheduler", L"start", L"SchedulerStartCommand"},
        {L"scheduler", L"stop", L"SchedulerStopCommand"},
        {L"script", L"export", L"ScriptExportCommand"},
        {L"script", L"import-directory", L"ScriptImportDirectoryCommand"},
        {L"script", L"import-file", L"ScriptImportFileCommand"},
        {L"script", L"list-all", L"ScriptListAllCommand"},
        {L"script", L"list-types", L"ScriptListTypesCommand"},
        {L"script", L"show", L"ScriptShowCommand"},
        {L"target", L"add", L"TargetAddCommand"},
        {L"target", L"delete", L"TargetDeleteCommand"},
        {L"target", L"list-all", L"TargetListAllCommand"},
        {L"target", L"modify", L"TargetModifyCommand"},
        {L"target", L"rename", L"TargetRenameCommand"},
        {L"target", L"show", L"TargetShowCommand"},
        {L"template", L"export", L"TemplateExportCommand"},
        {L"template", L"import-directory", L"TemplateImportDirectoryCommand"},
        {L"template", L"import-file", L"TemplateImportFileCommand"},
        {L"template", L"list-all", L"TemplateListAllCommand"},
        {L"template", L"list-types", L"TemplateListTypesCommand"},
        {L"template", L"show", L"TemplateShowCommand"},
        {L"ui-config", L"export", L"UIConfigExportCommand"},
        {L"ui-config", L"import-file", L"UIConfigImportFileCommand"},
        {L"ui-config", L"list-all", L"UIConfigListAllCommand"},
        {L"ui-config", L"show", L"UIConfigShowCommand"},
        {L"ui-config", L"delete", L"UIConfigDeleteCommand"},
    };
    // clang-format on
    const std::vector<const CommandRow*> rows = AllRows();
    // Goes from the expected names to the rows, so a listed row that is removed or whose word
    // changes fails here as well as one whose name changes.
    for (const Stored& stored : names) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const CommandRow* candidate) {
            // Nullness is compared first, so that a std::wstring is built only from a group that
            // is not null; building one from a null pointer is undefined. The word alone would not
            // do, as "show" exists in many groups.
            return (candidate->Group == nullptr) == (stored.group == nullptr) &&
                   (stored.group == nullptr || std::wstring(candidate->Group) == stored.group) &&
                   std::wstring(candidate->Word) == stored.word;
        });
        // Must stop the test and not merely record a failure, because the next check dereferences
        // the iterator.
        ASSERT_NE(row, rows.end()) << Orvalin::KelCli::ToLogText(stored.word);
        // Both names are converted to narrow text so that a mismatch prints readably. The
        // comparison is exact, including case and blanks.
        EXPECT_EQ(Orvalin::KelCli::ToLogText((*row)->ClassName), Orvalin::KelCli::ToLogText(stored.name))
            << RowText(**row);
    }
}

// The stack goes by the identity of the command: first and second come from the same empty line
// and behave alike, yet only the one on top can be popped. Both are created outside the scope so
// that they outlive their time on the stack.
TEST_F(ContextTest, RunningCommandStackIgnoresAMismatchedPop)
{
    const auto first = CommandLineParser::Parse({}, m_context);
    const auto second = CommandLineParser::Parse({}, m_context);
    {
        RunningCommandScope outer(m_context, *first);
        m_context.PopCommand(*second);
        // Asserted before back is called, which is undefined on an empty container.
        ASSERT_EQ(m_context.RunningCommands().size(), 1u);
        EXPECT_EQ(m_context.RunningCommands().back(), first.get());
    }
    // The scope's destructor popped the first command at the closing brace, so the mismatched pop
    // had not upset the pairing.
    EXPECT_TRUE(m_context.RunningCommands().empty());
    m_context.PopCommand(*first);  // logged only
    EXPECT_TRUE(m_context.RunningCommands().empty());
}

// A new standing mode reaches the command that is already running, even when the settings are
// applied as of the next line.
TEST_F(ContextTest, StandingOutputModeRecreatesTheOutputOfTheCommandOnTop)
{
    const auto help = CommandLineParser::Parse({L"no-such-word"}, m_context);
    // Puts the command on top of the stack, where ApplySettings finds it; without this there would
    // be no output to recreate.
    RunningCommandScope scope(m_context, *help);
    m_context.ApplySettings({OutputModeValue::Json, {}, {}}, SettingsUse::StandingFromNextLine);
    EXPECT_EQ(m_context.StandingOutputMode(), OutputModeValue::Json);
    help->Run(false);
    const std::string text = Output();
    // Offset 0 means the help text is the first thing printed, so the JSON header looked for next
    // can only come after it.
    EXPECT_EQ(text.find("Unexpected command. Use --help for more information.\n"), 0u);
    EXPECT_NE(text.find("Content-Type: application/json"), std::string::npos);
}

// A cancel that came after the line was marked running, before its Run,
// is the line's own: Run keeps it.
TEST_F(ContextTest, RunKeepsACancelThatCameBeforeItAndAppliesOnlyTheLinesLogLevel)
{
    m_cancel = true;
    // 9 is above the highest level and is stored as 5.
    m_context.ApplySettings({{}, 9u, {}}, SettingsUse::StandingFromNextLine);
    EXPECT_EQ(m_context.StandingLogLevel(), 5u);
    // The level given on the line sets the filter to 1 for this run and leaves the standing level
    // at 5.
    m_context.Run({L"--version", L"-l", L"1"});
    EXPECT_TRUE(m_cancel);
    EXPECT_EQ(GetLogLevel(), 1u);
    EXPECT_EQ(m_context.StandingLogLevel(), 5u);
    // Without a level of its own the line returns to the standing 5; the 1 of the line before does
    // not linger.
    m_context.Run({L"--version"});
    EXPECT_EQ(GetLogLevel(), 5u);
    SetLogLevel(DefaultLogLevel);
}

TEST_F(ContextTest, FailingCommandEndsItsProgressWithTheErrorAndPassesItOn)
{
    // The mode must be JSON before the line runs, since the progress records looked for below are
    // in that form.
    m_context.ApplySettings({OutputModeValue::Json, {}, {}}, SettingsUse::Standing);
    try {
        m_context.Run({L"batch", L"execute", L"-f", L"/nonexistent/kel-batch.json"});
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No file exists named \"/nonexistent/kel-batch.json\"");
    }
    const std::string text = Output();
    // The progress is named after the group's row, "Batch Command", and not after the verb's
    // "BatchExecuteCommand".
    EXPECT_NE(text.find("{\"Progress Begin\":\"Batch Command\"}"), std::string::npos);
    // The quotes around the file name are escaped inside the JSON string, so the output holds a
    // backslash before each, unlike the exception's own message.
    EXPECT_NE(text.find("\"Error Message\":\"No file exists named \\\"/nonexistent/kel-batch.json\\\"\""),
              std::string::npos)
        << text;
}

TEST_F(ContextTest, SessionSettingsTakeEffectByTheirUse)
{
    // Defaults fill only what has no standing value; the filter stays.
    SetLogLevel(1);
    // Only exit-on-error gets a standing value here. The defaults in the next call may therefore
    // fill mode and level, but their false must not replace this true.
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
    // The stored 7 was cut to 5, and that is the value the filter takes, not the 1 it had until
    // now.
    EXPECT_EQ(GetLogLevel(), 5u);
    m_context.ApplySettings({{}, 2u, {}}, SettingsUse::ThisLine);
    EXPECT_EQ(GetLogLevel(), 2u);
    // The level 2 was for one line only, so the standing value is still 5.
    EXPECT_EQ(m_context.StandingLogLevel(), 5u);
    // A standing change takes the filter at once.
    m_context.ApplySettings({{}, 4u, {}}, SettingsUse::Standing);
    EXPECT_EQ(GetLogLevel(), 4u);

    // Exit-on-error of a line: never for a single command; else the line's,
    // the standing one, or false.
    struct Case {
        // The standing value is true from the start of the test, so a batch line that says nothing
        // yields true, while its own false wins over it. A single command yields false even when
        // its line asks for true.
        ExecutionMode mode;
        std::optional<bool> line;
        bool expected;
    };
    for (const Case& c : {Case{ExecutionMode::SingleCommand, true, false}, Case{ExecutionMode::Batch, false, false},
                          Case{ExecutionMode::Batch, {}, true}, Case{ExecutionMode::Interactive, true, true}}) {
        m_context.SetMode(c.mode);
        // ApplySettings returns the exit-on-error value in force for the line, which depends on
        // the mode set just before.
        EXPECT_EQ(m_context.ApplySettings({{}, {}, c.line}, SettingsUse::ThisLine), c.expected);
    }
    // The calls in the loop moved the filter too, so it is put back only after them.
    SetLogLevel(DefaultLogLevel);
}
