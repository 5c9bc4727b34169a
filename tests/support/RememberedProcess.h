#pragma once
// A process a test remembers by its number in order to signal it later: the
// number alone may by then name another process (numbers come round within
// minutes in a whole run, and many processes of other tests lead process
// groups of their own), so the start time is remembered with it and a signal
// goes only where the number still names the process it was taken from.
#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace KelTest {

struct RememberedProcess {
    pid_t pid = 0;
    // Clock ticks after boot; 0 for a process that was not there to see.
    uint64_t startTime = 0;
};

// What /proc shows of a process: its start time (0 when there is no such
// process) and the process group it is in.
struct ProcessSeen {
    uint64_t startTime = 0;
    pid_t group = 0;
};

inline ProcessSeen SeeProcess(pid_t pid)
{
    ProcessSeen seen;
    if (pid <= 0)
        return seen;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return seen;
    // The program name in parentheses may hold blanks and parentheses itself.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return seen;
    std::istringstream fields(line.substr(close + 1));
    std::string skipped;
    long long group = 0;
    // The state is the 3rd field, the group the 5th, the start time the 22nd.
    fields >> skipped >> skipped >> group;
    for (int field = 6; field < 22 && fields; ++field)
        fields >> skipped;
    uint64_t startTime = 0;
    if (!(fields >> startTime))
        return seen;
    seen.startTime = startTime;
    seen.group = static_cast<pid_t>(group);
    return seen;
}

inline RememberedProcess Remember(pid_t pid)
{
    return RememberedProcess{pid, SeeProcess(pid).startTime};
}

// Sends the signal to the process, or to its whole group when group is set,
// only while the number names the process remembered (and, for a group,
// while that process still leads it); whether it was sent. A process that
// has ended is skipped. A child of the caller that has not been reaped needs
// none of this: its number cannot come round before it is.
inline bool SignalRemembered(const RememberedProcess& process, int signal, bool group = false)
{
    if (process.pid <= 0 || process.startTime == 0)
        return false;
    const ProcessSeen seen = SeeProcess(process.pid);
    if (seen.startTime != process.startTime || (group && seen.group != process.pid))
        return false;
    return ::kill(group ? -process.pid : process.pid, signal) == 0;
}

}  // namespace KelTest
