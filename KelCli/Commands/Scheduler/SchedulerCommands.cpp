/*
 * Turns the parsed options of the scheduler commands into calls on SchedulerOperations and their
 * results into messages and records. Each constructor binds options to members, so those members
 * hold the user's values only once parsing is done, and Work reads them after that. Add and modify
 * share one option set and differ in the operation they call. The commands that need only a name
 * share a single Work, driven by a constant table of texts and a function pointer. Success texts
 * are built after the operation returns, so an exception from it leaves without them.
 */
#include "KelCli/Commands/Scheduler/SchedulerCommands.h"

#include "KelCli/Commands/Scheduler/SchedulerOperations.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* kExistingConfiguration = "The name of an existing scheduler configuration";
constexpr const char* kExistingScheduler = "The name of an existing scheduler";

// SchedulerNameCommand keeps a reference to its table, not a copy, so the tables need static
// lifetime, which namespace scope gives them. An edited text must keep its ending: aboutTo stops
// at an open bracket that AboutTo closes, and success stops at a space before the quoted name.
// With the name WIN7 this table gives "About to delete scheduler configuration [WIN7]".
const SchedulerNameVerb kDelete{kExistingConfiguration, L"About to delete scheduler configuration [",
                                L"Successfully deleted an existing scheduler named ",
                                L"Deleting the scheduler configuration succeeded", &SchedulerOperations::Delete};
const SchedulerNameVerb kPause{kExistingScheduler, L"About to pause scheduler [",
                               L"Successfully paused an existing scheduler named ",
                               L"Pausing the scheduler configuration succeeded", &SchedulerOperations::Pause};
const SchedulerNameVerb kRestart{kExistingScheduler, L"About to restart scheduler [",
                                 L"Successfully restarted an existing scheduler named ",
                                 L"Restarting the scheduler configuration succeeded", &SchedulerOperations::Restart};
const SchedulerNameVerb kResume{kExistingScheduler, L"About to resume scheduler [",
                                L"Successfully resumed an existing scheduler named ",
                                L"Resuming the scheduler configuration succeeded", &SchedulerOperations::Resume};
const SchedulerNameVerb kStart{kExistingScheduler, L"About to start scheduler [",
                               L"Successfully started an existing scheduler named ",
                               L"Starting the scheduler configuration succeeded", &SchedulerOperations::Start};
const SchedulerNameVerb kStop{kExistingScheduler, L"About to stop scheduler [",
                              L"Successfully stopped an existing scheduler named ",
                              L"Stopping the scheduler configuration succeeded", &SchedulerOperations::Stop};

// A missing value leaves its field out of the record instead of writing a blank one, while a value
// that is present but empty still gives a field. The fields of a record can therefore differ from
// one scheduler to the next.
void WriteOptionalText(const RecordScope& record, const wchar_t* field, const std::optional<std::wstring>& value)
{
    if (value)
        record->WriteString(field, *value);
}

void WriteOptionalLong(const RecordScope& record, const wchar_t* field, const std::optional<int32_t>& value)
{
    // Tests whether a value is held, not whether it is nonzero, so a log level of 0 is still
    // written.
    if (value)
        record->WriteLong(field, *value);
}

}  // namespace

// ---------------------------------------------------------------- Add and modify

