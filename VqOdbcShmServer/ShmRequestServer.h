#pragma once
// The server side of the shared-memory ODBC protocol: decodes one request from
// a channel buffer, performs it through a back end of the server's own
// architecture and writes the reply over the request in the same buffer.
//
// The client's buffers are out of reach here, so the server binds columns and
// parameters to buffers of its own, of the lengths the client announced, and
// ships their contents in value blocks: parameter values arrive with the
// execute request, output parameters leave with its reply, and fetched rows
// leave in batches of as many rows as fit one reply.
#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/VqOdbcTypes.h"
#include "OdbcClientLib/IVqOdbcBackEnd.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Orvalin::Shm {

class ShmRequestServer {
public:
    explicit ShmRequestServer(IVqOdbcBackEnd& backEnd) : m_backEnd(backEnd) {}

    // Serves the request framed at the start of `buffer` and leaves the
    // reply frame there. Failures of the server itself become a reply of
    // type 1 with their text.
    void Serve(std::uint8_t* buffer, std::size_t size);

    // Rows of the first fetch reply after an execute; each further reply of
    // the same result doubles it, up to what the channel holds. A caller that
    // reads one row does not make the server read the whole result.
    static constexpr std::uint32_t FirstBatchRows = 64;

    struct Column {
        std::int16_t cType = 0;
        std::int16_t inputOutputType = 0;
        std::uint32_t bufferLength = 0;  // what the buffer can really hold
        std::vector<std::uint8_t> buffer;
        SQLLEN indicator = 0;
    };

    struct Statement {
        std::int32_t connection = 0;
        std::map<std::uint16_t, std::unique_ptr<Column>> columns;
        std::map<std::uint16_t, std::unique_ptr<Column>> parameters;
        // Buffers the driver may still point to after a failed rebind; they
        // live as long as the statement.
        std::vector<std::unique_ptr<Column>> retired;
        std::uint32_t batchRows = FirstBatchRows;
        std::mutex mutex;
    };

private:
    class Reply;

    void Dispatch(std::uint32_t opcode, BufferView& arguments, Reply& reply);

    // Handle numbers the client sees: int32 values standing for the back
    // end's pointer-sized handles. An unknown number stands for the null
    // handle, which the driver manager answers with SQL_INVALID_HANDLE.
    std::int32_t AddHandle(VqOdbcHandle handle);
    VqOdbcHandle Lookup(std::int32_t number);
    void RemoveHandle(std::int32_t number);
    std::shared_ptr<Statement> FindStatement(std::int32_t number);

    void FetchBatch(std::int32_t number, Reply& reply);

    IVqOdbcBackEnd& m_backEnd;
    std::mutex m_mutex;
    std::int32_t m_nextNumber = 1;
    std::unordered_map<std::int32_t, VqOdbcHandle> m_handles;
    std::unordered_map<std::int32_t, std::shared_ptr<Statement>> m_statements;
};

}  // namespace Orvalin::Shm
