// The user's private temporary folder: "kel-<uid>" in the system temporary
// folder when that is the user's own and closed to others; when anything
// else holds the name, a folder "kel-<uid>-XXXXXX" of the user's own that
// nobody could take first, the planted one left as it was. Each look runs in
// a child process of its own, as a run of a program would.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "CommonLib/PrivateTemporaryFolder.h"
#include "CommonLib/tests/OtherUser.h"
#include "CommonLib/tests/PlantedNames.h"
#include "CommonLib/tests/TempDir.h"

namespace Orvalin {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

// What a child process under umask 000, whose system temporary folder is
// `tmp`, got from two calls: the folder, its mode, owner and kind, and
// whether the calls agreed; "error: <text>" when the call threw.
struct Look {
    std::string text;
    fs::path folder;
    mode_t mode = 0;
    uid_t owner = 0;
    bool isFolder = false;
    bool same = false;
    // What the notice of a temporary folder passed over was told.
    std::string notice;
};

std::string g_notice;

Look LookInChild(const fs::path& tmp)
{
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string text;
        try {
            ::umask(0);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            SetTemporaryFolderNotice([](const std::string& told) { g_notice += told + "|"; });
            const fs::path folder = PrivateTemporaryFolder();
            const bool same = PrivateTemporaryFolder() == folder;
            struct stat status {};
            ::lstat(folder.c_str(), &status);
            text = folder.string() + "\n" + std::to_string(status.st_mode & 07777) + " " +
                   std::to_string(status.st_uid) + " " + std::to_string(S_ISDIR(status.st_mode) ? 1 : 0) + " " +
                   std::to_string(same ? 1 : 0) + "\n" + g_notice;
        } catch (const std::exception& e) {
            text = std::string("error: ") + e.what();
        }
        (void)!::write(pipeFds[1], text.data(), text.size());
        ::close(pipeFds[1]);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = -1;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Look look;
    look.text = text;
    std::istringstream in(text);
    std::string folder;
    int isFolder = 0, same = 0;
    if (text.rfind("error: ", 0) != 0 && std::getline(in, folder) &&
        in >> look.mode >> look.owner >> isFolder >> same) {
        look.folder = folder;
        look.isFolder = isFolder != 0;
        look.same = same != 0;
        in.ignore(1);
        std::getline(in, look.notice);
    }
    return look;
}

// What the planted item is: kind, bits, owner, and its content or target.
std::string Described(const fs::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return "missing";
    std::string text = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid);
    if (S_ISLNK(status.st_mode))
        text += " -> " + fs::read_symlink(path).string();
    if (S_ISREG(status.st_mode))
        text += " " + Testing::ReadBytes(path);
    if (S_ISDIR(status.st_mode))
        for (const auto& entry : fs::directory_iterator(path))
            text += " " + entry.path().filename().string();
    return text;
}

TEST(PrivateTemporaryFolder, ANameNobodyHoldsIsTheUsersFolderClosedToOthersWhateverTheUmask)
{
    TempDir tmp;
    const fs::path fixed = tmp / ("kel-" + std::to_string(::geteuid()));
    const Look look = LookInChild(tmp.Path());
    ASSERT_EQ(look.folder, fixed) << look.text;
    EXPECT_EQ(look.mode, 0700u);
    EXPECT_EQ(look.owner, ::geteuid());
    EXPECT_TRUE(look.isFolder && look.same);
    EXPECT_TRUE(fs::is_directory(fixed)) << "the user's folder stays for the next run";
    EXPECT_EQ(LookInChild(tmp.Path()).folder, fixed);
}

