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
// Only a regular file is read: a pipe or a device at the path (a link to
// /dev/zero, say) would never end or never begin. Reading looks at the
// command's cancel flag as it goes, so that even a file without end (a huge
// sparse file) gives way to "cancel".
#include <atomic>
#include <cstddef>
#include <limits>
#include <string>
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

class ApplicationTextFile {
public:
    // The flag, when given, must outlive the file.
    explicit ApplicationTextFile(const std::atomic<bool>* cancelFlag = nullptr);
    ~ApplicationTextFile();
    ApplicationTextFile(const ApplicationTextFile&) = delete;
    ApplicationTextFile& operator=(const ApplicationTextFile&) = delete;

    // Opens the file in the mode its first bytes call for (closing one that
    // was open); false when it cannot be opened. std::runtime_error "The file
    // system item <path> is not a file" when something other than a regular
    // file is at the path.
    bool Open(const std::wstring& path);
    bool IsOpen() const noexcept { return m_fd >= 0; }
    FileOpenMode Mode() const noexcept { return m_mode; }
    const std::wstring& Path() const noexcept { return m_path; }

    // The next line; false at the end of the file (or when none is open).
    // TextConversionError, naming the file and the line, for a Unicode line
    // with a lone surrogate; std::runtime_error "Line <n> of the file "<path>"
    // is longer than <most> characters" for a longer line;
    // "Operation has been cancelled" once the cancel flag is set.
    bool ReadString(CString& line, std::size_t most = std::numeric_limits<std::size_t>::max());
    // Up to `size` bytes as they are stored; 0 at the end.
    std::size_t Read(char* buffer, std::size_t size);
    // Back to the beginning of the file.
    void Rewind();
    // The flag looked at from now on (none: no look), which must outlive the
    // file.
    void SetCancelFlag(const std::atomic<bool>* cancelFlag) noexcept { m_cancelFlag = cancelFlag; }
    void Close();

private:
    // Refills the buffer when it is used up; false at the end of the file.
    bool Fill();

    int m_fd = -1;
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
