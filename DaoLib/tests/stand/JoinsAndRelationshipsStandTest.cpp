// Joins, join indexes, hierarchies, column relationships, key columns and
// the deprecated sub-types against the repository test stand, in each RDBMS
// form: the rows each query picks, the rows each change touches, and the
// join index tables on Teradata alone. (Each test runs in a process of its
// own on a fresh repository: RepositoryStandTest.cpp sets that up.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Columns/AllStageColumnRelationshipsJoin.h"
#include "DaoLib/Columns/ColumnRelationshipStageColJoin.h"
#include "DaoLib/Columns/ColumnRelationshipTable.h"
#include "DaoLib/Columns/DataVaultRelationshipJoin.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/Columns/StageColColumnRelationshipJoin.h"
#include "DaoLib/Indexes/ObjIndexColTable.h"
#include "DaoLib/Joins/JoinColTable.h"
#include "DaoLib/Joins/JoinTabTable.h"
#include "DaoLib/Joins/TableJoinsTable.h"
#include "DaoLib/Objects/ArtificialKeyJoin.h"
#include "DaoLib/Objects/FindDeprecatedObjectUsageJoin.h"
#include "DaoLib/Objects/HieHeaderTable.h"
#include "DaoLib/Objects/HieLinkTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin {
namespace {

using Dao::Testing::Collect;
using Dao::Testing::StandForms;
using Dao::Testing::StandRepository;
using Rdbms::ToWString;
using Testing::ErrorOf;

// Turns a generated key into decimal text for splicing into hand-written SQL. The result is digits
// with at most a leading minus, so it goes in without quotes.
std::wstring N(std::int32_t value)
{
    return std::to_wstring(value);
}

// The steps share one set of five rows and depend on each other: the repairs clear the zero keys
// that the first lookup finds, and the delete then works on the repaired rows. Moving a step
// changes what the later ones should see.
TEST(JoinsStandTest, JoinsAreFoundRepairedAndDeletedByObject)
{
    for (const auto& form : StandForms()) {
        // The same assertions run once per form, so the trace puts the form's name into each
        // failure message.
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_table_joins"});
        auto joins = repository.Layer().GetTableJoinsTable();
        EXPECT_TRUE(joins->IsEmpty());
        // tj_options is left out of the column list, so it stays NULL in the inserted rows, which
        // the check on join 1 relies on.
        const std::wstring insert =
            L"INSERT INTO " + repository.prefix +
            L"vq_table_joins (tj_join_key, tj_parent_obj_key, tj_parent_obj_type, tj_parent_col_key, "
            L"tj_child_obj_key, tj_child_obj_type, tj_child_col_key, tj_parent_table, tj_child_column) VALUES ";
        repository.check.Execute(insert + L"(1, 5, 3, 50, 6, 4, 60, 'parent''s', 'child')");
        repository.check.Execute(insert + L"(2, 0, 3, 51, 5, 3, 52, 'unknown parent', 'c')");
        repository.check.Execute(insert + L"(3, 7, 4, 70, 0, 5, 71, 'p', 'unknown child')");
        // NULL is not equal to 0 in SQL, so this join must stay out of the zero-key lookup even
        // though both of its object keys are absent.
        repository.check.Execute(insert + L"(4, NULL, 4, 72, NULL, 5, 73, 'p', 'null keys')");
        repository.check.Execute(insert + L"(5, 5, 4, 74, 8, 4, 75, 'same key, other type', 'c')");
        EXPECT_FALSE(joins->IsEmpty());

        const auto key = [](const Dao::TableJoinsTableRow& row) { return row.tj_join_key.Value(); };
        // Join 2 has parent key 0 and join 3 has child key 0, so a zero on either side is enough.
        // The keys are sorted before comparing because the test does not rely on the order of the
        // rows.
        auto zero = Collect(joins->GetWithZeroObjKey(), key);
        std::sort(zero.begin(), zero.end());
        EXPECT_EQ(zero, (std::vector<std::int32_t>{2, 3}));
        auto first = Dao::ZeroOrOneRow(joins->GetByJoinKey(1));
        // ASSERT_TRUE leaves the test function on failure, which keeps the dereferences below from
        // touching an empty optional. It also means that the forms after this one are not run.
        ASSERT_TRUE(first.has_value());
        // The doubled quote in the inserted literal is SQL escaping, so the stored text has a
        // single quote.
        EXPECT_EQ(ToWString(first->tj_parent_table), L"parent's");
        EXPECT_TRUE(first->tj_options.IsNull());
        EXPECT_EQ(Collect(joins->GetByParentColKey(51), key), std::vector<std::int32_t>{2});
        EXPECT_EQ(Collect(joins->GetByChildColKey(71), key), std::vector<std::int32_t>{3});
        EXPECT_EQ(Collect(joins->GetByChildObjKey(6), key), std::vector<std::int32_t>{1});

        // Only the keys given change.
        joins->UpdateKeysByJoinKey(2, 9, std::nullopt, std::nullopt, 99);
        // After the join key the arguments are parent object, child object, parent column and
        // child column. Join 2 goes from (0, 5, 51, 52) to (9, 5, 51, 99): the two nullopt
        // positions keep 5 and 51.
        auto repaired = Dao::ZeroOrOneRow(joins->GetByJoinKey(2));
        ASSERT_TRUE(repaired.has_value());
        EXPECT_EQ(repaired->tj_parent_obj_key.Value(), 9);
        EXPECT_EQ(repaired->tj_child_obj_key.Value(), 5);
        EXPECT_EQ(repaired->tj_parent_col_key.Value(), 51);
        EXPECT_EQ(repaired->tj_child_col_key.Value(), 99);
        // This fills the child object key of join 3. Join 2 already got parent key 9, so no row
        // with a zero key is left for the next check.
        joins->UpdateKeysByJoinKey(3, std::nullopt, 8, std::nullopt, std::nullopt);
        EXPECT_TRUE(joins->GetWithZeroObjKey()->WasEmpty());
        // Nothing to set is a statement the database refuses.
        EXPECT_NE(
            ErrorOf([&] { joins->UpdateKeysByJoinKey(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt); }),
            "no error");

        // Object 5 of type 3 is the parent of join 1 and the child of join 2;
        // join 5 has parent key 5 of another type and stays.
        joins->DeleteByObject(5, 3);
        // Join 5 is looked up by its column key 74, so its survival is shown without using the
        // object key that the delete matched on. Join 2 could still be reached by the delete
        // because its repair left child key 5 in place.
        auto left = Collect(joins->GetByParentColKey(74), key);
        EXPECT_EQ(left, std::vector<std::int32_t>{5});
        EXPECT_TRUE(joins->GetByJoinKey(1)->WasEmpty());
        EXPECT_TRUE(joins->GetByJoinKey(2)->WasEmpty());
        // Join 3 now links objects 7 and 8, neither of them the deleted object, so it must still
        // be there.
        EXPECT_EQ(Collect(joins->GetByParentObjKey(7), key), std::vector<std::int32_t>{3});
    }
}

// The Teradata part is built on two objects: 30 mixes the kinds of column that the queries tell
// apart, and 31 has a single column that fits neither yes/no query. The group flag update comes
// after those queries because it changes one of their answers.
TEST(JoinsStandTest, JoinIndexTablesWorkOnTeradataAndAreRefusedElsewhere)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_join_col", L"vq_join_tab"});
        // In the other forms the getters themselves throw, before there is a table object to
        // query. The continue keeps those forms away from the Teradata steps below.
        if (!form.teradata) {
            EXPECT_EQ(ErrorOf([&] { repository.Layer().GetJoinColTable(); }), "Unsupported metadata repository type");
            EXPECT_EQ(ErrorOf([&] { repository.Layer().GetJoinTabTable(); }), "Unsupported metadata repository type");
            continue;
        }
        const std::wstring p = repository.prefix;
        // jc_col_key is not among the inserted columns, so the test later reads it back from a row
        // instead of assuming a number.
        const std::wstring insert =
            L"INSERT INTO " + p +
            L"vq_join_col (jc_obj_key, jc_col_name, jc_src_table, jc_order, jc_order_by, jc_transform_code, "
            L"jc_sum_flag, jc_count_flag, jc_group_flag) VALUES ";
        // Object 30: a summed column, a plain one with NULL flags, a grouped
        // transformation and a plain transformation.
        repository.check.Execute(insert + L"(30, 'amount', 'fact_sales', 2, 0, NULL, 'Y', 'N', 'N')");
        // The rows go in with jc_order 2, 1, 3, 4, so a query that returned them in insertion
        // order would fail the ordering check below.
        repository.check.Execute(insert + L"(30, 'Region''s', 'dim_region', 1, 2, '', NULL, 'N', 'N')");
        repository.check.Execute(insert + L"(30, 'yr', 'dim_date', 3, 1, 'EXTRACT(YEAR FROM d)', 'N', 'N', 'Y')");
        repository.check.Execute(insert + L"(30, 'derived', 'fact_sales', 4, NULL, 'x + 1', NULL, NULL, NULL)");
        // Object 31: only a summed transformation.
        repository.check.Execute(insert + L"(31, 'total', 'fact_sales', 1, 0, 'SUM(a)', 'Y', NULL, NULL)");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_join_tab (jt_obj_key, jt_table_name) VALUES (30, 'ji_sales')");

