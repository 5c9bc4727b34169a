// Source-mapping columns and attributes, and the joins over the source
// mappings of an object, written and read back on the stand in each RDBMS
// form.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/SourceMapping/SourceMappingAttTable.h"
#include "DaoLib/SourceMapping/SourceMappingColTable.h"
#include "DaoLib/SourceMapping/SourceMappingEntityJoin.h"
#include "DaoLib/SourceMapping/SourceMappingListJoin.h"
#include "DaoLib/SourceMapping/SourceMappingParentJoin.h"
#include "DaoLib/SourceMapping/SourceMappingProceduresJoin.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/SourceMapping/SourceMappingWithParentColJoin.h"
#include "DaoLib/SourceMapping/TasksForObjectAndSourceMappingsJoin.h"
#include "DaoLib/tests/stand/SourceMappingStandRows.h"
#include "DaoLib/tests/stand/StandForms.h"

// A namespace of the file's own: the stand tests compile in unity batches.
namespace Orvalin::Dao::SourceMappingColumnsStand {
namespace {

using Rdbms::ToWString;
using Testing::AddMapping;
using Testing::AddObject;
using Testing::Collect;
using Testing::Exec;
using Testing::Prefixed;
using Testing::Rows;
using Testing::StandForm;
using Testing::StandRepository;

// Each test hands this one list to its StandRepository, so a test that starts using another table
// needs the name added here. The names stand without prefix; SQL run through Exec and Rows writes
// them with a leading "$", while SQL fragments given to the table classes spell out
// repository.prefix. As a namespace-scope object the list keeps its backing array alive for the
// whole run; a list returned from a function would not.
const std::initializer_list<const wchar_t*> kTables = {L"vq_source_mapping_tab",
                                                       L"vq_source_mapping_col",
                                                       L"vq_source_mapping_col_v",
                                                       L"vq_source_mapping_att",
                                                       L"vq_source_mapping_att_v",
                                                       L"vq_source_mapping_xat",
                                                       L"vq_obj_object",
                                                       L"vq_dim_tab",
                                                       L"vq_dim_col",
                                                       L"vq_dim_col_v",
                                                       L"vq_load_col",
                                                       L"vq_stage_col",
                                                       L"vq_wrk_task_ctrl",
                                                       L"vq_wrk_job_ctrl",
                                                       L"vq_wrk_dependency",
                                                       L"vq_pro_header",
                                                       L"vq_scr_header",
                                                       L"vq_tem_header",
                                                       L"vq_obj_pro_map",
                                                       L"vq_pro_gro_map",
                                                       L"vq_dbc_target",
                                                       L"vq_table_attributes"};

// A column of a dimension (or, by its table and prefix, of another object).
void AddColumn(StandRepository& repository, int objectKey, int colKey, const std::wstring& name, int order,
               const std::wstring& table = L"vq_dim_col", const std::wstring& p = L"dc")
{
    // The prefix builds the column names, so "lc" with vq_load_col fills lc_obj_key, lc_col_key,
    // lc_col_name and lc_order. The name is put between quotes as it is, so a name with an
    // apostrophe would break the statement.
    Exec(repository, L"INSERT INTO $" + table + L" (" + p + L"_obj_key, " + p + L"_col_key, " + p + L"_col_name, " + p +
                         L"_order) VALUES (" + std::to_wstring(objectKey) + L", " + std::to_wstring(colKey) + L", '" +
                         name + L"', " + std::to_wstring(order) + L")");
}

// The factory's result is cast to the concrete class, which the tests here work on. The cast gives
// null if the factory makes another class, and the callers use the pointer without testing it.
std::shared_ptr<SourceMappingColTable> ColumnsOf(StandRepository& repository)
{
    return std::dynamic_pointer_cast<SourceMappingColTable>(repository.Factory().CreateSourceMappingColTable({}));
}

// The (parent column, source table, source column) of a mapping's rows, by column.
std::vector<std::wstring> MappingRows(StandRepository& repository, std::int32_t mapping)
{
    // Sorting by parent column makes the result comparable with a fixed vector. Each row comes
    // back as one text with "|" between the values and "<null>" for a null, so "703|<null>|<null>"
    // differs from a row holding empty texts.
    return Rows(repository,
                L"SELECT smc_parent_col_key, smc_src_table, smc_src_column FROM $vq_source_mapping_col "
                L"WHERE smc_source_mapping_key = " +
                    std::to_wstring(mapping) + L" ORDER BY smc_parent_col_key");
}

// Two mappings of one object go through the whole life of their rows, and each step builds on the
// rows the previous one left. Most write calls are made once where they hit rows and once where
// they hit none, because the returned bool tells the two apart.
TEST(SourceMappingColTableStand, RowsAreInsertedReadUpdatedAndDeleted)
{
    for (const StandForm& form : Testing::StandForms()) {
        // Names the database form in a failure message; without it a failed check inside the loop
        // would not tell which form it came from.
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        // An empty text does not read back alike in every database; Oracle, for one, stores it as
        // null. Expected rows therefore use this value wherever an empty text was written, and a
        // literal "<null>" only where a null was.
        const std::wstring e = form.EmptyTextShown();
        AddObject(repository, 6, 70, L"Customer");
        // Object 71 gets no columns, which makes it the case where there is nothing to insert.
        AddObject(repository, 6, 71, L"Empty");
        AddColumn(repository, 70, 701, L"id", 1);
        AddColumn(repository, 70, 702, L"name", 2);
        const std::int32_t first = AddMapping(repository, 70, L"First");
        const std::int32_t second = AddMapping(repository, 70, L"Second");
        auto columns = ColumnsOf(repository);

        // One row is made for each column of the object, here 701 and 702, with empty source
        // texts. Object 71 has no columns, so the second call inserts nothing and returns false.
        EXPECT_TRUE(columns->InsertEmptyColumnsForObject(6, 70, first));
        EXPECT_FALSE(columns->InsertEmptyColumnsForObject(6, 71, first));
        EXPECT_EQ(MappingRows(repository, first),
                  (std::vector<std::wstring>{L"701|" + e + L"|" + e, L"702|" + e + L"|" + e}));

        // The texts are given by position: source table, source column and transform type come
        // first, and the sixth is the join flag. The apostrophe in the table name checks that
        // values are quoted on their way into SQL.
        SourceMappingColumnValues values{L"O'Brien", L"col", L"T", L"", L"", L"Y", L"", L"", L"", {}};
        // The array counts from 0 and the database columns from 1, so docs[15] is read back as
        // smc_doc_16, the last one.
        values.docs[15] = L"last";
        EXPECT_TRUE(columns->InsertColumn(second, 701, values));
        // The column key is a SQL expression here, evaluated by the database: the subquery finds
        // the column called 'name' and yields 702. The default values leave the remaining texts
        // unset by the test.
        EXPECT_TRUE(columns->InsertColumnWithKeyExpression(
            second, L"(SELECT dc_col_key FROM " + repository.prefix + L"vq_dim_col WHERE dc_col_name = 'name')",
            SourceMappingColumnValues{}));
        auto row = Collect(columns->GetBySourceMappingAndColumn(second, 701), [](const SourceMappingColTableRow& r) {
            return ToWString(r.smc_src_table) + L"/" + ToWString(r.smc_join_flag) + L"/" + ToWString(r.smc_doc_16);
        });
        EXPECT_EQ(row, std::vector<std::wstring>{L"O'Brien/Y/last"});
        // Two rows: 701 from the plain insert and 702 from the key expression.
        EXPECT_EQ(Collect(columns->GetBySourceMapping(second),
                          [](const SourceMappingColTableRow& r) { return r.smc_parent_col_key.Value(); })
                      .size(),
                  2u);

        // An update of nothing runs nothing; an empty text is written as one.
        EXPECT_TRUE(columns->UpdateColumns(9999, 701, {}));
        // Fields left unset are not touched, while a field set to an empty text is overwritten
        // with it. So the update changes source table and column, and the 'T' and 'last' written
        // earlier must survive.
        ISourceMappingColTable::ColumnsToUpdate update;
        update.smc_src_column = L"it's";
        update.smc_src_table = L"";
        EXPECT_TRUE(columns->UpdateColumns(second, 701, update));
        // Column 799 has no row in this mapping, so the same update hits nothing and reports
        // false.
        EXPECT_FALSE(columns->UpdateColumns(second, 799, update));
        EXPECT_EQ(Rows(repository,
                       L"SELECT smc_src_table, smc_src_column, smc_transform_type, smc_doc_16 FROM "
                       L"$vq_source_mapping_col WHERE smc_parent_col_key = 701 AND smc_source_mapping_key "
                       L"= " +
                           std::to_wstring(second)),
                  std::vector<std::wstring>{e + L"|it's|T|last"});

        // A new column in every mapping of the object; none for an object without.
        EXPECT_TRUE(columns->InsertColumnForAllMappings(70, 703));
        // Object 71 has no mapping yet at this point; the one added further down must stay below
        // this call and the copy for 71.
        EXPECT_FALSE(columns->InsertColumnForAllMappings(71, 703));
        // The rows of a column copied for another in every mapping.
        EXPECT_TRUE(columns->CopyColumnMappings(701, 704, 70));
        // For object 70 the copy gave each mapping a row 704 with the contents of its own row 701:
        // "it's" in the second mapping, empty texts in the first.
        EXPECT_FALSE(columns->CopyColumnMappings(701, 704, 71));
        // Row 703 shows nulls where 702 shows empty texts: a column added to all mappings leaves
        // the source unset, unlike the empty rows made for an object's columns.
        EXPECT_EQ(MappingRows(repository, second),
                  (std::vector<std::wstring>{L"701|" + e + L"|it's", L"702|" + e + L"|" + e, L"703|<null>|<null>",
                                             L"704|" + e + L"|it's"}));

        // A column of the object deleted from its mappings only.
        const std::int32_t foreign = AddMapping(repository, 71, L"Foreign");
        // Same column key 701, but in a mapping of object 71. A delete that looked at the column
        // key alone would take this row too.
        EXPECT_TRUE(columns->InsertColumn(foreign, 701, values));
        EXPECT_TRUE(columns->DeleteByParentColumn(701, 70));
        // The first call already removed 701 from both mappings of object 70, so the repeat finds
        // no row.
        EXPECT_FALSE(columns->DeleteByParentColumn(701, 70));
        EXPECT_EQ(MappingRows(repository, first),
                  (std::vector<std::wstring>{L"702|" + e + L"|" + e, L"703|<null>|<null>", L"704|" + e + L"|" + e}));
        EXPECT_EQ(MappingRows(repository, foreign), std::vector<std::wstring>{L"701|O'Brien|col"});

        EXPECT_TRUE(columns->DeleteBySourceMappingAndColumn(first, 702));
        EXPECT_FALSE(columns->DeleteBySourceMappingAndColumn(first, 702));
        // Rows 703 and 704 are still there after 702 was deleted, which is why this returns true
        // and only the repeat returns false.
        EXPECT_TRUE(columns->DeleteBySourceMapping(first));
        EXPECT_FALSE(columns->DeleteBySourceMapping(first));
        EXPECT_TRUE(columns->GetBySourceMapping(first)->WasEmpty());
    }
}

// The first half moves the source table of three rows through the different setters; the second
// half plants rows that have lost their mapping header or their parent column and checks which
// search reports them.
TEST(SourceMappingColTableStand, SourceTablesAndOrphans)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        const std::wstring e = form.EmptyTextShown();
        AddObject(repository, 6, 70, L"Customer");
        AddObject(repository, 8, 80, L"load_customer");
        for (int key : {701, 702, 703})
            AddColumn(repository, 70, key, L"c" + std::to_wstring(key), key);
        AddColumn(repository, 80, 801, L"id", 1, L"vq_load_col", L"lc");
        const std::int32_t mapping = AddMapping(repository, 70, L"Orders");
        auto columns = ColumnsOf(repository);
        columns->InsertEmptyColumnsForObject(6, 70, mapping);
        ISourceMappingColTable::ColumnsToUpdate update;
        update.smc_src_table = L"Kept";
        // 703 gets a source table beforehand, so it must be left alone when only empty ones are
        // filled.
        columns->UpdateColumns(mapping, 703, update);
        // The rows were made with empty texts; one is turned into a real null, so that the fill
        // below has to recognise both kinds of empty.
        Exec(repository, L"UPDATE $vq_source_mapping_col SET smc_src_table = NULL WHERE smc_parent_col_key = 702");

