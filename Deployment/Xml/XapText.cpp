/*
 * Fills patterns in one left-to-right pass and cuts white space from the ends of texts. Inserted
 * arguments are not scanned again, so a "%s" within an argument stays as it is. Both trims use one
 * white space set; one builds a new text, the other edits the caller's.
 */
#include "Deployment/Xml/XapText.h"

namespace Orvalin::Deployment {

CString FormatText(std::wstring_view pattern, std::initializer_list<std::wstring_view> arguments)
{
    CString text;
    std::size_t reserve = pattern.size();
    // Pattern plus arguments is an upper bound for the result, so the appends below need no
    // further allocation.
    for (std::wstring_view argument : arguments)
        reserve += argument.size();
    text.reserve(reserve);
    auto next = arguments.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A "%" at the very end is copied, which keeps pattern[i + 1] below in range.
        if (pattern[i] != L'%' || i + 1 == pattern.size()) {
            text += pattern[i];
            continue;
        }
        std::size_t length = 0;
        if (pattern[i + 1] == L's' || pattern[i + 1] == L'd' || pattern[i + 1] == L'c')
            length = 1;
        else if (pattern.compare(i + 1, 2, L"ld") == 0)
            length = 2;
        if (length == 0) {
            // "%%" is one "%"; any other "%" is a character like the others.
            text += L'%';
            if (pattern[i + 1] == L'%')
                ++i;
            continue;
        }
        if (next != arguments.end())
            text.append(*next++);
        // The loop's own ++i passes the "%": for "%ld" at 4, i becomes 6, then 7.
        i += length;
    }
    return text;
}

}  // namespace Orvalin::Deployment

namespace Orvalin::Deployment {

namespace {
constexpr std::wstring_view WhiteSpace = L" \t\n\v\f\r";
}  // namespace

CString TrimWhiteSpace(std::wstring_view text)
{
    const std::size_t first = text.find_first_not_of(WhiteSpace);
    if (first == std::wstring_view::npos)
        return {};
    return CString(text.substr(first, text.find_last_not_of(WhiteSpace) - first + 1));
}

void TrimWhiteSpaceInPlace(CString& text)
{
    const std::size_t first = text.find_first_not_of(WhiteSpace);
    if (first == CString::npos) {
        text.clear();
        return;
    }
    // Cutting the end first leaves the index in first valid.
    text.erase(text.find_last_not_of(WhiteSpace) + 1);
    text.erase(0, first);
}

}  // namespace Orvalin::Deployment
