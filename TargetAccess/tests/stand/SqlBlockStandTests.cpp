// SQL blocks on real targets: a PostgreSQL database of the test's own as a
// ParAccel target and SQLite files as Other and Custom targets; the
// statements of a block split at the repository's terminator, run one by
// one with their messages, output rows and row counts, and reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"
#include "tests/support/TestSql.h"

namespace Orvalin::TargetAccess {
namespace {

using Statements = std::vector<std::wstring>;

// Key of the connection the fixture registers for its PostgreSQL database. A test that needs
// another target adds a connection under a key of its own, such as 801, 811 or 821.
constexpr int kTargetKey = 800;

// Gives each test a PostgreSQL database, an object to run blocks for and a run context. A block is
// judged from three sides: the context and operations after the call, the events the view
// recorded, and the database read over a separate connection.
class TargetSqlBlock : public Testing::TargetStand {
protected:
    void SetUp() override
    {
        TargetStand::SetUp();
        AddConnections({Connection(kTargetKey, 10, m_target.Dsn())});
        // Key 900 and the name blk come back as the second and third fields of the expected
        // reports, so changing them here means changing those texts too.
        object.objKey = 900;
        object.objType = 6;
        object.name = L"blk";
        object.connectionKey = kTargetKey;
        object.dbType = 10;
        // This 7 is the last field of the expected report lines.
        context.objectStatusSequence = 7;
    }

    // Opens a new session at each call, apart from the one the operations use. PostgreSQL shows it
    // only committed work, so a check through it also proves that the block's changes were
    // committed.
    Stand::OdbcConnection Target() const
    {
        return Stand::OdbcConnection(m_target.Dsn(), Stand::Stand().user, Stand::Stand().password);
    }

    // The name goes into the literal as it is, so it has to be free of quotes and in lower case,
    // as PostgreSQL stores unquoted names. The search covers all schemas, and a name found in two
    // of them would count 2 and give false.
    bool TableExists(const std::wstring& name) const
    {
        return Target().Scalar(L"SELECT COUNT(*) FROM pg_tables WHERE tablename = '" + name + L"'") == L"1";
    }

    // The two reports of each statement that ran.
    std::vector<std::wstring> ObjectReports() const { return view->Of(L"object "); }

