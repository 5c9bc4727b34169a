// A data folder that every user may write in (mode 1777, as a system-wide
// install shares /var/lib/kel), tried by a second local user who runs the
// program there first and plants links in the product folder it then owns.
// The real program, run by root afterwards, writes nothing through them. The
// second user is made for the test, so it runs only as root (elsewhere it
// says it was skipped), and is removed again afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/tests/RefusalTexts.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/tests/program/ProgramRunner.h"

namespace {

namespace fs = std::filesystem;
using KelTest::ProgramResult;
using KelTest::ProgramRun;
using KelTest::RunProgram;
using ::testing::HasSubstr;
using ::testing::Not;

// useradd and userdel take a lock on the account files that another run of
// them may hold for a moment.
bool RunAccountTool(const std::vector<std::string>& arguments)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        ProgramRun run;
        run.program = arguments.front();
        run.arguments.assign(arguments.begin() + 1, arguments.end());
        const ProgramResult result = RunProgram(run);
        if (result.exited && result.exitCode == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class SharedDataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "only root can make the second local user this test needs";
        }
        m_user = "kelt" + std::to_string(::getpid());
        if (!RunAccountTool({"/usr/sbin/useradd", "--system", "--no-create-home", "--user-group", "--shell",
                             "/usr/sbin/nologin", m_user})) {
            GTEST_SKIP() << "no second local user could be made";
        }
        m_made = true;
        const struct passwd* entry = ::getpwnam(m_user.c_str());
        ASSERT_NE(entry, nullptr);
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;

        std::string pattern = (fs::temp_directory_path() / "kel-shared-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ::chmod(m_folder.c_str(), 0755);
        fs::create_directories(Shared());
        ::chmod(Shared().c_str(), 01777);
        fs::create_directories(Victim());
        fs::create_directories(m_folder / "source");
        std::ofstream(m_folder / "source" / "VqlPowershellCore.psm1") << "# module\n";
        // The second user's own home, settings and temporary folders.
        fs::create_directories(m_folder / "home" / "tmp");
        for (const auto& entry : fs::recursive_directory_iterator(m_folder / "home")) {
            ASSERT_EQ(::chown(entry.path().c_str(), m_uid, m_gid), 0);
        }
        ASSERT_EQ(::chown((m_folder / "home").c_str(), m_uid, m_gid), 0);
    }

    void TearDown() override
    {
        std::error_code ignored;
        if (!m_folder.empty()) {
            fs::remove_all(m_folder, ignored);
        }
        if (m_made) {
            EXPECT_TRUE(RunAccountTool({"/usr/sbin/userdel", m_user})) << "the user " << m_user << " is left behind";
            ProgramRun group;
            group.program = "/usr/sbin/groupdel";
            group.arguments = {m_user};
            RunProgram(group);
        }
    }

    fs::path Shared() const { return m_folder / "shared"; }
    fs::path Product() const { return Shared() / "Orvalin"; }
    fs::path Victim() const { return m_folder / "victim"; }

    // A command of the second user's: `program` with its arguments.
    ProgramResult RunAsOtherUser(const std::string& program, const std::vector<std::string>& arguments)
    {
        ProgramRun run;
        run.program = "/usr/bin/setpriv";
        run.arguments = {"--reuid=" + std::to_string(m_uid), "--regid=" + std::to_string(m_gid), "--clear-groups", "--",
                         program};
        run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
        const std::string home = (m_folder / "home").string();
        run.environment = {{"KEL_PROGRAM_DATA", Shared().string()},
                           {"HOME", home},
                           {"XDG_DATA_HOME", home},
                           {"XDG_CONFIG_HOME", home},
                           {"KEL_REGISTRY_USER_ROOT", home + "/registry"},
                           {"KEL_REGISTRY_MACHINE_ROOT", home + "/machine"},
                           {"TMPDIR", home + "/tmp"}};
        run.workingFolder = home;
        return RunProgram(run);
    }

