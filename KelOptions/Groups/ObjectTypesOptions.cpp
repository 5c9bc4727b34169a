#include "KelOptions/Groups/ObjectTypesOptions.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "KelObjectType/ObjectSubTypes.h"
#include "KelOptions/Groups/ObjectTypeEntries.h"
#include "KelOptions/ObjectTypeColours.h"
#include "KelOptions/OptionGroupHelpers.h"

namespace Orvalin::KelOptions {
namespace {
// Named apart from the other groups' helpers: the groups share batch builds.
namespace ObjectTypesParts {

using KelObjectType::ObjectTypeConfig;
using namespace ObjectTypeEntries;

constexpr std::uint32_t NameMaximum = 64;

MetadataRepositoryType RepositoryTypeOf(std::int32_t rdbmsType)
{
    return static_cast<MetadataRepositoryType>(rdbmsType);
}

// The sub type's name, or the empty text for a code without one.
std::wstring SubTypeName(wchar_t code, std::int32_t rdbmsType, std::int32_t key)
{
    const auto entry = LookupObjectSubType(code, RepositoryTypeOf(rdbmsType), static_cast<ObjectType>(key));
    return entry ? entry->displayName : std::wstring();
}

// The codes the repository's type offers for the key and the retired codes
// its objects still carry, as names, in UTF-16 code unit order without
// repeats. The names are the sub type table's, all in the Basic
// Multilingual Plane, where code point order is code unit order.
std::vector<std::wstring> AllowedSubTypeNames(std::int32_t key, std::int32_t rdbmsType, const ObjectSubTypeUsage& usage)
{
    std::vector<wchar_t> codes =
        GetObjectSubTypesForRepositoryType(RepositoryTypeOf(rdbmsType), static_cast<ObjectType>(key));
    for (const Dao::FindDeprecatedObjectUsageJoinRow& row : usage.deprecatedUsages) {
        const std::wstring code = Rdbms::ToWString(row.SubType);
        if (row.ObjType.ToOptional() == key && !code.empty())
            codes.push_back(code.front());
    }
    std::vector<std::wstring> names;
    for (const wchar_t code : codes)
        names.push_back(SubTypeName(code, rdbmsType, key));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The name of the key's default code; the empty text when it has none.
std::wstring DefaultSubTypeName(std::int32_t key, std::int32_t rdbmsType)
{
    const wchar_t code = DefaultObjectSubTypeCode(static_cast<ObjectType>(key));
    return code == NoObjectSubTypeCode ? std::wstring() : SubTypeName(code, rdbmsType, key);
}

// The repository's type or another type objects may be created on offers
// sub types for the key, or objects of the type still carry a retired one.
bool HasSubTypes(std::int32_t key, std::int32_t rdbmsType, const ObjectSubTypeUsage& usage)
{
    if (!ObjectSubTypeCodes(rdbmsType, key).empty())
        return true;
    for (const std::int32_t type : usage.targetRdbmsTypes) {
        if (!ObjectSubTypeCodes(type, key).empty())
            return true;
    }
    return std::any_of(
        usage.deprecatedUsages.begin(), usage.deprecatedUsages.end(),
        [key](const Dao::FindDeprecatedObjectUsageJoinRow& row) { return row.ObjType.ToOptional() == key; });
}

// The option of an entry; a colour entry names which of its two.
struct WholeEntry {
    template <typename Option>
    const Option& operator()(const Option& option) const
    {
        return option;
    }
};

// Each accessible option of the section whose key is one of the
// repository's own types (an entry of `stored`, the section as read from
// the repository) hands its value to the configuration of its key; with
// `changedOnly`, only a value that differs from what the row reads as, so
// that a value the row does not hold (a name, colour or icon left to its
// default) is not written as though the user had given it.
// A type the file gives values to whose row the repository lacks (`made`)
// takes them all: its row is made.
template <typename Section, typename Apply, typename Pick = WholeEntry>
void ApplyOwn(const Section& section, const Section& stored, const std::set<ObjectType>& made,
              std::vector<ObjectTypeConfig>& configs, bool changedOnly, const Apply& apply, const Pick& pick = {})
{
    for (const auto& [key, entry] : section) {
        const auto own = stored.find(key);
        const auto& option = pick(entry);
        if (!option.IsAccessible() || (own == stored.end() && !made.contains(key)))
            continue;
        if (changedOnly && own != stored.end() && *option.GetCurrentValue() == *pick(own->second).GetCurrentValue())
            continue;
        apply(ConfigOf(configs, key), *option.GetCurrentValue());
    }
}

// The first accessible option of the key in the section that is not its
// default; null when none is.
template <typename Section, typename Pick = WholeEntry>
const IOption* FirstGivenOption(const Section& section, ObjectType key, const Pick& pick = {})
{
    const auto found = section.find(key);
    if (found == section.end())
        return nullptr;
    const auto& option = pick(found->second);
    if (!option.IsAccessible() || *option.GetCurrentValue() == option.GetDefaultValue())
        return nullptr;
    return &option;
}

template <typename SubGroup>
void AddEntries(std::vector<IterateAndSearchEntry>& entries, const std::wstring& groupName, SubGroup& subGroup)
{
    auto& section = subGroup.GetSection();
    const auto add = [&](IOption& option) {
        entries.push_back(
            {JoinOptionPath({groupName, subGroup.GetName(), section.GetName(), option.GetName()}), &option});
    };
    for (auto& [key, value] : section) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, ObjectTypeColourOption>) {
            add(value.diagram);
            add(value.text);
        } else {
            add(value);
        }
    }
}

}  // namespace ObjectTypesParts
}  // namespace

