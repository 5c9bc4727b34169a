#pragma once
// The tasks that act on a named object, with the name of their job: which
// jobs a change to the object concerns. Tasks of type 'J' are left out.
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IListJobsContainingObjectNameJoin {
public:
    virtual ~IListJobsContainingObjectNameJoin() = default;
    // One row per task whose object bears the name (ignoring case).
    virtual std::shared_ptr<IRowSet<ListJobsContainingObjectNameJoinRow>> GetByObjectName(
        const std::wstring& objectName) = 0;
};

class ListJobsContainingObjectNameJoin : public IListJobsContainingObjectNameJoin {
public:
    ListJobsContainingObjectNameJoin(const Rdbms::IRepositorySettings& settings,
                                     std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ListJobsContainingObjectNameJoinRow>> GetByObjectName(
        const std::wstring& objectName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

// The query of the tasks acting on the named object; the name test begins
// with `nameTestWord` ("AND" puts it in the join to the object, "WHERE"
// after the joins). The two read the same rows.
std::wstring TasksOfNamedObjectSql(const Rdbms::IRepositorySettings& settings, const wchar_t* nameTestWord,
                                   const std::wstring& objectName);

}  // namespace Orvalin::Dao
