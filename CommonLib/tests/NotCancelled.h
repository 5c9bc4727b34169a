#pragma once
// The cancellation flag of a test that never cancels.
#include <atomic>

namespace Orvalin::Testing {

inline const std::atomic<bool> NotCancelled{false};

}  // namespace Orvalin::Testing
