#pragma once
// A process's own view of some files of the machine: a mount namespace of
// its own in which copies the test wrote are bound over them (the user and
// group databases, to give the machine an account it lacks), while every
// other process goes on seeing the machine's own. Needs root.
#include <sched.h>
#include <sys/mount.h>

#include <string>
#include <utility>
#include <vector>

namespace KelTest {

// Each pair binds its first file over its second.
using FileBindings = std::vector<std::pair<std::string, std::string>>;

// Moves the calling process into a mount namespace of its own, whose mounts
// reach no other, and binds the files there; false when any step fails.
// Only system calls: safe in the child of a fork, before exec.
inline bool BindFilesInOwnNamespace(const FileBindings& bindings)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    for (const auto& [from, over] : bindings)
        if (::mount(from.c_str(), over.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
    return true;
}

}  // namespace KelTest
