#pragma once
// Fixed data of the option catalogue that several groups and the object type
// layer share: the documentation tab defaults, the keys and defaults of the
// custom target dates, the names custom target data types are stored under,
// the example texts of the statistics commands and the default target
// actions. The groups compose their titles and descriptions from these.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "KelObjectType/Enumerations.h"

namespace Orvalin::KelOptions {

// ---- Documentation defaults

// One documentation field of one documentable item.
struct DocumentationDefault {
    std::int32_t objectTypeKey;
    // 0 the object itself, 1 column, 2 measure, 3 measure group, 4 dimension.
    std::int32_t itemType;
    std::int32_t fieldNumber;
    std::wstring_view tabName;
    std::wstring_view label;
    bool endUser;
    bool beforeColumns;
};

inline constexpr std::size_t DocumentationDefaultCount = 85;

// Every record, in the order they are searched.
const std::array<DocumentationDefault, DocumentationDefaultCount>& DocumentationDefaults();

// The first record of the item and field; without one the texts are empty
// and both flags false (the key, item type and field are those given).
DocumentationDefault FindDocumentationDefault(std::int32_t objectTypeKey, std::int32_t itemType,
                                              std::int32_t fieldNumber);

// ---- Custom database targets

// The name custom database targets are shown with in titles.
inline constexpr std::wstring_view CustomTargetTypeName = L"Custom";

struct CustomTargetDateDefault {
    std::wstring_view key;
    std::wstring_view defaultValue;
};

// Stored under these keys, paired positionally with the options of the
// custom targets' default values section.
inline constexpr std::array<CustomTargetDateDefault, 5> CustomTargetDateDefaults{{
    {L"StartDateForInitialMember", L"CAST('1900-01-01 00:00:00' AS TIMESTAMP)"},
    {L"EndDateForCurrentMember", L"CAST('2999-12-31 00:00:00' AS TIMESTAMP)"},
    {L"StartDateForNewMemberEntry", L"CAST(CURRENT_TIMESTAMP AS TIMESTAMP)"},
    {L"EndDateForExpiringMemberEntry", L"DATEADD(DAYS, -1, CAST(CURRENT_TIMESTAMP AS TIMESTAMP))"},
    {L"LoadDateTransformation", L"CAST(CURRENT_TIMESTAMP AS TIMESTAMP)"},
}};

struct CustomTargetDataTypeName {
    std::wstring_view column;
    std::wstring_view attributeName;
};

// The database type attribute each DSS column's custom target data type is
// stored under. dss_load_date has no " Data Type" suffix; the data vault
// group shares the names of dss_change_hash and dss_multi_active_sequence.
inline constexpr std::array<CustomTargetDataTypeName, 11> CustomTargetDataTypeNames{{
    {L"dss_create_time", L"dss_create_time Data Type"},
    {L"dss_update_time", L"dss_update_time Data Type"},
    {L"dss_start_date", L"dss_start_date Data Type"},
    {L"dss_end_date", L"dss_end_date Data Type"},
    {L"dss_current_flag", L"dss_current_flag Data Type"},
    {L"dss_count", L"dss_count Data Type"},
    {L"dss_change_hash", L"dss_change_hash Data Type"},
    {L"dss_load_date", L"dss_load_date"},
    {L"dss_record_source", L"dss_record_source Data Type"},
    {L"dss_version", L"dss_version Data Type"},
    {L"dss_multi_active_sequence", L"dss_multi_active_sequence Data Type"},
}};

// The attribute name of a DSS column's custom target data type; none for a
// column outside the table (compared exactly).
std::optional<std::wstring_view> FindCustomTargetDataTypeName(std::wstring_view column);

// ---- Statistics commands

// Follows each description of a generated code statistics command.
inline constexpr std::wstring_view GeneratedCodeStatisticsExample =
    L"\nCommand Call Example:\n\nBEGIN\n  dbms_stats.gather_table_stats(ownname=>USER,tabname=>'$TABLE$',"
    L"estimate_percent=>10);\nEND;\n";

// Follows each description of a storage statistics command, the index
// commands included.
inline constexpr std::wstring_view StorageStatisticsExample =
    L"\nCommand Call Example:\n\nAnalyze\n  analyze table $TABLE$ estimate statistics sample 35 percent\n\n"
    L"Statistics\n  BEGIN\n    dbms_stats.gather_table_stats(ownname=>'$SCHEMA$',tabname=>'$TABLE$',"
    L"estimate_percent=>'10');\n  END;\n";

// ---- Default targets

// The default target action of an object type key: "Set Target" for load
// tables (8) and the retro types (21, 22), "Same as Source" for every other
// key of 1 to 33. std::out_of_range "Invalid object type" outside.
KelObjectType::TargetAction DefaultTargetAction(std::int32_t objectTypeKey);

}  // namespace Orvalin::KelOptions
