#pragma once
// Where the bytes of a service's replies are taken in. The HTTP library reads
// a head without a limit of its own (it takes it whole into a buffer of its
// own), holds a chunk of a body whole before it hands it on, and takes an
// interim reply (100 Continue or any 1xx) for the final one: it then hands
// the request an empty reply and leaves the real one on the kept connection,
// where the next request reads it as its own.
//
// So the library talks to the service through this: it listens on the
// loopback address, and each connection the library makes to it is carried
// to the service on a connection of its own. What the service sends is read
// here, a reply at a time, and judged by the terms of the request it answers
// (ReplyIntake::Expect): its head within the head's limit, interim replies
// passed over (their heads count against that limit too, so that interim
// replies without end fail there), its body, or a chunk said to be longer,
// within the body's limit, the request stopped at once past either. Only the
// final reply goes on to the library, byte for byte. Whatever a connection
// brings that no request waits for (bytes after a reply, or before the next
// request), and any reply not read whole, ends the connection on both sides,
// so that no reply answers another request.
//
//   ReplyIntake intake("10.1.2.3", 8080);
//   ... the library's client for "http://127.0.0.1:<intake.Port()>/..." ...
//   intake.Expect(watch, false);   // before each request is sent
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace Orvalin::HttpClient::detail {

class RequestWatch;

class ReplyIntake {
public:
    // The service's host as its URI gives it, and its port. Listens at once.
    ReplyIntake(std::string host, int port);
    // Ends every connection it carries, and waits for their threads.
    ~ReplyIntake();
    ReplyIntake(const ReplyIntake&) = delete;
    ReplyIntake& operator=(const ReplyIntake&) = delete;

    // The loopback port the library's client connects to.
    int Port() const noexcept { return m_port; }
    // A request about to be sent: the number its head carries in the header
    // RequestNumberHeader, which is taken out here, so that its reply, on
    // whichever connection, is judged by its watch's terms and a limit
    // passed stops it. A HEAD request's reply has no body.
    std::uint64_t Expect(const std::shared_ptr<RequestWatch>& watch, bool head);

    static constexpr const char* RequestNumberHeader = "x-kel-request";

private:
    struct Carried;
    struct Expectation {
        // Not kept alive here: a request that has ended answers no reply.
        std::weak_ptr<RequestWatch> watch;
        bool head = false;
    };

    void Accept();
    void Carry(Carried& carried);
    bool ConnectToService(Carried& carried, RequestWatch* watch);
    Expectation Expected(std::uint64_t number);

    const std::string m_host;
    const int m_servicePort;
    int m_listener = -1;
    int m_port = 0;
    // Written once to wake every thread for the end.
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_ending{false};

    std::mutex m_mutex;
    std::mt19937_64 m_numbers;
    std::map<std::uint64_t, Expectation> m_expected;
    std::list<Carried> m_carried;
    std::thread m_acceptor;
};

}  // namespace Orvalin::HttpClient::detail
