/*
 * Holds the patterns and the number reader for the text around statement tokens; each pattern is
 * built on first use and then shared.
 */
#include "Deployment/StatementTokens.h"

#include <cwctype>

namespace Orvalin::Deployment {

const Regex& SchedulerNameTokenPattern()
{
    static const Regex pattern(L"_VQ&SCHEDULERNAME_#(.+?)#");
    return pattern;
}

const Regex& ConnectionLinePattern()
{
    static const Regex pattern(L"^([0-9]+);([A-Z])(.*)$");
    return pattern;
}

int LeadingTokenNumber(std::wstring_view text)
{
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
        negative = text[at++] == L'-';
    long long value = 0;
    // Stopping once the value passes 2147483647 keeps the sum far inside 64 bits. The limit is
    // tested before the sign, so "-2147483648" gives 0.
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9' && value <= 2147483647LL; ++at)
        value = value * 10 + (text[at] - L'0');
    if (value > 2147483647LL)
        return 0;
    return static_cast<int>(negative ? -value : value);
}

}  // namespace Orvalin::Deployment
