/*
 * Reads vq_wrk_mon_job by job key or by job name and gives the rows of a job name another key. The
 * name lookup and the key change take their condition from the same helper, so the rows
 * GetByJobName finds are the ones SetJobKey changes for that name.
 */
#include "DaoLib/Scheduler/WrkMonJobTable.h"

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

std::wstring MonitoredJobCondition(const std::wstring& jobName)
{
    return WhereUpperEquals(L"wmj_job_name", jobName);
}

}  // namespace

WrkMonJobTable::WrkMonJobTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<WrkMonJobTableRow>> WrkMonJobTable::GetByJobKey(std::int32_t jobKey)
{
    return SelectRows<WrkMonJobTableRow>(m_statement, m_settings, L"vq_wrk_mon_job",
                                         L"WHERE wmj_job_key = " + std::to_wstring(jobKey));
}

std::shared_ptr<IRowSet<WrkMonJobTableRow>> WrkMonJobTable::GetByJobName(const std::wstring& jobName)
{
    return SelectRows<WrkMonJobTableRow>(m_statement, m_settings, L"vq_wrk_mon_job", MonitoredJobCondition(jobName));
}

bool WrkMonJobTable::SetJobKey(const std::wstring& jobName, std::int32_t jobKey)
{
    // The condition brings its own WHERE. The blank after the key keeps the two apart; without it
    // key 12 would run into the keyword as 12WHERE.
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_wrk_mon_job SET     wmj_job_key = " +
                                          std::to_wstring(jobKey) + L" " + MonitoredJobCondition(jobName) +
                                          m_settings.StatementTerminator());
}

std::shared_ptr<IWrkMonJobTable> MakeWrkMonJobTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkMonJobTable, WrkMonJobTable>(args);
}

}  // namespace Orvalin::Dao
