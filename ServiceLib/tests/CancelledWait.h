#pragma once
// A service-layer call whose wait for a service's state is ended as the
// program's cancel ends it: the call runs on a thread of its own, and once
// it waits, its wait is cancelled the way the program's main loop does.
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <string>

#include "CommonLib/ListedWaits.h"
#include "ServiceLib/Scm.h"
#include "tests/support/Patience.h"

namespace KelServiceTest {

struct CancelledCall {
    // What the call failed with ("no error" when it did not).
    std::string error;
    // From the cancel to the call's end.
    std::chrono::steady_clock::duration afterCancel{};
};

inline CancelledCall CancelTheWaitOf(const std::function<void()>& call)
{
    std::future<std::string> failure = std::async(std::launch::async, [&call] {
        try {
            call();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    });
    bool cancelledOne = false;
    const bool waited = KelTest::WaitUntil([&] {
        return cancelledOne ||
               (cancelledOne = Orvalin::CancelListedWaits({}, Orvalin::Scm::ServiceStateWaitKind) == 1) ||
               failure.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    const auto cancelled = std::chrono::steady_clock::now();
    CancelledCall result;
    result.error = failure.get();
    result.afterCancel = std::chrono::steady_clock::now() - cancelled;
    EXPECT_TRUE(waited && cancelledOne) << "the call did not wait for a state: " << result.error;
    EXPECT_EQ(Orvalin::CancelListedWaits({}, Orvalin::Scm::ServiceStateWaitKind), 0u) << "no wait is left listed";
    return result;
}

}  // namespace KelServiceTest
