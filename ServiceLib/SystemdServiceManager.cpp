#include "ServiceLib/SystemdServiceManager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/TextHelpers.h"
#include "ServiceLib/DetachedProcess.h"
#include "ServiceLib/ServiceErrors.h"
#include "ServiceLib/ServiceException.h"

namespace Orvalin::Scm {

namespace {

constexpr const char* kDestination = "org.freedesktop.systemd1";
constexpr const char* kManagerPath = "/org/freedesktop/systemd1";
constexpr const char* kManagerInterface = "org.freedesktop.systemd1.Manager";
constexpr const char* kUnitInterface = "org.freedesktop.systemd1.Unit";
constexpr const char* kServiceInterface = "org.freedesktop.systemd1.Service";
// A unit file larger than this is none of ours.
constexpr std::uintmax_t kMaxUnitFileSize = 64 * 1024;

// The error number of a failed D-Bus call: the manager's own error names
// first, then the errno the library derives from the error.
uint32_t FromBusError(const sd_bus_error& error, int result)
{
    const struct {
        const char* name;
        uint32_t code;
    } known[] = {
        {"org.freedesktop.systemd1.NoSuchUnit", ERROR_SERVICE_DOES_NOT_EXIST},
        {"org.freedesktop.systemd1.UnitMasked", ERROR_SERVICE_DISABLED},
        {"org.freedesktop.systemd1.NoSuchProcess", ERROR_SERVICE_NOT_ACTIVE},
        {"org.freedesktop.DBus.Error.AccessDenied", ERROR_ACCESS_DENIED},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", ERROR_ACCESS_DENIED},
        {"org.freedesktop.DBus.Error.Timeout", ERROR_SERVICE_REQUEST_TIMEOUT},
        {"org.freedesktop.DBus.Error.NoReply", ERROR_SERVICE_REQUEST_TIMEOUT},
    };
    if (error.name != nullptr)
        for (const auto& entry : known)
            if (std::strcmp(error.name, entry.name) == 0)
                return entry.code;
    // The library gives EIO for an error name it does not know: no read
    // failed then, the manager refused for a reason of its own.
    const int number = error.name != nullptr ? sd_bus_error_get_errno(&error) : -result;
    const uint32_t code = number == EIO ? ERROR_GEN_FAILURE : ServiceErrorFromErrno(number);
    return code == ERROR_SUCCESS ? ERROR_GEN_FAILURE : code;
}

// Frees what the library hands out, whatever way a call leaves.
struct BusErrorHolder {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~BusErrorHolder() { sd_bus_error_free(&error); }
};

struct BusReplyHolder {
    sd_bus_message* reply = nullptr;
    ~BusReplyHolder() { sd_bus_message_unref(reply); }
};

// A refusal of a unit file, or of a drop-in of one, that another user could
// have written: its program would run as this user.
[[noreturn]] void RefuseUnitFile(const std::string& fault)
{
    throw ServiceException("Unable to use the unit file of the service: " + fault, ERROR_ACCESS_DENIED);
}

// What a unit file of the folder holds, through the one door of every file
// that steers a command (OpenTrustedFile): empty for a link (a unit of ours
// is never one; a link is another package's, or an alias), a file that is
// no regular file or one larger than any of ours. A file another user could
// have written is refused by name (ServiceException), as a service record
// of the settings store is.
std::string ReadUnitFile(const OpenFolder& folder, const std::string& name)
{
    std::optional<TrustedFile> file;
    try {
        file = OpenTrustedFile(folder, name);
    } catch (const UnsafeFileError& e) {
        if (e.What() == UnsafeFileError::Kind::Unsafe)
            RefuseUnitFile(e.what());
        return {};
    } catch (const std::filesystem::filesystem_error&) {
        return {};
    }
    if (!file || static_cast<std::uintmax_t>(file->Status().st_size) > kMaxUnitFileSize)
        return {};
    try {
        return file->ReadAll(kMaxUnitFileSize);
    } catch (const std::runtime_error&) {
        return {};
    }
}

// The drop-in folders systemd reads for a unit of the folder besides the
// unit file: "<unit>.d", and "service.d" for every service (a unit name of
// ours holds no "-", whose prefixes would name more).
std::vector<std::string> DropInFolders(const std::string& unitName)
{
    return {unitName + ".d", "service.d"};
}

// Every drop-in of the unit in the folder passes the rule a unit file does,
// through the same door: systemd reads each "*.conf" of those folders, so a
// line another user could write there (an ExecStart= among them) would run
// as this user. A drop-in folder is opened as the walk opens every folder,
// never through a link.
void CheckDropIns(const OpenFolder& folder, const std::string& unitName)
{
    for (const std::string& name : DropInFolders(unitName)) {
        std::optional<OpenFolder> dropIns;
        try {
            dropIns = OpenSafeSubfolder(folder, name);
        } catch (const UnsafeFolderError& e) {
            RefuseUnitFile(e.what());
        } catch (const std::filesystem::filesystem_error& e) {
            RefuseUnitFile(e.what());
        }
        if (!dropIns)
            continue;
        std::error_code error;
        for (std::filesystem::directory_iterator it(dropIns->Entry("."), error), end; !error && it != end;
             it.increment(error)) {
            const std::string file = it->path().filename().string();
            if (!file.ends_with(".conf"))
                continue;
            try {
                OpenTrustedFile(*dropIns, file);
            } catch (const UnsafeFileError& e) {
                RefuseUnitFile(e.what());
            } catch (const std::filesystem::filesystem_error& e) {
                RefuseUnitFile(e.what());
            }
        }
        if (error)
            RefuseUnitFile("Unable to read the folder \"" + dropIns->Path().string() + "\": " + error.message());
    }
}

// A unit of ours in the folder, with its drop-ins checked: what systemd
// would run for it is nobody else's to write.
std::optional<SystemdUnit> ReadOurUnit(const OpenFolder& folder, const std::string& unitName)
{
    std::optional<SystemdUnit> unit = ParseUnitFile(ReadUnitFile(folder, unitName));
    if (unit)
        CheckDropIns(folder, unitName);
    return unit;
}

}  // namespace

// One connection to a systemd manager; one method per request the back end
// makes, each answering 0 or an error number.
class SystemdBus {
public:
    explicit SystemdBus(sd_bus* bus) : m_bus(bus) {}
    ~SystemdBus() { sd_bus_flush_close_unref(m_bus); }
    SystemdBus(const SystemdBus&) = delete;
    SystemdBus& operator=(const SystemdBus&) = delete;

