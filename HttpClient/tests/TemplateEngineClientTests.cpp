// The template engine client with the stand-in template engine, which the
// service connection starts as the service operator found first on PATH: the
// requests it receives, the output of the service, and a service that never
// answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HttpClient/TemplateEngineClient.h"
#include "HttpClient/tests/HttpClientTestSupport.h"
#include "ServiceLib/ProcessLog.h"
#include "tests/services/StandInServices.h"
#include "tests/support/Patience.h"

namespace Orvalin::TemplateEngine {
namespace {

using namespace std::chrono_literals;
using HttpClient::LocalException;
using HttpClient::RemoteException;
using HttpClient::Testing::Caught;
using HttpClient::Testing::FailureOf;
using ::testing::HasSubstr;
using ::testing::Not;
using Testing::ServiceScript;
using Testing::StandInOperatorSettings;
using ::testing::StartsWith;

std::mutex g_logMutex;
std::vector<std::string> g_log;

void RecordLog(ProcessLogLevel, const std::string& text)
{
    std::lock_guard lock(g_logMutex);
    g_log.push_back(text);
}

MetadataParameters Repository()
{
    MetadataParameters parameters;
    parameters.Dsn = L"Repo";
    parameters.UserName = L"kel";
    parameters.Password = L"pa55";
    parameters.RdbmsType = 2;
    return parameters;
}

// The output the service wrote, once it has all come through.
std::string OutputWhenComplete(Client& client, const std::string& expected)
{
    std::string output;
    for (int i = 0; i < 500 && output.size() < expected.size(); ++i) {
        output += client.TakeOutput();
        if (output.size() < expected.size())
            std::this_thread::sleep_for(10ms);
    }
    return output;
}

class TemplateEngineClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        SetProcessLogger(&RecordLog);
    }
    void TearDown() override { SetProcessLogger(nullptr); }
};

TEST_F(TemplateEngineClient, TheBodyNamesTheTemplateAndReferencesWhatTheEngineResolves)
{
    struct Case {
        EvaluateRequestData data;
        std::string initialData;
    };
    TableInformationCompareResult compared;
    compared.actualTable = TableInformation{L"", L"dbo", L"T", {}, {{L"ID", L"INT", {}}}};
    compared.changes = {ColumnAddition{L"NAME"}, ColumnOrderChange{}};
    const std::vector<Case> cases = {
        {ObjectRequest{17, 10, '2'},
         R"({"env":null,"index":{"_REF":"/objectsById/17"},"options":{"_REF":"/options"}})"},
        {ObjectRequest{17, 68, '4'},
         R"({"env":null,"options":{"_REF":"/options"},"settings":{"_REF":"/table/codeGenSettings/4"},)"
         R"("table":{"_REF":"/viewAliasesById/17"}})"},
        {ProcedureRequest{'3', 5, 69, "Load Sales"},
         R"({"env":null,"options":{"_REF":"/options"},"procedureName":"Load Sales",)"
         R"("settings":{"_REF":"/table/codeGenSettings/3"},"table":{"_REF":"/sourceMappingsById/5"}})"},
        {AlterDdlRequest{8, 5, {}}, R"({"actualTable":null,"changes":[],"env":null,"options":{"_REF":"/options"},)"
                                    R"("table":{"_REF":"/objectsById/8"}})"},
        {AlterDdlRequest{8, 5, compared},
         R"({"actualTable":{"additionalInformation":[],"catalog":"","columns":[{"additionalInformation":[],)"
         R"("dataType":"INT","name":"ID"}],"name":"T","schema":"dbo"},"changes":[{"changeType":{"_REF":)"
         R"("/Types/ChangeType/ColumnAddition"},"data":{"columnName":"NAME"}},{"changeType":{"_REF":)"
         R"("/Types/ChangeType/ColumnOrderChange"},"data":{}}],"env":null,"options":{"_REF":"/options"},)"
         R"("table":{"_REF":"/objectsById/8"}})"},
    };
    StandInOperatorSettings settings{ServiceScript{}};
    Client client;
    client.Connect(Repository(), 3, LogChannelAction::Capture);
    for (const Case& c : cases) {
        const std::string name = "Tmpl \"" + std::to_string(c.data.index()) + "\" é";
        EXPECT_EQ(BuildEvaluateBody(name, c.data).serialize(), R"({"initial_data":)" + c.initialData +
                                                                   R"(,"template_name":"Tmpl \")" +
                                                                   std::to_string(c.data.index()) + "\\\" \xC3\xA9\"}");
        // The stand-in answers with the name and the initial data as received.
        EXPECT_EQ(client.Evaluate(name, c.data).get().text, name + "\n" + c.initialData);
    }
    const auto requests = settings.Requests();
    ASSERT_EQ(requests.size(), cases.size());
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/evaluate");
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
        EXPECT_EQ(request.Header("Accept"), "application/json");
    }
    // The token the service handed out is in every request and in no log line.
    const std::string authorization = requests[0].Header("Authorization").value_or("");
    ASSERT_THAT(authorization, StartsWith("Bearer "));
    const std::string token = authorization.substr(7);
    ASSERT_EQ(token.size(), 32u);
    for (const auto& request : requests)
        EXPECT_EQ(request.Header("Authorization"), authorization);
    std::lock_guard lock(g_logMutex);
    EXPECT_FALSE(g_log.empty());
    for (const std::string& line : g_log)
        EXPECT_THAT(line, Not(HasSubstr(token)));
}

