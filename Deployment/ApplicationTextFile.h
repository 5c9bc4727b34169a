#pragma once
// One file of an application's file set, open for reading: UTF-16
// little-endian text or 8-bit text as the Unicode test over its first bytes
// decides (CommonLib/TextEncoding.h), read line by line or as raw bytes.
//
// A line is the text up to a line feed, without it; a carriage return right
// before the line feed is not part of the line, in both kinds of file (left
// there, it would change the values the lines carry). A last line without a
// line feed is a line; an empty file has none. The byte-order mark of a
// Unicode file, or of a UTF-8 one, is no part of its first line. 8-bit lines
// are read as UTF-8 when they are valid UTF-8, otherwise as Windows-1252.
//
// A NUL character, which the repository's interfaces would take for the end
// of a value, is refused in every line.
//
// Only a regular file is read: a pipe or a device at the path (a link to
// /dev/zero, say) would never end or never begin. Reading looks at the
// command's cancel flag as it goes, so that even a file without end (a huge
// sparse file) gives way to "cancel". No more is read than the file held when
// it was opened: one that grows meanwhile is not read without end. A read
// that reaches that size must find the file's end there, as every file read
// whole does (FindOpenFileEnd): a file cut short, grown or written over while
// it was read, or one that holds more than its size says (a file of the
// kernel's whose size reads 0), is refused with ChangedWhileReadText rather
// than taken for the whole of itself.
//
// One read of a file may keep the bytes it reads (KeptFileBytes), and a later
// read read those instead of the file: so that a file checked before the
// first repository write is read once, and what the run reads is what was
// checked, whatever became of the file since.
#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/Cancellation.h"
#include "CommonLib/TextEncoding.h"

namespace Orvalin::Deployment {

// An application ID file is eight short lines (number, version, meta
// version, name, description, repository letter, product version, product
// version number): nothing after them is read, and a longer line is no ID
// file's.
inline constexpr int IdentificationLines = 8;
inline constexpr std::size_t IdentificationLineLength = 4096;
// The longest line any record of an object, delete, extension, template or
// group and project file holds (names of at most 256 characters, numbers and
// separators), and that of a connection file (a target line: a name, four
// texts of up to 1,024 characters and up to 4,000 characters of attributes).
// A longer line is refused as soon as so much of it is read.
inline constexpr std::size_t ApplicationLineLength = 4096;
inline constexpr std::size_t ConnectionLineLength = 16384;

// "Unable to read the file "<path>"": a file that is there but cannot be
// opened (no permission, a link to itself) or whose read fails.
std::string UnreadableFileText(const std::wstring& path);

// Refuses text of the file at the path that holds a NUL character: "The value
// of line <n> of the file "<path>" holds a NUL character", the line being
// `firstLine` plus the line feeds before it.
void RefuseNulInFileText(std::wstring_view text, const std::wstring& path, std::size_t firstLine = 1);

// The bytes of a file as one read of it took them, in the order read: in
// memory, or, for a file of any size (the application data), in a temporary
// file private to the user that no other process can open by a name (made
// without one, or taken away at once) and that goes with this object.
class KeptFileBytes {
public:
    // `path` names the file whose bytes are kept, in the failures. A
    // temporary file that cannot be made or written fails with
    // std::runtime_error "Unable to keep a copy of the file "<path>" in the
    // folder "<folder>" (<reason>)".
    KeptFileBytes(const std::wstring& path, bool inTemporaryFile);
    ~KeptFileBytes();
    KeptFileBytes(const KeptFileBytes&) = delete;
    KeptFileBytes& operator=(const KeptFileBytes&) = delete;

    void Append(std::string_view bytes);
    std::uint64_t Size() const noexcept { return m_size; }
    // Up to `size` bytes from the offset; fewer at the end.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;

private:
    [[noreturn]] void Fail(int error) const;

    std::wstring m_path;
    std::string m_memory;
    int m_fd = -1;
    std::string m_folder;
    std::uint64_t m_size = 0;
};

class ApplicationTextFile {
public:
    // The flag, when given, must outlive the file.
    explicit ApplicationTextFile(const std::atomic<bool>* cancelFlag = nullptr);
    ~ApplicationTextFile();
    ApplicationTextFile(const ApplicationTextFile&) = delete;
    ApplicationTextFile& operator=(const ApplicationTextFile&) = delete;

    // Opens the file in the mode its first bytes call for (closing one that
    // was open); false when nothing is at the path (a link that leads
    // nowhere included). std::runtime_error "The file system item <path> is
    // not a file" when something other than a regular file is at the path,
    // UnreadableFileText when it is there but cannot be opened.
    bool Open(const std::wstring& path);
    // The same over the bytes a read of the file at the path kept: they are
    // read as the file would be, and nothing is read from the file.
    void Open(const std::wstring& path, std::shared_ptr<const KeptFileBytes> bytes);
    // From now on the bytes read from the file are appended to `bytes` too,
    // as far as the reads reach beyond what it holds.
    void KeepBytesIn(std::shared_ptr<KeptFileBytes> bytes) { m_keep = std::move(bytes); }
    FileOpenMode Mode() const noexcept { return m_mode; }
    const std::wstring& Path() const noexcept { return m_path; }

    // The next line; false at the end of the file (or when none is open).
    // TextConversionError, naming the file and the line, for a Unicode line
    // with a lone surrogate; std::runtime_error "Line <n> of the file "<path>"
    // is longer than <most> characters" for a longer line, as soon as so
    // much of it is read (a line without end is not held whole); "The value
    // of line <n> of the file "<path>" holds a NUL character";
    // UnreadableFileText when a read fails; ChangedWhileReadText when the
    // file is not what it was when it was opened; "Operation has been
    // cancelled" once the cancel flag is set.
    bool ReadString(CString& line, std::size_t most = std::numeric_limits<std::size_t>::max());
    // Up to `size` bytes as they are stored; 0 at the end. UnreadableFileText
    // when a read fails, ChangedWhileReadText as ReadString.
    std::size_t Read(char* buffer, std::size_t size);
    // Back to the beginning of the file.
    void Rewind();
    // The flag looked at from now on (none: no look), which must outlive the
    // file.
    void SetCancelFlag(const std::atomic<bool>* cancelFlag) noexcept { m_cancelFlag = cancelFlag; }
    void Close();

    bool IsOpen() const noexcept { return m_fd >= 0 || m_kept != nullptr; }

private:
    // Reads the next block of the file into the buffer when the last is
    // used up; false at the end of the file.
    bool Fill();
    void Start(std::string_view firstBytes);
    // Fails unless the file ends where its size said and is as it was
    // opened.
    void RequireEnd();

    int m_fd = -1;
    // The bytes a read kept, when they are what is read.
    std::shared_ptr<const KeptFileBytes> m_kept;
    // Where the bytes read are kept too, if anywhere.
    std::shared_ptr<KeptFileBytes> m_keep;
    // How much the file holds (as it was opened), and where the next block
    // is read from.
    std::uint64_t m_size = 0;
    std::uint64_t m_offset = 0;
    // The file as it was opened, and whether its end has been found where
    // its size said since the last rewind.
    struct stat m_opened {};
    bool m_endFound = false;
    FileOpenMode m_mode = FileOpenMode::Text;
    std::wstring m_path;
    bool m_atStart = true;
    // The number of the line ReadString gives next.
    std::size_t m_lineNumber = 1;
    std::vector<char> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    const std::atomic<bool>* m_cancelFlag;
};

// Positions an open file at its beginning.
inline void RewindFile(ApplicationTextFile& file)
{
    file.Rewind();
}

}  // namespace Orvalin::Deployment
