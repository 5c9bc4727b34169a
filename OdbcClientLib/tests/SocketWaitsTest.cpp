// A thread's wait on a socket, in each system call a driver waits on its
// server with, is found from the call itself and ended; a wait on anything
// else, and a thread that runs, are left alone.
#include "OdbcClientLib/SocketWaits.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Orvalin {
namespace {

// A connected pair of loopback TCP sockets; the waiting thread uses `near`.
struct TcpPair {
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
    // back for the connect. One thread can do all of this: a loopback connect completes against
    // the listening socket before anyone calls accept.
    TcpPair()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 0), 0);
        EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port = ntohs(address.sin_port);
        near = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(near, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        far = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        EXPECT_GE(far, 0);
    }
    // The -1 defaults mark descriptors that were not opened. The connect case puts another socket
    // under the number in `near`, and that one is closed here too.
    ~TcpPair()
    {
        for (const int fd : {near, far, listener})
            if (fd >= 0)
                ::close(fd);
    }
    TcpPair(const TcpPair&) = delete;
    TcpPair& operator=(const TcpPair&) = delete;

    int listener = -1;
    int near = -1;
    int far = -1;
    // In host byte order, so the connect case converts it back with htons.
    int port = 0;
};

struct Case {
    const char* name;
    // Waits on `pair.near` until the wait ends; true when it ended.
    std::function<bool(TcpPair&)> wait;
};

// True only when poll counts one ready entry. An error, such as an interrupted call, gives -1 and
// so false.
bool Polled(TcpPair& pair)
{
    pollfd entry{pair.near, POLLIN, 0};
    return ::poll(&entry, 1, -1) == 1;
}

const Case Cases[] = {
    {"recv",
     [](TcpPair& pair) {
         // An end of stream (0) counts as ended, an error (-1) does not.
         char byte = 0;
         return ::recv(pair.near, &byte, 1, 0) >= 0;
     }},
    {"read",
     [](TcpPair& pair) {
         char byte = 0;
         return ::read(pair.near, &byte, 1) >= 0;
     }},
    {"poll", Polled},
    {"ppoll",
     [](TcpPair& pair) {
         // poll ignores an entry with a negative descriptor, so the result is 1 and `near` is
         // still the only socket waited on.
         pollfd entries[] = {{-1, POLLIN, 0}, {pair.near, POLLIN, 0}};
         return ::ppoll(entries, 2, nullptr, nullptr) == 1;
     }},
    {"select",
     [](TcpPair& pair) {
         fd_set read;
         FD_ZERO(&read);
         FD_SET(pair.near, &read);
         return ::select(pair.near + 1, &read, nullptr, nullptr, nullptr) == 1;
     }},
    {"epoll_wait",
     [](TcpPair& pair) {
         // The system call names only the epoll descriptor; the test still expects `near`, the
         // socket registered with it.
         const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
         epoll_event event{};
         event.events = EPOLLIN;
         event.data.fd = pair.near;
         ::epoll_ctl(epoll, EPOLL_CTL_ADD, pair.near, &event);
         epoll_event got{};
         const int ready = ::epoll_wait(epoll, &got, 1, -1);
         ::close(epoll);
         return ready == 1;
     }},
    {"send (its peer reads nothing)",
     [](TcpPair& pair) {
         // Each pass offers 1 MiB until the socket buffers are full and send blocks. A partial
         // count just goes round again, so only an error leaves the loop. Without MSG_NOSIGNAL
         // that error could come with a SIGPIPE that kills the test process.
         const std::string bytes(1 << 20, 'x');
         for (;;)
             if (::send(pair.near, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0)
                 return true;
     }},
    {"connect (its server takes no more)",
     [](TcpPair& pair) {
         // The listener's queue is full with `near`: the next connect's
         // handshake goes unanswered.
         const int extra = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_in address{};
         address.sin_family = AF_INET;
         address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
         address.sin_port = htons(static_cast<std::uint16_t>(pair.port));
         std::vector<int> queued;
         // Nonblocking connects return at once, so they can crowd the listener's queue without
         // holding up this thread.
         for (int i = 0; i < 4; ++i) {
             const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
             ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
             queued.push_back(fd);
         }
         ::dup2(extra, pair.near);
         ::close(extra);
         // dup2 has put the fresh socket under the number of `near`, so the wait is still found as
         // {pair.near}. A connect that succeeds would mean there was no wait to end, and gives
         // false.
         const bool ended = ::connect(pair.near, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
         for (const int fd : queued)
             ::close(fd);
         return ended;
     }},
};

TEST(SocketWaits, AWaitOnASocketInEachSystemCallIsFoundAndEnded)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        // A new pair for each case, since ending the wait or the case itself leaves the old one
        // unusable.
        TcpPair pair;
        std::atomic<pid_t> thread{0};
        // The async policy forces a real thread; a deferred call would not start before get().
        std::future<bool> waited = std::async(std::launch::async, [&] {
            thread = ThisThreadId();
            return c.wait(pair);
        });
        // The id is published before the system call begins, so the test polls until the wait
        // itself is visible.
        ASSERT_TRUE(KelTest::WaitUntil([&] {
            return thread.load() != 0 && SocketsWaitedOn(thread.load()) == std::vector<int>{pair.near};
        })) << "the wait is not seen";
        EXPECT_GE(EndSocketWait(thread.load()), 1u);
        // get() waits without limit, so a bounded wait comes first and reports a wait that was not
        // ended.
        ASSERT_EQ(waited.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the wait goes on";
        EXPECT_TRUE(waited.get());
    }
}

TEST(SocketWaits, AWaitOnSomethingElseAndAThreadThatRunsAreLeftAlone)
{
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    std::atomic<pid_t> reader{0};
    std::future<ssize_t> read = std::async(std::launch::async, [&] {
        reader = ThisThreadId();
        char byte = 0;
        return ::read(pipe[0], &byte, 1);
    });
    std::atomic<bool> stop{false};
    std::atomic<pid_t> runner{0};
    std::thread running([&] {
        runner = ThisThreadId();
        // Spins without a system call, so there is no wait to find in this thread.
        while (!stop.load()) {
        }
    });
    ASSERT_TRUE(KelTest::WaitUntil([&] { return reader.load() != 0 && runner.load() != 0; }));
    // The ids are stored before the read begins; the pause gives the reader time to block in it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(EndSocketWait(reader.load()), 0u);
    EXPECT_EQ(EndSocketWait(runner.load()), 0u);
    // Still blocked: the pipe read was not disturbed by the call above.
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    stop = true;
    running.join();
    // One byte lets the read finish normally, and its result of 1 shows that it was never broken
    // off.
    EXPECT_EQ(::write(pipe[1], "x", 1), 1);
    EXPECT_EQ(read.get(), 1);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

}  // namespace
}  // namespace Orvalin
