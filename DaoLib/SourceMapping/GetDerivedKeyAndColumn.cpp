/*
 * Finds the warehouse columns that are fed from a given source table and column, or from any
 * source when the table name is empty. Small builder methods each write one select for one kind of
 * object, and BuildQuery strings them together with UNION ALL inside an outer query. That outer
 * query adds object names, removes duplicates, drops objects that are their own source, and
 * filters by group and project. The builders must return the same six columns in the same order,
 * since a union matches columns by position.
 */
#include "DaoLib/SourceMapping/GetDerivedKeyAndColumn.h"

#include "CommonLib/ObjectTypes.h"
#include "CommonLib/SqlText.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The warehouse kinds whose column tables name their sources, in the order
// of the union; those that take source mappings come again for them.
constexpr std::int32_t kDerivedColumnTypes[] = {6, 7, 5, 9, 18, 26, 27, 21, 20, 13};

// UNION ALL leaves duplicates in place, which is enough here because the outer select is DISTINCT.
const wchar_t* const kDerivedUnion = L"\n\nUNION ALL\n";

// The select list of every part but the first two columns' sources.
const wchar_t* const kDirectSource = L"CAST(NULL AS INTEGER) source_key, CAST(NULL AS VARCHAR(64)) source_name, ";

// Where the merge-stage filter's two values come from, per RDBMS: the
// Teradata form makes its two rows by a FULL JOIN of two one-row selects on
// a condition that never holds.
std::wstring MergeValues(DaoClassVariant variant)
{
    // Each form supplies rows of one column, value_option, with the ON condition that tests the
    // specification against them. The value merge becomes the pattern %sbtype=merge%; since the
    // specification is lowered first, SBTYPE=Merge matches too, and the values listed here must
    // stay in lower case.
    switch (variant) {
        case DaoClassVariant::Db2:
            return L"(SELECT 'merge' value_option FROM sysibm.sysdummy1 UNION ALL SELECT '5' value_option FROM "
                   L"sysibm.sysdummy1) filter\nON LOWER(st_gen_spec) LIKE ('%sbtype=' || filter.value_option || '%')";
        case DaoClassVariant::Oracle:
            return L"(SELECT 'merge' value_option FROM dual UNION ALL SELECT '5' value_option FROM dual) filter\n"
                   L"ON LOWER(st_gen_spec) LIKE ('%sbtype=' || filter.value_option || '%')";
        // In each row of the full join one of value1 and value2 is NULL, and COALESCE takes the
        // other, which makes a single column of the two.
        case DaoClassVariant::Teradata:
            return L"(SELECT COALESCE(value1, value2) value_option FROM (SELECT 'merge' value1) filter1 FULL JOIN "
                   L"(SELECT '2' value2) filter2 ON 1=0) filter\nON LOWER(CAST(st_gen_spec AS VARCHAR(4000))) LIKE "
                   L"('%sbtype=' || filter.value_option || '%')";
        // This form joins text with + where the others use ||, and its selects have no FROM
        // clause.
        default:
            return L"(SELECT 'merge' value_option UNION ALL SELECT '5' value_option) filter\n"
                   L"ON LOWER(CAST(st_gen_spec AS VARCHAR(4000))) LIKE ('%sbtype=' + filter.value_option + '%')";
    }
}

}  // namespace

