#include "KelOptions/Groups/NamingConventionHelpers.h"

#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Common/RowSet.h"

namespace Orvalin::KelOptions {
namespace {

std::wstring NamingRowKey(std::int32_t objectTypeKey, KelObjectType::NamingGroup group)
{
    return KelObjectType::GetMetaNamesObject(objectTypeKey, static_cast<std::int32_t>(group));
}

EnumToText<KelObjectType::NameType> NameTypeToTextFunction()
{
    return [](KelObjectType::NameType value) { return KelObjectType::NameTypeToText(value); };
}

EnumFromText<KelObjectType::NameType> NameTypeFromTextFunction()
{
    return [](const std::wstring& text) { return KelObjectType::NameTypeFromText(text); };
}

}  // namespace

const Dao::MetaNamesTableRow* NamingConventionHelpers::FindMetaNamesRow(const MetaNamesRows& rows,
                                                                        std::int32_t objectTypeKey,
                                                                        KelObjectType::NamingGroup group)
{
    const std::wstring wanted = NamingRowKey(objectTypeKey, group);
    for (const Dao::MetaNamesTableRow& row : rows) {
        if (EqualsIgnoreUpperCase(Rdbms::ToWString(row.mn_object), wanted))
            return &row;
    }
    return nullptr;
}

std::optional<std::wstring> NamingConventionHelpers::GetNamingPrefix(const MetaNamesRows& rows,
                                                                     std::int32_t objectTypeKey,
                                                                     KelObjectType::NamingGroup group)
{
    if (const Dao::MetaNamesTableRow* row = FindMetaNamesRow(rows, objectTypeKey, group))
        return Rdbms::ToWString(row->mn_prefix);
    return std::nullopt;
}

std::optional<std::wstring> NamingConventionHelpers::GetNamingSuffix(const MetaNamesRows& rows,
                                                                     std::int32_t objectTypeKey,
                                                                     KelObjectType::NamingGroup group)
{
    if (const Dao::MetaNamesTableRow* row = FindMetaNamesRow(rows, objectTypeKey, group))
        return Rdbms::ToWString(row->mn_postfix);
    return std::nullopt;
}

std::optional<KelObjectType::NameType> NamingConventionHelpers::GetNamingNameType(const MetaNamesRows& rows,
                                                                                  std::int32_t objectTypeKey,
                                                                                  KelObjectType::NamingGroup group)
{
    const Dao::MetaNamesTableRow* row = FindMetaNamesRow(rows, objectTypeKey, group);
    if (row == nullptr)
        return std::nullopt;
    const std::wstring name = Rdbms::ToWString(row->mn_name);
    if (name.empty())
        return std::nullopt;
    // Older repositories hold the first letter alone; only the letter counts.
    switch (name.front()) {
        case L'B':
            return KelObjectType::NameType::BaseName;
        case L'S':
            return KelObjectType::NameType::ShortName;
        case L'F':
            return KelObjectType::NameType::FullTableName;
        default:
            throw std::runtime_error("Invalid name type");
    }
}

void NamingConventionHelpers::SaveNamingRow(Dao::IMetaNamesTable& table, std::int32_t objectTypeKey,
                                            KelObjectType::NamingGroup group, const NameTypeOption& nameType,
                                            const WideStringOption& prefix, const WideStringOption& suffix)
{
    const std::wstring object = NamingRowKey(objectTypeKey, group);
    const auto row = Dao::ZeroOrOneRow(table.GetByObject(object));
    std::wstring name;
    std::wstring prefixText;
    std::wstring postfixText;
    if (row) {
        name = Rdbms::ToWString(row->mn_name);
        prefixText = Rdbms::ToWString(row->mn_prefix);
        postfixText = Rdbms::ToWString(row->mn_postfix);
    }
    if (nameType.IsAccessible())
        name = KelObjectType::NameTypeToText(*nameType.GetCurrentValue());
    if (prefix.IsAccessible())
        prefixText = *prefix.GetCurrentValue();
    if (suffix.IsAccessible())
        postfixText = *suffix.GetCurrentValue();
    if (table.UpdateByObject(object, name, prefixText, postfixText))
        return;
    // A naming row is never made here, and without one each option reads as
    // its default: a value other than that would be lost.
    const auto refuseEdited = [&](const auto& option) {
        if (option.IsAccessible() && *option.GetCurrentValue() != option.GetDefaultValue())
            throw UnsavedValueException(option,
                                        L"the repository has no naming row \"" + object + L"\" (vq_meta_names)");
    };
    refuseEdited(nameType);
    refuseEdited(prefix);
    refuseEdited(suffix);
}

NameTypeOption NamingConventionHelpers::MakeNameTypeOption(std::wstring name, std::wstring description,
                                                           KelObjectType::NameType defaultValue,
                                                           std::optional<KelObjectType::NameType> currentValue)
{
    return NameTypeOption(std::move(name), std::move(description), defaultValue, currentValue, NameTypeToTextFunction(),
                          NameTypeFromTextFunction());
}

NameTypeOption NamingConventionHelpers::MakeNameTypeOption(std::wstring name, std::wstring description,
                                                           KelObjectType::NameType defaultValue, FromElement element)
{
    return NameTypeOption(std::move(name), std::move(description), defaultValue, element, NameTypeToTextFunction(),
                          NameTypeFromTextFunction());
}

}  // namespace Orvalin::KelOptions
