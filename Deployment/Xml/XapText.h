#pragma once
// Messages and lines of the XML application file are written from
// printf-style patterns of the original product. Only the texts go in here:
// the caller turns numbers into text first, so no pattern can read more or
// other arguments than it is given.
#include <initializer_list>
#include <string_view>

#include "CommonLib/CString.h"

namespace Orvalin::Deployment {

// The pattern with each "%s", "%d", "%ld" and "%c", in order, replaced by the
// next argument as it stands ("%%" gives "%"). A placeholder without an
// argument left gives the empty text; arguments left over are not used.
CString FormatText(std::wstring_view pattern, std::initializer_list<std::wstring_view> arguments);

}  // namespace Orvalin::Deployment

namespace Orvalin::Deployment {

// The text without the white space (blank, TAB, LF, VT, FF, CR) at both ends.
CString TrimWhiteSpace(std::wstring_view text);
// The same done to the text itself, which keeps its room.
void TrimWhiteSpaceInPlace(CString& text);

}  // namespace Orvalin::Deployment
