#pragma once
// Numbers read from texts the way the product's files have always been read.
#include <cstdint>
#include <string_view>

namespace Orvalin {

// The number a text holds, read as the C library's atoi reads it (leading
// blanks, a sign, digits up to the first other character; none gives 0),
// saturated to 32 bits.
std::int32_t LeadingDecimal(std::wstring_view text);
std::int32_t LeadingDecimal(std::u16string_view text);

// A signed 32-bit decimal as a standard string-to-integer conversion reads it:
// leading blanks and a sign, then digits up to the first character that is
// no digit. std::invalid_argument "invalid stol argument" without digits,
// std::out_of_range "stol argument out of range" beyond 32 bits.
std::int32_t ParseLeadingInt32(std::wstring_view text);

}  // namespace Orvalin
