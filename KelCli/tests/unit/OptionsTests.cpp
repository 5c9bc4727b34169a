/*
 * Builds commands from argument lists and checks how their options come together from the command
 * line, environment variables with the KEL_API_ prefix and an INI file. The ContextTest cases hand
 * a line to Make, which parses it at once, so a refused line shows as an exception from Make
 * itself; accepted values are then read through Variables() or Login(). INI files and
 * ScopedEnvironment variables therefore have to be in place before Make is called. The OptionTable
 * cases need no context and check the option records and OptionGroup directly.
 */
#include <gtest/gtest.h>

#include <boost/program_options/errors.hpp>

#include <sstream>
#include <utility>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelCli/Commands/Batch/BatchCommands.h"
#include "KelCli/Commands/Connection/ConnectionCommands.h"
#include "KelCli/Commands/Deployment/DeploymentOptionsDescription.h"
#include "KelCli/Commands/Help/HelpCommand.h"
#include "KelCli/Commands/Interactive/InteractiveCommands.h"
#include "KelCli/Framework/Options.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

using namespace Orvalin::KelCli;
using KelFrameworkTest::ContextTest;
using KelFrameworkTest::ScopedEnvironment;
using KelFrameworkTest::TempFolder;
namespace po = boost::program_options;

namespace {

using KelFrameworkTest::Wide;

// Asking for the value as std::wstring throws when the option was not given, so a test that loses
// its file name fails here instead of comparing an empty text.
std::wstring FileNameOf(const Command& command)
{
    return command.Variables()["file-name"].as<std::wstring>();
}

}  // namespace

// Each row switches the three sources on or off and names the one that must win: the line before
// the environment, the environment before the INI file. The whole table runs once for each
// spelling of the variable.
TEST_F(ContextTest, FirstSourceThatGivesAnOptionWins)
{
    TempFolder folder;
    const std::string ini = folder.Write("options.ini", "file-name=from-ini.json\n");
    struct Case {
        bool onLine;
        bool inEnvironment;
        bool inIni;
        std::wstring expected;
    };
    const std::vector<Case> cases{
        {true, true, true, L"from-line.json"},  {false, true, true, L"from-env.json"},
        {false, false, true, L"from-ini.json"}, {true, false, true, L"from-line.json"},
        {true, true, false, L"from-line.json"},
    };
    // A shell can export only the second spelling; both name the option.
    for (const char* variable : {"KEL_API_FILE-NAME", "KEL_API_FILE_NAME"}) {
        for (const auto& c : cases) {
            std::vector<std::wstring> line{L"generate-file"};
            if (c.onLine) {
                line.insert(line.end(), {L"--file-name", L"from-line.json"});
            }
            if (c.inIni) {
                line.insert(line.end(), {L"-c", Wide(ini)});
            }
            // Declared inside the loop and before Make, so that the parse sees the variable as
            // this row wants it and the next row starts with its own setting.
            ScopedEnvironment environment(variable,
                                          c.inEnvironment ? std::optional<std::string>("from-env.json") : std::nullopt);
            auto command = Make<BatchGenerateFileCommand>(line);
            EXPECT_EQ(FileNameOf(*command), c.expected) << variable;
        }
    }
}

// Every command's INI file takes each name an option has, the login's too.
TEST_F(ContextTest, AnIniFileTakesTheSecondNameOfAnOption)
{
    TempFolder folder;
    // The file says "work-directory" while the test asks for "work-dir": the value is stored under
    // one key whichever name was used. The name and meta-dsn entries go with it in the file
    // because the line gives neither.
    const std::string ini = folder.Write("modify.ini", "work-directory=/w\nname=C\nmeta-dsn=D\n");
    auto modify = Make<ConnectionModifyCommand>({L"modify", L"-c", Wide(ini)});
    ASSERT_TRUE(modify->Variables().count("work-dir"));
    EXPECT_EQ(modify->Variables()["work-dir"].as<std::wstring>(), L"/w");

    // The environment names it by either name too, and a name on the line
    // and the other in the file are one option given once each: the line
    // wins, as it does over a file.
    const std::string named = folder.Write("named.ini", "name=C\nmeta-dsn=D\n");
    // Set after the first command was made, so the check above saw the file alone. The variable
    // stays for the rest of the test, which means that the last check has all three sources at
    // once: /l on the line, /e here and /w in the file.
    ScopedEnvironment environment("KEL_API_WORK_DIRECTORY", "/e");
    EXPECT_EQ(
        Make<ConnectionModifyCommand>({L"modify", L"-c", Wide(named)})->Variables()["work-dir"].as<std::wstring>(),
        L"/e");
    EXPECT_EQ(Make<ConnectionModifyCommand>({L"modify", L"--work-dir", L"/l", L"-c", Wide(ini)})
                  ->Variables()["work-dir"]
                  .as<std::wstring>(),
              L"/l");
}

