#include "CommonLib/FileAccess.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <utility>

#include "CommonLib/Cancellation.h"
#include "CommonLib/ListedWaits.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/TextHelpers.h"

namespace Orvalin {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailFileCheck(const std::wstring& text)
{
    throw std::runtime_error(Utf16ToUtf8(text));
}

// Six letters and digits that make a temporary file's name unlikely to be
// taken; the exclusive creation decides.
std::string TemporaryNameSuffix()
{
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string suffix;
    for (int i = 0; i < 6; ++i)
        suffix += Letters[pick(generator)];
    return suffix;
}

// Names a writer may find taken before it gives up.
constexpr int TemporaryNameAttempts = 100;
// The part of the target's name a temporary name repeats, so that it stays
// within the file system's limit on a name.
constexpr std::size_t TemporaryNameStemLength = 200;

bool WriteAll(int fd, std::string_view bytes, int& error)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Whether the name holds something a write must not replace: anything but a
// regular file or a link (the link itself is replaced, never followed).
bool HoldsNonFile(const fs::path& path, struct stat& status)
{
    if (::lstat(path.c_str(), &status) != 0)
        return false;
    return !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode);
}

// Renames only when nothing has the name; link and unlink where the file
// system cannot rename that way.
int RenameWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// Bytes read from a file at a time, with a look at the cancel flag before
// each block.
constexpr std::size_t ReadBlockBytes = 1 << 20;

// Closes the descriptor when the reading ends, by a throw too.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int fd) : m_fd(fd) {}
    ~OpenDescriptor() { ::close(m_fd); }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;

private:
    int m_fd;
};

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The bytes of an open regular file as ReadOpenFileBlocks reads them, in one
// buffer of the file's size, never grown by doubling, so that memory stays
// that of the file. Failed when that room cannot be had: a file larger than
// the memory the process can have is a file that cannot be read, as the
// caller reports it (naming the file). `look`, when given, sees each block
// before it is kept, and may end the read by throwing.
FileReadEnd ReadOpenFile(int fd, const std::atomic<bool>* cancelFlag, std::string& bytes,
                         const std::function<void(std::string_view block)>& look = {})
{
    bool roomTaken = true;
    const FileReadEnd end = ReadOpenFileBlocks(
        fd, cancelFlag,
        [&](std::size_t size) {
            try {
                bytes.reserve(size);
            } catch (const std::bad_alloc&) {
                roomTaken = false;
            } catch (const std::length_error&) {
                roomTaken = false;
            }
            return roomTaken;
        },
        [&](std::string_view block) {
            if (look)
                look(block);
            bytes.append(block);
        });
    return roomTaken ? end : FileReadEnd::Failed;
}

// What a checked read that did not end whole throws.
[[noreturn]] void FailCheckedRead(FileReadEnd end, const fs::path& path, const FileReadTexts& texts)
{
    if (end == FileReadEnd::Changed)
        throw std::runtime_error(ChangedWhileReadText(path));
    throw std::runtime_error(texts.Unreadable);
}

}  // namespace

fs::path PathFromText(const std::wstring& text)
{
    return fs::u8path(Utf16ToUtf8(text));
}

fs::file_status StatusAllowingAbsent(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && status.type() != fs::file_type::not_found) {
        throw fs::filesystem_error("status", path, error);
    }
    return status;
}

void RequireExistingFile(const std::wstring& path)
{
    const fs::file_status status = StatusAllowingAbsent(PathFromText(path));
    if (!fs::exists(status)) {
        FailFileCheck(L"The file " + path + L" does not exist");
    }
    if (!fs::is_regular_file(status)) {
        throw std::runtime_error(NotAFileText(path));
    }
}

std::string NotAFileText(const std::wstring& path)
{
    return "The file system item " + Utf16ToUtf8Lossy(path) + " is not a file";
}

