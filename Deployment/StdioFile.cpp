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
    m_writer = std::move(writer);
    m_buffer.clear();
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
    const std::string block = std::move(m_buffer);
    m_buffer.clear();
    if (!block.empty() && !m_writer->Write(block))
        throw CFileException("Unable to write the file " + Utf16ToUtf8Lossy(m_path));
}

void CStdioFile::WriteString(const std::wstring& text)
{
    if (m_textMode) {
        const std::string bytes = Utf16ToUtf8Lossy(text);
        const std::string_view all(bytes);
        std::size_t start = 0;
        for (std::size_t lineFeed = all.find('\n'); lineFeed != std::string_view::npos;
             lineFeed = all.find('\n', start)) {
            Write(all.substr(start, lineFeed - start));
            Write("\r\n");
            start = lineFeed + 1;
        }
        Write(all.substr(start));
        return;
    }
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
    const std::string block = std::move(m_buffer);
    m_buffer.clear();
    const std::unique_ptr<AtomicFileWriter> writer = std::move(m_writer);
    if ((!block.empty() && !writer->Write(block)) || !writer->Commit())
        throw CFileException(Utf16ToUtf8Lossy(ExportWriteFailureText(m_path, writer->Error(), true)), writer->Error());
}

}  // namespace Orvalin::Deployment
