// The signing of requests with the crypto library, which builds objects of
// its own when a program starts: linked into the library the program loads
// on first use (KelHttpRequest), only a run that signs a request builds them.
// Only standard types cross the library's border, its failures included.
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>

#include "HttpClient/AuthMechanisms.h"

namespace Orvalin::HttpClient::detail {

namespace {

class HmacSha256Signer : public MessageSigner {
public:
    explicit HmacSha256Signer(const std::string& key)
        : m_mac(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size())
    {}

    std::string SignBase64(const std::string& message) const override
    {
        std::string encoded;
        // Finishing a message leaves the keyed MAC ready for the next one.
        std::lock_guard lock(m_mutex);
        try {
            CryptoPP::StringSource pipeline(
                message, true,
                new CryptoPP::HashFilter(m_mac, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), false)));
        } catch (const CryptoPP::Exception& e) {
            m_mac.Restart();
            throw std::runtime_error(e.what());
        }
        return encoded;
    }

private:
    mutable std::mutex m_mutex;
    mutable CryptoPP::HMAC<CryptoPP::SHA256> m_mac;
};

}  // namespace

std::shared_ptr<const MessageSigner> MakeHmacSha256Signer(const std::string& key)
{
    try {
        return std::make_shared<const HmacSha256Signer>(key);
    } catch (const CryptoPP::Exception& e) {
        throw std::runtime_error(e.what());
    }
}

}  // namespace Orvalin::HttpClient::detail
