#pragma once
// Building SQL text with values written inline. These run for nearly every
// statement the program composes: one pass, one reservation.
#include <string>
#include <string_view>
#include <vector>

namespace Orvalin {

// Every single quote doubled.
std::wstring EscapeSqlQuotes(std::wstring_view text);
// 'text' with its quotes doubled.
std::wstring QuoteSqlString(std::wstring_view text);
// Items joined by ", ".
std::wstring JoinWithCommaSpace(const std::vector<std::wstring>& items);

}  // namespace Orvalin
