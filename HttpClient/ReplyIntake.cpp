// The reading of replies (ReplyIntake.h), with the HTTP parser of Boost.Beast
// for their framing alone: what the parser takes of the final reply goes on
// to the HTTP library unchanged. Compiled on its own, away from the HTTP
// library's headers.
//
// The intakes' thread waits on epoll for all their files at once. It is not
// Boost.Asio's loop: that loop keeps its per-thread state in variables of its
// header code, which the HTTP library's own copy of that code must be alone
// to define in the program (LibraryIsolationTests.cpp).
#include "HttpClient/ReplyIntake.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/optional.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <iterator>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommonLib/LoopbackListener.h"
#include "HttpClient/RequestWatch.h"

namespace Orvalin::HttpClient::detail {

namespace {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

// What one read takes from either side, and what is held for a side that
// takes no more before its other side is read again.
constexpr std::size_t ReadBytes = std::size_t{64} << 10;
// How long an intake that cannot take a connection for want of files waits
// before it tries again.
constexpr std::chrono::milliseconds AcceptPause{100};
// The files a connection may not take: the program's last ones, for its own
// work.
constexpr rlim_t ReservedFiles = 8;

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

// What a connection's bytes go on at once: held back for more (as a
// connection holds a small write until the last one is acknowledged), each
// reply would wait for the peer's delayed acknowledgement.
void SendAtOnce(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

std::mt19937_64 SeededNumbers()
{
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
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

// The host's addresses, looked up; the reason when there are none.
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

// A file the intakes' thread waits on.
struct Watched {
    virtual void OnEvents(std::uint32_t events) = 0;

protected:
    ~Watched() = default;
};

}  // namespace

// The intakes' thread, made with the first intake and kept for the
// program's life (it is never ended: it may serve an intake while the
// program ends).
class IntakeLoop final : Watched {
public:
    static IntakeLoop& Get()
    {
        static IntakeLoop* const loop = new IntakeLoop;
        return *loop;
    }

    // Runs the work on the thread, soon.
    void Post(std::function<void()> work)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_posted.push_back(std::move(work));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

    // What the thread waits for on the file; 0 for nothing.
    void Watch(int fd, Watched* watched, std::uint32_t events, std::uint32_t& registered, bool added)
    {
        epoll_event event{};
        event.events = events;
        event.data.ptr = watched;
        ::epoll_ctl(m_epoll, added ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
        registered = events;
    }

    void Add(std::shared_ptr<ReplyIntake::Door> door) { m_doors.push_back(std::move(door)); }

    // Closes a file the thread may watch. It is taken out of the watch
    // first: a close alone leaves it watched while any other process holds
    // the same socket (a child forked by another thread, before its exec),
    // and its events would then name what has been freed.
    void Close(int fd)
    {
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
    }

private:
    IntakeLoop()
    {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_epoll < 0 || m_wake < 0)
            throw std::runtime_error(std::string("Unable to wait for the replies of services: ") +
                                     std::strerror(errno));
        std::uint32_t registered = 0;
        Watch(m_wake, this, EPOLLIN, registered, false);
        std::thread([this] { Run(); }).detach();
    }

    void OnEvents(std::uint32_t) override
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(m_wake, &count, sizeof count);
    }

    void Run();

    int m_epoll = -1;
    int m_wake = -1;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_posted;
    // The thread's alone.
    std::vector<std::shared_ptr<ReplyIntake::Door>> m_doors;
};

namespace {

// The loop's buffer for one read, the thread's alone; never freed, as the
// thread may read while the program ends.
std::vector<char>& ReadBuffer()
{
    static auto* const buffer = new std::vector<char>(ReadBytes);
    return *buffer;
}

}  // namespace

struct IntakeConnection;

// An intake's listener and its connections, on the intakes' thread.
struct ReplyIntake::Door final : Watched, std::enable_shared_from_this<ReplyIntake::Door> {
    Door(ReplyIntake* owner, int fd) : intake(owner), listener(fd)
    {
        rlimit files{};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
            waitingCap = std::clamp<std::size_t>(files.rlim_cur / 8, 4, WaitingCap);
    }

    void OnEvents(std::uint32_t) override { AcceptSome(); }
    void AcceptSome();
    // Closes the connection that has waited longest for its head, to make
    // room; false when none waits.
    bool CloseOldestWaiting();
    void Expire(Clock::time_point now);
    // The nearest time something is due.
    Clock::time_point Due() const;
    void Sweep();
    void CloseAll();
    IntakeConnection* Find(std::uint64_t id);

