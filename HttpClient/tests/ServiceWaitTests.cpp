// A request to a service that misbehaves (the stand-in adapter, told how)
// ends at the program's cancel within a second, at its whole request's time
// and at its reply's limits, naming the service and the limit, in memory
// bounded by the limits; a long wait shows until it ends; a reply within the
// limits costs no more than three times its bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HttpClient/AuthMechanisms.h"
#include "HttpClient/HgxClient.h"
#include "HttpClient/RequestCore.h"
#include "HttpClient/ServiceWaits.h"
#include "HttpClient/TemplateEngineClient.h"
#include "HttpClient/tests/HttpClientTestSupport.h"
#include "tests/services/StandInServices.h"
#include "tests/support/Patience.h"

namespace Orvalin::HttpClient {
namespace {

using namespace std::chrono_literals;
using Orvalin::Testing::Misbehaviour;
using Orvalin::Testing::ServiceScript;
using Orvalin::Testing::StandInAdapter;
using Testing::FailureOf;
using Testing::MostMemory;
using Testing::Raw;

constexpr std::size_t MiB = std::size_t{1} << 20;
const SharedSecretAuthMechanism kNoSignature(SharedSecret{});

ServiceTerms StandInTerms(std::size_t bodyBytes = MiB)
{
    ServiceTerms terms;
    terms.service = "the stand-in";
    terms.bodyBytes = bodyBytes;
    return terms;
}

std::future<Raw> Probe(const StandInAdapter& service, const std::string& target, const ServiceTerms& terms,
                       const ClientFactory& factory = CreateRealHttpClient)
{
    return InvokeRequest<Raw>(ServiceAddress::Parse(service.BaseUrl()), kNoSignature, factory, L"GET", web::uri(target),
                              web::json::value::null(), "probe", terms);
}

// Once the service has read the request, and a little longer, so that the
// wait is under way.
void UntilReceived(const StandInAdapter& service)
{
    ASSERT_TRUE(KelTest::WaitUntil([&] { return !service.Requests().empty(); }));
    std::this_thread::sleep_for(200ms);
}

// The text and the time of a call that fails.
struct Failed {
    std::string text;
    std::chrono::steady_clock::duration took;
};

template <typename Call>
Failed FailureAndTime(Call&& call)
{
    const auto began = std::chrono::steady_clock::now();
    std::string text = FailureOf(std::forward<Call>(call));
    return {std::move(text), std::chrono::steady_clock::now() - began};
}

// One cancel ends a wait on a service within a second, whatever the
// service does meanwhile; where the service would see its connection end at
// once (it waits for a byte, or sends as fast as it is read), it sees it end
// within 0.2 s of the cancel: a reply that keeps coming is stopped at the
// next read, not only when a read would wait.
TEST(ServiceWaits, ACancelEndsTheWaitOnAnyServiceWithinASecond)
{
    struct Case {
        const char* name;
        Misbehaviour how;
        // Sends the request; its result waits.
        std::function<std::function<void()>(const StandInAdapter&)> send;
        // Whether the service sees its connection end at once.
        bool seesTheEnd;
    };
    const auto probe = [](const StandInAdapter& service) -> std::function<void()> {
        auto reply = std::make_shared<std::future<Raw>>(Probe(service, "/slow", StandInTerms()));
        return [reply] { reply->get(); };
    };
    // The adapter's own requests, a read and a write.
    const auto adapter = [](bool job) {
        return [job](const StandInAdapter& service) -> std::function<void()> {
            const HGX::Client client({"127.0.0.1", service.Port(), "hgx"});
            if (job) {
                auto reply = std::make_shared<std::future<HGX::Response>>(client.InvokeJob(42, 1, 0, 0));
                return [reply] { reply->get(); };
            }
            auto reply = std::make_shared<std::future<HGX::DDLResponse>>(client.GetDropDdl(42));
            return [reply] { reply->get(); };
        };
    };
    const Case cases[] = {
        {"never answers", Misbehaviour::NeverAnswer, probe, true},
        {"a byte a second", Misbehaviour::AByteASecond, probe, false},
        {"a reply without end as fast as it is read", Misbehaviour::EndlessTinyChunks, probe, true},
        {"adapter's DDL", Misbehaviour::NeverAnswer, adapter(false), true},
        {"adapter's job", Misbehaviour::NeverAnswer, adapter(true), true},
        {"adapter's DDL without end", Misbehaviour::EndlessTinyChunks, adapter(false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceScript script;
        script.Misbehave("GET", "/slow", c.how)
            .Misbehave("GET", "/hgx/rest/v1/object/42/ddl/DROP", c.how)
            .Misbehave("POST", "/hgx/rest/v1/task", c.how);
        StandInAdapter service(script);
        const std::function<void()> wait = c.send(service);
        UntilReceived(service);
        const auto cancelled = std::chrono::steady_clock::now();
        EXPECT_EQ(CancelListedWaits({}, "request"), 1u);
        std::future<std::string> failure = std::async(std::launch::async, [&] { return FailureOf(wait); });
        // A wait the cancel did not reach is ended by the service's end.
        if (failure.wait_for(5s) != std::future_status::ready) {
            ADD_FAILURE() << "the wait went on";
            service.Stop();
        }
        EXPECT_EQ(failure.get(), "Operation has been cancelled");
        EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 1s);
        if (c.seesTheEnd) {
            const auto looked = std::chrono::steady_clock::now();
            while (!service.ClosedAt(1) && std::chrono::steady_clock::now() - looked < 5s)
                std::this_thread::sleep_for(20ms);
            ASSERT_TRUE(service.ClosedAt(1)) << "the service never saw its connection end";
            EXPECT_LT(*service.ClosedAt(1) - cancelled, 200ms);
        }
    }
    EXPECT_EQ(CancelListedWaits({}, "request"), 0u) << "no wait is left listed";
}

// The library's own time-out counts from each read, which a byte a second
// restarts: the whole request has its time all the same. A wait longer than
// a few seconds shows meanwhile, and no more once it has ended.
TEST(ServiceWaits, TheWholeRequestEndsAtItsTimeAndALongWaitShowsUntilItEnds)
{
    std::mutex mutex;
    std::vector<std::wstring> shown;
    const WaitDisplay display([&](const std::wstring& text, std::chrono::steady_clock::duration) {
        const std::lock_guard lock(mutex);
        shown.push_back(text);
    });
    ServiceScript script;
    script.Misbehave("GET", "/slow", Misbehaviour::AByteASecond);
    StandInAdapter service(script);
    ServiceTerms terms = StandInTerms();
    terms.answerWithin = 4s;

    const auto began = std::chrono::steady_clock::now();
    const Failed failed = FailureAndTime([&] { Probe(service, "/slow", terms).get(); });
    EXPECT_EQ(failed.text, "probe: The stand-in did not answer within 4 seconds");
    EXPECT_GE(failed.took, 4s);
    EXPECT_LT(failed.took, 5500ms);
    std::this_thread::sleep_until(began + 6500ms);
    const std::lock_guard lock(mutex);
    EXPECT_EQ(shown, std::vector<std::wstring>{L"Waiting for the stand-in to answer: 3 seconds so far"});
}

// Each reply passes a limit, and ends there: a head without end (which the
// library would take whole), a head just longer than its limit, interim
// replies without end, a body without end, one chunk without end (which the
// library would hold whole before it is handed on), a body in chunks just
// longer than its limit (no length to refuse it by), a body whose length is
// said to be 4 GiB. What the program held meanwhile stays within a few times
// the limit; the next request of the client goes well.
TEST(ServiceWaits, AReplyPastALimitFailsNamingTheServiceAndTheLimitInBoundedMemory)
{
    const std::string head = "probe: The stand-in's reply has a status line and headers longer than 64 KiB";
    const std::string body = "probe: The stand-in's reply has a body longer than 1 MiB";
    struct Case {
        const char* name;
        std::function<void(ServiceScript&)> script;
        std::string failure;
    };
    const Case cases[] = {
        {"endless head", [](ServiceScript& s) { s.Misbehave("GET", "/reply", Misbehaviour::EndlessHead); }, head},
        {"long head", [](ServiceScript& s) { s.OnLongHead("GET", "/reply", 80 << 10); }, head},
        {"endless interim", [](ServiceScript& s) { s.Misbehave("GET", "/reply", Misbehaviour::EndlessInterim); }, head},
        {"endless body", [](ServiceScript& s) { s.Misbehave("GET", "/reply", Misbehaviour::EndlessBody); }, body},
        {"endless chunk", [](ServiceScript& s) { s.Misbehave("GET", "/reply", Misbehaviour::EndlessChunk); }, body},
        {"chunks a byte past", [](ServiceScript& s) { s.OnLongChunkedReply("GET", "/reply", MiB + 1); }, body},
        {"4 GiB said", [](ServiceScript& s) { s.OnLongReply("GET", "/reply", std::uint64_t{4} << 30); }, body},
    };
    // The limits and what the library reads ahead, with a margin for a busy
    // machine's allocator: each limit stops the reply as its bytes come.
    constexpr long long Bound = 32 * MiB;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceScript script;
        c.script(script);
        script.On("GET", "/fine", 200, "OK", "application/json", R"("fine")");
        StandInAdapter service(script);
        const ClientFactory kept = MakeReusingClientFactory();
        EXPECT_EQ(Probe(service, "/fine", StandInTerms(), kept).get().reply.body, R"("fine")");
        const MostMemory memory;
        const Failed failed = FailureAndTime([&] { Probe(service, "/reply", StandInTerms(), kept).get(); });
        EXPECT_EQ(failed.text, c.failure);
        EXPECT_LT(failed.took, 10s);
        EXPECT_LT(memory.Bytes(), Bound);
        EXPECT_EQ(Probe(service, "/fine", StandInTerms(), kept).get().reply.body, R"("fine")");
    }
}

// A chunked reply whose chunk line (its extension, the leading zeros of its
// size) or whose trailers (one line, or the section of many) never end, or
// end past the head's limit, on either service: each is refused within a
// second, what the program held meanwhile a little over what one read and
// the limit take; one within the limit is whole.
TEST(ServiceWaits, ChunkLinesAndTrailersAreHeldWithinTheHeadsLimitOnEitherService)
{
    using Orvalin::Testing::Framing;
    using Orvalin::Testing::StandInOperatorSettings;
    const std::string past = "'s reply has a chunk line or trailers longer than 64 KiB";
    constexpr std::uint64_t Endless = 0;
    constexpr std::uint64_t Over = 80 << 10;
    struct Case {
        const char* name;
        Framing what;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"endless extension", Framing::ChunkExtension, Endless},
        {"long extension", Framing::ChunkExtension, Over},
        {"endless zeros", Framing::ChunkSize, Endless},
        {"many zeros", Framing::ChunkSize, Over},
        {"endless trailer line", Framing::TrailerLine, Endless},
        {"long trailer line", Framing::TrailerLine, Over},
        {"endless trailers", Framing::Trailers, Endless},
        {"many trailers", Framing::Trailers, Over},
        {"trailers within", Framing::Trailers, 60 << 10},
        {"extension within", Framing::ChunkExtension, 60 << 10},
    };
    constexpr long long Bound = 4 * MiB;
    MetadataParameters repository;
    repository.Dsn = L"Repo";
    repository.RdbmsType = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool within = c.bytes == (60 << 10);
        // The adapter's way.
        ServiceScript script;
        script.OnLongFraming(ServiceScript::Key("GET", "/reply"), c.what, c.bytes)
            .OnLongFraming(ServiceScript::EvaluateKey("framed"), c.what, c.bytes)
            .On("GET", "/fine", 200, "OK", "application/json", R"("fine")");
        StandInAdapter service(script);
        const ClientFactory kept = MakeReusingClientFactory();
        EXPECT_EQ(Probe(service, "/fine", StandInTerms(), kept).get().reply.body, R"("fine")");
        {
            const MostMemory memory;
            std::string body;
            const Failed failed =
                FailureAndTime([&] { body = Probe(service, "/reply", StandInTerms(), kept).get().reply.body; });
            EXPECT_EQ(failed.text, within ? "no failure" : "probe: The stand-in" + past);
            EXPECT_EQ(body, within ? "x" : "");
            EXPECT_LT(failed.took, 1s);
            EXPECT_LT(memory.Bytes(), Bound);
        }
        EXPECT_EQ(Probe(service, "/fine", StandInTerms(), kept).get().reply.body, R"("fine")");

