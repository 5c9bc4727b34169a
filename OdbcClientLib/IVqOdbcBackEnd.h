#pragma once
// What the ODBC dispatcher asks of a driver-manager back end. One back end
// serves one driver-manager architecture: the direct back end the program's
// own (64-bit, architecture 1), the shared-memory back end the other one
// (32-bit, architecture 0) through a server process.
//
// Every operation after MaxRowPayload has the arguments and the return code of
// the ODBC function of the same name, with each handle replaced by a
// VqOdbcHandle. Texts are UTF-16 (SQLWCHAR is 16-bit with unixODBC: never
// define SQL_WCHART_CONVERT).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <optional>

namespace Orvalin {

// A handle as a back end knows it: a driver-manager handle for the direct back
// end, the server's number for it in the shared-memory back end. The
// dispatcher calls these the real handles; its own callers never see them.
using VqOdbcHandle = std::uintptr_t;

// Architecture numbers of the connect call and of ListDataSources.
inline constexpr int VqOdbcArchitecture32 = 0;
inline constexpr int VqOdbcArchitecture64 = 1;

class IVqOdbcBackEnd {
public:
    virtual ~IVqOdbcBackEnd() = default;

    // 0 for 32-bit, 1 for 64-bit.
    virtual int Architecture() const = 0;
    // The most value bytes one reply can carry for `count` values; empty means
    // no limit.
    virtual std::optional<std::uint64_t> MaxRowPayload(SQLSMALLINT count) const = 0;