TEST_F(ContextTest, EnvironmentNamesAreLowerCasedAndValuesReadAsUtf8)
{
    // The file name holds a character outside ASCII, so the comparison below fails if its UTF-8
    // bytes are widened one by one instead of being decoded.
    ScopedEnvironment environment("KEL_API_FILE-NAME", "Zürich.json");
    auto command = Make<BatchGenerateFileCommand>({L"generate-file"});
    EXPECT_EQ(FileNameOf(*command), L"Z\u00fcrich.json");

    // Were the prefix matched without regard to case, this variable would name an option that does
    // not exist and Make would throw.
    ScopedEnvironment other("kel_api_nothing", "x");  // the prefix is matched with regard to case
    auto again = Make<BatchGenerateFileCommand>({L"generate-file", L"-f", L"a"});
    EXPECT_EQ(FileNameOf(*again), L"a");
}

TEST_F(ContextTest, UnderscoreAndHyphenSpellingsAreOneOption)
{
    // Lower-casing and reading "_" as "-" turn both variables into file-name, which makes them two
    // occurrences within one source. That is an error and not a matter of precedence, since
    // neither variable ranks above the other.
    ScopedEnvironment hyphen("KEL_API_FILE-NAME", "a.json");
    ScopedEnvironment underscore("KEL_API_File_Name", "b.json");
    EXPECT_THROW(Make<BatchGenerateFileCommand>({L"generate-file"}), po::multiple_occurrences);
    // The command line still wins over both.
    EXPECT_EQ(FileNameOf(*Make<BatchGenerateFileCommand>({L"generate-file", L"-f", L"c.json"})), L"c.json");
}

// The environment is checked as strictly as the line, so a misspelt variable stops a command whose
// own line is complete, and asking for help does not get round it.
TEST_F(ContextTest, UnknownPrefixedVariableFailsEveryParseEvenWithHelp)
{
    ScopedEnvironment environment("KEL_API_NO_SUCH_OPTION", "1");
    EXPECT_THROW(Make<BatchGenerateFileCommand>({L"generate-file", L"-f", L"a"}), po::unknown_option);
    EXPECT_THROW(Make<BatchGenerateFileCommand>({L"generate-file", L"--help"}), po::unknown_option);
}

// Help has to work on a line that lacks required options, here the metadata login. The last check
// parses the same command without --help and expects the missing option to be reported.
TEST_F(ContextTest, HelpNeedsNoRequiredOptionAndMakesNoOutput)
{
    auto command = Make<InteractiveConnectCommand>({L"connect", L"--help"});
    EXPECT_TRUE(command->HelpRequested());
    EXPECT_EQ(command->Run(false), RunResult::Handled);
    const std::string usage = Output();
    EXPECT_NE(usage.find("Interactive: Connect Arguments:"), std::string::npos);
    // The position is kept to check the order of the groups too: the login arguments must come
    // before the common ones.
    const auto login = usage.find("Metadata Repository Login Arguments:");
    ASSERT_NE(login, std::string::npos);
    EXPECT_LT(login, usage.find("Common Arguments:"));
    // The text in brackets is the default that the option library prints in the usage, so this
    // also pins the default architecture to 32.
    EXPECT_NE(usage.find("--meta-dsn-arch arg (=32)"), std::string::npos);

    EXPECT_THROW(Make<InteractiveConnectCommand>({L"connect"}), po::required_option);
}