        EXPECT_TRUE(columns->SetSourceTableWhereEmpty(mapping, L"O'Brien"));
        EXPECT_EQ(MappingRows(repository, mapping),
                  (std::vector<std::wstring>{L"701|O'Brien|" + e, L"702|O'Brien|" + e, L"703|Kept|" + e}));
        // After the first call no row has an empty source table, so nothing is changed and the
        // result is false.
        EXPECT_FALSE(columns->SetSourceTableWhereEmpty(mapping, L"Other"));
        // The old name is matched without regard to case: "o'brien" finds the stored "O'Brien" in
        // 701 and 702. The repeat finds neither, as both now read "Renamed".
        EXPECT_TRUE(columns->RenameSourceTable(mapping, L"o'brien", L"Renamed"));
        EXPECT_FALSE(columns->RenameSourceTable(mapping, L"o'brien", L"Renamed"));
        // Only the listed columns change, in whatever order they are listed: 701 and 703 become
        // "Two" and 702 stays "Renamed".
        EXPECT_TRUE(columns->SetSourceTableForColumns(mapping, {703, 701}, L"Two"));
        // An empty column list must change nothing; it does not mean all columns.
        EXPECT_FALSE(columns->SetSourceTableForColumns(mapping, {}, L"None"));
        EXPECT_EQ(MappingRows(repository, mapping),
                  (std::vector<std::wstring>{L"701|Two|" + e, L"702|Renamed|" + e, L"703|Two|" + e}));
        EXPECT_TRUE(columns->SetSourceTable(mapping, L"All"));
        // No mapping 9999 has rows yet; its row is inserted only below.
        EXPECT_FALSE(columns->SetSourceTable(9999, L"All"));

