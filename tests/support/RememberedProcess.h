#pragma once
// A process a test remembers by its number in order to signal it later: the
// number alone may by then name another process (numbers come round within
// minutes in a whole run, and many processes of other tests lead process
// groups of their own), so the start time is remembered with it and a signal
// goes only where the number still names the process it was taken from, by
// the rule the service layer keeps for the programs it starts.
#include <signal.h>
#include <sys/types.h>

#include <cstdint>

#include "ServiceLib/DetachedProcess.h"

namespace KelTest {

struct RememberedProcess {
    pid_t pid = 0;
    // Clock ticks after boot; 0 for a process that was not there to see.
    uint64_t startTime = 0;
};

inline RememberedProcess Remember(pid_t pid)
{
    return RememberedProcess{pid, Orvalin::Scm::ProbeProcess(pid).startTime};
}

// Sends the signal to the process, or to the whole group it leads when group
// is set, only while the number names the process remembered; whether it was
// sent. A process that has ended is skipped. A child of the caller that has
// not been reaped needs none of this: its number cannot come round before it
// is.
inline bool SignalRemembered(const RememberedProcess& process, int signal, bool group = false)
{
    if (group)
        return Orvalin::Scm::SignalProcessGroup(process.pid, process.startTime, signal);
    const Orvalin::Scm::ProcessProbe probe = Orvalin::Scm::ProbeProcess(process.pid);
    if (process.startTime == 0 || probe.state == Orvalin::Scm::ProcessState::Gone ||
        probe.startTime != process.startTime)
        return false;
    return ::kill(process.pid, signal) == 0;
}

}  // namespace KelTest
