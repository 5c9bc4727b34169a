#include "KelObjectType/ObjectTypeCatalogue.h"

#include <array>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"

namespace Orvalin {
namespace {

constexpr std::wstring_view kSubTypeTexts[ObjectSubTypeCount] = {
    L"Aggregate",
    L"ChangingDimension",
    L"Copy",
    L"Custom1",
    L"Custom2",
    L"DataStore",
    L"DataVaultStage",
    L"Definition",
    L"Detail",
    L"Dimension",
    L"DimensionJoinTable",
    L"DimensionView",
    L"ExchangePartition",
    L"Export",
    L"Fact",
    L"FactJoinTable",
    L"FactView",
    L"FileExport",
    L"History",
    L"HistoryTable",
    L"Hub",
    L"IntegrationServicesExport",
    L"JoinIndex",
    L"JoinTable",
    L"Kpi",
    L"Link",
    L"LoadTable",
    L"MappingTable",
    L"MappingView",
    L"ModelTable",
    L"ModelView",
    L"Normalized",
    L"OtherTableView",
    L"PreviousDimension",
    L"RangedDimension",
    L"Rollup",
    L"Satellite",
    L"ScriptBasedExport",
    L"Stage",
    L"Summary",
    L"Time",
    L"TimeDimension",
    L"UserDefinedView",
    L"View",
    L"WorkTable",
    L"WorkView",
};

// One bit per field of ObjectTypeInfo, in its declared order.
enum Capability : unsigned {
    KeyColumn = 1u << 0,
    Indexes = 1u << 1,
    ForeignKeyIndexType = 1u << 2,
    PrimaryIndexType = 1u << 3,
    TableStorage = 1u << 4,
    IndexStorage = 1u << 5,
    TemporaryStorage = 1u << 6,
    UpdateRoutine = 1u << 7,
    GetRoutine = 1u << 8,
    CustomRoutine = 1u << 9,
    PostRoutine = 1u << 10,
    Script = 1u << 11,
    EndUserSetting = 1u << 12,
    TargetView = 1u << 13,
    TargetTable = 1u << 14,
    TableNaming = 1u << 15,
    OptionalCreateClause = 1u << 16,
    HisNullSupport = 1u << 17,
};

// The physical table types share their storage and index settings.
constexpr unsigned kStoredTable =
    Indexes | PrimaryIndexType | TableStorage | IndexStorage | TargetTable | TableNaming | OptionalCreateClause;
constexpr unsigned kRoutines = UpdateRoutine | CustomRoutine;
constexpr unsigned kDataVault = kStoredTable | KeyColumn | kRoutines | GetRoutine | EndUserSetting;

constexpr unsigned kCapabilities[ObjectTypeRowCount] = {
    0,                                                                   // 0
    0,                                                                   // 1 Procedure
    kStoredTable | ForeignKeyIndexType | kRoutines | EndUserSetting,     // 2 FactKpi
    0,                                                                   // 3 Script
    0,                                                                   // 4 Template
    kDataVault | ForeignKeyIndexType,                                    // 5 Fact
    (kDataVault | ForeignKeyIndexType | HisNullSupport) & ~TableNaming,  // 6 Dim
    kStoredTable | kRoutines,                                            // 7 Stage
    kStoredTable | TemporaryStorage | PostRoutine | Script,              // 8 Load
    kStoredTable | ForeignKeyIndexType | kRoutines | EndUserSetting,     // 9 Agg
    0,                                                                   // 10 Index
    0,                                                                   // 11 Connect
    KeyColumn | GetRoutine | EndUserSetting | TargetView | TableNaming,  // 12 DimView
    TemporaryStorage | PostRoutine | Script | TableNaming,               // 13 Export
    0,                                                                   // 14 Group
    EndUserSetting | TableNaming,                                        // 15 Cube
    0,                                                                   // 16 CubeVirtual
    0,                                                                   // 17 Report
    CustomRoutine | EndUserSetting | TargetView | TableNaming,           // 18 View
    0,                                                                   // 19 File
    kStoredTable | EndUserSetting,                                       // 20 Join
    (kStoredTable | kRoutines) & ~(TableStorage | IndexStorage),         // 21 Retro
    kStoredTable | TemporaryStorage | kRoutines,                         // 22 RetroCopy
    EndUserSetting | TableNaming,                                        // 23 OlapCube
    EndUserSetting | TableNaming,                                        // 24 OlapDim
    0,                                                                   // 25 OlapRole
    kStoredTable | KeyColumn | kRoutines | GetRoutine | HisNullSupport,  // 26 Ods
    kDataVault | HisNullSupport,                                         // 27 Normal
    kDataVault,                                                          // 28 Hub
    kDataVault,                                                          // 29 Satellite
    kDataVault,                                                          // 30 Link
    kDataVault | HisNullSupport,                                         // 31 Custom1
    kDataVault | HisNullSupport,                                         // 32 Custom2
    0,                                                                   // 33 UIConfig
};

constexpr ObjectTypeInfo MakeInfo(unsigned bits)
{
    const auto has = [bits](unsigned bit) { return (bits & bit) != 0; };
    return ObjectTypeInfo{
        has(KeyColumn),
        has(Indexes),
        has(ForeignKeyIndexType),
        has(PrimaryIndexType),
        has(TableStorage),
        has(IndexStorage),
        has(TemporaryStorage),
        has(UpdateRoutine),
        has(GetRoutine),
        has(CustomRoutine),
        has(PostRoutine),
        has(Script),
        has(EndUserSetting),
        has(TargetView),
        has(TargetTable),
        has(TableNaming),
        has(OptionalCreateClause),
        has(HisNullSupport),
    };
}

constexpr std::array<ObjectTypeInfo, ObjectTypeRowCount> MakeInfos()
{
    std::array<ObjectTypeInfo, ObjectTypeRowCount> infos{};
    for (std::size_t i = 0; i < infos.size(); ++i)
        infos[i] = MakeInfo(kCapabilities[i]);
    return infos;
}

constexpr std::array<ObjectTypeInfo, ObjectTypeRowCount> kInfos = MakeInfos();

}  // namespace

std::wstring ObjectSubTypeToString(ObjectSubType value)
{
    const auto index = static_cast<std::uint32_t>(value);
    if (index >= static_cast<std::uint32_t>(ObjectSubTypeCount))
        throw std::out_of_range("Invalid ObjectSubType");
    return std::wstring(kSubTypeTexts[index]);
}

ObjectSubType ObjectSubTypeFromString(std::wstring_view text)
{
    for (std::int32_t i = 0; i < ObjectSubTypeCount; ++i)
        if (EqualsIgnoreAsciiCase(kSubTypeTexts[i], text))
            return static_cast<ObjectSubType>(i);
    throw std::out_of_range("Invalid ObjectSubType");
}

const ObjectTypeInfo& GetObjectTypeInfo(ObjectType type)
{
    const auto index = static_cast<std::uint32_t>(type);
    if (index >= static_cast<std::uint32_t>(ObjectTypeRowCount))
        throw std::out_of_range("Invalid object type");
    return kInfos[index];
}

}  // namespace Orvalin
