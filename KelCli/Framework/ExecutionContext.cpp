#include "KelCli/Framework/ExecutionContext.h"

#include <boost/program_options.hpp>

#include <algorithm>

#include "CommonLib/Enumerations.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Framework/ICommand.h"
#include "KelCli/Framework/Options.h"
#include "KelCli/Log/Logging.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

std::wstring LoginArguments::Describe() const
{
    std::wstring text = Dsn;
    if (!Database.empty()) {
        text += L" [" + Database + L"]";
    }
    text += L" (" + ArchitectureToString(static_cast<Orvalin::Architecture>(Architecture)) + L"bit)";
    return text;
}

namespace {

template <OptionId Id>
void Take(const po::variables_map& variables, std::optional<OptionValue<Id>>& target)
{
    const std::string key(LongName(Id));
    if (variables.count(key)) {
        target = variables[key].as<OptionValue<Id>>();
    }
}

}  // namespace

GlobalOptions ParseGlobalOptions(const std::vector<std::wstring>& commandLine)
{
    GlobalOptions result;
    OptionGroup description;
    description.Add<OptionId::OutputMode>().Add<OptionId::LogLevel>().Add<OptionId::ExitOnError>();

    std::vector<std::string> arguments;
    arguments.reserve(commandLine.size());
    for (const auto& argument : commandLine) {
        arguments.push_back(Utf16ToUtf8(argument));
    }

    po::variables_map variables;
    po::store(po::command_line_parser(arguments).options(description.Description()).allow_unregistered().run(),
              variables);
    po::notify(variables);

    Take<OptionId::OutputMode>(variables, result.OutputMode);
    Take<OptionId::LogLevel>(variables, result.LogLevel);
    Take<OptionId::ExitOnError>(variables, result.ExitOnError);
    return result;
}

ExecutionContext::ExecutionContext(std::atomic<bool>& cancelFlag, std::atomic<bool>& commandRunning,
                                   TextQueue& inputQueue, TextQueue& outputQueue)
    : m_cancelFlag(cancelFlag), m_commandRunning(commandRunning), m_inputQueue(inputQueue), m_outputQueue(outputQueue)
{}

ExecutionContext::~ExecutionContext() = default;

std::wstring ExecutionContext::ConnectionStatusText() const
{
    if (!IsConnected()) {
        return L"Not connected to an RDBMS";
    }
    const LoginArguments& login = LoginInfo();
    std::wstring text = L"Connected to " + login.Describe();
    if (!login.UserName.empty()) {
        text += L" as [" + login.UserName + L"]";
    }
    return text;
}

bool ExecutionContext::ApplySettings(const GlobalOptions& settings, SettingsUse use)
{
    if (use == SettingsUse::ThisLine) {
        if (settings.LogLevel) {
            SetLogLevel(*settings.LogLevel);
        } else if (m_logLevel) {
            SetLogLevel(*m_logLevel);
        }
    } else {
        const bool onlyMissing = use == SettingsUse::StandingDefaults;
        if (settings.OutputMode && !(onlyMissing && m_outputMode)) {
            m_outputMode = settings.OutputMode;
            if (!m_runningCommands.empty()) {
                m_runningCommands.back()->SetOutputMode(*m_outputMode);
            }
        }
        if (settings.LogLevel && !(onlyMissing && m_logLevel)) {
            m_logLevel = std::min<std::uint64_t>(*settings.LogLevel, MaxLogLevel);
        }
        if (settings.ExitOnError && !(onlyMissing && m_exitOnError)) {
            m_exitOnError = settings.ExitOnError;
        }
        if (use == SettingsUse::Standing && m_logLevel) {
            SetLogLevel(*m_logLevel);
        }
    }
    if (m_mode == ExecutionMode::SingleCommand) {
        return false;
    }
    return settings.ExitOnError.value_or(m_exitOnError.value_or(false));
}

void ExecutionContext::PushCommand(ICommand& command)
{
    m_runningCommands.push_back(&command);
}

void ExecutionContext::PopCommand(ICommand& command)
{
    if (m_runningCommands.empty()) {
        KEL_LOG(error) << "Error: Command stack is empty -- it shouldn't be.";
        return;
    }
    if (m_runningCommands.back() != &command) {
        KEL_LOG(error) << "Error: The currently completing command is not the command at the top of the stack.";
        return;
    }
    m_runningCommands.pop_back();
}

}  // namespace Orvalin::KelCli
