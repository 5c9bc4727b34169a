// The shared-memory back end against the direct back end: the same sequence
// of ODBC calls, through the real server program and the real unixODBC driver
// manager with the SQLite driver, must give the same results. Each run
// writes a transcript of every return code and every value the caller gets.
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDirectBackEnd.h"
#include "OdbcClientLib/tests/LeakCheckPause.h"
#include "OdbcClientLib/tests/TestDataSources.h"
#include "OdbcClientLib/tests/WideCallChecks.h"

#include "CommonLib/TextConversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Orvalin {
namespace {

using Testing::LeakCheckPause;
using Testing::TestDataSources;

using Testing::U;
using Testing::W;
// The buffer must hold a zero unit, since the scan has no other bound. Callers pass zeroed
// buffers, or ones a call has ended with a terminator. The result is UTF-8, so transcript lines
// compare and print as plain strings.
std::string Text(const SQLWCHAR* units)
{
    std::size_t n = 0;
    while (units[n] != 0) {
        ++n;
    }
    return Utf16ToUtf8(FromUtf16Units(reinterpret_cast<const char16_t*>(units), n));
}

// Runs one script of calls on a back end and records what a caller sees.
class Script {
public:
    // Keeps a reference only, so the back end must outlive the script.
    explicit Script(IVqOdbcBackEnd& backEnd) : m_b(backEnd) {}

    // A failing call does not stop the run: its return code becomes a transcript line and the next
    // call follows, so errors are compared too. The table name shows up in the lines of statements
    // and catalogue results, so two runs can only match if they are given the same name.
    std::vector<std::string> Run(const std::string& table)
    {
        VqOdbcHandle env = 0, dbc = 0;
        Rc("AllocEnv", m_b.AllocEnv(&env));
        Rc("AllocConnect", m_b.AllocConnect(env, &dbc));
        Rc("SetConnectOption login timeout", m_b.SetConnectOptionW(dbc, SQL_LOGIN_TIMEOUT, 5));
        // Padded: the driver manager's text conversion reads past the
        // terminator of a short connect text.
        std::u16string dsn = U(TestDataSources::SqliteDsn), empty = U("");
        // The added zeros do not change the text, which still ends at its first zero unit.
        dsn.resize(dsn.size() + 128, u'\0');
        empty.resize(128, u'\0');
        Rc("ConnectW", m_b.ConnectW(dbc, W(dsn), W(empty), W(empty)));
        Info(dbc, SQL_DBMS_NAME, true);
        Info(dbc, SQL_IDENTIFIER_QUOTE_CHAR, true);
        Info(dbc, SQL_MAX_COLUMN_NAME_LEN, false);
        Info(dbc, SQL_TXN_CAPABLE, false);
        Info(dbc, SQL_GETDATA_EXTENSIONS, false);
        Rc("SetConnectAttr autocommit",
           m_b.SetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0));
        // 99 is neither SQL_AUTOCOMMIT_OFF (0) nor SQL_AUTOCOMMIT_ON (1), so a call that leaves
        // the variable alone shows in the transcript.
        SQLUINTEGER autocommit = 99;
        SQLINTEGER attrLength = 0;
        Rc("GetConnectAttr autocommit", m_b.GetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, &attrLength));
        Log("autocommit " + std::to_string(autocommit));

        VqOdbcHandle stmt = 0;
        Rc("AllocStmt", m_b.AllocStmt(dbc, &stmt));
        // Both runs use the same name, so the table an earlier run left has to go before it is
        // created again.
        Exec(stmt, "DROP TABLE IF EXISTS " + table);
        Exec(stmt, "CREATE TABLE " + table + " (id INTEGER, name TEXT, amount REAL)");

