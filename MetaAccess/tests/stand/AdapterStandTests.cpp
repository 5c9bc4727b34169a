// The adapter calls of CVqlMetaCom on a repository of the stand whose
// Hadoop connections name the stand-in adapter: the attributes parsed, the
// client configured from them and signed with the repository's shared
// secret, the DDL fetched and jobs polled to their end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "HttpClient/HgxClient.h"
#include "HttpClient/ServiceWaits.h"
#include "MetaAccess/AdapterTargets.h"
#include "MetaAccess/VqlMetaCom.h"
#include "tests/services/StandInServices.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin {
namespace {

using Lines = std::vector<CString>;
using Testing::ServiceScript;
using Testing::StandInAdapter;

constexpr int kSecretId = 7;
const std::string kSecret = "s3cr\xC3\xA9t";  // "s3crét" as UTF-8

class AdapterStand : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fresh = std::make_unique<Stand::FreshRepository>();
        const Stand::StandInfo& stand = Stand::Stand();
        m_repository = KelCli::ConnectToMetadataRepository(Stand::kSqlServerDsn, stand.user, stand.password, L"", 1);
        meta = std::make_unique<CVqlMetaCom>();
    }

    void TearDown() override
    {
        meta.reset();
        m_repository.reset();
        m_fresh.reset();
    }

    static void Execute(const std::wstring& sql)
    {
        Stand::OdbcConnection(Stand::kSqlServerDsn, Stand::Stand().user, Stand::Stand().password).Execute(sql);
    }

    // The connection's Hadoop attribute row; nullopt writes NULL.
    static void SetAttributes(int connectionKey, const std::optional<std::wstring>& text)
    {
        Execute(L"INSERT INTO " + MetaSchemaPrefix() +
                L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (" + std::to_wstring(connectionKey) +
                L", 'B', " + (text ? L"'" + EscapeSqlQuotes(*text) + L"'" : std::wstring(L"NULL")) + L")");
    }

    static void SetSharedSecret()
    {
        Execute(L"INSERT INTO " + MetaSchemaPrefix() +
                L"vq_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (0, 'Z', " +
                std::to_wstring(kSecretId) + L", '" + Utf8ToUtf16(kSecret) + L"')");
    }

    // The attributes of a connection to the adapter.
    static std::wstring AdapterAttributes(const StandInAdapter& adapter, const std::wstring& context = L"")
    {
        return L"CP_HGX_Context[VQH]" + context + L"[VQH]CP_HGX_Host[VQH]127.0.0.1[VQH]CP_HGX_Port[VQH]" +
               std::to_wstring(adapter.Port()) + L"[VQH]CP_Sqoop_QualifyTable[VQH]1[VQH]";
    }

    static StandInAdapter::Secret Secret() { return {kSecretId, kSecret}; }

    std::unique_ptr<CVqlMetaCom> meta;

private:
    std::unique_ptr<Stand::FreshRepository> m_fresh;
    std::unique_ptr<KelCli::MetadataRepository> m_repository;
};

