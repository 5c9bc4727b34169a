// The request core against the stand-in adapter: what goes out, how replies
// and failed replies come back, and where failures surface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "HttpClient/AuthMechanisms.h"
#include "HttpClient/ReplyIntake.h"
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
    return InvokeRequest<Raw>(web::uri(service.BaseUrl()), mechanism, factory, method, web::uri(target), body, "probe",
                              terms);
}

// Connects to a loopback port as any program may, sends the bytes and
// reads what comes back until the other side ends the connection.
std::string SendAndReadToEnd(int port, const std::string& sent)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    // Sent as far as the intake takes it: it may end the connection before
    // every guess is read.
    [[maybe_unused]] const ssize_t written = ::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL);
    std::string received;
    char buffer[4096];
    for (;;) {
        pollfd look{fd, POLLIN, 0};
        if (::poll(&look, 1, 10'000) <= 0) {
            ADD_FAILURE() << "the connection was neither answered nor ended";
            break;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return received;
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
        return InvokeRequest<Raw>(web::uri(baseUrl), kUnsigned, CreateRealHttpClient, L"GET", web::uri("/x"),
                                  web::json::value::null(), "probe", ProbeTerms());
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

// The library's own thread sends the request and reads its reply: the task
// ends while the caller does nothing, and a request on the kept connection
// goes the same way.
TEST(RequestCore, TheLibrarysThreadRunsARequestToItsReplyWhileTheCallerDoesNothing)
{
    ServiceScript script;
    script.On("GET", "/kept", 200, "OK", "application/json", R"("kept")");
    StandInAdapter service(script);
    const ClientFactory factory = MakeReusingClientFactory();
    for (int request = 1; request <= 2; ++request) {
        SCOPED_TRACE(request);
        const pplx::task<Reply> reply = InvokeRequestTask(web::uri(service.BaseUrl()), kUnsigned, factory,
                                                          web::uri("/kept"), web::json::value::null(), "probe", L"GET",
                                                          std::make_shared<detail::RequestWatch>(ProbeTerms()));
        const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
        while (!reply.is_done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(reply.is_done());
        EXPECT_EQ(reply.get()->body, R"("kept")");
    }
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].connection, requests[0].connection);
}

// A client whose last holder lets it go has ended when the release returns:
// a release still queued when the program ends would be dropped with the
// pool's queue, the client and its connections never freed.
TEST(RequestCore, AReleasedClientHasEndedWhenItsReleaseReturns)
{
    ServiceScript script;
    script.On("GET", "/kept", 200, "OK", "application/json", R"("kept")");
    StandInAdapter service(script);
    detail::SetUpLibrary();
    for (int round = 0; round < 20; ++round) {
        auto client = std::make_shared<detail::LibraryClient>(web::uri(service.BaseUrl()));
        EXPECT_EQ(Request(service, L"GET", "/kept", web::json::value::null(), kUnsigned,
                          [&client](const web::uri&) { return std::make_unique<RealHttpClient>(client); })
                      .get()
                      .reply.body,
                  R"("kept")");
        const std::weak_ptr<web::http::client::http_client> watched = client->client;
        client.reset();
        ASSERT_TRUE(watched.expired()) << "round " << round;
    }
}

// Threads waiting at once share the library's one thread, which ends each
// request: every thread gets its own replies, and soon.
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
// passed over: each request gets its own final reply, on the kept
// connection too; interim replies without end fail at the head's limit.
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
        EXPECT_EQ(request.connection, requests[0].connection) << request.target << ": the kept connection";
        EXPECT_EQ(request.HeaderCount("Host"), 1u);
        EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(service.Port()));
        EXPECT_EQ(request.HeaderCount(detail::ReplyIntake::RequestNumberHeader), 0u) << "taken out on the way";
    }

    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(
        FailureOf([&] { Request(service, L"GET", "/endless", web::json::value::null(), kUnsigned, factory).get(); }),
        "probe: The stand-in's reply has a status line and headers longer than 64 KiB");
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_EQ(Request(service, L"GET", "/plain", web::json::value::null(), kUnsigned, factory).get().reply.body,
              R"("plain")")
        << "after a reply cut short, on a connection of its own";
}

// Another local user may connect to the intake's loopback port: a request
// whose number was not handed out for one of the program's own is never
// carried to the service.
TEST(RequestCore, AConnectionOfAnotherProgramToTheIntakeIsNeverCarriedToTheService)
{
    ServiceScript script;
    script.On("GET", "/plain", 200, "OK", "application/json", R"("plain")");
    StandInAdapter service(script);
    detail::ReplyIntake intake;
    // Requests of the program's own, waiting for their replies.
    const auto watch = std::make_shared<detail::RequestWatch>(ProbeTerms());
    for (int request = 0; request < 3; ++request)
        intake.Expect(watch, false, "127.0.0.1", service.Port());
    std::string guesses;
    for (int number = 1; number <= 64; ++number)
        guesses += "GET /plain HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                   std::string(detail::ReplyIntake::RequestNumberHeader) + ": " + std::to_string(number) + "\r\n\r\n";
    for (const std::string& sent : {guesses, std::string("GET /plain HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")}) {
        EXPECT_EQ(SendAndReadToEnd(intake.Port(), sent), "") << "the intake ends the connection unanswered";
    }
    EXPECT_TRUE(service.Requests().empty());
    // The program's own requests still go through.
    EXPECT_EQ(Request(service, L"GET", "/plain").get().reply.body, R"("plain")");
}

