#pragma once
// The service layer: a thin wrapper over a service manager (ServiceManager.h)
// with owning handles for the manager and for one service, one call per
// manager request, a bounded wait for a state, and one failure type,
// ServiceException, that carries the error number and its text. It logs
// nothing and decides nothing; its callers decide what to do and report.
//
//   auto scm = Scm::OpenServiceControlManager(L"", L"", settings);
//   Scm::Service service = Scm::OpenService(scm, L"Nightly", Scm::SERVICE_ALL_ACCESS);
//   if (service.QueryStatus() == Scm::SERVICE_STOPPED)
//       service.Start({}, std::chrono::seconds(30));
//
// Service names are at most 256 characters and hold no "/", no "\" and no
// control character; any other name fails with ERROR_INVALID_NAME.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ServiceLib/ServiceErrors.h"
#include "ServiceLib/ServiceException.h"
#include "ServiceLib/ServiceManager.h"

namespace Orvalin::Scm {

// Unique ownership of an open manager.
class ScmHandle {
public:
    ScmHandle() = default;
    explicit ScmHandle(std::shared_ptr<IServiceManager> manager);
    ScmHandle(ScmHandle&&) noexcept = default;
    ScmHandle& operator=(ScmHandle&&) noexcept = default;
    ScmHandle(const ScmHandle&) = delete;
    ScmHandle& operator=(const ScmHandle&) = delete;

    // The manager, which the services opened through this handle share (they
    // stay usable after the handle is closed). ERROR_INVALID_HANDLE for a
    // handle that holds no manager.
    const std::shared_ptr<IServiceManager>& Manager() const;
    explicit operator bool() const noexcept { return m_manager != nullptr; }

private:
    std::shared_ptr<IServiceManager> m_manager;
};

// A configuration query's result; copies share it.
class ServiceConfiguration {
public:
    explicit ServiceConfiguration(ServiceConfig config);
    const ServiceConfig& operator*() const noexcept { return *m_config; }
    const ServiceConfig* operator->() const noexcept { return m_config.get(); }

private:
    std::shared_ptr<const ServiceConfig> m_config;
};

// Unique ownership of one open service, with the access rights it was opened
// with, the last status the manager gave for it and the arguments of its
// last successful start.
class Service {
public:
    Service(std::shared_ptr<IServiceManager> manager, std::wstring name, uint32_t access);
    Service(Service&&) noexcept = default;
    Service& operator=(Service&&) noexcept = default;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The current state. "Unable to retrieve the service's status".
    uint32_t QueryStatus();
    bool IsRunning();
    // Starts the service and waits until it runs: until it is seen running
    // at a look StartSettleTime or more after the request (or at the last
    // look before the time-out), so that a program that ends as it starts is
    // not taken for one that runs. "Unable to start the service".
    void Start(const std::vector<std::wstring>& arguments, std::chrono::seconds timeout);
    // "Unable to stop the service".
    void Stop(std::chrono::seconds timeout);
    // "Unable to pause the service".
    void Pause(std::chrono::seconds timeout);
    // "Unable to resume the service".
    void Resume(std::chrono::seconds timeout);
    // Queries the status every 50 ms until the state is reached; a failing
    // query ends the wait quietly. "Timed out waiting for the service to
    // respond" when the time-out passes first; "The service's program has
    // ended" (ERROR_PROCESS_ABORTED) at the first look that finds the
    // service stopped while another state is awaited, which it can no longer
    // reach by itself. The wait is one of the program's listed waits
    // (CommonLib/ListedWaits.h), of ServiceStateWaitKind: the cancel ends it
    // at once with the std::runtime_error "Operation has been cancelled",
    // and the service stays in whatever state it reached.
    void WaitForState(uint32_t wanted, std::chrono::seconds timeout);
    // "Unable to get a service's configuration".
    ServiceConfiguration GetConfiguration();
    // Each changes one setting; the texts name the setting: "Unable to set
    // the service's start type" (exe path name, login name, password,
    // display name).
    void SetStartType(uint32_t startType);
    void SetBinaryPathName(const std::wstring& path);
    void SetLoginName(const std::wstring& account);
    void SetPassword(const std::wstring& password);
    void SetDisplayName(const std::wstring& displayName);

    const std::wstring& Name() const noexcept { return m_name; }
    const ServiceStatus& Status() const noexcept { return m_status; }
    const std::vector<std::wstring>& StartArguments() const noexcept { return m_startArguments; }

private:
    void Wait(uint32_t wanted, std::chrono::seconds timeout, std::chrono::milliseconds settle);
    void Control(uint32_t control, uint32_t wanted, std::chrono::seconds timeout, const char* failure);
    void Change(const ServiceConfigChange& change, const char* failure);
    // ERROR_ACCESS_DENIED unless the handle holds every right asked for.
    uint32_t Allowed(uint32_t rights) const;

    std::shared_ptr<IServiceManager> m_manager;
    std::wstring m_name;
    uint32_t m_access;
    ServiceStatus m_status;
    std::vector<std::wstring> m_startArguments;
};

// The kind of the listed wait of Service::WaitForState.
inline constexpr std::string_view ServiceStateWaitKind = "service state";

// How long after a start request the service must still be running for the
// start to have succeeded.
inline constexpr std::chrono::milliseconds StartSettleTime{200};

// The machine name must be empty (this machine) and the database name empty
// or "ServicesActive". "Unable to open the Service Control Manager".
ScmHandle OpenServiceControlManager(const std::wstring& machineName, const std::wstring& databaseName,
                                    const ServiceManagerSettings& settings);
// Every service, ordered by name; none gives an empty list. "Unable to list
// the services known to the Service Control Manager".
std::vector<ServiceInfo> ListServices(const ScmHandle& manager);
// Records a new own-process service; it is not started. An empty account
// means the local system account. "Unable to install the service "name"".
Service InstallService(const ScmHandle& manager, const std::wstring& serviceName, const std::wstring& displayName,
                       const std::wstring& binaryPathName, const std::wstring& serviceStartName,
                       const std::wstring& password, uint32_t startType, const std::wstring& loadOrderGroup,
                       const std::vector<std::wstring>& dependencies);
// Stops the service first when it runs (30 seconds at most; 2 more when it
// was Stop Pending already), ends its program when it ignores the stop (and
// waits 5 seconds at most for it to go), then removes it. "Unable to open
// the service "name"", "Unable to uninstall the service "name"", and
// "Unable to uninstall the service "name": its program still runs", the
// service kept, when its program cannot be ended.
void UninstallService(const ScmHandle& manager, const std::wstring& serviceName);
// "Unable to open the service "name"".
Service OpenService(const ScmHandle& manager, const std::wstring& serviceName, uint32_t access);
// "Boot", "System", "Auto", "Manual" or "Disabled"; nothing for another value.
std::optional<std::wstring> StartTypeToString(uint32_t startType);

}  // namespace Orvalin::Scm
