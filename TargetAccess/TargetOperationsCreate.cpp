// Creating a table on its target: where its DDL comes from (the tabular
// runner, stored DDL, a DDL template, the adapter, or the statement built
// here from the repository's columns and storage settings), the SQL Server
// partitions before it and the alterations some targets need after it.
// Every statement goes to the message buffer, and runs only when executing.
#include <sqlext.h>

#include <cstdint>
#include <cwctype>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/MsasTabularRunner.h"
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

// Five minutes, handed to the tabular runner with the create command.
constexpr std::uint32_t CreateTabularMilliseconds = 300000;
constexpr int CreateAdapterAction = 2;
// Among Oracle tables, just those of this object type are considered for the NOLOGGING alteration.
constexpr int LoadTableTypeKey = 8;
// SQL Server's native error for a name already in use. CreatePartition takes it as the cue to drop
// the function and make it again; other errors end the attempt.
constexpr SQLINTEGER ObjectAlreadyExists = 2714;
// Upper end of Teradata's FREESPACE range. The unsigned type matters to the comparison in
// BuildCreateTableDdl, where a negative value must fall outside the range.
constexpr unsigned MaximumFreeSpacePercent = 75;

// A partition statement turned into its drop.
CString AsPartitionDrop(CString text)
{
    // What follows the name stays in the text: "CREATE PARTITION FUNCTION pf (int) AS RANGE"
    // becomes "DROP PARTITION FUNCTION pf (int) AS RANGE". The caller cuts that tail off, since a
    // DROP takes just the name.
    for (const wchar_t* form : {L"create partition", L"Create Partition", L"CREATE PARTITION"})
        text = ReplaceAll(text, form, L"DROP PARTITION");
    return text;
}

// The first of " as ", " As ", " AS " in the text, in that order of
// preference.
std::size_t FindAsKeyword(const CString& text)
{
    // The spaces on both sides keep a name that merely contains the letters "as" from matching.
    for (const wchar_t* form : {L" as ", L" As ", L" AS "}) {
        const std::size_t at = text.find(form);
        if (at != CString::npos)
            return at;
    }
    return CString::npos;
}

// One column of the CREATE TABLE list, with its leading ", " (or two spaces
// for the first).
TargetSql ColumnEntry(const ObjectSql& take, int databaseType, const structVqlColumn& column, bool first)
{
    // The clauses are appended in a fixed order: name, type, Teradata attributes, default,
    // nullability, character set. There is no catch here, so a TargetValueRefused thrown while an
    // entry is built passes up to the member function that asked for it.
    TargetSql entry = first ? TargetSql(L"  ") : TargetSql(L", ");
    entry += take(TargetField::ColumnName, column.colName) + L" " + take(TargetField::DataType, column.dataType);
    if (databaseType == TargetDatabaseType::Teradata) {
        // COMPRESS without a value is complete in Teradata, where it compresses nulls, so an empty
        // compressValue still leaves the keyword in place.
        if (column.compress) {
            entry += L" COMPRESS";
            if (!column.compressValue.empty())
                entry += L" " + take(TargetField::CompressValue, column.compressValue);
        }
        if (!column.caseSpecificText.empty())
            entry += L" " + CaseSpecificSql(column.caseSpecificText);
        if (!column.format.empty())
            entry += L" FORMAT " + take(TargetField::ColumnFormat, column.format);
        if (!column.displayName.empty())
            entry += L" TITLE " + take(TargetField::ColumnTitle, column.displayName);
    }
    if (!column.defaultValue.empty())
        entry += L" DEFAULT " + take(TargetField::DefaultValue, column.defaultValue);
    // Just the exact flag "N" forbids nulls. An empty or different flag adds nothing and leaves
    // the target's own default in force.
    if (column.nullsFlag == L"N")
        entry += L" NOT NULL";
    // Not limited to Teradata: a character set stored for a column of another database type is
    // written too, with PDW taking it as a collation.
    if (!column.characterSet.empty())
        entry += (databaseType == TargetDatabaseType::Pdw ? TargetSql(L" COLLATE ") : TargetSql(L" CHARACTER SET ")) +
                 take(TargetField::CharacterSet, column.characterSet) + L" ";
    return entry;
}

