// The date until which an automatic version is kept, from local dates around
// the days that a year ten years later lacks or shifts.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "CommonLib/RetentionDate.h"

namespace Orvalin {
namespace {

std::vector<int> RetainedFrom(int year, int month, int day, int hour)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_isdst = -1;
    const RetentionDate date = AutoVersionRetention(std::mktime(&local));
    return {date.Year, date.Month, date.Day};
}

TEST(RetentionDateTest, TenYearsLaterWithTheMissingLeapDayMovedOn)
{
    const struct {
        std::vector<int> from;
        std::vector<int> kept;
    } cases[] = {
        // The later year has no 29 February: the next day.
        {{2028, 2, 29, 12}, {2038, 3, 1}}, {{2024, 2, 29, 0}, {2034, 3, 1}},   {{2024, 2, 29, 23}, {2034, 3, 1}},
        {{2020, 2, 29, 12}, {2030, 3, 1}}, {{2026, 2, 28, 12}, {2036, 2, 28}}, {{2026, 12, 31, 23}, {2036, 12, 31}},
        {{2026, 1, 1, 0}, {2036, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RetainedFrom(c.from[0], c.from[1], c.from[2], c.from[3]), c.kept) << c.from[0] << "-" << c.from[1];
}

}  // namespace
}  // namespace Orvalin
