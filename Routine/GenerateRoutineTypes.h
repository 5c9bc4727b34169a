#pragma once
// The request, the result and the enumerations of routine generation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Orvalin::Routine {

enum class RoutineOperation : std::int32_t { Update = 0, Custom = 1, Load = 2, PostLoad = 3 };
enum class RoutineType : std::int32_t { Procedure = 0, Script = 1 };
enum class RoutineOwnerType : std::int32_t { Object = 0, SourceMapping = 1 };
enum class ExistingRoutineMode : std::int32_t { Refuse = 0, VersionAndDelete = 1, VersionAndModify = 2 };

// "Update", "Custom", "Load", "Post-Load"; nothing for another value.
std::optional<std::wstring> RoutineOperationToText(RoutineOperation operation);
// The whole text against those four, ASCII letters in any case, blanks kept.
std::optional<RoutineOperation> RoutineOperationFromText(std::string_view text);
// "Procedure", "Script"; nothing for another value.
std::optional<std::wstring> RoutineTypeToText(RoutineType type);
// "Object", "Source-Mapping"; nothing for another value.
std::optional<std::wstring> RoutineOwnerTypeToText(RoutineOwnerType type);

struct GenerateRoutineOptions {
    // Absent: objects first, then source mappings.
    std::optional<RoutineOwnerType> routineOwnerType;
    std::wstring routineOwnerName;
    std::optional<RoutineOperation> routineOperation;
    std::optional<RoutineType> routineType;
    std::optional<std::wstring> routineName;
    std::optional<std::wstring> routinePurpose;
    std::optional<std::wstring> routineAuthor;
    std::optional<std::wstring> routineStatus;
    std::optional<std::wstring> templateName;
    bool noDisplaceExistingLinkedRoutine = false;
    ExistingRoutineMode existingRoutineMode = ExistingRoutineMode::Refuse;
    std::optional<std::wstring> userName;
};

struct GenerateRoutineSuccessInfo {
    // 1 (procedure) or 3 (script).
    std::int32_t objectTypeKey = 0;
    std::int32_t routineKey = 0;
    std::wstring routineName;
};

// A failure meant for the user: thrown by the steps of a generation and
// returned by the generation as its result.
struct GenerateRoutineFailureInfo {
    std::wstring message;
};

}  // namespace Orvalin::Routine
