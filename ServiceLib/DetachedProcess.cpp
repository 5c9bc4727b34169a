#include "ServiceLib/DetachedProcess.h"
#include "CommonLib/ChildProgram.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Orvalin::Scm {
namespace {

// One report of a child to the starting program; a pipe carries it whole.
struct Report {
    int32_t kind;
    int32_t value;
};
enum : int32_t { kPid = 1, kSystemFailure = 2, kAccountFailure = 3, kProgramFailure = 4 };

// Async-signal-safe: the children of a program that has threads may call
// nothing else before they run the program.
void Send(int fd, int32_t kind, int32_t value)
{
    const Report report{kind, value};
    while (::write(fd, &report, sizeof report) < 0 && errno == EINTR) {
    }
}

void CloseFrom(unsigned first, unsigned last, long openMax)
{
    if (first > last)
        return;
    if (::close_range(first, last, 0) == 0)
        return;
    const long end = last == ~0U ? openMax : std::min<long>(openMax, static_cast<long>(last) + 1);
    for (long fd = first; fd < end; ++fd)
        ::close(static_cast<int>(fd));
}

[[noreturn]] void RunProgram(int reportFd, char* const* argv, char* const* envp, const ProcessAccount* account,
                             long openMax)
{
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &standard, nullptr);
    ::umask(022);
    if (::chdir("/") != 0) {
        Send(reportFd, kSystemFailure, errno);
        ::_exit(127);
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) {
        Send(reportFd, kSystemFailure, errno);
        ::_exit(127);
    }
    for (int fd = 0; fd < 3; ++fd) {
        if (null != fd && ::dup2(null, fd) < 0) {
            Send(reportFd, kSystemFailure, errno);
            ::_exit(127);
        }
    }
    const unsigned keep = static_cast<unsigned>(reportFd);
    CloseFrom(3, keep - 1, openMax);
    CloseFrom(keep + 1, ~0U, openMax);
    if (account != nullptr) {
        if (::setgroups(account->groups.size(), account->groups.data()) != 0 || ::setgid(account->gid) != 0 ||
            ::setuid(account->uid) != 0) {
            Send(reportFd, kAccountFailure, errno);
            ::_exit(127);
        }
    }
    ::execve(argv[0], argv, envp);
    Send(reportFd, kProgramFailure, errno);
    ::_exit(127);
}

ProcessAccount AccountOf(const passwd& entry)
{
    ProcessAccount account;
    account.name = entry.pw_name != nullptr ? entry.pw_name : "";
    account.uid = entry.pw_uid;
    account.gid = entry.pw_gid;
    account.home = entry.pw_dir != nullptr ? entry.pw_dir : "";
    account.shell = entry.pw_shell != nullptr ? entry.pw_shell : "";
    int count = 16;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    while (::getgrouplist(account.name.c_str(), account.gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count) + 16);
        count = static_cast<int>(groups.size());
    }
    groups.resize(static_cast<std::size_t>(count));
    account.groups = std::move(groups);
    return account;
}

}  // namespace

std::optional<ProcessAccount> LookUpAccount(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr)
        return std::nullopt;
    return AccountOf(entry);
}

ProcessAccount CurrentAccount()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found != nullptr)
        return AccountOf(entry);
    ProcessAccount account;
    account.uid = ::geteuid();
    account.gid = ::getegid();
    return account;
}

StartResult StartDetachedProcess(const DetachedProgram& program)
{
    StartResult result;
    if (program.arguments.empty()) {
        result.failure = StartFailure::Program;
        result.error = ENOENT;
        return result;
    }
    // Everything the children use is made before they exist.
    const std::vector<char*> argv = ArgumentPointers(program.arguments);
    const std::vector<char*> envp = ArgumentPointers(program.environment);
    rlimit limit{};
    const long openMax = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                             ? static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1 << 20))
                             : 65536;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.failure = StartFailure::System;
        result.error = errno;
        return result;
    }
    // Above the standard streams, which the program's side replaces.
    for (int& fd : pipeFds) {
        if (fd < 3) {
            const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            ::close(fd);
            fd = moved;
        }
    }
    if (pipeFds[0] < 0 || pipeFds[1] < 0) {
        result.failure = StartFailure::System;
        result.error = errno;
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        if (pipeFds[1] >= 0)
            ::close(pipeFds[1]);
        return result;
    }

    const pid_t middle = ::fork();
    if (middle < 0) {
        result.failure = StartFailure::System;
        result.error = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }
    if (middle == 0) {
        // The middle process only makes the program's process and ends, so
        // that process is nobody's child here.
        ::close(pipeFds[0]);
        const pid_t child = ::fork();
        if (child < 0) {
            Send(pipeFds[1], kSystemFailure, errno);
            ::_exit(1);
        }
        if (child == 0)
            RunProgram(pipeFds[1], argv.data(), envp.data(), program.account ? &*program.account : nullptr, openMax);
        Send(pipeFds[1], kPid, child);
        ::_exit(0);
    }

    ::close(pipeFds[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // Reports until the program runs (the descriptor closes on exec) or its
    // process has ended.
    Report report{};
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], &report, sizeof report);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof report))
            break;
        switch (report.kind) {
            case kPid:
                result.pid = report.value;
                break;
            case kSystemFailure:
                result.failure = StartFailure::System;
                result.error = report.value;
                break;
            case kAccountFailure:
                result.failure = StartFailure::Account;
                result.error = report.value;
                break;
            case kProgramFailure:
                result.failure = StartFailure::Program;
                result.error = report.value;
                break;
            default:
                break;
        }
    }
    ::close(pipeFds[0]);
    if (result.failure == StartFailure::None && result.pid <= 0) {
        result.failure = StartFailure::System;
        result.error = ECHILD;
    }
    if (result.failure == StartFailure::None)
        result.startTime = ProbeProcess(result.pid).startTime;
    return result;
}

std::optional<ProcessStat> ReadProcessStat(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    // The program name in parentheses may hold blanks and parentheses itself.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    std::string skipped;
    long long group = 0;
    // The state is the 3rd field, the process group the 5th, the start time
    // the 22nd.
    fields >> state >> skipped >> group;
    for (int field = 6; field < 22 && fields; ++field)
        fields >> skipped;
    ProcessStat stat;
    if (!(fields >> stat.startTime) || state.empty())
        return std::nullopt;
    stat.state = state[0];
    stat.group = static_cast<pid_t>(group);
    return stat;
}

ProcessProbe ProbeProcess(pid_t pid)
{
    ProcessProbe probe;
    const std::optional<ProcessStat> stat = ReadProcessStat(pid);
    if (!stat)
        return probe;
    switch (stat->state) {
        case 'Z':
        case 'X':
        case 'x':
            return probe;
        case 'T':
        case 't':
            probe.state = ProcessState::Stopped;
            break;
        default:
            probe.state = ProcessState::Running;
            break;
    }
    probe.startTime = stat->startTime;
    return probe;
}

bool SignalProcessGroup(pid_t pid, uint64_t startTime, int signal)
{
    // Looked at right before the signal: a look taken earlier, with a file
    // written or a wait between, would let the number come round in between.
    // Until its exit status is taken, an ended leader keeps its number, so
    // the group of a leader seen ended is still its own.
    const std::optional<ProcessStat> stat = ReadProcessStat(pid);
    if (startTime == 0 || !stat || stat->state == 'X' || stat->state == 'x' || stat->startTime != startTime ||
        stat->group != pid)
        return false;
    return ::kill(-pid, signal) == 0;
}

}  // namespace Orvalin::Scm