int OpenRegularFile(const fs::path& path)
{
    // Non-blocking for the open only: a pipe without a writer would hold it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    int error = ::fstat(fd, &status) != 0 ? errno : (S_ISREG(status.st_mode) ? 0 : NotAFileError);
    if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void CheckExportTarget(const std::wstring& path, bool force)
{
    // The name itself: a link, even one that leads nowhere, is no file to
    // replace, and a file made through it would land where the link points.
    const fs::path target = PathFromText(path);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    if (error && status.type() != fs::file_type::not_found) {
        throw fs::filesystem_error("symlink_status", target, error);
    }
    if (!fs::exists(status)) {
        return;
    }
    if (!fs::is_regular_file(status)) {
        FailFileCheck(L"The file system item " + path + L" already exists and is not a file");
    }
    if (!force) {
        FailFileCheck(L"The file " + path + L" already exists. Use --force to overwrite it.");
    }
}

FileWriteOptions ExportWriteOptions(bool force)
{
    FileWriteOptions options;
    options.Existing = force ? ExistingFile::Replace : ExistingFile::Keep;
    return options;
}

std::wstring ExportWriteFailureText(const std::wstring& path, int error, bool opened)
{
    if (error == NotAFileError) {
        return L"The file system item " + path + L" already exists and is not a file";
    }
    if (error == EEXIST && opened) {
        return L"The file " + path + L" already exists. Use --force to overwrite it.";
    }
    return opened ? L"Unable to write the file " + path : L"Unable to open the file " + path + L" for writing.";
}

// ---------------------------------------------------------------- folders

UnsafeFolderError::UnsafeFolderError(const fs::path& folder, const std::string& reason)
    : std::runtime_error("The folder \"" + folder.string() + "\" " + reason)
{}

UnsafeFileError::UnsafeFileError(const fs::path& file, Kind kind, const std::string& reason)
    : std::runtime_error("The file \"" + file.string() + "\" " + reason), m_kind(kind)
{}

namespace {

// The name of the user, or the number when the user database names none.
std::string UserName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_name;
    return std::to_string(uid);
}

// The name of the group, or the number when the group database names none.
std::string GroupName(gid_t gid)
{
    std::vector<char> buffer(65536);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->gr_name;
    return std::to_string(gid);
}

// Whether an account other than `owner` has the group as its primary group.
// The walk over the user database is one for the process at a time, as its
// place in the database is the process's. A walk that fails part-way cannot
// tell, and counts as finding one.
bool IsAnotherAccountsPrimaryGroup(uid_t owner, gid_t group)
{
    static std::mutex walk;
    const std::lock_guard<std::mutex> guard(walk);
    ::setpwent();
    std::vector<char> buffer(16384);
    bool found = false;
    for (;;) {
        struct passwd entry {};
        struct passwd* next = nullptr;
        const int error = ::getpwent_r(&entry, buffer.data(), buffer.size(), &next);
        if (error == ERANGE && buffer.size() < (1u << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error == ENOENT || (error == 0 && next == nullptr))
            break;
        if (error != 0) {
            found = true;
            break;
        }
        if (entry.pw_gid == group && entry.pw_uid != owner) {
            found = true;
            break;
        }
    }
    ::endpwent();
    return found;
}

// The extended access control list's entries that let others write, as its
// mask lets them (POSIX ACLs, in the form the kernel gives the attribute
// system.posix_acl_access: a version of 2, then entries of a tag, the
// permissions and the user's or group's number, little-endian).
struct AccessListWriters {
    // The list could not be read: what the system said.
    int error = 0;
    // No extended list: the mode bits are all there is.
    bool extended = false;
    // The owning group's entry may write.
    bool owningGroup = false;
    std::vector<uid_t> users;
    std::vector<gid_t> groups;
};

constexpr const char* AccessListAttribute = "system.posix_acl_access";
constexpr uint32_t AccessListVersion = 2;
constexpr uint16_t AclUserObject = 0x01;
constexpr uint16_t AclUser = 0x02;
constexpr uint16_t AclGroupObject = 0x04;
constexpr uint16_t AclGroup = 0x08;
constexpr uint16_t AclMask = 0x10;
constexpr uint16_t AclOther = 0x20;
constexpr uint16_t AclWrite = 0x02;
constexpr std::size_t AclHeaderBytes = 4;
constexpr std::size_t AclEntryBytes = 8;

uint32_t LittleEndian(const unsigned char* bytes, std::size_t count)
{
    uint32_t value = 0;
    for (std::size_t k = count; k > 0; --k)
        value = (value << 8) | bytes[k - 1];
    return value;
}

// The attribute's bytes; a descriptor opened only for its path (O_PATH) has
// its attributes read through its name in /proc.
ssize_t AccessListBytes(int fd, void* bytes, std::size_t size)
{
    const ssize_t n = ::fgetxattr(fd, AccessListAttribute, bytes, size);
    if (n >= 0 || errno != EBADF)
        return n;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return ::getxattr(path.c_str(), AccessListAttribute, bytes, size);
}

AccessListWriters ReadAccessListWriters(int fd)
{
    AccessListWriters writers;
    std::vector<unsigned char> bytes(AclHeaderBytes + 32 * AclEntryBytes);
    ssize_t size = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        size = AccessListBytes(fd, bytes.data(), bytes.size());
        if (size >= 0 || errno != ERANGE)
            break;
        const ssize_t needed = AccessListBytes(fd, nullptr, 0);
        if (needed < 0)
            break;
        bytes.resize(static_cast<std::size_t>(needed));
    }
    if (size < 0) {
        // No list, or a file system that keeps none.
        if (errno != ENODATA && errno != ENOTSUP && errno != EOPNOTSUPP)
            writers.error = errno;
        return writers;
    }
    const auto length = static_cast<std::size_t>(size);
    if (length < AclHeaderBytes || (length - AclHeaderBytes) % AclEntryBytes != 0 ||
        LittleEndian(bytes.data(), 4) != AccessListVersion) {
        writers.error = EINVAL;
        return writers;
    }
    uint16_t mask = 07;
    bool owningGroup = false;
    std::vector<std::pair<uint16_t, uint32_t>> named;
    for (std::size_t at = AclHeaderBytes; at < length; at += AclEntryBytes) {
        const auto tag = static_cast<uint16_t>(LittleEndian(&bytes[at], 2));
        const auto permissions = static_cast<uint16_t>(LittleEndian(&bytes[at + 2], 2));
        const uint32_t id = LittleEndian(&bytes[at + 4], 4);
        switch (tag) {
            case AclMask:
                mask = permissions;
                break;
            case AclGroupObject:
                owningGroup = (permissions & AclWrite) != 0;
                break;
            case AclUser:
            case AclGroup:
                if ((permissions & AclWrite) != 0)
                    named.emplace_back(tag, id);
                break;
            case AclUserObject:
            case AclOther:
                break;
            default:
                writers.error = EINVAL;
                return writers;
        }
    }
    writers.extended = true;
    if ((mask & AclWrite) == 0)
        return writers;
    writers.owningGroup = owningGroup;
    for (const auto& [tag, id] : named) {
        if (tag == AclUser)
            writers.users.push_back(static_cast<uid_t>(id));
        else
            writers.groups.push_back(static_cast<gid_t>(id));
    }
    return writers;
}

// "belongs to another user: ..." for an item neither the running user's
// nor root's; empty otherwise.
std::string OwnerReason(const struct stat& status, const fs::path& path)
{
    if (status.st_uid == ::geteuid() || status.st_uid == 0)
        return {};
    const std::string user = UserName(::geteuid());
    return "belongs to another user: give it to " + user + (::geteuid() == 0 ? "" : " or root") + " (chown " + user +
           " \"" + path.string() + "\")";
}

constexpr const char* LinkReason = "is a link: put a folder of its own in its place";
constexpr const char* NotFolderReason = "is not a folder: move it away or name another folder";
constexpr const char* FileLinkReason = "is a link: take it away, or put the file itself in its place";
constexpr const char* NotRegularFileReason = "is not a regular file: move it away";

[[noreturn]] void FailFolder(const char* call, const fs::path& folder, int error)
{
    throw fs::filesystem_error(call, folder, std::error_code(error, std::generic_category()));
}

}  // namespace

