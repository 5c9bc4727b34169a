#include "Deployment/ApplicationTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "CommonLib/FileAccess.h"
#include "CommonLib/PrivateTemporaryFolder.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"

namespace Orvalin::Deployment {

namespace {

// Bytes read from the file at a time.
constexpr std::size_t BufferBytes = 1 << 16;

}  // namespace

std::string UnreadableFileText(const std::wstring& path)
{
    return "Unable to read the file \"" + Utf16ToUtf8Lossy(path) + "\"";
}

void RefuseNulInFileText(std::wstring_view text, const std::wstring& path, std::size_t firstLine)
{
    const std::size_t at = text.find(L'\0');
    if (at == std::wstring_view::npos)
        return;
    const auto line = firstLine + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, L'\n'));
    RefuseNulCharacter(text.substr(at, 1),
                       "line " + std::to_string(line) + " of the file \"" + Utf16ToUtf8Lossy(path) + "\"");
}

KeptFileBytes::KeptFileBytes(const std::wstring& path, bool inTemporaryFile) : m_path(path)
{
    if (!inTemporaryFile)
        return;
    const std::filesystem::path folder = PrivateTemporaryFolder();
    m_folder = folder.string();
    // A file without a name where the file system makes one; elsewhere one
    // whose name goes at once.
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        std::string pattern = (folder / "keptXXXXXX").string();
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd < 0)
            Fail(errno);
        ::unlink(pattern.c_str());
    }
}

KeptFileBytes::~KeptFileBytes()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void KeptFileBytes::Fail(int error) const
{
    throw std::runtime_error("Unable to keep a copy of the file \"" + Utf16ToUtf8Lossy(m_path) + "\" in the folder \"" +
                             m_folder + "\" (" + std::strerror(error) + ")");
}

void KeptFileBytes::Append(std::string_view bytes)
{
    if (m_fd < 0) {
        m_memory.append(bytes);
        m_size = m_memory.size();
        return;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(m_size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(written < 0 ? errno : ENOSPC);
        m_size += static_cast<std::uint64_t>(written);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::size_t KeptFileBytes::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const
{
    if (offset >= m_size)
        return 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_size - offset));
    if (m_fd < 0) {
        std::memcpy(buffer, m_memory.data() + offset, count);
        return count;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(m_fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            Fail(got < 0 ? errno : EIO);
        done += static_cast<std::size_t>(got);
    }
    return done;
}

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
        // Only what is not there is absent: a file that cannot be opened is
        // no file to pass over.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw std::runtime_error(errno == NotAFileError ? NotAFileText(path) : UnreadableFileText(path));
    }
    struct stat status {};
    char first[UnicodeTestBytes];
    std::size_t count = 0;
    bool failed = ::fstat(fd, &status) != 0;
    while (!failed && count < sizeof first) {
        const ssize_t got = ::pread(fd, first + count, sizeof first - count, static_cast<off_t>(count));
        if (got < 0 && errno == EINTR)
            continue;
        failed = got < 0;
        if (got <= 0)
            break;
        count += static_cast<std::size_t>(got);
    }
    if (failed) {
        ::close(fd);
        throw std::runtime_error(UnreadableFileText(path));
    }
    m_fd = fd;
    m_opened = status;
    m_size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    m_path = path;
    Start(std::string_view(first, std::min<std::uint64_t>(count, m_size)));
    return true;
}

void ApplicationTextFile::Open(const std::wstring& path, std::shared_ptr<const KeptFileBytes> bytes)
{
    Close();
    if (bytes == nullptr)
        throw std::logic_error("No kept bytes to read as a file");
    m_kept = std::move(bytes);
    m_size = m_kept->Size();
    m_path = path;
    char first[UnicodeTestBytes];
    Start(std::string_view(first, m_kept->ReadAt(0, first, sizeof first)));
}

void ApplicationTextFile::Start(std::string_view firstBytes)
{
    m_buffer.resize(BufferBytes);
    m_mode = IsUnicodeText(firstBytes) ? FileOpenMode::Unicode : FileOpenMode::Text;
    Rewind();
}

bool ApplicationTextFile::Fill()
{
    if (m_position < m_end)
        return true;
    // One look per block: nothing beside a read of 64 KiB.
    if (m_cancelFlag != nullptr)
        ThrowIfCancelled(*m_cancelFlag);
    m_position = 0;
    m_end = 0;
    // No further than the file held when it was opened.
    const auto most = static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size(), m_size - m_offset));
    if (most == 0) {
        if (m_kept == nullptr && !m_endFound)
            RequireEnd();
        return false;
    }
    if (m_kept != nullptr) {
        m_end = m_kept->ReadAt(m_offset, m_buffer.data(), most);
    } else {
        for (;;) {
            const ssize_t got = ::read(m_fd, m_buffer.data(), most);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw std::runtime_error(UnreadableFileText(m_path));
            // Cut short since it was opened.
            if (got == 0)
                throw std::runtime_error(ChangedWhileReadText(PathFromText(m_path)));
            m_end = static_cast<std::size_t>(got);
            break;
        }
        // What is read again after a rewind is kept already.
        if (m_keep != nullptr && m_offset == m_keep->Size())
            m_keep->Append(std::string_view(m_buffer.data(), m_end));
    }
    m_offset += m_end;
    return m_end > 0;
}

void ApplicationTextFile::RequireEnd()
{
    // The buffer is used up: the look reads into it.
    switch (FindOpenFileEnd(m_fd, m_opened, m_buffer)) {
        case FileReadEnd::Complete:
            m_endFound = true;
            return;
        case FileReadEnd::Changed:
            throw std::runtime_error(ChangedWhileReadText(PathFromText(m_path)));
        case FileReadEnd::Failed:
            break;
    }
    throw std::runtime_error(UnreadableFileText(m_path));
}

bool ApplicationTextFile::ReadString(CString& line, std::size_t most)
{
    line.clear();
    if (!IsOpen())
        return false;
    const std::size_t number = m_lineNumber;
    const auto tooLong = [&] {
        throw std::runtime_error("Line " + std::to_string(number) + " of the file \"" + Utf16ToUtf8Lossy(m_path) +
                                 "\" is longer than " + std::to_string(most) + " characters");
    };
    // No character takes more than four bytes (a carriage return may still
    // be taken off at the line feed): so many bytes more than that are too
    // many, whatever they decode to.
    const auto tooManyBytes = [&](std::size_t count) { return count / 4 > 1 && count / 4 - 1 > most; };
    std::string bytes;
    bool any = false;
    bool lineFeed = false;
    if (m_mode == FileOpenMode::Unicode) {
        // A unit may fall across two blocks: its low byte waits here.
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
                if (tooManyBytes(bytes.size()))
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
            if (tooManyBytes(bytes.size()))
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
    RefuseNulInFileText(line, m_path, number);
    m_atStart = false;
    if (any)
        ++m_lineNumber;
    return any;
}

std::size_t ApplicationTextFile::Read(char* buffer, std::size_t size)
{
    if (!IsOpen())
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
    if (!IsOpen())
        return;
    if (m_fd >= 0)
        ::lseek(m_fd, 0, SEEK_SET);
    m_offset = 0;
    m_position = 0;
    m_end = 0;
    m_endFound = false;
    m_atStart = true;
    m_lineNumber = 1;
}

void ApplicationTextFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_kept.reset();
    m_keep.reset();
}

}  // namespace Orvalin::Deployment
