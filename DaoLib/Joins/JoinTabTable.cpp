/*
 * Reads a join index's table row by object key and stamps its database times, both through one
 * shared statement and with the schema prefix taken from the repository settings.
 */
#include "DaoLib/Joins/JoinTabTable.h"

#include <string>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The settings are held by reference and must outlive this object.
JoinTabTable::JoinTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<JoinTabTableRow>> JoinTabTable::GetByObjKey(std::int32_t objKey)
{
    return SelectRows<JoinTabTableRow>(m_statement, m_settings, L"vq_join_tab",
                                       L"WHERE jt_obj_key = " + std::to_wstring(objKey));
}

void JoinTabTable::UpdateDbTimestampsByObjKey(std::int32_t objKey)
{
    // The creation time is overwritten along with the modification time, so the earlier value is
    // lost. An object key without a row leaves the table unchanged.
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() +
                            L"vq_join_tab\nSET jt_dbcreated_dt = CURRENT_TIMESTAMP, jt_dbmodified_dt = "
                            L"CURRENT_TIMESTAMP\nWHERE jt_obj_key = " +
                            std::to_wstring(objKey) + m_settings.StatementTerminator());
}

std::shared_ptr<IJoinTabTable> MakeJoinTabTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::JoinTabTable, JoinTabTable>(args);
}

}  // namespace Orvalin::Dao
