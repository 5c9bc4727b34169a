// The target operations object without a repository: the message buffer,
// the record renaming, the command-line view's answers and log, the
// judgement of ODBC results, and the pool on the repository's own database
// (connection key 0) when that is a recorded data source.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/tests/support/RecordingView.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Testing::RecordingView;

using Taken = TargetOperations::PooledConnection;

// The pool call shared by the tests below. On success, taken holds the slot number, the connection
// and the statement, and the slot stays in use until it is released.
bool Acquire(TargetOperations& operations, int key, Taken& taken)
{
    return operations.Acquire(key, taken);
}

// Each call cuts one item off the front of the buffer, and more tells whether another call is
// worthwhile. For "a{VQ_EOS}b{VQ_EOS}" the first call gives "a" and true, the second "b" and
// false, and the buffer is then empty.
TEST(TargetMessageBuffer, ItemsComeOffInOrderAndTheLastStays)
{
    struct Case {
        CString buffer;
        std::vector<std::pair<CString, bool>> items;  // item, more
        CString left;
    };
    const CString s = L"{VQ_EOS}";
    // A last item without a closing separator is handed out but not removed, so "b" is still in
    // the buffer afterwards. Two separators alone are two empty items: an empty item does not mean
    // the end, only more does.
    const Case cases[] = {
        {L"a" + s + L"b" + s, {{L"a", true}, {L"b", false}}, L""},
        {L"a" + s + L"b", {{L"a", true}, {L"b", false}}, L"b"},
        {L"a", {{L"a", false}}, L"a"},
        {L"", {{L"", false}}, L""},
        {s + s, {{L"", true}, {L"", false}}, L""},
    };
    for (const Case& c : cases) {
        RecordingView view;
        TargetOperations operations(&view);
        operations.messageBuffer = c.buffer;
        std::vector<std::pair<CString, bool>> items;
        // The body runs at least once, because even an empty buffer must answer with an empty item
        // and more set to false.
        for (bool more = true; more;) {
            CString item;
            operations.NextMessage(more, item);
            items.emplace_back(item, more);
        }
        EXPECT_EQ(items, c.items) << Utf16ToUtf8(c.buffer);
        EXPECT_EQ(operations.messageBuffer, c.left) << Utf16ToUtf8(c.buffer);
    }
}

TEST(TargetOperationsObject, StartsEmpty)
{
    RecordingView view;
    TargetOperations operations(&view);
    EXPECT_EQ(operations.separator, L"{VQ_EOS}");
    EXPECT_EQ(operations.columnListLineWidth, 80);
    EXPECT_EQ(operations.columnsPerLine, 3);
    // A free slot is marked by key -1. Zero would not do, since connection key 0 is the
    // repository's own database.
    for (const TargetOperations::PoolSlot& slot : operations.pool) {
        EXPECT_EQ(slot.connectionKey, -1);
        EXPECT_EQ(slot.databaseType, 1);
        EXPECT_EQ(slot.statement, nullptr);
        EXPECT_FALSE(slot.inUse);
    }
    EXPECT_TRUE(operations.messageBuffer.empty());
    EXPECT_TRUE(operations.GetLastError().empty());
    EXPECT_FALSE(operations.CloseConnection(0)) << "nothing to close";
}

// The name is replaced wherever it occurs, in the schema part as well: "sales.sales" becomes
// "sales_new.sales_new". The new name contains the old one, so the search has to go on behind the
// inserted text; starting over would find "sales" again without end.
TEST(TargetOperationsObject, RenamingReplacesTheNameInEveryQualifiedName)
{
    RecordingView view;
    TargetOperations operations(&view);
    structVqlObject object;
    object.name = L"sales";
    object.qualifiedName = L"dw.dbo.sales";
    object.secondQualifiedName = L"dbo.sales_sales";
    object.schemaQualifiedName = L"sales.sales";
    EXPECT_EQ(operations.RenameInObjectRecord(object, L"sales_new"), L"sales_new");
    EXPECT_EQ(object.name, L"sales_new");
    EXPECT_EQ(object.qualifiedName, L"dw.dbo.sales_new");
    EXPECT_EQ(object.secondQualifiedName, L"dbo.sales_new_sales_new");
    EXPECT_EQ(object.schemaQualifiedName, L"sales_new.sales_new");

    // With an empty old name there is nothing to search for. The record still takes the new name,
    // but its qualified name keeps the text "dbo.".
    structVqlObject unnamed;
    unnamed.qualifiedName = L"dbo.";
    EXPECT_EQ(operations.RenameInObjectRecord(unnamed, L"t"), L"t");
    EXPECT_EQ(unnamed.qualifiedName, L"dbo.") << "an empty name occurs nowhere";
}

