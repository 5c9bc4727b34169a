/*
 * Builds the SQL text for vq_index_col_v and runs it on one shared statement. Texts and
 * Assignments turn caller values into a VALUES tail or a SET list. The selects pass a WHERE
 * condition to Select, and the updates and deletes pass a whole statement to Change; both helpers
 * add the terminator. Insert is the exception: it asks Variant() how the keys are filled, runs the
 * insert, and then reads a key back on the same statement, so those two steps must stay together
 * and in that order.
 */
#include "DaoLib/Indexes/IndexColVTable.h"

#include <optional>
#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Column names and flags are meant to hold no quote, but one that does must
// not end its literal: every text is written with its quotes doubled.
std::wstring Texts(const std::wstring& column, const std::wstring& foreignTable, const std::wstring& foreignColumn,
                   const std::wstring& columnOrder, const std::wstring& table, const std::wstring& includeFlag)
{
    // The order here must match the end of the column lists in Insert, from ic_column to
    // ic_include_flag. The values carry no names in the statement, so swapping two of them would
    // store each text in the other's column.
    return JoinWithCommaSpace({QuotedColumnText(L"vq_index_col_v", L"ic_column", column),
                               QuotedColumnText(L"vq_index_col_v", L"ic_foreign_table", foreignTable),
                               QuotedColumnText(L"vq_index_col_v", L"ic_foreign_column", foreignColumn),
                               QuotedColumnText(L"vq_index_col_v", L"ic_column_order", columnOrder),
                               QuotedColumnText(L"vq_index_col_v", L"ic_table", table),
                               QuotedColumnText(L"vq_index_col_v", L"ic_include_flag", includeFlag)});
}

// The SET list of both updates: the version number, the index key when it is
// written, then every column from ic_column_no on.
std::wstring Assignments(std::int32_t versionNumber, std::optional<std::int32_t> indexKey, std::int32_t columnNumber,
                         const std::wstring& column, const std::wstring& foreignTable,
                         const std::wstring& foreignColumn, const std::wstring& columnOrder, const std::wstring& table,
                         const std::wstring& includeFlag)
{
    // The version number opens the list, so it is never empty and the SET clause always has at
    // least one assignment.
    std::vector<std::wstring> assignments{L"    ic_version_no = " + std::to_wstring(versionNumber)};
    // UpdateByObjKey passes a key and so rewrites ic_index_key. UpdateByIndexKey passes nullopt,
    // because there the key is what selects the rows.
    if (indexKey)
        assignments.push_back(L"    ic_index_key = " + std::to_wstring(*indexKey));
    // The elements of a braced list are const, so the loop variable is a copy on purpose: the copy
    // can then be moved into the vector.
    for (std::wstring assignment :
         {L"    ic_column_no = " + std::to_wstring(columnNumber),
          L"    ic_column = " + QuotedColumnText(L"vq_index_col_v", L"ic_column", column),
          L"    ic_foreign_table = " + QuotedColumnText(L"vq_index_col_v", L"ic_foreign_table", foreignTable),
          L"    ic_foreign_column = " + QuotedColumnText(L"vq_index_col_v", L"ic_foreign_column", foreignColumn),
          L"    ic_column_order = " + QuotedColumnText(L"vq_index_col_v", L"ic_column_order", columnOrder),
          L"    ic_table = " + QuotedColumnText(L"vq_index_col_v", L"ic_table", table),
          L"    ic_include_flag = " + QuotedColumnText(L"vq_index_col_v", L"ic_include_flag", includeFlag)})
        assignments.push_back(std::move(assignment));
    // For version 3, index key 7 and column number 2 the list starts with ic_version_no = 3,
    // ic_index_key = 7, ic_column_no = 2. It ends without a space, so the callers begin their
    // WHERE with one.
    return JoinWithCommaSpace(assignments);
}

}  // namespace

// The settings are kept by reference and must outlive this object; the statement is shared with
// whoever else holds it.
IndexColVTable::IndexColVTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The statement must come without its terminator, which is appended here. The result is
// ExecChanging's, which the updates and deletes hand on unchanged.
bool IndexColVTable::Change(const std::wstring& sql)
{
    return ExecChanging(*m_statement, sql + m_settings.StatementTerminator());
}

