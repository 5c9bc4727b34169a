// The signing of requests with the crypto library, which builds objects of
// its own when a program starts: linked into the library the program loads
// on first use (KelHttpRequest), only a run that signs a request builds them.
// Only standard types cross the library's border, its failures included. The
// MAC's Base64 text comes from the HTTP library, which that library links.
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <cpprest/asyncrt_utils.h>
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
        std::vector<unsigned char> digest(CryptoPP::HMAC<CryptoPP::SHA256>::DIGESTSIZE);
        {
            // Finishing a message leaves the keyed MAC ready for the next one.
            std::lock_guard lock(m_mutex);
            try {
                m_mac.CalculateDigest(digest.data(), reinterpret_cast<const CryptoPP::byte*>(message.data()),
                                      message.size());
            } catch (const CryptoPP::Exception& e) {
                m_mac.Restart();
                throw std::runtime_error(e.what());
            }
        }
        // Called directly, without a chain of the crypto library's filters
        // to build for each message.
        return utility::conversions::to_base64(digest);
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