TEST_F(AdapterStand, HadoopAttributesAreParsedIntoNamesAndValues)
{
    struct Case {
        int key;
        std::optional<std::optional<std::wstring>> row;  // nullopt: no row at all
        bool parsed;
        std::map<CString, CString> attributes;
        CString error;
    };
    const std::vector<Case> cases = {
        {101, std::nullopt, true, {}, L""},
        {102, std::optional<std::wstring>{}, false, {}, L"Empty Hadoop connection attributes"},
        {103, L"a[VQH]1[VQH]b[VQH][VQH]a[VQH]2[VQH]", true, {{L"a", L"2"}, {L"b", L""}}, L""},
        {104,
         L"a[VQH]1[VQH]bee[VQH]",
         false,
         {{L"a", L"1"}},
         L"Malformed Hadoop connection attributes; missing terminator following bee'"},
        {105, L"a[VQH]1[VQH]tail", false, {{L"a", L"1"}}, L""},
        {106, L"[VQH][VQH]", true, {{L"", L""}}, L""},
    };
    for (const Case& c : cases)
        if (c.row)
            SetAttributes(c.key, *c.row);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetHadoopAttributeErrorText(L"stale");
        std::map<CString, CString> attributes = {{L"old", L"x"}};
        EXPECT_EQ(meta->ParseHadoopAttributes(c.key, attributes), c.parsed);
        EXPECT_EQ(attributes, c.attributes);
        EXPECT_EQ(HadoopAttributeErrorText(), c.error);
    }

    // The settings keep their presets where the attributes say nothing.
    SetAttributes(110,
                  L"CP_HGX_Host[VQH]h.example[VQH]CP_HGX_Port[VQH]9090[VQH]CP_HGX_SqoopBaseTargetDir[VQH]/base[VQH]"
                  L"cp_hgx_context[VQH]lower[VQH]");
    HadoopAdapterSettings settings;
    EXPECT_TRUE(meta->GetAdapterSettings(110, settings));
    EXPECT_EQ(settings.host, L"h.example");
    EXPECT_EQ(settings.port, L"9090");
    EXPECT_EQ(settings.contextPath, L"hgx") << "names are compared exactly";
    EXPECT_EQ(settings.sqoopBaseTargetDirectory, L"/base");
    HadoopAdapterSettings partial;
    EXPECT_FALSE(meta->GetAdapterSettings(104, partial));
    EXPECT_EQ(partial.host, L"");
    EXPECT_EQ(partial.contextPath, L"hgx");
}

