// The pool of target connections over connection records of a repository on
// the stand: eviction, the idle tests of each database type on recorded data
// sources, the Oracle session identifier, PDW's current database, connects
// that cannot be made, and PostgreSQL connections the server has ended.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/tests/stand/TargetStand.h"
#include "tests/support/TestSql.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;
using Testing::Taken;

// Adds nothing to TargetStand. The tests work through its Acquire and its tick, a clock set by
// hand: the pool compares ticks for idle time and eviction, so a test moves time on by assigning
// to it and need not wait.
class TargetPool : public Testing::TargetStand {};

TEST_F(TargetPool, TheTwelfthKeyTakesTheSlotAcquiredLongestAgo)
{
    RecordedSql sql;
    std::vector<Stand::TargetConnection> connections;
    for (int key = 1; key <= 13; ++key)
        connections.push_back(Connection(key, 2, sql.Dsn()));
    AddConnections(connections);

    // Ticks that rise with each acquisition, then ticks that tie.
    for (const bool tie : {false, true}) {
        SCOPED_TRACE(tie ? "equal ticks" : "rising ticks");
        // Eleven keys fill slots 0 to 10 in order. Each connection is released before the next is
        // asked for, so all are idle and any of them may be evicted.
        for (int key = 1; key <= 11; ++key) {
            // The rising round gives 5001 to 5011. In the tied round every slot has 5000, and only
            // the position of the slot can decide.
            tick = tie ? 5000 : 5000 + key;
            Taken taken;
            ASSERT_TRUE(Acquire(key, taken)) << Utf16ToUtf8(operations->GetLastError());
            operations->ReleaseConnection(taken.slot);
        }
        // Acquiring key 1 at 9000 makes slot 0 the latest. The right victim is now slot 1, so a
        // pool that simply took the first idle slot would fail.
        tick = 9000;
        Taken again;
        ASSERT_TRUE(Acquire(1, again));
        EXPECT_EQ(again.slot, 0) << "the idle connection of the key";
        operations->ReleaseConnection(again.slot);

        Taken twelfth;
        ASSERT_TRUE(Acquire(12, twelfth));
        // In the rising round slot 1 holds 5002, the lowest tick left. In the tied round slots 1
        // to 10 all hold 5000 and the first of them wins.
        EXPECT_EQ(twelfth.slot, 1) << "slot 0 was acquired last; slot 1 before all others or first of a tie";
        EXPECT_EQ(operations->pool[1].connectionKey, 12);
        EXPECT_EQ(operations->pool[1].lastAcquired, 9000u);
        operations->ReleaseConnection(twelfth.slot);
        // Empties the pool, so the second round fills it from slot 0 again and expects the same
        // slot numbers.
        for (int slot = 0; slot < TargetOperations::PoolSize; ++slot)
            operations->CloseConnection(slot);
    }
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

// Each database type's test of an idle connection, on a recorded data
// source of its own.
TEST_F(TargetPool, AConnectionIdleFor301SecondsIsTestedTheWayItsDatabaseTypeIs)
{
    struct Case {
        int type;
        RecordedRdbms rdbms;
        std::wstring statement;  // empty: the catalog call
    };
    // Types with a statement are tested by running it, written the way their database wants it;
    // Oracle and Db2 need a table to select from. The rest are tested with a catalog call.
    const Case cases[] = {
        {1, RecordedRdbms::Unknown, L""},
        {2, RecordedRdbms::SqlServer, L"SELECT 1;"},
        {3, RecordedRdbms::Db2, L"SELECT 1 FROM sysibm.sysdummy1;"},
        {4, RecordedRdbms::Teradata, L"SELECT 1;"},
        {5, RecordedRdbms::Oracle, L"SELECT 1 FROM DUAL"},
        {6, RecordedRdbms::Unknown, L"SELECT 1;"},
        {7, RecordedRdbms::Unknown, L"SELECT 1;"},
        {8, RecordedRdbms::Unknown, L""},
        {9, RecordedRdbms::Unknown, L""},
        {10, RecordedRdbms::Unknown, L""},
        {11, RecordedRdbms::SqlServer, L""},
        {12, RecordedRdbms::Unknown, L""},
        {13, RecordedRdbms::Unknown, L""},
    };
    std::vector<std::unique_ptr<RecordedSql>> sources;
    std::vector<Stand::TargetConnection> connections;
    for (const Case& c : cases) {
        // A source for each type keeps the logs apart, so a log shows only what its own type was
        // sent.
        sources.push_back(std::make_unique<RecordedSql>(c.rdbms));
        // A PDW connection asks for its database when it is made and returns to it on release, so
        // this source needs a name to give.
        if (c.type == 11)
            sources.back()->When(L"SELECT DB_NAME()").Column(L"name", "varchar").Row({L"pdw"});
        connections.push_back(Connection(100 + c.type, c.type, sources.back()->Dsn()));
    }
    AddConnections(connections);
    // What a PDW connection says on every release.
    const auto withoutUse = [](Statements statements) {
        // The release adds this statement for type 11 whatever the idle test did. It is taken out
        // so that one set of checks fits all types.
        std::erase(statements, L"USE pdw");
        return statements;
    };

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        RecordedSql& sql = *sources[i];
        SCOPED_TRACE(c.type);
        tick = 1000;
        Taken taken;
        ASSERT_TRUE(Acquire(100 + c.type, taken)) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(operations->pool[taken.slot].databaseType, c.type);
        operations->ReleaseConnection(taken.slot);
        // Drops what connecting has logged. Without this the count of connects at the end of the
        // round could not be 0.
        sql.ClearLog();

        // One millisecond short of the limit, counted from the acquisition at 1000, so no test may
        // be sent yet.
        tick = 1000 + TargetOperations::IdleTestMilliseconds - 1;
        ASSERT_TRUE(Acquire(100 + c.type, taken));
        operations->ReleaseConnection(taken.slot);
        EXPECT_TRUE(withoutUse(sql.Statements()).empty() && CatalogCalls(sql).empty()) << "not idle long enough";

        // The acquisition just before has set the slot's time anew, so the full limit is added to
        // that tick. Being idle for exactly the limit is already enough for a test.
        tick += TargetOperations::IdleTestMilliseconds;
        ASSERT_TRUE(Acquire(100 + c.type, taken));
        operations->ReleaseConnection(taken.slot);
        if (c.statement.empty()) {
            EXPECT_EQ(CatalogCalls(sql), Statements{L"SQLTablesW(NULL, NULL, NULL, NULL)"});
            EXPECT_TRUE(withoutUse(sql.Statements()).empty());
        } else {
            EXPECT_EQ(withoutUse(sql.Statements()), Statements{c.statement});
        }
        EXPECT_EQ(Connects(sql), 0) << "the connection answered";
        // Frees the slot for the next type. Thirteen connections are made in turn, more than the
        // pool holds, and eviction is not the matter here.
        operations->CloseConnection(taken.slot);
    }
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

TEST_F(TargetPool, AnIdleConnectionThatFailsItsTestIsMadeAnewInItsSlot)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // The error is given once only, so the first idle test fails and nothing after it does. Equals
    // keeps the rule from catching longer statements that contain the same text.
    sql.When(L"SELECT 1;", RecordedSql::Match::Equals).Times(1).Error("08S01", L"Communication link failure", 10054);
    AddConnections({Connection(7, 2, sql.Dsn())});
    Taken first;
    ASSERT_TRUE(Acquire(7, first));
    operations->ReleaseConnection(first.slot);
    // 400 seconds, well past the 301 after which a connection is tested.
    tick += 400000;
    Taken second;
    ASSERT_TRUE(Acquire(7, second)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(second.slot, first.slot);
    // One connect for the first acquisition and one after the failed test. The single SELECT 1 in
    // the log shows that the new connection is not tested in its turn.
    EXPECT_EQ(Connects(sql), 2);
    EXPECT_EQ(sql.Statements(), Statements{L"SELECT 1;"});
    EXPECT_EQ(operations->pool[second.slot].lastAcquired, tick);
    EXPECT_TRUE(view->Of(L"error: ").empty()) << "no error report";
}

TEST_F(TargetPool, EachNewStatementOfAnOracleTargetNamesTheSession)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    AddConnections({Connection(8, 5, sql.Dsn())});
    Taken taken;
    ASSERT_TRUE(Acquire(8, taken));
    operations->ReleaseConnection(taken.slot);
    ASSERT_TRUE(Acquire(8, taken));
    // The second acquisition gets the statement handle that the first one left in the slot, so the
    // identifier is not sent again.
    EXPECT_EQ(sql.Statements(), Statements{L"{CALL DBMS_SESSION.set_identifier('" + MetaUserName() + L"')}"})
        << "once per statement, not per acquisition";
    // A return value would be bound as a parameter and logged as a "param" entry, so a count of 0
    // shows that the call was made without one.
    int parameters = 0;
    for (const auto& entry : sql.Log())
        parameters += entry.kind == "param" ? 1 : 0;
    EXPECT_EQ(parameters, 0) << "a procedure: no return value is asked for";
}

