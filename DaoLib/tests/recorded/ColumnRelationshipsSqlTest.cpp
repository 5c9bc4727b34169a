// The exact SQL of the column relationships (vq_column_relationship) and of
// their joins with the stage columns and the normal-table columns in each
// RDBMS form, through the recording driver: texts are quoted with their
// quotes doubled, changes say whether they touched a row, and the related
// columns gather per column.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Columns/AllStageColumnRelationshipsJoin.h"
#include "DaoLib/Columns/ColumnRelationshipStageColJoin.h"
#include "DaoLib/Columns/ColumnRelationshipTable.h"
#include "DaoLib/Columns/DataVaultRelationshipJoin.h"
#include "DaoLib/Columns/StageColColumnRelationshipJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::AllForms;
using Testing::RecordedFactory;
using Testing::SqlIn;

// Runs the data access calls for column relationships against a recording driver and compares what
// was sent with literal SQL. Each test first sets the answers on a RecordedFactory, then creates
// the table or join from its factory and calls it, and last checks the recorded statements or the
// values read back. The record keeps the statements in call order, so calls and expected texts
// must be changed together. The texts are written once with $ for the table prefix, and SqlIn
// turns them into those of the form under test.
const std::wstring SelectRelationships =
    L"SELECT cr_obj_key, cr_col_key, cr_rel_type, cr_order, cr_rel_col_key\nFROM $vq_column_relationship";

// The calls stand in the same order as the expected texts at the end of the loop. A new call needs
// its text at the same position, or the comparison fails in each form.
TEST(ColumnRelationshipsSql, EveryStatementInEachRdbmsForm)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // One row for the selects, its cells in the order of the select list: object 5, column 1,
        // type #, order 2, related column 3. The pattern is a piece of the statement's text; the
        // inserts, updates and deletes below hold no such SELECT.
        repository.Answer<ColumnRelationshipTableRow>(L"SELECT cr_obj_key", {{L"5", L"1", L"#", L"2", L"3"}});
        // The updates and deletes below answer true because of this; with a row count of 0 they
        // answer false, as the next test shows.
        repository.ChangesTouchARow();
        auto relationships = repository.factory.CreateColumnRelationshipTable({});

        relationships->Insert(5, 1, L"#", 2, 3);
        // A lone quote as the type must come out as four quotes: one opens the literal, two stand
        // for the quote itself, one closes it.
        relationships->Insert(5, 1, L"'", 3, 4);
        auto rows = relationships->GetByObjKey(5);
        ASSERT_FALSE(rows->AtEnd());
        // The third and the fifth cell are checked, so a row type whose fields are bound in
        // another order than the select list would show here.
        EXPECT_EQ(Rdbms::ToWString(rows->Current().cr_rel_type), L"#");
        EXPECT_EQ(rows->Current().cr_rel_col_key.Value(), 3);
        // The rows are not looked at from here on: the call itself sends the statement, without a
        // fetch.
        relationships->GetByColKey(1);
        relationships->GetByRelColKey(3);
        // The value 's becomes '''s': the opening quote, the doubled quote, the letter and the
        // closing quote.
        relationships->GetByObjKeyColKeyAndRelType(5, 1, L"'s");
        EXPECT_TRUE(relationships->UpdateByObjKey(5, 1, L"#", 2, 3));
        // The first argument picks the rows and the 99 appears in no expected text: an update by
        // column key, or by related column key, leaves cr_obj_key as it is and sets just the
        // remaining columns.
        EXPECT_TRUE(relationships->UpdateByColKey(1, 99, L"m", 4, 6));
        EXPECT_TRUE(relationships->UpdateByRelColKey(3, 99, 1, L"'", 5));
        EXPECT_TRUE(relationships->DeleteByObjKey(5));
        EXPECT_TRUE(relationships->DeleteByObjKeyAndColKey(5, 1));
        EXPECT_TRUE(relationships->DeleteByRelColKey(3));

        // Compares the whole record at once, so a missing, extra or reordered statement fails as
        // well as a wrong character. Blanks and line breaks inside the texts count too.
        EXPECT_EQ(
            repository.sql.Statements(),
            SqlIn(form, {
                            L"INSERT INTO $vq_column_relationship (cr_obj_key, cr_col_key, cr_rel_type, cr_order, "
                            L"cr_rel_col_key) VALUES (5, 1, '#', 2, 3)",
                            L"INSERT INTO $vq_column_relationship (cr_obj_key, cr_col_key, cr_rel_type, cr_order, "
                            L"cr_rel_col_key) VALUES (5, 1, '''', 3, 4)",
                            SelectRelationships + L"\nWHERE cr_obj_key = 5",
                            SelectRelationships + L"\nWHERE cr_col_key = 1",
                            SelectRelationships + L"\nWHERE cr_rel_col_key = 3",
                            SelectRelationships + L" \nWHERE cr_obj_key = 5 AND cr_col_key = 1 AND cr_rel_type = '''s' "
                                                  L"ORDER BY cr_order",
                            L"UPDATE $vq_column_relationship SET     cr_col_key = 1,     cr_rel_type = '#',     "
                            L"cr_order = 2,     cr_rel_col_key = 3 WHERE cr_obj_key = 5",
                            L"UPDATE $vq_column_relationship SET     cr_rel_type = 'm',     cr_order = 4,     "
                            L"cr_rel_col_key = 6 WHERE cr_col_key = 1",
                            L"UPDATE $vq_column_relationship SET     cr_col_key = 1,     cr_rel_type = '''',     "
                            L"cr_order = 5 WHERE cr_rel_col_key = 3",
                            L"DELETE FROM $vq_column_relationship WHERE cr_obj_key = 5",
                            L"DELETE FROM $vq_column_relationship WHERE cr_obj_key = 5 AND cr_col_key = 1",
                            L"DELETE FROM $vq_column_relationship WHERE cr_rel_col_key = 3",
                        }));
    }
}

