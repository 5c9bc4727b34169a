/*
 * Reads and writes the rows of vq_column_relationship through one shared statement. The plain
 * reads pass a WHERE clause to Select, and updates and deletes pass a whole statement to Change,
 * which adds the terminator and turns the outcome into a bool. Insert and the read by object,
 * column and type build their full SQL themselves. A column can stand on either side of a
 * relationship, so there are separate methods for cr_col_key and cr_rel_col_key.
 */
#include "DaoLib/Columns/ColumnRelationshipTable.h"

#include <string>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
// Holds a reference to the settings, which must therefore live longer than this object; table
// prefix and terminator are fetched from them for each statement.
ColumnRelationshipTable::ColumnRelationshipTable(const Rdbms::IRepositorySettings& settings,
                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The condition is the complete clause including the word WHERE. The callers here ask for no sort
// order, so their rows come in whatever order the database gives.
IColumnRelationshipTable::Rows ColumnRelationshipTable::Select(const std::wstring& condition)
{
    return SelectRows<ColumnRelationshipTableRow>(m_statement, m_settings, L"vq_column_relationship", condition);
}

// Callers pass the SQL without a terminator, since it is appended here; the table prefix, however,
// must already be in the text.
bool ColumnRelationshipTable::Change(const std::wstring& sql)
{
    return ExecChanging(*m_statement, sql + m_settings.StatementTerminator());
}

// Runs the statement directly instead of through Change, so there is no result to test. It does
// not look for an existing row with the same keys first.
void ColumnRelationshipTable::Insert(std::int32_t objKey, std::int32_t colKey, const std::wstring& relType,
                                     std::int32_t order, std::int32_t relColKey)
{
    m_statement->ExecDirect(L"INSERT INTO " + m_settings.TablePrefix() +
                            L"vq_column_relationship (cr_obj_key, cr_col_key, cr_rel_type, cr_order, "
                            L"cr_rel_col_key) VALUES (" +
                            std::to_wstring(objKey) + L", " + std::to_wstring(colKey) + L", " +
                            QuotedColumnText(L"vq_column_relationship", L"cr_rel_type", relType) + L", " +
                            std::to_wstring(order) + L", " + std::to_wstring(relColKey) + L")" +
                            m_settings.StatementTerminator());
}

IColumnRelationshipTable::Rows ColumnRelationshipTable::GetByObjKey(std::int32_t objKey)
{
    return Select(L"WHERE cr_obj_key = " + std::to_wstring(objKey));
}

// No object key takes part, so the result is not limited to one object.
IColumnRelationshipTable::Rows ColumnRelationshipTable::GetByColKey(std::int32_t colKey)
{
    return Select(L"WHERE cr_col_key = " + std::to_wstring(colKey));
}

// Looks from the other side of the relationship: the rows found are those that name the column as
// their related one.
IColumnRelationshipTable::Rows ColumnRelationshipTable::GetByRelColKey(std::int32_t relColKey)
{
    return Select(L"WHERE cr_rel_col_key = " + std::to_wstring(relColKey));
}

// Several rows can share object, column and type, and cr_order then decides their sequence: rows
// with orders 2, 0 and 1 are returned as 0, 1, 2.
IColumnRelationshipTable::Rows ColumnRelationshipTable::GetByObjKeyColKeyAndRelType(std::int32_t objKey,
                                                                                    std::int32_t colKey,
                                                                                    const std::wstring& relType)
{
    return MakeRdbmsRowSet<ColumnRelationshipTableRow>(
        m_statement, L"SELECT " + ColumnListOf<ColumnRelationshipTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_column_relationship \nWHERE cr_obj_key = " + std::to_wstring(objKey) +
                         L" AND cr_col_key = " + std::to_wstring(colKey) + L" AND cr_rel_type = " +
                         QuoteSqlString(relType) + L" ORDER BY cr_order" + m_settings.StatementTerminator());
}

// The object key only selects rows and is not itself changed. The statement sets the same four
// values in each row it selects: if object 5 has three rows, all three end up with the same
// column, type, order and related column.
bool ColumnRelationshipTable::UpdateByObjKey(std::int32_t objKey, std::int32_t colKey, const std::wstring& relType,
                                             std::int32_t order, std::int32_t relColKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_column_relationship SET     cr_col_key = " +
                  std::to_wstring(colKey) + L",     cr_rel_type = " +
                  QuotedColumnText(L"vq_column_relationship", L"cr_rel_type", relType) + L",     cr_order = " +
                  std::to_wstring(order) + L",     cr_rel_col_key = " + std::to_wstring(relColKey) +
                  L" WHERE cr_obj_key = " + std::to_wstring(objKey));
}

// The object key is unnamed because it reaches neither the SET list nor the condition. Rows of
// different objects are changed together if they carry this column key.
bool ColumnRelationshipTable::UpdateByColKey(std::int32_t colKey, std::int32_t /*objKey*/, const std::wstring& relType,
                                             std::int32_t order, std::int32_t relColKey)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_column_relationship SET     cr_rel_type = " +
                  QuotedColumnText(L"vq_column_relationship", L"cr_rel_type", relType) + L",     cr_order = " +
                  std::to_wstring(order) + L",     cr_rel_col_key = " + std::to_wstring(relColKey) +
                  L" WHERE cr_col_key = " + std::to_wstring(colKey));
}

// Here the related column is the condition, so it is missing from the SET list, and cr_col_key is
// overwritten in each matching row.
bool ColumnRelationshipTable::UpdateByRelColKey(std::int32_t relColKey, std::int32_t /*objKey*/, std::int32_t colKey,
                                                const std::wstring& relType, std::int32_t order)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_column_relationship SET     cr_col_key = " +
                  std::to_wstring(colKey) + L",     cr_rel_type = " +
                  QuotedColumnText(L"vq_column_relationship", L"cr_rel_type", relType) + L",     cr_order = " +
                  std::to_wstring(order) + L" WHERE cr_rel_col_key = " + std::to_wstring(relColKey));
}

bool ColumnRelationshipTable::DeleteByObjKey(std::int32_t objKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_column_relationship WHERE cr_obj_key = " +
                  std::to_wstring(objKey));
}

// Removes only the rows in which the column is on the cr_col_key side. Rows of the object that
// name it as related column stay, and DeleteByRelColKey is the method that reaches those.
bool ColumnRelationshipTable::DeleteByObjKeyAndColKey(std::int32_t objKey, std::int32_t colKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_column_relationship WHERE cr_obj_key = " +
                  std::to_wstring(objKey) + L" AND cr_col_key = " + std::to_wstring(colKey));
}

// Not restricted to an object, unlike the two deletes above.
bool ColumnRelationshipTable::DeleteByRelColKey(std::int32_t relColKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_column_relationship WHERE cr_rel_col_key = " +
                  std::to_wstring(relColKey));
}

std::shared_ptr<IColumnRelationshipTable> MakeColumnRelationshipTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ColumnRelationshipTable, ColumnRelationshipTable>(args);
}

}  // namespace Orvalin::Dao