    ReplyIntake* intake;
    int listener;
    std::uint32_t listenerEvents = 0;
    std::size_t waitingCap = WaitingCap;
    std::size_t waiting = 0;
    std::size_t carried = 0;
    std::uint64_t nextId = 0;
    Clock::time_point pausedUntil = Clock::time_point::max();
    bool closed = false;
    std::list<std::unique_ptr<IntakeConnection>> connections;
};

namespace {

// One side of a connection.
struct Side final : Watched {
    Side(IntakeConnection& c, bool serviceSide) : connection(c), service(serviceSide) {}
    void OnEvents(std::uint32_t events) override;
    IntakeConnection& connection;
    const bool service;
    std::uint32_t registered = 0;
    bool added = false;
};

}  // namespace

// One connection of the library's, and the one to the service it is carried
// on once its first request is admitted.
struct IntakeConnection {
    IntakeConnection(ReplyIntake::Door& d, int fd, std::uint64_t number)
        : door(d), id(number), library(fd), deadline(Clock::now() + ReplyIntake::HeadDeadline)
    {}

    void OnLibrary(std::uint32_t events);
    void OnService(std::uint32_t events);
    void TakeRequest();
    void Connect(std::vector<Address> addresses, std::string reason);
    bool Reply();
    void ServiceEnded();
    bool Flush(int fd, std::string& bytes);
    void FlushAll();
    void Update();
    void End();

    ReplyIntake::Door& door;
    const std::uint64_t id;
    int library;
    int service = -1;
    Side librarySide{*this, false};
    Side serviceSide{*this, true};
    bool waiting = true;
    bool connecting = false;
    bool ended = false;
    Clock::time_point deadline;

    // The service it is carried to.
    std::string host;
    int port = 0;
    // The request being answered: its watch, whether its reply has a body,
    // and the head of the next one while it comes.
    std::shared_ptr<RequestWatch> watch;
    bool headRequest = false;
    std::uint64_t number = 0;
    ReplyIntake::Expectation expectation;
    // Whether a reply has been carried on it, and whether any of the
    // current one has come.
    bool reused = false;
    bool answering = false;
    std::string requestHead;
    bool requestHeadComing = true;
    // Bytes for either side that it has not taken yet.
    std::string toService;
    std::string toLibrary;
    // The library's side ends (for a body that lasts to the connection's
    // end) once what is left for it has gone.
    bool endAfterWrite = false;
    // The service's addresses not yet tried, and why the last one failed.
    std::vector<Address> addresses;
    std::string reason;

    // The reply being read: its framing, the interim replies' heads before
    // it, and what of it has come but is not yet framed.
    std::optional<ReplyFraming> framing;
    std::size_t interimHeadBytes = 0;
    std::size_t headBytes = 0;
    std::string pending;
};

namespace {

void Side::OnEvents(std::uint32_t events)
{
    if (connection.ended)
        return;
    // The service's side may have been closed by an earlier event of the
    // same wait.
    if (service && connection.service < 0)
        return;
    if (service)
        connection.OnService(events);
    else
        connection.OnLibrary(events);
}

}  // namespace

void IntakeLoop::Run()
{
    std::vector<epoll_event> events(128);
    for (;;) {
        Clock::time_point due = Clock::time_point::max();
        for (const auto& door : m_doors)
            due = std::min(due, door->Due());
        int timeout = -1;
        if (due != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
        }
        const int count = ::epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), timeout);
        for (int i = 0; i < count; ++i)
            static_cast<Watched*>(events[i].data.ptr)->OnEvents(events[i].events);
        std::vector<std::function<void()>> posted;
        {
            const std::lock_guard lock(m_mutex);
            posted.swap(m_posted);
        }
        for (auto& work : posted)
            work();
        const Clock::time_point now = Clock::now();
        for (const auto& door : m_doors) {
            door->Expire(now);
            door->Sweep();
        }
        std::erase_if(m_doors, [](const auto& door) { return door->closed; });
    }
}

