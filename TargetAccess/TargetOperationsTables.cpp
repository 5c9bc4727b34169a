// Whether a table exists on its target, and its drop. Names written between
// quotes in the catalog queries have their quotes doubled.
#include <sqlext.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/SqlText.h"
#include "MetaAccess/MsasTabularRunner.h"
#include "MetaAccess/StripSqlComments.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/TargetDatabaseTypes.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

constexpr int AggregateObjectType = 9;
constexpr std::uint32_t TabularRunMilliseconds = 300000;
constexpr int TableDropAdapterAction = 1;

const wchar_t* const ExistenceFailure = L"Attempt to test if table exists has failed!\n";

bool IsViewObject(const structVqlObject& object)
{
    return object.isView || object.objType == 12 || object.objType == 18;
}

// The counting query of the object's database type; empty for a type that
// is not counted.
CString ExistenceQuery(const structVqlObject& object)
{
    const bool view = IsViewObject(object);
    const CString& name = object.name;
    const CString& schema = object.schema;
    CString sql;
    switch (object.dbType) {
        case TargetDatabaseType::SqlServer:
            sql = L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'" + EscapeSqlQuotes(schema) + L"." +
                  EscapeSqlQuotes(name) + L"') ";
            break;
        case TargetDatabaseType::Db2:
            sql = L"SELECT COUNT(1) FROM syscat.tables WHERE UPPER(tabname) = UPPER('" + EscapeSqlQuotes(name) +
                  L"') AND   UPPER(TabSchema) = UPPER('" + EscapeSqlQuotes(schema) + L"') ";
            break;
        case TargetDatabaseType::Teradata:
            sql = L"SELECT COUNT(1) FROM DBC.TablesV WHERE UPPER(TableName) = UPPER('" + EscapeSqlQuotes(name) +
                  L"') AND   UPPER(DatabaseName) = UPPER('" + EscapeSqlQuotes(object.database) + L"') ";
            break;
        case TargetDatabaseType::Oracle:
            sql = view ? L"SELECT COUNT(1) FROM all_views WHERE UPPER(view_name) = UPPER('" + EscapeSqlQuotes(name) +
                             L"') AND   UPPER(owner) = UPPER('" + EscapeSqlQuotes(schema) + L"') "
                       : L"SELECT COUNT(1) FROM all_tables WHERE UPPER(table_name) = UPPER('" + EscapeSqlQuotes(name) +
                             L"') AND   UPPER(owner) = UPPER('" + EscapeSqlQuotes(schema) + L"') ";
            break;
        case TargetDatabaseType::Netezza:
            sql = view
                      ? L"SELECT COUNT(1) FROM _v_view WHERE UPPER(viewname) = UPPER('" + EscapeSqlQuotes(name) + L"') "
                      : L"SELECT COUNT(1) FROM _v_table WHERE UPPER(tablename) = UPPER('" + EscapeSqlQuotes(name) +
                            L"') ";
            if (!schema.empty())
                sql += L"AND   UPPER(schema) = UPPER('" + EscapeSqlQuotes(schema) + L"') ";
            break;
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
            sql = CString(view ? L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.VIEWS "
                               : L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES ") +
                  L"WHERE UPPER(table_name) = UPPER('" + EscapeSqlQuotes(name) + L"') ";
            if (!schema.empty())
                sql += L"AND   UPPER(table_schema) = UPPER('" + EscapeSqlQuotes(schema) + L"') ";
            break;
        case TargetDatabaseType::Pdw:
            sql = L"SELECT COUNT(1) FROM sys.objects WHERE object_id = object_id(N'" +
                  EscapeSqlQuotes(object.qualifiedName) + L"') ";
            break;
        default:
            return {};
    }
    return sql + object.terminator;
}

// The one query that reads every table name the object's counting query
// could count: the same catalog and the same schema (database) condition,
// without the name's. Empty for views and for the types whose query finds
// the table otherwise (by the server's own name resolution).
CString TableCatalogQueryOf(const structVqlObject& object)
{
    if (IsViewObject(object))
        return {};
    const CString& schema = object.schema;
    CString sql;
    switch (object.dbType) {
        case TargetDatabaseType::Db2:
            sql = L"SELECT tabname FROM syscat.tables WHERE UPPER(TabSchema) = UPPER('" + EscapeSqlQuotes(schema) +
                  L"') ";
            break;
        case TargetDatabaseType::Teradata:
            sql = L"SELECT TableName FROM DBC.TablesV WHERE UPPER(DatabaseName) = UPPER('" +
                  EscapeSqlQuotes(object.database) + L"') ";
            break;
        case TargetDatabaseType::Oracle:
            sql = L"SELECT table_name FROM all_tables WHERE UPPER(owner) = UPPER('" + EscapeSqlQuotes(schema) + L"') ";
            break;
        case TargetDatabaseType::Netezza:
            sql = L"SELECT tablename FROM _v_table ";
            if (!schema.empty())
                sql += L"WHERE UPPER(schema) = UPPER('" + EscapeSqlQuotes(schema) + L"') ";
            break;
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
            sql = L"SELECT table_name FROM INFORMATION_SCHEMA.TABLES ";
            if (!schema.empty())
                sql += L"WHERE UPPER(table_schema) = UPPER('" + EscapeSqlQuotes(schema) + L"') ";
            break;
        default:
            return {};
    }
    return sql + object.terminator;
}

// Db2 and Teradata compare names padded with blanks.
bool PaddedNames(int databaseType)
{
    return databaseType == TargetDatabaseType::Db2 || databaseType == TargetDatabaseType::Teradata;
}

// The key under which a held catalog finds the object's name: its letters
// upper-cased. None for a name the catalog's comparison might treat
// otherwise than that (characters outside ASCII, blanks at its ends).
std::optional<std::wstring> AskedNameKey(const CString& name)
{
    if (name.empty() || name.front() == L' ' || name.back() == L' ')
        return std::nullopt;
    for (const wchar_t unit : name)
        if (unit < 0x20 || unit > 0x7E)
            return std::nullopt;
    return ToAsciiUpper(name);
}

// Whether the name one of our statements gave the table is the object's in
// the schema (database) its catalog read covers. Without one, the read of
// Netezza, Greenplum and ParAccel covers every schema: a creation is
// followed, a drop might have been of another schema's table of the name.
bool NamesHeldTable(const structVqlObject& object, const CString& statementName, bool exists)
{
    const CString& qualifier = object.dbType == TargetDatabaseType::Teradata ? object.database : object.schema;
    if (!qualifier.empty())
        return statementName == qualifier + L"." + object.name;
    const bool everySchema = object.dbType == TargetDatabaseType::Netezza ||
                             object.dbType == TargetDatabaseType::Greenplum ||
                             object.dbType == TargetDatabaseType::ParAccel;
    return everySchema && exists && statementName == object.name;
}

// Runs the tabular program for the table with the option and hands its
// launch code and findings to onRun; false, with the last error text, when
// the table's target cannot be read.
bool RunTabularProgram(TargetOperations& operations, const structVqlObject& object, const CString& option,
                       const std::function<void(int, const MsasTabularRunner&)>& onRun)
{
    structVqlTarget target;
    target.targetKey = object.targetKey;
    if (operations.metaCom == nullptr || !operations.metaCom->GetTarget(target)) {
        operations.lastError = L"Failed to get target info";
        return false;
    }
    MsasTabularRunner runner = operations.MakeTabularRunner(object, target);
    onRun(runner.Run(option, TabularRunMilliseconds), runner);
    return true;
}

}  // namespace

