#pragma once
// What a service manager back end does for the service layer (Scm.h), and
// the records the two exchange. A back end answers each request with an
// error number (ServiceErrors.h, 0 for success) and leaves the messages, the
// access rights of handles and the waiting for a state to the layer, so that
// every back end fails with the same numbers in the same situations (a
// service record the local back end refuses as another user's is the one
// failure thrown instead, naming it: LocalServiceManager.h).
//
// Which back end serves a program is a setting: the environment variable
// KEL_SERVICE_MANAGER, "local" or "systemd" (in any case). Without it, the
// systemd back end where the system runs systemd (/run/systemd/system
// exists), else the local one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvalin::Scm {

// Service states.
inline constexpr uint32_t SERVICE_STOPPED = 1;
inline constexpr uint32_t SERVICE_START_PENDING = 2;
inline constexpr uint32_t SERVICE_STOP_PENDING = 3;
inline constexpr uint32_t SERVICE_RUNNING = 4;
inline constexpr uint32_t SERVICE_CONTINUE_PENDING = 5;
inline constexpr uint32_t SERVICE_PAUSE_PENDING = 6;
inline constexpr uint32_t SERVICE_PAUSED = 7;

// Start types.
inline constexpr uint32_t SERVICE_BOOT_START = 0;
inline constexpr uint32_t SERVICE_SYSTEM_START = 1;
inline constexpr uint32_t SERVICE_AUTO_START = 2;
inline constexpr uint32_t SERVICE_DEMAND_START = 3;
inline constexpr uint32_t SERVICE_DISABLED = 4;

// The kind of every service: a program of its own.
inline constexpr uint32_t SERVICE_WIN32_OWN_PROCESS = 0x10;
inline constexpr uint32_t SERVICE_ERROR_NORMAL = 1;
// "Leave as it is" for the numbers of a configuration change.
inline constexpr uint32_t SERVICE_NO_CHANGE = 0xFFFFFFFF;

// Controls.
inline constexpr uint32_t SERVICE_CONTROL_STOP = 1;
inline constexpr uint32_t SERVICE_CONTROL_PAUSE = 2;
inline constexpr uint32_t SERVICE_CONTROL_CONTINUE = 3;
inline constexpr uint32_t SERVICE_CONTROL_INTERROGATE = 4;

// Controls a running service accepts.
inline constexpr uint32_t SERVICE_ACCEPT_STOP = 0x1;
inline constexpr uint32_t SERVICE_ACCEPT_PAUSE_CONTINUE = 0x2;

// Access rights of a service handle.
inline constexpr uint32_t SERVICE_QUERY_CONFIG = 0x0001;
inline constexpr uint32_t SERVICE_CHANGE_CONFIG = 0x0002;
inline constexpr uint32_t SERVICE_QUERY_STATUS = 0x0004;
inline constexpr uint32_t SERVICE_ENUMERATE_DEPENDENTS = 0x0008;
inline constexpr uint32_t SERVICE_START = 0x0010;
inline constexpr uint32_t SERVICE_STOP = 0x0020;
inline constexpr uint32_t SERVICE_PAUSE_CONTINUE = 0x0040;
inline constexpr uint32_t SERVICE_INTERROGATE = 0x0080;
inline constexpr uint32_t SERVICE_USER_DEFINED_CONTROL = 0x0100;
inline constexpr uint32_t SERVICE_DELETE = 0x10000;
inline constexpr uint32_t SERVICE_ALL_ACCESS = 0xF01FF;
inline constexpr uint32_t SC_MANAGER_ALL_ACCESS = 0xF003F;

// The account of a service that names none.
inline constexpr const wchar_t* LocalSystemAccount = L"LocalSystem";

struct ServiceStatus {
    uint32_t serviceType = 0;
    uint32_t currentState = 0;
    uint32_t controlsAccepted = 0;
    uint32_t win32ExitCode = 0;
    uint32_t serviceSpecificExitCode = 0;
    uint32_t checkPoint = 0;
    uint32_t waitHint = 0;
};

// One entry of a service list.
struct ServiceInfo {
    std::wstring serviceName;
    std::wstring displayName;
    ServiceStatus status;
};

