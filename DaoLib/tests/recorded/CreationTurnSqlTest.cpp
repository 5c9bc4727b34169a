// The exact SQL of a repository creation's turn in every RDBMS form,
// through the recording stand driver: how it is asked for without waiting,
// how a refusal because another session holds it is told from any other
// failure, and how the mark is dropped while it is held.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DaoLib/Repository/CreationTurn.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/IConnection.h"
#include "tests/stand/RecordedSql.h"

namespace {

using Orvalin::Dao::Testing::RdbmsForm;
using Orvalin::KelCli::CreationTurn;
using Orvalin::Stand::RecordedSql;

struct CreationTurnCase {
    const RdbmsForm& form;
    // Asking for the turn; dropping the mark and giving the turn back.
    std::vector<std::wstring> take;
    std::vector<std::wstring> drop;
    // The native code of a lock held elsewhere; 0: an application lock.
    int held;
};

std::vector<CreationTurnCase> CreationTurnCases()
{
    return {
        {Orvalin::Dao::Testing::SqlServerForm,
         {L"exec {? = call sp_getapplock(N'dbo.vq_meta_unfinished', 'Exclusive', 'Session', 0)}", L"param 1 NULL"},
         {L"exec DROP TABLE dbo.vq_meta_unfinished;",
          L"exec {? = call sp_releaseapplock(N'dbo.vq_meta_unfinished', 'Session')}", L"param 1 NULL"},
         0},
        {Orvalin::Dao::Testing::OracleForm,
         {L"autocommit off", L"exec LOCK TABLE Scott.vq_meta_unfinished IN EXCLUSIVE MODE NOWAIT"},
         {L"exec DROP TABLE Scott.vq_meta_unfinished", L"commit", L"autocommit on"},
         54},
        {Orvalin::Dao::Testing::TeradataForm,
         {L"autocommit off",
          L"exec LOCKING TABLE DW.vq_meta_unfinished FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM "
          L"DW.vq_meta_unfinished;"},
         {L"exec DROP TABLE DW.vq_meta_unfinished;", L"commit", L"autocommit on"},
         7423},
        {Orvalin::Dao::Testing::Db2Form,
         {L"autocommit off", L"exec LOCK TABLE DB2ADMIN.vq_meta_unfinished IN EXCLUSIVE MODE;"},
         {L"exec DROP TABLE DB2ADMIN.vq_meta_unfinished;", L"commit", L"autocommit on"},
         -911},
    };
}

// The mark is dropped by the session that holds the turn, before the turn
// is given back.
TEST(CreationTurnSql, TheMarkIsDroppedWhileTheTurnIsHeld)
{
    for (const CreationTurnCase& c : CreationTurnCases()) {
        SCOPED_TRACE(c.form.name);
        RecordedSql sql(c.form.rdbms);
        sql.When(L"sp_").Column(L"result", "integer").Row({L"0"});
        const auto environment = Orvalin::Rdbms::Environment::Create(10);
        CreationTurn turn(environment->Connect(sql.Dsn(), L"u", L"p", 1), c.form.rdbmsType, c.form.prefix,
                          c.form.terminator);
        EXPECT_EQ(turn.LocksTheMark(), c.held != 0);
        ASSERT_TRUE(turn.TryTake());
        EXPECT_TRUE(turn.Held());
        turn.DropMark();
        EXPECT_FALSE(turn.Held());
        std::vector<std::wstring> expected = c.take;
        expected.insert(expected.end(), c.drop.begin(), c.drop.end());
        EXPECT_EQ(sql.SentAfterConnect(), expected);
    }
}

// Held by another session: false, with nothing left open; a turn left
// without the drop gives the lock back and leaves the mark; any other
// failure leaves as the database's error.
TEST(CreationTurnSql, ATurnHeldElsewhereIsToldFromAnyOtherFailure)
{
    for (const CreationTurnCase& c : CreationTurnCases()) {
        SCOPED_TRACE(c.form.name);
        const auto environment = Orvalin::Rdbms::Environment::Create(10);
        for (const bool held : {true, false}) {
            RecordedSql sql(c.form.rdbms);
            if (c.held == 0)
                sql.When(L"sp_getapplock").Column(L"result", "integer").Row({held ? L"-1" : L"-999"});
            else
                sql.When(L"vq_meta_unfinished")
                    .Error("HY000", held ? L"resource busy" : L"no such table", held ? c.held : 942);
            CreationTurn turn(environment->Connect(sql.Dsn(), L"u", L"p", 1), c.form.rdbmsType, c.form.prefix,
                              c.form.terminator);
            if (held)
                EXPECT_FALSE(turn.TryTake());
            else
                EXPECT_ANY_THROW(turn.TryTake());
            EXPECT_FALSE(turn.Held());
            std::vector<std::wstring> expected = c.take;
            if (c.held != 0) {
                expected.push_back(L"rollback");
                expected.push_back(L"autocommit on");
            }
            EXPECT_EQ(sql.SentAfterConnect(), expected);
        }

        // Given back without the drop: the mark stays.
        RecordedSql sql(c.form.rdbms);
        sql.When(L"sp_").Column(L"result", "integer").Row({L"0"});
        {
            CreationTurn turn(environment->Connect(sql.Dsn(), L"u", L"p", 1), c.form.rdbmsType, c.form.prefix,
                              c.form.terminator);
            ASSERT_TRUE(turn.TryTake());
        }
        std::vector<std::wstring> expected = c.take;
        if (c.held == 0) {
            expected.push_back(c.drop[1]);
            expected.push_back(c.drop[2]);
        } else {
            expected.push_back(L"rollback");
            expected.push_back(L"autocommit on");
        }
        EXPECT_EQ(sql.SentAfterConnect(), expected);
    }
}

}  // namespace
