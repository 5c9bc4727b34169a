// Indexes on target databases: the index as the repository defines it
// (vq_index_header, vq_index_col), its create and drop statements in the
// dialect of each target database type, the adapter's DDL and jobs on Hive
// targets and linked templates on Custom ones; and the partition look-ups on
// Oracle and SQL Server targets.
#include <sqlext.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TargetFields.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/TargetObjectReads.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"
#include "TemplateTypes/TemplateTypes.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

// The target database types that index statements tell apart.
namespace indexdb {
constexpr int SqlServer = 2;
constexpr int Db2 = 3;
constexpr int Teradata = 4;
constexpr int Oracle = 5;
constexpr int Netezza = 6;
constexpr int Greenplum = 7;
constexpr int Hive = 8;
constexpr int ParAccel = 10;
constexpr int Pdw = 11;
constexpr int Custom = 13;
}  // namespace indexdb

constexpr int AdapterCreateAction = 2;
constexpr int AdapterDropAction = 1;
constexpr std::size_t PartitionNameWidth = 127;

// One index of the repository, as both operations read it.
struct IndexDefinition {
    CString name;
    std::int32_t tableKey = 0;
    CString type;
    CString keyType;
    CString unique;
    CString tablespace;
    std::int32_t initialKb = 0;
    std::int32_t nextKb = 0;
    std::int32_t minExtents = 0;
    std::int32_t maxExtents = 0;
    std::int32_t pctIncrease = 0;
    CString partitionType;
    std::int32_t parallel = 0;
    CString clustered;
    CString options;
    CString bufferPool;
    std::int32_t pctFree = 0;
    CString hashBy;
    CString hashOrderBy;
    std::int32_t pctFree2 = 0;
    std::int32_t minPctUsed = 0;
    CString where;

    bool artificialKey = false;
    bool isUnique = false;
    bool isClustered = false;
    std::vector<CString> partitions;

    wchar_t TypeLetter() const { return type.empty() ? L'\0' : type.front(); }
    bool Partitioned() const { return !partitions.empty(); }
};

// How a refusal names the index: by its key and its table.
CString IndexSubject(std::int32_t indexKey, const structVqlObject& table)
{
    return L"The index (key " + std::to_wstring(indexKey) + L") of the table " + table.name;
}

bool IsYes(const CString& flag)
{
    return !flag.empty() && std::towupper(flag.front()) == L'Y';
}

bool BeginsWithWhere(const CString& text)
{
    return text.size() >= 5 && EqualsIgnoreAsciiCase(std::wstring_view(text).substr(0, 5), L"where");
}

// An option item of a four-digit length, one separator character and that
// many characters; empty when absent or of no length.
CString CountedOption(const CString& options, const CString& item)
{
    const std::size_t at = options.find(item);
    if (at == CString::npos)
        return {};
    const std::size_t digits = at + item.size();
    const std::int32_t length = LeadingDecimal(std::wstring_view(options).substr(std::min(digits, options.size()), 4));
    const std::size_t start = digits + 5;
    if (length <= 0 || start > options.size())
        return {};
    return options.substr(start, static_cast<std::size_t>(length));
}

// An option item's value up to the next ";"; nothing when no ";" follows.
std::optional<CString> DelimitedOption(const CString& options, const CString& item)
{
    const std::size_t at = options.find(item);
    if (at == CString::npos)
        return std::nullopt;
    const std::size_t start = at + item.size();
    const std::size_t end = options.find(L';', start);
    if (end == CString::npos)
        return std::nullopt;
    return options.substr(start, end - start);
}

bool HasOption(const CString& options, const CString& item)
{
    return options.find(item) != CString::npos;
}

// The build options of a SQL Server index, with its data compression.
CString SqlServerBuildOptions(const CString& options)
{
    CString build = CountedOption(options, L"buildopts=");
    const std::optional<CString> compression = DelimitedOption(options, L"datacompression=");
    if (compression && !compression->empty() && !ContainsIgnoreAsciiCase(build, L"data_compression"))
        build += (build.empty() ? L"" : L", ") + (L"DATA_COMPRESSION=" + *compression + L" ");
    return build;
}

// Whether the index is made as the table's primary-key constraint.
bool IsPrimaryKeyConstraint(const IndexDefinition& index, int databaseType)
{
    const bool constraintTarget =
        databaseType == indexdb::SqlServer || databaseType == indexdb::Db2 || databaseType == indexdb::Oracle;
    return index.isUnique && index.artificialKey && constraintTarget &&
           !(databaseType == indexdb::Oracle && index.Partitioned());
}

