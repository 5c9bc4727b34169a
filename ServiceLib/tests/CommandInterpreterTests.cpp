// Command lines run through the real /bin/sh (or the program "ComSpec" names):
// waits, exit codes, ending, events, children let go while they run, and
// children that end with the program that started them.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "ServiceLib/CommandInterpreterProcess.h"
#include "tests/support/Patience.h"

namespace Orvalin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Orvalin::Testing::ReadBytes;

// Polls every 10 ms and looks at the condition before the clock, so a condition that already holds
// succeeds even with a limit of 0. On a timeout it returns false and leaves it to the caller to
// fail the test.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = KelTest::Patience)
{
    // The steady clock keeps the limit true when the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Gone and reaped: no zombie is left either.
bool Gone(pid_t pid)
{
    // A zombie keeps its /proc entry until its parent waits for it, so a missing entry shows that
    // the process has both ended and been reaped.
    return !fs::exists("/proc/" + std::to_string(pid));
}

// Gives each test a folder of its own for the files its command lines write. ComSpec is unset
// before and after each test, so a test that sets it cannot change which interpreter the next one
// runs.
class CommandInterpreter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is static and raised for each test, so tests in one process get
        // interpreter-1, interpreter-2 and so on, and never find each other's files.
        m_folder = fs::path(std::getenv("TMPDIR")) / ("interpreter-" + std::to_string(++s_counter));
        fs::create_directories(m_folder);
        ::unsetenv("ComSpec");
    }
    void TearDown() override
    {
        ::unsetenv("ComSpec");
        fs::remove_all(m_folder);
    }

    // Several tests put this path unquoted into a shell line, so the temporary folder's path must
    // hold no blanks or shell characters.
    std::string File(const char* name) const { return (m_folder / name).string(); }

    // Returns without waiting for the line to end. Dropping the last pointer lets the child go but
    // does not end it.
    static std::shared_ptr<ICommandInterpreterProcess> Run(
        const std::string& line, const std::vector<std::pair<std::string, std::string>>& extra = {})
    {
        return CreateCommandInterpreterProcess(Utf8ToUtf16(line), extra);
    }

    fs::path m_folder;
    static inline int s_counter = 0;
};

TEST_F(CommandInterpreter, ALineOfBlanksIsRefusedAndStartsNothing)
{
    for (const wchar_t* line : {L"", L"   ", L" \t "}) {
        try {
            CreateCommandInterpreterProcess(line);
            ADD_FAILURE() << "no failure";
        } catch (const CommandInterpreterProcessException& e) {
            EXPECT_EQ(e.Message(), L"Invalid command line");
            // The exception carries the trimmed line, so three blanks come back as an empty text
            // too.
            EXPECT_EQ(e.CommandLine(), L"");
            EXPECT_EQ(e.ErrorCode(), 4306u);
        }
    }
}

TEST_F(CommandInterpreter, TheTrimmedLineRunsAndItsExitCodeIsKept)
{
    const auto process = Run("  exit 3  ");
    EXPECT_EQ(process->CommandLine(), L"exit 3");
    EXPECT_GE(process->ProcessHandle(), 0);
    EXPECT_EQ(process->WaitForExit(5000), InterpreterWait::Exited);
    // A value the line does not exit with, so that the 3 below can only have been written by
    // GetExitCode.
    uint32_t code = 99;
    EXPECT_TRUE(process->GetExitCode(code));
    EXPECT_EQ(code, 3u);
    // Asked again, the kept status answers.
    EXPECT_TRUE(process->HasExited());
    EXPECT_EQ(process->WaitForExit(0), InterpreterWait::Exited);
    code = 0;
    EXPECT_TRUE(process->GetExitCode(code));
    EXPECT_EQ(code, 3u);
    // An ended child is not ended again.
    EXPECT_TRUE(process->Terminate(9));
    // Still 3, not the 9 just given to Terminate: the first exit status stays.
    EXPECT_TRUE(process->GetExitCode(code));
    EXPECT_EQ(code, 3u);
}

