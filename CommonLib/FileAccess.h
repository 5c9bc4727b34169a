#pragma once
// Files as the program reads and writes them: paths named by wide texts, the
// checks of a file to read or a target to export to, reading with clear
// errors, and the one way every file is written.
//
// Writing never touches the file in place. The content goes into a new
// temporary file beside the target, created exclusively and never through a
// link, and is renamed over the target only once it is complete and on disk.
// A failure part-way (a full disk, a file size limit, a cancellation) leaves
// the old file whole and no temporary file behind; a link at the target's
// name is replaced, never followed. Anything else at the name that is not a
// regular file (a device, a pipe, a folder, a socket) is never replaced: the
// write fails with NotAFileError.
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace Orvalin {

// A file name given as a wide text, in UTF-8 on the file system.
std::filesystem::path PathFromText(const std::wstring& text);

// The status of a path, where an absent item is no failure: the callers name
// it themselves. Any other failure to look throws.
std::filesystem::file_status StatusAllowingAbsent(const std::filesystem::path& path);

// "The file <path> does not exist"; "The file system item <path> is not a
// file"; the file-system error "status" when the status cannot be read.
void RequireExistingFile(const std::wstring& path);

// Refuses an export target that exists and is no file, a link included
// ("The file system item <path> already exists and is not a file"), or is a
// file and `force` is not given ("The file <path> already exists. Use --force
// to overwrite it."). Looks at the name itself, never through a link; creates
// nothing.
void CheckExportTarget(const std::wstring& path, bool force);

// ---------------------------------------------------------------- folders

// A folder where another user could put, replace or take away what the
// program writes, or that leads elsewhere: "The folder "<path>" <reason>",
// the reason saying what to change ("... has no sticky bit: take away the
// write bits of its group and others (chmod go-w "<path>")").
class UnsafeFolderError : public std::runtime_error {
public:
    UnsafeFolderError(const std::filesystem::path& folder, const std::string& reason);
};

// Whether the group is the private group of the user `owner`: the group of
// the user's own name that is the user's primary group, has no member in
// the group database and is no other account's primary group (as an
// account such as "operator" has the group of root on some systems, without
// being listed as its member). A write bit for such a group lets nobody else
// write, so it is no reason to refuse a folder or file (as under a umask of
// 002 with a group for each user).
bool IsPrivateGroupOf(uid_t owner, gid_t group);

// What makes a folder (`folder`) or a file another user could change, as the
// open item `fd` and its status show it: "belongs to another user: give it
// to <user> or root (chown <user> "<path>")", "can be written by other users
// and has no sticky bit: take away ..." (a file: "can be written by other
// users: take away ..."), or, for write that an extended access control list
// gives, "can be written by other users through its access control list
// (user <name>, group <name>)...: take away their write (setfacl -x
// u:<name>,g:<name> "<path>")"; empty when it is the running user's or
// root's, and nobody but the user, the owner, root and the owner's private
// group may write in it, whatever grants the write (the mode bits, or the
// list's entries as its mask lets them), except that, for a folder, the
// sticky bit keeps every writer to their own entries. The list is read only
// when the group bits allow writing, as they must for any of its entries
// to.
std::string UnsafeStatusReason(int fd, const struct stat& status, const std::filesystem::path& path, bool folder);

// An open folder, closed when it goes; moves, never copies. Only the walk
// below makes one, so that one in hand is a folder the rule accepted.
class OpenFolder {
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int Fd() const noexcept { return m_fd; }
    // The folder's path as it was reached, for messages.
    const std::filesystem::path& Path() const noexcept { return m_path; }
    // A path to the entry `name` of this very folder, through the open
    // descriptor, so that whatever is done with it later happens in this
    // folder even if another is put in its place meanwhile.
    std::filesystem::path Entry(const std::string& name) const;

private:
    friend struct FolderOpener;
    OpenFolder(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd = -1;
    std::filesystem::path m_path;
};

// The one way every folder of the settings store, of the service units and
// of the program's private and data folders is opened or made. `root`, which
// may be reached through links, is made with its missing parents first when
// `createMode` is given; then, from it down to `root / below`, each folder is
// opened from the one above it without following a link (openat with
// O_NOFOLLOW), made there when missing and `createMode` is given (mkdirat,
// then given exactly those bits whatever the umask), and checked as
// UnsafeStatusReason checks it before the next is opened: nothing is ever
// made or looked for below a folder another user controls, and no link
// below the root leads elsewhere. Throws UnsafeFolderError ("is a link",
// "is not a folder", what UnsafeStatusReason says), or the file-system error
// "open" ("mkdir") naming the folder when it is missing or cannot be opened
// or made.
OpenFolder OpenSafeFolder(const std::filesystem::path& root, const std::filesystem::path& below,
                          std::optional<mode_t> createMode = std::nullopt);

// The folder `name` of the open folder `parent`, opened as the walk opens
// each folder below its root; nothing when there is no entry of that name.
// Throws as OpenSafeFolder does.
std::optional<OpenFolder> OpenSafeSubfolder(const OpenFolder& parent, const std::string& name);

// Refuses a folder the program is about to write files in unless it is a
// folder (a link to one only when `followLink`) that UnsafeStatusReason
// finds sound. Throws UnsafeFolderError ("is a link", "is not a folder",
// what UnsafeStatusReason says), or the file-system error "lstat" ("stat")
// when the folder cannot be looked at.
void RequireSafeFolder(const std::filesystem::path& folder, bool followLink = false);

// Makes `folder`, at or below `base`, ready for files: OpenSafeFolder with
// `base` as its root, made owner-only with its missing parents when absent,
// and `mode` for the folders made below it; the folder, open.
// std::invalid_argument for a `folder` outside `base`.
OpenFolder PrepareSafeFolder(const std::filesystem::path& base, const std::filesystem::path& folder, mode_t mode);

// An exclusive lock on the file `name` of `folder`, for a read-modify-write
// of what the folder holds. flock locks belong to the open file, so threads
// of one process exclude each other as well as other processes do. The lock
// file holds nothing, but whoever can open it can take the lock and hold
// every writer: it is its owner's alone (0600, an earlier one's looser bits
// taken away). It is opened as OpenTrustedFile opens a file: a link planted
// at its name, a pipe or anything else that is no regular file, and one
// another user put there (in a folder with the sticky bit) are refused by
// name (Fault()), never followed or waited on. While another holds the lock, the wait is one of the
// program's listed waits of `waitKind` (ListedWaits.h), shown after a while
// as the wait for `shownAs`: the cancel ends it within a look, throwing
// "Operation has been cancelled" before anything is written; past `limit`,
// when one is given, TimedOut() says so and the lock is not had.
class OwnerLock {
public:
    OwnerLock(const OpenFolder& folder, const char* name, std::string_view waitKind, const std::wstring& shownAs,
              std::optional<std::chrono::steady_clock::duration> limit = std::nullopt);
    ~OwnerLock();
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;
    // The file-system error that kept the lock from being had, or 0.
    int Error() const noexcept { return m_error; }
    // What is wrong with a lock file another user put there, or "".
    const std::string& Fault() const noexcept { return m_fault; }
    bool TimedOut() const noexcept { return m_timedOut; }
    // Whether the lock is held.
    bool Held() const noexcept { return m_error == 0 && m_fault.empty() && !m_timedOut; }

private:
    bool Take();

    int m_fd = -1;
    int m_error = 0;
    bool m_timedOut = false;
    std::string m_fault;
};

// ---------------------------------------------------------------- files that steer a command

// A file whose content steers what a command does (a record of the settings
// store, a unit file and its drop-ins, a scheduler's configuration, a run
// record, a lock, the earlier file an undo puts back) that another user
// could have planted or could change: "The file "<path>" <reason>".
class UnsafeFileError : public std::runtime_error {
public:
    enum class Kind {
        // A link at the name, never followed.
        Link,
        // A pipe, a device, a folder or a socket.
        NotAFile,
        // What UnsafeStatusReason says.
        Unsafe,
    };
    UnsafeFileError(const std::filesystem::path& file, Kind kind, const std::string& reason);
    Kind What() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// A regular file of a sound folder as the one door opened it, closed when it
// goes; moves, never copies. Only OpenTrustedFile makes one: every read of
// such a file is a read of this open file, never of its name again.
class TrustedFile {
public:
    ~TrustedFile();
    TrustedFile(TrustedFile&& other) noexcept;
    TrustedFile& operator=(TrustedFile&& other) noexcept;
    TrustedFile(const TrustedFile&) = delete;
    TrustedFile& operator=(const TrustedFile&) = delete;

    int Fd() const noexcept { return m_fd; }
    // As fstat gave it when the file was opened.
    const struct stat& Status() const noexcept { return m_status; }
    // The file's path as it was reached, for messages.
    const std::filesystem::path& Path() const noexcept { return m_path; }
    // Every byte of the file, read from its start as ReadOpenFileBlocks
    // reads it, the flag looked at before every block when given ("Operation
    // has been cancelled"); ChangedWhileReadText when the file changed while
    // it was read, "Unable to read the file "<path>"" when a read fails, and
    // "The file "<path>" is larger than the <limit> bytes a file of it may
    // hold" for a larger one, before its bytes are read.
    std::string ReadAll(std::size_t limit, const std::atomic<bool>* cancelFlag = nullptr) const;

private:
    friend struct FolderOpener;
    TrustedFile(int fd, const struct stat& status, std::filesystem::path path)
        : m_fd(fd), m_status(status), m_path(std::move(path))
    {}

    int m_fd = -1;
    struct stat m_status {};
    std::filesystem::path m_path;
};

// The one door of every file whose content steers a command: the entry
// `name` of `folder` (a folder the walk opened and the rule accepted) opened
// for reading without following a link (O_NOFOLLOW) and without waiting on a
// pipe or a device (O_NONBLOCK, taken away once the file is known to be a
// regular one), and checked through fstat on the open file: a regular file
// of the running user or root that UnsafeStatusReason finds sound. Nothing
// when there is no entry of that name. Throws UnsafeFileError ("is a link:
// ...", "is not a regular file: ...", what UnsafeStatusReason says), or the
// file-system error "open" naming the file when it cannot be opened.
std::optional<TrustedFile> OpenTrustedFile(const OpenFolder& folder, const std::string& name);

// ---------------------------------------------------------------- folders' entries

// One entry of a folder as a walk over the folder's files sees it, looked at
// through a link.
struct FolderEntry {
    enum class Kind {
        // A regular file, or a link to one.
        File,
        // A folder, or a link to one: the walks pass over it.
        Folder,
        // What no walk can take, Refusal saying why and naming it.
        Refused,
    };
    Kind What = Kind::Refused;
    std::filesystem::path Path;
    // The entry's name as wide text, for matching it: UTF-8 decoded, or a
    // name that is not UTF-8 as the 8-bit text it would be
    // (DecodeEightBitText), which only a refusal shows.
    std::wstring Name;
    // What is wrong, naming the entry's path:
    //   "The name of the file <path> is not valid UTF-8 (byte offset <n> of
    //   the name)", each byte that is not UTF-8 shown as \x and its hex;
    //   "The file system item <path> is a link that leads round in a loop";
    //   "The file <path> does not exist" (a link that leads nowhere);
    //   NotAFileText (a pipe, a device, a socket, or a link to one);
    //   "Unable to look at the file system item <path>: <the system's text>".
    std::string Refusal;
};

// Every entry of the folder, each looked at, in the order the system lists
// them; the flag looked at between entries ("Operation has been cancelled").
// "Unable to read the folder <path>: <the system's text>" when the folder
// cannot be listed.
std::vector<FolderEntry> ListFolderEntries(const std::filesystem::path& folder, const std::atomic<bool>& cancelFlag);

// What a checked read says, each text whole, naming the path as its caller
// names it.
struct FileReadTexts {
    // Nothing at the path, a link that leads nowhere included.
    std::string Missing;
    // A folder, a pipe, a device, a socket, or a link to one.
    std::string NotFile;
    // Any other failure to open or read it.
    std::string Unreadable;
};

// "The file <path> does not exist", NotAFileText and "Unable to open the
// file <path> for reading": what the commands that name a file plainly say.
FileReadTexts PlainFileReadTexts(const std::wstring& path);

// How a read of an open regular file ended.
enum class FileReadEnd {
    // Every byte the file held when it was opened, and nothing after them.
    Complete,
    // A read failed (an I/O error), or the room for the bytes could not be had.
    Failed,
    // The file is no longer what it was when it was opened: it grew (a
    // writer appending), it was cut short or written over in place, or it
    // holds more than its size says (as some files of the kernel's own file
    // systems do, whose size reads 0).
    Changed,
};

// The one read loop of a whole file, open at `fd` (as OpenRegularFile opens
// it) at its start. `begin` gets the file's size when it was opened and says
// whether the read may go on (false: Failed); `take` gets the bytes block by
// block, never more than that size in all, so that a file that keeps
// growing is never read on to the end of memory. Once that many bytes are
// read, one more read must find the end and the file its size and
// modification time unchanged, else the read ends Changed. The flag, when
// given, is looked at before every block ("Operation has been cancelled",
// thrown).
FileReadEnd ReadOpenFileBlocks(int fd, const std::atomic<bool>* cancelFlag,
                               const std::function<bool(std::size_t size)>& begin,
                               const std::function<void(std::string_view block)>& take);

// The look that ends ReadOpenFileBlocks, for a reader of its own that has
// taken the whole size of the file open at `fd` (`opened`, as fstat gave it
// when the file was opened): one more read, into `block` (some files of the
// kernel's refuse a read of a single byte), must find the end, and the file
// its size and modification time unchanged; Complete, else Changed, or
// Failed when a read or the look at the file fails.
FileReadEnd FindOpenFileEnd(int fd, const struct stat& opened, std::span<char> block);

// "The file "<path>" changed while it was read: it is no longer what it was
// when it was opened": the refusal of a read that ended Changed.
std::string ChangedWhileReadText(const std::filesystem::path& path);

// The one read of a whole file to read: its bytes as they are. Only a
// regular file is read (a link to one counts), opened as OpenRegularFile
// opens it, so that a pipe, a device or a folder is refused at once, before
// anything waits on it or reads without end. The bytes go into one buffer
// of the file's size, so that memory is that of the file; the cancel flag is
// looked at before every block of the read, so that "cancel" or a signal
// ends the read of a large or slow file within the block ("Operation has
// been cancelled"). Throws std::runtime_error with the caller's text when
// nothing is at the path, the item is no regular file, or it cannot be
// opened or read, and ChangedWhileReadText when the file changed while it
// was read (ReadOpenFileBlocks).
std::string ReadCheckedFileBytes(const std::filesystem::path& path, const FileReadTexts& texts,
                                 const std::atomic<bool>& cancelFlag);

// The byte-order mark some editors write at the start of a UTF-8 file.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Takes a leading byte-order mark off the bytes, which move within their own
// room a block at a time, the flag looked at before each ("Operation has
// been cancelled"): a large file's text is never copied whole, and a cancel
// ends the move soon.
void RemoveUtf8ByteOrderMark(std::string& bytes, const std::atomic<bool>& cancelFlag);

// As ReadCheckedFileBytes, for a file that must be UTF-8: one that is not is
// refused as RefuseNotUtf8File says, `shownPath` naming it. A leading
// byte-order mark, which editors often write, is taken away.
std::string ReadCheckedUtf8File(const std::filesystem::path& path, const FileReadTexts& texts,
                                std::wstring_view shownPath, const std::atomic<bool>& cancelFlag);

// As ReadCheckedUtf8File, for a file of lines none of which may be longer
// than `longestLine` bytes, its line end (a line feed, or a carriage return
// and a line feed) and the file's byte-order mark left out, as an editor
// shows the line: a longer one is refused
// as soon as the read gets past that many bytes of it, before the rest of the
// file is read: "Line <n> of the file "<path>" is longer than <longestLine>
// bytes a line of it may hold", `shownPath` naming the file.
std::string ReadCheckedUtf8Lines(const std::filesystem::path& path, const FileReadTexts& texts,
                                 std::wstring_view shownPath, std::size_t longestLine,
                                 const std::atomic<bool>& cancelFlag);

// "Line <n> of the file "<path>" is not valid UTF-8 (byte offset <m>).": the
// refusal of a text file read as UTF-8 that is not, naming where, counted
// from the start of the file.
std::string NotUtf8FileText(std::size_t line, std::size_t offset, std::wstring_view path);
// Throws that text as a std::runtime_error for the first byte that is not
// UTF-8, when the file's bytes (all of them, from its first, a byte-order
// mark included) hold one.
void RefuseNotUtf8File(std::string_view fileBytes, std::wstring_view path);
// As above, the flag looked at as the look goes on ("Operation has been
// cancelled").
void RefuseNotUtf8File(std::string_view fileBytes, std::wstring_view path, const std::atomic<bool>& cancelFlag);
// The number of the line the byte at `offset` lies on (1, and a line for
// each line feed before it), counted a block at a time with the flag looked
// at before each: a place far into a large file is named soon, or not at all
// after a cancel.
std::size_t LineAtOffset(std::string_view bytes, std::size_t offset, const std::atomic<bool>& cancelFlag);

// A file's bytes as they are; nothing when it cannot be opened or read, is
// no regular file or changed while it was read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Opens a file to read that must be a regular file (a link to one counts),
// without ever waiting on what opening a pipe or a device waits for: the
// descriptor (close-on-exec, blocking reads), or -1 with errno set, to
// NotAFileError when a pipe, a device, a folder or a socket is at the path.
int OpenRegularFile(const std::filesystem::path& path);

// "The file system item <path> is not a file", the text of a file to read
// that is something else.
std::string NotAFileText(const std::wstring& path);

// ---------------------------------------------------------------- writing

// What a write does with a file already at its path.
enum class ExistingFile {
    Replace,
    // The write fails with EEXIST when anything, a link too, has the name
    // by the time the file is put in place.
    Keep,
};

struct FileWriteOptions {
    ExistingFile Existing = ExistingFile::Replace;
    // The permission bits of a new file, less the umask.
    mode_t NewFileMode = 0666;
    // A replaced regular file's permission bits carry over to its
    // replacement as KeptPermissions keeps them; otherwise (and for a file
    // another user owns) it gets those of a new file.
    bool KeepPermissions = true;
    // The permission bits of the file whatever the umask and the file it
    // replaces.
    std::optional<mode_t> ExactMode;
    // The command's cancel flag, when given, looked at last before the
    // complete file takes the name: once it is set, the write ends with
    // "Operation has been cancelled" (thrown), its temporary file removed and
    // the target as it was. After that look the file is put in place
    // whatever cancel comes, so that one told that the write was cancelled
    // never finds the old file replaced.
    const std::atomic<bool>* Cancel = nullptr;
};

// The error number of a write whose target exists and is neither a regular
// file nor a link: a device such as /dev/null must stay what it is.
inline constexpr int NotAFileError = ENOTSUP;

// The write that goes with CheckExportTarget: without `force` the file must
// be new, so that one made at the name meanwhile is never replaced.
FileWriteOptions ExportWriteOptions(bool force);

// The text of a failed write: "The file system item <path> already exists
// and is not a file" for NotAFileError; "The file <path> already exists. Use
// --force to overwrite it." when something took the name of an export
// meanwhile, else "Unable to open the file <path> for writing." (nothing
// written) or "Unable to write the file <path>".
std::wstring ExportWriteFailureText(const std::wstring& path, int error, bool opened);

// The permission bits a file written in place of the one `status` describes
// (or a copy of it) keeps: its own without the setuid and setgid bits, and
// only when it is this user's (the effective user's); nothing for a file of
// another user's, whose bits say nothing about what this user's file may be.
std::optional<mode_t> KeptPermissions(const struct stat& status);

// One file written in steps. The temporary file is made at construction;
// the content takes its place at Commit. A writer that goes without a
// successful Commit removes its temporary file and leaves the target as it
// was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path path, FileWriteOptions options = {});
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the temporary file could not be made (the folder is
    // missing or closed to the user); Error() says why.
    bool IsOpen() const { return m_opened; }
    // Adds the bytes; false once any step has failed.
    bool Write(std::string_view bytes);
    // Puts the complete file in place; false when it or an earlier step
    // failed, the temporary file then gone. Throws "Operation has been
    // cancelled" as FileWriteOptions::Cancel says.
    bool Commit();
    // The system's error number of the first failure; 0 when none.
    int Error() const { return m_error; }

private:
    void Fail(int error);
    void Discard();

    std::filesystem::path m_path;
    std::filesystem::path m_temporary;
    FileWriteOptions m_options;
    int m_fd = -1;
    int m_error = 0;
    bool m_opened = false;
    bool m_committed = false;
};

// The outcome of a whole write: Error is the system's error number (0 on
// success); Opened is false when the write failed before the first byte, the
// temporary file never made.
struct FileWriteResult {
    int Error = 0;
    bool Opened = true;
    explicit operator bool() const { return Error == 0; }
};

// Writes `bytes` as the whole file through an AtomicFileWriter.
FileWriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                    const FileWriteOptions& options = {});

// Copies a regular file's bytes and permission bits (as KeptPermissions
// keeps them: a source of another user's gives what a replaced file would
// get) over `to` through an AtomicFileWriter. The source is opened as OpenRegularFile opens it: one
// that is no regular file fails with EINVAL, before anything waits on it.
// The cancel flag is looked at before every block ("Operation has been
// cancelled", thrown; the target then as it was). The bytes are read as
// ReadOpenFileBlocks reads them: a source that changed while it was copied
// throws ChangedWhileReadText, the target as it was. The throwing form
// throws the file-system error "copy_file" naming both paths.
void CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error,
                        const std::atomic<bool>& cancelFlag);
void CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::atomic<bool>& cancelFlag);

// Creates a file that must be new, exclusively and never through a link,
// open for writing (O_APPEND and the like in `flags`), with exactly `mode`
// as its permission bits. The descriptor, or -1 with errno set.
int CreateNewFile(const std::filesystem::path& path, mode_t mode, int flags = 0);

}  // namespace Orvalin
