// The adapter client against the stand-in adapter: its requests as they
// arrive, the replies as it reads them, and the addresses it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "HttpClient/HgxClient.h"
#include "HttpClient/tests/HttpClientTestSupport.h"
#include "tests/services/StandInServices.h"

namespace Orvalin::HGX {
namespace {

using HttpClient::LocalException;
using HttpClient::RemoteException;
using HttpClient::Testing::Caught;
using HttpClient::Testing::FailureOf;
using Testing::ServiceScript;
using Testing::StandInAdapter;
using ::testing::StartsWith;

// Each call is waited for with get() before the next is made, so the adapter receives the requests
// in call order and the lists below can be compared index by index.
TEST(HgxClient, EachRequestReachesItsPathWithItsMethodQueryAndBody)
{
    ServiceScript script;
    // GetJobStatus and InvokeJob read the same kind of reply, so one text serves both. Its values
    // are not checked here; it only has to parse, or get() would throw.
    const std::string task = R"({"actionType":2,"objectId":1,"runId":7,"sequenceId":3,"taskId":4,"taskStatus":"DONE"})";
    // The paths are scripted without a query, though the CREATE requests carry one; the query is
    // checked in the recorded target instead. The path without "/hgx" is for the client with the
    // empty context path.
    for (const char* path : {"/hgx/rest/v1/object/42/ddl/DROP", "/hgx/rest/v1/object/42/ddl/COMMENT",
                             "/hgx/rest/v1/object/-1/ddl/CREATE", "/rest/v1/object/42/ddl/DROP"})
        script.On("GET", path, 200, "OK", "application/json", "[]");
    // The ids probe the range: -5 must keep its sign, and 8589934592 is 2^33, which cut to 32 bits
    // would be 0 and ask for /task/0.
    script.On("GET", "/hgx/rest/v1/task/-5", 200, "OK", "application/json", task)
        .On("GET", "/hgx/rest/v1/task/8589934592", 200, "OK", "application/json", task)
        .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task);
    StandInAdapter adapter(script);
    const Client client({"127.0.0.1", adapter.Port(), "hgx"});
    client.GetDropDdl(42).get();
    client.GetCommentDdl(42).get();
    // The two flags are given opposite values and then exchanged, so a client that swapped tokens
    // and columnsOnly, or fixed either of them, would send a wrong query.
    client.GetCreateDdl(-1, true, false).get();
    client.GetCreateDdl(-1, false, true).get();
    client.GetJobStatus(-5).get();
    client.GetJobStatus(8589934592).get();
    // Four different numbers show which argument becomes which member: 1 is objectId, 2
    // actionType, 3 sequenceId and 4 taskId. The expected body has them sorted by name, not in
    // argument order.
    client.InvokeJob(1, 2, 3, 4).get();
    // An empty context path must add no segment and no second slash: the target starts at /rest.
    Client({"127.0.0.1", adapter.Port(), ""}).GetDropDdl(42).get();

    struct Expected {
        const char* method;
        const char* target;
        const char* body;
    };
    const std::vector<Expected> expected = {
        {"GET", "/hgx/rest/v1/object/42/ddl/DROP", ""},
        {"GET", "/hgx/rest/v1/object/42/ddl/COMMENT", ""},
        {"GET", "/hgx/rest/v1/object/-1/ddl/CREATE?tokens=true&columnsOnly=false", ""},
        {"GET", "/hgx/rest/v1/object/-1/ddl/CREATE?tokens=false&columnsOnly=true", ""},
        {"GET", "/hgx/rest/v1/task/-5", ""},
        {"GET", "/hgx/rest/v1/task/8589934592", ""},
        {"POST", "/hgx/rest/v1/task", R"({"actionType":2,"objectId":1,"sequenceId":3,"taskId":4})"},
        {"GET", "/rest/v1/object/42/ddl/DROP", ""},
    };
    const auto requests = adapter.Requests();
    // The loop indexes both lists, so a differing count has to end the test here.
    ASSERT_EQ(requests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].method) << i;
        EXPECT_EQ(requests[i].target, expected[i].target) << i;
        EXPECT_EQ(requests[i].body, expected[i].body) << i;
        EXPECT_EQ(requests[i].Header("Accept"), "application/json") << i;
    }
}