SchedulerSettingsCommand::SchedulerSettingsCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    OptionGroup general("Scheduler: General");
    // Text and plain numbers go straight into m_arguments, where an option that is not given
    // leaves the initial value, such as 9 for maxJobs. The startup mode goes into a wrapper member
    // instead and reaches the arguments only through Arguments(). The service name is the one
    // option marked as required in these groups.
    general.Add<OptionId::Help>()
        .Require<OptionId::ServiceName>(m_arguments.serviceName)
        .Add<OptionId::SchedName>(m_arguments.schedulerName)
        .Add<OptionId::ExePathName>(m_arguments.exePathName)
        .Add<OptionId::WorkDir>(m_arguments.workDirectory)
        .Add<OptionId::TnsName>(m_arguments.tnsName)
        .Add<OptionId::StartupMode>(m_startupMode)
        .Add<OptionId::PollSeconds>(m_arguments.pollSeconds)
        .Add<OptionId::MaxJobs>(m_arguments.maxJobs)
        .Add<OptionId::CleanHour>(m_arguments.cleanHour);
    OptionGroup login("Scheduler: Windows Login");
    login.Add<OptionId::LoginMode>(m_loginMode)
        .Add<OptionId::LoginName>(m_arguments.loginName)
        .Add<OptionId::LoginPassword>(m_arguments.loginPassword);
    OptionGroup repository("Scheduler: Metadata Repository");
    repository.Add<OptionId::SchedMetaDsn>(m_arguments.metaDsn)
        .Add<OptionId::SchedMetaDsnArch>(m_dsnArchitecture)
        .Add<OptionId::SchedMetaDb>(m_arguments.metaDatabase)
        .Add<OptionId::SchedMetaUserName>(m_arguments.metaUserName)
        .Add<OptionId::SchedMetaPassword>(m_arguments.metaPassword)
        .Add<OptionId::SchedMetaTdWallet>();
    OptionGroup other("Scheduler: Other");
    other.Add<OptionId::HostName>(m_arguments.hostName)
        .Add<OptionId::IpService>(m_arguments.ipService)
        .Add<OptionId::ApiMode>(m_apiMode)
        .Add<OptionId::IniVersion>(m_arguments.iniVersion)
        .Add<OptionId::InsSchema>(m_arguments.insSchema);
    OptionGroup logging("Scheduler: Logging");
    logging.Add<OptionId::LogFileName>(m_arguments.logFileName)
        .Add<OptionId::LogGenerations>(m_arguments.logGenerations)
        .Add<OptionId::SchedLogLevel>(m_arguments.logLevel);
    // The groups are locals of this constructor, so the pointers passed here must not be used
    // after it returns.
    SetOwnOptionGroups({&general, &login, &repository, &other, &logging});
}

// Works on a copy, so m_arguments keeps its initial values for the four wrapped fields, and code
// that reads it directly would miss what the user chose. A new option bound to a wrapper needs its
// own assignment here, or its value never reaches the operations.
SchedulerArguments SchedulerSettingsCommand::Arguments() const
{
    SchedulerArguments arguments = m_arguments;
    // Runs whether or not the option was given, so the default in effect is the wrapper's initial
    // value and not the one in SchedulerArguments.
    arguments.startupMode = m_startupMode.value;
    arguments.loginMode = m_loginMode.value;
    arguments.apiMode = m_apiMode.value;
    // Holds Bits32 when the option is not given. SchedulerConfiguration::FromOptions copies it
    // only if the option is present in the map, so this default is not recorded as a choice.
    arguments.metaDsnArchitecture = m_dsnArchitecture.value;
    return arguments;
}

SchedulerAddCommand::SchedulerAddCommand(const CommandRow& row, ExecutionContext& context)
    : SchedulerSettingsCommand(row, context)
{}

VerbOutcome SchedulerAddCommand::Work(VerbRun& run)
{
    const SchedulerArguments arguments = Arguments();
    // The arguments alone cannot show whether an option was given: maxJobs is 9 both by default
    // and after an explicit 9. The parsed map goes along because
    // SchedulerConfiguration::FromOptions counts option names in it to tell the two apart.
    SchedulerOperations::Add(arguments, Variables(), run.Progress());
    // Both lines repeat the option values, so the path is the text the user gave and is empty when
    // the option was left out.
    return {{L"Successfully added a new scheduler named " + InDoubleQuotes(arguments.serviceName),
             L"Service executable is " + InDoubleQuotes(arguments.exePathName)},
            L"Adding a scheduler configuration succeeded",
            std::nullopt};
}

SchedulerModifyCommand::SchedulerModifyCommand(const CommandRow& row, ExecutionContext& context)
    : SchedulerSettingsCommand(row, context)
{}

