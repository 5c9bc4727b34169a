#include "ServiceLib/LocalServiceManager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/PasswordScrambler.h"
#include "CommonLib/Registry.h"
#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "ServiceLib/DetachedProcess.h"
#include "ServiceLib/ServiceErrors.h"
#include "ServiceLib/ServiceException.h"

namespace Orvalin::Scm {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kName = L"Name";
constexpr const wchar_t* kDisplayName = L"DisplayName";
constexpr const wchar_t* kImagePath = L"ImagePath";
constexpr const wchar_t* kObjectName = L"ObjectName";
constexpr const wchar_t* kPassword = L"Password";
constexpr const wchar_t* kStart = L"Start";
constexpr const wchar_t* kType = L"Type";
constexpr const wchar_t* kErrorControl = L"ErrorControl";
constexpr const wchar_t* kGroup = L"Group";
constexpr const wchar_t* kDependOnService = L"DependOnService";
constexpr const wchar_t* kRunId = L"RunId";

// What a service's program is given as its environment: what a service
// manager gives, never this program's own, which can hold login options.
constexpr std::string_view kServicePath = "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
constexpr const char* kPassedVariables[] = {"LANG", "LC_ALL", "TZ"};

// The error number of a failed use of the store. A service record another
// user could have put in place is refused by name: its text goes up as the
// one failure of the service layer, and nothing of it is used.
uint32_t FromRegistry(const Registry::Exception& e)
{
    switch (e.ResultCode()) {
        case Registry::ERROR_UNTRUSTED_KEY:
            throw ServiceException(e.what(), ERROR_ACCESS_DENIED);
        case Registry::ERROR_ACCESS_DENIED:
            return ERROR_ACCESS_DENIED;
        case Registry::ERROR_FILE_NOT_FOUND:
            return ERROR_SERVICE_DOES_NOT_EXIST;
        case Registry::ERROR_BADDB:
            return ERROR_BADDB;
        case Registry::ERROR_BADKEY:
            return ERROR_BADKEY;
        case Registry::ERROR_DISK_FULL:
            return ERROR_DISK_FULL;
        default:
            return e.LastError() != 0 ? ServiceErrorFromErrno(e.LastError()) : ERROR_GEN_FAILURE;
    }
}

// The error number of a failure other than the store's, for a catch
// handler to return: a refusal that names what is wrong (a ServiceException,
// such as FromRegistry throws) and a cancel go up as they are, never turned
// into a bare number.
uint32_t OtherFailure(const std::exception& e, uint32_t code)
{
    if (dynamic_cast<const ServiceException*>(&e) != nullptr || IsCancellation(e))
        throw;
    return code;
}

std::wstring ServiceKeyPath(std::wstring_view name)
{
    return std::wstring(ServicesKeyPath) + L"\\" + std::wstring(name);
}

// The service's key, or nothing when there is no such service.
std::shared_ptr<Registry::Key> OpenServiceKey(std::wstring_view name)
{
    std::shared_ptr<Registry::Key> key;
    if (!Registry::LocalMachineKey::Instance()->TryOpenKey(ServiceKeyPath(name), key))
        return nullptr;
    return key;
}

std::wstring ReadText(Registry::Key& key, const wchar_t* name)
{
    std::shared_ptr<Registry::Value> value;
    if (!key.TryGetValue(name, value))
        return {};
    return value->GetString();
}

uint32_t ReadNumber(Registry::Key& key, const wchar_t* name, uint32_t fallback)
{
    std::shared_ptr<Registry::Value> value;
    if (!key.TryGetValue(name, value))
        return fallback;
    return value->GetDword();
}

void WriteText(Registry::Key& key, const wchar_t* name, std::wstring_view text)
{
    key.NewValue(name)->SetString(text);
}

void WriteNumber(Registry::Key& key, const wchar_t* name, uint32_t number)
{
    key.NewValue(name)->SetDword(number);
}

// Service names cannot hold "/", so it joins the names of a list.
std::wstring JoinNames(const std::vector<std::wstring>& names)
{
    std::wstring joined;
    for (const auto& name : names) {
        if (!joined.empty())
            joined += L'/';
        joined += name;
    }
    return joined;
}

std::vector<std::wstring> SplitNames(const std::wstring& joined)
{
    std::vector<std::wstring> names;
    std::size_t begin = 0;
    while (begin < joined.size()) {
        std::size_t end = joined.find(L'/', begin);
        if (end == std::wstring::npos)
            end = joined.size();
        if (end > begin)
            names.push_back(joined.substr(begin, end - begin));
        begin = end + 1;
    }
    return names;
}

// A run record's name: random, so that no service name ever becomes part of
// a path.
std::wstring NewRunId()
{
    std::random_device device;
    std::wstring id;
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        uint32_t bits = device();
        for (int k = 0; k < 8; ++k, bits >>= 4)
            id += kDigits[bits & 0xF];
    }
    return id;
}

