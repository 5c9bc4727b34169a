#include "KelCli/Interactive/InteractiveCommands.h"

#include <algorithm>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "RdbmsLib/MetadataRepository.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

const wchar_t* BoolText(bool value)
{
    return value ? L"true" : L"false";
}

std::wstring OrNotSupplied(const std::wstring& value)
{
    return value.empty() ? L"(not supplied)" : value;
}

// Parses a session command that has only "help,h" of its own.
void ParseWithHelpOnly(Command& command, const char* caption, const std::vector<std::wstring>& commandLine)
{
    po::options_description options(caption, UsageLineLength, UsageMinDescriptionWidth);
    options.add_options()("help,h", "Display this message");
    command.ParseCommandLine(commandLine, &options, &options, nullptr, true);
}

// Parses a session setting command: "help,h", and its one value as the
// hidden positional argument "modify" (ownership of the semantic passes on).
void ParseSettingCommand(Command& command, const char* caption, const std::vector<std::wstring>& commandLine,
                         const po::value_semantic* modify, const char* modifyDescription)
{
    po::options_description visible(caption, UsageLineLength, UsageMinDescriptionWidth);
    visible.add_options()("help,h", "Display this message");
    po::options_description hidden("Interactive: Hidden Arguments", UsageLineLength, UsageMinDescriptionWidth);
    hidden.add_options()("help,h", "Display this message")("modify", modify, modifyDescription);
    po::positional_options_description positional;
    positional.add("modify", -1);
    command.ParseCommandLine(commandLine, &hidden, &visible, &positional, true);
}

// When "help" was given: the setting command's own usage line, then the usage.
bool ShowSettingUsage(Command& command, const char* usageLine)
{
    if (!command.HelpRequested()) {
        return false;
    }
    command.Context().OutputQueue().Push(usageLine);
    command.ShowUsage();
    return true;
}

}  // namespace

// ---------------------------------------------------------------- interactive

InteractiveCommand::InteractiveCommand(const std::vector<std::wstring>& commandLine, ExecutionContext& context)
    : Command(context, LoginNeed::Optional, L"InteractiveCommand")
{
    po::options_description options("Interactive Arguments", UsageLineLength, UsageMinDescriptionWidth);
    options.add_options()("help,h", "Display this message")(
        "exit-on-error,e", po::value<bool>(&m_exitOnError),
        "Whether or not to exit the application when an error occurs")(
        "hide-prompt", "Whether or not to hide the prompt during interactive mode");
    ParseCommandLine(commandLine, &options, &options, nullptr, true);
}

RunResult InteractiveCommand::Run(bool /*exitOnError*/)
{
    if (HelpRequested()) {
        ShowUsage();
        return RunResult::Handled;
    }
    std::unique_ptr<TimedProgressSequence> progress = CreateProgress();

    if (Variables().count("meta-dsn")) {
        const LoginArguments login = Login();
        progress->ReportIfDue(L"Connecting to " + login.Describe());
        Context().Connect(login);
        progress->ReportIfDue(L"Connected to " + login.Describe());
    }

    KEL_LOG(info) << "About to enter the interactive core loop";
    {
        RunningCommandScope scope(Context(), *this);
        Context().SetMode(ExecutionMode::Interactive);
        if (Variables().count("log-level")) {
            SetLogLevel(m_logLevel);
            Context().SetStandingLogLevel(m_logLevel);
        }
        if (Variables().count("output-mode")) {
            Context().SetStandingOutputMode(m_outputMode);
        }
        if (Variables().count("exit-on-error")) {
            Context().SetStandingExitOnError(m_exitOnError);
        }
        Context().RunInteractiveLoop(*this, Variables().count("hide-prompt") != 0);
        KEL_LOG(info) << "Exited the interactive core loop";
    }
    return RunResult::Handled;
}

// -------------------------------------------------------------------- connect

InteractiveConnectCommand::InteractiveConnectCommand(const std::vector<std::wstring>& commandLine,
                                                     ExecutionContext& context)
    : Command(context, LoginNeed::Required, L"InteractiveConnectCommand")
{
    ParseWithHelpOnly(*this, "Interactive: Connect Arguments", commandLine);
}

RunResult InteractiveConnectCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    const LoginArguments login = Login();
    KEL_LOG(info) << "About to connect to " << ToLogText(login.Describe());
    FlushOutputBatch batch(GetOutput().CreateBatch());
    std::vector<std::wstring> messages;
    if (Context().IsConnected()) {
        const std::wstring previous = Context().LoginInfo().Describe();
        Context().Disconnect();
        messages.push_back(L"Disconnected from " + previous);
    }
    Context().Connect(login);
    messages.push_back(Context().ConnectionStatusText());
    batch->Success(messages);
    KEL_LOG(info) << "Successfully connected to [" << ToLogText(login.Dsn) << "]";
    return RunResult::Handled;
}

