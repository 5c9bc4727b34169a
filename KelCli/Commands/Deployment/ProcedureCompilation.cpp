// Compiling a procedure, function or macro of the repository on its target:
// directly, with the drop or replacement of an existing object in the way of
// its RDBMS, or through the repository procedure Vq_Procedure_Compile.
#include "KelCli/Commands/Deployment/ProcedureCompilation.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <string_view>
#include <utility>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/ObjectSql.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::KelCli {

namespace {

// Compiles one stored procedure on a target connection in one of two ways. The direct way reshapes
// the text for the database type, sends it and, on the native error codes listed for that type,
// drops or replaces the object before going on. The other way passes name and text as literals to
// a repository procedure and judges its two output values. Both borrow a pooled connection and
// give it back through a local Lease. With execute false no SQL text is sent and the run counts as
// successful. A failed compile comes back as false, its reason going to traceReporter when one is
// set.
constexpr int SqlServerType = 2;
// These numbers are compared with the database types of the procedure record and are also cast to
// RdbmsType, so they have to agree with that enumeration.
constexpr int Db2Type = 3;
constexpr int TeradataType = 4;
constexpr int OracleType = 5;
constexpr int NetezzaType = 6;
constexpr int GreenplumType = 7;
constexpr int ParAccelType = 10;
constexpr int PdwType = 11;

// Breaks are removed, not turned into blanks: "a\r\nb" becomes "ab". The reports built from
// several parts pass through here so that they reach the trace as one line.
CString WithoutLineBreaks(CString text)
{
    std::erase(text, L'\r');
    std::erase(text, L'\n');
    return text;
}

// The text without the blanks and line breaks it ends with.
std::wstring_view TrimmedRight(std::wstring_view text)
{
    // A text of blanks alone has no last character to keep and gives an empty view. The view
    // points into the caller's text and is valid only as long as that text is.
    const auto last = text.find_last_not_of(L" \t\r\n\f\v");
    return last == std::wstring_view::npos ? std::wstring_view() : text.substr(0, last + 1);
}

CString TrimRight(const CString& text)
{
    return CString(TrimmedRight(text));
}

// The first diagnostic of the statement (else the connection's, else the
// environment's): its text, at most 1024 units, and its native code.
struct OdbcError {
    CString text;
    SQLINTEGER native = 0;
};

OdbcError ReadError(const TargetAccess::TargetOperations::PooledConnection& pooled)
{
    std::array<SQLWCHAR, 6> state{};
    // One unit more than the length given to the driver, and zeroed, so the text is terminated
    // even when a message fills all 1024 units.
    std::array<SQLWCHAR, 1025> message{};
    OdbcError error;
    SQLSMALLINT length = 0;
    VqOdbc::SQLErrorW(pooled.environment, pooled.connection, pooled.statement, state.data(), &error.native,
                      message.data(), static_cast<SQLSMALLINT>(message.size() - 1), &length);
    error.text = TargetAccess::UnitsText(message.data(), 1024);
    return error;
}

void ResetStatement(SQLHSTMT statement)
{
    // Unbinding first keeps a later fetch from writing into a column buffer that has gone out of
    // scope. SQL_CLOSE then discards the open result so that the handle can execute again.
    // Parameter bindings survive both calls and need SQL_RESET_PARAMS.
    VqOdbc::SQLFreeStmt(statement, SQL_UNBIND);
    VqOdbc::SQLFreeStmt(statement, SQL_CLOSE);
}

// Netezza, Greenplum, ParAccel: every line break (CR or LF) a CR, line
// comments out, the line joined to the next where a comment ended it. One
// pass into the one text made: a procedure may be the largest thing a run
// holds.
CString PrepareWithoutComments(std::wstring_view text)
{
    text = TrimmedRight(text);
    CString prepared;
    // The result is never longer than the input, since a break is replaced by one CR or left out,
    // so this one reservation is enough.
    prepared.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t end = text.find_first_of(L"\r\n"); end != std::wstring_view::npos;
         end = text.find_first_of(L"\r\n", start)) {
        const std::wstring_view line = text.substr(start, end - start);
        const auto comment = line.find(L"--");
        // Three cases: a line without a comment is kept and gets a CR, a line with text before the
        // comment keeps that text and gets no CR, and a line that starts with the comment
        // vanishes. So "a\n--x\nb" gives "a\rb", and "a --x\nb" gives "a b".
        if (comment == std::wstring_view::npos)
            prepared.append(line).append(1, L'\r');
        else if (comment > 0)
            prepared.append(line.substr(0, comment));
        start = end + 1;
    }
    // Returned by name: the reference append gives back would be copied.
    prepared.append(text.substr(start));
    return prepared;
}