        auto columns = repository.Layer().GetJoinColTable();
        const auto name = [](const Dao::JoinColTableRow& row) { return ToWString(row.jc_col_name); };
        // For object 30, 'amount' answers the first question, being summed with no transformation,
        // and the region column answers the second.
        EXPECT_TRUE(columns->HasAnyNonTransformationAggregateColumnsByObjKey(30));
        EXPECT_TRUE(columns->HasAnyNonTransformationNonAggregateColumnsByObjKey(30));
        // The column of object 31 is summed, but it has a transformation, so it counts for neither
        // query. Object 32 has no rows at all, which gives false and not an error.
        EXPECT_FALSE(columns->HasAnyNonTransformationAggregateColumnsByObjKey(31));
        EXPECT_FALSE(columns->HasAnyNonTransformationNonAggregateColumnsByObjKey(31));
        EXPECT_FALSE(columns->HasAnyNonTransformationAggregateColumnsByObjKey(32));
        // The names come by jc_order: 1, 2, 3, 4.
        EXPECT_EQ(Collect(columns->GetByObjKey(30), name),
                  (std::vector<std::wstring>{L"Region's", L"amount", L"yr", L"derived"}));
        // The rows with jc_order_by 0 or NULL drop out, leaving the region column with 2 and 'yr'
        // with 1. They are expected in jc_order (1, then 3), not in ascending jc_order_by, which
        // would put 'yr' first.
        EXPECT_EQ(Collect(columns->GetOrderByColumnsByObjKey(30), name),
                  (std::vector<std::wstring>{L"Region's", L"yr"}));
        // The lookup ignores case, and the caller passes the quote as it is, without doubling it
        // for SQL.
        EXPECT_EQ(Collect(columns->GetByColName(L"REGION'S"), name), std::vector<std::wstring>{L"Region's"});
        // Two columns of object 30, 'amount' and 'derived', come from fact_sales, yet the table is
        // expected once: the query gives distinct source tables.
        auto sources = Collect(columns->GetSourceTablesByObjKey(30),
                               [](const Dao::JoinColTableSourceRow& row) { return ToWString(row.jc_src_table); });
        std::sort(sources.begin(), sources.end());
        EXPECT_EQ(sources, (std::vector<std::wstring>{L"dim_date", L"dim_region", L"fact_sales"}));
        const auto amount = Dao::ZeroOrOneRow(columns->GetByColName(L"amount"));
        ASSERT_TRUE(amount.has_value());
        EXPECT_EQ(Collect(columns->GetByColKey(amount->jc_col_key.Value()), name),
                  std::vector<std::wstring>{L"amount"});

