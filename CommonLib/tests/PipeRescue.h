#pragma once
// A test that gives a pipe where a file belongs must fail, not hang, when
// the code under test opens the pipe and waits for a writer that never
// comes. While it lives, a PipeRescue opens the pipe for writing once that
// has gone on for longer than the test allows, and closes it at once: the
// reader stuck in its open then reads an empty file, which the test's own
// checks show up.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace Orvalin::Testing {

class PipeRescue {
public:
    explicit PipeRescue(std::filesystem::path pipe, std::chrono::seconds after = std::chrono::seconds(10))
        : m_pipe(std::move(pipe)), m_thread([this, after] { Watch(after); })
    {}
    ~PipeRescue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;

private:
    void Watch(std::chrono::seconds after)
    {
        std::unique_lock lock(m_mutex);
        if (m_changed.wait_for(lock, after, [this] { return m_done; }))
            return;
        // Opening for writing without waiting succeeds only while a reader
        // has the pipe open: the one that waits.
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    std::filesystem::path m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace Orvalin::Testing
