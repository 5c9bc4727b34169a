/*
 * Holds the parts of the options model that do not depend on an option's value type: the texts of
 * the enumerations, the exceptions and the XML steps that the OptionBase template calls. When
 * options are written, the element with its attributes is created first and the value children are
 * added to it. When they are read, only the current value is taken from the element.
 */
#include "KelOptions/Option.h"

#include "CommonLib/TextConversion.h"

namespace Orvalin::KelOptions {

std::optional<std::wstring> OptionTypeToString(OptionType type)
{
    switch (type) {
        case OptionType::Boolean:
            return L"Boolean";
        case OptionType::SignedInt32:
            return L"SignedInt32";
        case OptionType::UnsignedInt32:
            return L"UnsignedInt32";
        case OptionType::Enumeration:
            return L"Enumeration";
        case OptionType::EnumerationList:
            return L"EnumerationList";
        case OptionType::WideString:
            return L"WideString";
        case OptionType::WideStringList:
            return L"WideStringList";
    }
    // Reached only by a number cast to the enumeration; the caller decides whether that is an
    // error.
    return std::nullopt;
}

std::wstring ForbiddenByToString(ForbiddenBy reason)
{
    switch (reason) {
        case ForbiddenBy::Nothing:
            return L"Nothing";
        case ForbiddenBy::MetadataRepositoryType:
            return L"Metadata Repository Type";
        case ForbiddenBy::ObjectType:
            return L"Object Type";
        case ForbiddenBy::LoginMode:
            return L"Login Mode";
        case ForbiddenBy::AnotherOption:
            return L"Another Option";
        case ForbiddenBy::ItemCheckedOut:
            return L"Item Checked Out";
    }
    // The codes have gaps: 1 and 3, for instance, name no reason and end here.
    throw std::runtime_error("Invalid forbidden by value");
}

OptionException::OptionException(OptionType type, std::wstring name, const std::wstring& message)
    : std::runtime_error(Utf16ToUtf8(message)), m_type(type), m_name(std::move(name))
{}

// The base is initialised first, so the message is built from value and fault before they are
// moved into the members.
OptionValueException::OptionValueException(OptionType type, std::wstring name, std::wstring value, std::wstring fault)
    : OptionException(type, name, L"The value \"" + value + L"\" of the option \"" + name + L"\" " + fault),
      m_value(std::move(value)),
      m_fault(std::move(fault))
{}

// Reads the value unchecked, because the checked getter would throw for a forbidden option and
// replace this failure. Value and name are copied, so the exception may outlive the option.
UnsavedValueException::UnsavedValueException(const IOption& option, const std::wstring& reason)
    : OptionException(option.GetType(), option.GetName(), reason),
      m_value(option.GetCurrentValueTextUnchecked().value_or(L""))
{}

namespace Detail {

void ThrowForbidden(OptionType type, const std::wstring& name, ForbiddenBy reason)
{
    // The message gives the reason but not the option; a handler gets that from Name().
    throw OptionException(type, name, L"Access to option is forbidden by \"" + ForbiddenByToString(reason) + L"\"");
}

XmlElement CreateOptionElement(OptionsXmlDocument& document, XmlElement parent, const std::wstring& elementName,
                               OptionType type, const std::wstring& name)
{
    const XmlElement element = document.AppendElement(parent, Utf16ToUtf8(elementName).c_str());
    const std::optional<std::wstring> typeText = OptionTypeToString(type);
    if (!typeText)
        throw OptionException(type, name, L"Invalid option type");
    document.SetAttribute(element, L"Type", *typeText);
    document.SetAttribute(element, L"Name", name);
    return element;
}

std::optional<std::wstring> SelectCurrentValueText(XmlElement optionElement)
{
    // No child means no value, and the OptionBase constructor then falls back to the default.
    const XmlElement child = SelectChildElement(optionElement, L"CurrentValue");
    if (child == nullptr)
        return std::nullopt;
    return OptionsXmlDocument::NodeText(child);
}

}  // namespace Detail

XmlElement AddValueElement(OptionsXmlDocument& document, XmlElement optionElement, ValueElement selector,
                           const std::wstring& text)
{
    return document.AppendTextElement(
        optionElement, selector == ValueElement::DefaultValue ? DefaultValueElementName : CurrentValueElementName,
        text);
}

std::optional<std::wstring> TryGetCurrentValueText(const OptionBase<std::wstring>& option)
{
    // Tested first because GetCurrentValueText throws on a forbidden option.
    if (option.GetForbiddenBy() != ForbiddenBy::Nothing)
        return std::nullopt;
    return option.GetCurrentValueText();
}

}  // namespace Orvalin::KelOptions
