#pragma once
// Settings of one stand data source, read from its odbc.ini section. Both
// stand drivers read them when the driver manager hands them a connect.
//
//   KelDialect      SqlServer | Oracle | Teradata | Db2 | (none)
//   KelDbmsName     SQL_DBMS_NAME the driver reports (else the real driver's)
//   KelDbmsVersion  SQL_DBMS_VER the driver reports (else the real driver's)
//   KelDriverName   SQL_DRIVER_NAME the driver reports (else the real driver's)
//   KelSessionSql   statement run once right after connecting (forwarding)
//   DefaultDatabase Teradata: the session's default database, as the real
//                   driver's key names it; without it a session starts in
//                   its user's default database (DBC.Users) (forwarding)
//   KelScript       answer script (recording)
//   KelLog          file the executed statements are appended to (recording)
#include <sql.h>

#include <string>
#include <string_view>

#include "tests/stand/driver/DialectRewrite.h"

namespace Orvalin::Stand {

struct DataSourceConfig {
    std::string dsn;
    Dialect dialect = Dialect::None;
    std::string dbmsName;
    std::string dbmsVersion;
    std::string driverName;
    std::string sessionSql;
    std::string defaultDatabase;
    std::string script;
    std::string log;
};

DataSourceConfig ReadDataSourceConfig(const std::string& dsn);

// The DSN=... value of a connection string ("" when it has none).
std::string DsnFromConnectionString(std::string_view connection);

// The units of an SQLWCHAR text (count in units, or SQL_NTS); 0 for none.
size_t SqlWideLength(const SQLWCHAR* text, SQLLEN count);
// SQLWCHAR text (count in units, or SQL_NTS) to UTF-8 and back.
std::string FromSqlWide(const SQLWCHAR* text, SQLLEN count);
std::u16string ToSqlWide(std::string_view utf8);

}  // namespace Orvalin::Stand
