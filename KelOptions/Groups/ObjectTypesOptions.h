#pragma once
// Group 2, "Object Types": per object type the repository offers, whether it
// is available, its name, its place in the object tree, whether end users
// see it, its icon, its two diagram colours and the default sub type of new
// objects. Everything lives in the type's vq_obj_type row: the name, the
// position (0 also meaning "not available") and the end-user flag in
// columns, the rest as items of its options string.
//
// Seven sub-groups of one section each; every section holds one entry per
// object type key in ascending key order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KelObjectType/ObjectTypeConfig.h"
#include "KelOptions/OptionGroupHelpers.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {

using ObjectTypeAvailabilityOption = BooleanOption;
using ObjectTypeNamesOption = WideStringOption;
using ObjectTypeOrderOption = UnsignedInt32Option;
using ObjectTypeEndUserSettingOption = BooleanOption;
using ObjectTypeIconOption = WideStringOption;
using ObjectTypeSubTypesOption = WideStringListOption;

// The diagram colour and the colour of the text drawn on it, written in
// that order.
struct ObjectTypeColourOption {
    UnsignedInt32Option diagram;
    UnsignedInt32Option text;

    const UnsignedInt32Option& First() const { return diagram; }
    const UnsignedInt32Option& Second() const { return text; }
};

using ObjectTypeAvailabilitySection = ObjectTypeOptionSectionMap<ObjectTypeAvailabilityOption>;
using ObjectTypeNamesSection = ObjectTypeOptionSectionMap<ObjectTypeNamesOption>;
using ObjectTypeOrderingInObjectTreeSection = ObjectTypeOptionSectionMap<ObjectTypeOrderOption>;
using ObjectTypeEndUserSettingSection = ObjectTypeOptionSectionMap<ObjectTypeEndUserSettingOption>;
using ObjectTypeIconSection = ObjectTypeOptionSectionMap<ObjectTypeIconOption>;
using ObjectTypeColourSection = ObjectTypeOptionSectionMap<ObjectTypeColourOption>;
using ObjectTypeSubTypesSection = ObjectTypeOptionSectionMap<ObjectTypeSubTypesOption>;

// A sub-group holding one section; it saves nothing itself (the Object
// Types group saves every section).
template <typename Section>
class ObjectTypeSubGroup : public OptionGroup {
public:
    ObjectTypeSubGroup(std::wstring name, std::wstring sectionName, std::wstring sectionDescription)
        : OptionGroup(std::move(name)), m_section(std::move(sectionName), std::move(sectionDescription))
    {}

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override
    {
        const XmlElement element = CreateXmlElement(document, parent);
        BuildMembersXml(document, element, m_section);
    }

    const Section& GetSection() const { return m_section; }
    Section& GetSection() { return m_section; }

private:
    Section m_section;
};

using ObjectTypeAvailability = ObjectTypeSubGroup<ObjectTypeAvailabilitySection>;
using ObjectTypeNames = ObjectTypeSubGroup<ObjectTypeNamesSection>;
using ObjectTypeOrderingInObjectTree = ObjectTypeSubGroup<ObjectTypeOrderingInObjectTreeSection>;
using ObjectTypeEndUserSetting = ObjectTypeSubGroup<ObjectTypeEndUserSettingSection>;
using ObjectTypeIcon = ObjectTypeSubGroup<ObjectTypeIconSection>;
using ObjectTypeColour = ObjectTypeSubGroup<ObjectTypeColourSection>;
using ObjectTypeSubTypes = ObjectTypeSubGroup<ObjectTypeSubTypesSection>;

class ObjectTypesOptions : public TopLevelGroup {
public:
    // The default sub types are offered from the repository's RDBMS type and
    // `usage`.
    //
    // Entries for the configurations' keys in key order (the first of a
    // key wins). A configuration of key 0 that a section accepts fails with
    // std::out_of_range "Invalid object type"; a default sub type list
    // left empty fails with "Empty option list supplied".
    ObjectTypesOptions(const InternalOptionsContext& context,
                       const std::vector<KelObjectType::ObjectTypeConfig>& configs, const ObjectSubTypeUsage& usage);
    // Entries for the keys 1 to 32, current values from the group's element
    // (null: every option at its default).
    ObjectTypesOptions(const InternalOptionsContext& context, XmlElement groupElement, const ObjectSubTypeUsage& usage);

    // Reads the configurations afresh and sets, on the configuration of its
    // key, each entry's value that differs from what the key's row reads as;
    // entries of keys without a row of class 'U' are left out. Writes back
    // the configurations that changed, each as an UPDATE of its key's row.
    // What was written before a failure stays.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    // Sub-group by sub-group, each section's entries in key order.
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    ObjectTypeAvailabilitySection& Availability() { return m_availability.GetSection(); }
    ObjectTypeNamesSection& Names() { return m_names.GetSection(); }
    ObjectTypeOrderingInObjectTreeSection& Order() { return m_order.GetSection(); }
    ObjectTypeEndUserSettingSection& EndUserVisible() { return m_endUser.GetSection(); }
    ObjectTypeIconSection& Icons() { return m_icon.GetSection(); }
    ObjectTypeColourSection& Colours() { return m_colour.GetSection(); }
    ObjectTypeSubTypesSection& SubTypes() { return m_subTypes.GetSection(); }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data, IDataAccessLayer&);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData& data, IDataAccessLayer&);

private:
    ObjectTypesOptions(std::int32_t rdbmsType, const std::vector<KelObjectType::ObjectTypeConfig>* configs,
                       XmlElement groupElement, const ObjectSubTypeUsage& usage);

    ObjectTypeAvailability m_availability;
    ObjectTypeNames m_names;
    ObjectTypeOrderingInObjectTree m_order;
    ObjectTypeEndUserSetting m_endUser;
    ObjectTypeIcon m_icon;
    ObjectTypeColour m_colour;
    ObjectTypeSubTypes m_subTypes;
    // The repository's RDBMS type, which the sub type names are saved by.
    std::int32_t m_rdbmsType;
    // What the sub types were offered from, for the group as the repository
    // holds it when saving.
    ObjectSubTypeUsage m_usage;
};

}  // namespace Orvalin::KelOptions
