// Versions of a dimension, a stage table and one object of each further
// type with versions, made by the deployment engine on the repository test
// stand in each RDBMS form: one version record each, and in every versioned
// twin the object's rows as they are in the table.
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

const testing::Environment* const VersioningFreshRepository = Dao::Testing::FreshRepositoryForProgram();

struct VersionedTable {
    std::wstring table;
    std::wstring keyColumn;
    std::wstring versionColumn;
};

const std::vector<VersionedTable> DimensionTables = {
    {L"vq_dim_tab", L"dt_obj_key", L"dt_version_no"},
    {L"vq_dim_col", L"dc_obj_key", L"dc_version_no"},
    {L"vq_hie_header", L"hh_obj_key", L"hh_version_no"},
    {L"vq_hie_link", L"hl_obj_key", L"hl_version_no"},
    {L"vq_table_attributes", L"ta_obj_key", L"ta_version_no"},
    {L"vq_ext_prop_value", L"epv_obj_key", L"epv_version_no"},
};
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
    const std::wstring name = stand.prefix + table.table + (version.empty() ? L"" : L"_v");
    std::wstring sql = L"SELECT * FROM " + name + L" WHERE " + table.keyColumn + L" = " + std::to_wstring(key);
    if (!version.empty())
        sql += std::wstring(L" AND ") + table.versionColumn + L" = " + version;
    auto rows = stand.check.Query(sql + L" ORDER BY 2, 3");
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
                stand.Execute(L"DELETE FROM " + stand.prefix + table.table);
                stand.Execute(L"DELETE FROM " + stand.prefix + table.table + L"_v");
            }
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_obj_versions");
        const std::wstring schema = stand.prefix.substr(0, stand.prefix.size() - 1);
        stand.model.MetaSchema = schema;
        stand.model.MetaUser = schema;

        const int dimension = stand.InsertObject(L"dim_customer", 6);
        const int stage = stand.InsertObject(L"stage_sales", 7);
        const std::wstring d = std::to_wstring(dimension);
        const std::wstring s = std::to_wstring(stage);
        for (const std::wstring& sql : {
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

        const std::wstring description = L"Auto Version on Application Deploy by o'neil";
        stand.controller.AllVersion(dimension, L"dim_customer", 6, description);
        stand.controller.AllVersion(stage, L"stage_sales", 7, description);

        const auto versions = stand.check.Query(
            L"SELECT ov_version_no, ov_obj_key, ov_obj_name, ov_obj_type_key, "
            L"ov_version_description, ov_target_key FROM " +
            stand.prefix + L"vq_obj_versions ORDER BY ov_obj_key");
        ASSERT_EQ(versions.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const int key = i == 0 ? dimension : stage;
            const auto& version = versions[dimension < stage ? i : 1 - i];
            ASSERT_TRUE(version[0].has_value());
            EXPECT_EQ(version[1], std::to_wstring(key));
            EXPECT_EQ(version[4], description);
            EXPECT_EQ(version[5], L"0");
            for (const VersionedTable& table : key == dimension ? DimensionTables : StageTables) {
                SCOPED_TRACE(table.table);
                const auto original = RowsOf(stand, table, key);
                EXPECT_FALSE(original.empty());
                EXPECT_EQ(RowsOf(stand, table, key, *version[0]), original);
            }
        }
        EXPECT_NE(versions[0][0], versions[1][0]);
    }
}

// One object of a type with versions: the tables its version copies, each
// with the columns and values of the object's one row ("{k}" stands for the
// object key).
struct VersionedRow {
    VersionedTable table;
    std::wstring insert;
};

struct VersioningCase {
    int type;
    const wchar_t* name;
    std::vector<VersionedRow> rows;
};

const VersionedRow AttributesRow{{L"vq_table_attributes", L"ta_obj_key", L"ta_version_no"},
                                 L"(ta_obj_key, ta_type, ta_text_1) VALUES ({k}, 'A', 'x')"};
const VersionedRow PropertyRow{{L"vq_ext_prop_value", L"epv_obj_key", L"epv_version_no"},
                               L"(epv_def_key, epv_obj_key, epv_value) VALUES (3, {k}, 'v')"};

// A table object: its table and column rows, its attributes and extended
// properties; "vq_load_tab" with "lt" and "lc" for a load table.
std::vector<VersionedRow> TableObjectRows(const std::wstring& kind, const std::wstring& tab, const std::wstring& col)
{
    return {{{L"vq_" + kind + L"_tab", tab + L"_obj_key", tab + L"_version_no"},
             L"(" + tab + L"_obj_key, " + tab + L"_table_name) VALUES ({k}, '" + kind + L"_t')"},
            {{L"vq_" + kind + L"_col", col + L"_obj_key", col + L"_version_no"},
             L"(" + col + L"_obj_key, " + col + L"_col_name, " + col + L"_order) VALUES ({k}, 'code', 1)"},
            AttributesRow,
            PropertyRow};
}

std::vector<VersionedRow> With(std::vector<VersionedRow> rows, const VersionedRow& row)
{
    rows.push_back(row);
    return rows;
}

