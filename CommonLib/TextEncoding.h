#pragma once
// The text files of the product's own older formats (application files, the
// XML application file, application ID files) are either UTF-16
// little-endian text or 8-bit text. One test over a file's first bytes
// decides which, so that every reader of such a file reads it the same way.
#include <cstddef>
#include <optional>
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
// that cannot be opened or read gets the text mode (the real open reports
// the failure).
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

// A whole file read in the mode: Unicode gives DecodeUtf16LeText of its bytes,
// Text gives DecodeEightBitText with every CR LF turned into LF. Nothing when
// the file cannot be opened or read.
std::optional<std::wstring> ReadTextFile(const std::wstring& path, FileOpenMode mode);

}  // namespace Orvalin