    static uint32_t Open(const std::string& address, std::unique_ptr<SystemdBus>& opened)
    {
        sd_bus* bus = nullptr;
        int result = 0;
        if (address.empty()) {
            result = ::geteuid() == 0 ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
        } else {
            result = sd_bus_new(&bus);
            if (result >= 0)
                result = sd_bus_set_address(bus, address.c_str());
            if (result >= 0)
                result = sd_bus_set_bus_client(bus, 1);
            if (result >= 0)
                result = sd_bus_start(bus);
        }
        if (result < 0) {
            sd_bus_flush_close_unref(bus);
            const uint32_t code = ServiceErrorFromErrno(-result);
            return code == ERROR_SUCCESS ? ERROR_GEN_FAILURE : code;
        }
        opened = std::make_unique<SystemdBus>(bus);
        return ERROR_SUCCESS;
    }

    // The unit's object, loading its file when systemd has not yet.
    uint32_t LoadUnit(const std::string& unitName, std::string& path)
    {
        BusErrorHolder error;
        BusReplyHolder reply;
        const int result = sd_bus_call_method(m_bus, kDestination, kManagerPath, kManagerInterface, "LoadUnit",
                                              &error.error, &reply.reply, "s", unitName.c_str());
        if (result < 0)
            return FromBusError(error.error, result);
        const char* object = nullptr;
        if (sd_bus_message_read(reply.reply, "o", &object) < 0 || object == nullptr)
            return ERROR_GEN_FAILURE;
        path = object;
        return ERROR_SUCCESS;
    }

