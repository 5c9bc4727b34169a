/*
 * Builds and runs the query for the tasks that act on a named object, joined to their job and
 * object rows. The SQL text comes from a free function that TaskAndJobControlJoin uses as well, so
 * a change to its joins or filters reaches both lookups.
 */
#include "DaoLib/Scheduler/ListJobsContainingObjectNameJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

std::wstring TasksOfNamedObjectSql(const Rdbms::IRepositorySettings& settings, const wchar_t* nameTestWord,
                                   const std::wstring& objectName)
{
    const std::wstring& prefix = settings.TablePrefix();
    // The inner joins drop a task whose job or object row does not exist. The type test also drops
    // a task whose type is null, since SQL does not count a comparison with null as true.
    return L"SELECT " + ColumnListOf<ListJobsContainingObjectNameJoinRow>() + L"\nFROM " + prefix +
           L"vq_wrk_task_ctrl\nINNER JOIN " + prefix + L"vq_wrk_job_ctrl ON wjc_job_key = wtc_job_key\nINNER JOIN " +
           prefix + L"vq_obj_object ON oo_obj_key = wtc_obj_key\n" + nameTestWord + L" UPPER(oo_name) = UPPER(" +
           QuoteSqlString(objectName) + L")\nAND wtc_type <> 'J'" + settings.StatementTerminator();
}

// The settings are kept as a reference, so they must outlive this object.
ListJobsContainingObjectNameJoin::ListJobsContainingObjectNameJoin(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<ListJobsContainingObjectNameJoinRow>> ListJobsContainingObjectNameJoin::GetByObjectName(
    const std::wstring& objectName)
{
    return MakeRdbmsRowSet<ListJobsContainingObjectNameJoinRow>(m_statement,
                                                                TasksOfNamedObjectSql(m_settings, L"AND", objectName));
}

std::shared_ptr<IListJobsContainingObjectNameJoin> MakeListJobsContainingObjectNameJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ListJobsContainingObjectNameJoin, ListJobsContainingObjectNameJoin>(args);
}

}  // namespace Orvalin::Dao
