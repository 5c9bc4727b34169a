// A table's storage as its target's catalog gives it, read into a copy of
// the repository's storage record so that the two can be compared. The
// catalog's names are compared with the text it holds for the object's
// (TargetCatalogName).
#include <sqlext.h>

#include <functional>
#include <memory>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/VqlRecords.h"
#include "MetaAccess/VqlTableStorage.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/ObjectSql.h"
#include "TargetAccess/TargetDatabaseTypes.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

// Widths (UTF-16 units) of the texts the storage reads bind.
constexpr std::size_t DistributionKindWidth = 59;  // 120 bytes
// The byte counts beside these widths include a closing unit: (199 + 1) * 2 = 400 here, and (1 +
// 1) * 2 = 4 for a flag. A width therefore states the characters a value may have, not the size of
// its buffer.
constexpr std::size_t ColumnNameWidth = 199;       // 400 bytes
constexpr std::size_t TablespaceNameWidth = 63;    // 128 bytes
constexpr std::size_t StorageNameWidth = 64;       // 130 bytes
constexpr std::size_t StorageFlagWidth = 1;        // 4 bytes
constexpr std::size_t IndexBuildLogWidth = 4;      // 10 bytes
constexpr std::size_t ShowTableWidth = 4001;       // 8004 bytes

// One catalog read of the storage: its statement, its two failure texts
// (an empty fetch text reports a failed fetch with the execution text),
// whether an execution failure of native error 100 passes, whether a
// missing row is a failure and whether every row is read.
struct StorageRead {
    // Holds the complete statement, terminator included where the caller adds one. RunStorageRead
    // executes it as it stands and quotes the same text in its failure reports.
    TargetSql sql;
    CString executeFailure;
    CString fetchFailure;
    // Reaches only the check of the execution. The checks after a fetch pass false in its place,
    // so a failed fetch is reported whatever this says.
    bool pass100 = false;
    // When off, an empty result counts as success although onRow was never called. Whatever the
    // caller wanted to fill then keeps its earlier value, so a caller that must not go on with an
    // old value clears it first or sets this.
    bool noRowFails = false;
    // When off, the loop ends after the first row even if the result has more. Reads that collect
    // a list from several rows have to set it.
    bool allRows = false;
};

// Runs the read on a connection of the key, the columns bound after the
// execution; onRow sees each row fetched and may end the read with false.
// False when the read failed (reported, the connection released) or onRow
// ended it; the connection is given back in every case.
bool RunStorageRead(TargetOperations& operations, int connectionKey, const StorageRead& read, MetaBoundColumns& columns,
                    const std::function<bool()>& onRow, const std::function<void(int)>& beforeExecute = {})
{
    TargetOperations::PooledConnection taken;
    // Without a connection there is nothing to give back, so this is the one failure that leaves
    // before any check or release.
    if (!operations.Acquire(connectionKey, taken))
        return false;
    // Needs the slot, so it can run only after Acquire, and it must run before the statement
    // because it may change the database in which the statement's names are resolved.
    if (beforeExecute)
        beforeExecute(taken.slot);
    // The check answers true for a failure, the reverse of this function's own result. Past this
    // point the statement counts as executed and its rows can be fetched.
    if (operations.CheckOdbcResult(taken.slot, ExecuteCatalogRead(taken.statement, read.sql), read.sql.Text(),
                                   read.executeFailure, true, true, true, read.pass100, true))
        return false;
    // Ties the caller's columns to this statement, so that each fetch below overwrites their
    // buffers. A value is good only until the next fetch, and onRow has to take what it wants to
    // keep.
    columns.Bind(taken.statement);
    const CString& fetchFailure = read.fetchFailure.empty() ? read.executeFailure : read.fetchFailure;
    // Tells an empty result from the end of a read that has had rows: SQL_NO_DATA can be a failure
    // only while this is still true.
    bool first = true;
    for (;;) {
        const SQLRETURN fetched = SQLFetch(taken.statement);
        if (fetched == SQL_NO_DATA) {
            // The check is called for its report alone. Its answer is not looked at, because a
            // missing row is a failure here whatever the check makes of SQL_NO_DATA.
            if (first && read.noRowFails) {
                operations.CheckOdbcResult(taken.slot, fetched, read.sql.Text(), fetchFailure, true, true, true, false,
                                           true);
                return false;
            }
            break;
        }
        if (!OdbcSucceeded(fetched)) {
            operations.CheckOdbcResult(taken.slot, fetched, read.sql.Text(), fetchFailure, true, true, true, false,
                                       true);
            return false;
        }
        first = false;
        // Nothing is reported here, as the driver has not failed. An onRow that returns false must
        // have reported its own reason, as the nested name read of the Greenplum case does through
        // its own RunStorageRead.
        if (!onRow()) {
            operations.ReleaseConnection(taken.slot);
            return false;
        }
        if (!read.allRows)
            break;
    }
    operations.ReleaseConnection(taken.slot);
    return true;
}

