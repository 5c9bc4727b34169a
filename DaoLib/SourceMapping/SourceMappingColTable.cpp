/*
 * Maintains the column rows of source mappings, keyed by mapping and parent column, which say
 * where a column's value comes from and how it is transformed. Methods build one statement as text
 * and send it at once; the column lists derived from the row type are built once and shared.
 * Full-row inserts and copies start with InsertHead, which fixes the order of what follows.
 * Methods that get an object but no mapping key find the mappings through the headers in
 * vq_source_mapping_tab. Variant() matters only where SQL functions or the handling of empty texts
 * differ between databases.
 */
#include "DaoLib/SourceMapping/SourceMappingColTable.h"

#include <array>
#include <cstddef>
#include <utility>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/OptionalColumn.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/CoreRows.h"
#include "OdbcBridgeCommonLib/Precondition.h"

namespace Orvalin::Dao {
namespace {

using ColumnsToUpdate = ISourceMappingColTable::ColumnsToUpdate;

// The two key columns lead every row; the 25 value columns follow.
constexpr std::size_t KeyColumnCount = 2;

// Kept for the life of the process: UpdateColumnList holds references to these strings, so the
// vector must not be rebuilt or changed.
const std::vector<std::wstring>& ValueColumnNames()
{
    static const std::vector<std::wstring> names(ColumnNamesOf<SourceMappingColTableRow>().begin() + KeyColumnCount,
                                                 ColumnNamesOf<SourceMappingColTableRow>().end());
    return names;
}

// "smc_src_table, ..., smc_doc_16 ": the value columns of a copy.
const std::wstring& ValueColumns()
{
    static const std::wstring text = JoinWithCommaSpace(ValueColumnNames()) + L" ";
    return text;
}

// The members of an update, in the order of the value columns.
constexpr std::array<std::optional<std::wstring> ColumnsToUpdate::*, 25> UpdateMembers = {
    &ColumnsToUpdate::smc_src_table,       &ColumnsToUpdate::smc_src_column,      &ColumnsToUpdate::smc_transform_type,
    &ColumnsToUpdate::smc_transform_model, &ColumnsToUpdate::smc_transform_code,  &ColumnsToUpdate::smc_join_flag,
    &ColumnsToUpdate::smc_src_strategy,    &ColumnsToUpdate::smc_pre_join_source, &ColumnsToUpdate::smc_attributes,
    &ColumnsToUpdate::smc_doc_1,           &ColumnsToUpdate::smc_doc_2,           &ColumnsToUpdate::smc_doc_3,
    &ColumnsToUpdate::smc_doc_4,           &ColumnsToUpdate::smc_doc_5,           &ColumnsToUpdate::smc_doc_6,
    &ColumnsToUpdate::smc_doc_7,           &ColumnsToUpdate::smc_doc_8,           &ColumnsToUpdate::smc_doc_9,
    &ColumnsToUpdate::smc_doc_10,          &ColumnsToUpdate::smc_doc_11,          &ColumnsToUpdate::smc_doc_12,
    &ColumnsToUpdate::smc_doc_13,          &ColumnsToUpdate::smc_doc_14,          &ColumnsToUpdate::smc_doc_15,
    &ColumnsToUpdate::smc_doc_16,
};

// Built on the first update of the process and kept; the first call's
// initialisation is the only one, however many threads make it.
const OptionalColumnList<ColumnsToUpdate>& UpdateColumnList()
{
    static const OptionalColumnList<ColumnsToUpdate> list = [] {
        OptionalColumnList<ColumnsToUpdate> columns;
        for (std::size_t i = 0; i < UpdateMembers.size(); ++i) {
            // Member and column are paired by position alone, so UpdateMembers must follow the row
            // type's order: index 0 is smc_src_table and index 9, after the nine mapping values,
            // is smc_doc_1.
            const std::wstring& name = ValueColumnNames().at(i);
            // The captured reference outlives the loop because it is bound to an element of the
            // static vector; a local copy of the name would leave it dangling.
            columns.emplace_back(name, OptionalColumn(UpdateMembers[i], [&name](const std::wstring& text) {
                                     return QuotedColumnText(L"vq_source_mapping_col", name, text);
                                 }));
        }
        return columns;
    }();
    return list;
}

// The value texts of a new row in column order.
std::vector<std::wstring> NewRowValueTexts(const SourceMappingColumnValues& values)
{
    std::vector<std::wstring> texts = {values.srcTable,       values.srcColumn,     values.transformType,
                                       values.transformModel, values.transformCode, values.joinFlag,
                                       values.srcStrategy,    values.preJoinSource, values.attributes};
    texts.insert(texts.end(), values.docs.begin(), values.docs.end());
    return texts;
}

// Db2 and Oracle share the default. SQL Server's LEN does not count trailing blanks, so there a
// text of blanks alone has length 0 and passes for empty in SetSourceTableWhereEmpty.
std::wstring LengthFunction(DaoClassVariant variant)
{
    switch (variant) {
        case DaoClassVariant::SqlServer:
            return L"LEN";
        case DaoClassVariant::Teradata:
            return L"CHARACTER_LENGTH";
        default:
            return L"LENGTH";
    }
}

}  // namespace

SourceMappingColTable::SourceMappingColTable(const Rdbms::IRepositorySettings& settings,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// Names all 27 columns of the row, so each user must supply 27 values in that order: mapping key,
// parent column key, then the value columns. The blank at the end lets VALUES or SELECT follow
// directly.
std::wstring SourceMappingColTable::InsertHead() const
{
    return L"INSERT INTO " + m_settings.TablePrefix() + L"vq_source_mapping_col (" +
           ColumnListOf<SourceMappingColTableRow>() + L") ";
}

// The parent column key is put in as SQL, without quotes or escaping, so the caller may pass a
// decimal key or an expression that answers one. InsertColumn is the plain case with a known key.
bool SourceMappingColTable::InsertColumnWithKeyExpression(std::int32_t sourceMappingKey,
                                                          const std::wstring& parentColKeyExpression,
                                                          const SourceMappingColumnValues& values)
{
    std::wstring sql = InsertHead() + L"VALUES (" + std::to_wstring(sourceMappingKey) + L", " + parentColKeyExpression;
    const std::vector<std::wstring> texts = NewRowValueTexts(values);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The width is checked on the raw text, before quotes are escaped, because the escaping
        // exists only in the statement and takes no room in the column.
        RequireFitsColumn(L"vq_source_mapping_col", ValueColumnNames().at(i), texts[i]);
        sql += L", '" + EscapeSqlQuotes(texts[i]) + L"'";
    }
    return ExecChanging(*m_statement, sql + L")" + m_settings.StatementTerminator());
}

bool SourceMappingColTable::InsertColumn(std::int32_t sourceMappingKey, std::int32_t parentColKey,
                                         const SourceMappingColumnValues& values)
{
    return InsertColumnWithKeyExpression(sourceMappingKey, std::to_wstring(parentColKey), values);
}

// The database makes the rows: one for each column the object has now, with the mapping key as a
// constant and '' in the 25 value columns. An object without columns adds nothing.
bool SourceMappingColTable::InsertEmptyColumnsForObject(std::int32_t objectType, std::int32_t objectKey,
                                                        std::int32_t sourceMappingKey)
{
    const auto [colTable, colPrefix] = GetMetaColTableNameAndColumnPrefix(objectType);
    const std::vector<std::wstring> empty(ValueColumnNames().size(), L"''");
    return ExecChanging(*m_statement, InsertHead() + L"SELECT " + std::to_wstring(sourceMappingKey) + L", " +
                                          colPrefix + L"_col_key, " + JoinWithCommaSpace(empty) + L" FROM " +
                                          m_settings.TablePrefix() + colTable + L" WHERE " + colPrefix +
                                          L"_obj_key = " + std::to_wstring(objectKey) +
                                          m_settings.StatementTerminator());
}

// Adds a row for the column to each mapping of the object. Only the keys are listed, so the value
// columns take their defaults, NULL where none is declared, unlike the '' of
// InsertEmptyColumnsForObject; code that looks for empty values has to accept both.
bool SourceMappingColTable::InsertColumnForAllMappings(std::int32_t objectKey, std::int32_t colKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    return ExecChanging(*m_statement, L"INSERT INTO " + p +
                                          L"vq_source_mapping_col (smc_source_mapping_key, smc_parent_col_key) "
                                          L"SELECT smt_source_mapping_key, " +
                                          std::to_wstring(colKey) + L" FROM " + p +
                                          L"vq_source_mapping_tab WHERE smt_parent_obj_key = " +
                                          std::to_wstring(objectKey) + m_settings.StatementTerminator());
}

// Gives a second column the same values in each mapping of the object that has a row for the first
// one; only the parent column key is replaced, by a constant in the select list. Without the join
// to the headers, rows with the same column key under other objects' mappings would be copied too.
bool SourceMappingColTable::CopyColumnMappings(std::int32_t fromColKey, std::int32_t toColKey, std::int32_t objectKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    return ExecChanging(*m_statement, InsertHead() + L"SELECT smc_source_mapping_key, " + std::to_wstring(toColKey) +
                                          L", " + ValueColumns() + L"FROM " + p + L"vq_source_mapping_col JOIN " + p +
                                          L"vq_source_mapping_tab ON smc_source_mapping_key = smt_source_mapping_key "
                                          L"WHERE smc_parent_col_key = " +
                                          std::to_wstring(fromColKey) + L" AND smt_parent_obj_key = " +
                                          std::to_wstring(objectKey) + m_settings.StatementTerminator());
}

// Carries column rows to a mapping whose parent object has its own column keys, by matching names:
// smc_parent_col_key leads to the old column, its name to the new object's column, whose key goes
// into the new row. Both joins are inner, so with old columns id, name and city and new columns id
// and name, two rows are written and city is dropped without notice.
void SourceMappingColTable::CopyByName(std::int32_t fromObjectType, std::int32_t toObjectType, std::int32_t toObjectKey,
                                       std::int32_t toSourceMappingKey, std::int32_t fromSourceMappingKey,
                                       std::optional<std::int32_t> versionNo)
{
    const auto [fromTable, fromPrefix] = GetMetaColTableNameAndColumnPrefix(fromObjectType);
    const auto [toTable, toPrefix] = GetMetaColTableNameAndColumnPrefix(toObjectType);
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring version = versionNo ? std::to_wstring(*versionNo) : L"";
    // A version is read from the tables with the suffix _v, both for the mapping rows and for the
    // old columns; the new object's columns come from the current table in either case.
    const std::wstring copy = versionNo ? L"_v" : L"";
    std::wstring sql = InsertHead() + L"SELECT " + std::to_wstring(toSourceMappingKey) + L", new_col." + toPrefix +
                       L"_col_key, " + ValueColumns() + L"FROM " + p + L"vq_source_mapping_col" + copy + L" JOIN " + p +
                       fromTable + copy + L" old_col ON old_col." + fromPrefix + L"_col_key = smc_parent_col_key ";
    // The old columns here and the mapping rows below are both pinned to the version number; with
    // one filter missing, rows of different versions could be joined and repeated.
    if (versionNo)
        sql += L"AND " + fromPrefix + L"_version_no = " + version + L" ";
    // Both object types may give the same prefix, so the aliases new_col and old_col are needed to
    // tell their key and name columns apart.
    sql += L"JOIN " + p + toTable + L" new_col ON new_col." + toPrefix + L"_obj_key = " + std::to_wstring(toObjectKey) +
           L" AND new_col." + toPrefix + L"_col_name = old_col." + fromPrefix +
           L"_col_name WHERE smc_source_mapping_key = " + std::to_wstring(fromSourceMappingKey);
    if (versionNo)
        sql += L" AND smc_version_no = " + version;
    m_statement->ExecDirect(sql + m_settings.StatementTerminator());
}

void SourceMappingColTable::CopyColumnsByName(std::int32_t fromObjectType, std::int32_t toObjectType,
                                              std::int32_t toObjectKey, std::int32_t toSourceMappingKey,
                                              std::int32_t fromSourceMappingKey)
{
    CopyByName(fromObjectType, toObjectType, toObjectKey, toSourceMappingKey, fromSourceMappingKey, std::nullopt);
}

void SourceMappingColTable::CopyColumnsByNameFromVersion(std::int32_t fromObjectType, std::int32_t toObjectType,
                                                         std::int32_t toObjectKey, std::int32_t toSourceMappingKey,
                                                         std::int32_t fromSourceMappingKey, std::int32_t versionNo)
{
    CopyByName(fromObjectType, toObjectType, toObjectKey, toSourceMappingKey, fromSourceMappingKey, versionNo);
}

std::shared_ptr<IRowSet<SourceMappingColTableRow>> SourceMappingColTable::GetBySourceMapping(
    std::int32_t sourceMappingKey)
{
    return SelectRows<SourceMappingColTableRow>(m_statement, m_settings, L"vq_source_mapping_col",
                                                L"WHERE smc_source_mapping_key = " + std::to_wstring(sourceMappingKey));
}

std::shared_ptr<IRowSet<SourceMappingColTableRow>> SourceMappingColTable::GetBySourceMappingAndColumn(
    std::int32_t sourceMappingKey, std::int32_t parentColKey)
{
    return SelectRows<SourceMappingColTableRow>(m_statement, m_settings, L"vq_source_mapping_col",
                                                L"WHERE smc_source_mapping_key = " + std::to_wstring(sourceMappingKey) +
                                                    L" AND smc_parent_col_key = " + std::to_wstring(parentColKey));
}

// The NOT IN depends on the header keys not being NULL: a single NULL in the list would make the
// test unknown for the orphans and the result empty.
std::shared_ptr<IRowSet<SourceMappingColTableRow>> SourceMappingColTable::GetOrphansWithoutHeader()
{
    return SelectRows<SourceMappingColTableRow>(m_statement, m_settings, L"vq_source_mapping_col",
                                                L"WHERE smc_source_mapping_key NOT IN (\n"
                                                L"    SELECT smt_source_mapping_key FROM " +
                                                    m_settings.TablePrefix() + L"vq_source_mapping_tab\n)");
}

// Finds rows whose mapping has a header but whose column is in none of the given tables under the
// header's parent object. The map goes from column prefix to column table; a table left out makes
// the rows of its objects look like orphans. Rows without a header drop out at the inner join and
// are the business of GetOrphansWithoutHeader.
std::shared_ptr<IRowSet<SourceMappingColTableRow>> SourceMappingColTable::GetOrphansWithoutParentColumn(
    const std::map<std::wstring, std::wstring>& columnTables)
{
    // An empty map would leave the derived table without a SELECT, which is not valid SQL.
    if (columnTables.empty())
        ThrowPreconditionFailed("DaoLib/SourceMapping/SourceMappingColTable.cpp", __LINE__);
    const std::wstring& p = m_settings.TablePrefix();
    std::wstring pairs;
    // Stacks the tables into one list of object and column key pairs. UNION ALL is enough, since a
    // repeated pair only repeats matched rows, and the IS NULL tests throw those away.
    for (const auto& [colPrefix, colTable] : columnTables) {
        if (!pairs.empty())
            pairs += L"UNION ALL\n";
        pairs += L"SELECT " + colPrefix + L"_obj_key obj_key, " + colPrefix + L"_col_key col_key\nFROM " + p +
                 colTable + L"\n";
    }
    return SelectRows<SourceMappingColTableRow>(
        m_statement, m_settings, L"vq_source_mapping_col",
        L"JOIN " + p + L"vq_source_mapping_tab\nON smc_source_mapping_key = smt_source_mapping_key\nLEFT JOIN (\n" +
            pairs +
            L") ljt\nON obj_key = smt_parent_obj_key\nAND col_key = smc_parent_col_key\nWHERE obj_key IS NULL\n"
            L"AND col_key IS NULL");
}

bool SourceMappingColTable::UpdateColumns(std::int32_t sourceMappingKey, std::int32_t parentColKey,
                                          const ColumnsToUpdate& columns)
{
    const std::wstring assignments = BuildOptionalColumnAssignments(L"    ", UpdateColumnList(), columns);
    // Nothing to change is answered with true and no statement, as an UPDATE with an empty SET
    // list is not valid SQL.
    if (assignments.empty())
        return true;
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_source_mapping_col SET " +
                                          assignments + L" WHERE smc_source_mapping_key = " +
                                          std::to_wstring(sourceMappingKey) + L" AND smc_parent_col_key = " +
                                          std::to_wstring(parentColKey) + m_settings.StatementTerminator());
}

