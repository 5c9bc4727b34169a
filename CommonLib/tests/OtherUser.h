#pragma once
// What another local user can do, for the tests that need root: a check run
// in a child process as uid and gid 65534 with no other group.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace Orvalin::Testing {

inline constexpr uid_t OtherUserId = 65534;

// Whether `check` returned true in a child process that runs as the other
// user; false when the child could not become that user.
inline bool AsOtherUser(const std::function<bool()>& check)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = ::setgroups(0, nullptr) == 0 && ::setresgid(OtherUserId, OtherUserId, OtherUserId) == 0 &&
                  ::setresuid(OtherUserId, OtherUserId, OtherUserId) == 0;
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

// Whether root's group is a group of root's alone here, as the group
// database itself tells: named "root", with no member but root.
inline bool RootsGroupIsRootsAlone()
{
    const struct group* entry = ::getgrgid(0);
    if (entry == nullptr || std::string(entry->gr_name) != "root")
        return false;
    for (char** member = entry->gr_mem; *member != nullptr; ++member)
        if (std::string(*member) != "root")
            return false;
    return true;
}

}  // namespace Orvalin::Testing