// SQL Server and PDW: every line ends in CR LF, in one pass.
CString WithCrLfLineEnds(std::wstring_view text)
{
    CString prepared;
    // Each LF can grow by one unit at most, so the text's length plus its count of LFs bounds the
    // result, and the appends below do not reallocate.
    prepared.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')));
    for (std::size_t end = text.find_first_of(L"\r\n"); end != std::wstring_view::npos;
         end = text.find_first_of(L"\r\n")) {
        prepared.append(text.substr(0, end));
        // Only the LF writes a line end; a CR is passed over. That keeps an existing CR LF from
        // being doubled: "a\r\nb\nc" becomes "a\r\nb\r\nc".
        if (text[end] == L'\n')
            prepared.append(L"\r\n");
        text.remove_prefix(end + 1);
    }
    prepared.append(text);
    return prepared;
}

// Teradata: CR LF and LF become CR, in place.
void CarriageReturnLineEnds(CString& text)
{
    // The write position never passes the read position, because each turn reads at least one unit
    // and writes exactly one. That is what makes the work in place possible. "a\r\nb\nc" becomes
    // "a\rb\rc", and the resize cuts off the two units left over.
    std::size_t to = 0;
    for (std::size_t from = 0; from < text.size(); ++from) {
        const wchar_t c = text[from];
        if (c == L'\r' && from + 1 < text.size() && text[from + 1] == L'\n')
            ++from;
        text[to++] = c == L'\n' ? L'\r' : c;
    }
    text.resize(to);
}

// Oracle and the rest: in the comment part of a line, the characters a
// driver would take for markers or quotes go.
CString PrepareCommentsQuoteFree(const CString& text)
{
    CString prepared;
    std::size_t start = 0;
    const auto cleanLine = [](CString line) {
        // Only the part from "--" on is changed, so quotes and markers in the statement itself
        // stay. The line "x := 1; -- don't {a}?" becomes "x := 1; -- dont a}": the closing brace
        // is not among the characters removed.
        const auto comment = line.find(L"--");
        if (comment == CString::npos)
            return line;
        CString tail = line.substr(comment);
        for (wchar_t c : {L'\'', L'?', L'{', L'"'})
            std::erase(tail, c);
        return line.substr(0, comment) + tail;
    };
    for (std::size_t lf = text.find(L'\n'); lf != CString::npos; lf = text.find(L'\n', start)) {
        prepared += cleanLine(text.substr(start, lf + 1 - start));
        start = lf + 1;
    }
    if (start < text.size())
        prepared += text.substr(start);
    // CRs go last and from the whole text, so the lines of the result are parted by LF alone.
    std::erase(prepared, L'\r');
    return prepared;
}

}  // namespace

