#pragma once
// Child programs that serve this program while it runs: the product's service
// operator, started with the repository's connection values, answers with one
// line of JSON (whether it came up, its address and a bearer token) and keeps
// serving until its standard input ends.
//
//   ServiceConnection connection(parameters, L"TemplateEngine", 3, WriteToStandardError);
//   connection.EnsureServiceRunning();
//   const std::wstring& address = connection.Handle().Message;
//
// Secrets never stand on a child's command line: each value travels in a
// variable of the child's own environment, and the command line names the
// variable as "VQENV~" + name + "~". Nothing of it enters this program's own
// environment.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/ListedWaits.h"

namespace Orvalin {

// The repository connection values handed to a service child.
struct MetadataParameters {
    std::wstring Dsn;
    std::wstring UserName;
    std::wstring Password;
    std::wstring Schema;
    std::wstring Database;
    // 2 SQL Server, 3 Db2, 4 Teradata, 5 Oracle.
    int32_t RdbmsType = 0;
    std::wstring VqUser;
    // 0 32-bit, 1 64-bit.
    int32_t DsnArchitecture = 0;
};

// Variables by name, ordered and compared without regard to case.
using EnvironmentMap = std::map<std::wstring, std::wstring, LessIgnoreAsciiCase>;

struct ServiceReply {
    bool Success = false;
    std::wstring Message;
    std::wstring Token;
};

// Takes chunks of a child's standard error, on the thread that reads them.
using OutputCallback = std::function<void(const char* bytes, std::size_t count)>;

// Whether a pump is between taking a chunk from its descriptor and handing
// it on: what lies in the descriptor and what the pump holds make up all
// that has not reached the callback yet.
struct PumpState {
    std::mutex mutex;
    bool busy = false;
};

// One running child. Destruction closes its standard input, waits up to the
// exit time-out for it to end, kills it when it has not, reaps it and waits
// for the reader of its standard error.
class ServiceChildProcess {
public:
    // Owns the descriptors: the process's, the write end of its standard
    // input and the read end of its standard error.
    ServiceChildProcess(pid_t processId, int processFd, int inputFd, int exitTimeoutMs, int errorFd);
    ~ServiceChildProcess();
    ServiceChildProcess(const ServiceChildProcess&) = delete;
    ServiceChildProcess& operator=(const ServiceChildProcess&) = delete;

    // Hands the child's standard error to the callback on a thread of its own.
    void StartPump(OutputCallback callback);
    // Waits until what the child has written to its standard error so far
    // has reached the callback (a reply sent after its output then comes
    // with all of it), for at most the time given; false when the time ran
    // out first.
    bool AwaitOutput(int timeoutMs);

    pid_t ProcessId() const noexcept { return m_processId; }
    // Whether the child has ended, without waiting. "WaitForSingleObject
    // failed with error ..." when that cannot be known.
    bool HasExited() const;
    // Kills the child at once; the destructor then only reaps it.
    void Terminate();

private:
    int m_processFd;
    pid_t m_processId;
    int m_inputFd;
    int m_exitTimeoutMs;
    int m_errorFd;
    PumpState m_pumpState;
    std::thread m_pump;
};

// What a start returns: the child and its reply's message and token.
class ServiceProcessHandle {
public:
    ServiceProcessHandle() = default;
    explicit ServiceProcessHandle(std::unique_ptr<ServiceChildProcess> child) : m_child(std::move(child)) {}
    ServiceProcessHandle(ServiceProcessHandle&& other) noexcept;
    ServiceProcessHandle& operator=(ServiceProcessHandle&& other) noexcept;

    ServiceChildProcess* Child() const noexcept { return m_child.get(); }
    explicit operator bool() const noexcept { return m_child != nullptr; }

