#pragma once
// The older display and property-text code works with a wide, value-semantic
// text type. On this platform that type is simply the program's wide string,
// so both families of code can hand texts to each other without conversion.
#include <string>

namespace Orvalin {

using CString = std::wstring;

}  // namespace Orvalin