TEST(TargetOperationsObject, NoErrorIsReportedForSuccessOrWithoutCheck)
{
    RecordingView view;
    TargetOperations operations(&view);
    operations.lastError = L"old";
    // SQL_SUCCESS_WITH_INFO counts as success. The call still records the statement and the return
    // code, and it clears the old error, so a later reader does not take "old" for the result of
    // this statement.
    EXPECT_FALSE(
        operations.CheckOdbcResult(0, SQL_SUCCESS_WITH_INFO, L"SELECT 1", L"m", true, true, true, false, true));
    EXPECT_TRUE(operations.lastError.empty());
    EXPECT_EQ(operations.lastSql, L"SELECT 1");
    EXPECT_EQ(operations.lastReturnCode, SQL_SUCCESS_WITH_INFO);
    EXPECT_FALSE(operations.CheckOdbcResult(0, SQL_SUCCESS, L"", L"m", true, true, true, false, true));
    EXPECT_EQ(operations.lastSql, L"SELECT 1") << "an empty text keeps the last one";
    // The last argument switches the check off: even SQL_ERROR then answers false and the view is
    // not told.
    EXPECT_FALSE(operations.CheckOdbcResult(0, SQL_ERROR, L"x", L"m", true, true, true, false, false));
    EXPECT_TRUE(view.events.empty());
}

TEST(TargetOperationsObject, QuestionsWithoutAQueryOrAConnection)
{
    RecordingView view;
    TargetOperations operations(&view);
    int count = 7;
    // Both results start with leftovers, because a refused question must still reset them: the
    // count to 0 and the list to empty.
    std::vector<CString> areas{L"stale"};
    EXPECT_FALSE(operations.ListStorageAreas(3, 6, false, L"", count, areas)) << "Netezza has no storage query";
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(areas.empty());

    CString server, port, database, user, password;
    EXPECT_FALSE(operations.GetServerAndDatabase(structVqlConnection{}, server, port, database, user, password));
    EXPECT_EQ(operations.GetLastError(), L"No ODBC source string set");
    // For Hive the answer comes from the connection record alone: the database from databaseId,
    // the port from the attribute values and the user from the credentials. The call returns false
    // although these are filled in, so false does not mean that the outputs are empty.
    structVqlConnection hive;
    hive.objKey = 5;
    hive.databaseType = 8;
    hive.odbcSource = L"HiveDsn";
    hive.databaseId = L"warehouse";
    hive.attributeValues.dbPort = L"10000";
    hive.credentials.odbcUser = L"hive";
    EXPECT_FALSE(operations.GetServerAndDatabase(hive, server, port, database, user, password));
    EXPECT_EQ(database, L"warehouse");
    EXPECT_EQ(port, L"10000");
    EXPECT_EQ(user, L"hive");
    EXPECT_TRUE(view.events.empty()) << "a Hive connection is never asked";
    // The first slot is still free, which shows that no connection was tried for either question.
    EXPECT_EQ(operations.pool[0].connectionKey, -1);

    structVqlObject table;
    table.dbType = 12;
    // A count that cannot be made is -1, which keeps it apart from a table with 0 rows.
    EXPECT_EQ(operations.CountRows(table), -1) << "Tabular";
    table.dbType = 2;
    table.existsInTarget = 0;
    EXPECT_EQ(operations.CountRows(table), -1) << "known not to exist";
    table.dbType = 2;
    EXPECT_FALSE(operations.IsReorgPending(table)) << "not Db2";
    EXPECT_FALSE(operations.ReorgTable(table)) << "not Db2";
    EXPECT_TRUE(view.events.empty());
}

