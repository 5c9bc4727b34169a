#include "OdbcClientLib/ShmClient.h"

#include "CommonLib/ListedWaits.h"
#include "OdbcBridgeCommonLib/Precondition.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

namespace Orvalin {

namespace {

// How long a server whose channel closed has to be reaped, and how long the
// cancel's own request waits for its reply.
constexpr std::chrono::milliseconds ServerReapPatience{2000};
constexpr std::chrono::milliseconds CancelRequestBound = VqOdbcDispatcher::CancelRequestBound;
static_assert(ServerCallGrace == VqOdbcDispatcher::CancelGrace + VqOdbcDispatcher::LetGoAfter,
              "a call of either back end is let go at one moment");

std::uint32_t CurrentThreadId()
{
    return static_cast<std::uint32_t>(::gettid());
}

// Whether this thread sends the cancel's own request (the statement's
// cancel, on a thread of its own): it cannot wait among the waits it
// cancels.
bool SendsCancelRequest()
{
    return VqOdbc::SendingCancelRequest() || EndingListedWaits();
}

}  // namespace

namespace {

struct ServerLives {
    std::mutex mutex;
    std::vector<std::shared_ptr<ServerLife>> lives;
};

ServerLives& Lives()
{
    // Never destroyed: a handle may be looked at while the statics go.
    static ServerLives* const lives = new ServerLives;
    return *lives;
}

}  // namespace

std::uint32_t RegisterServerLife(std::shared_ptr<ServerLife> life)
{
    ServerLives& all = Lives();
    const std::lock_guard lock(all.mutex);
    all.lives.push_back(std::move(life));
    return static_cast<std::uint32_t>(all.lives.size());
}

std::shared_ptr<ServerLife> ServerLifeOf(std::uint32_t serial)
{
    ServerLives& all = Lives();
    const std::lock_guard lock(all.mutex);
    if (serial == 0 || serial > all.lives.size())
        return nullptr;
    return all.lives[serial - 1];
}

SharedMemoryBufferClient::SendCanceledException::SendCanceledException(std::uint64_t handle)
    : std::runtime_error("Send canceled by handle " + std::to_string(handle)), m_handle(handle)
{}

SharedMemoryBufferClient::SharedMemoryBufferClient(const std::string& baseName, std::uint32_t bufferSize)
    : m_baseName(baseName), m_bufferSize(bufferSize), m_buffer(Shm::SharedBuffer::Create(baseName, bufferSize))
{}

Shm::UniqueFd SharedMemoryBufferClient::NewServerEnd(bool attestSender)
{
    auto [mine, theirs] = Shm::CreateWakeSocketPair();
    if (attestSender) {
        Shm::EnableSenderCredentials(mine.Get());
    }
    m_socket = std::move(mine);
    return std::move(theirs);
}

SharedMemoryBufferClient::ServerEndedException::ServerEndedException(std::uint64_t handle, std::string text)
    : SendCanceledException(handle), m_text(std::move(text))
{}

bool SharedMemoryBufferClient::Usable() const
{
    return m_socket.Valid() && !(m_life && m_life->Ended());
}

void SharedMemoryBufferClient::ThrowServerGone()
{
    if (!m_life)
        throw SendCanceledException(m_cancelHandle);
    // Its socket closes as it ends: it is gone, or nearly.
    m_life->Reap(ServerReapPatience);
    if (m_life->EndedByCancel())
        throw BackEndCallCancelled();
    throw ServerEndedException(m_cancelHandle, m_life->EndText());
}

BufferView SharedMemoryBufferClient::Exchange(std::span<const int> fds)
{
    if (!m_socket.Valid()) {
        ThrowServerGone();
    }
    try {
        if (Shm::SendWake(m_socket.Get(), fds) == Shm::WakeResult::PeerGone) {
            ThrowServerGone();
        }
        // The cancel's own request cannot wait among the waits it cancels:
        // it has a bound of its own, past which the server that does not
        // answer it is ended.
        std::optional<ServerLife::KeptCall> keptCall;
        std::optional<ListedWait> listed;
        if (SendsCancelRequest()) {
            pollfd reply{m_socket.Get(), POLLIN, 0};
            int ready = 0;
            while ((ready = ::poll(&reply, 1, static_cast<int>(CancelRequestBound.count()))) < 0 && errno == EINTR) {
            }
            if (ready == 0) {
                // A server that serves a call kept from the cancel is not
                // ended (EndForCancel leaves it); this request fails as
                // cancelled all the same.
                if (m_life)
                    m_life->EndForCancel();
                // The reply still owed must not be read as another's.
                m_socket.Reset();
                throw BackEndCallCancelled();
            }
        } else if (m_life) {
            // A kept call is told as the thread asks (once, whichever of its
            // waits reaches the cancel first), and while it waits nothing
            // ends its server.
            const bool kept = VqOdbc::CallsKeptFromCancel();
            if (kept)
                keptCall.emplace(m_life);
            listed.emplace(WaitTerms{.kind = ServerCallWaitKind,
                                     .grace = ServerCallGrace,
                                     .kept = kept,
                                     .notice = kept ? VqOdbc::KeptCallNotice() : nullptr},
                           [life = m_life] { life->EndForCancel(); });
        }
        for (;;) {
            pid_t sender = 0;
            if (Shm::WaitWake(m_socket.Get(), nullptr, &sender) == Shm::WakeResult::PeerGone) {
                ThrowServerGone();
            }
            // Only our own server holds the other end; a wake-up from any
            // other process would mean a reply we must not trust.
            if (m_expectedSender != 0 && sender != m_expectedSender) {
                throw std::runtime_error("Reply from an unexpected process: " + std::to_string(sender));
            }
            break;
        }
    } catch (const std::system_error& error) {
        throw std::runtime_error("Error waiting for response: " + std::to_string(error.code().value()));
    }
    return ReadReply();
}

BufferView SharedMemoryBufferClient::ReadReply()
{
    BufferView whole(static_cast<const std::uint8_t*>(m_buffer.Data()), m_bufferSize);
    const auto length = whole.Read<std::uint32_t>();
    if (length < 4) {
        ThrowPreconditionFailed(BufferViewLocation, BufferViewReadCheckLine);
    }
    BufferView reply = whole.Slice(length);
    const auto type = reply.Read<std::uint32_t>();
    if (type == static_cast<std::uint32_t>(Shm::ReplyType::Result)) {
        return reply;
    }
    if (type == static_cast<std::uint32_t>(Shm::ReplyType::ServerError)) {
        const auto text = reply.ReadByteText();
        throw ServerException(std::string(text.begin(), text.end()));
    }
    throw std::logic_error("Unexpected response type: " + std::to_string(type));
}

// Every thread's channel of one client. Threads keep no channel of their own
// in thread-local storage: a restart must be able to discard all of them,
// and a thread's exit hook removes its entry.
struct ShmClient::ChannelTable {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, std::shared_ptr<ShmThreadChannel>> channels;

