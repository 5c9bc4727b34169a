// The exact SQL of the join tables (vq_table_joins on every RDBMS; the join
// index tables vq_join_col and vq_join_tab, which exist on Teradata alone),
// through the recording driver, and how counts become answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Joins/JoinColTable.h"
#include "DaoLib/Joins/JoinTabTable.h"
#include "DaoLib/Joins/TableJoinsTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::AllForms;
using Testing::ErrorOf;
using Testing::IntegerAnswerCase;
using Testing::OutcomeOf;
using Testing::RecordedFactory;
using Testing::SqlIn;
using Testing::TeradataForm;

// Sixteen-column head shared by the six expected SELECTs of the next test. It ends in a newline,
// so each case adds just its WHERE clause. SqlIn fits the text to a form later, which is why one
// constant serves every RDBMS.
const std::wstring SelectJoins =
    L"SELECT tj_join_key, tj_parent_obj_key, tj_parent_obj_type, tj_parent_col_key, tj_child_obj_key, "
    L"tj_child_obj_type, tj_child_col_key, tj_join_type, tj_part, tj_max_part, tj_priority, tj_parent_table, "
    L"tj_parent_column, tj_child_table, tj_child_column, tj_options\nFROM $vq_table_joins\n";

TEST(TableJoinsSql, EveryStatementInEachRdbmsForm)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // Answers are found by a fragment of the statement text, so they must be registered before
        // the calls below. The SELECT answer gives two values for sixteen columns; those left out
        // read as null, which the tj_options check relies on.
        repository.AnswerInteger(L"COUNT(1)", {L"0"});
        repository.Answer<TableJoinsTableRow>(L"SELECT tj_join_key", {{L"7", L"12"}});
        auto joins = repository.factory.CreateTableJoinsTable({});

        auto rows = joins->GetByJoinKey(7);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(rows->Current().tj_join_key.Value(), 7);
        EXPECT_EQ(rows->Current().tj_parent_obj_key.Value(), 12);
        EXPECT_TRUE(rows->Current().tj_options.IsNull());
        // The results of these calls are dropped on purpose: what counts is the statement each one
        // leaves in the recording, in this order. The key -3 shows that a negative key is written
        // as it is, without quotes or a special meaning.
        joins->GetByParentObjKey(12);
        joins->GetByParentColKey(-3);
        joins->GetByChildObjKey(14);
        joins->GetByChildColKey(40);
        joins->GetWithZeroObjKey();
        EXPECT_TRUE(joins->IsEmpty());
        // The keys after the join key are parent object, child object, parent column and child
        // column; the third call shows this order with 1, 2, 3, 4. A nullopt leaves its column out
        // of SET. The second call sets the last column alone, so it proves that the separating
        // comma belongs to later assignments and not to fixed columns.
        joins->UpdateKeysByJoinKey(7, 12, std::nullopt, std::nullopt, 40);
        joins->UpdateKeysByJoinKey(8, std::nullopt, std::nullopt, std::nullopt, 41);
        joins->UpdateKeysByJoinKey(9, 1, 2, 3, 4);
        // Takes an object key and its type and removes joins where the object stands at either
        // end. Key and type are tested in pairs, so a join to key 5 of another type stays.
        joins->DeleteByObject(5, 3);

        // Comparing the whole list also catches a statement that is missing, sent twice or sent
        // out of order, not just one with a changed text.
        EXPECT_EQ(repository.sql.Statements(),
                  SqlIn(form, {
                                  SelectJoins + L"WHERE tj_join_key = 7",
                                  SelectJoins + L"WHERE tj_parent_obj_key = 12",
                                  SelectJoins + L"WHERE tj_parent_col_key = -3",
                                  SelectJoins + L"WHERE tj_child_obj_key = 14",
                                  SelectJoins + L"WHERE tj_child_col_key = 40",
                                  SelectJoins + L"WHERE tj_parent_obj_key = 0 OR tj_child_obj_key = 0",
                                  L"SELECT COUNT(1)\nFROM $vq_table_joins",
                                  L"UPDATE $vq_table_joins\nSET tj_parent_obj_key = 12\n, tj_child_col_key = 40\n"
                                  L"WHERE tj_join_key = 7",
                                  L"UPDATE $vq_table_joins\nSET tj_child_col_key = 41\nWHERE tj_join_key = 8",
                                  L"UPDATE $vq_table_joins\nSET tj_parent_obj_key = 1\n, tj_child_obj_key = 2\n"
                                  L", tj_parent_col_key = 3\n, tj_child_col_key = 4\nWHERE tj_join_key = 9",
                                  L"DELETE FROM $vq_table_joins WHERE (tj_parent_obj_key = 5 AND "
                                  L"tj_parent_obj_type = 3) OR (tj_child_obj_key = 5 AND tj_child_obj_type = 3)",
                              }));
    }
}

