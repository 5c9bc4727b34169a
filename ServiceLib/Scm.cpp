#include "ServiceLib/Scm.h"

#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/ListedWaits.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin::Scm {
namespace {

constexpr std::chrono::milliseconds kPollInterval(50);
constexpr std::chrono::seconds kUninstallStopTimeout(30);
// How long a service already Stop Pending may take to end before an
// uninstall ends its program, and how long that end may take.
constexpr std::chrono::seconds kStopPendingGrace(2);
constexpr std::chrono::seconds kEndTimeout(5);
constexpr std::size_t kMaxServiceNameLength = 256;

// A name the manager can hold as one name: nothing that separates names in
// its stores or ends a text early.
bool ValidServiceName(const std::wstring& name)
{
    if (name.empty() || Utf16Length(name) > kMaxServiceNameLength)
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- Handles

ScmHandle::ScmHandle(std::shared_ptr<IServiceManager> manager) : m_manager(std::move(manager)) {}

const std::shared_ptr<IServiceManager>& ScmHandle::Manager() const
{
    if (!m_manager)
        throw ServiceException("The Service Control Manager is not open", ERROR_INVALID_HANDLE);
    return m_manager;
}

ServiceConfiguration::ServiceConfiguration(ServiceConfig config)
    : m_config(std::make_shared<const ServiceConfig>(std::move(config)))
{}

Service::Service(std::shared_ptr<IServiceManager> manager, std::wstring name, uint32_t access)
    : m_manager(std::move(manager)), m_name(std::move(name)), m_access(access)
{}

uint32_t Service::Allowed(uint32_t rights) const
{
    if (!m_manager)
        return ERROR_INVALID_HANDLE;
    return (m_access & rights) == rights ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// ---------------------------------------------------------------- Status

uint32_t Service::QueryStatus()
{
    uint32_t error = Allowed(SERVICE_QUERY_STATUS);
    if (error == ERROR_SUCCESS)
        error = m_manager->QueryStatus(m_name, m_status);
    if (error != ERROR_SUCCESS)
        throw ServiceException("Unable to retrieve the service's status", error);
    return m_status.currentState;
}

bool Service::IsRunning()
{
    return QueryStatus() == SERVICE_RUNNING;
}

void Service::WaitForState(uint32_t wanted, std::chrono::seconds timeout)
{
    Wait(wanted, timeout, std::chrono::milliseconds::zero());
}

void Service::Wait(uint32_t wanted, std::chrono::seconds timeout, std::chrono::milliseconds settle)
{
    // The cancel wakes the sleep between two looks.
    PolledWait listed(ServiceStateWaitKind);
    const auto begun = std::chrono::steady_clock::now();
    for (;;) {
        if (Allowed(SERVICE_QUERY_STATUS) != ERROR_SUCCESS || m_manager->QueryStatus(m_name, m_status) != ERROR_SUCCESS)
            return;
        const bool reached = m_status.currentState == wanted;
        if (reached && std::chrono::steady_clock::now() - begun >= settle)
            return;
        // A stopped service reaches no other state unless asked again: its
        // program has ended.
        if (!reached && m_status.currentState == SERVICE_STOPPED)
            throw ServiceException("The service's program has ended", ERROR_PROCESS_ABORTED);
        if (!listed.Pause(kPollInterval))
            throw std::runtime_error(OperationCancelledText);
        if (std::chrono::steady_clock::now() - begun >= timeout) {
            if (reached)
                return;
            throw ServiceException("Timed out waiting for the service to respond", ERROR_SERVICE_REQUEST_TIMEOUT);
        }
    }
}

// ---------------------------------------------------------------- Start and controls

void Service::Start(const std::vector<std::wstring>& arguments, std::chrono::seconds timeout)
{
    uint32_t error = Allowed(SERVICE_START);
    if (error == ERROR_SUCCESS)
        error = m_manager->StartService(m_name, arguments);
    if (error != ERROR_SUCCESS)
        throw ServiceException("Unable to start the service", error);
    m_startArguments = arguments;
    Wait(SERVICE_RUNNING, timeout, StartSettleTime);
}

void Service::Control(uint32_t control, uint32_t wanted, std::chrono::seconds timeout, const char* failure)
{
    const uint32_t rights = control == SERVICE_CONTROL_STOP ? SERVICE_STOP : SERVICE_PAUSE_CONTINUE;
    uint32_t error = Allowed(rights);
    if (error == ERROR_SUCCESS)
        error = m_manager->ControlService(m_name, control, m_status);
    if (error != ERROR_SUCCESS)
        throw ServiceException(failure, error);
    WaitForState(wanted, timeout);
}

void Service::Stop(std::chrono::seconds timeout)
{
    Control(SERVICE_CONTROL_STOP, SERVICE_STOPPED, timeout, "Unable to stop the service");
}

void Service::Pause(std::chrono::seconds timeout)
{
    Control(SERVICE_CONTROL_PAUSE, SERVICE_PAUSED, timeout, "Unable to pause the service");
}

void Service::Resume(std::chrono::seconds timeout)
{
    Control(SERVICE_CONTROL_CONTINUE, SERVICE_RUNNING, timeout, "Unable to resume the service");
}

// ---------------------------------------------------------------- Configuration

ServiceConfiguration Service::GetConfiguration()
{
    ServiceConfig config;
    uint32_t error = Allowed(SERVICE_QUERY_CONFIG);
    if (error == ERROR_SUCCESS)
        error = m_manager->QueryConfig(m_name, config);
    if (error != ERROR_SUCCESS)
        throw ServiceException("Unable to get a service's configuration", error);
    return ServiceConfiguration(std::move(config));
}

void Service::Change(const ServiceConfigChange& change, const char* failure)
{
    uint32_t error = Allowed(SERVICE_CHANGE_CONFIG);
    if (error == ERROR_SUCCESS)
        error = m_manager->ChangeConfig(m_name, change);
    if (error != ERROR_SUCCESS)
        throw ServiceException(failure, error);
}

void Service::SetStartType(uint32_t startType)
{
    ServiceConfigChange change;
    change.startType = startType;
    Change(change, "Unable to set the service's start type");
}

void Service::SetBinaryPathName(const std::wstring& path)
{
    ServiceConfigChange change;
    change.binaryPathName = path;
    Change(change, "Unable to set the service's exe path name");
}

void Service::SetLoginName(const std::wstring& account)
{
    ServiceConfigChange change;
    change.serviceStartName = account;
    Change(change, "Unable to set the service's login name");
}

void Service::SetPassword(const std::wstring& password)
{
    ServiceConfigChange change;
    change.password = password;
    Change(change, "Unable to set the service's password");
}

void Service::SetDisplayName(const std::wstring& displayName)
{
    ServiceConfigChange change;
    change.displayName = displayName;
    Change(change, "Unable to set the service's display name");
}

// ---------------------------------------------------------------- Manager

ScmHandle OpenServiceControlManager(const std::wstring& machineName, const std::wstring& databaseName,
                                    const ServiceManagerSettings& settings)
{
    const char* failure = "Unable to open the Service Control Manager";
    // Only this machine's manager can be reached, and it has one database.
    if (!machineName.empty())
        throw ServiceException(failure, ERROR_NOT_SUPPORTED);
    if (!databaseName.empty() && !EqualsIgnoreAsciiCase(databaseName, L"ServicesActive"))
        throw ServiceException(failure, ERROR_DATABASE_DOES_NOT_EXIST);
    uint32_t error = ERROR_SUCCESS;
    auto manager = MakeServiceManager(settings, error);
    if (!manager)
        throw ServiceException(failure, error);
    return ScmHandle(std::move(manager));
}

std::vector<ServiceInfo> ListServices(const ScmHandle& manager)
{
    std::vector<ServiceInfo> services;
    if (const uint32_t error = manager.Manager()->ListServices(services); error != ERROR_SUCCESS)
        throw ServiceException("Unable to list the services known to the Service Control Manager", error);
    return services;
}

Service InstallService(const ScmHandle& manager, const std::wstring& serviceName, const std::wstring& displayName,
                       const std::wstring& binaryPathName, const std::wstring& serviceStartName,
                       const std::wstring& password, uint32_t startType, const std::wstring& loadOrderGroup,
                       const std::vector<std::wstring>& dependencies)
{
    ServiceDefinition definition;
    definition.serviceName = serviceName;
    definition.displayName = displayName;
    definition.startType = startType;
    definition.binaryPathName = binaryPathName;
    definition.loadOrderGroup = loadOrderGroup;
    definition.dependencies = dependencies;
    definition.serviceStartName = serviceStartName;
    definition.password = password;
    uint32_t error = ValidServiceName(serviceName) ? ERROR_SUCCESS : ERROR_INVALID_NAME;
    for (const auto& dependency : dependencies)
        if (error == ERROR_SUCCESS && !ValidServiceName(dependency))
            error = ERROR_INVALID_PARAMETER;
    if (error == ERROR_SUCCESS)
        error = manager.Manager()->CreateService(definition);
    if (error != ERROR_SUCCESS)
        throw ServiceException("Unable to install the service " + QuotedForMessage(serviceName), error);
    return Service(manager.Manager(), serviceName, SERVICE_ALL_ACCESS);
}

void UninstallService(const ScmHandle& manager, const std::wstring& serviceName)
{
    Service service = OpenService(manager, serviceName, SERVICE_ALL_ACCESS);
    const uint32_t state = service.QueryStatus();
    if (state != SERVICE_STOPPED) {
        // Nothing would track a program once its service is gone: it is
        // stopped first, and one that ignores the stop (the service Stop
        // Pending, from an earlier stop or after this one) is ended.
        try {
            if (state == SERVICE_STOP_PENDING)
                service.WaitForState(SERVICE_STOPPED, kStopPendingGrace);
            else
                service.Stop(kUninstallStopTimeout);
        } catch (const ServiceException& e) {
            if (e.Code() != ERROR_SERVICE_REQUEST_TIMEOUT)
                throw;
        }
        if (service.QueryStatus() != SERVICE_STOPPED) {
            const std::string stillRuns =
                "Unable to uninstall the service " + QuotedForMessage(serviceName) + ": its program still runs";
            if (const uint32_t error = manager.Manager()->EndService(serviceName);
                error != ERROR_SUCCESS && error != ERROR_SERVICE_NOT_ACTIVE)
                throw ServiceException(stillRuns, error);
            try {
                service.WaitForState(SERVICE_STOPPED, kEndTimeout);
            } catch (const ServiceException& e) {
                throw ServiceException(stillRuns, e.Code());
            }
        }
    }
    if (const uint32_t error = manager.Manager()->DeleteService(serviceName); error != ERROR_SUCCESS)
        throw ServiceException("Unable to uninstall the service " + QuotedForMessage(serviceName), error);
}

Service OpenService(const ScmHandle& manager, const std::wstring& serviceName, uint32_t access)
{
    uint32_t error = ValidServiceName(serviceName) ? ERROR_SUCCESS : ERROR_INVALID_NAME;
    if (error == ERROR_SUCCESS)
        error = manager.Manager()->FindService(serviceName);
    if (error != ERROR_SUCCESS)
        throw ServiceException("Unable to open the service " + QuotedForMessage(serviceName), error);
    return Service(manager.Manager(), serviceName, access);
}

std::optional<std::wstring> StartTypeToString(uint32_t startType)
{
    switch (startType) {
        case SERVICE_BOOT_START:
            return L"Boot";
        case SERVICE_SYSTEM_START:
            return L"System";
        case SERVICE_AUTO_START:
            return L"Auto";
        case SERVICE_DEMAND_START:
            return L"Manual";
        case SERVICE_DISABLED:
            return L"Disabled";
        default:
            return std::nullopt;
    }
}

}  // namespace Orvalin::Scm
