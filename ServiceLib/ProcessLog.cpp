#include "ServiceLib/ProcessLog.h"

#include <atomic>

namespace Orvalin {
namespace {

std::atomic<ProcessLogger> g_logger{nullptr};

}  // namespace

void SetProcessLogger(ProcessLogger logger)
{
    g_logger.store(logger);
}

void LogProcessEvent(ProcessLogLevel level, const std::string& text)
{
    if (const ProcessLogger logger = g_logger.load())
        logger(level, text);
}

}  // namespace Orvalin