// Refreshes the nine mapping values of rows the mapping already has from the object's own columns.
// There is no NOT MATCHED branch, so an object column without a mapping row is passed over, and
// the smc_doc texts stay as they are. Seven values are taken as they stand; strategy and
// attributes are computed in the source query.
bool SourceMappingColTable::MergeFromObjectColumns(std::int32_t objectType, std::int32_t objectKey,
                                                   std::int32_t sourceMappingKey)
{
    const auto [colTable, c] = GetMetaColTableNameAndColumnPrefix(objectType);
    const auto [tabTable, t] = GetMetaTabTableNameAndColumnPrefix(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    // The strategy is kept only where the JoinColumnStrategyCase condition holds, and of the
    // attributes only the MANUAL_JOIN; mark remains. With join flag Y and attributes
    // X;MANUAL_JOIN; the mark is at position 3, so the strategy becomes NULL and the attributes
    // MANUAL_JOIN;. The column table gets its bare name as alias because the select list uses that
    // name without the schema prefix. The object's table is joined for its name, which the
    // strategy condition compares.
    const std::wstring sql =
        L"MERGE INTO " + p + L"vq_source_mapping_col USING ( SELECT  " + colTable + L".*," +
        JoinColumnStrategyCase(Variant(), c, t + L"_table_name") + L"   THEN " + c +
        L"_src_strategy ELSE NULL END src_strategy,  CASE WHEN " + ManualJoinPosition(Variant(), c + L"_attributes") +
        L" > 0" + L"   THEN 'MANUAL_JOIN;' ELSE NULL END attributes FROM " + p + colTable + L" " + colTable +
        L" JOIN " + p + tabTable + L" ON " + c + L"_obj_key = " + t + L"_obj_key WHERE " + c + L"_obj_key = " +
        std::to_wstring(objectKey) + L" ) src ON (smc_source_mapping_key = " + std::to_wstring(sourceMappingKey) +
        L" AND smc_parent_col_key = " + c + L"_col_key) WHEN MATCHED THEN UPDATE SET smc_src_table = " + c +
        L"_src_table, smc_src_column = " + c + L"_src_column, smc_transform_type = " + c +
        L"_transform_type, smc_transform_model = " + c + L"_transform_model, smc_transform_code = " + c +
        L"_transform_code, smc_join_flag = " + c +
        L"_join_flag, smc_src_strategy = src_strategy, "
        L"smc_pre_join_source = " +
        c + L"_pre_join_source, smc_attributes = attributes" + m_settings.StatementTerminator();
    return ExecChanging(*m_statement, sql);
}

// Rows that already name a source table keep it. NULL and '' both have to be tested, as the
// inserts above can leave either.
bool SourceMappingColTable::SetSourceTableWhereEmpty(std::int32_t sourceMappingKey, const std::wstring& tableName)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() +
                                          L"vq_source_mapping_col SET smc_src_table = " +
                                          QuotedColumnText(L"vq_source_mapping_col", L"smc_src_table", tableName) +
                                          L" WHERE ( smc_src_table IS NULL OR " + LengthFunction(Variant()) +
                                          L"(smc_src_table) = 0 )AND smc_source_mapping_key = " +
                                          std::to_wstring(sourceMappingKey) + m_settings.StatementTerminator());
}

