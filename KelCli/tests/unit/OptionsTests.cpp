#include <gtest/gtest.h>

#include <boost/program_options/errors.hpp>

#include "CommonLib/TextConversion.h"
#include "KelCli/Batch/BatchCommands.h"
#include "KelCli/Commands/HelpCommand.h"
#include "KelCli/Interactive/InteractiveCommands.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

using namespace Orvalin::KelCli;
using KelFrameworkTest::ContextTest;
using KelFrameworkTest::ScopedEnvironment;
using KelFrameworkTest::TempFolder;
namespace po = boost::program_options;

namespace {

std::wstring Wide(const std::string& text)
{
    return Orvalin::Utf8ToUtf16(text);
}

std::wstring FileNameOf(const Command& command)
{
    return command.Variables()["file-name"].as<std::wstring>();
}

}  // namespace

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
    for (const auto& c : cases) {
        std::vector<std::wstring> line{L"generate-file"};
        if (c.onLine) {
            line.insert(line.end(), {L"--file-name", L"from-line.json"});
        }
        if (c.inIni) {
            line.insert(line.end(), {L"-c", Wide(ini)});
        }
        ScopedEnvironment environment("KEL_API_FILE-NAME",
                                      c.inEnvironment ? std::optional<std::string>("from-env.json") : std::nullopt);
        BatchGenerateFileCommand command(line, m_context);
        EXPECT_EQ(FileNameOf(command), c.expected);
    }
}

TEST_F(ContextTest, EnvironmentNamesAreLowerCasedAndValuesReadAsUtf8)
{
    ScopedEnvironment environment("KEL_API_FILE-NAME", "Zürich.json");
    BatchGenerateFileCommand command({L"generate-file"}, m_context);
    EXPECT_EQ(FileNameOf(command), L"Z\u00fcrich.json");

    ScopedEnvironment other("kel_api_nothing", "x");  // the prefix is matched with regard to case
    BatchGenerateFileCommand again({L"generate-file", L"-f", L"a"}, m_context);
    EXPECT_EQ(FileNameOf(again), L"a");
}

TEST_F(ContextTest, UnknownPrefixedVariableFailsEveryParseEvenWithHelp)
{
    ScopedEnvironment environment("KEL_API_NO_SUCH_OPTION", "1");
    EXPECT_THROW(BatchGenerateFileCommand({L"generate-file", L"-f", L"a"}, m_context), po::unknown_option);
    EXPECT_THROW(BatchGenerateFileCommand({L"generate-file", L"--help"}, m_context), po::unknown_option);
}

TEST_F(ContextTest, HelpNeedsNoRequiredOptionAndMakesNoOutput)
{
    InteractiveConnectCommand command({L"connect", L"--help"}, m_context);
    EXPECT_TRUE(command.HelpRequested());
    EXPECT_EQ(command.Run(false), RunResult::Handled);
    const std::string usage = Output();
    EXPECT_NE(usage.find("Interactive: Connect Arguments:"), std::string::npos);
    const auto login = usage.find("Metadata Repository Login Arguments:");
    ASSERT_NE(login, std::string::npos);
    EXPECT_LT(login, usage.find("Common Arguments:"));
    EXPECT_NE(usage.find("--meta-dsn-arch arg (=32)"), std::string::npos);

    EXPECT_THROW(InteractiveConnectCommand({L"connect"}, m_context), po::required_option);
}

TEST_F(ContextTest, LoginValuesAndArchitectureReachTheLoginArguments)
{
    InteractiveConnectCommand defaults({L"connect", L"--meta-dsn", L"Sales"}, m_context);
    EXPECT_EQ(defaults.Login().Dsn, L"Sales");
    EXPECT_EQ(defaults.Login().Architecture, 0);
    EXPECT_FALSE(defaults.Login().TdWallet);

    InteractiveConnectCommand full({L"connect", L"--meta-dsn", L"Sales", L"--meta-dsn-arch", L"64", L"--td-wallet",
                                    L"--meta-user-name", L"bob", L"--meta-database", L"Dw", L"--meta-space", L"Ms"},
                                   m_context);
    EXPECT_EQ(full.Login().Architecture, 1);
    EXPECT_TRUE(full.Login().TdWallet);
    EXPECT_EQ(full.Login().UserName, L"bob");
    EXPECT_EQ(full.Login().Database, L"Dw");
    EXPECT_EQ(full.Login().MetaSpace, L"Ms");

    EXPECT_THROW(InteractiveConnectCommand({L"connect", L"--meta-dsn", L"S", L"--meta-dsn-arch", L"x64"}, m_context),
                 po::invalid_option_value);
}

