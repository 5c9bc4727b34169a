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
#include "CommonLib/TargetFields.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/TargetObjectReads.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/ObjectSql.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"
#include "TemplateTypes/TemplateTypes.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

// The target database types that index statements tell apart.
namespace indexdb {
// These values are compared with the dbType of the table's record and cast to RdbmsType, so they
// must stay equal to the codes used there; a changed number would send an index through another
// dialect's branch.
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

// The action numbers handed to RunAdapterJob, together with the index key, when a Hive index is
// really created or dropped.
constexpr int AdapterCreateAction = 2;
constexpr int AdapterDropAction = 1;
// The width of the bound text columns that receive partition, function and scheme names in the two
// partition look-ups.
constexpr std::size_t PartitionNameWidth = 127;

// One index of the repository, as both operations read it.
struct IndexDefinition {
    CString name;
    std::int32_t tableKey = 0;
    // Only the first letter is looked at: B makes a bitmap index on Oracle and Greenplum, H a hash
    // index on Teradata, and P marks Teradata's primary index, which is refused.
    CString type;
    CString keyType;
    CString unique;
    CString tablespace;
    // From here to the condition, the sizes, options and clauses are filled only by a full read; a
    // read for DropIndex fills just the key type, the unique flag and the partition type among the
    // descriptive columns and leaves the rest at their defaults.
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
    // On DB2 this, pctFree2 and minPctUsed are -1 when the repository holds NULL, so that a given
    // 0 can still be written into the statement.
    std::int32_t pctFree = 0;
    CString hashBy;
    CString hashOrderBy;
    std::int32_t pctFree2 = 0;
    std::int32_t minPctUsed = 0;
    // May or may not begin with the word WHERE; ComposeCreateIndex adds the keyword and
    // parentheses when it does not.
    CString where;

    // Derived from the texts above at the end of TakeRow; not columns of their own. Together with
    // isUnique it decides whether the index becomes a primary-key constraint.
    bool artificialKey = false;
    bool isUnique = false;
    bool isClustered = false;
    // The partitions of the table, not of the index, in their order on the target; filled only for
    // an Oracle table whose index has a partition type.
    std::vector<CString> partitions;

    // An empty type gives a zero character, which equals none of the letters tested, so callers
    // need no check of their own before comparing.
    wchar_t TypeLetter() const { return type.empty() ? L'\0' : type.front(); }
    bool Partitioned() const { return !partitions.empty(); }
};

// How a refusal names the index: by its key and its table.
CString IndexSubject(std::int32_t indexKey, const structVqlObject& table)
{
    return L"The index (key " + std::to_wstring(indexKey) + L") of the table " + table.name;
}

// Only the first character counts, in either case: "Y" and "yes" are both set, an empty flag is
// not.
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
    // For "buildopts=0012 PAD_INDEX=ON" the item ends at 10, the four digits give 12, and the
    // value starts at 15, behind the digits and one blank. The stated length lets a value contain
    // a ";" without ending there.
    const std::int32_t length = LeadingDecimal(std::wstring_view(options).substr(std::min(digits, options.size()), 4));
    const std::size_t start = digits + 5;
    if (length <= 0 || start > options.size())
        return {};
    // A length that reaches past the end of the text yields what is left of it.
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
    // "compressed=2;" gives "2" and "compressed=;" an empty text, which is still a value and
    // differs from the absent option; callers for which an empty value means nothing have to test
    // for it.
    if (end == CString::npos)
        return std::nullopt;
    return options.substr(start, end - start);
}

// A plain, case-sensitive search anywhere in the options. Callers therefore pass the name with its
// value, and a shortened one such as "columnstore=TR" also matches "columnstore=TRUE".
bool HasOption(const CString& options, const CString& item)
{
    return options.find(item) != CString::npos;
}

// The build options of a SQL Server index, with its data compression: the
// index's options are code (ih_index_options).
TargetSql SqlServerBuildOptions(const ObjectSql& take, const CString& options)
{
    const CString build = CountedOption(options, L"buildopts=");
    TargetSql clause = take(TargetField::IndexOptions, build);
    const std::optional<CString> compression = DelimitedOption(options, L"datacompression=");
    // The compression is added only when the free build options do not name it already, since the
    // option must not stand twice in one WITH clause. With build options PAD_INDEX=ON and
    // "datacompression=PAGE;" the clause is PAD_INDEX=ON, DATA_COMPRESSION=PAGE.
    if (compression && !compression->empty() && !ContainsIgnoreAsciiCase(build, L"data_compression"))
        clause += (build.empty() ? TargetSql() : TargetSql(L", ")) + L"DATA_COMPRESSION=" +
                  take(TargetField::IndexOptions, *compression) + L" ";
    return clause;
}

// Whether the index is made as the table's primary-key constraint.
bool IsPrimaryKeyConstraint(const IndexDefinition& index, int databaseType)
{
    const bool constraintTarget =
        databaseType == indexdb::SqlServer || databaseType == indexdb::Db2 || databaseType == indexdb::Oracle;
    // The key of a partitioned Oracle table is made as an ordinary unique index instead.
    // CreateIndex and DropIndex both ask this function, so an index made as a constraint is also
    // dropped as one; that needs the partitions to be read in both cases.
    return index.isUnique && index.artificialKey && constraintTarget &&
           !(databaseType == indexdb::Oracle && index.Partitioned());
}

