// Views and view replications on target databases: a view's statement from
// its columns and definition (or the user's own statement, or a linked DDL
// template; the adapter on Hive), its drop, and the copies of it that
// vq_view_repl asks for, each selecting from the view on a target of its
// own.
#include <sqlext.h>

#include <memory>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/StripSqlComments.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/TargetDatabaseTypes.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"
#include "TemplateTypes/TemplateTypes.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

constexpr int ViewAdapterCreateAction = 2;
constexpr int ViewAdapterDropAction = 1;
constexpr int ViewReplicationTypeKey = 68;
constexpr std::size_t MaxViewSourceTables = 2048;
const wchar_t* const RowLockMode = L"LOCK ROW FOR ACCESS";
const wchar_t* const NoSourceTables = L"The specified view had no src tables defined. Aborting...";

// One row of vq_view_repl with its target's location.
struct ViewReplicationRow {
    int replicationKey = -1;
    CString viewName;
    int targetKey = 0;
    CString database;
    CString schema;
    CString where;
    CString lockMode;
    int connectionKey = 0;
    CString targetDatabase;
    CString targetSchema;
};

CString ViewMessage(const structVqlObject& object, const wchar_t* tail)
{
    return object.typeName + L" " + object.qualifiedName + tail;
}

// The verb of a view statement on SQL Server and Teradata: an existing view
// is altered (replaced), unless a script of it is being written.
CString ViewVerb(int databaseType, bool exists, bool execute, bool scriptForm, bool greenplumReplaces)
{
    const bool replaceExisting = exists && !(!execute && scriptForm);
    switch (databaseType) {
        case TargetDatabaseType::SqlServer:
            return replaceExisting ? L"ALTER VIEW " : L"CREATE VIEW ";
        case TargetDatabaseType::Teradata:
            return replaceExisting ? L"REPLACE VIEW " : L"CREATE VIEW ";
        case TargetDatabaseType::Oracle:
        case TargetDatabaseType::Netezza:
        case TargetDatabaseType::ParAccel:
            return L"CREATE OR REPLACE VIEW ";
        case TargetDatabaseType::Greenplum:
            return greenplumReplaces ? L"CREATE OR REPLACE VIEW " : L"CREATE VIEW ";
        default:
            return L"CREATE VIEW ";
    }
}

CString TitleClause(const CString& displayName)
{
    return L" (TITLE '" + EscapeSqlQuotes(displayName) + L"')";
}

// A view's source table: its name as the columns give it, and the full name
// of the repository object of that name (the name itself without one).
struct ViewSourceTable {
    CString name;
    CString qualifiedName;
};

// The Teradata lock clauses of a view over the source tables.
CString ViewLockClauses(const CString& lockMode, const std::vector<ViewSourceTable>& tables)
{
    CString clauses;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (lockMode == RowLockMode) {
            if (i == 0)
                clauses += L"\n" + lockMode;
        } else if (!lockMode.empty()) {
            clauses += L"\nLOCK TABLE " + tables[i].qualifiedName + L" FOR " + lockMode;
        }
    }
    return clauses;
}

bool BeginsWithFrom(const CString& text)
{
    const std::size_t first = text.find_first_not_of(L" \t\r\n");
    return first != CString::npos && text.size() - first >= 4 &&
           EqualsIgnoreAsciiCase(std::wstring_view(text).substr(first, 4), L"from");
}

// Lines of a statement for SQL Server and Teradata: CR LF, whatever the
// template or the repository wrote.
CString WithCrLf(const CString& text)
{
    CString plain;
    for (const wchar_t c : text)
        if (c != L'\r')
            plain += c;
    return ReplaceAll(plain, L"\n", L"\r\n");
}

// The pieces of a text at each separator.
std::vector<CString> SeparatedPieces(const CString& text, const CString& separator)
{
    std::vector<CString> pieces;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = text.find(separator, at);
        if (next == CString::npos) {
            pieces.push_back(text.substr(at));
            return pieces;
        }
        pieces.push_back(text.substr(at, next - at));
        at = next + separator.size();
    }
}

}  // namespace

