/*
 * Runs SQL over ODBC for tests and returns results as wide strings. A connection holds one
 * environment and one connection handle for its lifetime, while Execute and Query each create a
 * Statement that frees its handle on leaving. Return codes pass through Check, which throws an
 * OdbcError carrying the text Diagnostics collects. Scalar is built on Query, and text crosses the
 * ODBC boundary as UTF-16 units in both directions.
 */
#include "tests/stand/StandOdbc.h"

#include <sqlucode.h>

#include <memory>

#include "CommonLib/TextConversion.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "tests/stand/Stand.h"
#include "tests/stand/driver/DataSourceConfig.h"
#include "tests/stand/driver/SqlServerRules.h"

namespace Orvalin::Stand {
namespace {

std::u16string Units(const std::wstring& text)
{
    return ToUtf16Units(text);
}
// The pointer leads into the string's own buffer, so callers keep the string in a named variable
// until the ODBC call returns.
SQLWCHAR* Ptr(std::u16string& units)
{
    return reinterpret_cast<SQLWCHAR*>(units.data());
}

// unixODBC's SQLConnectW (2.3.11) hands a driver with only narrow entry
// points (the SQLite driver) a user name and password given as SQL_NTS after
// converting SQL_MAX_DSN_LENGTH + 1 UTF-16 units of each, whatever the
// terminator: a short text is read past its end. Zero padding to that length
// keeps the read inside the buffer and leaves the text as it was.
std::u16string LoginText(const std::wstring& text)
{
    std::u16string units = Units(text);
    // With SQL_MAX_DSN_LENGTH at 32, a name of 4 units grows to 33; longer texts stay as they are.
    if (units.size() < SQL_MAX_DSN_LENGTH + 1)
        units.resize(SQL_MAX_DSN_LENGTH + 1, u'\0');
    return units;
}

// SQL_NO_DATA passes as no error, so callers that must tell it apart test the code themselves. A
// null handle yields neither diagnostics nor a state.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what)
{
    if (Succeeded(rc) || rc == SQL_NO_DATA)
        return;
    std::string state;
    const std::string diagnostics = handle ? Diagnostics(type, handle, &state) : std::string();
    throw OdbcError(what + " failed (" + std::to_string(rc) + "): " + diagnostics, state);
}

struct Statement {
    explicit Statement(SQLHDBC dbc)
    {
        // The diagnostics come from the connection, since no statement handle exists when this
        // fails.
        Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt); }
    SQLRETURN Run(const std::wstring& sql)
    {
        std::u16string text = Units(sql);
        const SQLRETURN rc = SQLExecDirectW(stmt, Ptr(text), SQL_NTS);
        Check(rc, SQL_HANDLE_STMT, stmt, "SQLExecDirectW(" + Utf16ToUtf8(sql) + ")");
        return rc;
    }
    SQLHSTMT stmt = nullptr;
};

}  // namespace

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle, std::string* firstState)
{
    std::string out;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLWCHAR message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message, 1024, &length);
        if (!Succeeded(rc))
            break;  // read until SQL_NO_DATA (or a failure), never past it
        const std::string s = FromSqlWide(state, SQL_NTS);
        if (firstState && record == 1)
            *firstState = s;
        if (!out.empty())
            out += "\n";
        out += "[" + s + "] " + FromSqlWide(message, SQL_NTS);
    }
    return out;
}

OdbcConnection::OdbcConnection(const std::wstring& dsn, const std::wstring& user, const std::wstring& password)
{
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env), 0, nullptr, "SQLAllocHandle(ENV)");
    // The version must be set before a connection handle can be allocated from the environment.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    try {
        Check(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), SQL_HANDLE_ENV, m_env, "SQLAllocHandle(DBC)");
        std::u16string d = Units(dsn), u = LoginText(user), p = LoginText(password);
        Check(SQLConnectW(m_dbc, Ptr(d), SQL_NTS, Ptr(u), SQL_NTS, Ptr(p), SQL_NTS), SQL_HANDLE_DBC, m_dbc,
              "SQLConnectW(" + Utf16ToUtf8(dsn) + ")");
        if (dsn == kSqlServerDsn)
            Execute(Utf8ToUtf16(std::string(TestsSessionMark)));
    } catch (...) {
        // The destructor does not run when a constructor throws, so a failed connect has to
        // release its handles here, the connection before its environment.
        if (m_dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        throw;
    }
}