    std::wstring Message;
    std::wstring Token;

private:
    std::unique_ptr<ServiceChildProcess> m_child;
};

// How long a started service has to write its first line.
inline constexpr int ServiceFirstLineTimeoutMs = 10000;

// Starts the program the command line names (looked up beside this program
// first, then on PATH) with its words as arguments, this program's
// environment with the extra variables, and its three standard streams on
// pipes; pumps its standard error to the callback; reads its first line of
// output (up to CR LF, or all it wrote before closing its output) and parses
// it as the reply. Fails with "Child exited without output", "The service did
// not answer within <n> ms" when the line has not come after the first-line
// time-out (a service that hangs would otherwise hold the command beyond any
// cancelling), the reply's message when it says it failed, the JSON library's
// error for a line that is no reply, or the failing system call as
// FormatWin32Failure gives it, or "Operation has been cancelled" when
// the program's cancel ended the wait for the first line; the child of a failed
// start is ended.
ServiceProcessHandle StartServiceProcess(const std::wstring& commandLine, const EnvironmentMap& extraVariables,
                                         int exitTimeoutMs, OutputCallback callback,
                                         int firstLineTimeoutMs = ServiceFirstLineTimeoutMs);

// A start that waits for its child's first line is one of the program's
// listed waits (CommonLib/ListedWaits.h), of this kind: the cancel ends it at
// once, so that it reaches a service that is slow to come up as it reaches a
// request to one; the start fails with "Operation has been cancelled" and its
// child is ended.
inline constexpr std::string_view StartWaitKind = "start";

// A connection to one named service of the service operator, which it starts
// when no child of its own runs. Destroying it ends the child.
class ServiceConnection {
public:
    ServiceConnection(MetadataParameters parameters, std::wstring serviceName, int32_t logLevel,
                      OutputCallback callback);
    ~ServiceConnection() = default;
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    // Starts the service operator unless its child still runs; an ended
    // child is replaced, and reaped only once the new one runs.
    void EnsureServiceRunning();
    const ServiceProcessHandle& Handle() const noexcept { return m_handle; }

private:
    MetadataParameters m_parameters;
    std::wstring m_serviceName;
    int32_t m_logLevel;
    OutputCallback m_callback;
    ServiceProcessHandle m_handle;
};

inline constexpr const wchar_t* ServiceOperatorProgram = L"VqlServiceOperator";
inline constexpr int ServiceOperatorExitTimeoutMs = 10000;

struct ServiceOperatorArguments {
    std::wstring Arguments;
    // Always the seven repository variables, empty values included.
    EnvironmentMap Environment;
};
ServiceOperatorArguments BuildServiceOperatorArguments(const MetadataParameters& parameters, int32_t logLevel);

struct ServiceOperatorCommandLine {
    std::wstring CommandLine;
    EnvironmentMap Environment;
};
// program + " " + arguments + " " + extra arguments.
ServiceOperatorCommandLine BuildServiceOperatorCommandLine(const std::wstring& program,
                                                           const MetadataParameters& parameters, int32_t logLevel,
                                                           const std::wstring& extraArguments);

// This process's environment; the first of two names that differ only in
// case wins.
EnvironmentMap GetEnvironmentMap();
// The reply line (UTF-8): a JSON object with the Boolean "success" and the
// strings "message" and "token"; anything else fails as a std::runtime_error
// that names the member at fault and never shows the line.
ServiceReply ParseServiceReply(const std::string& line);
// call + " failed with error " + the last system error number, then ": " and
// the system's text for it when it has one.
std::string FormatWin32Failure(const char* call);
// Hands what the descriptor gives, up to 1024 bytes at a time, to the
// callback until it ends; keeps the state, when given, busy from each read to
// the end of its callback.
void PumpChildOutput(int fd, OutputCallback callback, PumpState* state = nullptr);
// Copies the bytes to this program's standard error; discards them when it
// has none. "WriteFile failed with error ..." when writing fails.
void WriteToStandardError(const char* bytes, std::size_t count);

}  // namespace Orvalin
