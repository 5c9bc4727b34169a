#include "KelObjectType/Enumerations.h"

#include <span>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"

namespace Orvalin::KelObjectType {
namespace {

template <typename E>
struct EnumText {
    E value;
    std::wstring_view text;
};

constexpr EnumText<NameType> kNameTypes[] = {
    {NameType::BaseName, L"Base name"},
    {NameType::ShortName, L"Short name"},
    {NameType::FullTableName, L"Full table name"},
};

constexpr EnumText<TargetAction> kTargetActions[] = {
    {TargetAction::SameAsSource, L"Same as Source"},
    {TargetAction::SetTarget, L"Set Target"},
};

constexpr EnumText<BuildType> kBuildTypes[] = {
    {BuildType::Cursor, L"Cursor"},     {BuildType::SortedCursor, L"Sorted Cursor"},
    {BuildType::Set, L"Set"},           {BuildType::SetCursor, L"Set+Cursor"},
    {BuildType::Merge, L"Merge"},       {BuildType::BulkBind, L"Bulk Bind"},
    {BuildType::Distinct, L"Distinct"},
};

template <typename E>
std::wstring ToText(std::span<const EnumText<E>> table, E value, const char* failure)
{
    for (const auto& entry : table)
        if (entry.value == value)
            return std::wstring(entry.text);
    throw std::runtime_error(failure);
}

template <typename E>
E FromText(std::span<const EnumText<E>> table, std::wstring_view text, const char* failure)
{
    for (const auto& entry : table)
        if (EqualsIgnoreAsciiCase(entry.text, text))
            return entry.value;
    throw std::runtime_error(failure);
}

constexpr const char* kInvalidNameType = "Invalid name type";
constexpr const char* kInvalidTargetAction = "Invalid target action type";
constexpr const char* kInvalidBuildType = "Invalid build type";

}  // namespace

std::wstring NameTypeToText(NameType value)
{
    return ToText<NameType>(kNameTypes, value, kInvalidNameType);
}

NameType NameTypeFromText(std::wstring_view text)
{
    return FromText<NameType>(kNameTypes, text, kInvalidNameType);
}

std::wstring TargetActionToText(TargetAction value)
{
    return ToText<TargetAction>(kTargetActions, value, kInvalidTargetAction);
}

TargetAction TargetActionFromText(std::wstring_view text)
{
    return FromText<TargetAction>(kTargetActions, text, kInvalidTargetAction);
}

std::wstring BuildTypeToText(BuildType value)
{
    return ToText<BuildType>(kBuildTypes, value, kInvalidBuildType);
}

BuildType BuildTypeFromText(std::wstring_view text)
{
    return FromText<BuildType>(kBuildTypes, text, kInvalidBuildType);
}

}  // namespace Orvalin::KelObjectType
