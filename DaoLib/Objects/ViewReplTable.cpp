/*
 * Reads rows of vq_view_repl by one integer key, either that of the view object or that of the
 * replication. Both look-ups differ only in the key column, which they pass to a shared Select.
 */
#include "DaoLib/Objects/ViewReplTable.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ViewReplTable::ViewReplTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IViewReplTable::RowSet ViewReplTable::Select(const wchar_t* keyColumn, std::int32_t key)
{
    // keyColumn becomes a wstring first, since two plain character pointers cannot be joined with
    // +. It goes in as a column name, so it is no place for a value.
    return SelectRows<ViewReplTableRow>(m_statement, m_settings, L"vq_view_repl",
                                        L"WHERE " + std::wstring(keyColumn) + L" = " + std::to_wstring(key));
}

IViewReplTable::RowSet ViewReplTable::GetByObjectKey(std::int32_t objectKey)
{
    return Select(L"vr_obj_key", objectKey);
}

IViewReplTable::RowSet ViewReplTable::GetByReplicationKey(std::int32_t replicationKey)
{
    return Select(L"vr_repl_key", replicationKey);
}

std::shared_ptr<IViewReplTable> MakeViewReplTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ViewReplTable, ViewReplTable>(args);
}

}  // namespace Orvalin::Dao