    uint32_t UnitText(const std::string& path, const char* interface, const char* property, std::string& value)
    {
        BusErrorHolder error;
        char* text = nullptr;
        const int result =
            sd_bus_get_property_string(m_bus, kDestination, path.c_str(), interface, property, &error.error, &text);
        if (result < 0)
            return FromBusError(error.error, result);
        value = text != nullptr ? text : "";
        std::free(text);
        return ERROR_SUCCESS;
    }

    uint32_t MainProcess(const std::string& path, pid_t& pid)
    {
        BusErrorHolder error;
        uint32_t value = 0;
        const int result = sd_bus_get_property_trivial(m_bus, kDestination, path.c_str(), kServiceInterface, "MainPID",
                                                       &error.error, 'u', &value);
        if (result < 0)
            return FromBusError(error.error, result);
        pid = static_cast<pid_t>(value);
        return ERROR_SUCCESS;
    }

    // The id of the job queued for the unit; 0 when there is none.
    uint32_t QueuedJob(const std::string& path, uint32_t& id)
    {
        BusErrorHolder error;
        BusReplyHolder reply;
        const int result = sd_bus_get_property(m_bus, kDestination, path.c_str(), kUnitInterface, "Job", &error.error,
                                               &reply.reply, "(uo)");
        if (result < 0)
            return FromBusError(error.error, result);
        const char* job = nullptr;
        if (sd_bus_message_read(reply.reply, "(uo)", &id, &job) < 0)
            return ERROR_GEN_FAILURE;
        return ERROR_SUCCESS;
    }

    // StartUnit or StopUnit; the job that systemd queues replaces any other
    // of the unit.
    uint32_t Job(const char* method, const std::string& unitName)
    {
        return Call(method, "ss", unitName.c_str(), "replace");
    }

    uint32_t Kill(const std::string& unitName, int signal)
    {
        return Call("KillUnit", "ssi", unitName.c_str(), "all", signal);
    }

    uint32_t Reload() { return Call("Reload", ""); }

    uint32_t Enable(const std::string& unitName, bool enable)
    {
        if (enable)
            return Call("EnableUnitFiles", "asbb", 1, unitName.c_str(), 0, 0);
        return Call("DisableUnitFiles", "asb", 1, unitName.c_str(), 0);
    }

private:
    template <typename... Arguments>
    uint32_t Call(const char* method, const char* signature, Arguments... arguments)
    {
        BusErrorHolder error;
        BusReplyHolder reply;
        const int result = sd_bus_call_method(m_bus, kDestination, kManagerPath, kManagerInterface, method,
                                              &error.error, &reply.reply, signature, arguments...);
        return result < 0 ? FromBusError(error.error, result) : ERROR_SUCCESS;
    }

