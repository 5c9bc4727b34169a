/*
 * Builds the SQL for vq_obj_type as text and sends it through the statement shared with the
 * caller. The look-ups compose only what follows the table name and pass it to Select, which adds
 * the column list, the table prefix and the terminator. Insert and UpdateByTypeKey turn the
 * optional values into column texts and run their statement directly. No parameters are bound, so
 * character values in the look-ups have their quotes doubled before they are joined in.
 */
#include "DaoLib/Objects/ObjTypeTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/OptionalColumn.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Each optional item stands on a line of its own.
constexpr const wchar_t* ItemLead = L"\n    ";

// A class is one character; a quote among them is doubled like any other.
std::wstring ClassText(wchar_t typeClass)
{
    return EscapeSqlQuotes(std::wstring(1, typeClass));
}

}  // namespace

// The settings are kept as a reference and must outlive this object; the statement is kept alive
// by the shared pointer.
ObjTypeTable::ObjTypeTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IObjTypeTable::Rows ObjTypeTable::Select(const std::wstring& rest)
{
    // rest joins straight on to the table name, so it must be empty or start with white space, and
    // it must not bring a terminator of its own.
    return MakeRdbmsRowSet<ObjTypeTableRow>(m_statement, L"SELECT " + ColumnListOf<ObjTypeTableRow>() + L"\nFROM " +
                                                             m_settings.TablePrefix() + L"vq_obj_type" + rest +
                                                             m_settings.StatementTerminator());
}

void ObjTypeTable::Insert(std::int32_t typeKey, const OptionalColumns& values)
{
    // Names and texts come from one call because the INSERT pairs them by place. With both empty
    // and type key 7, the statement ends in "(ot_type_key) VALUES (7)", with no stray comma.
    const auto [columns, texts] = BuildOptionalColumnList(ItemLead, ObjTypeOptionalColumns(), values);
    m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() + L"vq_obj_type (ot_type_key" +
                            (columns.empty() ? L"" : L", " + columns) + L") VALUES (" + std::to_wstring(typeKey) +
                            (texts.empty() ? L"" : L", " + texts) + L")" + m_settings.StatementTerminator());
}

IObjTypeTable::Rows ObjTypeTable::GetAll()
{
    return Select(L"");
}

IObjTypeTable::Rows ObjTypeTable::GetPositionedInKeyRange(
    const std::optional<std::pair<std::int32_t, std::int32_t>>& typeKeyRange)
{
    // Each piece ends with a line break so that the next keyword stands apart. The range 10 to 20
    // gives "AND ot_type_key >= 10 AND ot_type_key <= 20", both ends included; a range whose first
    // key is the larger matches no row.
    std::wstring rest = L"\nWHERE ot_position > 0\n";
    if (typeKeyRange) {
        rest += L"AND ot_type_key >= " + std::to_wstring(typeKeyRange->first) + L" AND ot_type_key <= " +
                std::to_wstring(typeKeyRange->second) + L"\n";
    }
    return Select(rest + L"ORDER BY ot_position");
}

IObjTypeTable::Rows ObjTypeTable::GetByTypeKey(std::int32_t typeKey)
{
    return Select(L"\nWHERE ot_type_key = " + std::to_wstring(typeKey));
}

IObjTypeTable::Rows ObjTypeTable::GetByTypeKeyAndClass(std::int32_t typeKey, wchar_t typeClass)
{
    return Select(L"\nWHERE ot_type_key = " + std::to_wstring(typeKey) + L" AND UPPER(ot_class) = UPPER('" +
                  ClassText(typeClass) + L"')\n");
}

IObjTypeTable::Rows ObjTypeTable::GetByDescription(const std::wstring& description)
{
    return Select(L"\nWHERE UPPER(ot_description) = UPPER('" + EscapeSqlQuotes(description) + L"')");
}

IObjTypeTable::Rows ObjTypeTable::GetByClass(wchar_t typeClass)
{
    return Select(L"\nWHERE UPPER(ot_class) = UPPER('" + ClassText(typeClass) + L"')\nORDER BY ot_position");
}

void ObjTypeTable::UpdateByTypeKey(std::int32_t typeKey, const OptionalColumns& values)
{
    const std::wstring assignments = BuildOptionalColumnAssignments(ItemLead, ObjTypeOptionalColumns(), values);
    // Without this return the statement would read SET directly followed by WHERE, which is not
    // valid SQL.
    if (assignments.empty())
        return;
    // SET has no space after it: the assignments have to begin with white space, which is what
    // ItemLead is passed for.
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_obj_type SET" + assignments +
                            L"\nWHERE ot_type_key = " + std::to_wstring(typeKey) + m_settings.StatementTerminator());
}

std::shared_ptr<IObjTypeTable> MakeObjTypeTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjTypeTable, ObjTypeTable>(args);
}

}  // namespace Orvalin::Dao
