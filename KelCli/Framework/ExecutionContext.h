#pragma once
// The state every command of one process shares: flags, queues, execution
// mode, standing settings, the stack of running commands and the repository.
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "KelCli/Framework/OutputMode.h"
#include "KelCli/Framework/ThreadSafeQueue.h"

namespace Orvalin::KelCli {

class ICommand;
class IMetadataRepository;

enum class ExecutionMode : int { SingleCommand = 0, Batch = 1, Interactive = 2 };

// The repository login of a command or of the context.
struct LoginArguments {
    std::wstring Dsn;
    std::wstring UserName;
    std::wstring Password;
    std::wstring Database;
    std::int32_t Architecture = 0;  // 0 = 32-bit, 1 = 64-bit
    std::wstring MetaSpace;
    std::wstring DimensionSpace;
    std::wstring IndexSpace;
    std::wstring MetaIndexSpace;
    bool TdWallet = false;

    // "Dsn [Database] (64bit)"; the database part only when there is one.
    std::wstring Describe() const;
};

// The session settings: values given, or standing, for the output mode, the
// log level and exit-on-error.
struct GlobalOptions {
    std::optional<OutputModeValue> OutputMode;
    std::optional<std::uint64_t> LogLevel;
    std::optional<bool> ExitOnError;
};

// How ExecutionContext::ApplySettings uses the settings it is given.
enum class SettingsUse {
    // One command line: its log level, else the standing one, goes to the
    // log filter; nothing is stored.
    ThisLine,
    // Stored as the standing settings; the log filter takes the standing
    // level at once.
    Standing,
    // Stored as the standing settings; the log filter takes the level when
    // the next command line starts.
    StandingFromNextLine,
    // Stored only where there is no standing value yet; the log filter is
    // left alone.
    StandingDefaults,
};

// Tolerant parse of "output-mode", "log-level" and "exit-on-error" over a whole
// command line; everything else on the line is ignored. Bad values throw the
// option library's errors.
GlobalOptions ParseGlobalOptions(const std::vector<std::wstring>& commandLine);

class ExecutionContext {
public:
    ExecutionContext(std::atomic<bool>& cancelFlag, std::atomic<bool>& commandRunning, TextQueue& inputQueue,
                     TextQueue& outputQueue);
    virtual ~ExecutionContext();
    ExecutionContext(const ExecutionContext&) = delete;
    ExecutionContext& operator=(const ExecutionContext&) = delete;

    virtual const LoginArguments& LoginInfo() const = 0;
    virtual bool IsConnected() const = 0;
    // Throws "Can't get the metadata repository; not connected yet." when unconnected.
    virtual IMetadataRepository& Repository() = 0;
    // Replaces the held connection only once the new one exists.
    virtual IMetadataRepository& Connect(const LoginArguments& login) = 0;
    virtual void Disconnect() = 0;
    // After a line of a batch file or of the prompt has failed: when the
    // repository connection is gone (the failure holds a SQLSTATE of class 08,
    // or the driver reports the connection dead), connects once more with
    // the same login and logs it. Throws, disconnected, when that fails. A
    // line the cancel ended leaves the connect to the next command that
    // needs the repository.
    virtual void ReconnectIfLost(const std::exception& lineFailure) = 0;

    // Runs one command line (see CommandExecution).
    virtual void Run(const std::vector<std::wstring>& commandLine) = 0;
    // The interactive prompt loop (see CommandExecution).
    virtual void RunInteractiveLoop(ICommand& command, bool hidePrompt) = 0;

    // "Connected to <description>[ as [user]]" or "Not connected to an RDBMS".
    std::wstring ConnectionStatusText() const;

    std::atomic<bool>& CancelFlag() noexcept { return m_cancelFlag; }
    std::atomic<bool>& CommandRunningFlag() noexcept { return m_commandRunning; }
    TextQueue& InputQueue() noexcept { return m_inputQueue; }
    TextQueue& OutputQueue() noexcept { return m_outputQueue; }

    ExecutionMode Mode() const noexcept { return m_mode; }
    void SetMode(ExecutionMode mode) noexcept { m_mode = mode; }

    bool ExitRequested() const noexcept { return m_exitRequested; }
    void SetExitRequested(bool value) noexcept { m_exitRequested = value; }

    // Standing settings of the run (empty until something gives them a value).
    const std::optional<OutputModeValue>& StandingOutputMode() const noexcept { return m_outputMode; }
    const std::optional<std::uint64_t>& StandingLogLevel() const noexcept { return m_logLevel; }
    const std::optional<bool>& StandingExitOnError() const noexcept { return m_exitOnError; }

    // The one place where session settings take effect, for the process's
    // own line, each line of a batch file or of the prompt, and the commands
    // that change the settings. A stored log level is clamped to 5; a stored
    // output mode also renews the output of the command on top of the stack
    // of running commands. Returns the exit-on-error a command line runs
    // with: never for a single command; else the given value, the standing
    // one, or false.
    bool ApplySettings(const GlobalOptions& settings, SettingsUse use);

    void PushCommand(ICommand& command);
    // Removes the command when it is on top; a mismatch is only logged.
    void PopCommand(ICommand& command);
    const std::deque<ICommand*>& RunningCommands() const noexcept { return m_runningCommands; }

private:
    std::atomic<bool>& m_cancelFlag;
    std::atomic<bool>& m_commandRunning;
    TextQueue& m_inputQueue;
    TextQueue& m_outputQueue;
    ExecutionMode m_mode = ExecutionMode::SingleCommand;
    bool m_exitRequested = false;
    std::optional<OutputModeValue> m_outputMode;
    std::optional<std::uint64_t> m_logLevel;
    std::optional<bool> m_exitOnError;
    std::deque<ICommand*> m_runningCommands;
};

}  // namespace Orvalin::KelCli