TEST_F(CommandInterpreter, ARunningChildTimesOutUntouchedAndTerminateEndsItsWholeGroup)
{
    // The shell starts a sleep in the background, writes that process's id and then waits. Ending
    // only the shell would leave the sleep running, which is how the test tells a group from a
    // single process.
    const auto process = Run("sleep 600 & echo $! > " + File("background") + "; wait");
    EXPECT_EQ(process->WaitForExit(0), InterpreterWait::TimedOut);
    EXPECT_EQ(process->WaitForExit(100), InterpreterWait::TimedOut);
    EXPECT_FALSE(process->HasExited());
    uint32_t code = 42;
    EXPECT_FALSE(process->GetExitCode(code));
    EXPECT_EQ(code, 42u) << "left as it was";
    // The shell creates the file before echo fills it, so its mere existence is not enough: an id
    // has at least one digit and a newline, hence more than one byte.
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(File("background")).size() > 1; }));
    const pid_t background = std::stoi(ReadBytes(File("background")));

    EXPECT_TRUE(process->Terminate(7));
    EXPECT_EQ(process->WaitForExit(5000), InterpreterWait::Exited);
    EXPECT_TRUE(process->GetExitCode(code));
    EXPECT_EQ(code, 7u);
    // The sleep is the shell's child, not this program's, so it may be reaped a little later than
    // the shell; hence the polling.
    EXPECT_TRUE(WaitFor([&] { return Gone(background); })) << "what the line started ends with it";
}