// The table is empty exactly when the count says 0; a query that answers no
// row says nothing either way.
TEST(TableJoinsSql, IsEmptyReadsTheCount)
{
    // The expected text is either the Boolean result or the message of the exception, since
    // OutcomeOf turns both into a string. No row gives false, the same as a filled table, while a
    // null count throws when its value is read.
    const IntegerAnswerCase cases[] = {
        {{L"0"}, "true"},
        {{L"3"}, "false"},
        {{}, "false"},
        {{std::nullopt}, "Can't access null object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        RecordedFactory repository(AllForms[0]);
        repository.AnswerInteger(L"COUNT(1)", c.answer);
        auto joins = repository.factory.CreateTableJoinsTable({});
        EXPECT_EQ(OutcomeOf([&] { return joins->IsEmpty(); }), c.expected);
    }
}

// The join index tables are Teradata's alone; the joins between objects are
// everywhere.
TEST(JoinIndexTablesSql, RefusedOutsideTeradata)
{
    // Both ways to a table object are tried: the factory itself and the layer built on that
    // factory. The refusal has to be the same through each.
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        KelCli::DataAccessLayer layer(&repository.factory);
        const bool teradata = form.rdbmsType == TeradataForm.rdbmsType;
        const std::string expected = teradata ? "no error" : "Unsupported metadata repository type";
        EXPECT_EQ(ErrorOf([&] { repository.factory.CreateJoinColTable({}); }), expected);
        EXPECT_EQ(ErrorOf([&] { repository.factory.CreateJoinTabTable({}); }), expected);
        EXPECT_EQ(ErrorOf([&] { layer.GetJoinColTable(); }), expected);
        EXPECT_EQ(ErrorOf([&] { layer.GetJoinTabTable(); }), expected);
        // Runs for every form as the counterpart of the refusals: the table of joins between
        // objects must be available where the index tables are not.
        EXPECT_NE(layer.GetTableJoinsTable(), nullptr);
        // Holds on Teradata too, where the objects are created without error: building a table
        // object sends no statement by itself.
        EXPECT_TRUE(repository.sql.Statements().empty());
    }
}