        // Bound input parameters: a number, a terminated text, a NULL.
        SQLINTEGER id = 0;
        SQLLEN idIndicator = 4;
        char16_t name[32] = {};
        SQLLEN nameIndicator = SQL_NTS;
        double amount = 0;
        SQLLEN amountIndicator = 8;
        // Binding stores addresses, not values. The variables are read at each execution, so one
        // binding serves all 20 inserts, and they must stay in place until SQL_RESET_PARAMS.
        Rc("BindParameter 1",
           m_b.BindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 4, &idIndicator));
        Rc("BindParameter 2", m_b.BindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 31, 0, name,
                                                sizeof name, &nameIndicator));
        Rc("BindParameter 3",
           m_b.BindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &amount, 8, &amountIndicator));
        for (int i = 1; i <= 20; ++i) {
            // Negative ids stay apart from the 1 to 2000 inserted below: they sort before them,
            // and the later "id > 0" query leaves them out.
            id = -i;
            const std::u16string value = U("param é " + std::to_string(i));
            // The terminator is copied too, because the indicator is SQL_NTS and a shorter text
            // would otherwise keep the tail of a longer one. The longest, "param é 20", takes 10
            // units and its terminator, 22 bytes of the 64.
            std::memcpy(name, value.c_str(), (value.size() + 1) * 2);
            amount = i * 0.25;
            // Rows 5, 10, 15 and 20 get a NULL amount. The indicator has to be set back to 8 for
            // the others, as it keeps its value between executions.
            amountIndicator = i % 5 == 0 ? SQL_NULL_DATA : 8;
            Exec(stmt, "INSERT INTO " + table + " VALUES (?, ?, ?)");
        }
        // Drops the bindings, since the next statement on this handle has no parameter markers.
        Rc("FreeStmt reset params", m_b.FreeStmt(stmt, SQL_RESET_PARAMS));
        // Name lengths vary with x % 300. The longest come from x = 1199 and 1799: "row 1199", two
        // spaces and 299 times "x", 309 characters.
        Exec(stmt, "INSERT INTO " + table +
                       " WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000)"
                       " SELECT x, 'row ' || x || ' ' || ' ' || printf('%.*c', x % 300, 'x'),"
                       " x * 1.5 FROM c");
        // -7 is not a count, nor the -1 ODBC uses for an unknown one, so it only appears if the
        // call wrote nothing.
        SQLLEN rows = -7;
        Rc("RowCount", m_b.RowCount(stmt, &rows));
        Log("rows " + std::to_string(rows));

        // A result far larger than one reply would carry at each row's worst
        // case (wide name buffers): batches take rows by their real size.
        Exec(stmt, "SELECT id, name, amount FROM " + table + " ORDER BY id");
        SQLSMALLINT columns = 0;
        Rc("NumResultCols", m_b.NumResultCols(stmt, &columns));
        Log("columns " + std::to_string(columns));
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            SQLWCHAR columnName[64] = {};
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            Rc("DescribeColW",
               m_b.DescribeColW(stmt, c, columnName, 64, &nameLength, &type, &size, &digits, &nullable));
            Log(Text(columnName) + " " + std::to_string(nameLength) + " " + std::to_string(type) + " " +
                std::to_string(size) + " " + std::to_string(digits) + " " + std::to_string(nullable));
        }
        SQLINTEGER outId = 0;
        // 50,000 units are 100,000 bytes a row, so the 2,020 rows would come to about 202 MB at
        // their worst case, though no name is longer than 309 characters. The "#" fill makes units
        // that were never written visible.
        std::vector<char16_t> outName(50000, u'#');
        double outAmount = 0;
        SQLLEN indicators[3] = {};
        Rc("BindCol 1", m_b.BindCol(stmt, 1, SQL_C_SLONG, &outId, 4, &indicators[0]));
        Rc("BindCol 2", m_b.BindCol(stmt, 2, SQL_C_WCHAR, outName.data(), outName.size() * 2, &indicators[1]));
        Rc("BindCol 3", m_b.BindCol(stmt, 3, SQL_C_DOUBLE, &outAmount, 8, &indicators[2]));
        // A NULL amount leaves outAmount as the row before set it, so the indicator decides what
        // is logged. All three indicators are logged as well; for the name it is a length in
        // bytes, not characters.
        FetchAll(stmt, [&] {
            return std::to_string(outId) + "|" + Text(reinterpret_cast<SQLWCHAR*>(outName.data())) + "|" +
                   (indicators[2] == SQL_NULL_DATA ? "NULL" : std::to_string(outAmount)) + "|" +
                   std::to_string(indicators[0]) + "," + std::to_string(indicators[1]) + "," +
                   std::to_string(indicators[2]);
        });
        Rc("FreeStmt close", m_b.FreeStmt(stmt, SQL_CLOSE));

        // Truncation into a small buffer: success with information and its
        // diagnostic; then closing in the middle of a result.
        char16_t small[4] = {};
        // Four units hold three characters and the terminator, so "row 1 ..." arrives as "row".
        // SQL_CLOSE kept the other bindings, so outId is still filled by these fetches.
        Rc("BindCol small", m_b.BindCol(stmt, 2, SQL_C_WCHAR, small, sizeof small, &indicators[1]));
        Exec(stmt, "SELECT id, name, amount FROM " + table + " WHERE id > 0 ORDER BY id");
        for (int i = 0; i < 3; ++i) {
            Rc("Fetch truncated", m_b.Fetch(stmt));
            Log(std::to_string(outId) + " " + Text(reinterpret_cast<SQLWCHAR*>(small)) + " " +
                std::to_string(indicators[1]));
            // Read before the next fetch, because each new call on the statement replaces its
            // diagnostics.
            Diagnostics(SQL_HANDLE_STMT, stmt);
        }
        // Only three of the 2,000 rows have been fetched, so the close has to discard rows still
        // waiting. The fetch after it has no open result, and its code and diagnostics must agree
        // as well.
        Rc("FreeStmt close early", m_b.FreeStmt(stmt, SQL_CLOSE));
        Rc("Fetch after close", m_b.Fetch(stmt));
        Diagnostics(SQL_HANDLE_STMT, stmt);
        // Without this, the catalogue results below would also be written into the buffers of the
        // old columns, with types that do not suit them.
        Rc("FreeStmt unbind", m_b.FreeStmt(stmt, SQL_UNBIND));

        // Errors and their diagnostics, through every way of reading them.
        Exec(stmt, "SELECT * FROM no_such_table_at_all");
        Diagnostics(SQL_HANDLE_STMT, stmt);
        SQLINTEGER count = -1;
        SQLSMALLINT countLength = 0;
        // Record 0 is the header, which holds the number of records; the records themselves count
        // from 1.
        Rc("GetDiagField number",
           m_b.GetDiagFieldW(SQL_HANDLE_STMT, stmt, 0, SQL_DIAG_NUMBER, &count, 0, &countLength));
        Log("diag count " + std::to_string(count));
        SQLWCHAR message[256] = {};
        SQLSMALLINT messageLength = 0;
        // This call takes and returns lengths in bytes, so the size is 512; ErrorW and GetDiagRecW
        // below count characters and get 256 for the same buffer.
        Rc("GetDiagField message",
           m_b.GetDiagFieldW(SQL_HANDLE_STMT, stmt, 1, SQL_DIAG_MESSAGE_TEXT, message, sizeof message, &messageLength));
        Log(Text(message) + " " + std::to_string(messageLength));
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        // Cleared so that text left by GetDiagFieldW cannot pass for the answer of ErrorW.
        std::memset(message, 0, sizeof message);
        // With no environment or connection given, the error is read from the statement.
        Rc("ErrorW", m_b.ErrorW(0, 0, stmt, state, &native, message, 256, &messageLength));
        Log(Text(state) + " " + std::to_string(native) + " " + Text(message));
        // SQLError removes the record it returns, so a new failure is needed to have one for the
        // next read.
        Exec(stmt, "SELECT * FROM no_such_table_again");
        SQLWCHAR shortMessage[8] = {};
        // Eight units leave room for seven characters. The length returned is that of the whole
        // message, so both the cut text and the full length are compared.
        Rc("GetDiagRec short",
           m_b.GetDiagRecW(SQL_HANDLE_STMT, stmt, 1, state, &native, shortMessage, 8, &messageLength));
        Log(Text(shortMessage) + " " + std::to_string(messageLength));

        // Catalogue calls.
        SQLSMALLINT dataType = 0;
        std::u16string tableName = U(table);
        // The name goes with SQL_NTS here and with an explicit length in ColumnsW, so both ways of
        // passing a text are covered. Null arguments of length 0 do not narrow the search.
        Rc("TablesW", m_b.TablesW(stmt, nullptr, 0, nullptr, 0, W(tableName), SQL_NTS, nullptr, 0));
        SQLWCHAR catalogText[128] = {}, typeText[128] = {};
        // In the result of SQLTables, column 3 is the table's name and column 4 its type.
        Rc("BindCol table", m_b.BindCol(stmt, 3, SQL_C_WCHAR, catalogText, sizeof catalogText, &indicators[0]));
        Rc("BindCol type", m_b.BindCol(stmt, 4, SQL_C_WCHAR, typeText, sizeof typeText, &indicators[1]));
        FetchAll(stmt, [&] { return Text(catalogText) + "|" + Text(typeText); });
        Rc("FreeStmt close", m_b.FreeStmt(stmt, SQL_CLOSE));
        Rc("FreeStmt unbind", m_b.FreeStmt(stmt, SQL_UNBIND));
        // With SQL_FALSE the catalogue arguments are search patterns rather than identifiers.
        Rc("SetStmtAttr metadata id",
           m_b.SetStmtAttrW(stmt, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_FALSE), 0));
        // table.size() counts UTF-8 bytes, which equals the number of UTF-16 units only for an
        // ASCII name.
        Rc("ColumnsW", m_b.ColumnsW(stmt, nullptr, 0, nullptr, 0, W(tableName), static_cast<SQLSMALLINT>(table.size()),
                                    nullptr, 0));
        // In the result of SQLColumns, column 4 is the column's name and column 5 its SQL type, a
        // 16-bit number.
        Rc("BindCol column", m_b.BindCol(stmt, 4, SQL_C_WCHAR, catalogText, sizeof catalogText, &indicators[0]));
        Rc("BindCol data type", m_b.BindCol(stmt, 5, SQL_C_SSHORT, &dataType, 2, &indicators[1]));
        FetchAll(stmt, [&] { return Text(catalogText) + "|" + std::to_string(dataType); });
        Rc("FreeStmt drop", m_b.FreeStmt(stmt, SQL_DROP));

        // Handles go from the inside out: the statement was dropped above, then the connection is
        // closed and freed, and the environment last, as ODBC refuses to free one that still has
        // connections.
        Rc("EndTran", m_b.EndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT));
        Rc("Disconnect", m_b.Disconnect(dbc));
        Rc("FreeConnect", m_b.FreeConnect(dbc));
        Rc("FreeEnv", m_b.FreeEnv(env));
        return m_transcript;
    }

