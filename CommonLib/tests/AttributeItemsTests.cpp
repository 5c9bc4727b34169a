// Attribute strings are read item by item: a counted value is skipped by its
// length, so text inside it is never taken for an item of its own.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CommonLib/AttributeItems.h"

namespace Orvalin {
namespace {

AttributeItems Read(const std::wstring& text)
{
    return AttributeItems(text, {L"Notes~", L"Empty~"}, {L"Port~"});
}

TEST(AttributeItems, CountedValuesHideWhatLooksLikeItems)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* flag;
        bool hasFlag;
        const wchar_t* key;
        bool hasKey;
    };
    const Case cases[] = {
        {L"Notes~=0014;DataWarehouse;;", L"DataWarehouse", false, L"DataWarehouse", false},
        {L"DataWarehouse;Notes~=0003;abc;", L"DataWarehouse", true, L"Notes~", true},
        {L"Notes~=0009;Port~=12;;Flag;", L"Flag", true, L"Port~", false},
        {L"Notes~=0009;Port~=12;;Flag;", L"Port~=12", false, L"Notes~", true},
        // A key of no known form whose length ends on a ";" is skipped whole.
        {L"Other~=0005;Flag;;Last;", L"Flag", false, L"Other~", true},
        {L"Other~=0005;Flag;;Last;", L"Last", true, L"Last", false},
        // A flag holding "=" is compared as written.
        {L"SSISUSECOLNAME=TRUE;", L"SSISUSECOLNAME=TRUE", true, L"SSISUSECOLNAME", true},
        {L"XDataWarehouse;", L"DataWarehouse", false, L"X", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const AttributeItems items = Read(c.text);
        EXPECT_EQ(items.HasFlag(c.flag), c.hasFlag);
        EXPECT_EQ(items.HasKey(c.key), c.hasKey);
    }
}

TEST(AttributeItems, ValuesLengthsAndDefaults)
{
    struct Case {
        const wchar_t* text;
        std::optional<std::wstring> notes;
        int port;
    };
    const Case cases[] = {
        {L"Notes~=0005;a;b=c;Port~=7;", L"a;b=c", 7},
        // Lengths with or without leading zeros or blanks read alike.
        {L"Notes~=5;a;b=c;Port~= 7;", L"a;b=c", 7},
        {L"Notes~=  5;a;b=c;", L"a;b=c", -1},
        // Length 0 or unreadable: no value, and the next item still reads.
        {L"Notes~=0000;;Port~=3;", std::nullopt, 3},
        {L"Notes~=x;;Port~=3;", std::nullopt, 3},
        // A length past the end gives what is there.
        {L"Notes~=0010;abc", L"abc", -1},
        // A number without its ";" is no number.
        {L"Port~=12", std::nullopt, -1},
        {L"Port~=-4;", std::nullopt, -4},
        // Lengths count UTF-16 units: one character outside the BMP is two.
        {L"Notes~=0003;\U0001F600x;Port~=1;", L"\U0001F600x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const AttributeItems items = Read(c.text);
        EXPECT_EQ(items.CountedText(L"Notes~"), c.notes);
        EXPECT_EQ(items.Number(L"Port~", -1), c.port);
    }
}

}  // namespace
}  // namespace Orvalin
