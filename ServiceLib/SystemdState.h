#pragma once
// The state of a scheduler service run by systemd, in the service layer's
// seven states (ServiceManager.h), from what systemd says of its unit (the
// ActiveState and SubState properties) and from the state of the unit's
// main process: pause and resume are SIGSTOP and SIGCONT sent to it, which
// systemd does not see.
//
//   ActiveState               main process         state
//   ------------------------  -------------------  ----------------------
//   inactive, failed          (any)                stopped (start pending
//                                                  while a job of the unit's
//                                                  is queued: see the back end)
//   activating                (any)                start pending
//   deactivating              (any)                stop pending
//   active, reloading         ended (Z)            stopped: the program has
//                                                  ended, systemd has not yet
//                                                  seen it
//   active, reloading         stopped (T)          paused; continue pending
//                                                  right after a resume
//   active, reloading         running or none      running; pause pending
//                                                  right after a pause
//   anything else             (any)                stopped
#include <sys/types.h>
#include <cstdint>
#include <string_view>

namespace Orvalin::Scm {

// The control the back end sent last and whose effect it is waiting to see.
enum class PendingControl { None, Pause, Continue };

uint32_t ServiceStateOfUnit(std::string_view activeState, std::string_view subState, char mainProcessState,
                            PendingControl pending = PendingControl::None);

// The state letter of a process (R, S, D, T, t, Z, ...) as the kernel shows
// it in /proc/<pid>/stat; '\0' when the process does not exist (or pid is 0).
char ProcessStateLetter(pid_t pid);

}  // namespace Orvalin::Scm