private:
    void Log(const std::string& line) { m_transcript.push_back(line); }
    void Rc(const std::string& what, SQLRETURN rc) { Log(what + " -> " + std::to_string(rc)); }

    void Exec(VqOdbcHandle stmt, const std::string& sql)
    {
        std::u16string text = U(sql);
        // Only the label is cut to 40 characters; the statement is sent whole.
        Rc("ExecDirectW " + sql.substr(0, 40), m_b.ExecDirectW(stmt, W(text), SQL_NTS));
    }

    void Info(VqOdbcHandle dbc, SQLUSMALLINT type, bool text)
    {
        SQLWCHAR buffer[128];
        // The fill shows how many bytes a call wrote. A two-byte answer of 64 is logged as
        // 0xABAB0040 on a little-endian machine, so a back end that wrote four bytes where the
        // other wrote two would differ.
        std::memset(buffer, 0xAB, sizeof buffer);
        SQLSMALLINT length = 0;
        const SQLRETURN rc = m_b.GetInfoW(dbc, type, buffer, sizeof buffer, &length);
        if (text) {
            Log("GetInfo " + std::to_string(type) + " -> " + std::to_string(rc) + " " + Text(buffer) + " " +
                std::to_string(length));
        } else {
            std::uint32_t number = 0;
            std::memcpy(&number, buffer, 4);
            Log("GetInfo " + std::to_string(type) + " -> " + std::to_string(rc) + " " + std::to_string(number) + " " +
                std::to_string(length));
        }
    }

    // `row` is called after each successful fetch, while the bound variables hold that row, and
    // builds its line from them. The code that ends the loop is logged too, so an error differs
    // from a normal end. The guard stops a fetch that never ends.
    template <typename Row>
    void FetchAll(VqOdbcHandle stmt, Row row)
    {
        for (int guard = 0; guard < 100000; ++guard) {
            const SQLRETURN rc = m_b.Fetch(stmt);
            if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
                Rc("Fetch end", rc);
                return;
            }
            Log(std::to_string(rc) + " " + row());
        }
    }

    // Reads records from 1 until one cannot be had, and logs that last code as well. A message cut
    // at 511 characters returns SQL_SUCCESS_WITH_INFO and does not end the loop.
    void Diagnostics(SQLSMALLINT type, VqOdbcHandle handle)
    {
        for (SQLSMALLINT record = 1;; ++record) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLWCHAR message[512] = {};
            SQLSMALLINT length = 0;
            const SQLRETURN rc = m_b.GetDiagRecW(type, handle, record, state, &native, message, 512, &length);
            Rc("GetDiagRecW " + std::to_string(record), rc);
            if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
                return;
            }
            Log(Text(state) + " " + std::to_string(native) + " " + Text(message) + " " + std::to_string(length));
        }
    }

    IVqOdbcBackEnd& m_b;
    std::vector<std::string> m_transcript;
};

