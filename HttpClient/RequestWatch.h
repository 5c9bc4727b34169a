#pragma once
// One request's watch (ServiceWaits.h says what it enforces): its service's
// terms, the cancel of the request in the HTTP library, and the waiting side
// that looks at the time, at the client's fault and at the cancel while the
// reply is awaited. The limits of the reply's head and body are enforced
// where its bytes are read (Exchange.h), which stops the request through its
// watch; a stop or cancel wakes the exchange where it waits (WakeFd).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/ListedWaits.h"
#include "HttpClient/ServiceWaits.h"

namespace Orvalin::HttpClient::detail {

inline constexpr std::string_view RequestWaitKind = "request";

class RequestWatch {
public:
    // Counts the request's time from here; one of the program's listed
    // waits while it lives.
    explicit RequestWatch(ServiceTerms terms);
    ~RequestWatch();
    RequestWatch(const RequestWatch&) = delete;
    RequestWatch& operator=(const RequestWatch&) = delete;

    const ServiceTerms& Terms() const noexcept { return m_terms; }
    // Readable from the first stop or cancel on (it is never read): what the
    // request's exchange waits on besides its connection.
    int WakeFd() const noexcept { return m_wake; }
    // When the request's time (ServiceTerms::answerWithin) is over.
    std::chrono::steady_clock::time_point Deadline() const noexcept { return m_started + m_terms.answerWithin; }

    // Ends the request for a limit its service passed, at once (its exchange
    // closes its connection); the failure is the request's failure. The
    // first stop counts; a cancel counts over all.
    void Stop(const std::string& failure);
    // Ends the request for the program's cancel; false when it was already,
    // or had ended.
    bool Cancel();
    bool Stopped() const;
    // Stopped, cancelled or ended: no reply is taken for it any more.
    bool Over() const;

    // The request's task has ended, well or not.
    void Ended();
    // Keeps what the request is sent through (its client's channel) until
    // Release: the request runs on after the client that
    // sent it has gone, and its result is taken, or dropped, later.
    void Hold(std::shared_ptr<void> sender);
    // Lets go of it, on the thread that takes or drops the result.
    void Release();

    // Waits for the request's end, looking meanwhile at its time, at its
    // fault and at the cancel, and
    // showing a long wait. After a stop it waits for the exchange to end the
    // request (at most a second). Throws
    // "Operation has been cancelled" after a cancel, and
    // LocalException(operation, failure) after a stop that left the request
    // unended.
    void Await(const std::string& operation);
    // LocalException(operation, failure) when the request was stopped.
    void ThrowIfStopped(const std::string& operation) const;

    // "The template engine's reply has a body longer than 16 MiB".
    std::string BodyLimitText() const;
    std::string HeadLimitText() const;
    // "The template engine did not answer within 900 seconds".
    std::string TimeLimitText() const;
    // The service as a sentence begins with it: "The template engine".
    std::string Subject() const;

private:
    void Look(std::chrono::steady_clock::time_point now);
    void Wake();

    const ServiceTerms m_terms;
    const std::chrono::steady_clock::time_point m_started;
    int m_wake = -1;
    std::chrono::steady_clock::time_point m_lastShown;

    mutable std::mutex m_mutex;
    std::shared_ptr<void> m_sender;
    std::condition_variable m_changed;
    std::optional<std::string> m_failure;
    bool m_cancelled = false;
    bool m_ended = false;
    // Last, so that the watch leaves the list of waits before anything the
    // cancel reaches goes.
    std::optional<ListedWait> m_listed;
};

}  // namespace Orvalin::HttpClient::detail