TEST_F(TargetPool, APdwConnectionGoesBackToItsFirstDatabaseOnRelease)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    sql.When(L"SELECT DB_NAME()", RecordedSql::Match::Equals).Column(L"name", "varchar").Row({L"dw_main"});
    AddConnections({Connection(11, 11, sql.Dsn())});
    Taken taken;
    ASSERT_TRUE(Acquire(11, taken));
    // Asked for once when the connection is made and kept in the slot. This is the name that the
    // release goes back to.
    EXPECT_EQ(operations->pool[taken.slot].currentDatabase.Text(), L"dw_main");
    EXPECT_TRUE(operations->UseDatabase(taken.slot, TargetSql(L"stage")));
    // An empty name succeeds and sends nothing: the log below has one USE for stage and one for
    // each of the two releases, and none for this call.
    EXPECT_TRUE(operations->UseDatabase(taken.slot, TargetSql()));
    operations->ReleaseConnection(taken.slot);
    // Nothing is switched this time, yet the release still sends USE dw_main. It does so without
    // checking whether a switch took place.
    ASSERT_TRUE(Acquire(11, taken));
    operations->ReleaseConnection(taken.slot);
    EXPECT_EQ(sql.Statements(), (Statements{L"SELECT DB_NAME()", L"USE stage", L"USE dw_main", L"USE dw_main"}));

    // Other types never switch.
    RecordedSql other(RecordedRdbms::SqlServer);
    AddConnections({Connection(12, 2, other.Dsn())});
    ASSERT_TRUE(Acquire(12, taken));
    // For type 2 the call sends nothing, and neither the connect nor the release asks for a
    // database or sets one, so the log stays empty.
    operations->UseDatabase(taken.slot, TargetSql(L"stage"));
    operations->ReleaseConnection(taken.slot);
    EXPECT_TRUE(other.Statements().empty());
}

