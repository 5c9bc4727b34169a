#pragma once
// The argument and environment vectors that the spawn and exec calls take.
#include <string>
#include <vector>

namespace Orvalin {

// Pointers to the texts, ended by a null pointer; valid while the texts live
// unchanged.
inline std::vector<char*> ArgumentPointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const auto& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace Orvalin
