#include "DaoLib/SourceMapping/GetTableSources.h"

#include <stdexcept>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

GetTableSources::GetTableSources(const Rdbms::IRepositorySettings& settings,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<GetTableSourcesRow>> GetTableSources::ListSources(std::int32_t objectType, std::int32_t key,
                                                                          std::int32_t groupKey,
                                                                          std::int32_t projectKey,
                                                                          std::int32_t dwConnectionKey,
                                                                          bool includeJoinColumns)
{
    const std::wstring sql = BuildQuery(key, objectType, groupKey, projectKey, dwConnectionKey, includeJoinColumns);
    if (sql.empty()) {
        auto none = std::make_shared<EmptyRowSet<GetTableSourcesRow>>();
        none->FetchFirst();
        return none;
    }
    return MakeRdbmsRowSet<GetTableSourcesRow>(m_statement, sql);
}

// No terminator and no source-mapping union: the mapping's own sources.
std::shared_ptr<IRowSet<GetTableSourcesRow>> GetTableSources::ListSourceMappingSources(std::int32_t sourceMappingKey)
{
    const std::wstring filter = BuildFilter(0, 0, sourceMappingKey, SourceMappingObjectTypeKey, false);
    return MakeRdbmsRowSet<GetTableSourcesRow>(m_statement, BuildSourceMappingSourcesQuery(filter));
}

std::wstring GetTableSources::BuildQuery(std::int32_t key, std::int32_t objectType, std::int32_t groupKey,
                                         std::int32_t projectKey, std::int32_t dwConnectionKey, bool includeJoinColumns)
{
    const int rdbmsType = m_settings.RdbmsType();
    if (rdbmsType == 0)
        throw std::logic_error("Can't handle DB type Local");
    if (objectType == 8 && dwConnectionKey == -1)
        throw std::logic_error("Load table type requires a valid DW connection key");
    const std::wstring filter = BuildFilter(groupKey, projectKey, key, objectType, includeJoinColumns);

    std::wstring query;
    switch (objectType) {
        case 2:
        case 5:
        case 6:
        case 7:
        case 9:
        case 12:
        case 18:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
            query = BuildColumnSourcesQuery(filter, objectType);
            break;
        case 8:
            query = BuildLoadSourcesQuery(filter, dwConnectionKey);
            break;
        case 13:
        case 20:
        case 21:
        case 22:
            query = BuildExportJoinRetroSourcesQuery(filter, objectType);
            break;
        case 15:
            query = BuildHeaderSourcesQuery(filter, L"ct", L"vq_cube_tab", L"ct_fact_table", L"");
            break;
        case 23:
            query = BuildHeaderSourcesQuery(filter, L"om", L"vq_olap_mgp", L"om_source_table", L"OLAP Process");
            break;
        case 24:
            query = BuildHeaderSourcesQuery(filter, L"od", L"vq_olap_dim", L"od_source_table", L"OLAP Process");
            break;
        case SourceMappingObjectTypeKey:
            query = BuildSourceMappingSourcesQuery(filter);
            break;
        default:
            break;
    }
    if (query.empty())
        return query;
    if (ObjectTypeTakesSourceMappings(rdbmsType, objectType)) {
        std::wstring mappingFilter = L"WHERE 1 = 1\n";
        if (key != 0)
            mappingFilter += L"AND smt_parent_obj_key = " + std::to_wstring(key) + L"\n";
        query = AddSourceMappingSources(mappingFilter, objectType, query);
    }
    return query + m_settings.StatementTerminator();
}

// A zero group or project makes its condition true for every row; the
// project tables are joined only when one of the two is given.
std::wstring GetTableSources::BuildFilter(std::int32_t groupKey, std::int32_t projectKey, std::int32_t key,
                                          std::int32_t objectType, bool includeJoinColumns) const
{
    if (groupKey == 0 && projectKey == 0 && key == 0 && includeJoinColumns)
        return {};
    const std::wstring& p = m_settings.TablePrefix();
    const bool byProject = groupKey != 0 || projectKey != 0;
    std::wstring filter;
    if (byProject) {
        filter += L"LEFT JOIN " + p + L"vq_obj_pro_map ON obj_objects.oo_obj_key = opm_obj_key\nLEFT JOIN " + p +
                  L"vq_pro_gro_map ON opm_project_key = pgm_project_key\n";
    }
    filter += L"WHERE 1 = 1\n";
    if (byProject) {
        const std::wstring g = std::to_wstring(groupKey);
        const std::wstring j = std::to_wstring(projectKey);
        filter += L"AND (pgm_group_key = " + g + L" OR " + g + L" = 0)\nAND (opm_project_key = " + j + L" OR " + j +
                  L" = 0)\n";
    }
    if (key != 0) {
        const std::wstring column = objectType == SourceMappingObjectTypeKey
                                        ? std::wstring(L"smc_source_mapping_key")
                                        : MetaTableColumnPrefix(objectType) + L"_obj_key";
        filter += L"AND " + column + L" = " + std::to_wstring(key) + L"\n";
    }
    if (!includeJoinColumns && ObjectTypeHasJoinFlag(objectType))
        filter += L"AND COALESCE(UPPER(" + MetaColumnPrefix(objectType) + L"_join_flag), 'N') <> 'Y'\n";
    return filter;
}

std::wstring GetTableSources::ColumnSourcesQuery(const std::wstring& filter, std::int32_t objectType,
                                                 bool withUpdateName) const
{
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring cp = MetaColumnPrefix(objectType);
    const std::wstring tp = MetaTableColumnPrefix(objectType);
    std::wstring sql =
        L"SELECT DISTINCT obj_objects.oo_obj_key obj_key, obj_objects.oo_type_key obj_type, "
        L"obj_objects.oo_name table_name, ";
    sql += withUpdateName ? L"update_objects.oo_name" : L"CAST(NULL AS CHAR)";
    sql += L" update_name, " + cp + L"_obj_key derived_obj_key\nFROM " + p + L"vq_obj_object obj_objects\nJOIN " + p +
           MetaColumnTableName(objectType) + L" ON LOWER(" + cp + L"_src_table) = LOWER(obj_objects.oo_name)\nJOIN " +
           p + MetaTableName(objectType) + L" ON " + cp + L"_obj_key = " + tp + L"_obj_key\n";
    if (withUpdateName)
        sql +=
            L"LEFT JOIN " + p + L"vq_obj_object update_objects ON " + tp + L"_update_key = update_objects.oo_obj_key\n";
    return sql + filter;
}

std::wstring GetTableSources::BuildColumnSourcesQuery(const std::wstring& filter, std::int32_t objectType)
{
    return ColumnSourcesQuery(filter, objectType, true);
}

std::wstring GetTableSources::BuildExportJoinRetroSourcesQuery(const std::wstring& filter, std::int32_t objectType)
{
    return ColumnSourcesQuery(filter, objectType, objectType != 13);
}

// Only load tables that load from the DW connection or from a target's
// connection qualify; with an empty filter the condition joins the ON clause.
std::wstring GetTableSources::BuildLoadSourcesQuery(const std::wstring& filter, std::int32_t dwConnectionKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    return L"SELECT DISTINCT oo_obj_key obj_key, oo_type_key obj_type, oo_name table_name, CAST(NULL AS CHAR) "
           L"update_name, lc_obj_key derived_obj_key\nFROM " +
           p + L"vq_obj_object obj_objects\nJOIN " + p + L"vq_load_col ON LOWER(lc_src_table) = LOWER(oo_name)\nJOIN " +
           p + L"vq_load_tab ON lt_obj_key = lc_obj_key\n" + filter + L"AND (lt_connect_key = " +
           std::to_wstring(dwConnectionKey) + L" OR lt_connect_key IN (SELECT DISTINCT dt_connect_key FROM " + p +
           L"vq_dbc_target))";
}

std::wstring GetTableSources::BuildHeaderSourcesQuery(const std::wstring& filter, const std::wstring& headerPrefix,
                                                      const std::wstring& headerTable, const std::wstring& sourceColumn,
                                                      const std::wstring& updateName)
{
    const std::wstring& p = m_settings.TablePrefix();
    std::wstring source;
    switch (m_settings.RdbmsType()) {
        case Rdbms::RdbmsTypeSqlServer:
            source = L"CONVERT(VARCHAR(64), " + sourceColumn + L")";
            break;
        case Rdbms::RdbmsTypeDb2:
            source = L"TRIM(CHAR(" + sourceColumn + L"))";
            break;
        default:
            source = sourceColumn;
            break;
    }
    const std::wstring update = updateName.empty() ? std::wstring(L"CAST(NULL AS CHAR)") : L"'" + updateName + L"'";
    return L"SELECT DISTINCT oo_obj_key obj_key, oo_type_key obj_type, oo_name table_name, " + update +
           L" update_name, " + headerPrefix + L"_obj_key derived_obj_key\nFROM " + p +
           L"vq_obj_object obj_objects\nJOIN " + p + headerTable + L" ON LOWER(" + source + L") = LOWER(oo_name)\n" +
           filter;
}

// The names compare exactly here, without LOWER.
std::wstring GetTableSources::BuildSourceMappingSourcesQuery(const std::wstring& filter) const
{
    const std::wstring& p = m_settings.TablePrefix();
    return L"SELECT DISTINCT obj_objects.oo_obj_key obj_key, obj_objects.oo_type_key obj_type, obj_objects.oo_name "
           L"table_name, update_objects.oo_name update_name, smc_source_mapping_key derived_obj_key\nFROM " +
           p + L"vq_obj_object obj_objects\nJOIN " + p +
           L"vq_source_mapping_col ON obj_objects.oo_name = smc_src_table\nJOIN " + p +
           L"vq_source_mapping_tab ON smc_source_mapping_key = smt_source_mapping_key\nLEFT JOIN " + p +
           L"vq_obj_object update_objects ON smt_update_key = update_objects.oo_obj_key\n" + filter;
}

// A source mapping is listed when it has a column; its row names the parent
// object as the derived object and the parent's update procedure.
std::wstring GetTableSources::AddSourceMappingSources(const std::wstring& sourceMappingFilter, std::int32_t objectType,
                                                      const std::wstring& typeQuery) const
{
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring tp = MetaTableColumnPrefix(objectType);
    return L"SELECT DISTINCT smt_source_mapping_key obj_key, 69 obj_type, smt_table_name table_name, oo_name "
           L"update_name, smt_parent_obj_key derived_obj_key\nFROM " +
           p + L"vq_source_mapping_tab\nJOIN " + p +
           L"vq_source_mapping_col ON smt_source_mapping_key = smc_source_mapping_key\nJOIN " + p +
           MetaTableName(objectType) + L" ON smt_parent_obj_key = " + tp + L"_obj_key\nLEFT JOIN " + p +
           L"vq_obj_object ON oo_obj_key = " + tp + L"_update_key\n" + sourceMappingFilter +
           L"UNION ALL\nSELECT * FROM (\n" + typeQuery + L") Q\nWHERE NOT EXISTS (SELECT 1 FROM " + p +
           L"vq_source_mapping_tab\nWHERE smt_parent_obj_key = derived_obj_key)";
}

std::shared_ptr<IGetTableSources> MakeGetTableSources(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::GetTableSources, GetTableSources>(args);
}

}  // namespace Orvalin::Dao
