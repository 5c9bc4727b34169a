#pragma once
// The job and task a run of target operations reports under, and the
// outcome of the last SQL block run for it. The repository access object
// (CVqlMetaCom) keeps the run's own; a SQL block fills a copy its caller
// hands in.
#include <cstdint>

#include "CommonLib/CString.h"

namespace Orvalin {

class CVqlMetaCom;

namespace TargetAccess {

struct TaskRunContext {
    std::int32_t sequence = 0;
    CString jobName;
    CString taskName;
    std::int32_t jobKey = 0;
    std::int32_t taskKey = 0;
    // Accumulated by a SQL block: the statements' messages, output and row
    // counts.
    CString resultMessage;
    // 1 completed, -1 completed with a warning, -2 empty block, -3 the
    // statement failed to execute; a statement's own output may set others.
    std::int32_t resultStatus = 0;
    // Handed to IView::ReportObjectStatus with each statement's outcome.
    std::int32_t objectStatusSequence = 0;

    bool operator==(const TaskRunContext&) const = default;
};

// The context the repository access object runs under (its work-log
// context); an empty one without an access object.
TaskRunContext RepositoryTaskRunContext(const CVqlMetaCom* meta);

}  // namespace TargetAccess
}  // namespace Orvalin
