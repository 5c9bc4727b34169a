/*
 * Keeps the dependencies between whole jobs, which are linked by job name and not by key.
 * Inserting also returns the sequence the database gave the new row, and both the insert and the
 * update adapt to the RDBMS through Variant(). The two public updates feed one shared method that
 * takes the column to match and the column to write. Names are matched ignoring case throughout,
 * except in the subquery of the orphan delete.
 */
#include "DaoLib/Scheduler/WrkJobDependencyTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

WrkJobDependencyTable::WrkJobDependencyTable(const Rdbms::IRepositorySettings& settings,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// Teradata has no way to ask for the key it made, so it looks the row up by
// its two names; with several such rows the first the database returns
// answers.
std::int32_t WrkJobDependencyTable::Insert(const std::wstring& parentJobName, const std::wstring& childJobName,
                                           std::int32_t firstCheckLag, std::int32_t waitInterval,
                                           const std::wstring& requireParent)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    // The same variant must serve the insert and the read-back below, since the way the key is
    // made decides how it can be asked for.
    const DaoClassVariant variant = Variant();
    const MadeKey key = MadeKeyOf(variant, L"wjd_sequence", L"vq_wrk_job_dependency_seq");
    // The key's column and value stand directly before the first name column and its value, with
    // no separator in between. Each must therefore bring its own trailing comma or be empty, and
    // both must be present or absent together.
    m_statement->ExecDirect(
        L"INSERT INTO " + prefix + L"vq_wrk_job_dependency (" + key.column +
        L"wjd_parent_job_name, wjd_child_job_name, wjd_first_check_lag, wjd_wait_interval, "
        L"wjd_require_parent) VALUES (" +
        key.value + QuotedColumnText(L"vq_wrk_job_dependency", L"wjd_parent_job_name", parentJobName) + L", " +
        QuotedColumnText(L"vq_wrk_job_dependency", L"wjd_child_job_name", childJobName) + L", " +
        std::to_wstring(firstCheckLag) + L", " + std::to_wstring(waitInterval) + L", " +
        QuotedColumnText(L"vq_wrk_job_dependency", L"wjd_require_parent", requireParent) + L")" + terminator);
    // Both names are needed, as a parent job can have several children and a child several
    // parents. The text is built for every variant and handed to MadeKeyQuery, which also gets the
    // variant and the sequence name.
    const std::wstring lookup = L"SELECT wjd_sequence FROM " + prefix + L"vq_wrk_job_dependency " +
                                WhereUpperEquals(L"wjd_parent_job_name", parentJobName) + L" AND " +
                                UpperEquals(L"wjd_child_job_name", childJobName);
    // Must run after the insert and on the same statement, because it asks for the key that the
    // insert has just made.
    return ReadBackKey(*m_statement, MadeKeyQuery(variant, L"vq_wrk_job_dependency_seq", lookup) + terminator);
}

std::shared_ptr<IRowSet<WrkJobDependencyTableRow>> WrkJobDependencyTable::GetByParentJobName(
    const std::wstring& parentJobName)
{
    return SelectRows<WrkJobDependencyTableRow>(m_statement, m_settings, L"vq_wrk_job_dependency",
                                                WhereUpperEquals(L"wjd_parent_job_name", parentJobName));
}

std::shared_ptr<IRowSet<WrkJobDependencyTableRow>> WrkJobDependencyTable::GetByChildJobName(
    const std::wstring& childJobName)
{
    return SelectRows<WrkJobDependencyTableRow>(m_statement, m_settings, L"vq_wrk_job_dependency",
                                                WhereUpperEquals(L"wjd_child_job_name", childJobName));
}

void WrkJobDependencyTable::RenameChildJob(const std::wstring& oldChildJobName, const std::wstring& newChildJobName)
{
    // Only the child column changes: rows in which the renamed job is the parent keep the old
    // name. Every row with the old child name is updated, whichever parent it has.
    m_statement->ExecDirect(
        L"UPDATE " + m_settings.TablePrefix() + L"vq_wrk_job_dependency SET     wjd_child_job_name = " +
        QuotedColumnText(L"vq_wrk_job_dependency", L"wjd_child_job_name", newChildJobName) + L" " +
        WhereUpperEquals(L"wjd_child_job_name", oldChildJobName) + m_settings.StatementTerminator());
}

