/*
 * Writes, reads and deletes the parent and child links between the tasks of a job, building the
 * SQL for each call from integer keys. Lookups go through SelectRows and come back as row sets,
 * while changes run directly on the statement the object holds. Of the changes, only the insert
 * reports an outcome to its caller.
 */
#include "DaoLib/Scheduler/WrkDependencyTable.h"

#include <string>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

WrkDependencyTable::WrkDependencyTable(const Rdbms::IRepositorySettings& settings,
                                       std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The class does not look for the same dependency first.
bool WrkDependencyTable::Insert(std::int32_t jobKey, std::int32_t parentTaskKey, std::int32_t childTaskKey)
{
    // The three values must stay in the order of the column list: swapping the last two would
    // still be valid SQL but would turn the dependency round.
    return ExecChanging(*m_statement, L"INSERT INTO " + m_settings.TablePrefix() +
                                          L"vq_wrk_dependency (wdp_job_key, wdp_parent_task_key, wdp_child_task_key) "
                                          L"VALUES (" +
                                          std::to_wstring(jobKey) + L", " + std::to_wstring(parentTaskKey) + L", " +
                                          std::to_wstring(childTaskKey) + L")" + m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<WrkDependencyTableRow>> WrkDependencyTable::GetByJobKey(std::int32_t jobKey,
                                                                                std::int32_t sortFlag)
{
    // Any value other than 0 sorts downwards, so 1 and -1 do the same. Rows with the same child
    // task key have no set order among themselves.
    return SelectRows<WrkDependencyTableRow>(m_statement, m_settings, L"vq_wrk_dependency",
                                             L"WHERE wdp_job_key = " + std::to_wstring(jobKey) +
                                                 L"\nORDER BY wdp_child_task_key " +
                                                 (sortFlag == 0 ? L"ASC" : L"DESC"));
}

// Finds the links that lead from the task to its children. The job is not part of the filter, and
// the rows come in no set order.
std::shared_ptr<IRowSet<WrkDependencyTableRow>> WrkDependencyTable::GetByParentTaskKey(std::int32_t parentTaskKey)
{
    return SelectRows<WrkDependencyTableRow>(m_statement, m_settings, L"vq_wrk_dependency",
                                             L"WHERE wdp_parent_task_key = " + std::to_wstring(parentTaskKey));
}

std::shared_ptr<IRowSet<WrkDependencyTableRow>> WrkDependencyTable::GetByChildTaskKey(std::int32_t childTaskKey)
{
    return SelectRows<WrkDependencyTableRow>(m_statement, m_settings, L"vq_wrk_dependency",
                                             L"WHERE wdp_child_task_key = " + std::to_wstring(childTaskKey));
}

// Deployment deletes the job's row first and then calls this.
void WrkDependencyTable::DeleteOrphanedByJobKey(std::int32_t jobKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // The subquery is what protects a live job: while vq_wrk_job_ctrl still has key 12, a call
    // with 12 deletes nothing. Called before the job row is removed, it therefore leaves the
    // dependencies in place without any sign to the caller.
    m_statement->ExecDirect(L"DELETE FROM " + prefix + L"vq_wrk_dependency WHERE wdp_job_key = " +
                            std::to_wstring(jobKey) + L" AND wdp_job_key NOT IN (\n    SELECT wjc_job_key\n    FROM " +
                            prefix + L"vq_wrk_job_ctrl\n)" + m_settings.StatementTerminator());
}

void WrkDependencyTable::DeleteForTask(std::int32_t jobKey, std::int32_t taskKey)
{
    const std::wstring task = std::to_wstring(taskKey);
    // The parentheses are needed because AND binds tighter than OR; without them, links of other
    // jobs with this child task key would go too. For job 3 and task 8, the links 8 to 9 and 7 to
    // 8 of job 3 are deleted, and 7 to 9 stays.
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_wrk_dependency WHERE wdp_job_key = " +
                            std::to_wstring(jobKey) + L" AND (wdp_parent_task_key = " + task +
                            L" OR wdp_child_task_key = " + task + L")" + m_settings.StatementTerminator());
}

std::shared_ptr<IWrkDependencyTable> MakeWrkDependencyTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkDependencyTable, WrkDependencyTable>(args);
}

}  // namespace Orvalin::Dao
