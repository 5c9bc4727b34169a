#pragma once
// How often a part stands in a text, for the tests of output that repeats.
#include <cstddef>
#include <string>

namespace KelTest {

// Non-overlapping occurrences of part in text, counted from the start.
inline std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

}  // namespace KelTest
