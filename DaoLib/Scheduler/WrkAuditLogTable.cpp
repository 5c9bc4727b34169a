/*
 * Looks up the audit messages of one task under one sequence number by handing its table name and
 * column prefix to SchedulerLogRows, the query template it shares with the error log.
 */
#include "DaoLib/Scheduler/WrkAuditLogTable.h"

#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

WrkAuditLogTable::WrkAuditLogTable(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<WrkAuditLogTableRow>> WrkAuditLogTable::GetBySequenceJobAndTask(std::int32_t sequence,
                                                                                        const std::wstring& jobName,
                                                                                        const std::wstring& taskName)
{
    // With the prefix wa and sequence 7 the filter begins WHERE wa_sequence = 7 and goes on with
    // wa_job and wa_task. The template adds the underscore, so the prefix is given without it.
    return SchedulerLogRows<WrkAuditLogTableRow>(m_statement, m_settings, L"vq_wrk_audit_log", L"wa", sequence, jobName,
                                                 taskName);
}

std::shared_ptr<IWrkAuditLogTable> MakeWrkAuditLogTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkAuditLogTable, WrkAuditLogTable>(args);
}

}  // namespace Orvalin::Dao
