#pragma once
// The transport of the shared-memory back end: one channel per calling thread,
// each served by a thread of its own in the server program, and a management
// channel through which the client asks the server for such a thread.
//
// A channel is a shared buffer and a wake-up socket pair. The client writes a
// request at the start of the buffer and wakes the server; the server writes
// its reply over the request and wakes the client. Both objects are
// anonymous and owner-only: the server receives them as descriptors, the
// management channel's at start and a thread channel's along with the
// management request, so no other process can read the SQL and passwords
// that cross them or forge a reply.
#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/ShmChannel.h"
#include "OdbcBridgeCommonLib/ShmProtocol.h"
#include "OdbcBridgeCommonLib/VqOdbcTypes.h"
#include "OdbcClientLib/ShmServerProcess.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvalin {

class SharedMemoryBufferClient {
public:
    // The server ended (or closed the channel) while a request was sent or
    // waited for. The handle is the server's process id for the management
    // channel, the server thread's id for a thread channel.
    class SendCanceledException : public std::runtime_error {
    public:
        explicit SendCanceledException(std::uint64_t handle);
        std::uint64_t Handle() const noexcept { return m_handle; }

    private:
        std::uint64_t m_handle;
    };

    // The server ended, not by the program's cancel: its failure names it.
    class ServerEndedException : public SendCanceledException {
    public:
        ServerEndedException(std::uint64_t handle, std::string text);
        const char* what() const noexcept override { return m_text.c_str(); }

    private:
        std::string m_text;
    };

    // A reply of type 1: the server's own failure.
    class ServerException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    SharedMemoryBufferClient(const std::string& baseName, std::uint32_t bufferSize);

    const std::string& BaseName() const noexcept { return m_baseName; }
    std::uint32_t BufferSize() const noexcept { return m_bufferSize; }
    std::uint8_t* Buffer() const noexcept { return m_buffer.Data(); }

    // A fresh socket pair for a (new) server: the client keeps one end and
    // the caller hands the returned end to the server and then closes it, so
    // that the server's end closes by itself when the server ends. With
    // `attestSender`, every wake-up carries the kernel-attested pid of its
    // sender (see SetExpectedSender).
    Shm::UniqueFd NewServerEnd(bool attestSender);
    int BufferFd() const noexcept { return m_buffer.Fd(); }

    // The value named by a cancelled send; with an expected sender, a reply
    // woken by any other process is refused.
    void SetCancelHandle(std::uint64_t handle) noexcept { m_cancelHandle = handle; }
    // The server this channel's requests go to. With it, each wait for a
    // reply is one of the program's listed waits: past its grace the
    // program's cancel ends the server (which may be stopped, or held in its
    // driver), and the request fails as cancelled (BackEndCallCancelled); a
    // server that ends otherwise is reaped and named in the failure
    // (ServerEndedException).
    void SetServer(std::shared_ptr<ServerLife> life) { m_life = std::move(life); }
    // Whether the channel can carry a request: its server has not ended, and
    // no reply is owed on it.
    bool Usable() const;
    void SetExpectedSender(pid_t pid) noexcept { m_expectedSender = pid; }

    // One exchange: frames the opcode and the arguments that `writeArguments`
    // writes, wakes the server (passing `fds` along), waits for the reply and
    // returns the payload of a type-0 reply as a view into the channel
    // buffer, valid until the next exchange on this channel.
    template <typename WriteArguments>
    BufferView Call(std::uint32_t opcode, WriteArguments&& writeArguments, std::span<const int> fds = {})
    {
        {
            FramedBufferWriter writer(m_buffer.Data(), m_bufferSize);
            writer.View().Write<std::uint32_t>(opcode);
            writeArguments(writer.View());
        }
        return Exchange(fds);
    }

private:
    BufferView Exchange(std::span<const int> fds);
    BufferView ReadReply();
    [[noreturn]] void ThrowServerGone();

    std::string m_baseName;
    std::uint32_t m_bufferSize;
    Shm::SharedBuffer m_buffer;
    Shm::UniqueFd m_socket;
    std::uint64_t m_cancelHandle = 0;
    pid_t m_expectedSender = 0;
    std::shared_ptr<ServerLife> m_life;
};

// What a wait for the shared-memory server's reply is among the program's
// listed waits. Its grace is a statement's until the dispatcher lets it go
// (VqOdbcDispatcher::CancelGrace and LetGoAfter): a statement the server
// still answers ends by its own cancel first, and one that does not is let
// go, its server ended, when a call of the direct back end would be.
inline constexpr std::string_view ServerCallWaitKind = "server call";
inline constexpr std::chrono::milliseconds ServerCallGrace{1300};

