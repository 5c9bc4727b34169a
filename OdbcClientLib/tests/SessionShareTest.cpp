// A session share, through the dispatcher and the SQLite driver: each
// connection of the share's data source and user takes it once, before its
// first statement, and gives it back before it disconnects or when the share
// goes; the steps' own statements pass; other data sources are left alone.
#include "OdbcClientLib/SessionShare.h"

#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "OdbcClientLib/tests/TestDataSources.h"
#include "OdbcClientLib/tests/WideCallChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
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
                EXPECT_EQ(Run(connection, "SELECT 1"), SQL_SUCCESS);
                if (refusals > 0) {
                    --refusals;
                    throw std::runtime_error("refused");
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

TEST(SessionShare, ASessionThatCouldNotTakeItRunsItsStatementAndTriesAgainAtItsNext)
{
    TestDataSources::Get();
    const Session session(TestDataSources::SqliteDsn);
    Steps steps;
    steps.sessions = {&session};
    steps.refusals = 1;
    auto share = steps.Share(TestDataSources::SqliteDsn);
    EXPECT_EQ(session.Run("SELECT 3"), SQL_SUCCESS);
    EXPECT_TRUE(steps.done.empty());
    EXPECT_EQ(session.Run("SELECT 3"), SQL_SUCCESS);
    share.reset();
    EXPECT_EQ(steps.done, (std::vector<std::string>{"take 0", "give 0"}));
}

}  // namespace
}  // namespace Orvalin::VqOdbc
