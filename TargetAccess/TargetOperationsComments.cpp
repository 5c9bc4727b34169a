// Comments, sequences and moves between schemas on target databases: an
// object's description and its columns' texts as comments (extended
// properties on SQL Server), the sequence of a table's artificial key, and a
// table moved to the schema of its new location (renamed on Hive). A comment
// is a literal of its target's own rule (TargetLiteralText).
#include <sqlext.h>

#include <optional>
#include <utility>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/TargetObjectReads.h"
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

constexpr int CommentAdapterAction = 22;
// Native error codes that turn a failed statement to another course: 15233 makes ApplyComment
// update the property, and 955 lets CreateSequence report an existing sequence when the catalog
// gives no answer.
constexpr int SqlServerPropertyExists = 15233;
constexpr int OracleNameInUse = 955;

bool CommentsSupported(const structVqlObject& object)
{
    // A negative database type is asked about as type 0.
    return SupportsComments(object.dbType > 0 ? object.dbType : 0, object.objType);
}

bool IsViewType(int objectType)
{
    return objectType == 12 || objectType == 18;
}

// The rows of a repository read of the object's comment texts, each a pair
// of texts of the widths; false with the repository's failure taken over.
bool ReadCommentTexts(TargetOperations& operations, const CString& sql, std::size_t firstWidth, std::size_t secondWidth,
                      std::vector<std::pair<CString, CString>>& rows)
{
    CVqlMetaCom& meta = *operations.metaCom;
    MetaBoundColumns columns;
    const std::size_t first = columns.AddText(firstWidth);
    // A second width of 0 means the select has one column only. The index then repeats the first
    // merely to have a value; the reading below does not use it.
    const std::size_t second = secondWidth == 0 ? first : columns.AddText(secondWidth);
    // Works on whatever row the buffers hold, loaded or fetched, so both ways below give the same
    // pairs. Trimming makes a text of blanks empty, and the callers skip empty comments.
    const auto take = [&] {
        rows.emplace_back(TrimRightText(columns.Text(first)),
                          secondWidth == 0 ? CString() : TrimRightText(columns.Text(second)));
    };
    // Rows already held for this select are used without opening a statement. The number of
    // columns goes along with the request, so both columns must have been added before.
    if (const auto held = meta.HeldReadRows(sql, columns.Count())) {
        for (std::size_t row = 0; row < held->size(); ++row) {
            columns.Load(held, row);
            take();
        }
        return true;
    }
    int slot = 0;
    SQLHSTMT statement = nullptr;
    if (!operations.OpenMetaSelect(sql, L"Attempt to find object description has failed!\n", slot, statement))
        return false;
    columns.Bind(statement);
    for (;;) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched == SQL_NO_DATA)
            break;
        // A fetch that is not judged a failure falls through, and its row is taken like the
        // others.
        if (operations.MetaFetchFailed(slot, fetched, sql, L"Attempt to read object description has failed!\n")) {
            return false;
        }
        take();
    }
    meta.CloseMetaStatement(slot);
    return true;
}

// A connection's database as a move compares it: the record's, else its
// connection's, else "(local)".
CString MoveDatabase(CVqlMetaCom& meta, const structVqlObject& object)
{
    if (!object.database.empty())
        return object.database;
    CString database;
    // A connection found without a database name is treated like one not found. Two connections
    // that both lack a name thus compare as equal, and MoveTable does not refuse a move between
    // them on that account.
    if (meta.GetConnectionDatabase(object.connectionKey, database) && !database.empty())
        return database;
    return L"(local)";
}

// Fills the %s marks from left to right. Values left over are ignored, and marks left over stay in
// the text.
CString MoveText(const wchar_t* format, std::initializer_list<CString> values)
{
    CString text = format;
    std::size_t from = 0;
    for (const CString& value : values) {
        const std::size_t at = text.find(L"%s", from);
        if (at == CString::npos)
            break;
        text.replace(at, 2, value);
        // The search goes on behind the inserted value, so a name that itself contains %s is not
        // filled with the next value.
        from = at + value.size();
    }
    return text;
}

}  // namespace