        // A row without header, a row whose parent column is gone, and a
        // load table's row found in its own column table.
        columns->InsertColumn(9999, 701, {});
        // No column table holds 799, so this row is an orphan whichever tables are searched.
        columns->InsertColumn(mapping, 799, {});
        const std::int32_t loadMapping = AddMapping(repository, 80, L"Load");
        columns->InsertColumn(loadMapping, 801, {});
        const auto keys = [](const SourceMappingColTableRow& r) {
            return std::to_wstring(r.smc_source_mapping_key.Value()) + L"/" +
                   std::to_wstring(r.smc_parent_col_key.Value());
        };
        // Only the missing mapping header counts here. The row for 799 has its header and is not
        // listed.
        EXPECT_EQ(Collect(columns->GetOrphansWithoutHeader(), keys), std::vector<std::wstring>{L"9999/701"});
        // A parent column may be in any of the given tables, each named by its column prefix and
        // table. 801 is found in vq_load_col and 701 in vq_dim_col, so 9999/701 is not reported
        // either, though its header is missing.
        EXPECT_EQ(
            Collect(columns->GetOrphansWithoutParentColumn({{L"lc", L"vq_load_col"}, {L"dc", L"vq_dim_col"}}), keys),
            std::vector<std::wstring>{std::to_wstring(mapping) + L"/799"});
        // With the load table left out of the list, 801 is reported as well. A caller must
        // therefore pass each column table whose objects can have mappings, or sound rows show up
        // as orphans.
        auto dimensionsOnly = Collect(columns->GetOrphansWithoutParentColumn({{L"dc", L"vq_dim_col"}}), keys);
        std::sort(dimensionsOnly.begin(), dimensionsOnly.end());
        std::vector<std::wstring> expected = {std::to_wstring(mapping) + L"/799",
                                              std::to_wstring(loadMapping) + L"/801"};
        // Both sides are sorted as text, since the query's row order is not part of the check and
        // the mapping keys are generated.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dimensionsOnly, expected);
    }
}