        // The template engine's, started as the service operator.
        const StandInOperatorSettings engine(script);
        TemplateEngine::Client client;
        client.Connect(repository, 3, TemplateEngine::LogChannelAction::Capture);
        EXPECT_EQ(client.Evaluate("fine", TemplateEngine::ObjectRequest{1, 5, '1'}).get().text.substr(0, 5), "fine\n");
        const MostMemory memory;
        std::string text;
        const Failed failed = FailureAndTime([&] {
            text = client.Evaluate("framed", TemplateEngine::ObjectRequest{1, 5, '1'}).get().text;
        });
        EXPECT_EQ(failed.text, within ? "no failure" : "evaluate: The template engine" + past);
        EXPECT_EQ(text, within ? "x" : "");
        EXPECT_LT(failed.took, 1s);
        EXPECT_LT(memory.Bytes(), Bound);
    }
}

// A body within its limit is held once as it comes and once as text: the
// reply that reaches the caller costs at most three times its bytes. A body
// in chunks as long as its limit is whole.
TEST(ServiceWaits, AReplyWithinTheLimitsCostsAtMostThreeTimesItsBytes)
{
    const struct {
        const char* name;
        std::function<void(ServiceScript&, std::size_t)> script;
        std::size_t bytes;
    } cases[] = {
        {"its length given", [](ServiceScript& s, std::size_t n) { s.OnLongReply("GET", "/long", n); }, 12 * MiB},
        {"chunks to the limit", [](ServiceScript& s, std::size_t n) { s.OnLongChunkedReply("GET", "/long", n); },
         16 * MiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceScript script;
        c.script(script, c.bytes);
        StandInAdapter service(script);
        const MostMemory memory;
        const Raw raw = Probe(service, "/long", StandInTerms(16 * MiB)).get();
        EXPECT_EQ(raw.reply.body.size(), c.bytes);
        EXPECT_EQ(raw.reply.body.substr(0, 100), std::string(99, 'x') + "\n");
        EXPECT_LE(memory.Bytes(), static_cast<long long>(3 * c.bytes));
    }
}

}  // namespace
}  // namespace Orvalin::HttpClient
