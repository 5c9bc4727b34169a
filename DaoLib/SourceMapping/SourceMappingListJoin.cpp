/*
 * Builds one SELECT that lists source mappings with their parent object, target, routines and
 * templates, and returns it as a row set. The text grows in clause order: fixed joins, routine
 * joins from a table of constants, map joins when a filter needs them, then the conditions and the
 * sort. Each piece carries its own spaces and line ends, so a changed piece must keep them or
 * neighbouring words run together.
 */
#include "DaoLib/SourceMapping/SourceMappingListJoin.h"

#include <string>
#include <utility>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The routine and template headers of a listed mapping: table, alias, and
// the condition that joins it.
struct RoutineJoin {
    // Ends in a space, because the optional "AS " or the alias follows directly.
    const wchar_t* table;
    const wchar_t* alias;
    // Refers to `smt_` and `sma_` columns, so the mapping header and attribute tables must already
    // be joined when it is added.
    const wchar_t* condition;
};

// A build or update key may belong to a procedure or a script, so both header tables are tried for
// each key, and the template header is joined once for each of the four cases. The same tables
// come up repeatedly, which is why the aliases are required. The first entry becomes `LEFT JOIN
// vq_pro_header AS up ON up.ph_obj_key = smt_update_key`, with the table prefix before the table
// name.
constexpr RoutineJoin RoutineJoins[] = {
    {L"vq_pro_header ", L"up\n", L"  ON up.ph_obj_key = smt_update_key\n"},
    {L"vq_tem_header ", L"upt\n", L"  ON upt.th_obj_key = sma_update_template_key\n"},
    {L"vq_scr_header ", L"us\n", L"  ON us.sh_obj_key = smt_update_key\n"},
    {L"vq_tem_header ", L"ust\n", L"  ON ust.th_obj_key = sma_update_template_key\n"},
    {L"vq_pro_header ", L"bp\n", L"  ON bp.ph_obj_key = smt_build_key\n"},
    {L"vq_tem_header ", L"bpt\n", L"  ON bpt.th_obj_key = sma_custom_template_key\n"},
    {L"vq_scr_header ", L"bs\n", L"  ON bs.sh_obj_key = smt_build_key\n"},
    {L"vq_tem_header ", L"bst\n", L"  ON bst.th_obj_key = sma_custom_template_key\n"},
};

}  // namespace

SourceMappingListJoin::SourceMappingListJoin(const Rdbms::IRepositorySettings& settings,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// A group is reached through the projects of the object, so a group joins
// both maps even without a project.
std::shared_ptr<IRowSet<SourceMappingListJoinRow>> SourceMappingListJoin::ListSourceMappings(std::int32_t objectTypeKey,
                                                                                             std::int32_t groupKey,
                                                                                             std::int32_t projectKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring as = m_settings.RdbmsType() == Rdbms::RdbmsTypeOracle ? L"" : L"AS ";
    // The LEFT JOINs keep a mapping that has no attribute row, target or routine. DISTINCT folds
    // the repeated rows that arise when an object is in several projects of the chosen group.
    std::wstring sql = L"SELECT DISTINCT " + ColumnListOf<SourceMappingListJoinRow>() + L"\nFROM " + p +
                       L"vq_obj_object\nJOIN " + p +
                       L"vq_source_mapping_tab\n  ON smt_parent_obj_key = oo_obj_key\nLEFT JOIN " + p +
                       L"vq_source_mapping_att\n  ON sma_source_mapping_key = smt_source_mapping_key\nLEFT JOIN " + p +
                       L"vq_dbc_target\n  ON dt_target_key = oo_target_key\n";
    for (const RoutineJoin& join : RoutineJoins)
        sql += L"LEFT JOIN " + p + join.table + as + join.alias + join.condition;
    // The project map is joined only for a filter, since it can multiply rows. The conditions
    // below test its columns, so rows that found no map entry drop out despite the LEFT JOIN.
    if (projectKey >= 1 || groupKey >= 1)
        sql += L"LEFT JOIN " + p + L"vq_obj_pro_map\n  ON opm_obj_key = oo_obj_key\n";
    // Uses `opm_project_key`, so it has to follow the project map join.
    if (groupKey >= 1)
        sql += L"LEFT JOIN " + p + L"vq_pro_gro_map\n  ON pgm_project_key = opm_project_key\n";

    std::wstring conditions;
    // The first condition opens the WHERE clause and later ones continue it: type 3, group 0,
    // project 7 gives `WHERE oo_type_key = 3 AND opm_project_key = 7`.
    const auto condition = [&conditions](const std::wstring& text) {
        conditions += (conditions.empty() ? L"WHERE " : L"\n  AND ") + text;
    };
    // Only 0 means no restriction here; a negative type key is still put into the condition,
    // unlike the group and project keys.
    if (objectTypeKey != 0)
        condition(L"oo_type_key = " + std::to_wstring(objectTypeKey));
    if (projectKey >= 1)
        condition(L"opm_project_key = " + std::to_wstring(projectKey));
    if (groupKey >= 1)
        condition(L"pgm_group_key = " + std::to_wstring(groupKey));
    // The line end keeps ORDER BY apart from the last key; without conditions, the join text
    // already ends in one.
    if (!conditions.empty())
        sql += conditions + L"\n";
    // With SELECT DISTINCT the sort columns must be in the select list, so the row type has to
    // keep both of them.
    return MakeRdbmsRowSet<SourceMappingListJoinRow>(
        m_statement, sql + L"ORDER BY oo_type_key, smt_table_name" + m_settings.StatementTerminator());
}

std::shared_ptr<ISourceMappingListJoin> MakeSourceMappingListJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingListJoin, SourceMappingListJoin>(args);
}

}  // namespace Orvalin::Dao