// The index named like its table: the table's DDL name with the table name
// in its last part replaced by the index name. Only the last part: a schema
// named like its table keeps its name.
CString QualifiedIndexName(const structVqlObject& table, const CString& indexName)
{
    const CString& ddlName = table.secondQualifiedName;
    const std::size_t dot = ddlName.rfind(L'.');
    const std::size_t lastPart = dot == CString::npos ? 0 : dot + 1;
    CString tail = ddlName.substr(lastPart);
    if (!table.name.empty()) {
        for (std::size_t at = tail.find(table.name); at != CString::npos;
             at = tail.find(table.name, at + indexName.size()))
            tail.replace(at, table.name.size(), indexName);
    }
    return ddlName.substr(0, lastPart) + tail;
}

// The name a create statement gives the index.
CString StatementIndexName(const structVqlObject& table, const IndexDefinition& index, bool primaryKey)
{
    const int type = table.dbType;
    if (primaryKey || type == indexdb::SqlServer || type == indexdb::Greenplum || type == indexdb::ParAccel ||
        type == indexdb::Pdw || type == indexdb::Custom || (type == indexdb::Teradata && index.TypeLetter() != L'H'))
        return index.name;
    return QualifiedIndexName(table, index.name);
}

CString IndexMessage(const wchar_t* format, const CString& indexName, const structVqlObject& table)
{
    CString text = format;
    for (const CString* value : {&indexName, &table.typeName, &table.qualifiedName}) {
        const std::size_t at = text.find(L"%s");
        if (at != CString::npos)
            text.replace(at, 2, *value);
    }
    return text;
}

// The Oracle clauses after the column list: options, PCTFREE, storage,
// buffer pool and the partitions of a partitioned table.
CString OracleStorageClauses(const IndexDefinition& index)
{
    CString text;
    if (!index.options.empty()) {
        if (HasOption(index.options, L"invisible=TRUE;"))
            text += L"INVISIBLE ";
        if (HasOption(index.options, L"compute_stats;"))
            text += L"COMPUTE STATISTICS ";
        if (const std::optional<CString> compressed = DelimitedOption(index.options, L"compressed=")) {
            const std::int32_t level = LeadingDecimal(*compressed);
            if (level > 0)
                text += L"COMPRESS " + std::to_wstring(level) + L" ";
            else if (level == 0)
                text += L"COMPRESS ";
        }
    }
    // An increase above 1000 carries the percent free in its thousands.
    const bool combined = index.pctIncrease > 1000;
    text += L"PCTFREE " + std::to_wstring(combined ? index.pctIncrease / 1000 : index.pctFree) + L" ";
    text += L" STORAGE (";
    if (index.initialKb + index.nextKb != 0)
        text +=
            L"INITIAL " + std::to_wstring(index.initialKb) + L"K " + L"NEXT " + std::to_wstring(index.nextKb) + L"K ";
    if (index.minExtents + index.maxExtents != 0)
        text += L"MINEXTENTS " + std::to_wstring(index.minExtents) + L" " + L"MAXEXTENTS " +
                std::to_wstring(index.maxExtents) + L" ";
    text += L"PCTINCREASE " + std::to_wstring(combined ? index.pctIncrease % 1000 : index.pctIncrease) + L" ";
    switch (index.bufferPool.empty() ? L'\0' : std::towupper(index.bufferPool.front())) {
        case L'K':
            text += L"BUFFER_POOL KEEP ";
            break;
        case L'R':
            text += L"BUFFER_POOL RECYCLE ";
            break;
        case L'D':
            text += L"BUFFER_POOL DEFAULT ";
            break;
        default:
            break;
    }
    text += L")";
    if (index.Partitioned()) {
        if (!index.partitionType.empty() && index.partitionType.front() == L'L')
            text += L"LOCAL ";
        text += L"( ";
        for (std::size_t i = 0; i < index.partitions.size(); ++i)
            text += (i == 0 ? L"" : L", ") + (L"PARTITION " + index.partitions[i] + L" ");
        text += L" ) ";
    }
    return text;
}

// The SQL Server WITH clause.
CString SqlServerWithClause(const IndexDefinition& index, bool columnstore)
{
    const CString build = TrimText(SqlServerBuildOptions(index.options));
    if (columnstore) {
        CString text;
        if (index.parallel >= 1)
            text += L"WITH ( MAXDOP = " + std::to_wstring(index.parallel) + L" ";
        if (!build.empty())
            text += (text.empty() ? L"WITH ( " : L", ") + build + L" ";
        if (!text.empty())
            text += L") ";
        return text;
    }
    CString text = L"WITH (";
    text += HasOption(index.options, L"sortintemp=TR") ? L"SORT_IN_TEMPDB = ON" : L"SORT_IN_TEMPDB = OFF";
    if (!build.empty())
        text += L", " + build;
    if (index.parallel > 0)
        text += L", MAXDOP = " + std::to_wstring(index.parallel);
    if (index.pctFree > 0)
        text += L", FILLFACTOR = " + std::to_wstring(index.pctFree);
    return text + L") ";
}