void ReplyIntake::Door::AcceptSome()
{
    // A few at a time, so that a flood of connections holds up no other.
    for (int taken = 0; taken < 64 && !closed;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of files (or of memory for one): a connection that waits
            // for its head gives its file up; without one, the intake waits
            // a while, its listener unwatched, rather than find the same
            // connection waiting at once again.
            if ((errno == EMFILE || errno == ENFILE) && CloseOldestWaiting())
                continue;
            IntakeLoop::Get().Watch(listener, this, 0, listenerEvents, true);
            pausedUntil = Clock::now() + AcceptPause;
            return;
        }
        ++taken;
        // The program's last few files are left to the program: the new
        // connection takes the place of one that waits, or is closed.
        rlimit files{};
        const bool reserved = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
                              static_cast<rlim_t>(fd) + ReservedFiles >= files.rlim_cur;
        if ((reserved || waiting >= waitingCap) && !CloseOldestWaiting() && reserved) {
            ::close(fd);
            IntakeLoop::Get().Watch(listener, this, 0, listenerEvents, true);
            pausedUntil = Clock::now() + AcceptPause;
            return;
        }
        SendAtOnce(fd);
        ++waiting;
        IntakeConnection& connection =
            *connections.emplace_back(std::make_unique<IntakeConnection>(*this, fd, ++nextId));
        // Its head is most often there already.
        connection.OnLibrary(EPOLLIN);
        if (!connection.ended)
            connection.Update();
    }
}

bool ReplyIntake::Door::CloseOldestWaiting()
{
    for (auto& connection : connections)
        if (!connection->ended && connection->waiting) {
            connection->End();
            return true;
        }
    return false;
}

void ReplyIntake::Door::Expire(Clock::time_point now)
{
    if (closed)
        return;
    if (pausedUntil <= now) {
        pausedUntil = Clock::time_point::max();
        IntakeLoop::Get().Watch(listener, this, EPOLLIN, listenerEvents, true);
    }
    for (auto& connection : connections)
        if (!connection->ended && connection->deadline <= now)
            connection->End();
}

Clock::time_point ReplyIntake::Door::Due() const
{
    Clock::time_point due = pausedUntil;
    for (const auto& connection : connections)
        if (!connection->ended)
            due = std::min(due, connection->deadline);
    return due;
}

void ReplyIntake::Door::Sweep()
{
    connections.remove_if([](const auto& connection) { return connection->ended; });
}

void ReplyIntake::Door::CloseAll()
{
    for (auto& connection : connections)
        connection->End();
    if (listener >= 0)
        IntakeLoop::Get().Close(listener);
    listener = -1;
    intake = nullptr;
    closed = true;
}

IntakeConnection* ReplyIntake::Door::Find(std::uint64_t number)
{
    for (auto& connection : connections)
        if (connection->id == number && !connection->ended)
            return connection.get();
    return nullptr;
}

void IntakeConnection::OnLibrary(std::uint32_t events)
{
    if ((events & EPOLLOUT) != 0 && !Flush(library, toLibrary))
        return;
    if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
        std::vector<char>& buffer = ReadBuffer();
        const ssize_t got = ::recv(library, buffer.data(), buffer.size(), 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if ((events & (EPOLLHUP | EPOLLERR)) != 0)
                End();
            return;
        }
        if (got <= 0) {
            End();
            return;
        }
        if (requestHeadComing) {
            requestHead.append(buffer.data(), static_cast<std::size_t>(got));
            TakeRequest();
        } else {
            toService.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
    if (!ended)
        FlushAll();
}

// Takes the request's number out of its head once the head is whole, and
// ends the connection unless the number is of a request of the program's
// that waits for its reply.
void IntakeConnection::TakeRequest()
{
    const std::size_t end = requestHead.find("\r\n\r\n");
    if (end == std::string::npos) {
        // No request of this client's has a head as long.
        if (requestHead.size() >= ReadBytes)
            End();
        return;
    }
    std::string lowered = requestHead.substr(0, end + 2);
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string name = std::string("\r\n") + ReplyIntake::RequestNumberHeader + ":";
    const std::size_t at = lowered.find(name);
    if (at == std::string::npos || door.intake == nullptr) {
        End();
        return;
    }
    const std::size_t lineEnd = lowered.find("\r\n", at + 2);
    number = std::strtoull(requestHead.c_str() + at + name.size(), nullptr, 10);
    const ReplyIntake::Expectation expected = door.intake->Admit(number);
    expectation = expected;
    answering = false;
    watch = expected.watch.lock();
    headRequest = expected.head;
    if (!watch || (waiting && door.carried >= ReplyIntake::CarriedCap) ||
        (!waiting && (expected.host != host || expected.port != port))) {
        End();
        return;
    }
    requestHead.erase(at, lineEnd - at);
    requestHeadComing = false;
    toService += requestHead;
    requestHead.clear();
    deadline = Clock::time_point::max();
    if (!waiting)
        return;
    waiting = false;
    --door.waiting;
    ++door.carried;
    connecting = true;
    host = expected.host;
    port = expected.port;
    if (const std::optional<Address> address = NumericAddress(host, port)) {
        Connect({*address}, "");
        return;
    }
    // A name is looked up away from the intakes' thread, which waits for
    // nothing; the connection may have ended by the time it is known.
    std::thread([door = door.weak_from_this(), host = host, port = port, number = id] {
        std::string reason;
        std::vector<Address> found = LookUp(host, port, reason);
        IntakeLoop::Get().Post([door, number, found = std::move(found), reason = std::move(reason)]() mutable {
            const std::shared_ptr<ReplyIntake::Door> open = door.lock();
            if (IntakeConnection* connection = open ? open->Find(number) : nullptr)
                connection->Connect(std::move(found), std::move(reason));
        });
    }).detach();
}

// Connects to the first address that takes a connection; when none does,
// the request is stopped, telling why.
void IntakeConnection::Connect(std::vector<Address> untried, std::string lastReason)
{
    addresses = std::move(untried);
    reason = std::move(lastReason);
    while (!addresses.empty()) {
        const Address address = addresses.front();
        const int fd = ::socket(address.bytes.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE) && door.CloseOldestWaiting())
            continue;
        addresses.erase(addresses.begin());
        if (fd < 0) {
            reason = std::strerror(errno);
            continue;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.bytes), address.length) != 0 &&
            errno != EINPROGRESS) {
            reason = std::strerror(errno);
            ::close(fd);
            continue;
        }
        SendAtOnce(fd);
        service = fd;
        Update();
        return;
    }
    watch->Stop(watch->Subject() + " could not be reached: " + reason);
    End();
}

