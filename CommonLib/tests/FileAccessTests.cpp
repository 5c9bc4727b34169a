// Files written whole or not at all: through a temporary file beside the
// target, created exclusively and never through a link, renamed into place
// only when complete; a failure leaves the old file whole and nothing else.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "CommonLib/tests/OtherUser.h"
#include "CommonLib/tests/PipeRescue.h"
#include "CommonLib/tests/RefusalTexts.h"
#include "CommonLib/tests/TempDir.h"

namespace Orvalin {
namespace {

namespace fs = std::filesystem;
using Testing::ErrorOf;
using Testing::NotCancelled;
using Testing::ReadBytes;
using Testing::TempDir;
using Testing::WriteBytes;

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Permission bits as they are written: four octal digits.
std::string Octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// What the folder holds, so that a temporary file left behind shows.
std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(FileAccess, AWriteReplacesTheFileWholeWithItsPermissionBits)
{
    TempDir folder;
    const fs::path file = folder / "export.txt";
    ASSERT_TRUE(WriteFileAtomically(file, "first"));
    EXPECT_EQ(ReadBytes(file), "first");
    EXPECT_EQ(ModeOf(file), 0666 & ~CurrentUmask()) << "a new file";

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(file, "second, longer"));
    EXPECT_EQ(ReadBytes(file), "second, longer");
    EXPECT_EQ(ModeOf(file), 0640u) << "the replaced file's bits";

    FileWriteOptions exact;
    exact.ExactMode = 0604;
    ASSERT_TRUE(WriteFileAtomically(file, "", exact));
    EXPECT_EQ(ReadBytes(file), "");
    EXPECT_EQ(ModeOf(file), 0604u);

    FileWriteOptions fresh;
    fresh.KeepPermissions = false;
    fresh.NewFileMode = 0600;
    ASSERT_TRUE(WriteFileAtomically(file, "third", fresh));
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"export.txt"});
}

// A file put where the program writes, in a folder every user may write
// (the sticky bit keeps each to their own entries), gives its replacement
// none of its bits when another user owns it: the replacement gets what a
// new file would, through the umask; the user's own file keeps its bits,
// never the setuid or setgid bit. The same for each writer that replaces a
// file: the one writer with its defaults and with the bits of a new file of
// its own (a scheduler's configuration), an export that may replace, and a
// copy over the file; and for a copy from such a file. The rows of a file of
// another user's need root, to give the file to uid 65534.
TEST(FileAccess, AReplacedFileNeverGivesItsBitsToAnotherUsersFileNorSetuidOrSetgid)
{
    TempDir folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
    const fs::path planted = folder / "export.txt";
    const fs::path source = folder / "source.txt";
    const struct {
        const char* what;
        mode_t newFile;  // the bits of a new file before the umask
        std::function<bool()> write;
    } writers[] = {
        {"the writer's defaults", 0666, [&] { return bool(WriteFileAtomically(planted, "new")); }},
        {"a new file's bits of 0644", 0644,
         [&] {
             FileWriteOptions options;
             options.NewFileMode = 0644;
             return bool(WriteFileAtomically(planted, "new", options));
         }},
        {"an export with --force", 0666,
         [&] { return bool(WriteFileAtomically(planted, "new", ExportWriteOptions(true))); }},
        {"a copy over it", 0666,
         [&] {
             std::error_code error;
             CopyFileAtomically(source, planted, error, NotCancelled);
             return !error;
         }},
    };
    const bool root = ::geteuid() == 0;
    for (const mode_t mask : {0022, 0077}) {
        for (const mode_t plantedMode : {04777, 02777, 0666, 0644}) {
            for (const uid_t owner : {::geteuid(), uid_t{65534}}) {
                if (owner != ::geteuid() && !root)
                    continue;
                for (const auto& writer : writers) {
                    SCOPED_TRACE(std::string(writer.what) + ", planted mode " + Octal(plantedMode) + ", owner " +
                                 std::to_string(owner) + ", umask " + Octal(mask));
                    fs::remove(planted);
                    WriteBytes(planted, "planted");
                    ASSERT_EQ(::chown(planted.c_str(), owner, owner), 0);
                    ASSERT_EQ(::chmod(planted.c_str(), plantedMode), 0);
                    WriteBytes(source, "new");
                    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
                    const mode_t before = ::umask(mask);
                    const bool written = writer.write();
                    ::umask(before);
                    ASSERT_TRUE(written);
                    EXPECT_EQ(ReadBytes(planted), "new");
                    struct stat status {};
                    ASSERT_EQ(::lstat(planted.c_str(), &status), 0);
                    EXPECT_EQ(status.st_uid, ::geteuid());
                    const mode_t mode = status.st_mode & 07777;
                    EXPECT_EQ(mode & (S_ISUID | S_ISGID), 0u);
                    const bool copy = std::string(writer.what) == "a copy over it";
                    if (copy)
                        EXPECT_EQ(mode, 0640u) << "the source's bits";
                    else if (owner == ::geteuid())
                        EXPECT_EQ(mode, plantedMode & 0777) << "the user's own bits, less setuid and setgid";
                    else
                        EXPECT_EQ(mode, writer.newFile & ~mask) << "a new file's bits";
                }
            }
            // A copy from such a file: its bits only when it is the user's.
            for (const uid_t owner : {::geteuid(), uid_t{65534}}) {
                if (owner != ::geteuid() && !root)
                    continue;
                SCOPED_TRACE("a copy from a file of mode " + Octal(plantedMode) + ", owner " + std::to_string(owner) +
                             ", umask " + Octal(mask));
                fs::remove(planted);
                WriteBytes(source, "planted");
                ASSERT_EQ(::chown(source.c_str(), owner, owner), 0);
                ASSERT_EQ(::chmod(source.c_str(), plantedMode), 0);
                const mode_t before = ::umask(mask);
                std::error_code error;
                CopyFileAtomically(source, planted, error, NotCancelled);
                ::umask(before);
                ASSERT_FALSE(error) << error.message();
                EXPECT_EQ(ModeOf(planted), owner == ::geteuid() ? plantedMode & 0777 : 0666 & ~mask);
                fs::remove(source);
            }
        }
    }
    if (!root)
        GTEST_SKIP() << "the rows of a file another user owns need root (to give the file to uid 65534); "
                        "only the user's own files were tried";
}

