#include "KelOptions/Groups/MetadataVersioningOptions.h"

#include <utility>

namespace Orvalin::KelOptions {
namespace {

using VersioningSettings = Dao::IMetaTable::VersioningSettings;

constexpr const wchar_t* VersioningName = L"Metadata Versioning";
constexpr const wchar_t* VersioningSectionDescription = L"Versioning options for metadata objects.";

struct VersioningSwitch {
    const wchar_t* name;
    // What is changed: "... written before the <change>."
    const wchar_t* change;
    bool VersioningSettings::*setting;
};

constexpr std::array<VersioningSwitch, MetadataVersioningSection::SwitchCount> VersioningSwitches{{
    {L"Auto-Version before Table Delete", L"table is deleted", &VersioningSettings::tableDelete},
    {L"Auto-Version before Table Alter/Create", L"table is altered/created", &VersioningSettings::tableCreate},
    {L"Auto-Version before Procedure Delete", L"procedure is deleted", &VersioningSettings::procDelete},
    {L"Auto-Version before Procedure Compile", L"procedure is compiled", &VersioningSettings::procCompile},
    {L"Auto-Version before Script Delete", L"script is deleted", &VersioningSettings::scriptDelete},
    {L"Auto-Version before Script Save", L"script is saved", &VersioningSettings::scriptSave},
    {L"Auto-Version before Connection Delete", L"connection is deleted", &VersioningSettings::connectDelete},
    {L"Auto-Version before Connection Save", L"connection is saved", &VersioningSettings::connectSave},
    {L"Auto-Version before Index Delete", L"index is deleted", &VersioningSettings::indexDelete},
    {L"Auto-Version before Template Delete", L"template is deleted", &VersioningSettings::templateDelete},
    {L"Auto-Version before Template Save", L"template is saved", &VersioningSettings::templateSave},
}};

std::wstring SwitchDescription(const VersioningSwitch& entry)
{
    return std::wstring(L"A version of the metadata is written before the ") + entry.change + L".";
}

template <std::size_t... I>
std::array<BooleanOption, sizeof...(I)> MakeSwitches(const std::optional<VersioningSettings>& settings,
                                                     std::index_sequence<I...>)
{
    return {BooleanOption(VersioningSwitches[I].name, SwitchDescription(VersioningSwitches[I]), false,
                          settings ? (*settings).*VersioningSwitches[I].setting : false)...};
}

template <std::size_t... I>
std::array<BooleanOption, sizeof...(I)> MakeSwitches(XmlElement element, std::index_sequence<I...>)
{
    return {BooleanOption(VersioningSwitches[I].name, SwitchDescription(VersioningSwitches[I]), false,
                          FromElement{SelectChildElement(element, VersioningSwitches[I].name)})...};
}

}  // namespace

MetadataVersioningSection::MetadataVersioningSection(const std::optional<VersioningSettings>& settings)
    : OptionSection(VersioningName, VersioningSectionDescription),
      m_switches(MakeSwitches(settings, std::make_index_sequence<SwitchCount>()))
{}

MetadataVersioningSection::MetadataVersioningSection(XmlElement element)
    : OptionSection(VersioningName, VersioningSectionDescription),
      m_switches(MakeSwitches(element, std::make_index_sequence<SwitchCount>()))
{}

void MetadataVersioningSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    for (const BooleanOption& option : m_switches)
        BuildOptionsXml(document, element, option);
}

VersioningSettings MetadataVersioningSection::Settings() const
{
    VersioningSettings settings;
    for (std::size_t i = 0; i < SwitchCount; ++i) {
        const std::optional<bool>& current = m_switches[i].GetCurrentValue();
        settings.*VersioningSwitches[i].setting = current ? *current : m_switches[i].GetDefaultValue();
    }
    return settings;
}

MetadataVersioningOptions::MetadataVersioningOptions(const std::optional<VersioningSettings>& settings)
    : TopLevelGroup(VersioningName), m_section(settings)
{}

MetadataVersioningOptions::MetadataVersioningOptions(XmlElement groupElement)
    : TopLevelGroup(VersioningName), m_section(SelectChildElement(groupElement, VersioningName))
{}

void MetadataVersioningOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const std::shared_ptr<Dao::IMetaTable> table = dataAccess.GetMetaTable();
    table->WriteVersioningSettings(m_section.Settings());
}

void MetadataVersioningOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_section);
}

void MetadataVersioningOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    for (BooleanOption& option : m_section.Switches())
        AddSectionEntries(entries, GetName(), m_section, {&option});
}

std::unique_ptr<TopLevelGroup> MetadataVersioningOptions::FromRepository(const InternalOptionsContext&,
                                                                         const RepositoryOptionsData&,
                                                                         IDataAccessLayer& dataAccess)
{
    return std::make_unique<MetadataVersioningOptions>(dataAccess.GetMetaTable()->ReadVersioningSettings());
}

std::unique_ptr<TopLevelGroup> MetadataVersioningOptions::FromXml(const InternalOptionsContext&,
                                                                  XmlElement groupElement, const FileOptionsData&,
                                                                  IDataAccessLayer&)
{
    return std::make_unique<MetadataVersioningOptions>(groupElement);
}

}  // namespace Orvalin::KelOptions