// Where the walk makes the open folders and the door the open files, which
// nothing else can make.
struct FolderOpener {
    static OpenFolder MakeFolder(int fd, fs::path path) { return OpenFolder(fd, std::move(path)); }
    static TrustedFile MakeFile(int fd, const struct stat& status, fs::path path)
    {
        return TrustedFile(fd, status, std::move(path));
    }

    // Opens `name` in the folder open at `parent` (AT_FDCWD: a path) as a
    // folder, never through a link when `noFollow`; makes it first when it is
    // missing and `mode` is given. The folder's status goes to `status`.
    static int OpenFolderEntry(int parent, const fs::path& name, const fs::path& shown, bool noFollow,
                               std::optional<mode_t> mode, struct stat& status)
    {
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
        int fd = ::openat(parent, name.c_str(), flags);
        if (fd < 0 && errno == ENOENT && mode) {
            // Made the owner's alone, then given its bits on the folder itself,
            // once it is open and known to be the one made.
            const bool made = ::mkdirat(parent, name.c_str(), 0700) == 0;
            if (!made && errno != EEXIST)
                FailFolder("mkdir", shown, errno);
            fd = ::openat(parent, name.c_str(), flags);
            if (fd >= 0 && made) {
                struct stat madeStatus {};
                if (::fstat(fd, &madeStatus) == 0 && madeStatus.st_uid == ::geteuid() && ::fchmod(fd, *mode) != 0) {
                    const int error = errno;
                    ::close(fd);
                    FailFolder("mkdir", shown, error);
                }
            }
        }
        if (fd < 0) {
            const int error = errno;
            struct stat entry {};
            if ((error == ELOOP || error == ENOTDIR) &&
                ::fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0)
                throw UnsafeFolderError(shown, S_ISLNK(entry.st_mode) ? LinkReason : NotFolderReason);
            FailFolder("open", shown, error);
        }
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            FailFolder("open", shown, error);
        }
        if (const std::string reason = UnsafeStatusReason(fd, status, shown, true); !reason.empty()) {
            ::close(fd);
            throw UnsafeFolderError(shown, reason);
        }
        return fd;
    }

    // The door's open: the entry `name` of the folder open at `parent`, with
    // `flags` (O_RDONLY or O_RDWR, O_CREAT with `mode`), never through a link
    // and never waiting on a pipe or a device; a regular file of the user or
    // root, its status in `status`, its descriptor blocking again. -1 with
    // errno ENOENT when nothing has the name and nothing is made.
    static int OpenFileEntry(int parent, const std::string& name, const fs::path& shown, int flags, mode_t mode,
                             struct stat& status)
    {
        const int fd = ::openat(parent, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
        if (fd < 0) {
            const int error = errno;
            struct stat entry {};
            if (::fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(entry.st_mode))
                    throw UnsafeFileError(shown, UnsafeFileError::Kind::Link, FileLinkReason);
                if (!S_ISREG(entry.st_mode))
                    throw UnsafeFileError(shown, UnsafeFileError::Kind::NotAFile, NotRegularFileReason);
                // One closed to this user that another put there is named.
                if (const std::string reason = OwnerReason(entry, shown); !reason.empty())
                    throw UnsafeFileError(shown, UnsafeFileError::Kind::Unsafe, reason);
            }
            if (error == ENOENT) {
                errno = ENOENT;
                return -1;
            }
            FailFolder("open", shown, error);
        }
        int error = ::fstat(fd, &status) != 0 ? errno : 0;
        if (error == 0 && !S_ISREG(status.st_mode)) {
            ::close(fd);
            throw UnsafeFileError(shown, UnsafeFileError::Kind::NotAFile, NotRegularFileReason);
        }
        if (error == 0) {
            if (const std::string reason = OwnerReason(status, shown); !reason.empty()) {
                ::close(fd);
                throw UnsafeFileError(shown, UnsafeFileError::Kind::Unsafe, reason);
            }
        }
        if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
            error = errno;
        if (error != 0) {
            ::close(fd);
            FailFolder("open", shown, error);
        }
        return fd;
    }
};

