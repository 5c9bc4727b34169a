#pragma once
// The service manager back end for systems that systemd runs: each service is
// a unit file of this program's (SystemdUnit.h) in the unit folder of the
// manager it talks to, and everything else goes through that manager's D-Bus
// interface (org.freedesktop.systemd1 on /org/freedesktop/systemd1):
//
//   request             D-Bus calls
//   ------------------  -----------------------------------------------------
//   create              unit file written; EnableUnitFiles (Auto only); Reload
//   change settings     unit file rewritten; EnableUnitFiles (Auto) or
//                       DisableUnitFiles (other start types) when the start
//                       type changes; Reload
//   delete              DisableUnitFiles; unit file removed; Reload
//   status              LoadUnit, then the unit's ActiveState and SubState and
//                       the service's MainPID (SystemdState.h)
//   start               StartUnit "replace" (a Disabled service is refused)
//   stop                StopUnit "replace"
//   pause, resume       KillUnit "all" with SIGSTOP, SIGCONT
//   end                 KillUnit "all" with SIGKILL
//   list                the unit files of the folder that carry the start-type
//                       key, each with its status
//
// The unit folder and every unit file read are checked as the settings
// store's keys are, on every request that reads them: a folder from the one
// above "systemd" (or above a folder given) down, or a unit file, that
// another user owns or can write, or a link in place of a folder below it,
// is refused by name (a ServiceException, Access is denied), and nothing of
// it is used: a unit another user could change would run their program as
// this user. A service exists while its unit file with the start-type key lies in the
// folder; names are compared without regard to case. systemd keeps no
// password: one given for an account is not stored, and the account is taken
// without one, as the local back end does. Start arguments cannot reach a
// unit's program and are refused (ERROR_NOT_SUPPORTED) rather than dropped.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "CommonLib/FileAccess.h"
#include "ServiceLib/ServiceManager.h"
#include "ServiceLib/SystemdState.h"
#include "ServiceLib/SystemdUnit.h"

namespace Orvalin::Scm {

class SystemdBus;

class SystemdServiceManager : public IServiceManager {
public:
    // Connects to the manager: the bus at `busAddress`, or, when it is empty,
    // the system's manager as root and the user's otherwise. `unitFolder`
    // empty: the folder SystemdUnitFolder names. nullptr with the error
    // number when the bus cannot be reached or there is no unit folder.
    static std::shared_ptr<SystemdServiceManager> Open(const std::string& busAddress, const std::string& unitFolder,
                                                       uint32_t& error);
    ~SystemdServiceManager() override;

    uint32_t ListServices(std::vector<ServiceInfo>& services) override;
    uint32_t CreateService(const ServiceDefinition& definition) override;
    uint32_t FindService(std::wstring_view name) override;
    uint32_t DeleteService(std::wstring_view name) override;
    uint32_t QueryStatus(std::wstring_view name, ServiceStatus& status) override;
    uint32_t StartService(std::wstring_view name, const std::vector<std::wstring>& arguments) override;
    uint32_t ControlService(std::wstring_view name, uint32_t control, ServiceStatus& status) override;
    uint32_t EndService(std::wstring_view name) override;
    uint32_t QueryConfig(std::wstring_view name, ServiceConfig& config) override;
    uint32_t ChangeConfig(std::wstring_view name, const ServiceConfigChange& change) override;

private:
    // A service's unit as its file describes it.
    struct FoundUnit {
        std::string unitName;
        std::wstring serviceName;
        SystemdUnit unit;
    };

    SystemdServiceManager(std::unique_ptr<SystemdBus> bus, std::filesystem::path unitRoot,
                          std::filesystem::path unitBelow, bool systemUnits);

    // The unit folder, opened (made, with `create`) as every folder of ours
    // is (OpenSafeFolder, CommonLib/FileAccess.h); no folder when it is
    // missing and not made. A folder another user could change is refused
    // by name: ServiceException (Access is denied).
    OpenFolder OpenUnitFolder(bool create) const;

    // The unit of a service, or ERROR_SERVICE_DOES_NOT_EXIST.
    uint32_t Find(std::wstring_view name, FoundUnit& found) const;
    // Every unit file of ours in the folder.
    // Find, then the unit's state.
    uint32_t FindWithState(std::wstring_view name, FoundUnit& found, uint32_t& state);
    std::vector<FoundUnit> AllUnits() const;
    uint32_t WriteUnitFile(const std::string& unitName, const SystemdUnit& unit) const;
    // The state of a loaded unit, from systemd and its main process.
    uint32_t UnitState(const std::string& unitName, uint32_t& state);
    // ERROR_DUPLICATE_SERVICE_NAME when the display name is another service's
    // name or display name.
    uint32_t CheckDisplayName(std::wstring_view serviceName, std::wstring_view displayName) const;

    std::unique_ptr<SystemdBus> m_bus;
    // The folder the unit folder is reached from (through links, when it is
    // reached so), and the folders from it down to the unit folder, which
    // are made as needed and are never links.
    std::filesystem::path m_unitRoot;
    std::filesystem::path m_unitBelow;
    bool m_systemUnits;
    // The pause or resume each unit was sent last, until its main process
    // shows the effect.
    std::map<std::string, PendingControl> m_pending;
};

}  // namespace Orvalin::Scm