    virtual SQLRETURN FreeEnv(VqOdbcHandle environment) = 0;
    virtual SQLRETURN FreeConnect(VqOdbcHandle connection) = 0;
    virtual SQLRETURN AllocEnv(VqOdbcHandle* environment) = 0;
    virtual SQLRETURN AllocConnect(VqOdbcHandle environment, VqOdbcHandle* connection) = 0;
    // The three texts end with a zero character; no lengths are passed.
    virtual SQLRETURN ConnectW(VqOdbcHandle connection, SQLWCHAR* serverName, SQLWCHAR* userName,
                               SQLWCHAR* authentication) = 0;
    virtual SQLRETURN Disconnect(VqOdbcHandle connection) = 0;
    virtual SQLRETURN FreeStmt(VqOdbcHandle statement, SQLUSMALLINT option) = 0;
    virtual SQLRETURN DataSourcesW(VqOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* serverName,
                                   SQLSMALLINT serverNameMax, SQLSMALLINT* serverNameLength, SQLWCHAR* description,
                                   SQLSMALLINT descriptionMax, SQLSMALLINT* descriptionLength) = 0;
    virtual SQLRETURN AllocStmt(VqOdbcHandle connection, VqOdbcHandle* statement) = 0;
    virtual SQLRETURN Fetch(VqOdbcHandle statement) = 0;
    virtual SQLRETURN RowCount(VqOdbcHandle statement, SQLLEN* rowCount) = 0;
    virtual SQLRETURN MoreResults(VqOdbcHandle statement) = 0;
    virtual SQLRETURN Cancel(VqOdbcHandle statement) = 0;
    virtual SQLRETURN NumResultCols(VqOdbcHandle statement, SQLSMALLINT* columnCount) = 0;
    virtual SQLRETURN SetConnectOptionW(VqOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) = 0;
    virtual SQLRETURN ErrorW(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement,
                             SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                             SQLSMALLINT messageMax, SQLSMALLINT* messageLength) = 0;
    virtual SQLRETURN ErrorA(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement,
                             SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT messageMax,
                             SQLSMALLINT* messageLength) = 0;
    virtual SQLRETURN ExecDirectA(VqOdbcHandle statement, SQLCHAR* text, SQLINTEGER textLength) = 0;
    virtual SQLRETURN ExecDirectW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength) = 0;
    virtual SQLRETURN BindCol(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType,
                              SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator) = 0;
    virtual SQLRETURN BindParameter(VqOdbcHandle statement, SQLUSMALLINT parameterNumber,
                                    SQLSMALLINT inputOutputType, SQLSMALLINT valueType, SQLSMALLINT parameterType,
                                    SQLULEN columnSize, SQLSMALLINT decimalDigits, SQLPOINTER parameterValue,
                                    SQLLEN bufferLength, SQLLEN* indicator) = 0;
    virtual SQLRETURN GetInfoA(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue,
                               SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) = 0;
    virtual SQLRETURN GetInfoW(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue,
                               SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) = 0;
    virtual SQLRETURN ColumnsW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                               SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName,
                               SQLSMALLINT tableLength, SQLWCHAR* columnName, SQLSMALLINT columnLength) = 0;
    virtual SQLRETURN ColumnsA(VqOdbcHandle statement, SQLCHAR* catalogName, SQLSMALLINT catalogLength,
                               SQLCHAR* schemaName, SQLSMALLINT schemaLength, SQLCHAR* tableName,
                               SQLSMALLINT tableLength, SQLCHAR* columnName, SQLSMALLINT columnLength) = 0;
    virtual SQLRETURN DescribeParam(VqOdbcHandle statement, SQLUSMALLINT parameterNumber, SQLSMALLINT* dataType,
                                    SQLULEN* parameterSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) = 0;
    virtual SQLRETURN PrepareW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength) = 0;
    virtual SQLRETURN ColAttributesW(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLUSMALLINT fieldIdentifier,
                                     SQLPOINTER characterAttribute, SQLSMALLINT bufferLength,
                                     SQLSMALLINT* stringLength, SQLLEN* numericAttribute) = 0;
    virtual SQLRETURN DescribeColA(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLCHAR* columnName,
                                   SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                   SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) = 0;
    virtual SQLRETURN DescribeColW(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLWCHAR* columnName,
                                   SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                   SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) = 0;
    virtual SQLRETURN TablesW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                              SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName,
                              SQLSMALLINT tableLength, SQLWCHAR* tableType, SQLSMALLINT tableTypeLength) = 0;
    virtual SQLRETURN GetDiagRecW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                  SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                                  SQLSMALLINT messageMax, SQLSMALLINT* messageLength) = 0;
    virtual SQLRETURN GetDiagRecA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                  SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message,
                                  SQLSMALLINT messageMax, SQLSMALLINT* messageLength) = 0;
    virtual SQLRETURN GetDiagFieldW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                    SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                                    SQLSMALLINT* stringLength) = 0;
    virtual SQLRETURN GetDiagFieldA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber,
                                    SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                                    SQLSMALLINT* stringLength) = 0;
    virtual SQLRETURN SetStmtAttrW(VqOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value,
                                   SQLINTEGER stringLength) = 0;
    virtual SQLRETURN DriversW(VqOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description,
                               SQLSMALLINT descriptionMax, SQLSMALLINT* descriptionLength, SQLWCHAR* attributes,
                               SQLSMALLINT attributesMax, SQLSMALLINT* attributesLength) = 0;
    // Installer function: the installer's true (non-zero) / false result, not
    // an ODBC return code.
    virtual int ConfigDataSourceW(void* parentWindow, std::uint16_t request, const SQLWCHAR* driver,
                                  const SQLWCHAR* attributes) = 0;
    // Installer function.
    virtual SQLRETURN InstallerErrorW(std::uint16_t errorNumber, std::uint32_t* errorCode, SQLWCHAR* message,
                                      std::uint16_t messageMax, std::uint16_t* messageLength) = 0;
    virtual SQLRETURN EndTran(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT completionType) = 0;
    virtual SQLRETURN GetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                      SQLINTEGER bufferLength, SQLINTEGER* stringLength) = 0;
    virtual SQLRETURN SetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                      SQLINTEGER stringLength) = 0;
    virtual SQLRETURN NumParams(VqOdbcHandle statement, SQLSMALLINT* parameterCount) = 0;
};

}  // namespace Orvalin
