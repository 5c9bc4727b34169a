#pragma once
// The document helpers every piece of the options tree writes and reads its
// element with. A document is the product's XML document (ProductXml.h): its
// elements lie in the product namespace, which is also the options
// namespace, and selection paths name that namespace with the prefix "abc".
// Documents read here never load a document type, never substitute
// entities and never reach the network.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CommonLib/Version.h"
#include "DataTypeMappingLib/ProductXml.h"

namespace Orvalin::KelOptions {

// An element of an options document; null stands for "no element".
using XmlElement = _xmlNode*;

// The one namespace of every element of an options document.
inline constexpr const char* OptionsNamespaceUri = ProductXmlNamespaceUri;

// The texts of an option element's value children: the default is always
// written, and the current value is the only one read back.
inline constexpr const char* DefaultValueElementName = "DefaultValue";
inline constexpr const char* CurrentValueElementName = "CurrentValue";

// The version an options file is written with, and the newest one read.
inline constexpr std::wstring_view OptionsFileVersionText = L"1.0.0.0";
const Version& OptionsFileVersion();

// One options document and the node operations the options tree needs.
// Failures of the XML library raise XmlDomError; the places that report
// them to the user turn them into "Caught an XML parser error "..."" with
// XmlParserError.
class OptionsXmlDocument : public ProductXmlDocument {
public:
    OptionsXmlDocument() = default;

    using ProductXmlDocument::AppendElement;
    using ProductXmlDocument::AppendTextElement;
    using ProductXmlDocument::CreateRoot;
    using ProductXmlDocument::GetAttribute;
    using ProductXmlDocument::IndentedCopy;
    using ProductXmlDocument::NodeText;
    using ProductXmlDocument::RequiredNode;
    using ProductXmlDocument::RequireRoot;
    using ProductXmlDocument::SaveIndented;
    using ProductXmlDocument::SelectNodes;
    using ProductXmlDocument::SelectSingleNode;
    using ProductXmlDocument::SetAttribute;

    // Replaces the document by the file's. False when the file cannot be
    // read, is not well-formed, has no root element or declares a document
    // type: reading stops at such a declaration, so a file that names other
    // files or defines entities is refused without anything of it expanded.
    // Read as ProductXmlDocument::ReadFile reads, ended by the cancel flag
    // when one is given.
    bool Load(const std::string& path, const std::atomic<bool>* cancelFlag = nullptr);

    // The root element; null for a new document until CreateRoot.
    XmlElement Root() const { return m_root; }
    _xmlDoc* Document() const { return m_document; }
};

// A new empty options document. The libraries' failures to make one are
// reported as "Caught an XML parser error "..."", and a document that cannot
// be made at all as "Unable to create an XML parser.".
std::shared_ptr<OptionsXmlDocument> CreateXmlDocument();

// The element name of a display name: spaces become "_", every character
// but "_", ASCII letters and digits is removed, and a leading digit gets a
// "_" in front. std::runtime_error "Invalid XML element name" when nothing
// is left.
std::wstring MakeXmlElementName(const std::wstring& displayName);

// The first child element of `element`, in document order, named after the
// display name in the options namespace (what "./abc:<name>" selects); null
// when there is none or `element` is null. Elements of other names or
// namespaces and attributes do not matter.
XmlElement SelectChildElement(XmlElement element, const std::wstring& displayName);

// The document's content indented by the identity stylesheet, as the
// indented file would hold it (UTF-8, standalone).
std::string PrettyPrintXml(const OptionsXmlDocument& document);

}  // namespace Orvalin::KelOptions
