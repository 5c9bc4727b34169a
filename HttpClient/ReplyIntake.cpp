// The reading of replies (ReplyIntake.h), with the HTTP parser of Boost.Beast
// for their framing alone: what the parser takes of the final reply goes on
// to the HTTP library unchanged. Compiled on its own, away from the HTTP
// library's headers.
#include "HttpClient/ReplyIntake.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/optional.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/LoopbackListener.h"
#include "HttpClient/RequestWatch.h"

namespace Orvalin::HttpClient::detail {

namespace {

namespace http = boost::beast::http;

// What one read takes from either side.
constexpr std::size_t ReadBytes = std::size_t{64} << 10;

// The framing of one reply: the parser finds where its head and body end
// and keeps nothing of them.
class ReplyFraming final : public http::basic_parser<false> {
public:
    int Status() const noexcept { return m_status; }

private:
    void on_request_impl(http::verb, boost::beast::string_view, boost::beast::string_view, int,
                         boost::beast::error_code&) override
    {}
    void on_response_impl(int code, boost::beast::string_view, int, boost::beast::error_code&) override
    {
        m_status = code;
    }
    void on_field_impl(http::field, boost::beast::string_view, boost::beast::string_view,
                       boost::beast::error_code&) override
    {}
    void on_header_impl(boost::beast::error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>&, boost::beast::error_code&) override {}
    std::size_t on_body_impl(boost::beast::string_view body, boost::beast::error_code&) override { return body.size(); }
    void on_chunk_header_impl(std::uint64_t, boost::beast::string_view, boost::beast::error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, boost::beast::string_view body, boost::beast::error_code&) override
    {
        return body.size();
    }
    void on_finish_impl(boost::beast::error_code&) override {}