TEST_F(TargetPool, AConnectionThatCannotBeMadeLeavesItsSlotFree)
{
    RecordedSql sql;
    // Key 20 has a record without a data source name, key 21 names a source that does not exist,
    // and key 99 below has no record at all. Each fails at a different step with its own message.
    Stand::TargetConnection none = Connection(20, 2, L"");
    Stand::TargetConnection refused = Connection(21, 7, L"KelNoSuchDataSource");
    AddConnections({none, refused});
    struct Case {
        int key;
        std::wstring error;
    };
    const Case cases[] = {
        {20, L"No ODBC connection defined for the target database"},
        {99, L"Failed to retrieve Connection info."},
        {21, L"ODBC Tgt Connection failed. The error returned from the odbc connection attempt is:\n "},
    };
    for (const Case& c : cases) {
        view->events.clear();
        Taken taken;
        EXPECT_FALSE(Acquire(c.key, taken)) << c.key;
        // Compared by its start, because the message for key 21 goes on with the text from the
        // driver.
        EXPECT_EQ(operations->GetLastError().rfind(c.error, 0), 0u) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(view->Of(L"error: "), Statements{operations->GetLastError()});
        EXPECT_EQ(taken.slot, -1) << "no output";
        // After each failure every slot must look unused, with key -1 and no environment. A
        // half-made entry would be taken for a connection of that key later on.
        for (const TargetOperations::PoolSlot& slot : operations->pool) {
            EXPECT_EQ(slot.connectionKey, -1);
            EXPECT_EQ(slot.environment, nullptr);
        }
    }
}

// A failure is reported under the job and task the repository access object
// runs for, which is also the context the view hands out.
TEST_F(TargetPool, AFailedCallIsReportedUnderTheRunsJobAndTask)
{
    RecordedSql sql;
    sql.When(L"DROP TABLE gone").Error("S0002", L"Invalid object name 'gone'.", 3701);
    AddConnections({Connection(40, 2, sql.Dsn())});
    // Set on the repository access object after the fixture has built everything, so the values
    // have to be read when the failure is reported, not copied beforehand.
    meta->jobName = L"nightly";
    meta->taskName = L"load sales";
    meta->sequenceNumber = 12;
    meta->jobKey = 3;
    meta->taskKey = 4;
    TaskRunContext expected;
    expected.sequence = 12;
    expected.jobName = L"nightly";
    expected.taskName = L"load sales";
    expected.jobKey = 3;
    expected.taskKey = 4;
    expected.resultMessage = meta->resultMessage;
    EXPECT_EQ(view->GetTaskRunContext(structVqlObject{}), expected);

    Taken taken;
    ASSERT_TRUE(Acquire(40, taken));
    // True means that the call did fail: the result passed in is that of a statement scripted to
    // give an error.
    EXPECT_TRUE(operations->CheckOdbcResult(taken.slot, ExecuteText(taken.statement, TargetSql(L"DROP TABLE gone")),
                                            L"DROP TABLE gone", L"Drop failed.\n", false, true, true, false, true));
    EXPECT_EQ(operations->GetLastError(), L"Drop failed.\n");
    // The line carries job name, task name and sequence, then the message, the native error 3701
    // and the driver's text, and last the task key 4 before the job key 3.
    EXPECT_EQ(view->Of(L"status "),
              Statements{L"E|nightly|load sales|12|Drop failed.\n|3701|" + operations->LastDiagMessage() + L"|4|3|"});
    EXPECT_EQ(operations->pool[taken.slot].connectionKey, -1) << "released and closed for S0002";
}

