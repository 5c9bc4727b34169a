/*
 * Reads vq_wrk_job_run by job key or by name and tells whether a job key has runs; nothing here
 * changes the table. The two row queries hand SelectRows just a WHERE clause, while HasRuns
 * composes its whole statement.
 */
#include "DaoLib/Scheduler/WrkJobRunTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The settings are held by reference, so they must outlive this object.
WrkJobRunTable::WrkJobRunTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<WrkJobRunTableRow>> WrkJobRunTable::GetByJobKey(std::int32_t jobKey)
{
    return SelectRows<WrkJobRunTableRow>(m_statement, m_settings, L"vq_wrk_job_run",
                                         L"WHERE wjr_job_key = " + std::to_wstring(jobKey));
}

std::shared_ptr<IRowSet<WrkJobRunTableRow>> WrkJobRunTable::GetByName(const std::wstring& name)
{
    return SelectRows<WrkJobRunTableRow>(m_statement, m_settings, L"vq_wrk_job_run",
                                         L"WHERE UPPER(wjr_name) = UPPER(" + QuoteSqlString(name) + L")");
}

bool WrkJobRunTable::HasRuns(std::int32_t jobKey)
{
    // COUNT(*) yields a row even when no run matches: a job key without runs gives 0 > 0, false,
    // and one with three runs gives 3 > 0, true.
    return QueryIntegerValue(*m_statement,
                             L"SELECT COUNT(*)\nFROM " + m_settings.TablePrefix() +
                                 L"vq_wrk_job_run\nWHERE wjr_job_key = " + std::to_wstring(jobKey) +
                                 m_settings.StatementTerminator(),
                             0) > 0;
}

std::shared_ptr<IWrkJobRunTable> MakeWrkJobRunTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkJobRunTable, WrkJobRunTable>(args);
}

}  // namespace Orvalin::Dao
