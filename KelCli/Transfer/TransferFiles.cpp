#include "KelCli/Transfer/TransferFiles.h"

#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

namespace {

std::string TransferFileDescription(const std::wstring& fileName)
{
    return "file '" + Utf16ToUtf8(fileName) + "'";
}

std::wstring LatinOneToWide(const std::string& bytes)
{
    std::wstring wide(bytes.size(), L'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    }
    return wide;
}

// False when a character does not fit in one byte; the characters before it
// are in bytes.
bool WideToLatinOne(const std::wstring& wide, std::string& bytes)
{
    bytes.clear();
    bytes.reserve(wide.size());
    for (const wchar_t character : wide) {
        if (static_cast<std::uint32_t>(character) > 0xFF) {
            return false;
        }
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(character)));
    }
    return true;
}

}  // namespace

StreamReaderRowSet::StreamReaderRowSet(std::unique_ptr<std::istream> stream, std::string description)
    : m_stream(std::move(stream)), m_description(std::move(description))
{}

bool StreamReaderRowSet::AtEnd() const
{
    return m_stream->fail() || m_stream->bad();
}

bool StreamReaderRowSet::FetchFirst()
{
    MoveNext();
    m_wasEmpty = AtEnd();
    return m_wasEmpty;
}

bool StreamReaderRowSet::MoveNext()
{
    std::string bytes;
    std::getline(*m_stream, bytes);
    if (AtEnd() && !m_stream->eof()) {
        throw std::system_error(errno, std::system_category(), "Error reading " + m_description);
    }
    if (!bytes.empty() && bytes.back() == '\r') {
        bytes.pop_back();
    }
    m_line = LatinOneToWide(bytes);
    return AtEnd();
}

TransferResult<std::wstring> FileReader::Read()
{
    // Refused in the words of every JSON file the commands read.
    const std::string quoted = QuotedForMessage(m_fileName);
    std::string bytes =
        ReadCheckedFileBytes(PathFromText(m_fileName),
                             {"No file exists named " + quoted, "The item named " + quoted + " is not a file",
                              "Unable to open the file " + quoted},
                             m_cancelFlag);
    auto lines = std::make_shared<StreamReaderRowSet>(std::make_unique<std::istringstream>(std::move(bytes)),
                                                      TransferFileDescription(m_fileName));
    lines->FetchFirst();
    return {TransferResultCode::Success, lines};
}

bool FileWriter::Write(std::shared_ptr<Dao::IRowSet<std::wstring>> lines)
{
    AtomicFileWriter file(PathFromText(m_fileName));
    std::string bytes;
    bool written = file.IsOpen();
    for (; written && !lines->AtEnd(); lines->MoveNext()) {
        if (!WideToLatinOne(lines->Current(), bytes) || !file.Write(bytes) || !file.Write("\r\n")) {
            written = false;
            break;
        }
    }
    if (!written || !file.Commit()) {
        throw std::runtime_error("Suffered a write error writing to " + QuotedForMessage(m_fileName));
    }
    return true;
}

}  // namespace Orvalin::KelCli
