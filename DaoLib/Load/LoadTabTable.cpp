#include "DaoLib/Load/LoadTabTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

LoadTabTable::LoadTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<LoadTabTableRow>> LoadTabTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<LoadTabTableRow>(m_statement, L"SELECT " + ColumnListOf<LoadTabTableRow>() + L"\nFROM " +
                                                             m_settings.TablePrefix() + L"vq_load_tab\n" + condition +
                                                             m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<LoadTabTableRow>> LoadTabTable::GetByKey(std::int32_t key)
{
    return Select(L"WHERE lt_obj_key = " + std::to_wstring(key));
}

std::shared_ptr<IRowSet<LoadTabTableRow>> LoadTabTable::GetByName(const std::wstring& name)
{
    return Select(L"WHERE UPPER(lt_table_name) = UPPER('" + EscapeSqlQuotes(name) + L"')");
}

bool LoadTabTable::ExistsOnceByNameAndType(const std::wstring& name, const std::wstring& type)
{
    return CountByNameAndType(name, type) == 1;
}

std::int64_t LoadTabTable::CountByNameAndType(const std::wstring& name, const std::wstring& type)
{
    return QueryIntegerValue(*m_statement,
                             L"SELECT COUNT(lt_obj_key)\nFROM " + m_settings.TablePrefix() +
                                 L"vq_load_tab\nWHERE UPPER(lt_table_name) = UPPER('" + EscapeSqlQuotes(name) +
                                 L"')\nAND UPPER(lt_type) = UPPER('" + EscapeSqlQuotes(type) + L"')" +
                                 m_settings.StatementTerminator(),
                             0);
}

std::int64_t LoadTabTable::CountByConnectionName(const std::wstring& connectionName)
{
    // Object type 11 is the connection: a load table keeps its connection's
    // object key.
    const std::wstring prefix = m_settings.TablePrefix();
    return QueryIntegerValue(*m_statement,
                             L"SELECT COUNT(lt_obj_key)\nFROM " + prefix +
                                 L"vq_load_tab\nWHERE lt_connect_key IN (\n    SELECT oo_obj_key\n    "
                                 L"FROM " +
                                 prefix + L"vq_obj_object\n    WHERE UPPER(oo_name) = UPPER('" +
                                 EscapeSqlQuotes(connectionName) + L"')\n    AND oo_type_key = 11)" +
                                 m_settings.StatementTerminator(),
                             0);
}

void LoadTabTable::UpdateViewAndFromTable(std::int32_t key, const std::wstring& viewTable,
                                          const std::wstring& fromTable)
{
    // A key that names no load table changes nothing, and that is no fault.
    RequireFitsColumn(L"vq_load_tab", L"lt_view_table", viewTable);
    RequireFitsColumn(L"vq_load_tab", L"lt_from_table", fromTable);
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_load_tab\nSET lt_view_table = '" +
                            EscapeSqlQuotes(viewTable) + L"',\nlt_from_table = '" + EscapeSqlQuotes(fromTable) +
                            L"'\nWHERE lt_obj_key = " + std::to_wstring(key) + m_settings.StatementTerminator());
}

std::shared_ptr<ILoadTabTable> MakeLoadTabTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::LoadTabTable, LoadTabTable>(args);
}

}  // namespace Orvalin::Dao