// The program a service's run record names.
struct RunRecord {
    pid_t pid = 0;
    uint64_t startTime = 0;
    // A stop was asked for and the program had not yet ended.
    bool stopping = false;
};

// The folder of the run records, opened as the walk opens every folder of
// the program's: the folder itself never a link, none on the way one that
// another user could change. Nothing when it is missing, or unsound: a
// record in such a folder is no record.
std::optional<OpenFolder> OpenRunFolder(const fs::path& folder, bool create)
{
    try {
        return OpenSafeFolder(folder.parent_path(), folder.filename(),
                              create ? std::optional<mode_t>(0700) : std::nullopt);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A record is trusted only from a safe folder, through the one door of every
// file that steers a command (OpenTrustedFile: never a link, never a wait on
// a pipe, nobody else able to write it), as a file of the running user's
// own, naming a process and its start time: a record another user planted,
// or one without a start time, would turn a stop into a signal to any
// process group. Such a record is no record.
bool ReadRunRecord(const std::string& path, RunRecord& record)
{
    const std::optional<OpenFolder> folder = OpenRunFolder(fs::path(path).parent_path(), false);
    if (!folder)
        return false;
    std::string text;
    try {
        const std::optional<TrustedFile> file = OpenTrustedFile(*folder, fs::path(path).filename().string());
        if (!file || file->Status().st_uid != ::geteuid())
            return false;
        text = file->ReadAll(127);
    } catch (const std::exception& e) {
        if (IsCancellation(e))
            throw;
        return false;
    }
    std::istringstream in(text);
    long long pid = 0;
    unsigned long long startTime = 0;
    int stopping = 0;
    if (!(in >> pid >> startTime >> stopping) || pid <= 0 || startTime == 0)
        return false;
    record.pid = static_cast<pid_t>(pid);
    record.startTime = startTime;
    record.stopping = stopping != 0;
    return true;
}

// Removes a record from a safe folder; another user's folder is left alone.
void RemoveRunRecord(const std::string& path)
{
    if (const std::optional<OpenFolder> folder = OpenRunFolder(fs::path(path).parent_path(), false))
        ::unlinkat(folder->Fd(), fs::path(path).filename().c_str(), 0);
}

// Written whole through a rename, so a reader never sees half a record, into
// a folder of the user's own or root's that no other user can change.
uint32_t WriteRunRecord(const std::string& path, const RunRecord& record)
{
    const fs::path folderPath = fs::path(path).parent_path();
    if (const int error = CreateFoldersOwnerOnly(folderPath.parent_path().string()))
        return ServiceErrorFromErrno(error);
    const std::optional<OpenFolder> folder = OpenRunFolder(folderPath, true);
    if (!folder)
        return ERROR_ACCESS_DENIED;
    const std::string text = std::to_string(record.pid) + ' ' + std::to_string(record.startTime) + ' ' +
                             (record.stopping ? '1' : '0') + '\n';
    FileWriteOptions options;
    options.ExactMode = 0600;
    const FileWriteResult written =
        WriteFileAtomically(folder->Entry(fs::path(path).filename().string()), text, options);
    return written ? ERROR_SUCCESS : ServiceErrorFromErrno(written.Error);
}

// The state of the program a record names; a program that has ended, or a
// process id that another program now has, is a stopped service.
uint32_t StateOf(const RunRecord& record)
{
    const ProcessProbe probe = ProbeProcess(record.pid);
    if (probe.state == ProcessState::Gone || probe.startTime != record.startTime)
        return SERVICE_STOPPED;
    if (record.stopping)
        return SERVICE_STOP_PENDING;
    return probe.state == ProcessState::Stopped ? SERVICE_PAUSED : SERVICE_RUNNING;
}

// Whether the record names a program that has not ended.
bool RecordsARunningProgram(const std::string& runPath, RunRecord& record)
{
    return ReadRunRecord(runPath, record) && StateOf(record) != SERVICE_STOPPED;
}

// The account a service runs as: nothing for this program's own. Only the
// local machine's accounts exist here, written as "name" or ".\name".
uint32_t AccountFor(const std::wstring& objectName, std::optional<ProcessAccount>& account)
{
    account.reset();
    if (objectName.empty() || EqualsIgnoreAsciiCase(objectName, LocalSystemAccount) || ::geteuid() != 0)
        return ERROR_SUCCESS;
    std::wstring name = objectName;
    if (name.size() > 2 && name[0] == L'.' && name[1] == L'\\')
        name = name.substr(2);
    if (name.find(L'\\') != std::wstring::npos || name.find(L'@') != std::wstring::npos)
        return ERROR_SERVICE_LOGON_FAILED;
    account = LookUpAccount(Utf16ToUtf8Lossy(name));
    return account ? ERROR_SUCCESS : ERROR_SERVICE_LOGON_FAILED;
}

std::vector<std::string> EnvironmentFor(const std::optional<ProcessAccount>& account)
{
    const ProcessAccount who = account ? *account : CurrentAccount();
    std::vector<std::string> environment;
    environment.emplace_back(kServicePath);
    if (!who.home.empty())
        environment.push_back("HOME=" + who.home);
    if (!who.name.empty()) {
        environment.push_back("USER=" + who.name);
        environment.push_back("LOGNAME=" + who.name);
    }
    if (!who.shell.empty())
        environment.push_back("SHELL=" + who.shell);
    for (const char* name : kPassedVariables)
        if (const char* value = std::getenv(name); value != nullptr)
            environment.push_back(std::string(name) + "=" + value);
    return environment;
}

uint32_t FromStartFailure(const StartResult& result)
{
    switch (result.failure) {
        case StartFailure::None:
            return ERROR_SUCCESS;
        case StartFailure::Account:
            return ERROR_SERVICE_LOGON_FAILED;
        case StartFailure::Program:
            if (result.error == ENOENT || result.error == ENOTDIR)
                return ERROR_FILE_NOT_FOUND;
            return ServiceErrorFromErrno(result.error);
        case StartFailure::System:
            return ServiceErrorFromErrno(result.error);
    }
    return ERROR_GEN_FAILURE;
}

// Asks the program's whole process group to end; a paused one is woken so
// that it can.
void SignalStop(const RunRecord& record)
{
    if (SignalProcessGroup(record.pid, record.startTime, SIGTERM))
        SignalProcessGroup(record.pid, record.startTime, SIGCONT);
}

}  // namespace

LocalServiceManager::LocalServiceManager(std::wstring runFolder) : m_runFolder(std::move(runFolder)) {}

std::wstring LocalServiceManager::RunRecordPath(const std::wstring& runId) const
{
    return (fs::path(Utf16ToUtf8(m_runFolder)) / (Utf16ToUtf8(runId) + ".run")).wstring();
}

uint32_t LocalServiceManager::ListServices(std::vector<ServiceInfo>& services)
{
    services.clear();
    try {
        std::shared_ptr<Registry::Key> all;
        if (!Registry::LocalMachineKey::Instance()->TryOpenKey(ServicesKeyPath, all))
            return ERROR_SUCCESS;
        for (const auto& keyName : all->SubKeyNames()) {
            std::shared_ptr<Registry::Key> key;
            if (!all->TryOpenKey(keyName, key))
                continue;
            ServiceInfo info;
            info.serviceName = ReadText(*key, kName);
            if (info.serviceName.empty())
                info.serviceName = keyName;
            info.displayName = ReadText(*key, kDisplayName);
            if (const uint32_t error = QueryStatus(info.serviceName, info.status); error != ERROR_SUCCESS)
                return error;
            services.push_back(std::move(info));
        }
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    } catch (const std::exception& e) {
        return OtherFailure(e, ERROR_BADDB);
    }
    return ERROR_SUCCESS;
}

uint32_t LocalServiceManager::CreateService(const ServiceDefinition& definition)
{
    if (definition.startType > SERVICE_DISABLED || definition.binaryPathName.empty())
        return ERROR_INVALID_PARAMETER;
    try {
        if (OpenServiceKey(definition.serviceName))
            return ERROR_SERVICE_EXISTS;
        std::vector<ServiceInfo> services;
        if (const uint32_t error = ListServices(services); error != ERROR_SUCCESS)
            return error;
        const std::wstring& display = definition.displayName.empty() ? definition.serviceName : definition.displayName;
        for (const auto& other : services)
            if (EqualsIgnoreUpperCase(other.serviceName, display) || EqualsIgnoreUpperCase(other.displayName, display))
                return ERROR_DUPLICATE_SERVICE_NAME;
        auto key = Registry::LocalMachineKey::Instance()->CreateKey(ServiceKeyPath(definition.serviceName));
        WriteText(*key, kName, definition.serviceName);
        WriteText(*key, kDisplayName, display);
        WriteText(*key, kImagePath, definition.binaryPathName);
        WriteText(*key, kObjectName,
                  definition.serviceStartName.empty() ? std::wstring(LocalSystemAccount) : definition.serviceStartName);
        if (!definition.password.empty())
            WriteText(*key, kPassword, ScramblePassword(definition.password));
        WriteNumber(*key, kStart, definition.startType);
        WriteNumber(*key, kType, SERVICE_WIN32_OWN_PROCESS);
        WriteNumber(*key, kErrorControl, SERVICE_ERROR_NORMAL);
        WriteText(*key, kGroup, definition.loadOrderGroup);
        WriteText(*key, kDependOnService, JoinNames(definition.dependencies));
        WriteText(*key, kRunId, NewRunId());
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    } catch (const std::exception& e) {
        return OtherFailure(e, ERROR_GEN_FAILURE);
    }
    return ERROR_SUCCESS;
}

uint32_t LocalServiceManager::FindService(std::wstring_view name)
{
    try {
        return OpenServiceKey(name) ? ERROR_SUCCESS : ERROR_SERVICE_DOES_NOT_EXIST;
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    }
}

uint32_t LocalServiceManager::DeleteService(std::wstring_view name)
{
    try {
        auto key = OpenServiceKey(name);
        if (!key)
            return ERROR_SERVICE_DOES_NOT_EXIST;
        // A program still running is asked to end, as a service marked for
        // deletion ends with its next stop; nothing would track it later.
        const std::string runPath = Utf16ToUtf8(RunRecordPath(ReadText(*key, kRunId)));
        RunRecord record;
        if (RecordsARunningProgram(runPath, record))
            SignalStop(record);
        RemoveRunRecord(runPath);
        if (!Registry::LocalMachineKey::Instance()->DeleteKey(ServiceKeyPath(name)))
            return ERROR_SERVICE_DOES_NOT_EXIST;
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    }
    return ERROR_SUCCESS;
}

uint32_t LocalServiceManager::QueryStatus(std::wstring_view name, ServiceStatus& status)
{
    try {
        auto key = OpenServiceKey(name);
        if (!key)
            return ERROR_SERVICE_DOES_NOT_EXIST;
        const std::string runPath = Utf16ToUtf8(RunRecordPath(ReadText(*key, kRunId)));
        RunRecord record;
        uint32_t state = SERVICE_STOPPED;
        if (ReadRunRecord(runPath, record)) {
            state = StateOf(record);
            if (state == SERVICE_STOPPED)
                RemoveRunRecord(runPath);
        }
        status = StatusInState(state);
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    }
    return ERROR_SUCCESS;
}

uint32_t LocalServiceManager::StartService(std::wstring_view name, const std::vector<std::wstring>& arguments)
{
    try {
        auto key = OpenServiceKey(name);
        if (!key)
            return ERROR_SERVICE_DOES_NOT_EXIST;
        ServiceStatus status;
        if (const uint32_t error = QueryStatus(name, status); error != ERROR_SUCCESS)
            return error;
        if (status.currentState != SERVICE_STOPPED)
            return ERROR_SERVICE_ALREADY_RUNNING;
        if (ReadNumber(*key, kStart, SERVICE_DEMAND_START) == SERVICE_DISABLED)
            return ERROR_SERVICE_DISABLED;

        DetachedProgram program;
        std::vector<std::wstring> words = SplitCommandLine(ReadText(*key, kImagePath));
        if (words.empty())
            return ERROR_FILE_NOT_FOUND;
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (const auto& word : words)
            program.arguments.push_back(Utf16ToUtf8(word));
        if (const uint32_t error = AccountFor(ReadText(*key, kObjectName), program.account); error != ERROR_SUCCESS)
            return error;
        program.environment = EnvironmentFor(program.account);

        const StartResult started = StartDetachedProcess(program);
        if (const uint32_t error = FromStartFailure(started); error != ERROR_SUCCESS)
            return error;
        const uint32_t error = WriteRunRecord(Utf16ToUtf8(RunRecordPath(ReadText(*key, kRunId))),
                                              RunRecord{started.pid, started.startTime, false});
        if (error != ERROR_SUCCESS) {
            // A program nothing records could never be stopped.
            SignalProcessGroup(started.pid, started.startTime, SIGKILL);
            return error;
        }
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    } catch (const std::logic_error&) {
        return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

uint32_t LocalServiceManager::ControlService(std::wstring_view name, uint32_t control, ServiceStatus& status)
{
    try {
        auto key = OpenServiceKey(name);
        if (!key)
            return ERROR_SERVICE_DOES_NOT_EXIST;
        if (control != SERVICE_CONTROL_STOP && control != SERVICE_CONTROL_PAUSE &&
            control != SERVICE_CONTROL_CONTINUE && control != SERVICE_CONTROL_INTERROGATE)
            return ERROR_INVALID_SERVICE_CONTROL;
        const std::string runPath = Utf16ToUtf8(RunRecordPath(ReadText(*key, kRunId)));
        RunRecord record;
        uint32_t state = ReadRunRecord(runPath, record) ? StateOf(record) : SERVICE_STOPPED;
        if (state == SERVICE_STOPPED) {
            RemoveRunRecord(runPath);
            status = StatusInState(state);
            return ERROR_SERVICE_NOT_ACTIVE;
        }
        if (state == SERVICE_STOP_PENDING && control != SERVICE_CONTROL_INTERROGATE) {
            status = StatusInState(state);
            return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
        }
        switch (control) {
            case SERVICE_CONTROL_STOP:
                record.stopping = true;
                if (const uint32_t error = WriteRunRecord(runPath, record); error != ERROR_SUCCESS)
                    return error;
                SignalStop(record);
                break;
            case SERVICE_CONTROL_PAUSE:
                SignalProcessGroup(record.pid, record.startTime, SIGSTOP);
                break;
            case SERVICE_CONTROL_CONTINUE:
                SignalProcessGroup(record.pid, record.startTime, SIGCONT);
                break;
            default:
                break;
        }
        state = StateOf(record);
        if (state == SERVICE_STOPPED)
            RemoveRunRecord(runPath);
        // The signal takes effect on its own time: the status right after
        // the request is the pending one until the process shows the change.
        if (control == SERVICE_CONTROL_PAUSE && state == SERVICE_RUNNING)
            state = SERVICE_PAUSE_PENDING;
        else if (control == SERVICE_CONTROL_CONTINUE && state == SERVICE_PAUSED)
            state = SERVICE_CONTINUE_PENDING;
        status = StatusInState(state);
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    }
    return ERROR_SUCCESS;
}

uint32_t LocalServiceManager::EndService(std::wstring_view name)
{
    try {
        auto key = OpenServiceKey(name);
        if (!key)
            return ERROR_SERVICE_DOES_NOT_EXIST;
        const std::string runPath = Utf16ToUtf8(RunRecordPath(ReadText(*key, kRunId)));
        RunRecord record;
        if (!RecordsARunningProgram(runPath, record))
            return ERROR_SERVICE_NOT_ACTIVE;
        // The record stays until the program is seen gone, so that the
        // state shows it running until then.
        SignalProcessGroup(record.pid, record.startTime, SIGKILL);
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    }
    return ERROR_SUCCESS;
}

uint32_t LocalServiceManager::QueryConfig(std::wstring_view name, ServiceConfig& config)
{
    try {
        auto key = OpenServiceKey(name);
        if (!key)
            return ERROR_SERVICE_DOES_NOT_EXIST;
        config = ServiceConfig{};
        config.serviceType = ReadNumber(*key, kType, SERVICE_WIN32_OWN_PROCESS);
        config.startType = ReadNumber(*key, kStart, SERVICE_DEMAND_START);
        config.errorControl = ReadNumber(*key, kErrorControl, SERVICE_ERROR_NORMAL);
        config.binaryPathName = ReadText(*key, kImagePath);
        config.loadOrderGroup = ReadText(*key, kGroup);
        config.dependencies = SplitNames(ReadText(*key, kDependOnService));
        config.serviceStartName = ReadText(*key, kObjectName);
        if (config.serviceStartName.empty())
            config.serviceStartName = LocalSystemAccount;
        config.displayName = ReadText(*key, kDisplayName);
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    }
    return ERROR_SUCCESS;
}

uint32_t LocalServiceManager::ChangeConfig(std::wstring_view name, const ServiceConfigChange& change)
{
    if (change.startType && *change.startType > SERVICE_DISABLED)
        return ERROR_INVALID_PARAMETER;
    if (change.binaryPathName && change.binaryPathName->empty())
        return ERROR_INVALID_PARAMETER;
    try {
        auto key = OpenServiceKey(name);
        if (!key)
            return ERROR_SERVICE_DOES_NOT_EXIST;
        if (change.displayName) {
            const std::wstring& display = change.displayName->empty() ? std::wstring(name) : *change.displayName;
            std::vector<ServiceInfo> services;
            if (const uint32_t error = ListServices(services); error != ERROR_SUCCESS)
                return error;
            for (const auto& other : services) {
                if (EqualsIgnoreUpperCase(other.serviceName, name))
                    continue;
                if (EqualsIgnoreUpperCase(other.serviceName, display) ||
                    EqualsIgnoreUpperCase(other.displayName, display))
                    return ERROR_DUPLICATE_SERVICE_NAME;
            }
            WriteText(*key, kDisplayName, display);
        }
        if (change.startType)
            WriteNumber(*key, kStart, *change.startType);
        if (change.binaryPathName)
            WriteText(*key, kImagePath, *change.binaryPathName);
        if (change.serviceStartName)
            WriteText(*key, kObjectName,
                      change.serviceStartName->empty() ? std::wstring(LocalSystemAccount) : *change.serviceStartName);
        if (change.password) {
            if (change.password->empty())
                key->DeleteValue(kPassword);
            else
                WriteText(*key, kPassword, ScramblePassword(*change.password));
        }
    } catch (const Registry::Exception& e) {
        return FromRegistry(e);
    } catch (const std::exception& e) {
        return OtherFailure(e, ERROR_GEN_FAILURE);
    }
    return ERROR_SUCCESS;
}

}  // namespace Orvalin::Scm