TEST_F(AdapterStand, DdlComesFromTheConfiguredAdapterSignedWithTheSharedSecret)
{
    ServiceScript script;
    script
        .On("GET", "/hgx/rest/v1/object/42/ddl/DROP", 200, "OK", "application/json",
            R"(["DROP TABLE \"w\u00e9b\".t", "-- done"])")
        .On("GET", "/hgx/rest/v1/object/42/ddl/COMMENT", 200, "OK", "application/json", R"(["COMMENT ON t"])")
        .On("GET", "/hgx/rest/v1/object/42/ddl/CREATE", 200, "OK", "application/json", R"(["CREATE TABLE t"])")
        .On("GET", "/ctx/rest/v1/object/43/ddl/DROP", 200, "OK", "application/json", "[]")
        .On("GET", "/hgx/rest/v1/object/44/ddl/DROP", 404, "Not Found", "application/json",
            R"({"status":404,"message":"No such object","developerMessage":"44"})");
    StandInAdapter adapter(script, Secret());
    SetSharedSecret();
    SetAttributes(201, AdapterAttributes(adapter));
    SetAttributes(202, AdapterAttributes(adapter, L"ctx"));
    // The port may have blanks around it.
    SetAttributes(203,
                  L"CP_HGX_Host[VQH]127.0.0.1[VQH]CP_HGX_Port[VQH] " + std::to_wstring(adapter.Port()) + L" [VQH]");

    CString error = L"(untouched)";
    Lines lines = {L"old"};
    EXPECT_TRUE(meta->GetAdapterDropDdl(201, 42, error, lines)) << Utf16ToUtf8(error);
    EXPECT_EQ(lines, (Lines{L"DROP TABLE \"w\u00e9b\".t", L"-- done"})) << "the lines replaced";
    EXPECT_TRUE(meta->GetAdapterCommentDdl(201, 42, error, lines));
    EXPECT_EQ(lines, Lines{L"COMMENT ON t"});
    EXPECT_TRUE(meta->GetAdapterCreateDdl(201, 42, true, false, error, lines));
    EXPECT_EQ(lines, Lines{L"CREATE TABLE t"});
    EXPECT_TRUE(meta->GetAdapterCreateDdl(203, 42, false, true, error, lines));
    EXPECT_TRUE(meta->GetAdapterDropDdl(202, 43, error, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(error, L"(untouched)");

    // A refusal of the service is the call's error text.
    lines = {L"kept"};
    EXPECT_FALSE(meta->GetAdapterDropDdl(201, 44, error, lines));
    EXPECT_EQ(error, L"get drop DDL: No such object");
    EXPECT_EQ(lines, Lines{L"kept"});

    const std::vector<std::string> targets = {
        "/hgx/rest/v1/object/42/ddl/DROP",
        "/hgx/rest/v1/object/42/ddl/COMMENT",
        "/hgx/rest/v1/object/42/ddl/CREATE?tokens=true&columnsOnly=false",
        "/hgx/rest/v1/object/42/ddl/CREATE?tokens=false&columnsOnly=true",
        "/ctx/rest/v1/object/43/ddl/DROP",
        "/hgx/rest/v1/object/44/ddl/DROP",
    };
    const auto requests = adapter.Requests();
    ASSERT_EQ(requests.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(requests[i].target, targets[i]);
        const std::optional<std::string> signature = requests[i].Header("Authorization");
        ASSERT_TRUE(signature) << i;
        EXPECT_NE(signature->find("SecretId=7,"), std::string::npos) << *signature;
        // Every call went to the one adapter, over a connection of its own.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(requests[i].connection, requests[j].connection) << i << " " << j;
    }
}

TEST_F(AdapterStand, AClientThatCannotBeConfiguredSendsNothing)
{
    ServiceScript script;
    script.On("GET", "/hgx/rest/v1/object/1/ddl/DROP", 200, "OK", "application/json", "[]");
    StandInAdapter adapter(script, Secret());
    SetAttributes(301, L"CP_HGX_Context[VQH]hgx[VQH]CP_HGX_Host[VQH][VQH]CP_HGX_Port[VQH][VQH]");
    SetAttributes(302, L"CP_HGX_Host[VQH]127.0.0.1");
    SetAttributes(303, AdapterAttributes(adapter));
    struct Case {
        int key;
        CString error;
    };
    const Case cases[] = {
        {300, L"HGX not configured"},  // no attribute row
        {301, L"HGX not configured"},
        {302, L"Malformed Hadoop connection attributes; missing terminator following CP_HGX_Host'"},
        {303, L"No shared secret found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CString error;
        Lines lines = {L"kept"};
        EXPECT_FALSE(meta->GetAdapterDropDdl(c.key, 1, error, lines));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(lines, Lines{L"kept"});
        EXPECT_FALSE(meta->RunAdapterJob(c.key, 1, error, lines, 2));
        EXPECT_EQ(error, c.error);
        try {
            meta->MakeAdapterClient(c.key, true);
            ADD_FAILURE() << "no exception";
        } catch (const HGX::LastErrorException& failure) {
            EXPECT_EQ(failure.Text(), c.error);
        }
    }
    EXPECT_TRUE(adapter.Requests().empty());

    // Without the secret the client is made all the same.
    EXPECT_NO_THROW(meta->MakeAdapterClient(303, false));
}

// The adapter's address is checked as a whole before anything is sent: a
// port is a number from 1 to 65535 and nothing else, never read by its
// leading digits nor carried to another port by a narrower number, and a
// host does not bring a port of its own. Each other address is refused
// naming it, and the stand-in on the port it would have reached sees no
// connection; 65535 is a port, where nothing listens.
TEST_F(AdapterStand, AnAddressIsCheckedWholeAndOneThatWouldWrapReachesNoService)
{
    ServiceScript script;
    script.On("GET", "/hgx/rest/v1/object/1/ddl/DROP", 200, "OK", "application/json", R"(["DROP 1"])")
        .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json",
            R"({"actionType":2,"objectId":1,"runId":1,"sequenceId":0,"taskId":0,"taskStatus":"Completed"})");
    StandInAdapter adapter(script, Secret());
    SetSharedSecret();
    const std::wstring port = std::to_wstring(adapter.Port());
    const std::wstring wrapped = std::to_wstring(adapter.Port() + 65536);
    const std::wstring wrappedTwice = std::to_wstring(adapter.Port() + 4294967296LL);
    const CString refused = L" has a port that is not a number from 1 to 65535";
    struct Case {
        std::wstring host;
        std::wstring port;
        CString error;
    };
    const Case cases[] = {
        {L"127.0.0.1", L"65536", L"The adapter's address 127.0.0.1:65536" + refused},
        {L"127.0.0.1", wrapped, L"The adapter's address 127.0.0.1:" + wrapped + refused},
        {L"127.0.0.1", wrappedTwice, L"The adapter's address 127.0.0.1:" + wrappedTwice + refused},
        {L"127.0.0.1", L"-1", L"The adapter's address 127.0.0.1:-1" + refused},
        {L"127.0.0.1", L"2147483648", L"The adapter's address 127.0.0.1:2147483648" + refused},
        {L"127.0.0.1", L"abc", L"The adapter's address 127.0.0.1:abc" + refused},
        {L"127.0.0.1", L"0", L"The adapter's address 127.0.0.1:0" + refused},
        {L"127.0.0.1", port + L"/x", L"The adapter's address 127.0.0.1:" + port + L"/x" + refused},
        {L"127.0.0.1:" + port, L"8080",
         L"get drop DDL: The service address \"http://127.0.0.1:" + port + L":8080\" has the port \"" + port +
             L":8080\", which is not a number from 1 to 65535"},
        {L"127.0.0.1", L"65535",
         L"get drop DDL: The adapter service at 127.0.0.1:65535 could not be reached: Connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.host + L" " + c.port));
        SetAttributes(320, L"CP_HGX_Host[VQH]" + c.host + L"[VQH]CP_HGX_Port[VQH]" + c.port + L"[VQH]");
        CString error;
        Lines lines = {L"kept"};
        EXPECT_FALSE(meta->GetAdapterDropDdl(320, 1, error, lines));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(lines, Lines{L"kept"});
        error.clear();
        EXPECT_FALSE(meta->RunAdapterJob(320, 1, error, lines, 2));
        EXPECT_EQ(error, c.host == L"127.0.0.1" && c.port != L"65535"
                             ? c.error
                             : L"invoke job" + c.error.substr(c.error.find(L':')));
        Execute(L"DELETE FROM " + MetaSchemaPrefix() + L"vq_table_attributes WHERE ta_obj_key = 320");
    }
    EXPECT_EQ(adapter.Connections(), 0u);

    // The port in range, with blanks around it, reaches the adapter.
    SetAttributes(321, L"CP_HGX_Host[VQH]127.0.0.1[VQH]CP_HGX_Port[VQH]\t" + port + L" [VQH]");
    CString error;
    Lines lines;
    EXPECT_TRUE(meta->GetAdapterDropDdl(321, 1, error, lines)) << Utf16ToUtf8(error);
    EXPECT_EQ(lines, Lines{L"DROP 1"});
}

TEST_F(AdapterStand, JobsArePolledEverySecondUntilTheyEnd)
{
    // Each reply names the job's object and action.
    const auto task = [](int runId, const std::string& status, const std::string& messages = "[]") {
        const int action = runId == 10 ? 1 : runId == 11 ? 22 : 2;
        return R"({"actionType":)" + std::to_string(action) + R"(,"objectId":42,"runId":)" + std::to_string(runId) +
               R"(,"sequenceId":0,"taskId":0,"taskStatus":")" + status + R"(","messages":)" + messages + "}";
    };
    const std::string completedMessages =
        R"([{"messageTimestamp":"t1","messageText":"two\nlines\n","messageStatus":"I"},)"
        R"({"messageTimestamp":"t2","messageText":"","messageStatus":"I"}])";
    const std::string failedMessages = R"([{"messageTimestamp":"t1","messageText":"first","messageStatus":"E"},)"
                                       R"({"messageTimestamp":"t2","messageText":"w\u00e9","messageStatus":"W"},)"
                                       R"({"messageTimestamp":"t3","messageText":"last error","messageStatus":"E"}])";
    ServiceScript script;
    script.On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(9, "Running"))
        .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(10, "PENDING"))
        .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(11, "DONE", failedMessages))
        .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(12, "Running"))
        .On("GET", "/hgx/rest/v1/task/9", 200, "OK", "application/json", task(9, "Running"))
        .On("GET", "/hgx/rest/v1/task/9", 200, "OK", "application/json", task(9, "Completed", completedMessages))
        .On("GET", "/hgx/rest/v1/task/10", 200, "OK", "application/json", task(10, "Error Completion", failedMessages));
    StandInAdapter adapter(script, Secret());
    SetSharedSecret();
    SetAttributes(401, AdapterAttributes(adapter));

    // Running, Running, Completed: two polls a second apart.
    CString error = L"(untouched)";
    Lines lines = {L"before"};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(meta->RunAdapterJob(401, 42, error, lines, 2)) << Utf16ToUtf8(error);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(error, L"(untouched)");
    EXPECT_EQ(lines, (Lines{L"before", L"t1: [I] two", L"t1: [I] lines"})) << "appended, one per line";

    // Pending, then Error Completion: the last message of status E.
    lines.clear();
    EXPECT_FALSE(meta->RunAdapterJob(401, 42, error, lines, 1));
    EXPECT_EQ(error, L"last error");
    EXPECT_EQ(lines, (Lines{L"t1: [E] first", L"t2: [W] w\u00e9", L"t3: [E] last error"}));

    // A status of no known letter ends the job at once; its messages count.
    error = L"earlier";
    lines.clear();
    EXPECT_FALSE(meta->RunAdapterJob(401, 42, error, lines, 22));
    EXPECT_EQ(error, L"last error");
    EXPECT_EQ(lines.size(), 3u);

    // A cancelled command stops waiting.
    std::atomic<bool> cancelled{true};
    meta->cancelFlag = &cancelled;
    error.clear();
    lines.clear();
    EXPECT_FALSE(meta->RunAdapterJob(401, 42, error, lines, 2));
    EXPECT_EQ(error, L"Operation has been cancelled");
    EXPECT_TRUE(lines.empty());
    meta->cancelFlag = nullptr;

    const auto requests = adapter.Requests();
    std::vector<std::string> sent;
    for (const auto& request : requests) {
        sent.push_back(request.method + " " + request.target + " " + request.body);
        EXPECT_TRUE(request.Header("Authorization")) << request.target;
    }
    EXPECT_EQ(sent, (std::vector<std::string>{
                        R"(POST /hgx/rest/v1/task {"actionType":2,"objectId":42,"sequenceId":0,"taskId":0})",
                        "GET /hgx/rest/v1/task/9 ",
                        "GET /hgx/rest/v1/task/9 ",
                        R"(POST /hgx/rest/v1/task {"actionType":1,"objectId":42,"sequenceId":0,"taskId":0})",
                        "GET /hgx/rest/v1/task/10 ",
                        R"(POST /hgx/rest/v1/task {"actionType":22,"objectId":42,"sequenceId":0,"taskId":0})",
                        R"(POST /hgx/rest/v1/task {"actionType":2,"objectId":42,"sequenceId":0,"taskId":0})",
                    }));
}

