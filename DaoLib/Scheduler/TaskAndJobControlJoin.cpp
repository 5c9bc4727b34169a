/*
 * Reads the tasks of a named object into rows of its own type, with the query text that
 * TasksOfNamedObjectSql builds.
 */
#include "DaoLib/Scheduler/TaskAndJobControlJoin.h"

#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Scheduler/ListJobsContainingObjectNameJoin.h"

namespace Orvalin::Dao {

TaskAndJobControlJoin::TaskAndJobControlJoin(const Rdbms::IRepositorySettings& settings,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<TaskAndJobControlJoinRow>> TaskAndJobControlJoin::GetByObjectName(
    const std::wstring& objectName)
{
    // The text selects the columns of ListJobsContainingObjectNameJoinRow, so this row type must
    // fit the same columns. WHERE and AND give the same rows only as long as the joins are inner.
    return MakeRdbmsRowSet<TaskAndJobControlJoinRow>(m_statement,
                                                     TasksOfNamedObjectSql(m_settings, L"WHERE", objectName));
}

std::shared_ptr<ITaskAndJobControlJoin> MakeTaskAndJobControlJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::TaskAndJobControlJoin, TaskAndJobControlJoin>(args);
}

}  // namespace Orvalin::Dao
