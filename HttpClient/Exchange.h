#pragma once
// One request's exchange with its service, over a connection of our own:
// the request's bytes written as they are given, the reply read and framed
// with the HTTP parser of Boost.Beast as its bytes come, and judged by the
// terms of the request's watch. Its head (status line and headers) within
// the head's limit; interim replies (100 Continue or any 1xx) passed over,
// their heads counted against that limit too, so that interim replies
// without end fail there; its body, or a chunk said to be longer, within
// the body's limit. Past either the request is stopped at once. A stop or
// the program's cancel (RequestWatch::WakeFd) ends the exchange where it
// waits, and so does the request's time (ServiceTerms::answerWithin).
//
// The HTTP library's own client is not used for this: it reads a head
// without a limit of its own, holds a chunk of a body whole before it hands
// it on, and takes an interim reply for the final one.
//
// A reply whose status HTTP does not have (outside 100 to 599), or whose
// body comes in a coding the parser does not undo (a transfer coding other
// than chunked alone, a content coding other than identity), is refused
// before its body is read. What the parser has not consumed (a head, a
// chunk's line, trailers still to end) is held within the head's limit.
//
// A channel's connection is kept for the channel's next request when the
// service keeps it and its reply was read whole (the clients of a reusing
// factory share one channel), and taken for one only while nothing waits
// on it (neither a byte nor its end). When a kept connection turns out
// closed by the service before any byte of the reply, a request that may
// be carried out twice (GET) is sent once more on a new connection; any
// other (POST) fails saying that the service may have carried it out,
// unless none of it had gone. Every socket is made close-on-exec: a child
// the program starts never holds one.
//
// The exchanges run on threads of their own (at most one for each request
// under way; a thread left without work for ExchangeThreadIdle ends).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Orvalin::HttpClient::detail {

class RequestWatch;

inline constexpr std::chrono::seconds ExchangeThreadIdle{30};

// Where the requests of a client go, and its kept connection.
class Channel {
public:
    // A host as a URI gives it (a name, or an address in numbers, an IPv6
    // one in brackets). A channel that does not keep closes each connection
    // after its reply.
    Channel(std::string host, int port, bool keep);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    const std::string& Host() const noexcept { return m_host; }
    int Port() const noexcept { return m_port; }
    bool Keeps() const noexcept { return m_keep; }

    // The kept connection, if there is one and the service has neither
    // closed it nor sent anything on it; -1 otherwise. It is the caller's.
    int TakeKept();
    // Keeps the connection for the next request (closing it when another
    // is kept already or the channel does not keep).
    void Keep(int fd);

private:
    const std::string m_host;
    const int m_port;
    const bool m_keep;
    std::mutex m_mutex;
    int m_kept = -1;
};

// What an exchange got: the final reply, or the failure that ended it.
struct Received {
    int status = 0;
    std::string reason;
    // The Content-Type header as received; empty when there was none.
    std::string contentType;
    std::vector<std::uint8_t> body;
    // Not empty when the exchange failed (the watch's stop, when it was
    // stopped, says more).
    std::string failure;
};

// What the exchange needs to know of its request's method.
struct RequestKind {
    // A HEAD request's reply has no body.
    bool head = false;
    // Its effect, were it carried out twice, is that of once (RFC 9110,
    // 9.2.2).
    bool idempotent = false;

    static RequestKind Of(const std::string& method);
};

// Starts the exchange of the request's bytes (head and body as they go out)
// on the channel; done is called with its outcome on the exchange's thread.
void StartExchange(std::shared_ptr<Channel> channel, std::string request, RequestKind kind,
                   std::shared_ptr<RequestWatch> watch, std::function<void(std::shared_ptr<Received>)> done);

}  // namespace Orvalin::HttpClient::detail
