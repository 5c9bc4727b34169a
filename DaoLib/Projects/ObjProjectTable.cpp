/*
 * Reads and changes the project rows through one statement. Lookups supply only what follows the
 * table name, and Select puts the column list, the FROM clause and the terminator around it. The
 * two methods that take rows first gather the keys as text, then send one UPDATE for each flag
 * value in use, or one DELETE. A derived class answers Variant, on which the creation time and the
 * search for ungrouped projects depend.
 */
#include "DaoLib/Projects/ObjProjectTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/ListingSteps.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The order within the pair matters: the first text becomes the prefix, the second the terminator.
ObjProjectTable::ObjProjectTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

IObjProjectTable::Rows ObjProjectTable::Select(const std::wstring& rest)
{
    // The rest may be a WHERE or an ORDER BY clause; the line break before it separates it from
    // the table name.
    return MakeRdbmsRowSet<ObjProjectTableRow>(m_statement, L"SELECT " + ColumnListOf<ObjProjectTableRow>() +
                                                                L"\nFROM " + m_prefix + L"vq_obj_project\n" + rest +
                                                                m_terminator);
}

void ObjProjectTable::Insert(std::int32_t projectKey, const std::wstring& description, bool active)
{
    // The flag is stored as 'Y' or 'N', and its text carries the commas on both sides. The time is
    // an SQL expression chosen for the RDBMS, so it stands unquoted.
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix +
                            L"vq_obj_project (op_project_key, op_description, op_active, op_create_date) VALUES (" +
                            std::to_wstring(projectKey) + L", " +
                            QuotedColumnText(L"vq_obj_project", L"op_description", description) +
                            (active ? L", 'Y', " : L", 'N', ") + CurrentTimeText(Variant()) + L")" + m_terminator);
}

IObjProjectTable::Rows ObjProjectTable::GetAll(const std::optional<SortOrder>& order)
{
    return Select(OrderByKeyOrDescription(order, L"op_project_key", L"op_description"));
}

IObjProjectTable::Rows ObjProjectTable::GetByDescription(const std::wstring& description)
{
    return Select(L"WHERE op_description = " + QuoteSqlString(description));
}

// Teradata trims the stored description alone: blanks around the given one
// count there.
IObjProjectTable::Rows ObjProjectTable::GetUngroupedActiveByDescription(const std::wstring& description)
{
    // The text ends in AND, so each branch below must add one more condition. The subquery must
    // yield no NULL, since NOT IN would then be true for no project.
    const std::wstring ungroupedActive = L"WHERE op_project_key NOT IN ( SELECT pgm_project_key FROM " + m_prefix +
                                         L"vq_pro_gro_map ) AND op_active = 'Y' AND ";
    if (Variant() == DaoClassVariant::Teradata) {
        return Select(ungroupedActive + L"UPPER(TRIM(BOTH FROM op_description)) = UPPER(" +
                      QuoteSqlString(description) + L")");
    }
    // Both sides are put in upper case and trimmed, so "  sales " finds a stored "Sales".
    return Select(ungroupedActive + L"LTRIM(RTRIM(UPPER(op_description))) = LTRIM(RTRIM(UPPER(" +
                  QuoteSqlString(description) + L")))");
}

void ObjProjectTable::SetActive(const std::vector<std::wstring>& keys, bool active)
{
    // An empty list would give "IN()", which is not valid SQL. UpdateActiveFlags relies on this
    // return when all its rows carry the same flag.
    if (keys.empty())
        return;
    // Keys 3 and 9 with active false give "SET op_active = 'N'" and "IN(3, 9)".
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_obj_project\nSET op_active = '" + (active ? L"Y" : L"N") +
                            L"'\nWHERE op_project_key IN(" + JoinWithCommaSpace(keys) + L")" + m_terminator);
}

void ObjProjectTable::UpdateActiveFlags(const std::vector<ObjProjectTableRow>& rows)
{
    // Every key is read before the first statement runs, so a NULL key
    // changes nothing.
    std::vector<std::wstring> active;
    std::vector<std::wstring> inactive;
    for (const auto& row : rows)
        (IsActive(row) ? active : inactive).push_back(std::to_wstring(row.op_project_key.Value()));
    // The activation runs first, so a project that appears in the rows with both flags ends up
    // inactive.
    SetActive(active, true);
    SetActive(inactive, false);
}

void ObjProjectTable::DeleteByProjectKeys(const std::vector<ObjProjectTableRow>& rows)
{
    std::vector<std::wstring> keys;
    for (const auto& row : rows)
        keys.push_back(std::to_wstring(row.op_project_key.Value()));
    // Repeated keys are reduced to one entry each before they go into the list.
    keys = KeepLastOccurrences(keys);
    // No rows means no statement, for the same reason as in SetActive.
    if (keys.empty())
        return;
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_obj_project\nWHERE op_project_key IN(" +
                            JoinWithCommaSpace(keys) + L")" + m_terminator);
}

std::shared_ptr<IObjProjectTable> MakeObjProjectTable(const DaoBuildArgs& args)
{
    // ObjProjectTable leaves Variant pure, so the object made here has to be of a class derived
    // from it that answers Variant.
    return MakeDaoClass<DaoKind::ObjProjectTable, ObjProjectTable>(args);
}

}  // namespace Orvalin::Dao
