#include "ServiceLib/CommandInterpreterProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
// This C library's header leaves out the C linkage of its declarations.
extern "C" {
#include <sys/pidfd.h>
}

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cwctype>
#include <thread>

#include "CommonLib/ChildProgram.h"
#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"

namespace Orvalin {
namespace {

constexpr uint32_t kInfinite = 0xFFFFFFFF;

std::wstring Trimmed(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring Interpreter()
{
    const std::optional<std::wstring> comSpec = GetEnvironmentValue(L"ComSpec");
    return comSpec && !comSpec->empty() ? *comSpec : L"/bin/sh";
}

// Closes every descriptor but the standard streams and the two given.
void CloseAllBut(int first, int second)
{
    unsigned from = STDERR_FILENO + 1;
    for (const int keep : {std::min(first, second), std::max(first, second)}) {
        if (static_cast<unsigned>(keep) > from)
            ::close_range(from, static_cast<unsigned>(keep) - 1, 0);
        from = std::max(from, static_cast<unsigned>(keep) + 1);
    }
    ::close_range(from, ~0U, 0);
}

void WriteNumber(int fd, int number)
{
    while (::write(fd, &number, sizeof number) < 0 && errno == EINTR) {
    }
}

// The child's own part, forked: it runs nothing but system calls that are
// safe after a fork of a program with threads, and never returns.
//
// It leads a process group of its own and starts the program in it, the
// signal handling of this program not the program's. It then waits for the
// program's end and for the end of `lifeline`, whose writing end only this
// program holds: when the program ends, it ends as the program did (its exit
// code, or killed by the same signal); when this program ends, however it
// ends (killed too), the lifeline's end wakes it, and it kills its whole
// group, the program and whatever the program started there with it. A
// failure to start the program is written to `failure` as its error number.
[[noreturn]] void RunWatched(const char* program, char* const* argv, char* const* envp, int lifeline, int failure)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_DUMPABLE, 0);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const pid_t started = ::fork();
    if (started == 0) {
        ::close(lifeline);
        ::execve(program, argv, envp);
        WriteNumber(failure, errno);
        ::_exit(127);
    }
    if (started < 0) {
        WriteNumber(failure, errno);
        ::_exit(127);
    }
    ::close(failure);
    const int programFd = static_cast<int>(::syscall(SYS_pidfd_open, started, 0));
    for (;;) {
        pollfd fds[2] = {{lifeline, POLLIN, 0}, {programFd, POLLIN, 0}};
        // Without a descriptor for the program, its end is looked for often.
        const int polled = ::poll(fds, programFd >= 0 ? 2 : 1, programFd >= 0 ? -1 : 50);
        if (polled < 0 && errno != EINTR)
            break;
        if (polled > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0)
            break;
        int status = 0;
        const pid_t ended = ::waitpid(started, &status, WNOHANG);
        if (ended == started) {
            if (WIFEXITED(status))
                ::_exit(WEXITSTATUS(status));
            if (WIFSIGNALED(status)) {
                ::kill(::getpid(), WTERMSIG(status));
                ::_exit(128 + WTERMSIG(status));
            }
        }
    }
    ::kill(-::getpid(), SIGKILL);
    ::_exit(128 + SIGKILL);
}

}  // namespace

CommandInterpreterProcess::CommandInterpreterProcess(std::wstring commandLine) : m_commandLine(std::move(commandLine))
{}

CommandInterpreterProcess::~CommandInterpreterProcess()
{
    if (m_processFd < 0)
        return;
    if (m_reaped || HasExited()) {
        ::close(m_processFd);
        ::close(m_lifeline);
        return;
    }
    // A child still running goes on, until it ends or this program does; its
    // exit status is collected when it ends, so that it never stays behind as
    // a zombie.
    const pid_t pid = m_processId;
    const int fd = m_processFd;
    const int lifeline = m_lifeline;
    std::thread([pid, fd, lifeline] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(fd);
        ::close(lifeline);
    }).detach();
}

void CommandInterpreterProcess::Start(const std::vector<std::pair<std::string, std::string>>& extraEnvironment)
{
    const std::wstring interpreter = Interpreter();
    const std::wstring fullCommandLine = L"\"" + interpreter + L"\" -c \"" + m_commandLine + L"\"";
    Spawn({Utf16ToUtf8Lossy(interpreter), "-c", Utf16ToUtf8Lossy(m_commandLine)}, fullCommandLine, extraEnvironment);
}

