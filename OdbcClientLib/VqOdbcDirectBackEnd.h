#pragma once
// The back end of the program's own architecture (64-bit, architecture 1): the
// system's ODBC driver manager and installer library, loaded at run time by
// file name and reached through entry points resolved by name. Nothing of
// ODBC is linked at build time.
#include "IVqOdbcBackEnd.h"

#include <array>

namespace Orvalin {

// The entry points, in table order. Four are resolved but serve no operation
// (SQLConnectA, SQLDataSourcesA, SQLDriverConnectW, SQLFreeHandle).
#define VQ_ODBC_FUNCTION_TABLE(X) \
    X(SQLAllocConnect) X(SQLAllocEnv) X(SQLAllocStmt) X(SQLBindCol) X(SQLBindParameter) X(SQLCancel) \
    X(SQLColAttributesW) X(SQLColumnsA) X(SQLColumnsW) X(SQLConfigDataSourceW) X(SQLConnectA) X(SQLConnectW) \
    X(SQLDataSourcesA) X(SQLDataSourcesW) X(SQLDescribeColA) X(SQLDescribeColW) X(SQLDescribeParam) \
    X(SQLDriversW) X(SQLDisconnect) X(SQLDriverConnectW) X(SQLEndTran) X(SQLErrorA) X(SQLErrorW) \
    X(SQLExecDirectA) X(SQLExecDirectW) X(SQLFetch) X(SQLFreeConnect) X(SQLFreeEnv) X(SQLFreeHandle) \
    X(SQLFreeStmt) X(SQLGetConnectAttrW) X(SQLGetDiagFieldA) X(SQLGetDiagFieldW) X(SQLGetDiagRecA) \
    X(SQLGetDiagRecW) X(SQLGetInfoA) X(SQLGetInfoW) X(SQLInstallerErrorW) X(SQLMoreResults) X(SQLNumParams) \
    X(SQLNumResultCols) X(SQLPrepareW) X(SQLRowCount) X(SQLSetConnectAttrW) X(SQLSetConnectOptionW) \
    X(SQLSetStmtAttrW) X(SQLTablesW)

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

    // True when the entry point was found in one of the two libraries.
    bool Has(OdbcFunctionTable::Index index) const { return table_.entries[index] != nullptr; }
    // The resolved address; null when neither library exports the name.
    void* EntryAddress(OdbcFunctionTable::Index index) const { return table_.entries[index]; }

    int Architecture() const override { return VqOdbcArchitecture64; }
    std::optional<std::uint64_t> MaxRowPayload(SQLSMALLINT) const override { return std::nullopt; }

