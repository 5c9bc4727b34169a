#pragma once
// Runs the real KelCli binary as a child process: arguments, extra
// environment, standard input given as text (then closed), closed at once, or
// left open until the child ends; a current folder of its own; one processor
// for it and its children; standard output and standard error captured; a
// time limit after which the child is killed.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/BoundFiles.h"
#include "tests/support/Patience.h"
#include "tests/support/TestIsolation.h"

extern char** environ;

namespace KelTest {

enum class StdInMode {
    // Write the text, then close the pipe.
    TextThenClose,
    // Write the text and keep the pipe open until the child has ended.
    TextThenKeepOpen,
};

struct ProgramRun {
    std::vector<std::string> arguments;
    // Added to (or replacing in) the inherited environment; a value of
    // std::nullopt removes the variable.
    std::map<std::string, std::optional<std::string>> environment;
    std::string stdinText;
    StdInMode stdinMode = StdInMode::TextThenClose;
    int timeoutMs = PatienceMs;
    std::string program;  // empty: KelCliPath()
    // The child's current folder; empty: this process's.
    std::string workingFolder;
    // The one processor the child, and every process it starts, runs on:
    // its threads and its children then take turns as on a machine with one
    // core. Negative: those of this process.
    int processor = -1;
    // When set, the child's standard output starts full, so that the child
    // waits at its first write to it: this is called with the child's
    // process id meanwhile; then the output is read as usual (the filler
    // left out of the result).
    std::function<void(pid_t)> whileOutputHeld;
    // Files the child sees in place of the machine's own, in a mount
    // namespace of its own (BoundFiles.h; needs root); none: the machine's.
    FileBindings boundFiles;
};

struct ProgramResult {
    std::string out;
    std::string err;
    int exitCode = -1;    // valid when exited
    bool exited = false;  // ended by exit, not by a signal
    bool timedOut = false;
    // The most memory the program had in RAM at once, in KiB.
    long peakResidentKiB = 0;
};

inline std::string KelCliPath()
{
    return BuildUnderTest() + "/bin/KelCli";
}

// The shared libraries the program under test starts with (the NEEDED
// entries of its dynamic section, as readelf reads them): how its build
// linked it, which differs between the suite's build and the one users get.
inline std::vector<std::string> ProgramNeededLibraries()
{
    std::vector<std::string> needed;
    const std::string command = "readelf -d '" + KelCliPath() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run readelf");
    std::string output;
    char buffer[4096];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    if (::pclose(pipe) != 0)
        throw std::runtime_error("readelf could not read " + KelCliPath());
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto open = line.find("(NEEDED)");
        const auto start = line.find('[', open);
        if (open != std::string::npos && start != std::string::npos)
            needed.push_back(line.substr(start + 1, line.find(']', start) - start - 1));
    }
    return needed;
}

inline bool ProgramNeedsLibrary(const std::string& prefix)
{
    for (const std::string& library : ProgramNeededLibraries()) {
        if (library.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

// The environment this process inherited, as name and value.
inline std::map<std::string, std::string> InheritedEnvironment()
{
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) {
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    return env;
}

// The "name=value" texts of an environment.
inline std::vector<std::string> EnvironmentStrings(const std::map<std::string, std::string>& env)
{
    std::vector<std::string> strings;
    for (const auto& [name, value] : env) {
        strings.push_back(name + "=" + value);
    }
    return strings;
}

// The texts as the null-terminated pointer array execve takes; the texts must
// outlive it.
inline std::vector<char*> ExecPointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& s : texts) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

inline ProgramResult RunProgram(const ProgramRun& run)
{
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }

    std::size_t filler = 0;
    if (run.whileOutputHeld) {
        fcntl(outPipe[1], F_SETFL, O_NONBLOCK);
        while (write(outPipe[1], ".", 1) == 1)
            ++filler;
        fcntl(outPipe[1], F_SETFL, 0);
    }

    std::map<std::string, std::string> env = InheritedEnvironment();
    for (const auto& [name, value] : run.environment) {
        if (value) {
            env[name] = *value;
        } else {
            env.erase(name);
        }
    }
    std::vector<std::string> envStrings = EnvironmentStrings(env);
    const std::vector<char*> envp = ExecPointers(envStrings);

    const std::string program = run.program.empty() ? KelCliPath() : run.program;
    std::vector<std::string> argStrings;
    argStrings.push_back(program);
    argStrings.insert(argStrings.end(), run.arguments.begin(), run.arguments.end());
    const std::vector<char*> argv = ExecPointers(argStrings);

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        if (!run.workingFolder.empty() && chdir(run.workingFolder.c_str()) != 0) {
            _exit(126);
        }
        if (!run.boundFiles.empty() && !BindFilesInOwnNamespace(run.boundFiles)) {
            _exit(124);
        }
        if (run.processor >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(run.processor, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) {
                _exit(125);
            }
        }
        // As a terminal starts it: a test run in the background of a script
        // inherits these ignored, and a signal the test sends would be lost.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (run.whileOutputHeld)
        run.whileOutputHeld(pid);

    // Standard input is fed from here, without blocking, alongside the reads.
    signal(SIGPIPE, SIG_IGN);
    int inFd = inPipe[1];
    std::size_t written = 0;
    if (run.stdinText.empty() && run.stdinMode == StdInMode::TextThenClose) {
        close(inFd);
        inFd = -1;
    } else {
        fcntl(inFd, F_SETFL, O_NONBLOCK);
    }

    ProgramResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.timeoutMs);
    int outFd = outPipe[0], errFd = errPipe[0];
    while (outFd >= 0 || errFd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int count = 0;
        int outIndex = -1, errIndex = -1, inIndex = -1;
        if (outFd >= 0) {
            fds[count] = {outFd, POLLIN, 0};
            outIndex = count++;
        }
        if (errFd >= 0) {
            fds[count] = {errFd, POLLIN, 0};
            errIndex = count++;
        }
        const bool pendingInput = inFd >= 0 && written < run.stdinText.size();
        if (pendingInput) {
            fds[count] = {inFd, POLLOUT, 0};
            inIndex = count++;
        }
        if (poll(fds, count, static_cast<int>(left < 100 ? left : 100)) < 0 && errno != EINTR) {
            break;
        }
        char buffer[65536];
        auto drain = [&](int index, int& fd, std::string& target) {
            if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) {
                return;
            }
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                target.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(fd);
                fd = -1;
            }
        };
        drain(outIndex, outFd, result.out);
        drain(errIndex, errFd, result.err);
        if (inIndex >= 0 && (fds[inIndex].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inFd, run.stdinText.data() + written, run.stdinText.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            } else if (errno != EAGAIN && errno != EINTR) {
                written = run.stdinText.size();
            }
        }
        if (inFd >= 0 && written >= run.stdinText.size() && run.stdinMode == StdInMode::TextThenClose) {
            close(inFd);
            inFd = -1;
        }
    }
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    result.peakResidentKiB = usage.ru_maxrss;
    result.out.erase(0, filler);
    if (inFd >= 0)
        close(inFd);
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

// Standard output without the progress lines, which a step writes when it
// happens to take long enough (a loaded machine), so a test cannot expect them.
inline std::string WithoutProgress(const std::string& out)
{
    std::istringstream lines(out);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Progress: ", 0) != 0) {
            kept += line + "\n";
        }
    }
    if (!out.empty() && out.back() != '\n' && !kept.empty()) {
        kept.pop_back();
    }
    return kept;
}

}  // namespace KelTest
