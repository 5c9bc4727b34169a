#include "ServiceLib/ServiceManager.h"

#include <sys/stat.h>

#include <cstdlib>

#include "CommonLib/CaseCompare.h"
#include "ServiceLib/LocalServiceManager.h"
#include "ServiceLib/ServiceErrors.h"

namespace Orvalin::Scm {
namespace {

// Where a system that runs systemd says so.
constexpr const char* kSystemdRunFolder = "/run/systemd/system";

}  // namespace

std::optional<ServiceManagerKind> ChosenServiceManagerKind()
{
    const char* setting = std::getenv(ServiceManagerVariable);
    if (setting == nullptr || *setting == '\0') {
        struct stat st {};
        const bool systemd = ::lstat(kSystemdRunFolder, &st) == 0 && S_ISDIR(st.st_mode);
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
            // Not built yet: the local back end serves where it is chosen.
            error = ERROR_NOT_SUPPORTED;
            return nullptr;
    }
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
}

}  // namespace Orvalin::Scm
