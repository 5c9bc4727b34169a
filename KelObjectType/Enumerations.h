#pragma once
// The enumerations of object naming and routine building that the repository
// options show and store as texts, with their two conversions each. From text
// compares the whole text with the ASCII letters in any case, no trimming,
// and takes the first equal text in value order.
#include <cstdint>
#include <string>
#include <string_view>

namespace Orvalin::KelObjectType {

// From which name of an object a derived name (index, key column, source
// mapping) is built.
enum class NameType : std::int32_t {
    BaseName = 0,
    ShortName = 1,
    FullTableName = 2,
};

// How the default target of new objects of a type is chosen.
enum class TargetAction : std::int32_t {
    SameAsSource = 0,
    SetTarget = 1,
};

// How an update procedure processes its rows.
enum class BuildType : std::int32_t {
    Cursor = 1,
    SortedCursor = 2,
    Set = 3,
    SetCursor = 4,
    Merge = 5,
    BulkBind = 6,
    Distinct = 7,
};

// Each failure is a std::runtime_error: "Invalid name type".
std::wstring NameTypeToText(NameType value);
NameType NameTypeFromText(std::wstring_view text);

// "Invalid target action type".
std::wstring TargetActionToText(TargetAction value);
TargetAction TargetActionFromText(std::wstring_view text);

// "Invalid build type".
std::wstring BuildTypeToText(BuildType value);
BuildType BuildTypeFromText(std::wstring_view text);

}  // namespace Orvalin::KelObjectType