const std::vector<VersioningCase>& VersioningCases()
{
    static const VersionedRow ViewReplication{{L"vq_view_repl", L"vr_obj_key", L"vr_version_no"},
                                              L"(vr_obj_key, vr_repl_key, vr_view_name) VALUES ({k}, 2, 'v_r')"};
    static const std::vector<VersioningCase> cases{
        {1,
         L"procedure",
         {{{L"vq_pro_header", L"ph_obj_key", L"ph_version_no"}, L"(ph_obj_key, ph_name) VALUES ({k}, 'procedure')"},
          {{L"vq_pro_line", L"pl_obj_key", L"pl_version_no"},
           L"(pl_obj_key, pl_line_no, pl_line) VALUES ({k}, 1, 'a')"},
          AttributesRow}},
        {3,
         L"script",
         {{{L"vq_scr_header", L"sh_obj_key", L"sh_version_no"}, L"(sh_obj_key, sh_name) VALUES ({k}, 'script')"},
          {{L"vq_scr_line", L"sl_obj_key", L"sl_version_no"},
           L"(sl_obj_key, sl_line_no, sl_line) VALUES ({k}, 1, 'b')"}}},
        {4,
         L"template",
         {{{L"vq_tem_header", L"th_obj_key", L"th_version_no"}, L"(th_obj_key, th_name) VALUES ({k}, 'template')"},
          {{L"vq_tem_line", L"tl_obj_key", L"tl_version_no"},
           L"(tl_obj_key, tl_line_no, tl_line) VALUES ({k}, 1, 'c')"},
          AttributesRow}},
        {8, L"load", TableObjectRows(L"load", L"lt", L"lc")},
        {9, L"aggregate", TableObjectRows(L"agg", L"at", L"ac")},
        {10,
         L"index",
         {{{L"vq_index_header", L"ih_obj_key", L"ih_version_no"},
           L"(ih_obj_key, ih_index_key, ih_index_name) VALUES ({k}, 4, 'ix')"},
          {{L"vq_index_col", L"ic_obj_key", L"ic_version_no"},
           L"(ic_obj_key, ic_index_key, ic_column_no) VALUES ({k}, 4, 1)"}}},
        {11,
         L"connection",
         {{{L"vq_dbc_connect", L"dc_obj_key", L"dc_version_no"}, L"(dc_obj_key, dc_name) VALUES ({k}, 'conn')"},
          AttributesRow,
          PropertyRow,
          {{L"vq_dbc_default_template", L"ddt_connect_key", L"ddt_version_no"},
           L"(ddt_connect_key, ddt_table_type_key, ddt_template_key) VALUES ({k}, 1, 2)"}}},
        {13, L"export", TableObjectRows(L"export", L"et", L"ec")},
        {18, L"view", With(TableObjectRows(L"view", L"vt", L"vc"), ViewReplication)},
        {20, L"join", TableObjectRows(L"join", L"jt", L"jc")},
        {21, L"retro", TableObjectRows(L"retro", L"rt", L"rc")},
        {26, L"ods", TableObjectRows(L"ods", L"ot", L"oc")},
        {27, L"normal", TableObjectRows(L"normal", L"nt", L"nc")},
    };
    return cases;
}

std::wstring WithKey(std::wstring text, int key)
{
    const std::size_t at = text.find(L"{k}");
    return text.replace(at, 3, std::to_wstring(key));
}

TEST(ObjectVersioningStand, OneObjectOfEachFurtherTypeIsVersioned)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        for (const VersioningCase& c : VersioningCases())
            for (const VersionedRow& row : c.rows) {
                stand.Execute(L"DELETE FROM " + stand.prefix + row.table.table);
                stand.Execute(L"DELETE FROM " + stand.prefix + row.table.table + L"_v");
            }
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_obj_versions");
        const std::wstring schema = stand.prefix.substr(0, stand.prefix.size() - 1);
        stand.model.MetaSchema = schema;
        stand.model.MetaUser = schema;

        for (const VersioningCase& c : VersioningCases()) {
            SCOPED_TRACE(c.name);
            const int key = stand.InsertObject(std::wstring(c.name) + L"_object", c.type);
            for (const VersionedRow& row : c.rows)
                stand.Execute(L"INSERT INTO " + stand.prefix + row.table.table + L" " + WithKey(row.insert, key));

            stand.controller.AllVersion(key, std::wstring(c.name) + L"_object", c.type, L"first");

            const auto versions = stand.check.Query(L"SELECT ov_version_no, ov_obj_type_key FROM " + stand.prefix +
                                                    L"vq_obj_versions WHERE ov_obj_key = " + std::to_wstring(key));
            ASSERT_EQ(versions.size(), 1u);
            ASSERT_TRUE(versions[0][0].has_value());
            EXPECT_EQ(versions[0][1], std::to_wstring(c.type));
            for (const VersionedRow& row : c.rows) {
                SCOPED_TRACE(row.table.table);
                const auto original = RowsOf(stand, row.table, key);
                EXPECT_EQ(original.size(), 1u);
                EXPECT_EQ(RowsOf(stand, row.table, key, *versions[0][0]), original);
            }
        }
    }
}

}  // namespace object_versioning_stand
}  // namespace Orvalin::KelCli
