#include "KelOptions/OptionSection.h"

#include "CommonLib/TextConversion.h"

namespace Orvalin::KelOptions {

OptionGroup::OptionGroup(std::wstring name) : m_name(std::move(name)), m_xmlElementName(MakeXmlElementName(m_name)) {}

void OptionGroup::SaveToRepository(IDataAccessLayer&) const {}

XmlElement OptionGroup::CreateXmlElement(OptionsXmlDocument& document, XmlElement parent) const
{
    return document.AppendElement(parent, Utf16ToUtf8(m_xmlElementName).c_str());
}

OptionSection::OptionSection(std::wstring name, std::wstring description, ForbiddenBy forbiddenBy)
    : m_name(std::move(name)),
      m_description(std::move(description)),
      m_xmlElementName(MakeXmlElementName(m_name)),
      m_forbiddenBy(forbiddenBy)
{}

void OptionSection::SaveToRepository(IDataAccessLayer&) const {}

XmlElement OptionSection::CreateXmlElement(OptionsXmlDocument& document, XmlElement parent) const
{
    return document.AppendElement(parent, Utf16ToUtf8(m_xmlElementName).c_str());
}

}  // namespace Orvalin::KelOptions
