/*
 * Reads the script lines stored for one run of a task, picked by job, task and sequence number,
 * and offers a factory function that builds the reader from the DAO build arguments.
 */
#include "DaoLib/Scheduler/WrkTaskScrLineTable.h"

#include <string>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

WrkTaskScrLineTable::WrkTaskScrLineTable(const Rdbms::IRepositorySettings& settings,
                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<WrkTaskScrLineTableRow>> WrkTaskScrLineTable::GetLines(std::int32_t jobKey,
                                                                               std::int32_t taskKey,
                                                                               std::int32_t sequence)
{
    // All three conditions are integers and need no quoting. The ORDER BY is required: without it
    // SQL promises no row order, and the script could come back with its lines mixed up.
    return SelectRows<WrkTaskScrLineTableRow>(
        m_statement, m_settings, L"vq_wrk_task_scr_line",
        L"WHERE wtsl_job_key = " + std::to_wstring(jobKey) + L"\n  AND wtsl_task_key = " + std::to_wstring(taskKey) +
            L"\n  AND wtsl_sequence = " + std::to_wstring(sequence) + L"\nORDER BY wtsl_line_no");
}

std::shared_ptr<IWrkTaskScrLineTable> MakeWrkTaskScrLineTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkTaskScrLineTable, WrkTaskScrLineTable>(args);
}

}  // namespace Orvalin::Dao
