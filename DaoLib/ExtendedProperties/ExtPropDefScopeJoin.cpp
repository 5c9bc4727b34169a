/*
 * Finds the key of the extended property definition that has a given variable name and is enabled
 * in a given scope. Each public overload turns its kind of scope into three SQL conditions, one
 * per scope column, and passes them to Lookup. Lookup joins the definitions to the subquery from
 * EnabledPropertiesInScope and accepts at most one row.
 */
#include "DaoLib/ExtendedProperties/ExtPropDefScopeJoin.h"

#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Unused scope columns need this form, because in SQL a comparison "= NULL" is never true.
const wchar_t* const IsNull = L"IS NULL";

std::wstring Equals(std::int32_t value)
{
    return L"= " + std::to_wstring(value);
}

}  // namespace

// Each condition is the operator with its operand, such as "IS NULL" or "= 3", and is put after
// the column name and a space. The outer query depends on SELECT * to pass epds_def_key through,
// as it joins on that column.
std::wstring EnabledPropertiesInScope(const std::wstring& prefix, const std::wstring& connectionCondition,
                                      const std::wstring& databaseCondition, const std::wstring& objectCondition)
{
    return L"(SELECT *\n"
           L"             FROM " +
           prefix +
           L"vq_ext_prop_scope\n"
           L"             JOIN " +
           prefix +
           L"vq_ext_prop_def_scope\n"
           L"               ON eps_id = epds_scope_id\n"
           L"            WHERE eps_con_type " +
           connectionCondition +
           L"\n"
           L"              AND eps_db_type " +
           databaseCondition +
           L"\n"
           L"              AND eps_obj_type " +
           objectCondition +
           L"\n"
           L"          ) enabled_prop\n";
}

// Expects a real character: 0 is not turned into IS NULL here.
std::wstring ConnectionTypeCondition(wchar_t connectionType)
{
    return L"= " + QuoteSqlString(std::wstring(1, connectionType));
}

ExtPropDefScopeJoin::ExtPropDefScopeJoin(const Rdbms::IRepositorySettings& settings,
                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::optional<std::int32_t> ExtPropDefScopeJoin::GetEnabledExtPropDefKeyByVariableName(const std::wstring& variableName,
                                                                                       ConnectionTypeScope scope)
{
    return Lookup(variableName, ConnectionTypeCondition(scope.connectionType), IsNull, IsNull);
}

// For database type 4 the tests are eps_con_type IS NULL, eps_db_type = 4 and eps_obj_type IS
// NULL, so a scope row that also names an object type does not match.
std::optional<std::int32_t> ExtPropDefScopeJoin::GetEnabledExtPropDefKeyByVariableName(const std::wstring& variableName,
                                                                                       DatabaseTypeScope scope)
{
    return Lookup(variableName, IsNull, Equals(scope.databaseType), IsNull);
}

std::optional<std::int32_t> ExtPropDefScopeJoin::GetEnabledExtPropDefKeyByVariableName(const std::wstring& variableName,
                                                                                       ObjectTypeScope scope)
{
    return Lookup(variableName, IsNull, IsNull, Equals(scope.objectTypeKey));
}

// Exactly one of the three conditions holds a value in the calls above; the other two are IS NULL.
std::optional<std::int32_t> ExtPropDefScopeJoin::Lookup(const std::wstring& variableName,
                                                        const std::wstring& connectionCondition,
                                                        const std::wstring& databaseCondition,
                                                        const std::wstring& objectCondition)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // Two rows are enough to tell that the answer is not unique.
    const auto keys =
        QueryIntegerRows(*m_statement,
                         L"   SELECT epd_key\n"
                         L"     FROM " +
                             prefix +
                             L"vq_ext_prop_def\n"
                             L"     JOIN " +
                             EnabledPropertiesInScope(prefix, connectionCondition, databaseCondition, objectCondition) +
                             L"       ON epd_key = epds_def_key\n"
                             L"    WHERE " +
                             UpperEquals(L"epd_variable_name", variableName) + L"\n" + m_settings.StatementTerminator(),
                         2);
    // No row means that no definition of this name is enabled in the scope, which is a normal
    // answer and not an error.
    if (keys.empty())
        return std::nullopt;
    // Rows are counted, not distinct keys, so a single definition tied to two matching scope rows
    // also ends up here.
    if (keys.size() > 1) {
        throw std::logic_error(
            "multiple rows found for variable name in IExtPropDefScopeJoin::GetEnabledExtPropDefKeyByVariableName()");
    }
    return keys.front().Value();
}

// Unlike the mapping tables, this class has no Variant(): the same SQL is built for every
// database, apart from prefix and terminator.
std::shared_ptr<IExtPropDefScopeJoin> MakeExtPropDefScopeJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ExtPropDefScopeJoin, ExtPropDefScopeJoin>(args);
}

}  // namespace Orvalin::Dao
