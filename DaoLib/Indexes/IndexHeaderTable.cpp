/*
 * Builds and runs the SQL for vq_index_header. At the centre is IndexHeaderColumnTexts, which
 * turns a value struct into an ordered list of column names with their SQL texts. The full insert
 * writes that whole list, most updates write it less some left-out columns, and UpdateDefinition
 * picks from it by name. The short inserts and the two flag updates spell out their columns
 * instead. All operations share one statement: changes return the result of ExecChanging, and
 * selects return a row set that is built on that statement.
 */
#include "DaoLib/Indexes/IndexHeaderTable.h"

#include <algorithm>
#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The true marks the text as an unquoted number. UpdateDefinition relies on the mark to know which
// texts still need quotes.
IndexHeaderColumnText Int(std::wstring_view column, std::int32_t value)
{
    return {column, std::to_wstring(value), true};
}

// Names, codes and flags are meant to hold no quote, but one that does must
// not end its literal: every text is written with its quotes doubled.
IndexHeaderColumnText Text(std::wstring_view column, const std::wstring& value)
{
    return {column, QuotedColumnText(L"vq_index_header", column, value), false};
}

// The literal form of a timestamp depends on the RDBMS, which is why the variant is passed down to
// here. The result goes into a statement as it stands, so it is not marked as a number.
IndexHeaderColumnText Stamp(std::wstring_view column, DaoClassVariant variant, const SQL_TIMESTAMP_STRUCT& value)
{
    return {column, InlineTimestampText(variant, value, 7), false};
}

// Returns a reference into the given vector, which must outlive its use. The name must match
// exactly, including letter case.
const IndexHeaderColumnText& Find(const std::vector<IndexHeaderColumnText>& columns, std::wstring_view name)
{
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [name](const IndexHeaderColumnText& c) { return c.column == name; });
    // A missing name means that the list of names in the code and IndexHeaderColumnTexts have
    // drifted apart. That is a programming error, not bad data, hence logic_error.
    if (found == columns.end())
        throw std::logic_error("vq_index_header has no such column");
    return *found;
}

// Neither definition update touches these.
const std::initializer_list<std::wstring_view> NotInDefinition = {
    L"ih_obj_key", L"ih_index_key", L"ih_table", L"ih_rebuilt", L"ih_created",   L"ih_updated",
    L"ih_status",  L"ih_doc_1",     L"ih_doc_2", L"ih_doc_3",   L"ih_attributes"};

// The columns of the definition update by key last, in its own order.
const std::wstring_view DefinitionOrder[] = {
    L"ih_index_name",    L"ih_schema",          L"ih_description",   L"ih_tablespace",      L"ih_initial_kb",
    L"ih_next_kb",       L"ih_min_extents",     L"ih_max_extents",   L"ih_parallel",        L"ih_pct_increase",
    L"ih_pct_free",      L"ih_column_count",    L"ih_index_type",    L"ih_partition_type",  L"ih_key_type",
    L"ih_foreign_flag",  L"ih_pre_drop_flag",   L"ih_unique",        L"ih_rebuild_freq",    L"ih_active",
    L"ih_clustered_ind", L"ih_buffer_pool_ind", L"ih_index_options", L"ih_index_partition", L"ih_index_order_by",
    L"ih_pct_free2",     L"ih_min_pct_used",    L"ih_where"};

// One column's group of the parameter search: the name together with the
// word "parameter", or the placeholder $P<name>$.
std::wstring ParameterGroup(const wchar_t* column, const std::wstring& escapedName)
{
    // The name is pasted in as it is, so the caller must have escaped its quotes already.
    const std::wstring x = column;
    // For ih_where and the name Region this gives (ih_where like '%Region%' AND ih_where like
    // '%arameter%') OR (ih_where like '%$PRegion$%'). Leaving the first letter off "arameter" lets
    // both "Parameter" and "parameter" match. The two halves have no outer brackets, which is fine
    // while groups are joined by OR; joining one by AND would need them.
    return L"(" + x + L" like '%" + escapedName + L"%' AND " + x + L" like '%arameter%') OR (" + x + L" like '%$P" +
           escapedName + L"$%')";
}

}  // namespace

