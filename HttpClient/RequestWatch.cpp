#include "HttpClient/RequestWatch.h"

#include <algorithm>
#include <cctype>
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

std::string Seconds(std::chrono::steady_clock::duration duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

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
    m_listed.emplace(WaitTerms{.kind = RequestWaitKind, .began = m_started}, [this] { Cancel(); });
}

RequestWatch::~RequestWatch() = default;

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
    // The library closes the request's connection, on this thread, and ends
    // the request on its own: no more of the reply is read, whether or not
    // anyone waits for it.
    m_source.cancel();
}

bool RequestWatch::Cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_cancelled || m_ended)
            return false;
        m_cancelled = true;
        if (!m_failure)
            m_failure = OperationCancelledText;
    }
    m_changed.notify_all();
    m_source.cancel();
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
    std::shared_ptr<void> sender;
    {
        const std::lock_guard lock(m_mutex);
        sender = std::move(m_sender);
    }
}

void RequestWatch::Look(std::chrono::steady_clock::time_point now)
{
    if (now - m_started >= m_terms.answerWithin) {
        Stop(Subject() + " did not answer within " + Seconds(m_terms.answerWithin));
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
        if (m_failure && !stoppedAt)
            stoppedAt = now;
        if (stoppedAt && now - *stoppedAt >= EndGrace)
            break;
        m_changed.wait_for(lock, LookInterval);
        if (m_ended || m_failure)
            continue;
        lock.unlock();
        Look(std::chrono::steady_clock::now());
        lock.lock();
    }
    if (m_cancelled)
        throw std::runtime_error(OperationCancelledText);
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

// ---------------------------------------------------------------- Reply body

// A stream buffer that only takes bytes, into one block, and drops them past
// the body's limit, where it stops the request, or once the request has been
// stopped. (A failed write would have the library wait, on its one thread,
// for the closing of this buffer, which needs that thread.)
class ReplyBodyBuffer final : public concurrency::streams::details::streambuf_state_manager<std::uint8_t> {
public:
    explicit ReplyBodyBuffer(std::shared_ptr<RequestWatch> watch)
        : streambuf_state_manager<std::uint8_t>(std::ios_base::out), m_watch(std::move(watch))
    {}
    ~ReplyBodyBuffer() override
    {
        this->_close_read();
        this->_close_write();
    }

    void Reserve(std::size_t bytes)
    {
        const std::lock_guard lock(m_mutex);
        m_bytes.reserve(std::min(bytes, m_watch->Terms().bodyBytes));
    }
    std::vector<std::uint8_t> Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::move(m_bytes);
    }

    bool can_seek() const override { return false; }
    bool has_size() const override { return false; }
    std::size_t buffer_size(std::ios_base::openmode) const override { return 0; }
    void set_buffer_size(std::size_t, std::ios_base::openmode) override {}
    std::size_t in_avail() const override { return 0; }
    pos_type getpos(std::ios_base::openmode) const override { return static_cast<pos_type>(traits::eof()); }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return static_cast<pos_type>(traits::eof()); }
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override
    {
        return static_cast<pos_type>(traits::eof());
    }
    bool acquire(std::uint8_t*& ptr, std::size_t& count) override
    {
        ptr = nullptr;
        count = 0;
        return false;
    }
    void release(std::uint8_t*, std::size_t) override {}

protected:
    pplx::task<int_type> _putc(std::uint8_t ch) override
    {
        return _putn(&ch, 1).then([ch](std::size_t) { return static_cast<int_type>(ch); });
    }
    pplx::task<std::size_t> _putn(const std::uint8_t* ptr, std::size_t count) override
    {
        Append(ptr, count);
        return pplx::task_from_result(count);
    }
    pplx::task<int_type> _bumpc() override { return pplx::task_from_result(traits::eof()); }
    int_type _sbumpc() override { return traits::eof(); }
    pplx::task<int_type> _getc() override { return pplx::task_from_result(traits::eof()); }
    int_type _sgetc() override { return traits::eof(); }
    pplx::task<int_type> _nextc() override { return pplx::task_from_result(traits::eof()); }
    pplx::task<int_type> _ungetc() override { return pplx::task_from_result(traits::eof()); }
    pplx::task<std::size_t> _getn(std::uint8_t*, std::size_t) override
    {
        return pplx::task_from_result<std::size_t>(0);
    }
    std::size_t _scopy(std::uint8_t*, std::size_t) override { return 0; }
    pplx::task<bool> _sync() override { return pplx::task_from_result(true); }
    std::uint8_t* _alloc(std::size_t) override { return nullptr; }
    void _commit(std::size_t) override {}

private:
    void Append(const std::uint8_t* ptr, std::size_t count)
    {
        if (m_watch->Stopped())
            return;
        const std::lock_guard lock(m_mutex);
        if (count > m_watch->Terms().bodyBytes - m_bytes.size()) {
            m_watch->Stop(m_watch->BodyLimitText());
            return;
        }
        m_bytes.insert(m_bytes.end(), ptr, ptr + count);
    }

    const std::shared_ptr<RequestWatch> m_watch;
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_bytes;
};

ReplyBody::ReplyBody(std::shared_ptr<RequestWatch> watch)
    : m_buffer(std::make_shared<ReplyBodyBuffer>(std::move(watch)))
{}

concurrency::streams::ostream ReplyBody::Stream() const
{
    return concurrency::streams::ostream(concurrency::streams::streambuf<std::uint8_t>(m_buffer));
}

void ReplyBody::Reserve(std::size_t bytes)
{
    m_buffer->Reserve(bytes);
}

std::vector<std::uint8_t> ReplyBody::Take()
{
    return m_buffer->Take();
}

}  // namespace detail

}  // namespace Orvalin::HttpClient
