/*
 * Stores the text of a template as numbered rows, one per line, and copies those rows into a
 * version table. Each method builds one SQL statement with the terminator at its end and runs it
 * on the shared statement. Only the update and the delete report whether a row was touched; the
 * inserts return nothing.
 */
#include "DaoLib/Templates/TemLineTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

TemLineTable::TemLineTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The caller numbers the lines; nothing here assigns or shifts a number.
void TemLineTable::Insert(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line)
{
    m_statement->ExecDirect(
        L"INSERT INTO " + m_settings.TablePrefix() + L"vq_tem_line (tl_obj_key, tl_line_no, tl_line) VALUES (" +
        std::to_wstring(objectKey) + L", " + std::to_wstring(lineNumber) + L", " +
        QuotedColumnText(L"vq_tem_line", L"tl_line", line) + L")" + m_settings.StatementTerminator());
}

// Copies all lines of the template in one statement, each under the same version number; a
// template without lines adds no rows. The header is copied separately by
// TemHeaderTable::InsertVersion, so a full version takes both calls with the same number.
void TemLineTable::InsertVersion(std::int32_t versionNumber, std::int32_t objectKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& columns = ColumnListOf<TemLineTableRow>();
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_tem_line_v (tl_version_no, " + columns + L") SELECT " +
                            std::to_wstring(versionNumber) + L", " + columns + L" FROM " + prefix +
                            L"vq_tem_line WHERE tl_obj_key = " + std::to_wstring(objectKey) +
                            m_settings.StatementTerminator());
}

// Unlike the script lines, the ORDER BY follows the key on the same line.
std::shared_ptr<IRowSet<TemLineTableRow>> TemLineTable::GetByKey(std::int32_t objectKey)
{
    // Without the ORDER BY the database may return the rows in another sequence, and the
    // template's text would come out scrambled.
    return MakeRdbmsRowSet<TemLineTableRow>(
        m_statement, L"SELECT " + ColumnListOf<TemLineTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_tem_line\nWHERE tl_obj_key = " + std::to_wstring(objectKey) + L" ORDER BY tl_line_no" +
                         m_settings.StatementTerminator());
}

// Replaces the text of an existing line only. False means that the template has no line with this
// number; the line is not added.
bool TemLineTable::UpdateLine(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_tem_line\nSET tl_line = " +
                                          QuotedColumnText(L"vq_tem_line", L"tl_line", line) +
                                          L"\nWHERE tl_obj_key = " + std::to_wstring(objectKey) +
                                          L" AND tl_line_no = " + std::to_wstring(lineNumber) +
                                          m_settings.StatementTerminator());
}

// Also false for a template that had no lines, so callers should not read false as an unknown
// template.
bool TemLineTable::DeleteByKey(std::int32_t objectKey)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_tem_line WHERE tl_obj_key = " +
                                          std::to_wstring(objectKey) + m_settings.StatementTerminator());
}

std::shared_ptr<ITemLineTable> MakeTemLineTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::TemLineTable, TemLineTable>(args);
}

}  // namespace Orvalin::Dao
