#include "KelCli/Framework/Command.h"

#include <boost/program_options/detail/config_file.hpp>

#include <algorithm>
#include <filesystem>
#include <istream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string_view>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

extern char** environ;

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

// Removes the first token equal to the name and the token after it.
void RemoveOptionWithValue(std::vector<std::wstring>& arguments, const std::wstring& name)
{
    const auto found = std::find_if(arguments.begin(), arguments.end(),
                                    [name](const std::wstring& a) { return EqualsIgnoreAsciiCase(a, name); });
    if (found == arguments.end()) {
        return;
    }
    const auto last = (std::next(found) == arguments.end()) ? std::next(found) : std::next(found, 2);
    arguments.erase(found, last);
}

// The options of the repository login (the constructor declares them).
bool IsLoginOption(std::string_view name)
{
    static constexpr OptionId login[] = {OptionId::MetaDsn,        OptionId::MetaDsnArch,  OptionId::MetaUserName,
                                         OptionId::MetaPassword,   OptionId::MetaDatabase, OptionId::TdWallet,
                                         OptionId::DimensionSpace, OptionId::IndexSpace,   OptionId::MetaSpace,
                                         OptionId::MetaIndexSpace};
    return std::any_of(std::begin(login), std::end(login), [name](OptionId id) { return LongName(id) == name; });
}

// Every variable whose name begins with the prefix gives the option named by
// the rest of its name, lower-cased, stored under the option's first name. A
// shell cannot export a name holding "-", so "_" stands for it there (no long
// name holds "_"). A name that is no option of the command is the library's
// unknown-option error, like an unknown option anywhere else. With
// `passOverLogin`, the variables that name a login option are left alone.
po::parsed_options ParseEnvironment(const po::options_description& description, bool passOverLogin)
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
        std::transform(name.begin(), name.end(), name.begin(), [](char c) {
            if (c == '_') {
                return '-';
            }
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        });
        if (name.empty() || (passOverLogin && IsLoginOption(name))) {
            continue;
        }
        const po::option_description* found = description.find_nothrow(name, false);
        if (found == nullptr) {
            throw po::unknown_option(name);
        }
        po::option option;
        option.string_key = found->key(name);
        option.value.push_back(equals == std::string::npos ? std::string() : variable.substr(equals + 1));
        option.original_tokens.push_back(variable.substr(0, equals));
        result.options.push_back(std::move(option));
    }
    return result;
}

// An option value from an INI file or a typed line may hold a NUL, which
// would cut it short on its way on ("--meta-dsn" "a<NUL>b" reaching the
// driver as "a"): it is refused instead.
po::parsed_options RefusingNulValues(po::parsed_options parsed, const std::string& source = {})
{
    for (const po::option& option : parsed.options) {
        for (const std::string& value : option.value) {
            RefuseNulCharacter(value, "the option \"" + option.string_key + "\"" + source);
        }
    }
    return parsed;
}

// The options of an INI file under every long name they have, as the command
// line takes them (the library's own reading of such a file knows only the
// first name of each). Like the environment's, each is stored under its
// option's first name, as the command line stores it: the switches are
// found by that name, and one option given under both names is given twice.
po::parsed_options ParseConfigFile(std::istream& stream, const po::options_description& description)
{
    std::set<std::string> names;
    for (const auto& option : description.options()) {
        const auto [first, count] = option->long_names();
        names.insert(first, first + count);
    }
    po::parsed_options result(&description);
    // Walked in place: a copy of the library's end iterator reads a member
    // it never set.
    const po::detail::config_file_iterator end;
    for (po::detail::config_file_iterator option(stream, names, false); option != end; ++option) {
        result.options.push_back(*option);
        po::option& read = result.options.back();
        read.string_key = description.find(read.string_key, false, false, false).key(read.string_key);
    }
    return result;
}

// The longest line of a configuration file: far beyond any option's value
// (the longest column of the repository holds a few thousand characters, and
// the system limits an argument of a command line to 128 KiB), so that a
// longer line is refused as soon as it is seen, never read whole and copied
// as the options are parsed.
constexpr std::size_t LongestConfigurationLine = std::size_t{1} << 20;

