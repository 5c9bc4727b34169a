/*
 * Lists the extended property scopes and marks those for which one definition is enabled. A single
 * outer join fetches the scopes with their ticks, and a loop turns each row into a Scope,
 * replacing NULLs with fixed values so that callers need not deal with them.
 */
#include "DaoLib/ExtendedProperties/AllExtendedPropertyScopesJoin.h"

#include <string>
#include <utility>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

AllExtendedPropertyScopesJoin::AllExtendedPropertyScopesJoin(const Rdbms::IRepositorySettings& settings,
                                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The definition key is tested in the ON clause on purpose: in a WHERE it would drop the scopes
// that have no match. With scopes 1, 2 and 3 and a definition enabled for 2 only, the last column
// reads NULL, 2, NULL and the marks are false, true, false.
std::vector<IExtPropScopeTable::Scope> AllExtendedPropertyScopesJoin::GetScopesForDefKey(std::int32_t definitionKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // The fifth column is the scope's id where the definition is enabled for
    // it, NULL elsewhere.
    const auto rows = MakeRdbmsRowSet<AllExtendedPropertyScopesJoinRow>(
        m_statement, L"SELECT a.eps_id, a.eps_con_type, a.eps_obj_type, a.eps_db_type, b.epds_scope_id Ticked\nFROM " +
                         prefix + L"vq_ext_prop_scope a\nLEFT OUTER JOIN " + prefix +
                         L"vq_ext_prop_def_scope b ON\nb.epds_scope_id = a.eps_id AND b.epds_def_key = " +
                         std::to_wstring(definitionKey) + m_settings.StatementTerminator());
    std::vector<IExtPropScopeTable::Scope> scopes;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        const auto& row = std::as_const(*rows).Current();
        const auto ticked = row.epds_scope_id.ToOptional();
        const auto databaseType = row.eps_db_type.ToOptional();
        const auto objectType = row.eps_obj_type.ToOptional();
        IExtPropScopeTable::Scope scope;
        scope.identifier = row.eps_id.Value();
        // Only the first character of the stored text is kept.
        const std::wstring connectionType = Rdbms::ToWString(row.eps_con_type);
        scope.connectionType = connectionType.empty() ? L'\0' : connectionType.front();
        // -1 stands for NULL, so a stored 0 remains distinct from no type.
        scope.objectType = objectType.value_or(-1);
        scope.databaseType = databaseType.value_or(-1);
        // NULL becomes 0 and gives false; an id such as 12 gives true.
        scope.marked = ticked.value_or(0) != 0;
        scopes.push_back(scope);
    }
    return scopes;
}

std::shared_ptr<IAllExtendedPropertyScopesJoin> MakeAllExtendedPropertyScopesJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::AllExtendedPropertyScopesJoin, AllExtendedPropertyScopesJoin>(args);
}

}  // namespace Orvalin::Dao