TEST_F(CommandInterpreter, AnEventEndsTheWaitUnlessTheChildEndsFirst)
{
    const int event = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(event, 0);
    const auto running = Run("sleep 600");
    // The delay lets the wait below begin first, so the event has to wake it rather than be found
    // ready.
    std::thread signaller([event] {
        std::this_thread::sleep_for(100ms);
        const uint64_t one = 1;
        // An eventfd takes its count as an 8-byte integer; a shorter write would fail.
        EXPECT_EQ(::write(event, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    EXPECT_EQ(running->WaitForExitOrEvent(10000, event), InterpreterWait::EventSignalled);
    signaller.join();
    EXPECT_TRUE(running->Terminate(1));

    const int quiet = ::eventfd(0, EFD_CLOEXEC);
    const auto quick = Run("exit 0");
    EXPECT_EQ(quick->WaitForExitOrEvent(5000, quiet), InterpreterWait::Exited);
    // The child has ended and the event has been written to, so the result shows which of the two
    // is preferred.
    EXPECT_EQ(quick->WaitForExitOrEvent(0, event), InterpreterWait::Exited) << "the child comes first";
    const auto slow = Run("sleep 600");
    EXPECT_EQ(slow->WaitForExitOrEvent(50, quiet), InterpreterWait::TimedOut);
    EXPECT_TRUE(slow->Terminate(1));
    EXPECT_EQ(slow->WaitForExit(5000), InterpreterWait::Exited);

    // A wait on a descriptor that is no longer open fails with its reason
    // (a high number, which no descriptor opened since can have taken).
    uint32_t error = 0;
    // Takes the lowest free number from 900 up. The copy must be made while quiet is still open.
    const int closed = ::fcntl(quiet, F_DUPFD_CLOEXEC, 900);
    ::close(closed);
    ::close(quiet);
    const auto other = Run("sleep 600");
    // The child sleeps on and the limit is a full second, so the failure can come only from the
    // descriptor.
    EXPECT_EQ(other->WaitForExitOrEvent(1000, closed, &error), InterpreterWait::Failed);
    EXPECT_EQ(error, static_cast<uint32_t>(EBADF));
    // A failed wait leaves the child running and still under control.
    EXPECT_TRUE(other->Terminate(1));
    EXPECT_EQ(other->WaitForExit(5000), InterpreterWait::Exited);
    ::close(event);
}

TEST_F(CommandInterpreter, AChildLetGoWhileRunningGoesOnAndIsReapedWhenItEnds)
{
    pid_t pid = 0;
    {
        // The 0.3 seconds leave time to drop the pointer and see the child alive. The file is
        // written only after that, so it proves that the child went on.
        const auto process = Run("sleep 0.3; echo done > " + File("done"));
        pid = dynamic_cast<CommandInterpreterProcess&>(*process).ProcessId();
    }
    EXPECT_FALSE(Gone(pid)) << "still running";
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(File("done")) == "done\n"; }));
    // Nothing in this test waits for the child, so its entry can vanish only if it is reaped
    // without the pointer.
    EXPECT_TRUE(WaitFor([&] { return Gone(pid); })) << "reaped, not left as a zombie";
}

// A program that ends while its child runs ends the child and what the child
// started in its group, however the program ends: killed outright, or ended
// while it still holds the child, or after letting it go. What would have
// written afterwards writes nothing.
TEST_F(CommandInterpreter, AChildEndsWithTheProgramThatStartedItHoweverItEnds)
{
    struct Case {
        const char* name;
        int signal;  // that ends the program, or 0: it returns
        bool letGo;  // the program lets go of the child before it ends
    };
    const Case cases[] = {
        {"killed", SIGKILL, false}, {"ended by a signal", SIGTERM, false}, {"returning after letting go", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left from the case before would satisfy the waits below at once and supply the ids
        // of processes long gone.
        for (const char* name : {"shell", "started", "written"})
            fs::remove(File(name));
        // The subshell writes its file after one second, so that file appears only if the subshell
        // outlives the program.
        const std::string line = "echo $$ > " + File("shell") + "; (sleep 1; echo written > " + File("written") +
                                 ") & echo $! > " + File("started") + "; wait";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t program = ::fork();
        // The forked copy plays the program. It leaves through _exit, so it never runs the rest of
        // the test or TearDown, which would remove the folder the parent still uses.
        if (program == 0) {
            ::close(ready[0]);
            {
                const auto process = Run(line);
                ::write(ready[1], "x", 1);
                // Without this wait the program could return before the shell had started
                // anything, and the case would prove nothing.
                if (c.signal == 0) {
                    while (!fs::exists(File("started")))
                        std::this_thread::sleep_for(10ms);
                }
                // Holds the process object in scope until the signal comes. When letGo is set, the
                // block ends instead and drops it before the exit.
                if (!c.letGo)
                    ::pause();
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char x = 0;
        // One byte means that Run has returned in the program. The parent has closed its own write
        // end, so a program that ended early would give 0 here.
        ASSERT_EQ(::read(ready[0], &x, 1), 1);
        ::close(ready[0]);
        ASSERT_TRUE(WaitFor([&] { return ReadBytes(File("started")).size() > 1; }));
        const pid_t shell = std::stoi(ReadBytes(File("shell")));
        const pid_t started = std::stoi(ReadBytes(File("started")));
        if (c.signal != 0)
            ::kill(program, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        EXPECT_TRUE(WaitFor([&] { return Gone(shell) && Gone(started); }, 5000ms)) << "its children end with it";
        // Longer than the subshell's one second, so a survivor would have written its file by the
        // check below.
        std::this_thread::sleep_for(1500ms);
        EXPECT_FALSE(fs::exists(File("written"))) << "what a child started wrote after the program had ended";
    }
}

TEST_F(CommandInterpreter, TheInterpreterIsComSpecWhenSetAndTheExtraVariablesReachOnlyTheChild)
{
    const fs::path script = m_folder / "interpreter";
    {
        // The inner block closes the stream before the script runs: the text must be flushed, and
        // Linux refuses to execute a file that is open for writing.
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << File("arguments") << "\"\nprintf '%s' \"$KEL_META_PWD\" > \""
            << File("password") << "\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("ComSpec", script.c_str(), 1);
    const auto process = Run(" echo \"quoted\" it ", {{"KEL_META_PWD", "s3cret"}});
    EXPECT_EQ(process->WaitForExit(5000), InterpreterWait::Exited);
    // The interpreter gets two arguments, "-c" and the whole trimmed line, with the quotes inside
    // it untouched.
    EXPECT_EQ(ReadBytes(File("arguments")), "-c\necho \"quoted\" it\n");
    EXPECT_EQ(ReadBytes(File("password")), "s3cret");
    EXPECT_EQ(std::getenv("KEL_META_PWD"), nullptr);

    ::setenv("ComSpec", "", 1);
    // Exits with 5 only if the variable reached the child; otherwise the failed test would make
    // the exit code 1.
    const auto shell = Run("test -n \"$KEL_META_PWD\" && exit 5", {{"KEL_META_PWD", "x"}});
    EXPECT_EQ(shell->WaitForExit(5000), InterpreterWait::Exited);
    uint32_t code = 0;
    EXPECT_TRUE(shell->GetExitCode(code));
    EXPECT_EQ(code, 5u) << "an empty ComSpec is /bin/sh";

    ::setenv("ComSpec", "/nonexistent/shell", 1);
    try {
        Run("exit 0");
        ADD_FAILURE() << "no failure";
    } catch (const CommandInterpreterProcessException& e) {
        EXPECT_EQ(e.Message(), L"Unable to create the new process");
        EXPECT_EQ(e.CommandLine(), L"\"/nonexistent/shell\" -c \"exit 0\"");
        // The failed start is thrown by Run itself with the system's error number, not reported
        // later as an exit code.
        EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ENOENT));
    }
}

// Without the interpreter: the words reach the program as they stand, "$"
// and "#" included, the quotes group without being part of a word, and the
// same waits and exit codes apply.
TEST_F(CommandInterpreter, AProgramStartedWithoutTheInterpreterGetsItsWordsUnchanged)
{
    // The blanks in the name make the start depend on the quotes grouping it into one word.
    const fs::path program = m_folder / "program with blank";
    {
        std::ofstream out(program);
        out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << File("arguments") << "\"\nprintf '%s' \"$KEL_META_PWD\" > \""
            << File("password") << "\"\nexit 7\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    ::setenv("ComSpec", "/nonexistent/shell", 1);
    // ComSpec names a program that does not exist, so this start would fail if it went through the
    // interpreter.
    const auto process = CreateProgramProcess(
        Utf8ToUtf16("  \"" + program.string() + "\" --name=\"a b\" $HOME #1 `x` ;  "), {{"KEL_META_PWD", "s3cret"}});
    EXPECT_EQ(process->WaitForExit(5000), InterpreterWait::Exited);
    uint32_t code = 0;
    EXPECT_TRUE(process->GetExitCode(code));
    EXPECT_EQ(code, 7u);
    // One line per argument: --name="a b" arrives as the single word --name=a b, $HOME is not
    // expanded, #1 starts no comment, and ";" is a word of its own.
    EXPECT_EQ(ReadBytes(File("arguments")), "--name=a b\n$HOME\n#1\n`x`\n;\n");
    EXPECT_EQ(ReadBytes(File("password")), "s3cret");
    EXPECT_EQ(std::getenv("KEL_META_PWD"), nullptr);

    for (const wchar_t* line : {L"", L"  "}) {
        try {
            CreateProgramProcess(line);
            ADD_FAILURE() << "no failure";
        } catch (const CommandInterpreterProcessException& e) {
            EXPECT_EQ(e.Message(), L"Invalid command line");
            EXPECT_EQ(e.ErrorCode(), 4306u);
        }
    }
    try {
        CreateProgramProcess(L"/nonexistent/program --x");
        ADD_FAILURE() << "no failure";
    } catch (const CommandInterpreterProcessException& e) {
        EXPECT_EQ(e.Message(), L"Unable to create the new process");
        // The line is reported as given, without the interpreter and "-c" that a failed Run shows.
        EXPECT_EQ(e.CommandLine(), L"/nonexistent/program --x");
        EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ENOENT));
    }
}

}  // namespace
}  // namespace Orvalin
