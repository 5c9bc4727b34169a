#include "DaoLib/Indexes/IndexColTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The start of the value lists of the forms that name the column before its
// number: key, key, 'column', number.
std::wstring NamedFirstValues(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                              std::int32_t columnNumber)
{
    return std::to_wstring(objectKey) + L", " + std::to_wstring(indexKey) + L", " +
           QuotedColumnText(L"vq_index_col", L"ic_column", column) + L", " + std::to_wstring(columnNumber);
}

std::wstring ForeignKeyColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                              std::int32_t columnNumber, const std::wstring& foreignTable,
                              const std::wstring& foreignColumn)
{
    return L"(ic_obj_key, ic_index_key, ic_column, ic_column_no, ic_foreign_table, ic_foreign_column) VALUES (" +
           NamedFirstValues(objectKey, indexKey, column, columnNumber) + L", " +
           QuotedColumnText(L"vq_index_col", L"ic_foreign_table", foreignTable) + L", " +
           QuotedColumnText(L"vq_index_col", L"ic_foreign_column", foreignColumn) + L")";
}

// The assignments from ic_column_no on, shared by both updates.
std::wstring ColumnAssignments(std::int32_t columnNumber, const std::wstring& column, const std::wstring& foreignTable,
                               const std::wstring& foreignColumn, const std::wstring& columnOrder,
                               const std::wstring& table, const std::wstring& includeFlag)
{
    return L"    ic_column_no = " + std::to_wstring(columnNumber) + L",     ic_column = " +
           QuotedColumnText(L"vq_index_col", L"ic_column", column) + L",     ic_foreign_table = " +
           QuotedColumnText(L"vq_index_col", L"ic_foreign_table", foreignTable) + L",     ic_foreign_column = " +
           QuotedColumnText(L"vq_index_col", L"ic_foreign_column", foreignColumn) + L",     ic_column_order = " +
           QuotedColumnText(L"vq_index_col", L"ic_column_order", columnOrder) + L",     ic_table = " +
           QuotedColumnText(L"vq_index_col", L"ic_table", table) + L",     ic_include_flag = " +
           QuotedColumnText(L"vq_index_col", L"ic_include_flag", includeFlag) + L" ";
}

}  // namespace

IndexColTable::IndexColTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

bool IndexColTable::Change(const std::wstring& sql)
{
    return ExecChanging(*m_statement, sql + m_settings.StatementTerminator());
}

std::int32_t IndexColTable::InsertAndReadBack(const std::wstring& columnsAndValues, std::int32_t indexKey,
                                              std::int32_t columnNumber)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    const std::wstring& terminator = m_settings.StatementTerminator();
    m_statement->ExecDirect(L"INSERT INTO " + prefix + L"vq_index_col " + columnsAndValues + terminator);
    return ReadBackKey(*m_statement, L"SELECT ic_obj_key FROM " + prefix + L"vq_index_col WHERE ic_index_key = " +
                                         std::to_wstring(indexKey) + L" AND ic_column_no = " +
                                         std::to_wstring(columnNumber) + terminator);
}

std::int32_t IndexColTable::Insert(std::int32_t objectKey, std::int32_t indexKey, std::int32_t columnNumber,
                                   const std::wstring& column, const std::wstring& foreignTable,
                                   const std::wstring& foreignColumn, const std::wstring& columnOrder,
                                   const std::wstring& table, const std::wstring& includeFlag)
{
    return InsertAndReadBack(
        L"(ic_obj_key, ic_index_key, ic_column_no, ic_column, ic_foreign_table, "
        L"ic_foreign_column, ic_column_order, ic_table, ic_include_flag) VALUES (" +
            std::to_wstring(objectKey) + L", " + std::to_wstring(indexKey) + L", " + std::to_wstring(columnNumber) +
            L", " + QuotedColumnText(L"vq_index_col", L"ic_column", column) + L", " +
            QuotedColumnText(L"vq_index_col", L"ic_foreign_table", foreignTable) + L", " +
            QuotedColumnText(L"vq_index_col", L"ic_foreign_column", foreignColumn) + L", " +
            QuotedColumnText(L"vq_index_col", L"ic_column_order", columnOrder) + L", " +
            QuotedColumnText(L"vq_index_col", L"ic_table", table) + L", " +
            QuotedColumnText(L"vq_index_col", L"ic_include_flag", includeFlag) + L")",
        indexKey, columnNumber);
}

std::int32_t IndexColTable::InsertColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                                         std::int32_t columnNumber)
{
    return InsertAndReadBack(
        L"(ic_obj_key, ic_index_key, ic_column, ic_column_no, ic_foreign_table, ic_foreign_column) VALUES (" +
            NamedFirstValues(objectKey, indexKey, column, columnNumber) + L", cast(null as char),cast(null as char))",
        indexKey, columnNumber);
}

std::int32_t IndexColTable::InsertForeignKeyColumn(std::int32_t objectKey, std::int32_t indexKey,
                                                   const std::wstring& column, std::int32_t columnNumber,
                                                   std::wstring foreignTable, std::wstring foreignColumn)
{
    return InsertAndReadBack(ForeignKeyColumn(objectKey, indexKey, column, columnNumber, foreignTable, foreignColumn),
                             indexKey, columnNumber);
}

std::int32_t IndexColTable::InsertIncludedColumn(std::int32_t objectKey, std::int32_t indexKey,
                                                 const std::wstring& column, std::int32_t columnNumber)
{
    return InsertAndReadBack(
        L"(ic_obj_key, ic_index_key, ic_column, ic_column_no, ic_foreign_table, "
        L"ic_foreign_column, ic_include_flag) VALUES (" +
            NamedFirstValues(objectKey, indexKey, column, columnNumber) +
            L", cast(null as char),cast(null as char), 'Y')",
        indexKey, columnNumber);
}

