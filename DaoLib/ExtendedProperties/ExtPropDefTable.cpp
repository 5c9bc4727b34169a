/*
 * Keeps extended property definitions: it inserts them with a given or a computed list position,
 * reads them in list order or by name, and changes or deletes them by key. Both public inserts end
 * in InsertRow and differ just in the SQL expression they pass for epd_order. InsertRow is also
 * where the RDBMS matters, because the new key is made and read back differently there. The other
 * statements have one form for every RDBMS.
 */
#include "DaoLib/ExtendedProperties/ExtPropDefTable.h"

#include <utility>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The letter comes without quotes; InsertRow and Update put them around it in their statements.
const wchar_t* MaskText(bool masked)
{
    return masked ? L"Y" : L"N";
}

}  // namespace

// The settings are kept by reference, so they must outlive this object; the statement is shared.
ExtPropDefTable::ExtPropDefTable(const Rdbms::IRepositorySettings& settings,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::int32_t ExtPropDefTable::InsertWithOrder(const std::wstring& variableName, const std::wstring& displayName,
                                              const std::wstring& description, bool masked, std::int32_t order)
{
    return InsertRow(variableName, displayName, description, masked, std::to_wstring(order));
}

std::int32_t ExtPropDefTable::InsertAtEnd(const std::wstring& variableName, const std::wstring& displayName,
                                          const std::wstring& description, bool masked)
{
    // The position is computed by the database inside the insert. With stored orders 0, 1 and 4
    // the new row gets 5, so gaps are not filled. In an empty table MAX is NULL and COALESCE turns
    // it into 0.
    return InsertRow(variableName, displayName, description, masked,
                     L"(SELECT COALESCE(MAX(epd_order)+1, 0) FROM " + m_settings.TablePrefix() + L"vq_ext_prop_def)");
}

// SQL Server reads back its identity; the others find the new row again by
// its name, so with two names that differ only in case the first row the
// database returns gives the key.
std::int32_t ExtPropDefTable::InsertRow(const std::wstring& variableName, const std::wstring& displayName,
                                        const std::wstring& description, bool masked, const std::wstring& orderText)
{
    const DaoClassVariant variant = Variant();
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    // The column and value texts of the key stand directly before the variable name and its value,
    // so whatever text they hold must bring its own separating comma. Both must be filled or empty
    // together, or the column list and the VALUES list no longer match.
    const MadeKey key = MadeKeyOf(variant, L"epd_key", L"vq_ext_prop_def_seq");
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_ext_prop_def (" + key.column +
                            L"epd_variable_name, epd_display_name, epd_desc, epd_mask, epd_order) VALUES (" +
                            key.value + QuotedColumnText(L"vq_ext_prop_def", L"epd_variable_name", variableName) +
                            L", " + QuotedColumnText(L"vq_ext_prop_def", L"epd_display_name", displayName) + L", " +
                            QuotedColumnText(L"vq_ext_prop_def", L"epd_desc", description) + L", '" + MaskText(masked) +
                            L"', " + orderText + L")" + terminator);
    // @@IDENTITY is the last identity value made on the session, for whichever table, so this
    // query has to run on the connection of the insert with no other insert between them.
    const std::wstring keyQuery = variant == DaoClassVariant::SqlServer
                                      ? std::wstring(L"SELECT @@IDENTITY")
                                      : L"SELECT epd_key FROM " + prefix + L"vq_ext_prop_def " +
                                            WhereUpperEquals(L"epd_variable_name", variableName);
    return ReadBackKey(*m_statement, keyQuery + terminator);
}

IExtPropDefTable::RowSet ExtPropDefTable::GetAll()
{
    return SelectRows<ExtPropDefTableRow>(m_statement, m_settings, L"vq_ext_prop_def", L"ORDER BY epd_order");
}

std::optional<ExtPropDefTableRow> ExtPropDefTable::GetByVariableName(const std::wstring& variableName)
{
    const auto rows = SelectRows<ExtPropDefTableRow>(m_statement, m_settings, L"vq_ext_prop_def",
                                                     WhereUpperEquals(L"epd_variable_name", variableName) + L"\n");
    // An empty result has no current row, so the end is tested before Current is called. The row
    // is then copied into the optional and no longer depends on the local row set.
    if (rows->AtEnd())
        return std::nullopt;
    return std::as_const(*rows).Current();
}

// Writes every column except the key, so a caller that changes one property must pass the present
// values of the others as well. The given order is stored as it is; other definitions are not
// moved to make room.
bool ExtPropDefTable::Update(std::int32_t key, const std::wstring& variableName, const std::wstring& displayName,
                             const std::wstring& description, bool masked, std::int32_t order)
{
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_ext_prop_def SET     epd_variable_name = " +
                            QuotedColumnText(L"vq_ext_prop_def", L"epd_variable_name", variableName) +
                            L",     epd_display_name = " +
                            QuotedColumnText(L"vq_ext_prop_def", L"epd_display_name", displayName) +
                            L",     epd_desc = " + QuotedColumnText(L"vq_ext_prop_def", L"epd_desc", description) +
                            L",     epd_mask = '" + MaskText(masked) + L"',     epd_order = " + std::to_wstring(order) +
                            L" WHERE epd_key = " + std::to_wstring(key) + m_settings.StatementTerminator());
}

// The statement names just the definition's own row. The scope pairs and values that carry this
// key have their own deletes, ExtPropDefScopeTable::DeleteByDefKey and
// ExtPropValueTable::DeleteByDefKeys.
bool ExtPropDefTable::Delete(std::int32_t key)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_ext_prop_def WHERE epd_key = " +
                                          std::to_wstring(key) + m_settings.StatementTerminator());
}

// ExtPropDefTable itself is abstract because Variant is pure virtual, so the object made here has
// to be of a derived class that supplies it.
std::shared_ptr<IExtPropDefTable> MakeExtPropDefTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ExtPropDefTable, ExtPropDefTable>(args);
}

}  // namespace Orvalin::Dao
