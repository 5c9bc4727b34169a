#include "tests/support/RememberedProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/Patience.h"

namespace {

// A child that sleeps until killed, leading a process group of its own
// unless told otherwise.
pid_t StartSleeper(bool ownGroup)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (ownGroup)
            ::setpgid(0, 0);
        ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid > 0 && ownGroup)
        ::setpgid(pid, pid);
    return pid;
}

// Whether the child ended by SIGKILL within the time given, reaping it then.
bool KilledWithin(pid_t pid, std::chrono::milliseconds time)
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A remembered number is signalled only while it names the process it was
// taken from: a number another process has now (seen by its start time), a
// group its process no longer leads, and a process that has ended are
// skipped, and the process the number names lives on.
TEST(RememberedProcess, SignalsOnlyTheProcessItWasTakenFrom)
{
    struct Case {
        const char* what;
        bool ownGroup;
        bool group;
        // What the remembered start time is, from the process's own.
        uint64_t (*startTime)(uint64_t own);
        bool sent;
    };
    const Case cases[] = {
        {"the process itself", true, false, [](uint64_t own) { return own; }, true},
        {"the group it leads", true, true, [](uint64_t own) { return own; }, true},
        {"another process with the number", true, false, [](uint64_t own) { return own + 1; }, false},
        {"another process's group with the number", true, true, [](uint64_t own) { return own - 1; }, false},
        {"a group it does not lead", false, true, [](uint64_t own) { return own; }, false},
        {"a number never seen running", true, true, [](uint64_t) { return uint64_t{0}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t pid = StartSleeper(c.ownGroup);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(KelTest::WaitUntil([&] { return KelTest::SeeProcess(pid).startTime != 0; }));
        const uint64_t own = KelTest::SeeProcess(pid).startTime;
        EXPECT_EQ(KelTest::SignalRemembered({pid, c.startTime(own)}, SIGKILL, c.group), c.sent);
        if (c.sent) {
            EXPECT_TRUE(KilledWithin(pid, KelTest::Patience));
        } else {
            EXPECT_FALSE(KilledWithin(pid, std::chrono::milliseconds(200))) << "the other process was signalled";
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

}  // namespace
