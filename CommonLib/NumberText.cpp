#include "CommonLib/NumberText.h"

#include <climits>
#include <cwctype>
#include <stdexcept>

namespace Orvalin {

std::int32_t ParseLeadingInt32(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    const std::size_t digits = i;
    long long value = 0;
    bool tooLarge = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > static_cast<long long>(INT32_MAX) + 1)
            tooLarge = true, value = static_cast<long long>(INT32_MAX) + 2;
    }
    if (i == digits)
        throw std::invalid_argument("invalid stol argument");
    if (negative)
        value = -value;
    if (tooLarge || value > INT32_MAX || value < INT32_MIN)
        throw std::out_of_range("stol argument out of range");
    return static_cast<std::int32_t>(value);
}

}  // namespace Orvalin
