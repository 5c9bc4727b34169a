// Versions of a dimension and a stage table made by the deployment engine on
// the repository test stand in each RDBMS form: one version record each, and
// in every versioned twin the object's rows as they are in the table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelCli/tests/stand/DeploymentStand.h"

namespace Orvalin::KelCli {
// Named, so that its helpers meet no other file's in a unity batch.
namespace object_versioning_stand {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Testing::DeploymentStand;

// Nothing below reads this pointer: it is here for the call that initialises it, which runs before
// the test does.
const testing::Environment* const VersioningFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// Names are held without the repository's prefix. The key column picks an object's rows in the
// table and in its twin alike; the version column is used only when the twin is queried.
struct VersionedTable {
    const wchar_t* table;
    const wchar_t* keyColumn;
    const wchar_t* versionColumn;
};

// The test needs at least one row of the dimension in each of these tables, so a table added here
// also needs an insert below.
const std::vector<VersionedTable> DimensionTables = {
    {L"vq_dim_tab", L"dt_obj_key", L"dt_version_no"},
    {L"vq_dim_col", L"dc_obj_key", L"dc_version_no"},
    {L"vq_hie_header", L"hh_obj_key", L"hh_version_no"},
    {L"vq_hie_link", L"hl_obj_key", L"hl_version_no"},
    {L"vq_table_attributes", L"ta_obj_key", L"ta_version_no"},
    {L"vq_ext_prop_value", L"epv_obj_key", L"epv_version_no"},
};
// Two of these tables also hold dimension rows, so only the object key tells the two objects' rows
// apart there.
const std::vector<VersionedTable> StageTables = {
    {L"vq_stage_tab", L"st_obj_key", L"st_version_no"},
    {L"vq_stage_col", L"sc_obj_key", L"sc_version_no"},
    {L"vq_table_attributes", L"ta_obj_key", L"ta_version_no"},
    {L"vq_ext_prop_value", L"epv_obj_key", L"epv_version_no"},
    {L"vq_column_relationship", L"cr_obj_key", L"cr_version_no"},
};

// The object's rows of a table; of a versioned twin, those of the version
// with the version number left out.
std::vector<Stand::Row> RowsOf(const DeploymentStand& stand, const VersionedTable& table, int key,
                               const std::wstring& version = {})
{
    // An empty version selects the table itself: vq_dim_tab without a version, vq_dim_tab_v with
    // one.
    const std::wstring name = stand.prefix + table.table + (version.empty() ? L"" : L"_v");
    std::wstring sql = L"SELECT * FROM " + name + L" WHERE " + table.keyColumn + L" = " + std::to_wstring(key);
    if (!version.empty())
        sql += std::wstring(L" AND ") + table.versionColumn + L" = " + version;
    // The caller compares two results as ordered lists, so both need a sort; it goes by position
    // because column names differ from table to table.
    auto rows = stand.check.Query(sql + L" ORDER BY 2, 3");
    // The twin's first column is taken to be the version number. With it gone, a row of the twin
    // can equal the row it was copied from, column by column.
    if (!version.empty())
        for (auto& row : rows)
            row.erase(row.begin());
    return rows;
}

TEST(ObjectVersioningStand, ADimensionAndAStageTableAreVersioned)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        for (const auto* tables : {&DimensionTables, &StageTables})
            for (const VersionedTable& table : *tables) {
                // Rows left in a table or its twin could otherwise be counted among those compared
                // below.
                stand.Execute(L"DELETE FROM " + stand.prefix + table.table);
                stand.Execute(L"DELETE FROM " + stand.prefix + table.table + L"_v");
            }
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_obj_versions");
        // The schema is the prefix without its last character, so "abc." would give "abc".
        const std::wstring schema = stand.prefix.substr(0, stand.prefix.size() - 1);
        stand.model.MetaSchema = schema;
        stand.model.MetaUser = schema;

