// The recording stand driver behind the real unixODBC driver manager: what
// it reports, what it logs and how it answers from its script.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>

#include "CommonLib/TextConversion.h"
#include "tests/stand/RecordedSql.h"
#include "tests/stand/StandOdbc.h"

using namespace Orvalin::Stand;

namespace {

// Drives the recording driver through ODBC calls as a program would, then checks both sides: what
// the caller gets back and what the driver wrote to its log. A RecordedSql holds the answer rules
// and the log of one data source, and an OdbcConnection opened with its Dsn() runs the statements.
// Where the helper class hides too much, a test allocates its own statement handle from
// db.Handle() and frees it before reading the log. U and P turn wide literals into the 16-bit
// units that the W functions of ODBC take.
std::u16string U(const std::wstring& s)
{
    return Orvalin::ToUtf16Units(s);
}
// The result points into the string's own buffer, so the string must outlive its use by ODBC. The
// non-const reference keeps a temporary such as U(L"x") from being passed by mistake.
SQLWCHAR* P(std::u16string& s)
{
    return reinterpret_cast<SQLWCHAR*>(s.data());
}

TEST(RecordingDriver, ReportsTheDbmsOfEachRdbms)
{
    const struct {
        RecordedRdbms rdbms;
        const wchar_t* name;
    } cases[] = {{RecordedRdbms::SqlServer, L"Microsoft SQL Server"},
                 {RecordedRdbms::Oracle, L"Oracle"},
                 {RecordedRdbms::Teradata, L"Teradata"},
                 {RecordedRdbms::Db2, L"DB2/LINUXX8664"},
                 {RecordedRdbms::Unknown, L"Quillon Data Engine"}};
    // The name must match to the letter, while the version need only be non-empty.
    for (const auto& c : cases) {
        RecordedSql sql(c.rdbms);
        OdbcConnection db(sql.Dsn(), L"Scott", L"tiger");
        EXPECT_EQ(db.Info(SQL_DBMS_NAME), c.name);
        EXPECT_FALSE(db.Info(SQL_DBMS_VER).empty());
    }
}

// The inner block ends the first connection before the second opens, yet Statements() gives the
// three texts as one list: the log belongs to the RecordedSql and outlasts a connection.
TEST(RecordingDriver, LogsEveryStatementInOrderAndNeverThePassword)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    {
        OdbcConnection db(sql.Dsn(), L"Scott", L"secret-pw");
        // A doubled quote, a tab, a letter outside ASCII and a line break must all come back from
        // the log unchanged, or the comparison below fails.
        db.Execute(L"INSERT INTO dbo.t (a) VALUES ('it''s\tü\n')");
        db.Execute(L"DELETE FROM dbo.t WHERE a = 1;");
    }
    OdbcConnection second(sql.Dsn(), L"Scott", L"secret-pw");
    second.Execute(L"UPDATE dbo.t SET a = 2");
    EXPECT_EQ(sql.Statements(),
              (std::vector<std::wstring>{L"INSERT INTO dbo.t (a) VALUES ('it''s\tü\n')",
                                         L"DELETE FROM dbo.t WHERE a = 1;", L"UPDATE dbo.t SET a = 2"}));
    // The connect entry comes before any statement and holds the user name as its second field.
    // Fields are optional, since a logged value may be NULL, so the loop reads a NULL as empty
    // text.
    const auto log = sql.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().kind, "connect");
    EXPECT_EQ(log.front().fields[1], L"Scott");
    for (const auto& e : log)
        for (const auto& f : e.fields)
            EXPECT_NE(f.value_or(L"").find(L"secret-pw"), 0u);
    // Clearing works while the second connection is still open.
    sql.ClearLog();
    EXPECT_TRUE(sql.Statements().empty());
}

