#include "CommonLib/TextEncoding.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {

namespace {

// Windows-1252 at 0x80 to 0x9F; the five bytes it leaves unassigned stand for
// the control characters of the same number, as the platform maps them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::wstring DecodeWindows1252(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte >= 0x80 && byte < 0xA0 ? static_cast<wchar_t>(kWindows1252High[byte - 0x80])
                                            : static_cast<wchar_t>(byte);
    }
    return text;
}

// How many bytes at the end of the text belong to a UTF-8 sequence that has
// begun but not ended (0 when the last sequence is complete or not UTF-8).
std::size_t IncompleteUtf8Tail(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back
        const std::size_t length = (byte & 0xE0) == 0xC0   ? 2
                                   : (byte & 0xF0) == 0xE0 ? 3
                                   : (byte & 0xF8) == 0xF0 ? 4
                                                           : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// Appends UTF-16 little-endian bytes to the text. A high surrogate at the end
// of the bytes waits in `pending` for the next piece; an odd byte waits in
// `oddByte`.
class Utf16LeDecoder {
public:
    explicit Utf16LeDecoder(std::wstring& text) : m_text(text) {}

    // The characters are written through a pointer into room made for them
    // once per block rather than appended one by one: the texts decoded here
    // run to hundreds of megabytes.
    void Add(const char* bytes, std::size_t count)
    {
        const std::size_t start = m_text.size();
        // Each pair of bytes makes at most one character, and a waiting half
        // one more.
        m_text.resize(start + count / 2 + 2);
        wchar_t* out = m_text.data() + start;
        std::size_t i = 0;
        if (m_hasOddByte && count > 0) {
            out = Unit(out, static_cast<char16_t>(static_cast<unsigned char>(m_oddByte) |
                                                  (static_cast<unsigned char>(bytes[0]) << 8)));
            m_hasOddByte = false;
            i = 1;
        }
        while (i + 1 < count) {
            // Whole runs of units that are no surrogate at once, in a loop
            // the compiler widens: a block is almost always all of them. A
            // run holding a surrogate goes unit by unit.
            const std::size_t run = std::min(RunUnits, (count - i) / 2);
            if constexpr (std::endian::native == std::endian::little) {
                if (m_pending == 0 && run == RunUnits) {
                    char16_t units[RunUnits];
                    std::memcpy(units, bytes + i, sizeof units);
                    if (!HoldsSurrogate(units)) {
                        for (std::size_t k = 0; k < RunUnits; ++k)
                            out[k] = static_cast<wchar_t>(units[k]);
                        out += RunUnits;
                        i += 2 * RunUnits;
                        continue;
                    }
                }
            }
            for (const std::size_t end = i + 2 * run; i < end; i += 2)
                out = Unit(out, UnitAt(bytes + i));
        }
        if (i < count) {
            m_oddByte = bytes[i];
            m_hasOddByte = true;
        }
        m_text.resize(static_cast<std::size_t>(out - m_text.data()));
    }

    // The end of the text: a waiting high surrogate is kept as it stands; an
    // odd last byte is no character.
    void Finish()
    {
        if (m_pending != 0)
            m_text += static_cast<wchar_t>(m_pending);
        m_pending = 0;
    }

private:
    static constexpr std::size_t RunUnits = 64;

    static char16_t UnitAt(const char* at)
    {
        return static_cast<char16_t>(static_cast<unsigned char>(at[0]) | (static_cast<unsigned char>(at[1]) << 8));
    }

    // Whether the RunUnits units hold a surrogate, looked at all at once.
    static bool HoldsSurrogate(const char16_t* units)
    {
        unsigned found = 0;
        for (std::size_t k = 0; k < RunUnits; ++k)
            found |= static_cast<unsigned>((units[k] & 0xF800) == 0xD800);
        return found != 0;
    }

    wchar_t* Unit(wchar_t* out, char16_t unit)
    {
        if (m_pending != 0) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                *out++ =
                    static_cast<wchar_t>(0x10000 + ((char32_t(m_pending) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
                m_pending = 0;
                return out;
            }
            *out++ = static_cast<wchar_t>(m_pending);
            m_pending = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_pending = unit;
        else
            *out++ = static_cast<wchar_t>(unit);
        return out;
    }

    std::wstring& m_text;
    char16_t m_pending = 0;
    char m_oddByte = 0;
    bool m_hasOddByte = false;
};

class FileDescriptor {
public:
    // Only a regular file opens: nothing here waits on a pipe or reads a
    // device without end.
    explicit FileDescriptor(const std::wstring& path) : m_fd(OpenRegularFile(PathFromText(path))), m_error(errno) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool IsNoFile() const { return m_fd < 0 && m_error == NotAFileError; }
    int Descriptor() const { return m_fd; }
    // Bytes read, 0 at the end, -1 on a failure (a folder, an I/O error).
    ssize_t Read(char* buffer, std::size_t size)
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, size);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int m_fd;
    int m_error;
};

}  // namespace

bool IsUnicodeText(std::string_view firstBytes)
{
    const std::string_view bytes = firstBytes.substr(0, UnicodeTestBytes);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return true;
    if (bytes.empty() || bytes.size() % 2 != 0)
        return false;
    std::size_t zeroHigh = 0;
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char low = bytes[2 * i];
        const char high = bytes[2 * i + 1];
        if (low == 0 && high == 0)
            return false;
        if (high == 0)
            ++zeroHigh;
    }
    return 2 * zeroHigh >= units;
}

