#pragma once
// Turns one interactive or batch line into the arguments the command-line
// parser receives. Blanks separate arguments; double quotes group and are
// never part of an argument; "" gives an empty argument; there is no escape
// character, so backslashes are kept.
#include <string>
#include <string_view>
#include <vector>

namespace Orvalin {

// std::logic_error "character conversion failed" for text that has no UTF-8 form.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

}  // namespace Orvalin