bool TargetOperations::TableExists(structVqlObject& object)
{
    ClearDiagnostics();
    if (object.existsInTarget == 0 || object.existsInTarget == 1)
        return true;

    const CString counting = ExistenceQuery(object);
    if (!counting.empty()) {
        bool readFirst = false;
        if (const std::optional<int> held = HeldTableExistence(object, readFirst)) {
            // As an answered counting query leaves it.
            lastError.clear();
            object.existsInTarget = *held;
            return true;
        }
        PooledConnection taken;
        if (!Acquire(object.connectionKey, taken))
            return false;
        if (object.dbType == TargetDatabaseType::Pdw)
            UseDatabase(taken.slot, object.database);
        if (readFirst && ReadHeldTableCatalog(object, taken.statement)) {
            ReleaseConnection(taken.slot);
            lastError.clear();
            bool again = false;
            object.existsInTarget = HeldTableExistence(object, again).value_or(-1);
            return true;
        }
        SQLINTEGER count = -1;
        SQLLEN indicator = 0;
        SQLBindCol(taken.statement, 1, SQL_C_LONG, &count, sizeof count, &indicator);
        // A query the target refuses is reported with the target's own
        // diagnostic: it leaves no result, and a fetch would only be refused
        // as out of sequence, hiding why.
        const SQLRETURN executed = ExecuteCatalogRead(taken.statement, counting);
        if (executed != SQL_NO_DATA &&
            CheckOdbcResult(taken.slot, executed, counting, ExistenceFailure, true, true, true, true, true))
            return false;
        count = -1;
        const SQLRETURN fetched = OdbcSucceeded(executed) ? SQLFetch(taken.statement) : SQL_NO_DATA;
        if (fetched != SQL_NO_DATA) {
            if (CheckOdbcResult(taken.slot, fetched, counting, ExistenceFailure, true, true, true, true, true))
                return false;
            if (indicator == SQL_NULL_DATA)
                count = 0;
            object.existsInTarget = count != 0 ? 1 : 0;
        }
        ReleaseConnection(taken.slot);
        return true;
    }

    switch (object.dbType) {
        case TargetDatabaseType::Tabular: {
            bool answered = false;
            const bool ran = RunTabularProgram(*this, object, L"--check-table-exists",
                                               [&](int launched, const MsasTabularRunner& runner) {
                                                   if (runner.resultCode == 1 || runner.resultCode == -1) {
                                                       messageBuffer.clear();
                                                       object.existsInTarget = runner.resultCode == 1 ? 1 : 0;
                                                       answered = true;
                                                   } else {
                                                       ReportTabularRunResult(launched, runner);
                                                   }
                                               });
            return ran && answered;
        }
        case TargetDatabaseType::Other:
        case TargetDatabaseType::Custom: {
            // A probe the target refuses, for whatever reason, means absent.
            PooledConnection taken;
            if (!Acquire(object.connectionKey, taken))
                return false;
            const CString probe = L"SELECT 1 FROM " + object.qualifiedName + L" WHERE 1 = 0" + object.terminator;
            const SQLRETURN ran = ExecuteText(taken.statement, probe);
            ReleaseConnection(taken.slot);
            object.existsInTarget = OdbcSucceeded(ran) ? 1 : 0;
            return true;
        }
        case TargetDatabaseType::Hive: {
            PooledConnection taken;
            if (!Acquire(object.connectionKey, taken))
                return false;
            const CString schema = metaCom != nullptr ? metaCom->GetObjectSchema(object) : object.schema;
            const CString sql = L"SHOW TABLES IN " + schema + L" '" + EscapeSqlQuotes(object.name) + L"'";
            if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, sql), sql, ExistenceFailure, true, true, true,
                                true, true))
                return false;
            const SQLRETURN fetched = SQLFetch(taken.statement);
            if (fetched == SQL_NO_DATA) {
                object.existsInTarget = 0;
            } else {
                if (CheckOdbcResult(taken.slot, fetched, sql, ExistenceFailure, true, true, true, true, true))
                    return false;
                object.existsInTarget = 1;
            }
            ReleaseConnection(taken.slot);
            return true;
        }
        default:
            lastError = L"Unsupported DBType for testing of table exist";
            return false;
    }
}