// Each request goes over a connection of its own, a client's, its copies'
// and those of clients given one reusing factory alike: a reply the adapter
// sends once more is never another request's.
TEST(HgxClient, EachRequestHasAConnectionOfItsOwn)
{
    ServiceScript script;
    // The reply for object 42 is followed in the same write by a stray one. On a reused connection
    // those bytes would be waiting when the next request reads its answer.
    script.OnThen(Testing::Then::StrayInTheSameWrite, ServiceScript::Key("GET", "/hgx/rest/v1/object/42/ddl/DROP"), 200,
                  "OK", "application/json", R"(["DROP 42"])");
    script.On("GET", "/hgx/rest/v1/object/43/ddl/DROP", 200, "OK", "application/json", R"(["DROP 43"])");
    StandInAdapter adapter(script);
    const ClientSettings settings{"127.0.0.1", adapter.Port(), "hgx"};
    const Client client(settings);
    const Client copy = client;
    const HttpClient::ClientFactory shared = HttpClient::MakeReusingClientFactory();
    // Covers a client used twice, its copy, separate clients with equal settings, one given the
    // plain factory explicitly, and two that share one reusing factory.
    const std::vector<Client> clients = {client,
                                         client,
                                         copy,
                                         Client(settings),
                                         Client(settings, HttpClient::CreateRealHttpClient),
                                         Client(settings, shared),
                                         Client(settings, shared)};
    for (const Client& each : clients) {
        // The order matters: 42 leaves the stray reply behind and 43 is asked right after it, so a
        // shared connection would show up as "DROP 42" in the second comparison.
        EXPECT_EQ(each.GetDropDdl(42).get().statements, std::vector<std::string>{"DROP 42"});
        EXPECT_EQ(each.GetDropDdl(43).get().statements, std::vector<std::string>{"DROP 43"});
    }
    // insert() gives false in second for a number already present, which marks a connection that
    // carried two requests. Only connections that carried a request are seen here, so one made
    // ahead and left unused does not count.
    std::set<int> connections;
    for (const auto& request : adapter.Requests())
        EXPECT_TRUE(connections.insert(request.connection).second) << request.target;
    // Seven clients with two requests each make 14 requests, and so 14 different connections.
    EXPECT_EQ(connections.size(), 2 * clients.size());
}

TEST(HgxClient, DdlRepliesAreArraysOfStatements)
{
    struct Case {
        const char* body;
        std::vector<std::string> statements;
        const char* failure;  // nullptr: none
    };
    // The failures are compared as prefixes. The last case ends at the opening bracket because the
    // rest is the parser's own wording. Statements are counted from 1 in the text, so the only
    // element of [1] is statement 1.
    const std::vector<Case> cases = {
        {"[]", {}, nullptr},
        {R"(["DROP TABLE \"T\"", "-- ü"])", {"DROP TABLE \"T\"", "-- \xC3\xBC"}, nullptr},
        {R"({"statements":[]})", {}, "get drop DDL: Unexpected JSON response -- object is not an array"},
        {"[1]", {}, "get drop DDL: Unable to parse JSON response (statement 1 is not a string)"},
        {"[\"a\",", {}, "get drop DDL: Unable to parse JSON response ("},
    };
    ServiceScript script;
    // All cases are scripted on one path and answered in the order they were added, so the loop
    // that asks must go through them in the same order, with one request for each.
    for (const Case& c : cases)
        script.On("GET", "/hgx/rest/v1/object/42/ddl/DROP", 200, "OK", "application/json", c.body);
    StandInAdapter adapter(script);
    const Client client({"127.0.0.1", adapter.Port(), "hgx"});
    for (const Case& c : cases) {
        // The call itself must succeed even for a bad reply; the failure is kept in the future and
        // surfaces at get().
        std::future<DDLResponse> reply = client.GetDropDdl(42);
        if (c.failure == nullptr) {
            EXPECT_EQ(reply.get().statements, c.statements) << c.body;
            continue;
        }
        // Caught lets an exception of another type pass through and throws when there is none, so
        // either ends the test as failed.
        const LocalException failure = Caught<LocalException>([&] { reply.get(); });
        EXPECT_THAT(failure.what(), StartsWith(c.failure)) << c.body;
        EXPECT_EQ(failure.Detail(), c.body) << "the body as detail";
    }
}