// The reading of one index's header for CreateIndex (full) or DropIndex.
class IndexHeaderReader {
public:
    // `tableRead`: the record already holds the index's table as read here.
    IndexHeaderReader(TargetOperations& operations, structVqlObject& table, std::int32_t indexKey, bool full,
                      bool tableRead = false)
        : m_operations(operations),
          m_meta(*operations.metaCom),
          m_table(table),
          m_indexKey(indexKey),
          m_full(full),
          m_tableRead(tableRead),
          m_at(m_layout, full)
    {}

    // The index from its header rows: read here, or the rows read ahead.
    bool Read(IndexDefinition& index, const std::vector<MetaBoundColumns>* held = nullptr)
    {
        bool found = false;
        if (held != nullptr) {
            for (const MetaBoundColumns& columns : *held) {
                found = true;
                if (!TakeRow(columns, index))
                    return false;
            }
        } else if (!Fetch([&](const MetaBoundColumns& columns) { return TakeRow(columns, index); }, found)) {
            return false;
        }
        if (!found) {
            m_operations.lastError = L"Index " + std::to_wstring(m_indexKey) + L" was not found in the repository.\n";
            m_operations.view->ShowError(m_operations.lastError);
            return false;
        }
        return true;
    }

    // Runs the header read, handing each row to `take`; false when the read
    // fails or `take` refuses a row.
    template <typename Take>
    bool Fetch(const Take& take, bool& found)
    {
        const CString sql = IndexHeaderSql(m_full, L"= " + std::to_wstring(m_indexKey), false);
        MetaBoundColumns columns;
        const IndexHeaderColumns declared(columns, m_full);
        if (const auto held = m_meta.HeldReadRows(sql, declared.count)) {
            for (const MetaBoundColumns::HeldRow& row : *held) {
                columns.Load(row);
                found = true;
                if (!take(columns))
                    return false;
            }
            return true;
        }
        int slot = 0;
        SQLHSTMT statement = nullptr;
        if (!m_operations.OpenMetaSelect(sql, L"Attempt to find index header has failed!\n", slot, statement))
            return false;
        columns.Bind(statement);
        for (;;) {
            const SQLRETURN fetched = SQLFetch(statement);
            if (fetched == SQL_NO_DATA)
                break;
            if (m_operations.MetaFetchFailed(slot, fetched, sql, L"Attempt to read index header has failed!\n")) {
                return false;
            }
            if (!OdbcSucceeded(fetched))
                break;
            found = true;
            if (!take(columns)) {
                m_meta.CloseMetaStatement(slot);
                return false;
            }
        }
        m_meta.CloseMetaStatement(slot);
        return true;
    }

