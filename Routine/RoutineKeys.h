#pragma once
// Object type and database type keys the routine steps compare with, and the
// reading of an optional key column.
#include <cstdint>

#include "DaoLib/Rows/ColumnTypes.h"

namespace Orvalin::Routine {

inline constexpr std::int32_t LoadObjectTypeKey = 8;
inline constexpr std::int32_t SqlServerDatabaseType = 2;

// A key column that may be NULL: NULL reads as 0, "not set".
inline std::int32_t KeyOrZero(const Dao::IntegerColumn& column)
{
    return column.ToOptional().value_or(0);
}

}  // namespace Orvalin::Routine