TEST_F(TemplateEngineClient, TheServiceStartsWithTheFirstRequestAndItsOutputIsCapturedOrPassedOn)
{
    ServiceScript script;
    script.OnEvaluate("broken", 500, "Internal Server Error", "application/json",
                      R"({"status":422,"message":"Unknown token","developerMessage":"line 3"})");
    StandInOperatorSettings settings(script);
    Client client;
    EXPECT_EQ(FailureOf([&] { client.Evaluate("t", ObjectRequest{1, 5, '1'}); }), "evaluate: Not connected to service");
    client.Connect(Repository(), 3, LogChannelAction::Capture);
    EXPECT_TRUE(settings.Requests().empty());
    EXPECT_EQ(client.TakeOutput(), "");

    EXPECT_EQ(client.Evaluate("first", ObjectRequest{1, 5, '1'}).get().text.substr(0, 6), "first\n");
    const RemoteException failure = Caught<RemoteException>([&] {
        client.Evaluate("broken", ObjectRequest{1, 5, '1'}).get();
    });
    EXPECT_STREQ(failure.what(), "evaluate: Unknown token");
    EXPECT_EQ(failure.Status(), 422);
    EXPECT_EQ(failure.DeveloperMessage(), "line 3");
    EXPECT_EQ(OutputWhenComplete(client, "evaluate first\nevaluate broken\n"), "evaluate first\nevaluate broken\n");
    EXPECT_EQ(client.TakeOutput(), "") << "taken once";

    // Passed on to standard error: nothing is captured.
    client.Connect(Repository(), 3, LogChannelAction::WriteToStdErr);
    client.Evaluate("second", ObjectRequest{1, 5, '1'}).get();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(client.TakeOutput(), "");
    // Dropped.
    client.Connect(Repository(), 3, static_cast<LogChannelAction>(7));
    client.Evaluate("third", ObjectRequest{1, 5, '1'}).get();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(client.TakeOutput(), "");
}

// The engine's address, as its first line gives it, is checked as a whole
// before anything is sent: a port is a number from 1 to 65535 and nothing
// else (never carried to another port by a narrower number), and plain HTTP
// is the only scheme spoken, so that no request (nor its token) goes where
// the address does not say. Each other address is refused naming it, and
// the service on the port a wrapped one would reach sees no connection;
// 65535 is a port, where nothing listens.
TEST_F(TemplateEngineClient, AnAddressIsCheckedWholeAndOneThatWouldWrapReachesNoService)
{
    const Testing::StandInAdapter listening{ServiceScript{}};
    const std::string port = std::to_string(listening.Port());
    const std::string at = "127.0.0.1:" + port + "/";
    const auto refused = [](const std::string& url, const std::string& why) {
        return "evaluate: The service address \"" + url + "\" " + why;
    };
    const auto badPort = [&](const std::string& url, const std::string& given) {
        return refused(url, "has the port \"" + given + "\", which is not a number from 1 to 65535");
    };
    const std::string wrapped = std::to_string(listening.Port() + 65536);
    const std::string speaks = "\", which the program does not speak: it speaks plain HTTP (http://) alone";
    const struct {
        std::string url;
        std::string failure;
    } cases[] = {
        {"http://127.0.0.1:65536/", badPort("http://127.0.0.1:65536/", "65536")},
        {"http://127.0.0.1:" + wrapped + "/", badPort("http://127.0.0.1:" + wrapped + "/", wrapped)},
        {"http://127.0.0.1:-1/", badPort("http://127.0.0.1:-1/", "-1")},
        {"http://127.0.0.1:2147483648/", badPort("http://127.0.0.1:2147483648/", "2147483648")},
        {"http://127.0.0.1:abc/", badPort("http://127.0.0.1:abc/", "abc")},
        {"http://127.0.0.1:0/", badPort("http://127.0.0.1:0/", "0")},
        {"http://127.0.0.1:/", badPort("http://127.0.0.1:/", "")},
        {"https://" + at, refused("https://" + at, "is of the scheme \"https" + speaks)},
        {"ftp://" + at, refused("ftp://" + at, "is of the scheme \"ftp" + speaks)},
        {"http://engine@" + at, refused("http://engine@" + at, "holds a login, which the program does not send")},
        {"http://" + at + "?next",
         refused("http://" + at + "?next", "holds a query or a fragment, which the address of a service has not")},
        {"127.0.0.1:" + port, refused("127.0.0.1:" + port, "is no URL of the form http://<host>:<port>/")},
        {"http://127.0.0.1:65535/", "evaluate: The template engine could not be reached: Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const StandInOperatorSettings engine(ServiceScript{}, false,
                                             R"({"success":true,"message":")" + c.url + R"(","token":"t"})");
        Client client;
        client.Connect(Repository(), 3, LogChannelAction::Capture);
        EXPECT_EQ(FailureOf([&] { client.Evaluate("t", ObjectRequest{1, 5, '1'}).get(); }), c.failure);
        EXPECT_TRUE(engine.Started());
        EXPECT_TRUE(engine.Requests().empty());
    }
    EXPECT_EQ(listening.Connections(), 0u);
}

TEST_F(TemplateEngineClient, AServiceThatNeverAnswersFailsTheRequestAfter10000Milliseconds)
{
    StandInOperatorSettings settings(ServiceScript{}, true);
    Client client;
    client.Connect(Repository(), 3, LogChannelAction::Capture);
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf([&] {
                  client.Evaluate("t", ObjectRequest{1, 5, '1'});
              }),
              "The service did not answer within 10000 ms");
    const auto took = std::chrono::steady_clock::now() - begun;
    EXPECT_GE(took, 10s);
    EXPECT_LT(took, KelTest::Patience) << "then, not never";
    std::lock_guard lock(g_logMutex);
    EXPECT_THAT(g_log, ::testing::Contains(HasSubstr("The service did not answer within 10000 ms")));
}

}  // namespace
}  // namespace Orvalin::TemplateEngine