// The order of this list is the column order of the full insert and of the SET lists made by
// IndexHeaderAssignments. A column added here is written by all of these unless the update leaves
// it out by name; UpdateDefinition writes it only if DefinitionOrder names it too. The column
// names are string literals, so they stay valid after the list is gone.
std::vector<IndexHeaderColumnText> IndexHeaderColumnTexts(DaoClassVariant variant, const IndexHeaderColumnValues& v)
{
    return {
        Int(L"ih_obj_key", v.ih_obj_key),
        Int(L"ih_index_key", v.ih_index_key),
        Text(L"ih_index_name", v.ih_index_name),
        Text(L"ih_table", v.ih_table),
        Text(L"ih_schema", v.ih_schema),
        Text(L"ih_description", v.ih_description),
        Text(L"ih_index_type", v.ih_index_type),
        Text(L"ih_partition_type", v.ih_partition_type),
        Text(L"ih_key_type", v.ih_key_type),
        Text(L"ih_foreign_flag", v.ih_foreign_flag),
        Text(L"ih_pre_drop_flag", v.ih_pre_drop_flag),
        Text(L"ih_unique", v.ih_unique),
        Text(L"ih_rebuild_freq", v.ih_rebuild_freq),
        Text(L"ih_active", v.ih_active),
        Stamp(L"ih_rebuilt", variant, v.ih_rebuilt),
        Stamp(L"ih_created", variant, v.ih_created),
        Stamp(L"ih_updated", variant, v.ih_updated),
        Text(L"ih_tablespace", v.ih_tablespace),
        Int(L"ih_initial_kb", v.ih_initial_kb),
        Int(L"ih_next_kb", v.ih_next_kb),
        Int(L"ih_min_extents", v.ih_min_extents),
        Int(L"ih_max_extents", v.ih_max_extents),
        Int(L"ih_pct_increase", v.ih_pct_increase),
        Text(L"ih_status", v.ih_status),
        Int(L"ih_column_count", v.ih_column_count),
        Int(L"ih_parallel", v.ih_parallel),
        Text(L"ih_doc_1", v.ih_doc_1),
        Text(L"ih_doc_2", v.ih_doc_2),
        Text(L"ih_doc_3", v.ih_doc_3),
        Text(L"ih_attributes", v.ih_attributes),
        Int(L"ih_pct_free", v.ih_pct_free),
        Text(L"ih_buffer_pool_ind", v.ih_buffer_pool_ind),
        Text(L"ih_clustered_ind", v.ih_clustered_ind),
        Text(L"ih_index_options", v.ih_index_options),
        Text(L"ih_index_partition", v.ih_index_partition),
        Text(L"ih_index_order_by", v.ih_index_order_by),
        Text(L"ih_where", v.ih_where),
        Int(L"ih_pct_free2", v.ih_pct_free2),
        Int(L"ih_min_pct_used", v.ih_min_pct_used),
    };
}

// Builds the SET list from all columns except the named ones. With ih_obj_key 5, ih_index_key 9
// and ih_obj_key left out, the list starts at ih_index_key = 9.
std::wstring IndexHeaderAssignments(const std::vector<IndexHeaderColumnText>& columns,
                                    std::initializer_list<std::wstring_view> leftOut)
{
    std::vector<std::wstring> assignments;
    for (const auto& c : columns) {
        // Names are compared by content and letter case. A left-out name that matches no column is
        // simply ignored, so a misspelt one would let its column be written.
        if (std::find(leftOut.begin(), leftOut.end(), c.column) == leftOut.end())
            assignments.push_back(L"    " + std::wstring(c.column) + L" = " + c.value);
    }
    return JoinWithCommaSpace(assignments);
}

