#include "Deployment/ApplicationTextFile.h"

#include <string>

#include "CommonLib/FileAccess.h"

namespace Orvalin::Deployment {

ApplicationTextFile::~ApplicationTextFile()
{
    Close();
}

bool ApplicationTextFile::Open(const std::wstring& path)
{
    Close();
    m_mode = GetFileOpenMode(path);
    m_file = std::fopen(PathFromText(path).c_str(), "rbe");
    if (m_file == nullptr)
        return false;
    m_path = path;
    m_atStart = true;
    return true;
}

bool ApplicationTextFile::ReadString(CString& line)
{
    line.clear();
    if (m_file == nullptr)
        return false;
    std::string bytes;
    bool any = false;
    bool lineFeed = false;
    if (m_mode == FileOpenMode::Unicode) {
        for (;;) {
            const int low = std::getc(m_file);
            if (low == EOF)
                break;
            const int high = std::getc(m_file);
            any = true;
            if (high == EOF) {
                // An odd last byte is no character.
                break;
            }
            if (low == 0x0A && high == 0) {
                lineFeed = true;
                break;
            }
            bytes.push_back(static_cast<char>(low));
            bytes.push_back(static_cast<char>(high));
        }
        if (lineFeed && bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' && bytes.back() == '\0')
            bytes.resize(bytes.size() - 2);
        line = DecodeUtf16LeText(bytes);
        if (m_atStart && !line.empty() && line.front() == L'\uFEFF')
            line.erase(0, 1);
    } else {
        for (;;) {
            const int c = std::getc(m_file);
            if (c == EOF)
                break;
            any = true;
            if (c == '\n') {
                lineFeed = true;
                break;
            }
            bytes.push_back(static_cast<char>(c));
        }
        if (lineFeed && !bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
        line = DecodeEightBitText(bytes);
    }
    m_atStart = false;
    return any;
}

std::size_t ApplicationTextFile::Read(char* buffer, std::size_t size)
{
    if (m_file == nullptr)
        return 0;
    m_atStart = false;
    return std::fread(buffer, 1, size, m_file);
}

void ApplicationTextFile::Rewind()
{
    if (m_file == nullptr)
        return;
    std::rewind(m_file);
    m_atStart = true;
}

void ApplicationTextFile::Close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace Orvalin::Deployment