TEST_F(ContextTest, LoginValuesAndArchitectureReachTheLoginArguments)
{
    auto defaults = Make<InteractiveConnectCommand>({L"connect", L"--meta-dsn", L"Sales"});
    EXPECT_EQ(defaults->Login().Dsn, L"Sales");
    // Architecture holds a code and not the number typed: the default of 32 arrives as 0, and 64
    // further down arrives as 1.
    EXPECT_EQ(defaults->Login().Architecture, 0);
    EXPECT_FALSE(defaults->Login().TdWallet);

    auto full = Make<InteractiveConnectCommand>({L"connect", L"--meta-dsn", L"Sales", L"--meta-dsn-arch", L"64",
                                                 L"--td-wallet", L"--meta-user-name", L"bob", L"--meta-database", L"Dw",
                                                 L"--meta-space", L"Ms"});
    EXPECT_EQ(full->Login().Architecture, 1);
    EXPECT_TRUE(full->Login().TdWallet);
    EXPECT_EQ(full->Login().UserName, L"bob");
    EXPECT_EQ(full->Login().Database, L"Dw");
    EXPECT_EQ(full->Login().MetaSpace, L"Ms");

    // The option takes a fixed set of values, so a near miss such as "x64" is refused and not
    // replaced by the default.
    EXPECT_THROW(Make<InteractiveConnectCommand>({L"connect", L"--meta-dsn", L"S", L"--meta-dsn-arch", L"x64"}),
                 po::invalid_option_value);
}

// Which options a line may hold depends on the mode of the context as well as on the command. The
// same -e true is therefore refused at first and taken once the mode is Batch, so the order of the
// steps in this test matters.
TEST_F(ContextTest, OptionsThatTheModeDoesNotDeclareAreUnknown)
{
    // exit-on-error belongs to batch and interactive lines only.
    EXPECT_THROW(Make<VersionCommand>({L"--version", L"-e", L"true"}), po::unknown_option);
    // Batch lines never take the login options (the batch connected already).
    m_context.SetMode(ExecutionMode::Batch);
    // The refused option is one that InteractiveConnectCommand accepts a few lines below in the
    // same mode; the difference lies in the command.
    EXPECT_THROW(Make<InteractiveCommand>({L"interactive", L"--meta-dsn", L"x"}), po::unknown_option);
    auto batchLine = Make<VersionCommand>({L"version", L"-e", L"true"});
    EXPECT_TRUE(batchLine->Variables().count("exit-on-error"));
    // ...except a command that always takes them.
    auto connect = Make<InteractiveConnectCommand>({L"connect", L"--meta-dsn", L"x"});
    EXPECT_EQ(connect->Login().Dsn, L"x");
}

TEST_F(ContextTest, BadValuesAndRepeatsAreTheOptionLibrarysErrors)
{
    EXPECT_THROW(Make<VersionCommand>({L"--version", L"-o", L"text"}), po::invalid_option_value);
    EXPECT_THROW(Make<VersionCommand>({L"--version", L"-l", L"loud"}), po::invalid_option_value);
    // Both values are valid by themselves; giving the option twice is what fails, and the later
    // value does not replace the earlier one.
    EXPECT_THROW(Make<VersionCommand>({L"--version", L"-l", L"1", L"-l", L"2"}), po::multiple_occurrences);
    EXPECT_THROW(Make<VersionCommand>({L"--version", L"stray"}), po::too_many_positional_options_error);
    EXPECT_THROW(Make<VersionCommand>({L"--version", L"--bogus"}), po::unknown_option);
}

// The messages are compared whole, so a change to their wording or to the form of the path breaks
// these checks.
TEST_F(ContextTest, ConfigFileErrorsNameThePathAsWritten)
{
    TempFolder folder;
    // Nothing is written under this name, so the path leads to no file.
    const std::string missing = folder.File("missing.ini");
    struct Case {
        std::string path;
        std::string text;
    };
    const std::vector<Case> cases{
        {missing, "The file " + missing + " does not exist"},
        {folder.Path().string(), "The object " + folder.Path().string() + " is not a file"},
    };
    // The catch takes just std::runtime_error; an exception of another kind leaves the loop and
    // fails the test.
    for (const auto& c : cases) {
        try {
            Make<VersionCommand>({L"--version", L"--config-file", Wide(c.path)});
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.text);
        }
    }
    // The library's refusal of what the file holds, with the file's name.
    const std::string unknown = folder.Write("unknown.ini", "short=1\nbogus=2\n");
    EXPECT_EQ(Orvalin::Testing::ErrorOf([&] {
                  Make<VersionCommand>({L"--version", L"-c", Wide(unknown)});
              }),
              "unrecognised option 'bogus' (the file \"" + unknown + "\")");
    // The option library puts the section's name and a dot before a key, so "short" under [main]
    // becomes "main.short", which no option is called. Entries have to stand outside sections.
    const std::string sectioned = folder.Write("sectioned.ini", "[main]\nshort=1\n");
    EXPECT_EQ(Orvalin::Testing::ErrorOf([&] {
                  Make<VersionCommand>({L"--version", L"-c", Wide(sectioned)});
              }),
              "unrecognised option 'main.short' (the file \"" + sectioned + "\")");
    // Both names stand for one option, so the pair is a repeat. That is reported even though the
    // file is missing as well.
    EXPECT_THROW(Make<VersionCommand>({L"--version", L"-c", Wide(missing), L"--config-file", Wide(missing)}),
                 po::multiple_occurrences);
}

