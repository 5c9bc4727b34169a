#pragma once
// The scheduler's error log, vq_wrk_error_log: the errors of a task of a job
// run, with their message type, severity and action.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IWrkErrorLogTable {
public:
    virtual ~IWrkErrorLogTable() = default;
    // The rows of the sequence number whose job and task names equal the
    // given ones, ignoring case.
    virtual std::shared_ptr<IRowSet<WrkErrorLogTableRow>> GetBySequenceJobAndTask(std::int32_t sequence,
                                                                                  const std::wstring& jobName,
                                                                                  const std::wstring& taskName) = 0;
};

class WrkErrorLogTable : public IWrkErrorLogTable {
public:
    WrkErrorLogTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<WrkErrorLogTableRow>> GetBySequenceJobAndTask(std::int32_t sequence,
                                                                          const std::wstring& jobName,
                                                                          const std::wstring& taskName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
