#pragma once
// The monitoring settings of the scheduler's jobs, vq_wrk_mon_job.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IWrkMonJobTable {
public:
    virtual ~IWrkMonJobTable() = default;
    virtual std::shared_ptr<IRowSet<WrkMonJobTableRow>> GetByJobKey(std::int32_t jobKey) = 0;
    // Rows whose job name equals the name, ignoring case.
    virtual std::shared_ptr<IRowSet<WrkMonJobTableRow>> GetByJobName(const std::wstring& jobName) = 0;
    // Gives every row of the job name (ignoring case) the key; false when
    // there is none.
    virtual bool SetJobKey(const std::wstring& jobName, std::int32_t jobKey) = 0;
};

class WrkMonJobTable : public IWrkMonJobTable {
public:
    WrkMonJobTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<WrkMonJobTableRow>> GetByJobKey(std::int32_t jobKey) override;
    std::shared_ptr<IRowSet<WrkMonJobTableRow>> GetByJobName(const std::wstring& jobName) override;
    bool SetJobKey(const std::wstring& jobName, std::int32_t jobKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
