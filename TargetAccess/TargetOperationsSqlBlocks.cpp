/*
 * Runs blocks of SQL text against a target database and turns what the driver sends back into a
 * status and a message. The text is expanded with repository values, cut into statements at the
 * repository's block terminator, and the statements run in turn on pooled connections until one
 * fails. Output rows can set the status too, so a statement that ODBC accepted may still stop the
 * block. Results travel in the caller's TaskRunContext, while lastReturnCode, lastSql, lastError
 * and messageBuffer keep state in the TargetOperations object. Procedure code takes the same path
 * once its owner and connection are chosen.
 */
#include <sqlext.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TargetFields.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

constexpr int ProcedureObjectType = 1;
constexpr int SourceMappingObjectType = 69;
constexpr int InformationMessageCapacity = 512;  // UTF-16 units
constexpr int DiagnosticRecordCapacity = 1024;   // UTF-16 units
constexpr std::size_t OutputRowWidth = 4000;     // 8002 bytes with the terminator

// The states handed to ReportObjectStatus. ExecuteSqlBlock derives them from resultStatus: 1 gives
// completed, -1 completed with warning, and any other value failed.
constexpr int StatusCompleted = 2;
constexpr int StatusCompletedWithWarning = 4;
constexpr int StatusFailed = 5;

// The leading integer of a text (optional sign, then digits after any
// blanks); 0 when it does not start with one.
std::int32_t LeadingInteger(const CString& text)
{
    // std::stol stops at the first character that is not a digit, so "12abc" gives 12. A number
    // too large for long throws as well and so also gives 0.
    try {
        std::size_t used = 0;
        return static_cast<std::int32_t>(std::stol(text, &used));
    } catch (const std::exception&) {
        return 0;
    }
}

// Every diagnostic record of the statement, the newest last read first as
// the driver numbers them (from the last record back to the first), each
// message followed by CR LF.
CString StatementDiagnostics(SQLHSTMT statement)
{
    // The count stays 0 when the header field cannot be read, and the result is then an empty
    // text. This must run before the handle is used for another ODBC call, which would discard the
    // records.
    SQLINTEGER records = 0;
    SQLGetDiagFieldW(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_NUMBER, &records, sizeof records, nullptr);
    CString text;
    for (SQLINTEGER record = records; record >= 1; --record) {
        std::array<SQLWCHAR, 6> state{};
        std::array<SQLWCHAR, DiagnosticRecordCapacity> message{};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (OdbcSucceeded(SQLGetDiagRecW(SQL_HANDLE_STMT, statement, static_cast<SQLSMALLINT>(record), state.data(),
                                         &native, message.data(), static_cast<SQLSMALLINT>(message.size()), &length)))
            text += UnitsText(message.data(), message.size()) + L"\r\n";
    }
    return text;
}

}  // namespace

CString TargetOperations::SqlBlockTerminator()
{
    // Without a hold the repository is asked on every call. Under a hold the first call reads the
    // terminator and later ones return the kept copy.
    if (!blockTerminatorHeld)
        return metaCom->GetSqlBlockTerminator();
    if (!heldBlockTerminator)
        heldBlockTerminator = metaCom->GetSqlBlockTerminator();
    return *heldBlockTerminator;
}

void TargetOperations::HoldSqlBlockTerminator(bool hold)
{
    // The kept copy is dropped whichever way the hold is set, so switching it on again makes the
    // next call read the repository afresh.
    blockTerminatorHeld = hold;
    heldBlockTerminator.reset();
}