    sd_bus* m_bus;
};

std::shared_ptr<SystemdServiceManager> SystemdServiceManager::Open(const std::string& busAddress,
                                                                   const std::string& unitFolder, uint32_t& error)
{
    bool systemUnits = false;
    std::string folder = SystemdUnitFolder(systemUnits);
    // The folders this program may make and checks as its own: the unit
    // folder, and for the manager's own folder the "systemd" folder above it
    // (~/.config or /etc is the root they are reached from).
    int levels = 2;
    if (!unitFolder.empty()) {
        folder = unitFolder;
        levels = 1;
    }
    if (folder.empty()) {
        error = ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    std::unique_ptr<SystemdBus> bus;
    error = SystemdBus::Open(busAddress, bus);
    if (error != ERROR_SUCCESS)
        return nullptr;
    std::filesystem::path root = std::filesystem::path(folder).lexically_normal();
    if (!root.has_filename())
        root = root.parent_path();
    std::filesystem::path below;
    for (int level = 0; level < levels && root.has_relative_path(); ++level) {
        below = root.filename() / below;
        root = root.parent_path();
    }
    return std::shared_ptr<SystemdServiceManager>(new SystemdServiceManager(std::move(bus), root, below, systemUnits));
}

SystemdServiceManager::SystemdServiceManager(std::unique_ptr<SystemdBus> bus, std::filesystem::path unitRoot,
                                             std::filesystem::path unitBelow, bool systemUnits)
    : m_bus(std::move(bus)),
      m_unitRoot(std::move(unitRoot)),
      m_unitBelow(std::move(unitBelow)),
      m_systemUnits(systemUnits)
{}

OpenFolder SystemdServiceManager::OpenUnitFolder(bool create) const
{
    try {
        // A folder made for the units is 0755 whatever the umask, as its
        // files are 0644: readable by the manager, written by this user alone.
        return OpenSafeFolder(m_unitRoot, m_unitBelow, create ? std::optional<mode_t>(0755) : std::nullopt);
    } catch (const UnsafeFolderError& e) {
        throw ServiceException(std::string("Unable to use the unit folder: ") + e.what(), ERROR_ACCESS_DENIED);
    } catch (const std::filesystem::filesystem_error& e) {
        if (!create && (e.code().value() == ENOENT || e.code().value() == ENOTDIR))
            return {};
        throw ServiceException(std::string("Unable to use the unit folder: ") + e.what(),
                               ServiceErrorFromErrno(e.code().value()));
    }
}

SystemdServiceManager::~SystemdServiceManager() = default;

std::vector<SystemdServiceManager::FoundUnit> SystemdServiceManager::AllUnits() const
{
    std::vector<FoundUnit> units;
    const OpenFolder folder = OpenUnitFolder(false);
    if (folder.Fd() < 0)
        return units;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder.Entry("."), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string fileName = entry->path().filename().string();
        if (fileName.empty() || fileName[0] == '.')
            continue;
        auto serviceName = ServiceNameOfUnit(fileName);
        if (!serviceName)
            continue;
        auto unit = ReadOurUnit(folder, fileName);
        if (unit)
            units.push_back(FoundUnit{fileName, std::move(*serviceName), std::move(*unit)});
    }
    return units;
}

uint32_t SystemdServiceManager::Find(std::wstring_view name, FoundUnit& found) const
{
    std::string unitName;
    try {
        unitName = SystemdUnitName(name);
    } catch (const std::exception&) {
        return ERROR_INVALID_NAME;
    }
    {
        const OpenFolder folder = OpenUnitFolder(false);
        if (folder.Fd() < 0)
            return ERROR_SERVICE_DOES_NOT_EXIST;
        if (auto unit = ReadOurUnit(folder, unitName)) {
            found = FoundUnit{unitName, std::wstring(name), std::move(*unit)};
            return ERROR_SUCCESS;
        }
    }
    for (FoundUnit& unit : AllUnits()) {
        if (EqualsIgnoreUpperCase(unit.serviceName, name)) {
            found = std::move(unit);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_SERVICE_DOES_NOT_EXIST;
}

uint32_t SystemdServiceManager::FindWithState(std::wstring_view name, FoundUnit& found, uint32_t& state)
{
    const uint32_t error = Find(name, found);
    return error == ERROR_SUCCESS ? UnitState(found.unitName, state) : error;
}

uint32_t SystemdServiceManager::WriteUnitFile(const std::string& unitName, const SystemdUnit& unit) const
{
    if (const uint32_t refused = CheckUnitTexts(unit, m_systemUnits); refused != ERROR_SUCCESS)
        return refused;
    const OpenFolder folder = OpenUnitFolder(true);
    const std::filesystem::path path = folder.Entry(unitName);
    const std::string text = FormatUnitFile(unit, m_systemUnits);
    // Written whole, so that systemd never reads half a file; never through
    // a link someone left at that name.
    FileWriteOptions options;
    options.ExactMode = 0644;
    const FileWriteResult written = WriteFileAtomically(path, text, options);
    return written ? ERROR_SUCCESS : ServiceErrorFromErrno(written.Error);
}

uint32_t SystemdServiceManager::UnitState(const std::string& unitName, uint32_t& state)
{
    std::string path;
    std::string active;
    std::string sub;
    pid_t mainPid = 0;
    uint32_t error = m_bus->LoadUnit(unitName, path);
    if (error == ERROR_SUCCESS)
        error = m_bus->UnitText(path, kUnitInterface, "ActiveState", active);
    if (error == ERROR_SUCCESS)
        error = m_bus->UnitText(path, kUnitInterface, "SubState", sub);
    if (error == ERROR_SUCCESS)
        error = m_bus->MainProcess(path, mainPid);
    if (error != ERROR_SUCCESS)
        return error;
    const char letter = ProcessStateLetter(mainPid);
    auto pending = m_pending.find(unitName);
    const PendingControl control = pending == m_pending.end() ? PendingControl::None : pending->second;
    state = ServiceStateOfUnit(active, sub, letter, control);
    // A start is queued as a job that systemd runs after it has answered:
    // until it does, the unit is still inactive, and a program that was
    // never run must not be taken for one that has ended.
    if (state == SERVICE_STOPPED && (active == "inactive" || active == "failed")) {
        uint32_t job = 0;
        if (const uint32_t read = m_bus->QueuedJob(path, job); read != ERROR_SUCCESS)
            return read;
        if (job != 0)
            state = SERVICE_START_PENDING;
    }
    // Once the process shows the pause or resume, nothing is pending: a later
    // change made outside this program is then seen as it is.
    if (pending != m_pending.end() && state != SERVICE_PAUSE_PENDING && state != SERVICE_CONTINUE_PENDING)
        m_pending.erase(pending);
    return ERROR_SUCCESS;
}

uint32_t SystemdServiceManager::CheckDisplayName(std::wstring_view serviceName, std::wstring_view displayName) const
{
    for (const FoundUnit& other : AllUnits()) {
        if (EqualsIgnoreUpperCase(other.serviceName, serviceName))
            continue;
        if (EqualsIgnoreUpperCase(other.serviceName, displayName) ||
            EqualsIgnoreUpperCase(other.unit.displayName, displayName))
            return ERROR_DUPLICATE_SERVICE_NAME;
    }
    return ERROR_SUCCESS;
}

uint32_t SystemdServiceManager::ListServices(std::vector<ServiceInfo>& services)
{
    services.clear();
    for (const FoundUnit& found : AllUnits()) {
        uint32_t state = SERVICE_STOPPED;
        if (const uint32_t error = UnitState(found.unitName, state); error != ERROR_SUCCESS)
            return error;
        services.push_back(ServiceInfo{found.serviceName, found.unit.displayName, StatusInState(state)});
    }
    std::sort(services.begin(), services.end(), [](const ServiceInfo& a, const ServiceInfo& b) {
        return CompareIgnoreAsciiCase(a.serviceName, b.serviceName) < 0;
    });
    return ERROR_SUCCESS;
}

uint32_t SystemdServiceManager::CreateService(const ServiceDefinition& definition)
{
    if (CheckUnitStartType(definition.startType) != ERROR_SUCCESS || definition.binaryPathName.empty())
        return ERROR_INVALID_PARAMETER;
    FoundUnit existing;
    if (const uint32_t error = Find(definition.serviceName, existing); error != ERROR_SERVICE_DOES_NOT_EXIST)
        return error == ERROR_SUCCESS ? ERROR_SERVICE_EXISTS : error;
    const std::string unitName = SystemdUnitName(definition.serviceName);
    // A unit of that name that is not ours (a file left in the folder, or a
    // unit the system ships in another folder) keeps its name: a file of ours
    // would replace or shadow it.
    std::error_code error;
    if (const OpenFolder folder = OpenUnitFolder(false); folder.Fd() >= 0) {
        if (std::filesystem::exists(std::filesystem::symlink_status(folder.Entry(unitName), error)))
            return ERROR_SERVICE_EXISTS;
        // Drop-ins left for the name would become part of the new unit.
        CheckDropIns(folder, unitName);
    }
    std::string path;
    if (const uint32_t loaded = m_bus->LoadUnit(unitName, path); loaded != ERROR_SUCCESS)
        return loaded;
    std::string loadState;
    if (const uint32_t read = m_bus->UnitText(path, kUnitInterface, "LoadState", loadState); read != ERROR_SUCCESS)
        return read;
    if (loadState != "not-found")
        return ERROR_SERVICE_EXISTS;

    SystemdUnit unit;
    unit.displayName = definition.displayName.empty() ? definition.serviceName : definition.displayName;
    if (const uint32_t duplicate = CheckDisplayName(definition.serviceName, unit.displayName);
        duplicate != ERROR_SUCCESS)
        return duplicate;
    unit.commandLine = definition.binaryPathName;
    unit.account = definition.serviceStartName;
    unit.startType = definition.startType;
    if (const uint32_t written = WriteUnitFile(unitName, unit); written != ERROR_SUCCESS)
        return written;
    uint32_t result = definition.startType == SERVICE_AUTO_START ? m_bus->Enable(unitName, true) : ERROR_SUCCESS;
    if (result == ERROR_SUCCESS)
        result = m_bus->Reload();
    if (result != ERROR_SUCCESS) {
        // A service that failed to install leaves nothing behind.
        if (definition.startType == SERVICE_AUTO_START)
            m_bus->Enable(unitName, false);
        if (const OpenFolder folder = OpenUnitFolder(false); folder.Fd() >= 0)
            ::unlinkat(folder.Fd(), unitName.c_str(), 0);
        m_bus->Reload();
    }
    return result;
}

uint32_t SystemdServiceManager::FindService(std::wstring_view name)
{
    FoundUnit found;
    return Find(name, found);
}

uint32_t SystemdServiceManager::DeleteService(std::wstring_view name)
{
    FoundUnit found;
    uint32_t state = SERVICE_STOPPED;
    if (const uint32_t error = FindWithState(name, found, state); error != ERROR_SUCCESS)
        return error;
    // A program still running is asked to end: nothing would control it once
    // its unit file is gone.
    if (state != SERVICE_STOPPED)
        if (const uint32_t error = m_bus->Job("StopUnit", found.unitName); error != ERROR_SUCCESS)
            return error;
    if (const uint32_t error = m_bus->Enable(found.unitName, false); error != ERROR_SUCCESS)
        return error;
    if (const OpenFolder folder = OpenUnitFolder(false);
        folder.Fd() >= 0 && ::unlinkat(folder.Fd(), found.unitName.c_str(), 0) != 0 && errno != ENOENT)
        return ServiceErrorFromErrno(errno);
    m_pending.erase(found.unitName);
    return m_bus->Reload();
}

uint32_t SystemdServiceManager::QueryStatus(std::wstring_view name, ServiceStatus& status)
{
    FoundUnit found;
    uint32_t state = SERVICE_STOPPED;
    if (const uint32_t error = FindWithState(name, found, state); error != ERROR_SUCCESS)
        return error;
    status = StatusInState(state);
    return ERROR_SUCCESS;
}

uint32_t SystemdServiceManager::StartService(std::wstring_view name, const std::vector<std::wstring>& arguments)
{
    if (!arguments.empty())
        return ERROR_NOT_SUPPORTED;
    FoundUnit found;
    uint32_t state = SERVICE_STOPPED;
    if (const uint32_t error = FindWithState(name, found, state); error != ERROR_SUCCESS)
        return error;
    if (state != SERVICE_STOPPED)
        return ERROR_SERVICE_ALREADY_RUNNING;
    if (found.unit.startType == SERVICE_DISABLED)
        return ERROR_SERVICE_DISABLED;
    // An account that is no user here fails the start, as through the local
    // back end.
    std::string user;
    if (m_systemUnits &&
        (UnitUser(found.unit.account, user) != ERROR_SUCCESS || (!user.empty() && !LookUpAccount(user))))
        return ERROR_SERVICE_LOGON_FAILED;
    m_pending.erase(found.unitName);
    return m_bus->Job("StartUnit", found.unitName);
}

uint32_t SystemdServiceManager::ControlService(std::wstring_view name, uint32_t control, ServiceStatus& status)
{
    FoundUnit found;
    if (const uint32_t error = Find(name, found); error != ERROR_SUCCESS)
        return error;
    if (control != SERVICE_CONTROL_STOP && control != SERVICE_CONTROL_PAUSE && control != SERVICE_CONTROL_CONTINUE &&
        control != SERVICE_CONTROL_INTERROGATE)
        return ERROR_INVALID_SERVICE_CONTROL;
    uint32_t state = SERVICE_STOPPED;
    if (const uint32_t error = UnitState(found.unitName, state); error != ERROR_SUCCESS)
        return error;
    status = StatusInState(state);
    if (state == SERVICE_STOPPED)
        return ERROR_SERVICE_NOT_ACTIVE;
    if (control == SERVICE_CONTROL_INTERROGATE)
        return ERROR_SUCCESS;
    // A starting unit can be stopped (its start job is replaced), not paused.
    if (state == SERVICE_STOP_PENDING || (state == SERVICE_START_PENDING && control != SERVICE_CONTROL_STOP))
        return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    uint32_t error = ERROR_SUCCESS;
    switch (control) {
        case SERVICE_CONTROL_STOP:
            m_pending.erase(found.unitName);
            error = m_bus->Job("StopUnit", found.unitName);
            break;
        case SERVICE_CONTROL_PAUSE:
            m_pending[found.unitName] = PendingControl::Pause;
            error = m_bus->Kill(found.unitName, SIGSTOP);
            break;
        default:
            m_pending[found.unitName] = PendingControl::Continue;
            error = m_bus->Kill(found.unitName, SIGCONT);
            break;
    }
    if (error != ERROR_SUCCESS) {
        m_pending.erase(found.unitName);
        return error;
    }
    if (const uint32_t read = UnitState(found.unitName, state); read != ERROR_SUCCESS)
        return read;
    status = StatusInState(state);
    return ERROR_SUCCESS;
}

uint32_t SystemdServiceManager::EndService(std::wstring_view name)
{
    FoundUnit found;
    uint32_t state = SERVICE_STOPPED;
    if (const uint32_t error = FindWithState(name, found, state); error != ERROR_SUCCESS)
        return error;
    if (state == SERVICE_STOPPED)
        return ERROR_SERVICE_NOT_ACTIVE;
    m_pending.erase(found.unitName);
    return m_bus->Kill(found.unitName, SIGKILL);
}

uint32_t SystemdServiceManager::QueryConfig(std::wstring_view name, ServiceConfig& config)
{
    FoundUnit found;
    if (const uint32_t error = Find(name, found); error != ERROR_SUCCESS)
        return error;
    config = ServiceConfig{};
    config.startType = found.unit.startType;
    config.binaryPathName = found.unit.commandLine;
    config.serviceStartName = found.unit.account.empty() ? std::wstring(LocalSystemAccount) : found.unit.account;
    config.displayName = found.unit.displayName;
    return ERROR_SUCCESS;
}

uint32_t SystemdServiceManager::ChangeConfig(std::wstring_view name, const ServiceConfigChange& change)
{
    if (change.startType && CheckUnitStartType(*change.startType) != ERROR_SUCCESS)
        return ERROR_INVALID_PARAMETER;
    if (change.binaryPathName && change.binaryPathName->empty())
        return ERROR_INVALID_PARAMETER;
    FoundUnit found;
    if (const uint32_t error = Find(name, found); error != ERROR_SUCCESS)
        return error;
    SystemdUnit unit = found.unit;
    if (change.displayName) {
        unit.displayName = change.displayName->empty() ? found.serviceName : *change.displayName;
        if (const uint32_t error = CheckDisplayName(found.serviceName, unit.displayName); error != ERROR_SUCCESS)
            return error;
    }
    if (change.startType)
        unit.startType = *change.startType;
    if (change.binaryPathName)
        unit.commandLine = *change.binaryPathName;
    if (change.serviceStartName)
        unit.account = *change.serviceStartName;
    if (const uint32_t error = WriteUnitFile(found.unitName, unit); error != ERROR_SUCCESS)
        return error;
    if (change.startType)
        if (const uint32_t error = m_bus->Enable(found.unitName, unit.startType == SERVICE_AUTO_START);
            error != ERROR_SUCCESS)
            return error;
    return m_bus->Reload();
}

}  // namespace Orvalin::Scm
