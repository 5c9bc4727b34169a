/*
 * Finds the scheduler tasks of an object and its source mappings, and deletes tasks and their
 * dependencies. The rows GetTasks yields can be passed to DeleteTasks, which leaves
 * vq_wrk_dependency alone; a caller that wants the links gone too calls DeleteTaskDependencies for
 * each task.
 */
#include "DaoLib/SourceMapping/TasksForObjectAndSourceMappingsJoin.h"

#include <string>
#include <utility>

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

TasksForObjectAndSourceMappingsJoin::TasksForObjectAndSourceMappingsJoin(const Rdbms::IRepositorySettings& settings,
                                                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<TasksForObjectAndSourceMappingsJoinRow>> TasksForObjectAndSourceMappingsJoin::GetTasks(
    std::int32_t objectKey, std::int32_t objectType)
{
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring object = std::to_wstring(objectKey);
    // Each half of the condition pairs a key with a type, since a key number alone doesn't tell an
    // object from a mapping. For object 12 of type 5, it takes tasks with key 12 and type 5, and
    // tasks of type 69 whose key belongs to a header with parent 12. A task without a job row is
    // left out by the inner join.
    return MakeRdbmsRowSet<TasksForObjectAndSourceMappingsJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<TasksForObjectAndSourceMappingsJoinRow>() + L"\nFROM " + p +
                         L"vq_wrk_task_ctrl\nJOIN " + p + L"vq_wrk_job_ctrl\n  ON wjc_job_key = wtc_job_key\n" +
                         L"WHERE (    wtc_obj_key = " + object + L"\n       AND wtc_obj_type = " +
                         std::to_wstring(objectType) +
                         L")\n   OR (    wtc_obj_key IN (SELECT smt_source_mapping_key\n"
                         L"                             FROM " +
                         p + L"vq_source_mapping_tab\n                            WHERE smt_parent_obj_key = " +
                         object + L")\n       AND wtc_obj_type = 69)\n" + m_settings.StatementTerminator());
}

void TasksForObjectAndSourceMappingsJoin::DeleteTaskDependencies(std::int32_t jobKey, std::int32_t taskKey)
{
    const std::wstring task = std::to_wstring(taskKey);
    // The task is looked for on both sides, so links to its predecessors and its successors go in
    // one statement, within this job only.
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_wrk_dependency\nWHERE wdp_job_key = " +
                            std::to_wstring(jobKey) + L"\n  AND (   wdp_parent_task_key = " + task +
                            L"\n       OR wdp_child_task_key  = " + task + L")\n" + m_settings.StatementTerminator());
}

void TasksForObjectAndSourceMappingsJoin::DeleteTasks(const std::vector<TasksForObjectAndSourceMappingsJoinRow>& tasks)
{
    std::vector<std::wstring> keys;
    // All keys are read before the statement is built, so a NULL key stops the call with no task
    // deleted.
    for (const auto& task : tasks)
        keys.push_back(std::to_wstring(task.wtc_task_key.Value()));
    // An empty list would give "IN ()", which is not valid SQL, and front() below needs at least
    // one key.
    if (keys.empty())
        return;
    // The first key starts the text and the rest follow, each after a comma: keys 4, 7 and 9 give
    // "IN (4,7,9)". Tasks are matched by task key alone, whatever their job.
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_wrk_task_ctrl\nWHERE wtc_task_key IN (" +
                            JoinStrings(keys.begin() + 1, keys.end(), keys.front(), L",") + L")" +
                            m_settings.StatementTerminator());
}

std::shared_ptr<ITasksForObjectAndSourceMappingsJoin> MakeTasksForObjectAndSourceMappingsJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::TasksForObjectAndSourceMappingsJoin, TasksForObjectAndSourceMappingsJoin>(args);
}

}  // namespace Orvalin::Dao
