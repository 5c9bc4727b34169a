#pragma once
// Records of the metadata access layer in the program log.
#include "CommonLib/CString.h"

namespace Orvalin {

void MetaAccessLogError(const CString& text);
void MetaAccessLogTrace(const CString& text);

}  // namespace Orvalin
