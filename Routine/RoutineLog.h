#pragma once
// Routine generation's log lines: trace for its steps, debug for the
// questions it answers, info for the values it decides.
#include <string>

namespace Orvalin::Routine {

void LogTrace(const std::wstring& text);
void LogDebug(const std::wstring& text);
void LogInfo(const std::wstring& text);
void LogError(const std::wstring& text);
void LogFatal(const std::wstring& text);

}  // namespace Orvalin::Routine