// The settings are held by reference and have to live at least as long as this object.
IndexHeaderTable::IndexHeaderTable(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The common body of the three short inserts. A non-null defaults is SQL text with ten values, in
// the order of the longer column list below, and must end with a comma and a space because the
// timestamps follow directly. It is pasted in unescaped, so it is meant for fixed text from the
// code. Null selects the shorter column list.
bool IndexHeaderTable::InsertStamped(const wchar_t* defaults, std::int32_t objectKey, std::int32_t indexKey,
                                     const std::wstring& indexName, const std::wstring& tableName)
{
    const DaoClassVariant variant = Variant();
    // The minimal form has two spaces before ih_rebuilt.
    const wchar_t* const columns = defaults
                                       ? L"ih_description, ih_index_type, ih_key_type, ih_foreign_flag, "
                                         L"ih_pre_drop_flag, ih_rebuild_freq, ih_pct_free, ih_pct_free2, "
                                         L"ih_min_pct_used, ih_parallel, ih_rebuilt, ih_created, ih_updated) VALUES ("
                                       : L" ih_rebuilt, ih_created, ih_updated) VALUES (";
    // Both forms begin with the two keys, the index name and the table name, and both end with the
    // three timestamps. The defaults sit in between, so the values line up with whichever column
    // list was chosen. Only ih_created gets the current time; ih_rebuilt and ih_updated get the
    // null timestamp text.
    return ExecChanging(*m_statement, L"INSERT INTO " + m_settings.TablePrefix() +
                                          L"vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_table, " +
                                          columns + std::to_wstring(objectKey) + L", " + std::to_wstring(indexKey) +
                                          L", " + QuotedColumnText(L"vq_index_header", L"ih_index_name", indexName) +
                                          L", " + QuotedColumnText(L"vq_index_header", L"ih_table", tableName) + L", " +
                                          (defaults ? defaults : L"") + NullTimestampText(variant) + L", " +
                                          CurrentTimeText(variant) + L", " + NullTimestampText(variant) + L")" +
                                          m_settings.StatementTerminator());
}

// The fixed values fall on their columns by position: 'Table Index' is the description, 'C' the
// index type, 'Never' the rebuild frequency, and the four zeros go to ih_pct_free, ih_pct_free2,
// ih_min_pct_used and ih_parallel.
bool IndexHeaderTable::InsertTableIndex(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                        const std::wstring& tableName)
{
    return InsertStamped(L"'Table Index', 'C', '', 'N', 'N', 'Never', 0, 0, 0, 0, ", objectKey, indexKey, indexName,
                         tableName);
}

// Writes every column from the caller's struct, including both keys and all three timestamps.
// Unlike the short inserts it fills in no current time, so the caller has to set ih_created.
bool IndexHeaderTable::Insert(const IndexHeaderColumnValues& values)
{
    std::vector<std::wstring> names;
    std::vector<std::wstring> texts;
    // Names and texts are filled in the same pass, so entry n of one belongs to entry n of the
    // other. The list is a temporary that lives until the loop ends, so its texts can be moved
    // out, while the names are copied from their views.
    for (auto& c : IndexHeaderColumnTexts(Variant(), values)) {
        names.emplace_back(c.column);
        texts.push_back(std::move(c.value));
    }
    return ExecChanging(*m_statement, L"INSERT INTO " + m_settings.TablePrefix() + L"vq_index_header (" +
                                          JoinWithCommaSpace(names) + L") VALUES (" + JoinWithCommaSpace(texts) + L")" +
                                          m_settings.StatementTerminator());
}

// Differs from InsertTableIndex only in the description, the index type and the key type; the
// latter two are both 'P'.
bool IndexHeaderTable::InsertPrimaryIndex(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                          const std::wstring& tableName)
{
    return InsertStamped(L"'Primary Index', 'P', 'P', 'N', 'N', 'Never', 0, 0, 0, 0, ", objectKey, indexKey, indexName,
                         tableName);
}

// Passing null leaves the ten descriptive columns out of the statement, so they take whatever
// defaults the table defines.
bool IndexHeaderTable::InsertNameAndTable(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                          const std::wstring& tableName)
{
    return InsertStamped(nullptr, objectKey, indexKey, indexName, tableName);
}

// The condition has to bring its own WHERE. As in the other selects of this kind, the column list
// comes from the row type, and the rows arrive in no promised order.
std::shared_ptr<IRowSet<IndexHeaderTableRow>> IndexHeaderTable::Select(const std::wstring& condition)
{
    return MakeRdbmsRowSet<IndexHeaderTableRow>(
        m_statement, L"SELECT " + ColumnListOf<IndexHeaderTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_index_header\n" + condition + m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<IndexHeaderTableRow>> IndexHeaderTable::SelectAll()
{
    return Select(L"");
}

// Without an index type, all headers of the object are returned. With one, both sides are put in
// upper case, so for object 12 and type p the filter is ih_obj_key = 12 AND UPPER(ih_index_type) =
// UPPER('p'), which also finds a stored P.
std::shared_ptr<IRowSet<IndexHeaderTableRow>> IndexHeaderTable::SelectByObjKey(std::int32_t objectKey,
                                                                               std::optional<wchar_t> indexType)
{
    std::wstring condition = L"WHERE ih_obj_key = " + std::to_wstring(objectKey);
    // The single character is made into a string first so that it can be quoted like any other
    // text, even when it is itself a quote.
    if (indexType)
        condition += L" AND UPPER(ih_index_type) = UPPER(" + QuoteSqlString(std::wstring(1, *indexType)) + L")";
    return Select(condition);
}

std::shared_ptr<IRowSet<IndexHeaderTableRow>> IndexHeaderTable::SelectByIndexKey(std::int32_t indexKey)
{
    return Select(L"WHERE ih_index_key = " + std::to_wstring(indexKey));
}

// WhereUpperEquals supplies the WHERE as well as the comparison. The update and the delete by
// index name use the same helper, so all three reach the same rows. The search is not limited to
// one object and can return several headers.
std::shared_ptr<IRowSet<IndexHeaderTableRow>> IndexHeaderTable::SelectByIndexName(const std::wstring& indexName)
{
    return Select(WhereUpperEquals(L"ih_index_name", indexName));
}

std::shared_ptr<IRowSet<IndexHeaderTableRow>> IndexHeaderTable::SelectByKeyType(const std::wstring& keyType)
{
    return Select(WhereUpperEquals(L"ih_key_type", keyType));
}

// Finds the headers that mention a parameter in at least one of six free-text columns. This is a
// text search, so a name that is part of a longer name matches as well.
std::shared_ptr<IRowSet<IndexHeaderTableRow>> IndexHeaderTable::SelectUsingParameter(const std::wstring& parameterName)
{
    // Escaped once, before the loop, because ParameterGroup puts the name into its literals
    // unchanged.
    const std::wstring name = EscapeSqlQuotes(parameterName);
    std::wstring condition = L"WHERE ";
    const wchar_t* separator = L"";
    for (const wchar_t* column : {L"ih_tablespace", L"ih_schema", L"ih_index_options", L"ih_index_partition",
                                  L"ih_index_order_by", L"ih_where"}) {
        // Each group is already two bracketed terms joined by OR, so linking the groups by OR as
        // well gives one flat list in which any single hit is enough.
        condition += separator + ParameterGroup(column, name);
        separator = L" OR ";
    }
    return Select(condition);
}

// The condition has to start with WHERE; the space before it is added here. The assignments must
// not be empty, or the SET clause would have nothing in it.
bool IndexHeaderTable::Update(const std::wstring& assignments, const std::wstring& condition)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_index_header SET " + assignments +
                                          L" " + condition + m_settings.StatementTerminator());
}

// Only ih_obj_key is left out, so ih_index_key is overwritten too. If an object has headers 4 and
// 5 and the values carry 9, both rows are given index key 9.
bool IndexHeaderTable::UpdateByObjKey(std::int32_t objectKey, const IndexHeaderColumnValues& values)
{
    return Update(IndexHeaderAssignments(IndexHeaderColumnTexts(Variant(), values), {L"ih_obj_key"}),
                  L"WHERE ih_obj_key = " + std::to_wstring(objectKey));
}

// Both keys are left out, so the row keeps its identity and its object whatever keys the values
// carry. Everything else, timestamps included, is replaced.
bool IndexHeaderTable::UpdateByIndexKey(std::int32_t indexKey, const IndexHeaderColumnValues& values)
{
    return Update(IndexHeaderAssignments(IndexHeaderColumnTexts(Variant(), values), {L"ih_obj_key", L"ih_index_key"}),
                  L"WHERE ih_index_key = " + std::to_wstring(indexKey));
}

// Of the 39 columns, the 11 in NotInDefinition are dropped, which leaves the same 28 that
// DefinitionOrder lists. The keys, table name, timestamps, status, documentation and attributes
// keep their stored values, even if the struct holds others.
bool IndexHeaderTable::UpdateDefinitionByIndexKey(std::int32_t indexKey, const IndexHeaderColumnValues& values)
{
    return Update(IndexHeaderAssignments(IndexHeaderColumnTexts(Variant(), values), NotInDefinition),
                  L"WHERE ih_index_key = " + std::to_wstring(indexKey));
}

// The name is left out because it selects the rows. The index key is not, so every header with
// this name receives the key in the values.
bool IndexHeaderTable::UpdateByIndexName(const std::wstring& indexName, const IndexHeaderColumnValues& values)
{
    return Update(IndexHeaderAssignments(IndexHeaderColumnTexts(Variant(), values), {L"ih_obj_key", L"ih_index_name"}),
                  WhereUpperEquals(L"ih_index_name", indexName));
}

// Can reach headers of many objects at once. All of them get the same index key, name and table
// from the values; only ih_obj_key and the key type stay as stored.
bool IndexHeaderTable::UpdateByKeyType(const std::wstring& keyType, const IndexHeaderColumnValues& values)
{
    return Update(IndexHeaderAssignments(IndexHeaderColumnTexts(Variant(), values), {L"ih_obj_key", L"ih_key_type"}),
                  WhereUpperEquals(L"ih_key_type", keyType));
}

// Both keys must match, so an index key that belongs to another object changes nothing. Only the
// six columns named in the statement are written; ih_updated is not among them.
bool IndexHeaderTable::UpdateNameFlagsAndOptions(std::int32_t objectKey, std::int32_t indexKey,
                                                 const std::wstring& indexName, const std::wstring& uniqueFlag,
                                                 const std::wstring& activeFlag, const std::wstring& clusteredIndicator,
                                                 const std::wstring& indexOptions, std::int32_t columnCount)
{
    return ExecChanging(
        *m_statement,
        L"UPDATE " + m_settings.TablePrefix() + L"vq_index_header SET ih_index_name = " +
            QuotedColumnText(L"vq_index_header", L"ih_index_name", indexName) + L", ih_unique = " +
            QuotedColumnText(L"vq_index_header", L"ih_unique", uniqueFlag) + L", ih_active = " +
            QuotedColumnText(L"vq_index_header", L"ih_active", activeFlag) + L", ih_clustered_ind = " +
            QuotedColumnText(L"vq_index_header", L"ih_clustered_ind", clusteredIndicator) + L", ih_index_options = " +
            QuotedColumnText(L"vq_index_header", L"ih_index_options", indexOptions) + L", ih_column_count = " +
            std::to_wstring(columnCount) + L" WHERE ih_obj_key = " + std::to_wstring(objectKey) +
            L" AND ih_index_key = " + std::to_wstring(indexKey) + m_settings.StatementTerminator());
}

// The same update without the clustered indicator and the index options. Use it when those two are
// not known, since they keep their stored values.
bool IndexHeaderTable::UpdateNameAndFlags(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                          const std::wstring& uniqueFlag, const std::wstring& activeFlag,
                                          std::int32_t columnCount)
{
    return ExecChanging(*m_statement,
                        L"UPDATE " + m_settings.TablePrefix() + L"vq_index_header SET ih_index_name = " +
                            QuotedColumnText(L"vq_index_header", L"ih_index_name", indexName) + L", ih_unique = " +
                            QuotedColumnText(L"vq_index_header", L"ih_unique", uniqueFlag) + L", ih_active = " +
                            QuotedColumnText(L"vq_index_header", L"ih_active", activeFlag) + L", ih_column_count = " +
                            std::to_wstring(columnCount) + L" WHERE ih_obj_key = " + std::to_wstring(objectKey) +
                            L" AND ih_index_key = " + std::to_wstring(indexKey) + m_settings.StatementTerminator());
}

// Sets the same columns as UpdateDefinitionByIndexKey, but in the order of DefinitionOrder and
// with the numbers quoted. Note that here the values come first and the key second.
bool IndexHeaderTable::UpdateDefinition(const IndexHeaderColumnValues& values, std::int32_t indexKey)
{
    const auto columns = IndexHeaderColumnTexts(Variant(), values);
    std::vector<std::wstring> assignments;
    // Every name is looked up before any SQL is sent, so a name that Find does not know throws and
    // leaves the table untouched.
    for (std::wstring_view name : DefinitionOrder) {
        // An ih_pct_free of 10 becomes ih_pct_free = '10'. Texts already carry their quotes, so
        // only entries marked as numbers get them here; quoting a text again would break its
        // literal.
        const auto& c = Find(columns, name);
        // Numbers are quoted here too.
        assignments.push_back(std::wstring(name) + L" = " + (c.number ? L"'" + c.value + L"'" : c.value));
    }
    return ExecChanging(*m_statement, L"UPDATE " + m_settings.TablePrefix() + L"vq_index_header SET " +
                                          JoinWithCommaSpace(assignments) + L" WHERE ih_index_key = " +
                                          std::to_wstring(indexKey) + m_settings.StatementTerminator());
}

// The condition must include its WHERE, since without one the statement would empty the table.
bool IndexHeaderTable::Delete(const std::wstring& condition)
{
    return ExecChanging(*m_statement, L"DELETE FROM " + m_settings.TablePrefix() + L"vq_index_header " + condition +
                                          m_settings.StatementTerminator());
}

// Removes all headers of the object. The statement names only vq_index_header; the column rows of
// the same indexes are deleted through their own classes.
bool IndexHeaderTable::DeleteByObjKey(std::int32_t objectKey)
{
    return Delete(L"WHERE ih_obj_key = " + std::to_wstring(objectKey));
}

bool IndexHeaderTable::DeleteByIndexKey(std::int32_t indexKey)
{
    return Delete(L"WHERE ih_index_key = " + std::to_wstring(indexKey));
}

// Removes every header with this name, whichever object it belongs to. To remove one index of one
// object, use DeleteByObjKeyAndIndexKey.
bool IndexHeaderTable::DeleteByIndexName(const std::wstring& indexName)
{
    return Delete(WhereUpperEquals(L"ih_index_name", indexName));
}

bool IndexHeaderTable::DeleteByKeyType(const std::wstring& keyType)
{
    return Delete(WhereUpperEquals(L"ih_key_type", keyType));
}

// Both keys must fit the same row. With a header stored as object 12, index 4, a call with 12 and
// 5 deletes nothing and returns false.
bool IndexHeaderTable::DeleteByObjKeyAndIndexKey(std::int32_t objectKey, std::int32_t indexKey)
{
    return Delete(L"WHERE ih_obj_key = " + std::to_wstring(objectKey) + L" AND ih_index_key = " +
                  std::to_wstring(indexKey));
}

// Callers receive only the interface. The class behind it has to supply Variant(), which the
// inserts and the updates that take a value struct need for their timestamp texts.
std::shared_ptr<IIndexHeaderTable> MakeIndexHeaderTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::IndexHeaderTable, IndexHeaderTable>(args);
}

}  // namespace Orvalin::Dao
