#include "CommonLib/ChildProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

extern char** environ;

namespace Orvalin {
namespace {

bool IsProgramFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The absolute folders of a PATH value, in turn.
std::vector<std::string> AbsoluteFolders(std::string_view folders)
{
    std::vector<std::string> found;
    for (std::size_t begin = 0; begin <= folders.size();) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string_view::npos)
            end = folders.size();
        if (end > begin && folders[begin] == '/')
            found.emplace_back(folders.substr(begin, end - begin));
        begin = end + 1;
    }
    return found;
}

}  // namespace

std::vector<std::string> ChildProgramFolders()
{
    std::vector<std::string> found;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        found.push_back(self.parent_path().string());
    const char* path = std::getenv("PATH");
    for (std::string& folder : AbsoluteFolders(path != nullptr ? path : "/bin:/usr/bin"))
        found.push_back(std::move(folder));
    return found;
}

std::string FindChildProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const std::vector<std::string> folders = ChildProgramFolders();
    std::string looked;
    for (const std::string& folder : folders) {
        const std::string candidate = (std::filesystem::path(folder) / name).string();
        if (!name.empty() && IsProgramFile(candidate))
            return candidate;
        looked += (looked.empty() ? "" : ", ") + folder;
    }
    throw std::runtime_error("The program \"" + name +
                             "\" was not found beside this program nor in an absolute folder of PATH (looked in: " +
                             looked + "); nothing was run.");
}

std::optional<std::string> PassedToChild(std::string_view variable, bool withRepositoryLogin)
{
    const std::string_view name = variable.substr(0, variable.find('='));
    if (name.starts_with(OptionVariablePrefix) || (!withRepositoryLogin && name.starts_with("KEL_META_")))
        return std::nullopt;
    if (name != "PATH" || name.size() == variable.size())
        return std::string(variable);
    std::string path = "PATH=";
    for (const std::string& folder : AbsoluteFolders(variable.substr(name.size() + 1)))
        path += (path.size() > 5 ? ":" : "") + folder;
    return path;
}

std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& extra,
                                          bool withRepositoryLogin)
{
    std::vector<std::string> block;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        bool replaced = false;
        for (const auto& [name, value] : extra)
            replaced = replaced || (text.starts_with(name) && text.size() > name.size() && text[name.size()] == '=');
        if (replaced)
            continue;
        if (std::optional<std::string> passed = PassedToChild(text, withRepositoryLogin))
            block.push_back(std::move(*passed));
    }
    for (const auto& [name, value] : extra)
        block.push_back(name + "=" + value);
    return block;
}

}  // namespace Orvalin