// Only joined columns pass their source strategy: not with "MANUAL_JOIN;" and
// not with a pre-join source of another table. Rows the mapping lacks are not
// made, and the documentation stays.
TEST(SourceMappingColTableStand, MergeRefreshesTheMappingFromTheObjectColumns)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 6, 70, L"Customer");
        // The text members hold finished SQL literals, quotes included, so that NULL and an empty
        // text can both be written into the same statement.
        struct Column {
            int key;
            const wchar_t* joinFlag;
            const wchar_t* attributes;
            const wchar_t* preJoinSource;
        };
        // One column for each case of the strategy rule. 701 is joined and plain; 702 has
        // MANUAL_JOIN; among its attributes; 703 is not joined; 704 has a pre-join source other
        // than the object; 705 names the object itself, Customer; 706 has an empty pre-join
        // source. Only 701, 705 and 706 keep their strategy.
        const Column objectColumns[] = {
            {701, L"'Y'", L"NULL", L"NULL"},       {702, L"'Y'", L"'x;MANUAL_JOIN;'", L"NULL"},
            {703, L"'N'", L"NULL", L"NULL"},       {704, L"'Y'", L"'other;'", L"'Other'"},
            {705, L"'Y'", L"NULL", L"'Customer'"}, {706, L"'Y'", L"NULL", L"''"},
        };
        for (const Column& c : objectColumns) {
            const std::wstring k = std::to_wstring(c.key);
            // Every column gets a strategy of its own, such as 'strategy704', so a null in the
            // mapping afterwards comes from the rule and not from missing input.
            Exec(repository,
                 L"INSERT INTO $vq_dim_col (dc_obj_key, dc_col_key, dc_col_name, dc_src_table, "
                 L"dc_src_column, dc_transform_type, dc_join_flag, dc_src_strategy, dc_pre_join_source, "
                 L"dc_attributes) VALUES (70, " +
                     k + L", 'c" + k + L"', 'src', 'col" + k + L"', 'T', " + c.joinFlag + L", 'strategy" + k + L"', " +
                     c.preJoinSource + L", " + c.attributes + L")");
        }
        const std::int32_t mapping = AddMapping(repository, 70, L"Orders");
        auto columns = ColumnsOf(repository);
        columns->InsertEmptyColumnsForObject(6, 70, mapping);
        // Added after the mapping rows were made, so the mapping has no row for 707. The merge
        // must not create one, and the expected rows end at 706.
        AddColumn(repository, 70, 707, L"late", 7);
        // Both values are set before the merge to show what it overwrites: the documentation text
        // stays, while the attributes are replaced and end as null for 701.
        ISourceMappingColTable::ColumnsToUpdate update;
        update.smc_doc_1 = L"kept";
        update.smc_attributes = L"dropped;";
        columns->UpdateColumns(mapping, 701, update);

        EXPECT_TRUE(columns->MergeFromObjectColumns(6, 70, mapping));
        // Of the object's attributes only MANUAL_JOIN; arrives: 'x;MANUAL_JOIN;' becomes
        // "MANUAL_JOIN;" and 'other;' becomes null.
        EXPECT_EQ(Rows(repository,
                       L"SELECT smc_parent_col_key, smc_src_column, smc_join_flag, smc_src_strategy, "
                       L"smc_attributes, smc_doc_1 FROM $vq_source_mapping_col WHERE "
                       L"smc_source_mapping_key = " +
                           std::to_wstring(mapping) + L" ORDER BY smc_parent_col_key"),
                  (std::vector<std::wstring>{
                      L"701|col701|Y|strategy701|<null>|kept",
                      L"702|col702|Y|<null>|MANUAL_JOIN;|" + form.EmptyTextShown(),
                      L"703|col703|N|<null>|<null>|" + form.EmptyTextShown(),
                      L"704|col704|Y|<null>|<null>|" + form.EmptyTextShown(),
                      L"705|col705|Y|strategy705|<null>|" + form.EmptyTextShown(),
                      L"706|col706|Y|strategy706|<null>|" + form.EmptyTextShown(),
                  }));
        // The object has columns, but mapping 9999 has no rows to refresh, so the result is false.
        EXPECT_FALSE(columns->MergeFromObjectColumns(6, 70, 9999));
    }
}

