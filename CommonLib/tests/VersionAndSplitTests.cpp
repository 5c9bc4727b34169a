/*
 * Checks two parsers by tables of inputs: one finds a four-part version number inside any text,
 * the other splits a command line into arguments. Both are also held to the exact error text for
 * input they refuse.
 */
#include <gtest/gtest.h>

#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/Version.h"

namespace Orvalin {
namespace {

TEST(Version, ParsesTheFirstFourPartNumber)
{
    struct Row {
        const wchar_t* text;
        Version version;
        const wchar_t* printed;
    };
    const Row rows[] = {
        {L"1.0.0.0", {1, 0, 0, 0}, L"1.0.0.0"},
        {L"ver8.1.2.3-beta", {8, 1, 2, 3}, L"8.1.2.3"},
        {L"1.2.3.4.5", {1, 2, 3, 4}, L"1.2.3.4"},
        {L"007.01.0.9", {7, 1, 0, 9}, L"7.1.0.9"},
        {L"a 1.2 then 10.2.0.137 and 9.9.9.9", {10, 2, 0, 137}, L"10.2.0.137"},
        {L"v1.2.3 12.3.4.5", {12, 3, 4, 5}, L"12.3.4.5"},
        {L"1.2.3.x 5.6.7.8", {5, 6, 7, 8}, L"5.6.7.8"},
        {L"9.1.2.3.", {9, 1, 2, 3}, L"9.1.2.3"},
        {L"99999999999.2147483647.2147483648.0",
         {2147483647, 2147483647, 2147483647, 0},
         L"2147483647.2147483647.2147483647.0"},
    };
    for (const auto& row : rows) {
        const Version parsed = ParseFourPartVersion(row.text);
        EXPECT_EQ(parsed, row.version) << row.text;
        EXPECT_EQ(parsed.ToString(), row.printed);
    }
    // The last text starts with a full-width digit, which does not count as one.
    for (const wchar_t* bad : {L"1.2.3", L"", L"1..2.3.4", L"a.b.c.d", L"1.2.3.", L"\uFF11.2.3.4"}) {
        try {
            ParseFourPartVersion(bad);
            ADD_FAILURE() << "parsed";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid 4 part version number");
        }
    }
    EXPECT_EQ(Version().ToString(), L"0.0.0.0");
    // A part can hold 64 bits; the int limit belongs to the parser alone.
    EXPECT_EQ(Version(18446744073709551615ull, 0, 0, 1).ToString(), L"18446744073709551615.0.0.1");
    EXPECT_LT(Version(1, 2, 3, 4), Version(1, 2, 4, 0));
    EXPECT_EQ(ValidateStateFormatVersion(), Version(1, 0, 0, 0));
}

TEST(SplitCommandLine, ArgumentsQuotesAndBlanks)
{
    using Args = std::vector<std::wstring>;
    struct Row {
        const wchar_t* line;
        Args arguments;
    };
    // A quote switches quoting on or off inside an argument, so ab"cd ef"gh is one piece. Even an
    // empty pair makes an argument, and an open quote lasts to the end. A backslash escapes
    // nothing: it stays and the quote after it still switches.
    const Row rows[] = {
        {L"connection list-all", {L"connection", L"list-all"}},
        {L"connection  list-all", {L"connection", L"list-all"}},
        {L"  \t connection list-all \r\n", {L"connection", L"list-all"}},
        {L"", {}},
        {L" \t\v\f\r\n ", {}},
        {L"a \"b c\" d", {L"a", L"b c", L"d"}},
        {L"a \"\" b", {L"a", L"", L"b"}},
        {L"a \"\"", {L"a", L""}},
        {L"\"\"", {L""}},
        {L"a \"\" ", {L"a", L""}},
        {L"ab\"cd ef\"gh", {L"abcd efgh"}},
        {L"a \"", {L"a", L""}},
        {L"a \"b c", {L"a", L"b c"}},
        {L"x\"\"y", {L"xy"}},
        {L"\"\"x", {L"x"}},
        {L"D:\\dir\\file --opt=C:\\x\\", {L"D:\\dir\\file", L"--opt=C:\\x\\"}},
        {L"say \\\"hi\\\"", {L"say", L"\\hi\\"}},
        {L"caf\u00E9 \"\U0001F600 x\"", {L"caf\u00E9", L"\U0001F600 x"}},
        {L"a\u00A0b", {L"a\u00A0b"}},  // only ASCII blanks separate
    };
    for (const auto& row : rows)
        EXPECT_EQ(SplitCommandLine(row.line), row.arguments) << row.line;
}

TEST(SplitCommandLine, TextWithoutUtf8FormFails)
{
    try {
        // A lone surrogate has no UTF-8 form.
        SplitCommandLine(std::wstring(L"a ") + wchar_t(0xD800));
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "character conversion failed");
    }
}

}  // namespace
}  // namespace Orvalin