bool TargetOperations::CreateView(structVqlObject& viewObject, structVqlViewInfo& viewInfo, bool execute,
                                  bool regenerate, bool scriptForm)
{
    ClearDiagnostics();
    if (execute && !TableExists(viewObject) && !scriptForm)
        return false;
    if (viewObject.existsInTarget == 1 && viewInfo.canReplace == 0 && execute) {
        lastError = ViewMessage(viewObject, L" already exists.");
        return false;
    }
    if (regenerate) {
        viewInfo.isUserDefined = 0;
        viewInfo.isFullStatement = 0;
        viewInfo.definition.clear();
    }
    if (metaCom == nullptr) {
        lastError = L"No repository access for the view.";
        return false;
    }
    const int type = viewObject.dbType;

    CString sql;
    bool adapterMade = false;
    if (viewInfo.isFullStatement != 0) {
        sql = viewInfo.definition;
    } else {
        TemplateType templateType;
        if (!EvaluateDdlTemplate(viewObject, CreateDdlTemplateKind, sql, templateType) && !lastError.empty())
            return false;
        if (sql.empty() && type == TargetDatabaseType::Hive) {
            if (!execute) {
                std::vector<CString> lines;
                if (!CreateWithAdapter(viewObject, viewObject.objKey, lines))
                    return false;
                for (const CString& line : lines)
                    messageBuffer += line + separator;
                return true;
            }
            if (!RunAdapterJob(viewObject.connectionKey, viewObject.objKey, ViewAdapterCreateAction))
                return false;
            adapterMade = true;
        }
    }

    if (!adapterMade) {
        if (sql.empty()) {
            sql = ViewVerb(type, viewObject.existsInTarget == 1, execute, scriptForm, false) + L"$OBJECT$(\n";
            std::unique_ptr<structVqlColumns> columns = structVqlColumns::Create();
            columns->objKey = viewObject.objKey;
            columns->objType = viewObject.objType;
            columns->dbType = type;
            if (!metaCom->GetColumnInfo(viewObject, *columns)) {
                lastError = metaCom->lastError;
                return false;
            }
            CString selectList;
            std::vector<ViewSourceTable> tables;
            for (int i = 1; i <= columns->count; ++i) {
                const structVqlColumn& column = columns->columns[static_cast<std::size_t>(i)];
                if (i > 1) {
                    sql += L", \n";
                    selectList += L", \n";
                }
                sql += column.colName;
                if (!column.transformCode.empty()) {
                    selectList += column.transformCode;
                } else {
                    if (!column.sourceTable.empty())
                        selectList += column.sourceTable + L".";
                    selectList += column.sourceColumn;
                }
                if (type == TargetDatabaseType::Teradata && !column.displayName.empty())
                    selectList += L" (TITLE '" + EscapeSqlQuotes(column.displayName) + L"') ";
                if (column.sourceTable.empty())
                    continue;
                bool seen = false;
                for (const ViewSourceTable& table : tables)
                    seen = seen || EqualsIgnoreUpperCase(table.name, column.sourceTable);
                if (seen)
                    continue;
                if (tables.size() == MaxViewSourceTables) {
                    lastError = L"The view has more than 2048 source tables.";
                    return false;
                }
                structVqlObject source;
                source.objKey = 0;
                source.name = column.sourceTable;
                structVqlObjectLookup lookup;
                lookup.quiet = true;
                int found = CVqlMetaCom::ObjectNotFound;
                metaCom->GetObject(found, source, lookup);
                // A source refused for a name or type stands on no target:
                // the view over it is not sent either.
                if (found == CVqlMetaCom::ObjectNameRefused ||
                    (found == CVqlMetaCom::ObjectRead && metaCom->IsRefusedForTargetName(source.objKey))) {
                    lastError = L"The object " + viewObject.name + L" is not sent to its target: its source " +
                                column.sourceTable + L" (the source table of its column " + std::to_wstring(i) +
                                L") was refused for a name or data type.";
                    metaCom->NoteRefusedForTargetName(viewObject.objKey);
                    return false;
                }
                tables.push_back(
                    {column.sourceTable, found == CVqlMetaCom::ObjectRead ? source.qualifiedName : column.sourceTable});
            }

            const bool teradata = type == TargetDatabaseType::Teradata;
            const CString select = L"\nSELECT " + CString(viewInfo.isDistinct != 0 ? L"DISTINCT " : L"") + L"\n";
            if (viewInfo.isUserDefined != 0) {
                sql += L") \nAS\n" + viewInfo.definition;
            } else if (BeginsWithFrom(viewInfo.viewWhere)) {
                sql += L")\nAS";
                if (teradata) {
                    if (tables.empty()) {
                        lastError = NoSourceTables;
                        return false;
                    }
                    sql += ViewLockClauses(viewInfo.lockMode, tables);
                }
                sql += select + selectList + L" \n" + viewInfo.viewWhere;
            } else {
                sql += L") \nAS ";
                if (tables.empty()) {
                    lastError = NoSourceTables;
                    return false;
                }
                if (teradata)
                    sql += ViewLockClauses(viewInfo.lockMode, tables);
                sql += select + selectList + L" \nFROM ";
                for (std::size_t i = 0; i < tables.size(); ++i) {
                    if (i > 0)
                        sql += L"\n   , ";
                    sql += tables[i].qualifiedName + L" " + tables[i].name + L" ";
                }
                if (!viewInfo.viewWhere.empty())
                    sql += L" \n" + viewInfo.viewWhere;
            }
        }
        if (execute || !scriptForm)
            metaCom->StringSubstitutions(viewObject, sql, false);
        messageBuffer += sql + separator;
        if (!execute)
            return true;

        TaskRunContext context = view->GetTaskRunContext(viewObject);
        view->ShowLastSql(sql);
        const structVqlObject record = viewObject;
        if (!ExecuteObjectSqlBlock(record, sql, context, false))
            return false;
    }
    viewObject.existsInTarget = 1;
    metaCom->UpdateMetaTimestamps(viewObject);
    return true;
}

