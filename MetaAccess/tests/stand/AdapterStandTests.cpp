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
// The \xA9 escape ends at the t because t is no hexadecimal digit; a letter from a to f there
// would be swallowed into the escape. The adapter gets these UTF-8 bytes, while the repository row
// gets the same text through Utf8ToUtf16, so the non-ASCII letter exercises the conversion between
// the two.
const std::string kSecret = "s3cr\xC3\xA9t";  // "s3crét" as UTF-8

// Gives each test a new SQL Server repository, a connection to it and a CVqlMetaCom. Rows are
// written with plain SQL through a separate ODBC connection, so a test chooses what the adapter
// calls will find before it makes them. The order in a test is secret and attributes first, then
// the call.
class AdapterStand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The repository has to exist before the connection to it is opened, and the connection
        // before CVqlMetaCom is made.
        m_fresh = std::make_unique<Stand::FreshRepository>();
        const Stand::StandInfo& stand = Stand::Stand();
        m_repository = KelCli::ConnectToMetadataRepository(Stand::kSqlServerDsn, stand.user, stand.password, L"", 1);
        meta = std::make_unique<CVqlMetaCom>();
    }

    void TearDown() override
    {
        // Released in the reverse order of SetUp. Leaving this to the destructors would not do:
        // meta is declared before the two private members, so it would be destroyed after the
        // connection and the repository.
        meta.reset();
        m_repository.reset();
        m_fresh.reset();
    }

    static void Execute(const std::wstring& sql)
    {
        // A temporary connection is opened for the one statement and closed at the end of it,
        // apart from the connection held in m_repository.
        Stand::OdbcConnection(Stand::kSqlServerDsn, Stand::Stand().user, Stand::Stand().password).Execute(sql);
    }

    // The connection's Hadoop attribute row; nullopt writes NULL.
    static void SetAttributes(int connectionKey, const std::optional<std::wstring>& text)
    {
        // NULL is written as a bare keyword and a text in quotes with its own quotes escaped, so
        // nullopt and an empty string stay different rows. This is a plain INSERT: setting the
        // same key twice leaves two rows, which is why loops that reuse a key delete its row
        // first.
        Execute(L"INSERT INTO " + MetaSchemaPrefix() +
                L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (" + std::to_wstring(connectionKey) +
                L", 'B', " + (text ? L"'" + EscapeSqlQuotes(*text) + L"'" : std::wstring(L"NULL")) + L")");
    }

    static void SetSharedSecret()
    {
        // The secret's row belongs to key 0 and type 'Z', not to a connection, so one call serves
        // the connections of a test. The text is put in without escaping quotes, so kSecret must
        // not contain one.
        Execute(L"INSERT INTO " + MetaSchemaPrefix() +
                L"vq_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (0, 'Z', " +
                std::to_wstring(kSecretId) + L", '" + Utf8ToUtf16(kSecret) + L"')");
    }

    // The attributes of a connection to the adapter.
    static std::wstring AdapterAttributes(const StandInAdapter& adapter, const std::wstring& context = L"")
    {
        // Names and values alternate, and each ends with [VQH], the last one included. With the
        // default context the value between two terminators is empty, and the requests then go to
        // /hgx, the preset; with "ctx" they go to /ctx.
        return L"CP_HGX_Context[VQH]" + context + L"[VQH]CP_HGX_Host[VQH]127.0.0.1[VQH]CP_HGX_Port[VQH]" +
               std::to_wstring(adapter.Port()) + L"[VQH]CP_Sqoop_QualifyTable[VQH]1[VQH]";
    }

    static StandInAdapter::Secret Secret() { return {kSecretId, kSecret}; }

    // Tests use it directly; one replaces it for each of its cases, so that a case does not go on
    // with the object that talked to the previous adapter.
    std::unique_ptr<CVqlMetaCom> meta;

private:
    std::unique_ptr<Stand::FreshRepository> m_fresh;
    std::unique_ptr<KelCli::MetadataRepository> m_repository;
};

