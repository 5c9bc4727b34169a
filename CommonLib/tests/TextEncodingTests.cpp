// The one test of UTF-16 text over a file's first bytes, the 8-bit reading
// (UTF-8 when valid, else Windows-1252) and whole files in either mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/TempDir.h"

namespace Orvalin {
namespace {

using Testing::ErrorOf;
using Testing::TempDir;
using Testing::Wide;
using Testing::WriteBytes;

std::string Utf16Le(std::u16string_view text, bool mark)
{
    std::string bytes = mark ? "\xFF\xFE" : "";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST(TextEncoding, TheUnicodeTest)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool unicode;
    };
    const Case cases[] = {
        {"the mark", Utf16Le(u"<deploy/>", true), true},
        {"the mark alone", "\xFF\xFE", true},
        {"the mark before anything, even an odd byte", "\xFF\xFE<", true},
        {"unmarked UTF-16 ASCII", Utf16Le(u"<deploy>\r\n", false), true},
        {"unmarked UTF-16, half of the units beyond ASCII", Utf16Le(u"ab\u4E2D\u6587", false), true},
        {"unmarked UTF-16, most units beyond ASCII", Utf16Le(u"a\u4E2D\u6587\u5B57", false), false},
        {"UTF-8", "<deploy>\xC3\xA4</deploy>", false},
        {"Windows-1252", "it\x92s", false},
        {"odd length", std::string("a\0b\0c", 5), false},
        {"a unit 0", std::string("a\0\0\0b\0c\0", 8), false},
        {"nothing", "", false},
        {"the mark reversed", std::string("\xFE\xFF\0<", 4), false},
        // Only the first 128 bytes count: what follows them cannot spoil the answer.
        {"UTF-16 first, then anything", Utf16Le(std::u16string(64, u'a'), false) + "xyz", true},
        {"8-bit first, then UTF-16", std::string(128, 'a') + Utf16Le(u"abc", false), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUnicodeText(c.bytes), c.unicode) << c.what;
}

TEST(TextEncoding, EightBitText)
{
    EXPECT_EQ(DecodeEightBitText("plain\r\n"), L"plain\r\n");
    EXPECT_EQ(DecodeEightBitText("\xC3\xA4\xF0\x9F\x98\x80"), L"\u00E4\U0001F600");
    EXPECT_EQ(DecodeEightBitText("\xEF\xBB\xBF<a/>"), L"\uFEFF<a/>");
    // Not UTF-8: every byte is one Windows-1252 character.
    EXPECT_EQ(DecodeEightBitText("it\x92s \x80 \xE4 \x81"), L"it\u2019s \u20AC \u00E4 \u0081");
    EXPECT_EQ(DecodeEightBitText("\xC3\xA4 and \x92"), L"\u00C3\u00A4 and \u2019");
    // The beginning of a longer text may end inside a sequence.
    EXPECT_EQ(DecodeEightBitText("ab\xC3", true), L"ab");
    EXPECT_EQ(DecodeEightBitText("ab\xF0\x9F\x98", true), L"ab");
    EXPECT_EQ(DecodeEightBitText("ab\xC3", false), L"ab\u00C3");
    EXPECT_EQ(DecodeEightBitText("a\x92\xC3", true), L"a\u2019\u00C3");
}

TEST(TextEncoding, Utf16LeText)
{
    EXPECT_EQ(DecodeUtf16LeText(Utf16Le(u"a\r\nb", true)), L"\uFEFFa\r\nb");
    EXPECT_EQ(DecodeUtf16LeText(Utf16Le(u"\U0001F600\u00E4", false)), L"\U0001F600\u00E4");
    // A lone surrogate stays as it is; an odd last byte is no character.
    EXPECT_EQ(DecodeUtf16LeText(Utf16Le(u"a", false) + std::string("\x00\xD8", 2) + Utf16Le(u"b", false) + "c"),
              std::wstring(L"a") + wchar_t(0xD800) + L"b");
}

// A long text is decoded and looked through in runs of many units at once
// where none is a surrogate: a pair, a lone half or many of them at any place
// (before, inside and across the runs' bounds) come out as they do one by
// one, and the first lone half is found where it is.
TEST(TextEncoding, LongUtf16TextKeepsItsSurrogatesWhereverTheyStand)
{
    struct Case {
        const char* what;
        std::u16string units;
        bool lone;
    };
    const Case cases[] = {
        {"a pair", u"\xD83D\xDE00", false},
        {"a lone high half", std::u16string(1, char16_t(0xD83D)), true},
        {"a lone low half", std::u16string(1, char16_t(0xDE00)), true},
    };
    for (const Case& c : cases) {
        for (std::size_t at = 0; at < 200; ++at) {
            for (const std::size_t count : {std::size_t{1}, std::size_t{70}}) {
                SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(at) + ", " + std::to_string(count));
                std::u16string units(at, u'a');
                for (std::size_t i = 0; i < count; ++i)
                    units += c.units;
                units.append(300 - at, u'z');
                const std::wstring decoded = DecodeUtf16LeText(Utf16Le(units, false));
                EXPECT_EQ(decoded, FromUtf16Units(units));
                // A lone high half followed by another high half is lone too;
                // pairs in a row make none.
                EXPECT_EQ(FindLoneSurrogate(decoded), c.lone ? std::optional<std::size_t>(at) : std::nullopt);
            }
        }
    }
}

TEST(TextEncoding, FilesInTheirMode)
{
    TempDir folder;
    WriteBytes(folder / "unicode.xml", Utf16Le(u"<a>\r\n\U0001F600</a>", true));
    WriteBytes(folder / "eight.xml", "<a>\r\nit\x92s\r</a>\r\n");
    WriteBytes(folder / "utf8.xml", "<a>\xC3\xA4</a>\r\n");
    WriteBytes(folder / "empty.xml", "");

    EXPECT_EQ(GetFileOpenMode(Wide(folder / "unicode.xml")), FileOpenMode::Unicode);
    EXPECT_EQ(GetFileOpenMode(Wide(folder / "eight.xml")), FileOpenMode::Text);
    EXPECT_EQ(GetFileOpenMode(Wide(folder / "empty.xml")), FileOpenMode::Text);
    EXPECT_EQ(GetFileOpenMode(Wide(folder / "absent.xml")), FileOpenMode::Text);
    EXPECT_EQ(GetFileOpenMode(Wide(folder.Path())), FileOpenMode::Text) << "a folder";

    // UTF-16 exactly as stored, mark and CR LF included.
    EXPECT_EQ(ReadTextFile(Wide(folder / "unicode.xml"), FileOpenMode::Unicode), L"\uFEFF<a>\r\n\U0001F600</a>");
    // 8-bit text: CR LF read as LF, a lone CR kept.
    EXPECT_EQ(ReadTextFile(Wide(folder / "eight.xml"), FileOpenMode::Text), L"<a>\nit\u2019s\r</a>\n");
    EXPECT_EQ(ReadTextFile(Wide(folder / "utf8.xml"), FileOpenMode::Text), L"<a>\u00E4</a>\n");
    EXPECT_EQ(ReadTextFile(Wide(folder / "empty.xml"), FileOpenMode::Text), L"");
    EXPECT_EQ(ReadTextFile(Wide(folder / "absent.xml"), FileOpenMode::Text), std::nullopt);
    EXPECT_EQ(ReadTextFile(Wide(folder / "absent.xml"), FileOpenMode::Unicode), std::nullopt);
    // Only a regular file is read: a folder or a pipe is named as no file.
    ASSERT_EQ(::mkfifo((folder / "pipe.xml").c_str(), 0600), 0);
    for (const auto& item : {folder.Path(), folder / "pipe.xml"}) {
        EXPECT_EQ(GetFileOpenMode(Wide(item)), FileOpenMode::Text);
        EXPECT_EQ(ErrorOf([&] { ReadTextFile(Wide(item), FileOpenMode::Unicode); }),
                  "The file system item " + item.string() + " is not a file");
    }
}

TEST(TextEncoding, LargeUnicodeFilesKeepPairsThatSpanTheirPieces)
{
    // The reader takes the file in pieces of 1 MiB: a surrogate pair whose
    // halves fall into two pieces is still one character.
    TempDir folder;
    const std::u16string head((1 << 19) - 1, u'x');
    std::u16string content = head;
    content.append(u"\U0001F600end");
    WriteBytes(folder / "large.xml", Utf16Le(content, false));
    const std::optional<std::wstring> text = ReadTextFile(Wide(folder / "large.xml"), FileOpenMode::Unicode);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), head.size() + 4);
    EXPECT_EQ(text->substr(head.size()), L"\U0001F600end");
}

}  // namespace
}  // namespace Orvalin
