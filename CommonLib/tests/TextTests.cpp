/*
 * Exercises the text helpers: conversion between wide strings, UTF-8 and UTF-16 units,
 * case-insensitive comparison, SQL quoting, property texts, checksums, data type texts and object
 * names. Most tests run a table of rows through one loop, and many name the failing row by a trace
 * or streamed text. The expected values take a wide string to hold one whole character per
 * element, so lengths in UTF-16 units can exceed its size. The environment variable and object
 * name tests change state of the whole process and put it back at their end, so later tests do not
 * depend on them.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "CommonLib/tests/TempDir.h"

namespace Orvalin {
namespace {

using Testing::TempDir;

TEST(TextConversion, RoundTripsThroughUtf8AndUtf16Units)
{
    struct Row {
        std::wstring wide;
        std::string utf8;
        std::size_t utf16Units;
    };
    // The mixed row shows how the counts differ: "a", U+10000, "z" and U+10FFFF are 4 wide
    // characters, 1+2+1+2 = 6 UTF-16 units and 1+4+1+4 = 10 UTF-8 bytes. The euro row splits its
    // literal because a hex escape takes every hex digit that follows, and the "1" would become
    // part of it. The last row is built by count, as a plain literal would end at its NUL.
    const Row rows[] = {
        {L"", "", 0},
        {L"plain", "plain", 5},
        {L"\u00E9", "\xC3\xA9", 1},
        {L"\u20AC1",
         "\xE2\x82\xAC"
         "1",
         2},
        {L"\U0001F600", "\xF0\x9F\x98\x80", 2},  // outside the BMP: a surrogate pair
        {L"a\U00010000z\U0010FFFF", "a\xF0\x90\x80\x80z\xF4\x8F\xBF\xBF", 6},
        {std::wstring(1, L'\0') + L"x", std::string(1, '\0') + "x", 2},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Utf16ToUtf8(row.wide), row.utf8);
        EXPECT_EQ(Utf8ToUtf16(row.utf8), row.wide);
        EXPECT_EQ(Utf16Length(row.wide), row.utf16Units);
        const std::u16string units = ToUtf16Units(row.wide);
        EXPECT_EQ(units.size(), row.utf16Units);
        EXPECT_EQ(FromUtf16Units(units), row.wide);
    }
    // The halves are spelled out here because the round trip above would also pass if both
    // directions swapped them.
    EXPECT_EQ(ToUtf16Units(L"\U0001F600"), std::u16string(u"\xD83D\xDE00"));
}

// Long texts go through in runs of many characters at once where no
// character needs care: one that does, at any place of a long ASCII text
// (before, inside and across the runs' bounds, alone or one after another),
// converts as it does on its own, and a text that cannot be converted fails
// wherever the culprit stands.
TEST(TextConversion, LongTextsConvertAsTheirCharactersDo)
{
    // A low half without its high half has no UTF-8 form, yet it passes to UTF-16 units and back
    // unchanged.
    const std::wstring lone(1, wchar_t(0xDC00));
    struct Case {
        std::wstring character;
        std::string utf8;  // empty: not convertible
        std::u16string units;
    };
    const Case cases[] = {
        {L"\u00E9", "\xC3\xA9", u"\u00E9"},
        {L"\u4E2D", "\xE4\xB8\xAD", u"\u4E2D"},
        {L"\U0001F600", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {lone, "", std::u16string(1, char16_t(0xDC00))},
        {L"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80", u"\u00E9\xD83D\xDE00"},
    };
    constexpr std::size_t Length = 300;
    for (const Case& c : cases) {
        for (std::size_t at = 0; at < 200; ++at) {
            // One character tests a single interruption of a run; 70 in a row test a stretch
            // longer than a run of plain text might skip over.
            for (const std::size_t count : {std::size_t{1}, std::size_t{70}}) {
                // The label uses the lossy conversion because the strict one would throw for the
                // lone half.
                SCOPED_TRACE(Utf16ToUtf8Lossy(c.character) + " at " + std::to_string(at) + ", " +
                             std::to_string(count) + " of it");
                std::wstring wide(at, L'a');
                std::string utf8(at, 'a');
                std::u16string units(at, u'a');
                for (std::size_t i = 0; i < count; ++i) {
                    wide += c.character;
                    utf8 += c.utf8;
                    units += c.units;
                }
                // The plain characters before and after add up to 300 wherever the insertion
                // stands: at 199, 101 of them follow. Only the position changes between rounds,
                // not the amount of filler.
                wide.append(Length - at, L'z');
                utf8.append(Length - at, 'z');
                units.append(Length - at, u'z');

                EXPECT_EQ(ToUtf16Units(wide), units);
                EXPECT_EQ(Utf16Length(wide), units.size());
                EXPECT_EQ(FromUtf16Units(units), wide);
                // Only the UTF-8 side differs for the lone half, so the unit checks above have
                // already run for it. Each half becomes one three-byte U+FFFD, so 70 of them make
                // 210 bytes, and the text after them must still arrive whole.
                if (c.utf8.empty()) {
                    EXPECT_THROW(Utf16ToUtf8(wide), std::range_error);
                    std::string lossy(at, 'a');
                    for (std::size_t i = 0; i < count; ++i)
                        lossy += "\xEF\xBF\xBD";
                    EXPECT_EQ(Utf16ToUtf8Lossy(wide), lossy + std::string(Length - at, 'z'));
                    continue;
                }
                EXPECT_EQ(Utf16ToUtf8(wide), utf8);
                EXPECT_EQ(Utf16ToUtf8Lossy(wide), utf8);
                EXPECT_EQ(Utf8ToUtf16(utf8), wide);
                EXPECT_EQ(FirstInvalidUtf8(utf8), std::string::npos);
                // A byte that begins no sequence, at the same place.
                std::string broken = utf8;
                // This overwrites the first byte of the inserted character. Its continuation bytes
                // are then stray too, but the reported offset must be that of the first bad byte.
                broken[at] = '\xFF';
                EXPECT_EQ(FirstInvalidUtf8(broken), at);
                EXPECT_THROW(Utf8ToUtf16(broken), std::range_error);
            }
        }
    }
}

TEST(TextConversion, Utf16PrefixKeepsWholeCharacters)
{
    // The limit counts UTF-16 units, not wide characters. In "a", U+1F600, "b" the "a" takes 1
    // unit and the pair 2, so a limit of 2 keeps only "a" and a limit of 3 keeps both. A limit
    // beyond the end keeps the whole text.
    const std::tuple<std::wstring, std::size_t, std::wstring> rows[] = {
        {L"abc", 2, L"ab"},
        {L"abc", 3, L"abc"},
        {L"abc", 9, L"abc"},
        {L"", 4, L""},
        {L"a\U0001F600b", 2, L"a"},  // the pair does not fit: nothing of it
        {L"a\U0001F600b", 3, L"a\U0001F600"},
        {L"\u00E9\u00E9", 1, L"\u00E9"},
        {L"x", 0, L""},
    };
    for (const auto& [text, units, kept] : rows)
        EXPECT_EQ(Utf16Prefix(text, units), kept) << units;
}

TEST(TextConversion, InvalidInputFailsWithBadConversion)
{
    const std::string badUtf8[] = {
        "\xFF",              // never valid
        "a\x80",             // stray continuation byte
        "\xC3",              // truncated
        "\xE2\x82",          // truncated
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xC3\x28",          // bad continuation
    };
    for (const auto& bytes : badUtf8) {
        // A try block is used instead of EXPECT_THROW because the message is checked as well as
        // the type.
        try {
            Utf8ToUtf16(bytes);
            ADD_FAILURE() << "accepted invalid UTF-8";
        } catch (const std::range_error& e) {
            EXPECT_STREQ(e.what(), "bad conversion");
        }
        // Where: the first byte of the sequence that fails, after valid text.
        const std::string after = "\xC3\xBC " + bytes;
        // The valid prefix is 3 bytes long, two for U+00FC and one blank, so the search for the
        // expected offset starts at 3. The set holds the first offending byte of each row: for
        // "a\x80" it skips the "a" and finds 4. A new row that fails at another byte value needs
        // that value in the set.
        EXPECT_EQ(FirstInvalidUtf8(after), after.find_first_of("\x80\xC0\xC3\xE0\xE2\xED\xF4\xFF", 3));
    }
    EXPECT_EQ(FirstInvalidUtf8("Z\xC3\xBCrich \xF0\x9F\x98\x80"), std::string_view::npos);
    for (const std::wstring& bad : {std::wstring(1, wchar_t(0xD800)), std::wstring(1, wchar_t(0x110000))})
        EXPECT_THROW(Utf16ToUtf8(bad), std::range_error);
    // A surrogate pair reaches no further than U+10FFFF, so a larger value must fail here,
    // although a lone surrogate is let through.
    EXPECT_THROW(ToUtf16Units(std::wstring(1, wchar_t(0x110000))), std::range_error);
    // A lone surrogate unit read from a driver is kept rather than lost.
    const char16_t lone[] = {u'a', 0xDC00, u'b'};
    // The array has no terminator, so its length must be passed.
    EXPECT_EQ(FromUtf16Units(lone, 3), (std::wstring{L'a', wchar_t(0xDC00), L'b'}));
}

// As a number 0x1F600 is larger than 0xFF5E, but its first unit 0xD83D is smaller, and that unit
// decides.
TEST(TextConversion, CompareUtf16OrdersByCodeUnits)
{
    // U+FF5E sorts after a surrogate pair by scalar value but before it by UTF-16 units.
    EXPECT_LT(CompareUtf16(L"\U0001F600", L"\uFF5E"), 0);
    EXPECT_EQ(CompareUtf16(L"abc", L"abc"), 0);
    EXPECT_GT(CompareUtf16(L"abd", L"abc"), 0);
}

// Every hit replaced, left to right, with no hit made by a replacement,
// whether the replacement is shorter, as long or longer; the return says
// whether there was a hit. A search or replacement that is a view of the
// text itself is taken as it was before the first replacement.
TEST(TextHelpers, ReplaceAllInPlaceReplacesEveryHit)
{
    struct Case {
        std::wstring text, search, replacement, expected;
        bool replaced;
    };
    // Hits do not overlap and the result is not searched again: in "aaaa" the hits for "aa" are at
    // 0 and 2, giving "aa" and not "a". In "aaa" there is one hit and one "a" left over, so "aaaa"
    // plus "a" makes five. An empty search text counts as no hit. In the last row the first
    // "ft_where" stays because no comma follows it.
    const Case cases[] = {
        {L"vq_ZA_key, vq_ZA_name", L"vq_ZA", L"ft", L"ft_key, ft_name", true},
        {L"vq_ZA_key, vq_ZA_name", L"vq_ZA", L"vq_fact", L"vq_fact_key, vq_fact_name", true},
        {L"abcabc", L"abc", L"xyz", L"xyzxyz", true},
        {L"aaaa", L"aa", L"a", L"aa", true},
        {L"aaa", L"aa", L"aaaa", L"aaaaa", true},
        {L"a,b,,c,", L",", L"", L"abc", true},
        {L"x_y", L"_", L"__", L"x__y", true},
        {L"nothing here", L"missing", L"0", L"nothing here", false},
        {L"", L"a", L"b", L"", false},
        {L"abc", L"", L"x", L"abc", false},
        {L"ft_where ft_where,", L"ft_where,", L"CAST(NULL AS CHAR),", L"ft_where CAST(NULL AS CHAR),", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Utf16ToUtf8(c.text) << " / " << Utf16ToUtf8(c.search) << " / "
                                        << Utf16ToUtf8(c.replacement));
        std::wstring text = c.text;
        EXPECT_EQ(ReplaceAllInPlace(text, c.search, c.replacement), c.replaced);
        EXPECT_EQ(text, c.expected);
        // The copying form must agree with the one that works in place, also where nothing is
        // found.
        EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), c.expected);
    }
    std::wstring text = L"ab-ab-abab";
    // Search and replacement both point into the text being changed: "ab" and "-". Four hits
    // become "-" beside the two dashes already there, which makes six.
    ASSERT_TRUE(ReplaceAllInPlace(text, std::wstring_view(text).substr(0, 2), std::wstring_view(text).substr(2, 1)));
    EXPECT_EQ(text, L"------");
    text = L"ab-ab";
    // The replacement is the whole text, "ab-ab", put in place of its own dash: "ab" + "ab-ab" +
    // "ab".
    ASSERT_TRUE(ReplaceAllInPlace(text, std::wstring_view(text).substr(2, 1), std::wstring_view(text)));
    EXPECT_EQ(text, L"abab-abab");
}

TEST(TextConversion, LossyUtf8ReplacesWhatIsNoCharacter)
{
    EXPECT_EQ(Utf16ToUtf8Lossy(L"a\u00e9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8Lossy(std::wstring(L"x") + static_cast<wchar_t>(0xD800) + static_cast<wchar_t>(0x110000)),
              "x\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Appended after what the string held, ASCII or not: an ASCII text is copied
// at once, any other converted as Utf16ToUtf8Lossy converts it.
TEST(TextConversion, AppendedLossyUtf8FollowsWhatTheStringHeld)
{
    // 0x7F and 0x80 stand on either side of the ASCII limit, so they take the copying and the
    // converting way. The last row has all bits set, which is a negative number where wchar_t is
    // signed; a bare "less than 0x80" comparison would take it for ASCII.
    const struct {
        std::wstring text;
        std::string appended;
    } cases[] = {
        {L"", ""},
        {L"plain, 'quoted'\r\n\x7f", "plain, 'quoted'\r\n\x7f"},
        {L"\x80", "\xC2\x80"},
        {L"ascii then \u00e9 and \U0001F600 then ascii", "ascii then \xC3\xA9 and \xF0\x9F\x98\x80 then ascii"},
        {std::wstring(L"x") + static_cast<wchar_t>(0xD800) + L"y" + static_cast<wchar_t>(0x110000),
         "x\xEF\xBF\xBDy\xEF\xBF\xBD"},
        {std::wstring(1, static_cast<wchar_t>(-1)), "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out = "held|";
        AppendUtf8Lossy(out, c.text);
        EXPECT_EQ(out, "held|" + c.appended) << c.appended;
    }
}

// The three forms differ only outside ASCII.
TEST(CaseCompare, EachFormFoldsWhatItSays)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool ascii;
        bool upper;
    };
    // The two flags are the expected answers of the ASCII form and the upper-case form. "[" (0x5B)
    // and "{" (0x7B) differ by 0x20 just as "A" and "a" do, so a fold that changes that bit
    // without checking for a letter would wrongly make them equal. In the last row the high half
    // is followed by no low half, so there is no pair to join.
    const Case cases[] = {
        {L"List-All", L"list-all", true, true},
        {L"\u00e4rger", L"\u00c4RGER", false, true},
        {L"\u03c9", L"\u03a9", false, true},
        {L"\U0001F600a", L"\U0001F600A", true, true},
        {L"abc", L"abcd", false, false},
        {L"[", L"{", false, false},
        // Outside ASCII a character may take an ASCII upper form; a pair of
        // surrogate halves reads as the character it makes.
        {L"\u0131d", L"ID", false, true},
        {L"\u017f", L"s", false, true},
        {L"\U0001F600x", L"\xD83D\xDE00X", false, true},
        {L"\xD83D", L"\xD83Dx", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoreAsciiCase(c.a, c.b), c.ascii) << Utf16ToUtf8(c.a);
        EXPECT_EQ(EqualsIgnoreUpperCase(c.a, c.b), c.upper) << Utf16ToUtf8(c.a);
    }
    EXPECT_EQ(ToUpperCase(L"stra\u00dfe \u00e9"), L"STRA\u00dfE \u00c9");  // no one-to-many mappings
    EXPECT_EQ(ToAsciiUpper(L"a\u00e9z"), L"A\u00e9Z");
    // The text comes first and the part looked for second.
    EXPECT_TRUE(ContainsIgnoreAsciiCase(L"--META-PASSWORD", L"password"));
}

TEST(CaseCompare, AsciiOrderSortsLettersAsLowerCase)
{
    // "_" (0x5F) lies between the upper and lower case letters: folded to
    // lower case, "B" sorts after it.
    EXPECT_TRUE(LessIgnoreAsciiCase()(L"_x", L"B"));
    // A text that is the beginning of another sorts before it.
    EXPECT_TRUE(LessIgnoreAsciiCase()(L"list", L"LIST-ALL"));
    // Neither of two texts that differ only in ASCII case is less than the other, so an ordered
    // container using this comparator holds them as one key.
    EXPECT_FALSE(LessIgnoreAsciiCase()(L"Show", L"show"));
    EXPECT_EQ(CompareIgnoreAsciiCase(L"Show", L"sHOW"), 0);
}

TEST(SqlText, QuotingAndJoining)
{
    // Each quote is doubled on its own, with no regard to pairs: the two in "''" become four. The
    // quoted form only adds the outer pair, so O'Brien gives 'O''Brien'.
    const std::pair<std::wstring, std::wstring> escapes[] = {
        {L"", L""}, {L"O'Brien", L"O''Brien"}, {L"''", L"''''"}, {L"no quotes", L"no quotes"}, {L"'a'b'", L"''a''b''"}};
    for (const auto& [in, out] : escapes) {
        EXPECT_EQ(EscapeSqlQuotes(in), out);
        EXPECT_EQ(QuoteSqlString(in), L"'" + out + L"'");
    }
    EXPECT_EQ(JoinWithCommaSpace({}), L"");
    EXPECT_EQ(JoinWithCommaSpace({L"a"}), L"a");
    EXPECT_EQ(JoinWithCommaSpace({L"a", L"b"}), L"a, b");
    // Empty pieces keep their separators: three pieces always give two.
    EXPECT_EQ(JoinWithCommaSpace({L"", L"x", L""}), L", x, ");
}

TEST(TextHelpers, ReplaceAll)
{
    // The replacement contains the search text; searching it again would never end.
    EXPECT_EQ(ReplaceAll(L"aaa", L"a", L"aa"), L"aaaaaa");
    EXPECT_EQ(ReplaceAll(L"abc", L"", L"x"), L"abc");
    EXPECT_EQ(ReplaceAll(L"a-b-c", L"-", L""), L"abc");
    EXPECT_EQ(ReplaceAll(L"xxxx", L"xx", L"y"), L"yy");
    EXPECT_EQ(ReplaceAll(L"", L"a", L"b"), L"");
}

// As a line reader stopping at the delimiter: no empty piece at the very end,
// an empty one between two delimiters in a row.
TEST(TextHelpers, SplitString)
{
    using Pieces = std::vector<std::wstring>;
    // Each delimiter ends one piece, and text after the last one makes one more. So ";a;;" has
    // three pieces, while "a;b" and "a;b;" both have two.
    EXPECT_EQ(SplitString(L"", L';'), Pieces{});
    EXPECT_EQ(SplitString(L";", L';'), Pieces{L""});
    EXPECT_EQ(SplitString(L"a", L';'), Pieces{L"a"});
    EXPECT_EQ(SplitString(L"a;b;", L';'), (Pieces{L"a", L"b"}));
    EXPECT_EQ(SplitString(L"a;;b", L';'), (Pieces{L"a", L"", L"b"}));
    EXPECT_EQ(SplitString(L";a;;", L';'), (Pieces{L"", L"a", L""}));
    EXPECT_EQ(SplitString(L"k=v=w", L'='), (Pieces{L"k", L"v", L"w"}));
}

TEST(TextHelpers, JoinPath)
{
    // An empty folder gives the bare name; a slash put in front would turn it into a path from the
    // root.
    EXPECT_EQ(JoinPath(L"", L"a.xml"), L"a.xml");
    EXPECT_EQ(JoinPath(L"/dtm", L"a.xml"), L"/dtm/a.xml");
    EXPECT_EQ(JoinPath(L"/dtm/", L"a.xml"), L"/dtm/a.xml");
    // A closing backslash counts as a separator too, so no slash is added.
    EXPECT_EQ(JoinPath(L"C:\\DTM\\", L"a.xml"), L"C:\\DTM\\a.xml");
}

TEST(PropertyText, WritingItems)
{
    CString text;
    AppendFlagItem(text, L"Off", false);
    AppendFlagItem(text, L"On", true);
    AppendIntProperty(text, L"Mode", -12);
    // The length in front of the value lets the value hold ";" itself. The 4 is the number of
    // digits, padded with zeros, and 3970 the longest value: "a;b" is written as 0003;a;b. The
    // last argument says whether an empty value is written at all, hence "Empty" appears and
    // "Skip" does not. Zeros in "Raw" mean no padding and no limit, while "Cut" keeps 3 of its 6
    // characters and writes the length after the cut.
    AppendTextProperty(text, L"Pwd", L"a;b", 4, 3970, false);
    AppendTextProperty(text, L"Skip", L"", 4, 3970, false);
    AppendTextProperty(text, L"Empty", L"", 4, 3970, true);
    AppendTextProperty(text, L"Raw", L"xyz", 0, 0, false);
    AppendTextProperty(text, L"Cut", L"abcdef", 2, 3, false);
    EXPECT_EQ(text, L"On;Mode=-12;Pwd=0003;a;b;Empty=0000;;Raw=3;xyz;Cut=03;abc;");
    // Lengths count UTF-16 units, and a cut never splits a surrogate pair.
    CString wide;
    AppendTextProperty(wide, L"E", L"\U0001F600x", 0, 0, false);
    // After "a" the limit of 2 leaves one unit, too little for the pair, so the written length is
    // 1.
    AppendTextProperty(wide, L"F", L"a\U0001F600", 0, 2, false);
    EXPECT_EQ(wide, L"E=3;\U0001F600x;F=1;a;");
    // The reader has to count units as well: the 3 covers only two wide characters.
    EXPECT_EQ(GetProperty(wide, L"E", L"-"), L"\U0001F600x");
}

TEST(PropertyText, ReadingItems)
{
    const CString text = L"On;Mode=12;Pwd=0003;a;b;Empty=0000;;UserId=5;Bad=x;Blank=  7z;Open=99;ab;";
    EXPECT_TRUE(HasItem(text, L"On"));
    // An item is a bare name closed by ";", a property a name followed by "=", so neither check
    // finds the other kind.
    EXPECT_FALSE(HasItem(text, L"Mode"));
    EXPECT_TRUE(HasProperty(text, L"Mode"));
    EXPECT_FALSE(HasProperty(text, L"On"));

    EXPECT_EQ(GetIntProperty(text, L"Mode", -1), 12);
    EXPECT_EQ(GetIntProperty(L"Mode=12", L"Mode", -1), -1);  // no closing ";"
    EXPECT_EQ(GetIntProperty(text, L"Missing", -1), -1);
    // The default stands for a missing or unclosed item only. A value without digits reads as 0,
    // blanks before the digits are skipped, reading stops at the first other character, and a
    // number too large ends at the highest int.
    EXPECT_EQ(GetIntProperty(text, L"Bad", -1), 0);
    EXPECT_EQ(GetIntProperty(text, L"Blank", -1), 7);
    EXPECT_EQ(GetIntProperty(L"N=99999999999;", L"N", 0), 2147483647);
    // No item-boundary check: "Id" also finds "UserId".
    EXPECT_EQ(GetIntProperty(text, L"Id", -1), 5);

    EXPECT_EQ(GetProperty(text, L"Pwd", L"-"), L"a;b");
    // An empty value cannot be told from a missing one: both give the default, and the lookup
    // below reports no location for it.
    EXPECT_EQ(GetProperty(text, L"Empty", L"-"), L"-");
    EXPECT_EQ(GetProperty(text, L"Missing", L"-"), L"-");
    // A length running past the text is a damaged item, not a read past the end.
    EXPECT_EQ(GetProperty(text, L"Open", L"-"), L"-");

    // "On;" takes 0 to 2 and "Mode=12;" 3 to 10, so the item starts at 11. "Pwd=0003;" is 9 long,
    // which puts the value at 20; with 3 characters and the closing ";" the item ends before 24.
    const TextPropertyLocation at = FindTextProperty(text, L"Pwd");
    EXPECT_EQ(at.itemStart, 11);
    EXPECT_EQ(at.valueStart, 20);
    EXPECT_EQ(at.valueLength, 3);
    EXPECT_EQ(at.itemEnd, 24);
    const TextPropertyLocation none = FindTextProperty(text, L"Empty");
    EXPECT_EQ(none.itemStart, -1);
    EXPECT_EQ(none.valueStart, -1);
    EXPECT_EQ(none.valueLength, 0);
    EXPECT_EQ(none.itemEnd, -1);
}

TEST(TextHelpers, EnvironmentAndSystemTexts)
{
    EXPECT_EQ(EnvironmentReference(L""), L"");
    EXPECT_EQ(EnvironmentReference(L"Prod"), L"VQENV~Prod~");

    // The value is set as UTF-8 bytes and must come back decoded.
    setenv("KEL_COMMON_TEST_VAR", "caf\xC3\xA9", 1);
    EXPECT_EQ(GetEnvironmentValue(L"KEL_COMMON_TEST_VAR"), std::wstring(L"caf\u00E9"));
    unsetenv("KEL_COMMON_TEST_VAR");
    EXPECT_FALSE(GetEnvironmentValue(L"KEL_COMMON_TEST_VAR"));
    EXPECT_FALSE(GetEnvironmentValue(L""));

    EXPECT_EQ(FormatSystemMessage(ENOENT), "No such file or directory");
    // Zero, an unknown number and a foreign module all give an empty text rather than a failure.
    EXPECT_EQ(FormatSystemMessage(0), "");
    EXPECT_EQ(FormatSystemMessage(99999), "");
    EXPECT_EQ(FormatSystemMessage(ENOENT, L"other-module"), "");
    EXPECT_EQ(NtStatusMessage(0xC0000005), "");

    EXPECT_TRUE(CStringDiffers(L"abc", "abd"));
    // The narrow side is read as UTF-8, and the comparison respects case.
    EXPECT_FALSE(CStringDiffers(L"caf\u00E9", "caf\xC3\xA9"));
    EXPECT_TRUE(CStringDiffers(L"abc", "ABC"));
}

TEST(TextHelpers, LocalTimeFields)
{
    // One reading of the clock feeds both sides, so a second passing in between cannot make them
    // differ.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(now);
    localtime_r(&t, &tm);
    const TimestampFields fields = LocalTimeFields(now);
    // std::tm counts years from 1900 and months from 0, the fields as people write them.
    EXPECT_EQ(fields.year, tm.tm_year + 1900);
    EXPECT_EQ(fields.month, tm.tm_mon + 1);
    EXPECT_EQ(fields.day, tm.tm_mday);
    EXPECT_EQ(fields.hour, tm.tm_hour);
    EXPECT_EQ(fields.minute, tm.tm_min);
    EXPECT_EQ(fields.second, tm.tm_sec);
    EXPECT_EQ(fields.fraction, 0u);

    // The year of this time does not fit into std::tm, so there is no local time. The date is then
    // all zeros and the time 65535 in each field, values no real time has.
    const TimestampFields bad = LocalTimeFields(INT64_MAX);
    EXPECT_EQ(bad.year, 0);
    EXPECT_EQ(bad.month, 0);
    EXPECT_EQ(bad.day, 0);
    EXPECT_EQ(bad.hour, 65535);
    EXPECT_EQ(bad.minute, 65535);
    EXPECT_EQ(bad.second, 65535);
}

// Bitwise reference of the CRC-32 of ISO 3309, independent of the library.
uint32_t ReferenceCrc(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    // The bytes are taken as unsigned, since a negative char would be sign-extended and disturb
    // the upper bits.
    for (unsigned char b : bytes) {
        crc ^= b;
        // Subtracting the lowest bit from 0 gives a mask of all ones or all zeros, so the
        // polynomial is applied only when that bit was set.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(TextHelpers, FileCrc32)
{
    TempDir dir;
    Testing::WriteBytes(dir / "check", "123456789");
    // This is the published check value of CRC-32 for these nine digits.
    EXPECT_EQ(FileCrc32(Testing::Wide(dir / "check")), 0xCBF43926u);
    Testing::WriteBytes(dir / "empty", "");
    // The start value of all ones, inverted at the end with no bytes between, gives 0.
    EXPECT_EQ(FileCrc32(Testing::Wide(dir / "empty")), 0u);
    // More than one 1 MiB block.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // The size is 3,145,745 bytes: three full blocks and a rest of 17, so the last read is a short
    // one.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 131) ^ (i >> 9));
    Testing::WriteBytes(dir / "big", big);
    EXPECT_EQ(FileCrc32(Testing::Wide(dir / "big")), ReferenceCrc(big));
    EXPECT_FALSE(FileCrc32(Testing::Wide(dir / "missing")));
    EXPECT_FALSE(FileCrc32(Testing::Wide(dir.Path())));
}

TEST(DataTypeTexts, StripIdentityClause)
{
    // An identity clause is cut off, but the brackets of numeric(10,2) stay. The serial names turn
    // into the integer type behind them in the letter case they came in; smallserial also gives
    // "integer".
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {
        {L"INTEGER GENERATED ALWAYS AS IDENTITY", L"INTEGER"},
        {L"int identity(1,1)", L"int"},
        {L"bigserial", L"bigint"},
        {L"SERIAL", L"INTEGER"},
        {L"serial", L"integer"},
        {L"BIGSERIAL", L"BIGINT"},
        {L"smallserial", L"integer"},
        {L"numeric(10,2)  \t", L"numeric(10,2)"},
        {L"varchar(20)", L"varchar(20)"},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(StripIdentityClause(in), out) << in;
}

TEST(DataTypeTexts, IsNumericDataType)
{
    // Blanks around the name, letter case and the bracketed size do not matter. "interval day"
    // begins with "int" and must still be refused.
    const std::pair<const wchar_t*, bool> rows[] = {
        {L" DECIMAL(10,2) ", true},
        {L"datetime", false},
        {L"interval day", false},
        {L"bigint", true},
        {L"NUMBER", true},
        {L"varchar", false},
        {L"money", true},
        {L"double precision", true},
        {L"timestamp", false},
        {L"boolean", false},
        {L"", false},
        {L"Currency", true},
    };
    for (const auto& [text, numeric] : rows)
        EXPECT_EQ(IsNumericDataType(text), numeric) << text;
}

TEST(ObjectNames, TrimmedAndValidNames)
{
    EXPECT_TRUE(IsTrimmed(L"a b"));
    EXPECT_FALSE(IsTrimmed(L" a"));
    EXPECT_FALSE(IsTrimmed(L"a "));
    EXPECT_FALSE(IsTrimmed(L""));
    // A tab at the start does not count as untrimmed, a blank does.
    EXPECT_TRUE(IsTrimmed(L"\ta"));

    // The table of forbidden characters belongs to the whole process, so it is emptied first in
    // case something filled it earlier.
    ResetMetaSessionGlobals();
    EXPECT_TRUE(IsValidObjectName(L"a-b"));  // the table is empty before a session starts
    EXPECT_FALSE(IsValidObjectName(L""));

    InitialiseMetaSessionGlobals(2);
    EXPECT_EQ(GetForbiddenObjectNameCharacters().size(), 190u);
    // The table reaches past ASCII but not over everything: U+0100 and U+1F600 pass, U+00E9 below
    // does not. "a-b", accepted while the table was empty, is now refused.
    for (const wchar_t* ok : {L"dim_customer#1$", L"A", L"\u0100name", L"x\U0001F600"})
        EXPECT_TRUE(IsValidObjectName(ok)) << ok;
    for (const wchar_t* bad : {L"dim customer", L"a-b", L"", L"caf\u00E9", L"a.b", L"[x]", L"a`", L"a{"})
        EXPECT_FALSE(IsValidObjectName(bad)) << bad;
    // Leaves the table empty again for tests that run later in this process.
    ResetMetaSessionGlobals();
}

}  // namespace
}  // namespace Orvalin