        // The plain column with NULL flags becomes grouped; the rest keep
        // their flags.
        columns->SetGroupFlagOnNonTransformationNonAggregateColumnsByObjKey(30);
        // The update changes the answer of this query from true to false, so a column that is
        // already grouped no longer counts as a plain non-aggregate one.
        EXPECT_FALSE(columns->HasAnyNonTransformationNonAggregateColumnsByObjKey(30));
        // NULL is mapped to a word of its own so that the comparison can tell an unset flag from
        // 'N'.
        const auto group = [](const Dao::JoinColTableRow& row) {
            return row.jc_group_flag.IsNull() ? std::wstring(L"NULL") : ToWString(row.jc_group_flag);
        };
        // In jc_order: the region column went from 'N' to 'Y', 'amount' keeps 'N' because it is
        // summed, 'yr' was 'Y' already, and 'derived' keeps NULL because it has a transformation.
        EXPECT_EQ(Collect(columns->GetByObjKey(30), group), (std::vector<std::wstring>{L"Y", L"N", L"Y", L"NULL"}));

        auto tables = repository.Layer().GetJoinTabTable();
        auto before = Dao::ZeroOrOneRow(tables->GetByObjKey(30));
        ASSERT_TRUE(before.has_value());
        EXPECT_EQ(ToWString(before->jt_table_name), L"ji_sales");
        // The insert named just the key and the table name, so the timestamps start as NULL. The
        // single update call below must fill both the created and the modified one.
        EXPECT_TRUE(before->jt_dbcreated_dt.IsNull());
        tables->UpdateDbTimestampsByObjKey(30);
        auto after = Dao::ZeroOrOneRow(tables->GetByObjKey(30));
        ASSERT_TRUE(after.has_value());
        EXPECT_FALSE(after->jt_dbcreated_dt.IsNull());
        EXPECT_FALSE(after->jt_dbmodified_dt.IsNull());
        EXPECT_TRUE(tables->GetByObjKey(31)->WasEmpty());
    }
}

