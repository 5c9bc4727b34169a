#pragma once
// Opcodes, reply types, sizes and channel names of the shared-memory ODBC
// protocol. The client back end and the server program share this header, so
// neither side can change a layout alone.
#include <cstdint>
#include <string>

namespace Orvalin::Shm {

enum class Opcode : std::uint32_t {
    ErrorA = 0,
    ErrorW = 1,
    GetInfoA = 2,
    GetInfoW = 3,
    FreeEnv = 4,
    FreeConnect = 5,
    AllocEnv = 6,
    AllocConnect = 7,
    ConnectW = 8,
    Disconnect = 9,
    FreeStmt = 10,
    Unused11 = 11,
    DataSourcesW = 12,
    AllocStmt = 13,
    BindCol = 14,
    RowCount = 15,
    MoreResults = 16,
    ColumnsA = 17,
    ColumnsW = 18,
    Cancel = 19,
    NumResultCols = 20,
    DescribeParam = 21,
    PrepareW = 22,
    ColAttributesW = 23,
    DescribeColA = 24,
    DescribeColW = 25,
    TablesW = 26,
    GetDiagRecA = 27,
    GetDiagRecW = 28,
    GetDiagFieldA = 29,
    GetDiagFieldW = 30,
    SetConnectOptionW = 31,
    SetStmtAttrW = 32,
    ExecDirectA = 33,
    ExecDirectW = 34,
    BindParameter = 35,
    EndTran = 36,
    GetConnectAttrW = 37,
    SetConnectAttrW = 38,
    FetchBatch = 39,
};

// The one request of the management channel.
inline constexpr std::uint32_t ManagementRequestOpcode = 0;

enum class ReplyType : std::uint32_t { Result = 0, ServerError = 1 };

// Bytes of the frame header of a request or reply: length word and opcode or
// reply type.
inline constexpr std::uint32_t FrameHeaderSize = 8;

inline constexpr std::uint32_t ManagementChannelSize = 1024;
// Big enough for one reply to carry many fetched rows.
inline constexpr std::uint32_t ThreadChannelSize = 16u * 1024u * 1024u;

// Value bytes one fetch record of `count` values can carry in one reply: the
// channel less the reply header, the record's rc and value count, and the
// number, indicator and byte count of each value.
constexpr std::uint64_t MaxRowPayload(std::uint64_t channelSize, std::uint64_t count)
{
    return channelSize - FrameHeaderSize - 10 * count - 6;
}

inline std::string ManagementChannelName(std::uint64_t processId, std::uint64_t clientNumber)
{
    return "ThreadManagementChannel_" + std::to_string(processId) + "_" + std::to_string(clientNumber);
}

inline std::string ThreadChannelName(std::uint64_t processId, std::uint64_t clientNumber, std::uint64_t threadId)
{
    return "VqOdbcShmThreadEvent_" + std::to_string(processId) + "_" + std::to_string(clientNumber) + "_" +
           std::to_string(threadId);
}

// The management reply's alternatives.
inline constexpr std::uint32_t ServerThreadCreated = 0;
inline constexpr std::uint32_t ServerThreadFailed = 1;

// File descriptors the server program finds open when it starts: the
// management channel's wake-up socket and its shared buffer. Both are
// anonymous, so no other process can open them by name.
inline constexpr int ServerManagementSocketFd = 3;
inline constexpr int ServerManagementBufferFd = 4;

}  // namespace Orvalin::Shm
