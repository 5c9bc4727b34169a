// The exact SQL of the deployment lock in every RDBMS form, through the
// recording stand driver: how it is asked for, how a refusal because
// another session holds it is told from any other failure, and how it is
// given back.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Repository/DeploymentLock.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/IConnection.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin {
namespace {

using Dao::Testing::RdbmsForm;
using Stand::RecordedSql;

// The lock over a session of its own to a recorded data source of the form.
struct LockSession {
    explicit LockSession(const RdbmsForm& form)
        : sql(form.rdbms),
          environment(Rdbms::Environment::Create(10)),
          lock(std::make_unique<KelCli::DeploymentLock>(environment->Connect(sql.Dsn(), L"u", L"p", 1), form.rdbmsType,
                                                        form.prefix, form.terminator))
    {}

    // What the session was sent after connecting: each entry of the log as
    // its kind and fields joined by blanks.
    std::vector<std::wstring> Sent() const
    {
        std::vector<std::wstring> entries;
        for (const Stand::RecordedEntry& entry : sql.Log()) {
            if (entry.kind == "connect")
                continue;
            std::wstring text(entry.kind.begin(), entry.kind.end());
            for (const auto& field : entry.fields)
                text += L" " + field.value_or(L"NULL");
            entries.push_back(text);
        }
        return entries;
    }

    RecordedSql sql;
    std::shared_ptr<Rdbms::IEnvironment> environment;
    std::unique_ptr<KelCli::DeploymentLock> lock;
};

TEST(DeploymentLockSql, SqlServerAsksForAnApplicationLockOfTheSessionOnce)
{
    const std::wstring take = L"exec {? = call sp_getapplock(N'vq_deploy_lock', 'Exclusive', 'Session', 0)}";
    const std::wstring giveBack = L"exec {? = call sp_releaseapplock(N'vq_deploy_lock', 'Session')}";
    LockSession session(Dao::Testing::SqlServerForm);
    session.sql.When(L"sp_getapplock").Times(1).Column(L"result", "integer").Row({L"-1"});
    session.sql.When(L"sp_getapplock").Column(L"result", "integer").Row({L"1"});
    session.sql.When(L"sp_releaseapplock").Column(L"result", "integer").Row({L"0"});
    EXPECT_FALSE(session.lock->NeedsTable());
    EXPECT_FALSE(session.lock->TryTake()) << "another session holds it";
    EXPECT_FALSE(session.lock->Held());
    EXPECT_TRUE(session.lock->TryTake()) << "granted after a wait counts as granted";
    EXPECT_TRUE(session.lock->TryTake()) << "held: not asked for again";
    session.lock.reset();
    EXPECT_EQ(session.Sent(),
              (std::vector<std::wstring>{take, L"param 1 NULL", take, L"param 1 NULL", giveBack, L"param 1 NULL"}));

    // Any other answer is a failure; a lock never held is not given back.
    for (const wchar_t* answer : {L"-999", L"-3"}) {
        LockSession refused(Dao::Testing::SqlServerForm);
        refused.sql.When(L"sp_getapplock").Column(L"result", "integer").Row({answer});
        EXPECT_EQ(Dao::Testing::ErrorOf([&] { refused.lock->TryTake(); }),
                  "sp_getapplock refused the deployment lock with the answer " + Utf16ToUtf8(answer));
        refused.lock.reset();
        EXPECT_EQ(refused.sql.Statements().size(), 1u);
    }
}

TEST(DeploymentLockSql, TheOtherFormsLockTheTableInAnOpenTransaction)
{
    struct Case {
        const RdbmsForm& form;
        std::vector<std::wstring> once;
        std::wstring lock;
        int held;
    };
    const Case cases[] = {
        {Dao::Testing::OracleForm, {}, L"LOCK TABLE Scott.vq_deploy_lock IN EXCLUSIVE MODE NOWAIT", 54},
        {Dao::Testing::TeradataForm,
         {},
         L"LOCKING TABLE DW.vq_deploy_lock FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM DW.vq_deploy_lock;",
         7423},
        {Dao::Testing::Db2Form,
         {L"exec SET CURRENT LOCK TIMEOUT NOT WAIT;"},
         L"LOCK TABLE DB2ADMIN.vq_deploy_lock IN EXCLUSIVE MODE;",
         -911},
        {Dao::Testing::Db2Form,
         {L"exec SET CURRENT LOCK TIMEOUT NOT WAIT;"},
         L"LOCK TABLE DB2ADMIN.vq_deploy_lock IN EXCLUSIVE MODE;",
         -913},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form.name) + " " + std::to_string(c.held));
        LockSession session(c.form);
        session.sql.When(L"vq_deploy_lock").Times(1).Error("HY000", L"resource busy", c.held);
        EXPECT_TRUE(session.lock->NeedsTable());
        EXPECT_FALSE(session.lock->TryTake()) << "another session holds it";
        EXPECT_TRUE(session.lock->TryTake());
        EXPECT_TRUE(session.lock->TryTake()) << "held: not asked for again";
        session.lock.reset();
        // A refusal ends its transaction; the lock is held in the next one
        // until it is given back.
        std::vector<std::wstring> expected = c.once;
        for (int request = 0; request < 2; ++request)
            expected.insert(expected.end(), {L"autocommit off", L"exec " + c.lock, L"rollback", L"autocommit on"});
        EXPECT_EQ(session.Sent(), expected);

