#include "KelCli/Framework/Command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

extern char** environ;

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

// Removes the first token equal to the name and the token after it.
void RemoveOptionWithValue(std::vector<std::wstring>& arguments, const wchar_t* name)
{
    const auto found = std::find_if(arguments.begin(), arguments.end(),
                                    [name](const std::wstring& a) { return EqualsIgnoreAsciiCase(a, name); });
    if (found == arguments.end()) {
        return;
    }
    const auto last = (std::next(found) == arguments.end()) ? std::next(found) : std::next(found, 2);
    arguments.erase(found, last);
}

// Every variable whose name begins with the prefix gives the option named by
// the rest of its name, lower-cased. A name that is no option of the command
// is the library's unknown-option error, like an unknown option anywhere else.
po::parsed_options ParseEnvironment(const po::options_description& description)
{
    po::parsed_options result(&description);
    const std::string prefix = EnvironmentVariablePrefix;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        if (variable.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const auto equals = variable.find('=');
        std::string name =
            variable.substr(prefix.size(), equals == std::string::npos ? std::string::npos : equals - prefix.size());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
        if (name.empty()) {
            continue;
        }
        if (description.find_nothrow(name, false) == nullptr) {
            throw po::unknown_option(name);
        }
        po::option option;
        option.string_key = name;
        option.value.push_back(equals == std::string::npos ? std::string() : variable.substr(equals + 1));
        option.original_tokens.push_back(variable.substr(0, equals));
        result.options.push_back(std::move(option));
    }
    return result;
}

std::string ReadConfigFile(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path filePath = fs::u8path(path);
    std::error_code error;
    const fs::file_status status = fs::status(filePath, error);
    if (status.type() == fs::file_type::not_found) {
        throw std::runtime_error("The file " + path + " does not exist");
    }
    if (error) {
        throw fs::filesystem_error("status", filePath, error);
    }
    if (!fs::is_regular_file(status)) {
        throw std::runtime_error("The object " + path + " is not a file");
    }
    std::ifstream stream(filePath, std::ios::in | std::ios::binary);
    if (!stream) {
        throw std::runtime_error("Unable to open the file " + path + " for reading");
    }
    std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) {
        throw std::runtime_error("Unable to open the file " + path + " for reading");
    }
    // Files saved by editors that mark UTF-8 or end lines with CR LF read the same.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        content.erase(0, 3);
    }
    content.erase(std::remove(content.begin(), content.end(), '\r'), content.end());
    return content;
}

}  // namespace

Command::Command(ExecutionContext& context, LoginNeed loginNeed, std::wstring className)
    : m_context(context),
      m_className(std::move(className)),
      m_loginNeed(loginNeed),
      m_visibleOptions(UsageLineLength, UsageMinDescriptionWidth),
      m_commonArguments("Common Arguments", UsageLineLength, UsageMinDescriptionWidth),
      m_loginOptions("Metadata Repository Login Arguments", UsageLineLength, UsageMinDescriptionWidth)
{
    auto common = m_commonArguments.add_options();
    common("config-file,c", po::value<std::string>(&m_configFile),
           "A configuration file that contains program options (format is INI file)");
    common("output-mode,o", po::value<OutputModeValue>(&m_outputMode), "Either human, json or xml.");
    common("log-level,l", po::value<std::uint64_t>(&m_logLevel),
           "Log level, 0-5 inclusive. 0=only fatal errors, 5=all logging messages");
    if (m_context.Mode() != ExecutionMode::SingleCommand) {
        common("exit-on-error,e", po::value<bool>(&m_exitOnError),
               "Whether or not to exit the application when an error occurs");
    }

    if (m_loginNeed != LoginNeed::None) {
        auto* dsn = po::wvalue<std::wstring>(&m_login.Dsn);
        if (m_loginNeed == LoginNeed::Required) {
            dsn->required();
        }
        m_loginOptions.add_options()("meta-dsn", dsn, "ODBC DSN of the metadata repository")(
            "meta-dsn-arch",
            po::value<ArchitectureValue>(&m_dsnArchitecture)
                ->default_value(ArchitectureValue{Architecture::Bits32}, "32"),
            "The architecture of the ODBC DSN. Valid values are 32 and 64. Defaults to 32 if not specified.")(
            "meta-user-name", po::wvalue<std::wstring>(&m_login.UserName), "Username for the ODBC DSN")(
            "meta-password", po::wvalue<std::wstring>(&m_login.Password), "Password for the ODBC DSN")(
            "meta-database", po::wvalue<std::wstring>(&m_login.Database), "Database used by the ODBC DSN")(
            "td-wallet", "The supplied password will be treated as a TDWallet string")(
            "dimension-space", po::wvalue<std::wstring>(&m_login.DimensionSpace),
            "A named area of the RDBMS to store DSS tables (Oracle, SQL Server and DB2).")(
            "index-space", po::wvalue<std::wstring>(&m_login.IndexSpace),
            "A named area of the RDBMS to store the metadata (DB2 only).")(
            "meta-space", po::wvalue<std::wstring>(&m_login.MetaSpace),
            "A named area of the RDBMS to store the metadata.")(
            "meta-index-space", po::wvalue<std::wstring>(&m_login.MetaIndexSpace),
            "A named area of the RDBMS to store the metadata indexes and constraints (Oracle and SQL Server).");
    }
}

Command::~Command() = default;

RunResult Command::Run(bool /*exitOnError*/)
{
    if (HelpRequested()) {
        ShowUsage();
        return RunResult::Handled;
    }
    KEL_LOG(trace) << "Run wasn't handled; returning NotHandled and relying on another object to execute.";
    return RunResult::NotHandled;
}