TEST(RecordingDriver, AnswersRowsCountsNoDataAndErrorsFromTheScript)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    sql.When(L"FROM vq_user")
        .Column(L"name", "varchar")
        .Column(L"key", "integer")
        .Row({L"Ann", L"1"})
        .Row({std::nullopt, L"2"});
    sql.When(L"UPDATE").RowCount(3);
    sql.When(L"DELETE").NoData();
    // Both nextval rules fit the same statement, so their order matters. The first serves once and
    // gives 7; after that the statement falls through to the second, which has no such limit and
    // gives 8.
    sql.When(L"^SELECT nextval", RecordedSql::Match::Regex).Times(1).Column(L"v", "integer").Row({L"7"});
    sql.When(L"SELECT nextval").Column(L"v", "integer").Row({L"8"});
    sql.When(L"INSERT").Error("23000", L"ORA-00001: unique constraint violated", 1);
    OdbcConnection db(sql.Dsn(), L"Scott", L"tiger");

    // Query hands back every value as text, the integer column included, and a NULL as nullopt, so
    // the keys compare with L"1" and L"2".
    const auto rows = db.Query(L"SELECT name, key FROM vq_user");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{L"Ann", L"1"}));
    EXPECT_EQ(rows[1], (Row{std::nullopt, L"2"}));
    EXPECT_EQ(db.Execute(L"UPDATE vq_user SET x = 1"), 3);
    EXPECT_EQ(db.Execute(L"DELETE FROM vq_user"), 0);  // SQL_NO_DATA
    EXPECT_EQ(db.Scalar(L"SELECT nextval FROM dual"), L"7");
    EXPECT_EQ(db.Scalar(L"SELECT nextval FROM dual"), L"8");  // the first rule is spent
    EXPECT_EQ(db.Execute(L"SELECT 1 FROM unmatched"), 0);     // no rule: success, no result
    // FAIL() returns from the test and does not throw, so the handler below sees nothing but the
    // driver's error. That error must carry both the scripted state and the scripted message.
    try {
        db.Execute(L"INSERT INTO vq_user VALUES (1)");
        FAIL() << "the scripted error did not come";
    } catch (const OdbcError& e) {
        EXPECT_EQ(e.state, "23000");
        EXPECT_NE(std::string(e.what()).find("ORA-00001: unique constraint violated"), std::string::npos) << e.what();
    }
}