    std::size_t TableKeyColumn() const { return m_at.tableKey; }

private:
    // One header row; false when the index is refused or its table cannot
    // be read.
    bool TakeRow(const MetaBoundColumns& columns, IndexDefinition& index)
    {
        index.name = TrimRightText(columns.Text(m_at.name));
        index.tableKey = columns.Integer(m_at.tableKey);
        const bool creating = m_full;
        const bool read = m_tableRead && index.tableKey == m_table.objKey;
        if (read || index.tableKey != m_table.objKey) {
            if (!read) {
                m_table.objKey = index.tableKey;
                int result = CVqlMetaCom::ObjectReadFailed;
                m_meta.GetObject(result, m_table, structVqlObjectLookup{});
                if (result != CVqlMetaCom::ObjectRead) {
                    m_operations.lastError = m_meta.lastError;
                    return false;
                }
            }
            if (m_table.dbType == indexdb::Netezza)
                return Refuse(creating ? L"Indexes are not supported on the target database!\n"
                                       : L"Indexes are not supported on the index target database!\n");
        }
        // The index's table refused for a name or type: nothing on it is
        // sent. The index's own name goes into its statements as it stands.
        if (m_meta.IsRefusedForTargetName(m_table.objKey)) {
            m_operations.lastError = IndexSubject(m_indexKey, m_table) +
                                     L" is not sent to its target: its table was refused for a name or data type.";
            return false;
        }
        if (!Take(TargetField::IndexName, L"its name (ih_index_name)", index.name))
            return false;
        if (columns.Text(m_at.active) == L"N")
            return Refuse(creating ? L"Index is flagged as Inactive so will not be created!\n"
                                   : L"Index is flagged as Inactive so will not be dropped!\n");
        index.type = columns.Text(m_at.type);
        if (index.TypeLetter() == L'P' && m_table.dbType == indexdb::Teradata)
            return Refuse(creating ? L"Index is flagged as a Primary Index so will not be created!\n"
                                   : L"Index is flagged as a Primary Index so will not be dropped!\n");

        index.keyType = columns.Text(m_at.keyType);
        index.unique = columns.Text(m_at.unique);
        index.partitionType = columns.Text(m_at.partitionType);
        if (m_full) {
            // A NULL percentage means "not given" on DB2, where 0 is a value.
            const auto percentage = [&](std::size_t column) {
                return columns.IsNull(column) && m_table.dbType == indexdb::Db2 ? -1 : columns.Integer(column);
            };
            index.tablespace = TrimRightText(columns.Text(m_at.tablespace));
            index.initialKb = columns.Integer(m_at.initial);
            index.nextKb = columns.Integer(m_at.next);
            index.minExtents = columns.Integer(m_at.minExtents);
            index.maxExtents = columns.Integer(m_at.maxExtents);
            index.pctIncrease = columns.Integer(m_at.pctIncrease);
            index.parallel = columns.Integer(m_at.parallel);
            index.clustered = columns.Text(m_at.clustered);
            index.options = columns.Text(m_at.options);
            index.bufferPool = columns.Text(m_at.bufferPool);
            index.pctFree = percentage(m_at.pctFree);
            index.hashBy = columns.Text(m_at.hashBy);
            index.hashOrderBy = columns.Text(m_at.hashOrderBy);
            index.pctFree2 = percentage(m_at.pctFree2);
            index.minPctUsed = percentage(m_at.minPctUsed);
            index.where = columns.Text(m_at.where);
            if (!Take(TargetField::IndexTablespace, L"its tablespace (ih_tablespace)", index.tablespace) ||
                !Take(TargetField::IndexHashColumns, L"its hash columns (ih_index_partition)", index.hashBy) ||
                !Take(TargetField::IndexHashOrder, L"its hash order (ih_index_order_by)", index.hashOrderBy) ||
                !Take(TargetField::IndexWhere, L"its condition (ih_where)", index.where) ||
                !Take(TargetField::IndexOptions, L"its options (ih_index_options)", index.options))
                return false;
        }
        index.artificialKey = !index.keyType.empty() && std::towupper(index.keyType.front()) == L'A';
        index.isUnique = IsYes(index.unique);
        index.isClustered = IsYes(index.clustered);
        index.partitions.clear();
        if (!index.partitionType.empty() && m_table.dbType == indexdb::Oracle) {
            std::int32_t count = 0;
            m_operations.ListOraclePartitions(m_table, count, index.partitions);
        }
        return true;
    }

    // The header's value as its target will receive it (TakeTargetField);
    // false, with the refusal, when refused.
    bool Take(TargetField field, const CString& label, CString& value)
    {
        const std::optional<CString> refusal = m_meta.TakeTargetField(
            field, static_cast<RdbmsType>(m_table.dbType), m_table.name, IndexSubject(m_indexKey, m_table),
            label + L", on the target of the table " + m_table.qualifiedName, value);
        if (!refusal)
            return true;
        m_operations.lastError = *refusal;
        return false;
    }

    bool Refuse(const CString& text)
    {
        m_operations.lastError = text;
        m_operations.view->ShowInformation(text);
        return false;
    }

    TargetOperations& m_operations;
    CVqlMetaCom& m_meta;
    structVqlObject& m_table;
    std::int32_t m_indexKey;
    bool m_full;
    bool m_tableRead;
    MetaBoundColumns m_layout;  // the column positions of the rows
    IndexHeaderColumns m_at;
};