// The index named like its table: the table's DDL name with the table name
// in its last part replaced by the index name. Only the last part: a schema
// named like its table keeps its name.
CString QualifiedIndexText(const structVqlObject& table, const CString& indexName)
{
    const CString& ddlName = table.secondQualifiedName;
    const std::size_t dot = ddlName.rfind(L'.');
    // With the DDL name sales.sales and the index sales_ix the last part starts at 6 and the
    // result is sales.sales_ix. A name without a dot is replaced from its start.
    const std::size_t lastPart = dot == CString::npos ? 0 : dot + 1;
    CString tail = ddlName.substr(lastPart);
    // An empty table name would be found at every position, and the loop below would keep
    // inserting the index name.
    if (!table.name.empty()) {
        // The search goes on behind the inserted name: sales_ix itself contains sales, and a
        // search from the same place would never end. Replacing inside the part, rather than the
        // whole part, keeps any quotes or brackets around the name.
        for (std::size_t at = tail.find(table.name); at != CString::npos;
             at = tail.find(table.name, at + indexName.size()))
            tail.replace(at, table.name.size(), indexName);
    }
    return ddlName.substr(0, lastPart) + tail;
}

TargetSql QualifiedIndexName(const ObjectSql& take, const structVqlObject& table, const CString& indexName)
{
    return take.Qualified(QualifiedIndexText(table, indexName));
}

// The name a create statement gives the index.
TargetSql StatementIndexName(const ObjectSql& take, const structVqlObject& table, const IndexDefinition& index,
                             bool primaryKey)
{
    // A constraint and the listed targets take the bare name; what remains, such as DB2, Oracle
    // and a Teradata hash index, gets the table's qualification. Netezza and Hive indexes do not
    // come this far, being refused by the header reader or handled by the adapter.
    const int type = table.dbType;
    if (primaryKey || type == indexdb::SqlServer || type == indexdb::Greenplum || type == indexdb::ParAccel ||
        type == indexdb::Pdw || type == indexdb::Custom || (type == indexdb::Teradata && index.TypeLetter() != L'H'))
        return take(TargetField::IndexName, index.name);
    return QualifiedIndexName(take, table, index.name);
}

CString IndexMessage(const wchar_t* format, const CString& indexName, const structVqlObject& table)
{
    CString text = format;
    // Each value fills the first "%s" still left, so a format must ask for the index name, the
    // table's type and its qualified name in this order. The text is not used as a printf format.
    for (const CString* value : {&indexName, &table.typeName, &table.qualifiedName}) {
        const std::size_t at = text.find(L"%s");
        if (at != CString::npos)
            text.replace(at, 2, *value);
    }
    return text;
}

// The Oracle clauses after the column list: options, PCTFREE, storage,
// buffer pool and the partitions of a partitioned table.
TargetSql OracleStorageClauses(const ObjectSql& take, const IndexDefinition& index)
{
    TargetSql text;
    if (!index.options.empty()) {
        if (HasOption(index.options, L"invisible=TRUE;"))
            text += L"INVISIBLE ";
        if (HasOption(index.options, L"compute_stats;"))
            text += L"COMPUTE STATISTICS ";
        // "compressed=2;" writes COMPRESS 2 and "compressed=0;" COMPRESS without a number; a
        // negative level writes nothing.
        if (const std::optional<CString> compressed = DelimitedOption(index.options, L"compressed=")) {
            const std::int32_t level = LeadingDecimal(*compressed);
            if (level > 0)
                text += L"COMPRESS " + TargetSql::Number(level) + L" ";
            else if (level == 0)
                text += L"COMPRESS ";
        }
    }
    // An increase above 1000 carries the percent free in its thousands.
    const bool combined = index.pctIncrease > 1000;
    // An increase of 10050 stands for PCTFREE 10 and, further down, PCTINCREASE 50. Exactly 1000
    // is not split, and the percent free then comes from its own column.
    text += L"PCTFREE " + TargetSql::Number(combined ? index.pctIncrease / 1000 : index.pctFree) + L" ";
    text += L" STORAGE (";
    // Both sizes are written as soon as one of them is given, and none when both are 0, which
    // leaves them to the database. The extents below follow the same rule.
    if (index.initialKb + index.nextKb != 0)
        text += L"INITIAL " + TargetSql::Number(index.initialKb) + L"K " + L"NEXT " + TargetSql::Number(index.nextKb) +
                L"K ";
    if (index.minExtents + index.maxExtents != 0)
        text += L"MINEXTENTS " + TargetSql::Number(index.minExtents) + L" " + L"MAXEXTENTS " +
                TargetSql::Number(index.maxExtents) + L" ";
    // Written without a condition, so the parentheses of STORAGE are never empty even when the
    // sizes, extents and buffer pool are all missing.
    text += L"PCTINCREASE " + TargetSql::Number(combined ? index.pctIncrease % 1000 : index.pctIncrease) + L" ";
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
        // Only an upper-case L makes the index LOCAL; the list of partitions that follows is
        // written either way, each by its name on the target.
        if (!index.partitionType.empty() && index.partitionType.front() == L'L')
            text += L"LOCAL ";
        text += L"( ";
        for (std::size_t i = 0; i < index.partitions.size(); ++i)
            text += (i == 0 ? TargetSql() : TargetSql(L", ")) + L"PARTITION " +
                    take(TargetField::CatalogName, index.partitions[i]) + L" ";
        text += L" ) ";
    }
    return text;
}

