#include "OdbcClientLib/ShmServerProcess.h"

#include "OdbcBridgeCommonLib/ShmChannel.h"
#include "OdbcBridgeCommonLib/ShmProtocol.h"

#include "CommonLib/ChildProgram.h"
#include "CommonLib/ProcessorPlacement.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace Orvalin {

void ServerLife::Kill() noexcept
{
    const std::lock_guard lock(m_mutex);
    // Once reaped, the process id may be another process's.
    if (!m_killed && !m_reaped)
        ::kill(m_processId, SIGKILL);
    m_killed = true;
}

bool ServerLife::EndForCancel() noexcept
{
    const std::lock_guard lock(m_mutex);
    if (m_reaped)
        return true;
    if (!m_killed && m_keptCalls > 0)
        return false;
    m_byCancel = true;
    if (!m_killed)
        ::kill(m_processId, SIGKILL);
    m_killed = true;
    return true;
}

ServerLife::KeptCall::KeptCall(std::shared_ptr<ServerLife> life) : m_life(std::move(life))
{
    if (m_life) {
        const std::lock_guard lock(m_life->m_mutex);
        ++m_life->m_keptCalls;
    }
}

ServerLife::KeptCall::~KeptCall()
{
    if (m_life) {
        const std::lock_guard lock(m_life->m_mutex);
        --m_life->m_keptCalls;
    }
}

bool ServerLife::EndedByCancel() const
{
    const std::lock_guard lock(m_mutex);
    return m_byCancel;
}

bool ServerLife::Ended() const
{
    const std::lock_guard lock(m_mutex);
    return m_killed || m_reaped;
}

void ServerLife::Reap(std::optional<std::chrono::milliseconds> patience) noexcept
{
    const auto deadline = std::chrono::steady_clock::now() + patience.value_or(std::chrono::milliseconds(0));
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_reaped)
                return;
            int status = 0;
            const pid_t reaped = ::waitpid(m_processId, &status, patience ? WNOHANG : 0);
            if (reaped == m_processId || (reaped < 0 && errno != EINTR)) {
                m_reaped = true;
                m_status = reaped == m_processId ? status : 0;
                return;
            }
        }
        if (patience && std::chrono::steady_clock::now() >= deadline)
            return;
        if (patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string ServerLife::EndText() const
{
    const std::lock_guard lock(m_mutex);
    std::string text =
        "The shared-memory ODBC server " + m_program + " (process " + std::to_string(m_processId) + ") has ended";
    if (!m_reaped)
        return text + " its connection";
    if (WIFSIGNALED(m_status))
        return text + ": killed by signal " + std::to_string(WTERMSIG(m_status));
    if (WIFEXITED(m_status))
        return text + " with exit code " + std::to_string(WEXITSTATUS(m_status));
    return text;
}

void Process::EndAndLetGo()
{
    m_life->Kill();
    m_letGo = true;
}

Process::~Process()
{
    m_life->Kill();
    // Reaped now if already gone; else it stays an ended child of this
    // process until this process ends too.
    m_life->Reap(m_letGo ? std::optional<std::chrono::milliseconds>(std::chrono::milliseconds(0)) : std::nullopt);
}

std::string ServerProgramName(int architecture)
{
    return architecture == 1 ? "VqOdbcShmServer64" : "VqOdbcShmServer32";
}

std::filesystem::path ServerProgramPath(int architecture)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error("GetModuleFileNameW failed: " + std::to_string(error.value()));
    }
    return self.parent_path() / ServerProgramName(architecture);
}

std::filesystem::path ProcessFactory::ProgramPath(int architecture) const
{
    return m_programFolder ? *m_programFolder / ServerProgramName(architecture) : ServerProgramPath(architecture);
}

bool ProcessFactory::ServerExists(int architecture) const
{
    std::error_code error;
    return std::filesystem::is_regular_file(ProgramPath(architecture), error);
}

namespace {

// What a user who copied the program without its server needs to know: which
// file it looked for and what the system said.
[[noreturn]] void FailToStart(const std::string& program, int error)
{
    throw std::runtime_error("The shared-memory ODBC server " + program +
                             " could not be started: " + std::generic_category().message(error));
}

// Spawn file actions that always get destroyed.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// A close-on-exec copy above the descriptors the child expects, so that
// moving it into place can never overwrite the other one.
Shm::UniqueFd HighCopy(int fd, const std::string& program)
{
    Shm::UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 10));
    if (!copy.Valid()) {
        FailToStart(program, errno);
    }
    return copy;
}

}  // namespace

std::unique_ptr<IShmServer> ProcessFactory::StartServer(int architecture, const std::string& argument,
                                                        int managementSocket, int managementBuffer)
{
    const std::string program = ProgramPath(architecture).string();
    const Shm::UniqueFd socketCopy = HighCopy(managementSocket, program);
    const Shm::UniqueFd bufferCopy = HighCopy(managementBuffer, program);

    FileActions actions;
    int rc = 0;
    // The server's own output must never mix with the client's standard
    // output; it has nothing to say there.
    for (int fd : {0, 1, 2}) {
        rc = rc ? rc
                : posix_spawn_file_actions_addopen(actions.Get(), fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    rc = rc ? rc : posix_spawn_file_actions_adddup2(actions.Get(), socketCopy.Get(), Shm::ServerManagementSocketFd);
    rc = rc ? rc : posix_spawn_file_actions_adddup2(actions.Get(), bufferCopy.Get(), Shm::ServerManagementBufferFd);
    // Nothing else of the client reaches the server, whatever a library
    // opened without close-on-exec.
    rc = rc ? rc : posix_spawn_file_actions_addclosefrom_np(actions.Get(), Shm::ServerManagementBufferFd + 1);
    if (rc != 0) {
        FailToStart(program, rc);
    }

    // A process group of its own: an interrupt typed at the terminal goes to
    // the client's group, whose command is cancelled and still needs the
    // server to end cleanly. The server ends with its client in any case.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const std::unique_ptr<posix_spawnattr_t, int (*)(posix_spawnattr_t*)> attributesGuard(&attributes,
                                                                                          &posix_spawnattr_destroy);
    rc = posix_spawnattr_setpgroup(&attributes, 0);
    rc = rc ? rc : posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    if (rc != 0) {
        FailToStart(program, rc);
    }

    // The server takes nothing of this program's options or repository login.
    const std::vector<std::string> environment = ChildEnvironment({}, false);
    const std::vector<char*> envp = ArgumentPointers(environment);
    std::string programName = ServerProgramName(architecture);
    std::string argumentCopy = argument;
    char* argv[] = {programName.data(), argumentCopy.data(), nullptr};
    pid_t pid = 0;
    {
        // The server starts on this processor, where it runs as soon as this
        // thread waits for its first reply; from then on it may run wherever
        // this thread may.
        const StartOnThisProcessor placement;
        rc = ::posix_spawn(&pid, program.c_str(), actions.Get(), &attributes, argv, envp.data());
        if (rc == 0) {
            placement.Allowed().ApplyToThread(pid);
        }
    }
    if (rc != 0) {
        FailToStart(program, rc);
    }
    return std::make_unique<Process>(pid, ServerProgramName(architecture));
}

}  // namespace Orvalin
