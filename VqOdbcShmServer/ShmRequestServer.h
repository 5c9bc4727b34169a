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
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orvalin::Shm {

class ShmRequestServer {
public:
    explicit ShmRequestServer(IVqOdbcBackEnd& backEnd) : m_backEnd(backEnd) {}

    // Serves the request framed at the start of `buffer` and leaves the
    // reply frame there. Failures of the server itself become a reply of
    // type 1 with their text. Returns the statement of a fetch request, whose
    // next rows ReadAhead may read while the client works through the reply;
    // 0 for any other request.
    std::int32_t Serve(std::uint8_t* buffer, std::size_t size);

    // Reads the next batch of rows of `statement` into a buffer of the
    // server's own, when its last batch filled its reply with rows that all
    // succeeded, so that the next fetch request only copies them into its
    // reply: the driver's work on the rows overlaps the client's. `replyRoom`
    // is the most a reply of the channel holds after its frame header. A
    // batch read ahead is what that fetch request would have read and
    // replied; any other request reads none. Never throws: a failure is the
    // reply of that fetch request.
    void ReadAhead(std::int32_t statement, std::size_t replyRoom) noexcept;

    // Rows of the first fetch reply after an execute; each further reply of
    // the same result doubles it, up to what the channel holds. A caller that
    // reads one row does not make the server read the whole result.
    static constexpr std::uint32_t FirstBatchRows = 64;
    // A reply takes no more rows once it holds this many bytes.
    static constexpr std::size_t BatchBytes = std::size_t{1} << 20;

    struct Column {
        std::int16_t cType = 0;
        std::int16_t inputOutputType = 0;
        std::uint32_t bufferLength = 0;  // what the buffer can really hold
        std::vector<std::uint8_t> buffer;
        SQLLEN indicator = 0;
    };

    // A batch of rows read ahead: the rows as a fetch reply carries them, or
    // the failure that reply carries instead.
    struct ReadAheadBatch {
        std::size_t size = 0;  // bytes of the rows, at the start of the statement's staging buffer
        std::optional<std::string> failure;
        bool moreLikely = false;  // it ended for want of room, after rows that all succeeded
    };

    struct Statement {
        std::int32_t connection = 0;
        std::map<std::uint16_t, std::unique_ptr<Column>> columns;
        std::map<std::uint16_t, std::unique_ptr<Column>> parameters;
        // Buffers the driver may still point to after a failed rebind; they
        // live as long as the statement.
        std::vector<std::unique_ptr<Column>> retired;
        std::uint32_t batchRows = FirstBatchRows;
        // The last batch replied ended for want of room, after rows that all
        // succeeded: the next is worth reading ahead.
        bool readAheadDue = false;
        std::optional<ReadAheadBatch> readAhead;
        // Where rows are read ahead; kept as long as the statement, so that
        // its pages are touched once.
        std::unique_ptr<std::uint8_t[]> staging;
        std::size_t stagingSize = 0;
        // A row fetched from the driver for a batch that had no room left for
        // it, as the next batch carries it first (empty for none), and its
        // return code.
        std::vector<std::uint8_t> pendingRow;
        SQLRETURN pendingRc = SQL_SUCCESS;
        std::mutex mutex;

        // Back to the first batch of a new result (or none); rows read ahead
        // of the old one go.
        void StartResult() noexcept;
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
    // Fetches the next batch of rows of the statement into `out`; true when
    // it ended for want of room and every row succeeded.
    bool WriteBatch(Statement& statement, VqOdbcHandle real, BufferView& out);

    IVqOdbcBackEnd& m_backEnd;
    std::mutex m_mutex;
    std::int32_t m_nextNumber = 1;
    std::unordered_map<std::int32_t, VqOdbcHandle> m_handles;
    std::unordered_map<std::int32_t, std::shared_ptr<Statement>> m_statements;
};

}  // namespace Orvalin::Shm