// What HoldTableCatalog keeps: per connection and catalog query, the
// upper-cased names the query read, valid while CatalogChangeCount stays at
// `changes`.
struct TargetOperations::HeldTableCatalog {
    struct Read {
        int connectionKey = 0;
        CString query;
        std::unordered_set<std::wstring> names;
    };
    std::vector<Read> reads;
    std::uint64_t changes = CatalogChangeCount();
    // A change it could not follow, or a read that failed: each table is
    // asked on its own until the hold ends.
    bool givenUp = false;

    void GiveUp()
    {
        givenUp = true;
        reads.clear();
    }
};

void TargetOperations::HoldTableCatalog(bool hold)
{
    m_heldTableCatalog = hold ? std::make_shared<HeldTableCatalog>() : nullptr;
}

std::optional<int> TargetOperations::HeldTableExistence(const structVqlObject& object, bool& readFirst)
{
    readFirst = false;
    if (!m_heldTableCatalog || m_heldTableCatalog->givenUp || object.connectionKey <= 0)
        return std::nullopt;
    HeldTableCatalog& held = *m_heldTableCatalog;
    const std::optional<std::wstring> key = AskedNameKey(object.name);
    if (!key)
        return std::nullopt;
    const CString query = TableCatalogQueryOf(object);
    if (query.empty())
        return std::nullopt;
    if (held.changes != CatalogChangeCount()) {
        // Something may have changed the targets' tables since the reads.
        if (!held.reads.empty()) {
            held.GiveUp();
            return std::nullopt;
        }
        held.changes = CatalogChangeCount();
    }
    for (const HeldTableCatalog::Read& read : held.reads)
        if (read.connectionKey == object.connectionKey && read.query == query)
            return read.names.count(*key) != 0 ? 1 : 0;
    readFirst = true;
    return std::nullopt;
}