// Rows of a mapping follow their columns by name into another object, from
// the live tables or from one version of the old mapping and its columns.
TEST(SourceMappingColTableStand, CopiesByColumnName)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 8, 80, L"load_customer");
        AddObject(repository, 7, 90, L"stage_customer");
        AddObject(repository, 6, 70, L"Customer");
        AddColumn(repository, 80, 801, L"id", 1, L"vq_load_col", L"lc");
        // Each object has one column the other lacks, so both kinds of mismatch are covered: a
        // source row with no target and a target with no source row.
        AddColumn(repository, 80, 802, L"only_in_load", 2, L"vq_load_col", L"lc");
        AddColumn(repository, 90, 901, L"id", 1, L"vq_stage_col", L"sc");
        AddColumn(repository, 90, 902, L"only_in_stage", 2, L"vq_stage_col", L"sc");
        AddColumn(repository, 70, 701, L"id", 1);
        AddColumn(repository, 70, 702, L"name", 2);
        const std::int32_t loadMapping = AddMapping(repository, 80, L"FromFile");
        const std::int32_t stageMapping = AddMapping(repository, 90, L"FromLoad");
        auto columns = ColumnsOf(repository);
        SourceMappingColumnValues values;
        values.srcTable = L"file";
        values.srcColumn = L"a";
        columns->InsertColumn(loadMapping, 801, values);
        // The same values object is reused, so both rows have the table "file" and differ only in
        // the source column, which tells them apart after the copy.
        values.srcColumn = L"b";
        columns->InsertColumn(loadMapping, 802, values);

        // The arguments run from the old object type to the new type and object, then the new
        // mapping before the old. 801 and 901 share the name "id", so the row moves to 901;
        // "only_in_load" is dropped and "only_in_stage" gets no row.
        columns->CopyColumnsByName(8, 7, 90, stageMapping, loadMapping);
        EXPECT_EQ(MappingRows(repository, stageMapping), std::vector<std::wstring>{L"901|file|a"});

        // Version 3 of mapping 5 over version 3 of a dimension's columns;
        // version 4 has other names.
        for (const auto& [version, key, name, source] : std::vector<std::tuple<int, int, std::wstring, std::wstring>>{
                 {3, 601, L"id", L"v3 id"}, {3, 602, L"gone", L"v3 gone"}, {4, 601, L"name", L"v4 name"}}) {
            const std::wstring v = std::to_wstring(version), k = std::to_wstring(key);
            Exec(repository,
                 L"INSERT INTO $vq_dim_col_v (dc_version_no, dc_obj_key, dc_col_key, dc_col_name) VALUES (" + v +
                     L", 60, " + k + L", '" + name + L"')");
            // Each mapping row carries the same version and column key as the column row above,
            // since the copy finds a row's column name through that pair.
            Exec(repository,
                 L"INSERT INTO $vq_source_mapping_col_v (smc_version_no, smc_source_mapping_key, "
                 L"smc_parent_col_key, smc_src_table, smc_src_column) VALUES (" +
                     v + L", 5, " + k + L", 'old', '" + source + L"')");
        }
        const std::int32_t restored = AddMapping(repository, 70, L"Restored");
        // Version 3 of mapping 5 goes to the new mapping: 601 is called "id" there and lands on
        // 701, and "gone" has no counterpart. If version 4 leaked in, its 601, called "name",
        // would add a row for 702.
        columns->CopyColumnsByNameFromVersion(6, 6, 70, restored, 5, 3);
        EXPECT_EQ(MappingRows(repository, restored), std::vector<std::wstring>{L"701|old|v3 id"});
    }
}

// Attribute rows are written once, then copied from the live table and from a version. Source and
// target are plain mapping keys here; the test adds no mapping headers for them.
TEST(SourceMappingAttTableStand, AttributeRowsAreInsertedCopiedAndRead)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 4, 40, L"Update Template");
        auto attributes =
            std::dynamic_pointer_cast<SourceMappingAttTable>(repository.Factory().CreateSourceMappingAttTable({}));
        const SourceMappingAttributeTexts texts{L"O'Brien", L"", L"w1", L"w2", L"bp", {L"a1", L"", L"", L"", L"a5"},
                                                L"proc"};
        // The two template keys are SQL expressions, not values. The subquery finds object 40 by
        // name without regard to case, and the text NULL leaves the custom template unset.
        attributes->InsertAttributes(9, texts,
                                     L"(SELECT oo_obj_key FROM " + repository.prefix +
                                         L"vq_obj_object WHERE UPPER(oo_name) = UPPER('update template'))",
                                     L"NULL");
        // The custom template key is tested for null because it is null in the rows read here; the
        // update template key is set in each of them, so its value is read directly.
        const auto read = [](const SourceMappingAttTableRow& r) {
            return ToWString(r.sma_gen_spec_extend_1) + L"/" + ToWString(r.sma_autoadd_5) + L"/" +
                   std::to_wstring(r.sma_update_template_key.Value()) + L"/" +
                   (r.sma_custom_template_key.IsNull() ? L"null" : L"set");
        };
        EXPECT_EQ(Collect(attributes->GetBySourceMapping(9), read), std::vector<std::wstring>{L"O'Brien/a5/40/null"});

        // The target mapping comes first and the source second: 10 receives the row of 9.
        attributes->CopyAttributes(10, 9);
        EXPECT_EQ(Collect(attributes->GetBySourceMapping(10), read), std::vector<std::wstring>{L"O'Brien/a5/40/null"});
        // A mapping without a row copies nothing.
        attributes->CopyAttributes(11, 12);
        EXPECT_TRUE(attributes->GetBySourceMapping(11)->WasEmpty());

        for (int version : {2, 3})
            Exec(repository,
                 L"INSERT INTO $vq_source_mapping_att_v (sma_version_no, sma_source_mapping_key, "
                 L"sma_gen_spec_extend_1, sma_update_template_key) VALUES (" +
                     std::to_wstring(version) + L", 9, 'v" + std::to_wstring(version) + L"', 1)");
        // Versions 2 and 3 of mapping 9 both exist, and only the asked one may be copied. Columns
        // the version row never filled read as empty text, hence "v3//1/null".
        attributes->CopyAttributesFromVersion(13, 9, 3);
        EXPECT_EQ(Collect(attributes->GetBySourceMapping(13), read), std::vector<std::wstring>{L"v3//1/null"});
    }
}

