#include "OdbcClientLib/SocketWaits.h"

#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace Orvalin {
namespace {

// The system call a thread waits in: its number and its six arguments, as
// the text the kernel shows; nothing when it runs or waits outside one.
struct WaitedCall {
    std::string text;
    long number = -1;
    std::array<std::uintptr_t, 6> arguments{};
};

bool ReadWaitedCall(pid_t thread, WaitedCall& call)
{
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    if (!std::getline(file, call.text))
        return false;
    std::istringstream fields(call.text);
    std::string number;
    if (!(fields >> number) || number == "running")
        return false;
    call.number = std::strtol(number.c_str(), nullptr, 10);
    if (call.number < 0)
        return false;
    for (std::uintptr_t& argument : call.arguments) {
        std::string value;
        if (!(fields >> value))
            return false;
        argument = static_cast<std::uintptr_t>(std::strtoull(value.c_str(), nullptr, 16));
    }
    return true;
}

// Copies memory of this process that another thread owns (the arguments a
// waiting call points at); false where it is not mapped any more.
bool CopyFromThisProcess(std::uintptr_t address, void* into, std::size_t size)
{
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

void AddPolled(std::uintptr_t address, std::uintptr_t count, std::vector<int>& fds)
{
    // A wait on more than this many descriptors is no driver's wait on its
    // server.
    if (address == 0 || count == 0 || count > 64)
        return;
    std::vector<pollfd> polled(count);
    if (!CopyFromThisProcess(address, polled.data(), count * sizeof(pollfd)))
        return;
    for (const pollfd& entry : polled)
        if (entry.fd >= 0)
            fds.push_back(entry.fd);
}

void AddSelected(std::uintptr_t highest, std::uintptr_t address, std::vector<int>& fds)
{
    if (address == 0 || highest == 0 || highest > FD_SETSIZE)
        return;
    fd_set set;
    const std::size_t bytes = (highest + 7) / 8;
    if (!CopyFromThisProcess(address, &set, std::min(bytes, sizeof set)))
        return;
    for (int fd = 0; fd < static_cast<int>(highest); ++fd)
        if (FD_ISSET(fd, &set))
            fds.push_back(fd);
}

// The descriptors an epoll instance of this process watches, as its fdinfo
// lists them ("tfd: <fd> events: ...").
void AddEpolled(std::uintptr_t epoll, std::vector<int>& fds)
{
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(epoll));
    std::string line;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string key;
        int fd = -1;
        if (fields >> key && key == "tfd:" && fields >> fd && fd >= 0)
            fds.push_back(fd);
    }
}

std::vector<int> CandidatesOf(const WaitedCall& call)
{
    std::vector<int> fds;
    const auto& a = call.arguments;
    switch (call.number) {
        case SYS_read:
        case SYS_write:
        case SYS_readv:
        case SYS_writev:
        case SYS_recvfrom:
        case SYS_sendto:
        case SYS_recvmsg:
        case SYS_sendmsg:
        case SYS_recvmmsg:
        case SYS_sendmmsg:
        case SYS_connect:
            fds.push_back(static_cast<int>(a[0]));
            break;
#ifdef SYS_poll
        case SYS_poll:
#endif
        case SYS_ppoll:
            AddPolled(a[0], a[1], fds);
            break;
#ifdef SYS_select
        case SYS_select:
#endif
        case SYS_pselect6:
            AddSelected(a[0], a[1], fds);
            AddSelected(a[0], a[2], fds);
            break;
#ifdef SYS_epoll_wait
        case SYS_epoll_wait:
#endif
        case SYS_epoll_pwait:
#ifdef SYS_epoll_pwait2
        case SYS_epoll_pwait2:
#endif
            AddEpolled(a[0], fds);
            break;
        default:
            break;
    }
    return fds;
}

bool IsSocket(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

std::vector<int> SocketsOf(const WaitedCall& call)
{
    std::vector<int> sockets = CandidatesOf(call);
    std::erase_if(sockets, [](int fd) { return !IsSocket(fd); });
    std::sort(sockets.begin(), sockets.end());
    sockets.erase(std::unique(sockets.begin(), sockets.end()), sockets.end());
    return sockets;
}

}  // namespace

std::vector<int> SocketsWaitedOn(pid_t thread)
{
    WaitedCall call;
    return ReadWaitedCall(thread, call) ? SocketsOf(call) : std::vector<int>{};
}

std::size_t EndSocketWait(pid_t thread)
{
    WaitedCall first;
    if (!ReadWaitedCall(thread, first))
        return 0;
    const std::vector<int> sockets = SocketsOf(first);
    // The same call, with the same stack, both times: the thread has not
    // left its wait meanwhile, and the descriptors are still the ones it
    // waits on.
    WaitedCall second;
    if (sockets.empty() || !ReadWaitedCall(thread, second) || second.text != first.text)
        return 0;
    std::size_t ended = 0;
    for (const int fd : sockets)
        if (::shutdown(fd, SHUT_RDWR) == 0)
            ++ended;
    return ended;
}

pid_t ThisThreadId() noexcept
{
    static thread_local const pid_t id = static_cast<pid_t>(::syscall(SYS_gettid));
    return id;
}

}  // namespace Orvalin