// Two objects and three hierarchies are laid out so that a name alone, an object alone and the two
// together each pick different rows.
TEST(HierarchiesStandTest, HierarchiesAreFoundByKeyNameAndObject)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_hie_header", L"vq_hie_link"});
        auto headers = repository.Layer().GetHieHeaderTable();
        // No hierarchy yet: the highest key in use is 0.
        EXPECT_EQ(headers->GetMaxHieKey(), 0);

        auto objects = repository.Layer().GetObjObjectTable();
        // Insert returns the key of the new object. The rows below are built from these returned
        // keys, so the test does not depend on how the repository numbers objects.
        const std::int32_t customer = objects->Insert(L"Dim Customer", 6, 0, 0, L"", L"Y", 0);
        const std::int32_t product = objects->Insert(L"Dim Product", 6, 0, 0, L"", L"Y", 0);
        const std::wstring p = repository.prefix;
        const std::wstring insert =
            L"INSERT INTO " + p + L"vq_hie_header (hh_hie_key, hh_obj_key, hh_name, hh_description) VALUES ";
        // The hierarchy keys are 3, 10 and 7 in insertion order, so the expected maximum of 10 can
        // be neither the row count nor the last key written.
        repository.check.Execute(insert + L"(3, " + N(customer) + L", 'Sales', 'by region')");
        repository.check.Execute(insert + L"(10, " + N(product) + L", 'SALES', NULL)");
        repository.check.Execute(insert + L"(7, " + N(customer) + L", 'O''Brien''s', NULL)");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_hie_link (hl_hie_key, hl_obj_key, hl_child_col_key, hl_parent_col_key) VALUES "
                                 L"(3, " +
                                 N(customer) + L", 21, 20)");
        EXPECT_EQ(headers->GetMaxHieKey(), 10);

        const auto key = [](const Dao::HieHeaderTableRow& row) { return row.hh_hie_key.Value(); };
        // The name is matched without regard to case, so 'sales' finds both 'Sales' (3) and
        // 'SALES' (10), although they belong to different objects.
        auto sales = Collect(headers->GetByName(L"sales"), key);
        std::sort(sales.begin(), sales.end());
        EXPECT_EQ(sales, (std::vector<std::int32_t>{3, 10}));
        EXPECT_EQ(Collect(headers->GetByName(L"o'brien's"), key), std::vector<std::int32_t>{7});
        auto ofCustomer = Collect(headers->GetByObjKey(customer), key);
        std::sort(ofCustomer.begin(), ofCustomer.end());
        EXPECT_EQ(ofCustomer, (std::vector<std::int32_t>{3, 7}));
        auto one = Dao::ZeroOrOneRow(headers->GetByHieKey(3));
        ASSERT_TRUE(one.has_value());
        EXPECT_EQ(ToWString(one->hh_description), L"by region");
        // Both names are matched ignoring case. Hierarchy 3 has a matching name too, but it
        // belongs to the customer object, so just 10 is left.
        EXPECT_EQ(Collect(headers->GetByObjectNameAndName(L"DIM PRODUCT", L"Sales"), key),
                  std::vector<std::int32_t>{10});
        EXPECT_EQ(Collect(headers->GetByObjectNameAndName(L"dim customer", L"sales"), key),
                  std::vector<std::int32_t>{3});
        EXPECT_TRUE(headers->GetByObjectNameAndName(L"Nobody", L"Sales")->WasEmpty());
        // Two objects whose names differ in case alone: the subquery gives two
        // keys and the database refuses it.
        objects->Insert(L"DIM CUSTOMER", 6, 0, 0, L"", L"Y", 0);
        // The error must come from the call itself, as no row is read here. The second customer
        // object has to be added after the lookups above, since from then on the same object name
        // no longer gives a single key.
        EXPECT_NE(ErrorOf([&] { headers->GetByObjectNameAndName(L"Dim Customer", L"Sales"); }), "no error");

        auto links = repository.Layer().GetHieLinkTable();
        const auto parent = [](const Dao::HieLinkTableRow& row) { return row.hl_parent_col_key.Value(); };
        EXPECT_EQ(Collect(links->GetByHieKey(3), parent), std::vector<std::int32_t>{20});
        EXPECT_EQ(Collect(links->GetByObjKey(customer), parent), std::vector<std::int32_t>{20});
        // Hierarchy 10 has a header but no link row, which gives an empty result.
        EXPECT_TRUE(links->GetByHieKey(10)->WasEmpty());
    }
}

