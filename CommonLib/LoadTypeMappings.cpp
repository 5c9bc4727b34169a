#include "CommonLib/LoadTypeMappings.h"

#include <set>
#include <tuple>

namespace Orvalin {
namespace {

using Row = LoadTypeMappingEntry;

// One entry: connection type, second field (an RDBMS type), load type, default flag.
constexpr Row E(int32_t connectionType, int32_t secondField, int32_t loadType, uint8_t isDefault)
{
    return {static_cast<ConnectionType>(connectionType), secondField, static_cast<LoadType>(loadType), isDefault};
}

// 2 SQL Server
constexpr Row kTarget2[] = {
    E(1, -1, 1, 0), E(1, -1, 15, 1), E(2, -1, 3, 0),  E(2, -1, 2, 0),  E(2, -1, 15, 1), E(3, -1, 11, 1),
    E(4, -1, 7, 0), E(4, -1, 8, 1),  E(4, -1, 9, 0),  E(7, -1, 11, 1), E(7, -1, 12, 0), E(2, -1, 4, 0),
    E(1, -1, 4, 0), E(4, -1, 4, 0),  E(7, -1, 14, 0), E(2, 8, 14, 0),  E(1, 8, 14, 0),  E(1, -1, 0, 1),
    E(2, -1, 0, 1), E(3, -1, 0, 1),  E(4, -1, 0, 1),  E(5, -1, 0, 1),  E(7, -1, 0, 1),
};
// 3 DB2
constexpr Row kTarget3[] = {
    E(1, -1, 1, 0),  E(1, -1, 15, 1), E(2, -1, 3, 0),  E(2, -1, 2, 0),  E(2, -1, 15, 1), E(3, -1, 10, 0),
    E(3, -1, 11, 1), E(4, -1, 8, 1),  E(4, -1, 9, 0),  E(7, -1, 11, 1), E(7, -1, 12, 0), E(2, -1, 4, 0),
    E(1, -1, 4, 0),  E(4, -1, 4, 0),  E(7, -1, 14, 0), E(2, 8, 14, 0),  E(1, 8, 14, 0),  E(1, -1, 0, 1),
    E(2, -1, 0, 1),  E(3, -1, 0, 1),  E(4, -1, 0, 1),  E(5, -1, 0, 1),  E(7, -1, 0, 1),
};
// 4 Teradata
constexpr Row kTarget4[] = {
    E(1, -1, 1, 0),  E(1, -1, 15, 1), E(2, -1, 3, 0),  E(2, -1, 2, 0), E(2, -1, 15, 1), E(2, -1, 5, 0),
    E(2, -1, 6, 0),  E(3, -1, 10, 0), E(3, -1, 11, 1), E(4, -1, 7, 0), E(4, -1, 8, 1),  E(4, -1, 9, 0),
    E(7, -1, 11, 1), E(7, -1, 12, 0), E(2, -1, 4, 0),  E(1, -1, 4, 0), E(4, -1, 4, 0),  E(7, -1, 14, 0),
    E(2, 8, 14, 0),  E(1, 8, 14, 0),  E(1, -1, 0, 1),  E(2, -1, 0, 1), E(3, -1, 0, 1),  E(4, -1, 0, 1),
    E(5, -1, 0, 1),  E(7, -1, 0, 1),
};
// 5 Oracle
constexpr Row kTarget5[] = {
    E(1, -1, 1, 0),  E(1, -1, 15, 1), E(2, -1, 3, 0), E(2, -1, 2, 0),  E(2, -1, 15, 1), E(3, -1, 10, 0),
    E(3, -1, 11, 1), E(4, -1, 7, 0),  E(4, -1, 8, 1), E(4, -1, 9, 0),  E(7, -1, 11, 1), E(7, -1, 12, 0),
    E(2, -1, 4, 0),  E(1, -1, 4, 0),  E(4, -1, 4, 0), E(7, -1, 14, 0), E(2, 8, 14, 0),  E(1, 8, 14, 0),
    E(1, -1, 0, 1),  E(2, -1, 0, 1),  E(3, -1, 0, 1), E(4, -1, 0, 1),  E(5, -1, 0, 1),  E(7, -1, 0, 1),
};
// 6 Netezza
constexpr Row kTarget6[] = {
    E(1, -1, 1, 0),  E(1, -1, 15, 1), E(2, -1, 3, 0), E(2, -1, 2, 0), E(2, -1, 15, 1), E(3, -1, 11, 1), E(4, -1, 8, 1),
    E(7, -1, 11, 1), E(2, -1, 4, 0),  E(1, -1, 4, 0), E(4, -1, 4, 0), E(7, -1, 14, 0), E(2, 8, 14, 0),  E(1, 8, 14, 0),
    E(1, -1, 0, 1),  E(2, -1, 0, 1),  E(3, -1, 0, 1), E(4, -1, 0, 1), E(5, -1, 0, 1),  E(7, -1, 0, 1),
};
// 7 Greenplum
constexpr Row kTarget7[] = {
    E(1, -1, 1, 0), E(1, -1, 15, 1), E(2, -1, 2, 0), E(2, -1, 15, 1), E(3, -1, 10, 0), E(3, -1, 11, 1),
    E(4, -1, 7, 0), E(4, -1, 8, 1),  E(4, -1, 9, 0), E(7, -1, 11, 1), E(2, -1, 4, 0),  E(1, -1, 4, 0),
    E(4, -1, 4, 0), E(7, -1, 14, 0), E(2, 8, 14, 0), E(1, 8, 14, 0),  E(1, -1, 0, 1),  E(2, -1, 0, 1),
    E(3, -1, 0, 1), E(4, -1, 0, 1),  E(5, -1, 0, 1), E(7, -1, 0, 1),
};
// 8 Hive
constexpr Row kTarget8[] = {
    E(1, -1, 14, 0), E(1, -1, 2, 0),  E(1, -1, 1, 0), E(1, -1, 15, 1), E(2, -1, 14, 0), E(2, -1, 2, 0), E(2, -1, 15, 1),
    E(3, -1, 10, 0), E(3, -1, 11, 1), E(4, -1, 8, 1), E(7, -1, 10, 0), E(7, -1, 11, 1), E(2, -1, 4, 0), E(1, -1, 4, 0),
    E(4, -1, 4, 0),  E(1, -1, 0, 1),  E(2, -1, 0, 1), E(3, -1, 0, 1),  E(4, -1, 0, 1),  E(5, -1, 0, 1), E(7, -1, 0, 1),
};
// 9 Multidimensional; 10 ParAccel and 12 Tabular have the same list
constexpr Row kTarget9[] = {
    E(1, -1, 1, 0), E(2, -1, 4, 0), E(1, -1, 4, 0), E(4, -1, 4, 0), E(7, -1, 14, 0), E(2, 8, 14, 0), E(1, 8, 14, 0),
    E(1, -1, 0, 1), E(2, -1, 0, 1), E(3, -1, 0, 1), E(4, -1, 0, 1), E(5, -1, 0, 1),  E(7, -1, 0, 1),
};
// 11 PDW
constexpr Row kTarget11[] = {
    E(1, -1, 1, 0), E(1, -1, 15, 1), E(2, -1, 2, 0),  E(2, -1, 15, 1), E(3, -1, 12, 0), E(3, -1, 11, 1), E(4, -1, 7, 0),
    E(4, -1, 8, 1), E(4, -1, 9, 0),  E(7, -1, 11, 1), E(7, -1, 14, 0), E(2, 8, 14, 0),  E(1, 8, 14, 0),  E(1, -1, 0, 1),
    E(2, -1, 0, 1), E(3, -1, 0, 1),  E(4, -1, 0, 1),  E(5, -1, 0, 1),  E(7, -1, 0, 1),
};
// 13 Custom
constexpr Row kTarget13[] = {
    E(1, -1, 1, 0), E(1, -1, 2, 0),  E(1, -1, 15, 1), E(2, -1, 2, 0), E(2, -1, 15, 1), E(3, -1, 11, 1),
    E(4, -1, 8, 1), E(7, -1, 11, 1), E(7, -1, 14, 0), E(2, 8, 14, 0), E(1, 8, 14, 0),  E(1, -1, 0, 1),
    E(2, -1, 0, 1), E(3, -1, 0, 1),  E(4, -1, 0, 1),  E(5, -1, 0, 1), E(7, -1, 0, 1),
};

struct TargetList {
    int32_t targetType;
    std::span<const Row> rows;
};
constexpr TargetList kTargets[] = {
    {2, kTarget2}, {3, kTarget3}, {4, kTarget4},  {5, kTarget5},   {6, kTarget6},  {7, kTarget7},
    {8, kTarget8}, {9, kTarget9}, {10, kTarget9}, {11, kTarget11}, {12, kTarget9}, {13, kTarget13},
};

}  // namespace

std::span<const LoadTypeMappingEntry> LoadTypeMappingsOf(RdbmsType targetType)
{
    for (const auto& target : kTargets)
        if (target.targetType == static_cast<int32_t>(targetType))
            return target.rows;
    return {};
}

namespace {
const LoadTypeMappingEntry* FindEntry(RdbmsType targetType, ConnectionType connectionType, LoadType loadType)
{
    for (const auto& entry : LoadTypeMappingsOf(targetType))
        if (entry.connectionType == connectionType && entry.loadType == loadType)
            return &entry;
    return nullptr;
}
}  // namespace

std::optional<int32_t> FindLoadTypeMappingValue(RdbmsType targetType, ConnectionType connectionType, LoadType loadType)
{
    if (const auto* entry = FindEntry(targetType, connectionType, loadType))
        return entry->secondField;
    return std::nullopt;
}

std::optional<uint8_t> FindLoadTypeMappingDefault(RdbmsType targetType, ConnectionType connectionType,
                                                  LoadType loadType)
{
    if (const auto* entry = FindEntry(targetType, connectionType, loadType))
        return entry->isDefault;
    return std::nullopt;
}

bool HasConnectionType(RdbmsType targetType, ConnectionType connectionType)
{
    for (const auto& entry : LoadTypeMappingsOf(targetType))
        if (entry.connectionType == connectionType)
            return true;
    return false;
}

bool HasLoadType(RdbmsType targetType, ConnectionType connectionType, LoadType loadType)
{
    return FindEntry(targetType, connectionType, loadType) != nullptr;
}

std::optional<bool> IsLoadTypeAlwaysAvailable(RdbmsType targetType, ConnectionType connectionType, LoadType loadType)
{
    if (const auto* entry = FindEntry(targetType, connectionType, loadType))
        return entry->isDefault != 0;
    return std::nullopt;
}

std::vector<LoadTypeMappingRecord> ListLoadTypeMappings(Dao::IDisabledLoadTypeMappingsSource& disabled,
                                                        const Dao::IStatementArguments* arguments)
{
    std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> disabledRows;
    if (auto rows = disabled.List(arguments)) {
        Dao::DisabledLoadTypeMappingRow row;
        while (rows->Next(row))
            disabledRows.emplace(row.targetRdbmsType, row.connectionType, row.secondField, row.loadType);
    }
    std::vector<LoadTypeMappingRecord> records;
    for (const auto& target : kTargets) {
        for (const auto& entry : target.rows) {
            const bool isDisabled = disabledRows.count({target.targetType, static_cast<int32_t>(entry.connectionType),
                                                        entry.secondField, static_cast<int32_t>(entry.loadType)}) != 0;
            records.push_back({!isDisabled, entry.isDefault != 0, entry.connectionType, entry.secondField,
                               static_cast<RdbmsType>(target.targetType), entry.loadType});
        }
    }
    return records;
}

}  // namespace Orvalin