void ReplyIntake::Readmit(std::uint64_t number, Expectation expected)
{
    const std::lock_guard lock(m_mutex);
    const std::shared_ptr<RequestWatch> watch = expected.watch.lock();
    if (watch && !watch->Over())
        m_expected.emplace(number, std::move(expected));
}

void IntakeConnection::OnService(std::uint32_t events)
{
    if (connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(service, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            IntakeLoop::Get().Close(service);
            service = -1;
            serviceSide.added = false;
            Connect(std::move(addresses), std::strerror(error));
            return;
        }
        connecting = false;
        FlushAll();
        return;
    }
    if ((events & EPOLLOUT) != 0 && !Flush(service, toService))
        return;
    if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
        std::vector<char>& buffer = ReadBuffer();
        const ssize_t got = ::recv(service, buffer.data(), buffer.size(), 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if ((events & (EPOLLHUP | EPOLLERR)) != 0)
                End();
            return;
        }
        if (got <= 0) {
            ServiceEnded();
            return;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(got));
        answering = true;
        if (!Reply()) {
            End();
            return;
        }
    }
    FlushAll();
}

// A body that lasts to the connection's end ends here, and a reply read whole
// goes on whole; any other reply cut short is no reply.
void IntakeConnection::ServiceEnded()
{
    // A kept connection the service closed as the request came: the library
    // sends it again on a new one.
    if (reused && watch && !requestHeadComing && !answering && pending.empty() && door.intake != nullptr) {
        door.intake->Readmit(number, expectation);
        End();
        return;
    }
    if (framing) {
        if (!framing->is_header_done() || framing->is_done()) {
            End();
            return;
        }
        boost::beast::error_code error;
        framing->put_eof(error);
        if (error) {
            End();
            return;
        }
    }
    IntakeLoop::Get().Close(service);
    service = -1;
    endAfterWrite = true;
    FlushAll();
}

// Frames what has come of the reply; false when the connection must end.
bool IntakeConnection::Reply()
{
    const auto fail = [&](const std::string& failure) {
        if (watch)
            watch->Stop(failure);
    };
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
        // The head is parsed on its own (the parser then stops at its end),
        // so that what it takes of it is the head's length, which is
        // measured here: the parser looks at its own limit only while the
        // head's end is still to come.
        const bool inHead = !framing->is_header_done();
        framing->eager(!inHead);
        boost::beast::error_code error;
        const std::size_t used = framing->put(boost::asio::buffer(pending.data(), pending.size()), error);
        if (inHead) {
            headBytes += used;
            const std::size_t waitingBytes = framing->is_header_done() ? 0 : pending.size() - used;
            if (interimHeadBytes + headBytes + waitingBytes > watch->Terms().headBytes) {
                fail(watch->HeadLimitText());
                return false;
            }
        }
        // Known from the status line on, which the parser takes first.
        const bool interim = framing->Status() / 100 == 1;
        if (interim) {
            if (framing->is_done())
                interimHeadBytes += headBytes;
        } else {
            toLibrary.append(pending.data(), used);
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
                expectation = {};
                reused = true;
                requestHeadComing = true;
                deadline = Clock::now() + ReplyIntake::KeptIdleDeadline;
            }
        } else if (used == 0) {
            return true;
        }
    }
    return true;
}

