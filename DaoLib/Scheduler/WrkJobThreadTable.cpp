#include "DaoLib/Scheduler/WrkJobThreadTable.h"

#include <string>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

WrkJobThreadTable::WrkJobThreadTable(const Rdbms::IRepositorySettings& settings,
                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<WrkJobThreadTableRow>> WrkJobThreadTable::GetByJobKey(std::int32_t jobKey)
{
    return SelectRows<WrkJobThreadTableRow>(m_statement, m_settings, L"vq_wrk_job_thread",
                                            L"WHERE wjt_job_key = " + std::to_wstring(jobKey));
}

// Teradata takes the SQL Server text; Db2 wants AS before the target's alias,
// Oracle none before the source's. Oracle cannot delete in a plain MATCHED
// clause: it updates the rows and deletes every row it updated.
bool WrkJobThreadTable::DeleteThreadsOfRuns(std::int32_t checkpointCount, std::int32_t sequence)
{
    const DaoClassVariant variant = Variant();
    const std::wstring& prefix = m_settings.TablePrefix();
    const bool oracle = variant == DaoClassVariant::Oracle;
    return ExecChanging(
        *m_statement,
        L"MERGE INTO " + prefix + L"vq_wrk_job_thread " + (variant == DaoClassVariant::Db2 ? L"AS " : L"") +
            L"JobThreads USING ( SELECT wjr_job_key, wjr_sequence FROM " + prefix +
            L"vq_wrk_job_run WHERE wjr_chkp_count = " + std::to_wstring(checkpointCount) + L" AND wjr_sequence = " +
            std::to_wstring(sequence) + (oracle ? L") SubJobs " : L") AS SubJobs ") +
            L"ON (JobThreads.wjt_job_key = SubJobs.wjr_job_key AND JobThreads.wjt_sequence = SubJobs.wjr_sequence) " +
            (oracle ? L"WHEN MATCHED THEN UPDATE set wjt_thread = null DELETE WHERE 1=1 "
                    : L"WHEN MATCHED THEN DELETE ") +
            m_settings.StatementTerminator());
}

std::shared_ptr<IWrkJobThreadTable> MakeWrkJobThreadTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkJobThreadTable, WrkJobThreadTable>(args);
}

}  // namespace Orvalin::Dao
