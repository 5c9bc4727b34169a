#include "CommonLib/Cancellation.h"

#include <cstdio>

namespace Orvalin {

std::string FormatElapsedTime(int64_t ticks100ns, bool withWords)
{
    const int64_t seconds = ticks100ns / 10'000'000;
    const int64_t milliseconds = (ticks100ns / 10'000) % 1'000;
    char number[48];
    std::snprintf(number, sizeof number, "%lld.%03lld", static_cast<long long>(seconds),
                  static_cast<long long>(milliseconds));
    if (!withWords)
        return number;
    return std::string("Elapsed time is ") + number + " seconds.";
}

std::wstring DurationText(std::chrono::steady_clock::duration duration)
{
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    if (minutes >= 1)
        return std::to_wstring(minutes) + (minutes == 1 ? L" minute" : L" minutes");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    return std::to_wstring(seconds) + (seconds == 1 ? L" second" : L" seconds");
}

}  // namespace Orvalin
