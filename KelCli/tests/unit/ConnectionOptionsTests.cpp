// The add and modify options of a connection: which texts each value type
// accepts and refuses, and which options reach the values record as given.
#include <gtest/gtest.h>

#include <boost/program_options.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/Connection/ConnectionArguments.h"
#include "KelCli/Commands/Connection/ConnectionCommands.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"
#include "KelCli/Commands/Connection/ConnectionValueTypes.h"
#include "KelCli/Framework/Options.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {
namespace {

struct Parsed {
    ConnectionArguments arguments;
    po::variables_map variables;
};

// Parses as the command does: store the UTF-8 tokens as UTF-8, then notify
// into the arguments.
void Parse(Parsed& parsed, std::vector<std::string> arguments)
{
    const po::options_description description = BuildConnectionOptionDescription(parsed.arguments, "Add");
    arguments.insert(arguments.begin(), {"--name", "C"});
    po::store(po::command_line_parser(arguments).options(description).run(), parsed.variables, true);
    po::notify(parsed.variables);
}

TEST(ConnectionOptions, ValueTypesAcceptTheirWordsAndRefuseOthers)
{
    using Read = std::function<std::int64_t(const ConnectionArguments&)>;
    const Read conType = [](const ConnectionArguments& a) { return static_cast<std::int64_t>(a.ConType.value); };
    const Read dbType = [](const ConnectionArguments& a) { return static_cast<std::int64_t>(a.DbType.value); };
    const Read shell = [](const ConnectionArguments& a) { return static_cast<std::int64_t>(a.ShellType.value); };
    const Read user = [](const ConnectionArguments& a) { return static_cast<std::int64_t>(a.DefOdbcUser.value); };
    const Read arch = [](const ConnectionArguments& a) { return static_cast<std::int64_t>(a.OdbcSourceArch.value); };
    const Read port = [](const ConnectionArguments& a) { return static_cast<std::int64_t>(a.LoadPortStart); };
    const Read mode = [](const ConnectionArguments& a) { return static_cast<std::int64_t>(a.ExtPwdSecMode.value); };
    struct Case {
        std::string option;
        std::string token;
        Read read;
        std::optional<std::int64_t> expected;  // none: refused
    };
    const Case cases[] = {
        {"con-type", "database", conType, 1},
        {"con-type", "ODBC", conType, 2},
        {"con-type", "windows", conType, 4},
        {"con-type", "UNIX/Linux", conType, 3},
        {"con-type", "unix", conType, std::nullopt},
        {"con-type", "hadoop", conType, std::nullopt},
        {"con-type", "msas", conType, std::nullopt},
        // Tokens are UTF-8 and reach the value's own check as they are.
        {"con-type", "Hadoop\u00ae", conType, 7},
        {"con-type", "H\u00e4ndel", conType, std::nullopt},
        {"db-type", "SQL Server", dbType, 2},
        {"db-type", "(local)", dbType, 0},
        {"db-type", "None", dbType, -1},
        {"db-type", "teradata", dbType, 4},
        // The words the option's help lists.
        {"db-type", "sqlserver", dbType, 2},
        {"db-type", "local", dbType, 0},
        {"db-type", "msasmultidim", dbType, 9},
        {"db-type", "MSASTabular", dbType, 12},
        {"db-type", "other", dbType, 1},
        {"db-type", "netezza", dbType, 6},
        {"db-type", "greenplum", dbType, 7},
        {"db-type", "hive", dbType, 8},
        {"db-type", "pdw", dbType, 11},
        {"db-type", "custom", dbType, 13},
        {"db-type", "db2", dbType, 3},
        {"db-type", "oracle", dbType, 5},
        {"db-type", "sql-server", dbType, std::nullopt},
        {"db-type", "\u00e4", dbType, std::nullopt},
        {"shell-type", "SSH", shell, 0},
        {"shell-type", "telnet", shell, 1},
        {"shell-type", "rsh", shell, std::nullopt},
        {"def-odbc-user", "tdwallet", user, 2},
        {"def-odbc-user", "NOTSET", user, 0},
        {"def-odbc-user", "Extract", user, 1},
        {"def-odbc-user", "Encrypted", user, std::nullopt},
        {"odbc-source-arch", "64", arch, 1},
        {"odbc-source-arch", "32", arch, 0},
        {"odbc-source-arch", "x64", arch, std::nullopt},
        {"load-port-start", "2000", port, 2000},
        {"load-port-start", "-1", port, -1},
        {"load-port-start", "abc", port, std::nullopt},
        {"load-port-start", "4294967296", port, std::nullopt},
        {"ext-pwd-sec-mode", "ENCRYPTED", mode, 1},
        {"ext-pwd-sec-mode", "unencrypted", mode, 0},
        {"ext-pwd-sec-mode", "yes", mode, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.token);
        Parsed parsed;
        if (c.expected) {
            Parse(parsed, {"--" + c.option, c.token});
            EXPECT_EQ(c.read(parsed.arguments), *c.expected);
        } else {
            try {
                Parse(parsed, {"--" + c.option, c.token});
                ADD_FAILURE() << "accepted";
            } catch (const po::validation_error& e) {
                // The library's text names the option and the token.
                EXPECT_NE(std::string(e.what()).find(c.token), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.option), std::string::npos) << e.what();
            }
        }
    }
}