TEST_F(ContextTest, OptionsThatTheModeDoesNotDeclareAreUnknown)
{
    // exit-on-error belongs to batch and interactive lines only.
    EXPECT_THROW(VersionCommand({L"--version", L"-e", L"true"}, m_context), po::unknown_option);
    // Batch lines never take the login options (the batch connected already).
    m_context.SetMode(ExecutionMode::Batch);
    EXPECT_THROW(InteractiveCommand({L"interactive", L"--meta-dsn", L"x"}, m_context), po::unknown_option);
    VersionCommand batchLine({L"version", L"-e", L"true"}, m_context);
    EXPECT_TRUE(batchLine.Variables().count("exit-on-error"));
    // ...except a command that always takes them.
    InteractiveConnectCommand connect({L"connect", L"--meta-dsn", L"x"}, m_context);
    EXPECT_EQ(connect.Login().Dsn, L"x");
}

TEST_F(ContextTest, BadValuesAndRepeatsAreTheOptionLibrarysErrors)
{
    EXPECT_THROW(VersionCommand({L"--version", L"-o", L"text"}, m_context), po::invalid_option_value);
    EXPECT_THROW(VersionCommand({L"--version", L"-l", L"loud"}, m_context), po::invalid_option_value);
    EXPECT_THROW(VersionCommand({L"--version", L"-l", L"1", L"-l", L"2"}, m_context), po::multiple_occurrences);
    EXPECT_THROW(VersionCommand({L"--version", L"stray"}, m_context), po::too_many_positional_options_error);
    EXPECT_THROW(VersionCommand({L"--version", L"--bogus"}, m_context), po::unknown_option);
}

TEST_F(ContextTest, ConfigFileErrorsNameThePathAsWritten)
{
    TempFolder folder;
    const std::string missing = folder.File("missing.ini");
    struct Case {
        std::string path;
        std::string text;
    };
    const std::vector<Case> cases{
        {missing, "The file " + missing + " does not exist"},
        {folder.Path().string(), "The object " + folder.Path().string() + " is not a file"},
    };
    for (const auto& c : cases) {
        try {
            VersionCommand({L"--version", L"--config-file", Wide(c.path)}, m_context);
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.text);
        }
    }
    const std::string unknown = folder.Write("unknown.ini", "short=1\nbogus=2\n");
    EXPECT_THROW(VersionCommand({L"--version", L"-c", Wide(unknown)}, m_context), po::unknown_option);
    const std::string sectioned = folder.Write("sectioned.ini", "[main]\nshort=1\n");
    EXPECT_THROW(VersionCommand({L"--version", L"-c", Wide(sectioned)}, m_context), po::unknown_option);
    EXPECT_THROW(VersionCommand({L"--version", L"-c", Wide(missing), L"--config-file", Wide(missing)}, m_context),
                 po::multiple_occurrences);
}

TEST_F(ContextTest, ConfigFileWithByteOrderMarkAndCrLfAndJoinedForms)
{
    TempFolder folder;
    const std::string ini = folder.Write("bom.ini",
                                         "\xEF\xBB\xBF"
                                         "file-name=Gen\xC3\xA8ve.json\r\nlog-level=2\r\n");
    BatchGenerateFileCommand joined({L"generate-file", Wide("--config-file=" + ini)}, m_context);
    EXPECT_EQ(FileNameOf(joined), L"Gen\u00e8ve.json");
    EXPECT_EQ(joined.Variables()["log-level"].as<std::uint64_t>(), 2u);

    // A config-file value from the environment is accepted but opens nothing.
    ScopedEnvironment environment("KEL_API_CONFIG-FILE", folder.File("absent.ini"));
    BatchGenerateFileCommand fromEnvironment({L"generate-file", L"-f", L"x"}, m_context);
    EXPECT_EQ(FileNameOf(fromEnvironment), L"x");
}

TEST_F(ContextTest, LineOutputModeOverridesTheRunsModeForThatCommandOnly)
{
    m_context.SetStandingOutputMode(OutputModeValue::Xml);
    const auto flushedBy = [this](Command& command) {
        auto batch = command.GetOutput().CreateBatch();
        batch->Information(L"hello");
        batch->Flush();
        return Output();
    };
    VersionCommand json({L"--version", L"-o", L"json"}, m_context);
    EXPECT_EQ(flushedBy(json).find("Content-Type: application/json"), 0u);
    VersionCommand standing({L"--version"}, m_context);
    EXPECT_EQ(flushedBy(standing).find("Content-Type: application/xml"), 0u);
}