TEST(HgxClient, TaskRepliesGiveTheTaskStateInTurnAsTheServiceReportsIt)
{
    const std::string messages =
        R"([{"messageTimestamp":"2024-01-02 03:04:05","messageText":"Started","messageStatus":"I"},)"
        R"({"messageTimestamp":"t2","messageText":"Ünïcode","messageStatus":"E"}])";
    // Three replies for the same task, given out one per poll: without a messages member, with a
    // null one, and with two messages.
    const std::vector<std::string> polls = {
        R"({"taskStatus":"RUNNING","runId":7.9,"sequenceId":3,"taskId":4,"actionType":2,"objectId":1})",
        R"({"taskStatus":"RUNNING","runId":7,"sequenceId":3,"taskId":4,"actionType":2,"objectId":1,"messages":null})",
        R"({"taskStatus":"DONE","runId":7,"sequenceId":3,"taskId":4,"actionType":2,"objectId":1,"messages":)" +
            messages + "}",
    };
    ServiceScript script;
    for (const std::string& poll : polls)
        script.On("GET", "/hgx/rest/v1/task/7", 200, "OK", "application/json", poll);
    // Each of these replies has one fault: task 8 lacks taskStatus, the message of task 9 lacks
    // its timestamp, and task 10 answers with an array.
    script
        .On("GET", "/hgx/rest/v1/task/8", 200, "OK", "application/json",
            R"({"runId":8,"sequenceId":3,"taskId":4,"actionType":2,"objectId":1})")
        .On("GET", "/hgx/rest/v1/task/9", 200, "OK", "application/json",
            R"({"taskStatus":"DONE","runId":9,"sequenceId":3,"taskId":4,"actionType":2,"objectId":1,)"
            R"("messages":[{"messageText":"no time","messageStatus":"I"}]})")
        .On("GET", "/hgx/rest/v1/task/10", 200, "OK", "application/json", "[]");
    StandInAdapter adapter(script);
    const Client client({"127.0.0.1", adapter.Port(), "hgx"});

    const Response first = client.GetJobStatus(7).get();
    EXPECT_EQ(first.taskStatus, "RUNNING");
    // The first reply has runId 7.9; rounding to the nearest would give 8.
    EXPECT_EQ(first.runId, 7) << "cut toward zero";
    EXPECT_EQ(first.sequenceId, 3);
    EXPECT_EQ(first.taskId, 4);
    EXPECT_EQ(first.actionType, 2);
    EXPECT_EQ(first.objectId, 1);
    EXPECT_TRUE(first.messages.empty());
    // The second poll: a null messages member reads as no messages, just like a missing one, and
    // is not a fault.
    EXPECT_TRUE(client.GetJobStatus(7).get().messages.empty());
    const Response last = client.GetJobStatus(7).get();
    EXPECT_EQ(last.taskStatus, "DONE");
    ASSERT_EQ(last.messages.size(), 2u);
    EXPECT_EQ(last.messages[0].messageTimestamp, "2024-01-02 03:04:05");
    EXPECT_EQ(last.messages[0].messageText, "Started");
    EXPECT_EQ(last.messages[0].messageStatus, "I");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xAFcode"
    // would read the c as part of the escape.
    EXPECT_EQ(last.messages[1].messageText,
              "\xC3\x9Cn\xC3\xAF"
              "code");
    // A fourth poll with three replies scripted.
    EXPECT_EQ(client.GetJobStatus(7).get().taskStatus, "DONE") << "the last reply again";

    // What the service sends is looked at before it is taken: each fault
    // named, none left to the JSON library.
    const std::pair<int64_t, const char*> faults[] = {
        {8, "the reply has no member \"taskStatus\""},
        {9, "message 1 has no member \"messageTimestamp\""},
        {10, "the reply is not an object"},
    };
    for (const auto& [id, fault] : faults) {
        // A plain variable for the lambda to capture, since not every compiler accepts a captured
        // structured binding.
        const int64_t runId = id;
        const LocalException failure = Caught<LocalException>([&] { client.GetJobStatus(runId).get(); });
        EXPECT_EQ(std::string(failure.what()),
                  "get job status: Unable to parse JSON response (" + std::string(fault) + ")")
            << runId;
        EXPECT_FALSE(failure.Detail().empty()) << runId;
    }
}