    int m_status = 0;
};

void CloseQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Writes all the bytes; false once the other side takes no more.
// What is carried goes on at once: held back for more (as a connection holds
// a small write until the last one is acknowledged), each reply would wait
// for the peer's delayed acknowledgement.
void SendAtOnce(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool SendAll(int fd, const char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

namespace {

std::mt19937_64 SeededNumbers()
{
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
}

}  // namespace

// One connection of the library's, and the one to the service it is carried
// on.
struct ReplyIntake::Carried {
    int library = -1;
    int service = -1;
    std::thread thread;
    std::atomic<bool> done{false};
};

ReplyIntake::ReplyIntake(std::string host, int port)
    : m_host(std::move(host)), m_servicePort(port), m_numbers(SeededNumbers())
{
    const LoopbackListener listener = ListenOnLoopback();
    m_listener = listener.fd;
    m_port = listener.port;
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        const std::string reason = std::strerror(errno);
        CloseQuietly(m_listener);
        throw std::runtime_error("Unable to make a pipe: " + reason);
    }
    m_acceptor = std::thread([this] { Accept(); });
}

ReplyIntake::~ReplyIntake()
{
    m_ending = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    m_acceptor.join();
    {
        // A thread may be writing to a side that takes nothing more.
        const std::lock_guard lock(m_mutex);
        for (Carried& carried : m_carried) {
            if (carried.library >= 0)
                ::shutdown(carried.library, SHUT_RDWR);
            if (carried.service >= 0)
                ::shutdown(carried.service, SHUT_RDWR);
        }
    }
    for (Carried& carried : m_carried)
        carried.thread.join();
    CloseQuietly(m_listener);
    CloseQuietly(m_wake[0]);
    CloseQuietly(m_wake[1]);
}

std::uint64_t ReplyIntake::Expect(const std::shared_ptr<RequestWatch>& watch, bool head)
{
    const std::lock_guard lock(m_mutex);
    for (auto it = m_expected.begin(); it != m_expected.end();)
        it = it->second.watch.expired() ? m_expected.erase(it) : std::next(it);
    // Drawn at random: the loopback port is open to every local user, and
    // only a connection that carries a number handed out here is taken on.
    std::uint64_t number = 0;
    while (number == 0 || m_expected.count(number) != 0)
        number = m_numbers();
    m_expected[number] = Expectation{watch, head};
    return number;
}

ReplyIntake::Expectation ReplyIntake::Expected(std::uint64_t number)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_expected.find(number);
    return found == m_expected.end() ? Expectation{} : found->second;
}

void ReplyIntake::Accept()
{
    for (;;) {
        pollfd looks[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(looks, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (m_ending || looks[1].revents != 0)
            return;
        const int library = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (library < 0)
            continue;
        SendAtOnce(library);
        const std::lock_guard lock(m_mutex);
        // Threads that have ended go here, not at the end alone: a long
        // session opens many connections.
        for (auto it = m_carried.begin(); it != m_carried.end();) {
            if (it->done) {
                it->thread.join();
                it = m_carried.erase(it);
            } else {
                ++it;
            }
        }
        Carried& carried = m_carried.emplace_back();
        carried.library = library;
        carried.thread = std::thread([this, &carried] { Carry(carried); });
    }
}

bool ReplyIntake::ConnectToService(Carried& carried, RequestWatch* watch)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    std::string host = m_host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo* found = nullptr;
    int failure = ::getaddrinfo(host.c_str(), std::to_string(m_servicePort).c_str(), &hints, &found);
    std::string reason = failure != 0 ? ::gai_strerror(failure) : "";
    for (addrinfo* at = found; at != nullptr && carried.service < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, at->ai_addr, at->ai_addrlen) != 0 && errno != EINPROGRESS) {
            reason = std::strerror(errno);
            ::close(fd);
            continue;
        }
        // Waited for beside the library's side and the end, which may come
        // first: a service that drops the connection's packets is ended by
        // the request's cancel.
        for (;;) {
            // The library's request may come meanwhile; only its leaving
            // counts.
            pollfd looks[3] = {{fd, POLLOUT, 0}, {carried.library, POLLRDHUP, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(looks, 3, -1) < 0 && errno == EINTR)
                continue;
            if (looks[0].revents != 0) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error == 0) {
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                    const std::lock_guard lock(m_mutex);
                    SendAtOnce(fd);
                    carried.service = fd;
                } else {
                    reason = std::strerror(error);
                    ::close(fd);
                }
                break;
            }
            ::close(fd);
            ::freeaddrinfo(found);
            return false;
        }
    }
    if (found != nullptr)
        ::freeaddrinfo(found);
    if (carried.service >= 0)
        return true;
    if (watch != nullptr)
        watch->Stop(watch->Subject() + " could not be reached: " + reason);
    return false;
}

