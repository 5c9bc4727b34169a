#pragma once
// The one test of an ODBC return code that every layer shares: the call did
// its work, with or without diagnostics to read.
#include <sql.h>

namespace Orvalin {

constexpr bool Succeeded(SQLRETURN code) noexcept
{
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

}  // namespace Orvalin
