#pragma once
// The output files of a deployment: the DDL recording file and the
// native-load command files. Each is written in steps while a run lasts and
// appears at its path, whole, when it is closed (or when the object goes);
// the bytes go through the one file writer of CommonLib/FileAccess.h.
//
// Text mode writes wide text as UTF-8 with every line feed as carriage return
// + line feed; binary mode writes wide text as UTF-16LE code units, as they
// are. Bytes are written as they are in either mode. Writes are gathered in
// a buffer and go to the file in blocks (a native load writes a million
// lines): a failed write is reported by the write or the close that sends
// its block.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Orvalin {
class AtomicFileWriter;
}

namespace Orvalin::Deployment {

// A file that could not be opened, written or put in place, with the
// system's error number (NotAFileError for a device, a pipe or a folder at
// the name).
class CFileException : public std::runtime_error {
public:
    explicit CFileException(const std::string& message, int error = 0) : std::runtime_error(message), m_error(error) {}
    int Error() const noexcept { return m_error; }

private:
    int m_error;
};

// The text of a failed open: the exception's own for something at the name
// that is no file, else `fallback`.
std::wstring FileOpenFailureText(const CFileException& error, const std::wstring& fallback);

class CStdioFile {
public:
    CStdioFile();
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Created or truncated when it is closed. An open file is closed first.
    // CFileException "Unable to open the file <path> for writing." when its
    // folder takes no new file, "The file system item <path> already exists
    // and is not a file" when a device, a pipe or a folder has the name.
    void Open(const std::wstring& path, bool textMode);
    bool IsOpen() const noexcept { return m_writer != nullptr; }
    bool IsTextMode() const noexcept { return m_textMode; }
    const std::wstring& Path() const noexcept { return m_path; }

    // CFileException "Unable to write the file <path>" on a failed write or
    // a file that is not open.
    void Write(std::string_view bytes);
    void WriteString(std::wstring_view text);

    // Puts the file in place; nothing when it is not open. CFileException
    // "Unable to write the file <path>" when that fails (or the text of Open
    // when something that is no file took the name meanwhile).
    void Close();

private:
    static constexpr std::size_t BlockBytes = 64 * 1024;
    void Flush();

    std::unique_ptr<AtomicFileWriter> m_writer;
    std::string m_buffer;
    std::wstring m_path;
    bool m_textMode = false;
};

}  // namespace Orvalin::Deployment
