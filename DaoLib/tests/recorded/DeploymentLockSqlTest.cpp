// The exact SQL of the deployment lock in every RDBMS form, through the
// recording stand driver: how it is asked for, how a refusal because
// another session holds it is told from any other failure, and how it is
// given back.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/DeploymentLock.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/IConnection.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin {
namespace KelCli {

// A failed comparison shows the texts.
void PrintTo(const WritersShareRequest& request, std::ostream* out)
{
    *out << "{text: \"" << Utf16ToUtf8(request.Text) << "\", lock first: \"" << Utf16ToUtf8(request.LockFirst) << "\"}";
}

}  // namespace KelCli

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

    // What the session was sent after connecting.
    std::vector<std::wstring> Sent() const { return sql.SentAfterConnect(); }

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

// While the deployment shares the writers' resource with its sessions, each
// SQL Server session of the repository's login takes its share once, before
// its first statement, and gives it back before the lock goes; in the forms
// that lock tables each statement that can change rows holds the share in
// its request (the statement after it, the lock taken first). A session of
// another login takes none.
TEST(DeploymentLockSql, TheStatementsOfTheLoginHoldAShareOfTheWritersResourceWhileTheLockIsHeld)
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
    EXPECT_EQ(session.lock->Refusal(), std::nullopt);
    session.lock.reset();
    EXPECT_EQ(
        session.Sent(),
        (std::vector<std::wstring>{
            L"exec {? = call sp_getapplock(N'vq_deploy_writers', 'Shared', 'Session', 0)}", L"param 1 NULL",
            L"exec INSERT INTO dbo.t (a) VALUES (1)", L"exec INSERT INTO dbo.t (a) VALUES (2)",
            L"exec SELECT a FROM dbo.t", L"exec {? = call sp_releaseapplock(N'vq_deploy_writers', 'Session')}",
            L"param 1 NULL", L"exec {? = call sp_releaseapplock(N'vq_deploy_lock', 'Session')}", L"param 1 NULL"}));

    struct Case {
        const RdbmsForm& form;
        std::vector<std::wstring> sent;
    };
    const std::wstring insert = L"INSERT INTO t (a) VALUES (1)";
    const Case cases[] = {
        {Dao::Testing::OracleForm,
         {L"autocommit off", L"exec LOCK TABLE Scott.vq_deploy_writers IN ROW SHARE MODE NOWAIT", L"exec " + insert,
          L"commit", L"autocommit on", L"exec SELECT 1"}},
        {Dao::Testing::TeradataForm,
         {L"exec LOCKING TABLE DW.vq_deploy_writers FOR ACCESS NOWAIT\n" + insert, L"exec SELECT 1"}},
        {Dao::Testing::Db2Form,
         {L"autocommit off", L"exec LOCK TABLE DB2ADMIN.vq_deploy_writers IN SHARE MODE;", L"exec " + insert, L"commit",
          L"autocommit on", L"exec SELECT 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.name);
        LockSession table(c.form);
        ASSERT_TRUE(table.lock->TryTake());
        table.lock->ShareWithSessions(table.sql.Dsn(), L"u");
        const auto other = table.environment->Connect(table.sql.Dsn(), L"u", L"p", 1);
        const auto stranger = table.environment->Connect(table.sql.Dsn(), L"v", L"p", 1);
        table.sql.ClearLog();
        other->CreateStatement()->ExecDirect(insert);
        other->CreateStatement()->ExecDirect(L"SELECT 1");
        stranger->CreateStatement()->ExecDirect(insert);
        std::vector<std::wstring> expected = c.sent;
        expected.push_back(L"exec " + insert);
        EXPECT_EQ(table.Sent(), expected);
    }
}

// A SQL Server session that finds the writers' resource held asks again
// once, waiting in the server for what is left of the deployment's limit,
// and says that it waits and when the wait has ended; a share it cannot
// have refuses its statement and every later statement of the login,
// unsent, with the reason the deployment fails with.
TEST(DeploymentLockSql, ASqlServerSessionWaitsForAShareHeldElsewhereWithinTheLimitOrStopsTheStatements)
{
    const std::wstring ask = L"exec {? = call sp_getapplock(N'vq_deploy_writers', 'Shared', 'Session', 0)}";
    const std::wstring wait = L"exec {? = call sp_getapplock(N'vq_deploy_writers', 'Shared', 'Session', 90000)}";
    const std::wstring insert = L"INSERT INTO dbo.t (a) VALUES (1)";
    const std::string head =
        "A session of the deployment could not take its share of vq_deploy_writers, which keeps a request that "
        "outlives this deployment from landing amid the rows of the next one: ";
    const std::string tail = ". Nothing more was sent to the repository.";
    struct Case {
        std::vector<const wchar_t*> answers;
        std::chrono::seconds left;
        std::vector<std::wstring> asked;
        int waits;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {{L"-1", L"1"}, std::chrono::seconds(90), {ask, wait}, 1, std::nullopt},
        {{L"-1", L"-1"},
         std::chrono::seconds(90),
         {ask, wait},
         1,
         head + "another session held it exclusively for the whole of the deployment's limit of 10 minutes" + tail},
        {{L"-1"},
         std::chrono::seconds(0),
         {ask},
         0,
         head + "another session held it exclusively for the whole of the deployment's limit of 10 minutes" + tail},
        {{L"-3"},
         std::chrono::seconds(90),
         {ask},
         0,
         head + "sp_getapplock answered -3: the session was chosen as a deadlock victim" + tail},
        {{L"-999"},
         std::chrono::seconds(90),
         {ask},
         0,
         head + "sp_getapplock answered -999: a parameter or call error" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.answers.back()));
        LockSession session(Dao::Testing::SqlServerForm);
        session.sql.When(L"vq_deploy_lock").Column(L"result", "integer").Row({L"0"});
        for (const wchar_t* answer : c.answers)
            session.sql.When(L"vq_deploy_writers").Times(1).Column(L"result", "integer").Row({answer});
        ASSERT_TRUE(session.lock->TryTake());
        const auto now = std::chrono::steady_clock::now();
        int waits = 0;
        int waited = 0;
        session.lock->ShareWithSessions(session.sql.Dsn(), L"u",
                                        {now + c.left, [now] { return now; }, L"10 minutes", [&waits] { ++waits; },
                                         [&waited] { ++waited; }, nullptr});
        const auto writer = session.environment->Connect(session.sql.Dsn(), L"u", L"p", 1);
        session.sql.ClearLog();
        const auto first = writer->CreateStatement();
        const std::string error = Dao::Testing::ErrorOf([&] { first->ExecDirect(insert); });
        const std::string again = Dao::Testing::ErrorOf([&] { writer->CreateStatement()->ExecDirect(insert); });
        std::vector<std::wstring> expected;
        for (const std::wstring& asked : c.asked)
            expected.insert(expected.end(), {asked, L"param 1 NULL"});
        if (!c.refusal)
            expected.insert(expected.end(), {L"exec " + insert, L"exec " + insert});
        EXPECT_EQ(session.Sent(), expected);
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(waited, c.waits) << "every wait told to have ended";
        EXPECT_EQ(session.lock->Refusal(), c.refusal);
        if (!c.refusal)
            continue;
        // The statement fails as a cancelled one, and its diagnostic is the reason.
        EXPECT_EQ(error, "Operation has been cancelled");
        EXPECT_EQ(again, "Operation has been cancelled");
        ASSERT_FALSE(first->Diagnostics().empty());
        EXPECT_EQ(Utf16ToUtf8(first->Diagnostics().front().Message), *c.refusal);
    }
}