// A change that touched no row, by no data or by a row count of 0, answers
// false; the insert answers nothing either way.
TEST(ColumnRelationshipsSql, ChangesThatTouchNoRowAnswerFalse)
{
    // The driver can report an untouched table in two ways, as no data or as success with a count
    // of 0, and callers must get the same false for both.
    for (const bool noData : {true, false}) {
        SCOPED_TRACE(noData ? "no data" : "row count 0");
        // One form is enough here, since the texts of the other forms are covered above and this
        // test looks at the return values.
        RecordedFactory repository(AllForms[0]);
        if (noData)
            repository.sql.When(L"vq_column_relationship").NoData();
        else
            repository.sql.When(L"vq_column_relationship").RowCount(0);
        auto relationships = repository.factory.CreateColumnRelationshipTable({});
        // There is no result to check, but an exception from the insert would fail the test, so no
        // touched row must not be an error for it.
        relationships->Insert(1, 2, L"#", 1, 3);
        EXPECT_FALSE(relationships->UpdateByObjKey(1, 2, L"#", 1, 3));
        EXPECT_FALSE(relationships->UpdateByColKey(2, 1, L"#", 1, 3));
        EXPECT_FALSE(relationships->UpdateByRelColKey(3, 1, 2, L"#", 1));
        EXPECT_FALSE(relationships->DeleteByObjKey(1));
        EXPECT_FALSE(relationships->DeleteByObjKeyAndColKey(1, 2));
        EXPECT_FALSE(relationships->DeleteByRelColKey(3));
        // One insert, three updates and three deletes make 7. The count shows that each false came
        // from a statement that was really sent, not from a call that gave up early.
        EXPECT_EQ(repository.sql.Statements().size(), 7u);
    }
}

