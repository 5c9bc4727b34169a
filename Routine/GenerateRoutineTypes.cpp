#include "Routine/GenerateRoutineTypes.h"

#include <cstddef>
#include <iterator>

#include "CommonLib/CaseCompare.h"

namespace Orvalin::Routine {
namespace {

constexpr std::string_view kOperationTexts[] = {"Update", "Custom", "Load", "Post-Load"};
constexpr std::wstring_view kOperationWideTexts[] = {L"Update", L"Custom", L"Load", L"Post-Load"};
constexpr std::wstring_view kTypeTexts[] = {L"Procedure", L"Script"};
constexpr std::wstring_view kOwnerTypeTexts[] = {L"Object", L"Source-Mapping"};

template <std::size_t N>
std::optional<std::wstring> TextOf(const std::wstring_view (&texts)[N], std::int32_t value)
{
    if (value < 0 || value >= static_cast<std::int32_t>(N))
        return std::nullopt;
    return std::wstring(texts[value]);
}

}  // namespace

std::optional<std::wstring> RoutineOperationToText(RoutineOperation operation)
{
    return TextOf(kOperationWideTexts, static_cast<std::int32_t>(operation));
}

std::optional<RoutineOperation> RoutineOperationFromText(std::string_view text)
{
    for (std::size_t i = 0; i < std::size(kOperationTexts); ++i)
        if (EqualsIgnoreAsciiCase(kOperationTexts[i], text))
            return static_cast<RoutineOperation>(i);
    return std::nullopt;
}

std::optional<std::wstring> RoutineTypeToText(RoutineType type)
{
    return TextOf(kTypeTexts, static_cast<std::int32_t>(type));
}

std::optional<std::wstring> RoutineOwnerTypeToText(RoutineOwnerType type)
{
    return TextOf(kOwnerTypeTexts, static_cast<std::int32_t>(type));
}

}  // namespace Orvalin::Routine