// The SQL Server WITH clause.
TargetSql SqlServerWithClause(const ObjectSql& take, const IndexDefinition& index, bool columnstore)
{
    const TargetSql build = SqlServerBuildOptions(take, index.options).Trimmed();
    // A columnstore index gets only the parallel degree and the build options, neither the sort
    // option nor the fill factor. Whichever part comes first opens the parenthesis, and with no
    // part at all there is no WITH clause.
    if (columnstore) {
        TargetSql text;
        if (index.parallel >= 1)
            text += L"WITH ( MAXDOP = " + TargetSql::Number(index.parallel) + L" ";
        if (!build.empty())
            text += (text.empty() ? TargetSql(L"WITH ( ") : TargetSql(L", ")) + build + L" ";
        if (!text.empty())
            text += L") ";
        return text;
    }
    // The sort option is always present for the other indexes, so every option after it can simply
    // begin with a comma and the clause is never empty.
    TargetSql text(L"WITH (");
    text += HasOption(index.options, L"sortintemp=TR") ? TargetSql(L"SORT_IN_TEMPDB = ON")
                                                       : TargetSql(L"SORT_IN_TEMPDB = OFF");
    if (!build.empty())
        text += L", " + build;
    if (index.parallel > 0)
        text += L", MAXDOP = " + TargetSql::Number(index.parallel);
    if (index.pctFree > 0)
        text += L", FILLFACTOR = " + TargetSql::Number(index.pctFree);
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
        // Rows read ahead go through the same TakeRow as rows fetched now, so both ways apply the
        // same refusals. TakeRow also fills the caller's table record, which is why the callers
        // look at its database type only after this method.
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
        // A header that does not exist is an error that is shown, unlike a refused row, for which
        // TakeRow has already set lastError.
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
        // Declares the same columns, for the same mode, as the constructor did for m_layout. That
        // is what makes the positions in m_at valid for the rows handed to `take`.
        const IndexHeaderColumns declared(columns, m_full);
        // Rows the repository access already holds for this exact statement are used instead of a
        // query; no statement is opened then, and so none has to be closed.
        if (const auto held = m_meta.HeldReadRows(sql, declared.count)) {
            for (std::size_t row = 0; row < held->size(); ++row) {
                columns.Load(held, row);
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
                // The statement is still open in the middle of its rows, so its slot has to be
                // closed before leaving on a refused row.
                m_meta.CloseMetaStatement(slot);
                return false;
            }
        }
        m_meta.CloseMetaStatement(slot);
        return true;
    }

    // Lets HoldIndexHeader find the table key in the raw rows it keeps, without knowing the column
    // layout.
    std::size_t TableKeyColumn() const { return m_at.tableKey; }

