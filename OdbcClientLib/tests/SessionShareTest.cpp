// A session share, through the dispatcher and the SQLite driver: each
// connection of the share's data source and user takes it once, before its
// first statement, and gives it back before it disconnects or when the share
// goes, or each request holds it as the share's form says; the share's own
// statements pass; other data sources are left alone; a share that cannot
// be held stops the statements of the login.
#include "OdbcClientLib/SessionShare.h"

#include <sqlext.h>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/HeldWrites.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "OdbcClientLib/tests/TestDataSources.h"
#include "OdbcClientLib/tests/WideCallChecks.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Orvalin::VqOdbc {
namespace {

using Testing::TestDataSources;
using Testing::U;
using Testing::W;

SQLRETURN Run(SQLHDBC connection, const std::string& sql)
{
    SQLHSTMT statement = nullptr;
    if (SQLAllocStmt(connection, &statement) != SQL_SUCCESS)
        return SQL_ERROR;
    std::u16string text = U(sql);
    const SQLRETURN code = SQLExecDirectW(statement, W(text), SQL_NTS);
    SQLFreeStmt(statement, SQL_DROP);
    return code;
}

// The one integer a query answers.
int Count(SQLHDBC connection, const std::string& sql)
{
    SQLHSTMT statement = nullptr;
    if (SQLAllocStmt(connection, &statement) != SQL_SUCCESS)
        return -1;
    std::u16string text = U(sql);
    SQLINTEGER value = -1;
    SQLLEN indicator = 0;
    if (SQLExecDirectW(statement, W(text), SQL_NTS) == SQL_SUCCESS) {
        SQLBindCol(statement, 1, SQL_C_SLONG, &value, 0, &indicator);
        SQLFetch(statement);
    }
    SQLFreeStmt(statement, SQL_DROP);
    return value;
}

// One connection of the process's environment to a data source.
class Session {
public:
    explicit Session(const std::string& dsn)
    {
        EXPECT_EQ(SQLAllocEnv(&m_environment), SQL_SUCCESS);
        EXPECT_EQ(SQLAllocConnect(m_environment, &m_connection), SQL_SUCCESS);
        std::u16string name = U(dsn), user = U(""), password = U("");
        EXPECT_EQ(SQLConnectArchW(m_connection, W(name), W(user), W(password), VqOdbcArchitecture64), SQL_SUCCESS);
    }
    ~Session()
    {
        Disconnect();
        SQLFreeConnect(m_connection);
        SQLFreeEnv(m_environment);
    }
    void Disconnect()
    {
        if (m_connected)
            SQLDisconnect(m_connection);
        m_connected = false;
    }
    SQLRETURN Run(const std::string& sql) const { return VqOdbc::Run(m_connection, sql); }
    SQLHDBC Handle() const { return m_connection; }

private:
    SQLHENV m_environment = nullptr;
    SQLHDBC m_connection = nullptr;
    bool m_connected = true;
};

// What the steps did, in order: "take <n>" and "give <n>", n the session's
// place in `sessions`. Each step runs a statement of its own first.
struct Steps {
    std::vector<const Session*> sessions;
    std::vector<std::string> done;
    int refusals = 0;
    int cancels = 0;
    int takes = 0;

