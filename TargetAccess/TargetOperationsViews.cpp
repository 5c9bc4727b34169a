// Views and view replications on target databases: a view's statement from
// its columns and definition (or the user's own statement, or a linked DDL
// template; the adapter on Hive), its drop, and the copies of it that
// vq_view_repl asks for, each selecting from the view on a target of its
// own.
#include <sqlext.h>

#include <memory>
#include <optional>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/StripSqlComments.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/ObjectSql.h"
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
constexpr const wchar_t* RowLockMode = L"LOCK ROW FOR ACCESS";
constexpr ProgramSql Separator = L"{VQ_EOS}";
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
    bool targetConnected = false;  // the replica's target names a connection
    CString targetDatabase;
    CString targetSchema;
};

CString ViewMessage(const structVqlObject& object, const wchar_t* tail)
{
    return object.typeName + L" " + object.qualifiedName + tail;
}

// The verb of a view statement on SQL Server and Teradata: an existing view
// is altered (replaced), unless a script of it is being written.
TargetSql ViewVerb(int databaseType, bool exists, bool execute, bool scriptForm, bool greenplumReplaces)
{
    const bool replaceExisting = exists && !(!execute && scriptForm);
    switch (databaseType) {
        case TargetDatabaseType::SqlServer:
            return replaceExisting ? TargetSql(L"ALTER VIEW ") : TargetSql(L"CREATE VIEW ");
        case TargetDatabaseType::Teradata:
            return replaceExisting ? TargetSql(L"REPLACE VIEW ") : TargetSql(L"CREATE VIEW ");
        case TargetDatabaseType::Oracle:
        case TargetDatabaseType::Netezza:
        case TargetDatabaseType::ParAccel:
            return TargetSql(L"CREATE OR REPLACE VIEW ");
        case TargetDatabaseType::Greenplum:
            return greenplumReplaces ? TargetSql(L"CREATE OR REPLACE VIEW ") : TargetSql(L"CREATE VIEW ");
        default:
            return TargetSql(L"CREATE VIEW ");
    }
}

TargetSql TitleClause(const ObjectSql& take, const CString& displayName)
{
    return L" (TITLE " + take(TargetField::ColumnTitle, displayName) + L")";
}

// A view's source table: its name as the columns give it, and the full name
// of the repository object of that name (the name itself without one).
struct ViewSourceTable {
    CString name;
    TargetSql table;
    TargetSql qualifiedName;
};

// A Teradata lock mode: the program's own row lock clause, or the mode as
// the field takes it.
struct ViewLock {
    bool rowLock = false;
    TargetSql mode;
};

ViewLock LockOf(const ObjectSql& take, TargetField field, const CString& lockMode)
{
    if (lockMode == RowLockMode)
        return {true, TargetSql(RowLockMode)};
    return {false, take(field, lockMode)};
}

