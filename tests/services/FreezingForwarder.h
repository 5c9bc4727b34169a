#pragma once
// A forwarder on the loopback in front of a server (the stand's PostgreSQL):
// every connection it accepts it joins to a connection of its own to the
// server, and passes the bytes on both ways, until it is frozen. Frozen, it
// holds every byte both ways, of each connection and of each new one (which
// it still accepts), as a hung host or a cut network would: the client's
// sends go into its socket and no answer comes. Thawed, it passes on all it
// held and goes on as before, a client's end included. It freezes on
// command, at once or at the moment a client sends a text: the read that
// completes the text is held with it.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace Orvalin::Testing {

class FreezingForwarder {
public:
    // Listens on a port the system chooses, in this process, from the
    // constructor to the destructor, which closes every connection.
    explicit FreezingForwarder(int serverPort);
    ~FreezingForwarder();
    FreezingForwarder(const FreezingForwarder&) = delete;
    FreezingForwarder& operator=(const FreezingForwarder&) = delete;

    int Port() const { return m_port; }

    void Freeze();
    // Freezes at the `occurrence`-th time a client, on any connection, sends
    // `text` (its bytes as they cross, matched across reads), counted from
    // this call on. Replaces a freeze asked for before and not come yet.
    void FreezeWhenClientSends(std::string text, int occurrence = 1);
    void Thaw();
    bool Frozen() const { return m_frozen.load(); }

    // How many connections it has accepted, and how many of them their
    // client has ended (closed or shut down its sending).
    int Accepted() const { return m_accepted.load(); }
    int EndedByClient() const { return m_endedByClient.load(); }

private:
    struct Link;
    void Serve();
    void Wake();
    // Looks for the awaited text in what a client sent; true once the
    // forwarder must freeze.
    bool Sees(Link& link, const char* bytes, std::size_t count);

    int m_serverPort = 0;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_endedByClient{0};
    // Held while bytes are read and sent.
    std::mutex m_passMutex;
    std::mutex m_mutex;
    // The freeze asked for and not come yet.
    std::string m_awaited;
    int m_occurrencesLeft = 0;
    std::thread m_thread;
};

}  // namespace Orvalin::Testing