// The failure of a statement on a pooled connection, judged as CheckOdbcResult
// judges it (the slot released, and closed when the link is gone); true
// when the statement failed. A diagnostic of native error 100 passes when
// nativeError100Passes, and otherwise still fails, unreported.
static bool ViewStatementFailed(TargetOperations& operations, int slot, SQLRETURN code, const CString& sql,
                                const CString& failure, bool nativeError100Passes)
{
    if (OdbcSucceeded(code))
        return false;
    if (operations.CheckOdbcResult(slot, code, sql, failure, true, true, true, true, true))
        return true;
    if (nativeError100Passes)
        return false;
    operations.ReleaseConnection(slot);
    return true;
}

bool TargetOperations::DropView(structVqlObject& viewObject, bool execute)
{
    ClearDiagnostics();
    if (!TableExists(viewObject))
        return false;
    if (execute && viewObject.existsInTarget == 0) {
        lastError = ViewMessage(viewObject, L" does not exist.");
        return true;
    }
    if (metaCom == nullptr) {
        lastError = L"No repository access for the view.";
        return false;
    }
    const int type = viewObject.dbType;

    if (type == TargetDatabaseType::Hive) {
        if (!execute) {
            std::vector<CString> lines;
            if (!DropWithAdapter(viewObject, viewObject.objKey, lines))
                return false;
            for (const CString& line : lines)
                messageBuffer += line + separator;
            return true;
        }
        if (!RunAdapterJob(viewObject.connectionKey, viewObject.objKey, ViewAdapterDropAction))
            return false;
        viewObject.existsInTarget = 0;
        return true;
    }

    CString sql;
    if (type == TargetDatabaseType::Custom) {
        structVqlConnection connection;
        if (!ReadConnection(viewObject.connectionKey, connection))
            return false;
        if (!connection.attributeValues.dropViewSql.empty())
            sql = metaCom->ReplaceParameterTokens(StripSqlComments(connection.attributeValues.dropViewSql));
    }
    if (sql.empty())
        sql = L"DROP VIEW $OBJECT$" + CString(type == TargetDatabaseType::Greenplum ? L" CASCADE" : L"") +
              viewObject.terminator;
    metaCom->StringSubstitutions(viewObject, sql, false);
    messageBuffer += sql + separator;
    if (!execute)
        return true;

    PooledConnection taken;
    if (!Acquire(viewObject.connectionKey, taken))
        return false;
    if (type == TargetDatabaseType::Pdw)
        UseDatabase(taken.slot, viewObject.database);
    const SQLRETURN code = ExecuteText(taken.statement, sql);
    lastSql = sql;
    lastError.clear();
    if (ViewStatementFailed(*this, taken.slot, code, sql, L"Drop view failed!\n", false))
        return false;
    ReleaseConnection(taken.slot);
    viewObject.existsInTarget = 0;
    return true;
}

