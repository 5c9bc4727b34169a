/*
 * Holds what one request's waiting thread, its exchange and its canceller share. Failure, cancel
 * and end are recorded under one mutex and are not taken back. Stop and Cancel record theirs,
 * notify the waiter and write to the wake descriptor, while Ended notifies the waiter alone. Await
 * sleeps in short steps, and between them Look turns a passed time limit or a reported fault into
 * a Stop. ThrowIfStopped can still tell the reason once the wait is over.
 */
#include "HttpClient/RequestWatch.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "HttpClient/HttpClientExceptions.h"

namespace Orvalin::HttpClient {

namespace {

// How often a wait looks at its request's time, fault and cancel.
constexpr std::chrono::milliseconds LookInterval{10};
// How long a stopped request has for the library to end it.
constexpr std::chrono::seconds EndGrace{1};

// Part seconds are cut off: 1500 ms reads "1 second".
std::string Seconds(std::chrono::steady_clock::duration duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

// A larger unit is used only where it divides exactly, so the text never rounds: 2048 gives "2
// KiB", 1536 stays "1536 bytes".
std::string ByteCountText(std::size_t bytes)
{
    constexpr std::size_t KiB = 1024;
    if (bytes != 0 && bytes % (KiB * KiB) == 0)
        return std::to_string(bytes / (KiB * KiB)) + " MiB";
    if (bytes != 0 && bytes % KiB == 0)
        return std::to_string(bytes / KiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

namespace detail {

RequestWatch::RequestWatch(ServiceTerms terms)
    : m_terms(std::move(terms)), m_started(std::chrono::steady_clock::now()), m_lastShown(m_started)
{
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        throw std::runtime_error(std::string("Unable to wait for a reply: ") + std::strerror(errno));
    // A cancel may arrive from here on, so the descriptor it writes to has to be open already.
    m_listed.emplace(WaitTerms{.kind = RequestWaitKind, .began = m_started}, [this] { Cancel(); });
}

RequestWatch::~RequestWatch()
{
    // Members are destroyed only after this body, so without the reset a cancel could still write
    // to a closed descriptor.
    m_listed.reset();
    ::close(m_wake);
}

void RequestWatch::Wake()
{
    // An eventfd takes exactly eight bytes. A write that fails because the counter is full loses
    // nothing, as the descriptor is readable by then.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

std::string RequestWatch::TimeLimitText() const
{
    return Subject() + " did not answer within " + Seconds(m_terms.answerWithin);
}

std::string RequestWatch::Subject() const
{
    std::string subject = m_terms.service;
    if (!subject.empty())
        subject.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(subject.front())));
    return subject;
}

std::string RequestWatch::BodyLimitText() const
{
    return Subject() + "'s reply has a body longer than " + ByteCountText(m_terms.bodyBytes);
}

std::string RequestWatch::HeadLimitText() const
{
    return Subject() + "'s reply has a status line and headers longer than " + ByteCountText(m_terms.headBytes);
}

void RequestWatch::Stop(const std::string& failure)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_failure)
            return;
        m_failure = failure;
    }
    m_changed.notify_all();
    // Its exchange closes the request's connection and ends the request on
    // its own: no more of the reply is read, whether or not anyone waits
    // for it.
    Wake();
}

bool RequestWatch::Cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_cancelled || m_ended)
            return false;
        // An earlier stop's text stays in m_failure, but the waiting side tests m_cancelled first,
        // so the cancel is what it reports.
        m_cancelled = true;
        if (!m_failure)
            m_failure = OperationCancelledText;
    }
    m_changed.notify_all();
    Wake();
    return true;
}

bool RequestWatch::Stopped() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure.has_value();
}

bool RequestWatch::Over() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure.has_value() || m_cancelled || m_ended;
}

void RequestWatch::Ended()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

void RequestWatch::Hold(std::shared_ptr<void> sender)
{
    const std::lock_guard lock(m_mutex);
    m_sender = std::move(sender);
}

void RequestWatch::Release()
{
    // Declared outside the locked block: if this is the last reference, the sender is destroyed
    // after the mutex is free.
    std::shared_ptr<void> sender;
    {
        const std::lock_guard lock(m_mutex);
        sender = std::move(m_sender);
    }
}

// Must be called without m_mutex, which Stop takes itself.
void RequestWatch::Look(std::chrono::steady_clock::time_point now)
{
    if (now - m_started >= m_terms.answerWithin) {
        Stop(TimeLimitText());
        return;
    }
    if (m_terms.fault) {
        if (std::optional<std::string> fault = m_terms.fault()) {
            Stop(*fault);
            return;
        }
    }
    ShowLongWait(WideFromExceptionText(m_terms.service.c_str()) + L" to answer", m_started, m_lastShown);
}

void RequestWatch::Await(const std::string& operation)
{
    std::unique_lock lock(m_mutex);
    std::optional<std::chrono::steady_clock::time_point> stoppedAt;
    while (!m_ended) {
        const auto now = std::chrono::steady_clock::now();
        // The grace runs from when this wait first sees the failure, so a request stopped long
        // before Await still gets its full second to end.
        if (m_failure && !stoppedAt)
            stoppedAt = now;
        if (stoppedAt && now - *stoppedAt >= EndGrace)
            break;
        // A wake without cause does no harm, since the loop tests the state again.
        m_changed.wait_for(lock, LookInterval);
        if (m_ended || m_failure)
            continue;
        lock.unlock();
        Look(std::chrono::steady_clock::now());
        lock.lock();
    }
    if (m_cancelled)
        throw std::runtime_error(OperationCancelledText);
    // The loop leaves an unended request only after seeing m_failure, so it is set here. A request
    // that was stopped but did end returns normally, and its caller asks ThrowIfStopped.
    if (!m_ended)
        throw LocalException(operation, *m_failure, "");
}

void RequestWatch::ThrowIfStopped(const std::string& operation) const
{
    const std::lock_guard lock(m_mutex);
    if (m_cancelled)
        throw std::runtime_error(OperationCancelledText);
    if (m_failure)
        throw LocalException(operation, *m_failure, "");
}

}  // namespace detail

}  // namespace Orvalin::HttpClient
