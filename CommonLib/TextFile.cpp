#include "CommonLib/TextFile.h"

#include <fstream>
#include <ostream>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {

std::string ReadFileBytes(const std::wstring& path)
{
    std::ifstream stream(Utf16ToUtf8(path), std::ios::in | std::ios::binary);
    // Read through the stream rather than its buffer: a read error (such as
    // a folder's) then marks the stream instead of escaping as an exception.
    std::string bytes;
    char block[65536];
    while (stream.read(block, sizeof block) || stream.gcount() > 0) {
        bytes.append(block, static_cast<std::size_t>(stream.gcount()));
    }
    if (stream.bad()) {
        return {};
    }
    return bytes;
}

std::wstring ReadUtf8File(const std::wstring& path)
{
    const std::string bytes = ReadFileBytes(path);
    RefuseNotUtf8File(bytes, PathFromText(path), path);
    return Utf8ToUtf16(bytes);
}

void WriteUtf8Text(std::ostream& stream, std::wstring_view text)
{
    const std::string bytes = Utf16ToUtf8(text);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace Orvalin