bool SourceMappingColTable::SetSourceTable(std::int32_t sourceMappingKey, const std::wstring& tableName)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() +
                                          L"vq_source_mapping_col SET smc_src_table = " +
                                          QuotedColumnText(L"vq_source_mapping_col", L"smc_src_table", tableName) +
                                          L" WHERE smc_source_mapping_key = " + std::to_wstring(sourceMappingKey) +
                                          m_settings.StatementTerminator());
}

// Rows of the mapping with another source table keep it, so a mapping that reads several tables
// changes only where the old name stands.
bool SourceMappingColTable::RenameSourceTable(std::int32_t sourceMappingKey, const std::wstring& oldName,
                                              const std::wstring& newName)
{
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_source_mapping_col SET smc_src_table = " +
                            QuotedColumnText(L"vq_source_mapping_col", L"smc_src_table", newName) + L" WHERE " +
                            UpperEquals(L"smc_src_table", oldName) + L" AND smc_source_mapping_key = " +
                            std::to_wstring(sourceMappingKey) + m_settings.StatementTerminator());
}

bool SourceMappingColTable::SetSourceTableForColumns(std::int32_t sourceMappingKey,
                                                     const std::vector<std::int32_t>& parentColKeys,
                                                     const std::wstring& tableName)
{
    // An empty IN list is not valid SQL, so it is answered here with false, where UpdateColumns
    // answers true for having nothing to do.
    if (parentColKeys.empty())
        return false;
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_source_mapping_col\nSET smc_src_table = " +
                            QuotedColumnText(L"vq_source_mapping_col", L"smc_src_table", tableName) +
                            L"\nWHERE smc_source_mapping_key = " + std::to_wstring(sourceMappingKey) +
                            L"\nAND smc_parent_col_key IN (\n    " + JoinWithCommaSpace(ToWStrings(parentColKeys)) +
                            L"\n)" + m_settings.StatementTerminator());
}

