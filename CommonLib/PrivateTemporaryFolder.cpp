#include "CommonLib/PrivateTemporaryFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Orvalin {

namespace fs = std::filesystem;

namespace {

fs::path SystemTemporaryFolder()
{
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error || folder.empty())
        throw std::runtime_error("Unable to get the system temporary directory");
    return folder;
}

[[noreturn]] void ThrowNotPrivate(const fs::path& folder)
{
    throw std::runtime_error("The temporary folder \"" + folder.string() + "\" is not private to this user");
}

}  // namespace

fs::path PrivateTemporaryFolder()
{
    const fs::path folder = SystemTemporaryFolder() / ("kel-" + std::to_string(::geteuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw fs::filesystem_error("mkdir", folder, std::error_code(errno, std::generic_category()));
    // lstat, so that a link planted under the name is refused, not followed.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        throw fs::filesystem_error("lstat", folder, std::error_code(errno, std::generic_category()));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        ThrowNotPrivate(folder);
    return folder;
}

TemporaryRunFolder::TemporaryRunFolder(TemporaryRunFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_keep(other.m_keep)
{
    other.m_path.clear();
}

TemporaryRunFolder& TemporaryRunFolder::operator=(TemporaryRunFolder&& other) noexcept
{
    if (this != &other) {
        Remove();
        m_path = std::move(other.m_path);
        m_keep = other.m_keep;
        other.m_path.clear();
    }
    return *this;
}

void TemporaryRunFolder::Remove() noexcept
{
    if (m_path.empty() || m_keep)
        return;
    // Nothing to report to at this point: what cannot be removed stays in
    // the user's private folder.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
    m_path.clear();
}

}  // namespace Orvalin
