#pragma once
// The one failure of the service layer: what was attempted, the error number
// and the number's text, as in
//   Unable to start the service (Error=The service has not been started.)
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Orvalin::Scm {

class ServiceException : public std::runtime_error {
public:
    // The message as it is (UTF-8).
    ServiceException(const std::string& message, uint32_t code);
    // The message converted to UTF-8.
    ServiceException(const std::wstring& message, uint32_t code);
    ServiceException(const ServiceException&) = default;

    uint32_t Code() const noexcept { return m_code; }

private:
    uint32_t m_code;
};

}  // namespace Orvalin::Scm