// Parsing is checked first on its own and then through GetAdapterSettings, which lays the parsed
// values over its presets.
TEST_F(AdapterStand, HadoopAttributesAreParsedIntoNamesAndValues)
{
    struct Case {
        int key;
        // Two levels of optional tell three situations apart: the outer one empty writes no row,
        // the inner one empty writes a row with NULL, and a text writes that text. Case 102 passes
        // an empty inner optional, so its row exists and is reported as empty attributes, while
        // case 101 without a row parses successfully to nothing.
        std::optional<std::optional<std::wstring>> row;  // nullopt: no row at all
        bool parsed;
        std::map<CString, CString> attributes;
        CString error;
    };
    // In case 103 the name a comes twice and the later value 2 wins, while b keeps an empty value.
    // Case 104 ends after the terminated name bee with no value, so parsing fails, names bee and
    // still leaves a=1. Case 105 ends in a name without a terminator, which fails with no error
    // text. In case 106 two terminators alone make an empty name with an empty value.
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
        // Both outputs are filled with leftovers before the call. Expecting neither "stale" nor
        // "old" afterwards shows that the parser resets the error text and the map itself, on
        // success as well as on failure.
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
    // Key 110 spells the context name in lower case. It is therefore not taken as CP_HGX_Context,
    // and contextPath keeps its preset "hgx" although the row says "lower".
    HadoopAdapterSettings settings;
    EXPECT_TRUE(meta->GetAdapterSettings(110, settings));
    EXPECT_EQ(settings.host, L"h.example");
    EXPECT_EQ(settings.port, L"9090");
    EXPECT_EQ(settings.contextPath, L"hgx") << "names are compared exactly";
    EXPECT_EQ(settings.sqoopBaseTargetDirectory, L"/base");
    // Row 104 is malformed, so the call returns false. It holds none of the names the settings
    // use, and the host stays empty with the context at its preset.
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
    // The context is the first segment of the path, so object 43 is scripted under /ctx and a
    // client that ignored this row would ask under /hgx instead.
    SetAttributes(202, AdapterAttributes(adapter, L"ctx"));
    // The port is read as a number from its leading digits.
    SetAttributes(203,
                  L"CP_HGX_Host[VQH]127.0.0.1[VQH]CP_HGX_Port[VQH] " + std::to_wstring(adapter.Port()) + L"/x[VQH]");

    // Both variables start with marker values. The error must still be "(untouched)" after the
    // successful calls, whereas the lines must be replaced by each of them.
    CString error = L"(untouched)";
    Lines lines = {L"old"};
    EXPECT_TRUE(meta->GetAdapterDropDdl(201, 42, error, lines)) << Utf16ToUtf8(error);
    EXPECT_EQ(lines, (Lines{L"DROP TABLE \"w\u00e9b\".t", L"-- done"})) << "the lines replaced";
    EXPECT_TRUE(meta->GetAdapterCommentDdl(201, 42, error, lines));
    EXPECT_EQ(lines, Lines{L"COMMENT ON t"});
    EXPECT_TRUE(meta->GetAdapterCreateDdl(201, 42, true, false, error, lines));
    EXPECT_EQ(lines, Lines{L"CREATE TABLE t"});
    // Connection 203 writes its port with a leading blank and "/x" behind it, so port 9090 would
    // read " 9090/x". Having no context attribute, it uses the preset hgx. The two flags are
    // swapped against the call before, which pins the third argument to tokens and the fourth to
    // columnsOnly.
    EXPECT_TRUE(meta->GetAdapterCreateDdl(203, 42, false, true, error, lines));
    EXPECT_TRUE(meta->GetAdapterDropDdl(202, 43, error, lines));
    // An empty JSON array is a valid answer: the call succeeds and clears the line left by the
    // CREATE call.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(error, L"(untouched)");

    // A refusal of the service is the call's error text.
    lines = {L"kept"};
    // The error is the step, "get drop DDL: ", followed by the reply's message field; the status
    // and the developerMessage "44" do not appear. On failure the caller's lines stay as they
    // were.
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
    // Fatal on purpose, because the loop indexes requests by the length of targets.
    ASSERT_EQ(requests.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(requests[i].target, targets[i]);
        // The optional has to be checked with an ASSERT before it is dereferenced. The comma in
        // the searched text ends the number, so an id such as 71 would not pass for 7.
        const std::optional<std::string> signature = requests[i].Header("Authorization");
        ASSERT_TRUE(signature) << i;
        EXPECT_NE(signature->find("SecretId=7,"), std::string::npos) << *signature;
        // Every call went to the one adapter, over its one connection.
        EXPECT_EQ(requests[i].connection, requests[0].connection) << i;
    }
}

