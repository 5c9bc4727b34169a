#pragma once
// How long an automatic version of a routine is kept: the versions that
// imports and routine generation take are all retained for ten years.
#include <cstdint>
#include <ctime>

namespace Orvalin {

struct RetentionDate {
    std::int32_t Year;
    std::int32_t Month;
    std::int32_t Day;
};

// The local date ten years after `now`; 29 February becomes 1 March of a
// year without one.
RetentionDate AutoVersionRetention(std::time_t now);

}  // namespace Orvalin