// Three mappings belong to object 70 and one to 71, so each search and the final delete can be
// checked for staying within its object.
TEST(SourceMappingParentAndEntityJoinsStand, MappingsAreFoundWithTheirParentAndDeletedWithTheirRows)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 6, 70, L"Customer");
        AddObject(repository, 6, 71, L"Product");
        const std::int32_t a = AddMapping(repository, 70, L"O'Brien");
        const std::int32_t b = AddMapping(repository, 70, L"Second");
        const std::int32_t c = AddMapping(repository, 70, L"Third");
        const std::int32_t other = AddMapping(repository, 71, L"Other");
        auto parents = repository.Layer().GetSourceMappingParentJoin({});

        // Every mapping of object 70 gets a row for column 701, but only mapping b gets the source
        // ORDERS and ID; a and c get empty texts. Object 72 has no mappings, so the next call
        // returns false.
        EXPECT_TRUE(parents->AddColumnToSourceMappings(b, 70, 701, L"ORDERS", L"ID"));
        EXPECT_FALSE(parents->AddColumnToSourceMappings(b, 72, 701, L"ORDERS", L"ID"));
        EXPECT_EQ(Rows(repository,
                       L"SELECT smc_source_mapping_key, smc_src_table, smc_src_column FROM "
                       L"$vq_source_mapping_col ORDER BY smc_source_mapping_key"),
                  (std::vector<std::wstring>{
                      std::to_wstring(a) + L"|" + form.EmptyTextShown() + L"|" + form.EmptyTextShown(),
                      std::to_wstring(b) + L"|ORDERS|ID",
                      std::to_wstring(c) + L"|" + form.EmptyTextShown() + L"|" + form.EmptyTextShown()}));
        // Two matching rows of one mapping list it once.
        auto columns = ColumnsOf(repository);
        SourceMappingColumnValues values;
        values.srcTable = L"ORDERS";
        values.srcColumn = L"ID";
        // Mapping b now has two rows, 701 and 702, with the same source. A search that simply
        // joined the rows would return b twice.
        columns->InsertColumn(b, 702, values);
        columns->InsertColumn(other, 711, values);

        const auto read = [](const SourceMappingParentJoinRow& r) {
            return std::to_wstring(r.smt_source_mapping_key.Value()) + L"/" + ToWString(r.oo_name) + L"/" +
                   std::to_wstring(r.oo_type_key.Value());
        };
        const std::wstring bRow = std::to_wstring(b) + L"/Customer/6";
        const std::wstring otherRow = std::to_wstring(other) + L"/Product/6";
        // The search ignores case, "orders" finding "ORDERS", and reaches across objects, so it
        // yields b and the mapping of Product. The results are sorted before comparing because
        // their order is not checked.
        auto bySource = Collect(parents->GetBySourceColumn(L"orders", L"id"), read);
        std::sort(bySource.begin(), bySource.end());
        std::vector<std::wstring> expected = {bRow, otherRow};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(bySource, expected);
        EXPECT_EQ(Collect(parents->GetByTableName(L"O'Brien"), read),
                  std::vector<std::wstring>{std::to_wstring(a) + L"/Customer/6"});
        EXPECT_EQ(Collect(parents->GetBySourceMappingKey(other), read), std::vector<std::wstring>{otherRow});
        EXPECT_EQ(Collect(parents->GetByParentObjectKey(70), read).size(), 3u);
        EXPECT_TRUE(parents->GetByShortName(L"none")->WasEmpty());

        // Every row of the object's mappings goes; the other object's stay.
        auto attributes =
            std::dynamic_pointer_cast<SourceMappingAttTable>(repository.Factory().CreateSourceMappingAttTable({}));
        for (std::int32_t mapping : {a, other})
            attributes->InsertAttributes(mapping, {}, L"NULL", L"NULL");
        // Only mapping a gets a row in this table, so its count must fall to 0 while the other
        // three tables keep one row each.
        Exec(repository,
             L"INSERT INTO $vq_source_mapping_xat (smx_source_mapping_key) VALUES (" + std::to_wstring(a) + L")");
        auto entities = repository.Layer().GetSourceMappingEntityJoin({});
        // Object 72 has no mappings, and the call must remove nothing. The counts below come out
        // as 1 only if this and the next call both left the rows of object 71 alone.
        entities->DeleteSourceMappingsOfObject(72);
        entities->DeleteSourceMappingsOfObject(70);
        for (const wchar_t* count :
             {L"SELECT COUNT(*) FROM $vq_source_mapping_tab", L"SELECT COUNT(*) FROM $vq_source_mapping_col",
              L"SELECT COUNT(*) FROM $vq_source_mapping_att"})
            EXPECT_EQ(Rows(repository, count), std::vector<std::wstring>{L"1"}) << count;
        EXPECT_EQ(Rows(repository, L"SELECT COUNT(*) FROM $vq_source_mapping_xat"), std::vector<std::wstring>{L"0"});
        EXPECT_EQ(Collect(parents->GetByParentObjectKey(71), read), std::vector<std::wstring>{otherRow});
    }
}

