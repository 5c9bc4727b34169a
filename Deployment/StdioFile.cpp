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
    m_path = path;
    m_textMode = textMode;
}

void CStdioFile::Write(std::string_view bytes)
{
    if (m_writer == nullptr || !m_writer->Write(bytes))
        throw CFileException("Unable to write the file " + Utf16ToUtf8Lossy(m_path));
}

void CStdioFile::WriteString(const std::wstring& text)
{
    if (m_textMode) {
        std::string bytes;
        bytes.reserve(text.size());
        for (const char c : Utf16ToUtf8Lossy(text)) {
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
        Write(bytes);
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
    const std::unique_ptr<AtomicFileWriter> writer = std::move(m_writer);
    if (!writer->Commit())
        throw CFileException(Utf16ToUtf8Lossy(ExportWriteFailureText(m_path, writer->Error(), true)), writer->Error());
}

}  // namespace Orvalin::Deployment
