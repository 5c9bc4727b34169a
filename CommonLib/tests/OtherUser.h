#pragma once
// What another local user can do, for the tests that need root: a check run
// in a child process as uid and gid 65534 with no other group.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/BoundFiles.h"

namespace Orvalin::Testing {

inline constexpr uid_t OtherUserId = 65534;

// The cases of a table that this user can set up: those that need root
// (`needsRoot`) only when the test runs as root. A test that tried fewer than
// its table holds says what it skipped.
template <class Case, std::size_t Count>
std::vector<Case> CasesThisUserCanSetUp(const Case (&cases)[Count])
{
    std::vector<Case> tried;
    for (const Case& c : cases)
        if (!c.needsRoot || ::geteuid() == 0)
            tried.push_back(c);
    return tried;
}

// Whether `check` returned true in a child process once `become` made it
// what the check needs; false when `become` failed.
inline bool InChild(const std::function<bool()>& become, const std::function<bool()>& check)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = become();
        try {
            ok = ok && check();
        } catch (...) {
            ok = false;
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = -1;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether `check` returned true in a child process that runs as the other
// user; false when the child could not become that user.
inline bool AsOtherUser(const std::function<bool()>& check)
{
    return InChild(
        [] {
            return ::setgroups(0, nullptr) == 0 && ::setresgid(OtherUserId, OtherUserId, OtherUserId) == 0 &&
                   ::setresuid(OtherUserId, OtherUserId, OtherUserId) == 0;
        },
        check);
}

// Whether root's group is a group of root's alone here, as the user and
// group databases themselves tell: named "root", with no member but root,
// and no other account's primary group.
inline bool RootsGroupIsRootsAlone()
{
    const struct group* entry = ::getgrgid(0);
    if (entry == nullptr || std::string(entry->gr_name) != "root")
        return false;
    for (char** member = entry->gr_mem; *member != nullptr; ++member)
        if (std::string(*member) != "root")
            return false;
    bool alone = true;
    ::setpwent();
    while (const struct passwd* account = ::getpwent())
        alone = alone && (account->pw_gid != 0 || account->pw_uid == 0);
    ::endpwent();
    return alone;
}

// An entry of a POSIX access control list beyond the mode bits: a user or
// a group by number, and its permissions (4 read, 2 write, 1 search).
struct AccessEntry {
    bool group = false;
    uint32_t id = 0;
    uint16_t permissions = 6;
};

// Gives the file or folder an extended access control list, as setfacl
// would: its owner, its group and others as its mode bits say, the entries,
// and a mask of `mask`, which the group bits then show. Written as the
// attribute the kernel keeps it in (version 2, little-endian entries of a
// tag, the permissions and the number). Whether the file system took it.
inline bool SetAccessList(const std::filesystem::path& path, const std::vector<AccessEntry>& entries, uint16_t mask = 7)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    std::string bytes;
    const auto add = [&bytes](uint32_t value, int count) {
        for (int k = 0; k < count; ++k)
            bytes += static_cast<char>((value >> (8 * k)) & 0xFF);
    };
    const auto entry = [&add](uint16_t tag, uint16_t permissions, uint32_t id) {
        add(tag, 2);
        add(permissions, 2);
        add(id, 4);
    };
    add(2, 4);
    constexpr uint32_t Undefined = 0xFFFFFFFF;
    entry(0x01, (status.st_mode >> 6) & 7, Undefined);
    for (const AccessEntry& e : entries)
        if (!e.group)
            entry(0x02, e.permissions, e.id);
    entry(0x04, (status.st_mode >> 3) & 7, Undefined);
    for (const AccessEntry& e : entries)
        if (e.group)
            entry(0x08, e.permissions, e.id);
    entry(0x10, mask, Undefined);
    entry(0x20, status.st_mode & 7, Undefined);
    return ::setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}

// The machine's user and group databases with the lines added, as copies
// in `folder` to bind over /etc/passwd and /etc/group (BoundFiles.h): an
// account the machine lacks, seen only by a process of its own namespace.
inline KelTest::FileBindings AccountsWith(const std::filesystem::path& folder, const std::string& passwdLines,
                                          const std::string& groupLines)
{
    const auto copy = [&](const char* machine, const char* name, const std::string& lines) {
        std::ifstream in(machine, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string content = text.str();
        if (!content.empty() && content.back() != '\n')
            content += '\n';
        const std::filesystem::path file = folder / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content << lines;
        ::chmod(file.c_str(), 0644);
        return std::make_pair(file.string(), std::string(machine));
    };
    return {copy("/etc/passwd", "passwd", passwdLines), copy("/etc/group", "group", groupLines)};
}

// An account that has root's group as its primary group without being
// listed as its member, as "operator" has on some systems.
inline constexpr const char* AccountOfRootsGroup = "operator-of-root:x:65533:0::/nonexistent:/usr/sbin/nologin\n";

// Whether `check` returned true in a child process that sees the files
// bound as `bindings` binds them; false when the child could not see them.
inline bool WithBoundFiles(const KelTest::FileBindings& bindings, const std::function<bool()>& check)
{
    return InChild([&] { return KelTest::BindFilesInOwnNamespace(bindings); }, check);
}

}  // namespace Orvalin::Testing
