// The exchanges of requests with their services (Exchange.h), with the HTTP
// parser of Boost.Beast for the framing of replies. Its waits are poll()s on
// the connection and on the watch's wake-up: no event loop of Boost.Asio
// runs here, as that loop keeps its per-thread state in variables of its
// header code, which the HTTP library's own copy of that code must be alone
// to define in the program (LibraryIsolationTests.cpp).
#include "HttpClient/Exchange.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/vector_body.hpp>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

#include "HttpClient/RequestWatch.h"

namespace Orvalin::HttpClient::detail {

namespace {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;
using ReplyParser = http::response_parser<http::vector_body<std::uint8_t>>;

// What one read takes.
constexpr std::size_t ReadBytes = std::size_t{64} << 10;

// The threads the exchanges run on: one more is started only when every
// one there is has work, and one left without work for a while ends.
class ExchangeThreads {
public:
    static ExchangeThreads& Get()
    {
        // Never ended: an exchange may run while the program ends.
        static auto* const threads = new ExchangeThreads;
        return *threads;
    }

    void Run(std::function<void()> work)
    {
        std::unique_lock lock(m_mutex);
        m_work.push_back(std::move(work));
        if (m_work.size() > m_idle) {
            try {
                std::thread([this] { Serve(); }).detach();
            } catch (...) {
                // Not sent, as its caller is told.
                m_work.pop_back();
                throw;
            }
            return;
        }
        lock.unlock();
        m_changed.notify_one();
    }

private:
    void Serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            const bool given = m_changed.wait_for(lock, ExchangeThreadIdle, [this] { return !m_work.empty(); });
            --m_idle;
            if (!given)
                return;
            std::function<void()> work = std::move(m_work.front());
            m_work.pop_front();
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    std::size_t m_idle = 0;
};

// What a connection's bytes go on at once: held back for more (as a
// connection holds a small write until the last one is acknowledged), each
// request would wait for the peer's delayed acknowledgement.
void SendAtOnce(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

struct Address {
    sockaddr_storage bytes{};
    socklen_t length = 0;
};

// The host's address when it is written as one, which needs no look-up.
std::optional<Address> NumericAddress(std::string host, int port)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    Address address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.bytes);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        address.length = sizeof(sockaddr_in);
        return address;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.bytes);
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        address.length = sizeof(sockaddr_in6);
        return address;
    }
    return std::nullopt;
}

