// The template engine front end over the stand-in template engine, which the
// service connection starts as the service operator found first on PATH:
// which request each operation type sends, the service's output as message
// lines, failures with what was captured, and CVqlMetaCom's one client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "HttpClient/TemplateEngineClient.h"
#include "MetaAccess/TemplateClientSupport.h"
#include "MetaAccess/VqlMetaCom.h"
#include "tests/services/StandInServices.h"

namespace Orvalin::TemplateEngine {
namespace {

using Orvalin::Testing::ErrorOf;
using Orvalin::Testing::ServiceScript;
using Orvalin::Testing::StandInOperatorSettings;
using Lines = std::vector<CString>;

struct Evaluation {
    bool succeeded = false;
    CString text = L"(untouched)";
    CString error = L"(untouched)";
    Lines lines;
};

Evaluation Evaluate(ClientSupport& client, const CString& name, OperationType operation,
                    const CString& procedureName = L"update_sales")
{
    Evaluation e;
    e.succeeded =
        client.EvaluateSynchronous(name, 8, ObjectType::Fact, procedureName, operation, e.text, e.error, e.lines);
    return e;
}

class TemplateClientSupport : public ::testing::Test {
protected:
    void SetUp() override { InitialiseMetaSessionValues({2, L"Repo", L"kel", L"pa55", L"", L"dbo.", L"kel", 1}); }
    void TearDown() override { ResetMetaSessionGlobals(); }
};

TEST_F(TemplateClientSupport, EachOperationTypeSendsItsRequestAndTheTextComesBackWhole)
{
    StandInOperatorSettings settings{ServiceScript{}};
    ClientSupport client(3, L"someone");
    // The stand-in answers with the name and the initial data as received.
    const Evaluation ddl = Evaluate(client, L"Create \u00e9", OperationType::CreateDDL);
    EXPECT_TRUE(ddl.succeeded) << Utf16ToUtf8(ddl.error);
    EXPECT_EQ(ddl.text,
              L"Create \u00e9\n"
              L"{\"env\":null,\"options\":{\"_REF\":\"/options\"},\"settings\":{\"_REF\":\"/table/"
              L"codeGenSettings/3\"},\"table\":{\"_REF\":\"/objectsById/8\"}}");
    EXPECT_EQ(ddl.error, L"(untouched)");
    EXPECT_EQ(ddl.lines, Lines{L"evaluate Create \u00e9"});

    const Evaluation update = Evaluate(client, L"upd", OperationType::UpdateRoutine, L"update_\u00e9");
    EXPECT_TRUE(update.succeeded);
    EXPECT_EQ(update.text,
              L"upd\n"
              L"{\"env\":null,\"options\":{\"_REF\":\"/options\"},\"procedureName\":\"update_\u00e9\","
              L"\"settings\":{\"_REF\":\"/table/codeGenSettings/1\"},\"table\":{\"_REF\":\"/objectsById/"
              L"8\"}}");

    // A source mapping and an index go to their own collections.
    CString text;
    CString error;
    Lines lines;
    EXPECT_TRUE(client.EvaluateSynchronous(L"load", 5, static_cast<ObjectType>(69), L"script_x",
                                           OperationType::LoadScript, text, error, lines));
    EXPECT_NE(text.find(L"\"table\":{\"_REF\":\"/sourceMappingsById/5\"}"), CString::npos) << Utf16ToUtf8(text);
    EXPECT_TRUE(client.EvaluateSynchronous(L"index", 17, ObjectType::Index, L"", OperationType::IndexCreateDDL, text,
                                           error, lines));
    EXPECT_EQ(text,
              L"index\n{\"env\":null,\"index\":{\"_REF\":\"/objectsById/17\"},\"options\":{\"_REF\":\"/options\"}}");

    // An alter request carries the comparison whole.
    TableInformationCompareResult comparison;
    comparison.actualTable = TableInformation{L"", L"dbo", L"fact_sales", {}, {{L"id", L"INT", {}}}};
    comparison.changes = {ColumnAddition{L"amount"}};
    EXPECT_TRUE(client.EvaluateAlterDDLSynchronous(L"alter", 8, ObjectType::Fact, comparison, text, error, lines));
    EXPECT_EQ(text,
              L"alter\n{\"actualTable\":{\"additionalInformation\":[],\"catalog\":\"\",\"columns\":[{"
              L"\"additionalInformation\":[],\"dataType\":\"INT\",\"name\":\"id\"}],\"name\":\"fact_sales\","
              L"\"schema\":\"dbo\"},\"changes\":[{\"changeType\":{\"_REF\":\"/Types/ChangeType/ColumnAddition\"},"
              L"\"data\":{\"columnName\":\"amount\"}}],\"env\":null,\"options\":{\"_REF\":\"/options\"},"
              L"\"table\":{\"_REF\":\"/objectsById/8\"}}");
    // The lines of every call were appended to what the vector held.
    EXPECT_EQ(lines, (Lines{L"evaluate load", L"evaluate index", L"evaluate alter"}));
    EXPECT_EQ(settings.Requests().size(), 5u);
}

TEST_F(TemplateClientSupport, AnOperationTypeWithoutARequestFailsBeforeAnythingIsSent)
{
    StandInOperatorSettings settings{ServiceScript{}};
    ClientSupport client(3, L"");
    const struct {
        OperationType operation;
        const char* failure;
    } cases[] = {
        {OperationType::DefaultViewCreateDDLTemplate, "Invalid operation type: 6"},
        {OperationType::TableAlterDDL, "Invalid operation type: 9"},
        {OperationType::DefaultTableAlterDDLTemplate, "Invalid operation type: 9"},
        {OperationType::Unknown, "Invalid operation type: 0"},
    };
    for (const auto& c : cases) {
        try {
            Evaluate(client, L"t", c.operation);
            ADD_FAILURE() << c.failure;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.failure);
        }
    }
    EXPECT_TRUE(settings.Requests().empty());
}

TEST_F(TemplateClientSupport, TheServiceOutputBecomesMessageLines)
{
    ServiceScript script;
    script.OnEvaluateOutput("crlf", "a\r\nb\r\n")
        .OnEvaluateOutput("lf", "a\nb")
        .OnEvaluateOutput("none", "")
        .OnEvaluateOutput("blank", "\r\n\nlast")
        .OnEvaluate("broken", 500, "Internal Server Error", "application/json",
                    R"({"status":422,"message":"Unknown token","developerMessage":"line 3"})")
        .OnEvaluateOutput("broken", "rendering\r\nstopped at line 3\r\n");
    StandInOperatorSettings settings(script);
    ClientSupport client(3, L"");
    const struct {
        const wchar_t* name;
        Lines lines;
    } cases[] = {
        {L"crlf", {L"a", L"b"}},
        {L"lf", {L"a", L"b"}},
        {L"none", {}},
        {L"blank", {L"", L"", L"last"}},
    };
    for (const auto& c : cases) {
        const Evaluation e = Evaluate(client, c.name, OperationType::CreateDDL);
        EXPECT_TRUE(e.succeeded) << Utf16ToUtf8(c.name);
        EXPECT_EQ(e.lines, c.lines) << Utf16ToUtf8(c.name);
    }

    // A failure still delivers the lines; the result text stays as it was.
    const Evaluation broken = Evaluate(client, L"broken", OperationType::UpdateRoutine);
    EXPECT_FALSE(broken.succeeded);
    EXPECT_EQ(broken.error, L"evaluate: Unknown token");
    EXPECT_EQ(broken.text, L"(untouched)");
    EXPECT_EQ(broken.lines, (Lines{L"rendering", L"stopped at line 3"}));
}

// What the engine writes to its standard error past its limit is read and
// dropped, and the evaluation fails, whether the engine answers after it or
// goes on writing without ever answering (its wait ends at once then).
TEST_F(TemplateClientSupport, TheServiceOutputPastItsLimitFailsTheEvaluation)
{
    ServiceScript script;
    script.OnEvaluateOutput("long", std::string(EngineOutputBytes, 'x') + "\n")
        .MisbehaveOnEvaluate("endless", Testing::Misbehaviour::EndlessOutput);
    StandInOperatorSettings settings(script);
    for (const wchar_t* name : {L"long", L"endless"}) {
        ClientSupport client(3, L"");
        const Evaluation e = Evaluate(client, name, OperationType::CreateDDL);
        EXPECT_FALSE(e.succeeded) << Utf16ToUtf8(name);
        EXPECT_EQ(e.error, L"evaluate: The template engine wrote more than 4 MiB to its standard error")
            << Utf16ToUtf8(name);
    }
}

TEST_F(TemplateClientSupport, AServiceThatCannotStartFailsTheEvaluationNotTheClient)
{
    // No service operator anywhere: the client is made all the same.
    ClientSupport client(3, L"");
    CString reason;
    EXPECT_FALSE(client.StartService(reason));
    EXPECT_FALSE(reason.empty());
    const Evaluation e = Evaluate(client, L"t", OperationType::CreateDDL);
    EXPECT_FALSE(e.succeeded);
    EXPECT_EQ(e.error, reason);
    EXPECT_TRUE(e.lines.empty());

    StandInOperatorSettings settings{ServiceScript{}};
    EXPECT_TRUE(client.StartService(reason));
    EXPECT_TRUE(Evaluate(client, L"t", OperationType::CreateDDL).succeeded);
}

TEST_F(TemplateClientSupport, TheMetaComKeepsOneClientAndDropsItFirst)
{
    StandInOperatorSettings settings{ServiceScript{}};
    CVqlMetaCom meta;
    EXPECT_EQ(meta.templateClient, nullptr);
    ClientSupport* first = meta.GetTemplateClient().get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(meta.GetTemplateClient().get(), first);
    EXPECT_EQ(&meta.GetTemplateClient(), &meta.templateClient);
    EXPECT_TRUE(Evaluate(*meta.GetTemplateClient(), L"t", OperationType::CreateDDL).succeeded);
}

TEST(TemplateServiceOutput, SplitsAtLineFeedsAndDropsTheirCarriageReturns)
{
    EXPECT_EQ(SplitServiceOutput(L""), Lines{});
    EXPECT_EQ(SplitServiceOutput(L"\n"), Lines{L""});
    EXPECT_EQ(SplitServiceOutput(L"a\r\r\nb\rc"), (Lines{L"a", L"b\rc"}));
}

}  // namespace
}  // namespace Orvalin::TemplateEngine