// The names of the index's column rows (included ones or the key ones on
// SQL Server), trimmed and joined with ","; false when the read fails, with
// the repository's error state taken over.
bool ReadIndexColumns(TargetOperations& operations, const structVqlObject& table, std::int32_t indexKey, bool included,
                      CString& list)
{
    CVqlMetaCom& meta = *operations.metaCom;
    const CString sql = IndexColumnSql(indexKey, table.dbType != indexdb::SqlServer ? IndexColumnRows::All
                                                 : included                         ? IndexColumnRows::Included
                                                                                    : IndexColumnRows::Key);
    const CString findFailure = included ? L"Attempt to find index include columns has failed!\n"
                                         : L"Attempt to find index columns has failed!\n";
    const CString readFailure = included ? L"Attempt to read index include columns has failed!\n"
                                         : L"Attempt to read index columns has failed!\n";
    MetaBoundColumns columns;
    const std::size_t name = columns.AddText(IndexColumnWidth);
    columns.AddText(IndexColumnWidth);
    columns.AddText(IndexColumnWidth);
    list.clear();
    int number = 0;
    // Each column's name as the target will receive it.
    const auto take = [&](CString column) {
        ++number;
        if (const std::optional<CString> refusal =
                meta.TakeTargetField(TargetField::IndexColumn, static_cast<RdbmsType>(table.dbType), table.name,
                                     IndexSubject(indexKey, table),
                                     L"its column " + std::to_wstring(number) +
                                         L" (ic_column), on the target of the table " + table.qualifiedName,
                                     column)) {
            operations.lastError = *refusal;
            return false;
        }
        AppendListName(list, column);
        return true;
    };
    if (const auto held = meta.HeldReadRows(sql, columns.Count())) {
        for (const MetaBoundColumns::HeldRow& row : *held) {
            columns.Load(row);
            if (!take(TrimText(columns.Text(name))))
                return false;
        }
        return true;
    }
    int slot = 0;
    SQLHSTMT statement = nullptr;
    if (!operations.OpenMetaSelect(sql, findFailure, slot, statement))
        return false;
    columns.Bind(statement);
    for (;;) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched == SQL_NO_DATA)
            break;
        if (operations.MetaFetchFailed(slot, fetched, sql, readFailure)) {
            return false;
        }
        if (!OdbcSucceeded(fetched))
            break;
        if (!take(TrimText(columns.Text(name)))) {
            meta.CloseMetaStatement(slot);
            return false;
        }
    }
    meta.CloseMetaStatement(slot);
    return true;
}

// The status report of an index created or dropped.
void ReportIndexDone(TargetOperations& operations, const CString& message)
{
    const TaskRunContext context = RepositoryTaskRunContext(operations.metaCom);
    operations.view->ReportStatusWithType(L"I", context.jobName, context.taskName, context.sequence, message, L"", L"",
                                          context.taskKey, context.jobKey, L"");
}

// Runs one index statement on a pooled connection of the table's
// connection; the long-task text, when given, frames the execution.
bool RunIndexStatement(TargetOperations& operations, const structVqlObject& table, const CString& sql,
                       const CString& failure, const CString& longTask)
{
    TargetOperations::PooledConnection taken;
    if (!operations.Acquire(table.connectionKey, taken))
        return false;
    SQLRETURN code = SQL_ERROR;
    if (longTask.empty()) {
        code = ExecuteText(taken.statement, sql);
    } else {
        LongTaskScope task(*operations.view, longTask, false);
        code = ExecuteText(taken.statement, sql);
    }
    if (operations.CheckOdbcResult(taken.slot, code, sql, failure, true, true, true, true, true))
        return false;
    operations.ReleaseConnection(taken.slot);
    return true;
}