// The rows of vq_view_repl for the view, in their order; false with the
// repository's failure taken over.
static bool ReadViewReplications(TargetOperations& operations, const structVqlObject& viewObject,
                                 std::vector<ViewReplicationRow>& rows)
{
    CVqlMetaCom& meta = *operations.metaCom;
    const CString prefix = MetaSchemaPrefix();
    const CString sql =
        L"SELECT vr_repl_key, vr_view_name, vr_target_key, vr_database, vr_schema, vr_description"
        L", vr_active, vr_order, vr_view_where, vr_type_ind, vr_attributes, vr_lock_mode, dc_obj_key "
        L", dt_database, dt_schema "
        L"FROM " +
        prefix + L"vq_view_repl " + L"LEFT JOIN " + prefix + L"vq_dbc_target " + L"ON dt_target_key = vr_target_key " +
        L"LEFT JOIN " + prefix + L"vq_dbc_connect " + L"ON dc_obj_key = dt_connect_key  " + L"WHERE vr_obj_key = " +
        std::to_wstring(viewObject.objKey) + L" ORDER BY vr_order, vr_view_name, vr_repl_key " +
        MetaStatementTerminator();
    int slot = 0;
    SQLHSTMT statement = nullptr;
    if (!operations.OpenMetaSelect(sql, L"Attempt to find Views has failed!\n", slot, statement))
        return false;
    MetaBoundColumns columns;
    const std::size_t replicationKey = columns.AddInteger();
    const std::size_t viewName = columns.AddText(64);
    const std::size_t targetKey = columns.AddInteger();
    const std::size_t database = columns.AddText(64);
    const std::size_t schema = columns.AddText(64);
    columns.AddText(256);  // description
    columns.AddText(1);    // active
    columns.AddInteger();  // order
    const std::size_t where = columns.AddText(4000);
    columns.AddText(1);     // type
    columns.AddText(4000);  // attributes
    const std::size_t lockMode = columns.AddText(23);
    const std::size_t connectionKey = columns.AddInteger();
    const std::size_t targetDatabase = columns.AddText(64);
    const std::size_t targetSchema = columns.AddText(64);
    columns.Bind(statement);
    for (;;) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched == SQL_NO_DATA)
            break;
        if (operations.MetaFetchFailed(slot, fetched, sql, L"Attempt to fetch Views has failed!\n")) {
            return false;
        }
        ViewReplicationRow row;
        row.replicationKey = columns.IsNull(replicationKey) ? -1 : columns.Integer(replicationKey);
        row.viewName = TrimRightText(columns.Text(viewName));
        row.targetKey = columns.Integer(targetKey);
        row.database = TrimRightText(columns.Text(database));
        row.schema = TrimRightText(columns.Text(schema));
        row.where = columns.Text(where);
        row.lockMode = TrimRightText(columns.Text(lockMode));
        row.connectionKey = columns.Integer(connectionKey);
        row.targetDatabase = TrimRightText(columns.Text(targetDatabase));
        row.targetSchema = TrimRightText(columns.Text(targetSchema));
        rows.push_back(row);
    }
    meta.CloseMetaStatement(slot);
    return true;
}

