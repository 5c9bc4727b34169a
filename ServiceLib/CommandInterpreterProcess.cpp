#include "ServiceLib/CommandInterpreterProcess.h"
#include "ServiceLib/ArgumentVector.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// This C library's header leaves out the C linkage of its declarations.
extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>
#include <chrono>
#include <cwctype>
#include <thread>

#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"

extern char** environ;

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

// This program's environment with the extra variables in place of any of
// the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& extra)
{
    std::vector<std::string> block;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        for (const auto& [name, value] : extra)
            replaced = replaced || text.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            block.push_back(text);
    }
    for (const auto& [name, value] : extra)
        block.push_back(name + "=" + value);
    return block;
}

class InterpreterSpawnSettings {
public:
    InterpreterSpawnSettings()
    {
        m_error = posix_spawn_file_actions_init(&m_actions);
        if (m_error == 0 && (m_error = posix_spawnattr_init(&m_attributes)) != 0)
            posix_spawn_file_actions_destroy(&m_actions);
        m_ready = m_error == 0;
    }
    ~InterpreterSpawnSettings()
    {
        if (m_ready) {
            posix_spawnattr_destroy(&m_attributes);
            posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    InterpreterSpawnSettings(const InterpreterSpawnSettings&) = delete;
    InterpreterSpawnSettings& operator=(const InterpreterSpawnSettings&) = delete;

    // Only the standard streams reach the child; it leads a process group of
    // its own, so that ending it also ends what it started; the signal
    // handling of this program is not its own.
    int Prepare()
    {
        if (m_error != 0)
            return m_error;
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        int rc = posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
        rc = rc ? rc : posix_spawnattr_setpgroup(&m_attributes, 0);
        rc = rc ? rc : posix_spawnattr_setsigdefault(&m_attributes, &all);
        rc = rc ? rc : posix_spawnattr_setsigmask(&m_attributes, &none);
        rc = rc ? rc
                : posix_spawnattr_setflags(&m_attributes,
                                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        return rc;
    }

    posix_spawn_file_actions_t* Actions() { return &m_actions; }
    posix_spawnattr_t* Attributes() { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    int m_error = 0;
    bool m_ready = false;
};

}  // namespace

CommandInterpreterProcess::CommandInterpreterProcess(std::wstring commandLine) : m_commandLine(std::move(commandLine))
{}

CommandInterpreterProcess::~CommandInterpreterProcess()
{
    if (m_processFd < 0)
        return;
    if (m_reaped || HasExited()) {
        ::close(m_processFd);
        return;
    }
    // A child still running goes on; its exit status is collected when it
    // ends, so that it never stays behind as a zombie.
    const pid_t pid = m_processId;
    const int fd = m_processFd;
    std::thread([pid, fd] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(fd);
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

void CommandInterpreterProcess::Spawn(const std::vector<std::string>& arguments, const std::wstring& fullCommandLine,
                                      const std::vector<std::pair<std::string, std::string>>& extraEnvironment)
{
    std::vector<std::string> environment = ChildEnvironment(extraEnvironment);
    std::vector<char*> argv = ArgumentPointers(arguments);
    std::vector<char*> envp = ArgumentPointers(environment);

    InterpreterSpawnSettings settings;
    int rc = settings.Prepare();
    pid_t pid = 0;
    if (rc == 0)
        rc = ::posix_spawnp(&pid, arguments.front().c_str(), settings.Actions(), settings.Attributes(), argv.data(),
                            envp.data());
    if (rc == 0) {
        m_processFd = ::pidfd_open(pid, 0);
        if (m_processFd < 0) {
            rc = errno;
            ::kill(-pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    if (rc != 0)
        throw CommandInterpreterProcessException(L"Unable to create the new process", fullCommandLine,
                                                 static_cast<uint32_t>(rc));
    m_processId = pid;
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

}  // namespace Orvalin