// Each case breaks the configuration at a different step: no attributes, empty host and port,
// malformed text, and a missing secret. The same bare error text must come out of the DDL call,
// the job call and MakeAdapterClient.
TEST_F(AdapterStand, AClientThatCannotBeConfiguredSendsNothing)
{
    ServiceScript script;
    // A usable reply is ready, so a request sent in spite of the bad configuration would succeed
    // and break the expectations below instead of failing for some other reason.
    script.On("GET", "/hgx/rest/v1/object/1/ddl/DROP", 200, "OK", "application/json", "[]");
    StandInAdapter adapter(script, Secret());
    SetAttributes(301, L"CP_HGX_Context[VQH]hgx[VQH]CP_HGX_Host[VQH][VQH]CP_HGX_Port[VQH][VQH]");
    SetAttributes(302, L"CP_HGX_Host[VQH]127.0.0.1");
    SetAttributes(303, AdapterAttributes(adapter));
    struct Case {
        int key;
        CString error;
    };
    // Key 300 has no row and key 301 a well-formed row with empty host and port; both parse, and
    // both end as not configured. Key 302 stops in the parser, whose text is passed on. Key 303 is
    // complete, and fails only because SetSharedSecret has not been called yet.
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
        // Configuration errors carry no step such as "get drop DDL: " in front, unlike errors that
        // arise once a request is attempted.
        EXPECT_FALSE(meta->RunAdapterJob(c.key, 1, error, lines, 2));
        EXPECT_EQ(error, c.error);
        try {
            // With true the missing secret is an error, and the failure arrives as an exception
            // rather than a return value. ADD_FAILURE is reached only when nothing was thrown.
            meta->MakeAdapterClient(c.key, true);
            ADD_FAILURE() << "no exception";
        } catch (const HGX::LastErrorException& failure) {
            EXPECT_EQ(failure.Text(), c.error);
        }
    }
    EXPECT_TRUE(adapter.Requests().empty());

    // Without the secret the client is made all the same; a port of "0" or
    // no number is port 0, which reaches no service.
    EXPECT_NO_THROW(meta->MakeAdapterClient(303, false));
    // Stored only now, after the cases that need it missing. The calls below use the same meta,
    // which must get past the secret and fail at the connection instead.
    SetSharedSecret();
    for (const wchar_t* port : {L"0", L"x"}) {
        SetAttributes(310, L"CP_HGX_Host[VQH]127.0.0.1[VQH]CP_HGX_Port[VQH]" + std::wstring(port) + L"[VQH]");
        CString error;
        Lines lines;
        EXPECT_FALSE(meta->GetAdapterDropDdl(310, 1, error, lines)) << Utf16ToUtf8(port);
        // rfind with position 0 is a test for a prefix. Only the step is compared, because the
        // rest of the text describes a failed connection and is not fixed here.
        EXPECT_EQ(error.rfind(L"get drop DDL: ", 0), 0u) << Utf16ToUtf8(error);
        // The next turn inserts a row for the same key 310, so this one has to go first.
        Execute(L"DELETE FROM " + MetaSchemaPrefix() + L"vq_table_attributes WHERE ta_obj_key = 310");
    }
    EXPECT_TRUE(adapter.Requests().empty());
}

