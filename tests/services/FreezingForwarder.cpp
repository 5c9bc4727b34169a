#include "tests/services/FreezingForwarder.h"
#include "tests/services/LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <list>
#include <system_error>
#include <vector>

namespace Orvalin::Testing {

// One client's connection and the forwarder's own to the server, with what
// each way holds that is not sent yet.
struct FreezingForwarder::Link {
    int client = -1;
    int server = -1;
    std::string toServer;
    std::string toClient;
    bool clientEnded = false;
    bool serverEnded = false;
    bool serverShut = false;
    bool clientShut = false;
    // The last bytes the client sent, for a text that crosses two reads.
    std::string tail;

    bool Done() const { return clientEnded && serverEnded && toServer.empty() && toClient.empty(); }
};

namespace {

int ConnectToServer(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Reads what is there; false at the end of the peer's sending or a failure.
bool ReadInto(int fd, std::string& into)
{
    char bytes[16384];
    for (;;) {
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
        if (got > 0) {
            into.append(bytes, static_cast<std::size_t>(got));
            if (static_cast<std::size_t>(got) < sizeof bytes)
                return true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Sends what it can; false when the peer can take nothing any more.
bool SendFrom(int fd, std::string& pending)
{
    while (!pending.empty()) {
        const ssize_t sent = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            pending.erase(0, static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        pending.clear();
        return false;
    }
    return true;
}

}  // namespace

FreezingForwarder::FreezingForwarder(int serverPort) : m_serverPort(serverPort)
{
    const LoopbackListener listener = ListenOnLoopback(64);
    m_listener = listener.fd;
    m_port = listener.port;
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(m_listener);
        throw std::system_error(error, std::generic_category(), "freezing forwarder");
    }
    m_thread = std::thread([this] { Serve(); });
}

FreezingForwarder::~FreezingForwarder()
{
    m_stop.store(true);
    Wake();
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    ::close(m_listener);
}

void FreezingForwarder::Wake()
{
    static_cast<void>(::write(m_wake[1], "x", 1));
}

void FreezingForwarder::Freeze()
{
    // Once it returns, no byte passes: a pass that reads or sends ends first.
    const std::lock_guard pass(m_passMutex);
    m_frozen.store(true);
}

void FreezingForwarder::FreezeWhenClientSends(std::string text, int occurrence)
{
    const std::lock_guard lock(m_mutex);
    m_awaited = std::move(text);
    m_occurrencesLeft = occurrence;
}

void FreezingForwarder::Thaw()
{
    m_frozen.store(false);
    Wake();
}

bool FreezingForwarder::Sees(Link& link, const char* bytes, std::size_t count)
{
    const std::lock_guard lock(m_mutex);
    if (m_awaited.empty() || m_occurrencesLeft <= 0) {
        link.tail.clear();
        return false;
    }
    const std::size_t kept = link.tail.size();
    std::string window = link.tail;
    window.append(bytes, count);
    bool freeze = false;
    // Each occurrence counts once: it ends in the new bytes.
    for (std::size_t at = window.find(m_awaited); at != std::string::npos;
         at = window.find(m_awaited, at + m_awaited.size())) {
        if (at + m_awaited.size() <= kept)
            continue;
        if (--m_occurrencesLeft == 0) {
            m_awaited.clear();
            freeze = true;
            break;
        }
    }
    const std::size_t keep = m_awaited.empty() ? 0 : m_awaited.size() - 1;
    link.tail = window.size() > keep ? window.substr(window.size() - keep) : window;
    return freeze;
}

void FreezingForwarder::Serve()
{
    std::list<Link> links;
    std::vector<pollfd> watched;
    std::vector<Link*> owners;
    while (!m_stop.load()) {
        const bool frozen = m_frozen.load();
        watched.assign({{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}});
        owners.assign(2, nullptr);
        if (!frozen) {
            for (Link& link : links) {
                const short clientEvents =
                    static_cast<short>((link.clientEnded ? 0 : POLLIN) | (link.toClient.empty() ? 0 : POLLOUT));
                const short serverEvents =
                    static_cast<short>((link.serverEnded ? 0 : POLLIN) | (link.toServer.empty() ? 0 : POLLOUT));
                // A side with nothing to read or send is not watched: its
                // end would wake the wait without end.
                if (clientEvents != 0) {
                    watched.push_back({link.client, clientEvents, 0});
                    owners.push_back(&link);
                }
                if (link.server >= 0 && serverEvents != 0) {
                    watched.push_back({link.server, serverEvents, 0});
                    owners.push_back(&link);
                }
            }
        }
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0) {
            char drained[64];
            while (::read(m_wake[0], drained, sizeof drained) > 0) {
            }
        }
        // A new connection is taken even while frozen, as the host's
        // system would take it: it passes nothing meanwhile.
        if (watched[1].revents & POLLIN) {
            const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (accepted >= 0) {
                ++m_accepted;
                Link link;
                link.client = accepted;
                link.server = ConnectToServer(m_serverPort);
                if (link.server < 0)
                    link.serverEnded = true;
                links.push_back(std::move(link));
            }
        }
        if (frozen)
            continue;
        const std::lock_guard pass(m_passMutex);
        for (std::size_t i = 2; i < watched.size() && !m_frozen.load(); ++i) {
            Link& link = *owners[i];
            const short events = watched[i].revents;
            if (events == 0)
                continue;
            const bool fromClient = watched[i].fd == link.client;
            if (events & (POLLIN | POLLHUP | POLLERR)) {
                if (fromClient && !link.clientEnded) {
                    std::string read;
                    const bool open = ReadInto(link.client, read);
                    if (!read.empty() && Sees(link, read.data(), read.size()))
                        m_frozen.store(true);
                    link.toServer += read;
                    if (!open) {
                        link.clientEnded = true;
                        ++m_endedByClient;
                    }
                } else if (!fromClient && !link.serverEnded) {
                    if (!ReadInto(link.server, link.toClient))
                        link.serverEnded = true;
                }
            }
        }
        if (m_frozen.load())
            continue;
        for (Link& link : links) {
            if (link.server >= 0 && !SendFrom(link.server, link.toServer))
                link.serverEnded = true;
            if (!SendFrom(link.client, link.toClient))
                link.clientEnded = true;
            if (link.clientEnded && link.toServer.empty() && link.server >= 0 && !link.serverShut) {
                ::shutdown(link.server, SHUT_WR);
                link.serverShut = true;
            }
            if (link.serverEnded && link.toClient.empty() && !link.clientShut) {
                ::shutdown(link.client, SHUT_WR);
                link.clientShut = true;
            }
        }
        for (auto link = links.begin(); link != links.end();) {
            if (!link->Done()) {
                ++link;
                continue;
            }
            ::close(link->client);
            if (link->server >= 0)
                ::close(link->server);
            link = links.erase(link);
        }
    }
    for (Link& link : links) {
        ::close(link.client);
        if (link.server >= 0)
            ::close(link.server);
    }
}

}  // namespace Orvalin::Testing
