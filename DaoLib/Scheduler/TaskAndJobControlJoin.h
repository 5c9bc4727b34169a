#pragma once
// The tasks that act on a named object, with the name of their job, as the
// deployment engine reads them. Tasks of type 'J' are left out.
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class ITaskAndJobControlJoin {
public:
    virtual ~ITaskAndJobControlJoin() = default;
    // One row per task whose object bears the name (ignoring case).
    virtual std::shared_ptr<IRowSet<TaskAndJobControlJoinRow>> GetByObjectName(const std::wstring& objectName) = 0;
};

class TaskAndJobControlJoin : public ITaskAndJobControlJoin {
public:
    TaskAndJobControlJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<TaskAndJobControlJoinRow>> GetByObjectName(const std::wstring& objectName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
