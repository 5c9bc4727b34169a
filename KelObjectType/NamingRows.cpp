#include "KelObjectType/NamingRows.h"

#include <iterator>
#include <stdexcept>
#include <string_view>

#include "KelObjectType/NamingDefaults.h"

namespace Orvalin::KelObjectType {
namespace {

struct GroupTexts {
    std::wstring_view text;
    std::wstring_view word;
};

constexpr GroupTexts kGroups[] = {
    {L"Source Mapping", L"source"}, {L"Index", L"index"},
    {L"Key Column", L"key"},        {L"Post Procedure", L"load"},
    {L"Update Script", L"script"},  {L"Custom Procedure", L"build"},
    {L"Get Procedure", L"get"},     {L"Update Procedure", L"update"},
};

const GroupTexts* FindGroup(std::int32_t group)
{
    if (group < 0 || group >= static_cast<std::int32_t>(std::size(kGroups)))
        return nullptr;
    return &kGroups[group];
}

bool IsProcedureGroup(std::int32_t group)
{
    return group == 5 || group == 6 || group == 7;
}

}  // namespace

std::wstring NamingGroupToString(NamingGroup group)
{
    if (const auto* texts = FindGroup(static_cast<std::int32_t>(group)))
        return std::wstring(texts->text);
    throw std::runtime_error("Invalid naming group value");
}

std::wstring GetMetaNamesObject(std::int32_t objectTypeKey, std::int32_t group)
{
    const NamingDefault& entry = GetNamingDefaultByKey(objectTypeKey);
    std::wstring stem = entry.baseName;
    if (IsProcedureGroup(group)) {
        if (objectTypeKey == 27)
            stem = L"normal";
        else if (objectTypeKey == 29 || objectTypeKey == 30)
            stem = entry.displayName;
    }
    std::wstring object = stem + L"_";
    if (const auto* texts = FindGroup(group))
        object += texts->word;
    return object;
}

}  // namespace Orvalin::KelObjectType