TEST_F(ContextTest, ConfigFileWithByteOrderMarkAndCrLfAndJoinedForms)
{
    TempFolder folder;
    // The literal is split after the byte order mark because a hex escape takes in each hex digit
    // that follows: joined, the "f" of "file-name" would become part of "\xBF". A mark left in
    // place would spoil the first option's name, and a carriage return left in place would end up
    // in the file name.
    const std::string ini = folder.Write("bom.ini",
                                         "\xEF\xBB\xBF"
                                         "file-name=Gen\xC3\xA8ve.json\r\nlog-level=2\r\n");
    auto joined = Make<BatchGenerateFileCommand>({L"generate-file", Wide("--config-file=" + ini)});
    EXPECT_EQ(FileNameOf(*joined), L"Gen\u00e8ve.json");
    EXPECT_EQ(joined->Variables()["log-level"].as<std::uint64_t>(), 2u);

    // A config-file value from the environment is accepted but opens nothing.
    ScopedEnvironment environment("KEL_API_CONFIG-FILE", folder.File("absent.ini"));
    auto fromEnvironment = Make<BatchGenerateFileCommand>({L"generate-file", L"-f", L"x"});
    EXPECT_EQ(FileNameOf(*fromEnvironment), L"x");
}

// A value cut at a NUL would silently connect to another data source.
TEST_F(ContextTest, OptionValueHoldingNulIsRefusedFromEverySource)
{
    TempFolder folder;
    // The length is given because a plain literal would end at the NUL: 11 characters up to the
    // value, 5 for "Sales", the NUL, 4 for "Test" and the line feed make 22. The wide text below
    // needs its 10 for the same reason.
    const std::string ini = folder.Write("nul.ini", std::string("meta-dsn = Sales\0Test\n", 22));
    const std::string refused = "The value of the option \"meta-dsn\"";
    // The message names the file when the value came from one; for a value on the line there is no
    // place to add.
    const std::vector<std::pair<std::vector<std::wstring>, std::string>> lines{
        {{L"connect", L"-c", Wide(ini)}, refused + " in the file \"" + ini + "\" holds a NUL character"},
        {{L"connect", L"--meta-dsn", std::wstring(L"Sales\0Test", 10)}, refused + " holds a NUL character"},
    };
    for (const auto& [line, expected] : lines) {
        try {
            Make<InteractiveConnectCommand>(line);
            ADD_FAILURE() << "a value holding NUL was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), expected);
        }
    }
}

TEST_F(ContextTest, LineOutputModeOverridesTheRunsModeForThatCommandOnly)
{
    // Standing settings last beyond one command, so XML is what a command without -o must use.
    m_context.ApplySettings({OutputModeValue::Xml, {}, {}}, SettingsUse::Standing);
    // Flushes one message through the command's own output and returns what was written. Both
    // checks look for their header at position 0, so each needs the text of its own command at the
    // very start.
    const auto flushedBy = [this](Command& command) {
        auto batch = command.GetOutput().CreateBatch();
        batch->Information(L"hello");
        batch->Flush();
        return Output();
    };
    auto json = Make<VersionCommand>({L"--version", L"-o", L"json"});
    EXPECT_EQ(flushedBy(*json).find("Content-Type: application/json"), 0u);
    // Made after the JSON command to show that the -o of that line did not change the standing
    // mode.
    auto standing = Make<VersionCommand>({L"--version"});
    EXPECT_EQ(flushedBy(*standing).find("Content-Type: application/xml"), 0u);
}