TEST(ConnectionOptions, OccurrencesNamesAndRequiredName)
{
    struct Case {
        std::vector<std::string> arguments;
        bool withName;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {{"--def-load-type", "a", "--default-load-type", "b"}, true, "more than once"},
        {{"--con-type", "odbc", "--con-type", "odbc"}, true, "more than once"},
        {{"--notes", "a", "--notes", "b"}, true, "more than once"},
        {{"--work-directory", "/tmp"}, true, ""},
        {{"--con-type"}, true, "required"},
        {{"--meta-repo"}, false, "required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ConnectionArguments arguments;
        const po::options_description description = BuildConnectionOptionDescription(arguments, "Modify");
        std::vector<std::string> line = c.arguments;
        if (c.withName) {
            line.insert(line.begin(), {"--name", "C"});
        }
        std::string error;
        try {
            po::variables_map variables;
            po::store(po::command_line_parser(line).options(description).run(), variables);
            po::notify(variables);
        } catch (const po::error& e) {
            error = e.what();
        }
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(ConnectionOptions, UsageShowsSixGroupsInOrder)
{
    ConnectionArguments arguments;
    std::ostringstream usage;
    usage << BuildConnectionOptionDescription(arguments, "Modify");
    const std::string text = usage.str();
    std::size_t at = 0;
    for (const char* part :
         {"Connection: Modify Arguments:", "General Arguments:", "--help", "--name arg", "--work-dir arg",
          "--doc-16 arg", "Documentation field 16",
          "Telnet Arguments:", "Attributes Arguments:", "--default-load-type arg",
          "Connect String Arguments:", "Authentication Arguments:", "Versioning Arguments:", "--disable-versioning"}) {
        const std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << text;
        at = found;
    }
}

// The log hides the values of the connection's secrets before any command
// is made, from the list the shared options keep of them: every secret the
// commands declare is on it.
TEST(ConnectionOptions, EverySecretIsKnownToTheLog)
{
    ConnectionArguments arguments;
    const po::options_description description = BuildConnectionOptionDescription(arguments, "Add");
    std::vector<std::string> secrets;
    for (const auto& option : description.options()) {
        const std::string& name = option->long_name();
        if (name.ends_with("-pwd") || name.ends_with("wallet-string"))
            secrets.push_back(name);
    }
    EXPECT_EQ(secrets,
              std::vector<std::string>(std::begin(ConnectionSecretOptionNames), std::end(ConnectionSecretOptionNames)));
}

TEST(ConnectionOptions, DefaultTemplateValueTypes)
{
    ObjectTypeValue objectType;
    ObjectSubTypeValue subType;
    OperationTypeValue operation;
    po::options_description description;
    description.add_options()("obj-type", po::value(&objectType))("obj-sub-type", po::value(&subType))(
        "op-type", po::value(&operation));
    const auto parse = [&description](const std::string& option, const std::string& token) {
        po::variables_map variables;
        po::store(po::command_line_parser(std::vector<std::string>{"--" + option, token}).options(description).run(),
                  variables);
        po::notify(variables);
    };
    struct Case {
        std::string option;
        std::string token;
        std::function<std::int64_t()> read;
        std::optional<std::int64_t> expected;
    };
    const auto objectValue = [&objectType] { return static_cast<std::int64_t>(objectType.value); };
    const auto subValue = [&subType] { return static_cast<std::int64_t>(subType.value); };
    const auto opValue = [&operation] { return static_cast<std::int64_t>(operation.value); };
    const Case cases[] = {
        {"obj-type", "project", objectValue, 14},          {"obj-type", "Group", objectValue, 14},
        {"obj-type", "Connect", objectValue, 11},          {"obj-type", "Dimension", objectValue, std::nullopt},
        {"obj-sub-type", "Detail", subValue, 8},           {"obj-sub-type", "WorkView", subValue, 45},
        {"obj-sub-type", "Works", subValue, std::nullopt}, {"op-type", "DefaultLoadScriptTemplate", opValue, 0x20034},
        {"op-type", "TableAlterDDL", opValue, 0x10039},    {"op-type", "Default", opValue, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.token);
        if (c.expected) {
            parse(c.option, c.token);
            EXPECT_EQ(c.read(), *c.expected);
        } else {
            try {
                parse(c.option, c.token);
                ADD_FAILURE() << "accepted";
            } catch (const po::validation_error& e) {
                // The parser's own text stays inside.
                EXPECT_EQ(std::string(e.what()).find("Invalid"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.token), std::string::npos) << e.what();
            }
        }
    }
}

TEST(ConnectionOptions, ValuesRecordHoldsWhatWasGiven)
{
    Parsed parsed;
    Parse(parsed, {"--def-load-type", "Script", "--def-load-script-tem", "T", "--create-indexes", "--doc-16", "d"});
    const ConnectionOptionValues values = MakeConnectionOptionValues(parsed.arguments, parsed.variables);
    EXPECT_EQ(values.Name, L"C");
    EXPECT_EQ(values.DefaultLoadType, L"Script");
    EXPECT_EQ(values.DefaultLoadScriptTemplate, L"T");
    EXPECT_EQ(values.Doc[15], L"d");
    EXPECT_FALSE(values.Doc[0]);
    // The argument storage holds Database; the record says "not given".
    EXPECT_FALSE(values.ConType);
    EXPECT_FALSE(values.Method);
    // Switches are always present, false unless given; only given ones are named.
    EXPECT_EQ(values.MetaRepo, false);
    EXPECT_EQ(values.CreateIndexes, true);
    EXPECT_FALSE(values.Named.MetaRepo);
    EXPECT_TRUE(values.Named.CreateIndexes);
    for (const auto& mode : values.SecModes) {
        EXPECT_FALSE(mode);
    }

    Parsed other;
    Parse(other, {"--default-load-type", "Odbc", "--con-type", "odbc", "--ext-pwd-sec-mode", "Encrypted"});
    const ConnectionOptionValues second = MakeConnectionOptionValues(other.arguments, other.variables);
    EXPECT_EQ(second.DefaultLoadType, L"Odbc");
    EXPECT_EQ(second.ConType, ConnectionType::Odbc);
    EXPECT_EQ(second.SecModes[static_cast<std::size_t>(Credential::ExtractPassword)], 1);
}

}  // namespace
}  // namespace Orvalin::KelCli

namespace KelConnectionCommandTest {

using KelFrameworkTest::ContextTest;
using namespace Orvalin::KelCli;

// Each verb builds its options without a second declaration of a shared
// option (the option library would find "--help" or "--work-dir" ambiguous),
// and an option shared with other commands cannot be declared locally.
TEST_F(ContextTest, ConnectionVerbsDeclareEachOptionOnce)
{
    auto add = Make<ConnectionAddCommand>({L"add", L"--help"});
    EXPECT_EQ(add->Run(false), RunResult::Handled);
    const std::string usage = Output();
    EXPECT_NE(usage.find("Connection: Add Arguments:"), std::string::npos) << usage;
    EXPECT_NE(usage.find("Versioning Arguments:"), std::string::npos);
    EXPECT_EQ(usage.find("-n [ --name ]"), std::string::npos) << "add's name has no short name";

    auto modify = Make<ConnectionModifyCommand>(
        {L"modify", L"--name", L"C", L"--work-directory", L"/w", L"--meta-dsn", L"D", L"--disable-versioning"});
    EXPECT_TRUE(modify->Variables().count("work-dir"));

    for (const auto& line : std::vector<std::vector<std::wstring>>{
             {L"delete", L"-n", L"C", L"-f", L"--meta-dsn", L"D"},
             {L"rename", L"--old-name", L"a", L"--new-name", L"b", L"--meta-dsn", L"D"},
             {L"show", L"-n", L"C", L"--meta-dsn", L"D"},
             {L"set-default-template", L"--con-name", L"C", L"--obj-type", L"Dim", L"--op-type", L"UpdateRoutine",
              L"--tem-name", L"T", L"--meta-dsn", L"D"},
             {L"clear-default-template", L"--connection-name", L"C", L"--obj-type", L"Dim", L"--obj-sub-type",
              L"Detail", L"--op-type", L"UpdateRoutine", L"--meta-dsn", L"D"},
         }) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(line[0]));
        if (line[0] == L"delete") {
            EXPECT_TRUE(Make<ConnectionDeleteCommand>(line)->Has(OptionId::ForceF));
        } else if (line[0] == L"rename") {
            EXPECT_FALSE(Make<ConnectionRenameCommand>(line)->Has(OptionId::ForceF));
        } else if (line[0] == L"show") {
            EXPECT_NO_THROW(Make<ConnectionShowCommand>(line));
        } else if (line[0] == L"set-default-template") {
            EXPECT_NO_THROW(Make<ConnectionSetDefaultTemplateCommand>(line));
        } else {
            EXPECT_NO_THROW(Make<ConnectionClearDefaultTemplateCommand>(line));
        }
    }
    EXPECT_THROW(
        Make<ConnectionSetDefaultTemplateCommand>({L"set-default-template", L"--con-name", L"C", L"--obj-type", L"Dim",
                                                   L"--op-type", L"UpdateRoutine", L"--meta-dsn", L"D"}),
        po::required_option);

    OptionGroup group;
    EXPECT_THROW(group.AddLocal("work-dir", po::value<std::string>(), "again"), std::logic_error);
    EXPECT_NO_THROW(group.AddLocal("ssh-command", po::value<std::string>(), "once"));
}

}  // namespace KelConnectionCommandTest
