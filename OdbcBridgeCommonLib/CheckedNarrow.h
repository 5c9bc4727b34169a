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
[[noreturn, gnu::noinline, gnu::cold]] void ThrowNarrowingError(From value)
{
    if (std::cmp_less(value, std::numeric_limits<To>::min())) {
        throw std::runtime_error(std::to_string(value) + " is out of range: < " +
                                 std::to_string(std::numeric_limits<To>::min()));
    }
    throw std::runtime_error(std::to_string(value) + " is out of range: > " +
                             std::to_string(std::numeric_limits<To>::max()));
}

// Small enough to be inlined where every field of a row is narrowed.
template <std::integral To, std::integral From>
To CheckedNarrow(From value)
{
    if (!std::in_range<To>(value)) {
        ThrowNarrowingError<To>(value);
    }
    return static_cast<To>(value);
}

}  // namespace Orvalin
