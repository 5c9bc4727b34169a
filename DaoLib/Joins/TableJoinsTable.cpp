/*
 * Reads, repairs and deletes the rows that join a parent column to a child column. The lookups
 * differ only in the WHERE clause they hand to Select, which adds the column list, table and
 * terminator. Updates address one join by its own key, whereas deletion works from an object and
 * covers both sides of the join. All statements are built from the prefix and terminator stored at
 * construction and run on one shared statement.
 */
#include "DaoLib/Joins/TableJoinsTable.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The pair holds the schema prefix first and the terminator second. Both are stored as strings of
// this object, so it depends on no settings object staying alive.
TableJoinsTable::TableJoinsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

ITableJoinsTable::Rows TableJoinsTable::Select(const std::wstring& condition)
{
    // The terminator follows the condition directly, so a condition must be complete and carry no
    // terminator of its own.
    return MakeRdbmsRowSet<TableJoinsTableRow>(m_statement, L"SELECT " + ColumnListOf<TableJoinsTableRow>() +
                                                                L"\nFROM " + m_prefix + L"vq_table_joins\n" +
                                                                condition + m_terminator);
}

ITableJoinsTable::Rows TableJoinsTable::GetByJoinKey(std::int32_t joinKey)
{
    return Select(L"WHERE tj_join_key = " + std::to_wstring(joinKey));
}

ITableJoinsTable::Rows TableJoinsTable::GetByParentObjKey(std::int32_t objKey)
{
    // Matches the key alone, whatever the parent's object type; DeleteByObject tests key and type
    // together.
    return Select(L"WHERE tj_parent_obj_key = " + std::to_wstring(objKey));
}

ITableJoinsTable::Rows TableJoinsTable::GetByParentColKey(std::int32_t colKey)
{
    return Select(L"WHERE tj_parent_col_key = " + std::to_wstring(colKey));
}

ITableJoinsTable::Rows TableJoinsTable::GetByChildObjKey(std::int32_t objKey)
{
    return Select(L"WHERE tj_child_obj_key = " + std::to_wstring(objKey));
}

ITableJoinsTable::Rows TableJoinsTable::GetByChildColKey(std::int32_t colKey)
{
    return Select(L"WHERE tj_child_col_key = " + std::to_wstring(colKey));
}

ITableJoinsTable::Rows TableJoinsTable::GetWithZeroObjKey()
{
    // A join with both keys 0 still comes back once, as a single WHERE clause covers both sides.
    return Select(L"WHERE tj_parent_obj_key = 0 OR tj_child_obj_key = 0");
}

// A count always answers one row; a missing one says nothing of the table
// and is not taken for emptiness.
bool TableJoinsTable::IsEmpty()
{
    const auto count =
        QuerySingleInteger(*m_statement, L"SELECT COUNT(1)\nFROM " + m_prefix + L"vq_table_joins" + m_terminator);
    // True only if a count was read and it is 0; a missing count gives false, the same answer as a
    // filled table.
    return count && count->Value() == 0;
}

void TableJoinsTable::UpdateKeysByJoinKey(std::int32_t joinKey, std::optional<std::int32_t> parentObjKey,
                                          std::optional<std::int32_t> childObjKey,
                                          std::optional<std::int32_t> parentColKey,
                                          std::optional<std::int32_t> childColKey)
{
    std::wstring sql = L"UPDATE " + m_prefix + L"vq_table_joins\n";
    // Begins as SET and turns into a comma after the first key written. With parentObjKey 5 and
    // childColKey 9 the text becomes "SET tj_parent_obj_key = 5", then ", tj_child_col_key = 9".
    const wchar_t* separator = L"SET ";
    // The pairs refer to the parameters instead of copying them, which holds because the array
    // does not outlive the call.
    const std::pair<const wchar_t*, const std::optional<std::int32_t>&> assignments[] = {
        {L"tj_parent_obj_key = ", parentObjKey},
        {L"tj_child_obj_key = ", childObjKey},
        {L"tj_parent_col_key = ", parentColKey},
        {L"tj_child_col_key = ", childColKey},
    };
    for (const auto& [column, value] : assignments) {
        // Tests whether a key was given, not its value, so a given 0 is written while an absent
        // key keeps what the row has.
        if (!value)
            continue;
        sql += separator;
        sql += column + std::to_wstring(*value) + L"\n";
        separator = L", ";
    }
    m_statement->ExecDirect(sql + L"WHERE tj_join_key = " + std::to_wstring(joinKey) + m_terminator);
}

void TableJoinsTable::DeleteByObject(std::int32_t objKey, std::int32_t objType)
{
    const std::wstring key = std::to_wstring(objKey);
    const std::wstring type = std::to_wstring(objType);
    // Each side pairs key with type because the key alone is not enough to select the object:
    // deleting object 12 of type 5 leaves a join whose parent is object 12 of type 7. A join of
    // the object with itself goes too.
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_table_joins WHERE (tj_parent_obj_key = " + key +
                            L" AND tj_parent_obj_type = " + type + L") OR (tj_child_obj_key = " + key +
                            L" AND tj_child_obj_type = " + type + L")" + m_terminator);
}

std::shared_ptr<ITableJoinsTable> MakeTableJoinsTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::TableJoinsTable, TableJoinsTable>(args);
}

}  // namespace Orvalin::Dao