bool SourceMappingColTable::DeleteBySourceMapping(std::int32_t sourceMappingKey)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() +
                                          L"vq_source_mapping_col WHERE smc_source_mapping_key = " +
                                          std::to_wstring(sourceMappingKey) + m_settings.StatementTerminator());
}

// One standard statement for every RDBMS, every table under the schema
// prefix: the rows of the column in the mappings whose parent is the object.
bool SourceMappingColTable::DeleteByParentColumn(std::int32_t parentColKey, std::int32_t objectKey)
{
    const std::wstring& p = m_settings.TablePrefix();
    // The headers and the object row must still exist when this runs: the subquery finds the
    // mappings through them, and with either gone it is empty and no row is deleted.
    return ExecChanging(*m_statement, L"DELETE FROM " + p + L"vq_source_mapping_col WHERE smc_parent_col_key = " +
                                          std::to_wstring(parentColKey) +
                                          L" AND smc_source_mapping_key IN (SELECT smt_source_mapping_key FROM " + p +
                                          L"vq_source_mapping_tab JOIN " + p +
                                          L"vq_obj_object ON oo_obj_key = smt_parent_obj_key WHERE oo_obj_key = " +
                                          std::to_wstring(objectKey) + L")" + m_settings.StatementTerminator());
}

bool SourceMappingColTable::DeleteBySourceMappingAndColumn(std::int32_t sourceMappingKey, std::int32_t parentColKey)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() +
                                          L"vq_source_mapping_col WHERE smc_source_mapping_key = " +
                                          std::to_wstring(sourceMappingKey) + L" AND smc_parent_col_key = " +
                                          std::to_wstring(parentColKey) + m_settings.StatementTerminator());
}

