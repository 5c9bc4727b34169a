// The seven service states from what systemd says of a unit and from its
// main process, read from a real process paused and resumed with signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ServiceLib/ServiceManager.h"
#include "ServiceLib/SystemdState.h"

namespace Orvalin::Scm {
namespace {

// Each row goes straight into ServiceStateOfUnit, so no systemd is needed. A pending control
// counts only until the process letter shows that it took effect: Pause with 'S' is still
// PAUSE_PENDING, while Pause with 'T' is already PAUSED.
TEST(SystemdState, UnitStatesAndTheMainProcessGiveTheSevenStates)
{
    const struct {
        const char* active;
        const char* sub;
        // '\0' stands for no main process, the value ProcessStateLetter gives for pid 0.
        char process;
        PendingControl pending;
        uint32_t state;
    } cases[] = {
        {"inactive", "dead", '\0', PendingControl::None, SERVICE_STOPPED},
        {"failed", "failed", '\0', PendingControl::None, SERVICE_STOPPED},
        {"activating", "auto-restart", '\0', PendingControl::None, SERVICE_START_PENDING},
        {"activating", "start", 'S', PendingControl::None, SERVICE_START_PENDING},
        {"deactivating", "stop-sigterm", 'S', PendingControl::None, SERVICE_STOP_PENDING},
        {"active", "running", 'S', PendingControl::None, SERVICE_RUNNING},
        {"active", "running", 'R', PendingControl::None, SERVICE_RUNNING},
        {"reloading", "reload", 'S', PendingControl::None, SERVICE_RUNNING},
        {"active", "running", 'T', PendingControl::None, SERVICE_PAUSED},
        {"active", "running", 'S', PendingControl::Pause, SERVICE_PAUSE_PENDING},
        {"active", "running", 'T', PendingControl::Pause, SERVICE_PAUSED},
        {"active", "running", 'T', PendingControl::Continue, SERVICE_CONTINUE_PENDING},
        {"active", "running", 'S', PendingControl::Continue, SERVICE_RUNNING},
        // The program has ended and systemd has not yet reaped it.
        {"active", "running", 'Z', PendingControl::None, SERVICE_STOPPED},
        {"active", "running", 'Z', PendingControl::Pause, SERVICE_STOPPED},
        {"maintenance", "", 'S', PendingControl::None, SERVICE_STOPPED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServiceStateOfUnit(c.active, c.sub, c.process, c.pending), c.state)
            << c.active << "/" << c.sub << " process " << c.process;
    }
}

// The state letter waits for the kernel to apply a signal.
char LetterOnceSettled(pid_t pid, bool stopped)
{
    char letter = '\0';
    // At most 200 tries 10 ms apart, about two seconds. After that the last letter read is
    // returned, and the caller's expectation fails on it instead of the test hanging.
    for (int i = 0; i < 200; ++i) {
        letter = ProcessStateLetter(pid);
        // With stopped false, whatever letter is not 'T' will do, since a live child may be
        // running or sleeping.
        if ((letter == 'T') == stopped)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return letter;
}

TEST(SystemdState, TheMainProcessShowsWhetherItIsPaused)
{
    const pid_t child = ::fork();
    // This must end the test before any kill: a failed fork gives -1, and kill(-1, ...) signals
    // every process the user may signal.
    ASSERT_GE(child, 0);
    // The child only waits for signals. _exit keeps it from running the exit handlers it shares
    // with the test program.
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    EXPECT_NE(LetterOnceSettled(child, false), 'T');
    ::kill(child, SIGSTOP);
    EXPECT_EQ(LetterOnceSettled(child, true), 'T');
    ::kill(child, SIGCONT);
    EXPECT_NE(LetterOnceSettled(child, false), 'T');
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The waitpid before this matters: a killed child that nobody has reaped remains as a zombie
    // and would not yet count as gone.
    EXPECT_EQ(ProcessStateLetter(child), '\0');
    EXPECT_EQ(ProcessStateLetter(0), '\0');
}

}  // namespace
}  // namespace Orvalin::Scm