VerbOutcome SchedulerModifyCommand::Work(VerbRun& run)
{
    const SchedulerArguments arguments = Arguments();
    // Takes the same pair as Add. Here the difference between a given and a defaulted value
    // matters most, as a default mistaken for a choice could replace a stored setting.
    SchedulerOperations::Modify(arguments, Variables(), run.Progress());
    return {{L"Successfully modified an existing scheduler named " + InDoubleQuotes(arguments.serviceName)},
            L"Modifying the scheduler configuration succeeded",
            std::nullopt};
}

// ---------------------------------------------------------------- One scheduler by name

SchedulerNameCommand::SchedulerNameCommand(const CommandRow& row, ExecutionContext& context,
                                           const SchedulerNameVerb& verb)
    : VerbCommand(row, context), m_verb(verb)
{
    // Binds the option to m_name, which is still empty at this point. The help text comes from the
    // table, so m_verb has to be set first, as the initializer list does.
    Options().Require<OptionId::Name>(m_name, m_verb.nameHelp);
}

std::wstring SchedulerNameCommand::AboutTo() const
{
    return m_verb.aboutTo + m_name + L"]";
}

// Serves every command that hands a table to this class; the derived classes add only a
// constructor. A new command of this kind needs a table and such a class, provided its operation
// takes just the name and the progress and returns nothing.
VerbOutcome SchedulerNameCommand::Work(VerbRun& run)
{
    // The operation reports failure only by throwing, since it has no return value to check here.
    m_verb.operation(m_name, run.Progress());
    return {{m_verb.success + InDoubleQuotes(m_name)}, m_verb.logLine, std::nullopt};
}

SchedulerDeleteCommand::SchedulerDeleteCommand(const CommandRow& row, ExecutionContext& context)
    : SchedulerNameCommand(row, context, kDelete)
{}

SchedulerPauseCommand::SchedulerPauseCommand(const CommandRow& row, ExecutionContext& context)
    : SchedulerNameCommand(row, context, kPause)
{}

SchedulerRestartCommand::SchedulerRestartCommand(const CommandRow& row, ExecutionContext& context)
    : SchedulerNameCommand(row, context, kRestart)
{}

SchedulerResumeCommand::SchedulerResumeCommand(const CommandRow& row, ExecutionContext& context)
    : SchedulerNameCommand(row, context, kResume)
{}

SchedulerStartCommand::SchedulerStartCommand(const CommandRow& row, ExecutionContext& context)
    : SchedulerNameCommand(row, context, kStart)
{}

SchedulerStopCommand::SchedulerStopCommand(const CommandRow& row, ExecutionContext& context)
    : SchedulerNameCommand(row, context, kStop)
{}

// ---------------------------------------------------------------- Show

SchedulerShowCommand::SchedulerShowCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, kExistingConfiguration);
}