// Four relationships are written, read back through the table and through three joins, and then
// changed step by step until none is left. Each update or delete assumes the rows that the
// previous one left behind.
TEST(ColumnRelationshipsStandTest, RelationshipsBetweenStageColumns)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_column_relationship"});
        auto objects = repository.Layer().GetObjObjectTable();
        const std::int32_t stage = objects->Insert(L"Stage Sales", 7, 0, 0, L"", L"Y", 0);
        const std::int32_t other = objects->Insert(L"Stage Other", 7, 0, 0, L"", L"Y", 0);
        auto stageColumns = repository.Layer().GetObjColumnsTable();
        // The shared column table class is told which table and which column prefix to write, here
        // vq_stage_col and sc, and returns the key of the new column.
        const auto column = [&](std::int32_t object, const wchar_t* name, std::int32_t order) {
            return stageColumns->Insert(L"vq_stage_col", L"sc", object, name, L"", L"integer", L"", L"", order);
        };
        const std::int32_t hash = column(stage, L"hash_key", 1);
        const std::int32_t a = column(stage, L"a", 2);
        const std::int32_t b = column(stage, L"b", 3);
        const std::int32_t foreign = column(other, L"foreign", 1);
        // Column a gets a display name that differs from its column name, so the checks below can
        // tell which of the two a query returns.
        repository.check.Execute(L"UPDATE " + repository.prefix +
                                 L"vq_stage_col SET sc_key_type = 'h', "
                                 L"sc_display_name = 'A''s' WHERE sc_col_key = " +
                                 N(a));

        auto relationships = repository.Layer().GetColumnRelationshipTable();
        // Order 2 is written before order 1, so reading back a and then b shows that the rows are
        // sorted by their order value and not by insertion.
        relationships->Insert(stage, hash, L"#", 2, b);
        relationships->Insert(stage, hash, L"#", 1, a);
        relationships->Insert(stage, a, L"m", 1, b);
        // A related column of another object is no stage column of this one.
        relationships->Insert(stage, b, L"#", 3, foreign);

        const auto related = [](const Dao::ColumnRelationshipTableRow& row) { return row.cr_rel_col_key.Value(); };
        EXPECT_EQ(Collect(relationships->GetByObjKeyColKeyAndRelType(stage, hash, L"#"), related),
                  (std::vector<std::int32_t>{a, b}));
        EXPECT_EQ(Collect(relationships->GetByColKey(a), related), std::vector<std::int32_t>{b});
        EXPECT_EQ(Collect(relationships->GetByRelColKey(foreign), related), std::vector<std::int32_t>{foreign});
        // The table query counts all four rows, including the one that points at a column of the
        // other object. The map queries below join to the stage columns of this object and leave
        // that row out.
        EXPECT_EQ(Collect(relationships->GetByObjKey(stage), related).size(), 4u);

        // The map goes from a column, as a pair of key and name, to its related columns in
        // relationship order. The name is the column name: a appears as "a", not under its display
        // name.
        const Dao::RelatedColumnMap hashes{{{hash, L"hash_key"}, {{a, L"a"}, {b, L"b"}}}};
        auto all = repository.Factory().CreateAllStageColumnRelationshipsJoin({});
        EXPECT_EQ(all->GetHashRelationshipsByObjKey(stage), hashes);
        EXPECT_EQ(all->GetMRelationshipsByObjKey(stage), (Dao::RelatedColumnMap{{{a, L"a"}, {{b, L"b"}}}}));
        // No relationship has type "s" yet. The first update further down creates one, and the
        // same query then finds it.
        EXPECT_TRUE(all->GetSRelationshipsByObjKey(stage).empty());

        auto toColumn = repository.Factory().CreateColumnRelationshipStageColJoin({});
        const auto columnName = [](const Dao::ColumnRelationshipStageColJoinRow& row) {
            return ToWString(row.sc_col_name);
        };
        // This join goes backwards, from a related column to the column that owns the
        // relationship. Column b is related to hash_key by "#" and to a by "m", so the type
        // decides which name comes back.
        EXPECT_EQ(Collect(toColumn->GetByObjKeyRelColKeyAndRelType(stage, b, L'#'), columnName),
                  std::vector<std::wstring>{L"hash_key"});
        EXPECT_EQ(Collect(toColumn->GetByObjKeyRelColKeyAndRelType(stage, b, L'm'), columnName),
                  std::vector<std::wstring>{L"a"});

        auto fromColumn = repository.Factory().CreateStageColColumnRelationshipJoin({});
        const auto relatedName = [](const Dao::StageColColumnRelationshipJoinRow& row) {
            return std::pair(ToWString(row.sc_col_name), ToWString(row.sc_display_name));
        };
        using Names = std::vector<std::pair<std::wstring, std::wstring>>;
        // This join goes forwards and returns the related columns in relationship order, with the
        // display name beside the column name.
        EXPECT_EQ(Collect(fromColumn->GetHashRelatedColumnsByObjKeyAndColKey(stage, hash), relatedName),
                  (Names{{L"a", L"A's"}, {L"b", L""}}));
        EXPECT_EQ(Collect(fromColumn->GetRelatedColumnsByObjKeyAndColKey(stage, a), relatedName), (Names{{L"b", L""}}));
        // The one relationship that starts at a has type "m", so asking for "#" finds nothing.
        EXPECT_TRUE(fromColumn->GetRelatedColumnsByObjKeyColKeyAndRelType(stage, a, L"#")->WasEmpty());
        // The related column is matched by its key alone.
        EXPECT_EQ(Collect(fromColumn->GetRelatedColumnsByObjKeyAndColKey(stage, b), relatedName),
                  (Names{{L"foreign", L""}}));

        // Changes say whether they touched a row; the object key stays.
        EXPECT_TRUE(relationships->UpdateByColKey(a, 12345, L"s", 5, hash));
        // The row of column a went from type "m" with related column b to type "s" with related
        // column hash. It is still found under stage, so the 12345 passed as object key was not
        // stored.
        EXPECT_EQ(all->GetSRelationshipsByObjKey(stage), (Dao::RelatedColumnMap{{{a, L"a"}, {{hash, L"hash_key"}}}}));
        // The row is found by its related column, and that key stays as it was: the delete by
        // foreign below still finds it.
        EXPECT_TRUE(relationships->UpdateByRelColKey(foreign, 12345, b, L"m", 9));
        EXPECT_FALSE(relationships->UpdateByColKey(99999, stage, L"#", 1, 1));
        // The other object owns a column that is related to, but no relationship row of its own,
        // so there is nothing to update and the result is false.
        EXPECT_FALSE(relationships->UpdateByObjKey(other, 1, L"#", 1, 1));
        EXPECT_TRUE(relationships->DeleteByRelColKey(foreign));
        // The first delete removed the only row with this related column, so repeating it reports
        // that nothing was touched.
        EXPECT_FALSE(relationships->DeleteByRelColKey(foreign));
        EXPECT_TRUE(relationships->DeleteByObjKeyAndColKey(stage, a));
        EXPECT_FALSE(relationships->DeleteByObjKeyAndColKey(stage, a));
        // Two rows are left at this point, hash to a and hash to b. An update by object key writes
        // the same values into both, which is why the next check expects b twice.
        EXPECT_TRUE(relationships->UpdateByObjKey(stage, hash, L"s", 7, b));
        EXPECT_EQ(Collect(relationships->GetByObjKeyColKeyAndRelType(stage, hash, L"s"), related),
                  (std::vector<std::int32_t>{b, b}));
        EXPECT_TRUE(relationships->DeleteByObjKey(stage));
        EXPECT_FALSE(relationships->DeleteByObjKey(stage));
        EXPECT_TRUE(relationships->GetByObjKey(stage)->WasEmpty());
    }
}

