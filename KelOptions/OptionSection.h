#pragma once
// The structure of the options tree: options live in sections, sections in
// groups, groups may hold further groups, and a section map holds one value
// (a section, or one or two options) per key of an enumeration. Members are
// visited in declaration order, map values in ascending key order; a member
// whose forbidden-by reason is not Nothing is left out of the options
// document and out of saving, with everything below it.
#include <concepts>
#include <map>
#include <string>
#include <type_traits>

#include "CommonLib/Enumerations.h"
#include "KelObjectType/ObjectTypeCatalogue.h"
#include "KelOptions/IDataAccessLayer.h"
#include "KelOptions/Option.h"

namespace Orvalin::KelOptions {

class OptionGroup {
public:
    virtual ~OptionGroup() = default;

    // Writes the group's options to the repository; the base writes nothing.
    virtual void SaveToRepository(IDataAccessLayer& dataAccess) const;
    // Appends the group's element, with its accessible members, to `parent`.
    virtual void BuildXml(OptionsXmlDocument& document, XmlElement parent) const = 0;

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetXmlElementName() const { return m_xmlElementName; }
    ForbiddenBy GetForbiddenBy() const { return m_forbiddenBy; }

protected:
    explicit OptionGroup(std::wstring name);
    OptionGroup(const OptionGroup&) = default;
    OptionGroup(OptionGroup&&) = default;
    OptionGroup& operator=(const OptionGroup&) = default;
    OptionGroup& operator=(OptionGroup&&) = default;

    // A new element named after the group, appended to `parent`.
    XmlElement CreateXmlElement(OptionsXmlDocument& document, XmlElement parent) const;
    void SetForbiddenBy(ForbiddenBy reason) { m_forbiddenBy = reason; }

private:
    std::wstring m_name;
    std::wstring m_xmlElementName;
    ForbiddenBy m_forbiddenBy = ForbiddenBy::Nothing;
};

class OptionSection {
public:
    virtual ~OptionSection() = default;

    // Writes the section's options to the repository; the base writes nothing.
    virtual void SaveToRepository(IDataAccessLayer& dataAccess) const;
    // Appends the section's element, with its accessible options, to `parent`.
    virtual void BuildXml(OptionsXmlDocument& document, XmlElement parent) const = 0;

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetDescription() const { return m_description; }
    const std::wstring& GetXmlElementName() const { return m_xmlElementName; }
    ForbiddenBy GetForbiddenBy() const { return m_forbiddenBy; }

protected:
    OptionSection(std::wstring name, std::wstring description, ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);
    OptionSection(const OptionSection&) = default;
    OptionSection(OptionSection&&) = default;
    OptionSection& operator=(const OptionSection&) = default;
    OptionSection& operator=(OptionSection&&) = default;

    // A new element named after the section, appended to `parent`.
    XmlElement CreateXmlElement(OptionsXmlDocument& document, XmlElement parent) const;

private:
    std::wstring m_name;
    std::wstring m_description;
    std::wstring m_xmlElementName;
    ForbiddenBy m_forbiddenBy;
};

// ---- Visiting members, for the BuildXml and SaveToRepository of concrete
// groups and sections: each member in the order given, left out when its
// reason is not Nothing.

// A section, section map or group.
template <typename T>
concept OptionTreeMember = requires(const T& member, OptionsXmlDocument& document, XmlElement element,
                                    IDataAccessLayer& dataAccess)
{
    {
        member.GetForbiddenBy()
        } -> std::same_as<ForbiddenBy>;
    member.BuildXml(document, element);
    member.SaveToRepository(dataAccess);
};

// An option of any kind.
template <typename T>
concept OptionMember = requires(const T& option, OptionsXmlDocument& document, XmlElement element)
{
    {
        option.GetForbiddenBy()
        } -> std::same_as<ForbiddenBy>;
    option.DoBuildXml(document, element);
};

template <OptionTreeMember... Members>
void BuildMembersXml(OptionsXmlDocument& document, XmlElement element, const Members&... members)
{
    const auto build = [&](const auto& member) {
        if (member.GetForbiddenBy() == ForbiddenBy::Nothing)
            member.BuildXml(document, element);
    };
    (build(members), ...);
}

template <OptionMember... Options>
void BuildOptionsXml(OptionsXmlDocument& document, XmlElement element, const Options&... options)
{
    const auto build = [&](const auto& option) {
        if (option.GetForbiddenBy() == ForbiddenBy::Nothing)
            option.DoBuildXml(document, element);
    };
    (build(options), ...);
}

template <OptionTreeMember... Members>
void SaveMembers(IDataAccessLayer& dataAccess, const Members&... members)
{
    const auto save = [&](const auto& member) {
        if (member.GetForbiddenBy() == ForbiddenBy::Nothing)
            member.SaveToRepository(dataAccess);
    };
    (save(members), ...);
}

// A map value made of more than one option names them in writing order.
template <typename V>
concept OptionPair = requires(const V& value)
{
    value.First();
    value.Second();
};

// A section holding one value per key, in ascending key order. A value is a
// section (section-valued map), an option, or a pair of options with
// First() and Second() (option-valued map). The map's element carries its
// display name in the attribute "Name"; a section-valued map's values are
// written as sections named after their keys.
template <typename K, typename V>
class OptionSectionMap : public OptionSection, public std::map<K, V> {
public:
    static constexpr bool SectionValued = std::is_base_of_v<OptionSection, V>;
    static_assert(SectionValued || OptionPair<V> || OptionMember<V>,
                  "a map value is a section, an option or a pair of options");

    OptionSectionMap(std::wstring name, std::wstring description, ForbiddenBy forbiddenBy = ForbiddenBy::Nothing)
        : OptionSection(std::move(name), std::move(description), forbiddenBy)
    {}

    // Section-valued: each accessible value section saves itself. Option
    // values are saved by the group that owns the map.
    void SaveToRepository(IDataAccessLayer& dataAccess) const override
    {
        if constexpr (SectionValued) {
            for (const auto& [key, value] : *this)
                SaveMembers(dataAccess, value);
        }
    }

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override
    {
        const XmlElement element = CreateXmlElement(document, parent);
        document.SetAttribute(element, L"Name", GetName());
        for (const auto& [key, value] : *this) {
            if constexpr (SectionValued)
                BuildMembersXml(document, element, value);
            else if constexpr (OptionPair<V>)
                BuildOptionsXml(document, element, value.First(), value.Second());
            else
                BuildOptionsXml(document, element, value);
        }
    }
};

// The maps of the options tree, by their keys.
template <typename V>
using ObjectTypeOptionSectionMap = OptionSectionMap<ObjectType, V>;
template <typename V>
using RdbmsTypeOptionSectionMap = OptionSectionMap<RdbmsType, V>;
template <typename V>
using ConnectionTypeOptionSectionMap = OptionSectionMap<ConnectionType, V>;
template <typename V>
using LoadTypeOptionSectionMap = OptionSectionMap<LoadType, V>;

}  // namespace Orvalin::KelOptions
