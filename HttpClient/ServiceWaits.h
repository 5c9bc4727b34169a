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
//   const ServiceWaitDisplay shown([&](const std::wstring& text, auto sinceLast) { ... progress ... });
//   ... a reply waited for longer than ServiceWaitShownAfter is shown, and again every
//   ServiceWaitShownAfter, until it comes:
//   "Waiting for the template engine to answer: 6 seconds so far"
//
//   CancelWaitingRequests();   // the main loop, while a cancelled command runs
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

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

// Cancels every request whose reply is awaited now: each wait ends at once
// with "Operation has been cancelled". For the program's main loop, while a
// cancelled command runs, so that the cancel reaches whichever request the
// command waits on, and one it sends later. Returns how many it cancelled.
std::size_t CancelWaitingRequests();

inline constexpr std::chrono::seconds ServiceWaitShownAfter{3};

// While it lives, a reply awaited for ServiceWaitShownAfter is shown through
// it, on the waiting thread, and again every ServiceWaitShownAfter until the
// wait ends; `sinceLast` is the time from the last showing (or the wait's
// start). One at a time: the command that runs installs its own.
class ServiceWaitDisplay {
public:
    using Show = std::function<void(const std::wstring& text, std::chrono::steady_clock::duration sinceLast)>;
    explicit ServiceWaitDisplay(Show show);
    ~ServiceWaitDisplay();
    ServiceWaitDisplay(const ServiceWaitDisplay&) = delete;
    ServiceWaitDisplay& operator=(const ServiceWaitDisplay&) = delete;

private:
    Show m_show;
    const ServiceWaitDisplay* m_previous = nullptr;

    friend void ShowServiceWait(const std::wstring& text, std::chrono::steady_clock::duration sinceLast);
};

// Shows the text through the display that lives, if one does.
void ShowServiceWait(const std::wstring& text, std::chrono::steady_clock::duration sinceLast);

}  // namespace Orvalin::HttpClient
