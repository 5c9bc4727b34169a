#include <gtest/gtest.h>

#include <boost/program_options.hpp>

#include "KelCli/Commands/Help/HelpCommand.h"
#include "KelCli/Commands/SecurityTexts.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

using namespace Orvalin::KelCli;
using KelFrameworkTest::ContextTest;

TEST(CommandsSecurityTexts, EncryptionTypesBothWays)
{
    EXPECT_EQ(EncryptionTypeToString(0), L"Unencrypted");
    EXPECT_EQ(EncryptionTypeToString(1), L"Encrypted");
    EXPECT_EQ(EncryptionTypeToString(2), std::nullopt);
    EXPECT_EQ(EncryptionTypeToString(-1), std::nullopt);
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases{
        {"Encrypted", 1},
        {"eNcRyPtEd", 1},
        {"UNENCRYPTED", 0},
        {" Encrypted", std::nullopt},
        {"Encrypted ", std::nullopt},
        {"", std::nullopt},
        {"crypted", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ParseEncryptionType(text), expected) << "[" << text << "]";
    }
}

TEST(CommandsSecurityTexts, EncryptionTypeIsAnOptionValue)
{
    namespace po = boost::program_options;
    EncryptionTypeValue value;
    po::options_description options;
    options.add_options()("encryption-type", po::value<EncryptionTypeValue>(&value));
    po::variables_map variables;
    const char* good[] = {"x", "--encryption-type", "ENCRYPTED"};
    po::store(po::parse_command_line(3, good, options), variables);
    po::notify(variables);
    EXPECT_EQ(value.value, 1);
    po::variables_map other;
    const char* bad[] = {"x", "--encryption-type", "scrambled"};
    EXPECT_THROW(po::store(po::parse_command_line(3, bad, options), other), po::invalid_option_value);
}

TEST_F(ContextTest, HelpListsDependOnTheExecutionMode)
{
    struct Case {
        ExecutionMode mode;
        std::size_t rows;
        bool usageLine;
        const wchar_t* lastParagraph;
    };
    const std::vector<Case> cases{
        {ExecutionMode::SingleCommand, 21, true, L"'KelCli deployment --help'"},
        {ExecutionMode::Batch, 21, true, L"'KelCli deployment --help'"},
        {ExecutionMode::Interactive, 30, false, L"'deployment --help'"},
    };
    for (const auto& c : cases) {
        m_context.SetMode(c.mode);
        const auto help =
            Make<HelpCommand>({c.mode == ExecutionMode::SingleCommand ? L"--help" : L"help", L"--version"});
        const std::wstring text = help->HelpText();
        std::size_t rows = 0;
        for (auto at = text.find(L"\n    "); at != std::wstring::npos; at = text.find(L"\n    ", at + 1)) {
            ++rows;
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(text.rfind(L"Usage: KelCli [--help] [--version] <command> [<args>]\n\n", 0) == 0, c.usageLine);
        EXPECT_NE(text.find(c.lastParagraph), std::wstring::npos);
        EXPECT_EQ(text.find(L"    interactive ") != std::wstring::npos, c.mode != ExecutionMode::Interactive);
    }
}

TEST_F(ContextTest, VersionShortFormKeepsTwoParts)
{
    m_context.Run({L"--version", L"--short"});
    const std::string text = Output();
    EXPECT_NE(text.find("\t\tField \"File Version\" -> ["), std::string::npos);
    const auto at = text.find("\"File Version\" -> [") + 19;
    const std::string version = text.substr(at, text.find(']', at) - at);
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 1) << version;
    EXPECT_NE(text.find("Completed successfully.\nShowing the version succeeded\n"), std::string::npos);

    m_context.Run({L"--version", L"--help"});
    const std::string usage = Output();
    EXPECT_EQ(usage.find("\nVersion:\n  -h [ --help ]"), 0u) << usage;
    EXPECT_EQ(usage.find("Versions"), std::string::npos);
}