// Returns the statements in the order of the text and leaves the caller's text as it was. An empty
// statement between two terminators is returned too: with ";" as terminator, "a;;b" gives "a", ""
// and "b".
std::vector<TargetSql> TargetOperations::SplitStatements(const structVqlObject& object, const TargetSql& text,
                                                         bool expandTokens)
{
    // One copy of the text, with room for the line feed that ends it.
    TargetSql expanded = text;
    // Expansion comes before the search for terminators, so a terminator brought in by a token
    // also splits, unless it lies inside a value span.
    metaCom->ExpandExtendedProperties(expanded, object.name);
    metaCom->ReplaceParameterTokens(expanded);
    if (expandTokens)
        metaCom->StringSubstitutions(object, expanded, false);
    // The added line feed lets a terminator that itself ends in one match on the last line of the
    // text. The positions used below count from this finished text, so nothing may be added to it
    // afterwards.
    expanded += L"\n";
    const CString terminator = SqlBlockTerminator();

    // A terminator inside a quoted literal does not split, up to the end of
    // the line the literal is on; nor does one inside a value the table of
    // target fields took, which is passed over whole.
    const std::wstring& units = expanded.Text();
    const std::vector<TargetSql::ValueSpan>& values = expanded.Values();
    auto nextValue = values.begin();
    std::vector<TargetSql> statements;
    std::size_t start = 0;
    bool inQuote = false;
    // With an empty terminator nothing splits and the whole text becomes one statement.
    const wchar_t opener = terminator.empty() ? L'\0' : terminator.front();
    for (std::size_t at = 0; at < units.size();) {
        // The test for equality works because the scan cannot jump over the start of a span:
        // ordinary steps move one unit, and a terminator match has to end at or before the next
        // span. Quotes inside a value do not touch inQuote.
        if (nextValue != values.end() && at == nextValue->begin) {
            at = nextValue->end;
            ++nextValue;
            continue;
        }
        const wchar_t unit = units[at];
        if (!inQuote && !terminator.empty() && unit == opener &&
            units.compare(at, terminator.size(), terminator) == 0 &&
            (nextValue == values.end() || at + terminator.size() <= nextValue->begin)) {
            statements.push_back(expanded.Part(start, at));
            at += terminator.size();
            start = at;
            continue;
        }
        // A doubled quote inside a literal flips the flag twice and so leaves it as it was.
        if (unit == L'\'')
            inQuote = !inQuote;
        else if (unit == L'\n')
            inQuote = false;
        ++at;
    }
    // The rest without the blanks it ends with.
    std::size_t end = units.size();
    // Trimming stops at a value span, because blanks there belong to the value. For "a;" the rest
    // is just the added line feed, so no empty statement follows the last terminator.
    while (end > start && std::wstring_view(L" \t\r\n\f\v").find(units[end - 1]) != std::wstring_view::npos &&
           !expanded.InValue(end - 1))
        --end;
    if (end > start)
        statements.push_back(expanded.Part(start, end));
    return statements;
}

// Returns true when no statement ended with a status other than 1 or -1, and stops at the first
// that did. With quiet set, driver messages and output text are not collected, but output rows are
// still read because they can change the status. A refused value thrown anywhere inside ends in
// Refused.
bool TargetOperations::ExecuteSqlBlock(int connectionKey, const structVqlObject& object, const TargetSql& text,
                                       TaskRunContext& context, bool quiet)