void ReplyIntake::Carry(Carried& carried)
{
    std::vector<char> buffer(ReadBytes);
    // The request being answered: its watch, whether its reply has a body,
    // and the head of the next one while it comes.
    std::shared_ptr<RequestWatch> watch;
    bool headRequest = false;
    std::string requestHead;
    bool requestHeadComing = true;
    // The reply being read: its framing, the interim replies' heads before
    // it, and what of it has come but is not yet framed.
    std::optional<ReplyFraming> framing;
    std::size_t interimHeadBytes = 0;
    std::size_t headBytes = 0;
    std::string pending;

    const auto fail = [&](const std::string& failure) {
        if (watch)
            watch->Stop(failure);
    };
    // Takes the request's number out of its head; false when the
    // connection must end.
    const auto request = [&]() -> bool {
        const std::size_t end = requestHead.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (requestHead.size() < ReadBytes)
                return true;
            // No request of this client's.
            return false;
        }
        std::string lowered = requestHead.substr(0, end + 2);
        for (char& c : lowered)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string name = std::string("\r\n") + RequestNumberHeader + ":";
        const std::size_t at = lowered.find(name);
        if (at == std::string::npos)
            return false;
        const std::size_t lineEnd = lowered.find("\r\n", at + 2);
        const Expectation expected = Expected(std::strtoull(requestHead.c_str() + at + name.size(), nullptr, 10));
        requestHead.erase(at, lineEnd - at);
        watch = expected.watch.lock();
        headRequest = expected.head;
        if (!watch)
            return false;
        if (carried.service < 0 && !ConnectToService(carried, watch.get()))
            return false;
        requestHeadComing = false;
        const bool sent = SendAll(carried.service, requestHead.data(), requestHead.size());
        requestHead.clear();
        return sent;
    };
    // Frames what has come of the reply; false when the connection must end.
    const auto reply = [&]() -> bool {
        while (!pending.empty()) {
            // Bytes that no request waits for answer none.
            if (!watch || requestHeadComing)
                return false;
            if (!framing) {
                const std::size_t limit = watch->Terms().headBytes;
                if (interimHeadBytes >= limit) {
                    fail(watch->HeadLimitText());
                    return false;
                }
                framing.emplace();
                headBytes = 0;
                framing->header_limit(static_cast<std::uint32_t>(limit - interimHeadBytes));
                framing->body_limit(std::uint64_t{watch->Terms().bodyBytes});
                if (headRequest)
                    framing->skip(true);
            }
            // The head is parsed on its own (the parser then stops at its
            // end), so that what it takes of it is the head's length, which
            // is measured here: the parser looks at its own limit only while
            // the head's end is still to come.
            const bool inHead = !framing->is_header_done();
            framing->eager(!inHead);
            boost::beast::error_code error;
            const std::size_t used = framing->put(boost::asio::buffer(pending.data(), pending.size()), error);
            if (inHead) {
                headBytes += used;
                const std::size_t waiting = framing->is_header_done() ? 0 : pending.size() - used;
                if (interimHeadBytes + headBytes + waiting > watch->Terms().headBytes) {
                    fail(watch->HeadLimitText());
                    return false;
                }
            }
            // Known from the status line on, which the parser takes first.
            const bool interim = framing->Status() / 100 == 1;
            if (interim) {
                if (framing->is_done())
                    interimHeadBytes += headBytes;
            } else if (used > 0 && !SendAll(carried.library, pending.data(), used)) {
                return false;
            }
            pending.erase(0, used);
            if (error == http::error::need_more)
                return true;
            if (error == http::error::header_limit) {
                fail(watch->HeadLimitText());
                return false;
            }
            if (error == http::error::body_limit) {
                fail(watch->BodyLimitText());
                return false;
            }
            if (error) {
                fail(watch->Subject() + "'s reply is not one of HTTP: " + error.message());
                return false;
            }
            if (framing->is_done()) {
                framing.reset();
                if (!interim) {
                    interimHeadBytes = 0;
                    watch.reset();
                    requestHeadComing = true;
                }
            } else if (used == 0) {
                return true;
            }
        }
        return true;
    };

    // The service's connection is made while the library sends its first
    // request, not after it: a new connection then costs one handshake's
    // time, not two. One that fails is tried again for the request, whose
    // watch is told why.
    ConnectToService(carried, nullptr);
    for (;;) {
        pollfd looks[3] = {{carried.library, POLLIN, 0}, {carried.service, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(looks, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (m_ending || looks[2].revents != 0)
            break;
        if (looks[0].revents != 0) {
            const ssize_t got = ::recv(carried.library, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            if (requestHeadComing) {
                requestHead.append(buffer.data(), static_cast<std::size_t>(got));
                if (!request())
                    break;
            } else if (!SendAll(carried.service, buffer.data(), static_cast<std::size_t>(got))) {
                break;
            }
        }
        if (carried.service >= 0 && looks[1].revents != 0) {
            const ssize_t got = ::recv(carried.service, buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                // A body that lasts to the connection's end ends here; any
                // other reply cut short is no reply.
                if (framing && framing->is_header_done() && !framing->is_done()) {
                    boost::beast::error_code error;
                    framing->put_eof(error);
                    if (!error)
                        ::shutdown(carried.library, SHUT_WR);
                }
                break;
            }
            pending.append(buffer.data(), static_cast<std::size_t>(got));
            if (!reply())
                break;
        }
    }
    // Ended on both sides: the library sees its connection closed, and a
    // request it sends on it again goes over a new one.
    const std::lock_guard lock(m_mutex);
    CloseQuietly(carried.service);
    CloseQuietly(carried.library);
    carried.done = true;
}

}  // namespace Orvalin::HttpClient::detail
