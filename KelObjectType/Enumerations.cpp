/*
 * Converts three enumerations to and from their texts through one table each, which both
 * directions share, so a text written by one function is read back by its partner to the same
 * value. The shared helpers do the searching and get the error message to use when nothing
 * matches.
 */
#include "KelObjectType/Enumerations.h"

#include <stdexcept>

#include "CommonLib/EnumTextTable.h"

namespace Orvalin::KelObjectType {
namespace {

// These texts are stored as well as shown, so changing one would leave values already stored under
// the old text unmatched.
constexpr EnumText<NameType> kNameTypes[] = {
    {NameType::BaseName, L"Base name"},
    {NameType::ShortName, L"Short name"},
    {NameType::FullTableName, L"Full table name"},
};

constexpr EnumText<TargetAction> kTargetActions[] = {
    {TargetAction::SameAsSource, L"Same as Source"},
    {TargetAction::SetTarget, L"Set Target"},
};

// Values start at 1, so a zero BuildType has no entry and fails with the invalid build type
// message.
constexpr EnumText<BuildType> kBuildTypes[] = {
    {BuildType::Cursor, L"Cursor"},     {BuildType::SortedCursor, L"Sorted Cursor"},
    {BuildType::Set, L"Set"},           {BuildType::SetCursor, L"Set+Cursor"},
    {BuildType::Merge, L"Merge"},       {BuildType::BulkBind, L"Bulk Bind"},
    {BuildType::Distinct, L"Distinct"},
};

constexpr const char* kInvalidNameType = "Invalid name type";
constexpr const char* kInvalidTargetAction = "Invalid target action type";
constexpr const char* kInvalidBuildType = "Invalid build type";

}  // namespace

std::wstring NameTypeToText(NameType value)
{
    return EnumTableToText<NameType>(kNameTypes, value, kInvalidNameType);
}

NameType NameTypeFromText(std::wstring_view text)
{
    return EnumTableFromText<NameType>(kNameTypes, text, kInvalidNameType);
}

std::wstring TargetActionToText(TargetAction value)
{
    return EnumTableToText<TargetAction>(kTargetActions, value, kInvalidTargetAction);
}

TargetAction TargetActionFromText(std::wstring_view text)
{
    return EnumTableFromText<TargetAction>(kTargetActions, text, kInvalidTargetAction);
}

std::wstring BuildTypeToText(BuildType value)
{
    return EnumTableToText<BuildType>(kBuildTypes, value, kInvalidBuildType);
}

// "set+cursor" gives SetCursor, while " Set" with its leading space matches nothing and throws.
BuildType BuildTypeFromText(std::wstring_view text)
{
    return EnumTableFromText<BuildType>(kBuildTypes, text, kInvalidBuildType);
}

}  // namespace Orvalin::KelObjectType
