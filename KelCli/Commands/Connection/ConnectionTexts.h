#pragma once
// The failure texts of the connection operations name a repository object in
// double quotation marks, converted to UTF-8.
#include <stdexcept>
#include <string>

#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

// Fails with the text followed by the quoted name, and `tail` after it.
[[noreturn]] inline void FailNaming(const std::string& text, const std::wstring& name, const std::string& tail = {})
{
    throw std::runtime_error(text + QuotedForMessage(name) + tail);
}

}  // namespace Orvalin::KelCli
