#pragma once
// Range-checked integer narrowing for values that cross the shared-memory
// channel: a value that does not fit the wire field is an error, never a
// silent wrap.
#include <concepts>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace Orvalin {

template <std::integral To, std::integral From>
To CheckedNarrow(From value)
{
    if (std::cmp_less(value, std::numeric_limits<To>::min())) {
        throw std::runtime_error(std::to_string(value) + " is out of range: < " +
                                 std::to_string(std::numeric_limits<To>::min()));
    }
    if (std::cmp_greater(value, std::numeric_limits<To>::max())) {
        throw std::runtime_error(std::to_string(value) + " is out of range: > " +
                                 std::to_string(std::numeric_limits<To>::max()));
    }
    return static_cast<To>(value);
}

}  // namespace Orvalin
