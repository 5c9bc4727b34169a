/*
 * Moves one boolean between the general attributes row, an XML element and the searchable list of
 * options. FromRepository and FromXml build the group from the row or from the element, and its
 * one section then holds the value. Saving, XML output and the search entries work on that same
 * option, so a change made through a search entry is what gets saved.
 */
#include "KelOptions/Groups/OtherOptions.h"

#include "DaoLib/Attributes/TableAttributesTable.h"
#include "KelOptions/OptionGroupHelpers.h"

namespace Orvalin::KelOptions {
namespace {

constexpr const wchar_t* OtherGroupName = L"Other";
constexpr const wchar_t* DiagramSectionName = L"Diagrams";
constexpr const wchar_t* DiagramSectionDescription = L"Options for the diagrams";
// Also the key by which the XML constructor looks up the option's element, so a new text changes
// what is found in existing files.
constexpr const wchar_t* RemoveShadowName = L"Remove Diagram Shadow";
constexpr const wchar_t* RemoveShadowDescription =
    L"Prevent a shadow appearing on all printable diagrams produced in the diagrammatical window";

}  // namespace

// The option takes its default first and its current value second: false unless set, then whatever
// the yes flag in ta_ind_4 says.
DiagramSection::DiagramSection(const Dao::TableAttributesTableRow& generalAttributes)
    : OptionSection(DiagramSectionName, DiagramSectionDescription),
      m_removeShadow(RemoveShadowName, RemoveShadowDescription, false, IsYesFlag(generalAttributes.ta_ind_4))
{}

DiagramSection::DiagramSection(XmlElement element)
    : OptionSection(DiagramSectionName, DiagramSectionDescription),
      m_removeShadow(RemoveShadowName, RemoveShadowDescription, false,
                     FromElement{SelectChildElement(element, RemoveShadowName)})
{}

void DiagramSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_removeShadow);
}

OtherOptions::OtherOptions(const Dao::TableAttributesTableRow& generalAttributes)
    : TopLevelGroup(OtherGroupName), m_diagrams(generalAttributes)
{}

OtherOptions::OtherOptions(XmlElement groupElement)
    : TopLevelGroup(OtherGroupName), m_diagrams(SelectChildElement(groupElement, DiagramSectionName))
{}

void OtherOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    Dao::ITableAttributesTable::OptionalColumns columns;
    columns.ta_ind_4 = BooleanToYesNo(m_diagrams.RemoveShadow());
    // Key 0 with type "M" picks the row to update.
    dataAccess.GetTableAttributesTable()->UpdateByObjKeyAndType(0, L"M", columns);
}

void OtherOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_diagrams);
}

void OtherOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    // The entry receives a pointer into m_diagrams, so this group must outlive the list.
    AddSectionEntries(entries, GetName(), m_diagrams, {&m_diagrams.RemoveShadow()});
}

std::unique_ptr<TopLevelGroup> OtherOptions::FromRepository(const InternalOptionsContext&,
                                                            const RepositoryOptionsData& data, IDataAccessLayer&)
{
    return std::make_unique<OtherOptions>(data.generalAttributes);
}

std::unique_ptr<TopLevelGroup> OtherOptions::FromXml(const InternalOptionsContext&, XmlElement groupElement,
                                                     const FileOptionsData&, IDataAccessLayer&)
{
    return std::make_unique<OtherOptions>(groupElement);
}

}  // namespace Orvalin::KelOptions