CString StorageText(const wchar_t* start, const structVqlObject& object, const wchar_t* end)
{
    // The start must end with a blank and the end must bring its own punctuation and line break.
    // With the type name Table and the qualified name s.t, L"Attempt to fetch Object ID has failed
    // for " and L".\n" give "Attempt to fetch Object ID has failed for Table s.t."
    return start + object.typeName + L" " + object.qualifiedName + end;
}

// The Db2 and Oracle switches become items of the attribute text, in place
// of those it held.
void ApplyStorageSwitches(CString& attributes, const CString& compression, const CString& volatileMode,
                          const CString& appendMode, const CString& indexBuildLog)
{
    // Every item that may be added below is removed first, so a second call does not pile up
    // duplicates and a switch now off in the catalog disappears. Other attributes stay in their
    // order. For example, "Append=TRUE;X=1;" with append mode N, index build log ON and the other
    // two switches off becomes "X=1;IndexBuildLog=0002;On;".
    for (const wchar_t* item : {L"Append=TRUE;", L"Volatile=TRUE;", L"compress=TRUE;", L"IndexBuildLog=0002;On;",
                                L"IndexBuildLog=0003;Off;", L"IndexBuildLog=0004;Null;"})
        attributes = ReplaceAll(attributes, item, L"");
    if (appendMode == L"Y")
        attributes += L"Append=TRUE;";
    if (volatileMode == L"C")
        attributes += L"Volatile=TRUE;";
    if (compression == L"R")
        attributes += L"compress=TRUE;";
    // Unlike the three switches above, this one leaves an item in every case: a value that is
    // neither OFF nor ON is written out as the Null item. Comparing two attribute texts thus sees
    // an explicit third state and not a gap.
    attributes += indexBuildLog == L"OFF"  ? L"IndexBuildLog=0003;Off;"
                  : indexBuildLog == L"ON" ? L"IndexBuildLog=0002;On;"
                                           : L"IndexBuildLog=0004;Null;";
}

// The names of a one-column read joined with ",".
bool ReadNameList(TargetOperations& operations, int connectionKey, const StorageRead& read, CString& names)
{
    // Names are added to what the list already holds; it is not cleared here. The Greenplum case
    // depends on this, calling once per distribution column with the same list, so clearing is the
    // caller's duty.
    MetaBoundColumns columns;
    const std::size_t name = columns.AddText(ColumnNameWidth);
    return RunStorageRead(operations, connectionKey, read, columns, [&] {
        // A row without a name adds nothing. The Pdw statement can give one, since its LEFT JOIN
        // keeps a distribution row for which no column matches.
        if (!columns.IsNull(name))
            AppendListName(names, columns.Text(name));
        return true;
    });
}

// The catalog's identifier of the table, which the statement selects, as
// text; a table it does not know is a failure.
bool ReadObjectId(TargetOperations& operations, int connectionKey, const structVqlObject& object, const TargetSql& sql,
                  TargetSql& id)
{
    StorageRead read;
    read.sql = sql;
    read.executeFailure = StorageText(L"Attempt to Get Object ID has failed for ", object, L" has failed.\n");
    read.fetchFailure = StorageText(L"Attempt to fetch Object ID has failed for ", object, L".\n");
    // An unknown table must stop the caller here: the later reads filter by this identifier and
    // would otherwise be built around an empty text.
    read.noRowFails = true;
    MetaBoundColumns columns;
    const std::size_t oid = columns.AddInteger();
    return RunStorageRead(operations, connectionKey, read, columns, [&] {
        // The identifier is written as a number, not as a quoted text, so the callers can append
        // it directly after "objid = " or "pg_class.oid = ". It is set only when a row was read,
        // which is also the only way to a true result.
        id = TargetSql::Number(columns.Integer(oid));
        return true;
    });
}

}  // namespace