        // Any other failure leaves as it is, its transaction ended.
        LockSession failed(c.form);
        failed.sql.When(L"vq_deploy_lock").Error("42S02", L"no such table", 942);
        EXPECT_NE(Dao::Testing::ErrorOf([&] { failed.lock->TryTake(); }).find("no such table"), std::string::npos);
        EXPECT_FALSE(failed.lock->Held());
        failed.lock.reset();
        EXPECT_EQ(failed.Sent().back(), L"autocommit on");
    }
}

// Whether an earlier deployment's writers have ended is asked on another
// session, without waiting: the writers' resource taken exclusively and
// given back at once, a refusal because a writer holds its share told from
// any other failure.
TEST(DeploymentLockSql, TheWritersOfAnEarlierDeploymentAreAskedForOnAnotherSession)
{
    struct Case {
        const RdbmsForm& form;
        std::vector<std::wstring> asked;
        int held;
    };
    const std::wstring applock = L"exec {? = call sp_getapplock(N'vq_deploy_writers', 'Exclusive', 'Session', 0)}";
    const Case cases[] = {
        {Dao::Testing::SqlServerForm,
         {applock, L"param 1 NULL", L"exec {? = call sp_releaseapplock(N'vq_deploy_writers', 'Session')}",
          L"param 1 NULL"},
         0},
        {Dao::Testing::OracleForm,
         {L"autocommit off", L"exec LOCK TABLE Scott.vq_deploy_writers IN EXCLUSIVE MODE NOWAIT", L"rollback",
          L"autocommit on"},
         54},
        {Dao::Testing::TeradataForm,
         {L"autocommit off",
          L"exec LOCKING TABLE DW.vq_deploy_writers FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM DW.vq_deploy_writers;",
          L"rollback", L"autocommit on"},
         7423},
        {Dao::Testing::Db2Form,
         {L"exec SET CURRENT LOCK TIMEOUT NOT WAIT;", L"autocommit off",
          L"exec LOCK TABLE DB2ADMIN.vq_deploy_writers IN EXCLUSIVE MODE;", L"rollback", L"autocommit on",
          L"exec SET CURRENT LOCK TIMEOUT NULL;"},
         -911},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.name);
        LockSession session(c.form);
        const auto other = session.environment->Connect(session.sql.Dsn(), L"u", L"p", 1);
        if (c.held == 0) {
            session.sql.When(L"sp_getapplock").Times(1).Column(L"result", "integer").Row({L"-1"});
            session.sql.When(L"sp_getapplock").Column(L"result", "integer").Row({L"0"});
            session.sql.When(L"sp_releaseapplock").Column(L"result", "integer").Row({L"0"});
        } else {
            session.sql.When(L"vq_deploy_writers").Times(1).Error("HY000", L"resource busy", c.held);
        }
        session.sql.ClearLog();
        EXPECT_FALSE(session.lock->EarlierWritersEnded(other)) << "a writer holds its share";
        EXPECT_TRUE(session.lock->EarlierWritersEnded(other));
        std::vector<std::wstring> expected = c.asked;
        if (c.held == 0)
            expected.erase(expected.begin() + 2, expected.end());
        expected.insert(expected.end(), c.asked.begin(), c.asked.end());
        EXPECT_EQ(session.Sent(), expected);

        // Any other failure leaves as it is.
        LockSession failed(c.form);
        const auto failedOther = failed.environment->Connect(failed.sql.Dsn(), L"u", L"p", 1);
        if (c.held == 0)
            failed.sql.When(L"sp_getapplock").Column(L"result", "integer").Row({L"-999"});
        else
            failed.sql.When(L"vq_deploy_writers").Error("42S02", L"no such table", 942);
        EXPECT_FALSE(Dao::Testing::ErrorOf([&] { failed.lock->EarlierWritersEnded(failedOther); }).empty());
    }
}

