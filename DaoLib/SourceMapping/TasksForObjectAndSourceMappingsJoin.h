#pragma once
// The scheduler tasks that run an object or one of its source mappings (a
// task of object type 69 runs the mapping its object key names), and the
// deletion of task dependencies and tasks. The same statements on every RDBMS.
#include <cstdint>
#include <memory>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class ITasksForObjectAndSourceMappingsJoin {
public:
    virtual ~ITasksForObjectAndSourceMappingsJoin() = default;
    // The object's own tasks of the given type and its mappings' tasks, with
    // their job's name.
    virtual std::shared_ptr<IRowSet<TasksForObjectAndSourceMappingsJoinRow>> GetTasks(std::int32_t objectKey,
                                                                                      std::int32_t objectType) = 0;
    // The job's dependencies in which the task is parent or child.
    virtual void DeleteTaskDependencies(std::int32_t jobKey, std::int32_t taskKey) = 0;
    // The tasks of the rows' task keys, in one statement; no rows send
    // nothing. A NULL key is refused before anything is sent.
    virtual void DeleteTasks(const std::vector<TasksForObjectAndSourceMappingsJoinRow>& tasks) = 0;
};

class TasksForObjectAndSourceMappingsJoin : public ITasksForObjectAndSourceMappingsJoin {
public:
    TasksForObjectAndSourceMappingsJoin(const Rdbms::IRepositorySettings& settings,
                                        std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<TasksForObjectAndSourceMappingsJoinRow>> GetTasks(std::int32_t objectKey,
                                                                              std::int32_t objectType) override;
    void DeleteTaskDependencies(std::int32_t jobKey, std::int32_t taskKey) override;
    void DeleteTasks(const std::vector<TasksForObjectAndSourceMappingsJoinRow>& tasks) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