// The program reads rows through bound buffers: typed conversions, widths
// and NULL indicators must behave as a real driver's do.
TEST(RecordingDriver, BoundColumnsConvertTruncateAndFlagNulls)
{
    // Three rows for three behaviours: the first has a name too long for its buffer, the second a
    // NULL and a date without a time, the third a number too large for its 32-bit target.
    RecordedSql sql(RecordedRdbms::SqlServer);
    sql.When(L"SELECT")
        .Column(L"k", "integer")
        .Column(L"s", "smallint")
        .Column(L"name", "varchar")
        .Column(L"at", "timestamp")
        .Row({L"2147483647", L"-5", L"abcdef", L"2024-03-05 07:08:09.500"})
        .Row({std::nullopt, L"1", L"x", L"2024-03-05"})
        .Row({L"99999999999", L"1", L"x", L"2024-03-05"});
    OdbcConnection db(sql.Dsn(), L"u", L"p");
    SQLHSTMT stmt = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, db.Handle(), &stmt), SQL_SUCCESS);
    int32_t key = 0;
    int16_t small = 0;
    // Room for three characters and the terminator. SQLBindCol is given the size in bytes, 4 * 2 =
    // 8, not in characters.
    SQLWCHAR name[4];
    SQL_TIMESTAMP_STRUCT at{};
    SQLLEN ind[4] = {};
    // The driver keeps these addresses and writes to them at each SQLFetch, so the variables must
    // live as long as the statement fetches. The zero lengths are fine for the numbers and the
    // timestamp, whose C types fix their size.
    SQLBindCol(stmt, 1, SQL_C_SLONG, &key, 0, &ind[0]);
    SQLBindCol(stmt, 2, SQL_C_SSHORT, &small, 0, &ind[1]);
    SQLBindCol(stmt, 3, SQL_C_WCHAR, name, sizeof name, &ind[2]);
    SQLBindCol(stmt, 4, SQL_C_TIMESTAMP, &at, 0, &ind[3]);
    std::u16string text = U(L"SELECT k, s, name, at FROM dbo.t");
    ASSERT_EQ(SQLExecDirectW(stmt, P(text), SQL_NTS), SQL_SUCCESS);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    EXPECT_EQ(columns, 4);

    EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS_WITH_INFO);  // name cut to 3 characters
    // The diagnostics have to be read before the next call on the handle, which clears them.
    EXPECT_EQ(Diagnostics(SQL_HANDLE_STMT, stmt).substr(0, 7), "[01004]");
    EXPECT_EQ(key, 2147483647);
    EXPECT_EQ(small, -5);
    EXPECT_EQ(Orvalin::FromUtf16Units(reinterpret_cast<char16_t*>(name), 3), L"abc");
    // "abcdef" has 6 characters of 2 bytes, so the indicator says 12 although just "abc" was
    // stored. A caller learns from this how large a buffer it needs.
    EXPECT_EQ(ind[2], 12);  // the whole value's length in bytes
    EXPECT_EQ(at.year, 2024);
    EXPECT_EQ(at.second, 9);
    // ODBC counts the fraction in billionths of a second, so .500 becomes 500000000.
    EXPECT_EQ(at.fraction, 500000000u);

    EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    // The NULL is told by the indicator alone, so key is not looked at here.
    EXPECT_EQ(ind[0], SQL_NULL_DATA);
    // The first row left 7 in at.hour; the 0 shows that a date without a time is stored as
    // midnight over the old value.
    EXPECT_EQ(at.hour, 0);

    EXPECT_EQ(SQLFetch(stmt), SQL_ERROR);  // 99999999999 does not fit 32 bits
    EXPECT_EQ(Diagnostics(SQL_HANDLE_STMT, stmt).substr(0, 7), "[22003]");
    // The row that failed to convert still counts as fetched, so the cursor is now past the last
    // row.
    EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST(RecordingDriver, SeveralResultsAndPreparedStatementsWithParameters)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // One rule answers the whole batch with two results in order: a row count of 1, then a result
    // set holding the new key.
    sql.When(L"INSERT").RowCount(1).NextResult().Column(L"id", "integer").Row({L"42"});
    OdbcConnection db(sql.Dsn(), L"u", L"p");
    SQLHSTMT stmt = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, db.Handle(), &stmt), SQL_SUCCESS);
    std::u16string text = U(L"INSERT INTO dbo.t (a, b) VALUES (?, ?); SELECT @@IDENTITY;");
    ASSERT_EQ(SQLPrepareW(stmt, P(text), SQL_NTS), SQL_SUCCESS);
    std::u16string a = U(L"O'Neil");
    // Binding stores addresses, and the values are read at SQLExecute, so a, b and both lengths
    // must stay alive until then. SQL_NULL_DATA makes the second parameter NULL, whatever b holds.
    SQLLEN aLength = SQL_NTS, bNull = SQL_NULL_DATA;
    int32_t b = 0;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 64, 0, P(a), 0, &aLength);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &b, 0, &bNull);
    ASSERT_EQ(SQLExecute(stmt), SQL_SUCCESS);
    SQLLEN count = 0;
    SQLRowCount(stmt, &count);
    EXPECT_EQ(count, 1);
    // The row count is the current result after SQLExecute. The caller must move on before it can
    // fetch the key, and a further move reports that nothing is left.
    ASSERT_EQ(SQLMoreResults(stmt), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    int32_t id = 0;
    SQLLEN ind = 0;
    ASSERT_EQ(SQLGetData(stmt, 1, SQL_C_SLONG, &id, 0, &ind), SQL_SUCCESS);
    EXPECT_EQ(id, 42);
    EXPECT_EQ(SQLMoreResults(stmt), SQL_NO_DATA);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    const auto log = sql.Log();
    // Five entries: connect, prepare, execute and one for each parameter. A param entry holds the
    // parameter's number and its value as text, with nullopt for NULL.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1].kind, "prepare");
    EXPECT_EQ(log[2].kind, "execute");
    EXPECT_EQ(log[3].kind, "param");
    EXPECT_EQ(log[3].fields, (std::vector<std::optional<std::wstring>>{L"1", L"O'Neil"}));
    EXPECT_EQ(log[4].fields, (std::vector<std::optional<std::wstring>>{L"2", std::nullopt}));
}