    std::string Place(SQLHDBC connection) const
    {
        for (std::size_t at = 0; at < sessions.size(); ++at)
            if (sessions[at]->Handle() == connection)
                return std::to_string(at);
        return "?";
    }
    std::unique_ptr<SessionShare> Share(const std::string& dsn)
    {
        return std::make_unique<SessionShare>(
            Utf8ToUtf16(dsn), L"",
            [this](SQLHDBC connection) {
                ++takes;
                EXPECT_EQ(Run(connection, "SELECT 1"), SQL_SUCCESS);
                if (refusals > 0) {
                    --refusals;
                    throw std::runtime_error("refused");
                }
                if (cancels > 0) {
                    --cancels;
                    throw std::runtime_error(OperationCancelledText);
                }
                done.push_back("take " + Place(connection));
            },
            [this](SQLHDBC connection) {
                EXPECT_EQ(Run(connection, "SELECT 2"), SQL_SUCCESS);
                done.push_back("give " + Place(connection));
            });
    }
};

TEST(SessionShare, EachSessionOfTheDataSourceHoldsItFromItsFirstStatementUntilItGoesOrTheShareEnds)
{
    TestDataSources::Get();
    const Session before(TestDataSources::SqliteDsn);
    Steps steps;
    auto share = steps.Share(TestDataSources::SqliteDsn);
    const Session after(TestDataSources::SqliteDsn);
    Session leaving(TestDataSources::SqliteDsn);
    const Session other(TestDataSources::SqliteOtherDsn);
    steps.sessions = {&before, &after, &leaving, &other};
    EXPECT_TRUE(SessionShareAlive());

    for (const Session* session : std::vector<const Session*>{&before, &after, &leaving, &other, &before})
        EXPECT_EQ(session->Run("SELECT 3"), SQL_SUCCESS);
    leaving.Disconnect();
    EXPECT_EQ(steps.done, (std::vector<std::string>{"take 0", "take 1", "take 2", "give 2"}));

    share.reset();
    EXPECT_FALSE(SessionShareAlive());
    EXPECT_EQ(steps.done, (std::vector<std::string>{"take 0", "take 1", "take 2", "give 2", "give 0", "give 1"}));
    // Once it has gone, statements take nothing.
    EXPECT_EQ(before.Run("SELECT 4"), SQL_SUCCESS);
    EXPECT_EQ(steps.done.size(), 6u);
}

// A write held back, sent as a statement of a session.
class HeldStatement : public WriteHolder {
public:
    HeldStatement(const Session& session, Steps& steps) : m_session(session), m_steps(steps) {}
    void Hold() { NoteHeldWrite(L"held_rows"); }

protected:
    void SendHeld() override
    {
        EXPECT_EQ(m_session.Run("SELECT 5"), SQL_SUCCESS);
        m_steps.done.push_back("held");
    }

private:
    const Session& m_session;
    Steps& m_steps;
};

// A write held back that is due while a session takes its share goes once
// the session holds it, not among the share's own statements.
TEST(SessionShare, AWriteHeldBackGoesOnlyOnceItsSessionHoldsTheShare)
{
    TestDataSources::Get();
    const Session session(TestDataSources::SqliteDsn);
    Steps steps;
    steps.sessions = {&session};
    auto share = steps.Share(TestDataSources::SqliteDsn);
    HeldStatement held(session, steps);
    held.Hold();
    std::this_thread::sleep_for(WriteHolder::MostWait + std::chrono::milliseconds(20));
    EXPECT_EQ(session.Run("SELECT 3"), SQL_SUCCESS);
    EXPECT_EQ(steps.done, (std::vector<std::string>{"take 0", "held"}));
}

// A session that cannot take the share runs nothing: its statement fails as
// a cancelled one, with the reason as its diagnostic, and from then on every
// statement of the share's sessions fails so without asking again; the share
// tells why. A cancel while a session takes it is no refusal.
TEST(SessionShare, ASessionThatCannotTakeItStopsTheStatementsOfTheLogin)
{
    TestDataSources::Get();
    const Session session(TestDataSources::SqliteDsn);
    const Session other(TestDataSources::SqliteOtherDsn);
    EXPECT_EQ(session.Run("CREATE TABLE refused_rows (a integer)"), SQL_SUCCESS);
    Steps steps;
    steps.sessions = {&session};
    steps.refusals = 1;
    auto share = steps.Share(TestDataSources::SqliteDsn);
    SQLHSTMT statement = nullptr;
    ASSERT_EQ(SQLAllocStmt(session.Handle(), &statement), SQL_SUCCESS);
    std::u16string text = U("INSERT INTO refused_rows (a) VALUES (1)");
    EXPECT_EQ(SQLExecDirectW(statement, W(text), SQL_NTS), SQL_ERROR);
    EXPECT_TRUE(LastCallCancelled());
    SQLWCHAR state[6] = {};
    SQLINTEGER native = -1;
    SQLWCHAR message[256] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, &native, message, 256, &length), SQL_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(state)), u"HY000");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(message)), u"refused");
    EXPECT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 2, state, &native, message, 256, &length), SQL_NO_DATA);
    SQLFreeStmt(statement, SQL_DROP);
    EXPECT_EQ(session.Run("INSERT INTO refused_rows (a) VALUES (2)"), SQL_ERROR);
    EXPECT_EQ(share->Refusal(), "refused");
    EXPECT_EQ(other.Run("SELECT 1"), SQL_SUCCESS) << "another data source goes on";
    EXPECT_EQ(steps.takes, 1) << "asked once";
    share.reset();
    EXPECT_TRUE(steps.done.empty());
    EXPECT_EQ(Count(session.Handle(), "SELECT COUNT(*) FROM refused_rows"), 0);

    Steps cancelled;
    cancelled.sessions = {&session};
    cancelled.cancels = 1;
    share = cancelled.Share(TestDataSources::SqliteDsn);
    EXPECT_EQ(session.Run("INSERT INTO refused_rows (a) VALUES (3)"), SQL_ERROR);
    EXPECT_TRUE(LastCallCancelled());
    EXPECT_EQ(share->Refusal(), std::nullopt);
    EXPECT_EQ(session.Run("INSERT INTO refused_rows (a) VALUES (4)"), SQL_SUCCESS) << "asked again";
    share.reset();
    EXPECT_EQ(Count(session.Handle(), "SELECT COUNT(*) FROM refused_rows"), 1);
}

