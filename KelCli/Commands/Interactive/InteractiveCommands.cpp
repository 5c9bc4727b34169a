/*
 * Starts the interactive session and carries out the commands that change or show its state. The
 * execution context is the shared state: it holds the mode, the connection, the last login, the
 * standing settings and the exit request, and the commands pass information to one another through
 * it. The connection commands let the base Run act first and stop if it returns Handled. The three
 * setting commands skip that call, do their own help check, apply a value if one was given, and
 * then report what the context holds.
 */
#include "KelCli/Commands/Interactive/InteractiveCommands.h"

#include <algorithm>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "RdbmsLib/RepositorySettings.h"

namespace Orvalin::KelCli {

namespace {

const wchar_t* BoolText(bool value)
{
    return value ? L"true" : L"false";
}

// Makes an absent value visible in the output instead of leaving the field blank.
std::wstring OrNotSupplied(const std::wstring& value)
{
    return value.empty() ? L"(not supplied)" : value;
}

// The setting commands take their one value as a bare argument; the option
// it stands for is parsed but not shown.
constexpr const char* HiddenCaption = "Interactive: Hidden Arguments";

// When "help" was given: the setting command's own usage line, then the usage.
bool ShowSettingUsage(Command& command, const char* usageLine)
{
    // True tells the caller that the usage has been shown and it must return without touching the
    // setting.
    if (!command.HelpRequested()) {
        return false;
    }
    // Pushed ahead of ShowUsage so that the command's own syntax line is queued first.
    command.Context().OutputQueue().Push(usageLine);
    command.ShowUsage();
    return true;
}

}  // namespace

// ---------------------------------------------------------------- interactive

InteractiveCommand::InteractiveCommand(const CommandRow& row, ExecutionContext& context) : Command(row, context)
{
    Options().Add<OptionId::ExitOnError>(m_exitOnError).Add<OptionId::HidePrompt>();
}

RunResult InteractiveCommand::Run(bool /*exitOnError*/)
{
    // Checked before anything else, so asking for help neither connects nor enters the loop.
    if (HelpRequested()) {
        ShowUsage();
        return RunResult::Handled;
    }
    std::unique_ptr<TimedProgressSequence> progress = CreateProgress();

    // The login is optional. Without a metadata DSN no connection is made here, and the user can
    // type "connect" at the prompt.
    if (Has(OptionId::MetaDsn)) {
        const LoginArguments login = Login();
        progress->ReportIfDue(L"Connecting to " + login.Describe());
        Context().Connect(login);
        progress->ReportIfDue(L"Connected to " + login.Describe());
    }

    KEL_LOG(info) << "About to enter the interactive core loop";
    {
        // The inner block ties the scope object to the loop: it registers before the mode changes
        // and is released as soon as the loop ends, also when the loop throws.
        RunningCommandScope scope(Context(), *this);
        // The mode is switched before the settings are applied and the first line is read, because
        // code such as the help list asks the context for it.
        Context().SetMode(ExecutionMode::Interactive);
        Context().ApplySettings(SessionSettingsGiven(), SettingsUse::Standing);
        Context().RunInteractiveLoop(*this, Has(OptionId::HidePrompt));
        KEL_LOG(info) << "Exited the interactive core loop";
    }
    return RunResult::Handled;
}

// -------------------------------------------------------------------- connect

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
        // The description is taken while the old login is still in the context; after the next two
        // calls it could no longer be relied on for the message.
        const std::wstring previous = Context().LoginInfo().Describe();
        Context().Disconnect();
        messages.push_back(L"Disconnected from " + previous);
    }
    // The old connection is already closed at this point. If this call throws, the session is left
    // without it and the messages gathered so far are not written.
    Context().Connect(login);
    messages.push_back(Context().ConnectionStatusText());
    batch->Success(messages);
    KEL_LOG(info) << "Successfully connected to [" << ToLogText(login.Dsn) << "]";
    return RunResult::Handled;
}

// ----------------------------------------------------------------- disconnect

RunResult InteractiveDisconnectCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    // Having nothing to disconnect is reported as a failure, yet the command still counts as
    // handled.
    if (!Context().IsConnected()) {
        batch->Failure(L"Not connected to an RDBMS");
        return RunResult::Handled;
    }
    // Copied out before disconnecting because both the message and the log line need it
    // afterwards.
    const std::wstring description = Context().LoginInfo().Describe();
    KEL_LOG(info) << "About to disconnect from " << ToLogText(description);
    Context().Disconnect();
    batch->Success({L"Disconnected from " + description});
    KEL_LOG(info) << "Successfully disconnected from " << ToLogText(description);
    return RunResult::Handled;
}