namespace {

// OpenSafeFolder, the root made (with its parents) with `rootMode` and the
// folders below it with `belowMode` when given.
OpenFolder OpenSafeFolderMaking(const fs::path& root, const fs::path& below, std::optional<mode_t> rootMode,
                                std::optional<mode_t> belowMode)
{
    if (rootMode) {
        if (const int error = CreateFolders(root.string(), *rootMode))
            FailFolder("mkdir", root, error);
    }
    struct stat status {};
    OpenFolder current = FolderOpener::MakeFolder(
        FolderOpener::OpenFolderEntry(AT_FDCWD, root, root, false, std::nullopt, status), root);
    fs::path shown = root;
    for (const fs::path& part : below) {
        if (part.empty() || part == "." || part == "/")
            continue;
        if (part == "..")
            throw std::invalid_argument("The folder \"" + (root / below).string() + "\" is not below \"" +
                                        root.string() + "\"");
        shown /= part;
        OpenFolder next = FolderOpener::MakeFolder(
            FolderOpener::OpenFolderEntry(current.Fd(), part, shown, true, belowMode, status), shown);
        current = std::move(next);
    }
    return current;
}

}  // namespace

bool IsPrivateGroupOf(uid_t owner, gid_t group)
{
    std::vector<char> userBuffer(16384);
    struct passwd user {};
    struct passwd* foundUser = nullptr;
    if (::getpwuid_r(owner, &user, userBuffer.data(), userBuffer.size(), &foundUser) != 0 || foundUser == nullptr ||
        user.pw_gid != group)
        return false;
    std::vector<char> groupBuffer(65536);
    struct group entry {};
    struct group* foundGroup = nullptr;
    if (::getgrgid_r(group, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 || foundGroup == nullptr)
        return false;
    if (std::strcmp(entry.gr_name, user.pw_name) != 0)
        return false;
    // No member besides the user, who is one by the primary group already.
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member)
        if (std::strcmp(*member, user.pw_name) != 0)
            return false;
    // Nor anyone who has it as theirs without being listed.
    return !IsAnotherAccountsPrimaryGroup(owner, group);
}

std::string UnsafeStatusReason(int fd, const struct stat& status, const fs::path& path, bool folder)
{
    if (std::string reason = OwnerReason(status, path); !reason.empty())
        return reason;
    const bool sticky = folder && (status.st_mode & S_ISVTX) != 0;
    const std::string quoted = "\"" + path.string() + "\"";
    const std::string noSticky = folder ? " and has no sticky bit" : "";
    const std::string modeRemedy = ": take away the write bits of its group and others (chmod go-w " + quoted + ")";
    // No entry of an access list can let anyone write unless the group bits,
    // which show its mask, do.
    bool groupWrites = (status.st_mode & S_IWGRP) != 0;
    AccessListWriters writers;
    if (groupWrites) {
        writers = ReadAccessListWriters(fd);
        if (writers.error != 0)
            return "has an access control list that cannot be read (" + std::string(std::strerror(writers.error)) +
                   "): take it away (setfacl -b " + quoted + ")";
        if (writers.extended)
            groupWrites = writers.owningGroup;
    }
    const bool othersWrite =
        (status.st_mode & S_IWOTH) != 0 || (groupWrites && !IsPrivateGroupOf(status.st_uid, status.st_gid));
    if (othersWrite)
        return sticky ? std::string() : "can be written by other users" + noSticky + modeRemedy;
    std::string named;
    std::string entries;
    const auto add = [&](const std::string& shown, const std::string& entry) {
        named += (named.empty() ? "" : ", ") + shown;
        entries += (entries.empty() ? "" : ",") + entry;
    };
    for (const uid_t user : writers.users)
        if (user != status.st_uid && user != ::geteuid() && user != 0)
            add("user " + UserName(user), "u:" + UserName(user));
    for (const gid_t group : writers.groups)
        if (!IsPrivateGroupOf(status.st_uid, group))
            add("group " + GroupName(group), "g:" + GroupName(group));
    if (named.empty() || sticky)
        return {};
    return "can be written by other users through its access control list (" + named + ")" + noSticky +
           ": take away their write (setfacl -x " + entries + " " + quoted + ")";
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

fs::path OpenFolder::Entry(const std::string& name) const
{
    return fs::path("/proc/self/fd") / std::to_string(m_fd) / name;
}

OpenFolder OpenSafeFolder(const fs::path& root, const fs::path& below, std::optional<mode_t> createMode)
{
    return OpenSafeFolderMaking(root, below, createMode, createMode);
}

std::optional<OpenFolder> OpenSafeSubfolder(const OpenFolder& parent, const std::string& name)
{
    const fs::path shown = parent.Path() / name;
    struct stat status {};
    try {
        return FolderOpener::MakeFolder(
            FolderOpener::OpenFolderEntry(parent.Fd(), name, shown, true, std::nullopt, status), shown);
    } catch (const fs::filesystem_error& e) {
        if (e.code().value() == ENOENT)
            return std::nullopt;
        throw;
    }
}

// ---------------------------------------------------------------- files that steer a command

TrustedFile::~TrustedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TrustedFile::TrustedFile(TrustedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_status(other.m_status), m_path(std::move(other.m_path))
{}

TrustedFile& TrustedFile::operator=(TrustedFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
        m_path = std::move(other.m_path);
    }
    return *this;
}

std::string TrustedFile::ReadAll(std::size_t limit, const std::atomic<bool>* cancelFlag) const
{
    if (static_cast<std::uintmax_t>(std::max<off_t>(m_status.st_size, 0)) > limit)
        throw std::runtime_error("The file \"" + m_path.string() + "\" is larger than the " + std::to_string(limit) +
                                 " bytes a file of it may hold");
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        throw std::runtime_error("Unable to read the file \"" + m_path.string() + "\"");
    std::string bytes;
    const FileReadEnd end = ReadOpenFile(m_fd, cancelFlag, bytes);
    if (end == FileReadEnd::Changed)
        throw std::runtime_error(ChangedWhileReadText(m_path));
    if (end != FileReadEnd::Complete)
        throw std::runtime_error("Unable to read the file \"" + m_path.string() + "\"");
    return bytes;
}

std::optional<TrustedFile> OpenTrustedFile(const OpenFolder& folder, const std::string& name)
{
    const fs::path shown = folder.Path() / name;
    struct stat status {};
    const int fd = FolderOpener::OpenFileEntry(folder.Fd(), name, shown, O_RDONLY, 0, status);
    if (fd < 0)
        return std::nullopt;
    TrustedFile file = FolderOpener::MakeFile(fd, status, shown);
    if (const std::string reason = UnsafeStatusReason(fd, status, shown, false); !reason.empty())
        throw UnsafeFileError(shown, UnsafeFileError::Kind::Unsafe, reason);
    return file;
}

namespace {
constexpr mode_t OwnerLockMode = 0600;
constexpr std::chrono::milliseconds OwnerLockLookInterval{20};
}  // namespace

OwnerLock::OwnerLock(const OpenFolder& folder, const char* name, std::string_view waitKind, const std::wstring& shownAs,
                     std::optional<std::chrono::steady_clock::duration> limit)
{
    const fs::path file = folder.Path() / name;
    struct stat st {};
    try {
        m_fd = FolderOpener::OpenFileEntry(folder.Fd(), name, file, O_RDWR | O_CREAT, OwnerLockMode, st);
        if (m_fd < 0) {
            m_error = ENOENT;
            return;
        }
        // An earlier version's lock file open to others is closed to them.
        if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != OwnerLockMode &&
            (::fchmod(m_fd, OwnerLockMode) != 0 || ::fstat(m_fd, &st) != 0)) {
            m_error = errno;
            return;
        }
        if (const std::string reason = UnsafeStatusReason(m_fd, st, file, false); !reason.empty())
            throw UnsafeFileError(file, UnsafeFileError::Kind::Unsafe, reason);
    } catch (const UnsafeFileError& e) {
        m_fault = e.what();
        return;
    } catch (const fs::filesystem_error& e) {
        m_error = e.code().value();
        return;
    }
    if (Take())
        return;
    PolledWait wait(waitKind);
    const auto began = std::chrono::steady_clock::now();
    auto shown = began;
    // Looked at soon again, as most writers hold the lock for a moment, then
    // less often.
    std::chrono::microseconds pause{500};
    while (!Take()) {
        if (limit && std::chrono::steady_clock::now() - began >= *limit) {
            m_timedOut = true;
            return;
        }
        ShowLongWait(shownAs, began, shown);
        if (!wait.Pause(pause))
            throw std::runtime_error(OperationCancelledText);
        pause = std::min<std::chrono::microseconds>(pause * 2, OwnerLockLookInterval);
    }
}

