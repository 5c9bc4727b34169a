#pragma once
// What the tests of the HTTP client share: a result type that keeps the whole
// reply, and the taking of a failure.
#include <exception>
#include <functional>
#include <string>
#include <type_traits>

#include "HttpClient/RequestCore.h"

namespace Orvalin::HttpClient::Testing {

// The reply as InvokeRequest hands it to a parse function.
struct Raw {
    ResponseData reply;
};

inline Raw ParseResponse(std::type_identity<Raw>, const std::string&, const ResponseData& reply)
{
    return Raw{reply};
}

// The text of the failure, "no failure" when there was none.
inline std::string FailureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

// Runs the call and gives the exception of the type it threw.
template <typename E>
E Caught(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return e;
    }
    throw std::runtime_error("the call did not fail as expected");
}

}  // namespace Orvalin::HttpClient::Testing