// An Oracle buffer pool of the program's own labels (BufferPoolLabel).
TargetSql BufferPoolSql(const CString& label)
{
    // The label is only compared. What goes into the statement is the matching constant from this
    // list, not the repository's text, and the comparison is case-sensitive. A label outside the
    // list gives empty SQL.
    for (const ProgramSql pool : {ProgramSql(L"Keep"), ProgramSql(L"Recycle"), ProgramSql(L"Default")})
        if (label == pool.Text())
            return TargetSql(pool);
    return {};
}

// The name a CREATE [SET|MULTISET] TABLE statement gives its table; empty
// for any other text.
CString CreatedTableName(const CString& ddl)
{
    // A small word reader walks the start of the text. "CREATE MULTISET TABLE db.t (" yields
    // CREATE, MULTISET, TABLE and then db.t, which is returned.
    std::size_t at = 0;
    // The lambda shares the position, so each call goes on where the last one stopped. An opening
    // parenthesis ends a word as white space does, so "TABLE db.t(c" still gives db.t. At the end
    // of the text it returns an empty word, which matches no keyword.
    const auto word = [&] {
        while (at < ddl.size() && std::iswspace(ddl[at]))
            ++at;
        const std::size_t start = at;
        while (at < ddl.size() && !std::iswspace(ddl[at]) && ddl[at] != L'(')
            ++at;
        return ddl.substr(start, at - start);
    };
    if (!EqualsIgnoreAsciiCase(word(), L"CREATE"))
        return {};
    CString next = word();
    if (EqualsIgnoreAsciiCase(next, L"SET") || EqualsIgnoreAsciiCase(next, L"MULTISET"))
        next = word();
    return EqualsIgnoreAsciiCase(next, L"TABLE") ? word() : CString();
}

// The guard covers an unset value, which yields an empty string and so matches no distribution
// letter. Case is kept; the PDW branch passes text it has already put in upper case.
CString FirstLetter(const CString& text)
{
    return text.empty() ? CString() : text.substr(0, 1);
}

}  // namespace

// Settles the source of the DDL first, then composes it, runs it if asked, and follows it with
// alterations when the statement was built here. With execute false the target is not checked or
// changed, and object.existsInTarget and the timestamps stay as they were. Failures return false,
// and a TargetValueRefused from any step is turned into a result by the catch at the end.
bool TargetOperations::CreateOrRecreateTable(structVqlObject& object, bool execute, bool keepTokens,
                                             bool leaveUnsubstituted, bool primaryIndexDefault)