TEST(JoinIndexTablesSql, EveryStatementOnTeradata)
{
    RecordedFactory repository(TeradataForm);
    // One answer serves both HasAny calls, because both statements begin with SELECT COUNT(*). The
    // count of 2 makes each of them true.
    repository.AnswerInteger(L"SELECT COUNT(*)", {L"2"});
    repository.Answer(L"SELECT DISTINCT jc_src_table", 1, {{L"dim_a"}, {L"fact_b"}});
    // These rows are wide, so the values are given by column name instead of position, and just
    // the columns checked below are filled.
    repository.AnswerNamed<JoinColTableRow>(L"SELECT jc_obj_key", {{{L"jc_obj_key", L"30"}, {L"jc_order", L"1"}}});
    repository.AnswerNamed<JoinTabTableRow>(L"SELECT jt_obj_key",
                                            {{{L"jt_obj_key", L"30"}, {L"jt_dbcreated_dt", L"2026-01-02 03:04:05"}}});
    auto columns = repository.factory.CreateJoinColTable({});
    auto tables = repository.factory.CreateJoinTabTable({});

    EXPECT_TRUE(columns->HasAnyNonTransformationAggregateColumnsByObjKey(30));
    EXPECT_TRUE(columns->HasAnyNonTransformationNonAggregateColumnsByObjKey(30));
    auto byObject = columns->GetByObjKey(30);
    ASSERT_FALSE(byObject->AtEnd());
    EXPECT_EQ(byObject->Current().jc_obj_key.Value(), 30);
    EXPECT_EQ(byObject->Current().jc_order.Value(), 1);
    columns->GetOrderByColumnsByObjKey(30);
    columns->GetByColKey(301);
    // The quote must arrive doubled in the literal: ab'cd is expected as 'ab''cd'.
    columns->GetByColName(L"ab'cd");
    auto sources = columns->GetSourceTablesByObjKey(30);
    std::vector<std::wstring> sourceNames;
    for (; !sources->AtEnd(); sources->MoveNext())
        sourceNames.push_back(Rdbms::ToWString(sources->Current().jc_src_table));
    EXPECT_EQ(sourceNames, (std::vector<std::wstring>{L"dim_a", L"fact_b"}));
    // This update has the same filter as the non-aggregate HasAny query. The columns it changes
    // get jc_group_flag = 'Y', which moves them to the aggregate side of the condition below.
    columns->SetGroupFlagOnNonTransformationNonAggregateColumnsByObjKey(30);
    auto table = tables->GetByObjKey(30);
    ASSERT_FALSE(table->AtEnd());
    // Checks that the timestamp text was parsed into its parts: 03:04:05 gives second 5.
    EXPECT_EQ(table->Current().jt_dbcreated_dt.Value().second, 5);
    tables->UpdateDbTimestampsByObjKey(30);

    // The wide rows' select lists are their row lists, pinned with the rows.
    const std::wstring selectColumns = L"SELECT " + ColumnListOf<JoinColTableRow>() + L"\nFROM $vq_join_col\n";
    // The outer parentheses are needed because the same text also follows AND NOT; without them
    // NOT would cover the first flag alone. COALESCE turns a null flag into 'N', so the negated
    // form is true for such a row instead of unknown. The group flag counts as an aggregate here,
    // next to sum and count.
    const std::wstring aggregate =
        L"(COALESCE(jc_sum_flag, 'N') = 'Y' OR COALESCE(jc_count_flag, 'N') = 'Y' OR "
        L"COALESCE(jc_group_flag, 'N') = 'Y')";
    // A null transform code and an empty one both mean no transformation. The text ends in a
    // newline, ready for the AND that splits aggregate from non-aggregate columns.
    const std::wstring counted =
        L"SELECT COUNT(*)\nFROM $vq_join_col\nWHERE jc_obj_key = 30\nAND COALESCE(jc_transform_code, '') = ''\n";
    EXPECT_EQ(repository.sql.Statements(),
              SqlIn(TeradataForm,
                    {
                        counted + L"AND " + aggregate,
                        counted + L"AND NOT " + aggregate,
                        selectColumns + L"WHERE jc_obj_key = 30\nORDER BY jc_order",
                        selectColumns + L"WHERE jc_obj_key = 30\nAND jc_order_by > 0\nORDER BY jc_order",
                        selectColumns + L"WHERE jc_col_key = 301",
                        selectColumns + L"WHERE UPPER(jc_col_name) = UPPER('ab''cd')",
                        L"SELECT DISTINCT jc_src_table\nFROM $vq_join_col\nWHERE jc_obj_key = 30\n",
                        L"UPDATE $vq_join_col\nSET jc_group_flag = 'Y'\nWHERE jc_obj_key = 30\n"
                        L"AND COALESCE(jc_transform_code, '') = ''\nAND NOT " +
                            aggregate,
                        L"SELECT " + ColumnListOf<JoinTabTableRow>() + L"\nFROM $vq_join_tab\nWHERE jt_obj_key = 30",
                        L"UPDATE $vq_join_tab\nSET jt_dbcreated_dt = CURRENT_TIMESTAMP, jt_dbmodified_dt = "
                        L"CURRENT_TIMESTAMP\nWHERE jt_obj_key = 30",
                    }));
}

// A count answers one row holding a count of 0 or more; anything else is a
// broken answer, reported under one operation's name for both.
TEST(JoinIndexTablesSql, CountsAnswerOneRowOfZeroOrMore)
{
    // Two rows are refused even when they hold the same count, and a count below 0 is refused
    // although it would not equal zero either. The null case fails differently: the row is there,
    // but reading its value throws.
    const IntegerAnswerCase cases[] = {
        {{L"0"}, "false"},
        {{L"1"}, "true"},
        {{L"17"}, "true"},
        {{}, "no rows gotten in JoinColTable::HasAnyNonTransformationAggregateColumnsByObjKey()"},
        {{L"1", L"1"}, "multiple rows gotten in JoinColTable::HasAnyNonTransformationAggregateColumnsByObjKey()"},
        {{L"-1"}, "negative count gotten in JoinColTable::HasAnyNonTransformationAggregateColumnsByObjKey()"},
        {{std::nullopt}, "Can't access null object"},
    };
    for (const bool aggregate : {true, false}) {
        for (const auto& c : cases) {
            // The expected text alone would not tell which of the two methods failed, as they
            // share all seven cases.
            SCOPED_TRACE(testing::Message() << (aggregate ? "aggregate " : "non-aggregate ") << c.expected);
            RecordedFactory repository(TeradataForm);
            repository.AnswerInteger(L"SELECT COUNT(*)", c.answer);
            auto columns = repository.factory.CreateJoinColTable({});
            EXPECT_EQ(OutcomeOf([&] {
                          return aggregate ? columns->HasAnyNonTransformationAggregateColumnsByObjKey(1)
                                           : columns->HasAnyNonTransformationNonAggregateColumnsByObjKey(1);
                      }),
                      c.expected);
        }
    }
}

}  // namespace
}  // namespace Orvalin::Dao
