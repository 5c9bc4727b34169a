/*
 * Builds SQL text for the versioned index definitions and runs it on one shared statement. The
 * public methods turn a key or a name into a WHERE clause, and the private Select, Update and
 * Delete wrap it with the table prefix and statement terminator from the settings. Column values
 * come as ready SQL texts from the helpers shared with vq_index_header, so a column change there
 * reaches the inserts and updates here too. Variant() matters only to those texts, where it picks
 * the form of the time values.
 */
#include "DaoLib/Indexes/IndexHeaderVTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {}  // namespace

// The settings are kept by reference and read for each statement, so they must outlive this
// object; the statement is co-owned.
IndexHeaderVTable::IndexHeaderVTable(const Rdbms::IRepositorySettings& settings,
                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

bool IndexHeaderVTable::Insert(const IndexHeaderVColumnValues& values)
{
    // Values are matched to columns by position: the version number must come first, then the 39
    // header values in table order, 40 in all, as in the column list of IndexHeaderVTableRow.
    std::vector<std::wstring> texts{std::to_wstring(values.ih_version_no)};
    for (auto& c : IndexHeaderColumnTexts(Variant(), values.header))
        texts.push_back(std::move(c.value));
    return ExecChanging(*m_statement, L"INSERT INTO " + m_settings.TablePrefix() + L"vq_index_header_v (" +
                                          ColumnListOf<IndexHeaderVTableRow>() + L") VALUES (" +
                                          JoinWithCommaSpace(texts) + L")" + m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<IndexHeaderVTableRow>> IndexHeaderVTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<IndexHeaderVTableRow>(
        m_statement, L"SELECT " + ColumnListOf<IndexHeaderVTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_index_header_v\n" + condition + m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<IndexHeaderVTableRow>> IndexHeaderVTable::SelectByObjKey(std::int32_t objectKey)
{
    return Select(L"WHERE ih_obj_key = " + std::to_wstring(objectKey));
}

std::shared_ptr<IRowSet<IndexHeaderVTableRow>> IndexHeaderVTable::SelectByIndexKey(std::int32_t indexKey)
{
    return Select(L"WHERE ih_index_key = " + std::to_wstring(indexKey));
}

std::shared_ptr<IRowSet<IndexHeaderVTableRow>> IndexHeaderVTable::SelectByIndexName(const std::wstring& indexName)
{
    return Select(WhereUpperEquals(L"ih_index_name", indexName));
}

std::shared_ptr<IRowSet<IndexHeaderVTableRow>> IndexHeaderVTable::SelectByKeyType(const std::wstring& keyType)
{
    return Select(WhereUpperEquals(L"ih_key_type", keyType));
}

// The version number is assigned outside leftOut, so no caller can omit it. The comma after it is
// fixed, so leftOut must leave at least one header column to write. The condition must be a full
// WHERE clause: with an empty one the statement would update the whole table.
bool IndexHeaderVTable::Update(const IndexHeaderVColumnValues& values, std::initializer_list<std::wstring_view> leftOut,
                               const std::wstring& condition)
{
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_index_header_v SET     ih_version_no = " +
                            std::to_wstring(values.ih_version_no) + L", " +
                            IndexHeaderAssignments(IndexHeaderColumnTexts(Variant(), values.header), leftOut) + L" " +
                            condition + m_settings.StatementTerminator());
}

bool IndexHeaderVTable::UpdateByObjKey(std::int32_t objectKey, const IndexHeaderVColumnValues& values)
{
    // ih_index_key is not left out, so all matching rows end up with the same index key.
    return Update(values, {L"ih_obj_key"}, L"WHERE ih_obj_key = " + std::to_wstring(objectKey));
}

bool IndexHeaderVTable::UpdateByIndexKey(std::int32_t indexKey, const IndexHeaderVColumnValues& values)
{
    return Update(values, {L"ih_obj_key", L"ih_index_key"}, L"WHERE ih_index_key = " + std::to_wstring(indexKey));
}

bool IndexHeaderVTable::UpdateByIndexName(const std::wstring& indexName, const IndexHeaderVColumnValues& values)
{
    // Leaving out the name keeps each row's stored spelling, which may differ in letter case from
    // indexName.
    return Update(values, {L"ih_obj_key", L"ih_index_name"}, WhereUpperEquals(L"ih_index_name", indexName));
}

bool IndexHeaderVTable::UpdateByKeyType(const std::wstring& keyType, const IndexHeaderVColumnValues& values)
{
    return Update(values, {L"ih_obj_key", L"ih_key_type"}, WhereUpperEquals(L"ih_key_type", keyType));
}

// An empty condition would delete all rows of the table, so callers pass a complete WHERE clause.
bool IndexHeaderVTable::Delete(const std::wstring& condition)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_index_header_v " + condition +
                                          m_settings.StatementTerminator());
}

bool IndexHeaderVTable::DeleteByObjKey(std::int32_t objectKey)
{
    return Delete(L"WHERE ih_obj_key = " + std::to_wstring(objectKey));
}

bool IndexHeaderVTable::DeleteByIndexKey(std::int32_t indexKey)
{
    return Delete(L"WHERE ih_index_key = " + std::to_wstring(indexKey));
}

bool IndexHeaderVTable::DeleteByIndexName(const std::wstring& indexName)
{
    return Delete(WhereUpperEquals(L"ih_index_name", indexName));
}

// Not limited to one object: rows of any object with this key type go.
bool IndexHeaderVTable::DeleteByKeyType(const std::wstring& keyType)
{
    return Delete(WhereUpperEquals(L"ih_key_type", keyType));
}

// IndexHeaderVTable leaves Variant() pure, so the object made here has to be of a subclass that
// supplies it.
std::shared_ptr<IIndexHeaderVTable> MakeIndexHeaderVTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::IndexHeaderVTable, IndexHeaderVTable>(args);
}

}  // namespace Orvalin::Dao