// Indicators "1" and "2" mark primary-index columns everywhere, in that
// order; "0" marks one on Oracle alone; NULL and "N" never. (A blank text is
// NULL on a real Oracle, which the stand does not play: blanks are tried in
// the other forms.)
TEST(KeyColumnsStandTest, PrimaryIndexColumnsComeInIndicatorOrder)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_dim_col"});
        const bool oracle = form.name == "Oracle";
        // The rows are written so that dc_order contradicts the indicator: 'second' has order 1
        // and 'first' has order 5. Sorting by dc_order would therefore give the wrong result.
        const std::wstring insert = L"INSERT INTO " + repository.prefix +
                                    L"vq_dim_col (dc_obj_key, dc_col_name, dc_primary_index_ind, dc_order) VALUES ";
        repository.check.Execute(insert + L"(17, 'second', '2', 1)");
        repository.check.Execute(insert + L"(17, 'none', NULL, 2)");
        repository.check.Execute(insert + L"(17, 'no', 'N', 3)");
        repository.check.Execute(insert + L"(17, 'zero', '0', 4)");
        repository.check.Execute(insert + L"(17, 'first', '1', 5)");
        // This row has a matching indicator but belongs to object 18, so it shows that the query
        // filters by object.
        repository.check.Execute(insert + L"(18, 'other object', '1', 1)");
        if (!oracle)
            repository.check.Execute(insert + L"(17, 'blank', ' ', 6)");

        // The table name and the column prefix are passed in, and the rows come back with general
        // field names such as col_name instead of dc_col_name.
        auto columns =
            repository.Layer().GetObjIndexColTable()->GetPrimaryIndexColumnsByObjKey(17, L"vq_dim_col", L"dc");
        const auto name = [](const Dao::ObjIndexColTableRow& row) { return ToWString(row.col_name); };
        // The order follows the indicator values: '0', '1', '2' on Oracle, and '1', '2' elsewhere,
        // where the '0' row is left out.
        EXPECT_EQ(Collect(columns, name), oracle ? (std::vector<std::wstring>{L"zero", L"first", L"second"})
                                                 : (std::vector<std::wstring>{L"first", L"second"}));
        EXPECT_TRUE(repository.Layer()
                        .GetObjIndexColTable()
                        ->GetPrimaryIndexColumnsByObjKey(19, L"vq_dim_col", L"dc")
                        ->WasEmpty());
    }
}