CString PrepareProcedureText(CString text, int databaseType, int connectionDbType)
{
    CString prepared;
    // DB2 and Teradata text is moved through unchanged. The Teradata line ends are settled after
    // the switch by connectionDbType, a separate argument, so a caller may pair another
    // preparation with CR line ends. CompileProcedure passes the same type for both.
    switch (databaseType) {
        case NetezzaType:
        case GreenplumType:
        case ParAccelType:
            prepared = PrepareWithoutComments(text);
            break;
        case SqlServerType:
        case PdwType:
            prepared = WithCrLfLineEnds(text);
            break;
        case Db2Type:
        case TeradataType:
            prepared = std::move(text);
            break;
        default:
            prepared = PrepareCommentsQuoteFree(text);
            break;
    }
    if (connectionDbType == TeradataType)
        CarriageReturnLineEnds(prepared);
    return prepared;
}

TargetSql SqlServerProcedureDrop(RdbmsType rdbms, const TargetSql& fullName)
{
    // The name is needed in two forms: as a literal for object_id and as an identifier for DROP.
    // The two guarded statements travel in one text, and at most the one that matches the kind of
    // the existing object drops anything, so the caller need not know whether it is a procedure or
    // a function.
    const TargetSql literal = TargetLiteralOf(rdbms, fullName);
    return L"IF EXISTS (SELECT name FROM   sysobjects WHERE id = object_id(" + literal +
           L") AND type = 'P')  DROP PROCEDURE " + fullName +
           L" IF EXISTS (SELECT name FROM   sysobjects WHERE id = object_id(" + literal +
           L") AND (type = 'FN' OR type = 'TF' OR type = 'IF'))  DROP FUNCTION " + fullName;
}

TargetSql Db2ProcedureDrop(const CString& text, const TargetSql& name)
{
    // The search runs on a lower-case copy, which makes it blind to ASCII case; positions found in
    // it are used only within it.
    const CString lower = ToAsciiLower(text);
    std::size_t start = 0;
    std::optional<std::size_t> createLine;
    for (std::size_t lf = lower.find(L'\n'); lf != CString::npos; lf = lower.find(L'\n', start)) {
        // LF is not among the skipped characters, so on a blank line the search stops at the
        // line's own LF and the test against lf fails. A line counts only when "create" is its
        // first word after the indentation.
        const auto first = lower.find_first_not_of(L" \t\r\f\v", start);
        if (first != CString::npos && first < lf && lower.compare(first, 6, L"create") == 0) {
            createLine = start;
            break;
        }
        start = lf + 1;
    }
    if (createLine) {
        // The distance is measured from the start of the line, indentation included, and the
        // search may run on into later lines. With "create or replace procedure p" the word stands
        // at 18, within 100, and the procedure is dropped. A "procedure" met only far down in the
        // body of a function is too distant to count.
        const auto procedure = lower.find(L"procedure", *createLine);
        if (procedure != CString::npos && procedure - *createLine <= 100)
            return L"DROP PROCEDURE " + name;
    }
    return L"DROP FUNCTION " + name;
}

CString TeradataReplace(const CString& text, const CString& procedureType)
{
    const CString keyword = procedureType == L"M"   ? L" REPLACE MACRO "
                            : procedureType == L"F" ? L" REPLACE FUNCTION "
                                                    : L" REPLACE PROCEDURE ";
    // The keyword depends on procedureType alone, not on the word found. Only the three listed
    // spellings of a phrase match, with a single blank inside. For type M, "CREATE MACRO m"
    // becomes " REPLACE MACRO  m", the blanks of the keyword being added to the one already there.
    CString replaced = text;
    for (const wchar_t* create :
         {L"CREATE PROCEDURE", L"Create Procedure", L"create procedure", L"CREATE FUNCTION", L"Create Function",
          L"create function", L"CREATE MACRO", L"Create Macro", L"create macro"})
        replaced = ReplaceAll(replaced, create, keyword);
    return replaced;
}

