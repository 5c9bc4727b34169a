#pragma once
// The names Teradata's data dictionary type codes stand for.
#include <string_view>

namespace Orvalin {

// The name of a type code as the dictionary gives it, trimmed and in capitals
// ("CV": "VARCHAR"); "Unknown" for any other code.
std::wstring_view TeradataTypeName(std::wstring_view code);

}  // namespace Orvalin