// Whatever holds the name first, another user's folder, one open to others,
// a link (to a private folder of the user's even), a pipe or a file, is
// passed over for a folder beside it made under a name of its own and closed
// to others, and left as it was; the next run takes that folder again. The
// rows of another user's folder need root, to give it to uid 65534.
TEST(PrivateTemporaryFolder, ANameAnotherHoldsIsPassedOverForAFolderOfTheProcesssOwn)
{
    const bool root = ::geteuid() == 0;
    TempDir elsewhere;
    const auto kinds = Testing::PlantedNameKinds(elsewhere.Path());
    int tried = 0;
    for (const auto& kind : kinds) {
        if (kind.needsRoot && !root)
            continue;
        SCOPED_TRACE(kind.what);
        ++tried;
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.Path().c_str(), 01777), 0);
        const std::string name = "kel-" + std::to_string(::geteuid());
        const fs::path planted = tmp / name;
        kind.plant(planted);
        const std::string before = Described(planted);

        const Look look = LookInChild(tmp.Path());
        ASSERT_FALSE(look.folder.empty()) << look.text;
        EXPECT_EQ(look.folder.parent_path(), tmp.Path());
        EXPECT_EQ(look.folder.filename().string().rfind(name + "-", 0), 0u) << look.folder;
        EXPECT_EQ(look.mode, 0700u);
        EXPECT_EQ(look.owner, ::geteuid());
        EXPECT_TRUE(look.isFolder && look.same);
        EXPECT_EQ(Described(planted), before);
        EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
        EXPECT_EQ(LookInChild(tmp.Path()).folder, look.folder) << "the next run takes the same folder";
    }
    EXPECT_GE(tried, 5);

    // A folder of that second form is taken only when it is the user's own
    // and closed to others: a link to one, one open to others or another
    // user's is passed over as well, for a new one.
    TempDir tmp;
    ASSERT_EQ(::chmod(tmp.Path().c_str(), 01777), 0);
    const std::string name = "kel-" + std::to_string(::geteuid());
    Testing::WriteBytes(tmp / name, "planted");
    fs::create_directory_symlink(elsewhere.Path(), tmp / (name + "-aaaaaa"));
    fs::create_directory(tmp / (name + "-bbbbbb"));
    ASSERT_EQ(::chmod((tmp / (name + "-bbbbbb")).c_str(), 0755), 0);
    if (root) {
        fs::create_directory(tmp / (name + "-cccccc"));
        ASSERT_EQ(::chmod((tmp / (name + "-cccccc")).c_str(), 0700), 0);
        ASSERT_EQ(::chown((tmp / (name + "-cccccc")).c_str(), 65534, 65534), 0);
    }
    const Look look = LookInChild(tmp.Path());
    ASSERT_FALSE(look.folder.empty()) << look.text;
    for (const char* decoy : {"-aaaaaa", "-bbbbbb", "-cccccc"})
        EXPECT_NE(look.folder, tmp / (name + decoy));
    EXPECT_EQ(look.folder.filename().string().rfind(name + "-", 0), 0u) << look.folder;
    EXPECT_EQ(look.mode, 0700u);
    if (!root)
        GTEST_SKIP() << "the rows of another user's folder need root (to give the folder to uid 65534); the other "
                        "kinds were tried";
}