VerbOutcome SchedulerShowCommand::Work(VerbRun& run)
{
    // Read before the record set is begun, so a configuration that cannot be read leaves no empty
    // set behind.
    const SchedulerConfiguration configuration = SchedulerOperations::Show(m_name, run.Progress());
    run.BeginRecordSet(L"Scheduler Configuration");
    // The record is keyed by the name as the user typed it, while the Service Name field below
    // holds the stored one. The two can differ in letter case, because configuration files are
    // matched without regard to case.
    const RecordScope record = run.Record(m_name);
    WriteOptionalText(record, L"Host Name", configuration.HostName);
    WriteOptionalText(record, L"IP Service", configuration.IpService);
    // SchedulerConfiguration::Read sets LoginName only for a specific user, so for a configuration
    // it filled, the system account shows as a missing field. LoginMode and Password are not
    // written to the record at all.
    WriteOptionalText(record, L"Service Login", configuration.LoginName);
    WriteOptionalText(record, L"Scheduler Name", configuration.SchedulerName);
    WriteOptionalText(record, L"Work Directory", configuration.WorkDirectory);
    WriteOptionalText(record, L"Service Name", configuration.ServiceName);
    WriteOptionalText(record, L"Display Name", configuration.DisplayName);
    WriteOptionalText(record, L"Log File Name", configuration.LogFile);
    WriteOptionalText(record, L"Tns Name", configuration.TnsService);
    WriteOptionalText(record, L"Database Name", configuration.MetaDatabase);
    // Mode 2 gives "OracleOCI64", and a number outside 0 to 2 gives the fallback text. Unknown
    // text in a file does not get that far: ParseApiModeText returns nothing for it, Read leaves
    // ApiMode unset, and the field is left out.
    if (configuration.ApiMode)
        record->WriteString(L"Load Type", ApiModeToText(*configuration.ApiMode).value_or(L"(unrecognised)"));
    WriteOptionalText(record, L"Ini Version", configuration.Version);
    WriteOptionalText(record, L"Odbc Dsn", configuration.OdbcDsn);
    if (configuration.DsnArchitecture)
        record->WriteString(L"Odbc Dsn Architecture", ArchitectureToString(*configuration.DsnArchitecture));
    WriteOptionalText(record, L"Odbc UserName", configuration.User);
    WriteOptionalText(record, L"Ins Schema", configuration.InsSchema);
    WriteOptionalLong(record, L"Log Level", configuration.LogLevel);
    WriteOptionalLong(record, L"Log Generations", configuration.LogGenerations);
    WriteOptionalLong(record, L"Max Jobs", configuration.MaxJobs);
    WriteOptionalLong(record, L"Refresh Interval", configuration.RefreshInterval);
    WriteOptionalLong(record, L"Clean Hour", configuration.CleanHour);
    const std::wstring done = L"Showing the scheduler configuration succeeded";
    return {{done}, done, std::nullopt};
}

// ---------------------------------------------------------------- List all

SchedulerListAllCommand::SchedulerListAllCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{}

VerbOutcome SchedulerListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    const std::vector<SchedulerListEntry> entries = SchedulerOperations::ListAll(run.Progress());
    // Begun even when there are no entries, so a machine without schedulers yields an empty set
    // and still the success message.
    run.BeginRecordSet(L"Schedulers");
    for (const SchedulerListEntry& entry : entries) {
        // Declared inside the loop so that each scope ends before the next entry's record is
        // opened. The fields below are plain values, not optionals, so every entry gets the same
        // set, with empty texts included.
        const RecordScope record = run.Record(entry.serviceName);
        record->WriteString(L"Display Name", entry.displayName);
        record->WriteString(L"Status", entry.status);
        record->WriteString(L"Startup Mode", entry.startupMode);
        record->WriteString(L"Error Message", entry.errorMessage);
        record->WriteString(L"ODBC DSN", entry.odbcDsn);
        record->WriteString(L"Database Name", entry.databaseName);
        record->WriteString(L"Scheduler Name", entry.schedulerName);
        record->WriteLong(L"Log Level", entry.logLevel);
    }
    const std::wstring done = L"Listing all scheduler configurations succeeded";
    return {{done}, done, std::nullopt};
}

// ---------------------------------------------------------------- Generate an ID

SchedulerGenerateIdCommand::SchedulerGenerateIdCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    // When the option is not given, m_prefix keeps its initial "WIN", and the messages and the
    // generated ID both use that.
    Options().Add<OptionId::Prefix>(m_prefix);
}

VerbOutcome SchedulerGenerateIdCommand::Work(VerbRun& run)
{
    const std::wstring id = SchedulerOperations::GenerateId(m_prefix, run.Progress());
    run.BeginRecordSet(L"Scheduler ID");
    const RecordScope record = run.Record(L"Scheduler ID");
    record->WriteString(L"Unique ID", id);
    // The ID itself appears in the record and the log line, while the success message names only
    // the prefix.
    return {{L"Successfully generated a new unique ID using the prefix " + InDoubleQuotes(m_prefix)},
            L"Generating a unique ID succeeded. ID is " + InDoubleQuotes(id),
            std::nullopt};
}

}  // namespace Orvalin::KelCli