// The cancel is looked at last before the file takes the name: set by then,
// the write ends cancelled with the old file whole and nothing behind; set
// after, it changes nothing of a file already in place.
TEST(FileAccess, ACancelBeforeTheRenameKeepsTheOldFileOneAfterItChangesNothing)
{
    TempDir folder;
    const fs::path file = folder / "options.xml";
    WriteBytes(file, "old content");
    std::atomic<bool> cancel{false};
    FileWriteOptions options;
    options.Cancel = &cancel;
    {
        AtomicFileWriter writer(file, options);
        ASSERT_TRUE(writer.Write("new content"));
        cancel = true;
        EXPECT_EQ(ErrorOf([&] { writer.Commit(); }), "Operation has been cancelled");
    }
    EXPECT_EQ(ReadBytes(file), "old content");
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"options.xml"});

    cancel = false;
    ASSERT_TRUE(WriteFileAtomically(file, "new content", options));
    cancel = true;
    EXPECT_EQ(ReadBytes(file), "new content");
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"options.xml"});
}

TEST(FileAccess, AFailurePartWayLeavesTheOldFileWholeAndNothingBehind)
{
    TempDir folder;
    const fs::path file = folder / "state.ini";
    WriteBytes(file, "old content");
    {
        // Abandoned, as a cancelled export abandons it.
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.IsOpen());
        EXPECT_TRUE(writer.Write("new"));
        EXPECT_EQ(Entries(folder.Path()).size(), 2u) << "the temporary file beside the target";
    }
    EXPECT_EQ(ReadBytes(file), "old content");
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"state.ini"});

    // A file size limit, as `ulimit -f` sets one: the write fails with EFBIG
    // rather than the signal.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const FileWriteResult result = WriteFileAtomically(file, "more than four bytes");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.Opened);
    EXPECT_EQ(result.Error, EFBIG);
    EXPECT_EQ(ReadBytes(file), "old content");
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"state.ini"});

    // A folder that is not there: nothing is made.
    const FileWriteResult missing = WriteFileAtomically(folder / "none" / "f.txt", "x");
    EXPECT_FALSE(missing.Opened);
    EXPECT_EQ(missing.Error, ENOENT);
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"state.ini"});
}

TEST(FileAccess, ALinkAtTheNameIsReplacedNeverFollowed)
{
    TempDir folder;
    const fs::path victim = folder / "victim";
    WriteBytes(victim, "keep me");
    fs::create_symlink(victim, folder / "link");
    ASSERT_TRUE(WriteFileAtomically(folder / "link", "written"));
    EXPECT_FALSE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(ReadBytes(folder / "link"), "written");
    EXPECT_EQ(ReadBytes(victim), "keep me");

    fs::create_symlink(folder / "planted", folder / "dangling");
    ASSERT_TRUE(WriteFileAtomically(folder / "dangling", "written"));
    EXPECT_FALSE(fs::exists(folder / "planted"));
    EXPECT_EQ(ReadBytes(folder / "dangling"), "written");
}

// What sits at a name, as lstat tells it.
fs::file_type TypeAt(const fs::path& path)
{
    return fs::symlink_status(path).type();
}