OwnerLock::~OwnerLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OwnerLock::Take()
{
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return false;
        m_error = errno;
        return true;
    }
}

void RequireSafeFolder(const fs::path& folder, bool followLink)
{
    // Opened for its path alone, which needs no right to list it, and looked
    // at through that open item, never by its name again.
    const int fd = ::open(folder.c_str(), O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        throw fs::filesystem_error(followLink ? "stat" : "lstat", folder,
                                   std::error_code(errno, std::generic_category()));
    }
    const OpenDescriptor open(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        throw fs::filesystem_error(followLink ? "stat" : "lstat", folder,
                                   std::error_code(errno, std::generic_category()));
    }
    if (S_ISLNK(status.st_mode)) {
        throw UnsafeFolderError(folder, LinkReason);
    }
    if (!S_ISDIR(status.st_mode)) {
        throw UnsafeFolderError(folder, NotFolderReason);
    }
    if (const std::string reason = UnsafeStatusReason(fd, status, folder, true); !reason.empty()) {
        throw UnsafeFolderError(folder, reason);
    }
}

OpenFolder PrepareSafeFolder(const fs::path& base, const fs::path& folder, mode_t mode)
{
    const fs::path relative = folder.lexically_normal().lexically_relative(base.lexically_normal());
    if (relative.empty() || *relative.begin() == "..") {
        throw std::invalid_argument("The folder \"" + folder.string() + "\" is not below \"" + base.string() + "\"");
    }
    return OpenSafeFolderMaking(base, relative, 0700, mode);
}

// ---------------------------------------------------------------- folders' entries

namespace {

// A path whose bytes need not be UTF-8, for a message: what is UTF-8 as it
// stands, any other byte as \x and its two hex digits.
std::string ShownPath(std::string_view bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    while (!bytes.empty()) {
        const std::size_t bad = FirstInvalidUtf8(bytes);
        shown.append(bytes.substr(0, bad));
        if (bad == std::string_view::npos)
            break;
        const auto byte = static_cast<unsigned char>(bytes[bad]);
        shown += std::string("\\x") + Hex[byte >> 4] + Hex[byte & 0xF];
        bytes.remove_prefix(bad + 1);
    }
    return shown;
}

FolderEntry LookAtFolderEntry(const fs::path& path)
{
    FolderEntry entry;
    entry.Path = path;
    const std::string name = path.filename().string();
    const std::size_t notUtf8 = FirstInvalidUtf8(name);
    entry.Name = notUtf8 == std::string::npos ? Utf8ToUtf16(name) : DecodeEightBitText(name);
    const std::string shown = ShownPath(path.native());
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && status.type() != fs::file_type::not_found) {
        entry.Refusal = error.value() == ELOOP
                            ? "The file system item " + shown + " is a link that leads round in a loop"
                            : "Unable to look at the file system item " + shown + ": " + error.message();
        return entry;
    }
    if (fs::is_directory(status)) {
        entry.What = FolderEntry::Kind::Folder;
        return entry;
    }
    if (notUtf8 != std::string::npos) {
        entry.Refusal = "The name of the file " + shown + " is not valid UTF-8 (byte offset " +
                        std::to_string(notUtf8) + " of the name)";
        return entry;
    }
    if (!fs::exists(status)) {
        entry.Refusal = "The file " + shown + " does not exist";
        return entry;
    }
    if (!fs::is_regular_file(status)) {
        entry.Refusal = "The file system item " + shown + " is not a file";
        return entry;
    }
    entry.What = FolderEntry::Kind::File;
    return entry;
}

}  // namespace