void CommandInterpreterProcess::StartProgram(const std::vector<std::pair<std::string, std::string>>& extraEnvironment)
{
    std::vector<std::string> arguments;
    try {
        for (const std::wstring& word : SplitCommandLine(m_commandLine))
            arguments.push_back(Utf16ToUtf8(word));
    } catch (const std::exception&) {
        throw CommandInterpreterProcessException(L"Unable to create the new process", m_commandLine,
                                                 static_cast<uint32_t>(EILSEQ));
    }
    if (arguments.empty())
        throw CommandInterpreterProcessException(L"Invalid command line", m_commandLine, InvalidCommandLineCode);
    Spawn(arguments, m_commandLine, extraEnvironment);
}

void CommandInterpreterProcess::StartProgram(const std::vector<std::wstring>& arguments,
                                             const std::vector<std::pair<std::string, std::string>>& extraEnvironment)
{
    std::vector<std::string> words;
    try {
        for (const std::wstring& argument : arguments)
            words.push_back(Utf16ToUtf8(argument));
    } catch (const std::exception&) {
        throw CommandInterpreterProcessException(L"Unable to create the new process", m_commandLine,
                                                 static_cast<uint32_t>(EILSEQ));
    }
    if (words.empty() || words.front().empty())
        throw CommandInterpreterProcessException(L"Invalid command line", m_commandLine, InvalidCommandLineCode);
    Spawn(words, m_commandLine, extraEnvironment);
}