std::string ReadConfigFile(const std::string& path, const std::atomic<bool>& cancelFlag)
{
    // Option values are UTF-8 from every source; a file in another encoding
    // would reach a value or an option's name garbled.
    std::string content =
        ReadCheckedUtf8Lines(std::filesystem::u8path(path),
                             {"The file " + path + " does not exist", "The object " + path + " is not a file",
                              "Unable to open the file " + path + " for reading"},
                             WideFromExceptionText(path.c_str()), LongestConfigurationLine, cancelFlag);
    // Files saved by editors that mark UTF-8 or end lines with CR LF read the same.
    content.erase(std::remove(content.begin(), content.end(), '\r'), content.end());
    return content;
}

// A text read as a stream where it lies, never copied.
class TextInPlace : public std::streambuf {
public:
    explicit TextInPlace(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
};

}  // namespace

Command::Command(const CommandRow& row, ExecutionContext& context)
    : m_context(context),
      m_row(row),
      m_className(row.ClassName),
      m_loginNeed(row.Login),
      m_visibleOptions(UsageLineLength, UsageMinDescriptionWidth),
      m_commonArguments("Common Arguments"),
      m_loginOptions("Metadata Repository Login Arguments")
{
    if (row.Caption != nullptr) {
        m_ownOptions.emplace(row.Caption).Add<OptionId::Help>();
    }

    m_commonArguments.Add<OptionId::ConfigFile>(m_configFile)
        .Add<OptionId::OutputMode>(m_outputMode)
        .Add<OptionId::LogLevel>(m_logLevel);
    if (m_context.Mode() != ExecutionMode::SingleCommand) {
        m_commonArguments.Add<OptionId::ExitOnError>(m_exitOnError);
    }

    if (m_loginNeed == LoginNeed::Required) {
        m_loginOptions.Require<OptionId::MetaDsn>(m_login.Dsn);
    } else if (m_loginNeed == LoginNeed::Optional) {
        m_loginOptions.Add<OptionId::MetaDsn>(m_login.Dsn);
    }
    if (m_loginNeed != LoginNeed::None) {
        m_loginOptions
            .AddWithDefault<OptionId::MetaDsnArch>(m_dsnArchitecture, ArchitectureValue{Architecture::Bits32}, "32")
            .Add<OptionId::MetaUserName>(m_login.UserName)
            .Add<OptionId::MetaPassword>(m_login.Password)
            .Add<OptionId::MetaDatabase>(m_login.Database)
            .Add<OptionId::TdWallet>()
            .Add<OptionId::DimensionSpace>(m_login.DimensionSpace)
            .Add<OptionId::IndexSpace>(m_login.IndexSpace)
            .Add<OptionId::MetaSpace>(m_login.MetaSpace)
            .Add<OptionId::MetaIndexSpace>(m_login.MetaIndexSpace);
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
        m_visibleOptions.add(m_loginOptions.Description());
        full.add(m_loginOptions.Description());
    }
    if (addCommonArguments) {
        m_visibleOptions.add(m_commonArguments.Description());
        full.add(m_commonArguments.Description());
    }

    std::vector<std::wstring> arguments;
    if (!commandLine.empty()) {
        arguments.assign(std::next(commandLine.begin()), commandLine.end());
    }
    // The option library's errors quote a "--name=value" argument whole: a
    // password typed that way must not reach the log or the output with them.
    try {
        ParseArguments(arguments, full, positional);
    } catch (const po::error& error) {
        const auto* ambiguous = dynamic_cast<const po::ambiguous_option*>(&error);
        const std::string redacted = RedactPasswordsInOptionError(
            error.what(), arguments, ambiguous != nullptr ? ambiguous->alternatives() : std::vector<std::string>{});
        if (redacted == error.what()) {
            throw;
        }
        throw po::error(redacted);
    }
}

