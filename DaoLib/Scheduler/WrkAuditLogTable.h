#pragma once
// The scheduler's audit log, vq_wrk_audit_log: what happened in a task of a
// job run, one row per message.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Rows/SchedulerRows.h"

namespace Orvalin::Dao {

class IWrkAuditLogTable {
public:
    virtual ~IWrkAuditLogTable() = default;
    // The rows of the sequence number whose job and task names equal the
    // given ones, ignoring case.
    virtual std::shared_ptr<IRowSet<WrkAuditLogTableRow>> GetBySequenceJobAndTask(std::int32_t sequence,
                                                                                  const std::wstring& jobName,
                                                                                  const std::wstring& taskName) = 0;
};

class WrkAuditLogTable : public IWrkAuditLogTable {
public:
    WrkAuditLogTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<WrkAuditLogTableRow>> GetBySequenceJobAndTask(std::int32_t sequence,
                                                                          const std::wstring& jobName,
                                                                          const std::wstring& taskName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

// The query the audit and the error log share: the rows of one sequence
// number of a job's task, in a log table whose columns begin with
// `columnPrefix` and "_".
template <typename Row>
std::shared_ptr<IRowSet<Row>> SchedulerLogRows(const std::shared_ptr<Rdbms::IStatement>& statement,
                                               const Rdbms::IRepositorySettings& settings, std::wstring_view table,
                                               const std::wstring& columnPrefix, std::int32_t sequence,
                                               const std::wstring& jobName, const std::wstring& taskName)
{
    return SelectRows<Row>(statement, settings, table,
                           L"WHERE " + columnPrefix + L"_sequence = " + std::to_wstring(sequence) + L"\nAND UPPER(" +
                               columnPrefix + L"_job) = UPPER(" + QuoteSqlString(jobName) + L")\nAND UPPER(" +
                               columnPrefix + L"_task) = UPPER(" + QuoteSqlString(taskName) + L")");
}

}  // namespace Orvalin::Dao