// One script serves four jobs, told apart by their run ids 9 to 12. The starts share one path and
// are answered in the order scripted, so the calls below must keep that order.
TEST_F(AdapterStand, JobsArePolledEverySecondUntilTheyEnd)
{
    // Each reply names the job's object and action.
    const auto task = [](int runId, const std::string& status, const std::string& messages = "[]") {
        // Run 10 belongs to the job started with action 1, run 11 to the one with 22, runs 9 and
        // 12 to those with 2. A reply naming another action than its job's would be refused rather
        // than used.
        const int action = runId == 10 ? 1 : runId == 11 ? 22 : 2;
        return R"({"actionType":)" + std::to_string(action) + R"(,"objectId":42,"runId":)" + std::to_string(runId) +
               R"(,"sequenceId":0,"taskId":0,"taskStatus":")" + status + R"(","messages":)" + messages + "}";
    };
    // The first message splits into two output lines and its final line break adds no third; the
    // second message is empty and adds nothing. In the raw string \n is the JSON escape, not a
    // line break.
    const std::string completedMessages =
        R"([{"messageTimestamp":"t1","messageText":"two\nlines\n","messageStatus":"I"},)"
        R"({"messageTimestamp":"t2","messageText":"","messageStatus":"I"}])";
    // Two messages have status E with a warning between them, so the test can tell the last error
    // from the first.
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
    // The start's reply and the first poll both say Running, so there are two waits of a second
    // before Completed arrives. A steady clock is used because a change of the system time must
    // not shorten the measured span.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(error, L"(untouched)");
    // Unlike the DDL calls, a job appends to the caller's lines. Every line gets the timestamp and
    // status of its message, so "two" and "lines" both start with "t1: [I]".
    EXPECT_EQ(lines, (Lines{L"before", L"t1: [I] two", L"t1: [I] lines"})) << "appended, one per line";

    // Pending, then Error Completion: the last message of status E.
    lines.clear();
    EXPECT_FALSE(meta->RunAdapterJob(401, 42, error, lines, 1));
    EXPECT_EQ(error, L"last error");
    EXPECT_EQ(lines, (Lines{L"t1: [E] first", L"t2: [W] w\u00e9", L"t3: [E] last error"}));

    // A status of no known letter ends the job at once; its messages count.
    error = L"earlier";
    lines.clear();
    // DONE begins with D, which stands for no status, so the job is over with the first reply and
    // no GET for run 11 is sent. The messages in that reply still give the lines, and "last error"
    // replaces "earlier".
    EXPECT_FALSE(meta->RunAdapterJob(401, 42, error, lines, 22));
    EXPECT_EQ(error, L"last error");
    EXPECT_EQ(lines.size(), 3u);

    // A cancelled command stops waiting.
    std::atomic<bool> cancelled{true};
    // The flag is a local that meta only points to, hence the reset to nullptr below before it
    // goes out of scope. It is already set when the job starts: the POST is still sent and
    // answered Running, and the wait before the first poll ends the call.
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
    // A GET has no body, which leaves a blank at the end of its entry. The polls show which jobs
    // were waited for: two for run 9, one for run 10, none for run 11 or the cancelled run 12.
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

// An adapter that sends one reply more than asked for, on the connection its
// jobs share (in the same write, a moment or 200 ms later, or as the body of
// a 204 that follows), or that answers a job with another object's reply:
// each job is judged by its own reply only, and never one the adapter
// refused is taken as completed.
TEST_F(AdapterStand, AJobIsJudgedByItsOwnReplyOnlyWhateverElseTheAdapterSends)
{
    using Testing::Then;
    // A completed reply carries its text with status I, so it shows as a line. Any other status
    // carries it with E, which makes the text the job's error.
    const auto task = [](int objectId, const std::string& status, const std::string& text) {
        return R"({"actionType":2,"objectId":)" + std::to_string(objectId) +
               R"(,"runId":1,"sequenceId":0,"taskId":0,"taskStatus":")" + status +
               R"(","messages":[{"messageTimestamp":"t","messageText":")" + text + R"(","messageStatus":")" +
               (status == "Completed" ? "I" : "E") + R"("}]})";
    };
    const std::string key = ServiceScript::Key("POST", "/hgx/rest/v1/task");
    const std::string refused = task(2, "Error Completion", "refused");
    const std::string anotherObject = R"(invoke job: The adapter's reply names object 1 and action 2, not the )"
                                      R"(job's object 2 and action 2)";
    struct Case {
        const char* name;
        std::function<void(ServiceScript&)> script;
    };
    // The inner lambda copies then, because that parameter is gone when the script is built later.
    // The other names are taken by reference and live until the end of the test.
    const auto stray = [&](Then then) {
        return [&, then](ServiceScript& s) {
            s.OnThen(then, key, 200, "OK", "application/json", task(1, "Completed", "created"))
                .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", refused);
        };
    };
    const Case cases[] = {
        {"a stray in the same write", stray(Then::StrayInTheSameWrite)},
        {"a stray 1 ms later", stray(Then::StrayAfter1ms)},
        {"a stray 200 ms later", stray(Then::StrayAfter200ms)},
        {"a 204 carrying a reply", stray(Then::StrayIn204)},
        {"another object's reply",
         [&](ServiceScript& s) {
             // Both jobs get the same reply naming object 1. It is right for the first job and
             // wrong for the second, which asks for object 2.
             s.On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(1, "Completed", "created"))
                 .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(1, "Completed", "created"));
         }},
    };
    SetSharedSecret();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceScript script;
        c.script(script);
        StandInAdapter adapter(script, Secret());
        SetAttributes(403, AdapterAttributes(adapter));
        // A new object for each case, since the adapter and its port are new as well.
        meta = std::make_unique<CVqlMetaCom>();
        CString error;
        Lines lines;
        EXPECT_TRUE(meta->RunAdapterJob(403, 1, error, lines, 2)) << Utf16ToUtf8(error);
        EXPECT_EQ(lines, Lines{L"t: [I] created"});
        lines.clear();
        // Refused, or failed for a reply that is not its own.
        EXPECT_FALSE(meta->RunAdapterJob(403, 2, error, lines, 2));
        // Two outcomes are accepted for the second job: its own reply is read and gives "refused",
        // or the call fails for a reply it could not take as its own. In the latter case no line
        // of the other reply may have been added. Success is accepted in neither.
        if (error != L"refused") {
            EXPECT_TRUE(lines.empty()) << Utf16ToUtf8(error);
        }
        // Wrapped in std::string so that the text is compared; two char pointers would compare
        // addresses.
        if (c.name == std::string("another object's reply")) {
            EXPECT_EQ(error, Utf8ToUtf16(anotherObject));
        }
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
    // Both calls are brought to one signature so that the loop can run and check them alike.
    const std::function<bool(CString&, Lines&)> calls[] = {
        [&](CString& error, Lines& lines) { return meta->GetAdapterDropDdl(402, 42, error, lines); },
        [&](CString& error, Lines& lines) { return meta->RunAdapterJob(402, 42, error, lines, 2); },
    };
    // The adapter keeps its requests over both turns. The helper thread therefore waits for one
    // request in the first turn and for two in the second.
    std::size_t sent = 0;
    for (const auto& call : calls) {
        ++sent;
        std::atomic<bool> cancelled{false};
        std::chrono::steady_clock::time_point cancelledAt;
        std::thread mainLoop([&] {
            while (adapter.Requests().size() < sent)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The request has arrived by now; the pause lets the call settle into waiting for the
            // reply before it is cancelled.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancelledAt = std::chrono::steady_clock::now();
            // A result of 1 means that exactly one wait was ended, the one of this turn.
            cancelled = CancelListedWaits({}, "request") == 1;
        });
        CString error;
        Lines lines;
        // launch::async puts the call on a thread of its own at once. A deferred call would never
        // become ready in the wait below.
        std::future<bool> called = std::async(std::launch::async, [&] { return call(error, lines); });
        // A call the cancel did not reach is ended by the adapter's end.
        if (called.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Stopping the adapter lets the hanging call return. The call and the thread must both
            // be finished before FAIL leaves the test, because they refer to locals of this turn
            // and a std::thread destroyed while joinable terminates the program.
            adapter.Stop();
            called.get();
            mainLoop.join();
            FAIL() << "the call went on: " << Utf16ToUtf8(error);
        }
        EXPECT_FALSE(called.get());
        // Taken before the join so that the thread's end is not counted. cancelledAt is a plain
        // variable written by that thread and may be read only after the join.
        const auto ended = std::chrono::steady_clock::now();
        mainLoop.join();
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(error, L"Operation has been cancelled");
        EXPECT_LT(ended - cancelledAt, std::chrono::seconds(1));
        EXPECT_TRUE(lines.empty());
    }
}

// Needs no repository, so it runs without the fixture.
TEST(AdapterTexts, JobStatusesAndSplitting)
{
    // The first letter decides, and only in upper case: "Hold" gives 1 and "RUNNING" gives 5, but
    // "running" gives 0. Code 0 returns the text unchanged; this is the case that ends a job at
    // once, as with DONE in the polling test.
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
    // The pieces are appended behind "kept" and the list itself is compared as the result. A final
    // separator opens no further piece, so "a\n" gives one piece, while "a\n\nb" keeps the empty
    // piece in the middle.
    for (const auto& s : splits) {
        Lines list = {L"kept"};
        Lines expected = {L"kept"};
        expected.insert(expected.end(), s.pieces.begin(), s.pieces.end());
        EXPECT_EQ(SplitString(s.text, L'\n', list), expected) << Utf16ToUtf8(s.text);
    }
}

}  // namespace
}  // namespace Orvalin
