#include "KelCli/App/Application.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <system_error>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

#include "CommonLib/ListedWaits.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/ProcessorPlacement.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "HttpClient/ServiceWaits.h"
#include "KelCli/Commands/CommandCatalogue.h"
#include "KelCli/Commands/Object/RoutineTextRendering.h"
#include "KelCli/Framework/CommandExecution.h"
#include "KelCli/Framework/ExecutionContext.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/TerminalText.h"
#include "KelCli/Version/VersionInformation.h"
#include "KelObjectType/NamingDefaults.h"
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "ServiceLib/ServiceProcess.h"

namespace Orvalin::KelCli {

namespace {

// Runs work; an exception that escapes it is logged as fatal, after where it
// was caught, and its text handed to report, which writes it unframed: the
// text may quote a repository row, so its control characters are escapes.
template <class Work, class Report>
void ReportingEscapedExceptions(const char* where, Work&& work, Report&& report)
{
    try {
        work();
    } catch (const std::exception& error) {
        KEL_LOG(fatal) << where << "Caught an exception: " << error.what();
        report(ShowControlCharacters(error.what()));
    } catch (const boost::exception& error) {
        const std::string text = boost::diagnostic_information(error);
        KEL_LOG(fatal) << where << "Caught an exception: " << text;
        report(ShowControlCharacters(text));
    }
}

const char* const CommandActiveText = "A command is active. Only \"cancel\" is accepted.\n";

// The flags of the application whose run the interrupt signals reach, and
// the last signal taken as a cancel, for the main loop to log. Only
// lock-free atomics are touched inside the handler.
std::atomic<std::atomic<bool>*> g_signalCancel{nullptr};
std::atomic<std::atomic<bool>*> g_signalCommandRunning{nullptr};
std::atomic<int> g_cancellingSignal{0};
// Set once the command's work is done: from then to the process's end a
// cancelling signal has nothing left to cancel, and the program ends as the
// work did, writing what it printed.
std::atomic<bool> g_workDone{false};
// How many cancelling signals the run has taken.
std::atomic<int> g_signalsTaken{0};

// SIGINT, SIGTERM and SIGHUP (the terminal closed) cancel the running
// command as "cancel" typed does, so that it ends through its own tidying up
// (temporary files removed, its records written as far as it came). A second
// signal, or one with no command running, ends the program at once as the
// signal does by default.
extern "C" void CancelOnInterruptSignal(int signal)
{
    // After the work, the first is passed over (a second still ends the
    // program at once, should its last writes hang).
    if (g_workDone.load()) {
        if (g_signalsTaken.fetch_add(1) == 0) {
            g_cancellingSignal.store(signal);
            return;
        }
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    std::atomic<bool>* cancel = g_signalCancel.load();
    std::atomic<bool>* running = g_signalCommandRunning.load();
    if (cancel != nullptr && running != nullptr && running->load() && !cancel->exchange(true)) {
        g_signalsTaken.fetch_add(1);
        g_cancellingSignal.store(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// A write to a closed pipe (the pager quit, "| head") fails with EPIPE where
// it is written, and the writer ends the command as a cancel. The signal is
// caught by this empty handler rather than ignored: an ignored signal would
// stay ignored in every program the command starts, a caught one is back to
// its default at their exec.
extern "C" void PassOverBrokenPipe(int) {}

const char* SignalName(int signal)
{
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "A signal";
    }
}

// The command thread's work has ended: see g_workDone.
void NoteWorkDone()
{
    g_workDone.store(true);
}

// The handlers for one run of the application; what was there before comes
// back when the run ends, unless the work was done: then they stay until the
// process ends, so that a signal while the end is written does not end the
// program by the signal.
class InterruptSignals {
public:
    InterruptSignals(std::atomic<bool>& cancel, std::atomic<bool>& commandRunning)
    {
        g_workDone.store(false);
        g_signalsTaken.store(0);
        g_signalCancel.store(&cancel);
        g_signalCommandRunning.store(&commandRunning);
        for (std::size_t i = 0; i < Signals.size(); ++i) {
            struct sigaction action {};
            action.sa_handler = Signals[i].handler;
            sigemptyset(&action.sa_mask);
            // Interrupted reads and waits go on; the flag ends the command.
            action.sa_flags = SA_RESTART;
            // A cancelling signal the program was started to ignore (run in
            // the background by a shell, or under nohup) stays ignored.
            ::sigaction(Signals[i].number, nullptr, &m_previous[i]);
            m_taken[i] = !Signals[i].keepsIgnored || m_previous[i].sa_handler != SIG_IGN;
            if (m_taken[i])
                ::sigaction(Signals[i].number, &action, nullptr);
        }
    }
    ~InterruptSignals()
    {
        if (!g_workDone.load())
            for (std::size_t i = 0; i < Signals.size(); ++i)
                if (m_taken[i])
                    ::sigaction(Signals[i].number, &m_previous[i], nullptr);
        g_signalCancel.store(nullptr);
        g_signalCommandRunning.store(nullptr);
    }
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

private:
    struct Taken {
        int number;
        void (*handler)(int);
        bool keepsIgnored;
    };
    static constexpr std::array<Taken, 4> Signals{{{SIGINT, &CancelOnInterruptSignal, true},
                                                   {SIGTERM, &CancelOnInterruptSignal, true},
                                                   {SIGHUP, &CancelOnInterruptSignal, true},
                                                   {SIGPIPE, &PassOverBrokenPipe, false}}};
    std::array<struct sigaction, Signals.size()> m_previous{};
    std::array<bool, Signals.size()> m_taken{};
};

bool IsCancel(const std::string& line)
{
    static const char cancel[] = "cancel";
    if (line.size() != sizeof cancel - 1) {
        return false;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != cancel[i]) {
            return false;
        }
    }
    return true;
}

// The next line of standard input, without its line feed; false at the end.
// Of a line longer than a command line may be, only one byte past the limit
// is kept: the rest is read and dropped, so that a line without end costs no
// more memory than one at the limit.
bool ReadInputLine(std::istream& input, std::string& line)
{
    line.clear();
    std::streambuf* buffer = input.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            input.setstate(std::ios::eofbit);
            return any;
        }
        any = true;
        if (c == '\n') {
            return true;
        }
        if (line.size() <= LongestCommandLineBytes) {
            line.push_back(static_cast<char>(c));
        }
    }
}

// Ends the process with `status` without running the exit handlers, after
// making the log and the output durable: for an end where another thread
// still runs that nothing can stop.
[[noreturn]] void EndProcessNow(int status)
{
    FlushLog();
    RemoveLogSinks();
    std::cout.flush();
    // Only standard output and error: flushing every stream would wait for
    // the lock of standard input, which a blocked StdIn thread holds.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace

bool Application::StdInMayEnd() const
{
    if (&m_input != &std::cin) {
        return true;
    }
    // The StdIn thread ends only at the end of standard input, which poll
    // reports as readable (as it does pending lines); with nothing to read,
    // the thread is blocked in a read that nothing will end.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) != 0;
}

std::string TrimInputLine(const std::string& line)
{
    static const char* const blanks = " \t\n\r\v\f";
    const auto first = line.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(blanks);
    return line.substr(first, last - first + 1);
}

Application::Application(std::ostream& output, std::istream& input, CommandRunner runner)
    : m_output(output), m_input(input), m_runner(std::move(runner))
{
    try {
        SetupLogging();
        KEL_LOG(fatal) << std::string(80, '*');
        KEL_LOG(fatal) << "Application starting";
        for (const auto& version : ReadVersionInformation()) {
            KEL_LOG(fatal) << ToLogText(version.productName);
            KEL_LOG(fatal) << "Version " << ToLogText(version.fileVersion);
            KEL_LOG(fatal) << ToLogText(version.buildStamp);
        }
        FlushLog();
    } catch (const std::exception& error) {
        // Only the logging library's own failures are survivable here; a
        // missing or unusable log folder ends the program with its text.
        if (dynamic_cast<const boost::exception*>(&error) == nullptr) {
            throw;
        }
        KEL_LOG(fatal) << "Caught an exception: " << boost::diagnostic_information(error);
    } catch (const boost::exception& error) {
        KEL_LOG(fatal) << "Caught an exception: " << boost::diagnostic_information(error);
    }
}

Application::~Application()
{
    if (m_commandThread.joinable()) {
        KEL_LOG(debug) << "Error path: Signalling Command thread and waiting for it to stop";
        m_cancel.exchange(true);
        m_commandThread.join();
        KEL_LOG(debug) << "Error path: The Command thread has stopped. Main thread is exiting.";
    }
    if (m_stdInThread.joinable()) {
        if (WaitForStdInThreadDone(0)) {
            m_stdInThread.join();
        } else {
            // Still blocked reading standard input (only when Run failed after
            // starting it): nothing can wake a blocked read, so leave it behind.
            m_stdInThread.detach();
        }
    }
    KEL_LOG(fatal) << "Application exiting";
    FlushLog();
}

void Application::SignalFlag(bool Application::*flag)
{
    {
        std::lock_guard lock(m_signalMutex);
        this->*flag = true;
    }
    m_signal.notify_all();
}

bool Application::WaitForFlag(bool Application::*flag, unsigned milliseconds)
{
    std::unique_lock lock(m_signalMutex);
    return m_signal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this, flag] { return this->*flag; });
}

bool Application::WaitForCommandThreadDone(unsigned milliseconds)
{
    return WaitForFlag(&Application::m_commandDone, milliseconds);
}

bool Application::WaitForStdInThreadDone(unsigned milliseconds)
{
    return WaitForFlag(&Application::m_stdInDone, milliseconds);
}

void Application::WriteTexts(const std::deque<std::string>& texts)
{
    if (m_outputLost) {
        return;
    }
    for (const std::string& text : texts) {
        m_output.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    m_output.flush();
    if (m_output) {
        return;
    }
    // Nobody reads what the program writes any more (the pipe's reader has
    // gone, the terminal is closed): the command ends as cancelled, through
    // its own tidying up, and the prompt takes no more lines, as at the end
    // of standard input. What is left to write is dropped.
    const int error = errno;
    m_outputLost = true;
    KEL_LOG(warning) << "Standard output can no longer be written (" << std::generic_category().message(error)
                     << "); cancelling the command as \"cancel\" would and ending the program.";
    m_inputQueue.Abandon();
}

void Application::Run(const std::vector<std::wstring>& commandLine)
{
    const GlobalOptions options = ParseGlobalOptions(commandLine);
    if (options.LogLevel) {
        SetLogLevel(*options.LogLevel);
    }

    {
        std::lock_guard lock(m_signalMutex);
        m_start = m_commandDone = m_stdInDone = false;
    }
    m_cancel.exchange(false);
    m_commandRunning.exchange(false);
    m_outputLost = false;
    const InterruptSignals signals(m_cancel, m_commandRunning);

    {
        // Both threads start on this processor, where the Command thread runs
        // as soon as this one waits for it.
        const StartOnThisProcessor placement;
        const ProcessorSet allowed = placement.Allowed();
        KEL_LOG(debug) << "Starting StdIn thread";
        m_stdInThread = std::thread([this, allowed] {
            allowed.ApplyToThisThread();
            StdInThreadMain(*this);
        });
        // The start is signalled before the Command thread exists, so that it
        // starts its work at once instead of waiting to be woken.
        {
            std::lock_guard lock(m_signalMutex);
            m_start = true;
        }
        KEL_LOG(debug) << "Signalling Command thread to start processing";
        m_signal.notify_all();
        KEL_LOG(debug) << "Starting Command thread";
        m_commandThread = std::thread([this, allowed, commandLine] {
            allowed.ApplyToThisThread();
            CommandThreadMain(*this, commandLine);
        });
    }

    RunMainLoop(10);

    // The command has ended by now; this only reaches a command that some
    // other path left running.
    m_cancel.exchange(true);

    if (!WaitForCommandThreadDone(10)) {
        KEL_LOG(debug) << "Waiting for the Command thread to stop.";
        m_commandThread.join();
        KEL_LOG(debug) << "The Command thread has stopped.";
    }

    FlushRemainingOutput();
    if (!WaitForStdInThreadDone(StdInMayEnd() ? 10 : 0)) {
        // The StdIn thread is blocked in a read that nothing can wake: end the
        // process here, after making the log and the output durable.
        KEL_LOG(info) << "StdIn thread is not complete. Exiting the process.";
        m_output.flush();
        EndProcessNow(0);
    }
    KEL_LOG(debug) << "Main thread is exiting.";
    if (m_stdInThread.joinable()) {
        m_stdInThread.join();
    }
}

void Application::RunMainLoop(unsigned milliseconds)
{
    KEL_LOG(debug) << "Entering main thread's main wait loop";
    bool stdInEnded = false;
    // When this pass first saw the running command cancelled.
    std::optional<std::chrono::steady_clock::time_point> cancelSeen;
    for (;;) {
        // The end of standard input does not end the loop: a command run from
        // a script with its input closed must run to its end, not be cancelled.
        if (!stdInEnded && WaitForStdInThreadDone(0)) {
            stdInEnded = true;
            KEL_LOG(debug) << "Standard input has ended; the command runs on.";
        }
        if (const int signal = g_cancellingSignal.exchange(0); signal != 0) {
            KEL_LOG(info) << SignalName(signal)
                          << " received; cancelling the command as \"cancel\" would. A second one ends the program.";
        }
        if (WaitForCommandThreadDone(0)) {
            break;
        }
        // A cancelled command may be waiting on a statement (another session
        // holds a lock it needs), on a service's reply or start, on a
        // connect: every wait of the program is listed with how it is ended,
        // and is ended, so that the command ends through its cancel however
        // long it would have waited.
        // Every command line that starts after the output was lost is
        // cancelled too (a batch's next line, say).
        if (m_outputLost && m_commandRunning.load()) {
            m_cancel.store(true);
        }
        if (m_cancel.load() && m_commandRunning.load()) {
            if (!cancelSeen) {
                cancelSeen = std::chrono::steady_clock::now();
            }
            if (const std::size_t cancelled = CancelListedWaits(*cancelSeen); cancelled != 0) {
                KEL_LOG(info) << "Cancelled " << cancelled
                              << " wait(s) that the cancelled command was still waiting on.";
            }
        } else {
            cancelSeen.reset();
        }
        // Every text waiting goes out on each pass, so that the output keeps
        // up with the command however fast it writes; the wait ends as soon
        // as there is one.
        const std::deque<std::string> texts = m_outputQueue.TryPopAll(milliseconds);
        if (!texts.empty()) {
            WriteTexts(texts);
        }
    }
    KEL_LOG(debug) << "Exited main thread's main wait loop";
}

void Application::FlushRemainingOutput()
{
    KEL_LOG(trace) << "Beginning flushing remaining output messages to stdout";
    WriteTexts(m_outputQueue.TryPopAll(0));
    KEL_LOG(trace) << "Ended flushing remaining output messages to stdout";
}

void CommandThreadMain(Application& application, std::vector<std::wstring> commandLine)
{
    KEL_LOG(debug) << "Command thread is up. Waiting for the main thread to signal it's time to start processing.";
    {
        std::unique_lock lock(application.m_signalMutex);
        application.m_signal.wait(lock, [&application] { return application.m_start; });
    }
    // A failure that the run's output already shows as a framed document is
    // not written again, unframed, after it.
    bool failureShownFramed = false;
    ReportingEscapedExceptions(
        "Command thread: ",
        [&application, &commandLine, &failureShownFramed] {
            KEL_LOG(debug) << "Command thread is beginning command processing.";
            CommandExecution execution(application.m_cancel, application.m_commandRunning, application.m_inputQueue,
                                       application.m_outputQueue, &CommandLineParser::Parse);
            execution.ApplySettings(ParseGlobalOptions(commandLine), SettingsUse::Standing);
            if (!IsInteractiveCommandLine(commandLine)) {
                application.m_commandRunning.exchange(true);
            }
            try {
                if (application.m_runner) {
                    application.m_runner(execution, commandLine);
                } else {
                    execution.Run(commandLine);
                }
            } catch (...) {
                // Done before the command counts as ended: no moment between
                // the two ends the program by a signal.
                NoteWorkDone();
                application.m_commandRunning.exchange(false);
                failureShownFramed = execution.LastFailureShownFramed();
                throw;
            }
            NoteWorkDone();
            application.m_commandRunning.exchange(false);
            KEL_LOG(debug) << "Command thread has ended command processing.";
        },
        [&application, &failureShownFramed](const std::string& text) {
            if (!failureShownFramed) {
                application.m_outputQueue.Push(text);
            }
        });
    NoteWorkDone();
    KEL_LOG(debug) << "Command thread is signalling the main thread that it's done and exiting.";
    application.SignalFlag(&Application::m_commandDone);
    // The main thread may be waiting for output: it ends its loop at once.
    application.m_outputQueue.Wake();
}

void StdInThreadMain(Application& application)
{
    KEL_LOG(debug) << "StdIn thread is up.";
    ReportingEscapedExceptions(
        "StdIn thread: ",
        [&application] {
            KEL_LOG(trace) << "StdIn thread is beginning its core loop.";
            std::string line;
            while (ReadInputLine(application.m_input, line)) {
                // A line past the limit goes on as it was cut, for the prompt
                // to refuse by its length.
                if (line.size() <= LongestCommandLineBytes) {
                    line = TrimInputLine(line);
                }
                if (!application.m_commandRunning.load()) {
                    application.m_inputQueue.Push(std::move(line));
                } else if (IsCancel(line)) {
                    KEL_LOG(info) << "\"cancel\" entered on the command line; cancelling the command.";
                    application.m_cancel.exchange(true);
                } else {
                    application.m_outputQueue.Push(CommandActiveText);
                    application.m_inputQueue.Push("\n");
                }
            }
            KEL_LOG(trace) << "StdIn thread has ended its core loop.";
        },
        [&application](const std::string& text) { application.m_outputQueue.Push(text); });
    // No more lines will come: a prompt waiting for one must not wait for ever.
    application.m_inputQueue.Close();
    KEL_LOG(debug) << "StdIn thread is signalling the main thread that it's done and exiting.";
    application.SignalFlag(&Application::m_stdInDone);
}

int RunProgram(int argc, char** argv)
{
    ReportingEscapedExceptions(
        "",
        [argc, argv] {
            VqOdbcDispatcher::SetFatalErrorHandler([](const std::wstring& text) {
                KEL_LOG(fatal) << "ODBC bridge exception: " << ToLogText(text);
                FlushLog();
            });
            // Architecture 0 reaches ODBC through the shared-memory server.
            RegisterShmBackEnd();
            // The data-access library logs through the program's log and names
            // the connected repository in it.
            SetRepositoryLogHooks({[](RepositoryLogLevel level, const std::string& text) {
                                       static constexpr LogSeverity severities[] = {
                                           LogSeverity::fatal, LogSeverity::error, LogSeverity::warning,
                                           LogSeverity::info,  LogSeverity::debug, LogSeverity::trace};
                                       BOOST_LOG_SEV(KelLogger::get(), severities[static_cast<int>(level)]) << text;
                                   },
                                   &SetMetaRepoName, &ResetMetaRepoName});
            // libxml2 is initialised when it is first loaded, before any use
            // (App/LazyLibraries.cpp); most runs never load it.
            // Routine generation renders through the template engine.
            RegisterTemplateEngineRoutineText();
            // Object type names come from the naming defaults, read when the
            // first name is asked for if nothing has read them before.
            RegisterNamingDefaultsSource(&KelObjectType::GetNamingDefaultsLookup);

            Application application(std::cout, std::cin);
            std::vector<std::wstring> commandLine;
            for (int i = 1; i < argc; ++i) {
                try {
                    commandLine.push_back(Utf8ToUtf16(argv[i]));
                } catch (const std::exception&) {
                    throw std::runtime_error("Argument " + std::to_string(i) +
                                             " of the command line is not valid UTF-8.");
                }
            }
            // Any local user may read a process's arguments while it runs:
            // a password given as an option is kept from then on only in the
            // wide texts.
            HidePasswordArguments(argv + 1, commandLine);
            application.Run(commandLine);
        },
        [](const std::string& text) { std::cout << text << std::endl; });
    // A connect that a cancel let go may still run inside its driver (its
    // library's own threads and clean-up with it): the exit handlers would
    // free what it uses, under it. The process then ends here without them.
    if (VqOdbcDispatcher::ConnectLetGoRuns()) {
        KEL_LOG(info) << "A connect let go still runs inside its driver. Exiting the process.";
        EndProcessNow(0);
    }
    return 0;
}

}  // namespace Orvalin::KelCli