bool TargetOperations::ReadHeldTableCatalog(const structVqlObject& object, SQLHSTMT statement)
{
    HeldTableCatalog::Read read{object.connectionKey, TableCatalogQueryOf(object), {}};
    std::array<SQLWCHAR, CatalogNameCapacity + 1> units{};
    SQLLEN indicator = 0;
    SQLBindCol(statement, 1, SQL_C_WCHAR, units.data(), sizeof units, &indicator);
    bool complete = OdbcSucceeded(ExecuteCatalogRead(statement, read.query));
    for (SQLRETURN fetched = complete ? SQLFetch(statement) : SQL_NO_DATA; fetched != SQL_NO_DATA;
         fetched = SQLFetch(statement)) {
        // A name cut short or a row in error: the read is not to be trusted.
        if (fetched != SQL_SUCCESS || indicator == SQL_NULL_DATA || indicator < 0 ||
            static_cast<std::size_t>(indicator) > sizeof units - sizeof(SQLWCHAR)) {
            complete = false;
            break;
        }
        CString name = UnitsText(units.data(), units.size());
        if (PaddedNames(object.dbType))
            name.erase(name.find_last_not_of(L' ') + 1);
        read.names.insert(ToUpperCase(name));
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    ClearDiagnostics();
    if (!complete) {
        // The counting query asks instead, and reports a failure as ever.
        m_heldTableCatalog->GiveUp();
        return false;
    }
    m_heldTableCatalog->reads.push_back(std::move(read));
    return true;
}

void TargetOperations::FollowTableChange(const structVqlObject& object, bool exists, std::uint64_t changesBefore,
                                         const CString& statementName)
{
    if (!m_heldTableCatalog || m_heldTableCatalog->givenUp)
        return;
    HeldTableCatalog& held = *m_heldTableCatalog;
    const std::optional<std::wstring> key = AskedNameKey(object.name);
    const CString query = TableCatalogQueryOf(object);
    // Only the one statement of this change may have run since the reads.
    if (held.changes != changesBefore || CatalogChangeCount() != changesBefore + 1 || !key || query.empty() ||
        object.connectionKey <= 0 || !NamesHeldTable(object, statementName, exists)) {
        if (!held.reads.empty())
            held.GiveUp();
        return;
    }
    held.changes = changesBefore + 1;
    // Any other read (of another connection to the same database, say) may
    // hold the table too: it is read again when asked.
    std::vector<HeldTableCatalog::Read> kept;
    for (HeldTableCatalog::Read& read : held.reads) {
        if (read.connectionKey != object.connectionKey || read.query != query)
            continue;
        if (exists)
            read.names.insert(*key);
        else
            read.names.erase(*key);
        kept.push_back(std::move(read));
    }
    held.reads = std::move(kept);
}

bool TargetOperations::DropTable(structVqlObject& object, bool execute)
{
    ClearDiagnostics();
    if (!TableExists(object))
        return false;
    if (execute && object.existsInTarget == 0) {
        lastError = object.typeName + L" " + object.qualifiedName + L" does not exist.";
        return true;
    }

    if (object.dbType == TargetDatabaseType::Tabular) {
        // The runner drops the table itself: there is no statement to give.
        if (!execute)
            return true;
        bool dropped = false;
        const bool ran =
            RunTabularProgram(*this, object, L"--drop-table", [&](int launched, const MsasTabularRunner& runner) {
                ReportTabularRunResult(launched, runner);
                dropped = launched == MsasTabularRunner::Ran && (runner.resultCode == 1 || runner.resultCode == -1);
            });
        if (!ran || !dropped)
            return false;
        object.existsInTarget = 0;
        return true;
    }

    if (object.dbType == TargetDatabaseType::Hive) {
        if (execute) {
            if (!RunAdapterJob(object.connectionKey, object.objKey, TableDropAdapterAction))
                return false;
        } else {
            std::vector<CString> lines;
            if (!DropWithAdapter(object, object.objKey, lines))
                return false;
            for (const CString& line : lines)
                messageBuffer += line + separator;
        }
        if (execute)
            object.existsInTarget = 0;
        return true;
    }

    if (object.dbType == TargetDatabaseType::Oracle && object.objType == AggregateObjectType) {
        // An aggregate may stand as a materialized view: that goes first, and
        // its failure is no reason to keep the table.
        const CString dropView = L"DROP MATERIALIZED VIEW " + object.secondQualifiedName + L" " + object.terminator;
        messageBuffer += dropView + separator;
        if (execute) {
            PooledConnection taken;
            if (!Acquire(object.connectionKey, taken))
                return false;
            if (!OdbcSucceeded(ExecuteText(taken.statement, dropView)))
                view->ShowLastSql(dropView);
            ReleaseConnection(taken.slot);
        }
    }

    CString sql;
    // The name our own drop statement gives, for the held catalog to follow;
    // empty for the connection's own statement and for Greenplum's, whose
    // CASCADE takes dependent views along (the read lists views too).
    CString droppedName;
    if (object.dbType == TargetDatabaseType::Custom) {
        structVqlConnection connection;
        if (!ReadConnection(object.connectionKey, connection))
            return false;
        if (!connection.attributeValues.dropTableSql.empty()) {
            sql = metaCom->ReplaceParameterTokens(StripSqlComments(connection.attributeValues.dropTableSql));
            metaCom->StringSubstitutions(object, sql, false);
        }
    }
    if (sql.empty()) {
        sql = L"DROP TABLE " + object.secondQualifiedName;
        if (object.dbType == TargetDatabaseType::Greenplum)
            sql += L" CASCADE";
        else
            droppedName = object.secondQualifiedName;
        if (object.dbType == TargetDatabaseType::Oracle) {
            // Oracle 8 and 9 know no PURGE.
            PooledConnection taken;
            if (!Acquire(object.connectionKey, taken))
                return false;
            const CString version = ToUpperCase(pool[taken.slot].dbmsVersion);
            ReleaseConnection(taken.slot);
            if (version.find(L"ORACLE8") == CString::npos && version.find(L"ORACLE9") == CString::npos)
                sql += L" PURGE";
        }
        sql += object.terminator;
    }
    messageBuffer += sql + separator;
    if (execute) {
        PooledConnection taken;
        if (!Acquire(object.connectionKey, taken))
            return false;
        const std::uint64_t changesBefore = CatalogChangeCount();
        if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, sql), sql, L"Drop failed!\n", true, true, true,
                            true, true))
            return false;
        ReleaseConnection(taken.slot);
        object.existsInTarget = 0;
        FollowTableChange(object, false, changesBefore, droppedName);
    }
    return true;
}

}  // namespace Orvalin::TargetAccess