    SQLRETURN FreeEnv(VqOdbcHandle environment) override;
    SQLRETURN FreeConnect(VqOdbcHandle connection) override;
    SQLRETURN AllocEnv(VqOdbcHandle* environment) override;
    SQLRETURN AllocConnect(VqOdbcHandle environment, VqOdbcHandle* connection) override;
    SQLRETURN ConnectW(VqOdbcHandle connection, SQLWCHAR* serverName, SQLWCHAR* userName,
                       SQLWCHAR* authentication) override;
    SQLRETURN Disconnect(VqOdbcHandle connection) override;
    SQLRETURN FreeStmt(VqOdbcHandle statement, SQLUSMALLINT option) override;
    SQLRETURN DataSourcesW(VqOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* serverName,
                           SQLSMALLINT serverNameMax, SQLSMALLINT* serverNameLength, SQLWCHAR* description,
                           SQLSMALLINT descriptionMax, SQLSMALLINT* descriptionLength) override;
    SQLRETURN AllocStmt(VqOdbcHandle connection, VqOdbcHandle* statement) override;
    SQLRETURN Fetch(VqOdbcHandle statement) override;
    SQLRETURN RowCount(VqOdbcHandle statement, SQLLEN* rowCount) override;
    SQLRETURN MoreResults(VqOdbcHandle statement) override;
    SQLRETURN Cancel(VqOdbcHandle statement) override;
    SQLRETURN NumResultCols(VqOdbcHandle statement, SQLSMALLINT* columnCount) override;
    SQLRETURN SetConnectOptionW(VqOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) override;
    SQLRETURN ErrorW(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement, SQLWCHAR* sqlState,
                     SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax,
                     SQLSMALLINT* messageLength) override;
    SQLRETURN ErrorA(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement, SQLCHAR* sqlState,
                     SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT messageMax,
                     SQLSMALLINT* messageLength) override;
    SQLRETURN ExecDirectA(VqOdbcHandle statement, SQLCHAR* text, SQLINTEGER textLength) override;
    SQLRETURN ExecDirectW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength) override;
    SQLRETURN BindCol(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType,
                      SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator) override;
    SQLRETURN BindParameter(VqOdbcHandle statement, SQLUSMALLINT parameterNumber, SQLSMALLINT inputOutputType,
                            SQLSMALLINT valueType, SQLSMALLINT parameterType, SQLULEN columnSize,
                            SQLSMALLINT decimalDigits, SQLPOINTER parameterValue, SQLLEN bufferLength,
                            SQLLEN* indicator) override;
    SQLRETURN GetInfoA(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue,
                       SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) override;
    SQLRETURN GetInfoW(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue,
                       SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) override;
    SQLRETURN ColumnsW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                       SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName, SQLSMALLINT tableLength,
                       SQLWCHAR* columnName, SQLSMALLINT columnLength) override;
    SQLRETURN ColumnsA(VqOdbcHandle statement, SQLCHAR* catalogName, SQLSMALLINT catalogLength, SQLCHAR* schemaName,
                       SQLSMALLINT schemaLength, SQLCHAR* tableName, SQLSMALLINT tableLength, SQLCHAR* columnName,
                       SQLSMALLINT columnLength) override;
    SQLRETURN DescribeParam(VqOdbcHandle statement, SQLUSMALLINT parameterNumber, SQLSMALLINT* dataType,
                            SQLULEN* parameterSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN PrepareW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength) override;
    SQLRETURN ColAttributesW(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLUSMALLINT fieldIdentifier,
                             SQLPOINTER characterAttribute, SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                             SQLLEN* numericAttribute) override;
    SQLRETURN DescribeColA(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLCHAR* columnName,
                           SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                           SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN DescribeColW(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLWCHAR* columnName,
                           SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                           SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) override;
    SQLRETURN TablesW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength, SQLWCHAR* schemaName,
                      SQLSMALLINT schemaLength, SQLWCHAR* tableName, SQLSMALLINT tableLength, SQLWCHAR* tableType,
                      SQLSMALLINT tableTypeLength) override;
    SQLRETURN GetDiagRecW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber, SQLWCHAR* sqlState,
                          SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax,
                          SQLSMALLINT* messageLength) override;
    SQLRETURN GetDiagRecA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber, SQLCHAR* sqlState,
                          SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT messageMax,
                          SQLSMALLINT* messageLength) override;
    SQLRETURN GetDiagFieldW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                            SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                            SQLSMALLINT* stringLength) override;
    SQLRETURN GetDiagFieldA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                            SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                            SQLSMALLINT* stringLength) override;
    SQLRETURN SetStmtAttrW(VqOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                           SQLINTEGER stringLength) override;
    SQLRETURN DriversW(VqOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description,
                       SQLSMALLINT descriptionMax, SQLSMALLINT* descriptionLength, SQLWCHAR* attributes,
                       SQLSMALLINT attributesMax, SQLSMALLINT* attributesLength) override;
    int ConfigDataSourceW(void* parentWindow, std::uint16_t request, const SQLWCHAR* driver,
                          const SQLWCHAR* attributes) override;
    SQLRETURN InstallerErrorW(std::uint16_t errorNumber, std::uint32_t* errorCode, SQLWCHAR* message,
                              std::uint16_t messageMax, std::uint16_t* messageLength) override;
    SQLRETURN EndTran(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT completionType) override;
    SQLRETURN GetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                              SQLINTEGER bufferLength, SQLINTEGER* stringLength) override;
    SQLRETURN SetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                              SQLINTEGER stringLength) override;
    SQLRETURN NumParams(VqOdbcHandle statement, SQLSMALLINT* parameterCount) override;

private:
    OdbcFunctionTable table_;
};

}  // namespace Orvalin
