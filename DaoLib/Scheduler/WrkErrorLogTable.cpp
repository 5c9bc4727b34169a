/*
 * Looks up the errors of one task under one sequence number, using the query template declared
 * with the audit log, so a change to that template's filter affects both logs.
 */
#include "DaoLib/Scheduler/WrkErrorLogTable.h"

#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Scheduler/WrkAuditLogTable.h"

namespace Orvalin::Dao {

WrkErrorLogTable::WrkErrorLogTable(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<WrkErrorLogTableRow>> WrkErrorLogTable::GetBySequenceJobAndTask(std::int32_t sequence,
                                                                                        const std::wstring& jobName,
                                                                                        const std::wstring& taskName)
{
    // The prefix wd makes the template test wd_sequence, wd_job and wd_task. Prefix and table name
    // belong together: with the audit log's prefix the query would name columns under wa instead.
    return SchedulerLogRows<WrkErrorLogTableRow>(m_statement, m_settings, L"vq_wrk_error_log", L"wd", sequence, jobName,
                                                 taskName);
}

std::shared_ptr<IWrkErrorLogTable> MakeWrkErrorLogTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkErrorLogTable, WrkErrorLogTable>(args);
}

}  // namespace Orvalin::Dao
