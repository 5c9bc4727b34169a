#include "Deployment/Xml/XapDictionary.h"

#include <array>
#include <string_view>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/ObjectTypes.h"

namespace Orvalin::Deployment {

namespace {

constexpr std::array<std::wstring_view, 23> kXapTagNames = {
    L"deploy",
    L"xml_version",
    L"",
    L"content_identifier",
    L"content_version",
    L"description",
    L"meta_version",
    L"KEL_version",
    L"",
    L"configuration",
    L"objects",
    L"connections",
    L"tables",
    L"assigned_table_types",
    L"assigned_table_type",
    L"assigned_column_types",
    L"assigned_column_type",
    L"storage_target_locations",
    L"joins",
    L"content_name",
    L"table_types",
    L"table_type",
    L"meta_full_version",
};

struct SubtypePart {
    std::wstring_view part;
    std::wstring_view letter;
};

// The class of a table type, in the order tested.
constexpr SubtypePart kSubtypeClasses[] = {
    {L"dimension", L"D"},  {L"fact", L"D"},      {L"stage", L"S"}, {L"normalized", L"N"},
    {L"data store", L"D"}, {L"aggregate", L"A"}, {L"view", L"V"},  {L"user", L"U"},
};

// The kind within the class, in the order tested; none leaves the class letter.
constexpr SubtypePart kSubtypeKinds[] = {
    {L"changing", L"C"},
    {L"previous", L"P"},
    {L"ranged", L"R"},
    {L"time", L"T"},
    {L"permanent", L"P"},
    {L"detail partition", L"P"},
    {L"rollup partition", L"Q"},
    {L"exchange", L"E"},
    {L"detail", L"D"},
    {L"rollup", L"R"},
    {L"work", L"W"},
    {L"history", L"H"},
};

constexpr std::int32_t kCustomTargetCode = 13;

}  // namespace

CXapDictionary::CXapDictionary()
    : m_typeOrder{-1, 14, 11, 4,  3,  19, 1,  8,  21, 22, 7,  6,  5,  2,  9,  26, 27,
                  28, 29, 30, 31, 32, 17, 20, 12, 18, 13, 10, 15, 16, 23, 24, 25}
{}

CString CXapDictionary::GetTagName(XapTag id) const
{
    return GetTagName(static_cast<std::int32_t>(id));
}

CString CXapDictionary::GetTagName(std::int32_t id) const
{
    if (id < 0 || static_cast<std::size_t>(id) >= kXapTagNames.size())
        return {};
    return CString(kXapTagNames[static_cast<std::size_t>(id)]);
}

CString CXapDictionary::GetTableSubtypeLetter(const CString& typeName)
{
    const std::wstring name = ToAsciiLower(typeName);
    std::wstring_view letter;
    for (const SubtypePart& entry : kSubtypeClasses) {
        if (name.find(entry.part) != std::wstring::npos) {
            letter = entry.letter;
            break;
        }
    }
    for (const SubtypePart& entry : kSubtypeKinds) {
        if (name.find(entry.part) != std::wstring::npos)
            return CString(entry.letter);
    }
    return CString(letter);
}

CString CXapDictionary::GetColumnTableName(std::int32_t type)
{
    return MetaColumnTableName(type);
}

CString CXapDictionary::GetColumnPrefix(std::int32_t type)
{
    return MetaColumnPrefix(type) + L"_";
}

CString CXapDictionary::GetTableTableName(std::int32_t type)
{
    return MetaTableName(type);
}

CString CXapDictionary::GetTablePrefix(std::int32_t type)
{
    return MetaTableColumnPrefix(type) + L"_";
}

std::int32_t CXapDictionary::GetTargetTypeCode(const CString& name)
{
    for (std::int32_t code = 1; code <= kCustomTargetCode; ++code) {
        if (EqualsIgnoreAsciiCase(name, TargetTypeDisplayName(code)))
            return code;
    }
    return EqualsIgnoreAsciiCase(name, CustomTargetText) ? kCustomTargetCode : 0;
}

}  // namespace Orvalin::Deployment