    structVqlObject object;
    // Overwritten by each run: a test that runs several blocks must check the status and message
    // before the next call.
    TaskRunContext context;

private:
    Stand::PostgresTarget m_target;
};

TEST_F(TargetSqlBlock, StatementsAreSplitAtTheTerminatorOutsideQuotes)
{
    struct Case {
        CString text;
        Statements statements;
    };
    // An empty piece between two terminators counts as a statement, but blank text after the last
    // one does not, so two terminators alone give two pieces and not three. Blanks around a
    // statement are kept here; they are trimmed when it runs. A quote protects a terminator only
    // up to the end of its line: in the sixth case the first terminator splits because the line
    // ended, and the quote after y then opens a new literal that hides the second one. The
    // terminator is matched with its case.
    const Case cases[] = {
        {L"a<EOS>b", {L"a", L"b"}},
        {L"a<EOS><EOS>b", {L"a", L"", L"b"}},
        {L"<EOS><EOS>", {L"", L""}},
        {L" a <EOS>\n", {L" a "}},
        {L"INSERT 'x<EOS>y'<EOS>z", {L"INSERT 'x<EOS>y'", L"z"}},
        {L"INSERT 'x\n<EOS>y'<EOS>z", {L"INSERT 'x\n", L"y'<EOS>z"}},
        {L"a <eos> b", {L"a <eos> b"}},
        {L"", {}},
        {L" \n\t", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KelTest::Texts(operations->SplitStatements(object, KelTest::TestSql(c.text), true)), c.statements)
            << Utf16ToUtf8(c.text);
}

TEST_F(TargetSqlBlock, EachStatementRunsAndIsReportedWithItsOutput)
{
    // The statements cover the kinds of result: no rows, a row count, rows, and a count of zero.
    // The SELECT has mixed case and outer blanks to show that it is still taken as a query and is
    // trimmed before it is sent.
    const CString block =
        L"CREATE TABLE t (id integer, name varchar(20))<EOS>\n"
        L"INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')<EOS>\n"
        L"UPDATE t SET name = 'x' WHERE id < 3<EOS>\n"
        L"  sElEcT name FROM t ORDER BY id  <EOS>\n"
        L"DELETE FROM t WHERE id > 10";
    ASSERT_TRUE(operations->ExecuteSqlBlock(kTargetKey, object, KelTest::TestSql(block), context, false))
        << Utf16ToUtf8(operations->GetLastError());
    // Zero rows changed is still a success. The context holds the message of the last statement
    // alone; the earlier ones are found only in the reports.
    EXPECT_EQ(context.resultStatus, 1);
    EXPECT_EQ(context.resultMessage, L"SQL Statement Completed\r\n0 rows affected\r\n");
    EXPECT_EQ(operations->lastSql, L"DELETE FROM t WHERE id > 10");
    // The buffer keeps the line break that followed the fourth terminator, while lastSql holds the
    // trimmed text.
    EXPECT_EQ(operations->messageBuffer, L"\nDELETE FROM t WHERE id > 10")
        << "the last statement stays in the buffer, as the last item of NextMessage does";
    const Statements reports = ObjectReports();
    // Two reports for each of five statements: statement n is at 2(n-1), its result right after
    // it. The UPDATE is the third, so it is at 4 and 5. The leading number of a report is 2 for
    // success, 4 for a warning and 5 for a failure.
    ASSERT_EQ(reports.size(), 10u);
    EXPECT_EQ(reports[4], L"2|900|blk|Update|UPDATE t SET name = 'x' WHERE id < 3|SQL Statement completed.|7");
    EXPECT_EQ(reports[5], L"2|900|blk|Update||Status: 1\n\rSQL Statement Completed\r\n2 rows affected\r\n|7");
    EXPECT_EQ(reports[6], L"2|900|blk|Update|sElEcT name FROM t ORDER BY id|SQL Statement completed.|7") << "trimmed";
    EXPECT_EQ(reports[7], L"2|900|blk|Update||Status: 1\n\rSQL Statement Completed\r\nx\r\nx\r\nc\r\n|7")
        << "rows without a row count";
    EXPECT_EQ(view->Of(L"begin: "), (Statements{L"Executing blk statement 1 ...", L"Executing blk statement 2 ...",
                                                L"Executing blk statement 3 ...", L"Executing blk statement 4 ...",
                                                L"Executing blk statement 5 ..."}));
    EXPECT_EQ(Target().Scalar(L"SELECT string_agg(name, ',' ORDER BY id) FROM t"), L"x,x,c");
    // The connection must be given back to the pool after the block, or it would stay taken for
    // the next one.
    EXPECT_FALSE(operations->pool[0].inUse);
}

TEST_F(TargetSqlBlock, AnEmptyBlockFailsAndABlockOfTerminatorsDoesNothing)
{
    // This text splits into two empty statements, which are passed over, so the call succeeds. The
    // blank texts below split into no statement at all, and that is the failure.
    EXPECT_TRUE(operations->ExecuteSqlBlock(kTargetKey, object, TargetSql(L"<EOS><EOS>\n"), context, false));
    EXPECT_TRUE(view->events.empty()) << "nothing connected, nothing reported";
    EXPECT_TRUE(operations->messageBuffer.empty());

    for (const CString& text : {CString(L""), CString(L"  \r\n ")}) {
        view->events.clear();
        EXPECT_FALSE(operations->ExecuteSqlBlock(kTargetKey, object, KelTest::TestSql(text), context, false));
        EXPECT_EQ(context.resultStatus, -2);
        EXPECT_EQ(context.resultMessage, L"SQL Block not found or empty. No action");
        // Comparing the whole event list, not just the reports, shows that the block was refused
        // before any connection was tried. The message stands in the field that otherwise holds
        // the statement.
        EXPECT_EQ(view->events, Statements{L"object 5|900|blk|Update|SQL Block not found or empty. No action|SQL "
                                           L"Statement Failed|7"});
    }
}

// Blanks and line ends are no empty statement: the driver gets the empty
// text and judges it (PostgreSQL refuses it).
TEST_F(TargetSqlBlock, AStatementOfBlanksIsStillSent)
{
    // This call takes no connection key; the target is the one named by object.connectionKey.
    EXPECT_FALSE(operations->ExecuteObjectSqlBlock(object, TargetSql(L"  \r\n <EOS>SELECT 1"), context, false));
    EXPECT_EQ(context.resultStatus, -3);
    EXPECT_EQ(operations->lastSql, L"");
    EXPECT_EQ(ObjectReports(), (Statements{L"5|900|blk|Update||SQL Statement FAILED.|7",
                                           L"5|900|blk|Update||Status: -3\n\rSQL Statement FAILED.|7"}));
    // The SELECT after the blank statement is never begun, since the refusal ends the block.
    EXPECT_EQ(view->Of(L"begin: "), Statements{L"Executing blk statement 1 ..."});
}

TEST_F(TargetSqlBlock, TheOutputOfAStatementCanSetItsStatus)
{
    // "0,..." fails the block at that statement.
    EXPECT_FALSE(operations->ExecuteSqlBlock(
        kTargetKey, object, TargetSql(L"SELECT '0,stopped here, really'<EOS>CREATE TABLE never (a integer)"), context,
        false));
    EXPECT_EQ(context.resultStatus, 0);
    EXPECT_EQ(context.resultMessage, L"SQL Statement Completed\r\nstopped here, really");
    EXPECT_EQ(operations->GetLastError(), context.resultMessage);
    EXPECT_EQ(ObjectReports(), (Statements{L"5|900|blk|Update|SELECT '0,stopped here, really'|SQL Statement FAILED.|7",
                                           L"5|900|blk|Update||Status: 0\n\rSQL Statement FAILED.|7"}));
    EXPECT_FALSE(TableExists(L"never"));

    // "-1,..." completes with a warning; a text that is no number is 0.
    view->events.clear();
    // Status -1 lets the call return true; the warning shows only in the 4 that opens both
    // reports.
    EXPECT_TRUE(operations->ExecuteSqlBlock(kTargetKey, object, TargetSql(L"SELECT '-1,careful'"), context, false));
    EXPECT_EQ(ObjectReports(), (Statements{L"4|900|blk|Update|SELECT '-1,careful'|SQL Statement completed.|7",
                                           L"4|900|blk|Update||Status: -1\n\rSQL Statement Completed\r\ncareful|7"}));
    EXPECT_FALSE(operations->ExecuteSqlBlock(kTargetKey, object, TargetSql(L"SELECT 'ok,done'"), context, false));
    EXPECT_EQ(context.resultStatus, 0);
}

TEST_F(TargetSqlBlock, AStatementThatFailsStopsTheBlock)
{
    EXPECT_FALSE(operations->ExecuteSqlBlock(
        kTargetKey, object,
        TargetSql(L"CREATE TABLE first (a integer)<EOS>SELECT a FROM nowhere<EOS>CREATE TABLE last (a integer)"),
        context, false));
    EXPECT_EQ(context.resultStatus, -3);
    // A search back from position 0 matches only at the start, so this tests the prefix. What
    // follows is the driver's own wording, of which only the table's name is checked.
    EXPECT_EQ(context.resultMessage.rfind(L"Attempt to execute SQL statement has failed!\n", 0), 0u);
    EXPECT_NE(context.resultMessage.find(L"nowhere"), CString::npos);
    EXPECT_EQ(context.resultMessage.substr(context.resultMessage.size() - 2), L"\r\n");
    EXPECT_EQ(operations->GetLastError(), context.resultMessage);
    EXPECT_EQ(operations->lastSql, L"SELECT a FROM nowhere");
    EXPECT_EQ(operations->messageBuffer, L"CREATE TABLE last (a integer)") << "the statements not run";
    EXPECT_EQ(ObjectReports().back(), L"5|900|blk|Update||Status: -3\n\rSQL Statement FAILED.|7");
    // The table made before the failure stays: the block is not rolled back as a whole.
    EXPECT_TRUE(TableExists(L"first"));
    EXPECT_FALSE(TableExists(L"last"));
    EXPECT_FALSE(operations->pool[0].inUse);
}

// The last argument, true, makes a run quiet. The statuses still decide the return value and the
// leading number of a report, but the result text is left out, of the context as well as of the
// reports, even when a statement fails.
TEST_F(TargetSqlBlock, QuietBlocksKeepTheirMessagesButNotTheirStatuses)
{
    const CString block = L"CREATE TABLE q (a integer)<EOS>INSERT INTO q VALUES (1), (2)<EOS>SELECT '-1,hush'";
    EXPECT_TRUE(operations->ExecuteSqlBlock(kTargetKey, object, KelTest::TestSql(block), context, true));
    EXPECT_TRUE(context.resultMessage.empty());
    const Statements reports = ObjectReports();
    ASSERT_EQ(reports.size(), 6u);
    EXPECT_EQ(reports[3], L"2|900|blk|Update||Status: 1\n\r|7");
    EXPECT_EQ(reports[5], L"4|900|blk|Update||Status: -1\n\r|7");

    EXPECT_FALSE(operations->ExecuteSqlBlock(kTargetKey, object, TargetSql(L"SELECT '0,no'"), context, true));
    EXPECT_EQ(context.resultStatus, 0);
    EXPECT_FALSE(operations->ExecuteSqlBlock(kTargetKey, object, TargetSql(L"SELECT a FROM nowhere"), context, true));
    EXPECT_EQ(context.resultStatus, -3);
    EXPECT_TRUE(context.resultMessage.empty());
}

// Notices come as messages of a statement that succeeded with
// information: added to the output, a long one after a marker, a work-log
// message written to the repository's work log instead.
TEST_F(TargetSqlBlock, TheDriversMessagesAreTheStatementsOutput)
{
    // The body of DO is itself a quoted literal, so the quotes of the inner one are doubled. The
    // text must hold no quote, and no percent sign either, which RAISE would take as a placeholder
    // for an argument.
    const auto notice = [](const CString& text) {
        return L"DO LANGUAGE plpgsql 'BEGIN RAISE NOTICE ''" + text + L"''; END'";
    };
    EXPECT_TRUE(
        operations->ExecuteSqlBlock(kTargetKey, object, KelTest::TestSql(notice(L"hello there")), context, false))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(context.resultMessage.rfind(L"Statement Completed with output:\r\n\r\nStatement output data:\r\n", 0), 0u)
        << Utf16ToUtf8(context.resultMessage);
    EXPECT_NE(context.resultMessage.find(L"hello there\r\n"), CString::npos) << Utf16ToUtf8(context.resultMessage);

    // The driver manager hands a message longer than the buffer on in
    // pieces: none of it is lost.
    EXPECT_TRUE(operations->ExecuteSqlBlock(kTargetKey, object, KelTest::TestSql(notice(std::wstring(600, L'n'))),
                                            context, false));
    // Line ends may fall between the pieces at any point of the text, so they are removed before
    // the 600 letters are looked for as one run.
    CString joined = context.resultMessage;
    std::erase(joined, L'\r');
    std::erase(joined, L'\n');
    EXPECT_NE(joined.find(L"NOTICE: " + std::wstring(600, L'n')), CString::npos) << Utf16ToUtf8(context.resultMessage);

    EXPECT_TRUE(operations->ExecuteSqlBlock(
        kTargetKey, object, KelTest::TestSql(notice(L"VqWrkAudit:I|job|task|1|msg|a|b|2|3")), context, false));
    EXPECT_EQ(context.resultMessage, L"SQL Statement Completed\r\n0 rows affected\r\n") << "taken by the work log";
    // The fields between the bars become the nine arguments of the call in their order. The
    // fourth, eighth and ninth are passed as numbers, without quotes.
    EXPECT_EQ(Repository().Scalar(L"SELECT arguments FROM public.kel_stand_call WHERE name LIKE '%VqWrkAudit'"),
              L"'I','job','task', 1 ,'msg','a','b', 2 , 3");
}

TEST_F(TargetSqlBlock, AConnectThatFailsEndsTheBlockWithoutAReport)
{
    AddConnections({Connection(801, 10, L"")});
    EXPECT_FALSE(operations->ExecuteSqlBlock(801, object, TargetSql(L"SELECT 1"), context, false));
    EXPECT_EQ(operations->GetLastError(), L"No ODBC connection defined for the target database");
    EXPECT_TRUE(ObjectReports().empty());
}

// Other and Custom targets are SQLite files.
TEST_F(TargetSqlBlock, BlocksOnSqliteTargets)
{
    // The keys come out as 811 and 823, so the second round does not collide with the connection
    // added by the first.
    for (const int type : {1, 13}) {
        Stand::SqliteTarget sqlite;
        AddConnections({Connection(810 + type, type, sqlite.Dsn())});
        // Events pile up over calls; without this the index 3 below, the result of the INSERT,
        // would point into the first round's reports.
        view->events.clear();
        object.connectionKey = 810 + type;
        object.dbType = type;
        EXPECT_TRUE(operations->ExecuteObjectSqlBlock(
            object, TargetSql(L"CREATE TABLE s (a integer)<EOS>INSERT INTO s VALUES (1)<EOS>SELECT a FROM s"), context,
            false))
            << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(context.resultMessage, L"SQL Statement Completed\r\n1\r\n");
        EXPECT_EQ(ObjectReports()[3],
                  L"2|900|blk|Update||Status: 1\n\rSQL Statement Completed\r\n1 rows affected\r\n|7");
        // Counting needs a qualified name and a terminator, which the fixture's object does not
        // carry, so they are set on a copy.
        structVqlObject table = object;
        table.qualifiedName = L"s";
        table.terminator = L";";
        EXPECT_EQ(operations->CountRows(table), 1);
    }
}

// A procedure's code from the repository, run for the object that uses it.
TEST_F(TargetSqlBlock, ProcedureCodeRunsForTheObjectThatUsesIt)
{
    AddConnections({Connection(821, 7, L"KelTargetNone")});
    Stand::OdbcConnection repository = Repository();
    const CString p = MetaSchemaPrefix();
    repository.Execute(L"INSERT INTO " + p +
                       L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (1100, 'up_block', "
                       L"1, NULL), (1101, 'dim_x', 6, 950)");
    // The code lies in two rows, and the terminator that ends the first parts it into two
    // statements.
    repository.Execute(L"INSERT INTO " + p +
                       L"vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (1100, 1, "
                       L"'CREATE TABLE from_proc (a integer)<EOS>'), (1100, 2, 'INSERT INTO from_proc VALUES (1)')");
    structVqlProcedure procedure;
    procedure.procKey = 1100;
    procedure.connectKey = kTargetKey;
    procedure.procType = L"P";
    structVqlObject owner;
    owner.objKey = 1100;
    owner.objType = 1;
    owner.name = L"up_block";

    // Used by nothing: on the procedure's connection, as itself.
    ASSERT_TRUE(operations->ExecuteProcedureCode(owner, procedure, context)) << Utf16ToUtf8(operations->GetLastError());
    // Nothing refers to procedure 1100 yet, so the code runs on connection 800 from
    // procedure.connectKey and is reported under the owner's own name.
    EXPECT_EQ(Target().Scalar(L"SELECT COUNT(*) FROM from_proc"), L"1");
    EXPECT_EQ(ObjectReports().front(),
              L"2|1100|up_block|Update|CREATE TABLE from_proc (a integer)|SQL Statement completed.|7");

    // Used by one table: for that table, on its connection (here one that
    // cannot connect).
    repository.Execute(L"INSERT INTO " + p +
                       L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) VALUES "
                       L"(950, 821, 'x', 'd', 's')");
    // The update key 1100 makes dim_x the user of the procedure. From there the way leads over its
    // target 950 to connection 821, whose data source cannot be reached.
    repository.Execute(L"INSERT INTO " + p +
                       L"vq_dim_tab (dt_obj_key, dt_short_name, dt_type_ind, dt_update_key) VALUES (1101, 'x', 'D', "
                       L"1100)");
    view->events.clear();
    EXPECT_FALSE(operations->ExecuteProcedureCode(owner, procedure, context));
    EXPECT_EQ(operations->GetLastError().rfind(L"ODBC Tgt Connection failed.", 0), 0u)
        << Utf16ToUtf8(operations->GetLastError());
    // The data source named here proves that the table's connection was chosen over the
    // procedure's own, which would have worked.
    EXPECT_EQ(view->Of(L"connect: "), Statements{L"Connecting to KelTargetNone (64-bit) ..."});

    // A block procedure with a connection of its own stays itself.
    procedure.procType = L"B";
    // The row that ties dim_x to the procedure is still there, so success here shows that these
    // two settings together take precedence over it.
    procedure.useProcedureConnection = true;
    view->events.clear();
    Target().Execute(L"DELETE FROM from_proc");
    // The table from the first run has to go, or the CREATE TABLE in the procedure's code would
    // fail on the name.
    Target().Execute(L"DROP TABLE from_proc");
    ASSERT_TRUE(operations->ExecuteProcedureCode(owner, procedure, context)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(ObjectReports().front(),
              L"2|1100|up_block|Update|CREATE TABLE from_proc (a integer)|SQL Statement completed.|7");
}

}  // namespace
}  // namespace Orvalin::TargetAccess