// A connection the target's server has ended: found by the idle test, or by
// the driver once a statement has failed on it; either way it is connected
// anew without an error report.
TEST_F(TargetPool, APostgresConnectionTheServerEndedIsMadeAnew)
{
    Stand::PostgresTarget target;
    AddConnections({Connection(30, 10, target.Dsn()), Connection(31, 7, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    // A session of its own on the server, outside the pool, which can end the others and watch
    // them go.
    Stand::OdbcConnection admin(Stand::kPostgresDsn, stand.user, stand.password);
    const auto backend = [](SQLHSTMT statement) {
        // The process id tells one server session from another, so comparing two ids shows whether
        // the pool has connected anew.
        ExecuteText(statement, TargetSql(L"SELECT pg_backend_pid()"));
        SQLINTEGER pid = 0;
        SQLLEN indicator = 0;
        VqOdbc::SQLBindCol(statement, 1, SQL_C_SLONG, &pid, sizeof pid, &indicator);
        VqOdbc::SQLFetch(statement);
        // The statement is used again after this, so the cursor is closed and the column unbound.
        // Otherwise the driver would keep a pointer to a local variable that is gone once the
        // lambda returns.
        VqOdbc::SQLFreeStmt(statement, SQL_CLOSE);
        VqOdbc::SQLFreeStmt(statement, SQL_UNBIND);
        return pid;
    };
    const auto end = [&admin](int pid) {
        admin.Query(L"SELECT pg_terminate_backend(" + std::to_wstring(pid) + L")");
        // Ending a session only signals its process, which may live on for a moment. The loop
        // looks up to 100 times, 20 ms apart, about two seconds, so the next step does not meet a
        // session that still answers.
        for (int wait = 0; wait < 100; ++wait) {
            if (admin.Scalar(L"SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_wstring(pid)) == L"0")
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };

    for (const int key : {30, 31}) {
        SCOPED_TRACE(key);
        Taken taken;
        ASSERT_TRUE(Acquire(key, taken)) << Utf16ToUtf8(operations->GetLastError());
        const int first = backend(taken.statement);
        operations->ReleaseConnection(taken.slot);
        end(first);

        // Moves the clock to the limit, so this acquisition runs the idle test, finds the session
        // dead and replaces it.
        tick += TargetOperations::IdleTestMilliseconds;
        ASSERT_TRUE(Acquire(key, taken)) << Utf16ToUtf8(operations->GetLastError());
        const int second = backend(taken.statement);
        // The id starts at 0 and stays so if the query fails, which would pass the check for a
        // different id. So it is compared with 0 first.
        EXPECT_NE(second, 0);
        EXPECT_NE(second, first) << "a new session";
        operations->ReleaseConnection(taken.slot);

        // Ended while the pool thinks it fresh: the statement that finds out
        // fails, and the next acquisition connects anew.
        end(second);
        // The tick has not moved since the last acquisition, so no idle test is run and the dead
        // connection is handed out as it is.
        ASSERT_TRUE(Acquire(key, taken));
        EXPECT_FALSE(OdbcSucceeded(ExecuteText(taken.statement, TargetSql(L"SELECT 1"))));
        operations->ReleaseConnection(taken.slot);
        ASSERT_TRUE(Acquire(key, taken));
        const int third = backend(taken.statement);
        EXPECT_NE(third, 0);
        EXPECT_NE(third, second);
        operations->ReleaseConnection(taken.slot);
    }
    // Covers both ways for both types: neither the failed idle test nor the reconnect after the
    // failed statement may reach the user as an error.
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

}  // namespace
}  // namespace Orvalin::TargetAccess