// The first half finds artificial keys by the column flag and pairs them with the sequence of
// their table. The second half finds objects through a column's name and key type, together with
// the object's type.
TEST(KeyColumnsStandTest, ArtificialAndDataVaultKeyColumns)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_dim_tab", L"vq_dim_col", L"vq_normal_col"});
        const std::wstring p = repository.prefix;
        auto objects = repository.Layer().GetObjObjectTable();
        const std::int32_t dim = objects->Insert(L"Dim Customer", 6, 0, 0, L"", L"Y", 0);
        const std::int32_t plainDim = objects->Insert(L"Dim Plain", 6, 0, 0, L"", L"Y", 0);
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_dim_tab (dt_obj_key, dt_table_name, dt_artificial_seq) VALUES (" + N(dim) +
                                 L", 'dim_customer', 'seq_customer'), (" + N(plainDim) + L", 'dim_plain', NULL)");
        const std::wstring column =
            L"INSERT INTO " + p + L"vq_dim_col (dc_obj_key, dc_col_name, dc_data_type, dc_artificial_key_ind) VALUES ";
        repository.check.Execute(column + L"(" + N(dim) + L", 'dim_customer_key', 'integer', 'Y')");
        repository.check.Execute(column + L"(" + N(dim) + L", 'customer_code', 'varchar(10)', 'N')");
        repository.check.Execute(column + L"(" + N(dim) + L", 'alt_key', 'integer', 'Y')");
        repository.check.Execute(column + L"(" + N(plainDim) + L", 'code', 'integer', NULL)");

        auto keys = repository.Layer().GetArtificialKeyJoin();
        // Each found column carries the sequence name from the table row, so both flagged columns
        // show seq_customer. The column flagged 'N' is left out.
        auto found = Collect(keys->GetArtificialKeyColumnsByObjKey(6, dim), [](const Dao::ArtificialKeyJoinRow& row) {
            return ToWString(row.col_name) + L" " + ToWString(row.data_type) + L" " + ToWString(row.artificial_seq);
        });
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<std::wstring>{L"alt_key integer seq_customer",
                                                    L"dim_customer_key integer seq_customer"}));
        EXPECT_TRUE(keys->GetArtificialKeyColumnsByObjKey(6, plainDim)->WasEmpty());
        // The type key matters as well as the object key: the same object has two artificial key
        // columns under type 6 and gives none under type 7.
        EXPECT_TRUE(keys->GetArtificialKeyColumnsByObjKey(7, dim)->WasEmpty());

        // Data vault keys: hub columns named hub_key of key type 'h'.
        const std::int32_t hubA = objects->Insert(L"Hub A", 28, 0, 0, L"", L"Y", 0);
        const std::int32_t hubB = objects->Insert(L"Hub B", 28, 0, 0, L"", L"Y", 0);
        const std::int32_t link = objects->Insert(L"Link AB", 30, 0, 0, L"", L"Y", 0);
        const std::wstring normal =
            L"INSERT INTO " + p +
            L"vq_normal_col (nc_obj_key, nc_col_name, nc_key_type, nc_artificial_key_ind) VALUES ";
        repository.check.Execute(normal + L"(" + N(hubA) + L", 'hub_key', 'h', 'Y')");
        repository.check.Execute(normal + L"(" + N(hubB) + L", 'hub_key', 'h', NULL)");
        // This row equals the one of Hub A except for its object, which has type 30. The lookups
        // for type 28 must leave it out.
        repository.check.Execute(normal + L"(" + N(link) + L", 'hub_key', 'h', 'Y')");
        // Both the column name and the key type contain a quote here, so the lookup has to escape
        // its text argument and its single-character argument.
        repository.check.Execute(normal + L"(" + N(hubA) + L", 'hub''s code', '''', 'N')");
        auto vault = repository.Factory().CreateDataVaultRelationshipJoin({});
        const auto object = [](const Dao::DataVaultRelationshipJoinRow& row) { return ToWString(row.oo_name); };
        // With 0 as the last argument the query picks the column whose artificial key flag is 'Y',
        // which is the one of Hub A.
        EXPECT_EQ(Collect(vault->GetByTypeKeyColNameAndKeyType(28, L"hub_key", L'h', 0), object),
                  std::vector<std::wstring>{L"Hub A"});
        // With 1 it picks columns whose flag is not 'Y': NULL for Hub B here, and 'N' for the
        // quoted column in the next check.
        EXPECT_EQ(Collect(vault->GetByTypeKeyColNameAndKeyType(28, L"hub_key", L'h', 1), object),
                  std::vector<std::wstring>{L"Hub B"});
        EXPECT_EQ(Collect(vault->GetByTypeKeyColNameAndKeyType(28, L"hub's code", L'\'', 1), object),
                  std::vector<std::wstring>{L"Hub A"});
        // Unlike the hierarchy names, the column name is matched with its case, so the upper-case
        // spelling finds nothing.
        EXPECT_TRUE(vault->GetByTypeKeyColNameAndKeyType(28, L"HUB_KEY", L'h', 0)->WasEmpty());
        // A last argument other than 0 or 1 is expected to raise an error, not to give an empty
        // result.
        EXPECT_NE(ErrorOf([&] { vault->GetByTypeKeyColNameAndKeyType(28, L"hub_key", L'h', 2); }), "no error");
    }
}

