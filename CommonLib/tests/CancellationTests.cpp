#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "CommonLib/Cancellation.h"

namespace Orvalin {
namespace {

// A steady clock the test moves by hand.
struct ManualClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ManualClock>;
    static constexpr bool is_steady = true;
    static inline int64_t nowNs = 0;
    static time_point now() { return time_point(duration(nowNs)); }
    static void At(int64_t ms) { nowNs = ms * 1'000'000; }
};

using TestCheck = BasicCancellationCheck<ManualClock>;

bool Raises(TestCheck& check)
{
    try {
        check.Check();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Operation has been cancelled");
        return true;
    }
    return false;
}

TEST(CancellationCheck, LooksAtTheFlagAtMostEvery200Ms)
{
    std::atomic<bool> cancel{true};
    ManualClock::At(1000);
    TestCheck check(cancel);
    ManualClock::At(1150);
    EXPECT_FALSE(Raises(check));  // 150 ms: not looked at, though set
    ManualClock::At(1199);
    EXPECT_FALSE(Raises(check));
    ManualClock::At(1250);
    EXPECT_TRUE(Raises(check));  // 250 ms: looked at
    EXPECT_TRUE(cancel);         // the check never resets the flag
}

TEST(CancellationCheck, EachLookStartsANewInterval)
{
    std::atomic<bool> cancel{false};
    ManualClock::At(0);
    TestCheck check(cancel);
    ManualClock::At(250);
    EXPECT_FALSE(Raises(check));  // looked: clear
    cancel = true;
    ManualClock::At(400);
    EXPECT_FALSE(Raises(check));  // 150 ms after the last look
    ManualClock::At(449);
    EXPECT_FALSE(Raises(check));
    ManualClock::At(450);
    EXPECT_TRUE(Raises(check));  // exactly 200 ms after it
    ManualClock::At(500);
    EXPECT_FALSE(Raises(check));  // the raise counted as a look
    ManualClock::At(650);
    EXPECT_TRUE(Raises(check));
}

TEST(CancellationCheck, RealClockFastPath)
{
    std::atomic<bool> cancel{true};
    CancellationCheck check(cancel);
    // Right after construction the flag is not looked at.
    EXPECT_NO_THROW(check.Check());
}

TEST(FormatElapsedTime, SecondsWithThreeDecimals)
{
    const std::tuple<int64_t, bool, const char*> rows[] = {
        {10'050'000, true, "Elapsed time is 1.005 seconds."},
        {0, false, "0.000"},
        {612'345'678, false, "61.234"},
        {9'999, false, "0.000"},
        {10'000, false, "0.001"},
        {36'000'000'000'000, true, "Elapsed time is 3600000.000 seconds."},
        {INT64_MAX, false, "922337203685.477"},
    };
    for (const auto& [ticks, words, text] : rows)
        EXPECT_EQ(FormatElapsedTime(ticks, words), text) << ticks;
}

// A wait shown every few seconds tells each showing apart past its first
// minute too.
TEST(DurationText, WholeSecondsAndMinutes)
{
    using std::chrono::milliseconds;
    const std::pair<milliseconds, const wchar_t*> rows[] = {
        {milliseconds(0), L"0 seconds"},
        {milliseconds(1'999), L"1 second"},
        {milliseconds(59'999), L"59 seconds"},
        {milliseconds(60'000), L"1 minute"},
        {milliseconds(61'000), L"1 minute 1 second"},
        {milliseconds(63'500), L"1 minute 3 seconds"},
        {milliseconds(600'000), L"10 minutes"},
        {milliseconds(3'659'000), L"60 minutes 59 seconds"},
    };
    for (const auto& [duration, text] : rows)
        EXPECT_EQ(DurationText(duration), text) << duration.count();
}

}  // namespace
}  // namespace Orvalin
