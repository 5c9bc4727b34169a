#pragma once
// The text files of the product's own older formats (application files, the
// XML application file, application ID files) are either UTF-16
// little-endian text or 8-bit text. One test over a file's first bytes
// decides which, so that every reader of such a file reads it the same way.
#include <atomic>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Orvalin {

// How many of a file's first bytes the test looks at.
inline constexpr std::size_t UnicodeTestBytes = 128;

// Whether text is UTF-16 little-endian, from its first bytes (only the first
// UnicodeTestBytes of them count): yes when they begin with the byte-order
// mark FF FE; without the mark, when they are of even length, hold no 16-bit
// unit 0 and at least half of their units have a zero high byte (text that
// is mostly ASCII, as these files are). Byte-reversed text is not
// recognised: nothing here reads big-endian.
bool IsUnicodeText(std::string_view firstBytes);

enum class FileOpenMode {
    Text,     // 8-bit text (DecodeEightBitText), CR LF read as LF
    Unicode,  // UTF-16 little-endian exactly as stored, mark and CR LF kept
};

// The mode a file is read in, from the test over its first bytes; a file
// that cannot be opened or read, or is no regular file, gets the text mode
// (the real open reports the failure).
FileOpenMode GetFileOpenMode(const std::wstring& path);

// 8-bit text: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252
// (each byte one character). With mayBeCut the bytes are the beginning of a
// longer text: an incomplete UTF-8 sequence at their very end does not make
// them invalid and is left out. Nothing else changes (line ends stay).
std::wstring DecodeEightBitText(std::string_view bytes, bool mayBeCut = false);

// UTF-16 little-endian bytes as wide text: surrogate pairs joined, a lone
// surrogate kept as it stands, an odd last byte left out. A byte-order mark
// stays as the text's first character.
std::wstring DecodeUtf16LeText(std::string_view bytes);
// The same appended to `text`, for a reader of blocks that keeps what it read.
void AppendUtf16LeText(std::wstring& text, std::string_view bytes);

// Where the text's first lone surrogate is (a half of a pair without the
// other half, which no other encoding can carry); nothing when there is none.
std::optional<std::size_t> FindLoneSurrogate(std::wstring_view text);

// A file's text that cannot be converted, naming the file and the line
// (counted from 1): "The file "<path>" holds text that is not valid UTF-16
// at line <n> (a lone surrogate U+<hex>)".
// A UTF-16 file whose bytes end with half a unit (an odd count: a file cut
// short, say) is refused alike: "... at line <n> (it ends with half a
// character: the file may have been cut short)".
class TextConversionError : public std::runtime_error {
public:
    TextConversionError(const std::wstring& path, std::size_t line, wchar_t surrogate);
    TextConversionError(const std::wstring& path, std::size_t line);
};

// Throws TextConversionError when the text holds a lone surrogate; its line
// is `firstLine` plus the line feeds before it.
void RequireConvertibleText(std::wstring_view text, const std::wstring& path, std::size_t firstLine = 1);

// A whole file's bytes as text in the mode: Unicode gives DecodeUtf16LeText
// of them, Text gives DecodeEightBitText with every CR LF turned into LF (a
// lone CR stays).
std::wstring DecodeFileText(std::string_view bytes, FileOpenMode mode);

// A whole file read in the mode: Unicode gives DecodeUtf16LeText of its bytes,
// Text gives DecodeEightBitText with every CR LF turned into LF. The file is
// read by the file module's one bounded read (CommonLib/FileAccess.h
// ReadOpenFileBlocks). Nothing when the file cannot be opened or read;
// std::runtime_error "The file system item <path> is not a file" for a pipe,
// a device, a folder or a socket, ChangedWhileReadText for a file that changed
// while it was read, and "Operation has been cancelled" once the flag, when
// given, is set.
std::optional<std::wstring> ReadTextFile(const std::wstring& path, FileOpenMode mode,
                                         const std::atomic<bool>* cancelFlag = nullptr);

}  // namespace Orvalin