// Writes what the side takes now; false when the connection has ended.
bool IntakeConnection::Flush(int fd, std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            End();
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    bytes.erase(0, sent);
    return true;
}

void IntakeConnection::FlushAll()
{
    if (service >= 0 && !connecting && !toService.empty() && !Flush(service, toService))
        return;
    if (!toLibrary.empty() && !Flush(library, toLibrary))
        return;
    if (endAfterWrite && toLibrary.empty()) {
        ::shutdown(library, SHUT_WR);
        End();
        return;
    }
    Update();
}

void IntakeConnection::Update()
{
    IntakeLoop& loop = IntakeLoop::Get();
    std::uint32_t libraryEvents = 0;
    if (toService.size() < ReadBytes && !endAfterWrite)
        libraryEvents |= EPOLLIN | EPOLLRDHUP;
    if (!toLibrary.empty())
        libraryEvents |= EPOLLOUT;
    if (!librarySide.added || librarySide.registered != libraryEvents) {
        loop.Watch(library, &librarySide, libraryEvents, librarySide.registered, librarySide.added);
        librarySide.added = true;
    }
    if (service < 0)
        return;
    std::uint32_t serviceEvents = 0;
    if (connecting) {
        serviceEvents = EPOLLOUT;
    } else {
        if (toLibrary.size() < ReadBytes)
            serviceEvents |= EPOLLIN | EPOLLRDHUP;
        if (!toService.empty())
            serviceEvents |= EPOLLOUT;
    }
    if (!serviceSide.added || serviceSide.registered != serviceEvents) {
        loop.Watch(service, &serviceSide, serviceEvents, serviceSide.registered, serviceSide.added);
        serviceSide.added = true;
    }
}

// Ended on both sides: the library sees its connection closed, and a request
// it sends on it again goes over a new one.
void IntakeConnection::End()
{
    if (ended)
        return;
    ended = true;
    if (waiting)
        --door.waiting;
    else
        --door.carried;
    IntakeLoop& loop = IntakeLoop::Get();
    if (service >= 0)
        loop.Close(service);
    loop.Close(library);
    service = -1;
    library = -1;
}

std::shared_ptr<ReplyIntake> ReplyIntake::Shared()
{
    // Never ended: the intakes' thread may serve it while the program ends.
    static const auto* const intake = new std::shared_ptr<ReplyIntake>(std::make_shared<ReplyIntake>());
    return *intake;
}

ReplyIntake::ReplyIntake() : m_numbers(SeededNumbers())
{
    // Room for a flood's connections to be taken and closed while the
    // library's own waits.
    const LoopbackListener listener = ListenOnLoopback(1024);
    m_port = listener.port;
    ::fcntl(listener.fd, F_SETFL, ::fcntl(listener.fd, F_GETFL) | O_NONBLOCK);
    m_door = std::make_shared<Door>(this, listener.fd);
    IntakeLoop& loop = IntakeLoop::Get();
    std::promise<void> added;
    loop.Post([&loop, door = m_door, &added] {
        loop.Add(door);
        loop.Watch(door->listener, door.get(), EPOLLIN, door->listenerEvents, false);
        added.set_value();
    });
    added.get_future().wait();
}

ReplyIntake::~ReplyIntake()
{
    std::promise<void> closed;
    IntakeLoop::Get().Post([door = m_door, &closed] {
        door->CloseAll();
        closed.set_value();
    });
    closed.get_future().wait();
}

std::uint64_t ReplyIntake::Expect(const std::shared_ptr<RequestWatch>& watch, bool head, const std::string& host,
                                  int port)
{
    const std::lock_guard lock(m_mutex);
    for (auto it = m_expected.begin(); it != m_expected.end();) {
        const std::shared_ptr<RequestWatch> waiting = it->second.watch.lock();
        it = !waiting || waiting->Over() ? m_expected.erase(it) : std::next(it);
    }
    // Drawn at random: the loopback port is open to every local user, and
    // only a connection that carries a number handed out here is taken on.
    std::uint64_t number = 0;
    while (number == 0 || m_expected.count(number) != 0)
        number = m_numbers();
    m_expected[number] = Expectation{watch, head, host, port};
    return number;
}

ReplyIntake::Expectation ReplyIntake::Admit(std::uint64_t number)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_expected.find(number);
    if (found == m_expected.end())
        return Expectation{};
    Expectation expected = std::move(found->second);
    m_expected.erase(found);
    const std::shared_ptr<RequestWatch> watch = expected.watch.lock();
    if (!watch || watch->Over())
        return Expectation{};
    return expected;
}

}  // namespace Orvalin::HttpClient::detail
