#pragma once
// What an action throws, as text, for tests that check refusals.
#include <exception>
#include <string>

namespace Orvalin::Testing {

std::string ErrorText(auto&& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// The refusal of a read past the end of a buffer view.
inline const std::string ReadCheck = "Precondition failed at OdbcBridgeCommonLib/BufferView.cpp:149";

}  // namespace Orvalin::Testing