// ----------------------------------------------------------------- disconnect

InteractiveDisconnectCommand::InteractiveDisconnectCommand(const std::vector<std::wstring>& commandLine,
                                                           ExecutionContext& context)
    : Command(context, LoginNeed::None, L"InteractiveDisconnectCommand")
{
    ParseWithHelpOnly(*this, "Interactive: Disconnect Arguments", commandLine);
}

RunResult InteractiveDisconnectCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    if (!Context().IsConnected()) {
        batch->Failure(L"Not connected to an RDBMS");
        return RunResult::Handled;
    }
    const std::wstring description = Context().LoginInfo().Describe();
    KEL_LOG(info) << "About to disconnect from " << ToLogText(description);
    Context().Disconnect();
    batch->Success({L"Disconnected from " + description});
    KEL_LOG(info) << "Successfully disconnected from " << ToLogText(description);
    return RunResult::Handled;
}

// ----------------------------------------------------------------------- exit

InteractiveExitCommand::InteractiveExitCommand(const std::vector<std::wstring>& commandLine, ExecutionContext& context)
    : Command(context, LoginNeed::None, L"InteractiveExitCommand")
{
    ParseCommandLine(commandLine, nullptr, nullptr, nullptr, true);
}

RunResult InteractiveExitCommand::Run(bool /*exitOnError*/)
{
    if (Context().IsConnected()) {
        const std::wstring description = Context().LoginInfo().Describe();
        KEL_LOG(info) << "About to disconnect from " << ToLogText(description);
        FlushOutputBatch batch(GetOutput().CreateBatch());
        Context().Disconnect();
        batch->Information(L"Disconnected from " + description);
        KEL_LOG(info) << "Successfully disconnected from " << ToLogText(description);
    }
    Context().SetExitRequested(true);
    return RunResult::Handled;
}

// -------------------------------------------------------------- exit-on-error

InteractiveExitOnErrorCommand::InteractiveExitOnErrorCommand(const std::vector<std::wstring>& commandLine,
                                                             ExecutionContext& context)
    : Command(context, LoginNeed::None, L"InteractiveExitOnErrorCommand")
{
    ParseSettingCommand(*this, "Interactive: Exit On Error Arguments", commandLine, po::value<bool>(&m_modify),
                        "Modify the value of the exit on error flag (true/false)");
}

RunResult InteractiveExitOnErrorCommand::Run(bool /*exitOnError*/)
{
    if (ShowSettingUsage(*this, "exit-on-error [true/false] [arguments]\n")) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    std::wstring message = L"Exit on error ";
    if (Variables().count("modify")) {
        KEL_LOG(info) << "Changing the exit on error flag for the interactive session to ["
                      << (m_modify ? "true" : "false") << "]";
        Context().SetStandingExitOnError(m_modify);
        message += L"was changed to ";
    } else {
        message += L"is currently ";
    }
    if (Context().StandingExitOnError()) {
        batch->Information(message + BoolText(*Context().StandingExitOnError()));
    }
    return RunResult::Handled;
}

// ------------------------------------------------------------------ log-level

InteractiveLogLevelCommand::InteractiveLogLevelCommand(const std::vector<std::wstring>& commandLine,
                                                       ExecutionContext& context)
    : Command(context, LoginNeed::None, L"InteractiveLogLevelCommand")
{
    ParseSettingCommand(*this, "Interactive: Log Level Arguments", commandLine, po::value<std::uint64_t>(&m_logLevel),
                        "Modify the log level, 0-5 inclusive. 0=only fatal errors, 5=all logging messages");
}

RunResult InteractiveLogLevelCommand::Run(bool /*exitOnError*/)
{
    if (ShowSettingUsage(*this, "log-level [level] [arguments]\n")) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    const bool modify = Variables().count("modify") != 0;
    if (modify) {
        KEL_LOG(info) << "Changing the log level for the interactive session to [" << m_logLevel << "]";
        // The log filter follows when the next command line starts.
        Context().SetStandingLogLevel(m_logLevel);
    }
    if (Context().StandingLogLevel()) {
        batch->Information(DescribeLogLevel(*Context().StandingLogLevel(), modify));
    }
    return RunResult::Handled;
}

// ---------------------------------------------------------------- output-mode

InteractiveOutputModeCommand::InteractiveOutputModeCommand(const std::vector<std::wstring>& commandLine,
                                                           ExecutionContext& context)
    : Command(context, LoginNeed::None, L"InteractiveOutputModeCommand")
{
    ParseSettingCommand(*this, "Interactive: Output Mode Arguments", commandLine,
                        po::value<OutputModeValue>(&m_outputMode),
                        "Modify the output mode to either human, json or xml.");
}