try {
    ClearDiagnostics();
    if (metaCom == nullptr) {
        lastError = L"No repository access for the table.";
        return false;
    }
    // An existing table is refused here rather than dropped. TableExists returns false when the
    // check itself fails; its answer is read from object.existsInTarget. A preview skips this
    // because it changes nothing on the target.
    if (execute) {
        if (!TableExists(object))
            return false;
        if (object.existsInTarget == 1) {
            lastError = object.typeName + L" " + object.qualifiedName + L" already exists.";
            return false;
        }
    }

    const ObjectSql take(object);
    TargetSql lastStatement;
    // Shared ending of the runs that used an adapter job or SQL. lastStatement is captured by
    // reference, so the view gets the statement current at the time of the call: the last
    // alteration if there was one, otherwise the CREATE.
    const auto completed = [&] {
        view->ShowLastSql(lastStatement.Text());
        object.existsInTarget = 1;
        metaCom->UpdateMetaTimestamps(object);
        return true;
    };

    if (object.dbType == TargetDatabaseType::Tabular) {
        // The runner makes the table itself: there is nothing to produce.
        if (!execute)
            return true;
        // The key must be set before GetTarget, which looks the target up by it.
        structVqlTarget target;
        target.targetKey = object.targetKey;
        if (!metaCom->GetTarget(target)) {
            lastError = L"Failed to get target info";
            return false;
        }
        MsasTabularRunner runner = MakeTabularRunner(object, target);
        const int launched = runner.Run(L"--create-or-recreate-table", CreateTabularMilliseconds);
        // Reported before the result is judged, so failed launches and failed results are reported
        // as well as successes.
        ReportTabularRunResult(launched, runner);
        // Two separate conditions: the runner must have run at all, and its result code must be 1
        // or -1. The code is looked at only after a run that took place.
        if (launched != MsasTabularRunner::Ran || (runner.resultCode != 1 && runner.resultCode != -1))
            return false;
        object.existsInTarget = 1;
        metaCom->UpdateMetaTimestamps(object);
        return true;
    }

    // The table's own DDL; a failed read counts as none. Its properties
    // row and its template links come with it for the storage and the
    // template; a failed read leaves them to their own reads.
    TargetSql ddl;
    // Declared outside the lambda because GetTableStorage may be given a pointer to it further
    // down.
    HeldAttributeText properties;
    std::optional<std::map<OperationType, std::int32_t>> links;
    const bool propertiesHeld = [&] {
        HeldAttributeText stored;
        if (!metaCom->GetStoredDdlAndProperties(object.objKey, object.objType, stored, properties, &links))
            return false;
        // Trimming makes stored DDL of nothing but white space count as none, so the table falls
        // through to a template or to the built statement.
        ddl = take(TargetField::StoredDdl, TrimText(stored.text));
        return true;
    }();
    // Points into links, which lives until the function returns. Null tells the template
    // evaluation that no links were read ahead.
    const std::map<OperationType, std::int32_t>* heldLinks = links ? &*links : nullptr;
    const bool stored = !ddl.empty();
    // Stays true unless the template evaluation below reports that no link exists. Its negation
    // goes to BuildCreateTableDdl as noTemplate, which saves a second lookup. In a preview no
    // evaluation happens here, so it stays true and the builder tries the template itself.
    bool linked = true;
    if (execute && !stored) {
        TemplateType templateType;
        CString fromTemplate;
        // A false result has two meanings, told apart by lastError: with text it is a failure and
        // ends the call; without text there is simply no template, fromTemplate adds nothing and
        // the statement is built below.
        if (!EvaluateDdlTemplate(object, CreateDdlTemplateKind, fromTemplate, templateType, &linked, heldLinks) &&
            !lastError.empty())
            return false;
        ddl = take(TargetField::TemplateDdl, fromTemplate);
    }
    const bool supplied = !ddl.empty();

    // On a Hive run the adapter creates the table from its keys, both when DDL is stored and when
    // there is none at all. DDL from a template is the exception and runs as SQL further down. A
    // preview also goes on, to show the text.
    if (object.dbType == TargetDatabaseType::Hive && execute && (stored || !supplied)) {
        if (!RunAdapterJob(object.connectionKey, object.objKey, CreateAdapterAction))
            return false;
        return completed();
    }

    // Filled only when the DDL is built here. The later block that reads it is under the same
    // condition, so a supplied DDL never meets unset storage values.
    structVqlTableStorage storage;
    if (!supplied) {
        storage.objectKey = object.objKey;
        storage.objectType = object.objType;
        storage.databaseType = object.dbType;
        storage.objectName = object.name;
        if (!metaCom->GetTableStorage(storage, primaryIndexDefault, propertiesHeld ? &properties : nullptr)) {
            TakeMetaComError();
            return false;
        }
        // The partition function and scheme must exist before a table can be placed on them, so
        // they are made, and composed into the buffer, ahead of the CREATE TABLE.
        if (object.dbType == TargetDatabaseType::SqlServer && !storage.partitionFunction.empty() &&
            !storage.partitionScheme.empty() && !CreatePartition(object, storage, execute))
            return false;
        if (!BuildCreateTableDdl(object, storage, ddl, keepTokens, !linked, heldLinks))
            return false;
    }

    // Placeholders are left standing only in a preview that asks for it; a run substitutes them
    // whatever leaveUnsubstituted says. Doing this before Compose makes the buffer show the same
    // text that is executed.
    if (execute || !leaveUnsubstituted)
        metaCom->StringSubstitutions(object, ddl, false);
    Compose(ddl);
    lastStatement = ddl;
    if (execute) {
        TaskRunContext context = view->GetTaskRunContext(object);
        view->ShowLastSql(ddl.Text());
        const structVqlObject runFor = object;
        // Read before the block runs, as FollowTableChange is given the count from before the
        // change.
        const std::uint64_t changesBefore = CatalogChangeCount();
        // The job and task come from the repository's context, while the message comes from the
        // context the execution used. The native error and diagnostic text are members left by the
        // failed run, so they must be read before another call replaces them.
        if (!ExecuteObjectSqlBlock(runFor, ddl, context, false)) {
            const TaskRunContext reported = RepositoryTaskRunContext(metaCom);
            view->ReportStatusWithType(L"E", reported.jobName, reported.taskName, reported.sequence,
                                       context.resultMessage, std::to_wstring(nativeError), LastDiagMessage(),
                                       reported.taskKey, reported.jobKey, L"");
            return false;
        }
        // The name is parsed from the final text because stored or template DDL may name its table
        // in its own way. Text that is not a plain CREATE TABLE, or its SET or MULTISET form,
        // passes an empty name.
        FollowTableChange(object, true, changesBefore, CreatedTableName(ddl.Text()));
    }

    // Supplied DDL is taken as complete and gets no alterations; they express storage settings
    // that the statement built here leaves out.
    if (!supplied) {
        const TargetSql name = keepTokens ? TargetSql(L"$OBJECT$") : take.Qualified(object.secondQualifiedName);
        const TargetSql owner = keepTokens ? TargetSql(L"$OWNER$") : take(TargetField::Owner, object.owner);
        const CString subject = object.typeName + L" " + object.qualifiedName;
        // A statement paired with the message reported if it fails. Gathering them first lets one
        // loop serve preview and run with the same text and order.
        struct Alteration {
            TargetSql sql;
            CString failure;
        };
        std::vector<Alteration> alterations;
        switch (object.dbType) {
            case TargetDatabaseType::Oracle:
                // A postfix that mentions logging has settled the matter. The search is for
                // "logging" in lower-cased text, so it finds both LOGGING and NOLOGGING, and
                // neither is overridden. An unset logging option also leaves the table alone.
                if (object.objType == LoadTableTypeKey &&
                    ToAsciiLower(storage.postFix).find(L"logging") == CString::npos) {
                    const std::optional<std::int32_t> logging = view->GetTableLoggingOption();
                    if (logging && *logging == 1)
                        alterations.push_back({L"ALTER TABLE " + name + L" NOLOGGING",
                                               L"Attempt to alter " + subject + L" nologging has failed.\n"});
                }
                break;
            case TargetDatabaseType::SqlServer:
                // The option is set through a procedure that takes the table name as a string,
                // hence the literal instead of the bare name.
                if (storage.vardecimal != 0)
                    alterations.push_back(
                        {L"exec sys.sp_tableoption " + take.Literal(name) + L", 'vardecimal storage format', 'on'",
                         L"Alter " + subject + L" vardecimal storage has failed.\n"});
                break;
            case TargetDatabaseType::Db2: {
                // The settings are gathered into one ALTER TABLE. A pctFree of -1 means unset,
                // while 0 is written: pctFree 0 with volatileTable 1 gives PCTFREE 0 and VOLATILE
                // on two lines. With nothing set the body stays empty and no statement is added.
                TargetSql body;
                if (storage.pctFree != -1)
                    body += L"       PCTFREE " + TargetSql::Number(storage.pctFree) + L"\n";
                if (storage.volatileTable != 0)
                    body += L"       VOLATILE\n";
                if (storage.appendOnly != 0)
                    body += L"       APPEND ON\n";
                if (!storage.indexBuildLog.empty())
                    body +=
                        L"       LOG INDEX BUILD " + take(TargetField::IndexBuildLog, storage.indexBuildLog) + L"\n";
                if (!body.empty())
                    alterations.push_back(
                        {L"ALTER TABLE " + name + L" \n" + body, L"Alter " + subject + L" has failed.\n"});
                break;
            }
            // A new table belongs to the role that created it, so a different owner has to be
            // given afterwards.
            case TargetDatabaseType::Greenplum:
                if (!object.owner.empty())
                    alterations.push_back({L"ALTER TABLE " + name + L" OWNER TO " + owner,
                                           L"Alter " + subject + L" owner has failed.\n"});
                break;
            default:
                break;
        }
        // The first failure ends the loop and the call. Nothing here undoes the table or the
        // alterations already run, and completed() is then not reached.
        for (Alteration& alteration : alterations) {
            alteration.sql += take.Terminator();
            Compose(alteration.sql);
            lastStatement = alteration.sql;
            if (!execute)
                continue;
            PooledConnection taken;
            if (!Acquire(object.connectionKey, taken))
                return false;
            // CheckOdbcResult answers true for a failure, so this branch is the error path, and
            // the release below belongs to success.
            if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, alteration.sql), alteration.sql.Text(),
                                alteration.failure, true, true, true, true, true))
                return false;
            ReleaseConnection(taken.slot);
        }
    }

    if (!execute)
        return true;
    return completed();
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// Tries the template, then the Hive adapter, then builds the statement from columns and storage.
// Nothing is executed. The clauses follow the order each target's grammar expects, so moving a
// block can break the DDL for one database while others still work.
bool TargetOperations::BuildCreateTableDdl(const structVqlObject& object, const structVqlTableStorage& storage,
                                           TargetSql& ddl, bool keepTokens, bool noTemplate,
                                           const std::map<OperationType, std::int32_t>* heldLinks)