std::vector<FolderEntry> ListFolderEntries(const fs::path& folder, const std::atomic<bool>& cancelFlag)
{
    const auto failed = [&](const std::error_code& error) {
        return std::runtime_error("Unable to read the folder " + ShownPath(folder.native()) + ": " + error.message());
    };
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    if (error)
        throw failed(error);
    std::vector<FolderEntry> entries;
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        if (error)
            throw failed(error);
        ThrowIfCancelled(cancelFlag);
        entries.push_back(LookAtFolderEntry(entry->path()));
    }
    if (error)
        throw failed(error);
    return entries;
}

FileReadEnd ReadOpenFileBlocks(int fd, const std::atomic<bool>* cancelFlag,
                               const std::function<bool(std::size_t size)>& begin,
                               const std::function<void(std::string_view block)>& take)
{
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return FileReadEnd::Failed;
    const auto size = static_cast<std::size_t>(std::max<off_t>(opened.st_size, 0));
    if (!begin(size))
        return FileReadEnd::Failed;
    const std::unique_ptr<char[]> block(new char[ReadBlockBytes]);
    // Never more than the file held when it was opened: a file that a
    // writer keeps appending to would otherwise be read until memory ran out.
    for (std::size_t left = size; left > 0;) {
        if (cancelFlag != nullptr)
            ThrowIfCancelled(*cancelFlag);
        const ssize_t n = ::read(fd, block.get(), std::min(left, ReadBlockBytes));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FileReadEnd::Failed;
        // Cut short meanwhile.
        if (n == 0)
            return FileReadEnd::Changed;
        take(std::string_view(block.get(), static_cast<std::size_t>(n)));
        left -= static_cast<std::size_t>(n);
    }
    return FindOpenFileEnd(fd, opened, std::span<char>(block.get(), ReadBlockBytes));
}

FileReadEnd FindOpenFileEnd(int fd, const struct stat& opened, std::span<char> block)
{
    // The end must be where the size said: a file that grew meanwhile, or
    // one whose size says less than it holds (as some files of the kernel's
    // own file systems do), would give only a part of itself as if it were
    // the whole. The look reads as a block does: some such files refuse a
    // read of a single byte.
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FileReadEnd::Failed;
        if (n > 0)
            return FileReadEnd::Changed;
        break;
    }
    // Written over in place meanwhile, its size the same.
    struct stat read {};
    if (::fstat(fd, &read) != 0)
        return FileReadEnd::Failed;
    if (read.st_size != opened.st_size || !SameTime(read.st_mtim, opened.st_mtim))
        return FileReadEnd::Changed;
    return FileReadEnd::Complete;
}

std::string ChangedWhileReadText(const fs::path& path)
{
    return "The file " + QuotedForMessage(WideFromExceptionText(path.c_str())) +
           " changed while it was read: it is no longer what it was when it was opened";
}

FileReadTexts PlainFileReadTexts(const std::wstring& path)
{
    const std::string shown = Utf16ToUtf8Lossy(path);
    return {"The file " + shown + " does not exist", NotAFileText(path),
            "Unable to open the file " + shown + " for reading"};
}

namespace {

// ReadCheckedFileBytes, `look` seeing each block as ReadOpenFile gives it.
std::string ReadCheckedBytes(const fs::path& path, const FileReadTexts& texts, const std::atomic<bool>& cancelFlag,
                             const std::function<void(std::string_view block)>& look)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw std::runtime_error(texts.Missing);
        throw std::runtime_error(errno == NotAFileError ? texts.NotFile : texts.Unreadable);
    }
    const OpenDescriptor open(fd);
    std::string bytes;
    if (const FileReadEnd end = ReadOpenFile(fd, &cancelFlag, bytes, look); end != FileReadEnd::Complete)
        FailCheckedRead(end, path, texts);
    return bytes;
}

}  // namespace

std::string ReadCheckedFileBytes(const fs::path& path, const FileReadTexts& texts, const std::atomic<bool>& cancelFlag)
{
    return ReadCheckedBytes(path, texts, cancelFlag, {});
}

namespace {

// A file's bytes that must be UTF-8, without the mark editors write.
std::string Utf8WithoutMark(std::string content, std::wstring_view shownPath, const std::atomic<bool>& cancelFlag)
{
    // Looked at with the mark, so that the place named is the file's own.
    RefuseNotUtf8File(content, shownPath, cancelFlag);
    RemoveUtf8ByteOrderMark(content, cancelFlag);
    return content;
}

// The look of ReadCheckedUtf8Lines at the blocks of a file as they are read:
// each line measured as an editor shows it, without its line end (a line
// feed, or a carriage return and a line feed) and, for the first, without
// the file's byte-order mark.
class LineLengthLook {
public:
    LineLengthLook(std::wstring_view shownPath, std::size_t longestLine)
        : m_shownPath(shownPath), m_longestLine(longestLine)
    {}

