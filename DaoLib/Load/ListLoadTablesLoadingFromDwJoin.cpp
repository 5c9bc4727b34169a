/*
 * Finds the load tables that load from a given source table and column over the connection the
 * source belongs to. A single query does the work: it starts from the load columns, adds their
 * load tables, then looks up the repository object named like the source and that object's target.
 * Names are compared without regard to case.
 */
#include "DaoLib/Load/ListLoadTablesLoadingFromDwJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The settings are held by reference and must outlive this object.
ListLoadTablesLoadingFromDwJoin::ListLoadTablesLoadingFromDwJoin(const Rdbms::IRepositorySettings& settings,
                                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<ListLoadTablesLoadingFromDwJoinRow>> ListLoadTablesLoadingFromDwJoin::List(
    const std::wstring& sourceTable, const std::wstring& sourceColumn, std::int32_t defaultConnectionKey)
{
    // The object columns describe the object named like the source table; a
    // load table that is that object itself does not load from it.
    const std::wstring prefix = m_settings.TablePrefix();
    // Escaped once because the name appears in two literals, the source match and the subquery.
    const std::wstring table = EscapeSqlQuotes(sourceTable);
    // The LEFT JOINs keep sources that have no repository object or no target; their connection
    // key is then NULL and the default stands in. With default 7, such a source matches load
    // tables on connection 7, while one whose target uses connection 3 matches those on 3. Inner
    // joins would lose the first case. DISTINCT merges equal rows that arise when several load
    // columns of a table use the same source column.
    return MakeRdbmsRowSet<ListLoadTablesLoadingFromDwJoinRow>(
        m_statement, L"SELECT DISTINCT " + ColumnListOf<ListLoadTablesLoadingFromDwJoinRow>() + L" \nFROM " + prefix +
                         L"vq_load_col\nJOIN " + prefix + L"vq_load_tab ON lc_obj_key = lt_obj_key\nLEFT JOIN " +
                         prefix + L"vq_obj_object ON UPPER(oo_name) = UPPER(lc_src_table)\nLEFT JOIN " + prefix +
                         L"vq_dbc_target ON dt_target_key = oo_target_key\nWHERE UPPER(lc_src_table) = UPPER('" +
                         table + L"')\nAND UPPER(lc_src_column) = UPPER('" + EscapeSqlQuotes(sourceColumn) +
                         L"')\nAND lc_obj_key NOT IN (\n       SELECT oo_obj_key\n       FROM " + prefix +
                         L"vq_obj_object\n       WHERE UPPER(oo_name) = UPPER('" + table +
                         L"')\n)\nAND COALESCE(dt_connect_key, " + std::to_wstring(defaultConnectionKey) +
                         L") = lt_connect_key\n" + m_settings.StatementTerminator());
}

std::shared_ptr<IListLoadTablesLoadingFromDwJoin> MakeListLoadTablesLoadingFromDwJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ListLoadTablesLoadingFromDwJoin, ListLoadTablesLoadingFromDwJoin>(args);
}

}  // namespace Orvalin::Dao
