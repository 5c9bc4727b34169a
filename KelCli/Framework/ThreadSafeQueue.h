#pragma once
// First-in first-out queue of texts shared between the main, Command and
// StdIn threads. Texts are moved in and out, never shared.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace Orvalin::KelCli {

// Raised by ThreadSafeQueue::Pop when the queue has been closed and holds no
// more texts: nothing will ever arrive, so waiting would hang the thread.
class QueueClosedError : public std::runtime_error {
public:
    QueueClosedError() : std::runtime_error("Standard input has ended.") {}
};

template <typename T>
class ThreadSafeQueue {
public:
    ThreadSafeQueue() = default;
    ThreadSafeQueue(const ThreadSafeQueue&) = delete;
    ThreadSafeQueue& operator=(const ThreadSafeQueue&) = delete;

    void Push(T value)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_abandoned) {
                return;
            }
            m_items.push_back(std::move(value));
        }
        m_condition.notify_one();
    }

    // Waits without limit for a text. On a closed queue that has run dry it
    // throws QueueClosedError instead of waiting for ever.
    T Pop()
    {
        std::unique_lock lock(m_mutex);
        m_condition.wait(lock, [this] { return !m_items.empty() || m_closed; });
        if (m_items.empty()) {
            throw QueueClosedError();
        }
        return TakeFront();
    }

    // Like Pop, but tells the end of the producer by an empty result: the
    // interactive prompt uses it to end cleanly when standard input ends.
    std::optional<T> WaitPop()
    {
        std::unique_lock lock(m_mutex);
        m_condition.wait(lock, [this] { return !m_items.empty() || m_closed; });
        if (m_items.empty()) {
            return std::nullopt;
        }
        return TakeFront();
    }

    // The limit runs from the moment of the call, not per wake-up.
    std::optional<T> TryPop(unsigned milliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        std::unique_lock lock(m_mutex);
        if (!m_condition.wait_until(lock, deadline, [this] { return !m_items.empty(); })) {
            return std::nullopt;
        }
        return TakeFront();
    }

    // Every item waiting, oldest first, once there is at least one or the
    // limit (from the moment of the call) has passed, or on a Wake since the
    // last call; empty then.
    std::deque<T> TryPopAll(unsigned milliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        std::unique_lock lock(m_mutex);
        std::deque<T> items;
        m_condition.wait_until(lock, deadline, [this] { return !m_items.empty() || m_woken; });
        m_woken = false;
        items.swap(m_items);
        return items;
    }

    // Ends the wait of TryPopAll now, or of its next call: its caller has
    // something else to look at (the end of the producer).
    void Wake()
    {
        {
            std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_condition.notify_all();
    }

    bool IsEmpty() const
    {
        std::lock_guard lock(m_mutex);
        return m_items.empty();
    }

    // The producer will push no more. Texts already queued are still
    // delivered; waiters are woken once the queue has run dry.
    void Close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_condition.notify_all();
    }

    // No one will take what is queued: the texts waiting are dropped, and so
    // is whatever is pushed from now on; waiters are woken as by Close.
    void Abandon()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
            m_abandoned = true;
            m_items.clear();
        }
        m_condition.notify_all();
    }

    bool IsClosed() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }

private:
    T TakeFront()
    {
        T value = std::move(m_items.front());
        m_items.pop_front();
        return value;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<T> m_items;
    bool m_closed = false;
    bool m_abandoned = false;
    bool m_woken = false;
};

using TextQueue = ThreadSafeQueue<std::string>;

}  // namespace Orvalin::KelCli
