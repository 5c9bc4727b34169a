#include "KelCli/Commands/Scheduler/SchedulerOperations.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <optional>
#include <stdexcept>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/NameTurn.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "ServiceLib/Scm.h"
#include "ServiceLib/ServiceErrors.h"
#include "ServiceLib/ServiceException.h"

namespace Orvalin::KelCli {
namespace {

constexpr std::chrono::seconds kServiceTimeout(30);
constexpr int32_t kSpecificUser = 1;
constexpr const char* kLoginNameRequired =
    "A log in name must be specified when log in mode is SpecificUser. Use the --login-name program option to "
    "specify it.";

// Where the local service manager keeps the records of the programs it
// started: beside the other data of the product, so that every run of this
// program finds them.
std::wstring ServiceRunFolder()
{
    return JoinPath(GetInstallPaths().productDataFolder, L"Services");
}

Scm::ScmHandle OpenScm()
{
    KEL_LOG(trace) << "Opening the SCM";
    Scm::ServiceManagerSettings settings = Scm::ServiceManagerSettings::Chosen(ServiceRunFolder());
    // The local back end keeps its run records there: a folder that another
    // user controls could make a stop signal any process.
    if (settings.kind == Scm::ServiceManagerKind::Local)
        PrepareProductFolder(PathFromText(settings.runFolder));
    return Scm::OpenServiceControlManager(L"", L"", settings);
}

// Whether a service of the name is installed; a name the service manager
// cannot open is left to the install to refuse in its own words.
bool ServiceInstalled(const Scm::ScmHandle& scm, const std::wstring& name)
{
    try {
        Scm::OpenService(scm, name, Scm::SERVICE_QUERY_STATUS);
        return true;
    } catch (const Scm::ServiceException&) {
        return false;
    }
}

Scm::Service OpenNamedService(const Scm::ScmHandle& scm, const std::wstring& name)
{
    KEL_LOG(debug) << "Attempting to open a service named [" << ToLogText(name) << "]";
    return Scm::OpenService(scm, name, Scm::SERVICE_ALL_ACCESS);
}

std::wstring InSingleQuotes(const std::wstring& name)
{
    return L"'" + name + L"'";
}

// The turn of the scheduler configurations: one add, modify or delete at a
// time on the machine, from the look at the service and its file through
// the last change of either. Two commands on one name at one moment would
// otherwise each find what the other is about to change: an add refused
// because the other had installed the service would take away the file the
// other wrote, a modify beside a delete would write a file for a service
// that is gone. An exclusive lock on a lock file of the configurations'
// folder that only its owner can open (OwnerLock), given back when the
// command's descriptor closes, so that no end of a command leaves it behind
// and no other user can hold the scheduler's writers.
class SchedulerTurn {
public:
    SchedulerTurn()
        : m_folder(Prepared(PathFromText(GetInstallPaths().schedulerFolder))),
          m_lock(m_folder, ".lock", "turn",
                 L"the turn of the scheduler configurations in " + WideFromExceptionText(m_folder.Path().c_str()),
                 kTurnWait)
    {
        if (!m_lock.Fault().empty())
            throw std::runtime_error(m_lock.Fault());
        if (m_lock.Error())
            throw std::runtime_error("Unable to lock the folder \"" + m_folder.Path().string() +
                                     "\": " + std::strerror(m_lock.Error()));
        if (m_lock.TimedOut())
            throw std::runtime_error("Another command has been changing the scheduler configurations for " +
                                     std::to_string(kTurnWait.count()) +
                                     " seconds: nothing was changed. Try again when it has ended.");
        NoteNameTurnTaken(SchedulerNames);
    }
    SchedulerTurn(const SchedulerTurn&) = delete;
    SchedulerTurn& operator=(const SchedulerTurn&) = delete;

private:
    static constexpr std::chrono::seconds kTurnWait{60};

    static OpenFolder Prepared(const std::filesystem::path& folder) { return *OpenProductFolder(folder, true); }