bool TargetOperations::GetTargetTableStorage(structVqlObject& object, structVqlTableStorage& storage)
try {
    // The same two type numbers that IsViewObject in TargetOperationsTables.cpp takes for views.
    // The call succeeds with the storage untouched, its loaded flag included, so true alone does
    // not mean that a catalog was read.
    if (object.objType == 18 || object.objType == 12)
        return true;
    const int key = object.connectionKey;
    const ObjectSql take(object);
    // These three are functions so that a name is turned into SQL text only in a case that uses
    // it. A Netezza object without a schema, for instance, never has its schema asked for.
    const auto name = [&] { return take.Catalogued(TargetField::ObjectName, object.name); };
    const auto schema = [&] { return take.Catalogued(TargetField::Schema, object.schema); };
    const auto fullName = [&] { return take.Literal(take.Qualified(object.qualifiedName)); };
    const TargetSql terminator = take.Terminator();

    switch (object.dbType) {
        case TargetDatabaseType::Pdw: {
            // ReadNameList appends, so the repository's columns would otherwise stay in front of
            // the catalog's. A table that is not hash-distributed skips that read and is left with
            // the empty list.
            storage.distributionColumns.clear();
            StorageRead kind;
            kind.sql =
                L"SELECT d.distribution_policy_desc FROM sys.pdw_table_distribution_properties d WHERE "
                L"d.object_id = object_id(N" +
                fullName() + L") " + terminator;
            // Composed before RunStorageRead takes a connection; the callback below only hands
            // over the finished text for the slot it is given.
            const TargetSql database = take(TargetField::TargetDatabase, object.database);
            kind.executeFailure =
                StorageText(L"Attempt to Get Distribution Type has failed for ", object, L" has failed.\n");
            kind.pass100 = true;
            MetaBoundColumns columns;
            const std::size_t policy = columns.AddText(DistributionKindWidth);
            if (!RunStorageRead(
                    *this, key, kind, columns,
                    [&] {
                        // A NULL policy, like a missing row, leaves the distribution type as the
                        // repository has it, and the test after the read then works on that value.
                        if (!columns.IsNull(policy))
                            storage.distributionType = columns.Text(policy);
                        return true;
                    },
                    [&](int slot) { UseDatabase(slot, database); }))
                return false;
            // The comparison ignores case, so the catalog's HASH matches. The text stored in the
            // record keeps the catalog's spelling.
            if (EqualsIgnoreUpperCase(storage.distributionType, L"Hash")) {
                StorageRead distribution;
                distribution.sql =
                    L"SELECT c.name FROM sys.pdw_column_distribution_properties d LEFT JOIN sys.columns c ON "
                    L"c.object_id = d.object_id AND c.column_id = d.column_id WHERE d.object_id = object_id(N" +
                    fullName() + L") AND distribution_ordinal > 0 ORDER BY distribution_ordinal" + terminator;
                distribution.executeFailure =
                    StorageText(L"Attempt to Get Distribution Column has failed for ", object, L" has failed.\n");
                distribution.pass100 = true;
                if (!ReadNameList(*this, key, distribution, storage.distributionColumns))
                    return false;
            }
            break;
        }
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel: {
            // All three are emptied before the first read, so a failure further down leaves them
            // empty or half filled and not as the repository had them. For ParAccel they stay
            // empty, as that case ends before the distribution is read.
            storage.distributionType.clear();
            storage.distributionColumns.clear();
            storage.organizeColumns.clear();
            TargetSql identifier =
                L"SELECT pg_class.oid FROM pg_catalog.pg_class JOIN pg_catalog.pg_namespace ON "
                L"pg_namespace.oid = pg_class.relnamespace WHERE pg_class.relname = " +
                name() + L" ";
            // Without a schema the lookup is confined to the session's current one; a table of the
            // same name in another schema is then not found and ReadObjectId fails.
            identifier += object.schema.empty() ? TargetSql(L"AND   pg_namespace.nspname = CURRENT_SCHEMA() ")
                                                : L"AND   pg_namespace.nspname = " + schema() + L" ";
            TargetSql id;
            if (!ReadObjectId(*this, key, object, identifier, id))
                return false;

            StorageRead tablespace;
            tablespace.sql =
                L"SELECT spcname FROM pg_catalog.pg_class LEFT OUTER JOIN pg_catalog.pg_tablespace ON "
                L"pg_tablespace.oid = pg_class.reltablespace WHERE pg_class.oid = " +
                id + L" " + terminator;
            tablespace.executeFailure =
                StorageText(L"Attempt to Get Tablespace Info has failed for ", object, L" has failed.\n");
            tablespace.fetchFailure = StorageText(L"Attempt to fetch Tablespace Info has failed for ", object, L".\n");
            tablespace.pass100 = true;
            MetaBoundColumns spaceColumns;
            const std::size_t space = spaceColumns.AddText(TablespaceNameWidth);
            // The default tablespace reads NULL: the record's text stays.
            if (!RunStorageRead(*this, key, tablespace, spaceColumns, [&] {
                    if (!spaceColumns.IsNull(space))
                        object.tablespace = spaceColumns.Text(space);
                    return true;
                }))
                return false;
            // Only Greenplum goes on: gp_distribution_policy is a catalog table of its own.
            if (object.dbType == TargetDatabaseType::ParAccel)
                break;

            StorageRead policy;
            policy.sql = L"SELECT UNNEST(attrnums)  FROM   pg_catalog.gp_distribution_policy WHERE localoid = " + id +
                         L" " + terminator;
            policy.executeFailure =
                StorageText(L"Attempt to Get Distribution Info has failed for ", object, L" has failed.\n");
            policy.fetchFailure = StorageText(L"Attempt to fetch Distribution Info has failed for ", object, L".\n");
            policy.pass100 = true;
            // UNNEST turns the array of column numbers into one row for each, so all rows are
            // needed. An array {3,1} gives the rows 3 and 1, and the names of those two columns
            // are appended in that order.
            policy.allRows = true;
            MetaBoundColumns policyColumns;
            const std::size_t attribute = policyColumns.AddInteger();
            // Each column's name is read on a second connection while the
            // policy's rows are still open on the first.
            if (!RunStorageRead(*this, key, policy, policyColumns, [&] {
                    StorageRead column;
                    column.sql = L"SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = " + id +
                                 L" AND   attnum = " + TargetSql::Number(policyColumns.Integer(attribute)) + L" " +
                                 terminator;
                    column.executeFailure =
                        StorageText(L"Attempt to Get Distribution Column has failed for ", object, L" has failed.\n");
                    column.pass100 = true;
                    // A failed name read ends the outer read as well: false makes RunStorageRead
                    // release the first connection and pass the failure on.
                    return ReadNameList(*this, key, column, storage.distributionColumns);
                }))
                return false;
            // The kind is derived from the list and not read: no distribution column means Random,
            // one or more means Hash. It has to come after the read has filled the list.
            storage.distributionType = storage.distributionColumns.empty() ? L"Random" : L"Hash";
            break;
        }
        case TargetDatabaseType::SqlServer: {
            // A table on a partition scheme keeps the repository's filegroup.
            std::vector<CString> functions;
            std::vector<CString> schemes;
            // Only the yes or no matters here; the two lists are there because the call fills
            // them. Leaving by break still marks the storage as loaded.
            if (ListSqlServerPartitionSchemes(object, functions, schemes))
                break;
            StorageRead filegroup;
            // The CASE keeps the name PRIMARY out of the record, so a table in that filegroup is
            // not shown as having one of its own.
            filegroup.sql =
                L"SELECT CASE s.groupname WHEN 'PRIMARY' THEN '' ELSE s.groupname END FROM "
                L"dbo.sysfilegroups s, dbo.sysindexes i WHERE i.groupid = s.groupid AND i.id = "
                L"object_id(N" +
                fullName() + L") AND i.indid in (0, 1, 255)" + terminator;
            filegroup.executeFailure =
                StorageText(L"Attempt to Get DB Storage Info has failed for ", object, L" has failed.\n");
            filegroup.fetchFailure = StorageText(L"Attempt to fetch DB Storage Info has failed for ", object, L".\n");
            filegroup.pass100 = true;
            // No row means that no filegroup was found for the table, which is reported as a
            // failure; the record's tablespace is then left alone.
            filegroup.noRowFails = true;
            MetaBoundColumns columns;
            const std::size_t group = columns.AddText(StorageNameWidth);
            if (!RunStorageRead(*this, key, filegroup, columns, [&] {
                    object.tablespace = columns.Text(group);
                    return true;
                }))
                return false;
            break;
        }
        case TargetDatabaseType::Db2:
        case TargetDatabaseType::Oracle: {
            StorageRead read;
            // Both statements must select the same eleven columns in the same order: the
            // tablespace, six numbers and four texts. Constants fill the places for which a
            // catalog is not asked, so one set of bindings serves both. A column added to one
            // statement has to be added to the other and bound at the same position.
            if (object.dbType == TargetDatabaseType::Db2)
                read.sql =
                    L"SELECT tbspace, 0, 0, 0, 0, 0, pctfree, compression, volatile, append_mode, logindexbuild "
                    L"FROM syscat.tables WHERE tabschema = " +
                    schema() + L" AND   tabname = " + name() + L" " + terminator;
            else
                read.sql =
                    L"SELECT tablespace_name, NVL(initial_extent,0), NVL(next_extent,0), NVL(min_extents,0), "
                    L"NVL(max_extents,0), NVL(pct_increase,0),NVL(pct_free,0),'','','',''FROM all_tables "
                    L"WHERE owner = " +
                    schema() + L" AND   table_name = " + name() + L" " + terminator;
            read.executeFailure = StorageText(L"Attempt to Get DB Storage Info has failed for ", object, L".\n");
            read.fetchFailure =
                StorageText(L"Attempt to fetch DB Storage Info has failed for ", object, L" has failed.\n");
            read.pass100 = true;
            read.noRowFails = true;
            MetaBoundColumns columns;
            const std::size_t space = columns.AddText(StorageNameWidth);
            // Filled in the order of the select list, which fixes the meaning of each index below:
            // sizes[0] is the initial extent and sizes[5] the free percentage. For Db2 the first
            // five are the constant zeros of its statement, so they overwrite the repository's
            // figures with 0.
            std::size_t sizes[6];
            for (std::size_t& size : sizes)
                size = columns.AddInteger();
            const std::size_t compression = columns.AddText(StorageFlagWidth);
            const std::size_t volatileMode = columns.AddText(StorageFlagWidth);
            const std::size_t appendMode = columns.AddText(StorageFlagWidth);
            const std::size_t indexBuildLog = columns.AddText(IndexBuildLogWidth);
            if (!RunStorageRead(*this, key, read, columns, [&] {
                    object.tablespace = columns.Text(space);
                    storage.initialKb = columns.Integer(sizes[0]);
                    storage.nextKb = columns.Integer(sizes[1]);
                    storage.minExtents = columns.Integer(sizes[2]);
                    storage.maxExtents = columns.Integer(sizes[3]);
                    storage.pctIncrease = columns.Integer(sizes[4]);
                    storage.pctFree = columns.Integer(sizes[5]);
                    // Runs for Oracle too, where the last four columns are constants: switches
                    // held in the attribute text are removed there as well, and an IndexBuildLog
                    // item is written.
                    ApplyStorageSwitches(storage.attributes, columns.Text(compression), columns.Text(volatileMode),
                                         columns.Text(appendMode), columns.Text(indexBuildLog));
                    return true;
                }))
                return false;
            break;
        }
        case TargetDatabaseType::Teradata: {
            StorageRead show;
            // A statement names the table here, so its qualified name is used and not the text a
            // catalog would hold for it.
            show.sql = L"SHOW TABLE " + take.Qualified(object.qualifiedName) + terminator;
            show.executeFailure = StorageText(L"Attempt to Show Table has failed for ", object, L".\n");
            show.fetchFailure = StorageText(L"Attempt to fetch Show Table has failed for ", object, L".\n");
            show.pass100 = true;
            show.noRowFails = true;
            MetaBoundColumns columns;
            const std::size_t text = columns.AddText(ShowTableWidth);
            if (!RunStorageRead(*this, key, show, columns, [&] {
                    const CString ddl = columns.Text(text);
                    // The flag changes only if the definition mentions FALLBACK at all. "NO
                    // FALLBACK" contains that word too, which is why the longer text is looked for
                    // second: "CREATE MULTISET TABLE d.t ,NO FALLBACK" gives false, "CREATE SET
                    // TABLE d.t ,FALLBACK" gives true.
                    if (ddl.find(L"FALLBACK") != CString::npos)
                        storage.fallback = ddl.find(L"NO FALLBACK") == CString::npos;
                    storage.multiset = false;
                    const std::size_t table = ddl.find(L"TABLE");
                    // MULTISET counts only in front of the first TABLE, where the statement states
                    // the kind of table. Later text, such as a column called MULTISET_ID, does not
                    // set the flag.
                    if (table != CString::npos && ddl.substr(0, table).find(L"MULTISET") != CString::npos)
                        storage.multiset = true;
                    return true;
                }))
                return false;
            break;
        }
        case TargetDatabaseType::Netezza: {
            storage.distributionType.clear();
            storage.distributionColumns.clear();
            storage.organizeColumns.clear();
            TargetSql identifier = L"SELECT objid FROM _v_table WHERE TABLENAME = " + name() + L" ";
            if (!object.schema.empty())
                identifier += L"AND   SCHEMA = " + schema() + L" ";
            TargetSql id;
            if (!ReadObjectId(*this, key, object, identifier, id))
                return false;

            StorageRead distribution;
            distribution.sql =
                L"SELECT ATTNAME FROM _V_TABLE_DIST_MAP WHERE objid = " + id + L" ORDER BY DISTSEQNO" + terminator;
            distribution.executeFailure =
                StorageText(L"Attempt to Get Distribution Info has failed for ", object, L" has failed.\n");
            distribution.fetchFailure =
                StorageText(L"Attempt to fetch Distribution Info has failed for ", object, L".\n");
            distribution.pass100 = true;
            // A table can be distributed on several columns. The ORDER BY gives them in the order
            // of the key, and the joined list keeps it, so (b, a) and (a, b) compare as different.
            distribution.allRows = true;
            if (!ReadNameList(*this, key, distribution, storage.distributionColumns))
                return false;
            // As for Greenplum, the kind follows from whether the map has any rows, so it can be
            // set only after the list has been read.
            storage.distributionType = storage.distributionColumns.empty() ? L"Random" : L"Hash";

            StorageRead organize;
            organize.sql = L"SELECT ATTNAME FROM  _v_table_organize_column WHERE objid = " + id +
                           L" ORDER BY ORGSEQNO" + terminator;
            organize.executeFailure =
                StorageText(L"Attempt to Get Organize Info has failed for ", object, L" has failed.\n");
            organize.fetchFailure = StorageText(L"Attempt to fetch Organize Info has failed for ", object, L".\n");
            organize.pass100 = true;
            organize.allRows = true;
            // Finding no rows is no failure: the list was emptied above and stays empty for a
            // table that is not organized.
            if (!ReadNameList(*this, key, organize, storage.organizeColumns))
                return false;
            break;
        }
        case TargetDatabaseType::Hive: {
            // A read that fails leaves the flag as the repository has it.
            const std::unique_ptr<structVqlColumns> columns = structVqlColumns::Create();
            if (GetDbColumnInfo(object, *columns)) {
                // Reset only once the column read has succeeded; a single partition column then
                // sets it to 1.
                storage.partitioned = 0;
                // The column array is used from 1 to count inclusive; a loop from 0 to count - 1
                // would miss the last column.
                for (int i = 1; i <= columns->count; ++i)
                    if (columns->columns[i].partitionColumn)
                        storage.partitioned = 1;
            }
            break;
        }
        default:
            break;
    }
    // Reached through the break of each case, and also for a database type that reads nothing. A
    // failed read returns earlier and leaves the flag as it was, although the object or the
    // storage may already be partly changed, so callers must look at the result before using
    // either.
    storage.loaded = true;
    return true;
} catch (const TargetValueRefused& refusal) {
    // The handler belongs to the whole function, so a value refused while any of the statements is
    // being composed ends here. The storage and the object are references and keep whatever was
    // written to them before that.
    return Refused(refusal);
}

}  // namespace Orvalin::TargetAccess