RunResult InteractiveOutputModeCommand::Run(bool /*exitOnError*/)
{
    if (ShowSettingUsage(*this, "output-mode [mode] [arguments]\n")) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    std::wstring message = L"Output mode ";
    if (Variables().count("modify")) {
        KEL_LOG(info) << "Changing the output mode for the interactive session to ["
                      << OutputModeToText(m_outputMode).value_or("") << "]";
        Context().SetStandingOutputMode(m_outputMode);
        message += L"was changed to ";
    } else {
        message += L"is currently ";
    }
    if (Context().StandingOutputMode()) {
        const std::string name = OutputModeToText(*Context().StandingOutputMode()).value_or("");
        batch->Information(message + std::wstring(name.begin(), name.end()));
    }
    return RunResult::Handled;
}

// ------------------------------------------------------------------ reconnect

InteractiveReconnectCommand::InteractiveReconnectCommand(const std::vector<std::wstring>& commandLine,
                                                         ExecutionContext& context)
    : Command(context, LoginNeed::None, L"InteractiveReconnectCommand")
{
    ParseWithHelpOnly(*this, "Interactive: Reconnect Arguments", commandLine);
}

RunResult InteractiveReconnectCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    const LoginArguments login = Context().LoginInfo();
    const std::wstring description = login.Describe();
    if (!Context().IsConnected()) {
        if (login.Dsn.empty()) {
            batch->Failure(L"No login information has been specified within this session.");
            return RunResult::Handled;
        }
        KEL_LOG(info) << "About to reconnect to " << ToLogText(description);
        Context().Connect(login);
        batch->Success({Context().ConnectionStatusText()});
        KEL_LOG(info) << "Successfully reconnected to " << ToLogText(description);
        return RunResult::Handled;
    }
    KEL_LOG(info) << "About to reconnect to " << ToLogText(description);
    Context().Disconnect();
    Context().Connect(login);
    batch->Success({L"Disconnected from " + description, Context().ConnectionStatusText()});
    KEL_LOG(info) << "Successfully reconnected to " << ToLogText(description);
    return RunResult::Handled;
}

// ------------------------------------------------------- show-connection-info

InteractiveShowConnectionInfoCommand::InteractiveShowConnectionInfoCommand(const std::vector<std::wstring>& commandLine,
                                                                           ExecutionContext& context)
    : Command(context, LoginNeed::None, L"InteractiveShowConnectionInfoCommand")
{
    ParseWithHelpOnly(*this, "Interactive: Show Connection Info Arguments", commandLine);
}

RunResult InteractiveShowConnectionInfoCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    if (!Context().IsConnected()) {
        batch->Information(L"Not connected to an RDBMS");
        return RunResult::Handled;
    }
    const Rdbms::IMetadataRepository& settings = Context().Repository().GetRepositorySettings();
    const LoginArguments& login = Context().LoginInfo();
    const int rdbmsType = settings.RdbmsType();
    constexpr int Db2 = 3;
    constexpr int Teradata = 4;

    EndRecordSetGuard recordSet = batch->BeginRecordSet(L"Connection Info");
    BeginRecordHelper record(*recordSet, L"Connection Info");
    EndRecordGuard endRecord(*recordSet);
    WriteStringField(*recordSet, L"ODBC DSN", settings.Dsn());
    WriteStringField(*recordSet, L"ODBC DSN Architecture",
                     ArchitectureToString(static_cast<Orvalin::Architecture>(settings.Architecture())));
    WriteStringField(*recordSet, L"User Name", OrNotSupplied(settings.UserName()));
    // The password itself is never shown.
    WriteStringField(*recordSet, L"Password", settings.Password().empty() ? L"(not supplied)" : L"(supplied)");
    if (rdbmsType == Teradata || rdbmsType == Db2) {
        WriteStringField(*recordSet, L"Database", OrNotSupplied(login.Database));
    }
    WriteStringField(*recordSet, L"Table Owner", settings.TablePrefix());
    WriteStringField(*recordSet, L"Schema", settings.SecondPrefix());
    WriteStringField(*recordSet, L"Statement Terminator",
                     settings.StatementTerminator().empty() ? L"(empty)" : settings.StatementTerminator());
    WriteStringField(*recordSet, L"Meta Space", OrNotSupplied(login.MetaSpace));
    WriteStringField(*recordSet, L"Dimension Space", OrNotSupplied(login.DimensionSpace));
    WriteStringField(*recordSet, L"Index Space", OrNotSupplied(login.IndexSpace));
    WriteStringField(*recordSet, L"Meta Index Space", OrNotSupplied(login.MetaIndexSpace));
    if (rdbmsType == Teradata) {
        WriteStringField(*recordSet, L"Using TD Wallet", BoolText(login.TdWallet));
    }
    const auto type = RepositoryTypeFromInt(rdbmsType);
    WriteStringField(*recordSet, L"Identified RDBMS as", type ? RepositoryTypeToString(*type) : std::wstring());
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
