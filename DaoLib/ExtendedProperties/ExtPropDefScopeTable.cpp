/*
 * Stores and reads which scopes a definition is enabled for, by building SQL text and running it
 * on one shared statement object. Table names get the prefix from the repository settings, and
 * keys are integers turned to decimal text, so no quoting is needed. Reads go through Select,
 * which takes a ready WHERE clause, while the two deletes go through ExecChanging to learn whether
 * a row was deleted. Inserts report nothing back, and a caller that must know whether a pair is
 * stored asks Exists.
 */
#include "DaoLib/ExtendedProperties/ExtPropDefScopeTable.h"

#include <string>

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Exists and Delete share this clause, so both address the same row. Keys 7 and 3 give "WHERE
// epds_def_key = 7 AND epds_scope_id = 3".
std::wstring PairCondition(std::int32_t definitionKey, std::int32_t scopeId)
{
    return L"WHERE epds_def_key = " + std::to_wstring(definitionKey) + L" AND epds_scope_id = " +
           std::to_wstring(scopeId);
}

}  // namespace

ExtPropDefScopeTable::ExtPropDefScopeTable(const Rdbms::IRepositorySettings& settings,
                                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void ExtPropDefScopeTable::Insert(std::int32_t definitionKey, std::int32_t scopeId)
{
    m_statement->ExecDirect(
        L"INSERT INTO " + m_settings.TablePrefix() + L"vq_ext_prop_def_scope (epds_def_key, epds_scope_id) VALUES (" +
        std::to_wstring(definitionKey) + L", " + std::to_wstring(scopeId) + L")" + m_settings.StatementTerminator());
}

void ExtPropDefScopeTable::InsertAll(std::int32_t definitionKey, const std::vector<std::int32_t>& scopeIds)
{
    // Each scope is a statement of its own. An exception from one ends the loop: the scopes before
    // it have already been sent, the ones after it are not.
    for (const std::int32_t scopeId : scopeIds)
        Insert(definitionKey, scopeId);
}

IExtPropDefScopeTable::RowSet ExtPropDefScopeTable::Select(const std::wstring& condition)
{
    return SelectRows<ExtPropDefScopeTableRow>(m_statement, m_settings, L"vq_ext_prop_def_scope", condition);
}

bool ExtPropDefScopeTable::Exists(std::int32_t definitionKey, std::int32_t scopeId)
{
    return !Select(PairCondition(definitionKey, scopeId))->WasEmpty();
}

IExtPropDefScopeTable::RowSet ExtPropDefScopeTable::GetByDefKey(std::int32_t definitionKey)
{
    // A definition that is enabled nowhere gives an empty row set.
    return Select(L"WHERE epds_def_key = " + std::to_wstring(definitionKey));
}

bool ExtPropDefScopeTable::DeleteByDefKey(std::int32_t definitionKey)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() +
                                          L"vq_ext_prop_def_scope WHERE epds_def_key = " +
                                          std::to_wstring(definitionKey) + m_settings.StatementTerminator());
}

bool ExtPropDefScopeTable::Delete(std::int32_t definitionKey, std::int32_t scopeId)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_ext_prop_def_scope " +
                                          PairCondition(definitionKey, scopeId) + m_settings.StatementTerminator());
}

std::shared_ptr<IExtPropDefScopeTable> MakeExtPropDefScopeTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ExtPropDefScopeTable, ExtPropDefScopeTable>(args);
}

}  // namespace Orvalin::Dao