    void Take(std::string_view block)
    {
        if (m_start.size() < Utf8ByteOrderMark.size())
            m_start.append(block.substr(0, Utf8ByteOrderMark.size() - m_start.size()));
        for (std::size_t at = 0;;) {
            const std::size_t end = block.find('\n', at);
            const std::string_view part =
                block.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
            m_length += part.size();
            if (!part.empty())
                m_endsInReturn = part.back() == '\r';
            // A carriage return at the end so far may yet be half of the
            // line's end: counted only once a byte other than a line feed
            // follows it.
            Require(m_length - (m_endsInReturn ? 1 : 0));
            if (end == std::string_view::npos)
                return;
            m_length = 0;
            m_endsInReturn = false;
            ++m_line;
            at = end + 1;
        }
    }

    // The last line's carriage return, with no line feed after it, is the
    // line's own.
    void End() { Require(m_length); }

private:
    void Require(std::size_t length) const
    {
        // The mark is no part of the first line; until three bytes are read,
        // as much of it as they match.
        const std::size_t mark =
            m_line == 1 && Utf8ByteOrderMark.starts_with(m_start) ? m_start.size() : std::size_t{0};
        if (length - std::min(length, mark) > m_longestLine)
            throw std::runtime_error("Line " + std::to_string(m_line) + " of the file " +
                                     QuotedForMessage(m_shownPath) + " is longer than the " +
                                     std::to_string(m_longestLine) + " bytes a line of it may hold");
    }

    std::wstring_view m_shownPath;
    std::size_t m_longestLine;
    // The file's first bytes, as far as the mark reaches.
    std::string m_start;
    // The line's number and how many bytes of it are read, a carriage
    // return at their end among them.
    std::size_t m_line = 1;
    std::size_t m_length = 0;
    bool m_endsInReturn = false;
};

}  // namespace

void RemoveUtf8ByteOrderMark(std::string& bytes, const std::atomic<bool>& cancelFlag)
{
    if (!bytes.starts_with(Utf8ByteOrderMark))
        return;
    const std::size_t shift = Utf8ByteOrderMark.size();
    for (std::size_t at = shift; at < bytes.size(); at += ReadBlockBytes) {
        ThrowIfCancelled(cancelFlag);
        const std::size_t count = std::min(ReadBlockBytes, bytes.size() - at);
        std::memmove(bytes.data() + at - shift, bytes.data() + at, count);
    }
    bytes.resize(bytes.size() - shift);
}

std::string ReadCheckedUtf8File(const fs::path& path, const FileReadTexts& texts, std::wstring_view shownPath,
                                const std::atomic<bool>& cancelFlag)
{
    return Utf8WithoutMark(ReadCheckedFileBytes(path, texts, cancelFlag), shownPath, cancelFlag);
}

std::string ReadCheckedUtf8Lines(const fs::path& path, const FileReadTexts& texts, std::wstring_view shownPath,
                                 std::size_t longestLine, const std::atomic<bool>& cancelFlag)
{
    LineLengthLook look(shownPath, longestLine);
    std::string bytes = ReadCheckedBytes(path, texts, cancelFlag, [&](std::string_view block) { look.Take(block); });
    look.End();
    return Utf8WithoutMark(std::move(bytes), shownPath, cancelFlag);
}

std::string NotUtf8FileText(std::size_t line, std::size_t offset, std::wstring_view path)
{
    return "Line " + std::to_string(line) + " of the file " + QuotedForMessage(path) +
           " is not valid UTF-8 (byte offset " + std::to_string(offset) + ").";
}

void RefuseNotUtf8File(std::string_view fileBytes, std::wstring_view path)
{
    static const std::atomic<bool> neverCancelled{false};
    RefuseNotUtf8File(fileBytes, path, neverCancelled);
}

void RefuseNotUtf8File(std::string_view fileBytes, std::wstring_view path, const std::atomic<bool>& cancelFlag)
{
    // Looked at a block at a time, each ending before a byte that begins a
    // character, so that no sequence is cut: a large file's look ends soon
    // after a cancel.
    std::size_t at = std::string_view::npos;
    for (std::size_t start = 0; start < fileBytes.size();) {
        ThrowIfCancelled(cancelFlag);
        std::size_t end = std::min(fileBytes.size(), start + ReadBlockBytes);
        while (end < fileBytes.size() && (static_cast<unsigned char>(fileBytes[end]) & 0xC0) == 0x80)
            ++end;
        if (const std::size_t bad = FirstInvalidUtf8(fileBytes.substr(start, end - start));
            bad != std::string_view::npos) {
            at = start + bad;
            break;
        }
        start = end;
    }
    if (at == std::string_view::npos) {
        return;
    }
    throw std::runtime_error(NotUtf8FileText(LineAtOffset(fileBytes, at, cancelFlag), at, path));
}

std::size_t LineAtOffset(std::string_view bytes, std::size_t offset, const std::atomic<bool>& cancelFlag)
{
    std::size_t line = 1;
    for (std::size_t at = 0; at < offset && at < bytes.size(); at += ReadBlockBytes) {
        ThrowIfCancelled(cancelFlag);
        const std::string_view block = bytes.substr(at, std::min(ReadBlockBytes, offset - at));
        line += static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
    }
    return line;
}