// The first part reads the routines tied to a mapping, the second finds and deletes scheduler
// tasks. Order matters in the second: dependencies are checked before the tasks go, and the rows
// found are the very input for deleting.
TEST(SourceMappingProceduresAndTasksJoinsStand, RoutinesAndSchedulerTasksOfAnObject)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 6, 70, L"Customer");
        AddObject(repository, 1, 50, L"update_customer");
        const std::int32_t mapping = AddMapping(repository, 70, L"Orders");
        const std::int32_t other = AddMapping(repository, 71, L"Other");
        // Build key 0 stands for no routine and 50 for the update procedure, which gives one side
        // of the join a match and the other none.
        repository.Layer().GetSourceMappingTabTable({})->UpdateRoutineKeys(mapping, 0, 50);

        auto procedures = repository.Factory().CreateSourceMappingProceduresJoin({});
        // The mapping is listed although no object has key 0; the build name is then null, while
        // the update side shows name and type.
        EXPECT_EQ(Collect(procedures->GetProceduresOfSourceMappings(70),
                          [](const SourceMappingProceduresJoinRow& r) {
                              return std::to_wstring(r.smt_build_key.Value()) + L"/" +
                                     (r.obj_build_oo_name.IsNull() ? L"null" : L"set") + L"/" +
                                     ToWString(r.obj_update_oo_name) + L"/" +
                                     std::to_wstring(r.obj_update_oo_type_key.Value());
                          }),
                  std::vector<std::wstring>{L"0/null/update_customer/1"});

        Exec(repository, L"INSERT INTO $vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (1, 'Nightly')");
        Exec(repository, L"INSERT INTO $vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (2, 'Weekly')");
        const std::wstring m = std::to_wstring(mapping), o = std::to_wstring(other);
        // Tasks 1 to 6: the object with its type, with another type, its
        // mapping as a mapping, its mapping's key as an object of type 6, the
        // other object's mapping, and the object in the other job.
        for (const std::wstring& values :
             std::vector<std::wstring>{L"1, 1, 70, 6", L"2, 1, 70, 7", L"3, 1, " + m + L", 69", L"4, 1, " + m + L", 6",
                                       L"5, 1, " + o + L", 69", L"6, 2, 70, 6"})
            Exec(repository,
                 L"INSERT INTO $vq_wrk_task_ctrl (wtc_task_key, wtc_job_key, wtc_obj_key, wtc_obj_type) VALUES (" +
                     values + L")");
        auto tasks = repository.Factory().CreateTasksForObjectAndSourceMappingsJoin({});
        // The whole rows are kept, not just their keys, because DeleteTasks takes them further
        // down.
        auto found = Collect(tasks->GetTasks(70, 6), [](const TasksForObjectAndSourceMappingsJoinRow& r) { return r; });
        std::vector<std::wstring> keys;
        for (const auto& row : found)
            keys.push_back(std::to_wstring(row.wtc_task_key.Value()) + L"/" + ToWString(row.wjc_name));
        std::sort(keys.begin(), keys.end());
        // Task 2 fails on the object type. Task 4 has the mapping's key but type 6, where a
        // mapping needs 69, and task 5 belongs to a mapping of object 71. Tasks are found across
        // jobs, so task 6 of Weekly is included.
        EXPECT_EQ(keys, (std::vector<std::wstring>{L"1/Nightly", L"3/Nightly", L"6/Weekly"}));
        EXPECT_TRUE(tasks->GetTasks(72, 6)->WasEmpty());

        // The values are job, parent task and child task. Task 3 is the child in the first row and
        // the parent in the second, is absent from the third, and appears under another job in the
        // fourth.
        for (const wchar_t* values : {L"1, 1, 3", L"1, 3, 2", L"1, 2, 4", L"2, 1, 3"})
            Exec(repository,
                 std::wstring(L"INSERT INTO $vq_wrk_dependency (wdp_job_key, wdp_parent_task_key, wdp_child_task_key) "
                              L"VALUES (") +
                     values + L")");
        // Removes the links of task 3 in job 1 in both directions. The same task key in job 2 is
        // another task and keeps its link.
        tasks->DeleteTaskDependencies(1, 3);
        EXPECT_EQ(Rows(repository,
                       L"SELECT wdp_job_key, wdp_parent_task_key, wdp_child_task_key FROM "
                       L"$vq_wrk_dependency ORDER BY wdp_job_key"),
                  (std::vector<std::wstring>{L"1|2|4", L"2|1|3"}));

        // Tasks 1, 3 and 6 go, although they lie in two jobs. The empty list after it must delete
        // nothing, leaving 2, 4 and 5.
        tasks->DeleteTasks(found);
        tasks->DeleteTasks({});
        EXPECT_EQ(Rows(repository, L"SELECT wtc_task_key FROM $vq_wrk_task_ctrl ORDER BY wtc_task_key"),
                  (std::vector<std::wstring>{L"2", L"4", L"5"}));
    }
}

