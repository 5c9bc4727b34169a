/*
 * Gathers output bytes in m_buffer and passes them to an AtomicFileWriter that is held only
 * between a successful Open and the next Close, so the pointer itself is the open state. Both
 * write methods end in the buffer, WriteString after converting its wide text, and Flush empties
 * it once it has grown to BlockBytes. Close sends what is left and commits; Open and the
 * destructor go through it too.
 */
#include "Deployment/StdioFile.h"

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"

namespace Orvalin::Deployment {

std::wstring FileOpenFailureText(const CFileException& error, const std::wstring& fallback)
{
    return error.Error() == NotAFileError ? DecodeEightBitText(error.what()) : fallback;
}

CStdioFile::CStdioFile() = default;

CStdioFile::~CStdioFile()
{
    try {
        Close();
    } catch (const CFileException&) {
        // A file that cannot be put in place while the run unwinds stays
        // where it was; the writer removes its temporary file.
    }
}

void CStdioFile::Open(const std::wstring& path, bool textMode)
{
    Close();
    auto writer = std::make_unique<AtomicFileWriter>(PathFromText(path));
    if (!writer->IsOpen())
        throw CFileException(Utf16ToUtf8Lossy(ExportWriteFailureText(path, writer->Error(), false)), writer->Error());
    // Members change only once the new writer is open: after a failed open the object is closed
    // and still holds the previous path.
    m_writer = std::move(writer);
    m_buffer.clear();
    m_buffer.reserve(BlockBytes + BlockBytes / 4);
    m_path = path;
    m_textMode = textMode;
}

void CStdioFile::Write(std::string_view bytes)
{
    if (m_writer == nullptr)
        throw CFileException("Unable to write the file " + Utf16ToUtf8Lossy(m_path));
    m_buffer.append(bytes);
    if (m_buffer.size() >= BlockBytes)
        Flush();
}

void CStdioFile::Flush()
{
    // The buffer keeps its room for the next block.
    const bool written = m_buffer.empty() || m_writer->Write(m_buffer);
    // Emptied before the throw, so a block that failed is not sent a second time.
    m_buffer.clear();
    if (!written)
        throw CFileException("Unable to write the file " + Utf16ToUtf8Lossy(m_path));
}

void CStdioFile::WriteString(std::wstring_view text)
{
    if (m_writer == nullptr)
        throw CFileException("Unable to write the file " + Utf16ToUtf8Lossy(m_path));
    if (m_textMode) {
        // Converted straight into the buffer, each line feed after a carriage
        // return.
        std::size_t start = 0;
        for (std::size_t lineFeed = text.find(L'\n'); lineFeed != std::wstring_view::npos;
             lineFeed = text.find(L'\n', start)) {
            AppendUtf8Lossy(m_buffer, text.substr(start, lineFeed - start));
            m_buffer += "\r\n";
            start = lineFeed + 1;
        }
        AppendUtf8Lossy(m_buffer, text.substr(start));
        if (m_buffer.size() >= BlockBytes)
            Flush();
        return;
    }
    // The low byte goes first whatever the machine's byte order: "A" (0x0041) becomes the bytes 41
    // 00.
    std::string bytes;
    const std::u16string units = ToUtf16Units(text);
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    Write(bytes);
}

void CStdioFile::Close()
{
    if (m_writer == nullptr)
        return;
    // Buffer and writer move to locals first, so the object counts as closed even when the lines
    // below throw, and a second Close, such as the destructor's, does nothing.
    const std::string block = std::move(m_buffer);
    m_buffer.clear();
    const std::unique_ptr<AtomicFileWriter> writer = std::move(m_writer);
    if ((!block.empty() && !writer->Write(block)) || !writer->Commit())
        throw CFileException(Utf16ToUtf8Lossy(ExportWriteFailureText(m_path, writer->Error(), true)), writer->Error());
}

}  // namespace Orvalin::Deployment