TEST(RecordingDriver, OutputParametersTakeTheFirstRowAndLeaveNoResult)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // The columns of the scripted row fill the output markers from left to right: result goes to
    // the return value, note to the marker at the end of the call.
    sql.When(L"sp_getapplock").Column(L"result", "integer").Column(L"note", "varchar").Row({L"-1", L"held"});
    OdbcConnection db(sql.Dsn(), L"u", L"p");
    SQLHSTMT stmt = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, db.Handle(), &stmt), SQL_SUCCESS);
    int32_t result = 0;
    // It starts as NULL so that the 4 bytes expected below can come from the driver alone.
    SQLLEN resultLength = SQL_NULL_DATA;
    SQLWCHAR note[8] = {};
    SQLLEN noteLength = 0;
    SQLBindParameter(stmt, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &result, 0, &resultLength);
    SQLBindParameter(stmt, 2, SQL_PARAM_OUTPUT, SQL_C_WCHAR, SQL_WVARCHAR, 8, 0, note, sizeof note, &noteLength);
    std::u16string text = U(L"{? = call sp_getapplock(N'x', 'Exclusive', 'Session', 0, ?)}");
    ASSERT_EQ(SQLExecDirectW(stmt, P(text), SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(resultLength, static_cast<SQLLEN>(sizeof result));
    EXPECT_EQ(Orvalin::FromUtf16Units(std::u16string(reinterpret_cast<char16_t*>(note))), L"held");
    // Starting from -1 proves that the 0 was written by the call. The row went into the
    // parameters, so there is no result set to fetch.
    SQLSMALLINT columns = -1;
    ASSERT_EQ(SQLNumResultCols(stmt, &columns), SQL_SUCCESS);
    EXPECT_EQ(columns, 0);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST(RecordingDriver, CatalogueFunctionsAnswerLikeStatements)
{
    RecordedSql sql(RecordedRdbms::SqlServer);
    // A catalogue call is matched by a text made of its name and arguments, with strings quoted
    // and a missing argument written as NULL. Equals demands that whole text, so the spelling here
    // must be exactly the driver's.
    sql.When(L"SQLTablesW(NULL, 'dbo', 'vq%', 'TABLE')", RecordedSql::Match::Equals)
        .Column(L"TABLE_CAT", "varchar")
        .Column(L"TABLE_SCHEM", "varchar")
        .Column(L"TABLE_NAME", "varchar")
        .Row({L"Dw", L"dbo", L"vq_app"});
    OdbcConnection db(sql.Dsn(), L"u", L"p");
    SQLHSTMT stmt = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, db.Handle(), &stmt), SQL_SUCCESS);
    std::u16string schema = U(L"dbo"), table = U(L"vq%"), type = U(L"TABLE");
    ASSERT_EQ(SQLTablesW(stmt, nullptr, 0, P(schema), SQL_NTS, P(table), SQL_NTS, P(type), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    SQLWCHAR name[32];
    SQLLEN ind = 0;
    ASSERT_EQ(SQLGetData(stmt, 3, SQL_C_WCHAR, name, sizeof name, &ind), SQL_SUCCESS);
    // The indicator counts bytes and the conversion wants characters: 12 / 2 = 6 for "vq_app".
    EXPECT_EQ(Orvalin::FromUtf16Units(reinterpret_cast<char16_t*>(name), static_cast<size_t>(ind) / 2), L"vq_app");
    EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA);
    // No rule fits this second call, which must still succeed. Its quote is doubled in the logged
    // text.
    std::u16string column = U(L"o'k");
    ASSERT_EQ(SQLColumnsW(stmt, nullptr, 0, P(schema), SQL_NTS, P(table), SQL_NTS, P(column), SQL_NTS), SQL_SUCCESS);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    std::vector<std::wstring> calls;
    // Catalogue calls are logged under a kind of their own, with the text as first field, and so
    // do not show up in Statements().
    for (const auto& e : sql.Log())
        if (e.kind == "catalog")
            calls.push_back(*e.fields[0]);
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"SQLTablesW(NULL, 'dbo', 'vq%', 'TABLE')",
                                                L"SQLColumnsW(NULL, 'dbo', 'vq%', 'o''k')"}));
    EXPECT_TRUE(sql.Statements().empty());
}

TEST(RecordingDriver, MalformedScriptFailsWithItsLine)
{
    RecordedSql sql(RecordedRdbms::Teradata);
    OdbcConnection db(sql.Dsn(), L"u", L"p");
    // One column but two values in its row. The rule is added after the connection has opened, so
    // the first pass shows that an open connection notices a changed script.
    sql.When(L"SELECT").Column(L"a", "integer").Row({L"1", L"2"});  // changed while connected
    // The first pass runs a statement on the open connection and the second opens a new one. Both
    // must fail with the same text, so the fault shows wherever the script is read.
    for (const bool reconnect : {false, true}) {
        try {
            if (reconnect)
                OdbcConnection again(sql.Dsn(), L"u", L"p");
            else
                db.Execute(L"SELECT a FROM t");
            FAIL() << "a malformed script was accepted";
        } catch (const OdbcError& e) {
            EXPECT_NE(std::string(e.what()).find("answer script line 3: the row has 2 values for 1 columns"),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