std::int32_t IndexColVTable::Insert(std::int32_t versionNumber, std::int32_t /*objectKey*/, std::int32_t indexKey,
                                    std::int32_t columnNumber, const std::wstring& column,
                                    const std::wstring& foreignTable, const std::wstring& foreignColumn,
                                    const std::wstring& columnOrder, const std::wstring& table,
                                    const std::wstring& includeFlag)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    // The variant is read once and decides twice: which key columns the insert names, and how the
    // key is read back afterwards.
    const DaoClassVariant variant = Variant();
    std::wstring columnsAndKeys;
    switch (variant) {
        case DaoClassVariant::Oracle:
            // One statement draws one value: both keys get the same number.
            columnsAndKeys =
                L"(ic_version_no, ic_obj_key, ic_index_key, ic_column_no, ic_column, ic_foreign_table, "
                L"ic_foreign_column, ic_column_order, ic_table, ic_include_flag) VALUES (" +
                std::to_wstring(versionNumber) + L", vq_index_col_v_seq.nextval, vq_index_col_v_seq.nextval, ";
            break;
        // The column list is the same as for Oracle, but both keys are written as literal NULL, so
        // the columns must accept it.
        case DaoClassVariant::Teradata:
            columnsAndKeys =
                L"(ic_version_no, ic_obj_key, ic_index_key, ic_column_no, ic_column, ic_foreign_table, "
                L"ic_foreign_column, ic_column_order, ic_table, ic_include_flag) VALUES (" +
                std::to_wstring(versionNumber) + L", NULL, NULL, ";
            break;
        // SQL Server and Db2 come here. The key columns are left out of the list altogether so
        // that the database fills them. With version 3 the text ends in "VALUES (3, ".
        default:
            columnsAndKeys =
                L"(ic_version_no, ic_column_no, ic_column, ic_foreign_table, ic_foreign_column, "
                L"ic_column_order, ic_table, ic_include_flag) VALUES (" +
                std::to_wstring(versionNumber) + L", ";
            break;
    }
    // Each branch above ends its text with a comma and a space, so the column number can follow
    // directly. With version 3 and column number 2 the default branch gives "VALUES (3, 2, " and
    // then the six texts.
    m_statement->ExecDirect(
        L"INSERT INTO " + prefix + L"vq_index_col_v " + columnsAndKeys + std::to_wstring(columnNumber) + L", " +
        Texts(column, foreignTable, foreignColumn, columnOrder, table, includeFlag) + L")" + terminator);
    // @@IDENTITY gives the last identity value produced on the current connection, whatever the
    // table. It must therefore be read straight after the insert, with no other insert on that
    // connection in between.
    if (variant == DaoClassVariant::SqlServer)
        return ReadBackKey(*m_statement, L"SELECT @@IDENTITY" + terminator);
    return ReadBackKey(*m_statement, L"SELECT ic_obj_key FROM " + prefix + L"vq_index_col_v WHERE ic_version_no = " +
                                         std::to_wstring(versionNumber) + L" AND ic_index_key = " +
                                         std::to_wstring(indexKey) + terminator);
}

// The column list comes from the row type, so the query and the row it fills share one definition.
// No ORDER BY is added here or by the callers: the order of the rows is up to the database.
std::shared_ptr<IRowSet<IndexColVTableRow>> IndexColVTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<IndexColVTableRow>(m_statement, L"SELECT " + ColumnListOf<IndexColVTableRow>() + L"\nFROM " +
                                                               m_settings.TablePrefix() + L"vq_index_col_v\n" +
                                                               condition + m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<IndexColVTableRow>> IndexColVTable::SelectByObjKey(std::int32_t objectKey)
{
    return Select(L"WHERE ic_obj_key = " + std::to_wstring(objectKey));
}

std::shared_ptr<IRowSet<IndexColVTableRow>> IndexColVTable::SelectByIndexKey(std::int32_t indexKey)
{
    return Select(L"WHERE ic_index_key = " + std::to_wstring(indexKey));
}

// The index key is among the written values, so rows that belonged to different indexes end up
// under one. If an object has rows for indexes 5 and 6, a call with indexKey 7 moves all of them
// to 7.
bool IndexColVTable::UpdateByObjKey(std::int32_t objectKey, std::int32_t versionNumber, std::int32_t indexKey,
                                    std::int32_t columnNumber, const std::wstring& column,
                                    const std::wstring& foreignTable, const std::wstring& foreignColumn,
                                    const std::wstring& columnOrder, const std::wstring& table,
                                    const std::wstring& includeFlag)
{
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_index_col_v SET " +
                  Assignments(versionNumber, indexKey, columnNumber, column, foreignTable, foreignColumn, columnOrder,
                              table, includeFlag) +
                  L" WHERE ic_obj_key = " + std::to_wstring(objectKey));
}

bool IndexColVTable::UpdateByIndexKey(std::int32_t indexKey, std::int32_t versionNumber, std::int32_t /*objectKey*/,
                                      std::int32_t columnNumber, const std::wstring& column,
                                      const std::wstring& foreignTable, const std::wstring& foreignColumn,
                                      const std::wstring& columnOrder, const std::wstring& table,
                                      const std::wstring& includeFlag)
{
    // Passing nullopt keeps ic_index_key out of the SET list, so the rows can still be found under
    // the same key after the update.
    return Change(L"UPDATE " + m_settings.TablePrefix() + L"vq_index_col_v SET " +
                  Assignments(versionNumber, std::nullopt, columnNumber, column, foreignTable, foreignColumn,
                              columnOrder, table, includeFlag) +
                  L" WHERE ic_index_key = " + std::to_wstring(indexKey));
}

// Removes the object's rows for every version at once; there is no narrower delete by version.
bool IndexColVTable::DeleteByObjKey(std::int32_t objectKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_index_col_v WHERE ic_obj_key = " +
                  std::to_wstring(objectKey));
}

bool IndexColVTable::DeleteByIndexKey(std::int32_t indexKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_index_col_v WHERE ic_index_key = " +
                  std::to_wstring(indexKey));
}

// IndexColVTable leaves Variant() pure and cannot be created itself. The object made has to be a
// class that supplies it, as the RdbmsClass aliases in the header do.
std::shared_ptr<IIndexColVTable> MakeIndexColVTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::IndexColVTable, IndexColVTable>(args);
}

}  // namespace Orvalin::Dao