    // A run of the real program by root in the shared folder.
    ProgramResult RunAsRoot(const std::vector<std::string>& arguments)
    {
        ProgramRun run;
        run.arguments = arguments;
        run.environment = {{"KEL_PROGRAM_DATA", Shared().string()},
                           {"KEL_REGISTRY_MACHINE_ROOT", (m_folder / "machine").string()},
                           {"KEL_SERVICE_MANAGER", "local"}};
        return RunProgram(run);
    }

    std::string m_user;
    bool m_made = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    fs::path m_folder;
};

TEST_F(SharedDataFolder, AnotherUsersProductFolderIsRefusedAndNothingIsWrittenThroughItsLinks)
{
    // The other user is first: the product folder is theirs, closed to others.
    const ProgramResult first = RunAsOtherUser(KelTest::KelCliPath(), {"--version"});
    ASSERT_THAT(first.out, HasSubstr("Completed successfully.")) << first.out << first.err;
    struct stat product {};
    ASSERT_EQ(::lstat(Product().c_str(), &product), 0);
    EXPECT_EQ(product.st_uid, m_uid);
    EXPECT_EQ(product.st_mode & 07777, 0700u);

    // Links that would lead root's files into a folder of root's choosing.
    const std::string victim = Victim().string();
    const ProgramResult planted =
        RunAsOtherUser("/bin/sh", {"-c", "mkdir -p '" + Product().string() + "/Modules' && ln -s '" + victim + "' '" +
                                             Product().string() + "/Scheduler' && ln -s '" + victim + "' '" +
                                             Product().string() + "/Modules/VqlPowershellCore' && ln -s '" + victim +
                                             "' '" + Product().string() + "/Services'"});
    ASSERT_TRUE(planted.exited && planted.exitCode == 0) << planted.err;

    // The system-wide data folder would not be root's: root keeps its data in
    // its own folder there.
    EXPECT_FALSE(Orvalin::KelCli::MayUseSharedDataFolder(Shared().string()));

    const std::string refused = Orvalin::Testing::AnotherUsersTextForRoot(true, Product());
    const std::vector<std::vector<std::string>> commands = {
        {"scheduler", "add", "--service-name", "Nightly", "--sched-name", "WIN0001", "--exe-path-name",
         "/bin/sleep 600", "--startup-mode", "Disabled"},
        {"scheduler", "stop", "-n", "Nightly"},
        {"powershell", "install-modules", "-d", (m_folder / "source").string()},
        {"powershell", "install-module", "--file-name", (m_folder / "source" / "VqlPowershellCore.psm1").string()},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        const ProgramResult result = RunAsRoot(command);
        EXPECT_THAT(result.out, HasSubstr(refused));
        EXPECT_THAT(result.out, Not(HasSubstr("succeeded")));
        // Root's log goes nowhere near the other user's folder either.
        EXPECT_THAT(result.err, HasSubstr(refused + "; no log file is written."));
    }
    EXPECT_TRUE(fs::is_empty(Victim()));
    for (const auto& entry : fs::recursive_directory_iterator(Product())) {
        struct stat status {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, m_uid) << entry.path() << " was made by root";
    }
}

TEST_F(SharedDataFolder, TheFirstUsersOwnProductFolderServesThem)
{
    EXPECT_TRUE(Orvalin::KelCli::MayUseSharedDataFolder(Shared().string())) << "no product folder yet";
    fs::create_directories(Product());
    EXPECT_TRUE(Orvalin::KelCli::MayUseSharedDataFolder(Shared().string())) << "root's own";
    ASSERT_EQ(::chown(Product().c_str(), m_uid, m_gid), 0);
    EXPECT_FALSE(Orvalin::KelCli::MayUseSharedDataFolder(Shared().string())) << "the other user's";
    fs::remove(Product());
    fs::create_symlink(Victim(), Product());
    EXPECT_FALSE(Orvalin::KelCli::MayUseSharedDataFolder(Shared().string())) << "a link";
}

}  // namespace
