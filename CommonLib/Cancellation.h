#pragma once
// Long loops poll the execution context's cancel flag through a
// CancellationCheck. The flag is looked at no more than every 200 ms so the
// check costs one clock reading in the innermost loops.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Orvalin {

inline constexpr const char* OperationCancelledText = "Operation has been cancelled";
// A cancel that reached a commit whose end the program cannot know (the
// server that served it was ended while it waited), and one that reached a
// commit the repository made all the same.
inline constexpr const char* CancelledWhileCommittingText =
    "The command was cancelled while the repository was committing it: the change may or may not have been made; "
    "look before running it again";
inline constexpr const char* CancelledAfterCommitText =
    "The command was cancelled while the repository was committing it: the repository made the change all the same";
// A cancel that let go a statement that changes what it is sent to and
// commits as it runs, while it waited on its server: what became of it
// cannot be known.
inline constexpr const char* CancelledWhileChangingText =
    "The command was cancelled while a statement it sent waited on its server, which did not answer: what the "
    "statement changed may or may not have been made; look before running it again";
inline constexpr int64_t CancellationLookIntervalNs = 200'000'000;

// std::runtime_error "Operation has been cancelled" when the flag is set, at
// once: for a step that must not begin after a cancel (writing a file,
// deleting a row), where a polling check could let it through.
inline void ThrowIfCancelled(const std::atomic<bool>& cancelFlag)
{
    if (cancelFlag.load(std::memory_order_relaxed))
        throw std::runtime_error(OperationCancelledText);
}

// Whether the error is the one a cancel raises, which ends an operation as
// a cancel rather than as a failure.
inline bool IsCancellation(const std::exception& error)
{
    const std::string_view text = error.what();
    return text == OperationCancelledText || text == CancelledWhileCommittingText || text == CancelledAfterCommitText ||
           text == CancelledWhileChangingText;
}

// Clock is any type with a static now() returning a time_point; tests give
// their own. The flag is owned by the caller and must outlive the check.
template <class Clock>
class BasicCancellationCheck {
public:
    explicit BasicCancellationCheck(const std::atomic<bool>& cancelFlag) : m_flag(&cancelFlag), m_lastLookNs(NowNs()) {}

    // std::runtime_error "Operation has been cancelled" once the flag is set.
    void Check()
    {
        const int64_t now = NowNs();
        if (now - m_lastLookNs < CancellationLookIntervalNs)
            return;
        m_lastLookNs = now;
        if (m_flag->load(std::memory_order_relaxed))
            throw std::runtime_error(OperationCancelledText);
    }

private:
    static int64_t NowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    }

    const std::atomic<bool>* m_flag;
    int64_t m_lastLookNs;
};

using CancellationCheck = BasicCancellationCheck<std::chrono::steady_clock>;

// ticks100ns: a duration in units of 100 ns. "S.mmm", or with words
// "Elapsed time is S.mmm seconds.".
std::string FormatElapsedTime(int64_t ticks100ns, bool withWords);

// How long a wait has lasted, or may last, as the console says it, in whole
// seconds: "12 seconds", "10 minutes", "1 minute 3 seconds".
std::wstring DurationText(std::chrono::steady_clock::duration duration);

}  // namespace Orvalin
