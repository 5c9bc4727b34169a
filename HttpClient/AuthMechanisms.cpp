#include "HttpClient/AuthMechanisms.h"

#include <sstream>
#include <stdexcept>

#include "CommonLib/TextConversion.h"

namespace Orvalin::HttpClient {

namespace detail {

std::string HmacSha256Base64(const std::string& key, const std::string& message)
{
    return MakeHmacSha256Signer(key)->SignBase64(message);
}

std::string SharedSecretHeader(int32_t secretId, const MessageSigner& signer, const std::string& absoluteUri,
                               const std::string* body)
{
    std::string message;
    message.reserve(absoluteUri.size() + 1 + (body ? body->size() : 0));
    message += absoluteUri;
    message.push_back('\0');
    // Byte for byte the body the request carries.
    if (body)
        message += *body;
    std::string signature;
    try {
        signature = signer.SignBase64(message);
    } catch (const std::runtime_error& e) {
        throw LocalException("authorization header", e.what(), "");
    }
    return "VQL-SharedSecret-v1 SecretType=Metadata, SecretId=" + std::to_string(secretId) + ", HMAC=\"" + signature +
           "\"";
}

}  // namespace detail

std::wstring BuildSharedSecretHeader(const SharedSecret& secret, const std::wstring& absoluteUri,
                                     const web::json::value& body)
{
    std::shared_ptr<const detail::MessageSigner> signer;
    try {
        signer = detail::MakeHmacSha256Signer(secret.bytes);
    } catch (const std::runtime_error& e) {
        throw LocalException("authorization header", e.what(), "");
    }
    const std::string bytes = body.is_null() ? std::string() : body.serialize();
    return Utf8ToUtf16(
        detail::SharedSecretHeader(secret.id, *signer, Utf16ToUtf8(absoluteUri), body.is_null() ? nullptr : &bytes));
}

SharedSecretAuthMechanism::SharedSecretAuthMechanism(SharedSecret secret) : m_secret(std::move(secret))
{
    if (!m_secret.bytes.empty()) {
        try {
            m_signer = detail::MakeHmacSha256Signer(m_secret.bytes);
        } catch (const std::runtime_error& e) {
            throw LocalException("authorization header", e.what(), "");
        }
    }
}

void SharedSecretAuthMechanism::Apply(web::http::http_request& request, const web::uri& baseUri,
                                      const std::string* body) const
{
    if (!m_signer)
        return;
    // The URI the request reaches: the base with the request's path and
    // query appended, as the library joins them to send it.
    const std::string absolute = web::uri_builder(baseUri).append(request.request_uri()).to_string();
    // Only a URI that is text can be signed.
    if (FirstInvalidUtf8(absolute) != std::string::npos)
        throw std::range_error("bad conversion");
    request.headers().add("Authorization", detail::SharedSecretHeader(m_secret.id, *m_signer, absolute, body));
}

bool SharedSecretAuthMechanism::Validate(const web::http::http_request&, web::http::http_response&) const
{
    return true;
}

void BearerTokenAuthMechanism::Apply(web::http::http_request& request, const web::uri&, const std::string*) const
{
    request.headers()["Authorization"] = "Bearer " + Utf16ToUtf8(m_token);
}

bool BearerTokenAuthMechanism::Validate(const web::http::http_request& request, web::http::http_response& reply) const
{
    if (m_token.empty())
        return true;
    std::string value;
    // Header names compare without regard to case.
    if (!request.headers().match("Authorization", value))
        return ReplyUnauthorized(reply, "Missing Authorization header");
    std::istringstream stream(value);
    std::string scheme;
    if (!std::getline(stream, scheme, ' '))
        return ReplyUnauthorized(reply, "Missing Authorization scheme");
    std::string token;
    if (!std::getline(stream, token))
        return ReplyUnauthorized(reply, "Missing Authorization token");
    if (scheme != "Bearer")
        return ReplyUnauthorized(reply, "Incorrect Authorization scheme");
    if (token != Utf16ToUtf8(m_token))
        return ReplyUnauthorized(reply, "Incorrect Authorization token");
    return true;
}

bool ReplyUnauthorized(web::http::http_response& reply, const std::string& message)
{
    reply.set_status_code(web::http::status_codes::Unauthorized);
    reply.headers()["WWW-Authenticate"] = "Bearer";
    detail::SetBody(reply, message, "text/plain");
    return false;
}

}  // namespace Orvalin::HttpClient
