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
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace Orvalin {

// A handle as a back end knows it: a driver-manager handle for the direct back
// end, the server's number for it in the shared-memory back end. The
// dispatcher calls these the real handles; its own callers never see them.
using VqOdbcHandle = std::uintptr_t;

// Architecture numbers of the connect call and of ListDataSources.
inline constexpr int VqOdbcArchitecture32 = 0;
inline constexpr int VqOdbcArchitecture64 = 1;

// The operations after MaxRowPayload, declared once for the interface and
// both back ends: each declaration stands between `prefix` and `suffix`
// (virtual and = 0 here, nothing and override in a back end).
#define VQ_ODBC_BACKEND_OPERATIONS(prefix, suffix) \
    prefix SQLRETURN FreeEnv(VqOdbcHandle environment) suffix; \
    prefix SQLRETURN FreeConnect(VqOdbcHandle connection) suffix; \
    prefix SQLRETURN AllocEnv(VqOdbcHandle* environment) suffix; \
    prefix SQLRETURN AllocConnect(VqOdbcHandle environment, VqOdbcHandle* connection) suffix; \
    /* The three texts end with a zero character; no lengths are passed. */ \
    prefix SQLRETURN ConnectW(VqOdbcHandle connection, SQLWCHAR* serverName, SQLWCHAR* userName, \
                              SQLWCHAR* authentication) suffix; \
    prefix SQLRETURN Disconnect(VqOdbcHandle connection) suffix; \
    prefix SQLRETURN FreeStmt(VqOdbcHandle statement, SQLUSMALLINT option) suffix; \
    prefix SQLRETURN DataSourcesW(VqOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* serverName, \
                                  SQLSMALLINT serverNameMax, SQLSMALLINT* serverNameLength, SQLWCHAR* description, \
                                  SQLSMALLINT descriptionMax, SQLSMALLINT* descriptionLength) suffix; \
    prefix SQLRETURN AllocStmt(VqOdbcHandle connection, VqOdbcHandle* statement) suffix; \
    prefix SQLRETURN Fetch(VqOdbcHandle statement) suffix; \
    prefix SQLRETURN RowCount(VqOdbcHandle statement, SQLLEN* rowCount) suffix; \
    prefix SQLRETURN MoreResults(VqOdbcHandle statement) suffix; \
    prefix SQLRETURN Cancel(VqOdbcHandle statement) suffix; \
    prefix SQLRETURN NumResultCols(VqOdbcHandle statement, SQLSMALLINT* columnCount) suffix; \
    prefix SQLRETURN SetConnectOptionW(VqOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) suffix; \
    prefix SQLRETURN ErrorW(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement, \
                            SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax, \
                            SQLSMALLINT* messageLength) suffix; \
    prefix SQLRETURN ErrorA(VqOdbcHandle environment, VqOdbcHandle connection, VqOdbcHandle statement, \
                            SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT messageMax, \
                            SQLSMALLINT* messageLength) suffix; \
    prefix SQLRETURN ExecDirectA(VqOdbcHandle statement, SQLCHAR* text, SQLINTEGER textLength) suffix; \
    prefix SQLRETURN ExecDirectW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength) suffix; \
    prefix SQLRETURN BindCol(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType, \
                             SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator) suffix; \
    prefix SQLRETURN BindParameter(VqOdbcHandle statement, SQLUSMALLINT parameterNumber, SQLSMALLINT inputOutputType, \
                                   SQLSMALLINT valueType, SQLSMALLINT parameterType, SQLULEN columnSize, \
                                   SQLSMALLINT decimalDigits, SQLPOINTER parameterValue, SQLLEN bufferLength, \
                                   SQLLEN* indicator) suffix; \
    prefix SQLRETURN GetInfoA(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue, \
                              SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) suffix; \
    prefix SQLRETURN GetInfoW(VqOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER infoValue, \
                              SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) suffix; \
    prefix SQLRETURN ColumnsW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength, \
                              SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName, \
                              SQLSMALLINT tableLength, SQLWCHAR* columnName, SQLSMALLINT columnLength) suffix; \
    prefix SQLRETURN ColumnsA(VqOdbcHandle statement, SQLCHAR* catalogName, SQLSMALLINT catalogLength, \
                              SQLCHAR* schemaName, SQLSMALLINT schemaLength, SQLCHAR* tableName, \
                              SQLSMALLINT tableLength, SQLCHAR* columnName, SQLSMALLINT columnLength) suffix; \
    prefix SQLRETURN DescribeParam(VqOdbcHandle statement, SQLUSMALLINT parameterNumber, SQLSMALLINT* dataType, \
                                   SQLULEN* parameterSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) suffix; \
    prefix SQLRETURN PrepareW(VqOdbcHandle statement, SQLWCHAR* text, SQLINTEGER textLength) suffix; \
    prefix SQLRETURN ColAttributesW(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLUSMALLINT fieldIdentifier, \
                                    SQLPOINTER characterAttribute, SQLSMALLINT bufferLength, \
                                    SQLSMALLINT* stringLength, SQLLEN* numericAttribute) suffix; \
    prefix SQLRETURN DescribeColA(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLCHAR* columnName, \
                                  SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType, \
                                  SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) suffix; \
    prefix SQLRETURN DescribeColW(VqOdbcHandle statement, SQLUSMALLINT columnNumber, SQLWCHAR* columnName, \
                                  SQLSMALLINT bufferLength, SQLSMALLINT* nameLength, SQLSMALLINT* dataType, \
                                  SQLULEN* columnSize, SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) suffix; \
    prefix SQLRETURN TablesW(VqOdbcHandle statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength, \
                             SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName, \
                             SQLSMALLINT tableLength, SQLWCHAR* tableType, SQLSMALLINT tableTypeLength) suffix; \
    prefix SQLRETURN GetDiagRecW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber, \
                                 SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message, \
                                 SQLSMALLINT messageMax, SQLSMALLINT* messageLength) suffix; \
    prefix SQLRETURN GetDiagRecA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber, \
                                 SQLCHAR* sqlState, SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT messageMax, \
                                 SQLSMALLINT* messageLength) suffix; \
    prefix SQLRETURN GetDiagFieldW(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber, \
                                   SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength, \
                                   SQLSMALLINT* stringLength) suffix; \
    prefix SQLRETURN GetDiagFieldA(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT recordNumber, \
                                   SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength, \
                                   SQLSMALLINT* stringLength) suffix; \
    prefix SQLRETURN SetStmtAttrW(VqOdbcHandle statement, SQLINTEGER attribute, SQLPOINTER value, \
                                  SQLINTEGER stringLength) suffix; \
    prefix SQLRETURN DriversW(VqOdbcHandle environment, SQLUSMALLINT direction, SQLWCHAR* description, \
                              SQLSMALLINT descriptionMax, SQLSMALLINT* descriptionLength, SQLWCHAR* attributes, \
                              SQLSMALLINT attributesMax, SQLSMALLINT* attributesLength) suffix; \
    /* Installer function: the installer's true (non-zero) / false result, not an ODBC return code. */ \
    prefix int ConfigDataSourceW(void* parentWindow, std::uint16_t request, const SQLWCHAR* driver, \
                                 const SQLWCHAR* attributes) suffix; \
    /* Installer function. */ \
    prefix SQLRETURN InstallerErrorW(std::uint16_t errorNumber, std::uint32_t* errorCode, SQLWCHAR* message, \
                                     std::uint16_t messageMax, std::uint16_t* messageLength) suffix; \
    prefix SQLRETURN EndTran(SQLSMALLINT handleType, VqOdbcHandle handle, SQLSMALLINT completionType) suffix; \
    prefix SQLRETURN GetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value, \
                                     SQLINTEGER bufferLength, SQLINTEGER* stringLength) suffix; \
    prefix SQLRETURN SetConnectAttrW(VqOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value, \
                                     SQLINTEGER stringLength) suffix; \
    prefix SQLRETURN NumParams(VqOdbcHandle statement, SQLSMALLINT* parameterCount) suffix;

// A back end's call that the program's cancel ended where it could not be
// ended in place: the call fails as a cancelled call does.
class BackEndCallCancelled : public std::runtime_error {
public:
    BackEndCallCancelled() : std::runtime_error("Operation has been cancelled") {}
};

class IVqOdbcBackEnd {
public:
    virtual ~IVqOdbcBackEnd() = default;

    // 0 for 32-bit, 1 for 64-bit.
    virtual int Architecture() const = 0;
    // The most value bytes one reply can carry for `count` values; empty means
    // no limit.
    virtual std::optional<std::uint64_t> MaxRowPayload(SQLSMALLINT count) const = 0;
    // Ends the wait on its server of the call that `thread` makes now, for
    // a call the cancel reached (or the cancel's own request) that has not
    // ended in its time: the call then fails, its connection lost. A back
    // end whose waits end by themselves at the cancel does nothing. May be
    // called on a thread that runs no call at all, or another call.
    virtual void EndWaitOf(pid_t thread) { static_cast<void>(thread); }

    VQ_ODBC_BACKEND_OPERATIONS(virtual, = 0)
};

}  // namespace Orvalin
