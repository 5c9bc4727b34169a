// The request core against the stand-in adapter: what goes out, how replies
// and failed replies come back, and where failures surface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "HttpClient/AuthMechanisms.h"
#include "HttpClient/RequestCore.h"
#include "HttpClient/RequestWatch.h"
#include "HttpClient/tests/HttpClientTestSupport.h"
#include "tests/services/StandInServices.h"
#include "tests/support/Patience.h"

namespace Orvalin::HttpClient {
namespace {

using Orvalin::Testing::ServiceScript;
using Orvalin::Testing::StandInAdapter;
using Testing::Caught;
using Testing::FailureOf;
using ::testing::HasSubstr;
using Testing::Raw;
using ::testing::StartsWith;

const SharedSecretAuthMechanism kUnsigned(SharedSecret{});

ServiceTerms ProbeTerms()
{
    ServiceTerms terms;
    terms.service = "the stand-in";
    terms.bodyBytes = std::size_t{1} << 20;
    return terms;
}

std::future<Raw> Request(const StandInAdapter& service, const std::wstring& method, const std::string& target,
                         const web::json::value& body = web::json::value::null(),
                         const AuthMechanism& mechanism = kUnsigned,
                         const ClientFactory& factory = CreateRealHttpClient, const ServiceTerms& terms = ProbeTerms())
{
    return InvokeRequest<Raw>(ServiceAddress::Parse(service.BaseUrl()), mechanism, factory, method, web::uri(target),
                              body, "probe", terms);
}

std::size_t OpenFiles()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

TEST(RequestCore, RepliesBelow400AreParsedAndFrom400OnAreTheServicesFailures)
{
    ServiceScript script;
    script.On("GET", "/399", 399, "Custom", "application/json", "{}")
        .On("GET", "/400", 400, "Bad Request", "text/plain", "bad input");
    StandInAdapter service(script);

    const Raw raw = Request(service, L"GET", "/399").get();
    EXPECT_EQ(raw.reply.status, 399);
    EXPECT_EQ(raw.reply.reasonPhrase, L"Custom");
    EXPECT_EQ(raw.reply.contentType, L"application/json");
    EXPECT_EQ(raw.reply.body, "{}");

    const RemoteException failure = Caught<RemoteException>([&] { Request(service, L"GET", "/400").get(); });
    EXPECT_EQ(failure.Status(), 400);
    EXPECT_EQ(failure.Message(), "Bad Request");
    EXPECT_EQ(failure.DeveloperMessage(), "bad input");
    EXPECT_STREQ(failure.what(), "probe: Bad Request");
}

TEST(RequestCore, AFailedReplyIsReadAsJsonOnlyWhenItsContentTypeIsExactlyJson)
{
    struct Case {
        const char* contentType;
        const char* body;
        int32_t status;
        std::string message;
        std::string developerMessage;
    };
    const std::string full = R"({"status": 409, "message": "m", "developerMessage": "d"})";
    const std::vector<Case> cases = {
        {"application/json", full.c_str(), 409, "m", "d"},
        {"application/json", R"({"status": 409, "message": "m"})", 500, "Unable to parse JSON response (", ""},
        {"application/json", R"({"status": "409", "message": "m", "developerMessage": "d"})", 500,
         "Unable to parse JSON response (", ""},
        {"application/json", "no JSON", 500, "Unable to parse JSON response (", ""},
        {"application/json; charset=utf-8", full.c_str(), 422, "Unprocessable", full},
        {"text/plain", "plain words", 422, "Unprocessable", "plain words"},
    };
    ServiceScript script;
    for (std::size_t i = 0; i < cases.size(); ++i)
        script.On("GET", "/case" + std::to_string(i), 422, "Unprocessable", cases[i].contentType, cases[i].body);
    StandInAdapter service(script);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const RemoteException failure =
            Caught<RemoteException>([&] { Request(service, L"GET", "/case" + std::to_string(i)).get(); });
        EXPECT_EQ(failure.Status(), c.status) << c.body;
        EXPECT_EQ(failure.DeveloperMessage(), c.developerMessage) << c.body;
        if (c.status == 500) {
            EXPECT_THAT(failure.Message(), StartsWith(c.message)) << c.body;
            EXPECT_EQ(failure.Message().back(), ')') << c.body;
        } else {
            EXPECT_EQ(failure.Message(), c.message) << c.body;
        }
        EXPECT_EQ(failure.what(), "probe: " + failure.Message());
    }
}

TEST(RequestCore, EveryRequestAsksForJsonAndOnlyABodyBringsItsContentTypeAndLength)
{
    ServiceScript script;
    script.On("GET", "/get", 200, "OK", "application/json", "[]")
        .On("POST", "/post", 200, "OK", "application/json", "[]")
        .On("DELETE", "/delete", 204, "No Content", "", "");
    StandInAdapter service(script);
    web::json::value body = web::json::value::object();
    body["z"] = web::json::value::array({web::json::value::number(1), web::json::value::string("ü \"q\"")});
    body["a"] = web::json::value::null();
    Request(service, L"GET", "/get").get();
    Request(service, L"POST", "/post?x=1&y=%20", body).get();
    Request(service, L"DELETE", "/delete").get();

    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/get");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/post?x=1&y=%20");
    EXPECT_EQ(requests[2].method, "DELETE");
    for (const auto& request : requests) {
        EXPECT_EQ(request.HeaderCount("Accept"), 1u) << request.method;
        EXPECT_EQ(request.Header("Accept"), "application/json") << request.method;
        EXPECT_EQ(request.HeaderCount("Authorization"), 0u) << request.method;
    }
    for (const std::size_t bodiless : {0u, 2u}) {
        EXPECT_EQ(requests[bodiless].Header("Content-Type"), std::nullopt);
        EXPECT_EQ(requests[bodiless].body, "");
    }
    const std::string sent = "{\"a\":null,\"z\":[1,\"\xC3\xBC \\\"q\\\"\"]}";
    EXPECT_EQ(requests[1].body, sent) << "compact, members sorted, UTF-8";
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].Header("Content-Length"), std::to_string(sent.size()));
}