// Every server process this process starts has a serial of its own (from
// 1, never reused), by which a handle it made can be told from one a later
// server made: a server's handles mean nothing to the next one.
std::uint32_t RegisterServerLife(std::shared_ptr<ServerLife> life);
// The life of the server of that serial; none for 0 or an unknown serial.
std::shared_ptr<ServerLife> ServerLifeOf(std::uint32_t serial);

struct ShmThreadChannel {
    std::string baseName;
    SharedMemoryBufferClient channel;
    std::uint32_t serverThreadId = 0;
    // The serial of the server the channel is served by (0: one that is no
    // process of this client's).
    std::uint32_t serverSerial = 0;
    // The statement whose fetched rows may still be read from the last reply
    // in this channel's buffer (0 for none). Only the channel's own thread
    // reads or sets it.
    std::int32_t residentStatement = 0;

    ShmThreadChannel(std::string name, std::uint32_t size) : baseName(name), channel(name, size) {}
};

// One statement allocated through the shared-memory back end.
struct ShmStatementRecord {
    std::int32_t connection = 0;
    std::vector<BoundBuffer> boundColumns;
    std::vector<BoundParameter> boundParameters;
    // The rows of the last fetch reply not read yet: read where the reply
    // left them in the channel (which the record keeps mapped meanwhile),
    // until another request needs the channel and they move to fetchCache.
    std::shared_ptr<ShmThreadChannel> fetchChannel;
    std::vector<std::uint8_t> fetchCache;
    const std::uint8_t* fetchData = nullptr;
    std::size_t fetchSize = 0;
    std::size_t fetchPosition = 0;  // read position in the rows

    bool FetchCacheEmpty() const noexcept { return fetchPosition >= fetchSize; }
    void ClearFetchCache() noexcept
    {
        fetchChannel.reset();
        fetchCache.clear();
        fetchData = nullptr;
        fetchSize = 0;
        fetchPosition = 0;
    }
    // The rows of a reply just received in `channel`.
    void TakeFetchReply(const std::shared_ptr<ShmThreadChannel>& channel, const BufferView& reply)
    {
        ClearFetchCache();
        fetchChannel = channel;
        fetchData = reply.Position();
        fetchSize = reply.Remaining();
    }
    // Copies the rows not read yet out of the channel.
    void KeepFetchRows()
    {
        fetchCache.assign(fetchData + fetchPosition, fetchData + fetchSize);
        fetchChannel.reset();
        fetchData = fetchCache.data();
        fetchSize = fetchCache.size();
        fetchPosition = 0;
    }
};

class ShmClient {
public:
    ShmClient(int architecture, std::unique_ptr<IShmServerFactory> factory);
    ~ShmClient();
    ShmClient(const ShmClient&) = delete;
    ShmClient& operator=(const ShmClient&) = delete;

    int Architecture() const noexcept { return m_architecture; }
    std::uint32_t ThreadChannelSize() const noexcept { return m_threadChannelSize; }
    std::string ManagementChannelName() const;

    // The calling thread's channel, created on first use. Held by the caller
    // for the length of one request.
    std::shared_ptr<ShmThreadChannel> GetThreadChannel();
    // The same, free for a new request: fetched rows still read from its
    // last reply are first copied out to their statement.
    std::shared_ptr<ShmThreadChannel> GetRequestChannel();
    // Does that for `channel`; the caller holds StatementRecordsMutex.
    void ReleaseResidentRowsLocked(ShmThreadChannel& channel);
    // Forgets the calling thread's channel; its next request makes a new one.
    void DropThreadChannel();

    // Asks the server (started on first use) for a thread that serves the
    // channel; returns the management reply's alternative and value.
    std::pair<std::uint32_t, std::uint32_t> RequestServerThread(std::uint32_t threadId, ShmThreadChannel& channel,
                                                                int serverEndOfChannel);

    // The process id of the running server, 0 when none runs (tests).
    pid_t ServerProcessId();

    // The statement records of the back end and the mutex that guards them.
    std::mutex& StatementRecordsMutex() noexcept { return m_recordsMutex; }
    std::unordered_map<std::int32_t, ShmStatementRecord>& StatementRecords() noexcept { return m_records; }

    struct ChannelTable;

private:
    void StartServerLocked();
    void RestartServerLocked();
    std::shared_ptr<ShmThreadChannel> CreateThreadChannel();

    int m_architecture;
    std::unique_ptr<IShmServerFactory> m_factory;
    std::mutex m_mutex;
    std::shared_ptr<ChannelTable> m_channels;
    SharedMemoryBufferClient m_management;
    std::uint32_t m_threadChannelSize = Shm::ThreadChannelSize;
    std::unique_ptr<IShmServer> m_server;
    std::shared_ptr<ServerLife> m_serverLife;
    std::uint32_t m_serverSerial = 0;

    std::mutex m_recordsMutex;
    std::unordered_map<std::int32_t, ShmStatementRecord> m_records;
};

}  // namespace Orvalin
