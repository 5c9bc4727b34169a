#pragma once
// A constant table of an enumeration's values and texts, and its two
// conversions as the option and naming enumerations use them: to text fails
// for a value outside the table, from text takes the first entry, in table
// order, whose text equals the whole text with the ASCII letters in any case
// (no trimming). Both fail with std::runtime_error carrying `failure`.
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "CommonLib/CaseCompare.h"

namespace Orvalin {

template <typename E>
struct EnumText {
    E value;
    std::wstring_view text;
};

template <typename E>
std::wstring EnumTableToText(std::span<const EnumText<E>> table, E value, const char* failure)
{
    for (const auto& entry : table)
        if (entry.value == value)
            return std::wstring(entry.text);
    throw std::runtime_error(failure);
}

template <typename E>
E EnumTableFromText(std::span<const EnumText<E>> table, std::wstring_view text, const char* failure)
{
    for (const auto& entry : table)
        if (EqualsIgnoreAsciiCase(entry.text, text))
            return entry.value;
    throw std::runtime_error(failure);
}

}  // namespace Orvalin
