#include "CommonLib/Version.h"

#include <climits>
#include <stdexcept>

namespace Orvalin {
namespace {

// Saturates like the C library's wide decimal conversion into 32 bits.
uint64_t ToPart(const std::wstring& digits)
{
    uint64_t value = 0;
    for (wchar_t c : digits) {
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return value;
}

}  // namespace

std::wstring Version::ToString() const
{
    return std::to_wstring(major) + L"." + std::to_wstring(minor) + L"." + std::to_wstring(build) + L"." +
           std::to_wstring(revision);
}

// Finds the first place that matches ([0-9]+)\.([0-9]+)\.([0-9]+)\.([0-9]+).
// Digits and dots never overlap, so each group is the whole digit run where
// it starts; a scan over the start positions finds the leftmost match with
// the same groups a regular-expression search would give.
Version ParseFourPartVersion(std::wstring_view text)
{
    auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    for (std::size_t start = 0; start < text.size(); ++start) {
        std::wstring groups[4];
        std::size_t pos = start;
        int group = 0;
        for (; group < 4; ++group) {
            if (group > 0) {
                if (pos >= text.size() || text[pos] != L'.')
                    break;
                ++pos;
            }
            const std::size_t first = pos;
            while (pos < text.size() && isDigit(text[pos]))
                ++pos;
            if (pos == first)
                break;
            groups[group] = std::wstring(text.substr(first, pos - first));
        }
        if (group == 4)
            return Version(ToPart(groups[0]), ToPart(groups[1]), ToPart(groups[2]), ToPart(groups[3]));
    }
    throw std::runtime_error("Invalid 4 part version number");
}

const Version& ValidateStateFormatVersion()
{
    static const Version version = ParseFourPartVersion(L"1.0.0.0");
    return version;
}

}  // namespace Orvalin