TEST(ShmBackEndDifferential, SameCallsGiveTheSameResultsAsTheDirectBackEnd)
{
    TestDataSources::Get();
    std::vector<std::string> viaDirect;
    {
        // The driver manager and the driver keep caches they never free
        // before they are unloaded; that is theirs, not a leak of ours.
        LeakCheckPause pause;
        VqOdbcDirectBackEnd direct;
        // This run is complete and disconnected before the shared one starts, so the two never
        // work on the table at the same time.
        viaDirect = Script(direct).Run("diff_direct");
    }
    VqOdbcShmBackEnd shared;
    const auto viaShared = Script(shared).Run("diff_direct");
    // Two runs that failed alike would also match. The 2,020 rows alone give more than 2,000
    // lines, and the next two checks make sure that a truncation and a missing table were really
    // met.
    ASSERT_GT(viaDirect.size(), 2000u);
    EXPECT_THAT(viaDirect, ::testing::Contains(::testing::HasSubstr("01004")));
    EXPECT_THAT(viaDirect, ::testing::Contains(::testing::HasSubstr("no such table")));
    // Asserted before the loop, which indexes both transcripts by the length of one.
    ASSERT_EQ(viaShared.size(), viaDirect.size());
    for (std::size_t i = 0; i < viaDirect.size(); ++i) {
        // Stops at the first difference, since the lines after it would mostly differ as a
        // consequence.
        ASSERT_EQ(viaShared[i], viaDirect[i]) << "line " << i;
    }
}

