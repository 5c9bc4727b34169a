#include <sqlext.h>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/TargetFields.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/StripSqlComments.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/ObjectSql.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

constexpr int SqlServerType = 2;
constexpr int Db2Type = 3;
constexpr int TeradataType = 4;
constexpr int OracleType = 5;
constexpr int NetezzaType = 6;
constexpr int GreenplumType = 7;
constexpr int HiveType = 8;
constexpr int ParAccelType = 10;
constexpr int PdwType = 11;
constexpr int TabularType = 12;
constexpr int CustomType = 13;

constexpr std::size_t StorageAreaWidth = 64;  // 130 bytes with the terminator
constexpr std::size_t ServerInfoBytes = 512;
constexpr std::size_t ReorgPendingWidth = 127;         // 256 bytes
constexpr std::size_t ProcedureArgumentsWidth = 1024;  // 2050 bytes

// The fixed argument list of the job procedures the product writes on
// Greenplum and ParAccel, which a drop of such a function must name.
constexpr const wchar_t* JobProcedureArguments =
    L"(p_sequence   integer, p_job_name   varchar(256), p_task_name  varchar(256), p_job_id     integer, "
    L"p_task_id    integer, p_parameters varchar[][], p_return_msg varchar(1024), p_status     integer)";

// The statement listing the storage areas of a database type; empty for a
// type that has none.
TargetSql StorageAreaQuery(int databaseType, bool partitioned, const CString& partitionText)
{
    switch (databaseType) {
        case SqlServerType:
            if (partitioned && !partitionText.empty())
                return L"SELECT DISTINCT name + " +
                       TakeTargetFieldSql(RdbmsType::SqlServer, TargetField::PartitionText,
                                          L"The list of storage areas", L"(" + partitionText + L")") +
                       L" FROM sys.partition_schemes ORDER BY 1;";
            return TargetSql(
                L"SELECT DISTINCT groupname FROM dbo.sysfilegroups WHERE UPPER(groupname) <> 'PRIMARY' ORDER BY 1;");
        case Db2Type:
            return TargetSql(
                L"SELECT DISTINCT tbspace FROM syscat.tablespaces WHERE datatype IN ('A','L') ORDER BY tbspace;");
        case TeradataType:
            return TargetSql(
                L"SELECT DISTINCT databasename FROM dbc.databases WHERE DBKind IN ('D','U') AND databasename NOT "
                L"IN ('All','console','Crashdumps','DBC','DBCMANAGER','PUBLIC','dbcmngr','dbqrymgr','SysAdmin',"
                L"'SystemFe','Sys_Calendar','TDPUSER') ORDER BY DatabaseName;");
        case OracleType:
            return TargetSql(L"SELECT DISTINCT tablespace_name FROM user_tablespaces ORDER BY tablespace_name");
        case GreenplumType:
        case ParAccelType:
            return TargetSql(L"SELECT DISTINCT spcname FROM pg_catalog.pg_tablespace ORDER BY spcname;");
        default:
            return {};
    }
}

// The values of a procedure's record as its target takes them.
ObjectSql ProcedureSql(const structVqlProcedure& procedure)
{
    return ObjectSql(procedure.dbType, L"The procedure " + procedure.name, procedure.terminator);
}

