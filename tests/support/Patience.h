#pragma once
// How long a test waits for something that must happen (output appearing, a
// process or a thread ending, a file showing up) before it calls it a
// failure. Tests wait for the event itself and end as soon as it happens;
// the limit only stops a test that would otherwise hang. It is generous
// because a busy machine (a parallel build, several test runs at once, two
// cores for the whole suite) makes everything many times slower, and such a
// run must still pass. A test that checks that something does NOT happen for
// a while gives its own, short, time.
#include <chrono>
#include <functional>
#include <thread>

namespace KelTest {

inline constexpr int PatienceMs = 10 * 60 * 1000;
inline constexpr std::chrono::seconds Patience{PatienceMs / 1000};

// Looks at the condition every 20 ms until it holds or Patience has passed;
// whether it held at the last look. That look's answer, not a second one: a
// moment seen (a session waiting, a line shown) may be gone by a second look,
// and the caller goes on from the moment seen. A caller whose failure path
// waits for a program ends first what the test itself holds, or the program,
// since the program may be waiting for it.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace KelTest
