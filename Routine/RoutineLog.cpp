#include "Routine/RoutineLog.h"

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/RepositoryLog.h"

namespace Orvalin::Routine {
namespace {

void Write(KelCli::RepositoryLogLevel level, const std::wstring& text)
{
    KelCli::RepositoryLog(level, Utf16ToUtf8(text));
}

}  // namespace

void LogTrace(const std::wstring& text)
{
    Write(KelCli::RepositoryLogLevel::Trace, text);
}

void LogDebug(const std::wstring& text)
{
    Write(KelCli::RepositoryLogLevel::Debug, text);
}

void LogInfo(const std::wstring& text)
{
    Write(KelCli::RepositoryLogLevel::Info, text);
}

void LogFatal(const std::wstring& text)
{
    Write(KelCli::RepositoryLogLevel::Fatal, text);
}

}  // namespace Orvalin::Routine