// The start of a procedure's drop statement on its database type, before
// its qualified name; the argument text is set where the drop needs it.
TargetSql DropProcedureStart(structVqlProcedure& procedure, TargetSql& arguments)
{
    const ObjectSql take = ProcedureSql(procedure);
    const bool function = IsFunctionProcedureType(procedure.procType);
    const bool stored = IsStoredProcedureType(procedure.procType);
    switch (procedure.dbType) {
        case SqlServerType:
            return L"IF EXISTS (SELECT name FROM   sysobjects WHERE  id = object_id(N" +
                   take.Literal(take.Qualified(procedure.qualifiedName)) + L")" +
                   (function ? TargetSql(L" AND    ( type = 'FN' OR type = 'IF' OR type = 'TF' ))  DROP FUNCTION ")
                             : TargetSql(L" AND    type = 'P')  DROP PROCEDURE "));
        case TeradataType:
            return stored     ? TargetSql(L" DROP PROCEDURE ")
                   : function ? TargetSql(L" DROP FUNCTION ")
                              : TargetSql(L" DROP MACRO ");
        case Db2Type:
            return stored ? TargetSql(L" DROP PROCEDURE ") : TargetSql(L" DROP FUNCTION ");
        case GreenplumType:
        case ParAccelType:
            procedure.arguments = JobProcedureArguments;
            arguments = TargetSql(JobProcedureArguments);
            return TargetSql(L"DROP FUNCTION ");
        default:
            return function ? TargetSql(L"DROP FUNCTION ") : TargetSql(L"DROP PROCEDURE ");
    }
}

}  // namespace

bool TargetOperations::ListStorageAreas(int connectionKey, int databaseType, bool partitioned,
                                        const CString& partitionText, int& count, std::vector<CString>& areas)
