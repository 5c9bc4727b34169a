/*
 * Fills the list of scopes and reads it back. Insert first calls SelectAll and then adds the
 * scopes whose identifiers it did not find, so running it again with the same list adds nothing.
 * The types are translated between NULL in the table and plain numbers in Scope on the way in and
 * out.
 */
#include "DaoLib/ExtendedProperties/ExtPropScopeTable.h"

#include <algorithm>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {
namespace {

// The markers differ by direction: a NULL is read as -1, while IntegerOrNull writes NULL for 0. A
// -1 handed to Insert would be written as the number -1.
std::int32_t IntegerOrMinusOne(const IntegerColumn& column)
{
    return column.IsNull() ? -1 : column.Value();
}

std::wstring IntegerOrNull(std::int32_t value)
{
    return value == 0 ? std::wstring(L"NULL") : std::to_wstring(value);
}

}  // namespace

// The prefix and terminator are moved into members, so this object does not depend on the lifetime
// of a settings object.
ExtPropScopeTable::ExtPropScopeTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::vector<IExtPropScopeTable::Scope> ExtPropScopeTable::SelectAll()
{
    const auto rows = MakeRdbmsRowSet<ExtPropScopeTableRow>(
        m_statement, L"SELECT " + ColumnListOf<ExtPropScopeTableRow>() + L"\nFROM " + m_prefix +
                         L"vq_ext_prop_scope\n" + m_terminator);
    std::vector<Scope> scopes;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        const auto& row = std::as_const(*rows).Current();
        Scope scope;
        scope.identifier = row.eps_id.Value();
        scope.databaseType = IntegerOrMinusOne(row.eps_db_type);
        scope.objectType = IntegerOrMinusOne(row.eps_obj_type);
        const std::wstring connectionType = Rdbms::ToWString(row.eps_con_type);
        // Calling front() on an empty string is undefined, so the empty text is handled first.
        scope.connectionType = connectionType.empty() ? L'\0' : connectionType.front();
        scopes.push_back(scope);
    }
    return scopes;
}

void ExtPropScopeTable::Insert(const std::vector<Scope>& scopes)
{
    // Read once, before the first insert uses the same statement. The list is not extended in the
    // loop, so the identifiers within `scopes` must be distinct. With 1 and 2 stored, passing 2
    // and 3 inserts 3.
    const std::vector<Scope> stored = SelectAll();
    for (const Scope& scope : scopes) {
        // Just the identifier is compared; a stored scope whose types differ from the given ones
        // stays as it is.
        const bool isStored =
            std::any_of(stored.begin(), stored.end(), [&](const Scope& s) { return s.identifier == scope.identifier; });
        if (isStored)
            continue;
        // NULL has to stand unquoted in the statement, so the quoting is applied to a real code
        // alone.
        const std::wstring connectionType =
            scope.connectionType == 0 ? std::wstring(L"NULL") : QuoteSqlString(std::wstring(1, scope.connectionType));
        m_statement->ExecDirect(L"INSERT INTO " + m_prefix +
                                L"vq_ext_prop_scope (eps_id, eps_con_type, eps_obj_type, eps_db_type) VALUES (" +
                                std::to_wstring(scope.identifier) + L", " + connectionType + L", " +
                                IntegerOrNull(scope.objectType) + L", " + IntegerOrNull(scope.databaseType) + L")" +
                                m_terminator);
    }
}

std::shared_ptr<IExtPropScopeTable> MakeExtPropScopeTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ExtPropScopeTable, ExtPropScopeTable>(args);
}

}  // namespace Orvalin::Dao
