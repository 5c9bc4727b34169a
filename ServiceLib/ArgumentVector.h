#pragma once
// The argument and environment vectors that the spawn and exec calls take,
// and the folders they look for a bare program name in.
#include <cstdlib>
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

// The folders a bare program name is looked for in, in turn, as execvp does:
// those of PATH (an empty entry is the working folder), or /bin and /usr/bin
// when PATH is not set.
inline std::vector<std::string> ProgramSearchFolders()
{
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/bin:/usr/bin";
    std::vector<std::string> found;
    for (std::size_t begin = 0; begin <= folders.size();) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos)
            end = folders.size();
        found.push_back(end > begin ? folders.substr(begin, end - begin) : std::string("."));
        begin = end + 1;
    }
    return found;
}

}  // namespace Orvalin