// The CREATE (or ALTER TABLE ... PRIMARY KEY) statement composed from the
// definition; empty with false when the index has no columns to be made
// of, or with the repository's failure taken over.
bool ComposeCreateIndex(TargetOperations& operations, const structVqlObject& table, std::int32_t indexKey,
                        const IndexDefinition& index, bool primaryKey, CString& sql)
{
    const int type = table.dbType;
    const CString name = StatementIndexName(table, index, primaryKey);
    const bool columnstore =
        (type == indexdb::SqlServer || type == indexdb::Pdw) && HasOption(index.options, L"columnstore=TR");
    const wchar_t letter = index.TypeLetter();
    bool columnList = true;

    sql.clear();
    if (primaryKey) {
        sql += L"ALTER TABLE " + table.secondQualifiedName + L" ";
        sql += L"ADD CONSTRAINT " + name + L" PRIMARY KEY ";
        if (type == indexdb::SqlServer)
            sql += index.isClustered ? L"CLUSTERED " : L"NONCLUSTERED ";
    } else {
        sql += L"CREATE ";
        if (index.isUnique)
            sql += L"UNIQUE ";
        if (type == indexdb::Oracle && letter == L'B') {
            sql += L"BITMAP ";
        } else if (type == indexdb::Teradata && letter == L'H') {
            sql += L"HASH ";
        } else if (columnstore) {
            if (index.isClustered)
                sql += L"CLUSTERED ";
            sql += L"COLUMNSTORE ";
            columnList = !(type == indexdb::Pdw && index.isClustered);
        } else if (type == indexdb::SqlServer || type == indexdb::Pdw) {
            sql += index.isClustered ? L"CLUSTERED " : L"NONCLUSTERED ";
        }
        sql += L"INDEX " + name + L" ";
        if (type != indexdb::Teradata)
            sql += L"ON " + table.secondQualifiedName + L" ";
    }
    if (type == indexdb::Greenplum)
        sql += letter == L'B' ? L"USING BITMAP " : L"USING BTREE ";

    if (columnList) {
        CString list;
        if (!ReadIndexColumns(operations, table, indexKey, false, list))
            return false;
        if (list.empty())
            list = CountedOption(index.options, L"function_index=");
        if (!list.empty())
            sql += L"(" + list + L") ";
        else if (!index.isClustered)
            return false;
    }
    if (type == indexdb::SqlServer) {
        CString included;
        if (!ReadIndexColumns(operations, table, indexKey, true, included))
            return false;
        if (!included.empty())
            sql += L"INCLUDE (" + included + L") ";
        const CString where = index.isClustered ? CString() : TrimText(index.where);
        if (!where.empty())
            sql += BeginsWithWhere(where) ? L" " + where + L" " : L"WHERE (" + where + L") ";
    }
    if (type == indexdb::Oracle) {
        if (primaryKey) {
            sql += L"USING INDEX ";
        } else {
            sql += L"NOLOGGING ";
            if (index.parallel == 1)
                sql += L"PARALLEL ";
            else if (index.parallel > 1)
                sql += L"PARALLEL " + std::to_wstring(index.parallel) + L" ";
        }
    }
    if (type == indexdb::SqlServer)
        sql += SqlServerWithClause(index, columnstore);
    if (type == indexdb::Greenplum && index.pctFree > 0)
        sql += L"WITH ( FILLFACTOR = " + std::to_wstring(index.pctFree) + L" ) ";
    if (!index.tablespace.empty()) {
        if (type == indexdb::SqlServer)
            sql += L"ON " + index.tablespace + L" ";
        else if (type == indexdb::Oracle || type == indexdb::Greenplum || type == indexdb::ParAccel)
            sql += L"TABLESPACE " + index.tablespace + L" ";
    }
    if (type == indexdb::Greenplum) {
        const CString where = index.isClustered ? CString() : TrimText(index.where);
        if (!where.empty())
            sql += BeginsWithWhere(where) ? where + L" " : L"WHERE (" + where + L") ";
    }
    if (type == indexdb::Teradata) {
        sql += L"ON " + table.secondQualifiedName + L" ";
        if (letter == L'H') {
            if (!index.hashBy.empty())
                sql += L"BY " + index.hashBy + L" ";
            if (!index.hashOrderBy.empty())
                sql += L"ORDER BY " + index.hashOrderBy + L" ";
        }
    }
    if (type == indexdb::Db2 && !primaryKey) {
        if (index.isClustered)
            sql += L"CLUSTER ";
        if (index.pctFree >= 0)
            sql += L"PCTFREE " + std::to_wstring(index.pctFree) + L" ";
        if (index.pctFree2 >= 0)
            sql += L"LEVEL2 PCTFREE " + std::to_wstring(index.pctFree2) + L" ";
        if (index.minPctUsed >= 0)
            sql += L"MINPCTUSED " + std::to_wstring(index.minPctUsed) + L" ";
        const CString statistics = CountedOption(index.options, L"create_stats=");
        if (!statistics.empty())
            sql += statistics + L" ";
    }
    if (type == indexdb::Oracle)
        sql += OracleStorageClauses(index);
    sql = operations.metaCom->ReplaceParameterTokens(TrimText(sql) + table.terminator);
    return true;
}

// A custom target's index DDL from the template of the kind, evaluated for
// the table's record made the index's (its key and type, the table as its
// parent); false when the template failed with an error.
bool CustomIndexDdl(TargetOperations& operations, const structVqlObject& table, std::int32_t indexKey, int kind,
                    CString& sql)
{
    structVqlObject record = table;
    record.objKey = indexKey;
    record.objType = IndexObjectTypeKey;
    record.parentObjKey = table.objKey;
    record.parentObjType = table.objType;
    TemplateType templateType;
    return operations.EvaluateDdlTemplate(record, kind, sql, templateType) || operations.lastError.empty();
}

}  // namespace

struct TargetOperations::HeldIndexHeader {
    std::int32_t indexKey = 0;
    std::vector<MetaBoundColumns> rows;
};