// Outside Hive, the result tells whether the texts could be read, not whether each comment was
// accepted: a comment that fails only shows in the two output values. Without execute the
// statements are composed and counted but not run.
bool TargetOperations::ApplyComments(structVqlObject object, bool execute, bool* objectCommented, int* columnsCommented,
                                     const CString* description)
{
    // A type without comments is no failure; the outputs are still set, so the caller reads zeros
    // rather than old values.
    if (!CommentsSupported(object)) {
        if (objectCommented != nullptr)
            *objectCommented = false;
        if (columnsCommented != nullptr)
            *columnsCommented = 0;
        return true;
    }
    if (metaCom == nullptr) {
        lastError = L"No repository access for the comments.";
        return false;
    }
    if (object.dbType == TargetDatabaseType::Hive) {
        // Hive comments are not built as SQL here: running them is an adapter job, and a preview
        // collects the adapter's DDL lines in the message buffer, each followed by the separator.
        if (execute)
            return RunAdapterJob(object.connectionKey, object.objKey, CommentAdapterAction);
        std::vector<CString> lines;
        const bool fetched = metaCom->GetAdapterCommentDdl(object.connectionKey, object.objKey, lastError, lines);
        if (!fetched && !lastError.empty())
            messageBuffer += lastError + separator;
        for (const CString& line : lines)
            messageBuffer += line + separator;
        return fetched;
    }

    const CString key = std::to_wstring(object.objKey);
    std::vector<std::pair<CString, CString>> rows;
    // A description handed in by the caller saves one repository read. It is trimmed like a text
    // read here, so both ways agree on what counts as empty.
    if (description != nullptr) {
        // The record's read took the same column of the same row, as wide.
        rows.emplace_back(TrimRightText(*description), CString());
    } else if (!ReadCommentTexts(*this, CommentDescriptionSql(object.objType, L"= " + key, false),
                                 CommentDescriptionWidth, 0, rows)) {
        return false;
    }
    bool commented = false;
    // No row or an empty description sends nothing, so a comment already on the target stays as it
    // is.
    if (!rows.empty() && !rows.front().first.empty())
        commented = ApplyComment(object, L"", rows.front().first, execute);

    // ReadCommentTexts appends to the list. Without this the description would be taken for a
    // column of that name.
    rows.clear();
    if (!ReadCommentTexts(*this, CommentColumnsSql(object.objType, L"= " + key, false), CommentColumnNameWidth,
                          CommentSourceStrategyWidth, rows))
        return false;
    int count = 0;
    // A column that fails does not stop those after it; it is only missing from the count.
    for (const auto& [column, comment] : rows)
        if (!comment.empty() && ApplyComment(object, column, comment, execute))
            ++count;

    if (objectCommented != nullptr)
        *objectCommented = commented;
    if (columnsCommented != nullptr)
        *columnsCommented = count;
    return true;
}

// An empty column name means the comment belongs to the table or view itself. With execute off,
// true means only that the statement was composed.
bool TargetOperations::ApplyComment(const structVqlObject& object, const CString& columnName, const CString& comment,
                                    bool execute)
