#include "DaoLib/DataTypeMappings/DatabaseTypeAttributesTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

std::wstring KeyCondition(const std::wstring& key)
{
    return WhereUpperEquals(L"dta_key", key);
}

std::wstring OneRowCondition(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType)
{
    return KeyCondition(key) + L" AND dta_part_number = " + std::to_wstring(partNumber) + L" AND dta_db_type = " +
           std::to_wstring(databaseType);
}

}  // namespace

DatabaseTypeAttributesTable::DatabaseTypeAttributesTable(const Rdbms::IRepositorySettings& settings,
                                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void DatabaseTypeAttributesTable::Insert(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType,
                                         const std::wstring& value)
{
    m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() +
                            L"vq_database_type_attributes (dta_key, dta_part_number, dta_db_type, dta_value) VALUES (" +
                            QuotedColumnText(L"vq_database_type_attributes", L"dta_key", key) + L", " +
                            std::to_wstring(partNumber) + L", " + std::to_wstring(databaseType) + L", " +
                            QuotedColumnText(L"vq_database_type_attributes", L"dta_value", value) + L")" +
                            m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<DatabaseTypeAttributesTableRow>> DatabaseTypeAttributesTable::Select(
    const std::wstring& condition)
{
    return MakeRdbmsRowSet<DatabaseTypeAttributesTableRow>(
        m_statement, L"SELECT " + ColumnListOf<DatabaseTypeAttributesTableRow>() + L"\nFROM " +
                         m_settings.TablePrefix() + L"vq_database_type_attributes\n" + condition +
                         m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<DatabaseTypeAttributesTableRow>> DatabaseTypeAttributesTable::GetByKey(const std::wstring& key)
{
    return Select(KeyCondition(key));
}

std::shared_ptr<IRowSet<DatabaseTypeAttributesTableRow>> DatabaseTypeAttributesTable::GetOne(const std::wstring& key,
                                                                                             std::int32_t partNumber,
                                                                                             std::int32_t databaseType)
{
    return Select(OneRowCondition(key, partNumber, databaseType));
}

bool DatabaseTypeAttributesTable::Update(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType,
                                         const std::wstring& value)
{
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_database_type_attributes SET     dta_value = " +
                            QuotedColumnText(L"vq_database_type_attributes", L"dta_value", value) + L" " +
                            OneRowCondition(key, partNumber, databaseType) + m_settings.StatementTerminator());
}

bool DatabaseTypeAttributesTable::DeleteByKey(const std::wstring& key)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_database_type_attributes " +
                                          KeyCondition(key) + m_settings.StatementTerminator());
}

bool DatabaseTypeAttributesTable::DeleteOne(const std::wstring& key, std::int32_t partNumber, std::int32_t databaseType)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_database_type_attributes " +
                                          OneRowCondition(key, partNumber, databaseType) +
                                          m_settings.StatementTerminator());
}

std::shared_ptr<IDatabaseTypeAttributesTable> MakeDatabaseTypeAttributesTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::DatabaseTypeAttributesTable, DatabaseTypeAttributesTable>(args);
}

}  // namespace Orvalin::Dao