TEST(HgxClient, TheServicesFailuresCarryItsStatusAndTexts)
{
    ServiceScript script;
    script.On("POST", "/hgx/rest/v1/task", 409, "Conflict", "application/json",
              R"({"status":409,"message":"The job runs already","developerMessage":"task 4 of sequence 3"})");
    StandInAdapter adapter(script);
    // The temporary client lives until the end of the full expression, so it is still there while
    // get() waits.
    const RemoteException failure = Caught<RemoteException>([&] {
        Client({"127.0.0.1", adapter.Port(), "hgx"}).InvokeJob(1, 2, 3, 4).get();
    });
    EXPECT_STREQ(failure.what(), "invoke job: The job runs already");
    EXPECT_EQ(failure.Status(), 409);
    EXPECT_EQ(failure.DeveloperMessage(), "task 4 of sequence 3");
    // Nothing listens any more.
    const int port = adapter.Port();
    adapter.Stop();
    // Here the temporary client is gone before the result is taken, so the future must not depend
    // on it. The refused connection, too, is reported at get() and not by the call.
    std::future<DDLResponse> refused = Client({"127.0.0.1", port, "hgx"}).GetCommentDdl(1);
    EXPECT_THAT(Caught<LocalException>([&] { refused.get(); }).what(), StartsWith("get comment DDL: "));
}

TEST(HgxClient, AnAddressThatWouldLeadElsewhereIsRefusedBeforeAnythingIsSent)
{
    ServiceScript script;
    script.On("GET", "/a/b/rest/v1/object/1/ddl/DROP", 200, "OK", "application/json", "[]");
    StandInAdapter adapter(script);
    struct Case {
        std::string host;
        std::string contextPath;
    };
    // Either part could change what the address means: a query, fragment or user mark, an extra
    // slash in the host, blanks, line breaks and other control characters. The text with the zero
    // byte needs its explicit length 3, or it would end after "h".
    const std::vector<Case> refused = {
        {"127.0.0.1", "hgx?x=1"}, {"127.0.0.1", "hgx#top"},     {"127.0.0.1", "user@hgx"},
        {"127.0.0.1", "h gx"},    {"127.0.0.1", "hgx\r\nX: 1"}, {"127.0.0.1", std::string("h\0x", 3)},
        {"127.0.0.1", "hgx\x7f"}, {"127.0.0.1/evil", "hgx"},    {"evil@127.0.0.1", "hgx"},
        {"127.0.0.1?", "hgx"},    {"127.0.0.1#", "hgx"},        {"127.0.0.1 ", "hgx"},
        {"127.0.0.1\t", "hgx"},
    };
    for (const Case& c : refused) {
        // Constructing the client with a bad address does not fail; the refusal comes with each
        // request.
        const Client client({c.host, adapter.Port(), c.contextPath});
        // The future is dropped without get(), so the text can only come from an exception thrown
        // by the call itself; a failure kept for later would give "no failure".
        EXPECT_EQ(FailureOf([&] { client.GetDropDdl(1); }), "get drop DDL: Invalid adapter address")
            << c.host << " " << c.contextPath;
        EXPECT_EQ(FailureOf([&] { client.InvokeJob(1, 2, 3, 4); }), "invoke job: Invalid adapter address");
    }
    // Checked before the valid request below, which the adapter does receive.
    EXPECT_TRUE(adapter.Requests().empty());
    // A context path of several segments is a path.
    EXPECT_NO_THROW(Client({"127.0.0.1", adapter.Port(), "a/b"}).GetDropDdl(1).get());
}

}  // namespace
}  // namespace Orvalin::HGX