void Command::ParseArguments(std::vector<std::wstring> arguments, const po::options_description& full,
                             const po::positional_options_description* positional)
{
    // The configuration file is found first, from the command line only.
    std::optional<std::string> configPath;
    {
        std::vector<std::string> narrow;
        narrow.reserve(arguments.size());
        for (const auto& argument : arguments) {
            narrow.push_back(Utf16ToUtf8(argument));
        }
        OptionGroup configOnly;
        configOnly.Add<OptionId::ConfigFile>();
        po::variables_map scratch;
        po::store(po::command_line_parser(narrow).options(configOnly.Description()).allow_unregistered().run(),
                  scratch);
        po::notify(scratch);
        const std::string key(LongName(OptionId::ConfigFile));
        if (scratch.count(key)) {
            configPath = scratch[key].as<std::string>();
            RefuseNulCharacter(*configPath, "the option \"" + key + "\"");
            RemoveOptionWithValue(arguments, L"--" + Utf8ToUtf16(key));
            RemoveOptionWithValue(arguments, L"-" + Utf8ToUtf16(ShortName(OptionId::ConfigFile)));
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
    po::store(RefusingNulValues(po::command_line_parser(narrowArguments)
                                    .options(full)
                                    .positional(positional ? *positional : noPositional)
                                    .run()),
              m_variables, true);

    KEL_LOG(trace) << "Running the environment variables parser. Env var prefix is \"" << EnvironmentVariablePrefix
                   << "\"";
    // The login variables give the login of the process's own command line
    // (the session of interactive mode, say); the lines of a batch file or of
    // the prompt do not read them.
    po::store(ParseEnvironment(full, m_context.Mode() != ExecutionMode::SingleCommand), m_variables, true);

    if (configPath) {
        KEL_LOG(trace) << "The config file [" << *configPath << "] was supplied";
        // Parsed where it lies: the file is held once.
        std::string configText = ReadConfigFile(*configPath, m_context.CancelFlag());
        TextInPlace configBuffer(configText);
        std::istream configStream(&configBuffer);
        KEL_LOG(trace) << "Running the config file parser.";
        try {
            po::store(RefusingNulValues(ParseConfigFile(configStream, full), " in the file \"" + *configPath + "\""),
                      m_variables, true);
        } catch (const po::error& error) {
            // The library says what is wrong, not in which file.
            throw po::error(std::string(error.what()) + " (the file \"" + *configPath + "\")");
        }
    }

    if (HelpRequested()) {
        return;
    }

    KEL_LOG(trace) << "--help wasn't specified; notifying handlers and initialising output mode";
    po::notify(m_variables);

    m_login.TdWallet = Has(OptionId::TdWallet);
    if (Has(OptionId::MetaDsnArch)) {
        m_login.Architecture = static_cast<std::int32_t>(m_dsnArchitecture.value);
    }
    InitialiseOutput();
}

void Command::InitialiseOutput()
{
    const bool given = Has(OptionId::OutputMode);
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

void Command::Parse(const std::vector<std::wstring>& commandLine)
{
    const po::options_description* own = m_ownOptions ? &m_ownOptions->Description() : nullptr;
    const po::options_description* parsed = m_hiddenOptions ? &m_hiddenOptions->Description() : own;
    ParseCommandLine(commandLine, parsed, own, m_positional ? &*m_positional : nullptr, true);
}

bool Command::Has(OptionId id) const
{
    return m_variables.count(std::string(LongName(id))) != 0;
}

GlobalOptions Command::SessionSettingsGiven() const
{
    GlobalOptions settings;
    if (Has(OptionId::OutputMode)) {
        settings.OutputMode = m_outputMode;
    }
    if (Has(OptionId::LogLevel)) {
        settings.LogLevel = m_logLevel;
    }
    if (Has(OptionId::ExitOnError)) {
        settings.ExitOnError = m_exitOnError;
    }
    return settings;
}

OptionGroup& Command::Options()
{
    if (!m_ownOptions) {
        throw std::logic_error("The command has no options of its own");
    }
    return *m_ownOptions;
}

void Command::SetOwnOptionGroups(const std::vector<const OptionGroup*>& groups)
{
    m_ownOptions.emplace(m_row.Caption != nullptr ? m_row.Caption : "");
    for (const OptionGroup* group : groups) {
        m_ownOptions->Nest(*group);
    }
}

OptionGroup& Command::HiddenOptions(const std::string& caption)
{
    if (!m_hiddenOptions) {
        m_hiddenOptions.emplace(caption).Add<OptionId::Help>();
    }
    return *m_hiddenOptions;
}

void Command::TakeBareArgumentsAs(OptionId id)
{
    m_positional.emplace().add(std::string(LongName(id)).c_str(), -1);
}

IMetadataRepository& Command::Repository()
{
    if (!m_context.IsConnected()) {
        m_context.Connect(m_login);
    }
    return m_context.Repository();
}

}  // namespace Orvalin::KelCli
