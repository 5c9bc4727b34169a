#pragma once
// An operating-system command line run through the command interpreter: the
// program named by "ComSpec" when it is set, else /bin/sh, given "-c" and the
// line. The child is started and left to run with this program's standard
// streams and folder; the caller waits for it, reads its exit code or ends it.
//
//   auto process = CreateCommandInterpreterProcess(L"make install", MetaSessionChildEnvironment());
//   if (process->WaitForExit(300000) == InterpreterWait::TimedOut)
//       process->Terminate(0);
//
// No child outlives this program: the children are the programs a
// deployment runs (loaders that write the repository themselves, beside the
// deployment's guard), and one that ran on after a killed deployment could
// land its rows amid those of the next one. So the child is the leader of a
// process group of its own, a small part of this program (forked, not a
// program of its own), which starts the program in the group and watches
// the end of a pipe that only this program holds open: when this program
// ends, however it ends (killed outright too, which no handler of its own
// sees), the pipe ends and the whole group is killed, the program and what
// it started there. The child ends as its program ends, with its exit code.
// Releasing the last pointer while the child runs leaves it running until it
// ends or this program does; it is reaped when it ends, so it never lingers
// as a zombie. What the program leaves running in the background when it
// ends itself is no longer watched.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Orvalin {

// What a wait ended with.
namespace InterpreterWait {
inline constexpr int TimedOut = 0;
inline constexpr int Exited = 1;
inline constexpr int Failed = 2;
inline constexpr int EventSignalled = 3;
}  // namespace InterpreterWait

class ICommandInterpreterProcess {
public:
    // The line as stored: trimmed, without the interpreter part.
    virtual const std::wstring& CommandLine() const = 0;
    // A descriptor that becomes readable when the child ends.
    virtual const int& ProcessHandle() const = 0;
    // Waits for the child's end or for the event descriptor to become
    // readable (it is not read): Exited, EventSignalled, TimedOut, or Failed
    // with the error number stored when a place is given.
    virtual int WaitForExitOrEvent(uint32_t timeoutMs, int eventFd, uint32_t* errorCode = nullptr) = 0;
    virtual int WaitForExit(uint32_t timeoutMs, uint32_t* errorCode = nullptr) = 0;
    // True when the child has already ended; otherwise whether it could be
    // killed. Its exit code is then the given one.
    virtual bool Terminate(uint32_t exitCode) = 0;
    virtual bool HasExited() = 0;
    // False while the child runs (the place is left as it is). A child ended
    // by a signal reports 128 + the signal's number, as the shells do.
    virtual bool GetExitCode(uint32_t& exitCode) = 0;

protected:
    // Always held by a shared pointer that destroys the concrete object.
    ~ICommandInterpreterProcess() = default;
};

// Not derived from the standard exceptions.
class CommandInterpreterProcessException {
public:
    CommandInterpreterProcessException(std::wstring message, std::wstring commandLine, uint32_t errorCode)
        : m_message(std::move(message)), m_commandLine(std::move(commandLine)), m_errorCode(errorCode)
    {}

    const std::wstring& Message() const noexcept { return m_message; }
    const std::wstring& CommandLine() const noexcept { return m_commandLine; }
    uint32_t ErrorCode() const noexcept { return m_errorCode; }

private:
    std::wstring m_message;
    std::wstring m_commandLine;
    uint32_t m_errorCode;
};

// The error code of an empty command line.
inline constexpr uint32_t InvalidCommandLineCode = 4306;

class CommandInterpreterProcess final : public ICommandInterpreterProcess {
public:
    explicit CommandInterpreterProcess(std::wstring commandLine);
    ~CommandInterpreterProcess();
    CommandInterpreterProcess(const CommandInterpreterProcess&) = delete;
    CommandInterpreterProcess& operator=(const CommandInterpreterProcess&) = delete;

    // "Unable to create the new process" with the full command line and the
    // error number.
    void Start(const std::vector<std::pair<std::string, std::string>>& extraEnvironment);
    // The same without the interpreter: the line's first word names the
    // program (looked up on PATH when it holds no "/"), the others are its
    // arguments, split as SplitCommandLine splits a line.
    void StartProgram(const std::vector<std::pair<std::string, std::string>>& extraEnvironment);
    // The same with the program and its arguments given one by one: each
    // reaches the child as it stands, whatever blanks or quotes it holds.
    void StartProgram(const std::vector<std::wstring>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& extraEnvironment);

    const std::wstring& CommandLine() const override { return m_commandLine; }
    const int& ProcessHandle() const override { return m_processFd; }
    int WaitForExitOrEvent(uint32_t timeoutMs, int eventFd, uint32_t* errorCode = nullptr) override;
    int WaitForExit(uint32_t timeoutMs, uint32_t* errorCode = nullptr) override;
    bool Terminate(uint32_t exitCode) override;
    bool HasExited() override;
    bool GetExitCode(uint32_t& exitCode) override;

    pid_t ProcessId() const noexcept { return m_processId; }

private:
    // Starts the child with these arguments; the full command line is what
    // a failure names.
    void Spawn(const std::vector<std::string>& arguments, const std::wstring& fullCommandLine,
               const std::vector<std::pair<std::string, std::string>>& extraEnvironment);
    // Waits on the child and, when given, the event; the poll result.
    int Wait(uint32_t timeoutMs, int eventFd, uint32_t* errorCode);
    // Collects the exit status of an ended child once.
    void Reap();

    std::wstring m_commandLine;
    int m_processFd = -1;
    // This program's end of the pipe the child's group lives by.
    int m_lifeline = -1;
    pid_t m_processId = 0;
    bool m_reaped = false;
    uint32_t m_exitCode = 0;
    bool m_terminated = false;
    uint32_t m_terminateCode = 0;
};

// Starts the trimmed line; the extra variables (such as the repository login
// of MetaSessionChildEnvironment) join this program's environment for the
// child only. CommandInterpreterProcessException "Invalid command line" (code
// 4306) for a line of blanks, "Unable to create the new process" when the
// interpreter cannot be started.
std::shared_ptr<ICommandInterpreterProcess> CreateCommandInterpreterProcess(
    const std::wstring& commandLine, const std::vector<std::pair<std::string, std::string>>& extraEnvironment = {});

// A program's command line started without the command interpreter, so that
// nothing in it ("$", "#", quotes within a word) means anything to a shell;
// waited for and ended as above. The same failures as
// CreateCommandInterpreterProcess; a line without a UTF-8 form cannot be
// started.
std::shared_ptr<ICommandInterpreterProcess> CreateProgramProcess(
    const std::wstring& commandLine, const std::vector<std::pair<std::string, std::string>>& extraEnvironment = {});
// A program (its file first) and its arguments, each passed to it as one
// argument, never split into words: what a repository row gives (an
// object's name) reaches the child whole and adds no option of its own.
// CommandLine() and the failures show them joined by blanks, each holding a
// blank or a double quote between double quotes.
std::shared_ptr<ICommandInterpreterProcess> CreateProgramProcess(
    const std::vector<std::wstring>& arguments,
    const std::vector<std::pair<std::string, std::string>>& extraEnvironment = {});

}  // namespace Orvalin