TEST(FileAccess, ADevicePipeFolderOrSocketAtTheNameIsNeverReplaced)
{
    TempDir folder;
    std::set<std::string> items;
    const auto make = [&](const std::string& name, const std::function<int(const char*)>& maker) {
        if (maker((folder / name).c_str()) == 0)
            items.insert(name);
    };
    make("pipe", [](const char* p) { return ::mkfifo(p, 0600); });
    // A private node with the numbers of the null device: a write that went
    // through would make it a regular file, as it once did to /dev/null.
    // (1, 3) in the kernel's encoding; the header that spells it out defines
    // macros named major and minor.
    make("null", [](const char* p) { return ::mknod(p, S_IFCHR | 0600, static_cast<dev_t>(0x103)); });
    make("folder", [](const char* p) { return ::mkdir(p, 0700); });
    make("socket", [](const char* p) { return ::mknod(p, S_IFSOCK | 0600, 0); });
    ASSERT_TRUE(items.count("pipe") && items.count("folder"));
    for (const std::string& name : items) {
        SCOPED_TRACE(name);
        const fs::file_type before = TypeAt(folder / name);
        for (const FileWriteOptions& options : {FileWriteOptions{}, ExportWriteOptions(true)}) {
            const FileWriteResult result = WriteFileAtomically(folder / name, "DROP TABLE t;", options);
            EXPECT_EQ(result.Error, NotAFileError);
            EXPECT_FALSE(result.Opened);
        }
        EXPECT_EQ(TypeAt(folder / name), before);
    }
    EXPECT_EQ(Entries(folder.Path()), items) << "no temporary file is left";

    // A pipe made at the name while the content is written is not replaced
    // either.
    {
        AtomicFileWriter writer(folder / "late");
        ASSERT_TRUE(writer.IsOpen());
        ASSERT_TRUE(writer.Write("DROP TABLE t;"));
        ASSERT_EQ(::mkfifo((folder / "late").c_str(), 0600), 0);
        EXPECT_FALSE(writer.Commit());
        EXPECT_EQ(writer.Error(), NotAFileError);
    }
    EXPECT_EQ(TypeAt(folder / "late"), fs::file_type::fifo);
    items.insert("late");
    EXPECT_EQ(Entries(folder.Path()), items);
    EXPECT_EQ(ExportWriteFailureText(L"/x/deploy.ddl", NotAFileError, false),
              L"The file system item /x/deploy.ddl already exists and is not a file");
}

TEST(FileAccess, AFileThatMustBeNewIsNeverPutOverAnything)
{
    TempDir folder;
    FileWriteOptions keep;
    keep.Existing = ExistingFile::Keep;
    ASSERT_TRUE(WriteFileAtomically(folder / "new.txt", "made", keep));
    EXPECT_EQ(ReadBytes(folder / "new.txt"), "made");

    const FileWriteResult existing = WriteFileAtomically(folder / "new.txt", "again", keep);
    EXPECT_EQ(existing.Error, EEXIST);
    EXPECT_EQ(ReadBytes(folder / "new.txt"), "made");

    fs::create_symlink(folder / "planted", folder / "dangling");
    EXPECT_EQ(WriteFileAtomically(folder / "dangling", "x", keep).Error, EEXIST);
    EXPECT_FALSE(fs::exists(folder / "planted"));
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"dangling", "new.txt"}));

    const int fd = CreateNewFile(folder / "log.txt", 0600, O_APPEND);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(ModeOf(folder / "log.txt"), 0600u);
    for (const char* taken : {"log.txt", "dangling"}) {
        EXPECT_EQ(CreateNewFile(folder / taken, 0600), -1) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_FALSE(fs::exists(folder / "planted"));
}

TEST(FileAccess, ACopyTakesTheBytesAndBitsOfARegularFile)
{
    TempDir folder;
    WriteBytes(folder / "module.psm1", std::string(100000, 'm'));
    fs::permissions(folder / "module.psm1", fs::perms::owner_all | fs::perms::group_read);
    WriteBytes(folder / "copy.psm1", "old");
    CopyFileAtomically(folder / "module.psm1", folder / "copy.psm1", NotCancelled);
    EXPECT_EQ(ReadBytes(folder / "copy.psm1"), std::string(100000, 'm'));
    EXPECT_EQ(ModeOf(folder / "copy.psm1"), 0740u);

    std::error_code error;
    CopyFileAtomically(folder.Path(), folder / "copy.psm1", error, NotCancelled);
    EXPECT_EQ(error, std::errc::invalid_argument) << "a folder is no file to copy";
    EXPECT_EQ(ReadBytes(folder / "copy.psm1"), std::string(100000, 'm'));

    const std::string absent = (folder / "absent").string();
    const std::string message =
        ErrorOf([&] { CopyFileAtomically(folder / "absent", folder / "copy.psm1", NotCancelled); });
    EXPECT_NE(message.find("copy_file"), std::string::npos) << message;
    EXPECT_NE(message.find(absent), std::string::npos) << message;
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"copy.psm1", "module.psm1"}));
}