IOutput& Command::GetOutput()
{
    if (!m_output) {
        m_output = CreateOutputForMode(m_context.StandingOutputMode().value_or(OutputModeValue::Human),
                                       m_context.OutputQueue());
    }
    return *m_output;
}

std::unique_ptr<TimedProgressSequence> Command::CreateProgress()
{
    return TimedProgressSequence::Create(GetOutput(), m_className);
}

void Command::SetOutputMode(OutputModeValue mode)
{
    KEL_LOG(info) << "Recreating the output object as " << OutputModeToText(mode).value_or("") << " output.";
    m_output = CreateOutputForMode(mode, m_context.OutputQueue());
}

void Command::ParseCommandLine(const std::vector<std::wstring>& commandLine, const po::options_description* options,
                               const po::options_description* visibleOptions,
                               const po::positional_options_description* positional, bool addCommonArguments)
{
    KEL_LOG(trace) << "Command::ParseCommandLine() was passed this command line " << JoinArgumentsForLog(commandLine);

    po::options_description full(UsageLineLength, UsageMinDescriptionWidth);
    if (options) {
        full.add(*options);
    }
    if (visibleOptions) {
        m_visibleOptions.add(*visibleOptions);
    } else if (options) {
        m_visibleOptions.add(*options);
    }

    const ExecutionMode mode = m_context.Mode();
    const bool takesLogin =
        m_loginNeed != LoginNeed::None &&
        (mode == ExecutionMode::SingleCommand || (mode == ExecutionMode::Interactive && !m_context.IsConnected()) ||
         LoginArgumentsAlways());
    if (takesLogin) {
        KEL_LOG(trace) << "Command requires metadata login arguments; adding them to the options_description";
        m_visibleOptions.add(m_loginOptions);
        full.add(m_loginOptions);
    }
    if (addCommonArguments) {
        m_visibleOptions.add(m_commonArguments);
        full.add(m_commonArguments);
    }

    std::vector<std::wstring> arguments;
    if (!commandLine.empty()) {
        arguments.assign(std::next(commandLine.begin()), commandLine.end());
    }

    // The configuration file is found first, from the command line only.
    std::optional<std::string> configPath;
    {
        std::vector<std::string> narrow;
        narrow.reserve(arguments.size());
        for (const auto& argument : arguments) {
            narrow.push_back(Utf16ToUtf8(argument));
        }
        po::options_description configOnly;
        configOnly.add_options()("config-file,c", po::value<std::string>());
        po::variables_map scratch;
        po::store(po::command_line_parser(narrow).options(configOnly).allow_unregistered().run(), scratch);
        po::notify(scratch);
        if (scratch.count("config-file")) {
            configPath = scratch["config-file"].as<std::string>();
            RemoveOptionWithValue(arguments, L"--config-file");
            RemoveOptionWithValue(arguments, L"-c");
        }
    }

    std::vector<std::string> narrowArguments;
    narrowArguments.reserve(arguments.size());
    for (const auto& argument : arguments) {
        narrowArguments.push_back(Utf16ToUtf8(argument));
    }
    // Without a positional description a stray word is an error, not ignored.
    const po::positional_options_description noPositional;
    KEL_LOG(trace) << "Running the command line parser.";
    po::store(po::command_line_parser(narrowArguments)
                  .options(full)
                  .positional(positional ? *positional : noPositional)
                  .run(),
              m_variables, true);

    KEL_LOG(trace) << "Running the environment variables parser. Env var prefix is \"" << EnvironmentVariablePrefix
                   << "\"";
    po::store(ParseEnvironment(full), m_variables, true);

    if (configPath) {
        KEL_LOG(trace) << "The config file [" << *configPath << "] was supplied";
        std::istringstream configStream(ReadConfigFile(*configPath));
        KEL_LOG(trace) << "Running the config file parser.";
        po::store(po::parse_config_file<char>(configStream, full, false), m_variables, true);
    }

    if (HelpRequested()) {
        return;
    }

    KEL_LOG(trace) << "--help wasn't specified; notifying handlers and initialising output mode";
    po::notify(m_variables);

    m_login.TdWallet = m_variables.count("td-wallet") != 0;
    if (m_variables.count("meta-dsn-arch")) {
        m_login.Architecture = static_cast<std::int32_t>(m_dsnArchitecture.value);
    }
    InitialiseOutput();
}

void Command::InitialiseOutput()
{
    const bool given = m_variables.count("output-mode") != 0;
    if (!given && !m_context.StandingOutputMode()) {
        KEL_LOG(info) << "--output-mode not supplied. Defaulting to Human output.";
        m_output = CreateOutputForMode(OutputModeValue::Human, m_context.OutputQueue());
        return;
    }
    const OutputModeValue mode = given ? m_outputMode : *m_context.StandingOutputMode();
    if (!OutputFactoryTable().count(mode)) {
        KEL_LOG(warning) << "Unexpected output-mode supplied. Defaulting to Human output.";
    }
    m_output = CreateOutputForMode(mode, m_context.OutputQueue());
}

std::string Command::UsageText() const
{
    std::ostringstream text;
    text << m_visibleOptions;
    return text.str();
}

void Command::ShowUsage()
{
    KEL_LOG(trace) << "Either --help supplied on no arguments supplied; Showing usage";
    m_context.OutputQueue().Push(UsageText());
}

IMetadataRepository& Command::Repository()
{
    if (!m_context.IsConnected()) {
        m_context.Connect(m_login);
    }
    return m_context.Repository();
}

}  // namespace Orvalin::KelCli
