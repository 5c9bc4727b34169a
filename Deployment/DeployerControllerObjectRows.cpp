// An object's rows in the repository: every row of its kind's tables
// deleted, and a table with its indexes put into a project.
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Columns/ColumnRelationshipTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/ExtendedProperties/ExtPropValueTable.h"
#include "DaoLib/Indexes/IndexHeaderTable.h"
#include "DaoLib/Projects/ObjProMapTable.h"
#include "DaoLib/SourceMapping/SourceMappingEntityJoin.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "RdbmsLib/ExceptionBase.h"

namespace Orvalin::Deployment {
namespace {

// One deletion of an object's rows: the table without its prefix, the key
// column and whether the column is compared with the object's name.
struct ObjectRowEntry {
    const wchar_t* Table;
    const wchar_t* KeyColumn;
    bool ByName = false;
};

using ObjectRowList = std::vector<ObjectRowEntry>;

const ObjectRowEntry AttributeRows{L"vq_table_attributes", L"ta_obj_key"};
const ObjectRowEntry HierarchyLinkRows{L"vq_hie_link", L"hl_obj_key"};
const ObjectRowEntry HierarchyHeaderRows{L"vq_hie_header", L"hh_obj_key"};
const ObjectRowEntry CheckoutRows{L"vq_obj_checkout", L"oc_obj_key"};
const ObjectRowEntry ProjectRows{L"vq_obj_pro_map", L"opm_obj_key"};
const ObjectRowEntry RegistryRows{L"vq_obj_object", L"oo_obj_key"};
// The attribute values of an object and of its columns (an XML application
// writes them): left behind, the object's next definition under the same key
// would meet its old values, and its old columns' values would name columns
// that are gone.
const ObjectRowEntry ObjectAttributeRows{L"vq_object_attributes", L"oat_obj_key"};
const ObjectRowEntry ColumnAttributeRows{L"vq_column_attributes", L"ca_obj_key"};

// A table kind: its table and column rows, then attributes, hierarchies,
// check-out and registry; the project map last for a file set.
ObjectRowList TableKindRows(const wchar_t* table, const wchar_t* tableKey, const wchar_t* columns,
                            const wchar_t* columnsKey)
{
    return {{table, tableKey},   {columns, columnsKey}, AttributeRows, HierarchyLinkRows,
            HierarchyHeaderRows, CheckoutRows,          RegistryRows};
}

// The rows of the kind in deletion order, and whether the project map
// follows them for a file-set application; empty for a kind without rows.
ObjectRowList KindRowList(int kind, bool& projectMapLast)
{
    projectMapLast = false;
    switch (kind) {
        case 1:
            return {{L"vq_pro_header", L"ph_obj_key"},
                    {L"vq_pro_line", L"pl_obj_key"},
                    ProjectRows,
                    AttributeRows,
                    CheckoutRows,
                    RegistryRows};
        case 2:
        case 5:
            projectMapLast = true;
            return TableKindRows(L"vq_fact_tab", L"ft_obj_key", L"vq_fact_col", L"fc_obj_key");
        case 3:
            return {{L"vq_scr_header", L"sh_obj_key"},
                    {L"vq_scr_line", L"sl_obj_key"},
                    ProjectRows,
                    CheckoutRows,
                    RegistryRows};
        case 4:
            return {{L"vq_tem_header", L"th_obj_key"},
                    {L"vq_tem_line", L"tl_obj_key"},
                    {L"vq_dbc_default_template", L"ddt_template_key"},
                    ProjectRows,
                    AttributeRows,
                    CheckoutRows,
                    RegistryRows};
        case 6:
        case 12:
            projectMapLast = true;
            return TableKindRows(L"vq_dim_tab", L"dt_obj_key", L"vq_dim_col", L"dc_obj_key");
        case 7:
            projectMapLast = true;
            return TableKindRows(L"vq_stage_tab", L"st_obj_key", L"vq_stage_col", L"sc_obj_key");
        case 8:
            projectMapLast = true;
            return {{L"vq_load_tab", L"lt_obj_key"},
                    {L"vq_load_col", L"lc_obj_key"},
                    {L"vq_load_act", L"la_obj_key"},
                    AttributeRows,
                    CheckoutRows,
                    HierarchyLinkRows,
                    HierarchyHeaderRows,
                    RegistryRows};
        case 9:
            projectMapLast = true;
            return TableKindRows(L"vq_agg_tab", L"at_obj_key", L"vq_agg_col", L"ac_obj_key");
        case 10:
            projectMapLast = true;
            return {{L"vq_index_header", L"ih_index_key"},
                    {L"vq_index_col", L"ic_index_key"},
                    AttributeRows,
                    CheckoutRows,
                    RegistryRows};
        case 13:
            return {{L"vq_export_tab", L"et_obj_key"},
                    {L"vq_export_col", L"ec_obj_key"},
                    AttributeRows,
                    CheckoutRows,
                    ProjectRows,
                    RegistryRows};
        case 15:
            return {{L"vq_cube_mea", L"cm_obj_key"},
                    {L"vq_cube_dim", L"cd_obj_key"},
                    {L"vq_cube_drill", L"cdr_obj_key"},
                    {L"vq_cube_level", L"cl_obj_key"},
                    {L"vq_cube_level_member", L"clm_obj_key"},
                    {L"vq_cube_hie", L"ch_obj_key"},
                    {L"vq_cube_part", L"cp_obj_key"},
                    {L"vq_cube_tab", L"ct_obj_key"},
                    ProjectRows,
                    CheckoutRows,
                    RegistryRows};
        case 16:
            // A virtual cube is written as a cube's row with its dimensions
            // and their hierarchies, named after its source cubes: the
            // cube's tables that it has, in the cube's order.
            return {{L"vq_cube_dim", L"cd_obj_key"},
                    {L"vq_cube_hie", L"ch_obj_key"},
                    {L"vq_cube_tab", L"ct_obj_key"},
                    ProjectRows,
                    CheckoutRows,
                    RegistryRows};
        case 18:
            projectMapLast = true;
            return {{L"vq_view_tab", L"vt_obj_key"},
                    {L"vq_view_col", L"vc_obj_key"},
                    {L"vq_view_repl", L"vr_obj_key"},
                    AttributeRows,
                    HierarchyLinkRows,
                    HierarchyHeaderRows,
                    CheckoutRows,
                    RegistryRows};
        case 20:
            return {{L"vq_join_tab", L"jt_obj_key"},
                    {L"vq_join_col", L"jc_obj_key"},
                    AttributeRows,
                    HierarchyLinkRows,
                    HierarchyHeaderRows,
                    CheckoutRows,
                    ProjectRows,
                    RegistryRows};
        case 21:
        case 22:
            return {{L"vq_retro_tab", L"rt_obj_key"},
                    {L"vq_retro_col", L"rc_obj_key"},
                    AttributeRows,
                    HierarchyLinkRows,
                    HierarchyHeaderRows,
                    CheckoutRows,
                    ProjectRows,
                    RegistryRows};
        case 23:
            return {{L"vq_olap_trans_obj", L"oto_obj_key"},
                    {L"vq_olap_trans", L"ot_obj_key"},
                    {L"vq_olap_perspect_obj", L"opo_obj_key"},
                    {L"vq_olap_perspect", L"op_obj_key"},
                    {L"vq_olap_mgp_part", L"omp_obj_key"},
                    {L"vq_olap_mgp_dim_att", L"omda_obj_key"},
                    {L"vq_olap_mgp_dim", L"omd_obj_key"},
                    {L"vq_olap_mgp_mea", L"omm_obj_key"},
                    {L"vq_olap_mgp", L"om_obj_key"},
                    {L"vq_olap_cube_mgp_mea", L"ocmm_obj_key"},
                    {L"vq_olap_cube_mgp", L"ocm_obj_key"},
                    {L"vq_olap_cube_kpi", L"ock_obj_key"},
                    {L"vq_olap_cube_dim_hie", L"ocdh_obj_key"},
                    {L"vq_olap_cube_dim_att", L"ocda_obj_key"},
                    {L"vq_olap_cube_dim", L"ocd_obj_key"},
                    {L"vq_olap_cube_calc", L"occ_obj_key"},
                    {L"vq_olap_cube_act_drill", L"ocad_obj_key"},
                    {L"vq_olap_cube_act_par", L"ocap_obj_key"},
                    {L"vq_olap_cube_act", L"oca_obj_key"},
                    {L"vq_olap_cube", L"oc_obj_key"},
                    ProjectRows,
                    CheckoutRows,
                    RegistryRows};
        case 24:
            return {{L"vq_olap_dim_hie_level", L"odhl_obj_key"},
                    {L"vq_olap_dim_hie", L"odh_obj_key"},
                    {L"vq_olap_dim_att_rel", L"odar_obj_key"},
                    {L"vq_olap_dim_att_src", L"odas_obj_key"},
                    {L"vq_olap_dim_att", L"oda_obj_key"},
                    {L"vq_olap_dim", L"od_obj_key"},
                    ProjectRows,
                    CheckoutRows,
                    RegistryRows};
        case 26:
            projectMapLast = true;
            return TableKindRows(L"vq_ods_tab", L"ot_obj_key", L"vq_ods_col", L"oc_obj_key");
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
            projectMapLast = true;
            return TableKindRows(L"vq_normal_tab", L"nt_obj_key", L"vq_normal_col", L"nc_obj_key");
        case 50:
            return {{L"vq_wrk_job_ctrl", L"wjc_job_key"},
                    {L"vq_wrk_task_ctrl", L"wtc_job_key"},
                    {L"vq_wrk_job_dependency", L"wjd_child_job_name", true},
                    {L"vq_wrk_dependency", L"wdp_job_key"}};
        case 53:
            return {{L"dss_parameter", L"dss_parameter_name", true}};
        default:
            return {};
    }
}

// The kind a unit of an object of the type is marked as.
const wchar_t* MarkedKindOf(int kind)
{
    return kind == 50 ? L"job" : kind == 53 ? L"parameter" : L"object";
}

// The kind's rows; an object's attribute values go right before its
// registry row, which ends the list of every object kind.
ObjectRowList RowListOfKind(int kind, bool& projectMapLast)
{
    ObjectRowList rows = KindRowList(kind, projectMapLast);
    if (kind >= 1 && kind <= 32 && !rows.empty())
        rows.insert(rows.end() - 1, {ObjectAttributeRows, ColumnAttributeRows});
    return rows;
}

}  // namespace

void DeployerController::DeleteObjectRows(std::int32_t objectKey, const CString& objectName, int kind, bool withMarkers)
{
    const bool fileSet = m_model->IsFileSetApplication();
    bool projectMapLast = false;
    ObjectRowList rows = RowListOfKind(kind, projectMapLast);
    if (rows.empty())
        return;
    if (projectMapLast && fileSet)
        rows.push_back(ProjectRows);

    // The markers of the object go with its last rows: the object gone, a
    // run after it would otherwise tell the user to deploy it again.
    std::optional<UnitMarkerWrite> markers;
    if (withMarkers && m_dataAccess->UnitMarkerKey())
        markers = UnitMarkerWrite{ObjectMarkerDelete(MarkedKindOf(kind), objectName), false};
    const auto [prefix, terminator] = m_dataAccess->GetStatementAffixes();
    for (const ObjectRowEntry& entry : rows) {
        CheckCancelled();
        CString sql = L"DELETE FROM " + prefix + entry.Table + L"\n";
        if (entry.ByName)
            sql += CString(L"WHERE UPPER(") + entry.KeyColumn + L") = UPPER('" + ReplaceAll(objectName, L"'", L"''") +
                   L"')";
        else
            sql += CString(L"WHERE ") + entry.KeyColumn + L" = " + std::to_wstring(objectKey);
        sql += terminator;
        const MetaSqlResult result =
            ExecuteMetaStatement(sql, &entry == &rows.back() ? markers : std::optional<UnitMarkerWrite>());
        if (!result.Succeeded)
            m_view->DeploymentInformation({L"Attempt to delete object rows has failed!", result.Error});
    }

    // The clean-ups below are keyed by object key: a job's or a parameter's
    // key would name some unrelated object's rows.
    if (kind < 1 || kind > 32)
        return;
    try {
        m_dataAccess->GetExtPropValueTable()->DeleteByObjKey(objectKey);
    } catch (const Rdbms::ExceptionBase& error) {
        m_view->DeploymentInformation(
            {L"Attempt to remove vq_ext_prop_value object has failed!", WideExceptionMessage(error)});
    }
    try {
        m_dataAccess->GetColumnRelationshipTable()->DeleteByObjKey(objectKey);
    } catch (const Rdbms::ExceptionBase& error) {
        m_view->DeploymentInformation(
            {L"Received an error while deleting Column Relationships from the Metadata "
             L"Repository",
             WideExceptionMessage(error)});
    }
    try {
        m_dataAccess->GetSourceMappingEntityJoin()->DeleteSourceMappingsOfObject(objectKey);
    } catch (const std::exception& error) {
        m_view->DeploymentInformation(
            {L"Attempt to delete the source mappings has failed!", WideExceptionMessage(error)});
    }
}

void DeployerController::AddTableToProject(std::int32_t projectKey, const CString& tableName)
{
    const std::int32_t tableKey = m_dataAccess->GetObjectKey(tableName);
    if (tableKey < 0)
        return;
    std::vector<std::int32_t> keys{tableKey};
    const auto indexes = m_dataAccess->GetIndexHeaderTable()->SelectByObjKey(tableKey, std::nullopt);
    for (; !indexes->AtEnd(); indexes->MoveNext())
        keys.push_back(indexes->Current().ih_index_key.Value());
    const auto projectMap = m_dataAccess->GetObjProMapTable();
    for (const std::int32_t key : keys) {
        if (projectMap->GetByProjectKeyAndObjKey(projectKey, key)->WasEmpty())
            projectMap->Insert(projectKey, key, std::nullopt, std::nullopt);
    }
}

}  // namespace Orvalin::Deployment