TargetSql RepositoryCompileCall(const TargetSql& name, const TargetSql& text, int databaseType)
{
    const RdbmsType rdbms = static_cast<RdbmsType>(databaseType);
    CString body = text.Text();
    if (databaseType == OracleType)
        std::erase(body, L'\r');
    // The two question marks are the output parameters that CompileProcedureThroughRepository
    // binds as message and code, in that order. Name and text are written into the call as
    // literals and take no parameter number.
    TargetSql call = L"{ call Vq_Procedure_Compile(" + TargetLiteralOf(rdbms, name) + L", " +
                     TargetLiteralOf(rdbms, TargetFieldCode(TargetField::ProcedureBody, std::move(body))) +
                     L", ?, ?) }";
    if (databaseType != OracleType)
        call += L";";
    return call;
}

bool DeployerDataAccess::CompileProcedure(int /*procedureKey*/, const CString& procedureName, TargetSql procedureText,
                                          const CString& /*schemaPrefix*/, const structVqlProcedure& procedure,
                                          const structVqlObject& object, bool execute,
                                          const Deployment::TextSink& ddlRecorder,
                                          const Deployment::TextSink& traceReporter)
try {
    const auto report = [&](const CString& text) {
        if (traceReporter)
            traceReporter(text);
    };
    const int databaseType = procedure.connectionDbType;
    const TargetAccess::ObjectSql take(object);
    // The procedure's text goes once the target's is made from it, and the
    // target's is held only as the UTF-16 units the driver takes: a long
    // procedure is sent from one copy of itself. Its wide form is made again
    // only where a failed compile needs it. The prepared text is the
    // procedure's code still.
    const TargetUnits prepared =
        TargetFieldCode(TargetField::ProcedureBody, PrepareProcedureText(std::move(procedureText).IntoText(),
                                                                         databaseType, procedure.connectionDbType))
            .IntoUnits();
    const auto preparedText = [&] {
        return TargetFieldCode(TargetField::ProcedureBody, FromUtf16Units(prepared.Units()));
    };

    TargetAccess::TargetOperations& targets = Targets();
    TargetAccess::TargetOperations::PooledConnection pooled;
    if (!targets.Acquire(procedure.connectKey, pooled)) {
        report(L"Unable to create a target statement handle");
        return false;
    }
    // Made only after Acquire has succeeded, so a slot that was not obtained is not released. From
    // here on its destructor returns the slot on every return and on an exception. On a refusal
    // the connection is therefore back before the handler at the end of the function runs.
    struct Lease {
        TargetAccess::TargetOperations& targets;
        int slot;
        ~Lease() { targets.ReleaseConnection(slot); }
    } lease{targets, pooled.slot};

    const auto run = [&](const TargetSql& sql) -> SQLRETURN {
        // A run without execute answers SQL_SUCCESS and so takes the same branches as a compile
        // that worked, without sending the text.
        return execute ? TargetAccess::ExecuteText(pooled.statement, sql) : SQL_SUCCESS;
    };
    const auto runPrepared = [&]() -> SQLRETURN {
        return execute ? TargetAccess::ExecuteUnits(pooled.statement, prepared) : SQL_SUCCESS;
    };
    const SQLRETURN result = runPrepared();
    const bool succeeded = result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
    // The recorder gets a remark naming the procedure's file, not the text, and gets it whether or
    // not the compile succeeded.
    if (ddlRecorder)
        ddlRecorder(L"-- Compile procedure found in " + procedureName + L".sql");

    const auto failedOnce = [&](const OdbcError& error) {
        report(
            WithoutLineBreaks(L"Attempt to compile the procedure " + procedureName + L" has failed!\n" + error.text));
        return false;
    };
    // Drops (or replaces) the existing object and, when asked, runs the
    // target's text again.
    const auto retry = [&](const TargetSql& first, const CString& failureLead, bool again) {
        // The handle still carries the state of the failed attempt. The caller has to have read
        // its error before this point, because the next call on the statement replaces the
        // diagnostics.
        ResetStatement(pooled.statement);
        if (!TargetAccess::OdbcSucceeded(run(first))) {
            const OdbcError error = ReadError(pooled);
            report(failureLead + L"Attempt to compile procedure failed!\n" + error.text + L"\n" + error.text);
            return false;
        }
        // With again false the first text was itself the compile, as for Teradata's REPLACE. With
        // an empty prepared text there is nothing to send after the drop.
        if (!again || prepared.Units().empty())
            return true;
        ResetStatement(pooled.statement);
        if (TargetAccess::OdbcSucceeded(runPrepared()))
            return true;
        report(ReadError(pooled).text);
        return false;
    };
    // The lines of Teradata's answer that report compile errors.
    const auto scanTeradata = [&]() {
        std::array<SQLWCHAR, 4001> line{};
        SQLLEN indicator = 0;
        // The driver keeps the addresses of line and indicator and fills them at each fetch, so
        // both must live as long as the loop. The size is given in bytes, room for 4000 units and
        // the terminator.
        VqOdbc::SQLBindCol(pooled.statement, 1, SQL_C_WCHAR, line.data(), sizeof(line), &indicator);
        CString collected;
        for (bool first = true;; first = false) {
            const SQLRETURN fetched = execute ? VqOdbc::SQLFetch(pooled.statement) : SQL_NO_DATA;
            if (fetched == SQL_NO_DATA)
                break;
            if (!TargetAccess::OdbcSucceeded(fetched)) {
                const OdbcError error = ReadError(pooled);
                // Only on the first fetch do the native codes 0 and 10510 mean that there is
                // nothing to scan, and the compile then counts as good. Any other failure, or one
                // after a row has been read, is reported.
                if (first && (error.native == 0 || error.native == 10510))
                    break;
                report(L"Attempt to scan compile results has failed!\n" + error.text);
                return false;
            }
            const CString text = indicator == SQL_NULL_DATA ? CString() : TargetAccess::UnitsText(line.data(), 4000);
            if (text.find(L":E(L") != CString::npos)
                collected += text;
        }
        // A statement that executed successfully can still have failed to compile, and only these
        // rows tell. One line with the marker is enough for a failure.
        if (!collected.empty()) {
            report(WithoutLineBreaks(L"Attempt to compile the procedure " + procedureName + L" has failed!!!\n\n" +
                                     collected));
            return false;
        }
        return true;
    };

    switch (databaseType) {
        case SqlServerType:
        case PdwType: {
            if (succeeded)
                return true;
            const OdbcError error = ReadError(pooled);
            // Only this native code leads to the drop and a second run; with any other the object
            // is left alone and the first error is final.
            if (error.native != 2714)
                return failedOnce(error);
            return retry(SqlServerProcedureDrop(take.Rdbms(), take.Qualified(object.qualifiedName)),
                         L"Attempt to drop the procedure " + procedureName + L" for recompile has failed\n", true);
        }
        case Db2Type: {
            if (succeeded)
                return true;
            const OdbcError error = ReadError(pooled);
            if (error.native != -456 && error.native != -454)
                return failedOnce(error);
            // The kind of object to drop is worked out from the text about to be compiled, here
            // turned back from its UTF-16 units.
            return retry(
                Db2ProcedureDrop(FromUtf16Units(prepared.Units()), take(TargetField::ProcedureName, procedureName)),
                L"Attempt to drop the procedure " + procedureName + L" for recompile has failed\n", true);
        }
        case TeradataType: {
            if (succeeded)
                return scanTeradata();
            const OdbcError error = ReadError(pooled);
            // The same three codes are accepted with either sign. Any other code ends the attempt
            // without a REPLACE.
            if (error.native != -5588 && error.native != -5512 && error.native != -3805 && error.native != 5588 &&
                error.native != 5512 && error.native != 3805)
                return failedOnce(error);
            if (!retry(TargetFieldCode(TargetField::ProcedureBody,
                                       TeradataReplace(preparedText().Text(), procedure.procType)),
                       L"Attempt to replace the procedure " + procedureName + L" has failed\n", false))
                return false;
            // The replacement answers with rows of its own, so its success has to be confirmed by
            // the same scan as a first compile.
            return scanTeradata();
        }
        case NetezzaType:
        case GreenplumType:
        case ParAccelType: {
            if (succeeded)
                return true;
            CString collected = L"Attempt to compile procedure failed!\n" + ReadError(pooled).text;
            // SQLErrorW hands out the next message at each call. ReadError has taken the first,
            // this loop gathers those that follow and ends when a call yields none; 64 bounds it
            // should a driver never run out.
            for (int i = 0; i < 64; ++i) {
                std::array<SQLWCHAR, 6> state{};
                std::array<SQLWCHAR, 1025> message{};
                SQLINTEGER native = 0;
                SQLSMALLINT length = 0;
                if (!TargetAccess::OdbcSucceeded(VqOdbc::SQLErrorW(pooled.environment, pooled.connection,
                                                                   pooled.statement, state.data(), &native,
                                                                   message.data(), 1024, &length)))
                    break;
                collected += TargetAccess::UnitsText(message.data(), 1024) + L"\r\n";
            }
            // Stays 0 when the count cannot be read, and the loop below then does nothing. Record
            // number 0 addresses the diagnostic header, where the count is held; the messages are
            // numbered from 1 and are added last to first.
            SQLSMALLINT records = 0;
            VqOdbc::SQLGetDiagFieldW(SQL_HANDLE_STMT, pooled.statement, 0, SQL_DIAG_NUMBER, &records, 0, nullptr);
            for (SQLSMALLINT record = records; record >= 1; --record) {
                std::array<SQLWCHAR, 6> state{};
                std::array<SQLWCHAR, 1025> message{};
                SQLINTEGER native = 0;
                SQLSMALLINT length = 0;
                if (TargetAccess::OdbcSucceeded(VqOdbc::SQLGetDiagRecW(SQL_HANDLE_STMT, pooled.statement, record,
                                                                       state.data(), &native, message.data(), 1024,
                                                                       &length)))
                    collected += TargetAccess::UnitsText(message.data(), 1024) + L"\r\n";
            }
            // A failure here is a failure: answered as success the procedure
            // would be stamped compiled and never retried.
            report(WithoutLineBreaks(collected));
            return false;
        }
        default:
            // Stricter than the cases above: SQL_SUCCESS_WITH_INFO is a failure here, and the
            // first diagnostic is reported as its reason.
            if (result == SQL_SUCCESS)
                return true;
            return failedOnce(ReadError(pooled));
    }
} catch (const TargetValueRefused& refusal) {
    // The local report is out of scope in this handler, while the function's parameters are still
    // alive, so the sink is tested and called directly.
    if (traceReporter)
        traceReporter(refusal.Refusal());
    return false;
}

