#pragma once
// Where the child-process classes of this library report what they did: the
// program installs its log once at start-up; without it the records are
// dropped.
#include <string>

namespace Orvalin {

enum class ProcessLogLevel { Debug, Warning, Error };

using ProcessLogger = void (*)(ProcessLogLevel level, const std::string& text);

void SetProcessLogger(ProcessLogger logger);
void LogProcessEvent(ProcessLogLevel level, const std::string& text);

}  // namespace Orvalin