// Rows with several type indicators go into three tables, and the result must list each pair of
// object type and sub-type once, however many rows use it.
TEST(DeprecatedUsageStandTest, SubTypesStillInUse)
{
    for (const auto& form : StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_stage_tab", L"vq_dim_tab", L"vq_view_tab"});
        auto usage = repository.Layer().GetFindDeprecatedObjectUsageJoin();
        EXPECT_TRUE(usage->GetAll().empty());

        const std::wstring p = repository.prefix;
        // Keys 1 and 3 both have 'P', which must give one result row. The lower-case 'p' counts as
        // a sub-type of its own, and 'X' is not reported.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_stage_tab (st_obj_key, st_table_name, st_type_ind) VALUES "
                                 L"(1, 's1', 'P'), (2, 's2', 'p'), (3, 's3', 'P'), (4, 's4', 'X')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_dim_tab (dt_obj_key, dt_table_name, dt_type_ind) VALUES (5, 'd1', 'M')");
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_view_tab (vt_obj_key, vt_table_name, vt_type_ind) VALUES "
                                 L"(6, 'v1', 'D'), (7, 'v2', 'M'), (8, 'v3', 'd')");
        std::vector<std::pair<std::int32_t, std::wstring>> found;
        for (const auto& row : usage->GetAll())
            found.emplace_back(row.ObjType.Value(), ToWString(row.SubType));
        // By type key; the order of 'P' and 'p' is the database's collation's.
        EXPECT_TRUE(
            std::is_sorted(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; }));
        // The sort must come after the order check above, which would otherwise pass whatever
        // order the query gave. It fixes the order within a type by character code, so upper-case
        // letters come before lower-case ones.
        std::sort(found.begin(), found.end());
        using Usage = std::vector<std::pair<std::int32_t, std::wstring>>;
        // The rows of types 6 and 18 are expected on Teradata alone. The other forms hold the same
        // data but report just the two sub-types of type 7.
        const Usage expected = form.teradata
                                   ? Usage{{6, L"M"}, {7, L"P"}, {7, L"p"}, {18, L"D"}, {18, L"M"}, {18, L"d"}}
                                   : Usage{{7, L"P"}, {7, L"p"}};
        EXPECT_EQ(found, expected);
    }
}

}  // namespace
}  // namespace Orvalin
