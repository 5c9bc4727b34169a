#pragma once
// One file of an application's file set, open for reading: UTF-16
// little-endian text or 8-bit text as the Unicode test over its first bytes
// decides (CommonLib/TextEncoding.h), read line by line or as raw bytes.
//
// A line is the text up to a line feed, without it; a carriage return right
// before the line feed is not part of the line, in both kinds of file (left
// there, it would change the values the lines carry). A last line without a
// line feed is a line; an empty file has none. The byte-order mark of a
// Unicode file is no part of its first line. 8-bit lines are read as UTF-8
// when they are valid UTF-8, otherwise as Windows-1252.
#include <cstddef>
#include <cstdio>
#include <string>

#include "CommonLib/CString.h"
#include "CommonLib/TextEncoding.h"

namespace Orvalin::Deployment {

class ApplicationTextFile {
public:
    ApplicationTextFile() = default;
    ~ApplicationTextFile();
    ApplicationTextFile(const ApplicationTextFile&) = delete;
    ApplicationTextFile& operator=(const ApplicationTextFile&) = delete;

    // Opens the file in the mode its first bytes call for (closing one that
    // was open); false when it cannot be opened.
    bool Open(const std::wstring& path);
    bool IsOpen() const noexcept { return m_file != nullptr; }
    FileOpenMode Mode() const noexcept { return m_mode; }
    const std::wstring& Path() const noexcept { return m_path; }

    // The next line; false at the end of the file (or when none is open).
    bool ReadString(CString& line);
    // Up to `size` bytes as they are stored; 0 at the end.
    std::size_t Read(char* buffer, std::size_t size);
    // Back to the beginning of the file.
    void Rewind();
    void Close();

private:
    std::FILE* m_file = nullptr;
    FileOpenMode m_mode = FileOpenMode::Text;
    std::wstring m_path;
    bool m_atStart = true;
};

// Positions an open file at its beginning.
inline void RewindFile(ApplicationTextFile& file)
{
    file.Rewind();
}

}  // namespace Orvalin::Deployment