OdbcConnection::~OdbcConnection()
{
    // A connection handle can be freed only once disconnected, and the environment only after its
    // connections.
    SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

std::wstring OdbcConnection::Info(SQLUSMALLINT type) const
{
    SQLWCHAR value[512] = {};
    SQLSMALLINT length = 0;
    // SQLGetInfoW counts in bytes: a name of 6 units reports 12, hence the division below. Only
    // information types with a text value fit this buffer.
    Check(SQLGetInfoW(m_dbc, type, value, sizeof value, &length), SQL_HANDLE_DBC, m_dbc, "SQLGetInfoW");
    return FromUtf16Units(reinterpret_cast<const char16_t*>(value), static_cast<size_t>(length) / sizeof(SQLWCHAR));
}

long long OdbcConnection::Execute(const std::wstring& sql) const
{
    Statement s(m_dbc);
    // ODBC 3 reports SQL_NO_DATA for an UPDATE or DELETE that touched no row, which is a count of
    // 0 here.
    if (s.Run(sql) == SQL_NO_DATA)
        return 0;
    SQLLEN count = 0;
    Check(SQLRowCount(s.stmt, &count), SQL_HANDLE_STMT, s.stmt, "SQLRowCount");
    return count;
}

std::vector<Row> OdbcConnection::Query(const std::wstring& sql) const
{
    Statement s(m_dbc);
    std::vector<Row> rows;
    if (s.Run(sql) == SQL_NO_DATA)
        return rows;
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(s.stmt, &columns), SQL_HANDLE_STMT, s.stmt, "SQLNumResultCols");
    for (;;) {
        const SQLRETURN rc = SQLFetch(s.stmt);
        // This must come before Check, which lets SQL_NO_DATA through and would leave the loop
        // without an end.
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_STMT, s.stmt, "SQLFetch");
        Row row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            std::u16string value;
            std::optional<std::wstring> cell;
            for (;;) {  // long values come in pieces
                SQLWCHAR piece[256];
                SQLLEN indicator = 0;
                const SQLRETURN got = SQLGetData(s.stmt, c, SQL_C_WCHAR, piece, sizeof piece, &indicator);
                if (got == SQL_NO_DATA)
                    break;
                Check(got, SQL_HANDLE_STMT, s.stmt, "SQLGetData");
                if (indicator == SQL_NULL_DATA)
                    break;
                // The buffer holds 255 units and a terminator. A value of 300 units first reports
                // 600 bytes, at least the 512 available, so 255 are taken; the next call reports
                // 90 bytes and gives the last 45.
                size_t units = (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof piece))
                                   ? sizeof piece / sizeof(SQLWCHAR) - 1
                                   : static_cast<size_t>(indicator) / sizeof(SQLWCHAR);
                value.append(reinterpret_cast<const char16_t*>(piece), units);
                // Marks the cell as not NULL, even for an empty text. Conversion waits for the
                // whole value because a surrogate pair may be split between pieces.
                cell = std::wstring();
                if (got == SQL_SUCCESS)
                    break;
            }
            if (cell)
                cell = FromUtf16Units(value);
            row.push_back(cell);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::wstring> OdbcConnection::Scalar(const std::wstring& sql) const
{
    const auto rows = Query(sql);
    // A missing row throws, whereas a NULL in the first cell is returned as nullopt.
    if (rows.empty() || rows.front().empty())
        throw OdbcError("no row from " + Utf16ToUtf8(sql), "");
    return rows.front().front();
}

}  // namespace Orvalin::Stand