bool TargetOperations::HoldIndexHeader(std::int32_t indexKey, std::int32_t& tableKey)
{
    m_heldIndexHeader.reset();
    if (metaCom == nullptr)
        return false;
    structVqlObject unused;
    IndexHeaderReader reader(*this, unused, indexKey, true);
    auto held = std::make_shared<HeldIndexHeader>();
    held->indexKey = indexKey;
    bool found = false;
    if (!reader.Fetch(
            [&](const MetaBoundColumns& columns) {
                held->rows.push_back(columns);
                return true;
            },
            found))
        return false;
    if (held->rows.empty()) {
        tableKey = -2;
        return true;
    }
    // More rows than one, or no table key, are the key look-up's to refuse.
    if (held->rows.size() > 1 || held->rows.front().IsNull(reader.TableKeyColumn()))
        return false;
    tableKey = held->rows.front().Integer(reader.TableKeyColumn());
    m_heldIndexHeader = std::move(held);
    return true;
}

bool TargetOperations::CreateIndex(structVqlObject& table, std::int32_t indexKey, bool execute, bool tableRead,
                                   bool headerHeld)
{
    if (metaCom == nullptr) {
        lastError = L"No repository access for the index.";
        return false;
    }
    std::shared_ptr<HeldIndexHeader> held;
    if (headerHeld && m_heldIndexHeader && m_heldIndexHeader->indexKey == indexKey)
        held = m_heldIndexHeader;
    m_heldIndexHeader.reset();
    IndexDefinition index;
    if (!IndexHeaderReader(*this, table, indexKey, true, tableRead).Read(index, held ? &held->rows : nullptr))
        return false;
    const int type = table.dbType;
    const bool primaryKey = IsPrimaryKeyConstraint(index, type);

    if (type == indexdb::Hive) {
        if (execute) {
            bool ran = false;
            {
                LongTaskScope task(*view, L"Creating Index " + index.name + L".", false);
                ran = RunAdapterJob(table.connectionKey, indexKey, AdapterCreateAction);
            }
            if (!ran) {
                view->ShowError(lastError);
                return false;
            }
        } else {
            std::vector<CString> lines;
            if (!CreateWithAdapter(table, indexKey, lines))
                return false;
            for (const CString& line : lines)
                messageBuffer += line + separator;
        }
    } else {
        CString sql;
        if (type == indexdb::Custom && !CustomIndexDdl(*this, table, indexKey, IndexCreateDdlTemplateKind, sql))
            return false;
        if (sql.empty() && !ComposeCreateIndex(*this, table, indexKey, index, primaryKey, sql))
            return false;
        messageBuffer += sql + separator;
        if (execute &&
            !RunIndexStatement(*this, table, sql,
                               IndexMessage(L"Attempt to create index %s on %s %s has failed.\n", index.name, table),
                               L"Creating Index  " + index.name + L"."))
            return false;

        CString followUp;
        if (type == indexdb::Oracle && primaryKey) {
            followUp = L"ALTER INDEX " + QualifiedIndexName(table, index.name) + L" NOLOGGING";
            if (index.parallel == 1)
                followUp += L" PARALLEL";
            else if (index.parallel > 1)
                followUp += L" PARALLEL " + std::to_wstring(index.parallel);
        } else if (type == indexdb::Greenplum && index.isClustered) {
            followUp = L"ALTER TABLE " + table.secondQualifiedName + L" CLUSTER ON " +
                       StatementIndexName(table, index, primaryKey);
        }
        if (!followUp.empty()) {
            messageBuffer += followUp + separator;
            if (execute &&
                !RunIndexStatement(*this, table, followUp,
                                   IndexMessage(L"Attempt to alter index %s on %s %s has failed.\n", index.name, table),
                                   L""))
                return false;
        }
    }

    if (execute) {
        structVqlObject stamped;
        stamped.objType = IndexObjectTypeKey;
        stamped.objKey = indexKey;
        metaCom->UpdateMetaTimestamps(stamped);
    }
    ReportIndexDone(*this, index.name + L" created.");
    return true;
}

