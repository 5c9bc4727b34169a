#include "ServiceLib/ServiceManager.h"

#include <sys/stat.h>

#include <cstdlib>

#include "CommonLib/CaseCompare.h"
#include "ServiceLib/LocalServiceManager.h"
#include "ServiceLib/ServiceErrors.h"
#include "ServiceLib/SystemdServiceManager.h"

namespace Orvalin::Scm {

ServiceStatus StatusInState(uint32_t state)
{
    ServiceStatus status;
    status.serviceType = SERVICE_WIN32_OWN_PROCESS;
    status.currentState = state;
    if (state == SERVICE_RUNNING || state == SERVICE_PAUSED)
        status.controlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE;
    return status;
}

std::optional<ServiceManagerKind> ChosenServiceManagerKind(const std::string& systemdRunFolder)
{
    const char* setting = std::getenv(ServiceManagerVariable);
    if (setting == nullptr || *setting == '\0') {
        struct stat st {};
        const bool systemd = ::lstat(systemdRunFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return systemd ? ServiceManagerKind::Systemd : ServiceManagerKind::Local;
    }
    if (EqualsIgnoreAsciiCase(std::string_view(setting), "local"))
        return ServiceManagerKind::Local;
    if (EqualsIgnoreAsciiCase(std::string_view(setting), "systemd"))
        return ServiceManagerKind::Systemd;
    return std::nullopt;
}

ServiceManagerSettings ServiceManagerSettings::Chosen(std::wstring runFolder)
{
    return ServiceManagerSettings{ChosenServiceManagerKind(), std::move(runFolder)};
}

std::shared_ptr<IServiceManager> MakeServiceManager(const ServiceManagerSettings& settings, uint32_t& error)
{
    error = ERROR_SUCCESS;
    if (!settings.kind) {
        error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    switch (*settings.kind) {
        case ServiceManagerKind::Local:
            if (settings.runFolder.empty()) {
                error = ERROR_PATH_NOT_FOUND;
                return nullptr;
            }
            return std::make_shared<LocalServiceManager>(settings.runFolder);
        case ServiceManagerKind::Systemd:
            return SystemdServiceManager::Open(settings.systemdBusAddress, settings.systemdUnitFolder, error);
    }
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
}

}  // namespace Orvalin::Scm
