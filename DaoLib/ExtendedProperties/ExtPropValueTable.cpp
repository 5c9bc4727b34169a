/*
 * Stores the values that objects hold for extended property definitions, addressed by object key
 * and either definition key or variable name. Changes go through Run and reads through Select. The
 * methods that take a variable name share DefinitionOfName, which lets the database find the
 * definition key within the same statement. Two further reads find values whose definition or
 * object no longer exists.
 */
#include "DaoLib/ExtendedProperties/ExtPropValueTable.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The keys go into the statement as they are given: only an optional minus
// sign and digits may.
bool IsDecimalInteger(const std::wstring& text)
{
    // Index of the first digit: 1 for "-12", 0 for "12". Requiring more characters than that
    // rejects both the empty text and a lone "-", for which all_of would be true over an empty
    // range.
    const std::size_t digits = !text.empty() && text.front() == L'-' ? 1 : 0;
    return text.size() > digits && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                                               [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace

ExtPropValueTable::ExtPropValueTable(const Rdbms::IRepositorySettings& settings,
                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// Adds the terminator, so callers pass their statement without one. Nothing is returned: an update
// or delete that matches no row ends like one that did.
void ExtPropValueTable::Run(const std::wstring& sql)
{
    m_statement->ExecDirect(sql + m_settings.StatementTerminator());
}

IExtPropValueTable::RowSet ExtPropValueTable::Select(const std::wstring& condition)
{
    return SelectRows<ExtPropValueTableRow>(m_statement, m_settings, L"vq_ext_prop_value", condition);
}

// Begins with AND, so it must follow a WHERE condition and a space. An unknown name makes the
// subquery NULL, which matches no value. Because of the "=", the subquery may return one row at
// most, so two definitions whose names differ only in case make the statement fail.
std::wstring ExtPropValueTable::DefinitionOfName(const std::wstring& variableName) const
{
    return L"AND epv_def_key = (    SELECT epd_key     FROM " + m_settings.TablePrefix() + L"vq_ext_prop_def     " +
           WhereUpperEquals(L"epd_variable_name", variableName) + L")";
}

IExtPropValueTable::RowSet ExtPropValueTable::GetOrphansByDefKey()
{
    // NOT IN is true for no row once its subquery returns a NULL, so this relies on epd_key never
    // being NULL. The same holds for oo_obj_key in GetOrphansByObjKey.
    return Select(L"WHERE epv_def_key NOT IN (    SELECT epd_key FROM " + m_settings.TablePrefix() +
                  L"vq_ext_prop_def)");
}

IExtPropValueTable::RowSet ExtPropValueTable::GetOrphansByObjKey()
{
    return Select(L"WHERE epv_obj_key NOT IN (    SELECT oo_obj_key FROM " + m_settings.TablePrefix() +
                  L"vq_obj_object)");
}

IExtPropValueTable::RowSet ExtPropValueTable::GetByVariableName(std::int32_t objectKey,
                                                                const std::wstring& variableName)
{
    return Select(L"WHERE epv_obj_key = " + std::to_wstring(objectKey) + L" " + DefinitionOfName(variableName));
}

// Does not look for a value already stored for the pair; replacing one is the work of Update.
void ExtPropValueTable::Insert(std::int32_t objectKey, std::int32_t definitionKey, const std::wstring& value)
{
    Run(L"INSERT INTO " + m_settings.TablePrefix() +
        L"vq_ext_prop_value (epv_obj_key, epv_def_key, epv_value) VALUES (" + std::to_wstring(objectKey) + L", " +
        std::to_wstring(definitionKey) + L", " + QuotedColumnText(L"vq_ext_prop_value", L"epv_value", value) + L")");
}

// The database copies the rows without reading them into the program. Copying object 5 to object 9
// turns the row (5, 2, 'a') into an additional row (9, 2, 'a'). Values the target already holds
// are not removed first, and a source without values adds nothing.
void ExtPropValueTable::CopyValues(std::int32_t sourceObjectKey, std::int32_t targetObjectKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    Run(L"INSERT INTO " + prefix + L"vq_ext_prop_value (epv_obj_key, epv_def_key, epv_value) SELECT  " +
        std::to_wstring(targetObjectKey) + L", epv_def_key, epv_value FROM " + prefix +
        L"vq_ext_prop_value source WHERE source.epv_obj_key = " + std::to_wstring(sourceObjectKey));
}

// Changes a stored value and never adds one: if the object holds no value for the name, nothing is
// written.
void ExtPropValueTable::UpdateByVariableName(std::int32_t objectKey, const std::wstring& variableName,
                                             const std::wstring& value)
{
    Run(L"UPDATE " + m_settings.TablePrefix() + L"vq_ext_prop_value SET epv_value = " +
        QuotedColumnText(L"vq_ext_prop_value", L"epv_value", value) + L" WHERE epv_obj_key = " +
        std::to_wstring(objectKey) + L" " + DefinitionOfName(variableName));
}

void ExtPropValueTable::Update(std::int32_t objectKey, std::int32_t definitionKey, const std::wstring& value)
{
    Run(L"UPDATE " + m_settings.TablePrefix() + L"vq_ext_prop_value SET     epv_value = " +
        QuotedColumnText(L"vq_ext_prop_value", L"epv_value", value) + L" WHERE epv_obj_key = " +
        std::to_wstring(objectKey) + L" AND epv_def_key = " + std::to_wstring(definitionKey));
}

void ExtPropValueTable::DeleteByVariableName(std::int32_t objectKey, const std::wstring& variableName)
{
    Run(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_ext_prop_value\nWHERE epv_obj_key = " +
        std::to_wstring(objectKey) + L" " + DefinitionOfName(variableName));
}

void ExtPropValueTable::Delete(std::int32_t objectKey, std::int32_t definitionKey)
{
    Run(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_ext_prop_value\nWHERE epv_obj_key = " +
        std::to_wstring(objectKey) + L" AND epv_def_key = " + std::to_wstring(definitionKey));
}

// Removes the object's values for every definition; the definitions themselves stay.
void ExtPropValueTable::DeleteByObjKey(std::int32_t objectKey)
{
    Run(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_ext_prop_value\nWHERE epv_obj_key = " +
        std::to_wstring(objectKey));
}

void ExtPropValueTable::DeleteByDefKeys(const std::set<std::wstring>& definitionKeys)
{
    // "IN ()" is no SQL: deleting the values of no definition deletes nothing.
    if (definitionKeys.empty())
        return;
    // Every key is checked before the statement is built, so one bad key throws and no value is
    // deleted, not even those of the valid keys.
    for (const auto& key : definitionKeys) {
        if (!IsDecimalInteger(key))
            throw std::invalid_argument("An extended property definition key is not a decimal integer");
    }
    // The first key starts the list and the rest are appended after commas, so "12" and "7" give
    // "IN (12,7)". Dereferencing begin() needs a non-empty set, which the early return ensures.
    // The set sorts the keys as text, which does not matter to IN.
    Run(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_ext_prop_value\nWHERE epv_def_key IN (" +
        JoinStrings(std::next(definitionKeys.begin()), definitionKeys.end(), *definitionKeys.begin(), L",") + L")");
}

std::shared_ptr<IExtPropValueTable> MakeExtPropValueTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ExtPropValueTable, ExtPropValueTable>(args);
}

}  // namespace Orvalin::Dao