// ----------------------------------------------------------------------- exit

RunResult InteractiveExitCommand::Run(bool /*exitOnError*/)
{
    // Only an open connection produces output; otherwise the command sets the exit request
    // silently.
    if (Context().IsConnected()) {
        const std::wstring description = Context().LoginInfo().Describe();
        KEL_LOG(info) << "About to disconnect from " << ToLogText(description);
        FlushOutputBatch batch(GetOutput().CreateBatch());
        Context().Disconnect();
        batch->Information(L"Disconnected from " + description);
        KEL_LOG(info) << "Successfully disconnected from " << ToLogText(description);
    }
    // Nothing ends here by force. The flag is left in the context and the command returns like any
    // other.
    Context().SetExitRequested(true);
    return RunResult::Handled;
}

// -------------------------------------------------------------- exit-on-error

InteractiveExitOnErrorCommand::InteractiveExitOnErrorCommand(const CommandRow& row, ExecutionContext& context)
    : Command(row, context)
{
    // The value typed after the command word lands in m_modify. Since that member starts as false,
    // its value cannot tell "exit-on-error false" from a bare "exit-on-error"; Run asks Has for
    // that.
    HiddenOptions(HiddenCaption).Add<OptionId::ModifyExitOnError>(m_modify);
    TakeBareArgumentsAs(OptionId::ModifyExitOnError);
}

RunResult InteractiveExitOnErrorCommand::Run(bool /*exitOnError*/)
{
    if (ShowSettingUsage(*this, "exit-on-error [true/false] [arguments]\n")) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    std::wstring message = L"Exit on error ";
    if (Has(OptionId::ModifyExitOnError)) {
        KEL_LOG(info) << "Changing the exit on error flag for the interactive session to ["
                      << (m_modify ? "true" : "false") << "]";
        // Only the one field is filled in, so the other settings stay as a new GlobalOptions has
        // them.
        GlobalOptions settings;
        settings.ExitOnError = m_modify;
        Context().ApplySettings(settings, SettingsUse::StandingFromNextLine);
        message += L"was changed to ";
    } else {
        message += L"is currently ";
    }
    // The value is read back from the context, not from m_modify, so a query and a change share
    // this line. With a standing value of true a query prints "Exit on error is currently true".
    // If there is no standing value, nothing is printed.
    if (Context().StandingExitOnError()) {
        batch->Information(message + BoolText(*Context().StandingExitOnError()));
    }
    return RunResult::Handled;
}

// ------------------------------------------------------------------ log-level

// The value shares its member with the common "log-level" option.
InteractiveLogLevelCommand::InteractiveLogLevelCommand(const CommandRow& row, ExecutionContext& context)
    : Command(row, context)
{
    HiddenOptions(HiddenCaption).Add<OptionId::ModifyLogLevel>(m_logLevel);
    TakeBareArgumentsAs(OptionId::ModifyLogLevel);
}

RunResult InteractiveLogLevelCommand::Run(bool /*exitOnError*/)
{
    if (ShowSettingUsage(*this, "log-level [level] [arguments]\n")) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    // The shared member may have been filled by the common option, so the presence of the bare
    // argument, not the member's value, decides between changing and querying. The flag is also
    // passed on below for the message.
    const bool modify = Has(OptionId::ModifyLogLevel);
    if (modify) {
        KEL_LOG(info) << "Changing the log level for the interactive session to [" << m_logLevel << "]";
        GlobalOptions settings;
        settings.LogLevel = m_logLevel;
        Context().ApplySettings(settings, SettingsUse::StandingFromNextLine);
    }
    // As with the other settings, the report depends on a standing value being there and is
    // skipped without one.
    if (Context().StandingLogLevel()) {
        batch->Information(DescribeLogLevel(*Context().StandingLogLevel(), modify));
    }
    return RunResult::Handled;
}

// ---------------------------------------------------------------- output-mode

// The value shares its member with the common "output-mode" option.
InteractiveOutputModeCommand::InteractiveOutputModeCommand(const CommandRow& row, ExecutionContext& context)
    : Command(row, context)
{
    HiddenOptions(HiddenCaption).Add<OptionId::ModifyOutputMode>(m_outputMode);
    TakeBareArgumentsAs(OptionId::ModifyOutputMode);
}

