#include "ServiceLib/ServiceException.h"

#include "CommonLib/TextConversion.h"
#include "ServiceLib/ServiceErrors.h"

namespace Orvalin::Scm {
namespace {

std::string Compose(const std::string& message, uint32_t code)
{
    std::string reason = ServiceErrorText(code);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
        reason.pop_back();
    return message + " (Error=" + reason + ")";
}

}  // namespace

ServiceException::ServiceException(const std::string& message, uint32_t code)
    : std::runtime_error(Compose(message, code)), m_code(code)
{}

ServiceException::ServiceException(const std::wstring& message, uint32_t code)
    : std::runtime_error(Compose(Utf16ToUtf8Lossy(message), code)), m_code(code)
{}

}  // namespace Orvalin::Scm
