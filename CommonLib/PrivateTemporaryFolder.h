#pragma once
// A folder private to the user, "kel-<uid>" in the system temporary folder,
// for working files that another user must not swap between their writing
// and their reading: created with mode 0700 whatever the umask, and taken
// only when it is a folder of the user's own that nobody else may enter,
// never through a link. When anything else holds that name (another user's
// folder, a link, a pipe or a file, or a folder open to others), it is left
// as it is and passed over for a folder "kel-<uid>-XXXXXX" beside it: one
// that is the user's own and closed to others (an earlier run's), or else a
// new one made under a name nobody can take first (mkdtemp). It stays for
// the next run, as "kel-<uid>" does.
//
// The system temporary folder is the one the environment names (TMPDIR,
// ...) only when it is sound for that: the user's own or root's, and
// writable by no other user unless the sticky bit keeps each to their own
// entries (UnsafeStatusReason, FileAccess.h). One another user owns or can
// write into (as after "sudo -E" with a user's TMPDIR) could have the
// private folder moved away and something else put in its place; it is
// passed over for /tmp, and the notice says so. A link there is judged by
// its owner, who could lead it elsewhere, as well as by the folder it leads
// to, which is then the system temporary folder used.
#include <filesystem>
#include <string>
#include <utility>

namespace Orvalin {

// The user's private temporary folder, made when missing. "Unable to get the
// system temporary directory" when the system names none; the file-system
// error "mkdir" ("mkdtemp") when no folder can be made there.
std::filesystem::path PrivateTemporaryFolder();

// Where the program hears, once for each folder, that the temporary folder
// the environment names was passed over, and why: "The temporary folder
// "<path>" the environment names <what is wrong>; the private temporary
// folder is made in "/tmp" instead". Nothing is told without one.
using TemporaryFolderNotice = void (*)(const std::string& text);
void SetTemporaryFolderNotice(TemporaryFolderNotice notice);

// A folder one run made for its working files, removed with all it holds
// when its owner goes (a run that fails or is cancelled included), unless it
// is kept for a look at what the run wrote. An empty one owns nothing.
class TemporaryRunFolder {
public:
    TemporaryRunFolder() = default;
    TemporaryRunFolder(std::filesystem::path path, bool keep) : m_path(std::move(path)), m_keep(keep) {}
    ~TemporaryRunFolder() { Remove(); }
    TemporaryRunFolder(const TemporaryRunFolder&) = delete;
    TemporaryRunFolder& operator=(const TemporaryRunFolder&) = delete;
    TemporaryRunFolder(TemporaryRunFolder&& other) noexcept;
    TemporaryRunFolder& operator=(TemporaryRunFolder&& other) noexcept;

    const std::filesystem::path& Path() const noexcept { return m_path; }
    bool IsKept() const noexcept { return m_keep; }

private:
    void Remove() noexcept;

    std::filesystem::path m_path;
    bool m_keep = false;
};

}  // namespace Orvalin