// The record of a replica: the view's, with the replica's name, connection
// and location, its existence not yet known and its qualified names built
// for that location (its existence is asked by them).
static structVqlObject ReplicaRecord(CVqlMetaCom& meta, const structVqlObject& viewObject,
                                     const ViewReplicationRow& row)
{
    structVqlObject replica = viewObject;
    replica.name = row.viewName;
    replica.connectionKey = row.connectionKey;
    replica.existsInTarget = -1;
    if (row.targetKey > 0) {
        replica.database = row.targetDatabase;
        replica.schema = row.targetSchema;
    } else {
        replica.database = row.database;
        replica.schema = row.schema;
        if (row.targetKey == 0) {
            const int type = viewObject.dbType;
            const bool ownDatabase = type == TargetDatabaseType::SqlServer || type == TargetDatabaseType::Teradata;
            replica.database = ownDatabase ? MetaDatabase() : CString();
            if (type == TargetDatabaseType::Oracle)
                replica.schema = MetaUserName();
            else if (type == TargetDatabaseType::SqlServer)
                replica.schema = L"dbo";
            else
                replica.schema.clear();
        }
    }
    meta.RebuildObjectQualifiers(replica);
    return replica;
}

bool TargetOperations::CreateViewReplications(structVqlObject& viewObject, bool execute, bool scriptForm)
{
    ClearDiagnostics();
    if (!TableExists(viewObject) || (execute && viewObject.existsInTarget == 0))
        return false;
    if (metaCom == nullptr) {
        lastError = L"No repository access for the view.";
        return false;
    }
    const int type = viewObject.dbType;
    const bool teradata = type == TargetDatabaseType::Teradata;
    std::unique_ptr<structVqlColumns> columns = structVqlColumns::Create();
    columns->objKey = viewObject.objKey;
    columns->objType = viewObject.objType;
    columns->dbType = type;
    if (!metaCom->GetColumnInfo(viewObject, *columns)) {
        lastError = metaCom->lastError;
        return false;
    }
    std::vector<ViewReplicationRow> rows;
    if (!ReadViewReplications(*this, viewObject, rows))
        return false;

    const CString failure = L"Create " + viewObject.typeName + L" " + viewObject.qualifiedName + L" has failed.\n";
    for (const ViewReplicationRow& row : rows) {
        structVqlObject replica = ReplicaRecord(*metaCom, viewObject, row);
        if (!TableExists(replica))
            return false;

        CString preliminary;
        if (type == TargetDatabaseType::SqlServer && viewObject.targetKey < 1 && !replica.database.empty())
            preliminary = L"USE " + replica.database + L" " + viewObject.terminator;

        structVqlObject templateRecord = viewObject;
        templateRecord.objKey = row.replicationKey;
        templateRecord.objType = ViewReplicationTypeKey;
        templateRecord.parentObjKey = viewObject.objKey;
        templateRecord.parentObjType = viewObject.objType;
        CString sql;
        TemplateType templateType;
        if (!EvaluateDdlTemplate(templateRecord, CreateDdlTemplateKind, sql, templateType) && !lastError.empty())
            return false;
        if (!sql.empty()) {
            sql = ReplaceAll(sql, SqlBlockTerminator(), separator);
        } else {
            sql = ViewVerb(type, replica.existsInTarget == 1, execute, scriptForm, true);
            const CString& qualifier = teradata ? replica.database : replica.schema;
            if (!qualifier.empty())
                sql += qualifier + L".";
            sql += replica.name + L" \nAS \n";
            if (teradata) {
                if (row.lockMode == RowLockMode)
                    sql += row.lockMode + L" \n";
                else if (!row.lockMode.empty())
                    sql += L"LOCK TABLE " + viewObject.qualifiedName + L" FOR " + row.lockMode + L" \n";
            }
            sql += L"SELECT ";
            for (int i = 1; i <= columns->count; ++i) {
                const structVqlColumn& column = columns->columns[static_cast<std::size_t>(i)];
                if (i > 1)
                    sql += L", \n       ";
                sql += column.colName;
                if (teradata && !column.displayName.empty())
                    sql += TitleClause(column.displayName);
            }
            sql += L" \nFROM " + viewObject.qualifiedName + L" \n";
            if (!row.where.empty())
                sql += row.where;
            sql += viewObject.terminator;
        }
        if (execute || !scriptForm) {
            structVqlObject tokens = replica;
            metaCom->RebuildObjectQualifiers(tokens);
            metaCom->StringSubstitutions(tokens, sql, false);
        }
        if (!preliminary.empty())
            messageBuffer += preliminary + separator;
        messageBuffer += sql + separator;
        if (!execute)
            continue;

        PooledConnection taken;
        if (!Acquire(replica.connectionKey, taken))
            return false;
        std::vector<CString> pieces;
        if (!preliminary.empty())
            pieces.push_back(preliminary);
        else if (type == TargetDatabaseType::Pdw)
            UseDatabase(taken.slot, replica.database);
        if (type == TargetDatabaseType::SqlServer || teradata)
            sql = WithCrLf(sql);
        for (const CString& piece : SeparatedPieces(sql, separator))
            // A template that ends in the block terminator leaves nothing to
            // run after it.
            if (!TrimText(piece).empty())
                pieces.push_back(piece);
        for (const CString& piece : pieces) {
            const SQLRETURN code = ExecuteText(taken.statement, piece);
            lastSql = piece;
            lastError.clear();
            if (ViewStatementFailed(*this, taken.slot, code, piece, failure, true)) {
                CloseConnection(taken.slot);
                return false;
            }
            SQLFreeStmt(taken.statement, SQL_CLOSE);
        }
        CloseConnection(taken.slot);
    }
    return true;
}

