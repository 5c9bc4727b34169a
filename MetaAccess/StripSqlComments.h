#pragma once
// Generated SQL without its comments, before the target database operations
// substitute its tokens and run it.
#include "CommonLib/CString.h"

namespace Orvalin {

// The text without "--" line comments (each with the line break that ends
// it) and "/* */" block comments, trimmed. Line comments go first, also
// inside block comments. Of a block comment nested in another only the inner
// one goes. An unterminated "/*" stays with everything after it. Comment
// marks inside single-quoted literals and double-quoted names are text.
CString StripSqlComments(const CString& text);

}  // namespace Orvalin