// Threads share the back end but not their channels; each statement keeps
// its own batch of rows even when two are read in turn.
TEST(ShmBackEndDifferential, ThreadsReadTheirOwnResultsInParallel)
{
    TestDataSources::Get();
    constexpr int Rows = 3000;
    {
        LeakCheckPause pause;
        // The table is filled and the connection closed before any reading thread starts.
        VqOdbcDirectBackEnd direct;
        VqOdbcHandle env = 0, dbc = 0, stmt = 0;
        direct.AllocEnv(&env);
        direct.AllocConnect(env, &dbc);
        std::u16string dsn = U(TestDataSources::SqliteDsn), empty = U("");
        dsn.resize(dsn.size() + 128, u'\0');
        empty.resize(128, u'\0');
        ASSERT_EQ(direct.ConnectW(dbc, W(dsn), W(empty), W(empty)), SQL_SUCCESS);
        direct.AllocStmt(dbc, &stmt);
        for (const std::string& sql :
             {std::string("DROP TABLE IF EXISTS parallel_rows"), std::string("CREATE TABLE parallel_rows (id INTEGER)"),
              "INSERT INTO parallel_rows WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                  std::to_string(Rows) + ") SELECT x FROM c"}) {
            std::u16string text = U(sql);
            ASSERT_EQ(direct.ExecDirectW(stmt, W(text), SQL_NTS), SQL_SUCCESS);
        }
        direct.FreeStmt(stmt, SQL_DROP);
        direct.Disconnect(dbc);
        direct.FreeConnect(dbc);
        direct.FreeEnv(env);
    }

    VqOdbcShmBackEnd shared;
    constexpr int Threads = 4;
    // Each thread adds only to its own row, and the sums are read after the joins, so no lock is
    // needed.
    long long sums[Threads][2] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            VqOdbcHandle env = 0, dbc = 0, stmts[2] = {};
            shared.AllocEnv(&env);
            shared.AllocConnect(env, &dbc);
            std::u16string dsn = U(TestDataSources::SqliteDsn), empty = U("");
            // A failed ASSERT leaves only this thread's lambda; the test still joins the others
            // and compares all sums.
            ASSERT_EQ(shared.ConnectW(dbc, W(dsn), W(empty), W(empty)), SQL_SUCCESS);
            SQLINTEGER values[2] = {};
            SQLLEN indicators[2] = {};
            for (int s = 0; s < 2; ++s) {
                shared.AllocStmt(dbc, &stmts[s]);
                // The remainders by 8 share the rows out so that each belongs to exactly one
                // statement, 375 apiece. Thread 1, statement 0 gets 2, 10, 18 and so on to 2994,
                // so a row delivered to the wrong statement changes two sums.
                std::u16string text = U("SELECT id FROM parallel_rows WHERE id % " + std::to_string(Threads * 2) +
                                        " = " + std::to_string(t * 2 + s));
                ASSERT_EQ(shared.ExecDirectW(stmts[s], W(text), SQL_NTS), SQL_SUCCESS);
                shared.BindCol(stmts[s], 1, SQL_C_SLONG, &values[s], 4, &indicators[s]);
            }
            bool more[2] = {true, true};
            while (more[0] || more[1]) {
                for (int s = 0; s < 2; ++s) {
                    // The comparison binds before the assignment, so more[s] becomes whether the
                    // fetch succeeded. A statement that has ended is not fetched again while the
                    // other goes on.
                    if (more[s] && (more[s] = shared.Fetch(stmts[s]) == SQL_SUCCESS)) {
                        sums[t][s] += values[s];
                    }
                }
            }
            for (auto stmt : stmts) {
                shared.FreeStmt(stmt, SQL_DROP);
            }
            shared.Disconnect(dbc);
            shared.FreeConnect(dbc);
            shared.FreeEnv(env);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < Threads; ++t) {
        for (int s = 0; s < 2; ++s) {
            long long expected = 0;
            for (int id = 1; id <= Rows; ++id) {
                // The whole comparison is the condition: id is added if its remainder fits,
                // otherwise 0. For thread 0, statement 0 that is 8 + 16 + ... + 3000 = 564,000.
                expected += id % (Threads * 2) == t * 2 + s ? id : 0;
            }
            EXPECT_EQ(sums[t][s], expected) << "thread " << t << " statement " << s;
        }
    }
}

