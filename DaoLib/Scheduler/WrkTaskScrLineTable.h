#pragma once
// The script lines kept for a task, vq_wrk_task_scr_line.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IWrkTaskScrLineTable {
public:
    virtual ~IWrkTaskScrLineTable() = default;
    // The lines of one task of one job for one sequence number, in line order.
    virtual std::shared_ptr<IRowSet<WrkTaskScrLineTableRow>> GetLines(std::int32_t jobKey, std::int32_t taskKey,
                                                                      std::int32_t sequence) = 0;
};

class WrkTaskScrLineTable : public IWrkTaskScrLineTable {
public:
    WrkTaskScrLineTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<WrkTaskScrLineTableRow>> GetLines(std::int32_t jobKey, std::int32_t taskKey,
                                                              std::int32_t sequence) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