FileOpenMode GetFileOpenMode(const std::wstring& path)
{
    FileDescriptor file(path);
    if (!file.IsOpen())
        return FileOpenMode::Text;
    char first[UnicodeTestBytes];
    std::size_t count = 0;
    while (count < sizeof first) {
        const ssize_t got = file.Read(first + count, sizeof first - count);
        if (got < 0)
            return FileOpenMode::Text;
        if (got == 0)
            break;
        count += static_cast<std::size_t>(got);
    }
    return IsUnicodeText(std::string_view(first, count)) ? FileOpenMode::Unicode : FileOpenMode::Text;
}

std::wstring DecodeEightBitText(std::string_view bytes, bool mayBeCut)
{
    std::string_view utf8 = bytes;
    if (mayBeCut)
        utf8.remove_suffix(IncompleteUtf8Tail(bytes));
    try {
        return Utf8ToUtf16(utf8);
    } catch (const std::range_error&) {
        return DecodeWindows1252(bytes);
    }
}

std::wstring DecodeUtf16LeText(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size() / 2);
    AppendUtf16LeText(text, bytes);
    return text;
}

void AppendUtf16LeText(std::wstring& text, std::string_view bytes)
{
    Utf16LeDecoder decoder(text);
    decoder.Add(bytes.data(), bytes.size());
    decoder.Finish();
}

std::optional<std::size_t> FindLoneSurrogate(std::wstring_view text)
{
    // Runs without one are passed over looked at all at once, which the
    // compiler widens; the run that holds one is looked through in order.
    constexpr std::size_t Run = 64;
    std::size_t start = 0;
    for (; start + Run <= text.size(); start += Run) {
        unsigned found = 0;
        for (std::size_t k = 0; k < Run; ++k)
            found |= static_cast<unsigned>(static_cast<char32_t>(text[start + k]) - 0xD800u < 0x800u);
        if (found != 0)
            break;
    }
    for (std::size_t i = start; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDFFF)
            return i;
    }
    return std::nullopt;
}

namespace {

std::string NotUtf16Text(const std::wstring& path, std::size_t line, const std::string& why)
{
    return "The file \"" + Utf16ToUtf8Lossy(path) + "\" holds text that is not valid UTF-16 at line " +
           std::to_string(line) + " (" + why + ")";
}

std::string LoneSurrogateText(const std::wstring& path, std::size_t line, wchar_t surrogate)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (int shift = 12; shift >= 0; shift -= 4)
        hex += Digits[(static_cast<unsigned>(surrogate) >> shift) & 0xF];
    return NotUtf16Text(path, line, "a lone surrogate U+" + hex);
}

}  // namespace

TextConversionError::TextConversionError(const std::wstring& path, std::size_t line, wchar_t surrogate)
    : std::runtime_error(LoneSurrogateText(path, line, surrogate))
{}

TextConversionError::TextConversionError(const std::wstring& path, std::size_t line)
    : std::runtime_error(NotUtf16Text(path, line, "it ends with half a character: the file may have been cut short"))
{}

void RequireConvertibleText(std::wstring_view text, const std::wstring& path, std::size_t firstLine)
{
    const std::optional<std::size_t> at = FindLoneSurrogate(text);
    if (!at)
        return;
    const auto lineFeeds = static_cast<std::size_t>(std::count(text.begin(), text.begin() + *at, L'\n'));
    throw TextConversionError(path, firstLine + lineFeeds, text[*at]);
}

std::optional<std::wstring> ReadTextFile(const std::wstring& path, FileOpenMode mode,
                                         const std::atomic<bool>* cancelFlag)
{
    FileDescriptor file(path);
    if (file.IsNoFile())
        throw std::runtime_error(NotAFileText(path));
    if (!file.IsOpen())
        return std::nullopt;
    // Both modes read through the file module's one bounded read.
    const auto read = [&](const std::function<bool(std::size_t)>& begin,
                          const std::function<void(std::string_view)>& take) {
        const FileReadEnd end = ReadOpenFileBlocks(file.Descriptor(), cancelFlag, begin, take);
        if (end == FileReadEnd::Changed)
            throw std::runtime_error(ChangedWhileReadText(PathFromText(path)));
        return end == FileReadEnd::Complete;
    };
    if (mode == FileOpenMode::Unicode) {
        // Decoded piece by piece: the file's bytes are never held whole
        // beside the text they make.
        std::wstring text;
        Utf16LeDecoder decoder(text);
        const bool whole = read(
            [&](std::size_t size) {
                text.reserve(size / 2);
                return true;
            },
            [&](std::string_view block) { decoder.Add(block.data(), block.size()); });
        if (!whole)
            return std::nullopt;
        decoder.Finish();
        return text;
    }
    std::optional<std::string> bytes(std::in_place);
    if (!read(
            [&](std::size_t size) {
                bytes->reserve(size);
                return true;
            },
            [&](std::string_view block) { bytes->append(block); }))
        return std::nullopt;
    return DecodeFileText(*bytes, FileOpenMode::Text);
}

std::wstring DecodeFileText(std::string_view bytes, FileOpenMode mode)
{
    if (mode == FileOpenMode::Unicode)
        return DecodeUtf16LeText(bytes);
    std::wstring text = DecodeEightBitText(bytes);
    // Text mode: CR LF becomes LF, a lone CR stays.
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        text[out++] = text[i];
    }
    text.resize(out);
    return text;
}

}  // namespace Orvalin