TEST(ColumnRelationshipsSql, StageColumnJoinsInEachRdbmsForm)
{
    // The stage columns are joined twice, as col for the column and as rel_col for the related
    // one, both within the relationship's object, so one row carries both names. The text stops
    // before the type literal, which is what differs between the three queries.
    const std::wstring allStage =
        L"SELECT cr_obj_key, cr_col_key, col.sc_col_name, col.sc_key_type, cr_rel_type, cr_order, cr_rel_col_key, "
        L"rel_col.sc_col_name\nFROM $vq_column_relationship\nJOIN $vq_stage_col col     ON cr_obj_key = "
        L"col.sc_obj_key AND cr_col_key = col.sc_col_key JOIN $vq_stage_col rel_col     ON cr_obj_key = "
        L"rel_col.sc_obj_key AND cr_rel_col_key = rel_col.sc_col_key\nWHERE cr_obj_key = 5 AND cr_rel_type = ";
    // Ends in a blank after the join condition. The hash query goes on from there with AND, still
    // inside the ON clause, while the other two go on with a line break and WHERE.
    const std::wstring relatedFrom =
        L"SELECT cr_rel_col_key, sc_col_name, sc_display_name, sc_key_type, cr_rel_type\nFROM $vq_stage_col\n"
        L"    JOIN $vq_column_relationship ON cr_rel_col_key = sc_col_key ";
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // The query over all stage columns also begins with SELECT cr_obj_key, so that text would
        // not tell it from the next one. The alias in col.sc_col_name does, because the other two
        // queries name the column without it.
        repository.Answer<AllStageColumnRelationshipsJoinRow>(L"col.sc_col_name", {});
        repository.Answer<ColumnRelationshipStageColJoinRow>(L"SELECT cr_obj_key", {});
        repository.Answer<StageColColumnRelationshipJoinRow>(L"SELECT cr_rel_col_key", {});
        auto all = repository.factory.CreateAllStageColumnRelationshipsJoin({});
        auto byRelated = repository.factory.CreateColumnRelationshipStageColJoin({});
        auto related = repository.factory.CreateStageColColumnRelationshipJoin({});

        // The three calls share one text and differ in the literal they add: '#', 'm' and 's'. No
        // rows must give an empty map and not an error.
        EXPECT_TRUE(all->GetHashRelationshipsByObjKey(5).empty());
        EXPECT_TRUE(all->GetMRelationshipsByObjKey(5).empty());
        EXPECT_TRUE(all->GetSRelationshipsByObjKey(5).empty());
        // The type is a single character here and not a string, yet a quote has to be doubled in
        // the same way, giving ''''.
        EXPECT_TRUE(byRelated->GetByObjKeyRelColKeyAndRelType(5, 3, L'\'')->WasEmpty());
        EXPECT_TRUE(byRelated->GetByObjKeyRelColKeyAndRelType(5, 3, L'm')->WasEmpty());
        // The hash query puts its type condition into the join, the query with a type argument
        // puts it into WHERE. For an inner join both select the same rows, but the texts differ
        // and are pinned separately.
        EXPECT_TRUE(related->GetHashRelatedColumnsByObjKeyAndColKey(5, 1)->WasEmpty());
        EXPECT_TRUE(related->GetRelatedColumnsByObjKeyAndColKey(5, 1)->WasEmpty());
        // A quote at the end of the value: s' becomes 's''', where the last of the three quotes
        // closes the literal.
        EXPECT_TRUE(related->GetRelatedColumnsByObjKeyColKeyAndRelType(5, 1, L"s'")->WasEmpty());

        // Looks from the related column back: the filter is on cr_rel_col_key, while the joined
        // name and key type belong to the column that owns the relationship.
        const std::wstring byRelatedText =
            L"SELECT cr_obj_key, cr_col_key, sc_col_name, sc_key_type, cr_rel_type, cr_order, cr_rel_col_key\n"
            L"FROM $vq_column_relationship\n    JOIN $vq_stage_col ON cr_obj_key = sc_obj_key AND cr_col_key = "
            L"sc_col_key\nWHERE cr_obj_key = 5 AND cr_rel_type = ";
        EXPECT_EQ(repository.sql.Statements(),
                  SqlIn(form, {
                                  allStage + L"'#' ORDER BY cr_order",
                                  allStage + L"'m' ORDER BY cr_order",
                                  allStage + L"'s' ORDER BY cr_order",
                                  byRelatedText + L"'''' AND cr_rel_col_key = 3 ORDER BY cr_order",
                                  byRelatedText + L"'m' AND cr_rel_col_key = 3 ORDER BY cr_order",
                                  relatedFrom + L"AND cr_rel_type = '#' \nWHERE cr_obj_key = 5 AND cr_col_key = 1 "
                                                L"ORDER BY cr_order",
                                  relatedFrom + L"\nWHERE cr_obj_key = 5 AND cr_col_key = 1 ORDER BY cr_order",
                                  relatedFrom + L"\nWHERE cr_obj_key = 5 AND cr_col_key = 1 AND cr_rel_type = 's''' "
                                                L"ORDER BY cr_order",
                              }));
    }
}

