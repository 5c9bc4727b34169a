/*
 * Stores and reads script text as one row per line by composing complete SQL strings and running
 * them on one shared statement object. The table prefix and the statement terminator are asked of
 * the repository settings at every call. A version copy reads the current rows, so it has to run
 * before those rows are replaced or deleted.
 */
#include "DaoLib/Scripts/ScrLineTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// Only a reference to the settings is kept, so they must outlive this object; ownership of the
// statement is shared.
ScrLineTable::ScrLineTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void ScrLineTable::Insert(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line)
{
    m_statement->ExecDirect(
        L"INSERT INTO " + m_settings.TablePrefix() + L"vq_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (" +
        std::to_wstring(objectKey) + L", " + std::to_wstring(lineNumber) + L", " +
        QuotedColumnText(L"vq_scr_line", L"sl_line", line) + L")" + m_settings.StatementTerminator());
}

void ScrLineTable::InsertVersion(std::int32_t versionNumber, std::int32_t objectKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& columns = ColumnListOf<ScrLineTableRow>();
    // The copy runs inside the database. With version 7 and key 12 the select yields 7 followed by
    // the listed columns for each line of script 12; one column list serves both sides, so their
    // order cannot drift apart.
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_scr_line_v (sl_version_no, " + columns + L") SELECT " +
                            std::to_wstring(versionNumber) + L", " + columns + L" FROM " + prefix +
                            L"vq_scr_line WHERE sl_obj_key = " + std::to_wstring(objectKey) +
                            m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<ScrLineTableRow>> ScrLineTable::GetByKey(std::int32_t objectKey)
{
    return MakeRdbmsRowSet<ScrLineTableRow>(
        m_statement, L"SELECT " + ColumnListOf<ScrLineTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_scr_line\nWHERE sl_obj_key = " + std::to_wstring(objectKey) + L"\nORDER BY sl_line_no" +
                         m_settings.StatementTerminator());
}

bool ScrLineTable::DeleteByKey(std::int32_t objectKey)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_scr_line WHERE sl_obj_key = " +
                                          std::to_wstring(objectKey) + m_settings.StatementTerminator());
}

std::shared_ptr<IScrLineTable> MakeScrLineTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ScrLineTable, ScrLineTable>(args);
}

}  // namespace Orvalin::Dao