// The Teradata lock clauses of a view over the source tables.
TargetSql ViewLockClauses(const ViewLock& lock, const std::vector<ViewSourceTable>& tables)
{
    TargetSql clauses;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (lock.rowLock) {
            if (i == 0)
                clauses += L"\n" + lock.mode;
        } else if (!lock.mode.empty()) {
            clauses += L"\nLOCK TABLE " + tables[i].qualifiedName + L" FOR " + lock.mode;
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

}  // namespace

bool TargetOperations::CreateView(structVqlObject& viewObject, structVqlViewInfo& viewInfo, bool execute,
                                  bool regenerate, bool scriptForm)
try {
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
    const ObjectSql take(viewObject);

    TargetSql sql;
    bool adapterMade = false;
    if (viewInfo.isFullStatement != 0) {
        sql = take(TargetField::ViewDefinition, viewInfo.definition);
    } else {
        TemplateType templateType;
        CString fromTemplate;
        if (!EvaluateDdlTemplate(viewObject, CreateDdlTemplateKind, fromTemplate, templateType) && !lastError.empty())
            return false;
        sql = take(TargetField::TemplateDdl, fromTemplate);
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
            TargetSql selectList;
            std::vector<ViewSourceTable> tables;
            for (int i = 1; i <= columns->count; ++i) {
                const structVqlColumn& column = columns->columns[static_cast<std::size_t>(i)];
                if (i > 1) {
                    sql += L", \n";
                    selectList += L", \n";
                }
                sql += take(TargetField::ColumnName, column.colName);
                if (!column.transformCode.empty()) {
                    selectList += take(TargetField::ViewTransformCode, column.transformCode);
                } else {
                    if (!column.sourceTable.empty())
                        selectList += take(TargetField::SourceTable, column.sourceTable) + L".";
                    selectList += take(TargetField::SourceColumn, column.sourceColumn);
                }
                if (type == TargetDatabaseType::Teradata && !column.displayName.empty())
                    selectList += TitleClause(take, column.displayName) + L" ";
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
                const TargetSql table = take(TargetField::SourceTable, column.sourceTable);
                tables.push_back({column.sourceTable, table,
                                  found == CVqlMetaCom::ObjectRead ? take.Qualified(source.qualifiedName) : table});
            }

            const bool teradata = type == TargetDatabaseType::Teradata;
            const auto lock = [&] {
                // Its tokens replaced as every field's are, then checked.
                CString lockMode = viewInfo.lockMode;
                if (lockMode != RowLockMode)
                    if (const std::optional<CString> refusal = metaCom->TakeTargetField(
                            TargetField::ViewLockMode, static_cast<RdbmsType>(type), viewObject.name,
                            L"The object " + viewObject.name, L"its lock mode (vt_lock_mode)", lockMode))
                        throw TargetValueRefused(*refusal);
                return ViewLockClauses(LockOf(take, TargetField::ViewLockMode, lockMode), tables);
            };
            const TargetSql select =
                L"\nSELECT " + (viewInfo.isDistinct != 0 ? TargetSql(L"DISTINCT ") : TargetSql()) + L"\n";
            if (viewInfo.isUserDefined != 0) {
                sql += L") \nAS\n" + take(TargetField::ViewDefinition, viewInfo.definition);
            } else if (BeginsWithFrom(viewInfo.viewWhere)) {
                sql += L")\nAS";
                if (teradata) {
                    if (tables.empty()) {
                        lastError = NoSourceTables;
                        return false;
                    }
                    sql += lock();
                }
                sql += select + selectList + L" \n" + take(TargetField::ViewWhere, viewInfo.viewWhere);
            } else {
                sql += L") \nAS ";
                if (tables.empty()) {
                    lastError = NoSourceTables;
                    return false;
                }
                if (teradata)
                    sql += lock();
                sql += select + selectList + L" \nFROM ";
                for (std::size_t i = 0; i < tables.size(); ++i) {
                    if (i > 0)
                        sql += L"\n   , ";
                    sql += tables[i].qualifiedName + L" " + tables[i].table + L" ";
                }
                if (!viewInfo.viewWhere.empty())
                    sql += L" \n" + take(TargetField::ViewWhere, viewInfo.viewWhere);
            }
        }
        if (execute || !scriptForm)
            metaCom->StringSubstitutions(viewObject, sql, false);
        Compose(sql);
        if (!execute)
            return true;

        TaskRunContext context = view->GetTaskRunContext(viewObject);
        view->ShowLastSql(sql.Text());
        const structVqlObject record = viewObject;
        if (!ExecuteObjectSqlBlock(record, sql, context, false))
            return false;
    }
    viewObject.existsInTarget = 1;
    metaCom->UpdateMetaTimestamps(viewObject);
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// The failure of a statement on a pooled connection, judged as CheckOdbcResult
// judges it (the slot released, and closed when the link is gone); true
// when the statement failed. A diagnostic of native error 100 passes when
// nativeError100Passes, and otherwise still fails, unreported.
static bool ViewStatementFailed(TargetOperations& operations, int slot, SQLRETURN code, const TargetSql& sql,
                                const CString& failure, bool nativeError100Passes)
{
    if (OdbcSucceeded(code))
        return false;
    if (operations.CheckOdbcResult(slot, code, sql.Text(), failure, true, true, true, true, true))
        return true;
    if (nativeError100Passes)
        return false;
    operations.ReleaseConnection(slot);
    return true;
}

bool TargetOperations::DropView(structVqlObject& viewObject, bool execute)
try {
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
    const ObjectSql take(viewObject);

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

    TargetSql sql;
    if (type == TargetDatabaseType::Custom) {
        structVqlConnection connection;
        if (!ReadConnection(viewObject.connectionKey, connection))
            return false;
        if (!connection.attributeValues.dropViewSql.empty()) {
            sql = take(TargetField::ConnectionSql, StripSqlComments(connection.attributeValues.dropViewSql));
            metaCom->ReplaceParameterTokens(sql);
        }
    }
    if (sql.empty())
        sql = L"DROP VIEW $OBJECT$" + (type == TargetDatabaseType::Greenplum ? TargetSql(L" CASCADE") : TargetSql()) +
              take.Terminator();
    metaCom->StringSubstitutions(viewObject, sql, false);
    Compose(sql);
    if (!execute)
        return true;

    // Every value is taken before a connection is: a refusal leaves none in
    // use.
    const TargetSql database = take(TargetField::TargetDatabase, viewObject.database);
    PooledConnection taken;
    if (!Acquire(viewObject.connectionKey, taken))
        return false;
    if (type == TargetDatabaseType::Pdw)
        UseDatabase(taken.slot, database);
    const SQLRETURN code = ExecuteText(taken.statement, sql);
    lastSql = sql.Text();
    lastError.clear();
    if (ViewStatementFailed(*this, taken.slot, code, sql, L"Drop view failed!\n", false))
        return false;
    ReleaseConnection(taken.slot);
    viewObject.existsInTarget = 0;
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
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
        row.targetConnected = !columns.IsNull(connectionKey);
        row.targetDatabase = TrimRightText(columns.Text(targetDatabase));
        row.targetSchema = TrimRightText(columns.Text(targetSchema));
        rows.push_back(row);
    }
    meta.CloseMetaStatement(slot);
    return true;
}

