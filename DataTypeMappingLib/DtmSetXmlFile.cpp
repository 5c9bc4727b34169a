#include "DataTypeMappingLib/DtmSetXmlFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DataTypeMappingLib/ProductXml.h"

namespace Orvalin::DataTypeMapping {

namespace {

const char* const SelectionPrefix = "abc";
const char* const EntriesPath = "/abc:data_type_mapping_set/abc:data_type_mapping";
const char* const DescriptionPath = "/abc:data_type_mapping_set/abc:mapping_set_description";
const char* const NullPolicyPath = "/abc:data_type_mapping_set/abc:mapping_set_null_policy";
const char* const SchemaLocationFile = "./Data%20Type%20Mapping.xsd";

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

template <typename T>
T* Checked(T* pointer)
{
    if (pointer == nullptr)
        throw XmlDomError(XmlErrorOutOfMemory);
    return pointer;
}

struct XmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
    void operator()(xsltStylesheet* stylesheet) const { xsltFreeStylesheet(stylesheet); }
};
template <typename T>
using XmlPtr = std::unique_ptr<T, XmlFree>;

std::wstring Wide(const xmlChar* text)
{
    return text ? Utf8ToUtf16(reinterpret_cast<const char*>(text)) : std::wstring();
}

std::wstring ContentOf(xmlNode* node)
{
    XmlPtr<xmlChar> content(xmlNodeGetContent(node));
    return Wide(content.get());
}

// Replaces the node's children by one text node holding the text as it is
// (no entity references are looked for in it).
void SetText(xmlDoc* document, xmlNode* node, const std::wstring& text)
{
    xmlNodeSetContent(node, nullptr);
    xmlAddChild(node, Checked(xmlNewDocText(document, X(Utf16ToUtf8(text).c_str()))));
}

}  // namespace

DtmSetXmlFileBase::DtmSetXmlFileBase()
{
    m_document = xmlNewDoc(X("1.0"));
    if (m_document == nullptr)
        throw std::runtime_error("Unable to create an XML document object");
    m_document->standalone = 1;
}

DtmSetXmlFileBase::~DtmSetXmlFileBase()
{
    m_root = nullptr;
    xmlFreeDoc(m_document);
}

std::optional<std::wstring> DtmSetXmlFileBase::GetAttribute(xmlNode* node, const std::wstring& name)
{
    if (node == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer);
    // Attributes of the file are in no namespace.
    xmlAttr* attribute = xmlHasNsProp(node, X(Utf16ToUtf8(name).c_str()), nullptr);
    if (attribute == nullptr)
        return std::nullopt;
    return ContentOf(reinterpret_cast<xmlNode*>(attribute));
}

std::vector<xmlNode*> DtmSetXmlFileBase::SelectNodes(xmlNode* node, const std::string& path) const
{
    XmlErrorCapture errors;
    XmlPtr<xmlXPathContext> context(Checked(xmlXPathNewContext(m_document)));
    if (xmlXPathRegisterNs(context.get(), X(SelectionPrefix), X(ProductXmlNamespaceUri)) != 0)
        throw XmlDomError(XmlErrorFailed);
    context->node = node ? node : reinterpret_cast<xmlNode*>(m_document);
    XmlPtr<xmlXPathObject> result(xmlXPathEvalExpression(X(path.c_str()), context.get()));
    if (!result)
        throw XmlDomError(XmlErrorFailed, "The path " + path + " cannot be evaluated");
    std::vector<xmlNode*> nodes;
    if (result->type == XPATH_NODESET && !xmlXPathNodeSetIsEmpty(result->nodesetval))
        nodes.assign(result->nodesetval->nodeTab, result->nodesetval->nodeTab + result->nodesetval->nodeNr);
    return nodes;
}

xmlNode* DtmSetXmlFileBase::SelectSingleNode(xmlNode* node, const std::string& path) const
{
    const std::vector<xmlNode*> nodes = SelectNodes(node, path);
    return nodes.empty() ? nullptr : nodes.front();
}

std::optional<std::wstring> DtmSetXmlFileBase::GetElementText(xmlNode* node, const std::string& path) const
{
    xmlNode* found = SelectSingleNode(node, path);
    if (found == nullptr || found->type != XML_ELEMENT_NODE)
        return std::nullopt;
    return ContentOf(found);
}

void DtmSetXmlFileBase::SetAttribute(xmlNode* node, const std::wstring& name, const std::wstring& value)
{
    if (node == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer);
    // Attribute values are taken as they are: xmlSetProp looks for no entity
    // references in them.
    Checked(xmlSetProp(node, X(Utf16ToUtf8(name).c_str()), X(Utf16ToUtf8(value).c_str())));
}