// An adapter that sends one reply more than asked for (in the same write, 1,
// 20 or 100 ms later, or as the body of a 204 that follows), after a DDL
// reply and after a job's, or whose status reply names another object on
// the second poll: each call is sent once and gets its own reply, or fails
// in words; no statement another call asked for is taken; and the next call
// works, each on a connection of its own.
TEST_F(AdapterStand, EachCallTakesItsOwnReplyWhateverElseTheAdapterSends)
{
    using Testing::Then;
    const auto task = [](int objectId, int runId, const std::string& status, const std::string& text) {
        return R"({"actionType":2,"objectId":)" + std::to_string(objectId) + R"(,"runId":)" + std::to_string(runId) +
               R"(,"sequenceId":0,"taskId":0,"taskStatus":")" + status +
               R"(","messages":[{"messageTimestamp":"t","messageText":")" + text + R"(","messageStatus":")" +
               (status == "Error Completion" ? "E" : "I") + R"("}]})";
    };
    const std::string drop1 = ServiceScript::Key("GET", "/hgx/rest/v1/object/1/ddl/DROP");
    const std::string jobs = ServiceScript::Key("POST", "/hgx/rest/v1/task");
    struct Case {
        const char* name;
        std::function<void(ServiceScript&)> script;
        // What the second job's call says, and the requests the adapter gets.
        bool secondJobCompletes;
        CString secondJobError;
        std::vector<std::string> requests;
    };
    const std::vector<std::string> plain = {
        "GET /hgx/rest/v1/object/1/ddl/DROP", "GET /hgx/rest/v1/object/2/ddl/DROP", "POST /hgx/rest/v1/task 1",
        "POST /hgx/rest/v1/task 2",           "GET /hgx/rest/v1/object/3/ddl/DROP",
    };
    const auto stray = [&](Then then) {
        return [&, then](ServiceScript& s) {
            s.OnThen(then, drop1, 200, "OK", "application/json", R"(["DROP TABLE one"])")
                .OnThen(then, jobs, 200, "OK", "application/json", task(1, 1, "Completed", "created"))
                .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json",
                    task(2, 2, "Error Completion", "refused"));
        };
    };
    const Case cases[] = {
        {"a stray in the same write", stray(Then::StrayInTheSameWrite), false, L"refused", plain},
        {"a stray 1 ms later", stray(Then::StrayAfter1ms), false, L"refused", plain},
        {"a stray 20 ms later", stray(Then::StrayAfter20ms), false, L"refused", plain},
        {"a stray 100 ms later", stray(Then::StrayAfter100ms), false, L"refused", plain},
        {"a 204 carrying a reply", stray(Then::StrayIn204), false, L"refused", plain},
        {"another object on the second poll",
         [&](ServiceScript& s) {
             s.On("GET", "/hgx/rest/v1/object/1/ddl/DROP", 200, "OK", "application/json", R"(["DROP TABLE one"])")
                 .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(1, 1, "Completed", "created"))
                 .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(2, 5, "Running", "begun"))
                 .On("GET", "/hgx/rest/v1/task/5", 200, "OK", "application/json", task(2, 5, "Running", "going"))
                 .On("GET", "/hgx/rest/v1/task/5", 200, "OK", "application/json", task(999, 5, "Completed", "other"));
         },
         false,
         L"get job status: The adapter's reply names object 999 and action 2, not the job's object 2 and action 2",
         {"GET /hgx/rest/v1/object/1/ddl/DROP", "GET /hgx/rest/v1/object/2/ddl/DROP", "POST /hgx/rest/v1/task 1",
          "POST /hgx/rest/v1/task 2", "GET /hgx/rest/v1/task/5", "GET /hgx/rest/v1/task/5",
          "GET /hgx/rest/v1/object/3/ddl/DROP"}},
    };
    SetSharedSecret();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceScript script;
        c.script(script);
        script.On("GET", "/hgx/rest/v1/object/2/ddl/DROP", 200, "OK", "application/json", R"(["DROP TABLE two"])")
            .On("GET", "/hgx/rest/v1/object/3/ddl/DROP", 200, "OK", "application/json", R"(["DROP TABLE three"])");
        StandInAdapter adapter(script, Secret());
        SetAttributes(403, AdapterAttributes(adapter));
        // One object for every call, as a deployment has: its calls share
        // one client of the library.
        meta = std::make_unique<CVqlMetaCom>();
        CString error;
        Lines lines;
        EXPECT_TRUE(meta->GetAdapterDropDdl(403, 1, error, lines)) << Utf16ToUtf8(error);
        EXPECT_EQ(lines, Lines{L"DROP TABLE one"});
        EXPECT_TRUE(meta->GetAdapterDropDdl(403, 2, error, lines)) << Utf16ToUtf8(error);
        EXPECT_EQ(lines, Lines{L"DROP TABLE two"});
        lines.clear();
        EXPECT_TRUE(meta->RunAdapterJob(403, 1, error, lines, 2)) << Utf16ToUtf8(error);
        EXPECT_EQ(lines, Lines{L"t: [I] created"});
        lines.clear();
        error.clear();
        EXPECT_EQ(meta->RunAdapterJob(403, 2, error, lines, 2), c.secondJobCompletes);
        EXPECT_EQ(error, c.secondJobError);
        EXPECT_TRUE(meta->GetAdapterDropDdl(403, 3, error, lines)) << Utf16ToUtf8(error);
        EXPECT_EQ(lines, Lines{L"DROP TABLE three"});

        std::vector<std::string> received;
        std::set<int> connections;
        for (const auto& request : adapter.Requests()) {
            std::string text = request.method + " " + request.target;
            if (request.method == "POST")
                text += request.body.find(R"("objectId":1,)") != std::string::npos ? " 1" : " 2";
            received.push_back(text);
            EXPECT_TRUE(connections.insert(request.connection).second) << text << " on a connection again";
        }
        EXPECT_EQ(received, c.requests) << "each call sent once";
        Execute(L"DELETE FROM " + MetaSchemaPrefix() + L"vq_table_attributes WHERE ta_obj_key = 403");
    }
}