TEST(RequestCore, AServiceThatCannotBeReachedFailsOnlyWhenTheResultIsTaken)
{
    std::string baseUrl;
    {
        StandInAdapter gone{ServiceScript{}};
        baseUrl = gone.BaseUrl();
    }
    const auto request = [&] {
        return InvokeRequest<Raw>(ServiceAddress::Parse(baseUrl), kUnsigned, CreateRealHttpClient, L"GET",
                                  web::uri("/x"), web::json::value::null(), "probe", ProbeTerms());
    };
    std::future<Raw> refused;
    ASSERT_NO_THROW(refused = request());
    const LocalException failure = Caught<LocalException>([&] { refused.get(); });
    EXPECT_THAT(failure.what(), StartsWith("probe: "));
    EXPECT_GT(std::string(failure.what()).size(), 7u) << "with the library's text";
    EXPECT_EQ(failure.Detail(), "");

    // A result nobody takes leaves its failure behind quietly.
    {
        std::future<Raw> dropped = request();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The exchange's own thread sends the request and reads its reply: the task
// ends while the caller does nothing, and a request on a connection made
// ahead goes the same way.
TEST(RequestCore, TheExchangesThreadRunsARequestToItsReplyWhileTheCallerDoesNothing)
{
    ServiceScript script;
    script.On("GET", "/ahead", 200, "OK", "application/json", R"("ahead")");
    StandInAdapter service(script);
    const ClientFactory factory = MakeReusingClientFactory();
    for (int request = 1; request <= 3; ++request) {
        SCOPED_TRACE(request);
        const pplx::task<Reply> reply = InvokeRequestTask(ServiceAddress::Parse(service.BaseUrl()), kUnsigned, factory,
                                                          web::uri("/ahead"), web::json::value::null(), "probe", L"GET",
                                                          std::make_shared<detail::RequestWatch>(ProbeTerms()));
        const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
        while (!reply.is_done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(reply.is_done());
        EXPECT_EQ(reply.get()->body, R"("ahead")");
    }
    EXPECT_EQ(service.Requests().size(), 3u);
}

// Every request of every method has a connection of its own, and says so to
// the service: whatever the service sends after a reply is never taken for
// the reply of the next request. A client that asks again has the next
// read's connection made ahead (one more than its requests, once it asks a
// second time), which goes with the last holder of its factory; a client of
// its own makes none.
TEST(RequestCore, EachRequestHasAConnectionOfItsOwnAndOneMadeAheadGoesWithItsFactory)
{
    ServiceScript script;
    for (const char* method : {"GET", "POST", "PUT", "DELETE", "HEAD"})
        script.On(method, "/one", 200, "OK", "application/json", R"("one")");
    StandInAdapter service(script);
    ASSERT_EQ(Request(service, L"GET", "/one").get().reply.body, R"("one")");
    const std::size_t before = OpenFiles();
    std::size_t sent = 1;
    for (int round = 0; round < 10; ++round) {
        {
            const ClientFactory factory = MakeReusingClientFactory();
            for (const wchar_t* method : {L"GET", L"POST", L"GET", L"PUT", L"GET", L"DELETE", L"HEAD", L"GET"}) {
                const std::wstring name = method;
                const web::json::value body =
                    name == L"GET" || name == L"HEAD" ? web::json::value::null() : web::json::value::number(1);
                EXPECT_EQ(Request(service, method, "/one", body, kUnsigned, factory).get().reply.body,
                          name == L"HEAD" ? "" : R"("one")");
                ++sent;
            }
            EXPECT_EQ(Request(service, L"GET", "/one").get().reply.body, R"("one")");
            ++sent;
        }
        // The stand-in service runs in this process: its side of a
        // connection closes once it has seen the client's close.
        ASSERT_TRUE(KelTest::WaitUntil([&] { return OpenFiles() <= before + 1; }))
            << OpenFiles() << " files open, " << before << " before, round " << round;
    }
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), sent);
    std::set<int> connections;
    for (const auto& request : requests) {
        EXPECT_TRUE(connections.insert(request.connection).second) << request.method << " on a connection again";
        EXPECT_EQ(request.Header("Connection"), "close");
    }
    EXPECT_TRUE(KelTest::WaitUntil([&] { return service.Connections() == sent + 10; }))
        << service.Connections() << " connections for " << sent << " requests and 10 factories";
}

// Threads waiting at once each get their own replies, and soon.
TEST(RequestCore, ThreadsWaitingAtOnceEachGetTheirReplies)
{
    ServiceScript script;
    script.On("GET", "/a", 200, "OK", "application/json", R"("a")");
    script.On("GET", "/b", 200, "OK", "application/json", R"("b")");
    StandInAdapter service(script);
    const ClientFactory factory = MakeReusingClientFactory();
    constexpr int Threads = 4;
    constexpr int Requests = 100;
    std::vector<std::future<std::vector<std::string>>> bodies;
    for (int t = 0; t < Threads; ++t)
        bodies.push_back(std::async(std::launch::async, [&service, &factory, t] {
            std::vector<std::string> got;
            const std::string target = t % 2 == 0 ? "/a" : "/b";
            for (int i = 0; i < Requests; ++i)
                got.push_back(
                    Request(service, L"GET", target, web::json::value::null(), kUnsigned, factory).get().reply.body);
            return got;
        }));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int t = 0; t < Threads; ++t) {
        ASSERT_EQ(bodies[t].wait_until(deadline), std::future_status::ready) << "thread " << t;
        EXPECT_EQ(bodies[t].get(), std::vector<std::string>(Requests, t % 2 == 0 ? R"("a")" : R"("b")"));
    }
}