try {
    count = 0;
    areas.clear();
    const TargetSql sql = StorageAreaQuery(databaseType, partitioned, partitionText);
    if (sql.empty())
        return false;
    PooledConnection taken;
    if (!Acquire(connectionKey, taken))
        return false;
    lastSql = sql.Text();
    lastReturnCode = ExecuteText(taken.statement, sql);
    const bool ran = OdbcSucceeded(lastReturnCode);
    if (ran) {
        MetaBoundColumns columns;
        const std::size_t name = columns.AddText(StorageAreaWidth);
        columns.Bind(taken.statement);
        while (OdbcSucceeded(SQLFetch(taken.statement))) {
            const CString area = columns.Text(name);
            if (!area.empty()) {
                areas.push_back(area);
                ++count;
            }
        }
    } else {
        // The caller learns why from the driver's own message.
        ReadDiagnostic(taken.slot);
        lastError = LastDiagMessage();
    }
    ReleaseConnection(taken.slot);
    return ran;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

bool TargetOperations::GetServerAndDatabase(const structVqlConnection& connection, CString& serverName, CString& port,
                                            CString& databaseName, CString& userName, CString& password)
{
    if (connection.odbcSource.empty()) {
        lastError = L"No ODBC source string set";
        return false;
    }
    serverName = connection.attributeValues.dbServer;
    port = connection.attributeValues.dbPort;
    databaseName = connection.databaseId;
    userName = connection.credentials.odbcUser;
    password = connection.credentials.odbcPassword;
    if (connection.databaseType != HiveType && (serverName.empty() || databaseName.empty())) {
        PooledConnection taken;
        if (Acquire(connection.objKey, taken)) {
            if (serverName.empty())
                serverName = InfoText(taken.connection, SQL_SERVER_NAME, ServerInfoBytes);
            if (databaseName.empty())
                databaseName = InfoText(taken.connection, SQL_DATABASE_NAME, ServerInfoBytes);
            ReleaseConnection(taken.slot);
        }
    }
    return !serverName.empty() && !databaseName.empty();
}

bool TargetOperations::IsTargetLocationChanged(const structVqlObject& first, const structVqlObject& second)
{
    if (first.dbType != second.dbType)
        return true;
    switch (first.dbType) {
        case SqlServerType:
        case OracleType:
        case NetezzaType:
        case GreenplumType:
        case HiveType:
        case PdwType:
        case TabularType:
        case CustomType: {
            if (first.targetKey > 0 && second.targetKey == first.targetKey)
                return false;
            CString schema = second.schema;
            if (schema.empty() && !first.schema.empty())
                schema = first.dbType == SqlServerType ? CString(L"dbo")
                         : first.dbType == OracleType  ? MetaUserName()
                                                       : CString();
            if (!EqualsIgnoreUpperCase(schema, first.schema))
                return true;
            if (!first.database.empty() && !second.database.empty())
                return !EqualsIgnoreUpperCase(first.database, second.database);
            structVqlConnection connections[2];
            const structVqlObject* records[2] = {&first, &second};
            for (int i = 0; i < 2; ++i) {
                connections[i].objKey = records[i]->connectionKey;
                if (metaCom == nullptr || !metaCom->GetConnection(connections[i], false)) {
                    lastError =
                        L"Failed to retrieve info for connection " + std::to_wstring(records[i]->connectionKey) + L".";
                    view->ShowError(lastError);
                    return false;
                }
            }
            // Only a move to or from the data warehouse's own database is a
            // move between databases.
            if (connections[0].attributeValues.isDataWarehouse == connections[1].attributeValues.isDataWarehouse)
                return false;
            const CString firstDatabase = first.database.empty() ? connections[0].databaseId : first.database;
            const CString secondDatabase = second.database.empty() ? connections[1].databaseId : second.database;
            return !EqualsIgnoreUpperCase(firstDatabase, secondDatabase);
        }
        case TeradataType: {
            structVqlObject located = second;
            if (located.database.empty() && metaCom != nullptr)
                metaCom->GetTeradataDefaultDatabase(located);
            return !EqualsIgnoreUpperCase(located.database, first.database);
        }
        default:
            return false;
    }
}

std::int32_t TargetOperations::CountRows(const structVqlObject& object)
try {
    ClearDiagnostics();
    if (object.dbType == TabularType || object.existsInTarget == 0)
        return -1;
    const ObjectSql take(object);
    TargetSql sql;
    if (object.dbType == CustomType) {
        structVqlConnection connection;
        if (!ReadConnection(object.connectionKey, connection))
            return -1;
        if (!connection.attributeValues.rowCountSql.empty()) {
            sql = take(TargetField::ConnectionSql, StripSqlComments(connection.attributeValues.rowCountSql));
            metaCom->ReplaceParameterTokens(sql);
            metaCom->StringSubstitutions(object, sql, false);
        }
    }
    if (sql.empty())
        sql = L"SELECT COUNT(1) FROM " + take.Qualified(object.qualifiedName) + L" " + take.Terminator();

    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return -1;
    MetaBoundColumns columns;
    const std::size_t rows = columns.AddInteger();
    columns.Bind(taken.statement);
    // A count the target refuses leaves no result: its diagnostic is the one
    // to report, where a fetch would only be refused as out of sequence.
    const SQLRETURN executed = ExecuteText(taken.statement, sql);
    const SQLRETURN fetched = OdbcSucceeded(executed) ? SQLFetch(taken.statement) : executed;
    if (fetched == SQL_NO_DATA) {
        ReleaseConnection(taken.slot);
        return -1;
    }
    if (!OdbcSucceeded(fetched)) {
        lastSql = sql.Text();
        ReadDiagnostic(taken.slot);
        if (nativeError != 100) {
            ReportFailure(sql.Text(), L"Attempt to count rows has failed!\n", false);
            const CString state = LastSqlState();
            ReleaseConnection(taken.slot);
            if (state == L"S0002" || state == L"08S01")
                CloseConnection(taken.slot);
            return -1;
        }
        if (!OdbcSucceeded(executed)) {
            ReleaseConnection(taken.slot);
            return -1;
        }
    }
    const std::int32_t count = columns.Integer(rows);
    ReleaseConnection(taken.slot);
    return count;
} catch (const TargetValueRefused& refusal) {
    Refused(refusal);
    return -1;
}

bool TargetOperations::IsReorgPending(const structVqlObject& object)
try {
    if (object.dbType != Db2Type)
        return false;
    const ObjectSql take(object);
    const TargetSql sql = L"SELECT REORG_PENDING FROM TABLE(SYSPROC.ADMIN_GET_TAB_INFO(" +
                          take.Catalogued(TargetField::Schema, object.schema) + L"," +
                          take.Catalogued(TargetField::ObjectName, object.name) + L"))" + take.Terminator();
    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return false;
    MetaBoundColumns columns;
    const std::size_t pending = columns.AddText(ReorgPendingWidth);
    columns.Bind(taken.statement);
    CString value;
    if (OdbcSucceeded(ExecuteText(taken.statement, sql)) && SQLFetch(taken.statement) == SQL_SUCCESS)
        value = columns.Text(pending);
    ReleaseConnection(taken.slot);
    return !value.empty() && value.front() == L'Y';
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

bool TargetOperations::ReorgTable(const structVqlObject& object)
try {
    if (object.dbType != Db2Type)
        return false;
    const ObjectSql take(object);
    const TargetSql sql = L"CALL SYSPROC.ADMIN_CMD(" +
                          take.Literal(L"REORG TABLE " + take.Qualified(object.secondQualifiedName)) + L") " +
                          take.Terminator();
    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return false;
    // A reorganisation the database refuses is a failure, not a success.
    if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, sql), sql.Text(),
                        L"Attempt to reorganise table has failed!\n", true, true, true, false, true))
        return false;
    ReleaseConnection(taken.slot);
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

