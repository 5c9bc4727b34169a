#pragma once
// Programs started to run on their own, as services are: in a session and
// process group of their own whose leader they are, with the standard
// streams on /dev/null, "/" as working folder, no descriptor of the starting
// program, default signal handling and an environment of their own. The
// starting program is not their parent, so it never has to reap them.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin::Scm {

// An account to start a program as (only a program running as root can).
struct ProcessAccount {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    std::string home;
    std::string shell;
};

// The account of a user name; nothing when there is no such user.
std::optional<ProcessAccount> LookUpAccount(const std::string& name);
// The account this program runs as (its name and home may be empty).
ProcessAccount CurrentAccount();

struct DetachedProgram {
    // The program's path first; it is not looked up on PATH.
    std::vector<std::string> arguments;
    // "NAME=value" entries: the whole environment of the program.
    std::vector<std::string> environment;
    // Nothing: the program runs as this program's account.
    std::optional<ProcessAccount> account;
};

// How a start failed.
enum class StartFailure { None, System, Account, Program };

struct StartResult {
    StartFailure failure = StartFailure::None;
    // The errno value of the failure.
    int error = 0;
    pid_t pid = 0;
    // The process's start time in clock ticks after boot, 0 when it could
    // not be read (the program had already ended).
    uint64_t startTime = 0;
};

// Starts the program and returns once it runs the program's code or has
// failed to: System when no process could be made, Account when the account
// could not be taken, Program when the program could not be run.
StartResult StartDetachedProcess(const DetachedProgram& program);

enum class ProcessState { Gone, Running, Stopped };

struct ProcessProbe {
    ProcessState state = ProcessState::Gone;
    uint64_t startTime = 0;
};

// What the system tells of a process: gone (also when only its exit status
// is left), stopped by a signal, or running in any other way.
ProcessProbe ProbeProcess(pid_t pid);

// What /proc/<pid>/stat shows of a process, one ended and not yet reaped
// included: its state letter, its process group and its start time (clock
// ticks after boot); nothing for a number no process has.
struct ProcessStat {
    char state = 0;
    pid_t group = 0;
    uint64_t startTime = 0;
};
std::optional<ProcessStat> ReadProcessStat(pid_t pid);

// Sends the signal to the process group the process leads, only while its
// number names the process that started at the start time given (a number
// comes round once its process has ended) and that process still leads the
// group; whether it was sent. An ended process is skipped, not signalled.
bool SignalProcessGroup(pid_t pid, uint64_t startTime, int signal);

}  // namespace Orvalin::Scm
