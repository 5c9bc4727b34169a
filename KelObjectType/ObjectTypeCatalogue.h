#pragma once
// The repository's object types, the 46 sub types with their texts, and the
// capability record of every object type. All constant: built before the
// first command and read without locks.
#include <cstdint>
#include <string>
#include <string_view>

namespace Orvalin {

// The ot_type_key of vq_obj_type. Valid types are 1 to 33; 0 means none.
enum class ObjectType : std::int32_t {
    None = 0,
    Procedure = 1,
    FactKpi = 2,
    Script = 3,
    Template = 4,
    Fact = 5,
    Dim = 6,
    Stage = 7,
    Load = 8,
    Agg = 9,
    Index = 10,
    Connect = 11,
    DimView = 12,
    Export = 13,
    Group = 14,
    Cube = 15,
    CubeVirtual = 16,
    Report = 17,
    View = 18,
    File = 19,
    Join = 20,
    Retro = 21,
    RetroCopy = 22,
    OlapCube = 23,
    OlapDim = 24,
    OlapRole = 25,
    Ods = 26,
    Normal = 27,
    Hub = 28,
    Satellite = 29,
    Link = 30,
    Custom1 = 31,
    Custom2 = 32,
    UIConfig = 33,
};

// Tables indexed by object type have this many rows (0 to 33).
inline constexpr std::int32_t ObjectTypeRowCount = 34;

// What a repository sub type code stands for, in alphabetical order of the
// texts; the meaning of a code depends on the object type (ObjectSubTypes.h).
enum class ObjectSubType : std::int32_t {
    Aggregate = 0,
    ChangingDimension = 1,
    Copy = 2,
    Custom1 = 3,
    Custom2 = 4,
    DataStore = 5,
    DataVaultStage = 6,
    Definition = 7,
    Detail = 8,
    Dimension = 9,
    DimensionJoinTable = 10,
    DimensionView = 11,
    ExchangePartition = 12,
    Export = 13,
    Fact = 14,
    FactJoinTable = 15,
    FactView = 16,
    FileExport = 17,
    History = 18,
    HistoryTable = 19,
    Hub = 20,
    IntegrationServicesExport = 21,
    JoinIndex = 22,
    JoinTable = 23,
    Kpi = 24,
    Link = 25,
    LoadTable = 26,
    MappingTable = 27,
    MappingView = 28,
    ModelTable = 29,
    ModelView = 30,
    Normalized = 31,
    OtherTableView = 32,
    PreviousDimension = 33,
    RangedDimension = 34,
    Rollup = 35,
    Satellite = 36,
    ScriptBasedExport = 37,
    Stage = 38,
    Summary = 39,
    Time = 40,
    TimeDimension = 41,
    UserDefinedView = 42,
    View = 43,
    WorkTable = 44,
    WorkView = 45,
};

inline constexpr std::int32_t ObjectSubTypeCount = 46;

// std::out_of_range "Invalid ObjectSubType" outside 0..45.
std::wstring ObjectSubTypeToString(ObjectSubType value);
// The whole text, ASCII letters in any case, no trimming; std::out_of_range
// "Invalid ObjectSubType" when no text matches.
ObjectSubType ObjectSubTypeFromString(std::wstring_view text);

// Which features and settings apply to objects of one type.
struct ObjectTypeInfo {
    bool HasKeyColumn = false;
    bool HasIndexes = false;
    bool HasForeignKeyIndexType = false;
    bool HasPrimaryIndexType = false;
    bool HasTableStorage = false;
    bool HasIndexStorage = false;
    bool HasTemporaryStorage = false;
    bool HasUpdateRoutine = false;
    bool HasGetRoutine = false;
    bool HasCustomRoutine = false;
    bool HasPostRoutine = false;
    bool HasScript = false;
    bool HasEndUserSetting = false;
    bool HasTargetView = false;
    bool HasTargetTable = false;
    bool HasTableNaming = false;
    bool HasOptionalCreateClause = false;
    // The type's default generation specification supports NULLs in history.
    bool HisNullSupportDefault = false;

    friend bool operator==(const ObjectTypeInfo&, const ObjectTypeInfo&) = default;
};

// std::out_of_range "Invalid object type" outside 0..33 (callers that take
// user input check 1..33 first).
const ObjectTypeInfo& GetObjectTypeInfo(ObjectType type);

}  // namespace Orvalin