// The status of a service in a state: a program of its own that takes stop,
// pause and continue while it runs or is paused.
ServiceStatus StatusInState(uint32_t state);

// A service's settings as the manager keeps them (never its password).
struct ServiceConfig {
    uint32_t serviceType = SERVICE_WIN32_OWN_PROCESS;
    uint32_t startType = SERVICE_DEMAND_START;
    uint32_t errorControl = SERVICE_ERROR_NORMAL;
    // The program and its arguments, one command line.
    std::wstring binaryPathName;
    std::wstring loadOrderGroup;
    uint32_t tagId = 0;
    std::vector<std::wstring> dependencies;
    // The account the service runs as; LocalSystemAccount when none was given.
    std::wstring serviceStartName;
    std::wstring displayName;
};

// A new service.
struct ServiceDefinition {
    std::wstring serviceName;
    std::wstring displayName;
    uint32_t startType = SERVICE_DEMAND_START;
    std::wstring binaryPathName;
    std::wstring loadOrderGroup;
    std::vector<std::wstring> dependencies;
    // Empty: the local system account.
    std::wstring serviceStartName;
    std::wstring password;
};

// A change of one or more settings; what is absent stays as it is.
struct ServiceConfigChange {
    std::optional<uint32_t> startType;
    std::optional<std::wstring> binaryPathName;
    std::optional<std::wstring> serviceStartName;
    std::optional<std::wstring> password;
    std::optional<std::wstring> displayName;
};

// A service manager back end. Names are service names, compared without
// regard to case; every operation returns 0 or an error number.
class IServiceManager {
public:
    virtual ~IServiceManager() = default;

    // Every service, ordered by name.
    virtual uint32_t ListServices(std::vector<ServiceInfo>& services) = 0;
    virtual uint32_t CreateService(const ServiceDefinition& definition) = 0;
    // Whether the service exists.
    virtual uint32_t FindService(std::wstring_view name) = 0;
    virtual uint32_t DeleteService(std::wstring_view name) = 0;
    virtual uint32_t QueryStatus(std::wstring_view name, ServiceStatus& status) = 0;
    virtual uint32_t StartService(std::wstring_view name, const std::vector<std::wstring>& arguments) = 0;
    // Sends a control; the status is the one right after it.
    virtual uint32_t ControlService(std::wstring_view name, uint32_t control, ServiceStatus& status) = 0;
    // Ends the service's program at once, whatever it does with a stop
    // (SIGKILL to all its processes); ERROR_SERVICE_NOT_ACTIVE when nothing
    // of it runs. The state shows the end once the program has gone.
    virtual uint32_t EndService(std::wstring_view name) = 0;
    virtual uint32_t QueryConfig(std::wstring_view name, ServiceConfig& config) = 0;
    virtual uint32_t ChangeConfig(std::wstring_view name, const ServiceConfigChange& change) = 0;
};

enum class ServiceManagerKind { Local, Systemd };

inline constexpr const char* ServiceManagerVariable = "KEL_SERVICE_MANAGER";

// Where a system that systemd runs says so.
inline constexpr const char* SystemdRunFolder = "/run/systemd/system";

// The back end the setting names, or the default described above (with
// `systemdRunFolder` as the folder that shows systemd runs the system);
// nothing when the variable holds another value.
std::optional<ServiceManagerKind> ChosenServiceManagerKind(const std::string& systemdRunFolder = SystemdRunFolder);

// What opening a manager needs besides the machine and database names.
struct ServiceManagerSettings {
    // Nothing: the setting names no back end, and opening fails.
    std::optional<ServiceManagerKind> kind;
    // The folder where the local back end records the processes it started.
    std::wstring runFolder;
    // The systemd manager the systemd back end talks to (a D-Bus address) and
    // the folder of its unit files. Empty: the system's manager and unit
    // folder when this program runs as root, else the user's.
    std::string systemdBusAddress{};
    std::string systemdUnitFolder{};

    // The chosen back end with the given run folder.
    static ServiceManagerSettings Chosen(std::wstring runFolder);
};

// The back end the settings name; nullptr with the error number when it
// cannot be had.
std::shared_ptr<IServiceManager> MakeServiceManager(const ServiceManagerSettings& settings, uint32_t& error);

}  // namespace Orvalin::Scm