        // The type keys 6 and 7 are passed again to AllVersion below and have to agree with it.
        const int dimension = stand.InsertObject(L"dim_customer", 6);
        const int stage = stand.InsertObject(L"stage_sales", 7);
        const std::wstring d = std::to_wstring(dimension);
        const std::wstring s = std::to_wstring(stage);
        // Each entry is the rest of an INSERT statement after the prefix, and together they fill
        // every table of both lists.
        for (const std::wstring& sql : {
                 // The doubled quote stores It's, so the copy is also tried with an apostrophe in
                 // the data.
                 L"vq_dim_tab (dt_obj_key, dt_table_name, dt_description) VALUES (" + d + L", 'dim_customer', 'It''s')",
                 L"vq_dim_col (dc_obj_key, dc_col_name, dc_order) VALUES (" + d + L", 'code', 1)",
                 L"vq_dim_col (dc_obj_key, dc_col_name, dc_order) VALUES (" + d + L", 'name', 2)",
                 L"vq_hie_header (hh_hie_key, hh_obj_key, hh_name) VALUES (5, " + d + L", 'by region')",
                 L"vq_hie_link (hl_hie_key, hl_obj_key, hl_child_col_key, hl_parent_col_key) VALUES (5, " + d +
                     L", 1, 2)",
                 L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (" + d + L", 'D', 'x')",
                 L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (" + s + L", 'S', 'y')",
                 L"vq_ext_prop_value (epv_def_key, epv_obj_key, epv_value) VALUES (3, " + d + L", 'u')",
                 L"vq_ext_prop_value (epv_def_key, epv_obj_key, epv_value) VALUES (3, " + s + L", 'v')",
                 L"vq_stage_tab (st_obj_key, st_table_name, st_description) VALUES (" + s + L", 'stage_sales', 's')",
                 L"vq_stage_col (sc_obj_key, sc_col_name, sc_order) VALUES (" + s + L", 'amount', 1)",
                 L"vq_column_relationship (cr_obj_key, cr_col_key, cr_rel_type, cr_order) VALUES (" + s +
                     L", 1, 'P', 1)",
             })
            stand.Execute(L"INSERT INTO " + stand.prefix + sql);

        // The apostrophe is single here, and the stored description must come back exactly so.
        const std::wstring description = L"Auto Version on Application Deploy by o'neil";
        stand.controller.AllVersion(dimension, L"dim_customer", 6, description);
        stand.controller.AllVersion(stage, L"stage_sales", 7, description);

        const auto versions = stand.check.Query(
            L"SELECT ov_version_no, ov_obj_key, ov_obj_name, ov_obj_type_key, "
            L"ov_version_description, ov_target_key FROM " +
            stand.prefix + L"vq_obj_versions ORDER BY ov_obj_key");
        // Stops the test here, as the loop indexes both records.
        ASSERT_EQ(versions.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const int key = i == 0 ? dimension : stage;
            // Records come sorted by object key, while i = 0 always means the dimension. With
            // dimension 12 and stage 11, i = 0 takes versions[1].
            const auto& version = versions[dimension < stage ? i : 1 - i];
            // The number is dereferenced below to query the twins, so a NULL must end the test
            // first.
            ASSERT_TRUE(version[0].has_value());
            EXPECT_EQ(version[1], std::to_wstring(key));
            EXPECT_EQ(version[4], description);
            EXPECT_EQ(version[5], L"0");
            for (const VersionedTable& table : key == dimension ? DimensionTables : StageTables) {
                SCOPED_TRACE(table.table);
                const auto original = RowsOf(stand, table, key);
                // Without this, an empty table and an empty twin would compare equal and prove
                // nothing.
                EXPECT_FALSE(original.empty());
                EXPECT_EQ(RowsOf(stand, table, key, *version[0]), original);
            }
        }
        // Each object gets a version number of its own, not one shared by both calls.
        EXPECT_NE(versions[0][0], versions[1][0]);
    }
}

}  // namespace object_versioning_stand
}  // namespace Orvalin::KelCli