private:
    // One header row; false when the index is refused or its table cannot
    // be read.
    bool TakeRow(const MetaBoundColumns& columns, IndexDefinition& index)
    {
        // The order of the steps matters: the table is read first because the refusals, the
        // treatment of NULL and the partition look-up all depend on its database type.
        index.name = TrimRightText(columns.Text(m_at.name));
        index.tableKey = columns.Integer(m_at.tableKey);
        const bool creating = m_full;
        // A record read by the caller counts only when it belongs to this index's table; with
        // another key it is read here after all.
        const bool read = m_tableRead && index.tableKey == m_table.objKey;
        // Entered for a table still to be read and also for one read by the caller, which has yet
        // to pass the Netezza test. A record that has the key without the tableRead flag is used
        // as it stands.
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
        // The name is taken before the tests below because it may be changed for the target, and
        // the messages and statements of both callers use the changed form.
        if (!Take(TargetField::IndexName, L"its name (ih_index_name)", index.name))
            return false;
        // Only an exact "N" makes the index inactive; any other content lets it pass.
        if (columns.Text(m_at.active) == L"N")
            return Refuse(creating ? L"Index is flagged as Inactive so will not be created!\n"
                                   : L"Index is flagged as Inactive so will not be dropped!\n");
        index.type = columns.Text(m_at.type);
        // Teradata defines a table's primary index with the table itself, not through CREATE
        // INDEX, so it is neither created nor dropped here.
        if (index.TypeLetter() == L'P' && m_table.dbType == indexdb::Teradata)
            return Refuse(creating ? L"Index is flagged as a Primary Index so will not be created!\n"
                                   : L"Index is flagged as a Primary Index so will not be dropped!\n");

        // Read for a drop as well, since DropIndex needs these to tell a constraint from an index.
        index.keyType = columns.Text(m_at.keyType);
        index.unique = columns.Text(m_at.unique);
        index.partitionType = columns.Text(m_at.partitionType);
        if (m_full) {
            // A NULL percentage means "not given" on DB2, where 0 is a value.
            const auto percentage = [&](std::size_t column) {
                // ComposeCreateIndex writes the DB2 percentages from 0 up, so -1 drops the clause
                // while 0 yields PCTFREE 0. The other targets take the column's integer as it is.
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
            // The first refused value ends the chain with its reason in lastError. The values are
            // replaced by the form their target receives, so this has to come after they are
            // filled and before a statement is composed.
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
        // Emptied for each row, so that an unpartitioned index is not left with partitions from an
        // earlier one.
        index.partitions.clear();
        if (!index.partitionType.empty() && m_table.dbType == indexdb::Oracle) {
            std::int32_t count = 0;
            // An empty list makes Partitioned() false, and a unique artificial key on Oracle is
            // then treated as a primary-key constraint.
            m_operations.ListOraclePartitions(m_table, count, index.partitions);
        }
        return true;
    }

    // The header's value as its target will receive it (TakeTargetField);
    // false, with the refusal, when refused.
    bool Take(TargetField field, const CString& label, CString& value)
    {
        // Passes the value by reference, so an accepted one may come back changed. The label and
        // the table's name only serve to say in the refusal which value of which index was meant.
        const std::optional<CString> refusal = m_meta.TakeTargetField(
            field, static_cast<RdbmsType>(m_table.dbType), m_table.name, IndexSubject(m_indexKey, m_table),
            label + L", on the target of the table " + m_table.qualifiedName, value);
        if (!refusal)
            return true;
        m_operations.lastError = *refusal;
        return false;
    }

    // For refusals that follow from the index's own settings: shown as information rather than as
    // an error, while false still stops the caller. Returning the result lets TakeRow leave in one
    // statement.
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
    // Must stay declared after m_layout: members are initialised in the order of their
    // declaration, and this one registers its columns in m_layout.
    IndexHeaderColumns m_at;
};

// The names of the index's column rows (included ones or the key ones on
// SQL Server), trimmed and joined with ","; false when the read fails, with
// the repository's error state taken over.
bool ReadIndexColumns(TargetOperations& operations, const structVqlObject& table, std::int32_t indexKey, bool included,
                      TargetSql& list)
{
    const ObjectSql sqlOf(table);
    CVqlMetaCom& meta = *operations.metaCom;
    // Only SQL Server tells key columns from included ones. For another target all rows are read
    // whatever `included` says, so a caller should ask for included columns on SQL Server alone.
    const CString sql = IndexColumnSql(indexKey, table.dbType != indexdb::SqlServer ? IndexColumnRows::All
                                                 : included                         ? IndexColumnRows::Included
                                                                                    : IndexColumnRows::Key);
    const CString findFailure = included ? L"Attempt to find index include columns has failed!\n"
                                         : L"Attempt to find index columns has failed!\n";
    const CString readFailure = included ? L"Attempt to read index include columns has failed!\n"
                                         : L"Attempt to read index columns has failed!\n";
    MetaBoundColumns columns;
    // Only the first column is used, but the other two have to be declared so that the layout and
    // the column count fit the statement.
    const std::size_t name = columns.AddText(IndexColumnWidth);
    columns.AddText(IndexColumnWidth);
    columns.AddText(IndexColumnWidth);
    // Cleared before anything can fail. An index without column rows is no failure: the result is
    // true with an empty list, and the caller decides what that means.
    list = TargetSql();
    int number = 0;
    // Each column's name as the target will receive it.
    const auto take = [&](CString column) {
        // Counts from 1 and only serves the refusal, which names the column by its place in the
        // list.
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
        // The comma goes before every name but the first, so A, B and C become A,B,C with no
        // trailing separator.
        if (!list.empty())
            list += L",";
        list += sqlOf(TargetField::IndexColumn, column);
        return true;
    };
    if (const auto held = meta.HeldReadRows(sql, columns.Count())) {
        for (std::size_t row = 0; row < held->size(); ++row) {
            columns.Load(held, row);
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
            // As in the header read, a refused column leaves rows unread, and the slot has to be
            // closed on the way out.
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
    // The job, task and sequence come from the repository access, so the report is filed under the
    // task that is currently running.
    const TaskRunContext context = RepositoryTaskRunContext(operations.metaCom);
    operations.view->ReportStatusWithType(L"I", context.jobName, context.taskName, context.sequence, message, L"", L"",
                                          context.taskKey, context.jobKey, L"");
}

// Runs one index statement on a pooled connection of the table's
// connection; the long-task text, when given, frames the execution.
bool RunIndexStatement(TargetOperations& operations, const structVqlObject& table, const TargetSql& sql,
                       const CString& failure, const CString& longTask)
{
    TargetOperations::PooledConnection taken;
    if (!operations.Acquire(table.connectionKey, taken))
        return false;
    SQLRETURN code = SQL_ERROR;
    if (longTask.empty()) {
        code = ExecuteText(taken.statement, sql);
    } else {
        // The scope lives only for this block: the long task ends as soon as the statement
        // returns, before its result is checked and a failure is reported.
        LongTaskScope task(*operations.view, longTask, false);
        code = ExecuteText(taken.statement, sql);
    }
    // A true result means the statement failed. The statement's text is passed along with the
    // failure text for the report.
    if (operations.CheckOdbcResult(taken.slot, code, sql.Text(), failure, true, true, true, true, true))
        return false;
    operations.ReleaseConnection(taken.slot);
    return true;
}

// The CREATE (or ALTER TABLE ... PRIMARY KEY) statement composed from the
// definition; empty with false when the index has no columns to be made
// of, or with the repository's failure taken over.
bool ComposeCreateIndex(TargetOperations& operations, const structVqlObject& table, std::int32_t indexKey,
                        const IndexDefinition& index, bool primaryKey, TargetSql& sql)
{
    const ObjectSql take(table);
    const int type = table.dbType;
    const TargetSql name = StatementIndexName(take, table, index, primaryKey);
    const TargetSql tableName = take.Qualified(table.secondQualifiedName);
    // Other targets ignore the option, and an index that has it there is composed as an ordinary
    // one.
    const bool columnstore =
        (type == indexdb::SqlServer || type == indexdb::Pdw) && HasOption(index.options, L"columnstore=TR");
    const wchar_t letter = index.TypeLetter();
    bool columnList = true;

    sql = TargetSql();
    if (primaryKey) {
        sql += L"ALTER TABLE " + tableName + L" ";
        sql += L"ADD CONSTRAINT " + name + L" PRIMARY KEY ";
        if (type == indexdb::SqlServer)
            sql += index.isClustered ? TargetSql(L"CLUSTERED ") : TargetSql(L"NONCLUSTERED ");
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
            // A clustered columnstore index covers the whole table, so on PDW the column list is
            // left out and the columns are not even read.
            columnList = !(type == indexdb::Pdw && index.isClustered);
        } else if (type == indexdb::SqlServer || type == indexdb::Pdw) {
            sql += index.isClustered ? TargetSql(L"CLUSTERED ") : TargetSql(L"NONCLUSTERED ");
        }
        sql += L"INDEX " + name + L" ";
        // Teradata wants the column list before ON, so its table name is added further down, after
        // the list.
        if (type != indexdb::Teradata)
            sql += L"ON " + tableName + L" ";
    }
    // PostgreSQL syntax puts the access method between the table name and the column list, so this
    // cannot move below the list.
    if (type == indexdb::Greenplum)
        sql += letter == L'B' ? TargetSql(L"USING BITMAP ") : TargetSql(L"USING BTREE ");

    if (columnList) {
        TargetSql list;
        if (!ReadIndexColumns(operations, table, indexKey, false, list))
            return false;
        // Without column rows the index may be on an expression, kept in the options as a counted
        // value: "function_index=0011 UPPER(name)" gives (UPPER(name)).
        if (list.empty())
            list = take(TargetField::IndexOptions, CountedOption(index.options, L"function_index="));
        // With neither columns nor an expression only a clustered index goes on, without a list,
        // as a clustered columnstore index on SQL Server needs; any other has nothing to be built
        // on and is given up.
        if (!list.empty())
            sql += L"(" + list + L") ";
        else if (!index.isClustered)
            return false;
    }
    // INCLUDE, WHERE, WITH and ON must follow one another in this order on SQL Server, which is
    // why the WITH clause and the filegroup are added only after this block.
    if (type == indexdb::SqlServer) {
        TargetSql included;
        if (!ReadIndexColumns(operations, table, indexKey, true, included))
            return false;
        if (!included.empty())
            sql += L"INCLUDE (" + included + L") ";
        // SQL Server allows a filter only on a nonclustered index, so the condition of a clustered
        // one is left out.
        const CString where = index.isClustered ? CString() : TrimText(index.where);
        const TargetSql condition = take(TargetField::IndexWhere, where);
        // "status = 1" becomes WHERE (status = 1), while a text that already begins with WHERE, in
        // any case, is written unchanged.
        if (!where.empty())
            sql += BeginsWithWhere(where) ? L" " + condition + L" " : L"WHERE (" + condition + L") ";
    }
    if (type == indexdb::Oracle) {
        // USING INDEX introduces the storage clauses appended at the end for the constraint's
        // index. Its NOLOGGING and PARALLEL are not written here; CreateIndex sets them with a
        // second statement.
        if (primaryKey) {
            sql += L"USING INDEX ";
        } else {
            sql += L"NOLOGGING ";
            // A degree of 1 writes PARALLEL without a number and leaves the degree to Oracle, 4
            // writes PARALLEL 4, and 0 writes nothing.
            if (index.parallel == 1)
                sql += L"PARALLEL ";
            else if (index.parallel > 1)
                sql += L"PARALLEL " + TargetSql::Number(index.parallel) + L" ";
        }
    }
    if (type == indexdb::SqlServer)
        sql += SqlServerWithClause(take, index, columnstore);
    if (type == indexdb::Greenplum && index.pctFree > 0)
        sql += L"WITH ( FILLFACTOR = " + TargetSql::Number(index.pctFree) + L" ) ";
    // On SQL Server the tablespace is the filegroup behind ON. DB2, Teradata, PDW and Custom
    // targets get no clause even when the repository names one.
    if (!index.tablespace.empty()) {
        const TargetSql tablespace = take(TargetField::IndexTablespace, index.tablespace);
        if (type == indexdb::SqlServer)
            sql += L"ON " + tablespace + L" ";
        else if (type == indexdb::Oracle || type == indexdb::Greenplum || type == indexdb::ParAccel)
            sql += L"TABLESPACE " + tablespace + L" ";
    }
    // PostgreSQL syntax has WITH, TABLESPACE and WHERE in this order, so the condition stands here
    // and not beside SQL Server's.
    if (type == indexdb::Greenplum) {
        const CString where = index.isClustered ? CString() : TrimText(index.where);
        const TargetSql condition = take(TargetField::IndexWhere, where);
        if (!where.empty())
            sql += BeginsWithWhere(where) ? condition + L" " : L"WHERE (" + condition + L") ";
    }
    // Reached with the column list already written, this completes the name, list and ON order of
    // Teradata. BY and ORDER BY belong to hash indexes only.
    if (type == indexdb::Teradata) {
        sql += L"ON " + tableName + L" ";
        if (letter == L'H') {
            if (!index.hashBy.empty())
                sql += L"BY " + take(TargetField::IndexHashColumns, index.hashBy) + L" ";
            if (!index.hashOrderBy.empty())
                sql += L"ORDER BY " + take(TargetField::IndexHashOrder, index.hashOrderBy) + L" ";
        }
    }
    // A primary key on DB2 is complete without these clauses. For an index, 0 is written and -1,
    // the mark for NULL, is not.
    if (type == indexdb::Db2 && !primaryKey) {
        if (index.isClustered)
            sql += L"CLUSTER ";
        if (index.pctFree >= 0)
            sql += L"PCTFREE " + TargetSql::Number(index.pctFree) + L" ";
        if (index.pctFree2 >= 0)
            sql += L"LEVEL2 PCTFREE " + TargetSql::Number(index.pctFree2) + L" ";
        if (index.minPctUsed >= 0)
            sql += L"MINPCTUSED " + TargetSql::Number(index.minPctUsed) + L" ";
        const CString statistics = CountedOption(index.options, L"create_stats=");
        if (!statistics.empty())
            sql += take(TargetField::IndexOptions, statistics) + L" ";
    }
    // Comes last for both forms: behind USING INDEX for a constraint, behind the logging and
    // parallel clauses for an index.
    if (type == indexdb::Oracle)
        sql += OracleStorageClauses(take, index);
    // The clauses above each end with a blank, which is trimmed so that the terminator follows the
    // text directly.
    sql = sql.Trimmed() + take.Terminator();
    // Done on the finished statement, so tokens are replaced wherever they stand, be it in a name,
    // the condition or the options.
    operations.metaCom->ReplaceParameterTokens(sql);
    return true;
}

// A custom target's index DDL from the template of the kind, evaluated for
// the table's record made the index's (its key and type, the table as its
// parent); false when the template failed with an error.
bool CustomIndexDdl(TargetOperations& operations, const structVqlObject& table, std::int32_t indexKey, int kind,
                    TargetSql& sql)
{
    // Works on a copy, so the caller's table record keeps its own key and type while the template
    // sees the index with the table as its parent.
    structVqlObject record = table;
    record.objKey = indexKey;
    record.objType = IndexObjectTypeKey;
    record.parentObjKey = table.objKey;
    record.parentObjType = table.objType;
    TemplateType templateType;
    CString ddl;
    // A failed evaluation that leaves lastError empty counts as no template: the result is true
    // with empty DDL, and the callers then compose the statement themselves.
    const bool made = operations.EvaluateDdlTemplate(record, kind, ddl, templateType) || operations.lastError.empty();
    sql = ObjectSql(table)(TargetField::TemplateDdl, ddl);
    return made;
}

}  // namespace

// The header rows of one index, kept between HoldIndexHeader and the CreateIndex call that uses
// them. The key tells whether they belong to the index asked for.
struct TargetOperations::HeldIndexHeader {
    std::int32_t indexKey = 0;
    std::vector<MetaBoundColumns> rows;
};

// Reads the header ahead, so that the caller learns the table's key and CreateIndex need not query
// again. True with a key means the rows are held; true with -2 means there is no such index; false
// leaves tableKey unchanged and nothing held.
bool TargetOperations::HoldIndexHeader(std::int32_t indexKey, std::int32_t& tableKey)
{
    // Dropped first, so that no outcome of this call leaves the rows of an earlier index behind.
    m_heldIndexHeader.reset();
    if (metaCom == nullptr)
        return false;
    // The reader's constructor wants a table, but Fetch does not touch it; only TakeRow would, and
    // that runs later in CreateIndex with the real record.
    structVqlObject unused;
    // A full read, because CreateIndex will interpret these rows with the layout of a full read.
    IndexHeaderReader reader(*this, unused, indexKey, true);
    auto held = std::make_shared<HeldIndexHeader>();
    held->indexKey = indexKey;
    bool found = false;
    if (!reader.Fetch(
            [&](const MetaBoundColumns& columns) {
                // Has to copy: the columns object is loaded anew for each row.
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

// With `execute` off the statements are only composed and nothing is sent to the target.
// `tableRead` says the table record is already filled, `headerHeld` that HoldIndexHeader was
// called for this index before.
bool TargetOperations::CreateIndex(structVqlObject& table, std::int32_t indexKey, bool execute, bool tableRead,
                                   bool headerHeld)
try {
    if (metaCom == nullptr) {
        lastError = L"No repository access for the index.";
        return false;
    }
    std::shared_ptr<HeldIndexHeader> held;
    // Rows held for another index are ignored, and the header is then read in the usual way.
    if (headerHeld && m_heldIndexHeader && m_heldIndexHeader->indexKey == indexKey)
        held = m_heldIndexHeader;
    // The rows serve one call at most. The local pointer keeps them alive until Read is done with
    // them.
    m_heldIndexHeader.reset();
    IndexDefinition index;
    if (!IndexHeaderReader(*this, table, indexKey, true, tableRead).Read(index, held ? &held->rows : nullptr))
        return false;
    // Valid only after Read, which may have filled the table record just now.
    const int type = table.dbType;
    const bool primaryKey = IsPrimaryKeyConstraint(index, type);

    if (type == indexdb::Hive) {
        if (execute) {
            bool ran = false;
            {
                // The inner block ends the long task before an error is shown.
                LongTaskScope task(*view, L"Creating Index " + index.name + L".", false);
                ran = RunAdapterJob(table.connectionKey, indexKey, AdapterCreateAction);
            }
            if (!ran) {
                view->ShowError(lastError);
                return false;
            }
        } else {
            std::vector<CString> lines;
            // Without execution the adapter's lines are collected in messageBuffer, each followed
            // by the separator.
            if (!CreateWithAdapter(table, indexKey, lines))
                return false;
            for (const CString& line : lines)
                messageBuffer += line + separator;
        }
    } else {
        const ObjectSql take(table);
        TargetSql sql;
        if (type == indexdb::Custom && !CustomIndexDdl(*this, table, indexKey, IndexCreateDdlTemplateKind, sql))
            return false;
        // For a Custom target this is the fallback when the template gave no text; for the others
        // sql is still empty here and is always composed.
        if (sql.empty() && !ComposeCreateIndex(*this, table, indexKey, index, primaryKey, sql))
            return false;
        Compose(sql);
        if (execute &&
            !RunIndexStatement(*this, table, sql,
                               IndexMessage(L"Attempt to create index %s on %s %s has failed.\n", index.name, table),
                               L"Creating Index  " + index.name + L"."))
            return false;

        // A second statement for what the first cannot say: the logging and parallel settings of
        // an Oracle constraint's index, and on Greenplum the choice of the index the table is
        // clustered on.
        TargetSql followUp;
        if (type == indexdb::Oracle && primaryKey) {
            followUp = L"ALTER INDEX " + QualifiedIndexName(take, table, index.name) + L" NOLOGGING";
            if (index.parallel == 1)
                followUp += L" PARALLEL";
            else if (index.parallel > 1)
                followUp += L" PARALLEL " + TargetSql::Number(index.parallel);
        } else if (type == indexdb::Greenplum && index.isClustered) {
            followUp = L"ALTER TABLE " + take.Qualified(table.secondQualifiedName) + L" CLUSTER ON " +
                       StatementIndexName(take, table, index, primaryKey);
        }
        if (!followUp.empty()) {
            Compose(followUp);
            // Runs only after the first statement succeeded. A failure here also returns false,
            // before the timestamps and the report.
            if (execute &&
                !RunIndexStatement(*this, table, followUp,
                                   IndexMessage(L"Attempt to alter index %s on %s %s has failed.\n", index.name, table),
                                   L""))
                return false;
        }
    }

    // A statement that was only composed leaves the index's timestamps in the repository
    // unchanged.
    if (execute) {
        structVqlObject stamped;
        stamped.objType = IndexObjectTypeKey;
        stamped.objKey = indexKey;
        metaCom->UpdateMetaTimestamps(stamped);
    }
    ReportIndexDone(*this, index.name + L" created.");
    return true;
} catch (const TargetValueRefused& refusal) {
    // A value refused while the statements are composed arrives here as an exception and becomes
    // an ordinary false result.
    return Refused(refusal);
}

// Follows the steps of CreateIndex with a shorter header read and no rows held ahead; inactive and
// Teradata primary indexes are refused in the same way.
bool TargetOperations::DropIndex(structVqlObject& table, std::int32_t indexKey, bool execute)
try {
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
        const ObjectSql take(table);
        TargetSql sql;
        if (type == indexdb::Custom && !CustomIndexDdl(*this, table, indexKey, IndexDropDdlTemplateKind, sql))
            return false;
        // Template text is used as it came; the terminator and the token replacement belong to the
        // statement composed here.
        if (sql.empty()) {
            const TargetSql name = take(TargetField::IndexName, index.name);
            // The same test as at creation, so a constraint is dropped through its table and not
            // with DROP INDEX.
            if (IsPrimaryKeyConstraint(index, type)) {
                sql = L"ALTER TABLE " + take.Qualified(table.secondQualifiedName) + L" " + L"DROP CONSTRAINT " + name +
                      L" ";
            } else {
                sql = TargetSql(L"DROP ");
                // SQL Server names the index behind its table, as in DROP INDEX
                // dbo.sales.sales_ix. The last branch names it with the table's schema instead,
                // also for Greenplum, where an index created under its bare name lives in the
                // schema of its table.
                if (type == indexdb::SqlServer)
                    sql += L"INDEX " + take.Qualified(table.schemaQualifiedName) + L"." + name + L" ";
                else if (type == indexdb::Teradata && index.TypeLetter() == L'H')
                    sql += L"HASH INDEX " + QualifiedIndexName(take, table, index.name) + L" ";
                else if (type == indexdb::Teradata || type == indexdb::Pdw)
                    sql += L"INDEX " + name + L" ON " + take.Qualified(table.secondQualifiedName) + L" ";
                else if (type == indexdb::Custom)
                    sql += L"INDEX " + take(TargetField::Schema, table.schema) + L"." + name + L" ";
                else
                    sql += L"INDEX " + QualifiedIndexName(take, table, index.name) + L" ";
            }
            sql += take.Terminator();
            metaCom->ReplaceParameterTokens(sql);
        }
        Compose(sql);
        if (execute && !RunIndexStatement(
                           *this, table, sql,
                           IndexMessage(L"Attempt to drop index %s on %s %s has failed.\n", index.name, table), L""))
            return false;
    }
    ReportIndexDone(*this, index.name + L" dropped.");
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// False means that no names were listed, whether the query failed or the table has no partitions;
// count and names are empty then.
bool TargetOperations::ListOraclePartitions(structVqlObject table, std::int32_t& count, std::vector<CString>& names)
try {
    count = 0;
    names.clear();
    const ObjectSql take(table);
    const TargetSql sql = L"SELECT partition_name FROM   all_tab_partitions WHERE  table_owner =  " +
                          take.Catalogued(TargetField::Schema, table.schema) + L" AND    table_name =  " +
                          take.Catalogued(TargetField::ObjectName, table.name) + L" ORDER BY partition_position " +
                          take.Terminator();
    PooledConnection taken;
    if (!Acquire(table.connectionKey, taken))
        return false;
    MetaBoundColumns columns;
    const std::size_t name = columns.AddText(PartitionNameWidth);
    columns.Bind(taken.statement);
    // A query that fails leaves nothing to fetch: no partitions are listed.
    lastReturnCode = ExecuteText(taken.statement, sql);
    // Checks the execution first and then each fetch, so a failed query ends the loop before
    // anything is read, and the last fetch's code stays in lastReturnCode.
    while (OdbcSucceeded(lastReturnCode) && (lastReturnCode = SQLFetch(taken.statement)) == SQL_SUCCESS) {
        const CString partition = columns.Text(name);
        // Repeated names are skipped while the order by position is kept, which is the order in
        // which OracleStorageClauses lists them.
        if (std::find(names.begin(), names.end(), partition) == names.end())
            names.push_back(partition);
    }
    count = static_cast<std::int32_t>(names.size());
    ReleaseConnection(taken.slot);
    return count > 0;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// Gives the names of the partition functions and schemes that the table's indexes use, as two
// separate lists; true when at least one of them has an entry.
bool TargetOperations::ListSqlServerPartitionSchemes(structVqlObject table, std::vector<CString>& functions,
                                                     std::vector<CString>& schemes)
try {
    functions.clear();
    schemes.clear();
    const ObjectSql take(table);
    const TargetSql sql =
        L"SELECT DISTINCT pf.name, ps.name FROM   sys.tables AS t INNER JOIN sys.indexes AS i ON    "
        L"(t.object_id = i.object_id) INNER JOIN sys.partition_schemes AS ps ON    (ps.data_space_id= "
        L"i.data_space_id ) INNER JOIN sys.partition_functions AS pf ON    (pf.function_id = "
        L"ps.function_id) WHERE  t.object_id = object_id(N" +
        take.Literal(take.Qualified(table.secondQualifiedName)) + L")" + take.Terminator();
    PooledConnection taken;
    if (!Acquire(table.connectionKey, taken))
        return false;
    MetaBoundColumns columns;
    const std::size_t function = columns.AddText(PartitionNameWidth);
    const std::size_t scheme = columns.AddText(PartitionNameWidth);
    columns.Bind(taken.statement);
    lastReturnCode = ExecuteText(taken.statement, sql);
    while (OdbcSucceeded(lastReturnCode) && (lastReturnCode = SQLFetch(taken.statement)) == SQL_SUCCESS) {
        // DISTINCT works on pairs, so a function used with two schemes comes twice: rows F1, S1
        // and F1, S2 give functions F1 and schemes S1, S2. Entries at the same position of the two
        // lists therefore need not belong together.
        for (const auto& [column, list] : {std::pair{function, &functions}, std::pair{scheme, &schemes}}) {
            const CString value = columns.Text(column);
            if (std::find(list->begin(), list->end(), value) == list->end())
                list->push_back(value);
        }
    }
    // Reached after a failed query as well, so the connection goes back to the pool in both cases.
    ReleaseConnection(taken.slot);
    return !functions.empty() || !schemes.empty();
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

}  // namespace Orvalin::TargetAccess