// Every file the program reads whole goes through one read: only a regular
// file, refused at once as anything else (nothing waits on a pipe or reads
// a device without end), in one buffer of the file's size, and ended by a
// cancel between its blocks.
TEST(FileAccess, AReadTakesOnlyARegularFileInABufferOfItsSizeAndEndsAtACancel)
{
    TempDir folder;
    WriteBytes(folder / "plain.json", "\xEF\xBB\xBF{}");
    fs::create_symlink(folder / "plain.json", folder / "to-plain.json");
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
    fs::create_symlink(folder / "pipe.json", folder / "to-pipe.json");
    fs::create_symlink("/dev/null", folder / "null.json");
    fs::create_symlink(folder / "planted.json", folder / "dangling.json");
    fs::create_directory(folder / "folder.json");
    const FileReadTexts texts{"missing", "not a file", "unreadable"};
    const Testing::PipeRescue rescue(folder / "pipe.json");
    const struct {
        const char* name;
        std::string read;
    } cases[] = {
        {"plain.json", "{}"},           {"to-plain.json", "{}"},     {"pipe.json", "not a file"},
        {"to-pipe.json", "not a file"}, {"null.json", "not a file"}, {"folder.json", "not a file"},
        {"dangling.json", "missing"},   {"absent.json", "missing"},  {"plain.json/below", "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        const bool file = c.read == "{}";
        EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(ReadCheckedUtf8File(path, texts, L"f", NotCancelled), c.read); }),
                  file ? "(no error)" : c.read);
        EXPECT_EQ(ReadWholeFile(path).has_value(), file);
        std::error_code error;
        CopyFileAtomically(path, folder / "copy.json", error, NotCancelled);
        EXPECT_EQ(!error, file) << error.message();
        if (c.read == "not a file") {
            EXPECT_EQ(error, std::errc::invalid_argument);
        }
        fs::remove(folder / "copy.json");
    }
    EXPECT_EQ(ReadCheckedFileBytes(folder / "plain.json", texts, NotCancelled), "\xEF\xBB\xBF{}") << "the mark kept";
    WriteBytes(folder / "latin1.json", "\xEF\xBB\xBF{\n\"caf\xE9\"}");
    EXPECT_EQ(ErrorOf([&] { ReadCheckedUtf8File(folder / "latin1.json", texts, L"l.json", NotCancelled); }),
              "Line 2 of the file \"l.json\" is not valid UTF-8 (byte offset 9).")
        << "the place counted in the file's own bytes, its mark included";

    // No more room than the file needs: the buffer is never grown by doubling.
    const std::string large(3'000'001, 'x');
    WriteBytes(folder / "large.json", large);
    const std::string read = ReadCheckedFileBytes(folder / "large.json", texts, NotCancelled);
    EXPECT_EQ(read, large);
    EXPECT_LT(read.capacity(), large.size() + 4096);

    // A file whose reading would take long: ended before its first block.
    WriteBytes(folder / "sparse.json", "");
    fs::resize_file(folder / "sparse.json", std::uintmax_t{64} << 20);
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(ErrorOf([&] { ReadCheckedFileBytes(folder / "sparse.json", texts, cancelled); }),
              "Operation has been cancelled");
    EXPECT_EQ(ErrorOf([&] { CopyFileAtomically(folder / "sparse.json", folder / "copy.json", cancelled); }),
              "Operation has been cancelled");
    EXPECT_FALSE(fs::exists(folder / "copy.json"));
    EXPECT_EQ(Entries(folder.Path()),
              (std::set<std::string>{"dangling.json", "folder.json", "large.json", "latin1.json", "pipe.json",
                                     "plain.json", "sparse.json", "to-pipe.json", "to-plain.json", "null.json"}))
        << "no temporary file is left";
}

