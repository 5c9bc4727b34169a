/*
 * Translates a type code to its SQL type name by a linear search through a fixed table built at
 * compile time.
 */
#include "CommonLib/TeradataTypeNames.h"

#include <array>
#include <utility>

namespace Orvalin {

std::wstring_view TeradataTypeName(std::wstring_view code)
{
    // The array size must match the rows: one row too many does not compile, while one too few
    // leaves an empty pair at the end, and an empty code would then return an empty name instead
    // of "Unknown". The views point at string literals, so a returned name stays valid for the
    // whole run.
    static constexpr std::array<std::pair<std::wstring_view, std::wstring_view>, 39> names{{
        {L"AT", L"TIME"},
        {L"BF", L"BYTE"},
        {L"BO", L"BLOB"},
        {L"BV", L"VARBYTE"},
        {L"CF", L"CHAR"},
        {L"CO", L"CLOB"},
        {L"CV", L"VARCHAR"},
        {L"D", L"DECIMAL"},
        {L"DA", L"DATE"},
        {L"DH", L"INTERVAL DAY TO HOUR"},
        {L"DM", L"INTERVAL DAY TO MINUTE"},
        {L"DS", L"INTERVAL DAY TO SECOND"},
        {L"DY", L"INTERVAL DAY"},
        {L"F", L"FLOAT"},
        {L"GF", L"GRAPHIC"},
        {L"GV", L"VARGRAPHIC"},
        {L"HM", L"INTERVAL HOUR TO MINUTE"},
        {L"HR", L"INTERVAL HOUR"},
        {L"HS", L"INTERVAL HOUR TO SECOND"},
        {L"I1", L"TINYINT"},
        {L"I2", L"SMALLINT"},
        {L"I", L"INTEGER"},
        {L"I8", L"BIGINT"},
        {L"MI", L"INTERVAL MINUTE"},
        {L"MO", L"INTERVAL MONTH"},
        {L"MS", L"INTERVAL MINUTE TO SECOND"},
        {L"N", L"NUMBER"},
        {L"PD", L"PERIOD(DATE)"},
        {L"PM", L"PERIOD(TIMESTAMP WITH TIME ZONE)"},
        {L"PS", L"PERIOD(TIMESTAMP)"},
        {L"PT", L"PERIOD(TIME)"},
        {L"PZ", L"PERIOD(TIME WITH TIME ZONE)"},
        {L"SC", L"INTERVAL SECOND"},
        {L"SZ", L"TIMESTAMP WITH TIME ZONE"},
        {L"TS", L"TIMESTAMP"},
        {L"TZ", L"TIME WITH TIME ZONE"},
        {L"YM", L"INTERVAL YEAR TO MONTH"},
        {L"YR", L"INTERVAL YEAR"},
        {L"UT", L"USER DEFINED DATA TYPE"},
    }};
    for (const auto& [typeCode, name] : names) {
        // The whole code is compared, so "I" does not match "I1" and row order is free; "cv" or
        // "CV " finds nothing.
        if (code == typeCode)
            return name;
    }
    return L"Unknown";
}

}  // namespace Orvalin
