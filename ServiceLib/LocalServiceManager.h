#pragma once
// The service manager of this program's own: services recorded in the
// machine settings store, their programs started and controlled directly.
//
// Each service is the key SYSTEM\CurrentControlSet\Services\<name> of
// HKEY_LOCAL_MACHINE, with the values Name (the name as given), DisplayName,
// ImagePath (the command line), ObjectName (the account), Start, Type,
// ErrorControl, Group and DependOnService (names joined by "/"), and RunId,
// a random name (no service name becomes part of a path) of its run record: the file <run folder>/<RunId>.run
// holding the process id and start time of its running program.
//
// A start runs the command line (split as the command interpreter splits
// lines, the start's arguments appended) detached from this program
// (DetachedProcess.h). The state comes from that process: gone, stopped;
// stopped by a signal, paused; otherwise running. Stop sends SIGTERM to its
// process group (and SIGCONT, so that a paused one can act on it), pause
// SIGSTOP, resume SIGCONT. A disabled service refuses to start. A service
// with an account of its own runs as that account when this program runs as
// root, and as this program's account otherwise. The account's password is
// kept in the scrambled form of stored passwords (value Password), never in
// clear, and not used: an account is taken here without one. The program
// gets an environment of its own (PATH, HOME, USER, LOGNAME, SHELL, and LANG,
// LC_ALL and TZ when set), never this program's, which can carry login
// options. Deleting a service whose program still runs asks that program to
// end, as a stop does; ending one (EndService) sends SIGKILL to its group. Nothing starts services when the machine
// starts: the automatic start type is only recorded. A service record in a folder or file of the store another user
// controls (Registry.h, ERROR_UNTRUSTED_KEY) is used for nothing: the request throws a ServiceException (Access is
// denied) whose text names the key and the folder or file, in place of the
// error number the other failures come back as.
#include <string>

#include "ServiceLib/ServiceManager.h"

namespace Orvalin::Scm {

class LocalServiceManager : public IServiceManager {
public:
    explicit LocalServiceManager(std::wstring runFolder);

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

    // Where a service's run record lives.
    std::wstring RunRecordPath(const std::wstring& runId) const;

private:
    std::wstring m_runFolder;
};

// The key below HKEY_LOCAL_MACHINE that holds one key per service.
inline constexpr const wchar_t* ServicesKeyPath = L"SYSTEM\\CurrentControlSet\\Services";

}  // namespace Orvalin::Scm
