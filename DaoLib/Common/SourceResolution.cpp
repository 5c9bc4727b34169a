/*
 * Answers questions about an object type key from fixed rules and the table name lookups, without
 * touching the database.
 */
#include "DaoLib/Common/SourceResolution.h"

#include <stdexcept>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Rows/CoreRows.h"

namespace Orvalin::Dao {

ObjectTypeTables ObjectTypeTablesOrNone(std::int32_t objectType)
{
    // Both lookups must succeed: if the second throws std::logic_error, the texts of the first are
    // dropped too, so the result is never half filled.
    try {
        auto [columnTable, columnPrefix] = GetMetaColTableNameAndColumnPrefix(objectType);
        auto [headerTable, headerPrefix] = GetMetaTabTableNameAndColumnPrefix(objectType);
        return {std::move(columnTable), std::move(columnPrefix), std::move(headerTable), std::move(headerPrefix)};
    } catch (const std::logic_error&) {
        return {};
    }
}

bool HasOwnSourceColumns(std::int32_t objectType)
{
    switch (objectType) {
        case 2:
        case 5:
        case 6:
        case 7:
        case 9:
        case 12:
        case 13:
        case 18:
        case 20:
        case 21:
        case 22:
            return true;
        default:
            return objectType >= 26 && objectType <= 32;
    }
}

const char* ObjectTypeVerdict(std::int32_t objectType)
{
    // For example, 33 and 69 are known, while 0 and 34 are unknown.
    const bool known = (objectType >= 1 && objectType <= 33) || objectType == SourceMappingObjectTypeKey;
    return known ? "invalid in this context" : "unknown";
}

}  // namespace Orvalin::Dao
