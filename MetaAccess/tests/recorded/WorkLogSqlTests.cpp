// What CVqlMetaCom sends through the recording driver in the four forms of
// the repository: the work-log procedure calls, the Oracle session
// identifier, and the error rows of reported failures.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <utility>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// Sends work-log messages and reported failures through CVqlMetaCom and compares the procedure
// calls, the error fields and the slot states that result. A test makes a recorder, gives it any
// failing answers, starts the session on its Dsn and then uses a CVqlMetaCom. WriteWorkLog turns a
// message text into a call, while OpenAndRun takes a slot and runs a statement whose return code
// is handed to ReportOdbcError. Session values and log hooks are global to the process, so
// TearDown has to reset both.
struct Form {
    RecordedRdbms rdbms;
    int rdbmsType;
    CString prefix;
    CString open;   // what stands before "call"
    CString close;  // and after the arguments
};

// Tests index this table, 0 for SQL Server, 2 for Teradata and 3 for Oracle, so the order must
// stay. The open and close parts give {call ...}, a bare call for Teradata, and {?=call ...} for
// Oracle, where the procedure returns a value.
const Form kForms[] = {
    {RecordedRdbms::SqlServer, 2, L"dbo.", L"{", L"}"},
    {RecordedRdbms::Db2, 3, L"DB2INST.", L"{", L"}"},
    {RecordedRdbms::Teradata, 4, L"DW.", L"", L""},
    {RecordedRdbms::Oracle, 5, L"kel_user.", L"{?=", L"}"},
};

const CString kSessionIdentifier = L"{CALL DBMS_SESSION.set_identifier('kel_user')}";

// The session of a recorded repository of one form; the program log's error
// records.
class WorkLogSql : public ::testing::Test {
protected:
    // The hook set by CaptureLog holds a pointer to this fixture, so it has to go before the
    // fixture is destroyed.
    void TearDown() override
    {
        KelCli::SetRepositoryLogHooks({});
        ResetMetaSessionGlobals();
    }

    static void StartSession(const RecordedSql& sql, const Form& form, const CString& user = L"kel_user")
    {
        InitialiseMetaSessionValues({form.rdbmsType, sql.Dsn(), user, L"pw", L"DW", form.prefix, user, 1});
    }

    void CaptureLog()
    {
        KelCli::SetRepositoryLogHooks({[this](KelCli::RepositoryLogLevel level, const std::string& text) {
                                           if (level == KelCli::RepositoryLogLevel::Error)
                                               m_errors.push_back(text);
                                       },
                                       {},
                                       {}});
    }

    // The statements without Oracle's session identifier calls.
    static Statements Calls(const RecordedSql& sql)
    {
        Statements calls;
        // The comparison is exact, so it drops the identifier call of the default login kel_user
        // and would keep that of another user.
        for (const auto& statement : sql.Statements())
            if (statement != kSessionIdentifier)
                calls.push_back(statement);
        return calls;
    }

    // Runs a statement on a newly taken slot: the slot and the return code.
    static std::pair<int, SQLRETURN> OpenAndRun(CVqlMetaCom& meta, const CString& sql)
    {
        // The slot is still taken on return; the caller must release it through ReportOdbcError or
        // CloseMetaStatement.
        int slot = -1;
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
        EXPECT_TRUE(meta.OpenMetaStatement(slot, environment, connection, statement)) << meta.lastError;
        // The driver call wants a writable buffer of 16-bit units. The string's data ends in a
        // null, which SQL_NTS relies on to find the length.
        std::u16string text = ToUtf16Units(sql);
        return {slot, VqOdbc::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS)};
    }

    std::vector<std::string> m_errors;
};

TEST_F(WorkLogSql, AnAuditMessageIsOneProcedureCallInEachForm)
{
    for (const Form& form : kForms) {
        RecordedSql sql(form.rdbms);
        StartSession(sql, form);
        CVqlMetaCom meta;
        // The text before VqWrkAudit: is skipped. The character after the status letter I, here a
        // bar, is the delimiter for the rest, and a message that was written comes back empty.
        CString message = L"x VqWrkAudit:I|job|task|5|msg|ab|it's|6|7";
        EXPECT_TRUE(meta.WriteWorkLog(message));
        EXPECT_EQ(message, L"");
        const CString call = form.open + L"call " + form.prefix +
                             L"VqWrkAudit(\t 'I','job','task', 5 ,'msg','ab','it''s', 6 , 7 )" + form.close;
        if (form.rdbmsType == 5) {
            EXPECT_EQ(sql.Statements(), (Statements{kSessionIdentifier, call}));
            // The return value of the call is bound as an output parameter.
            int parameters = 0;
            for (const auto& entry : sql.Log())
                parameters += entry.kind == "param" ? 1 : 0;
            EXPECT_EQ(parameters, 1) << "the call's; the session identifier's procedure returns nothing";
        } else {
            EXPECT_EQ(sql.Statements(), Statements{call});
        }
    }
}

