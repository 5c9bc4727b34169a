#pragma once
// The two ways requests to the product's services are authorised.
//
// SharedSecretAuthMechanism signs each request for the adapter service with
// a secret the installation keeps in its repository: an HMAC-SHA256 over the
// absolute request URI, a NUL byte and the exact body bytes, in the header
//   Authorization: VQL-SharedSecret-v1 SecretType=Metadata, SecretId=<id>, HMAC="<Base64>"
// Without secret bytes the request goes out unsigned.
//
// BearerTokenAuthMechanism sends the token the template engine handed out
// when it started ("Authorization: Bearer <token>"), and can check the token
// of an incoming request for a receiving side.
//
// Neither writes a secret, a signature or a token anywhere but the header.
#include <cstdint>
#include <memory>
#include <string>

#include "HttpClient/RequestCore.h"

namespace Orvalin::HttpClient {

// The adapter's signing secret as the repository holds it. No value of it is
// part of the program.
struct SharedSecret {
    int32_t id = 0;
    // The HMAC key, any length.
    std::string bytes;
};

namespace detail {
class MessageSigner;
}  // namespace detail

class SharedSecretAuthMechanism : public AuthMechanism {
public:
    // Keys its signer once, for every request it signs (copies share it).
    explicit SharedSecretAuthMechanism(SharedSecret secret);

    void Apply(web::http::http_request& request, const web::uri& baseUri, const std::string* body) const override;
    // Always true: the program only sends.
    bool Validate(const web::http::http_request& request, web::http::http_response& reply) const override;

private:
    SharedSecret m_secret;
    // None without secret bytes.
    std::shared_ptr<const detail::MessageSigner> m_signer;
};

class BearerTokenAuthMechanism : public AuthMechanism {
public:
    explicit BearerTokenAuthMechanism(std::wstring token) : m_token(std::move(token)) {}

    // Sets "Authorization" to "Bearer " and the token, replacing any value.
    void Apply(web::http::http_request& request, const web::uri& baseUri, const std::string* body) const override;
    // Accepts everything when the token is empty; otherwise the header must
    // be "Bearer" (in that case), one space and exactly the token. A refusal
    // fills the reply (ReplyUnauthorized) with "Missing Authorization
    // header", "Missing Authorization scheme", "Missing Authorization token",
    // "Incorrect Authorization scheme" or "Incorrect Authorization token".
    bool Validate(const web::http::http_request& request, web::http::http_response& reply) const override;

private:
    std::wstring m_token;
};

// The header value for a request to the absolute URI with the body (null for
// none). A failure of the crypto library is LocalException of the operation
// "authorization header".
std::wstring BuildSharedSecretHeader(const SharedSecret& secret, const std::wstring& absoluteUri,
                                     const web::json::value& body);

// 401, "WWW-Authenticate: Bearer" and the message as a plain-text body;
// returns false.
bool ReplyUnauthorized(web::http::http_response& reply, const std::string& message);

namespace detail {

// HMAC-SHA256 under one key (RequestSignature.cpp: with the crypto library,
// in the library the program loads on first use). Safe to share between
// threads.
class MessageSigner {
public:
    virtual ~MessageSigner() = default;
    // Base64 (standard alphabet, padded, one line) of HMAC-SHA256(key,
    // message). A failure of the crypto library is std::runtime_error with
    // its text.
    virtual std::string SignBase64(const std::string& message) const = 0;
};

std::shared_ptr<const MessageSigner> MakeHmacSha256Signer(const std::string& key);

// Base64 (standard alphabet, padded, one line) of HMAC-SHA256(key, message).
std::string HmacSha256Base64(const std::string& key, const std::string& message);

// BuildSharedSecretHeader, in UTF-8, with a signer keyed with the secret's
// bytes, for the body's bytes (null for none).
std::string SharedSecretHeader(int32_t secretId, const MessageSigner& signer, const std::string& absoluteUri,
                               const std::string* body);

}  // namespace detail

}  // namespace Orvalin::HttpClient