bool TargetOperations::DropIndex(structVqlObject& table, std::int32_t indexKey, bool execute)
{
    if (metaCom == nullptr) {
        lastError = L"No repository access for the index.";
        return false;
    }
    IndexDefinition index;
    if (!IndexHeaderReader(*this, table, indexKey, false).Read(index))
        return false;
    const int type = table.dbType;

    if (type == indexdb::Hive) {
        if (execute) {
            if (!RunAdapterJob(table.connectionKey, indexKey, AdapterDropAction))
                return false;
        } else {
            std::vector<CString> lines;
            if (!DropWithAdapter(table, indexKey, lines))
                return false;
            for (const CString& line : lines)
                messageBuffer += line + separator;
        }
    } else {
        CString sql;
        if (type == indexdb::Custom && !CustomIndexDdl(*this, table, indexKey, IndexDropDdlTemplateKind, sql))
            return false;
        if (sql.empty()) {
            if (IsPrimaryKeyConstraint(index, type)) {
                sql = L"ALTER TABLE " + table.secondQualifiedName + L" " + L"DROP CONSTRAINT " + index.name + L" ";
            } else {
                sql = L"DROP ";
                if (type == indexdb::SqlServer)
                    sql += L"INDEX " + table.schemaQualifiedName + L"." + index.name + L" ";
                else if (type == indexdb::Teradata && index.TypeLetter() == L'H')
                    sql += L"HASH INDEX " + QualifiedIndexName(table, index.name) + L" ";
                else if (type == indexdb::Teradata || type == indexdb::Pdw)
                    sql += L"INDEX " + index.name + L" ON " + table.secondQualifiedName + L" ";
                else if (type == indexdb::Custom)
                    sql += L"INDEX " + table.schema + L"." + index.name + L" ";
                else
                    sql += L"INDEX " + QualifiedIndexName(table, index.name) + L" ";
            }
            sql = metaCom->ReplaceParameterTokens(sql + table.terminator);
        }
        messageBuffer += sql + separator;
        if (execute && !RunIndexStatement(
                           *this, table, sql,
                           IndexMessage(L"Attempt to drop index %s on %s %s has failed.\n", index.name, table), L""))
            return false;
    }
    ReportIndexDone(*this, index.name + L" dropped.");
    return true;
}

bool TargetOperations::ListOraclePartitions(structVqlObject table, std::int32_t& count, std::vector<CString>& names)
{
    count = 0;
    names.clear();
    PooledConnection taken;
    if (!Acquire(table.connectionKey, taken))
        return false;
    MetaBoundColumns columns;
    const std::size_t name = columns.AddText(PartitionNameWidth);
    columns.Bind(taken.statement);
    const CString sql = L"SELECT partition_name FROM   all_tab_partitions WHERE  UPPER(table_owner) =  UPPER('" +
                        EscapeSqlQuotes(table.schema) + L"') AND    UPPER(table_name) =  UPPER('" +
                        EscapeSqlQuotes(table.name) + L"') ORDER BY partition_position " + table.terminator;
    // A query that fails leaves nothing to fetch: no partitions are listed.
    lastReturnCode = ExecuteText(taken.statement, sql);
    while (OdbcSucceeded(lastReturnCode) && (lastReturnCode = SQLFetch(taken.statement)) == SQL_SUCCESS) {
        const CString partition = columns.Text(name);
        if (std::find(names.begin(), names.end(), partition) == names.end())
            names.push_back(partition);
    }
    count = static_cast<std::int32_t>(names.size());
    ReleaseConnection(taken.slot);
    return count > 0;
}

bool TargetOperations::ListSqlServerPartitionSchemes(structVqlObject table, std::vector<CString>& functions,
                                                     std::vector<CString>& schemes)
{
    functions.clear();
    schemes.clear();
    PooledConnection taken;
    if (!Acquire(table.connectionKey, taken))
        return false;
    MetaBoundColumns columns;
    const std::size_t function = columns.AddText(PartitionNameWidth);
    const std::size_t scheme = columns.AddText(PartitionNameWidth);
    columns.Bind(taken.statement);
    const CString sql =
        L"SELECT DISTINCT pf.name, ps.name FROM   sys.tables AS t INNER JOIN sys.indexes AS i ON    "
        L"(t.object_id = i.object_id) INNER JOIN sys.partition_schemes AS ps ON    (ps.data_space_id= "
        L"i.data_space_id ) INNER JOIN sys.partition_functions AS pf ON    (pf.function_id = "
        L"ps.function_id) WHERE  t.object_id = object_id(N'" +
        EscapeSqlQuotes(table.secondQualifiedName) + L"')" + table.terminator;
    lastReturnCode = ExecuteText(taken.statement, sql);
    while (OdbcSucceeded(lastReturnCode) && (lastReturnCode = SQLFetch(taken.statement)) == SQL_SUCCESS) {
        for (const auto& [column, list] : {std::pair{function, &functions}, std::pair{scheme, &schemes}}) {
            const CString value = columns.Text(column);
            if (std::find(list->begin(), list->end(), value) == list->end())
                list->push_back(value);
        }
    }
    ReleaseConnection(taken.slot);
    return !functions.empty() || !schemes.empty();
}

}  // namespace Orvalin::TargetAccess