// The record of a replica: the view's, with the replica's name, connection
// and location, its existence not yet known and its qualified names built
// for that location (its existence is asked by them). A replica without a
// target of its own stands beside its view, on the view's connection: never
// on the repository's own.
static structVqlObject ReplicaRecord(CVqlMetaCom& meta, const structVqlObject& viewObject,
                                     const ViewReplicationRow& row)
{
    structVqlObject replica = viewObject;
    replica.name = row.viewName;
    replica.connectionKey = row.targetKey > 0 ? row.connectionKey : viewObject.connectionKey;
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

// The values of a replication row that its statements use, each taken as
// every row value is (CVqlMetaCom::TakeTargetField: its tokens replaced,
// then checked), with the row's own words; the refusal of the first one the
// table refuses. The replica's record is built from the values taken.
static std::optional<CString> TakeReplicationRow(CVqlMetaCom& meta, const structVqlObject& viewObject,
                                                 ViewReplicationRow& row)
{
    const RdbmsType rdbms = static_cast<RdbmsType>(viewObject.dbType);
    const CString subject = L"The object " + viewObject.name;
    const CString replica = L"its replica " + std::to_wstring(row.replicationKey);
    const auto take = [&](TargetField field, const CString& label, CString& value) {
        return meta.TakeTargetField(field, rdbms, viewObject.name, subject, label, value);
    };
    std::optional<CString> refusal =
        take(TargetField::ReplicaName, L"the name (vr_view_name) of " + replica, row.viewName);
    if (!refusal && row.targetKey > 0) {
        const CString target = L"the target " + std::to_wstring(row.targetKey) + L" of " + replica;
        // Without a connection of its target the replica would go to the
        // repository's own database.
        if (!row.targetConnected)
            return subject + L" is not sent to its target: " + target + L" is not a target with a connection.";
        refusal = take(TargetField::TargetDatabase, L"the database (dt_database) of " + target, row.targetDatabase);
        if (!refusal)
            refusal = take(TargetField::Schema, L"the schema (dt_schema) of " + target, row.targetSchema);
    } else if (!refusal && row.targetKey < 0) {
        refusal = take(TargetField::ReplicaDatabase, L"the database (vr_database) of " + replica, row.database);
        if (!refusal)
            refusal = take(TargetField::ReplicaSchema, L"the schema (vr_schema) of " + replica, row.schema);
    }
    if (!refusal && rdbms == RdbmsType::Teradata && row.lockMode != RowLockMode)
        refusal = take(TargetField::ReplicaLockMode, L"the lock mode (vr_lock_mode) of " + replica, row.lockMode);
    return refusal;
}

bool TargetOperations::CreateViewReplications(structVqlObject& viewObject, bool execute, bool scriptForm)
try {
    ClearDiagnostics();
    if (!TableExists(viewObject) || (execute && viewObject.existsInTarget == 0))
        return false;
    if (metaCom == nullptr) {
        lastError = L"No repository access for the view.";
        return false;
    }
    const int type = viewObject.dbType;
    const bool teradata = type == TargetDatabaseType::Teradata;
    const ObjectSql take(viewObject);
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
    for (ViewReplicationRow& row : rows) {
        if (const std::optional<CString> refusal = TakeReplicationRow(*metaCom, viewObject, row)) {
            lastError = *refusal;
            view->ShowError(lastError);
            return false;
        }
        structVqlObject replica = ReplicaRecord(*metaCom, viewObject, row);
        if (!TableExists(replica))
            return false;
        const TargetSql database = take(TargetField::TargetDatabase, replica.database);

        TargetSql preliminary;
        if (type == TargetDatabaseType::SqlServer && viewObject.targetKey < 1 && !replica.database.empty())
            preliminary = L"USE " + database + L" " + take.Terminator();

        structVqlObject templateRecord = viewObject;
        templateRecord.objKey = row.replicationKey;
        templateRecord.objType = ViewReplicationTypeKey;
        templateRecord.parentObjKey = viewObject.objKey;
        templateRecord.parentObjType = viewObject.objType;
        CString fromTemplate;
        TemplateType templateType;
        if (!EvaluateDdlTemplate(templateRecord, CreateDdlTemplateKind, fromTemplate, templateType) &&
            !lastError.empty())
            return false;
        TargetSql sql = take(TargetField::TemplateDdl, fromTemplate);
        if (!sql.empty()) {
            sql.ReplaceInCode(SqlBlockTerminator(), TargetSql(Separator));
        } else {
            sql = ViewVerb(type, replica.existsInTarget == 1, execute, scriptForm, true);
            const TargetSql qualifier = teradata ? database : take(TargetField::Schema, replica.schema);
            if (!qualifier.empty())
                sql += qualifier + L".";
            sql += take(TargetField::ReplicaName, replica.name) + L" \nAS \n";
            if (teradata && !row.lockMode.empty()) {
                const ViewLock lock = LockOf(take, TargetField::ReplicaLockMode, row.lockMode);
                if (lock.rowLock)
                    sql += lock.mode + L" \n";
                else
                    sql += L"LOCK TABLE " + take.Qualified(viewObject.qualifiedName) + L" FOR " + lock.mode + L" \n";
            }
            sql += L"SELECT ";
            for (int i = 1; i <= columns->count; ++i) {
                const structVqlColumn& column = columns->columns[static_cast<std::size_t>(i)];
                if (i > 1)
                    sql += L", \n       ";
                sql += take(TargetField::ColumnName, column.colName);
                if (teradata && !column.displayName.empty())
                    sql += TitleClause(take, column.displayName);
            }
            sql += L" \nFROM " + take.Qualified(viewObject.qualifiedName) + L" \n";
            if (!row.where.empty())
                sql += take(TargetField::ReplicaWhere, row.where);
            sql += take.Terminator();
        }
        if (execute || !scriptForm) {
            structVqlObject tokens = replica;
            metaCom->RebuildObjectQualifiers(tokens);
            metaCom->StringSubstitutions(tokens, sql, false);
        }
        if (!preliminary.empty())
            Compose(preliminary);
        Compose(sql);
        if (!execute)
            continue;

        std::vector<TargetSql> pieces;
        if (!preliminary.empty())
            pieces.push_back(preliminary);
        if (type == TargetDatabaseType::SqlServer || teradata)
            sql = sql.WithCrLf();
        for (const TargetSql& piece : sql.Split(separator))
            // A template that ends in the block terminator leaves nothing to
            // run after it.
            if (!piece.Trimmed().empty())
                pieces.push_back(piece);
        PooledConnection taken;
        if (!Acquire(replica.connectionKey, taken))
            return false;
        if (preliminary.empty() && type == TargetDatabaseType::Pdw)
            UseDatabase(taken.slot, database);
        for (const TargetSql& piece : pieces) {
            const SQLRETURN code = ExecuteText(taken.statement, piece);
            lastSql = piece.Text();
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
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

bool TargetOperations::DropViewReplications(structVqlObject& viewObject, bool execute)
try {
    const int type = viewObject.dbType;
    if (type == TargetDatabaseType::Hive)
        return true;
    if (metaCom == nullptr) {
        lastError = L"No repository access for the view.";
        return false;
    }
    const ObjectSql take(viewObject);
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

    for (ViewReplicationRow& row : rows) {
        if (const std::optional<CString> refusal = TakeReplicationRow(*metaCom, viewObject, row)) {
            lastError = *refusal;
            view->ShowError(lastError);
            return false;
        }
        structVqlObject replica = ReplicaRecord(*metaCom, viewObject, row);
        if (!TableExists(replica))
            return false;
        if (replica.existsInTarget != 1 && execute)
            continue;
        TargetSql sql;
        if (!customDrop.empty()) {
            sql = take(TargetField::ConnectionSql, StripSqlComments(customDrop));
            metaCom->ReplaceParameterTokens(sql);
        } else {
            sql = L"DROP VIEW $OBJECT$" +
                  (type == TargetDatabaseType::Greenplum ? TargetSql(L" CASCADE") : TargetSql()) + take.Terminator();
        }
        structVqlObject tokens = replica;
        metaCom->RebuildObjectQualifiers(tokens);
        metaCom->StringSubstitutions(tokens, sql, false);
        Compose(sql);
        if (!execute)
            continue;

        const TargetSql database = take(TargetField::TargetDatabase, replica.database);
        PooledConnection taken;
        if (!Acquire(replica.connectionKey, taken))
            return false;
        if (type == TargetDatabaseType::Pdw)
            UseDatabase(taken.slot, database);
        const SQLRETURN code = ExecuteText(taken.statement, sql);
        lastSql = sql.Text();
        lastError.clear();
        if (ViewStatementFailed(*this, taken.slot, code, sql, L"Drop view failed!\n", true)) {
            CloseConnection(taken.slot);
            return false;
        }
        CloseConnection(taken.slot);
    }
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

}  // namespace Orvalin::TargetAccess
