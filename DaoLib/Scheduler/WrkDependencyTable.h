#pragma once
// The dependencies between the tasks of a job, vq_wrk_dependency: each row
// links a parent task and a child task of one job by their task keys.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IWrkDependencyTable {
public:
    virtual ~IWrkDependencyTable() = default;
    // False when the database reports that nothing was inserted.
    virtual bool Insert(std::int32_t jobKey, std::int32_t parentTaskKey, std::int32_t childTaskKey) = 0;
    // Ordered by child task key, ascending when sortFlag is 0, else descending.
    virtual std::shared_ptr<IRowSet<WrkDependencyTableRow>> GetByJobKey(std::int32_t jobKey, std::int32_t sortFlag) = 0;
    virtual std::shared_ptr<IRowSet<WrkDependencyTableRow>> GetByParentTaskKey(std::int32_t parentTaskKey) = 0;
    virtual std::shared_ptr<IRowSet<WrkDependencyTableRow>> GetByChildTaskKey(std::int32_t childTaskKey) = 0;
    // The job's dependencies once its job row is gone; nothing while it exists.
    virtual void DeleteOrphanedByJobKey(std::int32_t jobKey) = 0;
    // The job's dependencies in which the task is parent or child.
    virtual void DeleteForTask(std::int32_t jobKey, std::int32_t taskKey) = 0;
};

class WrkDependencyTable : public IWrkDependencyTable {
public:
    WrkDependencyTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    bool Insert(std::int32_t jobKey, std::int32_t parentTaskKey, std::int32_t childTaskKey) override;
    std::shared_ptr<IRowSet<WrkDependencyTableRow>> GetByJobKey(std::int32_t jobKey, std::int32_t sortFlag) override;
    std::shared_ptr<IRowSet<WrkDependencyTableRow>> GetByParentTaskKey(std::int32_t parentTaskKey) override;
    std::shared_ptr<IRowSet<WrkDependencyTableRow>> GetByChildTaskKey(std::int32_t childTaskKey) override;
    void DeleteOrphanedByJobKey(std::int32_t jobKey) override;
    void DeleteForTask(std::int32_t jobKey, std::int32_t taskKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
