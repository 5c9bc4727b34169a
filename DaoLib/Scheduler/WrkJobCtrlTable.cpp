/*
 * Lists, finds, renames, reassigns and deletes job rows. Lookups by name and the two updates share
 * one condition, so they match the same jobs, whereas deletion goes by key.
 */
#include "DaoLib/Scheduler/WrkJobCtrlTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Supplies the WHERE word itself, so callers put it straight after the table or the SET list.
// Names that differ only in case all match.
std::wstring NameCondition(const std::wstring& name)
{
    return WhereUpperEquals(L"wjc_name", name);
}

}  // namespace

WrkJobCtrlTable::WrkJobCtrlTable(const Rdbms::IRepositorySettings& settings,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<WrkJobCtrlTableRow>> WrkJobCtrlTable::GetAll()
{
    return SelectRows<WrkJobCtrlTableRow>(m_statement, m_settings, L"vq_wrk_job_ctrl", L"ORDER BY wjc_name");
}

std::shared_ptr<IRowSet<WrkJobCtrlTableRow>> WrkJobCtrlTable::GetByName(const std::wstring& name)
{
    return SelectRows<WrkJobCtrlTableRow>(m_statement, m_settings, L"vq_wrk_job_ctrl", NameCondition(name));
}

// A name or key that matches no job is no error: the outcome is not looked at.
void WrkJobCtrlTable::Rename(const std::wstring& oldName, const std::wstring& newName)
{
    // A change of case alone works, since Load is found when renaming it to LOAD. Job names stored
    // in vq_wrk_job_dependency are not touched here; WrkJobDependencyTable::RenameChildJob changes
    // those in the child column.
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_wrk_job_ctrl SET     wjc_name = " +
                            QuotedColumnText(L"vq_wrk_job_ctrl", L"wjc_name", newName) + L" " + NameCondition(oldName) +
                            m_settings.StatementTerminator());
}

void WrkJobCtrlTable::SetUserKey(const std::wstring& name, std::int32_t userKey)
{
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_wrk_job_ctrl SET     wjc_user_key = " +
                            std::to_wstring(userKey) + L" " + NameCondition(name) + m_settings.StatementTerminator());
}

void WrkJobCtrlTable::DeleteByKey(std::int32_t jobKey)
{
    // Removes the job row only. The orphan deletes of WrkDependencyTable and WrkJobDependencyTable
    // look for the job in this table, so they take effect only after this has run.
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_wrk_job_ctrl WHERE wjc_job_key = " +
                            std::to_wstring(jobKey) + m_settings.StatementTerminator());
}

std::shared_ptr<IWrkJobCtrlTable> MakeWrkJobCtrlTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::WrkJobCtrlTable, WrkJobCtrlTable>(args);
}

}  // namespace Orvalin::Dao
