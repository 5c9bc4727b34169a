#include "Routine/RoutineLog.h"

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/RepositoryLog.h"

namespace Orvalin::Routine {
namespace {

void Write(KelCli::RepositoryLogLevel level, const std::wstring& text)
{
    KelCli::RepositoryLog(level, Utf16ToUtf8Lossy(text));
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

void LogError(const std::wstring& text)
{
    Write(KelCli::RepositoryLogLevel::Error, text);
}

void LogFatal(const std::wstring& text)
{
    Write(KelCli::RepositoryLogLevel::Fatal, text);
}

}  // namespace Orvalin::Routine