// Interim replies (100 Continue, 102 Processing), asked for or not, are
// passed over: each request gets its own final reply, on a connection made
// ahead too; interim replies without end fail at the head's limit.
TEST(RequestCore, InterimRepliesArePassedOverAndEachRequestGetsItsOwnReply)
{
    ServiceScript script;
    script.OnAfterInterim(1, "GET", "/one", 200, "OK", "application/json", R"("one")")
        .OnAfterInterim(3, "PUT", "/three", 201, "Created", "application/json", R"("three")")
        .On("GET", "/plain", 200, "OK", "application/json", R"("plain")")
        .Misbehave("GET", "/endless", Orvalin::Testing::Misbehaviour::EndlessInterim);
    StandInAdapter service(script);
    const ClientFactory factory = MakeReusingClientFactory();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Raw one = Request(service, L"GET", "/one", web::json::value::null(), kUnsigned, factory).get();
        EXPECT_EQ(one.reply.status, 200);
        EXPECT_EQ(one.reply.body, R"("one")");
        const Raw three = Request(service, L"PUT", "/three", web::json::value::string("x"), kUnsigned, factory).get();
        EXPECT_EQ(three.reply.status, 201);
        EXPECT_EQ(three.reply.body, R"("three")");
        EXPECT_EQ(Request(service, L"GET", "/plain", web::json::value::null(), kUnsigned, factory).get().reply.body,
                  R"("plain")");
    }
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 6u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.HeaderCount("Host"), 1u);
        EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(service.Port()));
    }

    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(
        FailureOf([&] { Request(service, L"GET", "/endless", web::json::value::null(), kUnsigned, factory).get(); }),
        "probe: The stand-in's reply has a status line and headers longer than 64 KiB");
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_EQ(Request(service, L"GET", "/plain", web::json::value::null(), kUnsigned, factory).get().reply.body,
              R"("plain")")
        << "after a reply cut short";
}

