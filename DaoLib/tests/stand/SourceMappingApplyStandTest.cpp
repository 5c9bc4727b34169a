// Imported source mappings, the versioned copies of source mappings, and a
// mapping applied to its parent object and cleared again, on the stand in
// each RDBMS form.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/SourceMapping/InsertImportedSourceMappingsJoin.h"
#include "DaoLib/SourceMapping/SourceMappingAttTable.h"
#include "DaoLib/SourceMapping/SourceMappingAttVTable.h"
#include "DaoLib/SourceMapping/SourceMappingColTable.h"
#include "DaoLib/SourceMapping/SourceMappingColVTable.h"
#include "DaoLib/SourceMapping/SourceMappingParentColTable.h"
#include "DaoLib/SourceMapping/SourceMappingParentTabTable.h"
#include "DaoLib/SourceMapping/SourceMappingSourceCol.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/SourceMapping/SourceMappingTabVTable.h"
#include "DaoLib/SourceMapping/SourceMappingXatTable.h"
#include "DaoLib/SourceMapping/SourceMappingXatVTable.h"
#include "DaoLib/tests/stand/SourceMappingStandRows.h"
#include "DaoLib/tests/stand/StandForms.h"

// A namespace of the file's own: the stand tests compile in unity batches.
namespace Orvalin::Dao::SourceMappingApplyStand {
namespace {

using Orvalin::Testing::ErrorOf;
using Rdbms::ToWString;
using Testing::AddMapping;
using Testing::AddObject;
using Testing::Collect;
using Testing::Exec;
using Testing::Prefixed;
using Testing::Rows;
using Testing::StandForm;
using Testing::StandRepository;

// Each test builds a repository per form from this one list of tables, seeds it with AddObject,
// AddMapping and plain SQL, calls the class under test and compares what the tables then hold. In
// the SQL a "$" stands before each table name where the repository's prefix goes. Rows returns
// each row as one text, its columns joined by "|" and NULL shown as <null>. Names become keys on
// import, live rows are copied to a version and back, and a mapping is written onto its parent
// object and taken off again. Steps within a test depend on the state the earlier ones left.
const std::initializer_list<const wchar_t*> kTables = {L"vq_source_mapping_tab",
                                                       L"vq_source_mapping_tab_v",
                                                       L"vq_source_mapping_col",
                                                       L"vq_source_mapping_col_v",
                                                       L"vq_source_mapping_att",
                                                       L"vq_source_mapping_att_v",
                                                       L"vq_source_mapping_xat",
                                                       L"vq_source_mapping_xat_v",
                                                       L"vq_obj_object",
                                                       L"vq_dim_tab",
                                                       L"vq_dim_col",
                                                       L"vq_table_attributes"};

// The import is given names where the tables hold keys, so the objects and the column to be found
// are created first. The header goes in before the column, because the parent column is looked up
// through it.
TEST(InsertImportedSourceMappingsJoinStand, ImportedMappingsFindTheirObjectsByName)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 6, 70, L"Customer");
        AddObject(repository, 1, 50, L"Build Proc");
        AddObject(repository, 4, 40, L"Update Template");
        // Objects 41 and 42 have different types, and their names differ only in letter case. Both
        // match "twice" in the template lookup further down, which makes that name ambiguous.
        AddObject(repository, 4, 41, L"Twice");
        AddObject(repository, 1, 42, L"TWICE");
        Exec(repository, L"INSERT INTO $vq_dim_col (dc_obj_key, dc_col_key, dc_col_name) VALUES (70, 701, 'CustId')");
        auto imports = repository.Factory().CreateInsertImportedSourceMappingsJoin({});

        // "BUILD PROC" must find object 50 although it is stored as "Build Proc". Nothing is set
        // for the update procedure, and its key is expected to be NULL.
        ImportedSourceMappingTabRow header;
        header.tableName = L"O'Brien";
        header.buildProcedureName = L"BUILD PROC";
        header.genSpec = L"spec";
        const std::int32_t mapping = imports->InsertSourceMapping(70, header);
        // The key is assigned by the database and all the rows below are written under it, so the
        // test stops here if there is none.
        ASSERT_GT(mapping, 0);
        const std::wstring m = std::to_wstring(mapping);
        EXPECT_EQ(Rows(repository,
                       L"SELECT smt_table_name, smt_build_key, smt_update_key, smt_gen_spec FROM "
                       L"$vq_source_mapping_tab WHERE smt_source_mapping_key = " +
                           m),
                  std::vector<std::wstring>{L"O'Brien|50|<null>|spec"});

