#pragma once
// The threads of the scheduler's job runs, vq_wrk_job_thread, tied to their
// run by job key and sequence. Removing the threads of finished runs is one
// MERGE whose form differs by RDBMS.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IWrkJobThreadTable {
public:
    virtual ~IWrkJobThreadTable() = default;
    virtual std::shared_ptr<IRowSet<WrkJobThreadTableRow>> GetByJobKey(std::int32_t jobKey) = 0;
    // The threads whose job key and sequence are those of a run with the
    // given checkpoint count and sequence; false when none went.
    virtual bool DeleteThreadsOfRuns(std::int32_t checkpointCount, std::int32_t sequence) = 0;
};

class WrkJobThreadTable : public IWrkJobThreadTable {
public:
    WrkJobThreadTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<WrkJobThreadTableRow>> GetByJobKey(std::int32_t jobKey) override;
    bool DeleteThreadsOfRuns(std::int32_t checkpointCount, std::int32_t sequence) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using WrkJobThreadTableSqlServer = RdbmsClass<WrkJobThreadTable, DaoClassVariant::SqlServer>;
using WrkJobThreadTableDb2 = RdbmsClass<WrkJobThreadTable, DaoClassVariant::Db2>;
using WrkJobThreadTableTeradata = RdbmsClass<WrkJobThreadTable, DaoClassVariant::Teradata>;
using WrkJobThreadTableOracle = RdbmsClass<WrkJobThreadTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