// The host's addresses, looked up (every family, whatever addresses this
// machine has itself); the reason when there are none.
std::vector<Address> LookUp(const std::string& host, int port, std::string& reason)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int failure = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    std::vector<Address> addresses;
    if (failure != 0) {
        reason = ::gai_strerror(failure);
        return addresses;
    }
    for (addrinfo* at = found; at != nullptr; at = at->ai_next) {
        Address address;
        std::memcpy(&address.bytes, at->ai_addr, at->ai_addrlen);
        address.length = at->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

enum class Waited { Ready, Stopped, TimedOut };

// Waits for the connection to be ready for the events, for the watch's stop
// (its wake-up is never read: once woken, it stays so) or for the request's
// time to pass.
Waited WaitFor(int fd, short events, const RequestWatch& watch)
{
    pollfd look[2] = {{fd, events, 0}, {watch.WakeFd(), POLLIN, 0}};
    for (;;) {
        if (watch.Stopped())
            return Waited::Stopped;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(watch.Deadline() - Clock::now()).count();
        if (left <= 0)
            return Waited::TimedOut;
        const int ready = ::poll(look, 2, static_cast<int>(std::min<long long>(left, 60'000)));
        if (ready < 0 && errno != EINTR)
            return Waited::Ready;
        if (ready <= 0)
            continue;
        if (look[1].revents != 0)
            return Waited::Stopped;
        return Waited::Ready;
    }
}

// Why a wait that was not ready ended; a time passed stops the request.
std::string WaitFailure(Waited waited, RequestWatch& watch)
{
    if (waited == Waited::TimedOut)
        watch.Stop(watch.TimeLimitText());
    return "The request was stopped";
}

// A connection to the channel's service; -1, with the reason, when none can
// be made.
int Connect(Channel& channel, RequestWatch& watch, std::string& failure)
{
    std::vector<Address> addresses;
    std::string reason = "no address";
    if (const std::optional<Address> address = NumericAddress(channel.Host(), channel.Port()))
        addresses.push_back(*address);
    else
        addresses = LookUp(channel.Host(), channel.Port(), reason);
    for (const Address& address : addresses) {
        const int fd = ::socket(address.bytes.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            reason = std::strerror(errno);
            continue;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.bytes), address.length) != 0) {
            if (errno != EINPROGRESS) {
                reason = std::strerror(errno);
                ::close(fd);
                continue;
            }
            const Waited waited = WaitFor(fd, POLLOUT, watch);
            if (waited != Waited::Ready) {
                ::close(fd);
                failure = WaitFailure(waited, watch);
                return -1;
            }
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                reason = std::strerror(error);
                ::close(fd);
                continue;
            }
        }
        SendAtOnce(fd);
        channel.Reached(address.bytes, address.length);
        return fd;
    }
    failure = watch.Subject() + " could not be reached: " + reason;
    return -1;
}

// The buffer of one thread's reads.
std::vector<char>& ReadBuffer()
{
    thread_local std::vector<char> buffer(ReadBytes);
    return buffer;
}

// One request and its reply on one connection.
class Conversation {
public:
    enum class Outcome {
        // The reply read whole.
        Answered,
        // The service closed the connection before any byte of a reply
        // (written tells whether any byte of the request had gone).
        Unanswered,
        Failed,
    };

    Conversation(int fd, bool headRequest, RequestWatch& watch, Received& received)
        : m_fd(fd), m_headRequest(headRequest), m_watch(watch), m_received(received)
    {}

    // `sent` runs once the whole request has gone.
    Outcome Run(const std::string& request, const std::function<void()>& sent)
    {
        if (const std::optional<Outcome> failed = Write(request))
            return *failed;
        sent();
        std::vector<char>& buffer = ReadBuffer();
        for (;;) {
            // A reply that comes as fast as it is read never lets a read
            // wait: the stop is heard at the next read all the same.
            if (m_watch.Stopped())
                return Fail(WaitFailure(Waited::Stopped, m_watch));
            const ssize_t got = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    const Waited waited = WaitFor(m_fd, POLLIN, m_watch);
                    if (waited != Waited::Ready)
                        return Fail(WaitFailure(waited, m_watch));
                    continue;
                }
                if (!m_answering && (errno == ECONNRESET || errno == EPIPE))
                    return Outcome::Unanswered;
                return Fail(m_watch.Subject() + "'s reply could not be read: " + std::strerror(errno));
            }
            if (got == 0)
                return Ended();
            m_answering = true;
            m_pending.append(buffer.data(), static_cast<std::size_t>(got));
            if (const std::optional<Outcome> outcome = Frame())
                return *outcome;
        }
    }

    // Bytes of the request the connection took.
    std::size_t written = 0;