// An adapter that never answers holds a call until the program's cancel,
// which the main loop passes on as it does here: the call then ends within a
// second as cancelled, a DDL read and a job's start alike.
TEST_F(AdapterStand, TheProgramsCancelEndsACallTheAdapterNeverAnswers)
{
    ServiceScript script;
    script.Misbehave("GET", "/hgx/rest/v1/object/42/ddl/DROP", Testing::Misbehaviour::NeverAnswer)
        .Misbehave("POST", "/hgx/rest/v1/task", Testing::Misbehaviour::NeverAnswer);
    StandInAdapter adapter(script, Secret());
    SetSharedSecret();
    SetAttributes(402, AdapterAttributes(adapter));
    const std::function<bool(CString&, Lines&)> calls[] = {
        [&](CString& error, Lines& lines) { return meta->GetAdapterDropDdl(402, 42, error, lines); },
        [&](CString& error, Lines& lines) { return meta->RunAdapterJob(402, 42, error, lines, 2); },
    };
    std::size_t sent = 0;
    for (const auto& call : calls) {
        ++sent;
        std::atomic<bool> cancelled{false};
        std::chrono::steady_clock::time_point cancelledAt;
        std::thread mainLoop([&] {
            while (adapter.Requests().size() < sent)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancelledAt = std::chrono::steady_clock::now();
            cancelled = CancelListedWaits({}, "request") == 1;
        });
        CString error;
        Lines lines;
        std::future<bool> called = std::async(std::launch::async, [&] { return call(error, lines); });
        // A call the cancel did not reach is ended by the adapter's end.
        if (called.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            adapter.Stop();
            called.get();
            mainLoop.join();
            FAIL() << "the call went on: " << Utf16ToUtf8(error);
        }
        EXPECT_FALSE(called.get());
        const auto ended = std::chrono::steady_clock::now();
        mainLoop.join();
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(error, L"Operation has been cancelled");
        EXPECT_LT(ended - cancelledAt, std::chrono::seconds(1));
        EXPECT_TRUE(lines.empty());
    }
}