        ImportedSourceMappingAttRow attributes;
        // The template name resolves to object 40 regardless of case. The custom template is left
        // unset at first and gives a NULL key, not an error.
        attributes.texts.buildParameter = L"it's";
        attributes.updateTemplateName = L"update template";
        imports->InsertAttributes(mapping, attributes);
        EXPECT_EQ(Rows(repository,
                       L"SELECT sma_build_parameter, sma_update_template_key, sma_custom_template_key "
                       L"FROM $vq_source_mapping_att WHERE sma_source_mapping_key = " +
                           m),
                  std::vector<std::wstring>{L"it's|40|<null>"});
        // A name two objects bear is no key: the database refuses the row.
        attributes.customTemplateName = L"twice";
        // No attribute row exists yet for mapping + 1, so the failure cannot come from a clash
        // with the row written above. Only the fact of an error is checked, not its text.
        EXPECT_NE(ErrorOf([&] { imports->InsertAttributes(mapping + 1, attributes); }), "no error");
        // The count is still 1: the refused insert left no partial row behind.
        EXPECT_EQ(Rows(repository, L"SELECT COUNT(*) FROM $vq_source_mapping_att"), std::vector<std::wstring>{L"1"});

        // Of the six texts the first lands in smx_custom_gen_spec and the fourth in
        // smx_custom_where. The empty ones are written as '' and read back as the form shows an
        // empty text.
        imports->InsertExtendedAttributes(mapping, {{L"custom", L"", L"", L"where'", L"", L""}});
        EXPECT_EQ(Rows(repository,
                       L"SELECT smx_custom_gen_spec, smx_custom_where, smx_custom_where_extend_2 FROM "
                       L"$vq_source_mapping_xat WHERE smx_source_mapping_key = " +
                           m),
                  std::vector<std::wstring>{L"custom|where'|" + form.EmptyTextShown()});

        ImportedSourceMappingColRow column;
        column.parentColumnName = L"custid";
        column.values.srcTable = L"orders";
        // The 6 is the type of the parent object. The header leads from the mapping to object 70,
        // and among that object's columns "custid" matches "CustId", which gives key 701.
        imports->InsertColumn(mapping, 6, column);
        // Without a header the parent column cannot be found.
        imports->InsertColumn(9999, 6, column);
        // The column without a header is still inserted, with a NULL parent key and its own source
        // table, so an import does not fail on it.
        EXPECT_EQ(Rows(repository,
                       L"SELECT smc_source_mapping_key, smc_parent_col_key, smc_src_table FROM "
                       L"$vq_source_mapping_col ORDER BY smc_source_mapping_key"),
                  (std::vector<std::wstring>{m + L"|701|orders", L"9999|<null>|orders"}));
    }
}