std::int32_t IndexColTable::InsertForeignKeyColumnRef(std::int32_t objectKey, std::int32_t indexKey,
                                                      const std::wstring& column, std::int32_t columnNumber,
                                                      const std::wstring& foreignTable,
                                                      const std::wstring& foreignColumn)
{
    return InsertAndReadBack(ForeignKeyColumn(objectKey, indexKey, column, columnNumber, foreignTable, foreignColumn),
                             indexKey, columnNumber);
}

std::int32_t IndexColTable::InsertBasicColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                                              std::int32_t columnNumber)
{
    return InsertAndReadBack(L"(ic_obj_key, ic_index_key, ic_column, ic_column_no) VALUES (" +
                                 NamedFirstValues(objectKey, indexKey, column, columnNumber) + L")",
                             indexKey, columnNumber);
}

std::shared_ptr<IRowSet<IndexColTableRow>> IndexColTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<IndexColTableRow>(m_statement, L"SELECT " + ColumnListOf<IndexColTableRow>() + L"\nFROM " +
                                                              m_settings.TablePrefix() + L"vq_index_col\n" + condition +
                                                              m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<IndexColTableRow>> IndexColTable::GetByObjectKey(std::int32_t objectKey)
{
    return Select(L"WHERE ic_obj_key = " + std::to_wstring(objectKey));
}

std::shared_ptr<IRowSet<IndexColTableRow>> IndexColTable::GetByIndexKey(std::int32_t indexKey)
{
    return Select(L"WHERE ic_index_key = " + std::to_wstring(indexKey));
}

std::shared_ptr<IRowSet<IndexColTableRow>> IndexColTable::GetByIndexKeyInIncludeOrder(std::int32_t indexKey)
{
    return Select(L"WHERE ic_index_key = " + std::to_wstring(indexKey) + L" order by ic_include_flag, ic_column_no ");
}

std::shared_ptr<IRowSet<IndexColTableRow>> IndexColTable::GetByIndexKeyInColumnOrder(std::int32_t indexKey)
{
    return Select(L"WHERE ic_index_key = " + std::to_wstring(indexKey) + L" order by ic_index_key, ic_column_no ");
}

std::shared_ptr<IRowSet<IndexColTableRow>> IndexColTable::GetByObjectKeyAndColumn(std::int32_t objectKey,
                                                                                  const std::wstring& column)
{
    return Select(L"WHERE ic_obj_key = " + std::to_wstring(objectKey) + L" and upper(ic_column) = upper(" +
                  QuoteSqlString(column) + L")");
}

std::shared_ptr<IRowSet<IndexColTableRow>> IndexColTable::GetPrimaryIndexColumns(std::int32_t objectKey)
{
    return Select(L"WHERE ic_obj_key = " + std::to_wstring(objectKey) +
                  L"\nAND ic_index_key = (\n    SELECT MAX(ih_index_key)\n    FROM " + m_settings.TablePrefix() +
                  L"vq_index_header\n    WHERE ih_obj_key = " + std::to_wstring(objectKey) +
                  L"\n    AND ih_index_type = 'P')\nORDER BY ic_column_no");
}

bool IndexColTable::UpdateByObjectKey(std::int32_t objectKey, std::int32_t indexKey, std::int32_t columnNumber,
                                      const std::wstring& column, const std::wstring& foreignTable,
                                      const std::wstring& foreignColumn, const std::wstring& columnOrder,
                                      const std::wstring& table, const std::wstring& includeFlag)
{
    return Change(
        L"UPDATE " + m_settings.TablePrefix() + L"vq_index_col SET     ic_index_key = " + std::to_wstring(indexKey) +
        L", " + ColumnAssignments(columnNumber, column, foreignTable, foreignColumn, columnOrder, table, includeFlag) +
        L"WHERE ic_obj_key = " + std::to_wstring(objectKey));
}

bool IndexColTable::UpdateByIndexKey(std::int32_t indexKey, std::int32_t columnNumber, const std::wstring& column,
                                     const std::wstring& foreignTable, const std::wstring& foreignColumn,
                                     const std::wstring& columnOrder, const std::wstring& table,
                                     const std::wstring& includeFlag)
{
    return Change(
        L"UPDATE " + m_settings.TablePrefix() + L"vq_index_col SET " +
        ColumnAssignments(columnNumber, column, foreignTable, foreignColumn, columnOrder, table, includeFlag) +
        L"WHERE ic_index_key = " + std::to_wstring(indexKey));
}

bool IndexColTable::DeleteByObjectKey(std::int32_t objectKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_index_col WHERE ic_obj_key = " +
                  std::to_wstring(objectKey));
}

bool IndexColTable::DeleteByIndexKey(std::int32_t indexKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_index_col WHERE ic_index_key = " +
                  std::to_wstring(indexKey));
}

bool IndexColTable::DeleteByObjectAndIndexKey(std::int32_t objectKey, std::int32_t indexKey)
{
    return Change(L"DELETE FROM " + m_settings.TablePrefix() + L"vq_index_col WHERE ic_obj_key = " +
                  std::to_wstring(objectKey) + L" AND ic_index_key = " + std::to_wstring(indexKey));
}

std::shared_ptr<IIndexColTable> MakeIndexColTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::IndexColTable, IndexColTable>(args);
}

}  // namespace Orvalin::Dao