// SQL Server's sequence is an identity, which no UPDATE may change: there it
// is left as it is.
bool WrkJobDependencyTable::Update(const std::wstring& nameColumn, const std::wstring& name, std::int32_t sequence,
                                   const std::wstring& otherNameColumn, const std::wstring& otherName,
                                   std::int32_t firstCheckLag, std::int32_t waitInterval,
                                   const std::wstring& requireParent)
{
    // The assignment carries its own trailing comma so that it can vanish whole: sequence 5 gives
    // wjd_sequence = 5 followed by a comma, and on SQL Server the SET list starts with the other
    // job's name instead.
    const std::wstring sequenceAssignment =
        Variant() == DaoClassVariant::SqlServer ? L"" : L"    wjd_sequence = " + std::to_wstring(sequence) + L", ";
    // The column names go into the SQL unquoted, so they must be fixed names from the code, as in
    // the two callers below. All rows that match the name receive the same values: if a parent has
    // three child rows, all three get the one child name passed in. The matched name itself is not
    // rewritten.
    return ExecChanging(
        *m_statement,
        L"UPDATE " + m_settings.TablePrefix() + L"vq_wrk_job_dependency SET " + sequenceAssignment + L"    " +
            otherNameColumn + L" = " + QuotedColumnText(L"vq_wrk_job_dependency", otherNameColumn, otherName) +
            L",     wjd_first_check_lag = " + std::to_wstring(firstCheckLag) + L",     wjd_wait_interval = " +
            std::to_wstring(waitInterval) + L",     wjd_require_parent = " +
            QuotedColumnText(L"vq_wrk_job_dependency", L"wjd_require_parent", requireParent) + L" " +
            WhereUpperEquals(nameColumn, name) + m_settings.StatementTerminator());
}

bool WrkJobDependencyTable::UpdateByParentJobName(const std::wstring& parentJobName, std::int32_t sequence,
                                                  const std::wstring& childJobName, std::int32_t firstCheckLag,
                                                  std::int32_t waitInterval, const std::wstring& requireParent)
{
    // The first pair selects the rows by parent, and the second pair is the column that gets the
    // new child name.
    return Update(L"wjd_parent_job_name", parentJobName, sequence, L"wjd_child_job_name", childJobName, firstCheckLag,
                  waitInterval, requireParent);
}

bool WrkJobDependencyTable::UpdateByChildJobName(const std::wstring& childJobName, std::int32_t sequence,
                                                 const std::wstring& parentJobName, std::int32_t firstCheckLag,
                                                 std::int32_t waitInterval, const std::wstring& requireParent)
{
    // The roles are reversed here: the child name selects the rows and the parent name is written.
    return Update(L"wjd_child_job_name", childJobName, sequence, L"wjd_parent_job_name", parentJobName, firstCheckLag,
                  waitInterval, requireParent);
}

bool WrkJobDependencyTable::DeleteByParentJobName(const std::wstring& parentJobName)
{
    // Unlike the orphan delete below, this does not ask whether the parent job still exists, so it
    // removes the rows of a live job as well.
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_wrk_job_dependency " +
                                          WhereUpperEquals(L"wjd_parent_job_name", parentJobName) +
                                          m_settings.StatementTerminator());
}

// The name is matched ignoring case, but the job that keeps the rows must
// bear exactly the stored child name.
bool WrkJobDependencyTable::DeleteOrphansByChildJobName(const std::wstring& childJobName)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // The job row has to be gone before this runs, or its name is still in the subquery and the
    // rows stay. Given LOAD, a row with the child Load is a candidate, and it is kept if a job
    // named Load exists. The subquery compares the stored child name, not the argument, so the
    // case of the argument does not matter.
    return ExecChanging(*m_statement, L"DELETE FROM " + prefix + L"vq_wrk_job_dependency " +
                                          WhereUpperEquals(L"wjd_child_job_name", childJobName) +
                                          L"\nAND wjd_child_job_name NOT IN (\n    SELECT wjc_name\n    FROM " +
                                          prefix + L"vq_wrk_job_ctrl\n)" + m_settings.StatementTerminator());
}

std::shared_ptr<IWrkJobDependencyTable> MakeWrkJobDependencyTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkJobDependencyTable, WrkJobDependencyTable>(args);
}

}  // namespace Orvalin::Dao