// An object's mappings are written under a version with their columns and
// attribute rows, read back by version, and a header and its extended
// attributes restored from them.
TEST(SourceMappingVersionTablesStand, MappingsAreCopiedUnderAVersionAndRestored)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 6, 70, L"Customer");
        AddObject(repository, 6, 71, L"Product");
        const std::int32_t mapping = AddMapping(repository, 70, L"Orders");
        // This second object has a full set of rows too, so a copy that ignored the object key
        // would bring its rows into the versions.
        const std::int32_t other = AddMapping(repository, 71, L"Other");
        const std::wstring m = std::to_wstring(mapping);
        // The texts contain the mapping's key, for example "src" followed by the key, so that a
        // row copied from the wrong mapping can be recognised in the comparisons below.
        for (std::int32_t key : {mapping, other}) {
            const std::wstring k = std::to_wstring(key);
            Exec(repository,
                 L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, "
                 L"smc_src_table) VALUES (" +
                     k + L", 701, 'src" + k + L"')");
            Exec(repository,
                 L"INSERT INTO $vq_source_mapping_att (sma_source_mapping_key, sma_build_parameter) "
                 L"VALUES (" +
                     k + L", 'bp" + k + L"')");
            Exec(repository, L"INSERT INTO $vq_source_mapping_xat (smx_source_mapping_key, smx_custom_where) VALUES (" +
                                 k + L", 'cw" + k + L"')");
        }
        auto& factory = repository.Factory();
        auto headers = factory.CreateSourceMappingTabVTable({});
        auto columns = factory.CreateSourceMappingColVTable({});
        auto attributes = factory.CreateSourceMappingAttVTable({});
        auto extended = factory.CreateSourceMappingXatVTable({});
        // Each class copies only its own table, so a complete version takes all four calls with
        // the same version and object. Two versions are written to show that the reads keep them
        // apart.
        for (int version : {3, 4}) {
            headers->CopyToVersion(version, 70);
            columns->CopyToVersion(version, 70);
            attributes->CopyToVersion(version, 70);
            extended->CopyToVersion(version, 70);
        }
        // Object 72 has no mapping. The copy writes nothing and raises no error; GetVersion(5) is
        // checked for that below.
        headers->CopyToVersion(5, 72);

        EXPECT_EQ(Collect(headers->GetVersion(3),
                          [](const SourceMappingTabVTableRow& r) {
                              return std::to_wstring(r.smt_version_no.Value()) + L"/" +
                                     std::to_wstring(r.smt_source_mapping_key.Value()) + L"/" +
                                     ToWString(r.smt_table_name);
                          }),
                  std::vector<std::wstring>{L"3/" + m + L"/Orders"});
        // ListForObject runs across the versions: one mapping copied under 3 and 4 gives two rows.
        EXPECT_EQ(Collect(headers->ListForObject(70), [](const auto& r) { return r.smt_version_no.Value(); }).size(),
                  2u);
        EXPECT_EQ(Collect(headers->GetVersionForObject(4, 70), [](const auto& r) { return r.smt_version_no.Value(); }),
                  std::vector<std::int32_t>{4});
        // Version 4 exists, but object 71 was never copied to it, so both the version and the
        // object must limit the read.
        EXPECT_TRUE(headers->GetVersionForObject(4, 71)->WasEmpty());
        EXPECT_TRUE(headers->GetVersion(5)->WasEmpty());
        EXPECT_EQ(Collect(columns->GetVersion(3), [](const auto& r) { return ToWString(r.smc_src_table); }),
                  std::vector<std::wstring>{L"src" + m});
        EXPECT_EQ(Collect(attributes->GetVersion(4), [](const auto& r) { return ToWString(r.sma_build_parameter); }),
                  std::vector<std::wstring>{L"bp" + m});
        EXPECT_EQ(Collect(extended->GetVersion(3), [](const auto& r) { return ToWString(r.smx_custom_where); }),
                  std::vector<std::wstring>{L"cw" + m});

        // The mapping gone, its header and extended attributes come back from version 3.
        repository.Layer().GetSourceMappingTabTable({})->Delete(mapping);
        // The old mapping key still selects the source row, because the versioned row keeps it
        // after the live header is deleted. The restored header is a new row with its own key,
        // which the call returns.
        const std::int32_t restored =
            repository.Layer().GetSourceMappingTabTable({})->CopyFromVersion(70, L"Restored", L"rs", mapping, 3);
        ASSERT_GT(restored, 0);
        auto extendedRows = factory.CreateSourceMappingXatTable({});
        // The extended attributes are not restored with the header. They are copied separately
        // from the old key to the new one.
        extendedRows->CopyFromVersion(restored, mapping, 3);
        EXPECT_EQ(Collect(extendedRows->Get(restored), [](const auto& r) { return ToWString(r.smx_custom_where); }),
                  std::vector<std::wstring>{L"cw" + m});
        // Version 6 was never written and mapping 9999 has no extended attributes, so neither of
        // these two copies may add a row.
        extendedRows->CopyFromVersion(restored, mapping, 6);
        extendedRows->Copy(restored + 1, 9999);
        // The two rows are those of the other mapping and of the restored one. The original's row
        // is not among them, so deleting the mapping removed its extended attributes along with
        // the header.
        EXPECT_EQ(Rows(repository, L"SELECT COUNT(*) FROM $vq_source_mapping_xat"), std::vector<std::wstring>{L"2"});
    }
}