void CommandInterpreterProcess::Spawn(const std::vector<std::string>& arguments, const std::wstring& fullCommandLine,
                                      const std::vector<std::pair<std::string, std::string>>& extraEnvironment)
{
    // Everything the child's part needs is made before the fork: it makes
    // nothing after it.
    std::vector<std::string> environment = ChildEnvironment(extraEnvironment, true);
    std::vector<char*> argv = ArgumentPointers(arguments);
    std::vector<char*> envp = ArgumentPointers(environment);
    const auto fail = [&](int error) {
        throw CommandInterpreterProcessException(L"Unable to create the new process", fullCommandLine,
                                                 static_cast<uint32_t>(error));
    };
    std::string program;
    try {
        program = FindChildProgram(arguments.front());
    } catch (const std::runtime_error& notFound) {
        throw CommandInterpreterProcessException(WideFromExceptionText(notFound.what()), fullCommandLine,
                                                 static_cast<uint32_t>(ENOENT));
    }
    int lifeline[2];
    int failure[2];
    if (::pipe2(lifeline, O_CLOEXEC) != 0)
        fail(errno);
    if (::pipe2(failure, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(lifeline[0]);
        ::close(lifeline[1]);
        fail(error);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only the standard streams, the lifeline's reading end and the
        // failure's writing end stay: no lifeline of another child among
        // them, which would keep that one's group alive with this one.
        CloseAllBut(lifeline[0], failure[1]);
        RunWatched(program.c_str(), argv.data(), envp.data(), lifeline[0], failure[1]);
    }
    const int forkError = errno;
    ::close(lifeline[0]);
    ::close(failure[1]);
    if (pid < 0) {
        ::close(lifeline[1]);
        ::close(failure[0]);
        fail(forkError);
    }
    ::setpgid(pid, pid);
    // The failure's pipe ends without a word once the program has started.
    int error = 0;
    ssize_t read = 0;
    while ((read = ::read(failure[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(failure[0]);
    int rc = read == static_cast<ssize_t>(sizeof error) ? error : 0;
    if (rc == 0) {
        m_processFd = ::pidfd_open(pid, 0);
        if (m_processFd < 0)
            rc = errno;
    }
    if (rc != 0) {
        ::kill(-pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(lifeline[1]);
        fail(rc);
    }
    m_processId = pid;
    m_lifeline = lifeline[1];
}

void CommandInterpreterProcess::Reap()
{
    if (m_reaped)
        return;
    int status = 0;
    pid_t rc;
    while ((rc = ::waitpid(m_processId, &status, 0)) < 0 && errno == EINTR) {
    }
    if (rc != m_processId)
        return;
    m_reaped = true;
    if (WIFEXITED(status))
        m_exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        m_exitCode = m_terminated && WTERMSIG(status) == SIGKILL ? m_terminateCode
                                                                 : 128u + static_cast<uint32_t>(WTERMSIG(status));
}

int CommandInterpreterProcess::Wait(uint32_t timeoutMs, int eventFd, uint32_t* errorCode)
{
    pollfd fds[2] = {{m_processFd, POLLIN, 0}, {eventFd, POLLIN, 0}};
    const nfds_t count = eventFd >= 0 ? 2 : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs != kInfinite) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        const int rc = ::poll(fds, count, wait);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0 || (fds[0].revents & POLLNVAL) != 0) {
            if (errorCode != nullptr)
                *errorCode = static_cast<uint32_t>(rc < 0 ? errno : EBADF);
            return InterpreterWait::Failed;
        }
        if (rc == 0)
            return InterpreterWait::TimedOut;
        if ((fds[0].revents & POLLIN) != 0) {
            Reap();
            return InterpreterWait::Exited;
        }
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            return InterpreterWait::EventSignalled;
        if (errorCode != nullptr)
            *errorCode = static_cast<uint32_t>(EBADF);
        return InterpreterWait::Failed;
    }
}

int CommandInterpreterProcess::WaitForExitOrEvent(uint32_t timeoutMs, int eventFd, uint32_t* errorCode)
{
    return Wait(timeoutMs, eventFd, errorCode);
}

int CommandInterpreterProcess::WaitForExit(uint32_t timeoutMs, uint32_t* errorCode)
{
    return Wait(timeoutMs, -1, errorCode);
}

bool CommandInterpreterProcess::HasExited()
{
    if (m_reaped)
        return true;
    pollfd fd{m_processFd, POLLIN, 0};
    int rc;
    while ((rc = ::poll(&fd, 1, 0)) < 0 && errno == EINTR) {
    }
    if (rc <= 0 || (fd.revents & POLLIN) == 0)
        return false;
    Reap();
    return true;
}

bool CommandInterpreterProcess::Terminate(uint32_t exitCode)
{
    ICommandInterpreterProcess& self = *this;
    if (self.HasExited())
        return true;
    if (::kill(-m_processId, SIGKILL) != 0)
        return false;
    m_terminated = true;
    m_terminateCode = exitCode;
    return true;
}

bool CommandInterpreterProcess::GetExitCode(uint32_t& exitCode)
{
    ICommandInterpreterProcess& self = *this;
    if (!self.HasExited())
        return false;
    exitCode = m_exitCode;
    return true;
}

std::shared_ptr<ICommandInterpreterProcess> CreateCommandInterpreterProcess(
    const std::wstring& commandLine, const std::vector<std::pair<std::string, std::string>>& extraEnvironment)
{
    auto process = std::make_shared<CommandInterpreterProcess>(Trimmed(commandLine));
    if (process->CommandLine().empty())
        throw CommandInterpreterProcessException(L"Invalid command line", process->CommandLine(),
                                                 InvalidCommandLineCode);
    process->Start(extraEnvironment);
    return process;
}

std::shared_ptr<ICommandInterpreterProcess> CreateProgramProcess(
    const std::wstring& commandLine, const std::vector<std::pair<std::string, std::string>>& extraEnvironment)
{
    auto process = std::make_shared<CommandInterpreterProcess>(Trimmed(commandLine));
    if (process->CommandLine().empty())
        throw CommandInterpreterProcessException(L"Invalid command line", process->CommandLine(),
                                                 InvalidCommandLineCode);
    process->StartProgram(extraEnvironment);
    return process;
}

std::shared_ptr<ICommandInterpreterProcess> CreateProgramProcess(
    const std::vector<std::wstring>& arguments,
    const std::vector<std::pair<std::string, std::string>>& extraEnvironment)
{
    std::wstring shown;
    for (const std::wstring& argument : arguments) {
        const bool quote = argument.empty() || argument.find_first_of(L" \t\"") != std::wstring::npos;
        shown += (shown.empty() ? L"" : L" ") + (quote ? L"\"" + argument + L"\"" : argument);
    }
    auto process = std::make_shared<CommandInterpreterProcess>(shown);
    process->StartProgram(arguments, extraEnvironment);
    return process;
}

}  // namespace Orvalin
