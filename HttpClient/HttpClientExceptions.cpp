#include "HttpClient/HttpClientExceptions.h"

#include <utility>

namespace Orvalin::HttpClient {

Exception::Exception(const std::string& operation, const std::string& message)
    : std::runtime_error(operation + ": " + message)
{}

LocalException::LocalException(const std::string& operation, const std::string& message, std::string detail)
    : Exception(operation, message), m_detail(std::move(detail))
{}

RemoteException::RemoteException(const std::string& operation, const ErrorData& error)
    : Exception(operation, error.message),
      m_status(error.status),
      m_message(error.message),
      m_developerMessage(error.developerMessage)
{}

}  // namespace Orvalin::HttpClient
