#include "DaoLib/Admin/MetaTablesTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

MetaTablesTable::MetaTablesTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<MetaTablesTableRow>> MetaTablesTable::GetByName(const std::wstring& name)
{
    return MakeRdbmsRowSet<MetaTablesTableRow>(m_statement, L"SELECT " + ColumnListOf<MetaTablesTableRow>() +
                                                                L"\nFROM " + m_prefix +
                                                                L"vq_meta_tables\nWHERE UPPER(mt_name) = UPPER('" +
                                                                EscapeSqlQuotes(name) + L"')" + m_terminator);
}

std::shared_ptr<IRowSet<MetaTablesTableRow>> MetaTablesTable::GetLaterThan(std::int32_t version)
{
    return MakeRdbmsRowSet<MetaTablesTableRow>(
        m_statement, L"SELECT " + ColumnListOf<MetaTablesTableRow>() + L"\nFROM " + m_prefix +
                         L"vq_meta_tables\nWHERE mt_version > " + std::to_wstring(version) + L"\nORDER BY mt_name" +
                         m_terminator);
}

std::shared_ptr<IMetaTablesTable> MakeMetaTablesTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaTablesTable, MetaTablesTable>(args);
}

}  // namespace Orvalin::Dao