// A dimension whose columns a mapping feeds: 701 and 702 joined, 703 not fed.
struct MappedDimension {
    // The key AddMapping returned for the mapping named "Orders".
    std::int32_t mapping;
    // The same key as text, for building SQL.
    std::wstring m;
};

// Column 701 starts with the attribute "A;" and its mapping row carries the MANUAL_JOIN flag; 702
// has no attributes and its mapping row has an empty pre-join source. Their own strategies and
// those of the mapping differ in text, so the result shows which side won. Column 703 has no
// mapping row and no join flag.
MappedDimension AddMappedDimension(StandRepository& repository)
{
    AddObject(repository, 6, 70, L"Customer");
    Exec(repository,
         L"INSERT INTO $vq_dim_col (dc_obj_key, dc_col_key, dc_col_name, dc_src_table, dc_src_strategy, "
         L"dc_join_flag, dc_attributes) VALUES (70, 701, 'a', 'own', 'own701', 'N', 'A;')");
    Exec(repository,
         L"INSERT INTO $vq_dim_col (dc_obj_key, dc_col_key, dc_col_name, dc_src_table, dc_src_strategy, "
         L"dc_join_flag) VALUES (70, 702, 'b', 'own', 'own702', 'N')");
    Exec(repository,
         L"INSERT INTO $vq_dim_col (dc_obj_key, dc_col_key, dc_col_name, dc_src_table, dc_src_strategy) "
         L"VALUES (70, 703, 'c', 'untouched', 'own703')");
    const std::int32_t mapping = AddMapping(repository, 70, L"Orders");
    const std::wstring m = std::to_wstring(mapping);
    Exec(repository,
         L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, smc_src_table, "
         L"smc_src_column, smc_join_flag, smc_src_strategy, smc_attributes) VALUES (" +
             m + L", 701, 'orders', 'id', 'Y', 'map701', 'MANUAL_JOIN;')");
    Exec(repository,
         L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, smc_src_table, "
         L"smc_src_column, smc_join_flag, smc_src_strategy, smc_pre_join_source) VALUES (" +
             m + L", 702, 'orders', 'name', 'Y', 'map702', '')");
    return {mapping, m};
}

// The two calls are checked through the complete column rows, because which strategy survives
// depends on the join flag, the MANUAL_JOIN attribute and the pre-join source together. Each step
// starts from what the previous one left in the columns.
TEST(SourceMappingParentColTableStand, AMappingIsAppliedToTheColumnsAndClearedAgain)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        const MappedDimension dimension = AddMappedDimension(repository);
        auto columns = repository.Factory().CreateSourceMappingParentColTable({});
        // The rows are read anew on each call and sorted by key, so index 0 is column 701, 1 is
        // 702 and 2 is 703.
        const auto state = [&] {
            return Rows(repository,
                        L"SELECT dc_col_key, dc_src_table, dc_src_column, dc_join_flag, dc_src_strategy, "
                        L"dc_attributes FROM $vq_dim_col ORDER BY dc_col_key");
        };

        EXPECT_TRUE(columns->ApplySourceMapping(6, 70, dimension.mapping));
        // The second call also succeeds but is not without effect. Source, column and join flag
        // are overwritten with the same values, while the mapping's attributes are appended again:
        // "A;" becomes "A;MANUAL_JOIN;" and then "A;MANUAL_JOIN;MANUAL_JOIN;". The untouched 703
        // shows that only columns with a mapping row change.
        EXPECT_TRUE(columns->ApplySourceMapping(6, 70, dimension.mapping));
        // The flagged join column keeps its own strategy; the other passes the mapping's.
        EXPECT_EQ(state(), (std::vector<std::wstring>{L"701|orders|id|Y|own701|A;MANUAL_JOIN;MANUAL_JOIN;",
                                                      L"702|orders|name|Y|map702|" + form.EmptyTextShown(),
                                                      L"703|untouched|<null>|<null>|own703|<null>"}));

        // Unlike the apply, the clear takes in each column of the object: 703 loses its source
        // table "untouched" although no mapping row refers to it.
        EXPECT_TRUE(columns->ClearSourceMapping(6, 70));
        // One flag comes off; the join column takes no strategy back, a
        // flagged one and one not joined keep theirs.
        EXPECT_EQ(state(), (std::vector<std::wstring>{L"701|<null>|<null>|<null>|own701|A;MANUAL_JOIN;",
                                                      L"702|<null>|<null>|<null>|<null>|" + form.EmptyTextShown(),
                                                      L"703|<null>|<null>|<null>|own703|<null>"}));

        // Another table as pre-join source keeps the object's strategy too.
        Exec(repository,
             L"UPDATE $vq_source_mapping_col SET smc_pre_join_source = 'Elsewhere', smc_src_strategy = "
             L"'other' WHERE smc_parent_col_key = 702");
        EXPECT_TRUE(columns->ApplySourceMapping(6, 70, dimension.mapping));
        // The strategy that is kept is the NULL left by the clear, so neither "map702" nor the
        // mapping's new text "other" may appear here.
        EXPECT_EQ(state()[1], L"702|orders|name|Y|<null>|" + form.EmptyTextShown());

        Exec(repository,
             L"UPDATE $vq_dim_col SET dc_join_flag = 'Y', dc_pre_join_source = 'Customer' WHERE "
             L"dc_col_key = 703");
        EXPECT_TRUE(columns->ClearSourceMapping(6, 70));
        // Column 703 kept "own703" in the first clear because it was not joined. Now it is joined,
        // and its pre-join source is the object's own name, which does not count as another table,
        // so the strategy goes to NULL.
        EXPECT_EQ(state()[2], L"703|<null>|<null>|<null>|<null>|<null>");

        const std::int32_t empty = AddMapping(repository, 70, L"Empty");
        // A mapping without column rows gives the apply nothing to do, and it reports false.
        EXPECT_FALSE(columns->ApplySourceMapping(6, 70, empty));
        // Object 71 was never created here, so there are no columns to clear and the result is
        // false as well.
        EXPECT_FALSE(columns->ClearSourceMapping(6, 71));
    }
}

