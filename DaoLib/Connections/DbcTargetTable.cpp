#include "DaoLib/Connections/DbcTargetTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/OptionalColumn.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Each optional column and value on a line of its own.
const wchar_t* const TargetOptionalLead = L"\n    ";

const wchar_t* const KeySequence = L"vq_dbc_target_seq";

std::wstring NameMatches(const std::wstring& name)
{
    return UpperEquals(L"dt_name", name);
}

}  // namespace

DbcTargetTable::DbcTargetTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::int32_t DbcTargetTable::Insert(std::int32_t connectionKey, const std::wstring& name,
                                    const OptionalColumns& columns)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    const DaoClassVariant variant = Variant();
    const MadeKey key = MadeKeyOf(variant, L"dt_target_key", KeySequence);
    auto [columnList, valueList] = BuildOptionalColumnList(TargetOptionalLead, DbcTargetOptionalColumns(), columns);
    if (!columnList.empty()) {
        columnList.insert(0, L", ");
        valueList.insert(0, L", ");
    }
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_dbc_target (" + key.column + L"dt_connect_key, dt_name" +
                            columnList + L") VALUES (" + key.value + std::to_wstring(connectionKey) + L", " +
                            QuotedColumnText(L"vq_dbc_target", L"dt_name", name) + valueList + L")" + terminator);
    // Teradata has no way to name the key it just made: the target is found
    // again by its connection and name.
    const std::wstring teradataLookup = L"SELECT dt_target_key\nFROM " + prefix + L"vq_dbc_connect\nINNER JOIN " +
                                        prefix + L"vq_dbc_target ON dt_connect_key = dc_obj_key\nAND " +
                                        NameMatches(name) + L"\nWHERE dc_obj_key = " + std::to_wstring(connectionKey);
    return ReadBackKey(*m_statement, MadeKeyQuery(variant, KeySequence, teradataLookup) + terminator);
}

IDbcTargetTable::RowSet DbcTargetTable::Select(const std::wstring& filter)
{
    return SelectRows<DbcTargetTableRow>(m_statement, m_settings, L"vq_dbc_target", filter);
}

IDbcTargetTable::RowSet DbcTargetTable::GetByConnectionKeyAndName(std::int32_t connectionKey, const std::wstring& name)
{
    return Select(L"WHERE dt_connect_key = " + std::to_wstring(connectionKey) + L" AND " + NameMatches(name));
}

IDbcTargetTable::RowSet DbcTargetTable::GetByTargetKey(std::int32_t targetKey)
{
    return Select(L"WHERE dt_target_key = " + std::to_wstring(targetKey));
}

IDbcTargetTable::RowSet DbcTargetTable::GetByConnectionKey(std::int32_t connectionKey)
{
    return Select(L"WHERE dt_connect_key = " + std::to_wstring(connectionKey));
}

void DbcTargetTable::DeleteByConnectionKey(std::int32_t connectionKey)
{
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_dbc_target WHERE dt_connect_key = " +
                            std::to_wstring(connectionKey) + m_settings.StatementTerminator());
}

void DbcTargetTable::DeleteByConnectionKeyAndName(std::int32_t connectionKey, const std::wstring& name)
{
    m_statement->ExecDirect(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_dbc_target WHERE dt_connect_key = " +
                            std::to_wstring(connectionKey) + L"\nAND " + NameMatches(name) +
                            m_settings.StatementTerminator());
}

void DbcTargetTable::Update(std::int32_t targetKey, const OptionalColumns& columns)
{
    const std::wstring assignments =
        BuildOptionalColumnAssignments(TargetOptionalLead, DbcTargetOptionalColumns(), columns);
    if (assignments.empty())
        return;
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_dbc_target SET" + assignments +
                            L"\nWHERE dt_target_key = " + std::to_wstring(targetKey) +
                            m_settings.StatementTerminator());
}

void DbcTargetTable::Rename(std::int32_t connectionKey, const std::wstring& oldName, const std::wstring& newName)
{
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_dbc_target SET dt_name = " +
                            QuotedColumnText(L"vq_dbc_target", L"dt_name", newName) + L" WHERE dt_connect_key = " +
                            std::to_wstring(connectionKey) + L" AND " + NameMatches(oldName) +
                            m_settings.StatementTerminator());
}

std::shared_ptr<IDbcTargetTable> MakeDbcTargetTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::DbcTargetTable, DbcTargetTable>(args);
}

}  // namespace Orvalin::Dao
