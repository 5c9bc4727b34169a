// A statement's SQLFreeStmt with SQL_CLOSE, SQL_UNBIND or SQL_RESET_PARAMS
// undoes what was run or bound since its latest undo, through either back
// end, onto a real PostgreSQL database: a statement runs after the close of
// one whose rows were not all fetched (a query or a catalogue call), a fetch
// after the unbind writes into no buffer bound before it, an execute after
// the reset finds no parameter bound before it, and what is bound again
// after an undo is undone by the next one.
#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "tests/stand/Stand.h"
#include "tests/stand/TargetDataSources.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <mutex>
#include <string>

namespace Orvalin {
namespace {

using namespace VqOdbc;

// Closes the statement and runs the text.
SQLRETURN RunText(SQLHSTMT statement, const std::wstring& sql)
{
    EXPECT_EQ(SQLFreeStmt(statement, SQL_CLOSE), SQL_SUCCESS);
    std::u16string text = ToUtf16Units(sql);
    return SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
}

TEST(BindingUndo, AnUnbindOrResetUndoesWhatWasBoundSinceTheLatestOneThroughEitherBackEnd)
{
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterShmBackEnd(); });
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::PostgresTarget postgres;
    for (const int architecture : {VqOdbcArchitecture32, VqOdbcArchitecture64}) {
        SCOPED_TRACE("architecture " + std::to_string(architecture));
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
        ASSERT_EQ(SQLAllocEnv(&environment), SQL_SUCCESS);
        ASSERT_EQ(SQLAllocConnect(environment, &connection), SQL_SUCCESS);
        std::u16string name = ToUtf16Units(postgres.Dsn()), user = ToUtf16Units(stand.user),
                       password = ToUtf16Units(stand.password);
        ASSERT_EQ(SQLConnectArchW(connection, reinterpret_cast<SQLWCHAR*>(name.data()),
                                  reinterpret_cast<SQLWCHAR*>(user.data()),
                                  reinterpret_cast<SQLWCHAR*>(password.data()), architecture),
                  SQL_SUCCESS);
        ASSERT_EQ(SQLAllocStmt(connection, &statement), SQL_SUCCESS);

        // Nothing bound yet: both undo nothing, and say so.
        EXPECT_EQ(SQLFreeStmt(statement, SQL_UNBIND), SQL_SUCCESS);
        EXPECT_EQ(SQLFreeStmt(statement, SQL_RESET_PARAMS), SQL_SUCCESS);

        // Closed with rows left, twice over, a query's and a catalogue's.
        ASSERT_EQ(RunText(statement, L"SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3"), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
        ASSERT_EQ(RunText(statement, L"SELECT 1 UNION ALL SELECT 2"), SQL_SUCCESS)
            << "the statement ran onto rows its close left";
        ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
        EXPECT_EQ(SQLFreeStmt(statement, SQL_CLOSE), SQL_SUCCESS);
        std::u16string pattern = u"%";
        ASSERT_TRUE(SQL_SUCCEEDED(SQLTablesW(statement, nullptr, 0, nullptr, 0,
                                             reinterpret_cast<SQLWCHAR*>(pattern.data()), SQL_NTS, nullptr, 0)));
        ASSERT_EQ(RunText(statement, L"SELECT 1 UNION ALL SELECT 2"), SQL_SUCCESS)
            << "the statement ran onto a catalogue's rows its close left";

        // Bound, unbound, bound again, unbound again: each fetch writes only
        // where a column is bound at its time.
        SQLINTEGER first = 0, second = 0;
        SQLLEN indicator = 0;
        ASSERT_EQ(RunText(statement, L"SELECT 7"), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(statement, 1, SQL_C_SLONG, &first, sizeof first, &indicator), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
        EXPECT_EQ(first, 7);
        EXPECT_EQ(SQLFreeStmt(statement, SQL_UNBIND), SQL_SUCCESS);
        ASSERT_EQ(RunText(statement, L"SELECT 8"), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
        EXPECT_EQ(first, 7) << "the fetch wrote into a column unbound before it";
        ASSERT_EQ(RunText(statement, L"SELECT 9"), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(statement, 1, SQL_C_SLONG, &second, sizeof second, &indicator), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
        EXPECT_EQ(second, 9);
        EXPECT_EQ(SQLFreeStmt(statement, SQL_UNBIND), SQL_SUCCESS);
        ASSERT_EQ(RunText(statement, L"SELECT 10"), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
        EXPECT_EQ(second, 9) << "the fetch wrote into a column bound again and unbound";

        // A parameter: used while bound, missing after the reset.
        SQLINTEGER parameter = 5;
        SQLLEN parameterIndicator = 0;
        ASSERT_EQ(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &parameter, 0,
                                   &parameterIndicator),
                  SQL_SUCCESS);
        ASSERT_EQ(RunText(statement, L"SELECT CAST(? AS integer) + 1"), SQL_SUCCESS);
        SQLINTEGER sum = 0;
        ASSERT_EQ(SQLBindCol(statement, 1, SQL_C_SLONG, &sum, sizeof sum, &indicator), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
        EXPECT_EQ(sum, 6);
        EXPECT_EQ(SQLFreeStmt(statement, SQL_UNBIND), SQL_SUCCESS);
        EXPECT_EQ(SQLFreeStmt(statement, SQL_RESET_PARAMS), SQL_SUCCESS);
        EXPECT_EQ(RunText(statement, L"SELECT CAST(? AS integer) + 1"), SQL_ERROR)
            << "the statement found a parameter reset before it";
        EXPECT_EQ(RunText(statement, L"SELECT 1"), SQL_SUCCESS);

        EXPECT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
        SQLDisconnect(connection);
        SQLFreeConnect(connection);
        SQLFreeEnv(environment);
    }
}

}  // namespace
}  // namespace Orvalin