// In the forms that lock tables, a request whose share's lock another session
// holds exclusively does not wait without limit: Oracle's asks without
// waiting, then once more waiting for the whole seconds the deployment's
// limit leaves (WAIT n); Teradata's, whose lock has no wait of a given
// length, asks without waiting again after a pause until the limit has
// passed. Held past it, the statement is refused, and every later one of the
// login unsent, with the reason the deployment fails with. The wait is told
// when it begins and ends; a cancel ends Teradata's pauses. Any other failure
// is the statement's own. The clock moves 30 seconds a reading, the limit
// 90 seconds from the start.
TEST(DeploymentLockSql, ARequestFindingTheShareHeldElsewhereWaitsWithinTheLimitOrStopsTheStatements)
{
    const std::string refusal =
        "A session of the deployment could not take its share of vq_deploy_writers, which keeps a request that "
        "outlives this deployment from landing amid the rows of the next one: another session held it exclusively "
        "for the whole of the deployment's limit of 10 minutes. Nothing more was sent to the repository.";
    const std::wstring insert = L"INSERT INTO t (a) VALUES (1)";
    const std::wstring block = L"BEGIN\nINSERT INTO t (a) VALUES (1);\nEND;";
    const std::wstring oracle = L"LOCK TABLE Scott.vq_deploy_writers IN ROW SHARE MODE";
    const std::wstring teradata = L"LOCKING TABLE DW.vq_deploy_writers FOR ACCESS NOWAIT";
    const std::wstring teradataFirst = teradata + L"\nSELECT COUNT(*) FROM DW.vq_deploy_writers;";
    // The lock taken first in a transaction of the request's own.
    const auto lockFirst = [](const std::wstring& lock, bool granted, const std::wstring& text) {
        std::vector<std::wstring> sent{L"autocommit off", L"exec " + lock};
        if (granted)
            sent.insert(sent.end(), {L"exec " + text, L"commit"});
        else
            sent.push_back(L"rollback");
        sent.push_back(L"autocommit on");
        return sent;
    };
    const auto joined = [](std::initializer_list<std::vector<std::wstring>> parts) {
        std::vector<std::wstring> all;
        for (const std::vector<std::wstring>& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* name;
        const RdbmsForm& form;
        std::wstring text;
        // The native codes of the lock's refusals, in turn; then it is granted.
        std::vector<int> refused;
        std::chrono::seconds limitLeft;
        bool cancel;
        std::vector<std::wstring> sent;
        int waits;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"Oracle, held then let go",
         Dao::Testing::OracleForm,
         insert,
         {54},
         std::chrono::seconds(90),
         false,
         joined({lockFirst(oracle + L" NOWAIT", false, insert), lockFirst(oracle + L" WAIT 30", true, insert)}),
         1,
         std::nullopt},
        {"Oracle, held past the limit",
         Dao::Testing::OracleForm,
         insert,
         {54, 30006},
         std::chrono::seconds(90),
         false,
         joined({lockFirst(oracle + L" NOWAIT", false, insert), lockFirst(oracle + L" WAIT 30", false, insert)}),
         1,
         refusal},
        {"Oracle, held with the limit spent",
         Dao::Testing::OracleForm,
         insert,
         {54},
         std::chrono::seconds(0),
         false,
         lockFirst(oracle + L" NOWAIT", false, insert),
         0,
         refusal},
        {"Oracle block, held then let go",
         Dao::Testing::OracleForm,
         block,
         {54},
         std::chrono::seconds(90),
         false,
         {L"exec BEGIN\n" + oracle + L" NOWAIT;\nINSERT INTO t (a) VALUES (1);\nEND;",
          L"exec BEGIN\n" + oracle + L" WAIT 30;\nINSERT INTO t (a) VALUES (1);\nEND;"},
         1,
         std::nullopt},
        {"Oracle block, held past the limit",
         Dao::Testing::OracleForm,
         block,
         {54, 30006},
         std::chrono::seconds(90),
         false,
         {L"exec BEGIN\n" + oracle + L" NOWAIT;\nINSERT INTO t (a) VALUES (1);\nEND;",
          L"exec BEGIN\n" + oracle + L" WAIT 30;\nINSERT INTO t (a) VALUES (1);\nEND;"},
         1,
         refusal},
        {"Teradata, held then let go",
         Dao::Testing::TeradataForm,
         insert,
         {7423, 7423},
         std::chrono::seconds(90),
         false,
         {L"exec " + teradata + L"\n" + insert, L"exec " + teradata + L"\n" + insert,
          L"exec " + teradata + L"\n" + insert},
         1,
         std::nullopt},
        {"Teradata, held past the limit",
         Dao::Testing::TeradataForm,
         insert,
         {7423, 7423, 7423, 7423},
         std::chrono::seconds(90),
         false,
         {L"exec " + teradata + L"\n" + insert, L"exec " + teradata + L"\n" + insert,
          L"exec " + teradata + L"\n" + insert},
         1,
         refusal},
        {"Teradata, the lock first, held then let go",
         Dao::Testing::TeradataForm,
         L"BT;\nINS t (1);\nET;",
         {7423},
         std::chrono::seconds(90),
         false,
         joined({lockFirst(teradataFirst, false, L""), lockFirst(teradataFirst, true, L"BT;\nINS t (1);\nET;")}),
         1,
         std::nullopt},
        {"Teradata, cancelled while it waits",
         Dao::Testing::TeradataForm,
         insert,
         {7423, 7423},
         std::chrono::seconds(90),
         true,
         {L"exec " + teradata + L"\n" + insert},
         1,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockSession session(c.form);
        for (const int native : c.refused)
            session.sql.When(L"vq_deploy_writers").Times(1).Error("HY000", L"resource busy", native);
        ASSERT_TRUE(session.lock->TryTake());
        const auto start = std::chrono::steady_clock::now();
        auto now = start;
        int waiting = 0;
        int waited = 0;
        KelCli::WritersShareWait wait;
        wait.deadline = start + c.limitLeft;
        wait.now = [&] { return now += std::chrono::seconds(30); };
        wait.limit = L"10 minutes";
        wait.waiting = [&] { ++waiting; };
        wait.waited = [&] { ++waited; };
        wait.cancelled = [&] { return c.cancel; };
        session.lock->ShareWithSessions(session.sql.Dsn(), L"u", wait);
        const auto writer = session.environment->Connect(session.sql.Dsn(), L"u", L"p", 1);
        session.sql.ClearLog();
        const auto first = writer->CreateStatement();
        const std::string error = Dao::Testing::ErrorOf([&] { first->ExecDirect(c.text); });
        EXPECT_EQ(session.Sent(), c.sent);
        EXPECT_EQ(waiting, c.waits);
        EXPECT_EQ(waited, c.waits) << "every wait told to have ended";
        EXPECT_EQ(session.lock->Refusal(), c.refusal);
        if (c.cancel) {
            EXPECT_EQ(error, "Operation has been cancelled");
            continue;
        }
        if (!c.refusal) {
            EXPECT_EQ(error, "no error");
            continue;
        }
        EXPECT_EQ(error, "Operation has been cancelled");
        ASSERT_FALSE(first->Diagnostics().empty());
        EXPECT_EQ(Utf16ToUtf8(first->Diagnostics().front().Message), *c.refusal);
        session.sql.ClearLog();
        EXPECT_EQ(Dao::Testing::ErrorOf([&] { writer->CreateStatement()->ExecDirect(c.text); }),
                  "Operation has been cancelled");
        EXPECT_TRUE(session.Sent().empty()) << "nothing more is sent";
    }

    // Any other failure of a request is its own: not asked again, no wait.
    LockSession session(Dao::Testing::OracleForm);
    session.sql.When(L"vq_deploy_writers").Times(1).Error("23000", L"ORA-00001: unique constraint violated", 1);
    ASSERT_TRUE(session.lock->TryTake());
    int waiting = 0;
    session.lock->ShareWithSessions(
        session.sql.Dsn(), L"u",
        {std::chrono::steady_clock::now() + std::chrono::minutes(10), [] { return std::chrono::steady_clock::now(); },
         L"10 minutes", [&] { ++waiting; }, nullptr, nullptr});
    const auto writer = session.environment->Connect(session.sql.Dsn(), L"u", L"p", 1);
    session.sql.ClearLog();
    EXPECT_NE(Dao::Testing::ErrorOf([&] { writer->CreateStatement()->ExecDirect(block); }).find("unique constraint"),
              std::string::npos);
    EXPECT_EQ(session.Sent(), std::vector<std::wstring>{L"exec BEGIN\n" + oracle +
                                                        L" NOWAIT;\nINSERT INTO t (a) "
                                                        L"VALUES (1);\nEND;"});
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(session.lock->Refusal(), std::nullopt);
}

// How a request holds the writers' share in the forms that lock tables:
// anything that can change rows holds it; what reads, defines, controls a
// transaction or a session, or locks, goes as it is. An Oracle block takes
// the lock as its first statement; any other Oracle statement takes it first
// in one transaction with it (a block would answer another row count). A
// Teradata request of row writes is led by the lock modifier; a call, or a
// request that begins with a statement the modifier cannot lead, takes it
// first. Db2 takes it first in one transaction. SQL Server's sessions
// hold theirs.
TEST(DeploymentLockSql, EveryStatementThatCanChangeRowsHoldsTheWritersShareInItsForm)
{
    using KelCli::WritersShareRequest;
    const std::wstring insert = L"INSERT INTO t (a) VALUES (1)";
    const std::wstring block = L"BEGIN\nINSERT INTO t (a) VALUES (1);\nDELETE FROM t WHERE a = 2;\nEND;";
    const std::wstring oracleLock = L"LOCK TABLE Scott.vq_deploy_writers IN ROW SHARE MODE NOWAIT";
    const std::wstring teradataLock = L"LOCKING TABLE DW.vq_deploy_writers FOR ACCESS NOWAIT";
    const std::wstring teradataFirst = teradataLock + L"\nSELECT COUNT(*) FROM DW.vq_deploy_writers;";
    const std::wstring db2Lock = L"LOCK TABLE DB2ADMIN.vq_deploy_writers IN SHARE MODE;";
    struct Case {
        std::wstring text;
        std::optional<WritersShareRequest> oracle;
        std::optional<WritersShareRequest> teradata;
        std::optional<WritersShareRequest> db2;
    };
    const auto first = [](const std::wstring& text, const std::wstring& lock) {
        return std::optional<WritersShareRequest>(WritersShareRequest{text, lock});
    };
    const auto led = [&](const std::wstring& text) {
        return std::optional<WritersShareRequest>(WritersShareRequest{teradataLock + L"\n" + text, L""});
    };
    const std::vector<Case> cases = {
        {insert, first(insert, oracleLock), led(insert), first(insert, db2Lock)},
        {L"  update t set a = 1 -- the first", first(L"  update t set a = 1 -- the first", oracleLock),
         led(L"  update t set a = 1 -- the first"), first(L"  update t set a = 1 -- the first", db2Lock)},
        {L"/* c */ DELETE FROM t WHERE b = :b", first(L"/* c */ DELETE FROM t WHERE b = :b", oracleLock),
         led(L"/* c */ DELETE FROM t WHERE b = :b"), first(L"/* c */ DELETE FROM t WHERE b = :b", db2Lock)},
        {L"MERGE INTO t USING s ON (t.a = s.a) WHEN MATCHED THEN UPDATE SET b = 1",
         first(L"MERGE INTO t USING s ON (t.a = s.a) WHEN MATCHED THEN UPDATE SET b = 1", oracleLock),
         led(L"MERGE INTO t USING s ON (t.a = s.a) WHEN MATCHED THEN UPDATE SET b = 1"),
         first(L"MERGE INTO t USING s ON (t.a = s.a) WHEN MATCHED THEN UPDATE SET b = 1", db2Lock)},
        {block,
         WritersShareRequest{L"BEGIN\n" + oracleLock +
                                 L";\nINSERT INTO t (a) VALUES (1);\nDELETE FROM t WHERE a = "
                                 L"2;\nEND;",
                             L""},
         first(block, teradataFirst), first(block, db2Lock)},
        {L"INS t (1);\nSEL a FROM t;\nDEL FROM t WHERE a = 2",
         first(L"INS t (1);\nSEL a FROM t;\nDEL FROM t WHERE a = 2", oracleLock),
         led(L"INS t (1);\nSEL a FROM t;\nDEL FROM t WHERE a = 2"),
         first(L"INS t (1);\nSEL a FROM t;\nDEL FROM t WHERE a = 2", db2Lock)},
        // A Teradata request whose first statement the modifier cannot lead.
        {L"BT;\nINS t (1);\nET;", first(L"BT;\nINS t (1);\nET;", oracleLock),
         first(L"BT;\nINS t (1);\nET;", teradataFirst), first(L"BT;\nINS t (1);\nET;", db2Lock)},
        {L"SET QUERY_BAND = 'a=1;' FOR SESSION;\nUPD t SET a = 1",
         first(L"SET QUERY_BAND = 'a=1;' FOR SESSION;\nUPD t SET a = 1", oracleLock),
         first(L"SET QUERY_BAND = 'a=1;' FOR SESSION;\nUPD t SET a = 1", teradataFirst),
         first(L"SET QUERY_BAND = 'a=1;' FOR SESSION;\nUPD t SET a = 1", db2Lock)},
        {L"BEGIN ATOMIC\nINSERT INTO t (a) VALUES (1);\nEND",
         first(L"BEGIN ATOMIC\nINSERT INTO t (a) VALUES (1);\nEND", oracleLock),
         first(L"BEGIN ATOMIC\nINSERT INTO t (a) VALUES (1);\nEND", teradataFirst),
         first(L"BEGIN ATOMIC\nINSERT INTO t (a) VALUES (1);\nEND", db2Lock)},
        {L"{CALL DBMS_SESSION.set_identifier('kel')}", first(L"{CALL DBMS_SESSION.set_identifier('kel')}", oracleLock),
         first(L"{CALL DBMS_SESSION.set_identifier('kel')}", teradataFirst),
         first(L"{CALL DBMS_SESSION.set_identifier('kel')}", db2Lock)},
        {L"call DW.VqWrkTask(1, 2)", first(L"call DW.VqWrkTask(1, 2)", oracleLock),
         first(L"call DW.VqWrkTask(1, 2)", teradataFirst), first(L"call DW.VqWrkTask(1, 2)", db2Lock)},
        {L"/* c */ BEGIN\nUPDATE t SET a = 1;\nEND;", first(L"/* c */ BEGIN\nUPDATE t SET a = 1;\nEND;", oracleLock),
         first(L"/* c */ BEGIN\nUPDATE t SET a = 1;\nEND;", teradataFirst),
         first(L"/* c */ BEGIN\nUPDATE t SET a = 1;\nEND;", db2Lock)},
        // Held already by the request.
        {L"BEGIN\n" + oracleLock + L";\n" + insert + L";\nEND;", std::nullopt,
         first(L"BEGIN\n" + oracleLock + L";\n" + insert + L";\nEND;", teradataFirst),
         first(L"BEGIN\n" + oracleLock + L";\n" + insert + L";\nEND;", db2Lock)},
        {teradataLock + L"\n" + insert, first(teradataLock + L"\n" + insert, oracleLock), std::nullopt,
         first(teradataLock + L"\n" + insert, db2Lock)},
        // Nothing to hold.
        {L"SELECT a FROM t WHERE b = 'INSERT'", std::nullopt, std::nullopt, std::nullopt},
        {L"  with x as (select 1 a from dual) select a from x", std::nullopt, std::nullopt, std::nullopt},
        {L"LOCKING ROW FOR ACCESS SELECT a FROM t", std::nullopt, std::nullopt, std::nullopt},
        {L"CREATE TABLE t (a INTEGER)", std::nullopt, std::nullopt, std::nullopt},
        {L"CREATE OR REPLACE PROCEDURE p AS BEGIN INSERT INTO t VALUES (1); END;", std::nullopt, std::nullopt,
         std::nullopt},
        {L"REPLACE VIEW v AS LOCKING ROW FOR ACCESS SELECT a FROM t;", std::nullopt, std::nullopt, std::nullopt},
        {L"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY'", std::nullopt, std::nullopt, std::nullopt},
        {L"SET CURRENT LOCK TIMEOUT NULL;", std::nullopt, std::nullopt, std::nullopt},
        {L"COMMIT", std::nullopt, std::nullopt, std::nullopt},
        {L"LOCK TABLE t IN EXCLUSIVE MODE NOWAIT", std::nullopt, std::nullopt, std::nullopt},
        {L"", std::nullopt, std::nullopt, std::nullopt},
    };
    const KelCli::DeploymentWritersShare sqlServer(Dao::Testing::SqlServerForm.rdbmsType, L"dbo.", L";");
    const KelCli::DeploymentWritersShare oracle(Dao::Testing::OracleForm.rdbmsType, L"Scott.", L"");
    const KelCli::DeploymentWritersShare teradata(Dao::Testing::TeradataForm.rdbmsType, L"DW.", L";");
    const KelCli::DeploymentWritersShare db2(Dao::Testing::Db2Form.rdbmsType, L"DB2ADMIN.", L";");
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(sqlServer.Request(c.text), std::nullopt);
        EXPECT_EQ(oracle.Request(c.text), c.oracle);
        EXPECT_EQ(teradata.Request(c.text), c.teradata);
        EXPECT_EQ(db2.Request(c.text), c.db2);
    }
}

}  // namespace
}  // namespace Orvalin