TEST(TargetOperationsObject, TargetLocationsComparedWithoutTheRepository)
{
    RecordingView view;
    TargetOperations operations(&view);
    // Builds a record with just the four fields the comparison is tested on; the rest keep their
    // defaults.
    const auto record = [](int type, int target, const CString& database, const CString& schema) {
        structVqlObject object;
        object.dbType = type;
        object.targetKey = target;
        object.database = database;
        object.schema = schema;
        return object;
    };
    struct Case {
        structVqlObject first;
        structVqlObject second;
        bool changed;
        const char* why;
    };
    // The database type is compared first: 2 against 5 is a change even on the same target. After
    // that an equal target key settles it for SQL Server, so key 4 with a.s and b.t is no change.
    // Teradata is the exception: with key 4 on both sides, "td" against "tx" is still a change. On
    // different targets the names decide, ignoring case, and an empty SQL Server schema equals
    // "dbo" but not "s".
    const Case cases[] = {
        {record(2, 1, L"a", L"s"), record(5, 1, L"a", L"s"), true, "other database type"},
        {record(2, 4, L"a", L"s"), record(2, 4, L"b", L"t"), false, "same target"},
        {record(2, 4, L"a", L"dbo"), record(2, 5, L"A", L""), false, "SQL Server's default schema"},
        {record(2, 4, L"a", L"s"), record(2, 5, L"a", L""), true, "other schema"},
        {record(7, 4, L"a", L"S"), record(7, 5, L"b", L"s"), true, "other database"},
        {record(7, 4, L"a", L"S"), record(7, 5, L"A", L"s"), false, "names compare without case"},
        {record(4, 4, L"td", L""), record(4, 4, L"TD", L""), false, "Teradata compares databases"},
        {record(4, 4, L"td", L""), record(4, 4, L"tx", L""), true, "Teradata compares databases"},
        {record(3, 4, L"a", L""), record(3, 5, L"b", L"x"), false, "Db2 never moves"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(operations.IsTargetLocationChanged(c.first, c.second), c.changed) << c.why;
}

// The view of a run without a user: every report in the log, the fixed
// answers.
TEST(EmptyView, LogsEveryReportAndAnswersForARunWithoutAUser)
{
    std::vector<std::pair<KelCli::RepositoryLogLevel, std::string>> records;
    // The hook collects level and text in place of the real log. It holds a reference to the local
    // vector, so it has to be taken out again before the test ends.
    KelCli::SetRepositoryLogHooks(
        {[&records](KelCli::RepositoryLogLevel level, const std::string& text) { records.emplace_back(level, text); },
         {},
         {}});
    EmptyViewBase view;
    view.ShowInformation(L"info");
    view.ShowError(L"bad");
    view.ShowLastSql(std::wstring(60, L'x'));
    view.ReportStatusWithType(L"E", L"job", L"task", 3, L"failed", L"208", L"Invalid object", 5, 6, L"");
    view.ReportObjectStatus(5, 9, L"t1", L"Update", std::wstring(70, L's'), L"SQL Statement FAILED.", 2);
    // Taken out before the first assertion, because a failing ASSERT leaves the function at once
    // and would otherwise leave a hook pointing at a vector that is gone.
    KelCli::SetRepositoryLogHooks({});

    // An ASSERT, since the checks below index the records up to 4.
    ASSERT_EQ(records.size(), 5u);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    for (const auto& [level, text] : records)
        EXPECT_EQ(text.rfind("TargetOperations: ", 0), 0u) << text;
    EXPECT_EQ(records[0].first, KelCli::RepositoryLogLevel::Info);
    EXPECT_EQ(records[1], std::make_pair(KelCli::RepositoryLogLevel::Error, std::string("TargetOperations: bad")));
    EXPECT_EQ(records[2].second, "TargetOperations: " + std::string(50, 'x')) << "the first 50 characters";
    EXPECT_EQ(records[3].first, KelCli::RepositoryLogLevel::Error);
    EXPECT_NE(records[3].second.find("Invalid object"), std::string::npos);
    EXPECT_EQ(records[4].first, KelCli::RepositoryLogLevel::Error);
    EXPECT_NE(records[4].second.find("SQL Statement FAILED."), std::string::npos);
    // The statement has 70 characters. Finding a run of 50 but none of 51 proves that exactly 50
    // are written.
    EXPECT_NE(records[4].second.find(std::string(50, 's')), std::string::npos);
    EXPECT_EQ(records[4].second.find(std::string(51, 's')), std::string::npos) << "a statement's first 50 characters";

    EXPECT_FALSE(view.CanPrompt());
    EXPECT_EQ(view.GetLoginTimeout(), 300);
    EXPECT_EQ(view.GetRetryLoginTimeout(), 300);
    // The answer 1 declines: in the connection test further down, an answer of 1 ends the attempt
    // and 0 repeats it. A run without a user therefore cannot loop on a question.
    EXPECT_EQ(view.AskQuestion(L"?"), 1);
    EXPECT_FALSE(view.QueryOptionalValue().has_value());
    EXPECT_FALSE(view.GetTableLoggingOption().has_value());
    EXPECT_EQ(view.GetTaskRunContext(structVqlObject{}), TaskRunContext{}) << "no repository access object";
}

// Only comments and index creations leave a target's tables as they are.
TEST(TargetCatalogChanges, CountedByTheStatementsLeadingWords)
{
    // Leading blanks and case are ignored, but words must match whole: "CREATE INDEXES" and
    // "CREATE INDEX_T" do not pass for CREATE INDEX. Words such as UNIQUE or BITMAP may stand
    // between only if INDEX follows, so CREATE UNIQUE TABLE is a change. A leading SQL comment is
    // not skipped, and the DROP behind it counts as a change.
    const std::pair<CString, bool> cases[] = {
        {L"COMMENT ON TABLE s.t IS 'x'", true},
        {L"  comment on column s.t.c IS 'x'", true},
        {L"CREATE INDEX i ON s.t (c)", true},
        {L"create unique index i ON s.t (c)", true},
        {L"CREATE UNIQUE CLUSTERED INDEX i ON s.t (c)", true},
        {L"CREATE NONCLUSTERED INDEX i ON s.t (c)", true},
        {L"CREATE BITMAP INDEX i ON s.t (c)", true},
        {L"CREATE TABLE s.t (c integer)", false},
        {L"CREATE UNIQUE TABLE s.t (c integer)", false},
        {L"CREATE INDEXES", false},
        {L"CREATE INDEX_T (c integer)", false},
        {L"COMMENTS", false},
        {L"DROP TABLE s.t", false},
        {L"ALTER TABLE s.t OWNER TO u", false},
        {L"SELECT 1 INTO s.copy", false},
        {L"-- COMMENT\nDROP TABLE s.t", false},
        {L"", false},
    };
    for (const auto& [sql, alone] : cases)
        EXPECT_EQ(LeavesTablesAlone(sql), alone) << Utf16ToUtf8(sql);
}

// The pool on connection key 0, the repository's own database, here a
// recorded data source.
class RepositoryKeyPool : public ::testing::Test {
protected:
    // The session values are global to the process, so a login left behind would reach the next
    // test.
    void TearDown() override { ResetMetaSessionGlobals(); }

    // Sets the login that connection key 0 resolves to. Architecture 1 is the 64-bit form, as the
    // connect message in the pool test shows. It must run before Acquire, which takes the data
    // source from these values.
    static void StartSession(const CString& dsn, int databaseType, int architecture = 1,
                             const CString& user = L"kel_user")
    {
        InitialiseMetaSessionValues({databaseType, dsn, user, L"pw", L"DW", L"dbo.", user, architecture});
    }

    // Counts the connects the data source really received, which tells a reused connection from a
    // new one.
    static int Connects(const RecordedSql& sql)
    {
        int connects = 0;
        for (const auto& entry : sql.Log())
            connects += entry.kind == "connect" ? 1 : 0;
        return connects;
    }
};

TEST_F(RepositoryKeyPool, AnArchitectureOtherThan32Or64BitsThrowsAndFreesTheSlot)
{
    RecordedSql sql;
    // The third argument is the architecture, and 2 is not one the pool accepts.
    StartSession(sql.Dsn(), 2, 2);
    RecordingView view;
    TargetOperations operations(&view);
    Taken taken;
    VqOdbcDispatcher::Instance();
    // Taken before Acquire, so that equality afterwards proves that the handles allocated on the
    // way to the exception were given back.
    const auto before = VqOdbcDispatcher::Instance().OpenHandles();
    EXPECT_THROW(Acquire(operations, 0, taken), std::out_of_range);
    EXPECT_EQ(operations.pool[0].connectionKey, -1);
    EXPECT_EQ(operations.pool[0].environment, nullptr);
    EXPECT_EQ(operations.pool[0].connection, nullptr);
    EXPECT_EQ(VqOdbcDispatcher::Instance().OpenHandles(), before) << "the allocated handles are freed";
    // The exception comes before any connect reaches the data source.
    EXPECT_EQ(Connects(sql), 0);
}

TEST_F(RepositoryKeyPool, StatementsThatMayChangeTablesAreCountedReadsAreNot)
{
    RecordedSql recorded;
    StartSession(recorded.Dsn(), 2);
    RecordingView view;
    TargetOperations operations(&view);
    Taken taken;
    ASSERT_TRUE(Acquire(operations, 0, taken));
    // The counter is not tied to an operations object, so only the difference from this value
    // means anything.
    const std::uint64_t before = CatalogChangeCount();
    ExecuteText(taken.statement, TargetSql(L"COMMENT ON TABLE t IS 'x'"));
    // Running a text as a catalog read leaves the count alone. The same kind of SELECT through
    // ExecuteText would raise it.
    ExecuteCatalogRead(taken.statement, TargetSql(L"SELECT table_name FROM INFORMATION_SCHEMA.TABLES"));
    EXPECT_EQ(CatalogChangeCount(), before);
    // A SELECT may call a function that changes tables, and its leading word cannot rule that out,
    // so it counts like the DROP after it: 2 in all.
    ExecuteText(taken.statement, TargetSql(L"SELECT f()"));
    ExecuteText(taken.statement, TargetSql(L"DROP TABLE t"));
    EXPECT_EQ(CatalogChangeCount(), before + 2);
    operations.ReleaseConnection(taken.slot);
}

TEST_F(RepositoryKeyPool, OneKeyTwiceHoldsTwoSlotsAndElevenInUseRefuseATwelfth)
{
    RecordedSql sql;
    StartSession(sql.Dsn(), 2);
    RecordingView view;
    TargetOperations operations(&view);
    Taken taken[TargetOperations::PoolSize];
    // The key is the same each time, yet a held connection is not shared: each call moves on to
    // the next free slot and opens a connection of its own, 11 in all.
    for (int i = 0; i < TargetOperations::PoolSize; ++i) {
        ASSERT_TRUE(Acquire(operations, 0, taken[i])) << i << " " << Utf16ToUtf8(operations.lastError);
        EXPECT_EQ(taken[i].slot, i);
    }
    EXPECT_NE(taken[0].connection, taken[1].connection);
    EXPECT_EQ(Connects(sql), TargetOperations::PoolSize);
    Taken twelfth;
    // With every slot held the pool refuses instead of waiting. The caller gets false, and the
    // same text goes to the last error and to the view.
    EXPECT_FALSE(Acquire(operations, 0, twelfth));
    EXPECT_EQ(operations.GetLastError(), L"All 11 target connections are in use.");
    EXPECT_EQ(view.Of(L"error: "), std::vector<std::wstring>{L"All 11 target connections are in use."});
    for (const Taken& t : taken)
        EXPECT_TRUE(operations.pool[t.slot].inUse) << "no slot in use is taken from its holder";

    // Releasing a slot does not disconnect it. The next request for the key finds slot 4 idle and
    // takes over its open connection, so the number of connects stays at 11.
    operations.ReleaseConnection(taken[4].slot);
    ASSERT_TRUE(Acquire(operations, 0, twelfth));
    EXPECT_EQ(twelfth.slot, 4) << "the idle connection of the key";
    EXPECT_EQ(twelfth.connection, taken[4].connection) << "reused";
    EXPECT_EQ(Connects(sql), TargetOperations::PoolSize);
    EXPECT_EQ(view.Of(L"connect: ").front(), L"Connecting to " + sql.Dsn() + L" (64-bit) ...");
}

TEST_F(RepositoryKeyPool, AConnectThatFailsIsAskedAboutOnceWhenPromptingIsAllowed)
{
    struct Case {
        bool canPrompt;
        int answer;
        size_t connects;
    };
    // Without prompting there is one attempt and no question. With prompting, answer 1 gives up
    // after the first attempt and answer 0 tries once more. That second failure is final: two
    // connects, but still one question.
    for (const Case c : {Case{false, 0, 1}, Case{true, 1, 1}, Case{true, 0, 2}}) {
        // No data source has this name, so the attempt fails without any recorded answers.
        StartSession(L"KelNoSuchDataSource", 2);
        RecordingView view;
        view.canPrompt = c.canPrompt;
        view.answer = c.answer;
        TargetOperations operations(&view);
        Taken taken;
        EXPECT_FALSE(Acquire(operations, 0, taken));
        EXPECT_EQ(view.Of(L"connect: ").size(), c.connects);
        EXPECT_EQ(view.Of(L"question: ").size(), c.canPrompt ? 1u : 0u);
        // Only the start is compared, because the rest is the text of the ODBC layer.
        EXPECT_EQ(operations.GetLastError().rfind(
                      L"ODBC Tgt Connection failed. The error returned from the odbc connection attempt is:\n ", 0),
                  0u)
            << Utf16ToUtf8(operations.GetLastError());
        // A connect has no statement, so this label is shown in place of one. It appears once even
        // after two attempts.
        EXPECT_EQ(view.Of(L"sql: "), std::vector<std::wstring>{L"Tgt Connect"});
        EXPECT_EQ(operations.pool[0].connectionKey, -1);
        EXPECT_EQ(operations.pool[0].connection, nullptr) << "no half-connected slot stays";
    }
}

// Two things decide what happens to the slot: the release argument and the kind of error. An error
// that does not break the link closes the slot at most when the caller also releases it; a lost
// link closes it in any case.
TEST_F(RepositoryKeyPool, AFailedCallIsReportedAndALostLinkClosesTheSlot)
{
    struct Case {
        const char* state;
        int native;
        bool release;
        bool ignore100;
        bool reported;
        bool closed;
        bool inUse;
    };
    // 22012 with release frees the slot but keeps its connection open. S0002 with release closes
    // it, and without release leaves it held. 08S01 closes it although no release was asked for.
    // Native error 100 with ignore100 set is no failure at all, and the slot even stays in use
    // despite the release argument.
    const Case cases[] = {
        {"22012", 8134, false, false, true, false, true},  {"22012", 8134, true, false, true, false, false},
        {"S0002", 208, false, false, true, false, true},   {"S0002", 208, true, false, true, true, false},
        {"08S01", 10054, false, false, true, true, false}, {"01000", 100, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + (c.release ? " release" : ""));
        RecordedSql sql;
        sql.When(L"UPDATE t").Error(c.state, L"it went wrong", c.native);
        StartSession(sql.Dsn(), 2);
        RecordingView view;
        TargetOperations operations(&view);
        Taken taken;
        ASSERT_TRUE(Acquire(operations, 0, taken));
        const SQLRETURN code = ExecuteText(taken.statement, TargetSql(L"UPDATE t SET a = 1"));
        EXPECT_EQ(operations.CheckOdbcResult(taken.slot, code, L"UPDATE t SET a = 1", L"Update failed.\n", true, true,
                                             c.release, c.ignore100, true),
                  c.reported);
        // State and native code are recorded for the ignored error too, so a caller can still look
        // at them.
        EXPECT_EQ(operations.LastSqlState(), Utf8ToUtf16(c.state));
        EXPECT_EQ(operations.nativeError, c.native);
        // Key -1 marks a closed slot, while a slot that is only released keeps its key so that it
        // can be found again.
        EXPECT_EQ(operations.pool[0].connectionKey == -1, c.closed);
        EXPECT_EQ(operations.pool[0].inUse, c.inUse);
        if (!c.reported) {
            EXPECT_TRUE(operations.GetLastError().empty());
            continue;
        }
        EXPECT_NE(operations.LastDiagMessage().find(L"it went wrong"), CString::npos);
        // The last error is the caller's heading, one blank and the driver's message. As the
        // heading ends in a line break, the message starts on a new line behind that blank.
        EXPECT_EQ(operations.GetLastError(), L"Update failed.\n " + operations.LastDiagMessage());
        EXPECT_EQ(view.Of(L"sql: "), std::vector<std::wstring>{L"UPDATE t SET a = 1"});
        EXPECT_EQ(view.Of(L"error: "), std::vector<std::wstring>{operations.GetLastError()});
        // The status report carries the heading, the native code as text and the driver's message
        // in separate fields. The list must hold this one entry, so a failure is reported once.
        EXPECT_EQ(view.Of(L"status "),
                  std::vector<std::wstring>{L"E|||0|Update failed.\n|" + std::to_wstring(c.native) + L"|" +
                                            operations.LastDiagMessage() + L"|0|0|"});
    }
}

}  // namespace
}  // namespace Orvalin::TargetAccess