// Gives the SQL for the place of the mark in a text, counted from 1, or 0 when it is absent; the
// functions differ in name and in the order of their arguments. A NULL text gives NULL, for which
// neither > 0 nor = 0 is true, so a caller testing for absence must deal with NULL itself.
std::wstring ManualJoinPosition(DaoClassVariant variant, const std::wstring& text)
{
    switch (variant) {
        case DaoClassVariant::Db2:
            return L"LOCATE('MANUAL_JOIN;', " + text + L")";
        case DaoClassVariant::Oracle:
            return L"INSTR(" + text + L", 'MANUAL_JOIN;')";
        case DaoClassVariant::Teradata:
            return L"POSITION('MANUAL_JOIN;' IN " + text + L")";
        default:
            return L"CHARINDEX('MANUAL_JOIN;', " + text + L")";
    }
}

// The condition holds for a join column without the manual-join mark whose pre-join source is
// empty or equals the table name column. The CASE is left open after the condition: the caller
// must add THEN, ELSE and END, as MergeFromObjectColumns does. Flag Y, NULL attributes and an
// empty pre-join source satisfy it; with flag N the ELSE branch applies.
std::wstring JoinColumnStrategyCase(DaoClassVariant variant, const std::wstring& columnPrefix,
                                    const std::wstring& tableNameColumn)
{
    const std::wstring& c = columnPrefix;
    // Oracle holds an empty text as NULL, whose position of anything is NULL.
    const std::wstring noManualJoin =
        variant == DaoClassVariant::Oracle
            ? L"NVL(" + ManualJoinPosition(variant, c + L"_attributes") + L", 0) = 0"
            : ManualJoinPosition(variant, L"COALESCE(" + c + L"_attributes, '')") + L" = 0";
    // By now noManualJoin is true for NULL attributes too, through COALESCE or NVL; a bare
    // position would be NULL and such a column would lose its strategy.
    return L"  CASE WHEN " + c + L"_join_flag = 'Y'   AND " + noManualJoin + L"   AND (" +
           IsEmptyText(variant, c + L"_pre_join_source") + L" OR " + c + L"_pre_join_source = " + tableNameColumn +
           L")";
}

std::unique_ptr<SourceMappingColTable> CreateSourceMappingColTable(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement)
{
    // The class made here fixes Variant() for the object's life, and with it the SQL functions
    // used by the merge and by the test for empty source tables.
    return CreateRdbmsClass<SourceMappingColTable>(settings, std::move(statement));
}

std::shared_ptr<ISourceMappingColTable> MakeSourceMappingColTable(const DaoBuildArgs& args)
{
    return CreateSourceMappingColTable(args.settings, args.statement);
}

}  // namespace Orvalin::Dao