namespace {

// The token that follows an option of this value type on a command line.
std::optional<std::string> ValueToken(OptionValueType type)
{
    switch (type) {
        case OptionValueType::Switch:
        case OptionValueType::FlagSwitch:
            return std::nullopt;
        case OptionValueType::Flag:
            return "true";
        case OptionValueType::Count:
            return "3";
        case OptionValueType::OutputMode:
            return "json";
        case OptionValueType::Architecture:
            return "64";
        case OptionValueType::Int32:
            return "-7";
        case OptionValueType::StartupMode:
            return "manual";
        case OptionValueType::LoginMode:
            return "SpecificUser";
        case OptionValueType::ApiMode:
            return "odbc";
        case OptionValueType::ProcedureType:
            return "teradata bteq";
        case OptionValueType::RoutineOwnerType:
            return "source-mapping";
        case OptionValueType::RoutineOperation:
            return "POST-LOAD";
        case OptionValueType::RoutineType:
            return "script";
        case OptionValueType::OptionsLocation:
            return "XML";
        case OptionValueType::LoadType:
            return "hostscript";
        // Free text accepts anything, so it shares the "x" after the switch.
        case OptionValueType::NarrowText:
        case OptionValueType::Text:
            break;
    }
    return "x";
}

// Every name of the record, long or short, reaches the option's one key.
template <OptionId Id>
void ExpectEveryNameParses()
{
    // A group with this one option keeps a name that two options share from going unnoticed or
    // from failing here for the other option's sake.
    OptionGroup group;
    group.Add<Id>("help text");
    const std::string names = Record(Id).Names;
    std::size_t start = 0;
    // Walks the comma-separated names. For "ab,c" the first round has end 2 and takes "ab"; the
    // next starts at 3, finds no comma, so end becomes the size 4 and "c" is taken. The start is
    // then 5, beyond the size, and the loop ends.
    while (start <= names.size()) {
        const std::size_t end = std::min(names.find(',', start), names.size());
        const std::string name = names.substr(start, end - start);
        // The parser skips the first word as the program's name, so "x" only fills that place. A
        // name of one letter takes one hyphen, a longer one takes two.
        std::vector<std::string> line{"x", (name.size() == 1 ? "-" : "--") + name};
        if (const auto token = ValueToken(Record(Id).Type)) {
            line.push_back(*token);
        }
        // These pointers lead into the strings of line, which must not change or grow until the
        // parse is done.
        std::vector<const char*> argv;
        for (const auto& word : line) {
            argv.push_back(word.c_str());
        }
        po::variables_map variables;
        po::store(po::parse_command_line(static_cast<int>(argv.size()), argv.data(), group.Description()), variables);
        // Looked up by the long name whichever name was parsed; a name that was stored under a key
        // of its own would give 0.
        EXPECT_EQ(variables.count(std::string(LongName(Id))), 1u) << names << " by " << line[1];
        start = end + 1;
    }
}

// The option is a template argument of Add, so a run-time loop could not supply it; the index
// sequence makes one call for each record at compile time.
template <std::size_t... Index>
void ExpectEveryRecordParses(std::index_sequence<Index...>)
{
    (ExpectEveryNameParses<static_cast<OptionId>(Index)>(), ...);
}

}  // namespace

TEST(OptionTable, EveryNameOfEveryOptionIsUnderstood)
{
    // Casting 0 up to the number of records less one to OptionId relies on the enumerators being
    // numbered from 0 without gaps, one for each record. A new option is then covered without a
    // change here.
    ExpectEveryRecordParses(std::make_index_sequence<std::size(OptionRecords)>());
    EXPECT_EQ(LongName(OptionId::ConnectionName), "connection-name");
    EXPECT_EQ(ShortName(OptionId::ConfigFile), "c");
    // An option without a short name gives an empty text and no error.
    EXPECT_EQ(ShortName(OptionId::ConnectionName), "");
}

TEST(OptionTable, NoLongNameHoldsAnUnderscore)
{
    // The environment reads "_" as "-"; an option named with "_" could not
    // be given there.
    for (const OptionRecord& record : OptionRecords) {
        EXPECT_EQ(std::string(record.Names).find('_'), std::string::npos) << record.Names;
    }
}

TEST(OptionTable, AnOptionWithoutItsOwnHelpTextNeedsOneWhereItIsUsed)
{
    OptionGroup group("Caption");
    // The refusal comes when the option is added and not when the usage is printed. The same group
    // takes the option right afterwards, so the failed call leaves nothing behind that gets in the
    // way.
    EXPECT_THROW(group.Add<OptionId::Force>(), std::logic_error);
    group.Add<OptionId::Force>("Overwrite the destination file if it already exists");
    std::ostringstream usage;
    usage << group.Description();
    EXPECT_NE(usage.str().find("--force"), std::string::npos);
    EXPECT_NE(usage.str().find("Overwrite the destination file"), std::string::npos);
}
