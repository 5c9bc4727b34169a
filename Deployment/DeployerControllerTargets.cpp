// The per-object steps on the data warehouse targets: creating, dropping and
// moving tables, Teradata join indexes, views with their retry list,
// indexes, table statistics and the scheduler tasks of deleted objects. No
// step stops a deployment: every failure becomes a message.
#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <string>

#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Joins/JoinColTable.h"
#include "DaoLib/Joins/JoinTabTable.h"
#include "DaoLib/Scheduler/TaskAndJobControlJoin.h"
#include "DaoLib/Scheduler/WrkDependencyTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "TargetAccess/ObjectSql.h"

namespace Orvalin::Deployment {
namespace {

// This 12 is a database type and has nothing to do with object type 12, which is a view. Objects
// on such a connection are left alone by the table steps.
constexpr int TabularDatabaseType = 12;
constexpr int JoinIndexObjectType = 20;

// The object types whose tables are created and dropped on the targets.
bool IsTableLikeType(int type)
{
    // Wider than the types of the table loop: indexes and views pass as well. For a type refused
    // here, such as 11, the create and drop steps return at once, without a message or a noted
    // outcome.
    return type == 1 || type == 2 || (type >= 5 && type <= 10) || type == 12 || type == 18 || type == 20 ||
           type == 22 || (type >= 26 && type <= 32);
}

CString LowerText(CString text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

CString UpperText(CString text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

CString LeftTrimmedText(const CString& text)
{
    const auto first = text.find_first_not_of(L" \t\r\n\f\v");
    // A text of nothing but blanks must be caught here, because substr throws when its start lies
    // beyond the end.
    return first == CString::npos ? CString() : text.substr(first);
}

CString TrimmedText(const CString& text)
{
    const CString left = LeftTrimmedText(text);
    const auto last = left.find_last_not_of(L" \t\r\n\f\v");
    // The last position is an index and substr takes a length, hence the added one. From " ab "
    // the left trim leaves "ab ", the last character kept is at 1, and two characters are taken.
    return last == CString::npos ? CString() : left.substr(0, last + 1);
}

bool IsJoinFlagSet(const Rdbms::WCharDataType& flag)
{
    const std::wstring value = Rdbms::ToWString(flag);
    // Any other value, the empty one included, counts as not set.
    return value == L"Y" || value == L"y";
}

bool StartsWith(const CString& text, const wchar_t* head)
{
    // Searching backwards from position 0 can match only at the start, so the rest of a long text
    // is not scanned.
    return text.rfind(head, 0) == 0;
}

}  // namespace

// Puts the same text into the messages of the run and into its trace.
void DeployerController::ReportTargetMessage(const CString& objectName, const CString& message)
{
    Information(objectName, message);
    Trace(message);
}

// Empties the buffer of statements that a target operation left behind and writes them to the DDL
// log. It has to follow each operation, or the statements of one would be recorded with those of
// the next. Without DDL logging the buffer is not read at all.
void DeployerController::DrainTargetDdl(const DeploymentOptions& options)
{
    if (!options.LogDdl.Value)
        return;
    bool more = true;
    while (more) {
        CString text;
        m_dataAccess->NextMessage(more, text);
        // The text is written before the flag is tested again, so the one that arrives together
        // with the end of the buffer is recorded too.
        WriteDdl(options, text);
    }
}

// Tables -----------------------------------------------------------------

void DeployerController::CreateTableWithComments(const DeploymentOptions& options, DeploymentCounts& counters,
                                                 structVqlObject& object)
{
    // Creates the table, then its comments, then the sequence its key draws from. Each part
    // reports its own failure and drains its own DDL. Nothing is returned: a caller that must know
    // whether a table was made compares counters.ItemsCreated before and after.
    if (object.connectionDbType == TabularDatabaseType || !IsTableLikeType(object.objType))
        return;
    if (object.objType == JoinIndexObjectType && m_dataAccess->IsTeradata()) {
        // Only the key and the name go along, because the join index step reads its own record.
        CreateTeradataJoinIndex(options, object.objKey, object.name);
        return;
    }
    const bool apply = options.ApplyChanges.Value;
    // The apply flag is handed down, so a run that only logs still goes through this call to
    // obtain its DDL without changing the target.
    const bool created = m_dataAccess->CreateOrRecreateTable(object, apply ? 1 : 0, 0, 0, 0, 0, 0);
    NoteTargetOutcome(object.objKey, created);
    if (!created) {
        ReportTargetMessage(object.name, m_dataAccess->GetLastErrorText());
    } else if (apply) {
        ReportTargetMessage(object.name, L"Table  " + object.qualifiedName + L" created.");
        // Counted only when changes are applied. MoveTableSchema relies on that to tell a real
        // creation from a logged one.
        ++counters.ItemsCreated;
        m_model->AddStatisticsTable(object.objKey);
    }
    DrainTargetDdl(options);

    // A table the target refused has no columns to comment on: its comments
    // would only fail in turn, while the run reported them added. A record
    // read completely holds the table's description.
    if (created) {
        // The pointer spares a second read of the description when the record was found. With a
        // null pointer the description is not supplied from here.
        if (!m_dataAccess->ApplyComments(object, apply ? 1 : 0, nullptr, nullptr,
                                         object.found ? &object.description : nullptr))
            ReportTargetMessage(object.name, m_dataAccess->GetLastErrorText());
        else if (apply)
            ReportTargetMessage(object.name, L"Table  " + object.qualifiedName + L" comments added.");
        DrainTargetDdl(options);
    }

    if (HasKeySequence(object)) {
        bool found = false;
        // The call reports through found whether the sequence stood there before, and this alone
        // decides between the two success messages.
        if (!m_dataAccess->CreateSequence(object, apply, found)) {
            // The table's key has nothing to draw from: the table is not
            // deployed.
            NoteTargetOutcome(object.objKey, false);
            ReportTargetMessage(object.name, m_dataAccess->GetLastErrorText());
        } else if (apply) {
            ReportTargetMessage(object.name, L"Sequence " + object.sequenceName +
                                                 (found ? CString(L" already exists.") : CString(L" created.")));
        }
        DrainTargetDdl(options);
    }
}

// Tells whether the table's key is filled from a sequence of its own. The create and drop steps
// both ask it, so a sequence made with a table is also looked for when the table goes.
bool DeployerController::HasKeySequence(const structVqlObject& object)
{
    // A connection type of 0 means that none is set, and the database type of the repository
    // stands in for it.
    const int databaseType = object.connectionDbType == 0 ? m_dataAccess->GetRdbmsType() : object.connectionDbType;
    // Views have no key to fill, and neither has a table without an artificial key column. A
    // serial type brings its own sequence: "bigserial", put in upper case, contains SERIAL and
    // needs none from here.
    return IsSequenceKeyDatabase(databaseType) && object.objType != 12 && object.objType != 18 &&
           !object.artificialKeyColumn.empty() &&
           UpperText(object.artificialKeyDataType).find(L"SERIAL") == CString::npos;
}

void DeployerController::DropTableOrJoinIndex(DeploymentOptions& options, structVqlObject& object)
{
    // The same test as in the creation, so what is never created here is never dropped here
    // either.
    if (object.connectionDbType == TabularDatabaseType || !IsTableLikeType(object.objType))
        return;
    const bool apply = options.ApplyChanges.Value;
    if (object.objType == JoinIndexObjectType) {
        // Its names as its target takes them, and it goes to that target.
        const TargetAccess::ObjectSql take(object);
        TargetSql statement;
        try {
            // The database prefix is left out when the object has none. Otherwise the statement
            // would begin its name with a bare dot.
            statement =
                L"DROP JOIN INDEX " +
                (object.database.empty() ? TargetSql() : take(TargetField::TargetDatabase, object.database) + L".") +
                take(TargetField::ObjectName, object.name);
        } catch (const TargetValueRefused& refusal) {
            // A refused name ends the step before anything is written to the DDL log or sent to
            // the target, and the object is noted as failed.
            NoteTargetOutcome(object.objKey, false);
            Information(object.name, refusal.Refusal());
            return;
        }
        // Written before the apply test, so that a run that only logs still records the statement.
        WriteDdl(options, statement.Text());
        // Only a run that applies its changes touches the targets.
        if (!apply)
            return;
        const bool dropped = m_dataAccess->ExecuteObjectStatement(object, statement);
        NoteTargetOutcome(object.objKey, dropped);
        if (!dropped)
            Information(object.name, m_dataAccess->GetLastErrorText());
        else
            ReportTargetMessage(object.name, L"Join Index  " + object.qualifiedName + L" dropped.");
        return;
    }
    // Unlike the join index above, a table is dropped through a call that takes the apply flag,
    // and its DDL is drained from the buffer afterwards.
    const bool dropped = m_dataAccess->DropTable(object, apply);
    NoteTargetOutcome(object.objKey, dropped);
    if (!dropped)
        ReportTargetMessage(object.name, m_dataAccess->GetLastErrorText());
    else if (apply)
        ReportTargetMessage(object.name, L"Table  " + object.qualifiedName + L" dropped.");
    DrainTargetDdl(options);

    // The sequence belongs to the table alone: left behind, it would stand
    // in the way of the next table made with its name.
    if (dropped && HasKeySequence(object)) {
        bool found = false;
        // A sequence that cannot be dropped turns the noted outcome of the whole object into a
        // failure, although its table is already gone.
        if (!m_dataAccess->DropSequence(object, apply, found)) {
            NoteTargetOutcome(object.objKey, false);
            ReportTargetMessage(object.name, m_dataAccess->GetLastErrorText());
        } else if (apply && found) {
            // A sequence that was not there is no failure. It is just not reported as dropped.
            ReportTargetMessage(object.name, L"Sequence " + object.sequenceName + L" dropped.");
        }
        DrainTargetDdl(options);
    }
}

void DeployerController::MoveTableSchema(const DeploymentOptions& options, DeploymentCounts& counters,
                                         std::int32_t objectKey, const CString& objectName, int objectType,
                                         bool reorganise, bool columnDropAllowed, bool suspectDdlAllowed,
                                         structVqlObject& moved, structVqlObject& previous)
{
    // The database type of the new location decides how a table moves. Types 4, 5 and 6 get a new
    // empty table beside the old one. Types 2, 7, 8, 10 and 11 are moved in place where the target
    // allows it. Any other type goes straight on to the alteration.
    const CString databaseChangeNote = L"** NOTE ** this object requires a database change which is not supported.";
    const int type = moved.connectionDbType;
    // Cleared only when the old and new locations have different database types. Every other path
    // ends in AppAlterTable.
    bool alter = true;
    if (type == 4 || type == 5 || type == 6) {
        if (previous.connectionDbType != type) {
            ReportTargetMessage(moved.name, databaseChangeNote);
            alter = false;
        } else {
            // CreateTableWithComments returns nothing, so its success is read from the counter. If
            // it stood at 5 and stands at 6 afterwards, the table was made and the user is told
            // that the old one still holds the data.
            const std::int32_t created = counters.ItemsCreated;
            CreateTableWithComments(options, counters, moved);
            if (counters.ItemsCreated > created)
                ReportTargetMessage(moved.name, L"The old table '" + previous.qualifiedName +
                                                    L"' still exists and contains the data. A new table '" +
                                                    moved.qualifiedName + L"' has been created and is empty.");
        }
    } else if (type == 2 || type == 7 || type == 8 || type == 10 || type == 11) {
        if (previous.connectionDbType != type) {
            ReportTargetMessage(moved.name, databaseChangeNote);
            alter = false;
        } else {
            CString reason;
            // This first call, with the apply flag off, only asks whether the move is possible and
            // fetches the reason when it is not. The call below carries it out.
            if (m_dataAccess->MoveTable(previous, moved, false, reason)) {
                CString unused;
                const bool movedOk = m_dataAccess->MoveTable(previous, moved, options.ApplyChanges.Value, unused);
                NoteTargetOutcome(moved.objKey, movedOk);
                if (movedOk)
                    ReportTargetMessage(moved.name,
                                        L"Moved to schema '" + m_dataAccess->GetObjectSchema(moved) + L"' OK.");
                else
                    ReportTargetMessage(moved.name, m_dataAccess->GetLastErrorText());
            } else {
                ReportTargetMessage(moved.name,
                                    L"Cannot change db/schema, " + reason + L", will create new object anyway.");
                // When the move is impossible a new table is made at the new location, and the old
                // one is not touched.
                CreateTableWithComments(options, counters, moved);
            }
        }
    }
    DrainTargetDdl(options);
    // Runs after a move or a creation as well, so that the table at its new location is also
    // compared with its definition.
    if (alter)
        AppAlterTable(options, objectKey, objectName, objectType, reorganise, columnDropAllowed, suspectDdlAllowed);
}

// Teradata join indexes ------------------------------------------------------

void DeployerController::CreateTeradataJoinIndex(const DeploymentOptions& options, std::int32_t objectKey,
                                                 const CString& objectName)
{
    const auto joinRows = m_dataAccess->GetJoinTabTable()->GetByObjKey(objectKey);
    const Dao::JoinTabTableRow* join = Dao::GetOnlyRow(joinRows);
    // Without exactly the row it needs, the step ends with a message and sends nothing.
    if (join == nullptr) {
        Information(objectName, L"Metadata not found");
        Trace(objectName + L" - Metadata not found.");
        return;
    }
    // Used only to name the join index in the trace of a failure.
    const CString tablespace = Rdbms::ToWString(join->jt_tablespace);

    structVqlObject object;
    object.objKey = objectKey;
    if (m_dataAccess->GetObject(object, true, false) != 0) {
        Information(objectName, L"The specified join index (33) could not be found");
        Trace(objectName + L" - The specified join index (33) could not be found.");
        return;
    }

    TargetSql sql;
    try {
        // Building the statement checks each value by its field and throws for a refused one, so
        // the whole statement is known to be acceptable before any of it is sent.
        sql = JoinIndexStatement(object, *join);
    } catch (const TargetValueRefused& refusal) {
        // Nothing of a join index with a refused value is sent.
        NoteTargetOutcome(objectKey, false);
        Information(objectName, L"Join Index create failed - " + refusal.Refusal());
        Trace(refusal.Refusal());
        return;
    }

    // The statement runs on the join index's own target: never on the
    // repository's connection.
    bool created = true;
    CString error;
    // Without apply the statement is not executed and created keeps its true, so the run goes on
    // to record the DDL.
    if (options.ApplyChanges.Value) {
        created = m_dataAccess->ExecuteObjectStatement(object, sql);
        // Read directly after the execution, before another call through the data access can
        // replace the text.
        error = m_dataAccess->GetLastErrorText();
    }
    NoteTargetOutcome(objectKey, created);
    WriteDdl(options, sql.Text());
    if (created) {
        Information(objectName, L"Join Index created");
        Trace(objectName + L" - Join Index created");
        // The database timestamps are only moved when the statement really ran on the target.
        if (options.ApplyChanges.Value)
            m_dataAccess->GetJoinTabTable()->UpdateDbTimestampsByObjKey(objectKey);
        m_model->AddStatisticsTable(objectKey);
        return;
    }
    Information(objectName, L"Join Index create failed - " + error);
    Trace(L"Create Join Index " + (tablespace.empty() ? CString() : tablespace + L".") + objectName +
          L" has Failed!!!.");
    Trace(objectName + L" - " + sql.Text());
    Trace(objectName + L" - " + error);
}

// Builds the whole statement from the join index's rows: the query, the primary index, then any
// postfix. The query is either the where text itself, when that is a complete select, or is put
// together from the column rows. A refused value leaves as TargetValueRefused, which
// CreateTeradataJoinIndex catches.
TargetSql DeployerController::JoinIndexStatement(const structVqlObject& object, const Dao::JoinTabTableRow& join)
{
    const std::int32_t objectKey = object.objKey;
    const TargetAccess::ObjectSql take(object);
    const RdbmsType rdbms = take.Rdbms();
    const CString subject = L"The object " + object.name;
    // Each value of its rows taken as every row value is: its tokens
    // replaced, then checked by its field, in the words of the row.
    const auto value = [&](TargetField field, const CString& label, CString text) {
        // The text parameter is a copy that the call may change by replacing its tokens. What is
        // taken into the statement afterwards is that changed text, not the value as stored.
        if (const std::optional<CString> refusal =
                m_dataAccess->TakeTargetField(field, rdbms, object.name, subject, label, text))
            throw TargetValueRefused(*refusal);
        return take(field, text);
    };
    const CString where = Rdbms::ToWString(join.jt_where);
    const CString postFix = Rdbms::ToWString(join.jt_post_fix);

    TargetSql sql = L"CREATE JOIN INDEX " + take(TargetField::ObjectName, object.name) + L" \nAS \n";
    // A where text that already begins with "select" is used as the entire query, and the column
    // rows are not read.
    if (StartsWith(LowerText(LeftTrimmedText(where)), L"select")) {
        sql += take(TargetField::JoinWhere, where);
    } else {
        sql += L"SELECT ";
        std::vector<TargetSql> entries;
        std::vector<TargetSql> groups;
        std::vector<TargetSql> orderColumns;
        const auto columns = m_dataAccess->GetJoinColTable()->GetByObjKey(objectKey);
        // The number counts the rows from 1 and serves only to tell the user which column holds a
        // refused value.
        for (int number = 1; !columns->AtEnd(); columns->MoveNext(), ++number) {
            CheckCancelled();
            const Dao::JoinColTableRow& column = columns->Current();
            const CString ofColumn = L" of its column " + std::to_wstring(number);
            const CString columnName = Rdbms::ToWString(column.jc_col_name);
            const CString sourceColumn = Rdbms::ToWString(column.jc_src_column);
            const TargetSql name = value(TargetField::JoinColumnName, L"the name (jc_col_name)" + ofColumn, columnName);
            const CString transform = Rdbms::ToWString(column.jc_transform_code);
            // A function and not a value, so that the source table and column are checked only
            // where they are used. A column with a transformation is not refused for its source.
            const auto source = [&] {
                return value(TargetField::JoinSourceTable, L"the source table (jc_src_table)" + ofColumn,
                             Rdbms::ToWString(column.jc_src_table)) +
                       L"." +
                       value(TargetField::JoinSourceColumn, L"the source column (jc_src_column)" + ofColumn,
                             sourceColumn);
            };
            // The first match wins: the transformation, then the sum flag, then the count flag,
            // then the plain column. A column with both flags set becomes a SUM.
            if (!transform.empty()) {
                entries.push_back(take(TargetField::JoinTransformCode, transform) + L" " + name);
            } else if (IsJoinFlagSet(column.jc_sum_flag)) {
                entries.push_back(L"SUM(" + source() + L") " + name);
            } else if (IsJoinFlagSet(column.jc_count_flag)) {
                entries.push_back(L"COUNT(" + source() + L") " + name);
            } else {
                // The alias is left out when it would repeat the source column, whatever the case.
                // "Qty" from t.QTY gives "t.QTY", while "total" from t.qty gives "t.qty total".
                entries.push_back(UpperText(columnName) == UpperText(sourceColumn) ? source() : source() + L" " + name);
                // Only plain columns can be grouped by. The flag is not looked at for sums, counts
                // and transformations.
                if (IsJoinFlagSet(column.jc_group_flag))
                    groups.push_back(source());
            }
            // A positive number includes the column. The names go into the clause in the order the
            // rows are read, and the number itself is not used for sorting here.
            if (!column.jc_order_by.IsNull() && column.jc_order_by.Value() > 0)
                orderColumns.push_back(name);
        }
        // The separator goes in front of every item but the first, so a list of one has none and
        // an empty list gives an empty text.
        const auto joined = [](const std::vector<TargetSql>& items, ProgramSql separator) {
            TargetSql text;
            for (const TargetSql& item : items)
                text += (text.empty() ? TargetSql() : TargetSql(separator)) + item;
            return text;
        };
        sql += joined(entries, L"\n, ");
        // Without column rows the where text has to supply everything that follows SELECT.
        if (entries.empty()) {
            sql += L"\n" + take(TargetField::JoinWhere, where);
        } else {
            sql += L" \n";
            const CString trimmed = TrimmedText(where);
            // The lower case copy is only searched for keywords. The statement receives the
            // trimmed text in its own case.
            const CString lower = LowerText(trimmed);
            // A where text that begins with "from" names its own tables. Otherwise the distinct
            // FROM clause is built here, ahead of the where text.
            if (!StartsWith(lower, L"from")) {
                const auto tables = m_dataAccess->GetJoinColTable()->GetSourceTablesByObjKey(objectKey);
                for (bool first = true; !tables->AtEnd(); tables->MoveNext(), first = false) {
                    const TargetSql table = value(TargetField::JoinSourceTable, L"a source table (jc_src_table)",
                                                  Rdbms::ToWString(tables->Current().jc_src_table));
                    // Each table is followed by its plain name as alias, because the columns above
                    // refer to it as table.column. Two tables a and b give "FROM x.a a,x.b b",
                    // where x stands for their database.
                    sql += (first ? TargetSql(L"FROM ") : TargetSql(L",")) + JoinSourceName(take, table.Text()) + L" " +
                           table;
                }
                sql += L"\n";
            }
            if (!trimmed.empty())
                sql += take(TargetField::JoinWhere, trimmed) + L"\n";
            // A clause that the where text already contains is not generated a second time, since
            // two would break the statement. The same holds for ORDER BY below.
            if (lower.find(L"group by") == CString::npos && !groups.empty())
                sql += L"GROUP BY " + joined(groups, L"\n, ") + L" \n";
            if (lower.find(L"order by") == CString::npos && !orderColumns.empty())
                sql += L"ORDER BY " + joined(orderColumns, L",") + L"\n";
        }
    }
    sql += L"PRIMARY INDEX ";
    const CString primaryName = PrimaryIndexName(objectKey);
    if (!primaryName.empty())
        sql += value(TargetField::PrimaryIndexName, L"the name of its primary index (ih_index_name)", primaryName);
    CString columnList = PrimaryIndexColumnList(objectKey, object.objType);
    // The primary index clause needs at least one column, so the object's first column fills in
    // when no list was found.
    if (columnList.empty())
        columnList = FirstColumnName(objectKey, object.objType);
    sql += L" (" + value(TargetField::PrimaryIndexColumns, L"the columns of its primary index", columnList) + L") ";
    if (!postFix.empty())
        sql += L"\n" + take(TargetField::JoinPostFix, postFix);
    sql += L"\n;";
    // Runs last, over the finished statement, so that it also meets the [TABLEOWNER] references
    // that JoinSourceName leaves in it.
    m_dataAccess->StringSubstitutions(object, sql, false);
    return sql;
}

TargetSql DeployerController::JoinSourceName(const TargetAccess::ObjectSql& take, const CString& table)
{
    // The source table's full name, as the reference "[TABLEOWNER].[name]"
    // would give it; a table the repository does not know stays the
    // reference, for the target to report.
    structVqlObject source;
    source.name = table;
    structVqlObjectLookup lookup;
    // The look-up is quiet because an unknown table is an expected case here, not an error to
    // report.
    lookup.quiet = true;
    lookup.resolveDatabase = true;
    // A table that was found but has no qualified name is treated like an unknown one, and the
    // reference is used.
    if (m_dataAccess->GetObjectWithOptions(source, lookup) == 0 && !source.qualifiedName.empty())
        return take.Qualified(source.qualifiedName);
    return L"[TABLEOWNER].[" + take(TargetField::JoinSourceTable, table) + L"]";
}

// Views ------------------------------------------------------------------

void DeployerController::CreateView(const DeploymentOptions& options, structVqlObject& object,
                                    structVqlViewInfo& definition)
{
    // Each target operation starts from an empty message buffer: the DDL of
    // one is drained before the next runs.
    const int apply = options.ApplyChanges.Value ? 1 : 0;
    // A failure here is not final: the view goes on the retry list, and RetryViewCreation tries it
    // again once other objects exist.
    const bool created = m_dataAccess->CreateView(object, definition, apply, 0, 0);
    NoteTargetOutcome(object.objKey, created);
    if (!created) {
        // The error text is fetched before the DDL is drained, as the drain makes further calls
        // through the same data access.
        ReportTargetMessage(object.name, m_dataAccess->GetLastErrorText());
        m_model->AddViewRetry(object.objKey, object.qualifiedName, false);
        DrainTargetDdl(options);
        return;
    }
    DrainTargetDdl(options);
    // Failed replicas do not put the view on the retry list, because the view itself stands. They
    // only change the closing message and the noted outcome.
    const bool replicated = CommentAndReplicateView(options, object);
    if (apply != 0)
        ReportTargetMessage(object.name,
                            L"View  " + object.qualifiedName +
                                (replicated ? CString(L" created.") : CString(L" created; its replicas failed.")));
}

// Shared by the first creation and the retry, so a view made on retry gets its comments and
// replicas too. The result speaks for the replicas alone.
bool DeployerController::CommentAndReplicateView(const DeploymentOptions& options, structVqlObject& object)
{
    const int apply = options.ApplyChanges.Value ? 1 : 0;
    m_dataAccess->ApplyComments(object, apply, nullptr, nullptr, nullptr);
    DrainTargetDdl(options);
    // A replica the target refuses, or one refused for a value, fails its
    // view: the view is counted as failed, and the failure said.
    const bool replicated = m_dataAccess->CreateViewReplications(object, apply, 0);
    if (!replicated) {
        // The caller has already noted the view as created, and this later note turns it into a
        // failure.
        NoteTargetOutcome(object.objKey, false);
        ReportTargetMessage(object.name, L"The replicas of the view " + object.qualifiedName +
                                             L" were not all created: " + m_dataAccess->GetLastErrorText());
    }
    DrainTargetDdl(options);
    return replicated;
}

void DeployerController::DropView(DeploymentOptions& options, structVqlObject& object)
{
    const int apply = options.ApplyChanges.Value ? 1 : 0;
    // The replicas go first. If one cannot be dropped the view is left standing, so no replica
    // remains without its view.
    bool dropped = m_dataAccess->DropViewReplications(object, apply);
    DrainTargetDdl(options);
    if (dropped) {
        dropped = m_dataAccess->DropView(object, apply != 0);
        DrainTargetDdl(options);
    }
    // One outcome is noted for both parts: true only when the replicas and the view are gone.
    NoteTargetOutcome(object.objKey, dropped);
    if (!dropped)
        ReportTargetMessage(object.name, m_dataAccess->GetLastErrorText());
    else if (apply != 0)
        ReportTargetMessage(object.name, L"View " + object.qualifiedName + L" dropped.");
}

// Walks the views that failed and tries each once more. It can be called repeatedly: a view that
// succeeds is marked and skipped the next time. Only the last retry reports a failure to the user,
// while an earlier one leaves it in the trace.
void DeployerController::RetryViewCreation(const DeploymentOptions& options, bool lastRetry)
{
    const int apply = options.ApplyChanges.Value ? 1 : 0;
    // The list may not grow while it is walked: entries are read by index.
    const std::size_t count = m_model->GetViewRetries().size();
    int tried = 0;
    for (std::size_t i = 0; i < count; ++i) {
        CheckCancelled();
        const ViewRetryItem entry = m_model->GetViewRetries()[i];
        // Already created by an earlier retry.
        if (entry.Flag)
            continue;
        structVqlObject object;
        object.objKey = entry.Key;
        if (m_dataAccess->GetObject(object, true, false) != 0)
            continue;
        structVqlViewInfo definition;
        if (object.objType == 18 || object.objType == 12)
            m_dataAccess->GetViewInfo(object, definition, false);
        ++tried;
        // Calls the data access directly. The CreateView step of this class would add a view that
        // fails again to the very list being walked.
        const bool created = m_dataAccess->CreateView(object, definition, apply, 0, 0);
        NoteTargetOutcome(object.objKey, created);
        if (created) {
            DrainTargetDdl(options);
            CommentAndReplicateView(options, object);
            Information(entry.Text, L"View (re) created on retry");
            Trace(entry.Text + L" - View (re) created on retry");
            // Marked by position, which stays valid because nothing in this loop adds or removes
            // entries.
            m_model->MarkViewRetryDone(i);
        } else {
            if (lastRetry)
                Information(entry.Text, L"View (re) create retry failed.");
            Trace(L"Create view " + entry.Text + L" retry has Failed!!!");
            Trace(m_dataAccess->GetLastErrorText());
        }
        DrainTargetDdl(options);
    }
    // Reports the views that were tried, not those that succeeded. Entries already done or no
    // longer readable are not included.
    Progress(L"Recreated " + std::to_wstring(tried) + L" views");
}

// Indexes ----------------------------------------------------------------

void DeployerController::CreateIndex(const DeploymentOptions& options, DeploymentCounts& counters,
                                     structVqlObject& index, structVqlObject* table, bool headerHeld)
{
    IndexStep(options, counters, index, true, table, headerHeld);
}

void DeployerController::DropIndex(DeploymentOptions& options, DeploymentCounts& counters, structVqlObject& index)
{
    IndexStep(options, counters, index, false);
}

// Creates or drops one index and reports it. After a drop it also restores the index record, since
// DeployIndexes passes that same record on to the creation.
void DeployerController::IndexStep(const DeploymentOptions& options, DeploymentCounts& counters, structVqlObject& index,
                                   bool create, structVqlObject* table, bool headerHeld)
{
    // The target operations read the index's table into the record they are
    // given: the index's key and name are kept apart.
    const std::int32_t key = index.objKey;
    const CString name = index.name;
    // On Teradata the primary index is part of the table's own definition and cannot be made or
    // dropped separately.
    if (m_dataAccess->IsTeradata() && IsPrimaryIndex(key))
        return;
    const int apply = options.ApplyChanges.Value ? 1 : 0;
    // When the caller has already read the table, its record is passed in place of the index's,
    // and the flag after apply says so. The index is identified by its key in both cases.
    const bool done =
        create ? m_dataAccess->CreateIndex(table != nullptr ? *table : index, key, apply, table != nullptr, headerHeld)
               : m_dataAccess->DropIndex(index, key, apply);
    NoteTargetOutcome(key, done);
    if (!done) {
        ReportTargetMessage(name, m_dataAccess->GetLastErrorText());
    } else if (apply != 0) {
        ReportTargetMessage(name, L"Index  " + name + (create ? L" created." : L" dropped."));
        // The conditional yields a reference to one of the two counters, so the increment reaches
        // the counter itself.
        ++(create ? counters.ItemsCreated : counters.ItemsDeleted);
    }
    DrainTargetDdl(options);
    // After a creation nothing in this class reads the record again, so the second read is spared.
    if (create)
        return;
    // The drop may have filled the record with the table's data. It is emptied and read anew by
    // the key that was set aside.
    index = structVqlObject();
    index.objKey = key;
    // When the second read fails, the key and the old name are still in place for the creation and
    // its messages.
    if (m_dataAccess->GetObject(index, true, false) != 0)
        index.name = name;
}

// Statistics -------------------------------------------------------------

void DeployerController::CollectTableStatistics(const DeploymentOptions& options, std::int32_t tableKey)
{
    structVqlObject object;
    object.objKey = tableKey;
    if (m_dataAccess->GetObject(object, true, false) != 0)
        return;
    const int apply = options.ApplyChanges.Value ? 1 : 0;
    CString output;
    if (!m_dataAccess->CollectStatistics(object, apply, output, 0)) {
        ReportTargetMessage(object.name, m_dataAccess->GetLastErrorText());
    } else if (apply != 0) {
        std::size_t start = 0;
        // Splits the output at each line feed and reports the lines one by one. The trim also
        // removes a carriage return, so "a\r\nb\n" gives "a" and "b".
        for (std::size_t end = output.find(L'\n'); end != CString::npos; end = output.find(L'\n', start)) {
            const CString line = TrimmedText(output.substr(start, end - start));
            ReportTargetMessage(object.name, line);
            // The next search starts behind the line feed, otherwise it would find the same one
            // forever.
            start = end + 1;
        }
    }
    DrainTargetDdl(options);
}

void DeployerController::DropTableStatistics(const DeploymentOptions& options, structVqlObject& object,
                                             const CString& displayName)
{
    const int apply = options.ApplyChanges.Value ? 1 : 0;
    // The display name goes to the target operation only. The messages name the object by its
    // record.
    if (!m_dataAccess->DropStatistics(object, displayName, apply))
        ReportTargetMessage(object.name, m_dataAccess->GetLastErrorText());
    else if (apply != 0)
        ReportTargetMessage(object.name, L"Table " + object.qualifiedName + L" statistics dropped.");
    DrainTargetDdl(options);
}

// Scheduler tasks of a deleted object ---------------------------------------

void DeployerController::DeleteObjectTasks(const CString& objectName)
{
    // The object's own tasks (every type but the job tasks) leave their jobs:
    // first their dependencies, then the tasks themselves, each by its job
    // and task key, so that a task of another job that shares a key stays.
    std::vector<std::pair<std::int32_t, std::int32_t>> tasks;
    // The keys are collected before anything is deleted, so the deletions cannot disturb the rows
    // being read.
    const auto rows = m_dataAccess->GetTaskAndJobControlJoin()->GetByObjectName(objectName);
    for (; !rows->AtEnd(); rows->MoveNext())
        tasks.emplace_back(rows->Current().wtc_job_key.Value(), rows->Current().wtc_task_key.Value());
    if (tasks.empty())
        return;
    const std::shared_ptr<Dao::IWrkDependencyTable> dependencies = m_dataAccess->GetWrkDependencyTable();
    // The dependencies of all tasks go before the first task is deleted, so no dependency is left
    // pointing to a task that is gone.
    for (const auto& [job, task] : tasks) {
        CheckCancelled();
        dependencies->DeleteForTask(job, task);
    }
    // The repository's own prefix and statement ending are fetched once for all the deletions.
    const auto [prefix, terminator] = m_dataAccess->GetStatementAffixes();
    for (const auto& [job, task] : tasks) {
        CheckCancelled();
        // Both keys are integers turned into digits, so they need no quoting. The condition on the
        // job keeps a task with the same key in another job.
        ExecuteMetaStatement(L"DELETE FROM " + prefix + L"vq_wrk_task_ctrl\nWHERE wtc_job_key = " +
                             std::to_wstring(job) + L"\nAND wtc_task_key = " + std::to_wstring(task) + terminator);
    }
}

}  // namespace Orvalin::Deployment