xmlNode* DtmSetXmlFileBase::AppendElement(xmlNode* parent, const char* name)
{
    if (parent == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer);
    xmlNs* product = xmlSearchNsByHref(m_document, parent, X(ProductXmlNamespaceUri));
    xmlNode* element = Checked(xmlNewDocNode(m_document, nullptr, X(name), nullptr));
    if (product == nullptr)
        product = Checked(xmlNewNs(element, X(ProductXmlNamespaceUri), nullptr));
    xmlSetNs(element, product);
    return xmlAddChild(parent, element);
}

void DtmSetXmlFileBase::SetChildElementText(xmlNode* node, const std::wstring& name, const std::wstring& value)
{
    const std::string narrowName = Utf16ToUtf8(name);
    xmlNode* child = SelectSingleNode(node, std::string("./") + SelectionPrefix + ":" + narrowName);
    if (child == nullptr || child->type != XML_ELEMENT_NODE)
        child = AppendElement(node, narrowName.c_str());
    SetText(m_document, child, value);
}

DtmIndentedCopy DtmSetXmlFileBase::IndentedCopy() const
{
    XmlErrorCapture errors;
    const std::string& text = IndentingStylesheetText();
    xmlDoc* stylesheetDocument = xmlReadMemory(text.data(), static_cast<int>(text.size()), "indent.xsl", nullptr,
                                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (stylesheetDocument == nullptr)
        throw XmlDomError(XmlErrorFailed);
    DtmIndentedCopy copy;
    // The stylesheet owns its document from here on.
    copy.stylesheet.reset(xsltParseStylesheetDoc(stylesheetDocument), XmlFree());
    if (!copy.stylesheet) {
        xmlFreeDoc(stylesheetDocument);
        throw XmlDomError(XmlErrorFailed);
    }
    copy.document.reset(xsltApplyStylesheet(copy.stylesheet.get(), m_document, nullptr), XmlFree());
    return copy;
}

DtmSetXmlFileWriter::DtmSetXmlFileWriter()
{
    m_root = Checked(xmlNewDocNode(m_document, nullptr, X("data_type_mapping_set"), nullptr));
    xmlDocSetRootElement(m_document, m_root);
    xmlSetNs(m_root, Checked(xmlNewNs(m_root, X(ProductXmlNamespaceUri), nullptr)));
}

void DtmSetXmlFileWriter::SetName(const std::wstring& name)
{
    SetAttribute(m_root, L"name", name);
    xmlNs* instance = xmlSearchNsByHref(m_document, m_root, X(XmlSchemaInstanceNamespaceUri));
    if (instance == nullptr)
        instance = Checked(xmlNewNs(m_root, X(XmlSchemaInstanceNamespaceUri), X("xsi")));
    const std::string location = std::string(ProductXmlNamespaceUri) + " " + SchemaLocationFile;
    Checked(xmlSetNsProp(m_root, instance, X("schemaLocation"), X(location.c_str())));
}

void DtmSetXmlFileWriter::SetDescription(const std::wstring& description)
{
    SetChildElementText(m_root, L"mapping_set_description", description);
}

void DtmSetXmlFileWriter::SetNullPolicy(const std::wstring& nullPolicy)
{
    SetChildElementText(m_root, L"mapping_set_null_policy", nullPolicy);
}

void DtmSetXmlFileWriter::AddEntries(const std::vector<DtmFileEntry>& entries)
{
    for (const auto& entry : entries)
        WriteEntry(entry);
}

void DtmSetXmlFileWriter::WriteEntry(const DtmFileEntry& entry)
{
    xmlNode* element = AppendElement(m_root, "data_type_mapping");
    SetAttribute(element, L"match_data_type", entry.matchDataType);
    SetAttribute(element, L"output_data_type", entry.outputDataType);
    // Left out, the flag would read back as active.
    SetAttribute(element, L"active_flag", entry.active ? L"true" : L"false");
    if (!entry.matchLength.empty() || !entry.matchPrecision.empty() || !entry.matchScale.empty()) {
        xmlNode* parameters = AppendElement(element, "match_parameters");
        if (!entry.matchLength.empty())
            SetChildElementText(parameters, L"match_length", entry.matchLength);
        if (!entry.matchPrecision.empty())
            SetChildElementText(parameters, L"match_precision", entry.matchPrecision);
        if (!entry.matchScale.empty())
            SetChildElementText(parameters, L"match_scale", entry.matchScale);
    }
    // The transform type and model follow from the code when the file is read.
    if (!entry.transformCode.empty())
        SetChildElementText(element, L"transform_code", entry.transformCode);
    if (!entry.formatValue.empty())
        SetChildElementText(element, L"format_value", entry.formatValue);
    if (!entry.defaultValue.empty())
        SetChildElementText(element, L"default_value", entry.defaultValue);
    if (!entry.charsetValue.empty())
        SetChildElementText(element, L"charset_value", entry.charsetValue);
}

void DtmSetXmlFileWriter::Save(const std::wstring& path)
{
    const DtmIndentedCopy copy = IndentedCopy();
    const std::string narrowPath = Utf16ToUtf8(path);
    XmlErrorCapture errors;
    const int written =
        copy.document ? xsltSaveResultToFilename(narrowPath.c_str(), copy.document.get(), copy.stylesheet.get(), 0)
                      : xmlSaveFormatFileEnc(narrowPath.c_str(), m_document, "UTF-8", 1);
    if (written < 0) {
        const std::string& cause = errors.LastMessage();
        throw XmlDomError(XmlErrorFailed, "Unable to save the XML file \"" + narrowPath + "\"" +
                                              (cause.empty() ? std::string() : ": " + cause));
    }
}

void DtmSetXmlFileReader::Load(const std::wstring& path)
{
    const std::string narrowPath = Utf16ToUtf8(path);
    // Nothing is fetched from elsewhere: no network, no external subset.
    XmlErrorCapture errors;
    xmlDoc* document =
        xmlReadFile(narrowPath.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr || xmlDocGetRootElement(document) == nullptr) {
        xmlFreeDoc(document);
        throw std::runtime_error("Unable to load the XML file \"" + narrowPath + "\"");
    }
    m_root = nullptr;
    xmlFreeDoc(m_document);
    m_document = document;
    m_root = xmlDocGetRootElement(m_document);
}

std::wstring DtmSetXmlFileReader::GetName()
{
    const auto name = GetAttribute(m_root, L"name");
    if (!name || name->empty())
        throw std::runtime_error("The data type mapping set has an absent or empty name.");
    return *name;
}

std::vector<DtmFileEntry> DtmSetXmlFileReader::GetEntries()
{
    const std::vector<xmlNode*> nodes = SelectNodes(nullptr, EntriesPath);
    std::vector<DtmFileEntry> entries;
    entries.reserve(nodes.size());
    for (xmlNode* node : nodes)
        entries.push_back(ReadEntry(node));
    return entries;
}

DtmFileEntry DtmSetXmlFileReader::ReadEntry(xmlNode* element) const
{
    const auto text = [&](const char* path) { return GetElementText(element, path).value_or(L""); };
    DtmFileEntry entry;
    const auto active = GetAttribute(element, L"active_flag");
    entry.active = !active || EqualsIgnoreAsciiCase(*active, L"true") || EqualsIgnoreAsciiCase(*active, L"1");
    entry.matchDataType = GetAttribute(element, L"match_data_type").value_or(L"");
    entry.outputDataType = GetAttribute(element, L"output_data_type").value_or(L"");
    entry.matchLength = text("./abc:match_parameters/abc:match_length");
    entry.matchPrecision = text("./abc:match_parameters/abc:match_precision");
    entry.matchScale = text("./abc:match_parameters/abc:match_scale");
    entry.transformCode = text("./abc:transform_code");
    entry.formatValue = text("./abc:format_value");
    entry.defaultValue = text("./abc:default_value");
    entry.charsetValue = text("./abc:charset_value");
    if (!entry.transformCode.empty()) {
        entry.transformType = L"D";
        entry.transformModel = entry.transformCode;
    }
    return entry;
}

DtmDescriptionAndNullPolicy DtmSetXmlFileReader::GetDescriptionAndNullPolicy()
{
    DtmDescriptionAndNullPolicy result;
    if (auto description = GetElementText(nullptr, DescriptionPath))
        result.description = ReplaceAll(ReplaceAll(*description, L"\r\n", L"\n"), L"\n", L"\r\n");
    xmlNode* policy = SelectSingleNode(nullptr, NullPolicyPath);
    if (policy == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer);
    result.nullPolicy = NullPolicyFromText(ContentOf(policy));
    // The repository keeps a set's null policy inside its description.
    if (result.nullPolicy != DtmNullPolicy::AllowNulls && !ContainsIgnoreAsciiCase(result.description, L"NullPolicy="))
        result.description += L"\n\rNullPolicy=" + NullPolicyToText(result.nullPolicy) + L";";
    return result;
}

}  // namespace Orvalin::DataTypeMapping
