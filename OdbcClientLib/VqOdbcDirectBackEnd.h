#pragma once
// The back end of the program's own architecture (64-bit, architecture 1): the
// system's ODBC driver manager and installer library, loaded at run time by
// file name and reached through entry points resolved by name. Nothing of
// ODBC is linked at build time.
//
// Texts pass through unchanged, except the names of data sources and drivers.
// unixODBC lists them from its files one byte per code unit, so the names
// DataSourcesW and DriversW return are decoded from those bytes as UTF-8. A
// connect to a data source named outside ASCII goes through the narrow
// SQLConnect with the UTF-8 texts (see ConnectW), which also reaches drivers
// that take UTF-16 texts; where it cannot (see ConnectW) the back end refuses
// the connect itself, with a diagnostic record of its own on the connection.
#include "OdbcClientLib/IVqOdbcBackEnd.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Orvalin {

// The entry points, in table order. Three are resolved but serve no operation
// (SQLDataSourcesA, SQLDriverConnectW, SQLFreeHandle).
// clang-format off
#define VQ_ODBC_FUNCTION_TABLE(X) \
    X(SQLAllocConnect) \
    X(SQLAllocEnv) \
    X(SQLAllocStmt) \
    X(SQLBindCol) \
    X(SQLBindParameter) \
    X(SQLCancel) \
    X(SQLColAttributesW) \
    X(SQLColumnsA) \
    X(SQLColumnsW) \
    X(SQLConfigDataSourceW) \
    X(SQLConnectA) \
    X(SQLConnectW) \
    X(SQLDataSourcesA) \
    X(SQLDataSourcesW) \
    X(SQLDescribeColA) \
    X(SQLDescribeColW) \
    X(SQLDescribeParam) \
    X(SQLDriversW) \
    X(SQLDisconnect) \
    X(SQLDriverConnectW) \
    X(SQLEndTran) \
    X(SQLErrorA) \
    X(SQLErrorW) \
    X(SQLExecDirectA) \
    X(SQLExecDirectW) \
    X(SQLFetch) \
    X(SQLFreeConnect) \
    X(SQLFreeEnv) \
    X(SQLFreeHandle) \
    X(SQLFreeStmt) \
    X(SQLGetConnectAttrW) \
    X(SQLGetDiagFieldA) \
    X(SQLGetDiagFieldW) \
    X(SQLGetDiagRecA) \
    X(SQLGetDiagRecW) \
    X(SQLGetInfoA) \
    X(SQLGetInfoW) \
    X(SQLGetPrivateProfileString) \
    X(SQLInstallerErrorW) \
    X(SQLMoreResults) \
    X(SQLNumParams) \
    X(SQLNumResultCols) \
    X(SQLPrepareW) \
    X(SQLRowCount) \
    X(SQLSetConnectAttrW) \
    X(SQLSetConnectOptionW) \
    X(SQLSetStmtAttrW) \
    X(SQLTablesW)
// clang-format on

struct OdbcFunctionTable {
    enum Index {
#define VQ_ODBC_INDEX(name) name##Index,
        VQ_ODBC_FUNCTION_TABLE(VQ_ODBC_INDEX)
#undef VQ_ODBC_INDEX
            Count
    };
    std::array<void*, Count> entries{};
    void* driverManager = nullptr;
    void* installer = nullptr;
};

class VqOdbcDirectBackEnd final : public IVqOdbcBackEnd {
public:
    // The libraries standing in for the Windows driver manager and installer.
    static constexpr const char* DriverManagerLibrary = "libodbc.so.2";
    static constexpr const char* InstallerLibrary = "libodbcinst.so.2";

    // Loads both libraries and resolves the table; raises a runtime error
    // "Error loading <library>: <loader message>" when a library cannot be
    // loaded. The names can be overridden for tests.
    VqOdbcDirectBackEnd();
    VqOdbcDirectBackEnd(const char* driverManagerLibrary, const char* installerLibrary);
    ~VqOdbcDirectBackEnd() override;
    VqOdbcDirectBackEnd(const VqOdbcDirectBackEnd&) = delete;
    VqOdbcDirectBackEnd& operator=(const VqOdbcDirectBackEnd&) = delete;

    // Makes the process's character type UTF-8 unless it is already (see
    // the constructor); the dispatcher does it before the back end exists.
    static void UseUtf8CharacterType();

    // True when the entry point was found in one of the two libraries.
    bool Has(OdbcFunctionTable::Index index) const { return m_table.entries[index] != nullptr; }
    // The resolved address; null when neither library exports the name.
    void* EntryAddress(OdbcFunctionTable::Index index) const { return m_table.entries[index]; }

    int Architecture() const override { return VqOdbcArchitecture64; }
    std::optional<std::uint64_t> MaxRowPayload(SQLSMALLINT) const override { return std::nullopt; }
    // A driver's call waits on its server in the thread that makes it: the
    // sockets it waits on are shut down (OdbcClientLib/SocketWaits.h). A
    // wait on anything else (a lock of the driver's own, a pipe) is left to
    // end by itself.
    void EndWaitOf(pid_t thread) override;

    VQ_ODBC_BACKEND_OPERATIONS(, override)

private:
    // A connect the back end refused itself: the one diagnostic record of the
    // connection until its next connect, disconnect or release.
    struct Refusal {
        std::u16string sqlState;
        std::u16string message;
        bool taken = false;  // handed out by SQLError, which gives each record once
    };

    // Whether the driver of the data source (named in UTF-8) has the wide
    // SQLConnectW and not the narrow SQLConnect; false when that cannot be told.
    bool DriverTakesOnlyWideConnect(const std::string& dataSource) const;
    void Refuse(VqOdbcHandle connection, std::u16string sqlState, std::u16string message);
    void Forget(VqOdbcHandle connection);
    // The refusal of a connection handle, if any; `take` marks it handed out.
    std::optional<Refusal> RefusalOf(SQLSMALLINT handleType, VqOdbcHandle handle, bool take);
    template <typename Char>
    static SQLRETURN WriteRecord(const Refusal& refusal, Char* sqlState, SQLINTEGER* nativeError, Char* message,
                                 SQLSMALLINT messageMax, SQLSMALLINT* messageLength);
    static SQLRETURN WriteField(const Refusal& refusal, SQLSMALLINT recordNumber, SQLSMALLINT identifier,
                                SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* stringLength, bool wide);

    OdbcFunctionTable m_table;
    std::mutex m_refusalsMutex;
    std::map<VqOdbcHandle, Refusal> m_refusals;
};

}  // namespace Orvalin
