// Every row type against the column lists the repository queries rely on:
// column count, first and last column text, and the kind and width of every
// entry (as a run-length shape: I integer, S short, T timestamp, W<n> text of
// n characters; "x<k>" repeats the item k times).
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/AttributeRows.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"
#include "DaoLib/Rows/LoadStageRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/OlapRows.h"
#include "DaoLib/Rows/SchedulerRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "DaoLib/Rows/SourceMappingRows.h"
#include "DaoLib/Rows/ViewRows.h"

namespace Orvalin::Dao {
namespace {

// A list together with the row it points into.
struct BoundRow {
    std::shared_ptr<void> row;
    const char* begin = nullptr;
    std::size_t size = 0;
    std::size_t declaredCount = 0;
    ColumnBindings bindings;
};

template <typename Row, typename... Prefixes>
BoundRow Bind(const Prefixes&... prefixes)
{
    auto row = std::make_shared<Row>();
    BoundRow bound;
    bound.bindings = Row::GetColumnBindings(*row, std::wstring(prefixes)...);
    bound.begin = reinterpret_cast<const char*>(row.get());
    bound.size = sizeof(Row);
    bound.declaredCount = Row::ColumnCount;
    bound.row = row;
    return bound;
}

std::string Shape(const ColumnBindings& bindings)
{
    std::vector<std::string> items;
    for (const auto& binding : bindings) {
        switch (binding.Buffer->ValueType()) {
            case SQL_C_SLONG:
                items.push_back("I");
                break;
            case SQL_C_SSHORT:
                items.push_back("S");
                break;
            case SQL_C_TIMESTAMP:
                items.push_back("T");
                break;
            case SQL_C_WCHAR:
                items.push_back("W" + std::to_string(binding.ItemCount));
                break;
            default:
                items.push_back("?");
                break;
        }
    }
    std::string shape;
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i;
        while (j < items.size() && items[j] == items[i])
            ++j;
        if (!shape.empty())
            shape += ' ';
        shape += items[i];
        if (j - i > 1)
            shape += "x" + std::to_string(j - i);
        i = j;
    }
    return shape;
}

struct ExpectedRow {
    const char* name;
    BoundRow (*bind)();
    std::size_t count;
    const wchar_t* first;
    const wchar_t* last;
    const char* shape;
};

// Prefixed row types are bound with "ft" (object headers), "sc" (object
// columns), "dt" (source mapping parents), "dt"/"dc" (artificial keys) and
// the prefix of a header table that has the routine keys in question.
// clang-format off
const ExpectedRow kExpectedRows[] = {
    {"EngineEditionTableRow", [] { return Bind<EngineEditionTableRow>(); }, 3, L"ProductVersion", L"Edition",
     "W4000 I W4000"},
    {"ObjTableTableRow", [] { return Bind<ObjTableTableRow>(L"ft"); }, 31, L"ft_obj_key", L"ft_comments",
     "I W64 W256 W22 W64 W4000 W1 Ix2 W64 W1 W4000x19 W256"},
    {"MetaDocTableRow", [] { return Bind<MetaDocTableRow>(); }, 98, L"md_obj_type_key", L"md_cascade_16",
     "I W1 W256x16 W24x16 W1x32 Ix16 W1x16"},
    {"DbcConnectTableRow", [] { return Bind<DbcConnectTableRow>(); }, 42, L"dc_obj_key", L"dc_authentication",
     "I W64 W1 W64x2 W1024x2 W64 W1024x4 W256x2 W64x5 W4000x20 Ix2 W4000"},
    {"DbcDefaultTemplateTableRow", [] { return Bind<DbcDefaultTemplateTableRow>(); }, 8, L"ddt_connect_key", L"th_name",
     "Ix3 W1x3 W64x2"},
    {"MetaTableRow", [] { return Bind<MetaTableRow>(); }, 22, L"meta_name", L"meta_version_template_delete",
     "W64 W1 W40 W64 W1024x2 W1 W64 W1x10 I W64 I W1"},
    {"MetaAdminTableRow", [] { return Bind<MetaAdminTableRow>(); }, 37, L"ma_type", L"ma_val_12",
     "W1 W4000x12 W1x12 Ix12"},
    {"MetaTablesTableRow", [] { return Bind<MetaTablesTableRow>(); }, 4, L"mt_name", L"mt_version",
     "W64x3 I"},
    {"UserAdmTableRow", [] { return Bind<UserAdmTableRow>(); }, 6, L"ua_user_key", L"ua_last_login",
     "I W64 W4 W256 W64 T"},
    {"AppTableRow", [] { return Bind<AppTableRow>(); }, 14, L"ap_app_key", L"ap_delete_count",
     "I W12x2 W256 W4000 W256 T Ix7"},
    {"ApplicationObjectTableRow", [] { return Bind<ApplicationObjectTableRow>(); }, 3, L"ao_app_key", L"ao_action",
     "I W64x2"},
    {"DatabaseTypeAttributesTableRow", [] { return Bind<DatabaseTypeAttributesTableRow>(); }, 4, L"dta_key", L"dta_value",
     "W512 Ix2 W4000"},
    {"ObjObjectTableRow", [] { return Bind<ObjObjectTableRow>(); }, 8, L"oo_obj_key", L"oo_target_key",
     "I W64 Ix3 W64 W1 I"},
    {"TableAttributesTableRow", [] { return Bind<TableAttributesTableRow>(); }, 38, L"ta_obj_key", L"ta_val_12",
     "I W1 W4000x12 W1x12 Ix12"},
    {"TableJoinsTableRow", [] { return Bind<TableJoinsTableRow>(); }, 16, L"tj_join_key", L"tj_options",
     "Ix11 W64x5"},
    {"JoinTabTableRow", [] { return Bind<JoinTabTableRow>(); }, 47, L"jt_obj_key", L"jt_indexspace",
     "I W64 W256 W22 W4 W64 W4000 W1 Tx2 W64 Ix7 W64 W1 Tx2 W4000x11 I W1 W4000x9 W1 W256 W64"},
    {"JoinColTableRow", [] { return Bind<JoinColTableRow>(); }, 55, L"jc_obj_key", L"jc_ind_1",
     "Ix2 W64 W256x2 W1x6 W64x3 W4000 I W64 W1 W1024 W1x2 W4000 W1 W4000x18 W1x3 I W1x2 W64 W1 W4000 W256 W1 W64x2 W1"},
    {"JoinColTableSourceRow", [] { return Bind<JoinColTableSourceRow>(); }, 1, L"jc_src_table", L"jc_src_table",
     "W64"},
    {"ColumnRelationshipTableRow", [] { return Bind<ColumnRelationshipTableRow>(); }, 5, L"cr_obj_key", L"cr_rel_col_key",
     "Ix2 W1 Ix2"},
    {"HieHeaderTableRow", [] { return Bind<HieHeaderTableRow>(); }, 7, L"hh_hie_key", L"hh_table_name",
     "Ix2 W64 W4000 W1 W64x2"},
    {"HieLinkTableRow", [] { return Bind<HieLinkTableRow>(); }, 4, L"hl_hie_key", L"hl_parent_col_key",
     "Ix4"},
    {"ProHeaderTableRow", [] { return Bind<ProHeaderTableRow>(); }, 25, L"ph_obj_key", L"ph_connect_key",
     "I W64 W4000 W1 I Tx3 W64x2 W1x2 W4000x3 I T W4000 W1 W64x2 W4000 W1 Ix2"},
    {"ProLineTableRow", [] { return Bind<ProLineTableRow>(); }, 3, L"pl_obj_key", L"pl_line",
     "Ix2 W4000"},
    {"MetaWizardSetTableRow", [] { return Bind<MetaWizardSetTableRow>(); }, 3, L"mws_wizard_set_key", L"mws_description",
     "I W64 W4000"},
    {"MetaWizardTypeTableRow", [] { return Bind<MetaWizardTypeTableRow>(); }, 15, L"mwt_wizard_set_key", L"mwt_format_out",
     "Ix2 W256 I W1 W256 W1 W4000x3 W1x3 W256 W64"},
    {"MetaWizardNameTableRow", [] { return Bind<MetaWizardNameTableRow>(); }, 8, L"mwn_wizard_set_key", L"mwn_attributes",
     "Ix2 W64 I W1 W64 W256 W4000"},
    {"MetaDbFunctionsTableRow", [] { return Bind<MetaDbFunctionsTableRow>(); }, 13, L"mdf_func_key", L"mdf_updated",
     "I W128x2 W64 W128 Ix2 W1024 W256 W4000 Ix2 T"},
    {"ExtPropScopeTableRow", [] { return Bind<ExtPropScopeTableRow>(); }, 4, L"eps_id", L"eps_db_type",
     "I W1 Ix2"},
    {"ExtPropDefTableRow", [] { return Bind<ExtPropDefTableRow>(); }, 6, L"epd_key", L"epd_order",
     "I W64x2 W4000 W1 I"},
    {"ExtPropDefScopeTableRow", [] { return Bind<ExtPropDefScopeTableRow>(); }, 2, L"epds_def_key", L"epds_scope_id",
     "Ix2"},
    {"ExtPropValueTableRow", [] { return Bind<ExtPropValueTableRow>(); }, 3, L"epv_def_key", L"epv_value",
     "Ix2 W4000"},
    {"ExtPropValueJoinRow", [] { return Bind<ExtPropValueJoinRow>(); }, 7, L"epd_key", L"oo_name",
     "I W64x2 W4000x2 W1 W64"},
    {"AllExtendedPropertyScopesJoinRow", [] { return Bind<AllExtendedPropertyScopesJoinRow>(); }, 5, L"eps_id", L"epds_scope_id",
     "I W1 Ix3"},
    {"IndexColTableRow", [] { return Bind<IndexColTableRow>(); }, 9, L"ic_obj_key", L"ic_include_flag",
     "Ix3 W64x5 W1"},
    {"IndexColVTableRow", [] { return Bind<IndexColVTableRow>(); }, 10, L"ic_version_no", L"ic_include_flag",
     "Ix4 W64x5 W1"},
    {"IndexHeaderTableRow", [] { return Bind<IndexHeaderTableRow>(); }, 39, L"ih_obj_key", L"ih_min_pct_used",
     "Ix2 W64x3 W256 W1x6 W12 W1 Tx3 W64 Ix5 W1 Ix2 W4000x4 I W1x2 W4000x4 Ix2"},
    {"IndexHeaderVTableRow", [] { return Bind<IndexHeaderVTableRow>(); }, 40, L"ih_version_no", L"ih_min_pct_used",
     "Ix3 W64x3 W256 W1x6 W12 W1 Tx3 W64 Ix5 W1 Ix2 W4000x4 I W1x2 W4000x4 Ix2"},
    {"GetTableSourcesRow", [] { return Bind<GetTableSourcesRow>(); }, 5, L"obj_key", L"derived_obj_key",
     "Ix2 W64x2 I"},
    {"GetDerivedKeyAndColumnRow", [] { return Bind<GetDerivedKeyAndColumnRow>(); }, 8, L"obj_key", L"src_column",
     "Ix2 W64 W256 I W64x3"},
    {"CollectAutoAddJoinsRow", [] { return Bind<CollectAutoAddJoinsRow>(); }, 5, L"obj_key", L"update_name",
     "Ix2 W64 W4000 W64"},
    {"GetExternalTableSourceRow", [] { return Bind<GetExternalTableSourceRow>(); }, 13, L"ext_name", L"derived_obj_key",
     "W4000 W1 W1024 W256 W64 I W64 W1 W1024 W64x2 W1024 I"},
    {"AllStageColumnRelationshipsJoinRow", [] { return Bind<AllStageColumnRelationshipsJoinRow>(); }, 8, L"cr_obj_key", L"rel_col.sc_col_name",
     "Ix2 W64 W1x2 Ix2 W64"},
    {"ColumnRelationshipStageColJoinRow", [] { return Bind<ColumnRelationshipStageColJoinRow>(); }, 7, L"cr_obj_key", L"cr_rel_col_key",
     "Ix2 W64 W1x2 Ix2"},
    {"DataVaultRelationshipJoinRow", [] { return Bind<DataVaultRelationshipJoinRow>(); }, 3, L"oo_obj_key", L"nc_col_key",
     "I W64 I"},
    {"StageColColumnRelationshipJoinRow", [] { return Bind<StageColColumnRelationshipJoinRow>(); }, 5, L"cr_rel_col_key", L"cr_rel_type",
     "I W64 W256 W1x2"},
    {"FindDeprecatedObjectUsageJoinRow", [] { return Bind<FindDeprecatedObjectUsageJoinRow>(); }, 2, L"ObjType", L"SubType",
     "I W1"},
    {"DataTypeMappingByConnectionJoinRow", [] { return Bind<DataTypeMappingByConnectionJoinRow>(); }, 10, L"dc_obj_key", L"mws_description",
     "I W64 W1 W64 W1024 W4000 Ix2 W64 W4000"},
    {"OrphanExtPropDefScopesJoinRow", [] { return Bind<OrphanExtPropDefScopesJoinRow>(); }, 1, L"eps_id", L"eps_id",
     "I"},
    {"ListDefinedExtendedPropertiesJoinRow", [] { return Bind<ListDefinedExtendedPropertiesJoinRow>(); }, 4, L"epd_variable_name", L"obj.oo_name",
     "W64x2 I W64"},
    {"IsTemplateLockedForEditJoinRow", [] { return Bind<IsTemplateLockedForEditJoinRow>(); }, 2, L"th_user_key", L"ua_name",
     "I W64"},
    {"GetExternalTargetsJoinRow", [] { return Bind<GetExternalTargetsJoinRow>(); }, 2, L"dt_target_key", L"dc_db_type_ind",
     "Ix2"},
    {"GetConnectionDbTypeFromTargetKeyJoinRow", [] { return Bind<GetConnectionDbTypeFromTargetKeyJoinRow>(); }, 2, L"dc_obj_key", L"dc_db_type_ind",
     "Ix2"},
    {"LandingTableConnectionInfoJoinRow", [] { return Bind<LandingTableConnectionInfoJoinRow>(); }, 10, L"lt_connect_key", L"dc_name",
     "I W1 W1024 W256 I W64 W1 W1024 W64x2"},
    {"SourceMappingParentJoinRow", [] { return Bind<SourceMappingParentJoinRow>(); }, 5, L"smt_source_mapping_key", L"oo_name",
     "Ix2 W64 I W64"},
    {"SourceMappingProceduresJoinRow", [] { return Bind<SourceMappingProceduresJoinRow>(); }, 7, L"smt_source_mapping_key", L"obj_update.oo_name",
     "Ix3 W64 Ix2 W64"},
    {"SourceMappingWithParentColJoinRow", [] { return Bind<SourceMappingWithParentColJoinRow>(L"dc"); }, 32, L"dc_col_name", L"smc_doc_16",
     "W64 I W256x2 Ix3 W64x2 W1 W4000x2 W1 W4000 W64 W4000x17"},
    {"SourceMappingListJoinRow", [] { return Bind<SourceMappingListJoinRow>(); }, 21, L"smt_parent_obj_key", L"(CASE WHEN bs.sh_updated IS NULL THEN 'N' WHEN bs.sh_created < bs.sh_updated THEN 'Y' ELSE 'N' END) bs_modified",
     "I W64 Ix2 W64 I W64 I W64x2 W1 W64x2 W1 I W64x2 W1 W64x2 W1"},
    {"ListScriptsContainingObjectJoinRow", [] { return Bind<ListScriptsContainingObjectJoinRow>(); }, 3, L"oo_name", L"sh_updated",
     "W64 I W64"},
    {"GetScriptLineContainingObjectJoinRow", [] { return Bind<GetScriptLineContainingObjectJoinRow>(); }, 1, L"sl_line", L"sl_line",
     "W300"},
    {"ScriptWithScriptLanguageJoinRow", [] { return Bind<ScriptWithScriptLanguageJoinRow>(); }, 17, L"sh_obj_key", L"sl_command",
     "I W64 W4000 W1 Ix2 W64x2 W1x2 Ix3 W64 W4000 W64 W256"},
    {"SourceMappingAttTableRow", [] { return Bind<SourceMappingAttTableRow>(); }, 14, L"sma_source_mapping_key", L"sma_custom_template_key",
     "I W4000x11 Ix2"},
    {"SourceMappingColTableRow", [] { return Bind<SourceMappingColTableRow>(); }, 27, L"smc_source_mapping_key", L"smc_doc_16",
     "Ix2 W64x2 W1 W4000x2 W1 W4000 W64 W4000x17"},
    {"SourceMappingTabTableRow", [] { return Bind<SourceMappingTabTableRow>(); }, 26, L"smt_source_mapping_key", L"smt_doc_16",
     "Ix2 W64 W22 W4000 Ix2 W4000 W12000 W4000x17"},
    {"SourceMappingTabTableOrphanAttRow", [] { return Bind<SourceMappingTabTableOrphanAttRow>(); }, 1, L"sma_source_mapping_key", L"sma_source_mapping_key",
     "I"},
    {"SourceMappingTabTableOrphanXatRow", [] { return Bind<SourceMappingTabTableOrphanXatRow>(); }, 1, L"smx_source_mapping_key", L"smx_source_mapping_key",
     "I"},
    {"SourceMappingTabTableUsedNameRow", [] { return Bind<SourceMappingTabTableUsedNameRow>(); }, 1, L"source_mapping_array_index", L"source_mapping_array_index",
     "I"},
    {"SourceMappingXatTableRow", [] { return Bind<SourceMappingXatTableRow>(); }, 7, L"smx_source_mapping_key", L"smx_custom_where_extend_2",
     "I W4000x6"},
    {"ListLoadTablesLoadingFromDwJoinRow", [] { return Bind<ListLoadTablesLoadingFromDwJoinRow>(); }, 4, L"oo_obj_key", L"lc_col_name",
     "Ix2 W64x2"},
    {"DisabledLoadTypeMappingsTableRow", [] { return Bind<DisabledLoadTypeMappingsTableRow>(); }, 4, L"ta_val_1", L"ta_val_4",
     "Ix4"},
    {"ListOlapCubeMeasuresWithNameJoinRow", [] { return Bind<ListOlapCubeMeasuresWithNameJoinRow>(); }, 4, L"omm_obj_key", L"omm_name",
     "Ix2 W64x2"},
    {"ListOlapDimAttribSourcesWithNameJoinRow", [] { return Bind<ListOlapDimAttribSourcesWithNameJoinRow>(); }, 4, L"odas_obj_key", L"oda_att_name",
     "Ix2 W64x2"},
    {"ListLoadTablesWithAConnectionJoinRow", [] { return Bind<ListLoadTablesWithAConnectionJoinRow>(); }, 30, L"lt_obj_key", L"dc_db_type_ind",
     "I W64 W22 W64 W4000 W64 W1 Ix2 W64 W4000x6 W64 W4000x2 I W64 W1 W64x2 W1024x2 W64 W4000 Ix2"},
    {"ArtificialKeyJoinRow", [] { return Bind<ArtificialKeyJoinRow>(L"dt", L"dc"); }, 3, L"dc_col_name", L"dt_artificial_seq",
     "W64 W256 W4000"},
    {"ListObjectsAndProjectsJoinRow", [] { return Bind<ListObjectsAndProjectsJoinRow>(); }, 9, L"oo_obj_key", L"og_description",
     "I W64 Ix2 W64 I W64 I W64"},
    {"ShortNameJoinRow", [] { return Bind<ShortNameJoinRow>(); }, 4, L"oo_obj_key", L"vq_ZA_short_name",
     "Ix2 W64 W22"},
    {"LoadTabTableRow", [] { return Bind<LoadTabTableRow>(); }, 81, L"lt_obj_key", L"lt_script_connect_key",
     "I W64 W22 W64 W4000 W1 Tx2 W64 Ix5 W1 Ix2 W64 W4000x6 W64 W4000x2 W64 W1 W4000 Tx2 W4000 I W1 W256 W1024 W256 W1024 W256 W1024 W256 W1024 W10 W64 W10 W1x2 I W1x3 W4000x9 I W1 W4000x10 W1 W256 W1x2 W24 W64x2 I"},
    {"MetaNamesTableRow", [] { return Bind<MetaNamesTableRow>(); }, 5, L"mn_object", L"mn_name",
     "W64 W1 W64x2 W256"},
    {"ObjTypeTableRow", [] { return Bind<ObjTypeTableRow>(); }, 16, L"ot_type_key", L"ot_options",
     "I W1 W64 W1 W12x2 W64x2 Ix3 W1 W64 W4000x3"},
    {"ObjProMapTableRow", [] { return Bind<ObjProMapTableRow>(); }, 4, L"opm_project_key", L"opm_parameter_name",
     "Ix3 W256"},
    {"ObjColumnsTableRow", [] { return Bind<ObjColumnsTableRow>(L"sc"); }, 49, L"sc_obj_key", L"sc_ind_1",
     "Ix3 W64x2 W256x2 W1x4 W64 W4000x3 I W4000 W1 W4000x18 W1 W1024 W1 W64 W1 W4000 W256 W1 W64 W1x2 W64 W1"},
    {"ObjCheckoutTableRow", [] { return Bind<ObjCheckoutTableRow>(); }, 9, L"oc_obj_key", L"oc_checkout_flags",
     "Ix2 Tx2 W64 W256 W4000x3"},
    {"ObjVersionsTableRow", [] { return Bind<ObjVersionsTableRow>(); }, 9, L"ov_version_no", L"ov_target_key",
     "Ix2 W64 I W256 W4000 Tx2 I"},
    {"ProGroMapTableRow", [] { return Bind<ProGroMapTableRow>(); }, 2, L"pgm_group_key", L"pgm_project_key",
     "Ix2"},
    {"ObjProjectTableRow", [] { return Bind<ObjProjectTableRow>(); }, 3, L"op_project_key", L"op_active",
     "I W64 W1"},
    {"ObjGroupTableRow", [] { return Bind<ObjGroupTableRow>(); }, 11, L"og_group_key", L"og_tech_doc_ind",
     "I W64 W1 W4000 Ix2 Tx2 W64 W1x2"},
    {"ObjectKeyTypeNameRow", [] { return Bind<ObjectKeyTypeNameRow>(); }, 3, L"oo_obj_key", L"oo_name", "Ix2 W64"},
    {"ProjectMemberRow", [] { return Bind<ProjectMemberRow>(); }, 6, L"oo_obj_key", L"opm_parameter_name",
     "Ix2 W64 I W64 W256"},
    {"ObjIndexColTableRow", [] { return Bind<ObjIndexColTableRow>(L"sc"); }, 3, L"sc_obj_key", L"sc_col_name",
     "Ix2 W64"},
    {"OlapDimAttObjObjectJoinRow", [] { return Bind<OlapDimAttObjObjectJoinRow>(); }, 4, L"oda_obj_key", L"oda_att_name",
     "Ix2 W64x2"},
    {"OlapDimAttTableRow", [] { return Bind<OlapDimAttTableRow>(); }, 37, L"oda_att_key", L"oda_value_column_key",
     "Ix2 W64 W4000x3 W1 W24 W1x2 Ix2 W4000 I W24 I W24x2 W1 Ix2 W1 W24 W4000x2 W24 I W64 I W4000 I W24 Ix2 W4000x2 I"},
    {"OlapMgpMeaObjObjectJoinRow", [] { return Bind<OlapMgpMeaObjObjectJoinRow>(); }, 4, L"omm_obj_key", L"omm_name",
     "Ix2 W64 W4000"},
    {"OlapMgpMeaTableRow", [] { return Bind<OlapMgpMeaTableRow>(); }, 41, L"omm_obj_key", L"omm_doc_16",
     "Ix3 W4000x2 W24x2 W4000 W24 W4000 W24 W64x2 W24 I W24 W4000x2 W24 W4000 W24 W1 W4000x2 I W4000x16"},
    {"OlapDbTableRow", [] { return Bind<OlapDbTableRow>(); }, 16, L"odb_db_key", L"odb_doc_8",
     "I W4000x2 Tx2 W1 W4000x10"},
    {"CubeDbTableRow", [] { return Bind<CubeDbTableRow>(); }, 16, L"cdb_db_key", L"cdb_doc_8",
     "I W4000x2 Tx2 W1 W4000x10"},
    {"CubeHieTableRow", [] { return Bind<CubeHieTableRow>(); }, 11, L"ch_dim_key", L"ch_order",
     "Ix5 W4000x4 W1 I"},
    {"CubeDimTableRow", [] { return Bind<CubeDimTableRow>(); }, 49, L"cd_dim_key", L"cd_doc_16",
     "Ix5 W4000 W64 W4000x3 W1 W4000x4 W1x5 W4000x2 W1x2 W4000 Tx3 W1 W64 W4000x10 I W4000x8"},
    {"CubeTabTableRow", [] { return Bind<CubeTabTableRow>(); }, 61, L"ct_obj_key", L"ct_doc_16",
     "Ix4 W64 W4000x5 I W4000 W1 W4000 W1x2 I W4000 Tx3 W1 Ix3 W1 W4000 W64 W1 W64 Ix3 W4000x4 W64 W256x2 W1 Ix2 W4000x18"},
    {"OlapCubeDimTableRow", [] { return Bind<OlapCubeDimTableRow>(); }, 11, L"ocd_obj_key", L"ocd_order",
     "Ix3 W24 W4000 W24x2 W4000 W1x2 I"},
    {"OlapDimHieTableRow", [] { return Bind<OlapDimHieTableRow>(); }, 12, L"odh_hie_key", L"odh_order",
     "Ix3 W64 W4000x4 W1x3 I"},
    {"OlapMgpTableRow", [] { return Bind<OlapMgpTableRow>(); }, 70, L"om_mgp_key", L"om_doc_16",
     "Ix2 W4000x2 I W64 W4000 W1 W24x2 I W24 W4000 W24x3 I W1 W24x2 W1 W14x2 W24 W14x2 W24 I W64 W4000x2 W24x2 I W64 Ix3 W4000x4 W64 W256x2 W1 Ix2 W4000x2 Tx4 W4000x16"},
    {"OlapCubeActTableRow", [] { return Bind<OlapCubeActTableRow>(); }, 43, L"oca_obj_key", L"oca_doc_16",
     "Ix3 W4000x2 W1 W24 W4000 Ix4 W4000 W24 W4000 W24 W4000x2 W1x2 I W4000x2 W24 W4000x2 I W4000x16"},
    {"ListJobsContainingObjectNameJoinRow", [] { return Bind<ListJobsContainingObjectNameJoinRow>(); }, 3, L"wtc_job_key", L"wjc_name",
     "Ix2 W64"},
    {"TaskAndJobControlJoinRow", [] { return Bind<TaskAndJobControlJoinRow>(); }, 3, L"wtc_job_key", L"wjc_name",
     "Ix2 W64"},
    {"TasksForObjectAndSourceMappingsJoinRow", [] { return Bind<TasksForObjectAndSourceMappingsJoinRow>(); }, 3, L"wtc_job_key", L"wjc_name",
     "Ix2 W64"},
    {"WrkAuditLogTableRow", [] { return Bind<WrkAuditLogTableRow>(); }, 11, L"wa_time_stamp", L"wa_row_number",
     "T I W64x2 W1 W1024 W10 W1024 Ix3"},
    {"WrkDependencyTableRow", [] { return Bind<WrkDependencyTableRow>(); }, 3, L"wdp_job_key", L"wdp_child_task_key",
     "Ix3"},
    {"WrkJobDependencyTableRow", [] { return Bind<WrkJobDependencyTableRow>(); }, 6, L"wjd_sequence", L"wjd_require_parent",
     "I W64x2 Ix2 W1"},
    {"WrkErrorLogTableRow", [] { return Bind<WrkErrorLogTableRow>(); }, 14, L"wd_time_stamp", L"wd_row_number",
     "T I W64x2 W1 W1024 W10x2 W1024 W1 W256 Ix3"},
    {"WrkJobCtrlTableRow", [] { return Bind<WrkJobCtrlTableRow>(); }, 69, L"wjc_job_key", L"wjc_idle_thread_wait",
     "I W64 W256 Ix3 W1x3 Tx2 Ix4 Tx3 Ix4 W256x2 Ix8 W1 W8 Ix6 W1 W256 W64 W24 W4000x24 I"},
    {"WrkTaskCtrlTableRow", [] { return Bind<WrkTaskCtrlTableRow>(); }, 26, L"wtc_task_key", L"wtc_action_ind",
     "Ix3 W64 W1 Ix7 W1x2 Tx2 Ix9 W1"},
    {"WrkMonJobTableRow", [] { return Bind<WrkMonJobTableRow>(); }, 64, L"wmj_job_key", L"wmj_last_updated",
     "I W64 W1x9 Ix5 W1 I W4000 I W1 I W4000 I W1 I W4000 I W1 I W4000 I W1 I W4000 I W1 I W4000 I W1 W4000 I W1 Ix3 W4000 I W1 Ix3 W4000 I W1 Ix3 W4000 I T W64 T"},
    {"WrkJobThreadTableRow", [] { return Bind<WrkJobThreadTableRow>(); }, 5, L"wjt_job_key", L"wjt_serial",
     "Ix5"},
    {"WrkJobRunTableRow", [] { return Bind<WrkJobRunTableRow>(); }, 54, L"wjr_job_key", L"wjr_idle_thread_wait",
     "I W64 Ix2 W1 Tx3 Ix11 W256x2 W8 W1x3 W256 W64 W24 W4000x24 T I"},
    {"WrkTaskScrLineTableRow", [] { return Bind<WrkTaskScrLineTableRow>(); }, 2, L"wtsl_line_no", L"wtsl_line",
     "I W4000"},
    {"ScrHeaderTableRow", [] { return Bind<ScrHeaderTableRow>(); }, 25, L"sh_obj_key", L"sh_script_language_key",
     "I W64 W4000 W1 Ix2 Tx3 W64x2 W4000x3 W1 I T W4000 W1 W64x2 W4000 W1 Ix2"},
    {"ScrLineTableRow", [] { return Bind<ScrLineTableRow>(); }, 3, L"sl_obj_key", L"sl_line",
     "Ix2 W4000"},
    {"SourceMappingParentTabTableRow", [] { return Bind<SourceMappingParentTabTableRow>(L"dt"); }, 3, L"dt_obj_key", L"dt_update_key",
     "Ix3"},
    {"SourceMappingSourceColRow", [] { return Bind<SourceMappingSourceColRow>(); }, 4, L"smc_src_table", L"smc_parent_col_key",
     "W64x2 Ix2"},
    {"GetSourceColumnRow", [] { return Bind<GetSourceColumnRow>(L"lc"); }, 7, L"lc_src_table", L"lt_type",
     "W64x2 W4000 I W64 I W1"},
    {"GetSourceTableRow", [] { return Bind<GetSourceTableRow>(); }, 2, L"oo_obj_key", L"oo_type_key", "Ix2"},
    {"GetColumnsRow", [] { return Bind<GetColumnsRow>(L"dc"); }, 1, L"dc_col_name", L"dc_col_name", "W64"},
    {"StageColTableRow", [] { return Bind<StageColTableRow>(); }, 49, L"sc_obj_key", L"sc_ind_1",
     "Ix2 W64 W256x2 W1x4 W64x3 W4000 I W1x3 W4000 W1 W4000x18 W1 W1024 W1 W64 W1 W4000 W256 W64 W1 W64x2 W1"},
    {"StageTabTableRow", [] { return Bind<StageTabTableRow>(); }, 49, L"st_obj_key", L"st_indexspace",
     "I W64 W22 W64 W4000 W1x2 Tx2 W64 Ix7 W64 Tx2 W4000x12 I W1 W4000x8 W1 W256 W1x2 W24 W64x2"},
    {"UserLoginTableRow", [] { return Bind<UserLoginTableRow>(); }, 7, L"ul_login_key", L"ul_mac_address",
     "Ix2 T W64x3 W24"},
    {"DbcTargetTableRow", [] { return Bind<DbcTargetTableRow>(); }, 8, L"dt_target_key", L"dt_tgt_attributes",
     "I W64 I W1024x4 W4000"},
    {"DssParameterTableRow", [] { return Bind<DssParameterTableRow>(); }, 4, L"dss_parameter_name", L"dss_parameter_type",
     "W256 W4000 W256 W1"},
    {"KelCliAuditLogTableRow", [] { return Bind<KelCliAuditLogTableRow>(); }, 11, L"kaal_key", L"kaal_num_deleted",
     "Ix2 W100 W4000 Tx2 I W4000 Ix3"},
    {"UIConfigurationsTableRow", [] { return Bind<UIConfigurationsTableRow>(); }, 4, L"uc_key", L"uc_description",
     "I W64x2 W256"},
    {"UIConfigurationsJsonTableRow", [] { return Bind<UIConfigurationsJsonTableRow>(); }, 5, L"uc_key", L"uc_config_json",
     "I W64x2 W256 W40000"},
    {"ScriptLanguageTableRow", [] { return Bind<ScriptLanguageTableRow>(); }, 5, L"sl_key", L"sl_command",
     "I W64 W4000 W64 W256"},
    {"ScriptLanguageUsageJoinRow", [] { return Bind<ScriptLanguageUsageJoinRow>(); }, 8, L"sl_key", L"usage_obj_name",
     "I W64 W4000 W64 W256 Ix2 W64"},
    {"TableAttributesVTableRow", [] { return Bind<TableAttributesVTableRow>(); }, 39, L"ta_version_no", L"ta_val_12",
     "Ix2 W1 W4000x12 W1x12 Ix12"},
    {"ScriptProcRunnerTableRow", [] { return Bind<ScriptProcRunnerTableRow>(); }, 24, L"ta_val_1", L"ta_text_12",
     "Ix12 W64x12"},
    {"ObjectAttributesTableRow", [] { return Bind<ObjectAttributesTableRow>(); }, 3, L"oat_obj_key", L"oat_att_values_json",
     "I W64 W40000"},
    {"ColumnAttributesTableRow", [] { return Bind<ColumnAttributesTableRow>(); }, 4, L"ca_obj_key", L"ca_att_values_json",
     "Ix2 W64 W40000"},
    {"ObjectAttributesVTableRow", [] { return Bind<ObjectAttributesVTableRow>(); }, 4, L"oat_version_no", L"oat_att_values_json",
     "Ix2 W64 W4000"},
    {"TemHeaderTableRow", [] { return Bind<TemHeaderTableRow>(); }, 10, L"th_obj_key", L"th_script_language_key",
     "I W64 W4000 W1 Tx2 W64 I W64 I"},
    {"TemLineTableRow", [] { return Bind<TemLineTableRow>(); }, 3, L"tl_obj_key", L"tl_line",
     "Ix2 W4000"},
    {"ViewTabTableRow", [] { return Bind<ViewTabTableRow>(); }, 51, L"vt_obj_key", L"vt_indexspace",
     "I W64 W256 W22 W4 W64 W4000 W1 Tx2 W64 Ix7 W64 W4000 W1 Tx2 W4000 I W64 W4000x3 I W1 W4000x16 W1 W256 W24 W64"},
    {"ViewReplTableRow", [] { return Bind<ViewReplTableRow>(); }, 17, L"vr_obj_key", L"vr_lock_mode",
     "Ix2 W256 I W64x2 W4000 W1 I Tx4 W4000 W1 W4000 W24"},
    {"ObjTableScriptKeyProcedureKeyRow", [] { return Bind<ObjTableScriptKeyProcedureKeyRow>(L"lt"); }, 3,
     L"lt_obj_key", L"lt_procedure_key", "Ix3"},
    {"ObjTableBuildKeyUpdateKeyRow", [] { return Bind<ObjTableBuildKeyUpdateKeyRow>(L"st"); }, 3, L"st_obj_key",
     L"st_update_key", "Ix3"},
    {"ObjTableBuildKeyUpdateKeyGetKeyRow", [] { return Bind<ObjTableBuildKeyUpdateKeyGetKeyRow>(L"ft"); }, 4,
     L"ft_obj_key", L"ft_get_key", "Ix4"},
    {"SysColumnsTableRow", [] { return Bind<SysColumnsTableRow>(); }, 1, L"ColumnName", L"ColumnName", "W64"},
    {"MetaTabColsRowDb2", [] { return Bind<MetaTabColsRowDb2>(); }, 2, L"TABNAME", L"COLNAME",
     "W128x2"},
    {"MetaTabColsRowOracle", [] { return Bind<MetaTabColsRowOracle>(); }, 2, L"TABLE_NAME", L"COLUMN_NAME",
     "W30x2"},
    {"MetaTabColsRowSqlServer", [] { return Bind<MetaTabColsRowSqlServer>(); }, 2, L"TABLE_NAME", L"COLUMN_NAME",
     "W128x2"},
    {"MetaTabColsRowTeradata", [] { return Bind<MetaTabColsRowTeradata>(); }, 2, L"TableName", L"ColumnName",
     "W30x2"},
    {"SourceMappingAttVTableRow", [] { return Bind<SourceMappingAttVTableRow>(); }, 15, L"sma_version_no", L"sma_custom_template_key",
     "Ix2 W4000x11 Ix2"},
    {"SourceMappingColVTableRow", [] { return Bind<SourceMappingColVTableRow>(); }, 28, L"smc_version_no", L"smc_doc_16",
     "Ix3 W64x2 W1 W4000x2 W1 W4000 W64 W4000x17"},
    {"SourceMappingTabVTableRow", [] { return Bind<SourceMappingTabVTableRow>(); }, 27, L"smt_version_no", L"smt_doc_16",
     "Ix3 W64 W22 W4000 Ix2 W4000 W12000 W4000x17"},
    {"SourceMappingXatVTableRow", [] { return Bind<SourceMappingXatVTableRow>(); }, 8, L"smx_version_no", L"smx_custom_where_extend_2",
     "Ix2 W4000x6"},
};
// clang-format on

TEST(RowCatalogue, EveryRowTypeListsItsColumnsInSelectListOrder)
{
    for (const ExpectedRow& expected : kExpectedRows) {
        SCOPED_TRACE(expected.name);
        BoundRow bound = expected.bind();
        ASSERT_EQ(bound.bindings.size(), expected.count);
        EXPECT_EQ(bound.declaredCount, expected.count);
        EXPECT_EQ(bound.bindings.front().ColumnName, expected.first);
        EXPECT_EQ(bound.bindings.back().ColumnName, expected.last);
        EXPECT_EQ(Shape(bound.bindings), expected.shape);
    }
}

// Each entry binds a member of the row it was asked for, no two entries share
// a member (a shared member would let one column's NULL overwrite the other's
// value), and no entry accepts truncated text.
TEST(RowCatalogue, EveryEntryBindsItsOwnMemberOfTheGivenRow)
{
    for (const ExpectedRow& expected : kExpectedRows) {
        SCOPED_TRACE(expected.name);
        BoundRow bound = expected.bind();
        std::set<const void*> buffers;
        for (const auto& binding : bound.bindings) {
            SCOPED_TRACE(binding.ColumnName.size());
            const char* address = reinterpret_cast<const char*>(binding.Buffer);
            EXPECT_GE(address, bound.begin);
            EXPECT_LT(address, bound.begin + bound.size);
            EXPECT_TRUE(buffers.insert(binding.Buffer).second);
            EXPECT_EQ(binding.TruncationAccepted, 0);
        }
    }
}

TEST(RowCatalogue, ListsAreTheSameOnEveryCallAndPointIntoTheGivenRow)
{
    DbcConnectTableRow first;
    DbcConnectTableRow second;
    const auto a = DbcConnectTableRow::GetColumnBindings(first);
    const auto b = DbcConnectTableRow::GetColumnBindings(first);
    const auto c = DbcConnectTableRow::GetColumnBindings(second);
    ASSERT_EQ(a.size(), c.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].ColumnName, c[i].ColumnName);
        EXPECT_EQ(a[i].Buffer, b[i].Buffer);
        EXPECT_NE(a[i].Buffer, c[i].Buffer);
    }
    EXPECT_EQ(a[0].Buffer, &first.dc_obj_key);
    EXPECT_EQ(c[0].Buffer, &second.dc_obj_key);
}

}  // namespace
}  // namespace Orvalin::Dao
