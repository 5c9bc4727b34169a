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
// A connection carries one request, whose reply is the first it brings:
// what the service sends after it (a reply sent twice, or one no request
// asked for) goes with the connection, and is never taken for the reply of
// the next request, which HTTP gives nothing to tell from it by. Every
// request says so to the service ("Connection: close"). A channel that
// makes connections ahead (the clients of a reusing factory share one)
// makes the connection of its next request that may be sent twice (GET)
// while the service works on one, from its second request on, and that
// request takes it while nothing has come on it (neither a byte nor its
// end); when it turns out closed by the service before any byte of the
// reply, the request is sent once more on a new connection. Any other
// request (POST) has a connection made when it goes, and is never sent
// twice: closed after the request and before any reply, it fails saying
// that the service may have carried it out. Every socket is made
// close-on-exec: a child the program starts never holds one.
//
// The exchanges run on threads of their own (at most one for each request
// under way; a thread left without work for ExchangeThreadIdle ends).
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HttpClient/ServiceAddress.h"

namespace Orvalin::HttpClient::detail {

class RequestWatch;

inline constexpr std::chrono::seconds ExchangeThreadIdle{30};

// Where the requests of a client go, and the connection made ahead for its
// next request.
class Channel {
public:
    // A channel that does not make connections ahead makes each when its
    // request goes.
    Channel(const ServiceAddress& address, bool ahead);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // A host as the address gives it (a name, or an address in numbers, an
    // IPv6 one in brackets).
    const std::string& Host() const noexcept { return m_host; }
    int Port() const noexcept { return m_port; }

    // The connection made ahead, if there is one and the service has
    // neither closed it nor sent anything on it; -1 otherwise. It has
    // carried no request, and is the caller's.
    int TakeSpare();
    // Starts a connection for the next request to the address the last one
    // reached, unless one waits already or the channel has carried no
    // request before (its first may be its only one).
    void MakeSpare();
    // Where a connection of the channel's reached its service.
    void Reached(const sockaddr_storage& address, socklen_t length);

private:
    const std::string m_host;
    const int m_port;
    const bool m_ahead;
    std::mutex m_mutex;
    sockaddr_storage m_reached{};
    socklen_t m_reachedLength = 0;
    bool m_askedAgain = false;
    int m_spare = -1;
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
