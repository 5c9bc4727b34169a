#include "CommonLib/ProcessorPlacement.h"

namespace Orvalin {

ProcessorSet ProcessorSet::OfThisThread()
{
    return OfThread(0);
}

ProcessorSet ProcessorSet::OfThread(pid_t thread)
{
    ProcessorSet set;
    set.m_valid = ::sched_getaffinity(thread, sizeof set.m_processors, &set.m_processors) == 0;
    return set;
}

void ProcessorSet::ApplyToThread(pid_t thread) const noexcept
{
    if (m_valid) {
        ::sched_setaffinity(thread, sizeof m_processors, &m_processors);
    }
}

StartOnThisProcessor::StartOnThisProcessor() noexcept
{
    const int here = ::sched_getcpu();
    ProcessorSet allowed = ProcessorSet::OfThisThread();
    if (here < 0 || !allowed.Valid()) {
        return;
    }
    // Nothing to gain where the thread may only run on one processor anyway.
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(here, &only);
    cpu_set_t both;
    CPU_AND(&both, &only, &allowed.m_processors);
    if (CPU_COUNT(&allowed.m_processors) < 2 || CPU_COUNT(&both) != 1) {
        return;
    }
    if (::sched_setaffinity(0, sizeof only, &only) == 0) {
        m_allowed = allowed;
    }
}

StartOnThisProcessor::~StartOnThisProcessor()
{
    m_allowed.ApplyToThisThread();
}

}  // namespace Orvalin