// Every relationship of a column gathers under that column in the order the
// rows come (relationship order), a repeated related column included.
TEST(ColumnRelationshipsSql, RelatedColumnsGatherPerColumnInRelationshipOrder)
{
    RecordedFactory repository(AllForms[0]);
    // Cells are object, column, its name, key type, relationship type, order, related column, its
    // name. Column 2 comes before column 1 although its key is higher, and related column 3 comes
    // twice for column 1, so both grouping and duplicates are exercised.
    repository.Answer<AllStageColumnRelationshipsJoinRow>(
        L"col.sc_col_name", {
                                {L"5", L"2", L"b", L"h", L"#", L"1", L"4", L"d"},
                                {L"5", L"1", L"a", L"h", L"#", L"2", L"3", L"c"},
                                {L"5", L"1", L"a", L"h", L"#", L"3", L"4", L"d"},
                                {L"5", L"1", L"a", L"h", L"#", L"4", L"3", L"c"},
                                {L"5", L"6", std::nullopt, L"h", L"#", L"5", L"7", std::nullopt},
                            });
    // Column 1 takes the rows of order 2, 3 and 4 and so lists 3, 4 and 3 again; sorting or
    // removing duplicates would break this. A NULL name becomes an empty text, on the column as
    // well as on the related one.
    const RelatedColumnMap expected{
        {{1, L"a"}, {{3, L"c"}, {4, L"d"}, {3, L"c"}}},
        {{2, L"b"}, {{4, L"d"}}},
        {{6, L""}, {{7, L""}}},
    };
    EXPECT_EQ(repository.factory.CreateAllStageColumnRelationshipsJoin({})->GetHashRelationshipsByObjKey(5), expected);

    // A key is treated differently from a name: a NULL column key has no value to group under, so
    // reading it fails instead of falling back to a default.
    RecordedFactory nullKey(AllForms[0]);
    nullKey.Answer<AllStageColumnRelationshipsJoinRow>(L"col.sc_col_name",
                                                       {{L"5", std::nullopt, L"a", L"h", L"m", L"1", L"3", L"c"}});
    EXPECT_EQ(Testing::ErrorOf(
                  [&] { nullKey.factory.CreateAllStageColumnRelationshipsJoin({})->GetMRelationshipsByObjKey(5); }),
              "Can't access null object");
}

TEST(ColumnRelationshipsSql, DataVaultKeyColumnsInEachRdbmsForm)
{
    // The quote in hub's key is doubled inside the literal. The text ends before the key type,
    // which changes from call to call.
    const std::wstring head =
        L"SELECT oo_obj_key, oo_name, nc_col_key\n  FROM $vq_normal_col\n  JOIN $vq_obj_object     ON nc_obj_key = "
        L"oo_obj_key  WHERE oo_type_key = 28    AND nc_col_name = 'hub''s key'    AND nc_key_type = ";
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        repository.Answer<DataVaultRelationshipJoinRow>(L"SELECT oo_obj_key", {{L"40", L"Hub Customer", L"401"}});
        auto keys = repository.factory.CreateDataVaultRelationshipJoin({});

        // The last argument chooses the condition on the artificial key: 0 asks for = 'Y' and 1
        // for <> 'Y'.
        auto rows = keys->GetByTypeKeyColNameAndKeyType(28, L"hub's key", L'h', 0);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(rows->Current().oo_name), L"Hub Customer");
        EXPECT_EQ(rows->Current().nc_col_key.Value(), 401);
        // COALESCE turns a NULL indicator into 'N', so such a column passes <> 'Y'. A bare NULL <>
        // 'Y' would be unknown in SQL and the row would be lost.
        keys->GetByTypeKeyColNameAndKeyType(28, L"hub's key", L'\'', 1);
        keys->GetByTypeKeyColNameAndKeyType(28, L"hub's key", L'h', 2);

        EXPECT_EQ(repository.sql.Statements(),
                  SqlIn(form, {
                                  head + L"'h'    AND COALESCE(nc_artificial_key_ind,'N') = 'Y'",
                                  head + L"''''    AND COALESCE(nc_artificial_key_ind,'N') <> 'Y'",
                                  head + L"'h'    AND COALESCE(nc_artificial_key_ind,'N')  'Y'",
                              }));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