TEST_F(WorkLogSql, MessagesAreSplitAtTheirOwnDelimiter)
{
    struct Case {
        CString message;
        CString arguments;  // of the one call sent
    };
    // For a task message the delimiter follows the colon directly. In ",1,2,3" the 3 has no
    // delimiter after it, so it is the rest and lands in the tenth argument after seven zeros.
    // With eleven numbers the rest is "10;11", which is read as 10. In the width case, 63 letters
    // and a quote make up the 64 characters kept, and the b is lost.
    const Case cases[] = {
        // Missing numbers are 0; the last field takes what is left.
        {L"VqWrkTask:,1,2,3", L"VqWrkTask(\t 1 ,2 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,3 )"},
        {L"VqWrkTask:;1;2;3;4;5;6;7;8;9;10;11", L"VqWrkTask(\t 1 ,2 ,3 ,4 ,5 ,6 ,7 ,8 ,9 ,10 )"},
        {L"VqWrkTask:", L"VqWrkTask(\t 0 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,0 ,0 )"},
        // An audit before an error; "<NULL>" is an empty value.
        {L"VqWrkError:E|a VqWrkAudit:S#j#<NULL>#-4#m#t#x#1#2", L"VqWrkAudit(\t 'S','j','', -4 ,'m','t','x', 1 , 2 )"},
        // A quote of the sixth field arrives doubled once.
        {L"VqWrkError:W|j|t|3|m|n|it's|4|5|c", L"VqWrkError(\t 'W','j','t', 3 ,'m','n','it''s', 4 , 5 ,'c')"},
        {L"VqWrkError:E", L"VqWrkError(\t 'E','','', 0 ,'','','', 0 , 0 ,'')"},
        // Texts are cut to their widths before their quotes are doubled.
        {L"VqWrkAudit:I|" + std::wstring(63, L'a') + L"'b|t|1|m|0123456789'|x|1|2",
         L"VqWrkAudit(\t 'I','" + std::wstring(63, L'a') + L"''','t', 1 ,'m','0123456789','x', 1 , 2 )"},
    };
    const Form& form = kForms[0];
    for (const Case& c : cases) {
        RecordedSql sql(form.rdbms);
        StartSession(sql, form);
        CVqlMetaCom meta;
        // WriteWorkLog changes its argument, so it gets a copy of the constant case.
        CString message = c.message;
        EXPECT_TRUE(meta.WriteWorkLog(message)) << c.message;
        EXPECT_EQ(sql.Statements(), Statements{L"{call dbo." + c.arguments + L"}"}) << c.message;
    }
}

TEST_F(WorkLogSql, TheFifthTextOfAnErrorRowIsCutThenQuoted)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    StartSession(sql, kForms[0]);
    CVqlMetaCom meta;
    // What is kept is 1024 characters, 1023 x's and one quote, and that quote is then doubled for
    // the literal. Cutting after the doubling could split a pair and end the literal too early.
    // The text before it is cut to ten characters, and the status Error becomes E.
    const CString long5 = std::wstring(1023, L'x') + L"''" + L"tail";
    EXPECT_TRUE(meta.InsertErrorLog(L"Error", L"j", L"t", 1, L"m", L"12345678901", long5, 2, 3, L"c"));
    EXPECT_EQ(sql.Statements(), Statements{L"{call dbo.VqWrkError(\t 'E','j','t', 1 ,'m','1234567890','" +
                                           std::wstring(1023, L'x') + L"''', 2 , 3 ,'c')}"});
}

TEST_F(WorkLogSql, AnythingElseIsNoWorkLogMessage)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    StartSession(sql, kForms[0]);
    CVqlMetaCom meta;
    // The marker is matched by case, so vqwrkaudit is ordinary text. A false return must leave the
    // text untouched, since it still has to be shown.
    for (const CString& text : {CString(L"(3 rows affected)"), CString(L"vqwrkaudit:I|a"), CString(L"")}) {
        CString message = text;
        EXPECT_FALSE(meta.WriteWorkLog(message));
        EXPECT_EQ(message, text);
    }
    EXPECT_TRUE(sql.Statements().empty());
}

