#include "ServiceLib/SystemdState.h"

#include <fstream>
#include <sstream>
#include <string>

#include "ServiceLib/ServiceManager.h"

namespace Orvalin::Scm {

uint32_t ServiceStateOfUnit(std::string_view activeState, std::string_view subState, char mainProcessState,
                            PendingControl pending)
{
    static_cast<void>(subState);  // the active state decides; the sub-state only refines it within systemd
    if (activeState == "activating")
        return SERVICE_START_PENDING;
    if (activeState == "deactivating")
        return SERVICE_STOP_PENDING;
    if (activeState != "active" && activeState != "reloading")
        return SERVICE_STOPPED;
    if (mainProcessState == 'Z')
        return SERVICE_STOPPED;
    const bool stopped = mainProcessState == 'T';
    if (stopped)
        return pending == PendingControl::Continue ? SERVICE_CONTINUE_PENDING : SERVICE_PAUSED;
    return pending == PendingControl::Pause ? SERVICE_PAUSE_PENDING : SERVICE_RUNNING;
}

char ProcessStateLetter(pid_t pid)
{
    if (pid <= 0)
        return '\0';
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream text;
    text << in.rdbuf();
    const std::string stat = text.str();
    // "pid (command) S ...": the command may hold blanks and parentheses.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return '\0';
    return stat[close + 2];
}

}  // namespace Orvalin::Scm
