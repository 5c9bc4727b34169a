#pragma once
// Paths named by the user's wide texts, and the file checks the file steps of
// several commands share.
#include <filesystem>
#include <string>

namespace Orvalin::KelCli {

// A file name given on the command line, in UTF-8 on the file system.
std::filesystem::path PathFromText(const std::wstring& text);

// The status of a path, where an absent item is no failure: the callers name
// it themselves. Any other failure to look throws.
std::filesystem::file_status StatusAllowingAbsent(const std::filesystem::path& path);

}  // namespace Orvalin::KelCli
