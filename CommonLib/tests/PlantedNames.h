#pragma once
// What another user (or an earlier mistake) may have put at a name the
// program means to take as its own private folder: each kind, with whether
// planting it needs root (to give it to uid 65534).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace Orvalin::Testing {

struct PlantedKind {
    const char* what;
    bool needsRoot;
    std::function<void(const std::filesystem::path&)> plant;
};

// `elsewhere` is a private folder of the user's that a planted link leads to.
inline std::vector<PlantedKind> PlantedNameKinds(const std::filesystem::path& elsewhere)
{
    namespace fs = std::filesystem;
    return {
        {"another user's folder", true,
         [](const fs::path& name) {
             fs::create_directory(name);
             ASSERT_EQ(::chmod(name.c_str(), 0700), 0);
             ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
         }},
        {"another user's folder open to all", true,
         [](const fs::path& name) {
             fs::create_directory(name);
             ASSERT_EQ(::chmod(name.c_str(), 0777), 0);
             ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
         }},
        {"a folder of the user's open to others", false,
         [](const fs::path& name) {
             fs::create_directory(name);
             ASSERT_EQ(::chmod(name.c_str(), 0755), 0);
         }},
        {"a link to a private folder", false,
         [elsewhere](const fs::path& name) { fs::create_directory_symlink(elsewhere, name); }},
        {"a link to nothing", false, [](const fs::path& name) { fs::create_symlink("/nonexistent/kel", name); }},
        {"a pipe", false, [](const fs::path& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); }},
        {"a file", false, [](const fs::path& name) { std::ofstream(name) << "planted"; }},
    };
}

}  // namespace Orvalin::Testing