bool TargetOperations::DropProcedure(structVqlProcedure& procedure, bool execute)
try {
    ClearDiagnostics();
    procedure.arguments.clear();
    const ObjectSql take = ProcedureSql(procedure);
    TargetSql start;
    TargetSql arguments;
    if (procedure.dbType == NetezzaType) {
        // A Netezza procedure is dropped by its signature.
        const TargetSql lookup = L"SELECT arguments FROM _v_procedure WHERE UPPER(procedure) = UPPER(" +
                                 take.Catalogued(TargetField::ProcedureName, procedure.name) + L")" + take.Terminator();
        PooledConnection taken;
        if (!Acquire(procedure.connectKey, taken))
            return false;
        MetaBoundColumns columns;
        const std::size_t signature = columns.AddText(ProcedureArgumentsWidth);
        columns.Bind(taken.statement);
        if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, lookup), lookup.Text(),
                            L"Attempt to determine SP arguments has failed!\n", true, true, true, true, true))
            return false;
        const SQLRETURN fetched = SQLFetch(taken.statement);
        if (fetched == SQL_NO_DATA) {
            ReleaseConnection(taken.slot);
            return true;
        }
        if (CheckOdbcResult(taken.slot, fetched, lookup.Text(), L"Attempt to fetch SP arguments has failed!\n", true,
                            true, true, true, true))
            return false;
        procedure.arguments = columns.Text(signature);
        ReleaseConnection(taken.slot);
        arguments = take(TargetField::ProcedureSignature, procedure.arguments);
        start =
            IsFunctionProcedureType(procedure.procType) ? TargetSql(L"DROP FUNCTION ") : TargetSql(L"DROP PROCEDURE ");
    } else {
        start = DropProcedureStart(procedure, arguments);
    }
    const TargetSql sql = start + take.Qualified(procedure.qualifiedName) + arguments + take.Terminator();
    Compose(sql);
    if (!execute)
        return true;

    // On SQL Server a procedure without a target of its own lives in the
    // repository's database.
    const int connectionKey = procedure.dbType == SqlServerType && procedure.targetKey <= 0 ? 0 : procedure.connectKey;
    const TargetSql database = take(TargetField::ProcedureDatabase, procedure.database);
    PooledConnection taken;
    if (!Acquire(connectionKey, taken))
        return false;
    UseDatabase(taken.slot, database);
    if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, sql), sql.Text(),
                        L"Attempt to drop procedure has failed!\n", true, true, true, true, true))
        return false;
    ReleaseConnection(taken.slot);
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

CString TargetOperations::RenameInObjectRecord(structVqlObject& object, const CString& newName)
{
    if (!object.name.empty()) {
        for (CString* text : {&object.qualifiedName, &object.secondQualifiedName, &object.schemaQualifiedName}) {
            for (std::size_t at = text->find(object.name); at != CString::npos;
                 at = text->find(object.name, at + newName.size()))
                text->replace(at, object.name.size(), newName);
        }
    }
    object.name = newName;
    return newName;
}

}  // namespace Orvalin::TargetAccess