// The settings are held by reference and read whenever a query is built, so they must live as long
// as this object.
GetDerivedKeyAndColumn::GetDerivedKeyAndColumn(const Rdbms::IRepositorySettings& settings,
                                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<GetDerivedKeyAndColumnRow>> GetDerivedKeyAndColumn::GetDerivedColumns(
    const std::wstring& sourceTable, const std::wstring& sourceColumn, std::int32_t dwConnectionKey,
    std::int32_t groupKey, std::int32_t projectKey)
{
    return MakeRdbmsRowSet<GetDerivedKeyAndColumnRow>(
        m_statement, BuildQuery(sourceTable, sourceColumn, dwConnectionKey, groupKey, projectKey));
}

// When sourceTable is empty the builders leave out their source conditions and sourceColumn is
// ignored. The group, the project and the rule against self-sourced objects are applied only here,
// so a single part run alone would return more than this query does.
std::wstring GetDerivedKeyAndColumn::BuildQuery(const std::wstring& sourceTable, const std::wstring& sourceColumn,
                                                std::int32_t dwConnectionKey, std::int32_t groupKey,
                                                std::int32_t projectKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    // The load part must come first or another part must keep its aliases, because the first
    // select of a union names the columns that the outer query uses, such as col_name and
    // src_table.
    std::wstring parts = BuildLoadColumnsQuery(sourceTable, sourceColumn, dwConnectionKey) + kDerivedUnion +
                         BuildStageColumnsQuery(sourceTable, sourceColumn) + kDerivedUnion;
    for (std::int32_t type : kDerivedColumnTypes)
        parts += BuildTypeColumnsQuery(sourceTable, sourceColumn, type) + kDerivedUnion;
    // This second pass adds the columns fed through source mappings, for those types that take
    // them on the current RDBMS. A column may therefore appear twice, once with its direct source
    // and a NULL source_key and once with the key of a mapping.
    for (std::int32_t type : kDerivedColumnTypes) {
        if (ObjectTypeTakesSourceMappings(m_settings.RdbmsType(), type))
            parts += BuildSourceMappingColumnsQuery(sourceTable, sourceColumn, type) + kDerivedUnion;
    }
    // The attribute query closes the union and so has no separator after it; a part added later
    // must go before it or bring its own separator.
    parts += BuildOlapMeasureColumnsQuery(sourceTable, sourceColumn) + kDerivedUnion +
             BuildOlapDimensionAttributesQuery(sourceTable, sourceColumn);

    // A key of 0 switches its filter off. Project 12 gives opm_project_key = 12 OR 12 = 0, which
    // drops objects outside project 12 and those in no project; project 0 gives 0 = 0, which keeps
    // them.
    const std::wstring g = std::to_wstring(groupKey);
    const std::wstring j = std::to_wstring(projectKey);
    // DISTINCT is needed because the project and group joins repeat a column for each project its
    // object is in, while neither key is selected. The comparison of oo_name with src_table also
    // removes rows whose source table is NULL, since such a comparison is not true.
    return L"SELECT DISTINCT oo_obj_key obj_key, oo_type_key obj_type, oo_name table_name, col_name, source_key, "
           L"source_name, src_table, src_column FROM " +
           p + L"vq_obj_object\nJOIN\n(\n" + parts + L"\n) all_columns ON oo_obj_key = obj_key\nLEFT JOIN " + p +
           L"vq_obj_pro_map ON oo_obj_key = opm_obj_key\nLEFT JOIN " + p +
           L"vq_pro_gro_map ON opm_project_key = pgm_project_key\nWHERE UPPER(oo_name) <> UPPER(src_table)\n"
           L"AND (pgm_group_key = " +
           g + L" OR " + g + L" = 0)\nAND (opm_project_key = " + j + L" OR " + j + L" = 0)" +
           m_settings.StatementTerminator();
}

// A load column counts only if its source lies on the connection that the load table reads from.
// The source table is looked up by name among the objects, and the connection of that object's
// target decides; dwConnectionKey stands in when there is no such object or its target gives no
// connection.
std::wstring GetDerivedKeyAndColumn::BuildLoadColumnsQuery(const std::wstring& sourceTable,
                                                           const std::wstring& sourceColumn,
                                                           std::int32_t dwConnectionKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    std::wstring source;
    // This condition goes directly after WHERE and ahead of one that is always present, so it ends
    // in AND, unlike the conditions of the other builders, which are added at the end.
    if (!sourceTable.empty()) {
        source = L" UPPER(lc_src_table) = UPPER('" + EscapeSqlQuotes(sourceTable) +
                 L"')\nAND UPPER(lc_src_column) = UPPER('" + EscapeSqlQuotes(sourceColumn) + L"')\nAND";
    }
    const wchar_t* const coalesce = Variant() == DaoClassVariant::Oracle ? L"NVL" : L"COALESCE";
    // With dwConnectionKey 3, a source without a target connection fits load tables whose
    // lt_connect_key is 3, and a source whose target has connection 8 fits those with 8. The NOT
    // IN leaves out a load table that names itself as its source.
    return L"SELECT lc_obj_key obj_key, lc_col_name col_name, " + std::wstring(kDirectSource) +
           L"lc_src_table src_table, lc_src_column src_column FROM " + p + L"vq_load_col\nJOIN " + p +
           L"vq_load_tab ON lc_obj_key = lt_obj_key\nLEFT JOIN " + p +
           L"vq_obj_object ON UPPER(oo_name) = UPPER(lc_src_table)\nLEFT JOIN " + p +
           L"vq_dbc_target ON dt_target_key = oo_target_key\nWHERE" + source +
           L" lc_obj_key NOT IN (SELECT oo_obj_key "
           L"FROM " +
           p + L"vq_obj_object WHERE UPPER(oo_name) = UPPER(lc_src_table))\nAND " + coalesce + L"(dt_connect_key, " +
           std::to_wstring(dwConnectionKey) + L") = lt_connect_key";
}

// One select serves many kinds of object because their column tables differ only in table name and
// column prefix. A prefix of sc, for instance, would give sc_col_name, sc_src_table and
// sc_src_column.
std::wstring GetDerivedKeyAndColumn::BuildTypeColumnsQuery(const std::wstring& sourceTable,
                                                           const std::wstring& sourceColumn, std::int32_t objectType)
{
    const std::wstring cp = MetaColumnPrefix(objectType);
    std::wstring source;
    if (!sourceTable.empty()) {
        source = L"\nWHERE UPPER(" + cp + L"_src_table) = UPPER('" + EscapeSqlQuotes(sourceTable) + L"')\nAND UPPER(" +
                 cp + L"_src_column) = UPPER('" + EscapeSqlQuotes(sourceColumn) + L"')";
    }
    return L"SELECT " + cp + L"_obj_key obj_key, " + cp + L"_col_name col_name, " + kDirectSource + cp +
           L"_src_table src_table, " + cp + L"_src_column src_column FROM " + m_settings.TablePrefix() +
           MetaColumnTableName(objectType) + source;
}

// Yields the keys of stage tables whose specification matches one of the merge values and, if a
// source table is given, that have at least one column from it. Keys may repeat, once per column
// and matching value, which does no harm inside the IN of BuildStageColumnsQuery.
std::wstring GetDerivedKeyAndColumn::BuildMergeStageFilterQuery(const std::wstring& sourceTable)
{
    const std::wstring& p = m_settings.TablePrefix();
    std::wstring source;
    if (!sourceTable.empty())
        source = L"\nWHERE UPPER(sc_src_table) = UPPER('" + EscapeSqlQuotes(sourceTable) + L"')";
    // The text from MergeValues ends with its ON condition, so the WHERE of the source filter has
    // to follow it directly.
    return L"SELECT st_obj_key FROM " + p + L"vq_stage_col\nJOIN " + p +
           L"vq_stage_tab ON sc_obj_key = st_obj_key\nINNER JOIN " + MergeValues(Variant()) + source;
}

// In a merge stage table the column's own name is reported as its source column, and sourceColumn
// is compared with that name. The source table selects whole stage tables, not single columns:
// asked for orders, a table with one column from orders can also return a column of the requested
// name whose src_table is another table.
std::wstring GetDerivedKeyAndColumn::BuildStageColumnsQuery(const std::wstring& sourceTable,
                                                            const std::wstring& sourceColumn)
{
    std::wstring column;
    if (!sourceTable.empty())
        column = L"\nAND UPPER(sc_col_name) = UPPER('" + EscapeSqlQuotes(sourceColumn) + L"')";
    return L"SELECT sc_obj_key obj_key, sc_col_name col_name, " + std::wstring(kDirectSource) +
           L"sc_src_table src_table, sc_col_name src_column FROM " + m_settings.TablePrefix() +
           L"vq_stage_col\nWHERE sc_obj_key IN (\n" + BuildMergeStageFilterQuery(sourceTable) + L"\n)" + column;
}

// The source of a measure is spread over two tables: the source table stands on the group row and
// the source column on the measure row, so both are joined by object key before they can be
// tested.
std::wstring GetDerivedKeyAndColumn::BuildOlapMeasureColumnsQuery(const std::wstring& sourceTable,
                                                                  const std::wstring& sourceColumn)
{
    const std::wstring& p = m_settings.TablePrefix();
    std::wstring source;
    if (!sourceTable.empty()) {
        source = L"\nAND UPPER(om_source_table) = UPPER('" + EscapeSqlQuotes(sourceTable) +
                 L"')\nAND UPPER(omm_source_column) = UPPER('" + EscapeSqlQuotes(sourceColumn) + L"')";
    }
    return L"SELECT omm_obj_key obj_key, CAST(omm_name AS VARCHAR(64)) col_name, " + std::wstring(kDirectSource) +
           L"om_source_table src_table, omm_source_column src_column FROM " + p + L"vq_olap_mgp, " + p +
           L"vq_olap_mgp_mea\nWHERE om_obj_key = omm_obj_key" + source;
}

// Joining on oda_name_column_key keeps only the source row that an attribute uses for its name;
// source rows that no attribute points to in this way give no result.
std::wstring GetDerivedKeyAndColumn::BuildOlapDimensionAttributesQuery(const std::wstring& sourceTable,
                                                                       const std::wstring& sourceColumn)
{
    const std::wstring& p = m_settings.TablePrefix();
    std::wstring source;
    if (!sourceTable.empty()) {
        source = L"\nAND UPPER(odas_table) = UPPER('" + EscapeSqlQuotes(sourceTable) +
                 L"')\nAND UPPER(odas_column) = UPPER('" + EscapeSqlQuotes(sourceColumn) + L"')";
    }
    return L"SELECT odas_obj_key obj_key, oda_att_name col_name, " + std::wstring(kDirectSource) +
           L"odas_table src_table, odas_column src_column FROM " + p + L"vq_olap_dim_att_src, " + p +
           L"vq_olap_dim_att\nWHERE odas_src_key = oda_name_column_key" + source;
}

// A column is fed through a source mapping when the mapping belongs to its
// object and the mapping's column is tied to it.
std::wstring GetDerivedKeyAndColumn::BuildSourceMappingColumnsQuery(const std::wstring& sourceTable,
                                                                    const std::wstring& sourceColumn,
                                                                    std::int32_t objectType)
{
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring cp = MetaColumnPrefix(objectType);
    // The source is tested on the mapping's columns and not on the warehouse column's own source
    // fields, which BuildTypeColumnsQuery covers.
    std::wstring source;
    if (!sourceTable.empty()) {
        source = L"\nAND UPPER(smc_src_table) = UPPER('" + EscapeSqlQuotes(sourceTable) +
                 L"')\nAND UPPER(smc_src_column) = UPPER('" + EscapeSqlQuotes(sourceColumn) + L"')";
    }
    // Here source_key and source_name carry the mapping's key and name, where the other builders
    // give NULL. Matching the object alone would pair every column of the object with every column
    // of the mapping, so the WHERE also ties the column keys together.
    return L"SELECT " + cp + L"_obj_key obj_key, " + cp +
           L"_col_name col_name, smt_source_mapping_key source_key, smt_table_name source_name, smc_src_table "
           L"src_table, smc_src_column src_column FROM " +
           p + MetaColumnTableName(objectType) + L"\nJOIN " + p + L"vq_source_mapping_tab ON " + cp +
           L"_obj_key = smt_parent_obj_key\nJOIN " + p +
           L"vq_source_mapping_col ON smt_source_mapping_key = smc_source_mapping_key\nWHERE " + cp +
           L"_col_key = smc_parent_col_key" + source;
}

std::shared_ptr<IGetDerivedKeyAndColumn> MakeGetDerivedKeyAndColumn(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::GetDerivedKeyAndColumn, GetDerivedKeyAndColumn>(args);
}

}  // namespace Orvalin::Dao
