#pragma once
// A session with the real program driven as a person drives it: lines are
// typed on standard input when the test decides (usually once the prompt or
// some output has appeared), standard input stays open until closed, and the
// output is read as it comes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <chrono>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "KelCli/tests/program/ProgramRunner.h"
#include "tests/support/Patience.h"

namespace KelCommandTest {

class TypedSession {
public:
    explicit TypedSession(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment = {})
    {
        int in[2];
        int out[2];
        // Closed by the exec: the session begins once the program runs, so
        // that what is looked at under /proc (its memory above all, which
        // before the exec is this process's) is the program's own.
        int started[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(started, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        const std::string program = KelTest::KelCliPath();
        std::vector<std::string> strings{program};
        strings.insert(strings.end(), arguments.begin(), arguments.end());
        const std::vector<char*> argv = KelTest::ExecPointers(strings);
        std::map<std::string, std::string> variables = KelTest::InheritedEnvironment();
        for (const auto& [name, value] : environment) {
            variables[name] = value;
        }
        std::vector<std::string> envStrings = KelTest::EnvironmentStrings(variables);
        const std::vector<char*> envp = KelTest::ExecPointers(envStrings);
        m_pid = fork();
        if (m_pid == 0) {
            // As a terminal starts a program, whatever this process ignores
            // (a broken pipe above all, which it ignores once a session has
            // begun).
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            signal(SIGHUP, SIG_DFL);
            signal(SIGPIPE, SIG_DFL);
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(started[1]);
        char ignored = 0;
        while (read(started[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        close(started[0]);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        signal(SIGPIPE, SIG_IGN);
    }

    ~TypedSession()
    {
        CloseInput();
        if (m_out >= 0) {
            close(m_out);
        }
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t ProcessId() const { return m_pid; }

    // Reads until the text has appeared after everything read before; false on time-out or end.
    bool WaitFor(const std::string& text, int timeoutMs = KelTest::PatienceMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_seen.find(text, m_consumed) == std::string::npos) {
            if (!ReadSome(deadline)) {
                return false;
            }
        }
        m_consumed = m_seen.find(text, m_consumed) + text.size();
        return true;
    }

    // Reads until the answer has appeared after everything read before, as
    // WaitFor does, but gives up as soon as the program has answered without
    // it: once `answered` (the next prompt) has appeared first, or the
    // program's output has ended. Only a program that has not answered is
    // waited for up to the time-out. False when the answer did not come;
    // then nothing of the output is consumed.
    bool WaitForAnswer(const std::string& answer, const std::string& answered, int timeoutMs = KelTest::PatienceMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const std::size_t found = m_seen.find(answer, m_consumed);
            const std::size_t over = m_seen.find(answered, m_consumed);
            if (found != std::string::npos && (over == std::string::npos || found <= over)) {
                m_consumed = found + answer.size();
                return true;
            }
            if (over != std::string::npos || !ReadSome(deadline)) {
                return false;
            }
        }
    }

    void Type(const std::string& line) { ASSERT_TRUE(TryType(line)) << line; }

    // Types the line; false when the program no longer reads its input
    // (it has ended).
    bool TryType(const std::string& line)
    {
        const std::string text = line + "\n";
        // A long line goes in as many writes as the pipe takes: one that a
        // signal to this process interrupts has written only part of it.
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t written = write(m_in, text.data() + at, text.size() - at);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return false;
            }
            at += static_cast<std::size_t>(written);
        }
        return true;
    }

    void CloseInput()
    {
        if (m_in >= 0) {
            close(m_in);
            m_in = -1;
        }
    }

    // Whether the program has ended (its output may still be unread).
    bool HasEnded()
    {
        int status = 0;
        struct rusage usage {};
        if (!m_ended && wait4(m_pid, &status, WNOHANG, &usage) == m_pid) {
            m_ended = true;
            m_peakResidentKiB = usage.ru_maxrss;
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_termSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        return m_ended;
    }

    // Sends the signal to the program, as a terminal or a service manager
    // would, and waits until the program has taken it (a signal sent again
    // before that would be one delivery with the first) or has ended.
    void Signal(int signal)
    {
        // Only while the program's exit status has not been taken: from then
        // on its number may be another's.
        if (HasEnded()) {
            return;
        }
        kill(m_pid, signal);
        const std::string pending = "/proc/" + std::to_string(m_pid) + "/status";
        const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
        while (!HasEnded() && std::chrono::steady_clock::now() < deadline) {
            std::ifstream status(pending);
            unsigned long long mask = 0;
            bool seen = false;
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
                    mask |= std::stoull(line.substr(7), nullptr, 16);
                    seen = true;
                }
            }
            if (!seen || (mask & (1ULL << (signal - 1))) == 0) {
                return;
            }
            usleep(1000);
        }
    }

    // Reads to the end of the output; the exit code, or -1 when it did not
    // end in time or ended by a signal (TermSignal says which). A program
    // seen ended has its output read to the end all the same, however little
    // time was given: what it wrote last (its failure, its "cancelled") may
    // have come just as the time ran out.
    int WaitForEnd(int timeoutMs = KelTest::PatienceMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (ReadSome(deadline)) {
        }
        // Asked at least once, even when the reading used up the time.
        for (;;) {
            if (HasEnded()) {
                // Only a child it left behind could hold the output open.
                const auto rest = std::chrono::steady_clock::now() + KelTest::Patience;
                while (ReadSome(rest)) {
                }
                return m_exitCode;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return -1;
            }
            usleep(10000);
        }
    }

    // What a failure's message shows of the program: how it ended and its
    // output. One that has not ended is killed first rather than waited for:
    // it may be waiting for what the test itself holds (a lock, a table, the
    // other end of a pipe), which the test lets go only after the message.
    std::string StopForReport()
    {
        const bool running = !HasEnded();
        if (running) {
            kill(m_pid, SIGKILL);
        }
        const int exitCode = WaitForEnd();
        const std::string ending = running             ? "(had not ended: killed by the test)"
                                   : m_termSignal != 0 ? "(ended by signal " + std::to_string(m_termSignal) + ")"
                                                       : "(ended with exit code " + std::to_string(exitCode) + ")";
        return ending + "\n" + m_seen;
    }

    // Stops reading the program's output, as a pager that quits does: the
    // program's next write to it fails.
    void CloseOutput()
    {
        if (m_out >= 0) {
            close(m_out);
            m_out = -1;
        }
    }

    // Waits, without reaping it, until the program has ended: what it wrote
    // is all in the pipe, none of it read yet.
    bool WaitUntilEndedUnread(int timeoutMs = KelTest::PatienceMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == m_pid) {
                return true;
            }
            usleep(1000);
        }
        return false;
    }

    // The program's process, for a look at it under /proc.
    pid_t Pid() const { return m_pid; }
    // The signal that ended the program; 0 when it ended by itself.
    int TermSignal() const { return m_termSignal; }
    // The most memory the program had in RAM at once, in KiB, once it has
    // ended.
    long PeakResidentKiB() const { return m_peakResidentKiB; }
    const std::string& Seen() const { return m_seen; }
    std::string Since(std::size_t at) const { return m_seen.substr(at); }
    std::size_t Consumed() const { return m_consumed; }

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || m_out < 0) {
            return false;
        }
        pollfd fd{m_out, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0) {
            close(m_out);
            m_out = -1;
            return false;
        }
        m_seen.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_ended = false;
    int m_exitCode = -1;
    int m_termSignal = 0;
    long m_peakResidentKiB = 0;
    std::string m_seen;
    std::size_t m_consumed = 0;
};

}  // namespace KelCommandTest
