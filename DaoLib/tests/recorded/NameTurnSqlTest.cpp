// The exact SQL of a writer's turn on a table's names in every RDBMS form,
// through the recording stand driver: the lock taken before the look-up,
// held through the insert and given back with the transaction's end, and
// the refusal when another writer held it for the whole wait.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "tests/stand/RecordedSql.h"

namespace {

using Orvalin::Dao::Testing::RdbmsForm;
using Orvalin::KelCli::NameTurn;
using Orvalin::Stand::RecordedSql;

struct TurnCase {
    const RdbmsForm& form;
    std::vector<std::wstring> before;
    std::vector<std::wstring> after;
    int ranOut;
};

const std::wstring Insert = L"INSERT INTO t (name) VALUES ('a')";

std::vector<TurnCase> TurnCases()
{
    const std::wstring applock = L"exec {? = call sp_getapplock(N'dbo.vq_obj_object', 'Exclusive', 'Session', 60000)}";
    const std::wstring release = L"exec {? = call sp_releaseapplock(N'dbo.vq_obj_object', 'Session')}";
    return {
        {Orvalin::Dao::Testing::SqlServerForm,
         {applock, L"param 1 NULL", L"autocommit off"},
         {L"commit", L"autocommit on", release, L"param 1 NULL"},
         0},
        {Orvalin::Dao::Testing::OracleForm,
         {L"autocommit off", L"exec LOCK TABLE Scott.vq_obj_object IN EXCLUSIVE MODE WAIT 60"},
         {L"commit", L"autocommit on"},
         30006},
        {Orvalin::Dao::Testing::TeradataForm,
         {L"autocommit off",
          L"exec LOCKING TABLE DW.vq_obj_object FOR WRITE\nSELECT COUNT(*) FROM DW.vq_obj_object WHERE 1 = 0;"},
         {L"commit", L"autocommit on"},
         0},
        {Orvalin::Dao::Testing::Db2Form,
         {L"autocommit off", L"exec LOCK TABLE DB2ADMIN.vq_obj_object IN EXCLUSIVE MODE;"},
         {L"commit", L"autocommit on"},
         -911},
    };
}

// The lock comes before the look-up and goes with the commit, after the
// insert.
TEST(NameTurnSql, TheLockIsHeldFromTheLookUpThroughTheInsert)
{
    for (const TurnCase& c : TurnCases()) {
        SCOPED_TRACE(c.form.name);
        RecordedSql sql(c.form.rdbms);
        sql.When(L"sp_").Column(L"result", "integer").Row({L"0"});
        const auto environment = Orvalin::Rdbms::Environment::Create(10);
        const auto connection = environment->Connect(sql.Dsn(), L"u", L"p", 1);
        {
            NameTurn turn(connection, c.form.rdbmsType, c.form.prefix, c.form.terminator, L"vq_obj_object");
            connection->CreateStatement()->ExecDirect(Insert);
            turn.Commit();
        }
        std::vector<std::wstring> expected = c.before;
        expected.push_back(L"exec " + Insert);
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(sql.SentAfterConnect(), expected);
    }
}

// A turn left without its commit (the name was found, or the insert
// failed) rolls back and still gives the lock back.
TEST(NameTurnSql, ATurnLeftWithoutCommitRollsBackAndGivesTheLockBack)
{
    for (const TurnCase& c : TurnCases()) {
        SCOPED_TRACE(c.form.name);
        RecordedSql sql(c.form.rdbms);
        sql.When(L"sp_").Column(L"result", "integer").Row({L"0"});
        const auto environment = Orvalin::Rdbms::Environment::Create(10);
        const auto connection = environment->Connect(sql.Dsn(), L"u", L"p", 1);
        {
            NameTurn turn(connection, c.form.rdbmsType, c.form.prefix, c.form.terminator, L"vq_obj_object");
        }
        std::vector<std::wstring> expected = c.before;
        expected.push_back(L"rollback");
        expected.insert(expected.end(), c.after.begin() + 1, c.after.end());
        EXPECT_EQ(sql.SentAfterConnect(), expected);
    }
}

// Held elsewhere for the whole wait: refused in the program's words, with
// nothing of the turn left open; any other failure leaves as the database's.
TEST(NameTurnSql, AWaitThatRunsOutIsRefusedInTheProgramsWords)
{
    const std::string busy = Orvalin::KelCli::NameTurnBusyMessage(L"vq_obj_object");
    EXPECT_EQ(busy,
              "Another command has been writing the names of vq_obj_object for 60 seconds: nothing was written. Try "
              "again when it has ended.");
    for (const TurnCase& c : TurnCases()) {
        if (c.form.rdbmsType == Orvalin::Dao::Testing::TeradataForm.rdbmsType)
            continue;  // Teradata's lock waits until it is had.
        SCOPED_TRACE(c.form.name);
        for (const bool ranOut : {true, false}) {
            RecordedSql sql(c.form.rdbms);
            if (c.ranOut == 0) {
                sql.When(L"sp_getapplock").Column(L"result", "integer").Row({ranOut ? L"-1" : L"-999"});
            } else {
                sql.When(L"vq_obj_object")
                    .Error("HY000", ranOut ? L"timed out" : L"no such table", ranOut ? c.ranOut : 942);
            }
            const auto environment = Orvalin::Rdbms::Environment::Create(10);
            const auto connection = environment->Connect(sql.Dsn(), L"u", L"p", 1);
            try {
                NameTurn turn(connection, c.form.rdbmsType, c.form.prefix, c.form.terminator, L"vq_obj_object");
                ADD_FAILURE() << "the turn was taken";
            } catch (const std::exception& e) {
                if (ranOut)
                    EXPECT_EQ(std::string(e.what()), busy);
                else
                    EXPECT_NE(std::string(e.what()), busy);
            }
            const std::vector<std::wstring> sent = sql.SentAfterConnect();
            ASSERT_FALSE(sent.empty());
            if (c.ranOut == 0)
                EXPECT_EQ(sent.size(), 2u) << "nothing but the call and its answer";
            else
                EXPECT_EQ(sent.back(), L"autocommit on");
        }
    }
}

}  // namespace
