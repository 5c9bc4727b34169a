/*
 * Copies text unchanged but for doubled quotes or added separators.
 */
#include "CommonLib/SqlText.h"

namespace Orvalin {

std::wstring EscapeSqlQuotes(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size() * 2);
    for (wchar_t c : text) {
        if (c == L'\'')
            out += L'\'';
        out += c;
    }
    return out;
}

std::wstring QuoteSqlString(std::wstring_view text)
{
    std::wstring out;
    // Room for the worst case, quotes only: two of them give 2 * 2 + 2 = 6 characters.
    out.reserve(text.size() * 2 + 2);
    out += L'\'';
    for (wchar_t c : text) {
        if (c == L'\'')
            out += L'\'';
        out += c;
    }
    out += L'\'';
    return out;
}

std::wstring JoinWithCommaSpace(const std::vector<std::wstring>& items)
{
    if (items.empty())
        return {};
    // Three one-letter items need 2 * 2 + 3 = 7. The return above keeps size() - 1 from wrapping
    // round.
    std::size_t size = 2 * (items.size() - 1);
    for (const auto& item : items)
        size += item.size();
    std::wstring out;
    out.reserve(size);
    out += items.front();
    for (std::size_t i = 1; i < items.size(); ++i)
        out.append(L", ").append(items[i]);
    return out;
}

}  // namespace Orvalin
