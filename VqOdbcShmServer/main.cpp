// The server program of the shared-memory ODBC back end. It is started by
// its client with one argument, the management channel's base name, and finds
// the management channel's wake-up socket and shared buffer already open.
// Each management request brings a thread channel's buffer and socket along;
// a thread of this program serves that channel until the client closes it.
// When the client process ends, however it ends, the management socket reaches
// end-of-file and this program ends at once.
#include "OdbcBridgeCommonLib/ShmChannel.h"
#include "OdbcBridgeCommonLib/ShmProtocol.h"
#include "OdbcClientLib/VqOdbcDirectBackEnd.h"
#include "VqOdbcShmServer/ShmRequestServer.h"

#include "CommonLib/ProcessorPlacement.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <future>
#include <string>
#include <system_error>
#include <thread>

using namespace Orvalin;
using namespace Orvalin::Shm;

namespace {

void ServeChannel(ShmRequestServer& server, SharedBuffer buffer, UniqueFd socket)
{
    for (;;) {
        WakeResult woken;
        try {
            woken = WaitWake(socket.Get());
        } catch (const std::exception&) {
            return;
        }
        if (woken == WakeResult::PeerGone) {
            return;
        }
        const std::int32_t fetched = server.Serve(buffer.Data(), buffer.Size());
        if (SendWake(socket.Get()) == WakeResult::PeerGone) {
            return;
        }
        // While the client works through the rows, the next ones are read.
        if (fetched != 0) {
            server.ReadAhead(fetched, buffer.Size() - FrameHeaderSize);
        }
    }
}

// The management reply: alternative 0 with the serving thread's id, or 1
// with the error code of a failed thread creation.
void WriteManagementReply(SharedBuffer& management, std::uint32_t alternative, std::uint32_t value)
{
    FramedBufferWriter writer(management.Data(), management.Size());
    writer.View().Write<std::uint32_t>(static_cast<std::uint32_t>(ReplyType::Result));
    writer.View().Write<std::uint32_t>(alternative);
    writer.View().Write<std::uint32_t>(value);
}

void WriteManagementFailure(SharedBuffer& management, const std::string& text)
{
    FramedBufferWriter writer(management.Data(), management.Size());
    writer.View().Write<std::uint32_t>(static_cast<std::uint32_t>(ReplyType::ServerError));
    writer.View().WriteByteText(text.data(), std::min<std::size_t>(text.size(), 512));
}

std::pair<std::uint32_t, std::uint32_t> StartChannelThread(ShmRequestServer& server, std::vector<UniqueFd>& fds)
{
    if (fds.size() != 2) {
        return {ServerThreadFailed, EINVAL};
    }
    SharedBuffer buffer;
    try {
        buffer = SharedBuffer::Open(std::move(fds[0]), ThreadChannelSize);
    } catch (const std::exception&) {
        return {ServerThreadFailed, EINVAL};
    }
    struct stat status {};
    if (::fstat(fds[1].Get(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return {ServerThreadFailed, EINVAL};
    }
    std::promise<std::uint32_t> started;
    std::future<std::uint32_t> threadId = started.get_future();
    {
        // The thread starts on this processor, where it runs as soon as this
        // thread waits for its id.
        const StartOnThisProcessor placement;
        const ProcessorSet allowed = placement.Allowed();
        try {
            std::thread([&server, &started, allowed, buffer = std::move(buffer), socket = std::move(fds[1])]() mutable {
                allowed.ApplyToThisThread();
                started.set_value(static_cast<std::uint32_t>(::gettid()));
                ServeChannel(server, std::move(buffer), std::move(socket));
            }).detach();
        } catch (const std::system_error& error) {
            return {ServerThreadFailed, static_cast<std::uint32_t>(error.code().value())};
        }
    }
    return {ServerThreadCreated, threadId.get()};
}

// Only the process named in the management channel's base name may run this
// server: the base name carries the client's process id.
bool StartedByOurClient(const std::string& baseName)
{
    const std::string prefix = "ThreadManagementChannel_";
    if (baseName.rfind(prefix, 0) != 0) {
        return false;
    }
    const std::string rest = baseName.substr(prefix.size());
    const auto separator = rest.find('_');
    if (separator == std::string::npos) {
        return false;
    }
    try {
        return std::stoll(rest.substr(0, separator)) == static_cast<long long>(::getppid());
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !StartedByOurClient(argv[1])) {
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    struct stat status {};
    if (::fstat(ServerManagementSocketFd, &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return 2;
    }
    UniqueFd managementSocket(ServerManagementSocketFd);
    SharedBuffer management;
    try {
        management = SharedBuffer::Open(UniqueFd(ServerManagementBufferFd), ManagementChannelSize);
    } catch (const std::exception&) {
        return 2;
    }

    std::unique_ptr<VqOdbcDirectBackEnd> backEnd;
    std::string loadError;
    try {
        backEnd = std::make_unique<VqOdbcDirectBackEnd>();
    } catch (const std::exception& error) {
        loadError = error.what();
    }
    std::unique_ptr<ShmRequestServer> server;
    if (backEnd) {
        server = std::make_unique<ShmRequestServer>(*backEnd);
    }

    for (;;) {
        std::vector<UniqueFd> fds;
        WakeResult woken;
        try {
            woken = WaitWake(managementSocket.Get(), &fds);
        } catch (const std::exception&) {
            woken = WakeResult::PeerGone;
        }
        if (woken == WakeResult::PeerGone) {
            // The client is gone: nothing of ours may outlive it, and no
            // destructor needs to run first.
            ::_exit(0);
        }
        try {
            BufferView request(static_cast<const std::uint8_t*>(management.Data()), management.Size());
            const auto length = request.Read<std::uint32_t>();
            BufferView frame = request.Slice(length);
            const auto opcode = frame.Read<std::uint32_t>();
            if (opcode != ManagementRequestOpcode) {
                throw std::runtime_error("Unsupported management opcode: " + std::to_string(opcode));
            }
            frame.Read<std::uint32_t>();  // the client thread; its channel's end tells us when it is gone
            frame.ReadWideText();
            if (!server) {
                throw std::runtime_error(loadError);
            }
            const auto [alternative, value] = StartChannelThread(*server, fds);
            WriteManagementReply(management, alternative, value);
        } catch (const std::exception& error) {
            WriteManagementFailure(management, error.what());
        }
        if (SendWake(managementSocket.Get()) == WakeResult::PeerGone) {
            ::_exit(0);
        }
    }
}
