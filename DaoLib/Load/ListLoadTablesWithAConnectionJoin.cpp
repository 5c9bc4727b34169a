#include "DaoLib/Load/ListLoadTablesWithAConnectionJoin.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ListLoadTablesWithAConnectionJoin::ListLoadTablesWithAConnectionJoin(const Rdbms::IRepositorySettings& settings,
                                                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<ListLoadTablesWithAConnectionJoinRow>> ListLoadTablesWithAConnectionJoin::List(
    std::int32_t loadTableKey)
{
    // The connection's type stands in the WHERE clause, so the outer join
    // gives no row for a load table without a connection of type 'D'.
    const std::wstring prefix = m_settings.TablePrefix();
    return MakeRdbmsRowSet<ListLoadTablesWithAConnectionJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<ListLoadTablesWithAConnectionJoinRow>() + L" \nFROM " + prefix +
                         L"vq_load_tab\nLEFT OUTER JOIN " + prefix +
                         L"vq_dbc_connect ON lt_connect_key = dc_obj_key\nWHERE lt_obj_key = " +
                         std::to_wstring(loadTableKey) + L"\nAND lt_type = 'D' AND dc_type = 'D'" +
                         m_settings.StatementTerminator());
}

std::shared_ptr<IListLoadTablesWithAConnectionJoin> MakeListLoadTablesWithAConnectionJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ListLoadTablesWithAConnectionJoin, ListLoadTablesWithAConnectionJoin>(args);
}

}  // namespace Orvalin::Dao