// A row that cannot be written leaves the message as it came, for the caller
// to show; the failure has its own error row.
TEST_F(WorkLogSql, AMessageWhoseRowFailsStaysAsItWas)
{
    RecordedSql sql(RecordedRdbms::Teradata);
    sql.When(L"VqWrkAudit").Error("42000", L"Procedure 'VqWrkAudit' does not exist.", 5495);
    StartSession(sql, kForms[2]);
    CVqlMetaCom meta;
    CString message = L"VqWrkAudit:I|it's|t|1|m|n|o|2|3";
    EXPECT_FALSE(meta.WriteWorkLog(message));
    EXPECT_EQ(message, L"VqWrkAudit:I|it's|t|1|m|n|o|2|3");
    EXPECT_EQ(meta.lastError, L"Attempt to insert audit log has failed!\n");
    const Statements sent = sql.Statements();
    // The audit call comes first, then the error row, which carries the native error 5495 as text
    // and the driver's message with its quotes doubled. The size is asserted because the next
    // check reads the second entry.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1],
              L"call DW.VqWrkError(\t 'E','','', 0 ,'Attempt to insert audit log has failed!\n','5495',"
              L"'Procedure ''VqWrkAudit'' does not exist.', 0 , 0 ,'')");
}

TEST_F(WorkLogSql, AReportedFailureKeepsItsMessageAndWritesOneErrorRow)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    sql.When(L"SELECT broken").Error("42S02", L"Invalid object name 'broken'.", 208);
    StartSession(sql, kForms[0]);
    CVqlMetaCom meta;
    // These fields fill the error row. The keys go in with the task first, so the call ends in 12,
    // 11 although jobKey is 11 and taskKey 12.
    meta.jobName = L"nightly";
    meta.taskName = L"load";
    meta.sequenceNumber = 7;
    meta.jobKey = 11;
    meta.taskKey = 12;
    const auto [slot, code] = OpenAndRun(meta, L"SELECT broken");
    // The first of the five flags joins the driver's text to the message in lastError. The Oracle
    // test below passes false there, with the other four the same, and keeps the bare message.
    EXPECT_TRUE(
        meta.ReportOdbcError(slot, code, L"SELECT broken", L"Unable to find it.\n", true, true, true, false, true));
    EXPECT_EQ(meta.lastError, L"Unable to find it.\n Invalid object name 'broken'.");
    EXPECT_EQ(meta.lastStatement, L"SELECT broken");
    EXPECT_EQ(meta.lastNativeError, 208);
    // The driver answers with the ODBC 3 state 42S02, whose ODBC 2 counterpart is S0002.
    EXPECT_EQ(meta.LastSqlState(), L"S0002") << "the state as the old error call gives it";
    EXPECT_FALSE(meta.inUse[static_cast<std::size_t>(slot)]) << "closed on error";
    EXPECT_EQ(sql.Statements(), (Statements{L"SELECT broken",
                                            L"{call dbo.VqWrkError(\t 'E','nightly','load', 7 ,'Unable to find it.\n',"
                                            L"'208','Invalid object name ''broken''.', 12 , 11 ,'')}"}));
}

// Mended: the error row's own failure neither replaces the operation's
// message nor writes a second row; the program log says what was lost.
TEST_F(WorkLogSql, AnErrorRowThatFailsIsLoggedNotReported)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    sql.When(L"SELECT broken").Error("42000", L"ORA-00942: table or view does not exist", 942);
    // This second rule makes the error row fail too, so the reporting code meets an error of its
    // own while it is still handling the first.
    sql.When(L"VqWrkError").Error("42000", L"PLS-00201: identifier must be declared", 6550);
    StartSession(sql, kForms[3]);
    CaptureLog();
    CVqlMetaCom meta;
    std::vector<std::pair<CString, int>> notices;
    meta.messageCallback = [&](const CString& text, int level) { notices.emplace_back(text, level); };
    const auto [slot, code] = OpenAndRun(meta, L"SELECT broken");
    EXPECT_TRUE(
        meta.ReportOdbcError(slot, code, L"SELECT broken", L"Unable to read.\n", false, true, true, false, true));
    EXPECT_EQ(meta.lastError, L"Unable to read.\n");
    EXPECT_EQ(meta.lastStatement, L"SELECT broken");
    // The value must be 942 from the operation, not 6550 from the failed error row.
    EXPECT_EQ(meta.lastNativeError, 942);
    // The depth has to return to zero on this path as well, or later failures would be taken for
    // nested ones.
    EXPECT_EQ(meta.errorLogDepth, 0);
    const Statements calls = Calls(sql);
    // A third call would mean that the failed error row had tried to log itself.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], L"SELECT broken");
    // Searching backwards from position 0 and expecting 0 is a test for a prefix; the driver's
    // text after the native error is left out of the comparison.
    EXPECT_EQ(calls[1].rfind(L"{?=call kel_user.VqWrkError(\t 'E','','', 0 ,'Unable to read.\n','942','", 0), 0u);
    EXPECT_EQ(
        notices,
        (std::vector<std::pair<CString, int>>{{L"Recursion error in error logging. Please contact support.", 2}}));
    ASSERT_EQ(m_errors.size(), 2u);
    EXPECT_EQ(m_errors[0].rfind("Recursion error in error logging. Please contact support. Attempt to insert error "
                                "log has failed!",
                                0),
              0u);
    // The second record keeps the message that never reached the repository, without its closing
    // line break.
    EXPECT_EQ(m_errors[1],
              "The error could not be written to the work log (Attempt to insert error log has "
              "failed!): Unable to read.");
    // Both the reported statement and the failed error row used a slot, and neither may stay
    // taken.
    for (const bool taken : meta.inUse)
        EXPECT_FALSE(taken);
}