TEST(AdapterTexts, JobStatusesAndSplitting)
{
    const struct {
        const wchar_t* text;
        int code;
        const wchar_t* status;
    } statuses[] = {
        {L"Hold", 1, L"On Hold"},
        {L"W", 2, L"Waiting"},
        {L"Pending", 3, L"Pending"},
        {L"B", 4, L"Blocked"},
        {L"RUNNING", 5, L"Running"},
        {L"F", 6, L"Failed"},
        {L"Completed", 7, L"Completed"},
        {L"G", 8, L"Failed - Aborted"},
        {L"E", 9, L"Error Completion"},
        {L"running", 0, L"running"},
        {L"", 0, L""},
        {L"X y", 0, L"X y"},
    };
    for (const auto& s : statuses) {
        const AdapterJobStatus status = JobStatusFromText(s.text);
        EXPECT_EQ(status.code, s.code) << Utf16ToUtf8(s.text);
        EXPECT_EQ(status.text, s.status) << Utf16ToUtf8(s.text);
    }
    const struct {
        const wchar_t* text;
        Lines pieces;
    } splits[] = {
        {L"", {}}, {L"a", {L"a"}}, {L"a\n", {L"a"}}, {L"a\n\nb", {L"a", L"", L"b"}}, {L"\n", {L""}},
    };
    for (const auto& s : splits) {
        Lines list = {L"kept"};
        Lines expected = {L"kept"};
        expected.insert(expected.end(), s.pieces.begin(), s.pieces.end());
        EXPECT_EQ(SplitString(s.text, L'\n', list), expected) << Utf16ToUtf8(s.text);
    }
}

}  // namespace
}  // namespace Orvalin
