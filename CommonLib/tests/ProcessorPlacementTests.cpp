// Where new threads and programs start: the starting thread keeps to its
// processor while it starts them, and everyone gets the processors back.
#include "CommonLib/ProcessorPlacement.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

// Both tests compare a thread's processor mask before, during and after the life of a
// StartOnThisProcessor. The first expects the mask to shrink to one processor, passes the mask
// from Allowed() to a new thread and a new program, and expects all three to end with the starting
// mask. The second narrows a thread to one processor beforehand and expects no change and an
// Allowed() that is not valid.
extern char** environ;

namespace Orvalin {
namespace {

// Zero means the calling thread; a process id means that program's main thread.
cpu_set_t Processors(pid_t thread = 0)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(thread, sizeof set, &set), 0);
    return set;
}

TEST(ProcessorPlacement, ThreadsAndProgramsStartHereAndThenRunAnywhere)
{
    const cpu_set_t before = Processors();
    if (CPU_COUNT(&before) < 2) {
        GTEST_SKIP() << "one processor: nothing to place";
    }
    cpu_set_t started;
    pid_t program = 0;
    {
        const StartOnThisProcessor placement;
        const cpu_set_t during = Processors();
        EXPECT_EQ(CPU_COUNT(&during), 1);
        cpu_set_t both;
        CPU_AND(&both, &during, &before);
        EXPECT_EQ(CPU_COUNT(&both), 1) << "the processor is one the thread may use";
        ASSERT_TRUE(placement.Allowed().Valid());

        // A new thread inherits its creator's mask, here one processor, so it has to widen its
        // own. The join makes `started` ready to read.
        std::thread thread([&started, allowed = placement.Allowed()] {
            allowed.ApplyToThisThread();
            started = Processors();
        });
        thread.join();

        char sleep[] = "sleep";
        char seconds[] = "30";
        char* argv[] = {sleep, seconds, nullptr};
        ASSERT_EQ(::posix_spawnp(&program, "sleep", nullptr, nullptr, argv, environ), 0);
        // The mask survives exec, and the long sleep keeps the program alive for this look and the
        // one after the block.
        const cpu_set_t child = Processors(program);
        EXPECT_TRUE(CPU_EQUAL(&child, &during)) << "a program starts where its starter runs";
        placement.Allowed().ApplyToThread(program);
    }
    const cpu_set_t after = Processors();
    EXPECT_TRUE(CPU_EQUAL(&after, &before));
    EXPECT_TRUE(CPU_EQUAL(&started, &before));
    const cpu_set_t child = Processors(program);
    EXPECT_TRUE(CPU_EQUAL(&child, &before));
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
}

// A thread that may run on one processor only is left as it is.
TEST(ProcessorPlacement, AThreadOnOneProcessorIsLeftAlone)
{
    const cpu_set_t before = Processors();
    // A thread of its own takes the narrowing, so the test runner's thread keeps its full mask.
    std::thread([&before] {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        {
            const StartOnThisProcessor placement;
            EXPECT_FALSE(placement.Allowed().Valid());
            const cpu_set_t during = Processors();
            EXPECT_TRUE(CPU_EQUAL(&during, &one));
        }
        const cpu_set_t after = Processors();
        EXPECT_TRUE(CPU_EQUAL(&after, &one));
    }).join();
}

}  // namespace
}  // namespace Orvalin
