/*
 * Builds the options document helpers on libxml2 and libxslt: making and loading documents,
 * finding a child by display name and printing indented text. Lookup passes the display name
 * through MakeXmlElementName, so it finds elements whose names follow the same mapping. Here a
 * missing element is a null pointer, while a failure to make or print a document is an exception.
 */
#include "KelOptions/OptionsXml.h"

#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>
#include <libxslt/xsltutils.h>

#include <stdexcept>
#include <string_view>

#include "CommonLib/TextConversion.h"

namespace Orvalin::KelOptions {

const Version& OptionsFileVersion()
{
    static const Version version = ParseFourPartVersion(OptionsFileVersionText);
    return version;
}

bool OptionsXmlDocument::Load(const std::string& path, const std::atomic<bool>* cancelFlag)
{
    return ReadFile(path, cancelFlag);
}

std::shared_ptr<OptionsXmlDocument> CreateXmlDocument()
{
    try {
        return std::make_shared<OptionsXmlDocument>();
    } catch (const XmlDomError& error) {
        throw XmlParserError(error);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Unable to create an XML parser.");
    }
}

std::wstring MakeXmlElementName(const std::wstring& displayName)
{
    static constexpr std::wstring_view kept = L"_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (displayName.empty())
        throw std::runtime_error("Invalid XML element name");
    std::wstring name;
    name.reserve(displayName.size() + 1);
    for (const wchar_t c : displayName) {
        // The space is mapped before the filter, which would otherwise drop it: "2 Tier (old)"
        // becomes "2_Tier_old" here and "_2_Tier_old" once the leading digit is handled.
        const wchar_t mapped = c == L' ' ? L'_' : c;
        if (kept.find(mapped) != std::wstring_view::npos)
            name.push_back(mapped);
    }
    // Catches names made only of dropped characters, such as "()", which pass the first check.
    if (name.empty())
        throw std::runtime_error("Invalid XML element name");
    if (name.front() >= L'0' && name.front() <= L'9')
        name.insert(name.begin(), L'_');
    return name;
}

XmlElement SelectChildElement(XmlElement element, const std::wstring& displayName)
{
    if (element == nullptr)
        return nullptr;
    const std::string name = Utf16ToUtf8(MakeXmlElementName(displayName));
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && child->ns != nullptr &&
            xmlStrEqual(child->ns->href, reinterpret_cast<const xmlChar*>(OptionsNamespaceUri)) &&
            xmlStrEqual(child->name, reinterpret_cast<const xmlChar*>(name.c_str())))
            return child;
    }
    return nullptr;
}

std::string PrettyPrintXml(const OptionsXmlDocument& document)
{
    const IndentedXmlCopy copy = document.IndentedCopy();
    if (!copy.document)
        throw XmlDomError(XmlErrorFailed);
    xmlChar* text = nullptr;
    int length = 0;
    // The call can succeed and still give no text when the result is empty, so null counts as a
    // failure too.
    if (xsltSaveResultToString(&text, &length, copy.document.get(), copy.stylesheet.get()) != 0 || text == nullptr)
        throw XmlDomError(XmlErrorFailed);
    std::string result(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    // The library allocated the text, so it is released with xmlFree once copied.
    xmlFree(text);
    return result;
}

}  // namespace Orvalin::KelOptions
