// The stand's forwarding ODBC driver. The driver manager loads it for the
// stand data sources; it loads the PostgreSQL driver and passes every call
// on with the real driver's handles, looking into only a few: connect (to
// learn which RDBMS the data source stands in for), SQL_DBMS_NAME and
// SQL_DBMS_VER (to report that RDBMS) and statement texts (to rewrite the
// few constructs of its dialect that PostgreSQL cannot parse).
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "tests/stand/driver/DataSourceConfig.h"
#include "tests/stand/driver/DialectRewrite.h"

// The build gives the psqlODBC driver it found (tests/stand/CMakeLists.txt).
#ifndef KEL_STAND_DEFAULT_TARGET
#error "KEL_STAND_DEFAULT_TARGET names the psqlODBC driver file"
#endif

using namespace Orvalin::Stand;

namespace {

void* TargetSymbol(const char* name)
{
    static void* library = [] {
        const char* path = std::getenv("KEL_STAND_TARGET_DRIVER");
        if (path == nullptr || *path == '\0')
            path = KEL_STAND_DEFAULT_TARGET;
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            std::fprintf(stderr, "KelStand driver: cannot load %s: %s\n", path, dlerror());
        return handle;
    }();
    return library == nullptr ? nullptr : dlsym(library, name);
}

template <typename Fn>
Fn Target(const char* name)
{
    return reinterpret_cast<Fn>(TargetSymbol(name));
}

// What the driver knows of each open connection and statement.
struct Registry {
    std::mutex mutex;
    std::unordered_map<SQLHDBC, DataSourceConfig> connections;
    std::unordered_map<SQLHSTMT, SQLHDBC> statements;

    DataSourceConfig ConfigOfConnection(SQLHDBC dbc)
    {
        std::lock_guard lock(mutex);
        const auto it = connections.find(dbc);
        return it == connections.end() ? DataSourceConfig{} : it->second;
    }
    Dialect DialectOfStatement(SQLHSTMT stmt)
    {
        std::lock_guard lock(mutex);
        const auto s = statements.find(stmt);
        if (s == statements.end())
            return Dialect::None;
        const auto c = connections.find(s->second);
        return c == connections.end() ? Dialect::None : c->second.dialect;
    }
};

Registry& Known()
{
    static Registry registry;
    return registry;
}

using ExecDirectWFn = SQLRETURN(SQL_API*)(SQLHSTMT, SQLWCHAR*, SQLINTEGER);
using AllocHandleFn = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
using FreeHandleFn = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE);
using DisconnectFn = SQLRETURN(SQL_API*)(SQLHDBC);

