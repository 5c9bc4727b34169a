#pragma once
// Statement-level rewrites of the table, index and view definitions that the
// repository definition files and the ALTER statements of a repository
// upgrade hold (the rules are listed in DialectRewrite.h).
#include <string>
#include <string_view>

#include "tests/stand/driver/DialectRewrite.h"

namespace Orvalin::Stand {

// The statement with its definition shape rewritten, or unchanged when it
// has none of the shapes of its dialect. A rewrite may give more than one
// PostgreSQL statement, separated by ";".
std::string RewriteDefinition(Dialect dialect, std::string_view sql);

// Whether the statement creates or alters a table (CREATE TABLE, ALTER
// TABLE): Oracle's type names are rewritten only there.
bool DefinesTable(std::string_view sql);

}  // namespace Orvalin::Stand
