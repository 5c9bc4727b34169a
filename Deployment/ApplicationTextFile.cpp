#include "Deployment/ApplicationTextFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin::Deployment {

namespace {

// Bytes read from the file at a time.
constexpr std::size_t BufferBytes = 1 << 16;

}  // namespace

ApplicationTextFile::ApplicationTextFile(const std::atomic<bool>* cancelFlag) : m_cancelFlag(cancelFlag) {}

ApplicationTextFile::~ApplicationTextFile()
{
    Close();
}

bool ApplicationTextFile::Open(const std::wstring& path)
{
    Close();
    const int fd = OpenRegularFile(PathFromText(path));
    if (fd < 0) {
        if (errno == NotAFileError)
            throw std::runtime_error(NotAFileText(path));
        return false;
    }
    char first[UnicodeTestBytes];
    std::size_t count = 0;
    while (count < sizeof first) {
        const ssize_t got = ::pread(fd, first + count, sizeof first - count, static_cast<off_t>(count));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        count += static_cast<std::size_t>(got);
    }
    m_mode = IsUnicodeText(std::string_view(first, count)) ? FileOpenMode::Unicode : FileOpenMode::Text;
    m_fd = fd;
    m_path = path;
    m_buffer.resize(BufferBytes);
    Rewind();
    return true;
}

bool ApplicationTextFile::Fill()
{
    if (m_position < m_end)
        return true;
    // One look per read: nothing beside a read of 64 KiB.
    if (m_cancelFlag != nullptr)
        ThrowIfCancelled(*m_cancelFlag);
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        m_position = 0;
        m_end = got > 0 ? static_cast<std::size_t>(got) : 0;
        return m_end > 0;
    }
}

bool ApplicationTextFile::ReadString(CString& line, std::size_t most)
{
    line.clear();
    if (m_fd < 0)
        return false;
    const std::size_t number = m_lineNumber;
    const auto tooLong = [&] {
        throw std::runtime_error("Line " + std::to_string(number) + " of the file \"" + Utf16ToUtf8Lossy(m_path) +
                                 "\" is longer than " + std::to_string(most) + " characters");
    };
    std::string bytes;
    bool any = false;
    bool lineFeed = false;
    if (m_mode == FileOpenMode::Unicode) {
        // A unit may fall across two reads: its low byte waits here.
        int low = -1;
        while (!lineFeed && Fill()) {
            any = true;
            const char* data = m_buffer.data();
            while (m_position < m_end) {
                if (low < 0) {
                    low = static_cast<unsigned char>(data[m_position++]);
                    continue;
                }
                const int high = static_cast<unsigned char>(data[m_position++]);
                if (low == 0x0A && high == 0) {
                    lineFeed = true;
                    break;
                }
                bytes.push_back(static_cast<char>(low));
                bytes.push_back(static_cast<char>(high));
                low = -1;
                // A carriage return may still be taken off at the line feed.
                if (bytes.size() / 2 - 1 > most)
                    tooLong();
            }
        }
        // A lone byte at the very end is half a character: the file is cut
        // short.
        if (!lineFeed && low >= 0)
            throw TextConversionError(m_path, number);
        if (lineFeed && bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' && bytes.back() == '\0')
            bytes.resize(bytes.size() - 2);
        line = DecodeUtf16LeText(bytes);
        RequireConvertibleText(line, m_path, number);
    } else {
        while (!lineFeed && Fill()) {
            any = true;
            const char* start = m_buffer.data() + m_position;
            const auto* found = static_cast<const char*>(std::memchr(start, '\n', m_end - m_position));
            const std::size_t length = found != nullptr ? static_cast<std::size_t>(found - start) : m_end - m_position;
            bytes.append(start, length);
            m_position += length;
            if (found != nullptr) {
                ++m_position;
                lineFeed = true;
            }
            if (!bytes.empty() && bytes.size() - 1 > most)
                tooLong();
        }
        if (lineFeed && !bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
        line = DecodeEightBitText(bytes);
    }
    // The mark of either kind of file (UTF-8's reads as the same character).
    if (m_atStart && !line.empty() && line.front() == L'\uFEFF')
        line.erase(0, 1);
    if (line.size() > most)
        tooLong();
    m_atStart = false;
    if (any)
        ++m_lineNumber;
    return any;
}

std::size_t ApplicationTextFile::Read(char* buffer, std::size_t size)
{
    if (m_fd < 0)
        return 0;
    m_atStart = false;
    std::size_t copied = 0;
    while (copied < size && Fill()) {
        const std::size_t count = std::min(size - copied, m_end - m_position);
        std::memcpy(buffer + copied, m_buffer.data() + m_position, count);
        m_position += count;
        copied += count;
    }
    return copied;
}

void ApplicationTextFile::Rewind()
{
    if (m_fd < 0)
        return;
    ::lseek(m_fd, 0, SEEK_SET);
    m_position = 0;
    m_end = 0;
    m_atStart = true;
    m_lineNumber = 1;
}

void ApplicationTextFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

}  // namespace Orvalin::Deployment
