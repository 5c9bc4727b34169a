#pragma once
// The runs of the scheduler's jobs, vq_wrk_job_run: one row per run.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IWrkJobRunTable {
public:
    virtual ~IWrkJobRunTable() = default;
    virtual std::shared_ptr<IRowSet<WrkJobRunTableRow>> GetByJobKey(std::int32_t jobKey) = 0;
    // Runs whose wjr_name equals the name, ignoring case.
    virtual std::shared_ptr<IRowSet<WrkJobRunTableRow>> GetByName(const std::wstring& name) = 0;
    // Whether at least one run has the job key: a job with runs is kept.
    virtual bool HasRuns(std::int32_t jobKey) = 0;
};

class WrkJobRunTable : public IWrkJobRunTable {
public:
    WrkJobRunTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<WrkJobRunTableRow>> GetByJobKey(std::int32_t jobKey) override;
    std::shared_ptr<IRowSet<WrkJobRunTableRow>> GetByName(const std::wstring& name) override;
    bool HasRuns(std::int32_t jobKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
