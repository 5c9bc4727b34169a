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
    const auto counted = [](long long count, const wchar_t* one, const wchar_t* many) {
        return std::to_wstring(count) + (count == 1 ? one : many);
    };
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const long long minutes = seconds / 60;
    if (minutes == 0)
        return counted(seconds, L" second", L" seconds");
    std::wstring text = counted(minutes, L" minute", L" minutes");
    if (seconds % 60 != 0)
        text += L" " + counted(seconds % 60, L" second", L" seconds");
    return text;
}

}  // namespace Orvalin
