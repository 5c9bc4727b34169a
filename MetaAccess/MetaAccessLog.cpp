/*
 * Writes the metadata access layer's error and trace records to the repository log, each converted
 * from UTF-16 to UTF-8 first.
 */
#include "MetaAccess/MetaAccessLog.h"

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/RepositoryLog.h"

namespace Orvalin {

void MetaAccessLogError(const CString& text)
{
    KelCli::RepositoryLog(KelCli::RepositoryLogLevel::Error, Utf16ToUtf8Lossy(text));
}

void MetaAccessLogTrace(const CString& text)
{
    KelCli::RepositoryLog(KelCli::RepositoryLogLevel::Trace, Utf16ToUtf8Lossy(text));
}

}  // namespace Orvalin
