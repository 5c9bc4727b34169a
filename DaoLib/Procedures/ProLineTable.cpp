#include "DaoLib/Procedures/ProLineTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ProLineTable::ProLineTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::wstring ProLineTable::LineTable() const
{
    return Variant() == DaoClassVariant::Teradata ? L"vq_zt_pro_line" : L"vq_pro_line";
}

void ProLineTable::Insert(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line)
{
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + LineTable() + L" (pl_obj_key, pl_line_no, pl_line) VALUES (" +
                            std::to_wstring(objectKey) + L", " + std::to_wstring(lineNumber) + L", " +
                            QuotedColumnText(L"vq_pro_line", L"pl_line", line) + L")" + m_terminator);
}

void ProLineTable::InsertVersion(std::int32_t versionNumber, std::int32_t objectKey)
{
    const std::wstring& columns = ColumnListOf<ProLineTableRow>();
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + LineTable() + L"_v (pl_version_no, " + columns + L") SELECT " +
                            std::to_wstring(versionNumber) + L", " + columns + L" FROM " + m_prefix + LineTable() +
                            L" WHERE pl_obj_key = " + std::to_wstring(objectKey) + m_terminator);
}

std::shared_ptr<IRowSet<ProLineTableRow>> ProLineTable::GetByKey(std::int32_t objectKey)
{
    return MakeRdbmsRowSet<ProLineTableRow>(m_statement, L"SELECT " + ColumnListOf<ProLineTableRow>() + L"\nFROM " +
                                                             m_prefix + LineTable() + L"\nWHERE pl_obj_key = " +
                                                             std::to_wstring(objectKey) + L"\nORDER BY pl_line_no" +
                                                             m_terminator);
}

bool ProLineTable::UpdateLine(std::int32_t objectKey, std::int32_t lineNumber, const std::wstring& line)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_prefix + LineTable() + L"\nSET pl_line = " +
                                          QuotedColumnText(L"vq_pro_line", L"pl_line", line) +
                                          L"\nWHERE pl_obj_key = " + std::to_wstring(objectKey) +
                                          L" AND pl_line_no = " + std::to_wstring(lineNumber) + m_terminator);
}

bool ProLineTable::DeleteByKey(std::int32_t objectKey)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_prefix + LineTable() + L" WHERE pl_obj_key = " +
                                          std::to_wstring(objectKey) + m_terminator);
}

std::shared_ptr<IProLineTable> MakeProLineTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ProLineTable, ProLineTable>(args);
}

}  // namespace Orvalin::Dao
