#pragma once
// Small ODBC client for tests: connects through the real unixODBC driver
// manager (UTF-16 entry points), runs statements and reads every result
// value as text. Failures throw OdbcError with the driver's diagnostics.
#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvalin::Stand {

struct OdbcError : std::runtime_error {
    OdbcError(const std::string& what, std::string sqlState) : std::runtime_error(what), state(std::move(sqlState)) {}
    std::string state;  // SQLSTATE of the first diagnostic record
};

using Row = std::vector<std::optional<std::wstring>>;  // nullopt is NULL

// A connection of the test's own. On the SQL Server stand data source it is
// marked as such (driver/SqlServerRules.h, TestsSessionMark): the rows a test
// writes there to set a repository up take the identity keys it gives them,
// as they would under SET IDENTITY_INSERT; the program's sessions keep every
// rule.
class OdbcConnection {
public:
    OdbcConnection(const std::wstring& dsn, const std::wstring& user, const std::wstring& password);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // An SQLGetInfoW text (SQL_DBMS_NAME, SQL_DRIVER_NAME, ...).
    std::wstring Info(SQLUSMALLINT type) const;
    // Runs a statement; returns its row count (SQLRowCount; 0 on SQL_NO_DATA).
    long long Execute(const std::wstring& sql) const;
    // Runs a statement and returns the rows of its first result set.
    std::vector<Row> Query(const std::wstring& sql) const;
    // Value of the first column of the first row (throws when there is no row).
    std::optional<std::wstring> Scalar(const std::wstring& sql) const;

    SQLHDBC Handle() const { return m_dbc; }

private:
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
};

// "[SQLSTATE] message" lines of every diagnostic record of a handle.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle, std::string* firstState = nullptr);

}  // namespace Orvalin::Stand
