#pragma once
// The text of the exception a call throws, or "no error": for tables of
// failure cases that compare messages.
#include <exception>
#include <functional>
#include <string>

namespace Orvalin::Testing {

inline std::string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace Orvalin::Testing