// A file that changes while it is read is never read past the size it had
// when it was opened, and is refused, naming it: one a writer appends to
// (here as each block comes, so that the growth is certain), one cut short,
// one written over in place, and one whose size says less than it holds.
TEST(FileAccess, AReadTakesNoMoreThanTheFileHeldWhenOpenedAndRefusesOneThatChanged)
{
    TempDir folder;
    const fs::path file = folder / "growing.txt";
    const std::size_t size = 3'000'000;
    struct Change {
        const char* what;
        // Done to the file as the reader takes its first block, or each.
        bool everyBlock;
        std::function<void(int fd)> change;
    };
    const Change changes[] = {
        {"appended to at every block", true,
         [](int fd) {
             const std::string more(1 << 20, 'y');
             ASSERT_GE(::lseek(fd, 0, SEEK_END), 0);
             ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
         }},
        {"cut short", false, [](int fd) { ASSERT_EQ(::ftruncate(fd, 1000), 0); }},
        {"written over in place", false, [](int fd) { ASSERT_EQ(::pwrite(fd, "z", 1, 2'999'999), 1); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        WriteBytes(file, std::string(size, 'x'));
        // An old time, so that a change in the same clock tick still shows.
        const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
        // Not opened to append: a write in place must stay in place.
        const int writer = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        const int reader = OpenRegularFile(file);
        ASSERT_GE(reader, 0);
        std::size_t taken = 0;
        std::size_t announced = 0;
        const FileReadEnd end = ReadOpenFileBlocks(
            reader, &NotCancelled,
            [&](std::size_t at) {
                announced = at;
                return true;
            },
            [&](std::string_view block) {
                if (taken == 0 || change.everyBlock)
                    change.change(writer);
                taken += block.size();
                // A read that follows the growth would never end.
                if (taken > 4 * size)
                    throw std::runtime_error("read on past the size the file had when it was opened");
            });
        ::close(reader);
        ::close(writer);
        EXPECT_EQ(end, FileReadEnd::Changed);
        EXPECT_EQ(announced, size);
        EXPECT_LE(taken, size);
    }
    // The checked reads name the file; the plain one has nothing.
    const FileReadTexts texts{"missing", "not a file", "unreadable"};
    const std::string changed =
        "The file \"/proc/self/pagemap\" changed while it was read: it is no longer what it "
        "was when it was opened";
    EXPECT_EQ(ErrorOf([&] { ReadCheckedFileBytes("/proc/self/pagemap", texts, NotCancelled); }), changed)
        << "its size reads 0";
    EXPECT_EQ(ReadWholeFile("/proc/self/pagemap"), std::nullopt);
    // A copy reads its source as every whole read does, and leaves nothing.
    EXPECT_EQ(ErrorOf([&] { CopyFileAtomically("/proc/self/status", folder / "copy.txt", NotCancelled); }),
              "The file \"/proc/self/status\" changed while it was read: it is no longer what it was when it was "
              "opened")
        << "its size reads 0";
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"growing.txt"});
    WriteBytes(file, "whole");
    EXPECT_EQ(ReadCheckedFileBytes(file, texts, NotCancelled), "whole") << "a file left alone";
}

