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
// One intake serves the program's requests to every service, each request
// naming its service. The port is open to every local user, so a connection
// is carried to the service only once its head names a number handed out
// (Expect) for a request still waiting, each number once; any other is
// closed at once, and the service never sees it. A new connection's head must
// come within HeadDeadline; a kept connection with no request in it is closed
// after KeptIdleDeadline; at most WaitingCap connections wait for their head
// (the oldest is closed for a new one), at most CarriedCap are carried at
// once, and none takes one of the program's last files. All intakes are
// served by one thread of their own, whatever comes to them.
//
//   const std::shared_ptr<ReplyIntake> intake = ReplyIntake::Shared();
//   ... the library's client for "http://127.0.0.1:<intake->Port()>/..." ...
//   intake->Expect(watch, false, "10.1.2.3", 8080);   // before each request is sent
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>

namespace Orvalin::HttpClient::detail {

class RequestWatch;

class ReplyIntake {
public:
    static constexpr std::chrono::milliseconds HeadDeadline{2000};
    static constexpr std::chrono::seconds KeptIdleDeadline{120};
    static constexpr std::size_t CarriedCap = 32;
    // Fewer when the program may open few files (an eighth of its limit,
    // at least 4).
    static constexpr std::size_t WaitingCap = 64;

    // The program's intake, made at its first use and kept for the
    // program's life.
    static std::shared_ptr<ReplyIntake> Shared();

    // Listens at once.
    ReplyIntake();
    // Ends every connection it carries, and waits for that.
    ~ReplyIntake();
    ReplyIntake(const ReplyIntake&) = delete;
    ReplyIntake& operator=(const ReplyIntake&) = delete;

    // The loopback port the library's client connects to.
    int Port() const noexcept { return m_port; }
    // A request about to be sent: the number its head carries in the header
    // RequestNumberHeader, which is taken out here, so that its reply, on
    // whichever connection, is judged by its watch's terms and a limit
    // passed stops it. A HEAD request's reply has no body. The service's
    // host is as its URI gives it; a connection carries the requests of one
    // service alone.
    std::uint64_t Expect(const std::shared_ptr<RequestWatch>& watch, bool head, const std::string& host, int port);

    static constexpr const char* RequestNumberHeader = "x-kel-request";

    struct Expectation {
        // Not kept alive here: a request that has ended answers no reply.
        std::weak_ptr<RequestWatch> watch;
        bool head = false;
        std::string host;
        int port = 0;
    };
    // The request of the number, which is handed out no more; none for a
    // number not handed out, used before, or of a request that is over.
    Expectation Admit(std::uint64_t number);
    // Hands the number out again for its request, which no byte of a reply
    // has answered: the library sends a request again, with its number, on a
    // new connection when the service has closed the kept one it was sent on.
    void Readmit(std::uint64_t number, Expectation expected);

    struct Door;

private:
    int m_port = 0;
    std::mutex m_mutex;
    std::mt19937_64 m_numbers;
    std::map<std::uint64_t, Expectation> m_expected;
    // Lives on the intakes' thread, which ends it.
    std::shared_ptr<Door> m_door;
};

}  // namespace Orvalin::HttpClient::detail