RunResult InteractiveOutputModeCommand::Run(bool /*exitOnError*/)
{
    if (ShowSettingUsage(*this, "output-mode [mode] [arguments]\n")) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    std::wstring message = L"Output mode ";
    if (Has(OptionId::ModifyOutputMode)) {
        // A mode with no known name is logged as empty text, so the missing name does not stop the
        // change.
        KEL_LOG(info) << "Changing the output mode for the interactive session to ["
                      << OutputModeToText(m_outputMode).value_or("") << "]";
        GlobalOptions settings;
        settings.OutputMode = m_outputMode;
        Context().ApplySettings(settings, SettingsUse::StandingFromNextLine);
        message += L"was changed to ";
    } else {
        message += L"is currently ";
    }
    if (Context().StandingOutputMode()) {
        const std::string name = OutputModeToText(*Context().StandingOutputMode()).value_or("");
        // Widens the name one char at a time, which is correct only while the mode names are plain
        // ASCII.
        batch->Information(message + std::wstring(name.begin(), name.end()));
    }
    return RunResult::Handled;
}

// ------------------------------------------------------------------ reconnect

RunResult InteractiveReconnectCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    // A copy, so the login handed to Connect below stays the same whatever Disconnect does to the
    // context's own.
    const LoginArguments login = Context().LoginInfo();
    const std::wstring description = login.Describe();
    if (!Context().IsConnected()) {
        // Without a connection, an earlier login in the context is enough to reconnect. An empty
        // DSN means there is none to reuse.
        if (login.Dsn.empty()) {
            batch->Failure(L"No login information has been specified within this session.");
            return RunResult::Handled;
        }
        KEL_LOG(info) << "About to reconnect to " << ToLogText(description);
        Context().Connect(login);
        // Nothing was disconnected on this path, so there is one message here and two on the
        // connected path.
        batch->Success({Context().ConnectionStatusText()});
        KEL_LOG(info) << "Successfully reconnected to " << ToLogText(description);
        return RunResult::Handled;
    }
    KEL_LOG(info) << "About to reconnect to " << ToLogText(description);
    // The old connection is closed before the new one is opened, so a failing Connect leaves the
    // session disconnected and skips the success message.
    Context().Disconnect();
    Context().Connect(login);
    batch->Success({L"Disconnected from " + description, Context().ConnectionStatusText()});
    KEL_LOG(info) << "Successfully reconnected to " << ToLogText(description);
    return RunResult::Handled;
}

// ------------------------------------------------------- show-connection-info

RunResult InteractiveShowConnectionInfoCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    // Must come before the repository is used. Here a missing connection is just information,
    // since the command only asks for the state.
    if (!Context().IsConnected()) {
        batch->Information(L"Not connected to an RDBMS");
        return RunResult::Handled;
    }
    const Rdbms::IRepositorySettings& settings = Context().Repository().GetRepositorySettings();
    const LoginArguments& login = Context().LoginInfo();
    const int rdbmsType = settings.RdbmsType();
    constexpr int Db2 = 3;
    constexpr int Teradata = 4;

    EndRecordSetGuard recordSet = batch->BeginRecordSet(L"Connection Info");
    BeginRecordHelper record(*recordSet, L"Connection Info");
    // Destroyed in reverse order on return: the end-of-record guard, then the record helper, then
    // the record set.
    EndRecordGuard endRecord(*recordSet);
    WriteStringField(*recordSet, L"ODBC DSN", settings.Dsn());
    WriteStringField(*recordSet, L"ODBC DSN Architecture",
                     ArchitectureToString(static_cast<Orvalin::Architecture>(settings.Architecture())));
    WriteStringField(*recordSet, L"User Name", OrNotSupplied(settings.UserName()));
    // The password itself is never shown.
    WriteStringField(*recordSet, L"Password", settings.Password().empty() ? L"(not supplied)" : L"(supplied)");
    // The field appears for these two types only. Its value comes from the login arguments,
    // whereas the fields above come from the repository settings.
    if (rdbmsType == Teradata || rdbmsType == Db2) {
        WriteStringField(*recordSet, L"Database", OrNotSupplied(login.Database));
    }
    // The two prefixes are written as they are, so an empty one gives an empty field and not "(not
    // supplied)".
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
    // A type number without a matching enumeration value gives an empty field, so the record still
    // has the entry.
    const auto type = RepositoryTypeFromInt(rdbmsType);
    WriteStringField(*recordSet, L"Identified RDBMS as", type ? RepositoryTypeToString(*type) : std::wstring());
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
