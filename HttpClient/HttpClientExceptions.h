#pragma once
// What a request to one of the product's HTTP services fails with. Every text
// begins with the request's operation ("get drop DDL", "evaluate", ...) and
// ": ". Callers catch Exception.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Orvalin::HttpClient {

// What a failed reply says.
struct ErrorData {
    int32_t status = 0;
    std::string message;
    std::string developerMessage;
};

class Exception : public std::runtime_error {
public:
    Exception(const std::string& operation, const std::string& message);
};

// A failure on this side: the request was not built or not sent, no usable
// reply came back, or the reply does not parse.
class LocalException : public Exception {
public:
    LocalException(const std::string& operation, const std::string& message, std::string detail);
    // The reply body, where one had been read.
    const std::string& Detail() const noexcept { return m_detail; }

private:
    std::string m_detail;
};

// The service answered with a status of 400 or more.
class RemoteException : public Exception {
public:
    RemoteException(const std::string& operation, const ErrorData& error);
    int32_t Status() const noexcept { return m_status; }
    const std::string& Message() const noexcept { return m_message; }
    const std::string& DeveloperMessage() const noexcept { return m_developerMessage; }

private:
    int32_t m_status;
    std::string m_message;
    std::string m_developerMessage;
};

}  // namespace Orvalin::HttpClient
