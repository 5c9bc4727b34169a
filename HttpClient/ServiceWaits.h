#pragma once
// What ends a wait on one of the product's HTTP services besides its reply,
// and how a long wait shows. Every request has its service's terms: a time
// for the whole request, from its sending to the last byte of its reply (the
// HTTP library's own time-out restarts at each read, so a reply that
// trickles a byte at a time never reaches it), limits for the reply's head
// (status line and headers) and body, and a fault its client may see
// meanwhile. Past any of them the request is ended and fails naming the
// service and the limit. The program's cancel ends every such wait at once
// ("Operation has been cancelled"), wherever the command waits.
//
// A request is one of the program's listed waits (CommonLib/ListedWaits.h),
// of kind "request", and a reply awaited long shows as every long wait does:
//   "Waiting for the template engine to answer: 6 seconds so far"
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "CommonLib/ListedWaits.h"

namespace Orvalin::HttpClient {

inline constexpr int RequestTimeoutSeconds = 900;

// A reply's status line and headers together: the services send a handful
// of short headers.
inline constexpr std::size_t ReplyHeadBytes = std::size_t{64} << 10;

struct ServiceTerms {
    // How failures and the console name the service inside a sentence:
    // "the template engine", "the adapter service at <host>:<port>".
    std::string service;
    std::chrono::steady_clock::duration answerWithin = std::chrono::seconds(RequestTimeoutSeconds);
    std::size_t headBytes = ReplyHeadBytes;
    // Each service gives its own, from what it sends.
    std::size_t bodyBytes = 0;
    // Looked at while the reply is awaited; a text ends the request with it
    // as the failure.
    std::function<std::optional<std::string>()> fault;
};

// A size as a limit's text says it: "64 KiB", "16 MiB", else "<n> bytes".
std::string ByteCountText(std::size_t bytes);

}  // namespace Orvalin::HttpClient