    void Drop(std::uint32_t threadId)
    {
        std::shared_ptr<ShmThreadChannel> doomed;
        std::lock_guard lock(mutex);
        if (auto it = channels.find(threadId); it != channels.end()) {
            doomed = std::move(it->second);
            channels.erase(it);
        }
    }
};

namespace {

// Drops the channels of the ending thread from every client that still exists.
struct ThreadExitHook {
    std::vector<std::weak_ptr<ShmClient::ChannelTable>> tables;

    ~ThreadExitHook()
    {
        const std::uint32_t self = CurrentThreadId();
        for (auto& weak : tables) {
            if (auto table = weak.lock()) {
                table->Drop(self);
            }
        }
    }

    void Watch(const std::shared_ptr<ShmClient::ChannelTable>& table)
    {
        std::erase_if(tables, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : tables) {
            if (weak.lock() == table) {
                return;
            }
        }
        tables.push_back(table);
    }
};

thread_local ThreadExitHook threadExitHook;

}  // namespace

ShmClient::ShmClient(int architecture, std::unique_ptr<IShmServerFactory> factory)
    : m_architecture(architecture),
      m_factory(factory ? std::move(factory) : std::make_unique<ProcessFactory>()),
      m_channels(std::make_shared<ChannelTable>()),
      m_management(ManagementChannelName(), Shm::ManagementChannelSize)
{}

ShmClient::~ShmClient()
{
    std::lock_guard lock(m_mutex);
    // Nothing waits for the server to finish ending: that happens while
    // this process goes on, or after it has ended.
    if (m_server) {
        m_server->EndAndLetGo();
        m_server.reset();
    }
    std::lock_guard channelsLock(m_channels->mutex);
    m_channels->channels.clear();
}

std::string ShmClient::ManagementChannelName() const
{
    return Shm::ManagementChannelName(static_cast<std::uint64_t>(::getpid()), reinterpret_cast<std::uintptr_t>(this));
}

std::shared_ptr<ShmThreadChannel> ShmClient::GetThreadChannel()
{
    const std::uint32_t self = CurrentThreadId();
    {
        std::lock_guard lock(m_channels->mutex);
        if (auto it = m_channels->channels.find(self); it != m_channels->channels.end()) {
            // A channel whose server has ended, or that owes a reply, is
            // replaced.
            if (it->second->channel.Usable()) {
                return it->second;
            }
            m_channels->channels.erase(it);
        }
    }
    auto channel = CreateThreadChannel();
    {
        std::lock_guard lock(m_channels->mutex);
        m_channels->channels[self] = channel;
    }
    threadExitHook.Watch(m_channels);
    return channel;
}

std::shared_ptr<ShmThreadChannel> ShmClient::GetRequestChannel()
{
    std::shared_ptr<ShmThreadChannel> channel = GetThreadChannel();
    if (channel->residentStatement != 0) {
        std::lock_guard lock(m_recordsMutex);
        ReleaseResidentRowsLocked(*channel);
    }
    return channel;
}

void ShmClient::ReleaseResidentRowsLocked(ShmThreadChannel& channel)
{
    if (channel.residentStatement == 0) {
        return;
    }
    auto it = m_records.find(channel.residentStatement);
    if (it != m_records.end() && it->second.fetchChannel.get() == &channel && !it->second.FetchCacheEmpty()) {
        it->second.KeepFetchRows();
    }
    channel.residentStatement = 0;
}

void ShmClient::DropThreadChannel()
{
    m_channels->Drop(CurrentThreadId());
}

std::shared_ptr<ShmThreadChannel> ShmClient::CreateThreadChannel()
{
    const std::uint32_t self = CurrentThreadId();
    auto channel = std::make_shared<ShmThreadChannel>(
        Shm::ThreadChannelName(static_cast<std::uint64_t>(::getpid()), reinterpret_cast<std::uintptr_t>(this), self),
        m_threadChannelSize);
    Shm::UniqueFd serverEnd = channel->channel.NewServerEnd(false);
    const auto [alternative, value] = RequestServerThread(self, *channel, serverEnd.Get());
    if (alternative == Shm::ServerThreadFailed) {
        throw std::runtime_error("Server failed to create thread: " + std::to_string(value));
    }
    channel->serverThreadId = value;
    channel->channel.SetCancelHandle(value);
    return channel;
}

std::pair<std::uint32_t, std::uint32_t> ShmClient::RequestServerThread(std::uint32_t threadId,
                                                                       ShmThreadChannel& channel,
                                                                       int serverEndOfChannel)
{
    std::unique_lock lock(m_mutex, std::defer_lock);
    // The cancel's own request waits for no thread that waits on the server.
    if (!SendsCancelRequest()) {
        lock.lock();
    } else if (!lock.try_lock()) {
        throw BackEndCallCancelled();
    }
    if (!m_server) {
        StartServerLocked();
    } else if (!m_management.Usable()) {
        // Ended (by the program's cancel, say): a new one serves from here.
        RestartServerLocked();
    }
    channel.channel.SetServer(m_serverLife);
    channel.serverSerial = m_serverSerial;
    try {
        const int fds[] = {channel.channel.BufferFd(), serverEndOfChannel};
        BufferView reply = m_management.Call(
            Shm::ManagementRequestOpcode,
            [&](BufferView& view) {
                view.Write<std::uint32_t>(threadId);
                const std::u16string name(channel.baseName.begin(), channel.baseName.end());
                view.WriteWideText(name);
            },
            fds);
        const auto alternative = reply.Read<std::uint32_t>();
        const auto value = reply.Read<std::uint32_t>();
        if (alternative != Shm::ServerThreadCreated && alternative != Shm::ServerThreadFailed) {
            throw std::runtime_error("Invalid index " + std::to_string(alternative) + " for variant of size 2");
        }
        return {alternative, value};
    } catch (const SharedMemoryBufferClient::SendCanceledException&) {
        RestartServerLocked();
        throw;
    }
}

pid_t ShmClient::ServerProcessId()
{
    std::lock_guard lock(m_mutex);
    return m_server ? m_server->ProcessId() : 0;
}

void ShmClient::StartServerLocked()
{
    Shm::UniqueFd serverEnd = m_management.NewServerEnd(true);
    m_server =
        m_factory->StartServer(m_architecture, m_management.BaseName(), serverEnd.Get(), m_management.BufferFd());
    const auto handles = m_server->CancelHandles();
    m_management.SetCancelHandle(handles.empty() ? 0 : handles.front());
    m_management.SetExpectedSender(m_server->ProcessId());
    m_management.SetServer(m_server->Life());
    m_serverLife = m_server->Life();
    m_serverSerial = m_serverLife ? RegisterServerLife(m_serverLife) : 0;
}

void ShmClient::RestartServerLocked()
{
    {
        std::unordered_map<std::uint32_t, std::shared_ptr<ShmThreadChannel>> doomed;
        std::lock_guard channelsLock(m_channels->mutex);
        doomed.swap(m_channels->channels);
    }
    // The old server goes first, so that two servers never share the
    // management buffer.
    m_server.reset();
    StartServerLocked();
}

}  // namespace Orvalin