private:
    std::optional<Outcome> Write(const std::string& request)
    {
        while (written < request.size()) {
            const ssize_t n =
                ::send(m_fd, request.data() + written, request.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const Waited waited = WaitFor(m_fd, POLLOUT, m_watch);
                if (waited != Waited::Ready)
                    return Fail(WaitFailure(waited, m_watch));
                continue;
            }
            // The service closed the connection; whatever it said first
            // (a reply before the whole request) is not read.
            return Outcome::Unanswered;
        }
        return std::nullopt;
    }

    Outcome Fail(std::string failure)
    {
        m_received.failure = std::move(failure);
        return Outcome::Failed;
    }

    Outcome Stop(const std::string& failure)
    {
        m_watch.Stop(failure);
        return Fail(failure);
    }

    // A body that lasts to the connection's end ends here; any other reply
    // cut short is no reply.
    Outcome Ended()
    {
        if (!m_answering)
            return Outcome::Unanswered;
        if (m_parser && m_parser->is_header_done() && !m_parser->is_done() && m_pending.empty()) {
            boost::beast::error_code error;
            m_parser->put_eof(error);
            if (!error) {
                Take();
                return Outcome::Answered;
            }
        }
        return Fail(m_watch.Subject() + " closed the connection before its reply was whole");
    }

    // Frames what has come of the reply; an outcome once there is one.
    std::optional<Outcome> Frame()
    {
        const ServiceTerms& terms = m_watch.Terms();
        while (!m_pending.empty()) {
            if (!m_parser) {
                if (m_interimHeadBytes >= terms.headBytes)
                    return Stop(m_watch.HeadLimitText());
                m_parser.emplace();
                m_headBytes = 0;
                m_parser->header_limit(static_cast<std::uint32_t>(
                    std::min<std::size_t>(terms.headBytes - m_interimHeadBytes, UINT32_MAX)));
                m_parser->body_limit(std::uint64_t{terms.bodyBytes});
                if (m_headRequest)
                    m_parser->skip(true);
            }
            // The head is parsed on its own (the parser then stops at its
            // end), so that what it takes of it is the head's length, which
            // is measured here: the parser looks at its own limit only while
            // the head's end is still to come.
            const bool inHead = !m_parser->is_header_done();
            m_parser->eager(!inHead);
            // What the parser holds until its end comes (the head, a chunk's
            // line, the trailers) is given it within one bound, the head's
            // limit (less what the head took already): one it cannot end
            // there is longer than the bound, however its bytes came.
            const std::size_t bound =
                inHead ? terms.headBytes - std::min(terms.headBytes, m_interimHeadBytes + m_headBytes)
                       : terms.headBytes;
            const std::size_t given = std::min(m_pending.size(), bound);
            boost::beast::error_code error;
            const std::size_t used = m_parser->put(boost::asio::const_buffer(m_pending.data(), given), error);
            if (inHead)
                m_headBytes += used;
            m_pending.erase(0, used);
            if (error == http::error::need_more) {
                if (given == m_pending.size() + used)
                    return std::nullopt;
                if (used > 0)
                    continue;
                return Stop(inHead ? m_watch.HeadLimitText()
                                   : m_watch.Subject() + "'s reply has a chunk line or trailers longer than " +
                                         ByteCountText(terms.headBytes));
            }
            if (error == http::error::header_limit)
                return Stop(m_watch.HeadLimitText());
            if (error == http::error::body_limit)
                return Stop(m_watch.BodyLimitText());
            if (error)
                return Fail(m_watch.Subject() + "'s reply is not one of HTTP: " + error.message());
            if (inHead && m_parser->is_header_done())
                if (const std::optional<Outcome> refused = CheckHead())
                    return refused;
            if (m_parser->is_done()) {
                if (m_parser->get().result_int() / 100 == 1) {
                    m_interimHeadBytes += m_headBytes;
                    m_parser.reset();
                    continue;
                }
                // Bytes after the reply answer no request; the connection
                // carries no other.
                Take();
                return Outcome::Answered;
            }
            if (used == 0)
                return std::nullopt;
        }
        return std::nullopt;
    }

    // A status HTTP has, and a body in no coding but the chunks the parser
    // undoes: any other reply is refused before its body is read.
    std::optional<Outcome> CheckHead()
    {
        const auto& head = m_parser->get();
        const unsigned status = head.result_int();
        if (status < 100 || status > 599) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%03u", status);
            return Fail(m_watch.Subject() + "'s reply has the status " + digits + ", which HTTP does not have");
        }
        std::string codings;
        std::size_t count = 0;
        bool chunked = false;
        for (const auto& field : head) {
            if (field.name() != http::field::transfer_encoding)
                continue;
            for (const auto& coding : http::token_list(field.value())) {
                codings += (count++ > 0 ? ", " : "") + std::string(coding);
                chunked = boost::beast::iequals(coding, "chunked");
            }
            // A field whose list is no list of tokens.
            if (http::token_list(field.value()).begin() == http::token_list(field.value()).end())
                codings += (count++ > 0 ? ", " : "") + std::string(field.value());
        }
        if (count > 1 || (count == 1 && !chunked))
            return Fail(m_watch.Subject() +
                        "'s reply is sent in a transfer coding the program cannot undo: " + codings);
        for (const auto& field : head)
            if (field.name() == http::field::content_encoding && !boost::beast::iequals(field.value(), "identity"))
                return Fail(m_watch.Subject() + "'s reply is sent in a content coding the program cannot undo: " +
                            std::string(field.value()));
        return std::nullopt;
    }

    void Take()
    {
        auto& reply = m_parser->get();
        m_received.status = static_cast<int>(reply.result_int());
        m_received.reason = std::string(reply.reason());
        const auto contentType = reply.find(http::field::content_type);
        if (contentType != reply.end())
            m_received.contentType = std::string(contentType->value());
        m_received.body = std::move(reply.body());
    }

    const int m_fd;
    const bool m_headRequest;
    RequestWatch& m_watch;
    Received& m_received;
    std::optional<ReplyParser> m_parser;
    std::size_t m_interimHeadBytes = 0;
    std::size_t m_headBytes = 0;
    std::string m_pending;
    bool m_answering = false;
};

