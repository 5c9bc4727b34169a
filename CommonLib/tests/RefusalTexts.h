#pragma once
// The whole texts of a folder or file refused as one another user could
// change (CommonLib/FileAccess.h), remedy included, as the tests of every
// library expect them.
#include <filesystem>
#include <string>

namespace Orvalin::Testing {

// "The folder" or "The file" and the path, quoted.
inline std::string Named(bool folder, const std::filesystem::path& path)
{
    return std::string(folder ? "The folder" : "The file") + " \"" + path.string() + "\"";
}

// Writable by others: a folder without the sticky bit, or a file.
inline std::string OthersCanWriteText(bool folder, const std::filesystem::path& path)
{
    return Named(folder, path) + " can be written by other users" + (folder ? " and has no sticky bit" : "") +
           ": take away the write bits of its group and others (chmod go-w \"" + path.string() + "\")";
}

// Another user's, seen by a program that runs as root.
inline std::string AnotherUsersTextForRoot(bool folder, const std::filesystem::path& path)
{
    return Named(folder, path) + " belongs to another user: give it to root (chown root \"" + path.string() + "\")";
}

// A link in place of a folder.
inline std::string LinkText(const std::filesystem::path& path)
{
    return Named(true, path) + " is a link: put a folder of its own in its place";
}

}  // namespace Orvalin::Testing
