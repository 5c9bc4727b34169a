#pragma once
// White space trimmed off the texts the legacy reads take from fixed-width
// columns, and the comma-separated name lists they build.
#include <cwctype>

#include "CommonLib/CString.h"

namespace Orvalin {

inline CString TrimRightText(CString text)
{
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    return text;
}

inline CString TrimText(const CString& text)
{
    std::size_t first = 0;
    while (first < text.size() && std::iswspace(text[first]))
        ++first;
    return TrimRightText(text.substr(first));
}

// Appends a name to a list, after a "," when the list is not empty.
inline void AppendListName(CString& list, const CString& name)
{
    if (!list.empty())
        list += L',';
    list += name;
}

}  // namespace Orvalin