// Two lookups with different rules meet here. The mapping's name is found in any letter case,
// "o'brien" for "O'BRIEN", but the source table must match an object's name exactly to get its
// type.
TEST(SourceMappingSourceColStand, SourceColumnsOfAMappingName)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 6, 70, L"Customer");
        AddObject(repository, 8, 80, L"orders");
        const std::int32_t mapping = AddMapping(repository, 70, L"O'BRIEN");
        const std::wstring m = std::to_wstring(mapping);
        Exec(repository,
             L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, "
             L"smc_src_table, smc_src_column) VALUES (" +
                 m + L", 701, 'orders', 'id')");
        // "ORDERS" does not match the object "orders", so this row is returned with a NULL type.
        // It must not be dropped, since its source column is still part of the mapping.
        Exec(repository,
             L"INSERT INTO $vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key, "
             L"smc_src_table, smc_src_column) VALUES (" +
                 m + L", 702, 'ORDERS', 'name')");
        auto sources = repository.Factory().CreateSourceMappingSourceCol({});
        auto rows = Collect(sources->ListBySourceMappingName(L"o'brien"), [](const SourceMappingSourceColRow& r) {
            return ToWString(r.smc_src_table) + L"." + ToWString(r.smc_src_column) + L"/" +
                   (r.oo_type_key.IsNull() ? L"null" : std::to_wstring(r.oo_type_key.Value())) + L"/" +
                   std::to_wstring(r.smc_parent_col_key.Value());
        });
        // Capital letters sort before small ones, so the "ORDERS" row comes first in the expected
        // list.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::wstring>{L"ORDERS.name/null/702", L"orders.id/8/701"}));
        EXPECT_TRUE(sources->ListBySourceMappingName(L"none")->WasEmpty());
    }
}

