// Versions of objects: every repository row that describes an object copied
// into the table's versioned twin under one version number, and the version
// record in vq_obj_versions.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/RetentionDate.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Catalog/SysColumnsTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Olap/OlapCubeDimTable.h"
#include "DaoLib/Versions/ObjVersionsTable.h"
#include "DaoLib/Versions/VersionSequenceTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"

namespace Orvalin::Deployment {
namespace {

// One table of a copy chain: the table, its version number column and, where
// the catalog cannot tell it, its key column.
struct VersionCopy {
    // Bare table name without a schema prefix. AllVersion appends "_v" to it for the twin, so
    // vq_dim_tab is copied into vq_dim_tab_v.
    const wchar_t* Table;
    // Stands first in the INSERT's column list, ahead of the columns the catalog reports for the
    // source table. It belongs to the twin: a source table that had it as well would put the name
    // into the list twice.
    const wchar_t* VersionColumn;
    // Left empty, it makes VersionObjectRows look for the one column whose name contains
    // "_obj_key". A name given here is used as it is, without that search.
    const wchar_t* KeyColumn = L"";
};

using VersionChain = std::vector<VersionCopy>;

// These two entries are shared by many chains, because attributes and extended properties are
// found by the same object key as the object's own tables.
const VersionCopy VersionedTableAttributes{L"vq_table_attributes", L"ta_version_no"};
const VersionCopy VersionedExtendedProperties{L"vq_ext_prop_value", L"epv_version_no"};

// Gives four copies in order: the table, its columns, its attributes, its extended properties. The
// result is a fresh vector, so a caller may append further tables, as types 7 and 18 do.
VersionChain VersionedTableChain(const wchar_t* table, const wchar_t* tableColumn, const wchar_t* columns,
                                 const wchar_t* columnsColumn)
{
    return {{table, tableColumn}, {columns, columnsColumn}, VersionedTableAttributes, VersionedExtendedProperties};
}

// Returned by value because type 12 adds vq_view_repl to its own chain; type 6 uses it unchanged.
VersionChain VersionedDimensionChain()
{
    return {{L"vq_dim_tab", L"dt_version_no"},  {L"vq_dim_col", L"dc_version_no"}, {L"vq_hie_header", L"hh_version_no"},
            {L"vq_hie_link", L"hl_version_no"}, VersionedTableAttributes,          VersionedExtendedProperties};
}

const VersionChain& VersionedOlapDimensionChain()
{
    // Built on first use and then shared by reference, since AllVersion walks it once for each
    // dimension key of a cube. Type 24 receives a copy through VersionCopyChain's return by value.
    static const VersionChain chain{
        {L"vq_olap_dim", L"od_version_no"},           {L"vq_olap_dim_att", L"oda_version_no"},
        {L"vq_olap_dim_att_src", L"odas_version_no"}, {L"vq_olap_dim_att_rel", L"odar_version_no"},
        {L"vq_olap_dim_hie", L"odh_version_no"},      {L"vq_olap_dim_hie_level", L"odhl_version_no"}};
    return chain;
}

// The tables of an object type in copy order; empty for a type without
// versions.
VersionChain VersionCopyChain(int objectType)
{
    // Several types live in the same tables and so share a chain: 2 with 5, 21 with 22, and 27 to
    // 32. Numbers without a case, such as 14 or 25, reach the default, and the empty chain tells
    // AllVersion to stop.
    switch (objectType) {
        case 1:
            return {{L"vq_pro_header", L"ph_version_no"}, {L"vq_pro_line", L"pl_version_no"}, VersionedTableAttributes};
        case 2:
        case 5:
            return {{L"vq_fact_tab", L"ft_version_no"},
                    {L"vq_fact_col", L"fc_version_no"},
                    {L"vq_fact_kpi", L"fk_version_no"},
                    VersionedTableAttributes,
                    VersionedExtendedProperties};
        case 3:
            return {{L"vq_scr_header", L"sh_version_no"}, {L"vq_scr_line", L"sl_version_no"}};
        case 4:
            return {{L"vq_tem_header", L"th_version_no"}, {L"vq_tem_line", L"tl_version_no"}, VersionedTableAttributes};
        case 6:
            return VersionedDimensionChain();
        case 12: {
            VersionChain chain = VersionedDimensionChain();
            chain.push_back({L"vq_view_repl", L"vr_version_no"});
            return chain;
        }
        case 7: {
            VersionChain chain =
                VersionedTableChain(L"vq_stage_tab", L"st_version_no", L"vq_stage_col", L"sc_version_no");
            chain.push_back({L"vq_column_relationship", L"cr_version_no"});
            return chain;
        }
        case 8:
            return VersionedTableChain(L"vq_load_tab", L"lt_version_no", L"vq_load_col", L"lc_version_no");
        case 9:
            return VersionedTableChain(L"vq_agg_tab", L"at_version_no", L"vq_agg_col", L"ac_version_no");
        case 10:
            return {{L"vq_index_header", L"ih_version_no"}, {L"vq_index_col", L"ic_version_no"}};
        case 11:
            // The default template table names its key column, because ddt_connect_key does not
            // contain "_obj_key" and the search by name would not pick it.
            return {{L"vq_dbc_connect", L"dc_version_no"},
                    VersionedTableAttributes,
                    VersionedExtendedProperties,
                    {L"vq_dbc_default_template", L"ddt_version_no", L"ddt_connect_key"}};
        case 13:
            return VersionedTableChain(L"vq_export_tab", L"et_version_no", L"vq_export_col", L"ec_version_no");
        case 15:
            return {{L"vq_cube_tab", L"ct_version_no"},           {L"vq_cube_mea", L"cm_version_no"},
                    {L"vq_cube_dim", L"cd_version_no"},           {L"vq_cube_level", L"cl_version_no"},
                    {L"vq_cube_level_member", L"clm_version_no"}, {L"vq_cube_part", L"cp_version_no"},
                    {L"vq_cube_hie", L"ch_version_no"},           {L"vq_cube_drill", L"cdr_version_no"}};
        case 18: {
            VersionChain chain =
                VersionedTableChain(L"vq_view_tab", L"vt_version_no", L"vq_view_col", L"vc_version_no");
            chain.push_back({L"vq_view_repl", L"vr_version_no"});
            return chain;
        }
        case 20:
            return VersionedTableChain(L"vq_join_tab", L"jt_version_no", L"vq_join_col", L"jc_version_no");
        case 21:
        case 22:
            return VersionedTableChain(L"vq_retro_tab", L"rt_version_no", L"vq_retro_col", L"rc_version_no");
        case 23:
            // Holds the tables copied by the cube's own key. The dimensions the cube uses have
            // keys of their own and are copied by AllVersion in a second pass.
            return {{L"vq_olap_cube", L"oc_version_no"},           {L"vq_olap_cube_act", L"oca_version_no"},
                    {L"vq_olap_cube_act_par", L"ocap_version_no"}, {L"vq_olap_cube_act_drill", L"ocad_version_no"},
                    {L"vq_olap_cube_calc", L"occ_version_no"},     {L"vq_olap_cube_dim", L"ocd_version_no"},
                    {L"vq_olap_cube_dim_att", L"ocda_version_no"}, {L"vq_olap_cube_dim_hie", L"ocdh_version_no"},
                    {L"vq_olap_cube_kpi", L"ock_version_no"},      {L"vq_olap_cube_mgp", L"ocm_version_no"},
                    {L"vq_olap_cube_mgp_mea", L"ocmm_version_no"}, {L"vq_olap_mgp", L"om_version_no"},
                    {L"vq_olap_mgp_mea", L"omm_version_no"},       {L"vq_olap_mgp_dim", L"omd_version_no"},
                    {L"vq_olap_mgp_dim_att", L"omda_version_no"},  {L"vq_olap_mgp_part", L"omp_version_no"},
                    {L"vq_olap_perspect", L"op_version_no"},       {L"vq_olap_perspect_obj", L"opo_version_no"},
                    {L"vq_olap_trans", L"ot_version_no"},          {L"vq_olap_trans_obj", L"oto_version_no"}};
        case 24:
            return VersionedOlapDimensionChain();
        case 26:
            return VersionedTableChain(L"vq_ods_tab", L"ot_version_no", L"vq_ods_col", L"oc_version_no");
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
            return VersionedTableChain(L"vq_normal_tab", L"nt_version_no", L"vq_normal_col", L"nc_version_no");
        default:
            return {};
    }
}

constexpr int VersionedOlapCubeType = 23;

// The OLAP dimension keys of a cube's dimension rows: a NULL key is 0, a value
// of any other length than an integer's std::logic_error "Data is not valid".
std::shared_ptr<Dao::IRowSet<std::int32_t>> CubeDimensionKeyRowSet(
    std::shared_ptr<Dao::IRowSet<Dao::OlapCubeDimTableRow>> rows)
{
    // A row with a NULL key still yields an entry, so the result has as many keys as there are
    // rows, and the copies for such an entry filter on key 0.
    return Dao::TransformRowSet(std::move(rows), [](const Dao::OlapCubeDimTableRow& row) -> std::int32_t {
        return row.ocd_dim_key.IsNull() ? 0 : row.ocd_dim_key.Value();
    });
}

}  // namespace

// Draws one version number, copies the object's rows under it, then for a cube those of its
// dimensions, and writes the vq_obj_versions record last. A false from one of the object's own
// copies ends the method before that record is written, while a failed statement leaves as a
// DeploymentError.
void DeployerController::AllVersion(std::int32_t objectKey, const CString& objectName, int objectType,
                                    const CString& description)
{
    CancellationCheck cancellation(*m_cancelFlag);
    // A clock set in m_versionClock replaces the system time, so the retention date can be worked
    // out from a chosen moment.
    const RetentionDate keepUntil = AutoVersionRetention(m_versionClock ? m_versionClock() : std::time(nullptr));
    const std::wstring userName = EffectiveUserLoginName();

    // The keys are read to the end before anything is copied. A key of the wrong length therefore
    // throws before a version number is requested or a row written. For types other than 23 the
    // list stays empty.
    std::vector<std::int32_t> dimensionKeys;
    if (objectType == VersionedOlapCubeType) {
        const auto keys = CubeDimensionKeyRowSet(m_dataAccess->GetOlapCubeDimTable()->ListByObject(objectKey));
        for (; !keys->AtEnd(); keys->MoveNext())
            dimensionKeys.push_back(keys->Current());
    }

    // The number is requested before the chain is looked up, so a type without versions, such as
    // 14, requests one too and then returns with nothing copied or recorded.
    const std::int32_t versionNumber = m_dataAccess->GetVersionSequenceTable()->GetNextVersionNumber();
    cancellation.Check();

    const VersionChain chain = VersionCopyChain(objectType);
    if (chain.empty())
        return;
    // Each table is read from the repository and written to its twin: type 3 fills vq_scr_header_v
    // and then vq_scr_line_v, both with the same number.
    for (const VersionCopy& copy : chain) {
        if (!VersionObjectRows(objectKey, copy.Table, CString(copy.Table) + L"_v", copy.VersionColumn, versionNumber,
                               copy.KeyColumn))
            return;
    }
    bool lastCopied = true;
    // Dimension rows go under the cube's version number but are selected by the dimension's key.
    // That shared number is what ties them to the cube's version.
    for (const std::int32_t dimensionKey : dimensionKeys) {
        for (const VersionCopy& copy : VersionedOlapDimensionChain()) {
            lastCopied = VersionObjectRows(dimensionKey, copy.Table, CString(copy.Table) + L"_v", copy.VersionColumn,
                                           versionNumber, copy.KeyColumn);
            if (!lastCopied)
                break;
        }
    }
    if (!lastCopied)
        return;

    cancellation.Check();
    // Only the object itself gets a record. The dimensions copied along with a cube have none of
    // their own and are reached through the cube's number.
    m_dataAccess->GetObjVersionsTable()->Insert(versionNumber, objectKey, objectName, objectType, description, userName,
                                                keepUntil.Year, keepUntil.Month, keepUntil.Day, 0);
}

// Copies the rows of one object with a single INSERT ... SELECT whose columns come from the
// catalog, so a column added to both tables needs no change here. Returns false, after a message,
// when the key column cannot be settled; throws when a statement fails. The number of rows copied
// is not looked at, so true says only that the statement succeeded.
bool DeployerController::VersionObjectRows(std::int32_t objectKey, const CString& table, const CString& versionedTable,
                                           const CString& versionColumn, int versionNumber, const CString& keyColumn)
{
    const CString prefix = m_dataAccess->GetStatementAffixes().first;
    // Both halves grow in step, which keeps every column at the same position in each. The version
    // column is matched by the literal number that opens the SELECT. As the columns are named, the
    // twin may hold them in another order.
    CString insertPart = L"INSERT INTO " + prefix + versionedTable + L"\n(" + versionColumn;
    CString selectPart = L")\nSELECT " + std::to_wstring(versionNumber);
    const CString fromPart = L"\nFROM " + prefix + table;

    // The schema only narrows the catalog lookups; the statement itself uses the prefix from the
    // statement affixes. On any other database it stays empty.
    CString schema;
    if (m_dataAccess->IsDb2() || m_dataAccess->IsTeradata())
        schema = m_model->GetMetaSchema();
    else if (m_dataAccess->IsOracle())
        schema = m_model->GetMetaUser();
    else if (m_dataAccess->IsSqlServer())
        schema = L"dbo";

    std::vector<CString> keyColumns;
    const std::vector<std::wstring> columns =
        m_dataAccess->GetSysColumnsTable()->GetByTableNameAndDatabaseName(table, schema);
    for (const std::wstring& column : columns) {
        insertPart += L", " + column;
        selectPart += L", " + column;
        // Letter case is ignored because catalogs differ in it: Oracle reports unquoted names in
        // upper case, so SH_OBJ_KEY has to count as well.
        if (ContainsIgnoreAsciiCase(column, L"_obj_key"))
            keyColumns.push_back(column);
    }

    CString key = keyColumn;
    if (key.empty()) {
        if (keyColumns.empty()) {
            Information(table, L"Unable to version " + table + L". No object key was found.");
            return false;
        }
        // With two candidates neither is taken, since filtering on the wrong one would copy rows
        // that belong to other objects.
        if (keyColumns.size() > 1) {
            Information(table, L"Unable to version " + table + L". Multiple object keys were found.");
            return false;
        }
        key = keyColumns.front();
    }

    // With object key 42 and version 7, vq_scr_line gives an INSERT INTO vq_scr_line_v that lists
    // sl_version_no and the columns, then SELECT 7 with the same columns, FROM vq_scr_line, WHERE
    // the key column = 42.
    const CString sql =
        insertPart + selectPart + fromPart + L"\n" + L"WHERE " + key + L" = " + std::to_wstring(objectKey);
    // Builds the exception without throwing it, so that each place below keeps its own visible
    // throw.
    const auto failed = [&table](const CString& error) {
        return DeploymentError(DeploymentError::InvalidMetadata, L"Unable to version " + table + L".\n" + error);
    };
    // A versioned table whose identity column is among those copied takes
    // the copied keys only under SQL Server's IDENTITY_INSERT, which the
    // session holds for one table at a time: on for the copy alone, and off
    // again however the copy ends.
    std::optional<CString> identityInsert;
    // The identity column is looked up on the twin but compared with the source's columns. If it
    // is not among them, SQL Server generates its value and the setting is not needed.
    if (m_dataAccess->IsSqlServer())
        if (const auto identity = m_dataAccess->GetSysColumnsTable()->GetIdentityColumn(versionedTable, schema);
            identity && std::any_of(columns.begin(), columns.end(), [&](const std::wstring& column) {
                return EqualsIgnoreAsciiCase(column, *identity);
            }))
            identityInsert = L"SET IDENTITY_INSERT " + prefix + versionedTable;
    if (identityInsert) {
        const MetaSqlResult on = ExecuteMetaStatement(*identityInsert + L" ON");
        // Nothing has been copied or switched on at this point, so there is nothing to undo.
        if (!on.Succeeded)
            throw failed(on.Error);
    }
    MetaSqlResult result;
    try {
        result = ExecuteMetaStatement(sql);
    } catch (...) {
        // The outcome of switching off is dropped here, so the exception that ended the copy is
        // the one the caller sees.
        if (identityInsert)
            EndIdentityInsert(*identityInsert);
        throw;
    }
    if (identityInsert) {
        const MetaSqlResult off = EndIdentityInsert(*identityInsert);
        // The copy's own error takes precedence: when both statements fail, this throw is skipped
        // and the next check reports the copy's error.
        if (result.Succeeded && !off.Succeeded)
            throw failed(off.Error);
    }
    if (!result.Succeeded)
        throw failed(result.Error);
    return true;
}

// Turns a std::exception from the OFF statement into a failed result. VersionObjectRows calls this
// while handling another exception, which must not be replaced by a new one.
MetaSqlResult DeployerController::EndIdentityInsert(const CString& identityInsert)
{
    try {
        return ExecuteMetaStatement(identityInsert + L" OFF");
    } catch (const std::exception& error) {
        return {false, WideFromExceptionText(error.what())};
    }
}

}  // namespace Orvalin::Deployment