std::optional<std::string> ReadWholeFile(const fs::path& path)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return std::nullopt;
    const OpenDescriptor open(fd);
    std::string bytes;
    if (ReadOpenFile(fd, nullptr, bytes) != FileReadEnd::Complete)
        return std::nullopt;
    return bytes;
}

// ---------------------------------------------------------------- writing

std::optional<mode_t> KeptPermissions(const struct stat& status)
{
    if (status.st_uid != ::geteuid())
        return std::nullopt;
    return status.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
}

AtomicFileWriter::AtomicFileWriter(fs::path path, FileWriteOptions options)
    : m_path(std::move(path)), m_options(options)
{
    std::optional<mode_t> mode = m_options.ExactMode;
    struct stat existing {};
    if (HoldsNonFile(m_path, existing)) {
        m_error = NotAFileError;
        return;
    }
    if (!mode && m_options.KeepPermissions && S_ISREG(existing.st_mode))
        mode = KeptPermissions(existing);

    const fs::path folder = m_path.has_parent_path() ? m_path.parent_path() : fs::path(".");
    const std::string stem = "." + m_path.filename().string().substr(0, TemporaryNameStemLength) + ".";
    int error = EEXIST;
    for (int attempt = 0; attempt < TemporaryNameAttempts && m_fd < 0 && error == EEXIST; ++attempt) {
        const fs::path candidate = folder / (stem + TemporaryNameSuffix() + ".tmp");
        // Owner-only until the bits are set on the file itself, when they
        // must not pass through the umask.
        m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode ? 0600 : m_options.NewFileMode);
        if (m_fd >= 0)
            m_temporary = candidate;
        else
            error = errno;
    }
    if (m_fd < 0) {
        m_error = error;
        return;
    }
    m_opened = true;
    if (mode && ::fchmod(m_fd, *mode) != 0)
        Fail(errno);
}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

void AtomicFileWriter::Fail(int error)
{
    if (m_error == 0)
        m_error = error != 0 ? error : EIO;
    Discard();
}

void AtomicFileWriter::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool AtomicFileWriter::Write(std::string_view bytes)
{
    if (m_fd < 0 || m_error != 0)
        return false;
    int error = 0;
    if (!WriteAll(m_fd, bytes, error)) {
        Fail(error);
        return false;
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (m_fd < 0 || m_error != 0)
        return false;
    // On disk before it takes the name, so that a crash leaves the old file
    // or the whole new one.
    if (::fsync(m_fd) != 0) {
        Fail(errno);
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        Fail(errno);
        return false;
    }
    // Looked at again: something else may have taken the name while the
    // content was written.
    struct stat existing {};
    if (m_options.Existing == ExistingFile::Replace && HoldsNonFile(m_path, existing)) {
        Fail(NotAFileError);
        return false;
    }
    if (m_options.Cancel != nullptr && m_options.Cancel->load()) {
        Discard();
        throw std::runtime_error(OperationCancelledText);
    }
    const int error = m_options.Existing == ExistingFile::Keep
                          ? RenameWithoutReplacing(m_temporary, m_path)
                          : (::rename(m_temporary.c_str(), m_path.c_str()) == 0 ? 0 : errno);
    if (error != 0) {
        Fail(error);
        return false;
    }
    m_temporary.clear();
    m_committed = true;
    return true;
}

FileWriteResult WriteFileAtomically(const fs::path& path, std::string_view bytes, const FileWriteOptions& options)
{
    AtomicFileWriter writer(path, options);
    if (!writer.IsOpen())
        return {writer.Error(), false};
    if (!writer.Write(bytes) || !writer.Commit())
        return {writer.Error(), true};
    return {};
}

void CopyFileAtomically(const fs::path& from, const fs::path& to, std::error_code& error,
                        const std::atomic<bool>& cancelFlag)
{
    error.clear();
    const int source = OpenRegularFile(from);
    if (source < 0) {
        error.assign(errno == NotAFileError ? EINVAL : errno, std::generic_category());
        return;
    }
    const OpenDescriptor open(source);
    struct stat status {};
    if (::fstat(source, &status) != 0) {
        error.assign(errno, std::generic_category());
        return;
    }
    // The copy is a new file of this user's: the source's bits only as
    // KeptPermissions keeps them.
    FileWriteOptions options;
    options.ExactMode = KeptPermissions(status);
    AtomicFileWriter writer(to, options);
    bool written = writer.IsOpen();
    // The read loop of every whole file: no more than the file held when it
    // was opened, and a file that changed meanwhile is no copy of anything.
    const FileReadEnd end = ReadOpenFileBlocks(
        source, &cancelFlag, [&](std::size_t) { return written; },
        [&](std::string_view block) { written = written && writer.Write(block); });
    if (end == FileReadEnd::Changed)
        throw std::runtime_error(ChangedWhileReadText(from));
    if (end == FileReadEnd::Failed && written)
        error.assign(errno != 0 ? errno : EIO, std::generic_category());
    else if (!(written && writer.Commit()))
        error.assign(writer.Error(), std::generic_category());
}

void CopyFileAtomically(const fs::path& from, const fs::path& to, const std::atomic<bool>& cancelFlag)
{
    std::error_code error;
    CopyFileAtomically(from, to, error, cancelFlag);
    if (error)
        throw fs::filesystem_error("copy_file", from, to, error);
}

int CreateNewFile(const fs::path& path, mode_t mode, int flags)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | flags, mode);
    // The creation mode passes through the umask; the bits are set on the
    // file itself, never by its name.
    if (fd >= 0)
        ::fchmod(fd, mode);
    return fd;
}

}  // namespace Orvalin