try {
    ddl = TargetSql();
    const ObjectSql take(object);
    if (metaCom == nullptr) {
        lastError = L"No repository access for the table.";
        return false;
    }
    if (noTemplate) {
        // As a lookup that finds no link leaves them.
        lastError.clear();
        metaCom->lastError.clear();
    } else {
        CString fromTemplate;
        TemplateType templateType;
        // As in the caller, false with an empty lastError means that no template applies and
        // building goes on, while false with text is a failure.
        if (EvaluateDdlTemplate(object, CreateDdlTemplateKind, fromTemplate, templateType, nullptr, heldLinks)) {
            ddl = take(TargetField::TemplateDdl, fromTemplate);
            return true;
        }
        if (!lastError.empty())
            return false;
    }

    const int type = object.dbType;
    // Hive DDL comes wholly from the adapter, so none of the storage clauses below apply to it.
    if (type == TargetDatabaseType::Hive) {
        CString errorText;
        std::vector<CString> lines;
        const bool made =
            metaCom->GetAdapterCreateDdl(object.connectionKey, object.objKey, keepTokens, false, errorText, lines);
        if (!made && !errorText.empty()) {
            lastError = errorText;
            messageBuffer += errorText + separator;
        }
        // The marker goes between statements and not after the last: two lines a and b give
        // a{VQ_EOS}b.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                ddl += TargetSql(L"{VQ_EOS}");
            ddl += take(TargetField::AdapterDdl, lines[i]);
        }
        return made;
    }

    // With keepTokens the placeholders stand in for this object's names, so the text can serve as
    // a pattern. SQL Server has its own token because the value is a filegroup there.
    const TargetSql name = keepTokens ? TargetSql(L"$OBJECT$") : take.Qualified(object.secondQualifiedName);
    const TargetSql tablespace =
        keepTokens ? (type == TargetDatabaseType::SqlServer ? TargetSql(L"$FILEGROUP$") : TargetSql(L"$TABLESPACE$"))
                   : take(TargetField::Tablespace, object.tablespace);
    const TargetSql indexSpace =
        keepTokens ? TargetSql(L"$INDEXSPACE$") : take(TargetField::IndexSpace, storage.indexSpace);

    // Assembled apart from ddl, which was emptied at the start and is set only at the end. A
    // refused value or a failed column read therefore leaves the caller with no half-built
    // statement.
    TargetSql text;
    if (type == TargetDatabaseType::Teradata) {
        // Teradata keeps a table without a primary index only as MULTISET:
        // it refuses a SET one.
        const bool multiset = storage.multiset || storage.hasIndex == 0;
        text = (multiset ? TargetSql(L"CREATE MULTISET TABLE ") : TargetSql(L"CREATE SET TABLE ")) + name + L" ";
        text += storage.fallback ? TargetSql(L" \n, FALLBACK") : TargetSql(L" \n, NO FALLBACK ");
        // The cast turns an unset -1 into a very large number, so this one test accepts 0 to 75
        // and drops both negative and larger values.
        if (static_cast<unsigned>(storage.pctFree) <= MaximumFreeSpacePercent)
            text += L" \n, FREESPACE = " + TargetSql::Number(storage.pctFree) + L" PERCENT";
        // The two keywords are recognised in any case and with surrounding blanks; other text is
        // written as the size itself.
        if (!storage.dataBlockSize.empty()) {
            const CString size = ToUpperCase(TrimText(storage.dataBlockSize));
            if (size == L"MAXIMUM")
                text += L" \n, MAXIMUM DATABLOCKSIZE ";
            else if (size == L"MINIMUM")
                text += L" \n, MINIMUM DATABLOCKSIZE ";
            else
                text += L" \n, DATABLOCKSIZE = " + take(TargetField::DataBlockSize, storage.dataBlockSize) + L" ";
        }
    } else {
        text = L"CREATE TABLE " + name + L" ";
    }
    text += L"(\n";

    const std::unique_ptr<structVqlColumns> columns = structVqlColumns::Create();
    columns->objKey = object.objKey;
    columns->objType = object.objType;
    columns->dbType = type;
    if (!metaCom->GetColumnInfo(object, *columns)) {
        TakeMetaComError();
        return false;
    }
    // No RDBMS takes a table without a column: its DDL would only fail on
    // the target with a syntax error that does not say why.
    if (columns->count == 0) {
        // Raised before any SQL for the table is sent, so the message can name the object and the
        // reason.
        lastError = object.typeName + L" " + object.qualifiedName + L" has no columns and cannot be created.";
        return false;
    }
    std::int32_t onLine = 0;
    std::size_t lineLength = 0;
    // Columns are numbered from 1 to count, so slot 0 is not read. The first entry is the one
    // without a leading comma.
    for (int i = 1; i <= columns->count; ++i) {
        const TargetSql entry = ColumnEntry(take, type, columns->columns[static_cast<std::size_t>(i)], i == 1);
        ++onLine;
        lineLength += entry.size();
        // The break is placed before the entry that goes over the limit, which then opens the next
        // line with its comma. This affects layout only, not meaning.
        if (onLine > columnsPerLine || lineLength > static_cast<std::size_t>(columnListLineWidth)) {
            text += L" \n";
            onLine = 0;
            lineLength = entry.size();
        }
        text += entry;
    }
    text += L") \n";

    if (type == TargetDatabaseType::Teradata) {
        // Goes with the choice of MULTISET above: hasIndex 0 both forces that keyword and writes
        // NO PRIMARY INDEX here, and the two tests must stay in step.
        if (storage.hasIndex != 0) {
            if (storage.uniqueIndex != 0)
                text += L"UNIQUE ";
            text += L"PRIMARY INDEX ";
            if (!storage.indexName.empty())
                text += take(TargetField::PrimaryIndexName, storage.indexName);
            text += L" (" + take(TargetField::PrimaryIndexColumns, storage.indexColumns) + L") \n";
        } else {
            text += L"NO PRIMARY INDEX \n";
        }
    }
    if (type == TargetDatabaseType::Pdw) {
        // This parenthesis stays open past the blocks for other databases. The postfix can add
        // further options to the list before the closing one is written near the end.
        text += L"WITH (";
        const CString kind = ToUpperCase(storage.distributionType);
        if (FirstLetter(kind) == L"H")
            text += L"DISTRIBUTION = HASH (" + take(TargetField::DistributionColumns, storage.distributionColumns) +
                    L") \n";
        else if (kind.find(L"ROUND") != CString::npos)
            text += L"DISTRIBUTION = ROUND_ROBIN \n";
        else if (FirstLetter(kind) == L"R")
            text += L"DISTRIBUTION = REPLICATE \n";
    }
    if (type == TargetDatabaseType::Netezza) {
        const CString letter = FirstLetter(storage.distributionType);
        if (letter == L"H")
            text += L" DISTRIBUTE ON HASH (" + take(TargetField::DistributionColumns, storage.distributionColumns) +
                    L") \n";
        else if (letter == L"R")
            text += L" DISTRIBUTE ON RANDOM \n";
        if (!storage.organizeColumns.empty())
            text += L" ORGANIZE ON (" + take(TargetField::OrganizeColumns, storage.organizeColumns) + L") \n";
    }
    if (type == TargetDatabaseType::Oracle)
        text += L" PCTFREE " + TargetSql::Number(storage.pctFree) + L" \n";
    if (type == TargetDatabaseType::Greenplum) {
        const bool appendOnly = storage.appendOnly != 0;
        text += appendOnly ? TargetSql(L" WITH (APPENDONLY = TRUE") : TargetSql(L" WITH (APPENDONLY = FALSE");
        // Orientation and compression belong to append-only tables, so they are left out
        // otherwise, and a level needs a type. For example, orientation column, type zlib and
        // level 5 add ORIENTATION = column, COMPRESSTYPE = zlib and COMPRESSLEVEL = 5.
        if (appendOnly) {
            if (!storage.orientation.empty())
                text += L"\n ,ORIENTATION = " + take(TargetField::GreenplumOrientation, storage.orientation);
            if (!storage.dataCompression.empty()) {
                text += L"\n ,COMPRESSTYPE = " + take(TargetField::GreenplumDataCompression, storage.dataCompression);
                if (storage.compressionLevel > 0)
                    text += L"\n ,COMPRESSLEVEL = " + TargetSql::Number(storage.compressionLevel);
            }
        }
        if (storage.pctFree > 0)
            text += L"\n ,FILLFACTOR = " + TargetSql::Number(storage.pctFree);
        text += L" ) \n";
    }
    if (type == TargetDatabaseType::Db2 && storage.compressed != 0)
        text += L" COMPRESS YES ";
    // Tests the stored tablespace and not the token, so a placeholder appears only for a table
    // that has one. Types outside the switch ignore the value.
    if (!object.tablespace.empty()) {
        switch (type) {
            case TargetDatabaseType::SqlServer:
                text += L"ON " + tablespace + L" \n";
                break;
            case TargetDatabaseType::Db2:
                text += L"IN " + tablespace + L" \n";
                break;
            case TargetDatabaseType::Oracle:
            case TargetDatabaseType::Greenplum:
            case TargetDatabaseType::ParAccel:
                text += L"TABLESPACE " + tablespace + L" \n";
                break;
            default:
                break;
        }
    }
    if (type == TargetDatabaseType::Db2 && !storage.indexSpace.empty())
        text += L"INDEX IN " + indexSpace + L" \n";
    if (type == TargetDatabaseType::Oracle) {
        // PCTINCREASE is written unconditionally, so the parentheses are not left empty when the
        // other settings are missing.
        text += L"STORAGE (";
        // Each pair is written together as soon as their sum is not zero: initialKb 64 with nextKb
        // 0 gives INITIAL 64K NEXT 0K, and two zeros leave the pair out.
        if (storage.initialKb + storage.nextKb != 0)
            text += L" INITIAL " + TargetSql::Number(storage.initialKb) + L"K  NEXT " +
                    TargetSql::Number(storage.nextKb) + L"K ";
        if (storage.minExtents + storage.maxExtents != 0)
            text += L" MINEXTENTS " + TargetSql::Number(storage.minExtents) + L"  MAXEXTENTS " +
                    TargetSql::Number(storage.maxExtents) + L" ";
        text += L" PCTINCREASE " + TargetSql::Number(storage.pctIncrease) + L" ";
        // "(None)" is the label for no choice and drops the clause, leaving the pool to Oracle.
        if (!EqualsIgnoreAsciiCase(storage.bufferPool, L"(None)"))
            text += L" BUFFER_POOL " + BufferPoolSql(storage.bufferPool) + L" ";
        text += L") \n";
    }
    // Placed after the filegroup because T-SQL takes ON before WITH.
    if (type == TargetDatabaseType::SqlServer && !storage.dataCompression.empty())
        text += L"WITH ( DATA_COMPRESSION=" + take(TargetField::SqlServerDataCompression, storage.dataCompression) +
                L" ) \n";
    // Kept apart from the WITH options above because Greenplum's grammar puts the distribution
    // after TABLESPACE.
    if (type == TargetDatabaseType::Greenplum) {
        const CString letter = FirstLetter(storage.distributionType);
        if (letter == L"H")
            text +=
                L" DISTRIBUTED BY (" + take(TargetField::DistributionColumns, storage.distributionColumns) + L") \n";
        else if (letter == L"R")
            text += L" DISTRIBUTED RANDOMLY \n";
    }
    // Trimming is just for the test; the postfix is written with its own spacing. For PDW it
    // continues the open WITH list, hence the comma.
    if (!TrimText(storage.postFix).empty()) {
        if (type == TargetDatabaseType::Pdw)
            text += L"     ,";
        text += take(TargetField::PostFix, storage.postFix) + L" \n";
    }
    if (type == TargetDatabaseType::Pdw)
        text += L"     ) \n";
    text += take(TargetField::BlockTerminator, SqlBlockTerminator());
    ddl = text;
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// Makes the function first and the scheme second, because a scheme refers to its function by name.
// With execute false both statements are composed and nothing is sent. Each step takes and
// releases its own connection.
bool TargetOperations::CreatePartition(const structVqlObject& object, const structVqlTableStorage& storage,
                                       bool execute)