// A temporary folder the environment names that another user owns, or that
// others can write into without the sticky bit (as after "sudo -E" with a
// user's TMPDIR), is no place for the private folder: the other user could
// move it away and leave something else in its place. The system's own
// folder serves instead, nothing is made in the one passed over, and the
// notice says so, once. The row of another user's folder needs root.
TEST(PrivateTemporaryFolder, ATemporaryFolderAnotherUserControlsIsPassedOverForTheSystemsOwn)
{
    const struct {
        const char* what;
        bool needsRoot;
        mode_t mode;
        uid_t owner;
        std::string reason;
    } cases[] = {
        {"open to all without the sticky bit", false, 0777, ::geteuid(),
         "can be written by other users and has no sticky bit: take away the write bits of its group and others"},
        {"another user's", true, 0755, 65534, "belongs to another user: give it to "},
        {"open to all with the sticky bit", false, 01777, ::geteuid(), ""},
    };
    const auto tried = Testing::CasesThisUserCanSetUp(cases);
    for (const auto& c : tried) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.Path().c_str(), c.mode), 0);
        ASSERT_EQ(::chown(tmp.Path().c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        const Look look = LookInChild(tmp.Path());
        ASSERT_FALSE(look.folder.empty()) << look.text;
        EXPECT_EQ(look.mode, 0700u);
        EXPECT_EQ(look.owner, ::geteuid());
        if (c.reason.empty()) {
            EXPECT_EQ(look.folder.parent_path(), tmp.Path());
            EXPECT_EQ(look.notice, "");
            continue;
        }
        EXPECT_EQ(look.folder.parent_path(), fs::path("/tmp"));
        EXPECT_TRUE(fs::is_empty(tmp.Path()));
        EXPECT_EQ(look.notice.rfind(
                      "The temporary folder \"" + tmp.Path().string() + "\" the environment names " + c.reason, 0),
                  0u)
            << look.notice;
        EXPECT_TRUE(look.notice.ends_with("; the private temporary folder is made in \"/tmp\" instead|"))
            << look.notice;
        ASSERT_EQ(::chown(tmp.Path().c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
    }
    if (tried.size() < 3)
        GTEST_SKIP() << "the row of another user's folder needs root (to give the folder to uid 65534)";
}

// A temporary folder the environment names through a link is judged by the
// link's owner, who could lead it elsewhere at any time, and by the folder
// it leads to, which is then the folder used (never the link again); write
// that an access control list gives another user is write all the same.
// One that fails is passed over for the system's own, with the notice, and
// nothing is made where it leads. The rows of another user's link or folder
// need root.
TEST(PrivateTemporaryFolder, ALinkOrAnAccessListThatLetsAnotherUserInIsPassedOverAsTheFolderIs)
{
    TempDir folder;
    const fs::path target = folder / "target";
    const fs::path theirs = folder / "theirs";
    const fs::path link = folder / "link";
    const struct passwd* otherAccount = ::getpwuid(Testing::OtherUserId);
    const std::string other = otherAccount != nullptr ? otherAccount->pw_name : "65534";
    const struct {
        const char* what;
        bool needsRoot;
        std::function<fs::path()> plant;
        std::string reason;
    } cases[] = {
        {"a folder another user may write by its list", false,
         [&] {
             fs::create_directory(target);
             ::chmod(target.c_str(), 0755);
             EXPECT_TRUE(Testing::SetAccessList(target, {{false, Testing::OtherUserId, 7}}));
             return target;
         },
         "can be written by other users through its access control list (user " + other +
             ") and has no sticky bit: take away their write (setfacl -x u:" + other + " \"" + target.string() + "\")"},
        {"another user's link, in their folder, to a folder of the user's alone", true,
         [&] {
             fs::create_directory(target);
             ::chmod(target.c_str(), 0700);
             fs::create_directory(theirs);
             fs::create_directory_symlink(target, theirs / "tmp");
             EXPECT_EQ(::lchown((theirs / "tmp").c_str(), Testing::OtherUserId, Testing::OtherUserId), 0);
             EXPECT_EQ(::chown(theirs.c_str(), Testing::OtherUserId, Testing::OtherUserId), 0);
             return theirs / "tmp";
         },
         "is a link another user owns, who could lead it elsewhere: name the folder it leads to instead"},
        {"the user's link to a folder another user owns", true,
         [&] {
             fs::create_directory(target);
             ::chmod(target.c_str(), 0755);
             EXPECT_EQ(::chown(target.c_str(), Testing::OtherUserId, Testing::OtherUserId), 0);
             fs::create_directory_symlink(target, link);
             return link;
         },
         "is a link to a folder that belongs to another user: give it to "},
        {"the user's link to a sound folder", false,
         [&] {
             fs::create_directory(target);
             ::chmod(target.c_str(), 0755);
             fs::create_directory_symlink(target, link);
             return link;
         },
         ""},
    };
    const auto tried = Testing::CasesThisUserCanSetUp(cases);
    for (const auto& c : tried) {
        SCOPED_TRACE(c.what);
        for (const fs::path& made : {target, theirs, link})
            fs::remove_all(made);
        const fs::path tmp = c.plant();
        const Look look = LookInChild(tmp);
        ASSERT_FALSE(look.folder.empty()) << look.text;
        EXPECT_EQ(look.mode, 0700u);
        EXPECT_EQ(look.owner, ::geteuid());
        if (c.reason.empty()) {
            // The folder the link led to when it was judged, not the link.
            EXPECT_EQ(look.folder.parent_path(), target);
            EXPECT_EQ(look.notice, "");
            continue;
        }
        EXPECT_EQ(look.folder.parent_path(), fs::path("/tmp"));
        EXPECT_TRUE(fs::is_empty(target)) << "made where the link leads";
        EXPECT_EQ(
            look.notice.rfind("The temporary folder \"" + tmp.string() + "\" the environment names " + c.reason, 0), 0u)
            << look.notice;
    }
    if (tried.size() < std::size(cases))
        GTEST_SKIP() << "the rows of another user's link or folder need root (to give them to uid 65534)";
}

}  // namespace
}  // namespace Orvalin
