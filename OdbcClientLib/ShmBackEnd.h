#pragma once
// The back end of the other architecture (32-bit, architecture 0): every
// operation becomes a request to the server program over the calling
// thread's shared-memory channel. Caller-owned buffers cannot be reached from
// the server, so bindings are recorded here: parameter values travel with
// the execute request, output parameters and fetched rows come back in value
// blocks that are applied to the caller's buffers, and fetches are batched.
#include "IVqOdbcBackEnd.h"
#include "ShmClient.h"

#include <memory>

namespace Orvalin {

class VqOdbcShmBackEnd final : public IVqOdbcBackEnd {
public:
    // Without a factory the server programs are started from the running
    // program's folder.
    explicit VqOdbcShmBackEnd(int architecture = VqOdbcArchitecture32,
                              std::unique_ptr<IShmServerFactory> factory = nullptr);
    ~VqOdbcShmBackEnd() override;

    ShmClient& Client() noexcept { return *client_; }

    int Architecture() const override { return architecture_; }
    std::optional<std::uint64_t> MaxRowPayload(SQLSMALLINT count) const override;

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
    template <typename Write, typename Read>
    auto Request(Shm::Opcode opcode, Write&& write, Read&& read);

    int architecture_;
    std::unique_ptr<ShmClient> client_;
};

// Stores a received value into a caller's output buffer of `bufferLength`
// bytes; nothing when the address is null.
void SetVariantOutParam(void* target, std::int64_t bufferLength, const VariantValue& value);

// Registers the shared-memory back end for architecture 0 with the
// dispatcher; the program entry calls it before the dispatcher is first used.
void RegisterShmBackEnd();

}  // namespace Orvalin
