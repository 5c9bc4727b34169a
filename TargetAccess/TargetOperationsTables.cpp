// Whether a table exists on its target, and its drop. A catalog query
// compares the catalog's names with the text the catalog holds for the
// object's names (TargetCatalogName: a delimited name without its
// delimiters, a regular one folded as its RDBMS folds it), exactly: no
// UPPER of the catalog's collation, which would miss a delimited name and
// fold letters beyond ASCII its own way.
#include <sqlext.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TargetNames.h"
#include "MetaAccess/MsasTabularRunner.h"
#include "MetaAccess/StripSqlComments.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/ObjectSql.h"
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
TargetSql ExistenceQuery(const structVqlObject& object)
{
    const bool view = IsViewObject(object);
    const ObjectSql take(object);
    const auto name = [&] { return take.Catalogued(TargetField::ObjectName, object.name); };
    const auto schema = [&] { return take.Catalogued(TargetField::Schema, object.schema); };
    TargetSql sql;
    switch (object.dbType) {
        case TargetDatabaseType::SqlServer:
            // The server resolves the name itself, as a statement names it.
            sql = L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N" +
                  take.Literal(take(TargetField::Schema, object.schema) + L"." +
                               take(TargetField::ObjectName, object.name)) +
                  L") ";
            break;
        case TargetDatabaseType::Db2:
            sql = L"SELECT COUNT(1) FROM syscat.tables WHERE tabname = " + name() + L" AND   TabSchema = " + schema() +
                  L" ";
            break;
        case TargetDatabaseType::Teradata:
            // The catalog compares names without regard to case, as Teradata
            // names are.
            sql = L"SELECT COUNT(1) FROM DBC.TablesV WHERE TableName = " + name() + L" AND   DatabaseName = " +
                  take.Catalogued(TargetField::TargetDatabase, object.database) + L" ";
            break;
        case TargetDatabaseType::Oracle:
            sql = view ? L"SELECT COUNT(1) FROM all_views WHERE view_name = " + name() + L" AND   owner = " + schema() +
                             L" "
                       : L"SELECT COUNT(1) FROM all_tables WHERE table_name = " + name() + L" AND   owner = " +
                             schema() + L" ";
            break;
        case TargetDatabaseType::Netezza:
            sql = view ? L"SELECT COUNT(1) FROM _v_view WHERE viewname = " + name() + L" "
                       : L"SELECT COUNT(1) FROM _v_table WHERE tablename = " + name() + L" ";
            if (!object.schema.empty())
                sql += L"AND   schema = " + schema() + L" ";
            break;
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
            sql = (view ? TargetSql(L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.VIEWS ")
                        : TargetSql(L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES ")) +
                  L"WHERE table_name = " + name() + L" ";
            if (!object.schema.empty())
                sql += L"AND   table_schema = " + schema() + L" ";
            break;
        case TargetDatabaseType::Pdw:
            sql = L"SELECT COUNT(1) FROM sys.objects WHERE object_id = object_id(N" +
                  take.Literal(take.Qualified(object.qualifiedName)) + L") ";
            break;
        default:
            return {};
    }
    return sql + take.Terminator();
}

// The one query that reads every table name the object's counting query
// could count: the same catalog and the same schema (database) condition,
// without the name's. Empty for views and for the types whose query finds
// the table otherwise (by the server's own name resolution).
TargetSql TableCatalogQueryOf(const structVqlObject& object)
{
    if (IsViewObject(object))
        return {};
    const ObjectSql take(object);
    const auto schema = [&] { return take.Catalogued(TargetField::Schema, object.schema); };
    TargetSql sql;
    switch (object.dbType) {
        case TargetDatabaseType::Db2:
            sql = L"SELECT tabname FROM syscat.tables WHERE TabSchema = " + schema() + L" ";
            break;
        case TargetDatabaseType::Teradata:
            sql = L"SELECT TableName FROM DBC.TablesV WHERE DatabaseName = " +
                  take.Catalogued(TargetField::TargetDatabase, object.database) + L" ";
            break;
        case TargetDatabaseType::Oracle:
            sql = L"SELECT table_name FROM all_tables WHERE owner = " + schema() + L" ";
            break;
        case TargetDatabaseType::Netezza:
            sql = TargetSql(L"SELECT tablename FROM _v_table ");
            if (!object.schema.empty())
                sql += L"WHERE schema = " + schema() + L" ";
            break;
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
            sql = TargetSql(L"SELECT table_name FROM INFORMATION_SCHEMA.TABLES ");
            if (!object.schema.empty())
                sql += L"WHERE table_schema = " + schema() + L" ";
            break;
        default:
            return {};
    }
    return sql + take.Terminator();
}

// Db2 and Teradata compare names padded with blanks.
bool PaddedNames(int databaseType)
{
    return databaseType == TargetDatabaseType::Db2 || databaseType == TargetDatabaseType::Teradata;
}

// Teradata's catalog compares names without regard to case; the others
// hold a name as its RDBMS folded it.
bool CaselessCatalog(int databaseType)
{
    return databaseType == TargetDatabaseType::Teradata;
}

// The key under which a held catalog finds the object's name: the text the
// catalog holds for it (its ASCII letters upper-cased where the catalog
// compares without regard to case). None for a name the catalog's comparison
// might treat otherwise than that (on a caseless catalog, characters outside
// ASCII; blanks at its ends).
std::optional<std::wstring> AskedNameKey(const structVqlObject& object)
{
    const std::wstring name = TargetCatalogName(static_cast<RdbmsType>(object.dbType), object.name);
    if (name.empty() || name.front() == L' ' || name.back() == L' ')
        return std::nullopt;
    if (!CaselessCatalog(object.dbType))
        return name;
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
try {
    ClearDiagnostics();
    if (object.existsInTarget == 0 || object.existsInTarget == 1)
        return true;

    const ObjectSql take(object);
    const TargetSql counting = ExistenceQuery(object);
    if (!counting.empty()) {
        const TargetSql database = take(TargetField::TargetDatabase, object.database);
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
            UseDatabase(taken.slot, database);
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
            CheckOdbcResult(taken.slot, executed, counting.Text(), ExistenceFailure, true, true, true, true, true))
            return false;
        count = -1;
        const SQLRETURN fetched = OdbcSucceeded(executed) ? SQLFetch(taken.statement) : SQL_NO_DATA;
        if (fetched != SQL_NO_DATA) {
            if (CheckOdbcResult(taken.slot, fetched, counting.Text(), ExistenceFailure, true, true, true, true, true))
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
            const TargetSql probe =
                L"SELECT 1 FROM " + take.Qualified(object.qualifiedName) + L" WHERE 1 = 0" + take.Terminator();
            PooledConnection taken;
            if (!Acquire(object.connectionKey, taken))
                return false;
            const SQLRETURN ran = ExecuteText(taken.statement, probe);
            ReleaseConnection(taken.slot);
            object.existsInTarget = OdbcSucceeded(ran) ? 1 : 0;
            return true;
        }
        case TargetDatabaseType::Hive: {
            const CString schema = metaCom != nullptr ? metaCom->GetObjectSchema(object) : object.schema;
            const TargetSql sql = L"SHOW TABLES IN " + take(TargetField::Schema, schema) + L" " +
                                  take.Catalogued(TargetField::ObjectName, object.name);
            PooledConnection taken;
            if (!Acquire(object.connectionKey, taken))
                return false;
            if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, sql), sql.Text(), ExistenceFailure, true, true,
                                true, true, true))
                return false;
            const SQLRETURN fetched = SQLFetch(taken.statement);
            if (fetched == SQL_NO_DATA) {
                object.existsInTarget = 0;
            } else {
                if (CheckOdbcResult(taken.slot, fetched, sql.Text(), ExistenceFailure, true, true, true, true, true))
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
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// What HoldTableCatalog keeps: per connection and catalog query, the names
// the query read as AskedNameKey keys them, valid while CatalogChangeCount
// stays at `changes`.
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
    const std::optional<std::wstring> key = AskedNameKey(object);
    if (!key)
        return std::nullopt;
    const CString query = TableCatalogQueryOf(object).Text();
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
    const TargetSql query = TableCatalogQueryOf(object);
    HeldTableCatalog::Read read{object.connectionKey, query.Text(), {}};
    std::array<SQLWCHAR, CatalogNameCapacity + 1> units{};
    SQLLEN indicator = 0;
    SQLBindCol(statement, 1, SQL_C_WCHAR, units.data(), sizeof units, &indicator);
    bool complete = OdbcSucceeded(ExecuteCatalogRead(statement, query));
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
        read.names.insert(CaselessCatalog(object.dbType) ? ToAsciiUpper(name) : name);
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
    const std::optional<std::wstring> key = AskedNameKey(object);
    const CString query = TableCatalogQueryOf(object).Text();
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
try {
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

    const ObjectSql take(object);
    if (object.dbType == TargetDatabaseType::Oracle && object.objType == AggregateObjectType) {
        // An aggregate may stand as a materialized view: that goes first, and
        // its failure is no reason to keep the table.
        const TargetSql dropView =
            L"DROP MATERIALIZED VIEW " + take.Qualified(object.secondQualifiedName) + L" " + take.Terminator();
        Compose(dropView);
        if (execute) {
            PooledConnection taken;
            if (!Acquire(object.connectionKey, taken))
                return false;
            if (!OdbcSucceeded(ExecuteText(taken.statement, dropView)))
                view->ShowLastSql(dropView.Text());
            ReleaseConnection(taken.slot);
        }
    }

    TargetSql sql;
    // The name our own drop statement gives, for the held catalog to follow;
    // empty for the connection's own statement and for Greenplum's, whose
    // CASCADE takes dependent views along (the read lists views too).
    CString droppedName;
    if (object.dbType == TargetDatabaseType::Custom) {
        structVqlConnection connection;
        if (!ReadConnection(object.connectionKey, connection))
            return false;
        if (!connection.attributeValues.dropTableSql.empty()) {
            sql = take(TargetField::ConnectionSql, StripSqlComments(connection.attributeValues.dropTableSql));
            metaCom->ReplaceParameterTokens(sql);
            metaCom->StringSubstitutions(object, sql, false);
        }
    }
    if (sql.empty()) {
        sql = L"DROP TABLE " + take.Qualified(object.secondQualifiedName);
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
        sql += take.Terminator();
    }
    Compose(sql);
    if (execute) {
        PooledConnection taken;
        if (!Acquire(object.connectionKey, taken))
            return false;
        const std::uint64_t changesBefore = CatalogChangeCount();
        if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, sql), sql.Text(), L"Drop failed!\n", true, true,
                            true, true, true))
            return false;
        ReleaseConnection(taken.slot);
        object.existsInTarget = 0;
        FollowTableChange(object, false, changesBefore, droppedName);
    }
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

}  // namespace Orvalin::TargetAccess