// A number admits one connection, once, and only while its request waits:
// a number used before, or of a request that is over or gone, is closed
// unanswered and nothing of it reaches the service.
TEST(RequestCore, ANumberIsCarriedOnceAndOnlyWhileItsRequestWaits)
{
    ServiceScript script;
    script.On("GET", "/plain", 200, "OK", "application/json", R"("plain")");
    StandInAdapter service(script);
    detail::ReplyIntake intake;
    const auto head = [](std::uint64_t number) {
        return "GET /plain HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
               std::string(detail::ReplyIntake::RequestNumberHeader) + ": " + std::to_string(number) + "\r\n\r\n";
    };
    const auto waiting = std::make_shared<detail::RequestWatch>(ProbeTerms());
    const std::uint64_t used = intake.Expect(waiting, false, "127.0.0.1", service.Port());
    EXPECT_THAT(SendAndReadToEnd(intake.Port(), head(used)), HasSubstr(R"("plain")")) << "its own request";

    const auto ended = std::make_shared<detail::RequestWatch>(ProbeTerms());
    const auto stopped = std::make_shared<detail::RequestWatch>(ProbeTerms());
    const auto cancelled = std::make_shared<detail::RequestWatch>(ProbeTerms());
    auto gone = std::make_shared<detail::RequestWatch>(ProbeTerms());
    const struct {
        const char* name;
        std::uint64_t number;
    } cases[] = {
        {"used before", used},
        {"of an ended request", intake.Expect(ended, false, "127.0.0.1", service.Port())},
        {"of a stopped request", intake.Expect(stopped, false, "127.0.0.1", service.Port())},
        {"of a cancelled request", intake.Expect(cancelled, false, "127.0.0.1", service.Port())},
        {"of a request gone", intake.Expect(gone, false, "127.0.0.1", service.Port())},
    };
    ended->Ended();
    stopped->Stop("a limit passed");
    cancelled->Cancel();
    gone.reset();
    for (const auto& c : cases)
        EXPECT_EQ(SendAndReadToEnd(intake.Port(), head(c.number)), "") << c.name << ": closed unanswered";
    EXPECT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Connections(), 1u) << "no connection of theirs reaches the service";
}

// A service that closes a kept connection as a request comes on it gets the
// request again on a new one, which the library sends with the same number.
TEST(RequestCore, ARequestOnAKeptConnectionTheServiceClosedIsSentAgainOnANewOne)
{
    ServiceScript script;
    script.On("GET", "/plain", 200, "OK", "application/json", R"("plain")");
    script.Misbehave("GET", "/again", Orvalin::Testing::Misbehaviour::HangUp);
    script.On("GET", "/again", 200, "OK", "application/json", R"("again")");
    StandInAdapter service(script);
    const ClientFactory factory = MakeReusingClientFactory();
    EXPECT_EQ(Request(service, L"GET", "/plain", web::json::value::null(), kUnsigned, factory).get().reply.body,
              R"("plain")");
    EXPECT_EQ(Request(service, L"GET", "/again", web::json::value::null(), kUnsigned, factory).get().reply.body,
              R"("again")");
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].connection, requests[0].connection);
    EXPECT_NE(requests[2].connection, requests[1].connection);
}

std::size_t OpenFiles()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// A service started again at another port (the template engine, once for
// each generation) goes through the one intake the program has: what the
// program holds open does not grow with the services it has asked, by name
// or by number.
TEST(RequestCore, ServicesStartedOneAfterAnotherShareTheProgramsOneIntake)
{
    ServiceScript script;
    script.On("GET", "/plain", 200, "OK", "application/json", R"("plain")");
    {
        const StandInAdapter first(script);
        ASSERT_EQ(Request(first, L"GET", "/plain").get().reply.body, R"("plain")");
    }
    const std::size_t before = OpenFiles();
    for (int started = 0; started < 10; ++started) {
        const StandInAdapter service(script);
        const std::string named = "http://localhost:" + std::to_string(service.Port()) + "/";
        const std::string base = started % 2 == 0 ? service.BaseUrl() : named;
        EXPECT_EQ(InvokeRequest<Raw>(web::uri(base), kUnsigned, CreateRealHttpClient, L"GET", web::uri("/plain"),
                                     web::json::value::null(), "probe", ProbeTerms())
                      .get()
                      .reply.body,
                  R"("plain")")
            << base;
    }
    EXPECT_LE(OpenFiles(), before + 2) << "before: " << before;
}

// A child forked by another thread holds every socket of the program until
// it runs its program (or ends): a connection the intake closes meanwhile is
// still the child's. Its sockets' events must never reach the intake once
// it has let them go; under the sanitizers a late event would be a use of
// what was freed.
TEST(RequestCore, AConnectionClosedWhileAChildStillHoldsItsSocketIsNeverServedAgain)
{
    ServiceScript script;
    script.On("GET", "/plain", 200, "OK", "application/json", R"("plain")");
    const StandInAdapter service(script);
    std::atomic<bool> done{false};
    std::thread forker([&done] {
        while (!done) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::usleep(3000);
                ::_exit(0);
            }
            if (child > 0)
                ::waitpid(child, nullptr, 0);
        }
    });
    constexpr int Requests = 300;
    int answered = 0;
    for (int i = 0; i < Requests; ++i)
        answered += Request(service, L"GET", "/plain").get().reply.body == R"("plain")" ? 1 : 0;
    done = true;
    forker.join();
    EXPECT_EQ(answered, Requests);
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
    const ClientFactory noClient = [](const web::uri&) -> std::unique_ptr<detail::HttpClient> {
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
