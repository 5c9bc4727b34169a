#pragma once
// One scheduler of the repository (a row of vq_wrk_scheduler) with its state,
// as the scheduler status read lists them. A plain value owned by its caller.
#include <cstdint>

#include "CommonLib/CString.h"

namespace Orvalin {

struct SchedulerStatus {
    CString status{};  // "Running", "NOT ACTIVE" or "STOPPED"
    CString name{};
    CString host{};
    CString startDate{};
    CString activeDate{};
    CString stopDate{};  // empty while the scheduler runs
    CString stopMessage{};
    wchar_t schedulerType = 0;    // U or W, else 0
    std::int32_t statusCode = 0;  // 5 running, 6 not active or stopped
    std::int32_t interval = 0;
    std::int32_t version = 0;

    bool operator==(const SchedulerStatus&) const = default;
};

}  // namespace Orvalin
