#pragma once
// A folder private to the user, "kel-<uid>" in the system temporary folder,
// for working files that another user must not swap between their writing
// and their reading: created with mode 0700, and refused when it is a link,
// not a folder, not the user's own or open to anyone else.
#include <filesystem>
#include <utility>

namespace Orvalin {

// The user's private temporary folder, made when missing. "Unable to get the
// system temporary directory" when the system names none; "The temporary
// folder "<path>" is not private to this user" when it is refused.
std::filesystem::path PrivateTemporaryFolder();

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