// Runs the data source's session statement (its schema search path) on a
// fresh connection. A data source whose session statement fails is not
// usable: the connect is undone and fails.
SQLRETURN AfterConnect(SQLHDBC dbc, SQLRETURN connected, const DataSourceConfig& config)
{
    if (!Orvalin::Succeeded(connected))
        return connected;
    {
        std::lock_guard lock(Known().mutex);
        Known().connections[dbc] = config;
    }
    if (config.sessionSql.empty())
        return connected;
    SQLHSTMT stmt = nullptr;
    SQLRETURN rc = Target<AllocHandleFn>("SQLAllocHandle")(SQL_HANDLE_STMT, dbc, &stmt);
    if (Orvalin::Succeeded(rc)) {
        std::u16string text = ToSqlWide(config.sessionSql);
        rc = Target<ExecDirectWFn>("SQLExecDirectW")(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
        Target<FreeHandleFn>("SQLFreeHandle")(SQL_HANDLE_STMT, stmt);
    }
    if (!Orvalin::Succeeded(rc)) {
        std::fprintf(stderr, "KelStand driver: session statement of %s failed: %s\n", config.dsn.c_str(),
                     config.sessionSql.c_str());
        Target<DisconnectFn>("SQLDisconnect")(dbc);
        std::lock_guard lock(Known().mutex);
        Known().connections.erase(dbc);
        return SQL_ERROR;
    }
    return connected;
}

// Copies a configured information text into an SQLGetInfo buffer, in UTF-16
// units (wide) or UTF-8 bytes; the length is in bytes either way.
SQLRETURN AnswerInfo(const std::string& value, bool wide, SQLPOINTER buffer, SQLSMALLINT bufferLength,
                     SQLSMALLINT* length)
{
    if (wide) {
        const std::u16string units = ToSqlWide(value);
        const size_t bytes = units.size() * sizeof(SQLWCHAR);
        if (length)
            *length = static_cast<SQLSMALLINT>(bytes);
        if (buffer == nullptr || bufferLength < static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)))
            return SQL_SUCCESS_WITH_INFO;
        const size_t room = static_cast<size_t>(bufferLength) / sizeof(SQLWCHAR) - 1;
        const size_t n = std::min(room, units.size());
        std::memcpy(buffer, units.data(), n * sizeof(SQLWCHAR));
        static_cast<SQLWCHAR*>(buffer)[n] = 0;
        return n < units.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    if (length)
        *length = static_cast<SQLSMALLINT>(value.size());
    if (buffer == nullptr || bufferLength < 1)
        return SQL_SUCCESS_WITH_INFO;
    const size_t n = std::min(static_cast<size_t>(bufferLength) - 1, value.size());
    std::memcpy(buffer, value.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
    return n < value.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

const std::string* ConfiguredInfo(const DataSourceConfig& config, SQLUSMALLINT type)
{
    const std::string* value = nullptr;
    if (type == SQL_DBMS_NAME)
        value = &config.dbmsName;
    if (type == SQL_DBMS_VER)
        value = &config.dbmsVersion;
    if (type == SQL_DRIVER_NAME)
        value = &config.driverName;
    return value != nullptr && !value->empty() ? value : nullptr;
}

// The statement text PostgreSQL gets. A text that is not valid UTF-16 goes
// on unchanged, for the real driver to judge.
std::u16string Rewritten(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length)
{
    try {
        return ToSqlWide(RewriteForDialect(Known().DialectOfStatement(stmt), FromSqlWide(text, length)));
    } catch (const std::exception&) {
        if (text == nullptr)
            return {};
        return std::u16string(reinterpret_cast<const char16_t*>(text), SqlWideLength(text, length));
    }
}

// Settings of a data source; a name that is not valid text has none.
DataSourceConfig ConfigOf(const SQLWCHAR* dsn, SQLLEN length, bool connectionString)
{
    try {
        const std::string text = FromSqlWide(dsn, length);
        return ReadDataSourceConfig(connectionString ? DsnFromConnectionString(text) : text);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

#define KEL_ODBC_ENTRY(name, params, args) \
    extern "C" SQLRETURN SQL_API name params \
    { \
        static const auto real = Target<SQLRETURN(SQL_API*) params>(#name); \
        return real == nullptr ? SQL_ERROR : real args; \
    }
#include "tests/stand/driver/ForwardedEntryPoints.inc"
#undef KEL_ODBC_ENTRY

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output)
{
    const auto real = Target<AllocHandleFn>("SQLAllocHandle");
    if (real == nullptr)
        return SQL_ERROR;
    const SQLRETURN rc = real(type, input, output);
    if (type == SQL_HANDLE_STMT && Orvalin::Succeeded(rc)) {
        std::lock_guard lock(Known().mutex);
        Known().statements[*output] = input;
    }
    return rc;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    const auto real = Target<FreeHandleFn>("SQLFreeHandle");
    if (real == nullptr)
        return SQL_ERROR;
    const SQLRETURN rc = real(type, handle);
    if (Orvalin::Succeeded(rc)) {
        std::lock_guard lock(Known().mutex);
        if (type == SQL_HANDLE_STMT)
            Known().statements.erase(handle);
        if (type == SQL_HANDLE_DBC)
            Known().connections.erase(handle);
    }
    return rc;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT)>("SQLFreeStmt");
    if (real == nullptr)
        return SQL_ERROR;
    const SQLRETURN rc = real(stmt, option);
    if (option == SQL_DROP && Orvalin::Succeeded(rc)) {
        std::lock_guard lock(Known().mutex);
        Known().statements.erase(stmt);
    }
    return rc;
}

SQLRETURN SQL_API SQLConnectW(SQLHDBC dbc, SQLWCHAR* dsn, SQLSMALLINT dsnLength, SQLWCHAR* user, SQLSMALLINT userLength,
                              SQLWCHAR* password, SQLSMALLINT passwordLength)
{
    const auto real =
        Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT)>(
            "SQLConnectW");
    if (real == nullptr)
        return SQL_ERROR;
    const DataSourceConfig config = ConfigOf(dsn, dsnLength, false);
    return AfterConnect(dbc, real(dbc, dsn, dsnLength, user, userLength, password, passwordLength), config);
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND window, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR* out,
                                    SQLSMALLINT outLength, SQLSMALLINT* outLengthNeeded, SQLUSMALLINT completion)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                                 SQLSMALLINT*, SQLUSMALLINT)>("SQLDriverConnectW");
    if (real == nullptr)
        return SQL_ERROR;
    const DataSourceConfig config = ConfigOf(in, inLength, true);
    return AfterConnect(dbc, real(dbc, window, in, inLength, out, outLength, outLengthNeeded, completion), config);
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufferLength,
                             SQLSMALLINT* length)
{
    const DataSourceConfig config = Known().ConfigOfConnection(dbc);
    if (const std::string* answer = ConfiguredInfo(config, type))
        return AnswerInfo(*answer, false, value, bufferLength, length);
    const auto real =
        Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*)>("SQLGetInfo");
    return real == nullptr ? SQL_ERROR : real(dbc, type, value, bufferLength, length);
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufferLength,
                              SQLSMALLINT* length)
{
    const DataSourceConfig config = Known().ConfigOfConnection(dbc);
    if (const std::string* answer = ConfiguredInfo(config, type))
        return AnswerInfo(*answer, true, value, bufferLength, length);
    const auto real =
        Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*)>("SQLGetInfoW");
    return real == nullptr ? SQL_ERROR : real(dbc, type, value, bufferLength, length);
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length)
{
    const auto real = Target<ExecDirectWFn>("SQLExecDirectW");
    if (real == nullptr)
        return SQL_ERROR;
    std::u16string sql = Rewritten(stmt, text, length);
    return real(stmt, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS);
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length)
{
    const auto real = Target<ExecDirectWFn>("SQLPrepareW");
    if (real == nullptr)
        return SQL_ERROR;
    std::u16string sql = Rewritten(stmt, text, length);
    return real(stmt, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS);
}

SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC dbc, SQLWCHAR* in, SQLINTEGER inLength, SQLWCHAR* out, SQLINTEGER outChars,
                                SQLINTEGER* outLength)
{
    const auto real = Target<SQLRETURN(SQL_API*)(SQLHDBC, SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER, SQLINTEGER*)>(
        "SQLNativeSqlW");
    if (real == nullptr)
        return SQL_ERROR;
    std::u16string sql;
    try {
        sql = ToSqlWide(RewriteForDialect(Known().ConfigOfConnection(dbc).dialect, FromSqlWide(in, inLength)));
    } catch (const std::exception&) {
        return real(dbc, in, inLength, out, outChars, outLength);
    }
    return real(dbc, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS, out, outChars, outLength);
}

}  // extern "C"
