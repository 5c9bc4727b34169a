/*
 * Reads whole files into bytes or wide text and writes wide text as bytes; an unreadable file
 * becomes an empty string, so ReadUtf8File gives the same result for it as for an empty file.
 */
#include "CommonLib/TextFile.h"

#include <ostream>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {

std::string ReadFileBytes(const std::wstring& path)
{
    return ReadWholeFile(PathFromText(path)).value_or(std::string());
}

std::wstring ReadUtf8File(const std::wstring& path)
{
    const std::string bytes = ReadFileBytes(path);
    RefuseNotUtf8File(bytes, path);
    return Utf8ToUtf16(bytes);
}

void WriteUtf8Text(std::ostream& stream, std::wstring_view text)
{
    const std::string bytes = Utf16ToUtf8(text);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace Orvalin
