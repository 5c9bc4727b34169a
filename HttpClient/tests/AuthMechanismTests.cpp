// Signing requests with the shared secret and sending and checking bearer
// tokens: the signature against published vectors and another HMAC, and the
// stand-in adapter, which checks every signature with its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "HttpClient/AuthMechanisms.h"
#include "HttpClient/HgxClient.h"
#include "HttpClient/tests/HttpClientTestSupport.h"
#include "tests/services/StandInServices.h"

namespace Orvalin::HttpClient {
namespace {

using Orvalin::Testing::ServiceScript;
using Orvalin::Testing::StandInAdapter;
using Testing::Caught;
using ::testing::EndsWith;

TEST(SharedSecret, TheMacIsHmacSha256InBase64)
{
    // RFC 4231, test cases 1 and 2.
    EXPECT_EQ(detail::HmacSha256Base64(std::string(20, '\x0b'), "Hi There"),
              "sDRMYdjbOFNcqK/OrwvxK4gdwgDJgz2nJuk3bC4yz/c=");
    EXPECT_EQ(detail::HmacSha256Base64("Jefe", "what do ya want for nothing?"),
              "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
    // A signer keyed once signs message after message, each on its own.
    const auto signer = detail::MakeHmacSha256Signer("Jefe");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(signer->SignBase64("what do ya want for nothing?"), "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=")
            << i;
        EXPECT_EQ(signer->SignBase64(""), detail::HmacSha256Base64("Jefe", "")) << i;
    }
}

TEST(SharedSecret, TheHeaderSignsTheUriANulByteAndTheBodyBytes)
{
    struct Case {
        SharedSecret secret;
        std::wstring uri;
        const char* body;
        std::wstring header;
    };
    // The MACs as another HMAC-SHA256 implementation gives them.
    const std::vector<Case> cases = {
        {{7, "s3cret"},
         L"http://127.0.0.1:8080/hgx/rest/v1/object/42/ddl/DROP",
         nullptr,
         L"VQL-SharedSecret-v1 SecretType=Metadata, SecretId=7, HMAC=\"g2p6EyW8h+o+cnjldmuBrXBWAKzCCaaaYHah1dNxtbc=\""},
        {{-12, std::string("\0\xff\x10"
                           "binary",
                           9)},
         L"http://adapter:9090/rest/v1/task",
         R"({"taskId":4,"sequenceId":3,"objectId":1,"actionType":2})",
         L"VQL-SharedSecret-v1 SecretType=Metadata, SecretId=-12, "
         L"HMAC=\"hBi7PdKtNrk5mwdLY/ospM9R8TuJEhHvwh0UGcqDMJE=\""},
        {{0, std::string(100, 'k')},
         L"http://h:1/x/rest/v1/object/5/ddl/CREATE?tokens=true&columnsOnly=false",
         nullptr,
         L"VQL-SharedSecret-v1 SecretType=Metadata, SecretId=0, HMAC=\"Rea5Wvi8Fu5enkQabWx4NMxQuVDZccN+I3OPPpvyl7k=\""},
        {{1, "key"},
         L"http://h:1/\u00e9",
         "{\"n\":\"\u00fc\"}",
         L"VQL-SharedSecret-v1 SecretType=Metadata, SecretId=1, HMAC=\"eJskDPe1b+/RUf+AIwGxH8HfXduS22KaAnypbSxImCE=\""},
    };
    for (const Case& c : cases) {
        const web::json::value body = c.body != nullptr ? web::json::value::parse(c.body) : web::json::value::null();
        const std::wstring header = BuildSharedSecretHeader(c.secret, c.uri, body);
        EXPECT_EQ(header, c.header) << c.secret.id;
        const std::wstring mac = header.substr(header.find(L"HMAC=\"") + 6);
        EXPECT_EQ(mac.size(), 45u) << "44 Base64 characters and the closing quote";
        EXPECT_THAT(mac, EndsWith(L"=\""));
    }
}

TEST(SharedSecret, TheStandInAdapterAcceptsEverySignedRequestAndRefusesAnyOther)
{
    const std::string task =
        R"({"actionType":2,"objectId":1,"runId":9,"sequenceId":3,"taskId":4,"taskStatus":"QUEUED"})";
    ServiceScript script;
    script.On("GET", "/hgx/rest/v1/object/42/ddl/COMMENT", 200, "OK", "application/json", "[]")
        .On("GET", "/hgx/rest/v1/object/42/ddl/CREATE", 200, "OK", "application/json", "[]")
        .On("GET", "/hgx/rest/v1/object/42/ddl/DROP", 200, "OK", "application/json", "[]")
        .On("GET", "/hgx/rest/v1/task/9", 200, "OK", "application/json", task)
        .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task);
    const SharedSecret secret{31, std::string("\x01\x02 top secret\0!", 15)};
    StandInAdapter adapter(script, StandInAdapter::Secret{secret.id, secret.bytes});