ObjectTypesOptions::ObjectTypesOptions(const InternalOptionsContext& context,
                                       const std::vector<KelObjectType::ObjectTypeConfig>& configs,
                                       const ObjectSubTypeUsage& usage)
    : ObjectTypesOptions(context.Settings().rdbmsType, &configs, nullptr, usage)
{}

ObjectTypesOptions::ObjectTypesOptions(const InternalOptionsContext& context, XmlElement groupElement,
                                       const ObjectSubTypeUsage& usage)
    : ObjectTypesOptions(context.Settings().rdbmsType, nullptr, groupElement, usage)
{}

ObjectTypesOptions::ObjectTypesOptions(std::int32_t rdbmsType,
                                       const std::vector<KelObjectType::ObjectTypeConfig>* configs,
                                       XmlElement groupElement, const ObjectSubTypeUsage& usage)
    : TopLevelGroup(L"Object Types"),
      m_availability(L"Object Type Availability", L"Object Type Availability",
                     L"Specify the object types that are available"),
      m_names(L"Object Type Names", L"Object Type Name", L"Specify the name for each object type"),
      m_order(L"Object Type Ordering in Object Tree", L"Object Type Order",
              L"Specify the order of each object type as it will appear in the builder object tree"),
      m_endUser(L"Object Type End User Setting", L"Object Type End User Visible",
                L"Specify if the object type will be visible to end users"),
      m_icon(L"Object Type Icon", L"All Object Type Icons", L"Choose a set of icons to use for the types of objects"),
      m_colour(L"Object Type Colour", L"Object Type Diagram Colour",
               L"Specify the color of each object type as seen in the diagrams"),
      m_subTypes(L"Object Type Sub Types", L"Object Default Sub Type", L"Specify the default sub types"),
      m_rdbmsType(rdbmsType),
      m_usage(usage)
{
    using namespace ObjectTypesParts;
    using namespace ObjectTypeEntries;

    // From the repository the keys of its object types, from a file the
    // keys 1 to 32, both in key order.
    const std::vector<EntrySource> sources = EntrySources(configs);
    const auto elementOf = [groupElement](const auto& subGroup) {
        return SelectChildElement(SelectChildElement(groupElement, subGroup.GetName()),
                                  subGroup.GetSection().GetName());
    };
    const auto offered = [rdbmsType](std::int32_t key) { return key != 14 && IsObjectTypeOffered(key, rdbmsType); };

    FillMap(m_availability.GetSection(), elementOf(m_availability), sources, offered,
            [](const EntrySource& source, std::uint32_t) {
                const bool retiring = source.key == 15 || source.key == 16;
                const std::wstring name = DisplayNameOf(source.key);
                std::optional<bool> stored;
                if (source.config != nullptr)
                    stored = !(source.config->Position && *source.config->Position == 0);
                return MakeOption<ObjectTypeAvailabilityOption>(
                    source, source.map, retiring ? name + L" (soon to be deprecated)" : name,
                    L"If enabled then this object type will be available for use.", !retiring, stored);
            });

    FillMap(m_names.GetSection(), elementOf(m_names), sources, offered, [](const EntrySource& source, std::uint32_t) {
        const std::wstring name = DisplayNameOf(source.key);
        std::optional<std::wstring> stored;
        if (source.config != nullptr)
            stored = source.config->Description;
        return MakeOption<ObjectTypeNamesOption>(source, source.map, name, L"Repository naming for " + name, name,
                                                 stored, std::optional<std::uint32_t>(1u),
                                                 std::optional<std::uint32_t>(NameMaximum));
    });

    FillMap(m_order.GetSection(), elementOf(m_order), sources, offered,
            [](const EntrySource& source, std::uint32_t runningIndex) {
                const std::wstring name = DisplayNameOf(source.key);
                std::optional<std::uint32_t> stored;
                if (source.config != nullptr && source.config->Position)
                    stored = static_cast<std::uint32_t>(*source.config->Position);
                return MakeOption<ObjectTypeOrderOption>(
                    source, source.map, name, L"Position of " + name + L" in Object Tree", runningIndex, stored,
                    std::optional<std::uint32_t>(), std::optional<std::uint32_t>());
            });

    FillMap(
        m_endUser.GetSection(), elementOf(m_endUser), sources,
        [&offered](std::int32_t key) {
            return offered(key) && GetObjectTypeInfo(static_cast<ObjectType>(key)).HasEndUserSetting;
        },
        [](const EntrySource& source, std::uint32_t) {
            const std::wstring name = DisplayNameOf(source.key);
            std::optional<bool> stored;
            if (source.config != nullptr)
                stored = source.config->EndUserVisible;
            return MakeOption<ObjectTypeEndUserSettingOption>(
                source, source.map, name,
                L"Whether or not " + name + L" will be visible to End Users and included in their documentation", true,
                stored);
        });

    FillMap(m_icon.GetSection(), elementOf(m_icon), sources, offered, [](const EntrySource& source, std::uint32_t) {
        const std::wstring name = DisplayNameOf(source.key);
        std::optional<std::wstring> stored;
        if (source.config != nullptr)
            stored = source.config->IconFileName;
        return MakeOption<ObjectTypeIconOption>(
            source, source.map, name + L" Icon", L"Specify the icon for objects of type " + name,
            std::wstring(L"<Default>"), stored, std::optional<std::uint32_t>(), std::optional<std::uint32_t>());
    });

    // A colour the options string lacks reads as 0, not as the default.
    FillMap(m_colour.GetSection(), elementOf(m_colour), sources, offered, [](const EntrySource& source, std::uint32_t) {
        const std::wstring name = DisplayNameOf(source.key);
        std::optional<std::uint32_t> diagram, text;
        if (source.config != nullptr) {
            diagram = static_cast<std::uint32_t>(source.config->ObjColor.value_or(0));
            text = static_cast<std::uint32_t>(source.config->ObjColorTxt.value_or(0));
        }
        return ObjectTypeColourOption{
            MakeOption<UnsignedInt32Option>(source, source.map, name + L" Diagram Colour",
                                            L"Colour of " + name + L" in the generated diagrams",
                                            DefaultBackgroundColour(source.key), diagram,
                                            std::optional<std::uint32_t>(), std::optional<std::uint32_t>()),
            MakeOption<UnsignedInt32Option>(source, source.map, name + L" Diagram Text Colour",
                                            L"Colour of the text for " + name + L" in the generated diagrams",
                                            DefaultTextColour(source.key), text, std::optional<std::uint32_t>(),
                                            std::optional<std::uint32_t>())};
    });

    FillMap(
        m_subTypes.GetSection(), elementOf(m_subTypes), sources,
        [&offered, rdbmsType, &usage](std::int32_t key) { return offered(key) && HasSubTypes(key, rdbmsType, usage); },
        [rdbmsType, &usage](const EntrySource& source, std::uint32_t) {
            const std::wstring name = DisplayNameOf(source.key);
            std::vector<std::wstring> allowed = AllowedSubTypeNames(source.key, rdbmsType, usage);
            std::optional<std::wstring> stored;
            if (source.config != nullptr && source.config->ObjSubType && !source.config->ObjSubType->empty()) {
                if (auto entry = LookupObjectSubType(source.config->ObjSubType->front(), RepositoryTypeOf(rdbmsType),
                                                     static_cast<ObjectType>(source.key)))
                    stored = entry->displayName;
            }
            return MakeOption<ObjectTypeSubTypesOption>(
                source, source.map, L"Default Sub Type for " + name + L" Objects",
                L"Set the default Sub Type for " + name + L" Objects", DefaultSubTypeName(source.key, rdbmsType),
                stored, std::move(allowed));
        });
}

void ObjectTypesOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    using namespace ObjectTypesParts;

    const std::shared_ptr<Dao::IObjTypeTable> table = dataAccess.GetObjTypeTable();
    const std::vector<ObjectTypeConfig> read = KelObjectType::LoadObjectTypeConfigs(table);
    // The group as the repository holds it now: the types it has rows of
    // class 'U' for, with the values those rows read as. A type of the file
    // without such a row is no object type of this repository, and its row
    // of another class is not the file's to change.
    const ObjectTypesOptions stored(m_rdbmsType, &read, nullptr, m_usage);
    std::vector<ObjectTypeConfig> configs = read;

    // A type the file gives a value other than its default to, and that has
    // no row at all, gets one; a row of another class is no object type of
    // the repository's own, and not the file's to change: the value is
    // refused.
    std::set<ObjectType> made;
    const auto diagram = [](const ObjectTypeColourOption& colours) -> const UnsignedInt32Option& {
        return colours.diagram;
    };
    const auto text = [](const ObjectTypeColourOption& colours) -> const UnsignedInt32Option& { return colours.text; };
    for (const auto& [key, name] : m_names.GetSection()) {
        if (stored.m_names.GetSection().contains(key))
            continue;
        const IOption* given = FirstGivenOption(m_names.GetSection(), key);
        for (const IOption* option :
             {FirstGivenOption(m_order.GetSection(), key), FirstGivenOption(m_availability.GetSection(), key),
              FirstGivenOption(m_endUser.GetSection(), key), FirstGivenOption(m_icon.GetSection(), key),
              FirstGivenOption(m_colour.GetSection(), key, diagram), FirstGivenOption(m_colour.GetSection(), key, text),
              FirstGivenOption(m_subTypes.GetSection(), key)}) {
            if (given == nullptr)
                given = option;
        }
        if (given == nullptr)
            continue;
        const auto row = Dao::ZeroOrOneRow(table->GetByTypeKey(static_cast<std::int32_t>(key)));
        if (row)
            throw UnsavedValueException(
                *given, L"the repository's row of " + ObjectTypeDisplayName(static_cast<std::int32_t>(key)) +
                            L" (vq_obj_type, object type key " + std::to_wstring(static_cast<std::int32_t>(key)) +
                            L") is of class \"" + Rdbms::ToWString(row->ot_class) +
                            L"\", not one of the repository's own object types");
        made.insert(key);
    }

    ApplyOwn(m_names.GetSection(), stored.m_names.GetSection(), made, configs, true,
             [](ObjectTypeConfig& config, const std::wstring& name) { config.Description = name; });
    ApplyOwn(m_order.GetSection(), stored.m_order.GetSection(), made, configs, true,
             [](ObjectTypeConfig& config, std::uint32_t position) {
                 config.Position = static_cast<std::int32_t>(position);
             });
    // An unavailable type keeps position 0 whatever its order.
    ApplyOwn(m_availability.GetSection(), stored.m_availability.GetSection(), made, configs, false,
             [](ObjectTypeConfig& config, bool available) {
                 if (!available)
                     config.Position = 0;
             });
    ApplyOwn(m_endUser.GetSection(), stored.m_endUser.GetSection(), made, configs, true,
             [](ObjectTypeConfig& config, bool visible) { config.EndUserVisible = visible; });
    ApplyOwn(m_icon.GetSection(), stored.m_icon.GetSection(), made, configs, true,
             [](ObjectTypeConfig& config, const std::wstring& icon) { config.IconFileName = icon; });
    ApplyOwn(
        m_colour.GetSection(), stored.m_colour.GetSection(), made, configs, true,
        [](ObjectTypeConfig& config, std::uint32_t colour) { config.ObjColor = static_cast<std::int32_t>(colour); },
        diagram);
    ApplyOwn(
        m_colour.GetSection(), stored.m_colour.GetSection(), made, configs, true,
        [](ObjectTypeConfig& config, std::uint32_t colour) { config.ObjColorTxt = static_cast<std::int32_t>(colour); },
        text);
    const MetadataRepositoryType repositoryType = RepositoryTypeOf(m_rdbmsType);
    ApplyOwn(m_subTypes.GetSection(), stored.m_subTypes.GetSection(), made, configs, true,
             [repositoryType](ObjectTypeConfig& config, const std::wstring& name) {
                 if (const auto code =
                         FindObjectSubTypeCodeByName(repositoryType, static_cast<ObjectType>(config.TypeKey), name))
                     config.ObjSubType = std::wstring(1, *code);
                 else
                     config.ObjSubType.reset();
             });

    ObjectTypeEntries::SaveChangedConfigs(dataAccess, m_rdbmsType, read, configs);
}

void ObjectTypesOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_availability, m_names, m_order, m_endUser, m_icon, m_colour, m_subTypes);
}

void ObjectTypesOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    using ObjectTypesParts::AddEntries;
    AddEntries(entries, GetName(), m_availability);
    AddEntries(entries, GetName(), m_names);
    AddEntries(entries, GetName(), m_order);
    AddEntries(entries, GetName(), m_endUser);
    AddEntries(entries, GetName(), m_icon);
    AddEntries(entries, GetName(), m_colour);
    AddEntries(entries, GetName(), m_subTypes);
}

std::unique_ptr<TopLevelGroup> ObjectTypesOptions::FromRepository(const InternalOptionsContext& context,
                                                                  const RepositoryOptionsData& data, IDataAccessLayer&)
{
    return std::make_unique<ObjectTypesOptions>(context, data.objectTypeConfigs, data.objectSubTypeUsage);
}

std::unique_ptr<TopLevelGroup> ObjectTypesOptions::FromXml(const InternalOptionsContext& context,
                                                           XmlElement groupElement, const FileOptionsData& data,
                                                           IDataAccessLayer&)
{
    return std::make_unique<ObjectTypesOptions>(context, groupElement, data.objectSubTypeUsage);
}

}  // namespace Orvalin::KelOptions
