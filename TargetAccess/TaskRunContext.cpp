/*
 * Builds a run's context by copying six fields from the repository access object; resultStatus and
 * objectStatusSequence are not copied, so they start at their default of 0.
 */
#include "TargetAccess/TaskRunContext.h"

#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin::TargetAccess {

TaskRunContext RepositoryTaskRunContext(const CVqlMetaCom* meta)
{
    TaskRunContext context;
    if (meta == nullptr)
        return context;
    context.sequence = meta->sequenceNumber;
    context.jobName = meta->jobName;
    context.taskName = meta->taskName;
    context.jobKey = meta->jobKey;
    context.taskKey = meta->taskKey;
    context.resultMessage = meta->resultMessage;
    return context;
}

}  // namespace Orvalin::TargetAccess
