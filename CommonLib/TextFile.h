#pragma once
// Whole files as bytes and as UTF-8 text, read and written without any
// translation: no line-end changes, no byte-order mark added or taken away.
#include <iosfwd>
#include <string>
#include <string_view>

namespace Orvalin {

// The file's bytes as they are; empty when it cannot be opened or read or is
// no regular file (nothing waits on a pipe or reads a device).
std::string ReadFileBytes(const std::wstring& path);

// The whole file decoded from UTF-8 (empty when it cannot be opened). A
// leading byte-order mark stays in the text as its first character. Bytes
// that are not UTF-8 are refused as RefuseNotUtf8File says (FileAccess.h).
std::wstring ReadUtf8File(const std::wstring& path);

// Writes the text as UTF-8 bytes and nothing else; the caller checks the
// stream's state once it is done with it.
void WriteUtf8Text(std::ostream& stream, std::wstring_view text);

}  // namespace Orvalin
