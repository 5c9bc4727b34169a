#pragma once
// Small helpers the option groups build their sections with.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::KelOptions {

// The database type objects of a type are created in: the type's entry of
// the default target database types (one per object type key, -1 when the
// type has no default target), or, for an entry of 0 or -1, the
// repository's RDBMS type. std::out_of_range for an index beyond the list;
// std::runtime_error "Invalid metadata repository type" when the repository
// type is needed and is not 0, 2, 3, 4 or 5.
std::int32_t GetTypeOrRepositoryDefault(std::size_t objectTypeIndex, std::int32_t repositoryType,
                                        const std::vector<std::int32_t>& defaultTargetTypes);

// "Y" for true, "N" for false: how the settings rows keep a switch.
inline const wchar_t* BooleanToYesNo(bool value)
{
    return value ? L"Y" : L"N";
}

class IDataAccessLayer;

// The repository row behind the generated code statistics settings: the
// vq_table_attributes row of object key -1 and type "G". None when there is
// no such row; a second one fails with the more-rows text.
std::optional<Dao::TableAttributesTableRow> ReadGeneratedCodeStatisticsRow(IDataAccessLayer& dataAccess);

}  // namespace Orvalin::KelOptions
