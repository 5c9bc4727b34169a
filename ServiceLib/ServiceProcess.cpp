#include "ServiceLib/ServiceProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
// This C library's header leaves out the C linkage of its declarations.
extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <cpprest/json.h>

#include "CommonLib/Cancellation.h"
#include "CommonLib/ChildProgram.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/ListedWaits.h"
#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "OdbcBridgeCommonLib/ShmChannel.h"
#include "ServiceLib/ProcessLog.h"

extern char** environ;

namespace Orvalin {
namespace {

using Shm::UniqueFd;

constexpr std::size_t kChunk = 1024;

[[noreturn]] void ThrowFailure(const char* call, int error)
{
    errno = error;
    throw std::runtime_error(FormatWin32Failure(call));
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Pipe MakePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        ThrowFailure("CreatePipe", errno);
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// The child's ends are put on 0, 1 and 2 one after the other; a copy above
// them can never be overwritten by an earlier move.
UniqueFd AboveStandardStreams(UniqueFd fd)
{
    if (fd.Get() > STDERR_FILENO)
        return fd;
    UniqueFd copy(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (!copy.Valid())
        ThrowFailure("SetHandleInformation", errno);
    return copy;
}

class SpawnSettings {
public:
    SpawnSettings()
    {
        if (const int rc = posix_spawn_file_actions_init(&m_actions); rc != 0)
            ThrowFailure("InitializeProcThreadAttributeList", rc);
        if (const int rc = posix_spawnattr_init(&m_attributes); rc != 0) {
            posix_spawn_file_actions_destroy(&m_actions);
            ThrowFailure("InitializeProcThreadAttributeList", rc);
        }
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t* Actions() { return &m_actions; }
    posix_spawnattr_t* Attributes() { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// The three ends on 0, 1 and 2, and no other descriptor of this program; the
// signal dispositions and mask this program changed are not the child's.
void Prepare(SpawnSettings& settings, int input, int output, int error)
{
    int rc = posix_spawn_file_actions_adddup2(settings.Actions(), input, STDIN_FILENO);
    rc = rc ? rc : posix_spawn_file_actions_adddup2(settings.Actions(), output, STDOUT_FILENO);
    rc = rc ? rc : posix_spawn_file_actions_adddup2(settings.Actions(), error, STDERR_FILENO);
    rc = rc ? rc : posix_spawn_file_actions_addclosefrom_np(settings.Actions(), STDERR_FILENO + 1);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    rc = rc ? rc : posix_spawnattr_setsigdefault(settings.Attributes(), &all);
    rc = rc ? rc : posix_spawnattr_setsigmask(settings.Attributes(), &none);
    rc = rc ? rc : posix_spawnattr_setflags(settings.Attributes(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (rc != 0)
        ThrowFailure("UpdateProcThreadAttribute", rc);
}

// A start's wait for its child's first line, one of the program's listed
// waits: the cancel ends it by its event.
class ListedStartWait {
public:
    ListedStartWait() : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (!m_event.Valid())
            ThrowFailure("CreateEvent", errno);
        m_listed.emplace(WaitTerms{.kind = StartWaitKind}, [event = m_event.Get()] {
            const std::uint64_t one = 1;
            static_cast<void>(::write(event, &one, sizeof one));
        });
    }
    ListedStartWait(const ListedStartWait&) = delete;
    ListedStartWait& operator=(const ListedStartWait&) = delete;

    int Event() const noexcept { return m_event.Get(); }

private:
    UniqueFd m_event;
    std::optional<ListedWait> m_listed;
};

// The first line of the child's output: up to CR LF, or all it wrote before
// closing its output; or the note that it did not come in time, or that the
// program's cancel ended the wait.
struct FirstLine {
    std::string text;
    bool timedOut = false;
    bool cancelled = false;
};

FirstLine ReadFirstLine(int fd, int timeoutMs)
{
    const ListedStartWait listed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string buffer;
    char chunk[kChunk];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return FirstLine{{}, true, false};
        pollfd ready[] = {{fd, POLLIN, 0}, {listed.Event(), POLLIN, 0}};
        const int polled = ::poll(ready, 2, static_cast<int>(left.count()) + 1);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            ThrowFailure("WaitForSingleObject", errno);
        if ((ready[1].revents & POLLIN) != 0)
            return FirstLine{{}, false, true};
        if (polled == 0)
            continue;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FirstLine{buffer, false, false};
        buffer.append(chunk, static_cast<std::size_t>(n));
        if (buffer.size() >= 2) {
            const std::size_t end = buffer.find("\r\n");
            if (end != std::string::npos)
                return FirstLine{buffer.substr(0, end), false, false};
        }
    }
}

// The reply carries the bearer token that requests must show; the log gets
// the line without it.
std::string LoggableReply(const std::string& line)
{
    try {
        const ServiceReply reply = ParseServiceReply(line);
        if (reply.Token.empty())
            return line;
        const std::string token = Utf16ToUtf8(reply.Token);
        std::string shown = line;
        bool replaced = false;
        for (std::size_t at = shown.find(token); at != std::string::npos; at = shown.find(token, at + 8)) {
            shown.replace(at, token.size(), "********");
            replaced = true;
        }
        return replaced ? shown : "(a reply with its token withheld)";
    } catch (const std::exception&) {
        return line;
    }
}

void WaitForProcessEnd(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

// ---------------------------------------------------------------- Helpers

std::string FormatWin32Failure(const char* call)
{
    const int error = errno;
    std::string text = std::string(call) + " failed with error " + std::to_string(error);
    const std::string reason = FormatSystemMessage(static_cast<uint32_t>(error));
    if (!reason.empty())
        text += ": " + reason;
    return text;
}

EnvironmentMap GetEnvironmentMap()
{
    EnvironmentMap map;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::size_t equals = text.find('=', 1);
        if (equals == std::string::npos)
            continue;
        // An entry that is no UTF-8 cannot be passed on unchanged; it is left out.
        try {
            map.emplace(Utf8ToUtf16(text.substr(0, equals)), Utf8ToUtf16(text.substr(equals + 1)));
        } catch (const std::exception&) {
        }
    }
    return map;
}

ServiceReply ParseServiceReply(const std::string& line)
{
    // Not UTF-8: the conversion's own failure.
    Utf8ToUtf16(line);
    // The child is another program: what it says is looked at before it is
    // taken, so that no exception of the JSON library, which names nothing,
    // comes out of here. The line may hold the token, so no text shows it.
    std::error_code error;
    const web::json::value value = web::json::value::parse(line, error);
    if (error || !value.is_object())
        throw std::runtime_error("The service's reply is not a JSON object");
    const auto member = [&value](const char* name, bool (web::json::value::*is)() const,
                                 const char* kind) -> const web::json::value& {
        if (!value.has_field(name))
            throw std::runtime_error(std::string("The service's reply has no member \"") + name + "\"");
        const web::json::value& found = value.at(name);
        if (!(found.*is)())
            throw std::runtime_error(std::string("The member \"") + name + "\" of the service's reply is not " + kind);
        return found;
    };
    const auto text = [&member](const char* name) {
        const std::string& bytes = member(name, &web::json::value::is_string, "a string").as_string();
        // A lone surrogate of a \u escape comes out as bytes UTF-8 forbids.
        if (FirstInvalidUtf8(bytes) != std::string::npos)
            throw std::runtime_error(std::string("The member \"") + name +
                                     "\" of the service's reply holds a lone surrogate, which is no character");
        return Utf8ToUtf16(bytes);
    };
    ServiceReply reply;
    reply.Success = member("success", &web::json::value::is_boolean, "true or false").as_bool();
    reply.Message = text("message");
    reply.Token = text("token");
    return reply;
}

void PumpChildOutput(int fd, OutputCallback callback, PumpState* state)
{
    const auto setBusy = [state](bool busy) {
        if (state != nullptr) {
            std::lock_guard lock(state->mutex);
            state->busy = busy;
        }
    };
    char chunk[kChunk];
    for (;;) {
        // Busy only once there is something to take, so that a waiter never
        // sees an idle pump while bytes lie unread.
        pollfd ready{fd, POLLIN, 0};
        const int rc = ::poll(&ready, 1, -1);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            break;
        setBusy(true);
        ssize_t n;
        while ((n = ::read(fd, chunk, sizeof chunk)) < 0 && errno == EINTR) {
        }
        if (n > 0) {
            try {
                callback(chunk, static_cast<std::size_t>(n));
            } catch (const std::exception& e) {
                // A failure on this thread would end the whole program; the
                // child's diagnostics are not worth that.
                LogProcessEvent(ProcessLogLevel::Error, e.what());
            }
        }
        setBusy(false);
        if (n <= 0)
            break;
    }
    callback = nullptr;
}

void WriteToStandardError(const char* bytes, std::size_t count)
{
    if (::fcntl(STDERR_FILENO, F_GETFD) < 0)
        return;
    std::size_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(STDERR_FILENO, bytes + written, count - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error(FormatWin32Failure("WriteFile"));
        written += static_cast<std::size_t>(n);
    }
}

// ---------------------------------------------------------------- Child process

ServiceChildProcess::ServiceChildProcess(pid_t processId, int processFd, int inputFd, int exitTimeoutMs, int errorFd)
    : m_processFd(processFd),
      m_processId(processId),
      m_inputFd(inputFd),
      m_exitTimeoutMs(exitTimeoutMs),
      m_errorFd(errorFd)
{}

void ServiceChildProcess::StartPump(OutputCallback callback)
{
    m_pump = std::thread(PumpChildOutput, m_errorFd, std::move(callback), &m_pumpState);
}

bool ServiceChildProcess::AwaitOutput(int timeoutMs)
{
    if (!m_pump.joinable())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(m_pumpState.mutex);
            int pending = 0;
            if (!m_pumpState.busy && (::ioctl(m_errorFd, FIONREAD, &pending) != 0 || pending == 0))
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ServiceChildProcess::Terminate()
{
    if (::pidfd_send_signal(m_processFd, SIGKILL, nullptr, 0) != 0)
        LogProcessEvent(ProcessLogLevel::Error, FormatWin32Failure("TerminateProcess"));
}

bool ServiceChildProcess::HasExited() const
{
    pollfd fd{m_processFd, POLLIN, 0};
    int rc;
    while ((rc = ::poll(&fd, 1, 0)) < 0 && errno == EINTR) {
    }
    if (rc < 0)
        throw std::runtime_error(FormatWin32Failure("WaitForSingleObject"));
    return rc > 0;
}

ServiceChildProcess::~ServiceChildProcess()
{
    // The child ends by itself once its input ends.
    if (m_inputFd >= 0)
        ::close(m_inputFd);
    pollfd fd{m_processFd, POLLIN, 0};
    int rc;
    while ((rc = ::poll(&fd, 1, m_exitTimeoutMs)) < 0 && errno == EINTR) {
    }
    if (rc <= 0) {
        LogProcessEvent(ProcessLogLevel::Warning,
                        "Child process [" + std::to_string(m_processId) + "] didn't exit quickly - terminating it");
        Terminate();
    }
    WaitForProcessEnd(m_processId);
    ::close(m_processFd);
    if (m_pump.joinable())
        m_pump.join();
    if (m_errorFd >= 0)
        ::close(m_errorFd);
}

ServiceProcessHandle::ServiceProcessHandle(ServiceProcessHandle&& other) noexcept
    : Message(std::move(other.Message)), Token(std::move(other.Token)), m_child(std::move(other.m_child))
{
    other.Message.clear();
    other.Token.clear();
}

ServiceProcessHandle& ServiceProcessHandle::operator=(ServiceProcessHandle&& other) noexcept
{
    if (this != &other) {
        m_child = std::move(other.m_child);
        Message = std::move(other.Message);
        Token = std::move(other.Token);
        other.Message.clear();
        other.Token.clear();
    }
    return *this;
}

// ---------------------------------------------------------------- Start

ServiceProcessHandle StartServiceProcess(const std::wstring& commandLine, const EnvironmentMap& extraVariables,
                                         int exitTimeoutMs, OutputCallback callback, int firstLineTimeoutMs)
{
    LogProcessEvent(ProcessLogLevel::Debug, "StartServiceProcess: '" + Utf16ToUtf8Lossy(commandLine) + "'");
    Pipe output = MakePipe();
    Pipe error = MakePipe();
    Pipe input = MakePipe();
    output.write = AboveStandardStreams(std::move(output.write));
    error.write = AboveStandardStreams(std::move(error.write));
    input.read = AboveStandardStreams(std::move(input.read));

    // A name already present keeps its letter case and takes the new value.
    EnvironmentMap environment = GetEnvironmentMap();
    for (const auto& [name, value] : extraVariables)
        environment[name] = value;
    std::vector<std::string> block;
    for (const auto& [name, value] : environment)
        if (std::optional<std::string> passed = PassedToChild(Utf16ToUtf8(name) + "=" + Utf16ToUtf8(value), true))
            block.push_back(std::move(*passed));

    std::vector<std::string> arguments;
    for (const auto& word : SplitCommandLine(commandLine))
        arguments.push_back(Utf16ToUtf8(word));
    if (arguments.empty())
        ThrowFailure("CreateProcess", ENOENT);
    const std::string program = FindChildProgram(arguments.front());

    SpawnSettings settings;
    Prepare(settings, input.read.Get(), output.write.Get(), error.write.Get());
    std::vector<char*> argv = ArgumentPointers(arguments);
    std::vector<char*> envp = ArgumentPointers(block);
    pid_t pid = 0;
    if (const int rc =
            ::posix_spawn(&pid, program.c_str(), settings.Actions(), settings.Attributes(), argv.data(), envp.data());
        rc != 0)
        ThrowFailure("CreateProcess", rc);
    const int processFd = ::pidfd_open(pid, 0);
    if (processFd < 0) {
        const int openError = errno;
        ::kill(pid, SIGKILL);
        WaitForProcessEnd(pid);
        ThrowFailure("CreateProcess", openError);
    }
    output.write.Reset();
    error.write.Reset();
    input.read.Reset();

    // From here on the child is owned: any failure ends it.
    auto child = std::make_unique<ServiceChildProcess>(pid, processFd, input.write.Release(), exitTimeoutMs,
                                                       error.read.Release());
    child->StartPump(std::move(callback));
    const FirstLine first = ReadFirstLine(output.read.Get(), firstLineTimeoutMs);
    if (first.cancelled) {
        LogProcessEvent(ProcessLogLevel::Debug,
                        "StartServiceProcess: [" + std::to_string(pid) + "] the start was cancelled");
        child->Terminate();
        throw std::runtime_error(OperationCancelledText);
    }
    if (first.timedOut) {
        const std::string failure = "The service did not answer within " + std::to_string(firstLineTimeoutMs) + " ms";
        LogProcessEvent(ProcessLogLevel::Error, "StartServiceProcess: [" + std::to_string(pid) + "] " + failure);
        child->Terminate();
        throw std::runtime_error(failure);
    }
    const std::string& line = first.text;
    LogProcessEvent(ProcessLogLevel::Debug,
                    "StartServiceProcess: [" + std::to_string(pid) + "] child output: '" + LoggableReply(line) + "'");
    output.read.Reset();
    ServiceProcessHandle handle(std::move(child));
    if (line.empty())
        throw std::runtime_error("Child exited without output");
    const ServiceReply reply = ParseServiceReply(line);
    if (!reply.Success)
        throw std::runtime_error(Utf16ToUtf8Lossy(reply.Message));
    handle.Message = reply.Message;
    handle.Token = reply.Token;
    return handle;
}

// ---------------------------------------------------------------- Connection

ServiceConnection::ServiceConnection(MetadataParameters parameters, std::wstring serviceName, int32_t logLevel,
                                     OutputCallback callback)
    : m_parameters(std::move(parameters)),
      m_serviceName(std::move(serviceName)),
      m_logLevel(logLevel),
      m_callback(std::move(callback))
{}

void ServiceConnection::EnsureServiceRunning()
{
    if (m_handle && !m_handle.Child()->HasExited())
        return;
    const ServiceOperatorCommandLine built = BuildServiceOperatorCommandLine(ServiceOperatorProgram, m_parameters,
                                                                             m_logLevel, L"--service " + m_serviceName);
    ServiceProcessHandle fresh =
        StartServiceProcess(built.CommandLine, built.Environment, ServiceOperatorExitTimeoutMs, m_callback);
    // The ended child is reaped once its successor runs.
    std::swap(m_handle, fresh);
}

ServiceOperatorArguments BuildServiceOperatorArguments(const MetadataParameters& parameters, int32_t logLevel)
{
    const auto quoted = [](const wchar_t* variable) { return L"\"" + MakeEnvironmentReference(variable) + L"\" "; };
    ServiceOperatorArguments result;
    std::wstring& arguments = result.Arguments;
    arguments += L"--meta-dsn " + quoted(L"KEL_META_DSN");
    if (!parameters.UserName.empty())
        arguments += L"--meta-user " + quoted(L"KEL_META_USER");
    if (!parameters.Password.empty())
        arguments += L"--meta-password " + quoted(L"KEL_META_PWD");
    if (!parameters.Schema.empty())
        arguments += L"--meta-schema " + quoted(L"KEL_META_SCHEMA");
    if (!parameters.Database.empty())
        arguments += L"--meta-database " + quoted(L"KEL_META_DB");
    arguments += L"--meta-db-type " + std::to_wstring(parameters.RdbmsType) + L" ";
    if (!parameters.VqUser.empty())
        arguments += L"--vq-user " + quoted(L"KEL_META_VQ_USER");
    arguments += L"--log-level " + std::to_wstring(logLevel) + L" ";
    arguments += L"--meta-dsn-arch " + MakeEnvironmentReference(L"KEL_META_DSN_ARCH");
    result.Environment = {
        {L"KEL_META_DSN", parameters.Dsn},
        {L"KEL_META_USER", parameters.UserName},
        {L"KEL_META_PWD", parameters.Password},
        {L"KEL_META_SCHEMA", parameters.Schema},
        {L"KEL_META_DB", parameters.Database},
        {L"KEL_META_VQ_USER", parameters.VqUser},
        {L"KEL_META_DSN_ARCH", ArchitectureToString(static_cast<Architecture>(parameters.DsnArchitecture))},
    };
    return result;
}

ServiceOperatorCommandLine BuildServiceOperatorCommandLine(const std::wstring& program,
                                                           const MetadataParameters& parameters, int32_t logLevel,
                                                           const std::wstring& extraArguments)
{
    ServiceOperatorArguments built = BuildServiceOperatorArguments(parameters, logLevel);
    return {program + L" " + built.Arguments + L" " + extraArguments, std::move(built.Environment)};
}

}  // namespace Orvalin