// In SQL Server each session of the repository's login takes its share of
// the writers' lock before its first statement while the deployment lock is
// held, and gives it back before the lock goes; a session of another login
// takes none, nor do the other forms, whose requests hold it themselves.
TEST(DeploymentLockSql, SqlServerSessionsOfTheLoginHoldAShareOfTheWritersLockWhileTheLockIsHeld)
{
    LockSession session(Dao::Testing::SqlServerForm);
    session.sql.When(L"sp_getapplock").Column(L"result", "integer").Row({L"0"});
    session.sql.When(L"sp_releaseapplock").Column(L"result", "integer").Row({L"0"});
    ASSERT_TRUE(session.lock->TryTake());
    session.lock->ShareWithSessions(session.sql.Dsn(), L"u");
    const auto writer = session.environment->Connect(session.sql.Dsn(), L"u", L"p", 1);
    const auto reader = session.environment->Connect(session.sql.Dsn(), L"v", L"p", 1);
    session.sql.ClearLog();
    writer->CreateStatement()->ExecDirect(L"INSERT INTO dbo.t (a) VALUES (1)");
    writer->CreateStatement()->ExecDirect(L"INSERT INTO dbo.t (a) VALUES (2)");
    reader->CreateStatement()->ExecDirect(L"SELECT a FROM dbo.t");
    session.lock.reset();
    EXPECT_EQ(
        session.Sent(),
        (std::vector<std::wstring>{
            L"exec {? = call sp_getapplock(N'vq_deploy_writers', 'Shared', 'Session', 0)}", L"param 1 NULL",
            L"exec INSERT INTO dbo.t (a) VALUES (1)", L"exec INSERT INTO dbo.t (a) VALUES (2)",
            L"exec SELECT a FROM dbo.t", L"exec {? = call sp_releaseapplock(N'vq_deploy_writers', 'Session')}",
            L"param 1 NULL", L"exec {? = call sp_releaseapplock(N'vq_deploy_lock', 'Session')}", L"param 1 NULL"}));

    for (const RdbmsForm* form : {&Dao::Testing::OracleForm, &Dao::Testing::TeradataForm, &Dao::Testing::Db2Form}) {
        LockSession table(*form);
        ASSERT_TRUE(table.lock->TryTake());
        table.lock->ShareWithSessions(table.sql.Dsn(), L"u");
        const auto other = table.environment->Connect(table.sql.Dsn(), L"u", L"p", 1);
        table.sql.ClearLog();
        other->CreateStatement()->ExecDirect(L"SELECT 1");
        EXPECT_EQ(table.sql.Statements(), (std::vector<std::wstring>{L"SELECT 1"})) << form->name;
    }
}

// The request of a deployment's rows, sent by itself or several in one, in
// the forms that hold the writers' share in each request.
TEST(DeploymentLockSql, EachFormsRequestOfRowsHoldsTheWritersShareInItsOwnTransaction)
{
    const std::wstring insert = L"INSERT INTO t (a) VALUES (1)";
    const std::wstring remove = L"DELETE FROM t WHERE a = 2";
    struct Case {
        const RdbmsForm& form;
        std::optional<KelCli::WritersShareRequest> alone;
        std::optional<KelCli::WritersShareRequest> batch;
    };
    const Case cases[] = {
        {Dao::Testing::SqlServerForm, std::nullopt, std::nullopt},
        {Dao::Testing::OracleForm,
         KelCli::WritersShareRequest{
             L"BEGIN\nLOCK TABLE Scott.vq_deploy_writers IN ROW SHARE MODE;\n" + insert + L";\nEND;", L""},
         KelCli::WritersShareRequest{
             L"BEGIN\nLOCK TABLE Scott.vq_deploy_writers IN ROW SHARE MODE;\n" + insert + L";\n" + remove + L";\nEND;",
             L""}},
        {Dao::Testing::TeradataForm,
         KelCli::WritersShareRequest{L"LOCKING TABLE DW.vq_deploy_writers FOR ACCESS\n" + insert, L""},
         KelCli::WritersShareRequest{L"LOCKING TABLE DW.vq_deploy_writers FOR ACCESS\n" + insert + L";\n" + remove,
                                     L""}},
        {Dao::Testing::Db2Form,
         KelCli::WritersShareRequest{insert + L";", L"LOCK TABLE DB2ADMIN.vq_deploy_writers IN SHARE MODE;"},
         KelCli::WritersShareRequest{L"BEGIN ATOMIC\n" + insert + L";\n" + remove + L";\nEND",
                                     L"LOCK TABLE DB2ADMIN.vq_deploy_writers IN SHARE MODE;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.name);
        const KelCli::DeploymentWritersShare share(c.form.rdbmsType, c.form.prefix, c.form.terminator);
        EXPECT_EQ(share.Statement(insert + c.form.terminator), c.alone);
        EXPECT_EQ(share.Batch({insert, remove}), c.batch);
        // A statement that writes no rows goes as it is.
        EXPECT_EQ(share.Statement(L"SELECT a FROM t"), std::nullopt);
    }
    // An Oracle statement that would read otherwise in a block (its line
    // comment would hide the block's terminator; a colon would be a bind
    // variable) takes the lock first, in one transaction with it.
    const KelCli::DeploymentWritersShare oracle(Dao::Testing::OracleForm.rdbmsType, L"Scott.", L"");
    for (const std::wstring& statement : {insert + L" -- the first", std::wstring(L"UPDATE t SET a = 1 WHERE b = :b")})
        EXPECT_EQ(oracle.Statement(statement),
                  (KelCli::WritersShareRequest{statement, L"LOCK TABLE Scott.vq_deploy_writers IN ROW SHARE MODE"}));
}

}  // namespace
}  // namespace Orvalin