    HGX::Client client({"127.0.0.1", adapter.Port(), "hgx"});
    // Unsigned until the secret is given.
    const RemoteException unsigned_ = Caught<RemoteException>([&] { client.GetDropDdl(42).get(); });
    EXPECT_EQ(unsigned_.Status(), 401);
    EXPECT_EQ(unsigned_.Message(), "Missing signature");
    client.SetSharedSecret(SharedSecret{secret.id, ""});
    EXPECT_EQ(Caught<RemoteException>([&] { client.GetDropDdl(42).get(); }).Status(), 401);

    client.SetSharedSecret(secret);
    EXPECT_NO_THROW(client.GetCommentDdl(42).get());
    EXPECT_NO_THROW(client.GetCreateDdl(42, true, false).get());
    EXPECT_NO_THROW(client.GetDropDdl(42).get());
    EXPECT_EQ(client.GetJobStatus(9).get().taskStatus, "QUEUED");
    EXPECT_EQ(client.InvokeJob(1, 2, 3, 4).get().runId, 9);

    client.SetSharedSecret(SharedSecret{secret.id, "another secret"});
    const RemoteException wrong = Caught<RemoteException>([&] { client.InvokeJob(1, 2, 3, 4).get(); });
    EXPECT_EQ(wrong.Status(), 401);
    EXPECT_EQ(wrong.Message(), "Signature mismatch");
    client.SetSharedSecret(SharedSecret{secret.id + 1, secret.bytes});
    EXPECT_EQ(Caught<RemoteException>([&] { client.GetDropDdl(42).get(); }).Message(), "Signature mismatch");

    const auto requests = adapter.Requests();
    ASSERT_EQ(requests.size(), 9u);
    EXPECT_EQ(requests[0].HeaderCount("Authorization"), 0u);
    EXPECT_EQ(requests[1].HeaderCount("Authorization"), 0u) << "an empty secret signs nothing";
    for (std::size_t i = 2; i < 7; ++i) {
        EXPECT_EQ(requests[i].HeaderCount("Authorization"), 1u);
        EXPECT_EQ(
            requests[i].Header("Authorization"),
            Utf16ToUtf8(BuildSharedSecretHeader(
                secret, Utf8ToUtf16("http://127.0.0.1:" + std::to_string(adapter.Port()) + requests[i].target),
                requests[i].body.empty() ? web::json::value::null() : web::json::value::parse(requests[i].body))));
    }
}

TEST(BearerToken, TheTokenGoesOutInPlaceOfAnyAuthorizationBefore)
{
    for (const std::wstring& token : {std::wstring(L"t0ken-42"), std::wstring()}) {
        web::http::http_request request(web::http::methods::GET);
        request.headers().add("Authorization", "Basic old");
        BearerTokenAuthMechanism(token).Apply(request, web::uri("http://127.0.0.1:1/"), nullptr);
        EXPECT_EQ(request.headers()["Authorization"], "Bearer " + Utf16ToUtf8(token));
    }
}

TEST(BearerToken, AnIncomingRequestNeedsTheSchemeAndExactlyTheToken)
{
    struct Case {
        const char* header;   // nullptr: none
        const char* refusal;  // nullptr: accepted
    };
    const std::vector<Case> cases = {
        {"Bearer t0ken-42", nullptr},
        {nullptr, "Missing Authorization header"},
        {"", "Missing Authorization scheme"},
        {"Bearer", "Missing Authorization token"},
        {"Bearer ", "Missing Authorization token"},
        {"bearer t0ken-42", "Incorrect Authorization scheme"},
        {"Basic t0ken-42", "Incorrect Authorization scheme"},
        {"Bearer T0KEN-42", "Incorrect Authorization token"},
        {"Bearer t0ken-42 ", "Incorrect Authorization token"},
        {"Bearer t0ken-4", "Incorrect Authorization token"},
    };
    const BearerTokenAuthMechanism mechanism(L"t0ken-42");
    for (const Case& c : cases) {
        web::http::http_request request(web::http::methods::POST);
        if (c.header != nullptr)
            request.headers().add("authorization", c.header);
        web::http::http_response reply(web::http::status_codes::OK);
        const bool accepted = mechanism.Validate(request, reply);
        const std::string name = c.header != nullptr ? c.header : "(none)";
        EXPECT_EQ(accepted, c.refusal == nullptr) << name;
        if (accepted) {
            EXPECT_EQ(reply.status_code(), 200) << name;
            continue;
        }
        EXPECT_EQ(reply.status_code(), 401) << name;
        EXPECT_EQ(reply.headers()["WWW-Authenticate"], "Bearer") << name;
        EXPECT_THAT(reply.headers().content_type(), ::testing::StartsWith("text/plain")) << name;
        EXPECT_EQ(reply.extract_string(true).get(), c.refusal) << name;
    }

    // Without a token every request passes, with or without a header; the
    // shared secret never refuses.
    web::http::http_request bare(web::http::methods::GET);
    web::http::http_response untouched(web::http::status_codes::OK);
    EXPECT_TRUE(BearerTokenAuthMechanism(L"").Validate(bare, untouched));
    EXPECT_TRUE(SharedSecretAuthMechanism(SharedSecret{1, "k"}).Validate(bare, untouched));
    EXPECT_EQ(untouched.status_code(), 200);
}

}  // namespace
}  // namespace Orvalin::HttpClient