TEST_F(WorkLogSql, WhatCountsAsAFailure)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    sql.When(L"SELECT nothing").Error("02000", L"No data", 100);
    StartSession(sql, kForms[0]);
    CVqlMetaCom meta;
    const auto [slot, code] = OpenAndRun(meta, L"SELECT nothing");
    // The code passed in decides, not what the statement really returned. Success with information
    // is no failure under these flags, yet the statement text s is remembered, as the next call
    // shows.
    EXPECT_FALSE(meta.ReportOdbcError(slot, SQL_SUCCESS_WITH_INFO, L"s", L"m", true, true, true, false, true));
    EXPECT_EQ(meta.lastError, L"");
    // With the last flag false even SQL_ERROR is not reported as a failure, though lastReturnCode
    // still records it.
    EXPECT_FALSE(meta.ReportOdbcError(slot, SQL_ERROR, L"", L"m", true, true, true, false, false));
    EXPECT_EQ(meta.lastStatement, L"s") << "an empty statement keeps the last one";
    EXPECT_EQ(meta.lastReturnCode, SQL_ERROR);
    // The fourth flag is true here, and the no-data answer is then not a failure, although its
    // native error 100 is still read.
    EXPECT_FALSE(meta.ReportOdbcError(slot, code, L"SELECT nothing", L"m", true, true, true, true, true));
    EXPECT_EQ(meta.lastNativeError, 100);
    EXPECT_TRUE(meta.inUse[static_cast<std::size_t>(slot)]) << "no failure: the slot stays taken";
    // The same success code that passed above is a failure once the first three flags are false,
    // and its message reaches lastError.
    EXPECT_TRUE(meta.ReportOdbcError(slot, SQL_SUCCESS_WITH_INFO, L"s", L"Warned.", false, false, false, false, true));
    EXPECT_EQ(meta.lastError, L"Warned.");
    EXPECT_TRUE(meta.CloseMetaStatement(slot));
    EXPECT_EQ(Calls(sql).size(), 2u) << "SELECT nothing and the one error row";
}

// Every newly allocated statement on Oracle names the session after the
// login, its quotes doubled; a statement kept from an earlier use does not.
TEST_F(WorkLogSql, OracleStatementsNameTheSession)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    StartSession(sql, kForms[3], L"o'k");
    CVqlMetaCom meta;
    int first = -1;
    int second = -1;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    ASSERT_TRUE(meta.OpenMetaStatement(first, environment, connection, statement));
    // The first slot is still taken, so this open has to move on to slot 1 with a connection of
    // its own.
    ASSERT_TRUE(meta.OpenMetaStatement(second, environment, connection, statement));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(meta.CloseMetaStatement(first), true);
    ASSERT_TRUE(meta.OpenMetaStatement(first, environment, connection, statement));
    EXPECT_EQ(first, 0);
    // Closing gave the slot back but kept its statement handle. Three opens therefore send two
    // identifier calls, one for each newly allocated statement.
    EXPECT_EQ(statement, meta.statements[0]);
    const CString identifier = L"{CALL DBMS_SESSION.set_identifier('o''k')}";
    EXPECT_EQ(sql.Statements(), (Statements{identifier, identifier}));
    int connects = 0;
    for (const auto& entry : sql.Log())
        connects += entry.kind == "connect" ? 1 : 0;
    EXPECT_EQ(connects, 2) << "one connection per slot, kept";
}

// The destructor gives back every handle it took.
TEST_F(WorkLogSql, NothingIsLeftOpen)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    StartSession(sql, kForms[0]);
    // The dispatcher is shared by the whole process, so the count is compared with this starting
    // point and not with zero.
    const auto before = VqOdbcDispatcher::Instance().OpenHandles();
    {
        CVqlMetaCom meta;
        int slot = -1;
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
        // Each round overwrites the slot number without closing it, which leaves three slots taken
        // for the destructor to release at the end of the block.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(meta.OpenMetaStatement(slot, environment, connection, statement));
        EXPECT_EQ(VqOdbcDispatcher::Instance().OpenHandles().connections, before.connections + 3);
    }
    EXPECT_EQ(VqOdbcDispatcher::Instance().OpenHandles(), before);
}

}  // namespace
}  // namespace Orvalin
