/*
 * Builds an ODBC timestamp from plain integers, casting each to the width of its struct field as
 * given, so callers pass a valid date and time; the fraction counts billionths of a second.
 */
#pragma once
// A timestamp value for tests, given field by field.
#include <sql.h>
#include <sqltypes.h>

namespace Orvalin::Dao::Testing {

inline SQL_TIMESTAMP_STRUCT At(int year, int month, int day, int hour, int minute, int second, SQLUINTEGER fraction = 0)
{
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(year);
    ts.month = static_cast<SQLUSMALLINT>(month);
    ts.day = static_cast<SQLUSMALLINT>(day);
    ts.hour = static_cast<SQLUSMALLINT>(hour);
    ts.minute = static_cast<SQLUSMALLINT>(minute);
    ts.second = static_cast<SQLUSMALLINT>(second);
    ts.fraction = fraction;
    return ts;
}

}  // namespace Orvalin::Dao::Testing