// A file of lines none of which may be longer than a limit: a longer line is
// refused, named by its number, its length counted across the read's blocks
// (1 MiB each), without its line end (LF, or CR LF, the two in one block or
// in two) and without the file's byte-order mark; a carriage return that no
// line feed follows is the line's own.
TEST(FileAccess, ALineLongerThanItsLimitIsRefusedWithItsNumber)
{
    TempDir folder;
    const FileReadTexts texts{"missing", "not a file", "unreadable"};
    const std::size_t mebibyte = std::size_t{1} << 20;
    const std::string spanning = "x\n" + std::string(mebibyte, 'y') + "\nz";
    const std::string mark = "\xEF\xBB\xBF";
    // A CR LF whose line feed begins the second block.
    const std::string splitEnd = std::string(mebibyte - 1, 'y') + "\r\nz";
    const struct {
        std::string content;
        std::size_t longest;
        std::string refused;
    } cases[] = {
        {mark + "ab\ncd\n", 5, ""},
        {"abc\nabcd\nab", 3, "Line 2"},
        {spanning, mebibyte, ""},
        {spanning, mebibyte - 1, "Line 2"},
        {std::string(3 * mebibyte, 'w'), 2 * mebibyte, "Line 1"},
        {"ab\ncd\n", 2, ""},
        {"ab\r\ncd\r\n", 2, ""},
        {mark + "ab\ncd", 2, ""},
        {mark + "ab\r\ncd\r\n", 2, ""},
        {"ab\r\nabc\r\n", 2, "Line 2"},
        {mark + "abc\r\n", 2, "Line 1"},
        {"ab\rc\n", 3, "Line 1"},
        {"ab\ncd\r", 2, "Line 2"},
        {splitEnd, mebibyte - 1, ""},
        {"\r" + splitEnd, mebibyte - 1, "Line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused + " of " + std::to_string(c.content.size()));
        WriteBytes(folder / "lines.ini", c.content);
        std::string error;
        try {
            const std::string read =
                ReadCheckedUtf8Lines(folder / "lines.ini", texts, L"l.ini", c.longest, NotCancelled);
            EXPECT_EQ(read, c.content.starts_with("\xEF\xBB\xBF") ? c.content.substr(3) : c.content);
        } catch (const std::exception& refusal) {
            error = refusal.what();
        }
        EXPECT_EQ(error, c.refused.empty() ? ""
                                           : c.refused + " of the file \"l.ini\" is longer than the " +
                                                 std::to_string(c.longest) + " bytes a line of it may hold");
    }
}

TEST(FileAccess, AnExportTargetIsLookedAtItselfNeverThroughALink)
{
    TempDir folder;
    WriteBytes(folder / "old.xml", "old");
    fs::create_symlink(folder / "planted.xml", folder / "dangling.xml");
    fs::create_symlink(folder / "old.xml", folder / "to-file.xml");
    fs::create_directory(folder / "sub");
    const auto text = [&](const char* name) { return (folder / name).string(); };
    struct Case {
        const char* name;
        bool force;
        std::string error;
    } cases[] = {
        {"new.xml", false, "(no error)"},
        {"old.xml", true, "(no error)"},
        {"old.xml", false, "The file " + text("old.xml") + " already exists. Use --force to overwrite it."},
        {"sub", true, "The file system item " + text("sub") + " already exists and is not a file"},
        {"dangling.xml", false, "The file system item " + text("dangling.xml") + " already exists and is not a file"},
        {"to-file.xml", true, "The file system item " + text("to-file.xml") + " already exists and is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { CheckExportTarget(Utf8ToUtf16(text(c.name)), c.force); }), c.error);
    }
    // An export without --force only ever makes its file; one that appears
    // meanwhile, a link included, is never replaced.
    EXPECT_EQ(WriteFileAtomically(folder / "dangling.xml", "x", ExportWriteOptions(false)).Error, EEXIST);
    EXPECT_FALSE(fs::exists(folder / "planted.xml"));
    EXPECT_EQ(ExportWriteFailureText(L"f.xml", EEXIST, true),
              L"The file f.xml already exists. Use --force to overwrite it.");
    ASSERT_TRUE(WriteFileAtomically(folder / "old.xml", "new", ExportWriteOptions(true)));
    EXPECT_EQ(ReadBytes(folder / "old.xml"), "new");
}

TEST(FileAccess, FoldersForFilesAreTheUsersOrRootsAndClosedToOthersBelowTheirBase)
{
    TempDir folder;
    const fs::path base = folder / "data";
    PrepareSafeFolder(base, base / "Orvalin" / "Work", 0700);
    EXPECT_TRUE(fs::is_directory(base / "Orvalin" / "Work"));
    EXPECT_EQ(ModeOf(base / "Orvalin"), 0700u);
    EXPECT_EQ(ModeOf(base / "Orvalin" / "Work"), 0700u);

    // The base may be reached through a link; nothing below it may be one.
    fs::create_directory(folder / "elsewhere");
    fs::create_symlink(folder / "elsewhere", folder / "linked-base");
    PrepareSafeFolder(folder / "linked-base", folder / "linked-base" / "Orvalin", 0700);
    EXPECT_TRUE(fs::is_directory(folder / "elsewhere" / "Orvalin"));
    fs::create_directory(folder / "victim");
    fs::create_symlink(folder / "victim", base / "Orvalin" / "Modules");

    const auto quoted = [](const fs::path& path) { return "The folder \"" + path.string() + "\" "; };
    fs::create_directory(base / "shared");
    ::chmod((base / "shared").c_str(), 0777);
    fs::create_directory(base / "sticky");
    ::chmod((base / "sticky").c_str(), 01777);
    fs::create_directory(base / "group");
    ::chmod((base / "group").c_str(), 0770);
    // A group of others: root can give the folder one; another user's own
    // group may be a group of the user alone, whose write bit is sound.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((base / "group").c_str(), static_cast<uid_t>(-1), 65534), 0);
    }
    const bool groupOfOthers = ::geteuid() == 0 || !IsPrivateGroupOf(::geteuid(), ::getegid());
    WriteBytes(base / "file", "x");
    struct Case {
        fs::path folder;
        std::string error;
    } cases[] = {
        {base / "Orvalin" / "Modules" / "VqlPowershellCore", Testing::LinkText(base / "Orvalin" / "Modules")},
        {base / "shared" / "Work", Testing::OthersCanWriteText(true, base / "shared")},
        {base / "group", groupOfOthers ? Testing::OthersCanWriteText(true, base / "group") : "(no error)"},
        {base / "sticky" / "Work", "(no error)"},
        {base / "file" / "Work", quoted(base / "file") + "is not a folder: move it away or name another folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        EXPECT_EQ(ErrorOf([&] { PrepareSafeFolder(base, c.folder, 0700); }), c.error);
    }
    // Nothing was made below a folder that failed, the link's target least.
    EXPECT_TRUE(fs::is_empty(folder / "victim"));
    EXPECT_FALSE(fs::exists(base / "shared" / "Work"));
    EXPECT_THROW(PrepareSafeFolder(base, folder / "victim", 0700), std::invalid_argument);
    EXPECT_THROW(RequireSafeFolder(base / "Orvalin" / "Modules"), UnsafeFolderError);
    RequireSafeFolder(base / "Orvalin" / "Modules", true);
}

// The rule as the open item shows it, the item opened for its path alone.
std::string ReasonOf(const fs::path& path, bool folder)
{
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    struct stat status {};
    EXPECT_EQ(::fstat(fd, &status), 0) << path;
    std::string reason = UnsafeStatusReason(fd, status, path, folder);
    ::close(fd);
    return reason;
}

std::string NameOfUser(uid_t uid)
{
    const struct passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

std::string NameOfGroup(gid_t gid)
{
    const struct group* entry = ::getgrgid(gid);
    return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

// Who may write a folder or file is read from everything that grants it:
// the mode bits, an extended access control list (its entries as its mask
// lets them through), and the group database, where a group is the owner's
// own only when it has the owner's name, is the owner's primary group, has
// no other member and is no other account's primary group. A sound item
// opens and takes folders below it; any other is refused by name, with what
// to change, and nothing is made in it. The rows of groups of others, and of
// the account that has root's group as its own (a passwd and group of the
// test's own, in a mount namespace of a child's), need root.
TEST(FileAccess, WhoMayWriteIsReadFromEverythingThatGrantsIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the test gives folders and files the group of others (gid 65534), and an "
                        "account of root's group in a namespace of its own";
    if (!Testing::RootsGroupIsRootsAlone())
        GTEST_SKIP() << "root's group is no group of root's alone here";
    TempDir folder;
    const std::string other = NameOfUser(Testing::OtherUserId);
    const std::string otherGroup = NameOfGroup(Testing::OtherUserId);
    const auto throughList = [](const fs::path& path, bool isFolder, const std::string& named,
                                const std::string& entries) {
        return "can be written by other users through its access control list (" + named + ")" +
               (isFolder ? " and has no sticky bit" : "") + ": take away their write (setfacl -x " + entries + " \"" +
               path.string() + "\")";
    };
    const auto byBits = [](const fs::path& path, bool isFolder) {
        return Testing::OthersCanWriteText(isFolder, path).substr(Testing::Named(isFolder, path).size() + 1);
    };
    using Testing::AccessEntry;
    const struct {
        const char* what;
        bool file;
        mode_t mode;
        gid_t group;
        std::vector<AccessEntry> list;
        uint16_t mask;
        // Whose accounts the check sees: the machine's, or with an account
        // of root's group.
        bool accountOfRootsGroup;
        std::function<std::string(const fs::path&)> reason;
    } cases[] = {
        {"a folder its owner's group alone may write", false, 0775, 0, {}, 7, false, {}},
        {"a folder another group may write",
         false,
         0775,
         65534,
         {},
         7,
         false,
         [&](const fs::path& p) { return byBits(p, true); }},
        {"a folder every user may write",
         false,
         0777,
         0,
         {},
         7,
         false,
         [&](const fs::path& p) { return byBits(p, true); }},
        {"a file its owner's group alone may write", true, 0664, 0, {}, 7, false, {}},
        {"a file another group may write",
         true,
         0664,
         65534,
         {},
         7,
         false,
         [&](const fs::path& p) { return byBits(p, false); }},
        {"a file another user may write by its list",
         true,
         0644,
         0,
         {{false, 65534, 6}},
         7,
         false,
         [&](const fs::path& p) { return throughList(p, false, "user " + other, "u:" + other); }},
        {"a folder another user may write by its list",
         false,
         0755,
         0,
         {{false, 65534, 7}},
         7,
         false,
         [&](const fs::path& p) { return throughList(p, true, "user " + other, "u:" + other); }},
        {"a file another group may write by its list",
         true,
         0644,
         0,
         {{true, 65534, 6}},
         7,
         false,
         [&](const fs::path& p) { return throughList(p, false, "group " + otherGroup, "g:" + otherGroup); }},
        {"a folder a user and a group may write by its list",
         false,
         0755,
         0,
         {{false, 65534, 7}, {true, 65534, 7}},
         7,
         false,
         [&](const fs::path& p) {
             return throughList(p, true, "user " + other + ", group " + otherGroup, "u:" + other + ",g:" + otherGroup);
         }},
        {"a list whose mask takes the write away", true, 0644, 0, {{false, 65534, 6}}, 4, false, {}},
        {"a list that lets only root and the owner's group write",
         true,
         0644,
         0,
         {{false, 0, 6}, {true, 0, 6}},
         7,
         false,
         {}},
        {"a list whose owning group writes for another group",
         true,
         0664,
         65534,
         {{false, 0, 4}},
         7,
         false,
         [&](const fs::path& p) { return byBits(p, false); }},
        {"a sticky folder another user may write by its list", false, 01755, 0, {{false, 65534, 7}}, 7, false, {}},
        {"a file of root's group, another account's primary group",
         true,
         0664,
         0,
         {},
         7,
         true,
         [&](const fs::path& p) { return byBits(p, false); }},
        {"a folder of root's group, another account's primary group",
         false,
         0775,
         0,
         {},
         7,
         true,
         [&](const fs::path& p) { return byBits(p, true); }},
    };
    const KelTest::FileBindings accounts = Testing::AccountsWith(folder.Path(), Testing::AccountOfRootsGroup, "");
    ASSERT_TRUE(Testing::WithBoundFiles(accounts, [] { return !IsPrivateGroupOf(0, 0); }))
        << "the account of root's group was not seen in the namespace";
    EXPECT_TRUE(IsPrivateGroupOf(0, 0));
    EXPECT_FALSE(IsPrivateGroupOf(0, 65534));
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path made = folder / ("item" + std::to_string(++number));
        if (c.file)
            WriteBytes(made, "x");
        else
            fs::create_directory(made);
        ASSERT_EQ(::chmod(made.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(made.c_str(), 0, c.group), 0);
        if (!c.list.empty()) {
            ASSERT_TRUE(Testing::SetAccessList(made, c.list, c.mask)) << std::strerror(errno);
        }
        const std::string expected = c.reason ? c.reason(made) : "";
        // Each look in a child of its own when it needs the other accounts.
        const auto sees = [&](const std::function<bool()>& check) {
            return c.accountOfRootsGroup ? Testing::WithBoundFiles(accounts, check) : check();
        };
        EXPECT_TRUE(sees([&] { return ReasonOf(made, !c.file) == expected; })) << ReasonOf(made, !c.file);
        const std::string named = expected.empty() ? "(no error)" : Testing::Named(!c.file, made) + " " + expected;
        if (c.file) {
            const OpenFolder parent = OpenSafeFolder(folder.Path(), {});
            EXPECT_TRUE(sees([&] {
                return ErrorOf([&] { OpenTrustedFile(parent, made.filename().string()); }) == named;
            })) << ErrorOf([&] { OpenTrustedFile(parent, made.filename().string()); });
        } else {
            EXPECT_TRUE(
                sees([&] { return ErrorOf([&] { PrepareSafeFolder(folder.Path(), made / "Work", 0700); }) == named; }));
            EXPECT_EQ(fs::exists(made / "Work"), expected.empty());
        }
    }
}

// The one door of every file whose content steers a command opens only a
// regular file of the user or root that the rule accepts, by its name in
// a folder the walk opened: a link is refused by name and never followed, a
// pipe or a device is refused at once and never waited on, and only the
// open file is read. The row of another user's file needs root.
TEST(FileAccess, TheDoorOfAFileThatSteersACommandOpensOnlyASoundRegularFile)
{
    TempDir folder;
    WriteBytes(folder / "secret", "ROOT-ONLY");
    ::chmod((folder / "secret").c_str(), 0600);
    const fs::path name = folder / "steering";
    const auto refusal = [&](const char* reason) { return Testing::Named(false, name) + " " + reason; };
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void()> plant;
        std::string error;
    } cases[] = {
        {"a file of the user's", false, [&] { WriteBytes(name, "mine"); }, "(no error)"},
        {"nothing", false, [] {}, "(no error)"},
        {"a link to a file of the user's", false, [&] { fs::create_symlink(folder / "secret", name); },
         refusal("is a link: take it away, or put the file itself in its place")},
        {"a link to nothing", false, [&] { fs::create_symlink(folder / "none", name); },
         refusal("is a link: take it away, or put the file itself in its place")},
        {"a pipe", false, [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); },
         refusal("is not a regular file: move it away")},
        {"a folder", false, [&] { fs::create_directory(name); }, refusal("is not a regular file: move it away")},
        {"a file others may write", false,
         [&] {
             WriteBytes(name, "theirs");
             ::chmod(name.c_str(), 0666);
         },
         Testing::OthersCanWriteText(false, name)},
        {"another user's file", true,
         [&] {
             WriteBytes(name, "theirs");
             ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
         },
         Testing::AnotherUsersTextForRoot(false, name)},
    };
    const OpenFolder open = OpenSafeFolder(folder.Path(), {});
    const auto tried = Testing::CasesThisUserCanSetUp(cases);
    for (const auto& c : tried) {
        SCOPED_TRACE(c.what);
        fs::remove_all(name);
        c.plant();
        const Testing::PipeRescue rescue(name, std::chrono::seconds(5));
        const auto started = std::chrono::steady_clock::now();
        std::optional<TrustedFile> file;
        EXPECT_EQ(ErrorOf([&] { file = OpenTrustedFile(open, "steering"); }), c.error);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        if (file) {
            EXPECT_EQ(file->ReadAll(100), "mine");
            EXPECT_EQ(file->Path(), name);
            // Read from the open file, whatever now has the name.
            fs::remove(name);
            fs::create_symlink(folder / "secret", name);
            EXPECT_EQ(file->ReadAll(100), "mine");
            EXPECT_EQ(ErrorOf([&] { file->ReadAll(3); }),
                      "The file \"" + name.string() + "\" is larger than the 3 bytes a file of it may hold");
        }
    }
    // A lock is taken through the same door.
    fs::remove_all(name);
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    const OwnerLock onPipe(open, "steering", "turn", L"a test's lock");
    EXPECT_EQ(onPipe.Fault(), refusal("is not a regular file: move it away"));
    fs::remove(name);
    fs::create_symlink(folder / "secret", name);
    const OwnerLock onLink(open, "steering", "turn", L"a test's lock");
    EXPECT_EQ(onLink.Fault(), refusal("is a link: take it away, or put the file itself in its place"));
    EXPECT_EQ(ReadBytes(folder / "secret"), "ROOT-ONLY");
    if (tried.size() < std::size(cases))
        GTEST_SKIP() << "the row of another user's file needs root (to give it to uid 65534)";
}

}  // namespace
}  // namespace Orvalin