// The "L" row's twelve slots as "kind/key" texts, "-" for a free one.
std::vector<std::wstring> LinkSlots(StandRepository& repository, int objectKey)
{
    // Kind and key columns alternate in the select list: ta_ind_1, ta_val_1, ta_ind_2 and so on,
    // 24 in all. The loop that reads the result relies on this pairing.
    std::wstring columns;
    for (int n = 1; n <= 12; ++n)
        columns +=
            (n > 1 ? L", " : L"") + std::wstring(L"ta_ind_") + std::to_wstring(n) + L", ta_val_" + std::to_wstring(n);
    const auto rows = repository.check.Query(
        Prefixed(repository, L"SELECT " + columns + L" FROM $vq_table_attributes WHERE ta_obj_key = " +
                                 std::to_wstring(objectKey) + L" AND ta_type = 'L'"));
    std::vector<std::wstring> slots;
    // A missing "L" row gives an empty list, which callers can tell from a row with twelve free
    // slots.
    if (rows.empty())
        return slots;
    // Stepping by two takes one pair at a time: i = 4 reads ta_ind_3 and ta_val_3 and fills
    // slots[2].
    for (std::size_t i = 0; i < rows[0].size(); i += 2) {
        // NULL and '' both count as free, since Oracle stores the one for the other. A slot that
        // has a kind but no key is shown with "null" after the slash, so it is not mistaken for a
        // free one.
        const auto& kind = rows[0][i];
        slots.push_back(!kind || kind->empty() ? L"-" : *kind + L"/" + rows[0][i + 1].value_or(L"null"));
    }
    return slots;
}

