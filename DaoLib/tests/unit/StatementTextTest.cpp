// Value texts, optional-column builders and the constant column lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/RepositoryColumnLists.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/tests/common/Timestamps.h"

namespace Orvalin::Dao {
namespace {

using Testing::At;

// The fraction counts nanoseconds: 5 ms must not become half a second.
TEST(SqlValueTexts, TimestampLiteralWritesTheFractionAsPartsOfASecond)
{
    // The width is the number of fraction digits to write.
    struct Case {
        SQL_TIMESTAMP_STRUCT timestamp;
        std::int32_t width;
        const wchar_t* expected;
    };
    // Digits beyond the width are cut, not rounded: 123456789 ns at width 7 gives .1234567, where
    // rounding would give .1234568, and 42 ns at width 3 gives .000. Shorter parts are filled with
    // zeros, as year 987 becomes 0987.
    const Case cases[] = {
        {At(2024, 3, 5, 7, 8, 9, 0), 3, L"2024-03-05 07:08:09.000"},
        {At(2024, 3, 5, 7, 8, 9, 5000000), 3, L"2024-03-05 07:08:09.005"},
        {At(2024, 3, 5, 7, 8, 9, 500000000), 3, L"2024-03-05 07:08:09.500"},
        {At(2001, 1, 9, 1, 2, 3, 0), 7, L"2001-01-09 01:02:03.0000000"},
        {At(2024, 3, 5, 7, 8, 9, 123000000), 7, L"2024-03-05 07:08:09.1230000"},
        {At(2024, 3, 5, 7, 8, 9, 123456789), 7, L"2024-03-05 07:08:09.1234567"},
        {At(2024, 3, 5, 7, 8, 9, 123456789), 3, L"2024-03-05 07:08:09.123"},
        {At(987, 12, 31, 23, 59, 58, 42), 3, L"0987-12-31 23:59:58.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimestampLiteral(c.timestamp, c.width), c.expected);
    // 1000000000 ns is a whole second, one more than the largest fraction, and is refused instead
    // of being carried into the seconds.
    EXPECT_THROW(FormatTimestampLiteral(At(2024, 3, 5, 7, 8, 9, 1000000000), 3), std::logic_error);
}

TEST(SqlValueTexts, OracleDateLiteralDropsTheFraction)
{
    // The format mask ends at whole seconds, so the 500 ns must leave no trace in the text.
    EXPECT_EQ(FormatOracleDateLiteral(At(2024, 3, 5, 7, 8, 9, 500)),
              L"TO_DATE('2024-03-05 07:08:09', 'yyyy-mm-dd hh24:mi:ss')");
}

// An Oracle string literal holds at most 4000 bytes, a Teradata one 31,000
// characters: a longer text goes in pieces that each hold at most that much
// and never part a character or a doubled quote, the first made a large
// object; SQL Server and Db2 take it whole.
TEST(SqlValueTexts, ALongTextGoesInPiecesALiteralOfItsRdbmsHolds)
{
    struct Case {
        DaoClassVariant variant;
        std::wstring text;
        std::vector<std::wstring> pieces;  // as the RDBMS gets them; one is the plain literal
    };
    const DaoClassVariant oracle = DaoClassVariant::Oracle;
    const DaoClassVariant teradata = DaoClassVariant::Teradata;
    // One short of each limit, so that the next character decides whether a second piece is
    // needed.
    const std::wstring x3999(3999, L'x');
    const std::wstring x30999(30999, L'x');
    // A doubled quote counts once: 3999 x and a quote fill an Oracle piece of 4000, although the
    // quote is written as two. Bytes are those of UTF-8: 3999 + 2, 3998 + 3 and 3997 + 4 all make
    // 4001, so the last character moves on whole. For Teradata 30999 x and one four-byte character
    // are exactly 31000 characters and stay together.
    const Case cases[] = {
        {oracle, std::wstring(4000, L'x'), {std::wstring(4000, L'x')}},
        {oracle, x3999 + L"'", {x3999 + L"''"}},
        {oracle, x3999 + L"'y", {x3999 + L"''", L"y"}},
        // Two bytes, then three, then four: a character that does not fit
        // begins the next piece.
        {oracle, x3999 + L"\u00e9", {x3999, L"\u00e9"}},
        {oracle, std::wstring(3998, L'x') + L"\u20ac", {std::wstring(3998, L'x'), L"\u20ac"}},
        {oracle, std::wstring(3997, L'x') + L"\U0001F600z", {std::wstring(3997, L'x'), L"\U0001F600z"}},
        {oracle, std::wstring(2000, L'\u00e9') + L"ab", {std::wstring(2000, L'\u00e9'), L"ab"}},
        {oracle,
         std::wstring(9000, L'x'),
         {std::wstring(4000, L'x'), std::wstring(4000, L'x'), std::wstring(1000, L'x')}},
        {oracle, L"", {L""}},
        // Teradata counts characters, whatever their bytes.
        {teradata, std::wstring(31000, L'\u00e9'), {std::wstring(31000, L'\u00e9')}},
        {teradata, x30999 + L"'", {x30999 + L"''"}},
        {teradata, x30999 + L"'y", {x30999 + L"''", L"y"}},
        {teradata, x30999 + L"\U0001F600z", {x30999 + L"\U0001F600", L"z"}},
        {teradata,
         std::wstring(70000, L'x'),
         {std::wstring(31000, L'x'), std::wstring(31000, L'x'), std::wstring(8000, L'x')}},
        {teradata, L"", {L""}},
    };
    for (const Case& c : cases) {
        // Builds the expected text from the pieces, whose quotes are already doubled. One piece
        // stays a plain literal; for Oracle, pieces x and y give TO_CLOB('x') || 'y', with only
        // the first piece converted.
        std::wstring expected = L"'" + c.pieces.front() + L"'";
        if (c.pieces.size() > 1) {
            // The table holds only Oracle and Teradata cases, so anything else here is Teradata.
            expected = c.variant == oracle ? L"TO_CLOB(" + expected + L")"
                                           : L"CAST(" + expected + L" AS CLOB CHARACTER SET UNICODE)";
            for (std::size_t i = 1; i < c.pieces.size(); ++i)
                expected += L" || '" + c.pieces[i] + L"'";
        }
        EXPECT_EQ(QuoteLongText(c.variant, c.text), expected) << c.text.size();
        // The same texts, however long, must come out for these two exactly as the ordinary
        // quoting writes them.
        for (const DaoClassVariant other : {DaoClassVariant::SqlServer, DaoClassVariant::Db2})
            EXPECT_EQ(QuoteLongText(other, c.text), QuoteSqlString(c.text));
    }
}

TEST(SqlValueTexts, JoinStringsAndDecimalTexts)
{
    const std::vector<std::wstring> empty;
    // The first item is passed apart from the rest, so an empty rest gives that item alone,
    // without a separator.
    EXPECT_EQ(JoinStrings(empty, L"a", L", "), L"a");
    const std::vector<std::wstring> rest{L"b", L"c"};
    EXPECT_EQ(JoinStrings(rest, L"a", L", "), L"a, b, c");
    // A std::set iterates in sorted order, which is why y comes before z in the result although z
    // was listed first.
    const std::set<std::wstring> ordered{L"z", L"y"};
    EXPECT_EQ(JoinStrings(ordered, L"x", L","), L"x,y,z");
    EXPECT_EQ(ToWStrings({-1, 0, 42}), (std::vector<std::wstring>{L"-1", L"0", L"42"}));
}

TEST(OptionalColumns, OnlyColumnsWithValuesAreWrittenInListOrder)
{
    // The server is set before the type, yet dc_type comes first below: the order follows the
    // column list and not the assignments.
    DbcConnectOptionalColumnValues values;
    values.dc_server = L"db1";
    values.dc_type = L"O";
    // The prefix stands before every column and every value, with a comma and a blank between
    // items. Both texts keep the same order, so the n-th value belongs to the n-th column.
    const auto [columns, texts] = BuildOptionalColumnList(L"\n    ", DbcConnectOptionalColumns(), values);
    EXPECT_EQ(columns, L"\n    dc_type, \n    dc_server");
    EXPECT_EQ(texts, L"\n    'O', \n    'db1'");
    EXPECT_EQ(BuildOptionalColumnAssignments(L"\n    ", DbcConnectOptionalColumns(), values),
              L"\n    dc_type = 'O', \n    dc_server = 'db1'");
}

TEST(OptionalColumns, NoValueGivesEmptyTexts)
{
    // The prefix is not empty here, so the empty results show that it is written only together
    // with a column.
    const auto [columns, texts] =
        BuildOptionalColumnList(L"\n    ", ObjTypeOptionalColumns(), ObjTypeOptionalColumnValues{});
    EXPECT_TRUE(columns.empty());
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(BuildOptionalColumnAssignments(L"", TableAttributesOptionalColumns(), {}).empty());
}

TEST(OptionalColumns, QuotesAreDoubledAndIntegersAreBare)
{
    // The quote in O'Hara is doubled inside the literal, while 7 and -1 appear without quotes.
    ObjTypeOptionalColumnValues values;
    values.ot_description = L"O'Hara";
    values.ot_like_obj = 7;
    values.ot_position = -1;
    EXPECT_EQ(BuildOptionalColumnAssignments(L"", ObjTypeOptionalColumns(), values),
              L"ot_description = 'O''Hara', ot_like_obj = 7, ot_position = -1");

    DbcConnectOptionalColumnValues connection;
    // One column out of a numbered run: a name paired with its neighbour's field would show up
    // here.
    connection.dc_doc_12 = L"x";
    EXPECT_EQ(BuildOptionalColumnAssignments(L"", DbcConnectOptionalColumns(), connection), L"dc_doc_12 = 'x'");
}

TEST(OptionalColumns, ListsHaveTheRepositoryColumnsInOrder)
{
    struct Case {
        std::vector<std::wstring> names;
        std::size_t count;
        const wchar_t* first;
        const wchar_t* last;
    };
    // Copies just the column names, so that lists over different value structs fit in one table of
    // cases.
    const auto names = [](const auto& list) {
        std::vector<std::wstring> result;
        for (const auto& entry : list)
            result.push_back(entry.first);
        return result;
    };
    const Case cases[] = {
        {names(DbcConnectOptionalColumns()), 40, L"dc_type", L"dc_authentication"},
        {names(TableAttributesOptionalColumns()), 36, L"ta_text_1", L"ta_val_12"},
        {names(ObjTypeOptionalColumns()), 15, L"ot_short_code", L"ot_options"},
        {names(DbcTargetOptionalColumns()), 5, L"dt_database", L"dt_tgt_attributes"},
    };
    for (const auto& c : cases) {
        // Must be an ASSERT: front() and back() below are undefined on an empty vector. The first
        // column name tells which list failed.
        ASSERT_EQ(c.names.size(), c.count) << c.first;
        EXPECT_EQ(c.names.front(), c.first);
        EXPECT_EQ(c.names.back(), c.last);
    }
    const auto objType = names(ObjTypeOptionalColumns());
    // The column name is compared letter by letter as the list spells it; changing the spelling on
    // one side only breaks this check.
    EXPECT_EQ(objType[13], L"ot_storage_otions");
    const auto connect = names(DbcConnectOptionalColumns());
    // Positions count from 0. The sixteen places 21 to 36 run from dc_doc_1 to dc_doc_16, so a
    // column added or removed before them shifts all three checks.
    EXPECT_EQ(connect[21], L"dc_doc_1");
    EXPECT_EQ(connect[36], L"dc_doc_16");
    EXPECT_EQ(connect[37], L"dc_wizard_set_key");
}

TEST(ColumnTableObjectTypes, MapsEachColumnTableToItsObjectTypes)
{
    ASSERT_EQ(ColumnTableObjectTypes().size(), 12u);
    // at() throws for a missing table name, which fails the test rather than adding an empty
    // entry. The vectors are compared in order, so {5, 2} differs from {2, 5}.
    EXPECT_EQ(ColumnTableObjectTypes().at(L"VQ_NORMAL_COL"), (std::vector<std::int32_t>{27, 28, 29, 30, 31, 32}));
    EXPECT_EQ(ColumnTableObjectTypes().at(L"VQ_FACT_COL"), (std::vector<std::int32_t>{5, 2}));
    EXPECT_EQ(ColumnTableObjectTypes().at(L"VQ_DIM_COL"), (std::vector<std::int32_t>{6, 12}));
    // Together with the count of 12, the first and last keys pin both ends of the mapping.
    EXPECT_EQ(ColumnTableObjectTypes().begin()->first, L"VQ_AGG_COL");
    EXPECT_EQ(ColumnTableObjectTypes().rbegin()->first, L"VQ_VIEW_COL");
    EXPECT_EQ(SourceMappingTabTableName, L"vq_source_mapping_tab");
}

}  // namespace
}  // namespace Orvalin::Dao