bool TargetOperations::DropViewReplications(structVqlObject& viewObject, bool execute)
{
    const int type = viewObject.dbType;
    if (type == TargetDatabaseType::Hive)
        return true;
    if (metaCom == nullptr) {
        lastError = L"No repository access for the view.";
        return false;
    }
    CString customDrop;
    if (type == TargetDatabaseType::Custom) {
        structVqlConnection connection;
        if (!ReadConnection(viewObject.connectionKey, connection))
            return false;
        customDrop = connection.attributeValues.dropViewSql;
    }
    ClearDiagnostics();
    std::vector<ViewReplicationRow> rows;
    if (!ReadViewReplications(*this, viewObject, rows))
        return false;

    for (const ViewReplicationRow& row : rows) {
        structVqlObject replica = ReplicaRecord(*metaCom, viewObject, row);
        if (!TableExists(replica))
            return false;
        if (replica.existsInTarget != 1 && execute)
            continue;
        CString sql = !customDrop.empty()
                          ? metaCom->ReplaceParameterTokens(StripSqlComments(customDrop))
                          : L"DROP VIEW $OBJECT$" + CString(type == TargetDatabaseType::Greenplum ? L" CASCADE" : L"") +
                                viewObject.terminator;
        structVqlObject tokens = replica;
        metaCom->RebuildObjectQualifiers(tokens);
        metaCom->StringSubstitutions(tokens, sql, false);
        messageBuffer += sql + separator;
        if (!execute)
            continue;

        PooledConnection taken;
        if (!Acquire(replica.connectionKey, taken))
            return false;
        if (type == TargetDatabaseType::Pdw)
            UseDatabase(taken.slot, replica.database);
        const SQLRETURN code = ExecuteText(taken.statement, sql);
        lastSql = sql;
        lastError.clear();
        if (ViewStatementFailed(*this, taken.slot, code, sql, L"Drop view failed!\n", true)) {
            CloseConnection(taken.slot);
            return false;
        }
        CloseConnection(taken.slot);
    }
    return true;
}

}  // namespace Orvalin::TargetAccess