// The mapping's values end up in several places: the dimension's header, the attribute rows "A",
// "C" and "P", and the template links in the "L" row. Each is checked after an apply and a clear,
// and then again with rows removed or slots full.
TEST(SourceMappingParentTabTableStand, AMappingIsAppliedToTheHeaderAndAttributesAndClearedAgain)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, kTables);
        AddObject(repository, 6, 70, L"Customer");
        const std::int32_t mapping = AddMapping(repository, 70, L"Orders");
        const std::wstring m = std::to_wstring(mapping);
        Exec(repository,
             L"UPDATE $vq_source_mapping_tab SET smt_gen_spec = 'map spec', smt_where = 'map where' "
             L"WHERE smt_source_mapping_key = " +
                 m);
        Exec(repository,
             L"INSERT INTO $vq_source_mapping_att (sma_source_mapping_key, sma_gen_spec_extend_1, "
             L"sma_build_parameter, sma_autoadd_proc, sma_update_template_key, sma_custom_template_key) "
             L"VALUES (" +
                 m + L", 'x1', 'bp', 'proc', 40, 41)");
        Exec(repository,
             L"INSERT INTO $vq_source_mapping_xat (smx_source_mapping_key, smx_custom_gen_spec, "
             L"smx_custom_where_extend_2) VALUES (" +
                 m + L", 'custom', 'cw2')");
        auto parent = repository.Factory().CreateSourceMappingParentTabTable({});
        // The "L" row is left out because LinkSlots reads it. Ordering by type fixes the sequence
        // A, C, P for the comparisons.
        const auto attributes = [&] {
            return Rows(repository,
                        L"SELECT ta_type, ta_text_1, ta_text_6, ta_text_10 FROM $vq_table_attributes "
                        L"WHERE ta_obj_key = 70 AND ta_type <> 'L' ORDER BY ta_type");
        };

        // The object starts with build key 3 and update key 4, so their replacement by 0 on apply
        // and by NULL on clear is visible below.
        EXPECT_EQ(Collect(parent->GetByObjectKey(6, 70),
                          [](const SourceMappingParentTabTableRow& r) {
                              return std::to_wstring(r.build_key.Value()) + L"/" +
                                     std::to_wstring(r.update_key.Value());
                          }),
                  std::vector<std::wstring>{L"3/4"});
        // A missing mapping stops after the header and changes nothing.
        EXPECT_FALSE(parent->ApplySourceMapping(6, 70, 9999));
        // Not even empty attribute rows may have been created for the missing mapping.
        EXPECT_TRUE(attributes().empty());

        EXPECT_TRUE(parent->ApplySourceMapping(6, 70, mapping));
        EXPECT_EQ(Rows(repository,
                       L"SELECT dt_build_key, dt_update_key, dt_gen_spec, dt_where FROM $vq_dim_tab WHERE "
                       L"dt_obj_key = 70"),
                  std::vector<std::wstring>{L"0|0|map spec|map where"});
        // The rows did not exist before, so the apply creates them. "A" holds the procedure in
        // ta_text_10, "C" the custom texts in ta_text_1 and ta_text_6, and "P" the build parameter
        // and the "x1" extension in the same two columns.
        EXPECT_EQ(attributes(),
                  (std::vector<std::wstring>{L"A|<null>|<null>|proc", L"C|custom|cw2|<null>", L"P|bp|x1|<null>"}));
        std::vector<std::wstring> slots = LinkSlots(repository, 70);
        // The slots are indexed below, and LinkSlots returns an empty list if the "L" row is
        // missing.
        ASSERT_EQ(slots.size(), 12u);
        // The update template becomes a link of kind 1 and the custom template one of kind 2, in
        // the first free slots.
        EXPECT_EQ(slots[0], L"1/40");
        EXPECT_EQ(slots[1], L"2/41");
        EXPECT_EQ(slots[2], L"-");

        // A load-script link survives a clear; the others go.
        Exec(repository,
             L"UPDATE $vq_table_attributes SET ta_ind_3 = '4', ta_val_3 = 44 WHERE ta_obj_key = 70 AND "
             L"ta_type = 'L'");
        EXPECT_TRUE(parent->ClearSourceMapping(6, 70));
        EXPECT_EQ(Rows(repository, L"SELECT dt_build_key, dt_gen_spec FROM $vq_dim_tab WHERE dt_obj_key = 70"),
                  std::vector<std::wstring>{L"<null>|<null>"});
        // The clear empties the texts but keeps the three rows, so a later apply finds them in
        // place.
        EXPECT_EQ(attributes(), (std::vector<std::wstring>{L"A|<null>|<null>|<null>", L"C|<null>|<null>|<null>",
                                                           L"P|<null>|<null>|<null>"}));
        slots = LinkSlots(repository, 70);
        // Slots 1 and 2 are freed, and the link of kind 4 stays in slot 3; the remaining links are
        // not moved up.
        EXPECT_EQ((std::vector<std::wstring>(slots.begin(), slots.begin() + 3)),
                  (std::vector<std::wstring>{L"-", L"-", L"4/44"}));

        // No "P" row: the clear stops there and leaves the "A" row alone.
        Exec(repository, L"DELETE FROM $vq_table_attributes WHERE ta_obj_key = 70 AND ta_type = 'P'");
        Exec(repository, L"UPDATE $vq_table_attributes SET ta_text_1 = 'kept' WHERE ta_obj_key = 70 AND ta_type = 'A'");
        // A missing "P" row makes the clear return false, and the text "kept" proves that the "A"
        // row had not been handled by then.
        EXPECT_FALSE(parent->ClearSourceMapping(6, 70));
        EXPECT_EQ(
            Rows(repository, L"SELECT ta_text_1 FROM $vq_table_attributes WHERE ta_obj_key = 70 AND ta_type = 'A'"),
            std::vector<std::wstring>{L"kept"});

        // With all twelve slots taken the links change nothing, and the rest goes on.
        std::wstring full;
        // Each round adds a piece such as ", ta_ind_1 = '4', ta_val_1 = 1". The leading comma is
        // valid because the statement first sets ta_text_1. Different keys in the slots would
        // reveal any that was overwritten.
        for (int n = 1; n <= 12; ++n)
            full += L", ta_ind_" + std::to_wstring(n) + L" = '4', ta_val_" + std::to_wstring(n) + L" = " +
                    std::to_wstring(n);
        Exec(repository,
             L"UPDATE $vq_table_attributes SET ta_text_1 = NULL" + full + L" WHERE ta_obj_key = 70 AND ta_type = 'L'");
        // The "C" row is removed so that its return proves the apply carried on past the full
        // slots.
        Exec(repository, L"DELETE FROM $vq_table_attributes WHERE ta_obj_key = 70 AND ta_type = 'C'");
        // The "P" row is still missing from the earlier step. That made the clear return false,
        // but the apply succeeds. Having no room for the two template links is not reported
        // either: the result is true and the links are left out.
        EXPECT_TRUE(parent->ApplySourceMapping(6, 70, mapping));
        slots = LinkSlots(repository, 70);
        // The first and last slots still hold their old links, so no entry was replaced to make
        // room.
        EXPECT_EQ(slots[0], L"4/1");
        EXPECT_EQ(slots[11], L"4/12");
        EXPECT_EQ(
            Rows(repository, L"SELECT ta_text_1 FROM $vq_table_attributes WHERE ta_obj_key = 70 AND ta_type = 'C'"),
            std::vector<std::wstring>{L"custom"});
    }
}

}  // namespace
}  // namespace Orvalin::Dao::SourceMappingApplyStand
