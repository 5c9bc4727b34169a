// Whole files read and written as they are: bytes kept, UTF-8 decoded with
// any byte-order mark left in the text, nothing added on writing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CommonLib/TextFile.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/TempDir.h"

namespace Orvalin {
namespace {

using Testing::ErrorOf;
using Testing::TempDir;
using Testing::Wide;
using Testing::WriteBytes;

TEST(TextFile, ReadsBytesAndUtf8AsTheyAre)
{
    TempDir folder;
    WriteBytes(folder / "marked.json", "\xEF\xBB\xBF{\r\n\"\xC3\xA4\xF0\x9F\x98\x80\"}\n");
    EXPECT_EQ(ReadFileBytes(Wide(folder / "marked.json")), "\xEF\xBB\xBF{\r\n\"\xC3\xA4\xF0\x9F\x98\x80\"}\n");
    EXPECT_EQ(ReadUtf8File(Wide(folder / "marked.json")), L"\uFEFF{\r\n\"\u00E4\U0001F600\"}\n");

    // Nothing to read: the text is empty.
    EXPECT_EQ(ReadUtf8File(Wide(folder / "absent.json")), L"");
    EXPECT_EQ(ReadUtf8File(Wide(folder.Path())), L"") << "a folder";
    WriteBytes(folder / "empty.json", "");
    EXPECT_EQ(ReadUtf8File(Wide(folder / "empty.json")), L"");

    WriteBytes(folder / "latin1.json", "\xEF\xBB\xBF{\n\"\xE4\"}");
    EXPECT_EQ(ErrorOf([&] { ReadUtf8File(Wide(folder / "latin1.json")); }),
              "Line 2 of the file \"" + (folder / "latin1.json").string() + "\" is not valid UTF-8 (byte offset 6).");
}

TEST(TextFile, WritesUtf8AndNothingElse)
{
    std::ostringstream stream;
    WriteUtf8Text(stream, L"\u00E4\r\n\U0001F600");
    WriteUtf8Text(stream, L"");
    EXPECT_EQ(stream.str(), "\xC3\xA4\r\n\xF0\x9F\x98\x80");
    EXPECT_TRUE(stream.good());
}

}  // namespace
}  // namespace Orvalin
