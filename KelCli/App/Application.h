#pragma once
// The process: the main thread moves texts from the output queue to standard
// output, the Command thread runs the command line, the StdIn thread reads
// standard input for the interactive prompt and for "cancel".
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "KelCli/Framework/ThreadSafeQueue.h"

namespace Orvalin::KelCli {

class CommandExecution;

// What the Command thread does with the command line once its execution
// context stands; empty means CommandExecution::Run. Tests put their own
// long-running work here to watch the threads and the shut-down.
using CommandRunner = std::function<void(CommandExecution& execution, const std::vector<std::wstring>& commandLine)>;

class Application {
public:
    // Sets up the log and writes the start banner. Standard input is read
    // from `input` by the StdIn thread.
    Application(std::ostream& output, std::istream& input, CommandRunner runner = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the whole program. While standard input stays open the process
    // ends from here at once, exit code 0, without returning.
    void Run(const std::vector<std::wstring>& commandLine);

    bool WaitForCommandThreadDone(unsigned milliseconds);
    bool WaitForStdInThreadDone(unsigned milliseconds);
    void RunMainLoop(unsigned milliseconds);
    void FlushRemainingOutput();

    std::atomic<bool>& CancelFlag() noexcept { return m_cancel; }
    std::atomic<bool>& CommandRunningFlag() noexcept { return m_commandRunning; }
    TextQueue& InputQueue() noexcept { return m_inputQueue; }
    TextQueue& OutputQueue() noexcept { return m_outputQueue; }

    friend void CommandThreadMain(Application& application, std::vector<std::wstring> commandLine);
    friend void StdInThreadMain(Application& application);

private:
    void SignalFlag(bool Application::*flag);
    bool WaitForFlag(bool Application::*flag, unsigned milliseconds);
    // False when the StdIn thread is blocked reading a standard input that
    // has nothing to give: it cannot end by itself.
    bool StdInMayEnd() const;
    void WriteTexts(const std::deque<std::string>& texts);

    std::ostream& m_output;
    std::istream& m_input;
    CommandRunner m_runner;
    std::thread m_commandThread;
    std::thread m_stdInThread;
    std::condition_variable m_signal;
    std::mutex m_signalMutex;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_commandRunning{false};
    TextQueue m_inputQueue;
    TextQueue m_outputQueue;
    bool m_start = false;
    bool m_commandDone = false;
    bool m_stdInDone = false;
    // Standard output failed a write: only the main thread writes it.
    bool m_outputLost = false;
};

void CommandThreadMain(Application& application, std::vector<std::wstring> commandLine);
void StdInThreadMain(Application& application);

// Removes leading and trailing space, tab, line feed, carriage return,
// vertical tab and form feed.
std::string TrimInputLine(const std::string& line);

// The program's entry on this platform: arguments (UTF-8) become wide texts.
int RunProgram(int argc, char** argv);

}  // namespace Orvalin::KelCli
