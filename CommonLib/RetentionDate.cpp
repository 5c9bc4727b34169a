#include "CommonLib/RetentionDate.h"

namespace Orvalin {

RetentionDate AutoVersionRetention(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_year += 10;
    local.tm_isdst = -1;
    // Normalising moves a day that the later year lacks on to the next one.
    const std::time_t later = std::mktime(&local);
    std::tm normalised{};
    localtime_r(&later, &normalised);
    return {normalised.tm_year + 1900, normalised.tm_mon + 1, normalised.tm_mday};
}

}  // namespace Orvalin