// A result's rows are read where their reply left them in the channel. They
// stay whole when other requests need that channel between two fetches, and
// when the thread whose channel holds them ends before they are all read.
TEST(ShmBackEndDifferential, RowsOfAResultOutliveOtherRequestsAndTheirThread)
{
    TestDataSources::Get();
    constexpr int Rows = 1000;
    VqOdbcShmBackEnd shared;
    // `rows` keeps its result open through the whole test, while `other` makes the requests that
    // come in between.
    VqOdbcHandle env = 0, dbc = 0, rows = 0, other = 0;
    shared.AllocEnv(&env);
    shared.AllocConnect(env, &dbc);
    std::u16string dsn = U(TestDataSources::SqliteDsn), empty = U("");
    ASSERT_EQ(shared.ConnectW(dbc, W(dsn), W(empty), W(empty)), SQL_SUCCESS);
    shared.AllocStmt(dbc, &rows);
    shared.AllocStmt(dbc, &other);
    for (const std::string& sql :
         {std::string("DROP TABLE IF EXISTS resident_rows"), std::string("CREATE TABLE resident_rows (id INTEGER)"),
          "INSERT INTO resident_rows WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
              std::to_string(Rows) + ") SELECT x FROM c"}) {
        std::u16string text = U(sql);
        ASSERT_EQ(shared.ExecDirectW(other, W(text), SQL_NTS), SQL_SUCCESS);
    }

    std::u16string select = U("SELECT id FROM resident_rows ORDER BY id");
    ASSERT_EQ(shared.ExecDirectW(rows, W(select), SQL_NTS), SQL_SUCCESS);
    SQLINTEGER id = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(shared.BindCol(rows, 1, SQL_C_SLONG, &id, 4, &indicator), SQL_SUCCESS);
    std::vector<SQLINTEGER> seen;
    // The count is tested before the fetch, so no row is taken and then dropped. It also stops at
    // the end of the result, so a count larger than what is left is allowed.
    auto readRows = [&](int count) {
        for (int i = 0; i < count && shared.Fetch(rows) == SQL_SUCCESS; ++i) {
            seen.push_back(id);
        }
    };
    // Stops after ids 1 to 10, with the result still open.
    readRows(10);

    // Another statement's result and a connection request on the same channel.
    std::u16string count = U("SELECT count(*) FROM resident_rows");
    ASSERT_EQ(shared.ExecDirectW(other, W(count), SQL_NTS), SQL_SUCCESS);
    SQLINTEGER total = 0;
    SQLLEN totalIndicator = 0;
    ASSERT_EQ(shared.BindCol(other, 1, SQL_C_SLONG, &total, 4, &totalIndicator), SQL_SUCCESS);
    ASSERT_EQ(shared.Fetch(other), SQL_SUCCESS);
    EXPECT_EQ(total, Rows);
    ASSERT_EQ(shared.FreeStmt(other, SQL_CLOSE), SQL_SUCCESS);
    SQLWCHAR dbms[64] = {};
    SQLSMALLINT dbmsLength = 0;
    ASSERT_EQ(shared.GetInfoW(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &dbmsLength), SQL_SUCCESS);
    // Must go on with id 11 and reach 110, whatever the requests above did to the channel.
    readRows(100);

    // A thread reads on through batches of its own channel, which goes when
    // the thread ends; the rest is read here.
    std::thread([&] { readRows(300); }).join();
    // 590 rows are left, so this call ends at the end of the result and not at its count.
    readRows(Rows);

    ASSERT_EQ(seen.size(), static_cast<std::size_t>(Rows));
    for (int i = 0; i < Rows; ++i) {
        // Ids must run from 1 without a gap, which catches rows lost, repeated or out of order at
        // each change of reader.
        ASSERT_EQ(seen[i], i + 1) << "row " << i;
    }
    shared.FreeStmt(rows, SQL_DROP);
    shared.FreeStmt(other, SQL_DROP);
    shared.Disconnect(dbc);
    shared.FreeConnect(dbc);
    shared.FreeEnv(env);
}

}  // namespace
}  // namespace Orvalin
