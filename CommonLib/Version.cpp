#include "Version.h"

#include <climits>
#include <regex>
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

Version ParseFourPartVersion(std::wstring_view text)
{
    static const std::wregex pattern(L"([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)", std::regex::ECMAScript);
    std::match_results<std::wstring_view::const_iterator> match;
    if (!std::regex_search(text.begin(), text.end(), match, pattern))
        throw std::runtime_error("Invalid 4 part version number");
    return Version(ToPart(match[1].str()), ToPart(match[2].str()), ToPart(match[3].str()), ToPart(match[4].str()));
}

const Version& ValidateStateFormatVersion()
{
    static const Version version = ParseFourPartVersion(L"1.0.0.0");
    return version;
}

}  // namespace Orvalin