try {
    if (storage.partitionFunction.empty() || storage.partitionScheme.empty())
        return true;
    ClearDiagnostics();
    const ObjectSql take(object);
    const CString subject = object.typeName + L" " + object.qualifiedName;
    const TargetSql function = take(TargetField::PartitionFunction, storage.partitionFunction) + take.Terminator();
    Compose(function);

    if (execute) {
        // The drops an existing function needs, made of the scheme and
        // function texts (code), before a connection is taken.
        std::vector<TargetSql> schemeDrops;
        // For "CREATE PARTITION SCHEME s1 AS ... CREATE PARTITION SCHEME s2 AS ..." the first pass
        // keeps "DROP PARTITION SCHEME s1", erases up to the next DROP PARTITION, and the second
        // pass keeps the one for s2. Preparing these now means a refused value throws while no
        // connection is held.
        CString rest = AsPartitionDrop(storage.partitionScheme);
        for (;;) {
            const std::size_t as = FindAsKeyword(rest);
            if (as == CString::npos)
                break;
            schemeDrops.push_back(take(TargetField::PartitionScheme, rest.substr(0, as)) + take.Terminator());
            rest.erase(0, as);
            const std::size_t next = rest.find(L"DROP PARTITION");
            if (next == CString::npos)
                break;
            rest.erase(0, next);
        }
        // The parameter list and ranges are cut at the first parenthesis: "DROP PARTITION FUNCTION
        // pf (int) AS RANGE ..." is reduced to its name.
        CString functionText = AsPartitionDrop(storage.partitionFunction);
        const std::size_t open = functionText.find(L'(');
        if (open != CString::npos)
            functionText.resize(open);
        const TargetSql functionDrop = take(TargetField::PartitionFunction, functionText) + take.Terminator();

        PooledConnection taken;
        if (!Acquire(object.connectionKey, taken))
            return false;
        const CString failure = L"Attempt to create Partition Function for " + subject + L" has failed.\n";
        // Executed without CheckOdbcResult at first, because an existing function is an expected
        // outcome that must not be reported as a failure.
        SQLRETURN code = ExecuteText(taken.statement, function);
        if (!OdbcSucceeded(code)) {
            lastSql = function.Text();
            lastError.clear();
            // Old diagnostics are cleared before the new one is read, so the nativeError tested
            // next comes from this statement.
            ClearDiagnostics();
            lastReturnCode = code;
            ReadDiagnostic(taken.slot);
            if (nativeError != ObjectAlreadyExists) {
                // The diagnostic is read already: report it as the check
                // would.
                ReportFailure(function.Text(), failure, true);
                // The state is kept before the connection is released, as it decides whether the
                // connection is closed too. 08S01 is ODBC's communication link failure.
                const CString state = LastSqlState();
                ReleaseConnection(taken.slot);
                if (state == L"S0002" || state == L"08S01")
                    CloseConnection(taken.slot);
                return false;
            }
            // The function exists already: drop the schemes named in the
            // scheme text and the function, then make it again.
            for (const TargetSql& drop : schemeDrops) {
                Compose(drop);
                ExecuteText(taken.statement, drop);
                // Closes any open cursor so that the same statement handle can execute the next
                // text.
                SQLFreeStmt(taken.statement, SQL_CLOSE);
            }
            Compose(functionDrop);
            ExecuteText(taken.statement, functionDrop);
            SQLFreeStmt(taken.statement, SQL_CLOSE);
            code = ExecuteText(taken.statement, function);
        }
        // Judges either the first attempt, if it succeeded, or the repeated one. An existing
        // function is no longer excused at this point.
        if (CheckOdbcResult(taken.slot, code, function.Text(), failure, true, true, true, true, true))
            return false;
        ReleaseConnection(taken.slot);
    }

    // Comes after the function is in place. If the function had to be made again, the drops for
    // the schemes in this text were sent before it. A failure here leaves the new function on the
    // target.
    const TargetSql scheme = take(TargetField::PartitionScheme, storage.partitionScheme) + take.Terminator();
    Compose(scheme);
    if (execute) {
        PooledConnection taken;
        if (!Acquire(object.connectionKey, taken))
            return false;
        if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, scheme), scheme.Text(),
                            L"Attempt to create Partition Scheme for " + subject + L" has failed.\n", true, true, true,
                            true, true))
            return false;
        ReleaseConnection(taken.slot);
    }
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

}  // namespace Orvalin::TargetAccess