// One mapping has every joined part filled and the other has none, so the list shows both what the
// joins bring and that a mapping without them is not lost. The second half reads mapping rows
// beside their parent columns.
TEST(SourceMappingListAndParentColumnJoinsStand, MappingsAreListedAndReadBesideTheirParentColumns)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 6, 70, L"Customer");
        AddObject(repository, 7, 90, L"stage_customer");
        AddObject(repository, 1, 50, L"update_customer");
        AddObject(repository, 3, 51, L"build_script");
        Exec(repository, L"UPDATE $vq_obj_object SET oo_target_key = 8 WHERE oo_obj_key = 70");
        Exec(repository, L"INSERT INTO $vq_dbc_target (dt_target_key, dt_name) VALUES (8, 'Warehouse')");
        // Changed in the instant it was made: a procedure counts as modified,
        // a script does not.
        Exec(repository,
             L"INSERT INTO $vq_pro_header (ph_obj_key, ph_name, ph_created, ph_updated) VALUES (50, "
             L"'update_customer', '2024-01-01 10:00:00', '2024-01-01 10:00:00')");
        Exec(repository,
             L"INSERT INTO $vq_scr_header (sh_obj_key, sh_name, sh_created, sh_updated) VALUES (51, "
             L"'build_script', '2024-01-01 10:00:00', '2024-01-01 10:00:00')");
        Exec(repository, L"INSERT INTO $vq_tem_header (th_obj_key, th_name) VALUES (40, 'custom_template')");
        const std::int32_t mapping = AddMapping(repository, 70, L"ORDERS");
        const std::int32_t stageMapping = AddMapping(repository, 90, L"Staged");
        // The build key comes first: 51 is the script and 50 the procedure, which is why the
        // listed row shows one in the script columns and the other in the procedure columns.
        repository.Layer().GetSourceMappingTabTable({})->UpdateRoutineKeys(mapping, 51, 50);
        Exec(repository,
             L"INSERT INTO $vq_source_mapping_att (sma_source_mapping_key, sma_custom_template_key) VALUES (" +
                 std::to_wstring(mapping) + L", 40)");
        // Customer is in projects 3 and 4, both of group 5.
        Exec(repository, L"INSERT INTO $vq_obj_pro_map (opm_obj_key, opm_project_key) VALUES (70, 3)");
        // Two projects in the same group give the object two paths to group 5; the list must still
        // show its mapping once.
        Exec(repository, L"INSERT INTO $vq_obj_pro_map (opm_obj_key, opm_project_key) VALUES (70, 4)");
        Exec(repository, L"INSERT INTO $vq_pro_gro_map (pgm_project_key, pgm_group_key) VALUES (3, 5)");
        Exec(repository, L"INSERT INTO $vq_pro_gro_map (pgm_project_key, pgm_group_key) VALUES (4, 5)");

        auto list = repository.Factory().CreateSourceMappingListJoin({});
        const auto read = [](const SourceMappingListJoinRow& r) {
            return ToWString(r.oo_name) + L"/" + ToWString(r.smt_table_name) + L"/" + ToWString(r.dt_name) + L"/" +
                   ToWString(r.up_ph_name) + L"/" + ToWString(r.up_modified) + L"/" + ToWString(r.bs_sh_name) + L"/" +
                   ToWString(r.bs_modified) + L"/" + ToWString(r.bpt_th_name) + L"/" + ToWString(r.bst_th_name);
        };
        // The custom template appears twice because its key 40 is joined in both template columns
        // of the row.
        const std::wstring customer =
            L"Customer/ORDERS/Warehouse/update_customer/Y/build_script/N/custom_template/"
            L"custom_template";
        // Nothing is joined to this mapping, so the names read as empty texts, yet both modified
        // flags still read N and not empty.
        const std::wstring staged = L"stage_customer/Staged///N//N//";
        // The filters are object type, group and project, in that order, and 0 switches one off.
        // The result is not sorted here, so the order of the list is checked too.
        EXPECT_EQ(Collect(list->ListSourceMappings(0, 0, 0), read), (std::vector<std::wstring>{customer, staged}));
        EXPECT_EQ(Collect(list->ListSourceMappings(0, 5, 0), read), std::vector<std::wstring>{customer});
        EXPECT_EQ(Collect(list->ListSourceMappings(0, 0, 3), read), std::vector<std::wstring>{customer});
        EXPECT_EQ(Collect(list->ListSourceMappings(7, 0, 0), read), std::vector<std::wstring>{staged});
        // Filters apply together: type 6 alone would find Customer, but it is in no project of
        // group 6.
        EXPECT_TRUE(list->ListSourceMappings(6, 6, 0)->WasEmpty());

        // The mapping's rows in the parent's column order, the source table's
        // object type where it names an object.
        AddColumn(repository, 70, 701, L"b_second", 2);
        // The order numbers run against the keys: 702 has order 1 and 701 order 2. Reading by key
        // would put b_second first and fail the check.
        AddColumn(repository, 70, 702, L"a_first", 1);
        // Has no row in the mapping, so it must not appear in the result.
        AddColumn(repository, 70, 703, L"unmapped", 3);
        auto columns = ColumnsOf(repository);
        SourceMappingColumnValues values;
        values.srcTable = L"stage_customer";
        columns->InsertColumn(mapping, 701, values);
        values.srcTable = L"nowhere";
        // No object is called "nowhere", so this row must still come back, with a null object
        // type, whereas "stage_customer" yields type 7.
        columns->InsertColumn(mapping, 702, values);
        auto withParents = repository.Factory().CreateSourceMappingWithParentColJoin({});
        const auto readColumn = [](const SourceMappingWithParentColJoinRow& r) {
            return ToWString(r.col_name) + L"/" + ToWString(r.smc_src_table) + L"/" +
                   (r.oo_type_key.IsNull() ? L"null" : std::to_wstring(r.oo_type_key.Value()));
        };
        const std::vector<std::wstring> ordered = {L"a_first/nowhere/null", L"b_second/stage_customer/7"};
        EXPECT_EQ(Collect(withParents->GetColumnsWithParentColumns(L"vq_dim_col", L"dc", mapping), readColumn),
                  ordered);
        // Finds the same rows by object type and mapping name, with neither table nor prefix
        // given; "orders" matches the mapping ORDERS without regard to case.
        EXPECT_EQ(Collect(withParents->GetColumnsWithParentColumnsByName(0, 6, L"orders"), readColumn), ordered);
        EXPECT_TRUE(withParents->GetColumnsWithParentColumns(L"vq_dim_col", L"dc", stageMapping)->WasEmpty());
    }
}

}  // namespace
}  // namespace Orvalin::Dao::SourceMappingColumnsStand
