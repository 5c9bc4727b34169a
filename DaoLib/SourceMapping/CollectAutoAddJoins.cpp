/*
 * Finds objects by a text search in the generation specifications of seven header tables. Those
 * tables name their columns with different prefixes, so a loop over a constant table writes one
 * select for each and joins them into a union with common column names. The outer query then adds
 * the object's name and type, its projects and groups, and the name of its update procedure.
 */
#include "DaoLib/SourceMapping/CollectAutoAddJoins.h"

#include <string>

#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The header tables whose objects carry a generation specification and an
// update procedure, in the order of the union.
struct AutoAddHeaderTable {
    // The start of the table's column names, without the underscore: st leads to st_obj_key,
    // st_update_key and st_gen_spec. A table added to the list must have all three columns.
    const wchar_t* prefix;
    // The table name without the repository's own prefix, which is put before it when the query is
    // built.
    const wchar_t* table;
};

constexpr AutoAddHeaderTable kAutoAddHeaderTables[] = {
    {L"st", L"vq_stage_tab"},  {L"at", L"vq_agg_tab"}, {L"dt", L"vq_dim_tab"},  {L"ft", L"vq_fact_tab"},
    {L"nt", L"vq_normal_tab"}, {L"ot", L"vq_ods_tab"}, {L"vt", L"vq_view_tab"},
};

}  // namespace

CollectAutoAddJoins::CollectAutoAddJoins(const Rdbms::IRepositorySettings& settings,
                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The backslash escapes the underscore of "auto_add", so that it stands for
// itself and not for any one character.
std::shared_ptr<IRowSet<CollectAutoAddJoinsRow>> CollectAutoAddJoins::Collect(std::int32_t groupKey,
                                                                              std::int32_t projectKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    std::wstring sql =
        L"SELECT obj_objects.oo_obj_key obj_key, obj_objects.oo_type_key obj_type, obj_objects.oo_name "
        L"obj_name, gen_spec, update_objects.oo_name update_name FROM " +
        p + L"vq_obj_object obj_objects JOIN (\n";
    // UNION ALL goes before every select except the first, so seven tables get six separators and
    // none is left over at the end.
    bool first = true;
    for (const AutoAddHeaderTable& header : kAutoAddHeaderTables) {
        if (!first)
            sql += L"UNION ALL \n";
        first = false;
        const std::wstring h = header.prefix;
        sql += L"SELECT " + h + L"_obj_key AS xkey, " + h + L"_update_key update_key, " + h +
               L"_gen_spec AS gen_spec FROM " + p + header.table + L" \n";
    }
    // The key itself is compared with 0 in the SQL. Group 5 gives pgm_group_key = 5 OR 5 = 0,
    // which filters; group 0 gives 0 = 0, which is true even where the left join left NULL. An
    // object in several projects can come back once for each.
    const std::wstring g = std::to_wstring(groupKey);
    const std::wstring j = std::to_wstring(projectKey);
    sql += L") pair ON obj_objects.oo_obj_key = xkey \nLEFT JOIN " + p +
           L"vq_obj_pro_map ON obj_objects.oo_obj_key = opm_obj_key \nLEFT JOIN " + p +
           L"vq_pro_gro_map ON opm_project_key = pgm_project_key\nLEFT JOIN " + p +
           L"vq_obj_object update_objects ON update_objects.oo_obj_key = update_key\n"
           L"WHERE (gen_spec LIKE '%autoadd%' OR gen_spec LIKE '%auto\\_add%' ESCAPE '\\')\nAND (pgm_group_key = " +
           g + L" OR " + g + L" = 0)\nAND (opm_project_key = " + j + L" OR " + j + L" = 0)" +
           m_settings.StatementTerminator();
    return MakeRdbmsRowSet<CollectAutoAddJoinsRow>(m_statement, sql);
}

std::shared_ptr<ICollectAutoAddJoins> MakeCollectAutoAddJoins(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::CollectAutoAddJoins, CollectAutoAddJoins>(args);
}

}  // namespace Orvalin::Dao
