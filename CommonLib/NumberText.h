#pragma once
// Numbers read from texts the way the product's files have always been read.
#include <cstdint>
#include <string_view>

namespace Orvalin {

// A signed 32-bit decimal as a standard string-to-integer conversion reads it:
// leading blanks and a sign, then digits up to the first character that is
// no digit. std::invalid_argument "invalid stol argument" without digits,
// std::out_of_range "stol argument out of range" beyond 32 bits.
std::int32_t ParseLeadingInt32(std::wstring_view text);

}  // namespace Orvalin