// The TCP sockets of this process that listen, by inode (/proc/self/net,
// as ss -ltnp finds them).
std::set<std::string> ListeningSockets()
{
    std::set<std::string> listening;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state == "0A")
                listening.insert(inode);
        }
    }
    std::set<std::string> own;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.starts_with("socket:[") && listening.count(target.substr(8, target.size() - 9)) != 0)
            own.insert(target);
    }
    return own;
}

// The file numbers of this process's sockets, and whether each is closed
// when a child runs a program.
std::vector<std::pair<int, bool>> Sockets()
{
    std::vector<std::pair<int, bool>> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (!std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:"))
            continue;
        const int fd = std::stoi(entry.path().filename().string());
        const int flags = ::fcntl(fd, F_GETFD);
        sockets.emplace_back(fd, flags >= 0 && (flags & FD_CLOEXEC) != 0);
    }
    return sockets;
}

// While a request waits for its reply, the program listens on no port that
// another local user could reach, its one connection to the service is
// closed for any program a child runs, and the cancel ends the request and
// its connection.
TEST(RequestCore, AWaitingRequestListensOnNoPortAndItsConnectionIsNoChildsToHold)
{
    ServiceScript script;
    script.Misbehave("GET", "/never", Orvalin::Testing::Misbehaviour::NeverAnswer);
    StandInAdapter service(script);
    const std::set<std::string> listeningBefore = ListeningSockets();
    const std::size_t socketsBefore = Sockets().size();
    auto watch = std::make_shared<detail::RequestWatch>(ProbeTerms());
    std::future<Raw> waiting = DeferResult(
        InvokeRequestTask(ServiceAddress::Parse(service.BaseUrl()), kUnsigned, CreateRealHttpClient, web::uri("/never"),
                          web::json::value::null(), "probe", L"GET", watch)
            .then([](const Reply& reply) { return std::make_shared<Raw>(Raw{*reply}); }, detail::RunAtOnce()),
        "probe", watch);
    const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
    while (service.Requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(ListeningSockets(), listeningBefore) << "no port of the program's own";
    const auto sockets = Sockets();
    EXPECT_EQ(sockets.size(), socketsBefore + 1) << "its connection to the service alone";
    for (const auto& [fd, closedOnExec] : sockets)
        EXPECT_TRUE(closedOnExec) << "socket " << fd;
    ASSERT_TRUE(watch->Cancel());
    EXPECT_EQ(FailureOf([&] { waiting.get(); }), std::string(OperationCancelledText));
    watch.reset();
    EXPECT_EQ(Sockets().size(), socketsBefore) << "closed with the cancel";
    EXPECT_EQ(service.Connections(), 1u);
}

// A service that ends a connection as a request comes on it, at each moment
// it may: a read (GET) on the connection made ahead for it is sent again on
// a new connection, but a request with effects (POST), which has a
// connection made as it goes, is never sent twice, and fails saying that the
// service may have carried it out; the service receives it once at most.
TEST(RequestCore, ARequestWithEffectsIsNeverSentTwiceWhenItsConnectionEnds)
{
    using Orvalin::Testing::Misbehaviour;
    const std::string mayHaveRun =
        "probe: The stand-in closed the connection after the request and before any reply; it may have carried "
        "the request out, which is not sent again";
    struct Moment {
        const char* name;
        // How the request's first reply is scripted, with the connection it
        // comes on.
        std::function<void(ServiceScript&, const std::string& method, int connection)> script;
        // Whether the service read the request.
        bool read;
    };
    const Moment moments[] = {
        {"before reading it",
         [](ServiceScript& s, const std::string&, int connection) { s.CloseUnreadOnConnection(connection); }, false},
        {"after reading it",
         [](ServiceScript& s, const std::string& method, int) { s.Misbehave(method, "/act", Misbehaviour::HangUp); },
         true},
        {"with a reset",
         [](ServiceScript& s, const std::string& method, int) { s.Misbehave(method, "/act", Misbehaviour::Reset); },
         true},
        {"a second later",
         [](ServiceScript& s, const std::string& method, int) {
             s.Misbehave(method, "/act", Misbehaviour::HangUpAfterASecond);
         },
         true},
    };
    for (const Moment& moment : moments) {
        for (const std::string method : {"GET", "POST"}) {
            SCOPED_TRACE(std::string(moment.name) + ", " + method);
            // Two reads first make the third's connection ahead (the third
            // the service accepts); a POST after one read has the second.
            const int warming = method == "GET" ? 2 : 1;
            ServiceScript script;
            moment.script(script, method, warming + 1);
            script.On("GET", "/warm", 200, "OK", "application/json", R"("warm")")
                .On(method, "/act", 200, "OK", "application/json", R"("done")");
            StandInAdapter service(script);
            const ClientFactory factory = MakeReusingClientFactory();
            for (int i = 0; i < warming; ++i)
                EXPECT_EQ(
                    Request(service, L"GET", "/warm", web::json::value::null(), kUnsigned, factory).get().reply.body,
                    R"("warm")");
            const std::wstring wide(method.begin(), method.end());
            const web::json::value body = method == "POST" ? web::json::value::number(1) : web::json::value::null();
            std::size_t received = moment.read ? 1 : 0;
            if (method == "GET") {
                EXPECT_EQ(Request(service, wide, "/act", body, kUnsigned, factory).get().reply.body, R"("done")");
                ++received;
            } else {
                EXPECT_EQ(FailureOf([&] { Request(service, wide, "/act", body, kUnsigned, factory).get(); }),
                          mayHaveRun);
            }
            std::vector<int> connections;
            for (const auto& request : service.Requests())
                if (request.target == "/act")
                    connections.push_back(request.connection);
            EXPECT_EQ(connections.size(), received);
            if (method == "GET" && moment.read) {
                ASSERT_EQ(connections.size(), 2u);
                EXPECT_EQ(connections[0], warming + 1) << "on the connection made ahead";
                EXPECT_NE(connections[1], connections[0]);
            }
        }
    }
}

// A reply whose body comes in a coding the client does not undo, or whose
// status HTTP does not have, is refused with nothing of it taken: the chunks
// alone are undone, in whatever case.
TEST(RequestCore, OnlyTheChunkedCodingAndTheStatusesOfHttpAreTaken)
{
    const std::string coding = "probe: The stand-in's reply is sent in a transfer coding the program cannot undo: ";
    struct Case {
        std::string codings;
        std::string failure;
    };
    const Case cases[] = {
        {"chunked", "no failure"},
        {"Chunked", "no failure"},
        {"chunked, gzip", coding + "chunked, gzip"},
        {"chunked, chunked", coding + "chunked, chunked"},
        {"gzip, chunked", coding + "gzip, chunked"},
        {"foo", coding + "foo"},
        {"identity", coding + "identity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codings);
        ServiceScript script;
        script.OnTransferCoding(ServiceScript::Key("GET", "/coded"), c.codings);
        StandInAdapter service(script);
        std::string body;
        EXPECT_EQ(FailureOf([&] { body = Request(service, L"GET", "/coded").get().reply.body; }), c.failure);
        EXPECT_EQ(body, c.failure == "no failure" ? "ok" : "");
    }
    for (const unsigned status : {0u, 99u, 600u, 999u}) {
        SCOPED_TRACE(status);
        ServiceScript script;
        script.OnStatus(ServiceScript::Key("GET", "/odd"), status);
        StandInAdapter service(script);
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03u", status);
        EXPECT_EQ(FailureOf([&] { Request(service, L"GET", "/odd").get(); }),
                  std::string("probe: The stand-in's reply has the status ") + digits + ", which HTTP does not have");
    }
    // The last status HTTP has is the service's failure.
    ServiceScript script;
    script.OnStatus(ServiceScript::Key("GET", "/odd"), 599);
    StandInAdapter service(script);
    EXPECT_EQ(Caught<RemoteException>([&] { Request(service, L"GET", "/odd").get(); }).Status(), 599);
}

std::size_t Threads()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// A service started again at another port (the template engine, once for
// each generation) leaves nothing behind: what the program holds open and
// the threads it runs do not grow with the services it has asked, by name
// or by number.
TEST(RequestCore, ServicesStartedOneAfterAnotherLeaveNoFileNorThreadBehind)
{
    ServiceScript script;
    script.On("GET", "/plain", 200, "OK", "application/json", R"("plain")");
    {
        const StandInAdapter first(script);
        ASSERT_EQ(Request(first, L"GET", "/plain").get().reply.body, R"("plain")");
    }
    const std::size_t before = OpenFiles();
    const std::size_t threadsBefore = Threads();
    for (int started = 0; started < 10; ++started) {
        const StandInAdapter service(script);
        const std::string named = "http://localhost:" + std::to_string(service.Port()) + "/";
        const std::string base = started % 2 == 0 ? service.BaseUrl() : named;
        EXPECT_EQ(InvokeRequest<Raw>(ServiceAddress::Parse(base), kUnsigned, CreateRealHttpClient, L"GET",
                                     web::uri("/plain"), web::json::value::null(), "probe", ProbeTerms())
                      .get()
                      .reply.body,
                  R"("plain")")
            << base;
    }
    EXPECT_LE(OpenFiles(), before + 2) << "before: " << before;
    EXPECT_LE(Threads(), threadsBefore + 1) << "before: " << threadsBefore;
}

// A child started by another thread while requests come and go holds none
// of their connections once it runs its program: each is made closed on
// exec, whenever the child is forked.
TEST(RequestCore, AChildStartedWhileRequestsGoHoldsNoneOfTheirConnections)
{
    ServiceScript script;
    script.On("GET", "/plain", 200, "OK", "application/json", R"("plain")");
    const StandInAdapter service(script);
    const ClientFactory factory = MakeReusingClientFactory();
    std::atomic<bool> done{false};
    std::atomic<int> children{0};
    std::string inherited;
    std::thread starter([&] {
        while (!done) {
            int out[2];
            if (::pipe2(out, O_CLOEXEC) != 0)
                break;
            const pid_t child = ::fork();
            if (child == 0) {
                ::dup2(out[1], 1);
                ::execl("/bin/ls", "ls", "-l", "/proc/self/fd", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(out[1]);
            std::string listed;
            char buffer[4096];
            for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
                listed.append(buffer, static_cast<std::size_t>(got));
            ::close(out[0]);
            if (child > 0)
                ::waitpid(child, nullptr, 0);
            ++children;
            if (listed.find("socket:") != std::string::npos)
                inherited = listed;
        }
    });
    constexpr int Requests = 300;
    int answered = 0;
    for (int i = 0; i < Requests; ++i) {
        const ClientFactory& by = i % 2 == 0 ? factory : ClientFactory(CreateRealHttpClient);
        answered +=
            Request(service, L"GET", "/plain", web::json::value::null(), kUnsigned, by).get().reply.body == R"("plain")"
                ? 1
                : 0;
    }
    done = true;
    starter.join();
    EXPECT_EQ(answered, Requests);
    EXPECT_GT(children.load(), 0);
    EXPECT_EQ(inherited, "") << "a child's files";
}

class ThrowingMechanism : public AuthMechanism {
public:
    void Apply(web::http::http_request&, const web::uri&, const std::string*) const override
    {
        throw LocalException("authorization header", "no key", "");
    }
    bool Validate(const web::http::http_request&, web::http::http_response&) const override { return true; }
};

TEST(RequestCore, WhatFailsBeforeTheRequestIsSentIsALocalFailureOfTheOperationAtOnce)
{
    ServiceScript script;
    script.On("GET", "/octets", 200, "OK", "application/octet-stream", "bytes");
    StandInAdapter service(script);
    const ClientFactory noClient = [](const ServiceAddress&) -> std::unique_ptr<detail::HttpClient> {
        throw std::runtime_error("no client today");
    };
    EXPECT_EQ(FailureOf([&] { Request(service, L"GET", "/x", web::json::value::null(), kUnsigned, noClient); }),
              "probe: no client today");
    EXPECT_EQ(FailureOf([&] { Request(service, L"GET", "/x", web::json::value::null(), ThrowingMechanism{}); }),
              "probe: authorization header: no key");
    EXPECT_TRUE(service.Requests().empty());

    // A body the library does not read as text fails when the result is taken.
    std::future<Raw> octets = Request(service, L"GET", "/octets");
    const LocalException failure = Caught<LocalException>([&] { octets.get(); });
    EXPECT_THAT(failure.what(), StartsWith("probe: "));
    EXPECT_EQ(failure.Detail(), "");
}

}  // namespace
}  // namespace Orvalin::HttpClient