std::shared_ptr<Received> Exchange(Channel& channel, const std::string& request, const RequestKind& kind,
                                   RequestWatch& watch)
{
    auto received = std::make_shared<Received>();
    for (int attempt = 0;; ++attempt) {
        // A request that may be sent twice takes the connection made ahead
        // for it, and is sent once more on a new one when the service closed
        // that unanswered; any other has a connection made for it at once,
        // which it never meets closed for having waited.
        int fd = attempt == 0 && kind.idempotent ? channel.TakeSpare() : -1;
        const bool spare = fd >= 0;
        if (fd < 0) {
            fd = Connect(channel, watch, received->failure);
            if (fd < 0)
                return received;
        }
        Conversation conversation(fd, kind.head, watch, *received);
        // The next one is made while the service works on this one.
        const Conversation::Outcome outcome = conversation.Run(request, [&] {
            if (kind.idempotent)
                channel.MakeSpare();
        });
        // A connection carries one request: whatever the service sends on it
        // after its reply (a reply no request asked for) is never taken for
        // the reply of another.
        ::close(fd);
        if (outcome != Conversation::Outcome::Unanswered)
            return received;
        if (spare && !watch.Stopped())
            continue;
        if (!kind.idempotent && conversation.written > 0 && !watch.Stopped()) {
            received->failure = watch.Subject() +
                                " closed the connection after the request and before any reply; it may have "
                                "carried the request out, which is not sent again";
            return received;
        }
        received->failure = watch.Subject() + " closed the connection without a reply";
        return received;
    }
}

}  // namespace

Channel::Channel(const ServiceAddress& address, bool ahead)
    : m_host(address.Host()), m_port(address.Port()), m_ahead(ahead)
{}

Channel::~Channel()
{
    if (m_spare >= 0)
        ::close(m_spare);
}

void Channel::Reached(const sockaddr_storage& address, socklen_t length)
{
    if (!m_ahead)
        return;
    const std::lock_guard lock(m_mutex);
    m_reached = address;
    m_reachedLength = length;
}

void Channel::MakeSpare()
{
    if (!m_ahead)
        return;
    const std::lock_guard lock(m_mutex);
    if (m_spare >= 0 || m_reachedLength == 0 || !std::exchange(m_askedAgain, true))
        return;
    const int fd = ::socket(m_reached.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&m_reached), m_reachedLength) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return;
    }
    SendAtOnce(fd);
    m_spare = fd;
}

int Channel::TakeSpare()
{
    int fd = -1;
    {
        const std::lock_guard lock(m_mutex);
        fd = std::exchange(m_spare, -1);
    }
    if (fd < 0)
        return -1;
    // Anything on it before its request (its end, a failed connect, bytes
    // no request asked for) means it carries none: a new one is made.
    pollfd look{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&look, 1, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

RequestKind RequestKind::Of(const std::string& method)
{
    // The methods whose effect, sent twice, is that of sending once.
    static const char* const idempotent[] = {"GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE"};
    RequestKind kind;
    kind.head = method == "HEAD";
    kind.idempotent = std::find(std::begin(idempotent), std::end(idempotent), method) != std::end(idempotent);
    return kind;
}

void StartExchange(std::shared_ptr<Channel> channel, std::string request, RequestKind kind,
                   std::shared_ptr<RequestWatch> watch, std::function<void(std::shared_ptr<Received>)> done)
{
    ExchangeThreads::Get().Run([channel = std::move(channel), request = std::move(request), kind,
                                watch = std::move(watch), done = std::move(done)]() mutable {
        std::shared_ptr<Received> received;
        try {
            received = Exchange(*channel, request, kind, *watch);
        } catch (const std::exception& e) {
            received = std::make_shared<Received>();
            received->failure = e.what();
        }
        // What the request held goes before its end is told: whoever takes
        // the result finds the channel's and the watch's files as their
        // other holders leave them.
        channel.reset();
        done(std::move(received));
        done = nullptr;
        watch.reset();
    });
}

}  // namespace Orvalin::HttpClient::detail