    OpenFolder m_folder;
    OwnerLock m_lock;
};

// The configuration file of a scheduler as it was before an add replaced
// it, so that an add that cannot install its service leaves the file as it
// found it: an existing scheduler's settings must not be lost to a command
// that failed. The earlier file is read through the one door of these files
// (SchedulerConfiguration::Copy), so that a link, a pipe or a file another
// user put there stops the add by name before anything is written, and the
// undo puts back only what that read gave, with the bits it had. Only what
// this command wrote is undone: a file that is no longer the one it wrote is
// left alone.
class ConfigurationFileGuard {
public:
    explicit ConfigurationFileGuard(const std::wstring& serviceName)
        : m_serviceName(serviceName), m_earlier(SchedulerConfiguration::Copy(serviceName, L""))
    {}

    // Writes the file; from then on Restore undoes it.
    void Write(const SchedulerConfiguration& record) { m_written = SchedulerConfiguration::Write(record, L""); }

    void Restore() const noexcept
    {
        try {
            if (!m_written || !SchedulerConfiguration::PutBack(m_serviceName, L"", m_earlier, *m_written))
                KEL_LOG(debug) << "The configuration file of [" << ToLogText(m_serviceName)
                               << "] is not the one this command wrote, or could not be put back";
        } catch (const std::exception& e) {
            KEL_LOG(error) << "Unable to restore the configuration file of [" << ToLogText(m_serviceName)
                           << "]: " << e.what();
        }
    }

private:
    std::wstring m_serviceName;
    std::optional<SchedulerConfiguration::FileCopy> m_earlier;
    std::optional<std::string> m_written;
};

// Start, stop, pause and resume: what each reports and logs, the state in
// which it has nothing to do, and its request.
struct ServiceAction {
    const wchar_t* progress;
    uint32_t idleState;
    const char* skip;
    const char* attempt;
    void (*act)(Scm::Service& service);
};

void RunServiceAction(const std::wstring& name, ProgressSequence& progress, const ServiceAction& action)
{
    Scm::ScmHandle scm = OpenScm();
    Scm::Service service = OpenNamedService(scm, name);
    progress.ReportIfDue(action.progress + name + L"'");
    if (service.QueryStatus() == action.idleState) {
        KEL_LOG(info) << "The service [" << ToLogText(name) << action.skip;
        return;
    }
    KEL_LOG(info) << action.attempt << ToLogText(name) << "]";
    action.act(service);
}

}  // namespace

std::wstring ServiceStateText(uint32_t state)
{
    switch (state) {
        case Scm::SERVICE_STOPPED:
            return L"Stopped";
        case Scm::SERVICE_START_PENDING:
            return L"Start Pending";
        case Scm::SERVICE_STOP_PENDING:
            return L"Stop Pending";
        case Scm::SERVICE_RUNNING:
            return L"Running";
        case Scm::SERVICE_CONTINUE_PENDING:
            return L"Continue Pending";
        case Scm::SERVICE_PAUSE_PENDING:
            return L"Pause Pending";
        case Scm::SERVICE_PAUSED:
            return L"Paused";
        default:
            return L"(Unrecognised)";
    }
}

// ---------------------------------------------------------------- Add and modify

void SchedulerOperations::Add(const SchedulerArguments& arguments, const boost::program_options::variables_map& options,
                              ProgressSequence& progress)
{
    if (arguments.schedulerName.empty())
        throw std::runtime_error("A scheduler name is required. Use the --sched-name program option to specify it.");
    if (arguments.exePathName.empty())
        throw std::runtime_error(
            "A path to an executable file is required. Use the --exe-path-name program option to specify it.");
    if (arguments.loginMode == kSpecificUser && arguments.loginName.empty())
        throw std::runtime_error(kLoginNameRequired);
    CheckLengthLimits(arguments);

    const std::wstring& name = arguments.serviceName;
    Scm::ScmHandle scm = OpenScm();
    const bool specificUser = arguments.loginMode == kSpecificUser;
    const std::wstring account = specificUser ? arguments.loginName : std::wstring();
    const std::wstring password = specificUser ? arguments.loginPassword : std::wstring();

    const SchedulerTurn turn;
    // A service of the name is refused as the service manager refuses it,
    // before its file is touched: the file is the other scheduler's.
    if (ServiceInstalled(scm, name))
        throw Scm::ServiceException("Unable to install the service " + QuotedForMessage(name),
                                    Scm::ERROR_SERVICE_EXISTS);
    progress.ReportIfDue(L"Writing out scheduler config for " + InSingleQuotes(name));
    KEL_LOG(debug) << "Writing out a configuration file for [" << ToLogText(name) << "]";
    ConfigurationFileGuard earlierFile(name);
    earlierFile.Write(SchedulerConfiguration::FromOptions(arguments, options));

    progress.ReportIfDue(L"Installing a new scheduler service named " + InSingleQuotes(name));
    KEL_LOG(info) << "Installing a new service named [" << ToLogText(name) << "]";
    std::optional<Scm::Service> service;
    try {
        service.emplace(Scm::InstallService(scm, name, SchedulerConfiguration::DefaultDisplayName(name),
                                            arguments.exePathName, account, password,
                                            static_cast<uint32_t>(arguments.startupMode), L"", {}));
    } catch (...) {
        earlierFile.Restore();
        throw;
    }

    progress.ReportIfDue(L"Starting service " + InSingleQuotes(name));
    KEL_LOG(info) << "Starting service [" << ToLogText(name) << "]";
    try {
        service->Start({}, kServiceTimeout);
    } catch (const Scm::ServiceException& e) {
        KEL_LOG(error) << "The service [" << ToLogText(name) << "] failed to start, but was installed. " << e.what();
        // A service added disabled is not meant to run; any other that did
        // not start fails the add, which leaves it installed.
        if (e.Code() != Scm::ERROR_SERVICE_DISABLED)
            throw std::runtime_error("The service " + QuotedForMessage(name) +
                                     " was installed, but did not start: " + e.what());
    }
    KEL_LOG(info) << "Added a new scheduler configuration named [" << ToLogText(name) << "]";
}

void SchedulerOperations::Modify(const SchedulerArguments& arguments,
                                 const boost::program_options::variables_map& options, ProgressSequence& progress)
{
    CheckLengthLimits(arguments);
    const std::wstring& name = arguments.serviceName;
    const SchedulerTurn turn;
    KEL_LOG(debug) << "Updating the configuration file for [" << ToLogText(name) << "]";
    SchedulerConfiguration merged = SchedulerConfiguration::FromOptions(arguments, options);
    merged.FillMissingFrom(SchedulerConfiguration::Read(name, L""));
    if (merged.LoginMode && *merged.LoginMode == kSpecificUser && (!merged.LoginName || merged.LoginName->empty()))
        throw std::runtime_error(kLoginNameRequired);

    progress.ReportIfDue(L"Writing out scheduler config for " + InSingleQuotes(name));
    SchedulerConfiguration::Write(merged, L"");

    Scm::ScmHandle scm = OpenScm();
    progress.ReportIfDue(L"Updating scheduler service " + InSingleQuotes(name));
    Scm::Service service = OpenNamedService(scm, name);
    const auto given = [&](const char* option) { return options.count(option) != 0; };
    if (given("startup-mode"))
        service.SetStartType(static_cast<uint32_t>(arguments.startupMode));
    if (given("exe-path-name"))
        service.SetBinaryPathName(arguments.exePathName);
    if (given("login-name"))
        service.SetLoginName(arguments.loginName);
    if (given("login-password"))
        service.SetPassword(arguments.loginPassword);
    service.SetDisplayName(SchedulerConfiguration::DefaultDisplayName(name));
    KEL_LOG(info) << "Modified the scheduler configuration for [" << ToLogText(name) << "]";
}

// ---------------------------------------------------------------- Delete, show, list

void SchedulerOperations::Delete(const std::wstring& serviceName, ProgressSequence& progress)
{
    if (serviceName.empty())
        throw std::runtime_error("A service name is required");
    Scm::ScmHandle scm = OpenScm();
    const SchedulerTurn turn;
    progress.ReportIfDue(L"Uninstalling scheduler service " + InSingleQuotes(serviceName));
    KEL_LOG(debug) << "Attempting to delete a scheduler configuration named [" << ToLogText(serviceName) << "]";
    Scm::UninstallService(scm, serviceName);
    KEL_LOG(debug) << "Attempting to remove a configuration file from disk for scheduler [" << ToLogText(serviceName)
                   << "]";
    SchedulerConfiguration::Remove(serviceName, L"");
    KEL_LOG(info) << "Deleted the scheduler configuration for [" << ToLogText(serviceName) << "]";
}

SchedulerConfiguration SchedulerOperations::Show(const std::wstring& serviceName, ProgressSequence& progress)
{
    KEL_LOG(trace) << "Checking if [" << ToLogText(serviceName) << "] has Orvalin scheduler configuration on disk";
    if (!SchedulerConfiguration::Exists(serviceName, L""))
        throw std::runtime_error("Configuration file missing for " + ToLogText(serviceName));
    progress.ReportIfDue(L"Loading scheduler config for " + InSingleQuotes(serviceName));
    return SchedulerConfiguration::Read(serviceName, L"");
}

std::vector<SchedulerListEntry> SchedulerOperations::ListAll(ProgressSequence& progress)
{
    Scm::ScmHandle scm = OpenScm();
    KEL_LOG(info) << "Attempting to list all 'Win32 Own Process' services known to the SCM";
    const std::vector<Scm::ServiceInfo> services = Scm::ListServices(scm);
    KEL_LOG(trace) << "There are [" << services.size() << "] services available";

    std::vector<SchedulerListEntry> entries;
    for (const Scm::ServiceInfo& info : services) {
        if (!StartsWithCompanyName(info.displayName))
            continue;
        const std::wstring& name = info.serviceName;
        KEL_LOG(trace) << "Gathering state for the [" << ToLogText(name) << "] service";
        progress.ReportIfDue(L"Gathering scheduler service state for " + InSingleQuotes(name));
        SchedulerListEntry entry;
        entry.serviceName = name;
        entry.displayName = info.displayName;
        entry.status = ServiceStateText(info.status.currentState);
        try {
            KEL_LOG(trace) << "About to open the service [" << ToLogText(name) << "]";
            Scm::Service service = Scm::OpenService(scm, name, Scm::SERVICE_QUERY_CONFIG);
            KEL_LOG(info) << "Querying [" << ToLogText(name) << "] for its configuration";
            const Scm::ServiceConfiguration config = service.GetConfiguration();
            entry.startupMode = Scm::StartTypeToString(config->startType).value_or(L"(Unrecognised)");
            KEL_LOG(info) << "Checking if [" << ToLogText(name) << "] has Orvalin scheduler configuration on disk";
            if (SchedulerConfiguration::Exists(name, L"")) {
                const SchedulerConfiguration file = SchedulerConfiguration::Read(name, L"");
                entry.odbcDsn = file.OdbcDsn.value_or(L"(empty)");
                entry.databaseName = file.MetaDatabase.value_or(L"(empty)");
                entry.schedulerName = file.SchedulerName.value_or(L"(empty)");
                entry.logLevel = file.LogLevel.value_or(2);
            } else {
                entry.errorMessage = L"Configuration file missing";
            }
        } catch (const std::exception& e) {
            KEL_LOG(error) << "Unable to gather state for the [" << ToLogText(name) << "] service";
            entry.errorMessage = WideFromExceptionText(e.what());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// ---------------------------------------------------------------- Service states

void SchedulerOperations::Start(const std::wstring& serviceName, ProgressSequence& progress)
{
    RunServiceAction(
        serviceName, progress,
        {L"Starting '", Scm::SERVICE_RUNNING, "] is already running; ignoring request to start it.",
         "Attempting to start the service [", [](Scm::Service& service) { service.Start({}, kServiceTimeout); }});
}

void SchedulerOperations::Stop(const std::wstring& serviceName, ProgressSequence& progress)
{
    RunServiceAction(
        serviceName, progress,
        {L"Stopping '", Scm::SERVICE_STOPPED, "] is already stopped; ignoring request to stop it.",
         "Attempting to stop the service [", [](Scm::Service& service) { service.Stop(kServiceTimeout); }});
}

void SchedulerOperations::Pause(const std::wstring& serviceName, ProgressSequence& progress)
{
    RunServiceAction(
        serviceName, progress,
        {L"Pausing '", Scm::SERVICE_PAUSED, "] is already paused; ignoring request to pause it.",
         "Attempting to pause the service [", [](Scm::Service& service) { service.Pause(kServiceTimeout); }});
}

void SchedulerOperations::Resume(const std::wstring& serviceName, ProgressSequence& progress)
{
    RunServiceAction(
        serviceName, progress,
        {L"Resuming '", Scm::SERVICE_RUNNING, "] is already running; ignoring request to resume it.",
         "Attempting to resume the service [", [](Scm::Service& service) { service.Resume(kServiceTimeout); }});
}

void SchedulerOperations::Restart(const std::wstring& serviceName, ProgressSequence& progress)
{
    Scm::ScmHandle scm = OpenScm();
    Scm::Service service = OpenNamedService(scm, serviceName);
    progress.ReportIfDue(L"Restarting '" + serviceName + L"'");
    if (service.QueryStatus() == Scm::SERVICE_STOPPED) {
        KEL_LOG(info) << "The service [" << ToLogText(serviceName) << "] is stopped; Attempting to start it.";
        service.Start({}, kServiceTimeout);
        return;
    }
    KEL_LOG(info) << "Attempting to restart the service [" << ToLogText(serviceName) << "]";
    if (service.IsRunning())
        service.Stop(kServiceTimeout);
    service.Start(service.StartArguments(), kServiceTimeout);
}

// ---------------------------------------------------------------- Scheduler IDs

std::wstring SchedulerOperations::GenerateId(const std::wstring& prefix, ProgressSequence& progress)
{
    if (prefix.size() != 3)
        throw std::runtime_error("Prefix must be exactly three characters");
    for (wchar_t c : prefix)
        if (!std::iswalpha(static_cast<wint_t>(c)))
            throw std::runtime_error("Prefix must be characters A-Z only");
    const std::vector<SchedulerListEntry> entries = ListAll(progress);
    KEL_LOG(info) << "Generating new scheduler ID";
    std::wstring upper;
    for (wchar_t c : prefix)
        upper += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    for (unsigned long long n = 1;; ++n) {
        wchar_t number[32];
        std::swprintf(number, sizeof number / sizeof number[0], L"%04llu", n);
        const std::wstring candidate = upper + number;
        bool taken = false;
        for (const SchedulerListEntry& entry : entries)
            taken = taken || entry.schedulerName == candidate;
        if (!taken) {
            KEL_LOG(info) << "Generated the scheduler ID [" << ToLogText(candidate) << "]";
            return candidate;
        }
        KEL_LOG(debug) << "The scheduler ID [" << ToLogText(candidate) << "] is already in use";
    }
}

// ---------------------------------------------------------------- Length limits

void SchedulerOperations::CheckLengthLimit(std::string_view optionName, const std::wstring& value, std::size_t limit)
{
    if (Utf16Length(value) >= limit)
        throw std::runtime_error("The --" + std::string(optionName) + " program option has a length limit of " +
                                 std::to_string(limit - 1) + " characters");
}

void SchedulerOperations::CheckLengthLimits(const SchedulerArguments& arguments)
{
    const struct {
        const char* option;
        const std::wstring& value;
        std::size_t limit;
    } limits[] = {
        {"host-name", arguments.hostName, 64},
        {"ip-service", arguments.ipService, 64},
        {"sched-name", arguments.schedulerName, 9},
        {"work-dir", arguments.workDirectory, 128},
        {"service-name", arguments.serviceName, 64},
        {"log-file-name", arguments.logFileName, 128},
        {"tns-name", arguments.tnsName, 64},
        {"sched-meta-db", arguments.metaDatabase, 256},
        {"sched-meta-dsn", arguments.metaDsn, 128},
        {"sched-meta-user-name", arguments.metaUserName, 64},
        {"sched-meta-password", arguments.metaPassword, 64},
        {"ins-schema", arguments.insSchema, 64},
        {"ini-version", arguments.iniVersion, 64},
    };
    for (const auto& limit : limits)
        CheckLengthLimit(limit.option, limit.value, limit.limit);
}

}  // namespace Orvalin::KelCli
