#include "CommonLib/PrivateTemporaryFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "CommonLib/FileAccess.h"

namespace Orvalin {

namespace fs = std::filesystem;

namespace {

constexpr const char* FallbackTemporaryFolder = "/tmp";

std::atomic<TemporaryFolderNotice> g_notice{nullptr};

// Tells the notice, once for each folder passed over.
void TellPassedOver(const std::string& text)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    const TemporaryFolderNotice notice = g_notice.load();
    if (notice == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> guard(mutex);
        if (!told.insert(text).second)
            return;
    }
    notice(text);
}

bool SameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_uid == b.st_uid;
}

// What makes the folder the environment names no place for the private
// folder; empty when it is sound, and `sound` then the folder to use. A link
// there is judged by its owner, who could lead it elsewhere, and by the
// folder it leads to, which is then the folder used: what the link leads to
// later is never looked at again.
std::string UnsoundTemporaryFolderReason(const fs::path& folder, fs::path& sound)
{
    sound = folder;
    struct stat link {};
    const bool linked = ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (linked && link.st_uid != ::geteuid() && link.st_uid != 0)
        return "is a link another user owns, who could lead it elsewhere: name the folder it leads to instead";
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat status {};
    std::string reason;
    if (::fstat(fd, &status) == 0)
        reason = UnsafeStatusReason(fd, status, folder, true);
    if (linked && reason.empty()) {
        struct stat again {};
        std::error_code error;
        const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
        if (::lstat(folder.c_str(), &again) != 0 || !SameEntry(link, again) || error || target.empty())
            reason = "is a link that changed while it was looked at: name the folder it leads to instead";
        else
            sound = target;
    } else if (linked) {
        reason = "is a link to a folder that " + reason;
    }
    ::close(fd);
    return reason;
}

fs::path SystemTemporaryFolder()
{
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error || folder.empty())
        throw std::runtime_error("Unable to get the system temporary directory");
    if (folder == FallbackTemporaryFolder)
        return folder;
    // A folder another user controls is no place for the private folder:
    // they could move it away and leave something else in its place.
    fs::path sound;
    if (const std::string reason = UnsoundTemporaryFolderReason(folder, sound); !reason.empty()) {
        TellPassedOver("The temporary folder \"" + folder.string() + "\" the environment names " + reason +
                       "; the private temporary folder is made in \"" + FallbackTemporaryFolder + "\" instead");
        return FallbackTemporaryFolder;
    }
    return sound;
}

// The folder is a folder of this user's that nobody else may enter, never
// a link to one.
bool IsPrivate(const fs::path& folder)
{
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 077) == 0;
}

// Gives a folder this process just made its bits on the folder itself,
// whatever the umask.
void MakeOwnerOnly(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, 0700);
        ::close(fd);
    }
}

// The folder that stands in for "kel-<uid>" when something else holds that
// name: one of the user's own from an earlier run, a folder "kel-<uid>-"
// and six characters that is the user's and closed to others, or else a new
// one made under a name nobody could take first. One for the process, looked
// at again on every use.
class StandInFolder {
public:
    fs::path Get(const fs::path& system, const std::string& name)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (!m_path.empty() && m_path.parent_path() == system && IsPrivate(m_path))
            return m_path;
        m_path.clear();
        const std::string prefix = name + "-";
        std::error_code error;
        for (fs::directory_iterator entry(system, error), end; !error && entry != end; entry.increment(error)) {
            const std::string entryName = entry->path().filename().string();
            if (entryName.size() == prefix.size() + 6 && entryName.compare(0, prefix.size(), prefix) == 0 &&
                IsPrivate(entry->path())) {
                m_path = entry->path();
                return m_path;
            }
        }
        std::string pattern = (system / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw fs::filesystem_error("mkdtemp", pattern, std::error_code(errno, std::generic_category()));
        MakeOwnerOnly(pattern);
        m_path = pattern;
        return m_path;
    }

private:
    std::mutex m_lock;
    fs::path m_path;
};

}  // namespace

void SetTemporaryFolderNotice(TemporaryFolderNotice notice)
{
    g_notice.store(notice);
}

fs::path PrivateTemporaryFolder()
{
    const fs::path system = SystemTemporaryFolder();
    const std::string name = "kel-" + std::to_string(::geteuid());
    const fs::path folder = system / name;
    if (::mkdir(folder.c_str(), 0700) == 0)
        MakeOwnerOnly(folder);
    else if (errno != EEXIST)
        throw fs::filesystem_error("mkdir", folder, std::error_code(errno, std::generic_category()));
    // lstat, so that a link planted under the name is never followed.
    if (IsPrivate(folder))
        return folder;
    // Something else holds the name: another user's folder, link, pipe or
    // file, or a folder others may enter. It is passed over and left as it
    // is, never a reason to stop.
    static StandInFolder standIn;
    return standIn.Get(system, name);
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