bool DeployerDataAccess::CompileProcedureThroughRepository(
    int /*procedureKey*/, const CString& procedureName, const TargetSql& procedureText, const CString& /*schemaPrefix*/,
    const CString& userName, const structVqlProcedure& procedure, const structVqlObject& /*object*/, bool execute,
    bool acceptNegative, const Deployment::TextSink& ddlRecorder, const Deployment::TextSink& traceReporter)
{
    const auto report = [&](const CString& text) {
        if (traceReporter)
            traceReporter(text);
    };
    const bool oracle = procedure.dbType == OracleType;
    const TargetAccess::ObjectSql take(procedure.dbType, L"The procedure " + procedureName);
    TargetSql call;
    TargetSql errors;
    // Both texts are built before a connection is taken, so a refused name or body is reported
    // without touching the target.
    try {
        call = RepositoryCompileCall(take(TargetField::ProcedureName, procedureName), procedureText, procedure.dbType);
        if (oracle)
            errors = L"SELECT Text  FROM all_errors WHERE name = upper(" +
                     take.Literal(take(TargetField::ProcedureName, procedureName)) + L") AND owner = upper(" +
                     take(TargetField::LoginName, userName) + L") order by line DESC";
    } catch (const TargetValueRefused& refusal) {
        report(refusal.Refusal());
        return false;
    }

    TargetAccess::TargetOperations& targets = Targets();
    TargetAccess::TargetOperations::PooledConnection pooled;
    if (!targets.Acquire(procedure.connectKey, pooled)) {
        report(L"Unable to create a target statement handle");
        return false;
    }
    struct Lease {
        TargetAccess::TargetOperations& targets;
        int slot;
        ~Lease() { targets.ReleaseConnection(slot); }
    } lease{targets, pooled.slot};

    std::array<SQLWCHAR, 256> message{};
    std::array<SQLWCHAR, 256> code{};
    SQLLEN messageLength = 0;
    SQLLEN codeLength = 0;
    // Both buffers are written by the driver during execution, so they are bound before the call
    // and stay in scope until their values are read. The numbers 1 and 2 follow the order of the
    // question marks in the call.
    VqOdbc::SQLBindParameter(pooled.statement, 1, SQL_PARAM_OUTPUT, SQL_C_WCHAR, SQL_VARCHAR, 256, 0, message.data(),
                             sizeof(message), &messageLength);
    VqOdbc::SQLBindParameter(pooled.statement, 2, SQL_PARAM_OUTPUT, SQL_C_WCHAR, SQL_VARCHAR, 256, 0, code.data(),
                             sizeof(code), &codeLength);
    const SQLRETURN result = execute ? TargetAccess::ExecuteText(pooled.statement, call) : SQL_SUCCESS;
    if (ddlRecorder)
        ddlRecorder(L"-- Compile procedure found in " + procedureName + L".sql");
    if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO) {
        report(WithoutLineBreaks(L"Attempt to compile the procedure " + procedureName + L" has failed!\n" +
                                 ReadError(pooled).text));
        return false;
    }
    // With acceptNegative a call that executed is enough, and the returned code and message are
    // not looked at.
    if (!execute || acceptNegative)
        return true;
    const CString codeText = codeLength == SQL_NULL_DATA ? CString() : TargetAccess::UnitsText(code.data(), 255);
    // Only a negative number is a failure: "-1" goes on to the report, "0" and "5" return true. A
    // null code or one that does not start with a number parses as 0 and so passes too.
    if (std::wcstol(codeText.c_str(), nullptr, 10) >= 0)
        return true;
    CString text =
        TrimRight(procedureName + L"\n" +
                  (messageLength == SQL_NULL_DATA ? CString() : TargetAccess::UnitsText(message.data(), 255)));
    if (oracle) {
        ResetStatement(pooled.statement);
        // ResetStatement leaves the two output parameters bound. They belong to the call, and the
        // query on all_errors has no markers for them.
        VqOdbc::SQLFreeStmt(pooled.statement, SQL_RESET_PARAMS);
        if (TargetAccess::OdbcSucceeded(TargetAccess::ExecuteText(pooled.statement, errors))) {
            std::array<SQLWCHAR, 1025> line{};
            SQLLEN indicator = 0;
            VqOdbc::SQLBindCol(pooled.statement, 1, SQL_C_WCHAR, line.data(), sizeof(line), &indicator);
            // At most 11 rows are added, those with the highest line numbers first, as the query
            // sorts them. A null row uses up one of the 11 and adds nothing. If the query fails,
            // the report goes out with the name and message alone.
            for (int row = 0; row < 11 && TargetAccess::OdbcSucceeded(VqOdbc::SQLFetch(pooled.statement)); ++row)
                if (indicator != SQL_NULL_DATA)
                    text += L"\n" + TargetAccess::UnitsText(line.data(), 1024);
        }
    }
    report(WithoutLineBreaks(text));
    return false;
}

}  // namespace Orvalin::KelCli
