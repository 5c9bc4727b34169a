// A held row read in place by the columns of a read the snapshot answers:
// each value as the driver would have put it in the column's buffer (a text
// cut to the column's width, a lone first half of a pair dropped, a NULL as
// an empty text or 0), the last row still there once the loop's own hold on
// the rows is gone, and a row held again from the columns as held first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MetaAccess/MetaBoundColumns.h"

namespace Orvalin {
namespace {

MetaBoundColumns::HeldValue Text(std::u16string units)
{
    MetaBoundColumns::HeldValue value;
    value.null = false;
    value.units = std::move(units);
    return value;
}

MetaBoundColumns::HeldValue Integer(SQLINTEGER integer)
{
    MetaBoundColumns::HeldValue value;
    value.null = false;
    value.integer = integer;
    return value;
}

TEST(MetaBoundColumns, HeldRowsReadAsFetched)
{
    MetaBoundColumns columns;
    const std::size_t key = columns.AddInteger();
    const std::size_t name = columns.AddText(4);
    const std::size_t note = columns.AddText(2);
    const std::size_t absent = columns.AddText(8);

    auto rows = std::make_shared<std::vector<MetaBoundColumns::HeldRow>>();
    rows->push_back({Integer(7), Text(u"abcdef"), Text(u"x\xD83D\xDE00"), MetaBoundColumns::HeldValue{}});
    rows->push_back({MetaBoundColumns::HeldValue{}, Text(u"ab"), Text(u"\xD83D\xDE00"), Text(u"end")});

    struct Expected {
        std::int32_t key;
        std::wstring name;
        std::wstring note;
        bool absentNull;
        std::wstring absent;
    };
    const Expected expected[] = {
        {7, L"abcd", L"x", true, L""},
        {0, L"ab", L"\U0001F600", false, L"end"},
    };
    MetaBoundColumns::HeldRows shared = rows;
    for (std::size_t row = 0; row < rows->size(); ++row) {
        SCOPED_TRACE(row);
        columns.Load(shared, row);
        const Expected& e = expected[row];
        EXPECT_EQ(columns.Integer(key), e.key);
        EXPECT_EQ(columns.IsNull(key), row == 1);
        EXPECT_EQ(columns.Text(name), e.name);
        EXPECT_EQ(columns.Text(note), e.note);
        EXPECT_EQ(columns.IsNull(absent), e.absentNull);
        EXPECT_EQ(columns.Text(absent), e.absent);
        // A text column has no integer, an integer column no text.
        EXPECT_EQ(columns.Integer(name), 0);
        EXPECT_EQ(columns.Text(key), L"");
    }

    // The row held again is the row as the buffers would have kept it.
    const MetaBoundColumns::HeldRow again = columns.Hold(3);
    ASSERT_EQ(again.size(), 3U);
    EXPECT_TRUE(again[0].null);
    EXPECT_EQ(again[1].units, u"ab");
    EXPECT_EQ(again[2].units, u"\xD83D\xDE00");

    // The loop's rows go; the columns still read the last of them.
    shared.reset();
    rows.reset();
    EXPECT_EQ(columns.Text(name), L"ab");
    EXPECT_EQ(columns.Text(absent), L"end");
}

}  // namespace
}  // namespace Orvalin
