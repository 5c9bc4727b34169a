#pragma once
// Which load types each target RDBMS type offers per connection type, and
// which of them are offered by default.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "CommonLib/DisabledLoadTypeMappings.h"
#include "CommonLib/Enumerations.h"

namespace Orvalin {

struct LoadTypeMappingEntry {
    ConnectionType connectionType;
    int32_t secondField;  // an RdbmsType value: 8 for the Sqoop entries of database/ODBC connections, else -1
    LoadType loadType;
    uint8_t isDefault;  // 1 when offered by default
};

// The entries of one target type in list order; empty for types without a list.
std::span<const LoadTypeMappingEntry> LoadTypeMappingsOf(RdbmsType targetType);

std::optional<int32_t> FindLoadTypeMappingValue(RdbmsType targetType, ConnectionType connectionType, LoadType loadType);
std::optional<uint8_t> FindLoadTypeMappingDefault(RdbmsType targetType, ConnectionType connectionType,
                                                  LoadType loadType);

// The lookups by combination; a target type without a list (0, 1 and any
// value outside 2 to 13) finds nothing.
bool HasConnectionType(RdbmsType targetType, ConnectionType connectionType);
bool HasLoadType(RdbmsType targetType, ConnectionType connectionType, LoadType loadType);
// The entry's mapping code: 8 on the Sqoop entries of database and ODBC
// connections (but Hive's), else -1.
inline std::optional<int32_t> GetLoadTypeMappingCode(RdbmsType targetType, ConnectionType connectionType,
                                                     LoadType loadType)
{
    return FindLoadTypeMappingValue(targetType, connectionType, loadType);
}
// Whether the combination can never be switched off.
std::optional<bool> IsLoadTypeAlwaysAvailable(RdbmsType targetType, ConnectionType connectionType, LoadType loadType);

struct LoadTypeMappingRecord {
    bool enabled;
    bool isDefault;
    ConnectionType connectionType;
    int32_t secondField;
    RdbmsType targetType;
    LoadType loadType;
};

// Every entry of the table (target types ascending, entries in list order),
// marked disabled when the repository lists it as disabled.
std::vector<LoadTypeMappingRecord> ListLoadTypeMappings(Dao::IDisabledLoadTypeMappingsSource& disabled,
                                                        const Dao::IStatementArguments* arguments = nullptr);

}  // namespace Orvalin
