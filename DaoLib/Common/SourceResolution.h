#pragma once
// What the source resolution queries (the source column of a column, the
// source tables of an object, the columns of an object) share: the tables of
// an object type and the words of their refusals.
#include <cstdint>
#include <string>

namespace Orvalin::Dao {

// The column table and prefix and the header table and prefix of an object
// type (GetMetaColTableNameAndColumnPrefix, GetMetaTabTableNameAndColumnPrefix);
// all four empty for a type without them, such as the OLAP cube and
// dimension, whose queries name their own tables.
struct ObjectTypeTables {
    std::wstring columnTable;
    std::wstring columnPrefix;
    std::wstring headerTable;
    std::wstring headerPrefix;
};
ObjectTypeTables ObjectTypeTablesOrNone(std::int32_t objectType);

// Whether objects of the type keep their columns, with source table and
// column, in a column table of their own kind: 2, 5, 6, 7, 9, 12, 13, 18, 20,
// 21, 22 and 26 to 32 (load tables and source mappings have queries of
// their own).
bool HasOwnSourceColumns(std::int32_t objectType);

// How a refusal names the type: "invalid in this context" for a repository
// object type (1 to 33) or a source mapping (69), "unknown" for any other.
const char* ObjectTypeVerdict(std::int32_t objectType);

}  // namespace Orvalin::Dao