try {
    if (!CommentsSupported(object))
        return true;
    ClearDiagnostics();
    const int type = object.dbType;
    // Hive is served by ApplyComments through the adapter, so a direct call gets false.
    if (type == TargetDatabaseType::Hive)
        return false;
    const ObjectSql take(object);
    // The result is a finished literal with its quotes, which is why the SQL Server statement can
    // put an N directly before it.
    const TargetSql text = take(columnName.empty() ? TargetField::Description : TargetField::ColumnComment, comment);
    const bool forView = IsViewType(object.objType);

    TargetSql sql;
    if (type == TargetDatabaseType::SqlServer) {
        // The procedure takes the names as the catalog holds them.
        sql = L"EXECUTE sp_addextendedproperty N'Comment', N" + text + L" ";
        sql += L", N'schema' ";
        // The procedure takes its arguments by position, in pairs of level and name: schema, then
        // table or view, then column. The schema pair cannot be left out, so an object without a
        // schema gets dbo.
        sql += L", N" + take.Catalogued(TargetField::Schema, object.schema.empty() ? CString(L"dbo") : object.schema);
        sql += forView ? TargetSql(L", N'view' ") : TargetSql(L", N'table' ");
        sql += L"," + take.Catalogued(TargetField::ObjectName, object.name);
        if (!columnName.empty())
            sql += L", N'column', N" + take.Catalogued(TargetField::ColumnName, columnName);
    } else if (type == TargetDatabaseType::Custom) {
        lastError = L"Comments are not supported for custom databases (" + TargetTypeDisplayName(type) + L")";
        return false;
    } else {
        // These four have a form of their own for views. The others, Oracle and Db2 among them,
        // comment a view with COMMENT ON TABLE. A column's statement is the same for both kinds.
        const bool viewComment =
            forView && (type == TargetDatabaseType::Teradata || type == TargetDatabaseType::Netezza ||
                        type == TargetDatabaseType::Greenplum || type == TargetDatabaseType::ParAccel);
        if (!columnName.empty())
            sql = TargetSql(L"COMMENT ON COLUMN ");
        else
            sql = viewComment ? TargetSql(L"COMMENT ON VIEW ") : TargetSql(L"COMMENT ON TABLE ");
        sql += take.Qualified(object.secondQualifiedName);
        if (!columnName.empty())
            sql += L"." + take(TargetField::ColumnName, columnName);
        sql += L" IS " + text + L" ";
    }
    sql += take.Terminator();
    Compose(sql);
    if (!execute)
        return true;

    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return false;
    SQLRETURN code = ExecuteText(taken.statement, sql);
    if (!OdbcSucceeded(code)) {
        // Read before the statement is used again, because a new call on the handle discards its
        // diagnostics. The test of nativeError below depends on it.
        ReadDiagnostic(taken.slot);
        if (type == TargetDatabaseType::SqlServer && nativeError == SqlServerPropertyExists) {
            // The property is there from an earlier deployment: update it.
            sql.ReplaceInCode(L"sp_addextendedproperty", TargetSql(L"sp_updateextendedproperty"));
            // Both procedures take the same arguments in the same order, so changing the name is
            // enough. The statement is composed again so that the recorded text is the one that
            // runs.
            Compose(sql);
            // The failed run has to be closed before the same statement can execute again.
            SQLFreeStmt(taken.statement, SQL_CLOSE);
            code = ExecuteText(taken.statement, sql);
            if (!OdbcSucceeded(code))
                ReadDiagnostic(taken.slot);
        }
    }
    // After a retry this is the code of the update, not of the first attempt.
    lastReturnCode = code;
    ReleaseConnection(taken.slot);
    if (OdbcSucceeded(code))
        return true;
    view->ShowLastSql(sql.Text());
    return false;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// Has three answers: true, false, and none when the type has no query here, no connection can be
// had, the read fails or a value is refused. Callers must keep "no" and "not known" apart.
std::optional<bool> TargetOperations::SequenceExists(const structVqlObject& object)
try {
    const ObjectSql take(object);
    const auto name = [&] { return take.Catalogued(TargetField::Sequence, object.sequenceName); };
    const auto schema = [&] { return take.Catalogued(TargetField::Schema, object.schema); };
    TargetSql sql;
    switch (object.dbType) {
        case TargetDatabaseType::Oracle:
            // Without a schema the sequence is looked for among those of the connected user, since
            // user_sequences shows no others. With one, the owner has to match as well.
            sql = object.schema.empty() ? L"SELECT COUNT(1) FROM user_sequences WHERE sequence_name = " + name()
                                        : L"SELECT COUNT(1) FROM all_sequences WHERE sequence_name = " + name() +
                                              L" AND sequence_owner = " + schema();
            break;
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
            sql = L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.SEQUENCES WHERE sequence_name = " + name();
            if (!object.schema.empty())
                sql += L" AND sequence_schema = " + schema();
            break;
        default:
            return std::nullopt;
    }
    sql += take.Terminator();
    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return std::nullopt;
    // Bound by address, so both variables must stay in place until the fetch is done.
    SQLINTEGER count = -1;
    SQLLEN indicator = 0;
    SQLBindCol(taken.statement, 1, SQL_C_LONG, &count, sizeof count, &indicator);
    std::optional<bool> exists;
    // COUNT gives a row even when nothing matches, so a 0 is a real "no". Failure of any step
    // leaves the answer empty instead of false.
    if (OdbcSucceeded(ExecuteCatalogRead(taken.statement, sql)) && OdbcSucceeded(SQLFetch(taken.statement)) &&
        indicator != SQL_NULL_DATA)
        exists = count > 0;
    ReleaseConnection(taken.slot);
    return exists;
} catch (const TargetValueRefused& refusal) {
    Refused(refusal);
    return std::nullopt;
}

// A sequence that is already there counts as success, and found tells the caller that it was not
// made by this call.
bool TargetOperations::CreateSequence(structVqlObject object, bool execute, bool* found)
try {
    ClearDiagnostics();
    lastError.clear();
    if (found != nullptr)
        *found = false;
    const ObjectSql take(object);
    const TargetSql sql = L"CREATE SEQUENCE " + take.Qualified(object.qualifiedSequenceName) + take.Terminator();
    Compose(sql);
    if (!execute)
        return true;
    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return false;
    const SQLRETURN code = ExecuteText(taken.statement, sql);
    if (OdbcSucceeded(code)) {
        ReleaseConnection(taken.slot);
        return true;
    }
    lastReturnCode = code;
    lastSql = sql.Text();
    // The diagnostics belong to the failed statement and are read while its connection is held.
    // The connection goes back before SequenceExists takes one of its own, so two are not needed
    // at once.
    ReadDiagnostic(taken.slot);
    ReleaseConnection(taken.slot);
    // Only a sequence of the name is the table's: another object of the name
    // (a table, say) refuses it as well, and the key would have no sequence.
    // Where the catalog cannot be asked, Oracle's "name in use" stands for it.
    const std::optional<bool> exists = SequenceExists(object);
    // The catalog's answer comes before the error code. If Oracle reports 955 and the catalog says
    // there is no such sequence, the name belongs to something else and the call fails; with no
    // answer from the catalog, 955 alone counts as found.
    if (exists.value_or(object.dbType == TargetDatabaseType::Oracle && nativeError == OracleNameInUse)) {
        lastError = L"Sequence " + object.sequenceName + L" already exists\n";
        view->ShowInformation(lastError);
        if (found != nullptr)
            *found = true;
        return true;
    }
    view->ShowLastSql(sql.Text());
    lastError = L"Attempt to Create sequence has failed!\n" + LastDiagMessage();
    return false;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// Here found means that a sequence was there and has been dropped. A sequence that did not exist
// also gives true, but leaves found false.
bool TargetOperations::DropSequence(structVqlObject object, bool execute, bool* found)
try {
    ClearDiagnostics();
    lastError.clear();
    if (found != nullptr)
        *found = false;
    const ObjectSql take(object);
    const TargetSql sql = L"DROP SEQUENCE " + take.Qualified(object.qualifiedSequenceName) + take.Terminator();
    Compose(sql);
    if (!execute)
        return true;
    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return false;
    const SQLRETURN code = ExecuteText(taken.statement, sql);
    if (OdbcSucceeded(code)) {
        ReleaseConnection(taken.slot);
        if (found != nullptr)
            *found = true;
        return true;
    }
    lastReturnCode = code;
    lastSql = sql.Text();
    ReadDiagnostic(taken.slot);
    ReleaseConnection(taken.slot);
    // A table made before its sequence was, or whose sequence went another
    // way, has none to drop.
    if (SequenceExists(object) == false) {
        // Reached only on a definite "no". An empty answer does not equal false, so a catalog that
        // could not be asked leaves the drop reported as failed.
        lastError = L"Sequence " + object.sequenceName + L" does not exist\n";
        view->ShowInformation(lastError);
        return true;
    }
    view->ShowLastSql(sql.Text());
    lastError = L"Attempt to drop sequence has failed!\n" + LastDiagMessage();
    return false;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// A move that cannot be made between these two places is explained in refusal; trouble while
// carrying it out goes to the usual error fields. The table is addressed by its current name,
// while the schema and the connection are those of the new location.
bool TargetOperations::MoveTable(structVqlObject current, structVqlObject moved, bool execute, CString& refusal)
try {
    ClearDiagnostics();
    const int type = current.dbType;
    if (type != moved.dbType) {
        refusal =
            MoveText(L"Moving from %s to %s.", {TargetTypeDisplayName(type), TargetTypeDisplayName(moved.dbType)});
        return false;
    }
    if (metaCom == nullptr) {
        lastError = L"No repository access for the move.";
        return false;
    }
    const CString schema = metaCom->GetObjectSchema(moved);
    const ObjectSql take(moved);

    TargetSql sql;
    switch (type) {
        case TargetDatabaseType::SqlServer: {
            const CString from = MoveDatabase(*metaCom, current);
            CString to = moved.database;
            // ALTER SCHEMA works within one database, so the two must agree. If the new location
            // names none and uses the same connection, it takes over the current one: with DW on
            // the current side, to becomes DW and the check passes. On another connection its own
            // database is looked up.
            if (to.empty())
                to = moved.connectionKey == current.connectionKey ? from : MoveDatabase(*metaCom, moved);
            if (from != to) {
                refusal = MoveText(L"Cannot move between database '%s' and '%s'.", {from, to});
                return false;
            }
            sql = L"ALTER SCHEMA " + take(TargetField::Schema, schema) + L" TRANSFER " +
                  take.Qualified(current.schemaQualifiedName);
            break;
        }
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel:
            // Compares the recorded names as they stand, without asking the connections; two empty
            // names are equal.
            if (current.database != moved.database) {
                refusal = MoveText(L"Can not move between database '%s' and '%s'.", {current.database, moved.database});
                return false;
            }
            sql = L"ALTER TABLE " + take.Qualified(current.schemaQualifiedName) + L" SET SCHEMA " +
                  take(TargetField::Schema, schema);
            break;
        case TargetDatabaseType::Hive:
            // A rename can also carry the table to another database in Hive, so the target name is
            // written with the schema in front. Without a schema the bare name is used, with no
            // dot.
            sql = L"ALTER TABLE " + take.Qualified(current.qualifiedName) + L" RENAME TO " +
                  (schema.empty() ? TargetSql() : take(TargetField::Schema, schema) + L".") +
                  take(TargetField::ObjectName, moved.name);
            break;
        case TargetDatabaseType::Pdw:
            // Here the connection decides, not the database name; the names only serve the
            // message.
            if (current.connectionKey != moved.connectionKey) {
                refusal = MoveText(L"Can not move between database '%s' and '%s'.", {current.database, moved.database});
                return false;
            }
            sql = L"ALTER SCHEMA " + take(TargetField::Schema, schema) + L" TRANSFER " +
                  take.Qualified(current.schemaQualifiedName);
            break;
        case TargetDatabaseType::Custom:
            // Custom databases are refused before any SQL is composed, so Compose keeps no
            // statement for them.
            refusal =
                MoveText(L"Moving from schema to schema is not supported for custom databases -- from %s to %s (%s)",
                         {current.qualifiedName, schema, TargetTypeDisplayName(type)});
            return false;
        default:
            refusal = MoveText(L"%s does not support move of %s to %s",
                               {TargetTypeDisplayName(type), current.qualifiedName, schema});
            return false;
    }
    sql += take.Terminator();
    Compose(sql);
    if (!execute)
        return true;

    PooledConnection taken;
    // The statement runs on the connection of the new location, which on some types may differ
    // from the current one even though the checks above passed.
    if (!Acquire(moved.connectionKey, taken))
        return false;
    const SQLRETURN code = ExecuteText(taken.statement, sql);
    // The text is kept on success too, so the last statement can still be looked up afterwards.
    lastSql = sql.Text();
    lastError.clear();
    if (OdbcSucceeded(code)) {
        ReleaseConnection(taken.slot);
        return true;
    }
    // Native error 100 is no failure to report, but the table did not move.
    if (!CheckOdbcResult(taken.slot, code, sql.Text(), L"Attempt to alter db/schema has failed!\n", true, true, true,
                         true, true))
        ReleaseConnection(taken.slot);
    // On this way refusal has not been written: the move was allowed and the target turned the
    // statement down.
    return false;
} catch (const TargetValueRefused& refused) {
    return Refused(refused);
}

}  // namespace Orvalin::TargetAccess