try {
    // A source mapping's record carries the mapping's own key and name.
    const CString& objectName = object.name;
    const std::int32_t objectKey = object.objKey;

    TargetSql joined;
    bool first = true;
    for (const TargetSql& statement : SplitStatements(object, text, true)) {
        // The marker goes between statements and not after the last, so a block of one statement
        // holds none.
        if (!first)
            joined += TargetSql(L"{VQ_EOS}");
        joined += statement;
        first = false;
    }
    if (joined.empty()) {
        context.resultMessage = L"SQL Block not found or empty. No action";
        context.resultStatus = -2;
        view->ReportObjectStatus(StatusFailed, objectKey, objectName, L"Update", context.resultMessage,
                                 L"SQL Statement Failed", context.objectStatusSequence);
        return false;
    }

    // The statements are taken off the block as NextMessage takes the items
    // of the message buffer, which is left holding what they would have left
    // there: the item the block stopped at and those after it.
    const std::wstring& units = joined.Text();
    std::size_t taken = 0;
    const auto leaveRest = [&] { messageBuffer = units.substr(taken); };
    int counter = 0;
    for (bool more = true; more;) {
        TargetSql statement;
        // taken moves on only when a separator is found. A last statement with no separator after
        // it therefore stays in messageBuffer even when it succeeded.
        const std::size_t at = joined.FindInCode(separator, taken);
        if (at == CString::npos) {
            statement = joined.Part(taken, units.size());
            more = false;
        } else {
            statement = joined.Part(taken, at);
            taken = at + separator.size();
            more = taken < units.size();
        }
        // The status starts as success for each statement, and a failed execution or an output row
        // may then replace it.
        context.resultStatus = 1;
        // Empty pieces are passed over before the counter moves, so the number shown to the user
        // counts statements that are sent.
        if (statement.empty())
            continue;
        statement = statement.Trimmed();
        ++counter;
        context.resultMessage.clear();

        // The connection is taken and given back for each statement, so a block must not rely on
        // session state carrying over from one statement to the next.
        PooledConnection pooled;
        if (!Acquire(connectionKey, pooled)) {
            leaveRest();
            return false;
        }
        {
            // The inner braces end the task scope as soon as the call returns, before any output
            // is read.
            LongTaskScope task(*view, L"Executing " + objectName + L" statement " + std::to_wstring(counter) + L" ...",
                               false);
            lastReturnCode = ExecuteText(pooled.statement, statement);
        }
        // Diagnostics and output both belong to the statement handle, so they are read before the
        // connection goes back to the pool.
        if (!OdbcSucceeded(lastReturnCode)) {
            context.resultStatus = -3;
            if (!quiet)
                context.resultMessage =
                    L"Attempt to execute SQL statement has failed!\n" + StatementDiagnostics(pooled.statement);
        } else {
            CollectStatementOutput(pooled.slot, statement.Text(), context, quiet);
        }
        ReleaseConnection(pooled.slot);

        int reportStatus = StatusFailed;
        CString summary = L"SQL Statement completed.";
        CString statusText;
        // An output row "-1,Low space" leaves resultStatus at -1 and is reported as 4, and the
        // block goes on. A row "0,Stopped" gives 0, which is reported as 5 and ends the block.
        if (context.resultStatus == -1 || context.resultStatus == 1) {
            reportStatus = context.resultStatus == -1 ? StatusCompletedWithWarning : StatusCompleted;
            statusText = L"Status: " + std::to_wstring(context.resultStatus) + L"\n\r" + context.resultMessage;
        } else {
            summary = L"SQL Statement FAILED.";
            statusText = L"Status: " + std::to_wstring(context.resultStatus) + L"\n\r" + summary;
            lastError = context.resultMessage;
        }
        lastSql = statement.Text();
        // Two reports are made per statement: the first carries the SQL and the summary, the
        // second an empty SQL text and the status with its messages.
        view->ReportObjectStatus(reportStatus, objectKey, objectName, L"Update", statement.Text(), summary,
                                 context.objectStatusSequence);
        view->ReportObjectStatus(reportStatus, objectKey, objectName, L"Update", L"", statusText,
                                 context.objectStatusSequence);
        if (reportStatus == StatusFailed) {
            leaveRest();
            return false;
        }
    }
    leaveRest();
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

// Expects lastReturnCode to hold the result of the execution just made on this slot, and to be a
// success code. It appends to resultMessage, which the caller has cleared.
void TargetOperations::CollectStatementOutput(int slot, const CString& statement, TaskRunContext& context, bool quiet)
{
    const PoolSlot& used = pool[slot];
    CString& message = context.resultMessage;
    if (!quiet) {
        // The messages are fetched before the result columns are looked at, since the next ODBC
        // call on the statement would clear them.
        if (lastReturnCode == SQL_SUCCESS_WITH_INFO) {
            // The driver's messages; work-log messages go to the work log
            // instead.
            CString added;
            // Successive SQLErrorW calls return successive records, and the loop ends when none is
            // left.
            for (;;) {
                std::array<SQLWCHAR, 6> state{};
                std::array<SQLWCHAR, InformationMessageCapacity> text{};
                SQLINTEGER native = 0;
                SQLSMALLINT length = 0;
                if (!OdbcSucceeded(SQLErrorW(used.environment, used.connection, used.statement, state.data(), &native,
                                             text.data(), static_cast<SQLSMALLINT>(text.size()), &length)))
                    break;
                CString item = UnitsText(text.data(), text.size());
                // The driver reports the full length even when it cuts the text, and the
                // terminator takes one unit: 511 units fit, 512 do not. A cut message is shown
                // with its real length and is not offered to the work log.
                if (length >= InformationMessageCapacity) {
                    added += L"Message length (" + std::to_wstring(length) + L") too large (Maximum is " +
                             std::to_wstring(InformationMessageCapacity) + L")\r\n" + TrimRightText(item) + L"\r\n";
                } else if (metaCom == nullptr || !metaCom->WriteWorkLog(item)) {
                    added += TrimRightText(item) + L"\r\n";
                }
            }
            if (added.empty())
                message += L"SQL Statement Completed\r\n";
            else
                message += L"Statement Completed with output:\r\n\r\nStatement output data:\r\n" + added;
        } else {
            message += L"SQL Statement Completed\r\n";
        }
    }

    // Output rows: a row "<status>,<text>" sets the statement's status.
    SQLSMALLINT columnCount = 0;
    // A statement without a result set has zero columns and skips this part. A single column is
    // bound, so further columns of a row are ignored.
    if (OdbcSucceeded(SQLNumResultCols(used.statement, &columnCount)) && columnCount >= 1) {
        MetaBoundColumns columns;
        const std::size_t value = columns.AddText(OutputRowWidth);
        columns.Bind(used.statement);
        for (;;) {
            const SQLRETURN fetched = SQLFetch(used.statement);
            if (fetched == SQL_NO_DATA)
                break;
            if (!OdbcSucceeded(fetched)) {
                std::array<SQLWCHAR, 6> state{};
                std::array<SQLWCHAR, InformationMessageCapacity> text{};
                SQLINTEGER native = 0;
                SQLSMALLINT length = 0;
                SQLErrorW(used.environment, used.connection, used.statement, state.data(), &native, text.data(),
                          static_cast<SQLSMALLINT>(text.size()), &length);
                if (!quiet)
                    message += UnitsText(text.data(), text.size()) + L"\r\n";
                break;
            }
            const CString row = columns.Text(value);
            // Only the first comma divides the row: "1,Loaded 5, skipped 2" sets status 1 and adds
            // "Loaded 5, skipped 2". When several rows carry a status, the last one stands.
            const std::size_t comma = row.find(L',');
            if (comma == CString::npos) {
                if (!quiet)
                    message += row + L"\r\n";
            } else {
                context.resultStatus = LeadingInteger(row.substr(0, comma));
                if (!quiet)
                    message += row.substr(comma + 1);
            }
        }
    }

    // The statement arrives trimmed, so SELECT is looked for at its very start. A negative row
    // count means the driver has no number to give, and no line is added.
    if (!quiet && ToUpperCase(statement).rfind(L"SELECT", 0) != 0) {
        SQLLEN rows = 0;
        if (OdbcSucceeded(SQLRowCount(used.statement, &rows)) && rows >= 0)
            message += std::to_wstring(rows) + L" rows affected\r\n";
    }
}

bool TargetOperations::ExecuteObjectSqlBlock(const structVqlObject& object, const TargetSql& text,
                                             TaskRunContext& context, bool quiet)
{
    return ExecuteSqlBlock(object.connectionKey, object, text, context, quiet);
}

// Sends the text as one statement, without the splitting, token expansion or output handling of
// ExecuteSqlBlock. A true answer from CheckOdbcResult is the failure case.
bool TargetOperations::ExecuteObjectStatement(const structVqlObject& object, const TargetSql& sql)
{
    ClearDiagnostics();
    lastError.clear();
    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return false;
    lastSql = sql.Text();
    if (CheckOdbcResult(
            taken.slot, ExecuteText(taken.statement, sql), sql.Text(),
            L"Attempt to run the statement of " + object.typeName + L" " + object.qualifiedName + L" has failed!\n",
            true, true, true, false, true))
        return false;
    ReleaseConnection(taken.slot);
    return true;
}

bool TargetOperations::ExecuteProcedureCode(const structVqlObject& object, const structVqlProcedure& procedure,
                                            TaskRunContext& context)
{
    // A body that cannot be had as a target field becomes empty text, so there is nothing to run
    // and ExecuteSqlBlock reports status -2.
    const TargetSql code = TargetFieldSql(static_cast<RdbmsType>(object.dbType), TargetField::ProcedureBody,
                                          metaCom->GetVqlProcedureCode(procedure.procKey))
                               .value_or(TargetSql());
    structVqlObject owner = object;
    if (owner.objType == ProcedureObjectType) {
        std::vector<ObjectProcedureUse> uses;
        if (!metaCom->GetObjectKeys(procedure.procKey, uses))
            return false;
        // A procedure that serves exactly one object runs for that object,
        // unless it is a block run on its own connection.
        const bool ownBlock = IsBlockProcedureType(procedure.procType) && procedure.useProcedureConnection;
        // With no use or several, the owner stays the procedure object itself. The same holds when
        // the single user cannot be read from the repository.
        if (!ownBlock && uses.size() == 1) {
            structVqlObject used;
            used.objKey = uses.front().objKey;
            used.name = uses.front().name;
            structVqlObjectLookup lookup;
            lookup.bySourceMapping = uses.front().objType == SourceMappingObjectType ? 1 : 0;
            int result = -1;
            if (metaCom->GetObject(result, used, lookup) == CVqlMetaCom::ObjectRead)
                owner = used;
        }
    }
    // The type is tested again because owner may have been replaced above. A procedure serving one
    // table on connection 7 runs on 7 unless it asks for its own connection; one serving two
    // tables runs on its connectKey.
    const int connectionKey = owner.objType == ProcedureObjectType || procedure.useProcedureConnection
                                  ? procedure.connectKey
                                  : owner.connectionKey;
    return ExecuteSqlBlock(connectionKey, owner, code, context, false);
}

}  // namespace Orvalin::TargetAccess
