#pragma once
// The end of a wait that a thread of this process makes inside a driver on
// its server: the driver's call reads its server's answer, sends to it,
// connects to it, or waits for one of its sockets in poll, select or epoll,
// as its system call shows (/proc/self/task/<thread>/syscall). Each socket
// it waits on is shut down both ways, as a cut network would end it: the
// driver's wait returns at once, and its call fails with its connection
// lost. Nothing of the driver is needed for it, and nothing is asked of a
// call before a wait is to be ended: a call costs no more for it.
#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace Orvalin {

// The sockets `thread` waits on now; none when it runs, waits on something
// else (a lock, a pipe), or has ended.
std::vector<int> SocketsWaitedOn(pid_t thread);

// Shuts down the sockets `thread` waits on now; how many. Looked at twice,
// so that a thread that has left its wait in between is left alone.
std::size_t EndSocketWait(pid_t thread);

// This thread's id, as /proc/self/task names it; read once per thread.
pid_t ThisThreadId() noexcept;

}  // namespace Orvalin