// Held by each request: the form's text goes in the statement's place, and
// a lock the form takes first goes before it in one transaction with it, of
// its own where the session commits each statement, else the caller's. A
// lock that fails stops the statements of the login as a refusal does.
TEST(SessionShare, EachRequestHoldsItAsTheFormSays)
{
    TestDataSources::Get();
    const Session session(TestDataSources::SqliteDsn);
    EXPECT_EQ(session.Run("CREATE TABLE shared_rows (step varchar(20))"), SQL_SUCCESS);
    const std::wstring lock = L"INSERT INTO shared_rows (step) VALUES ('lock')";
    auto share = std::make_unique<
        SessionShare>(Utf8ToUtf16(TestDataSources::SqliteDsn), L"", [&](const std::wstring& text) {
        if (text.starts_with(L"INSERT"))
            return std::optional<SessionShare::Request>({text, lock});
        if (text.starts_with(L"UPDATE"))
            return std::optional<SessionShare::Request>({L"INSERT INTO shared_rows (step) VALUES ('instead')", L""});
        return std::optional<SessionShare::Request>();
    });
    const auto steps = [&] {
        std::vector<std::string> rows;
        SQLHSTMT statement = nullptr;
        EXPECT_EQ(SQLAllocStmt(session.Handle(), &statement), SQL_SUCCESS);
        std::u16string text = U("SELECT step FROM shared_rows ORDER BY rowid");
        SQLCHAR value[32] = {};
        SQLLEN indicator = 0;
        EXPECT_EQ(SQLExecDirectW(statement, W(text), SQL_NTS), SQL_SUCCESS);
        SQLBindCol(statement, 1, SQL_C_CHAR, value, sizeof value, &indicator);
        while (SQLFetch(statement) == SQL_SUCCESS)
            rows.emplace_back(reinterpret_cast<const char*>(value));
        SQLFreeStmt(statement, SQL_DROP);
        return rows;
    };
    const auto autocommit = [&] {
        SQLULEN mode = 0;
        SQLGetConnectAttrW(session.Handle(), SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr);
        return mode;
    };
    EXPECT_EQ(session.Run("INSERT INTO shared_rows (step) VALUES ('alone')"), SQL_SUCCESS);
    EXPECT_EQ(session.Run("UPDATE shared_rows SET step = 'x'"), SQL_SUCCESS);
    EXPECT_EQ(steps(), (std::vector<std::string>{"lock", "alone", "instead"}));
    EXPECT_EQ(autocommit(), SQL_AUTOCOMMIT_ON);

    // In the caller's transaction, which it then ends.
    SQLSetConnectAttrW(session.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    EXPECT_EQ(session.Run("INSERT INTO shared_rows (step) VALUES ('undone')"), SQL_SUCCESS);
    EXPECT_EQ(autocommit(), SQL_AUTOCOMMIT_OFF);
    SQLEndTran(SQL_HANDLE_DBC, session.Handle(), SQL_ROLLBACK);
    SQLSetConnectAttrW(session.Handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    EXPECT_EQ(steps(), (std::vector<std::string>{"lock", "alone", "instead"}));
    share.reset();

    // A lock that fails.
    share = std::make_unique<SessionShare>(Utf8ToUtf16(TestDataSources::SqliteDsn), L"", [](const std::wstring& text) {
        return std::optional<SessionShare::Request>({text, L"INSERT INTO no_such_table (a) VALUES (1)"});
    });
    EXPECT_EQ(session.Run("INSERT INTO shared_rows (step) VALUES ('refused')"), SQL_ERROR);
    EXPECT_TRUE(LastCallCancelled());
    ASSERT_TRUE(share->Refusal().has_value());
    EXPECT_TRUE(share->Refusal()->starts_with("the lock INSERT INTO no_such_table (a) VALUES (1) failed: "))
        << *share->Refusal();
    EXPECT_EQ(session.Run("SELECT 1"), SQL_ERROR) << "nothing more goes";
    EXPECT_EQ(autocommit(), SQL_AUTOCOMMIT_ON);
    share.reset();
    EXPECT_EQ(steps(), (std::vector<std::string>{"lock", "alone", "instead"}));

    // A transaction of its own whose commit fails (a deferred reference to
    // no row): the statement fails, undone, as a refusal.
    EXPECT_EQ(session.Run("PRAGMA foreign_keys = ON"), SQL_SUCCESS);
    EXPECT_EQ(session.Run("CREATE TABLE parent_rows (a integer PRIMARY KEY)"), SQL_SUCCESS);
    EXPECT_EQ(session.Run("CREATE TABLE child_rows (a integer REFERENCES parent_rows (a) DEFERRABLE INITIALLY "
                          "DEFERRED)"),
              SQL_SUCCESS);
    share = std::make_unique<SessionShare>(Utf8ToUtf16(TestDataSources::SqliteDsn), L"", [](const std::wstring& text) {
        return std::optional<SessionShare::Request>({text, L"SELECT 1"});
    });
    EXPECT_EQ(session.Run("INSERT INTO child_rows (a) VALUES (1)"), SQL_ERROR);
    EXPECT_TRUE(LastCallCancelled());
    ASSERT_TRUE(share->Refusal().has_value());
    EXPECT_TRUE(share->Refusal()->starts_with("the transaction of the lock SELECT 1 could not be committed: "))
        << *share->Refusal();
    EXPECT_EQ(autocommit(), SQL_AUTOCOMMIT_ON);
    share.reset();
    EXPECT_EQ(Count(session.Handle(), "SELECT COUNT(*) FROM child_rows"), 0);
}

// A form whose lock another session holds until the table writers_gate
// exists: each refusal is asked again after a short pause, for as long as
// the test lets it. It never looks at a cancel flag of its own: only the
// dispatcher's cancel can end its pauses.
class GatedForm final : public SessionShare::RequestForm {
public:
    std::optional<SessionShare::Request> Hold(const std::wstring& text, int) const override
    {
        if (!text.starts_with(L"INSERT"))
            return std::nullopt;
        return SessionShare::Request{text, L"SELECT COUNT(*) FROM writers_gate"};
    }
    bool HeldElsewhere(std::int32_t) const override { return true; }
    std::optional<std::chrono::milliseconds> AskAgain(int refusals) const override
    {
        if (refusals > 3000)
            return std::nullopt;
        return std::chrono::milliseconds(20);
    }
    std::string HeldTooLong() const override { return "held too long"; }
    void Waiting() const override { waiting = true; }

    mutable std::atomic<bool> waiting{false};
};

// A request whose share another session holds waits in pauses between its
// sendings, which are no calls on the server; the command's cancel reaches
// them all the same. A thread that keeps its calls from the cancel waits on
// until the share is let go, and is told once, when the cancel would have
// ended the wait; any other thread's wait ends as cancelled, nothing written.
TEST(SessionShare, TheCancelReachesAWaitForTheShareBetweenItsRequests)
{
    TestDataSources::Get();
    const Session setup(TestDataSources::SqliteDsn);
    EXPECT_EQ(setup.Run("CREATE TABLE gated_rows (kept integer)"), SQL_SUCCESS);
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept from the cancel" : "not kept");
        EXPECT_EQ(setup.Run("DROP TABLE IF EXISTS writers_gate"), SQL_SUCCESS);
        const Session session(TestDataSources::SqliteDsn);
        const auto form = std::make_shared<GatedForm>();
        auto share = std::make_unique<SessionShare>(Utf8ToUtf16(TestDataSources::SqliteDsn), L"", form);
        std::atomic<int> notices{0};
        std::atomic<bool> ended{false};
        SQLRETURN code = SQL_SUCCESS;
        bool cancelled = false;
        std::thread writer([&] {
            if (kept)
                KeepCallsFromCancel(true, [&notices] { ++notices; });
            code = session.Run("INSERT INTO gated_rows (kept) VALUES (" + std::string(kept ? "1" : "0") + ")");
            cancelled = LastCallCancelled();
            KeepCallsFromCancel(false);
            ended = true;
        });
        const auto until = KelTest::WaitUntil;
        EXPECT_TRUE(until([&] { return form->waiting.load(); }));
        // The program's main thread, from the cancel on.
        const auto cancel = std::chrono::steady_clock::now();
        const bool reached = until([&] {
            VqOdbcDispatcher::CancelWaitingCalls(cancel);
            return notices > 0 || ended;
        });
        EXPECT_TRUE(reached) << "the cancel never reached the wait";
        EXPECT_GE(std::chrono::steady_clock::now() - cancel, VqOdbcDispatcher::CancelGrace);
        for (int look = 0; look < 5; ++look) {
            VqOdbcDispatcher::CancelWaitingCalls(cancel);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        EXPECT_EQ(ended.load(), !kept);
        EXPECT_EQ(notices.load(), kept ? 1 : 0);
        EXPECT_EQ(setup.Run("CREATE TABLE writers_gate (a integer)"), SQL_SUCCESS);
        writer.join();
        EXPECT_EQ(code, kept ? SQL_SUCCESS : SQL_ERROR);
        EXPECT_EQ(cancelled, !kept);
        EXPECT_EQ(share->Refusal(), std::nullopt);
        share.reset();
        EXPECT_EQ(
            Count(session.Handle(), "SELECT COUNT(*) FROM gated_rows WHERE kept = " + std::string(kept ? "1" : "0")),
            kept ? 1 : 0);
    }
}

}  // namespace
}  // namespace Orvalin::VqOdbc
