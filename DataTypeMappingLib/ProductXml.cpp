/*
 * Wraps one libxml2 document: it is created empty or replaced by a parsed file, queried by XPath,
 * changed node by node and saved as indented text. The document owns its nodes, and the methods
 * hand out plain pointers into it, which a successful ReadFile makes invalid. Reading stops at a
 * document type declaration or a cancel, and swaps the new tree in after its checks have passed.
 * Saving runs the tree through an identity stylesheet, serialises the result in memory and then
 * writes the file in one go. Library failures, reported as null pointers or codes, are turned into
 * exceptions, with XmlErrorCapture supplying the cause where a message uses it.
 */
#include "DataTypeMappingLib/ProductXml.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <system_error>

#include "CommonLib/Cancellation.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {

namespace {

// Any code without a text of its own gives "Unspecified error", so callers that know more pass a
// message to the other constructor.
std::string MessageOfCode(std::uint32_t code)
{
    switch (code) {
        case XmlErrorInvalidPointer:
            return "Invalid pointer";
        case XmlErrorOutOfMemory:
            return "Not enough memory resources are available to complete this operation.";
        default:
            return "Unspecified error";
    }
}

const char* const SelectionPrefix = "abc";

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// libxml2 reports a failed allocation by returning null. Passing the result through here turns
// that into an exception, so calls can be nested without a test after each.
template <typename T>
T* Checked(T* pointer)
{
    if (pointer == nullptr)
        throw XmlDomError(XmlErrorOutOfMemory);
    return pointer;
}

// Each libxml2 and libxslt type has its own release function. The overloads let the pointer type
// pick the right one, so one deleter serves the unique pointers here and the members of
// IndentedXmlCopy.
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

// xmlNodeGetContent returns a new string that the caller has to free. For an element it joins the
// text of all its descendants, not just its direct text.
std::wstring ContentOf(xmlNode* node)
{
    XmlPtr<xmlChar> content(xmlNodeGetContent(node));
    return Wide(content.get());
}

// Replaces the node's children by one text node holding the text as it is
// (no entity references are looked for in it).
void SetText(xmlDoc* document, xmlNode* node, const std::wstring& text)
{
    // Null just empties the node. Content given to this call would be parsed for entity
    // references, so "A&B" goes into a text node instead and is escaped when the document is
    // serialised.
    xmlNodeSetContent(node, nullptr);
    xmlAddChild(node, Checked(xmlNewDocText(document, X(Utf16ToUtf8(text).c_str()))));
}

}  // namespace

XmlDomError::XmlDomError(std::uint32_t code) : XmlDomError(code, MessageOfCode(code)) {}

XmlDomError::XmlDomError(std::uint32_t code, const std::string& message) : std::runtime_error(message), m_code(code) {}

std::runtime_error XmlParserError(const XmlDomError& error)
{
    return std::runtime_error(std::string("Caught an XML parser error \"") + error.what() + "\"");
}

// The handlers in force are saved before this object takes their place, and the destructor puts
// them back. Captures can therefore be nested, as long as they end in the reverse order of their
// creation, which local variables ensure. The library holds the address of this object, so it must
// not move while it is installed.
XmlErrorCapture::XmlErrorCapture()
    : m_genericContext(xmlGenericErrorContext),
      m_generic(xmlGenericError),
      m_structuredContext(xmlStructuredErrorContext),
      m_structured(xmlStructuredError)
{
    xmlSetGenericErrorFunc(this, &XmlErrorCapture::Generic);
    xmlSetStructuredErrorFunc(this, &XmlErrorCapture::Structured);
}

XmlErrorCapture::~XmlErrorCapture()
{
    xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    xmlSetGenericErrorFunc(m_genericContext, m_generic);
}

void XmlErrorCapture::Generic(void* context, const char* format, ...)
{
    // A longer piece is cut to 511 characters and the terminator.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Messages arrive in pieces; a piece that only ends a line keeps the last.
    std::string piece(text);
    while (!piece.empty() && (piece.back() == '\n' || piece.back() == ' '))
        piece.pop_back();
    if (!piece.empty())
        static_cast<XmlErrorCapture*>(context)->m_lastMessage = piece;
}

void XmlErrorCapture::Structured(void* context, xmlErrorPtr error)
{
    // An error without a text leaves the last message as it was.
    if (error == nullptr || error->message == nullptr)
        return;
    std::string message(error->message);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    static_cast<XmlErrorCapture*>(context)->m_lastMessage = message;
}

// The template copies each attribute and node unchanged; the indentation, encoding and standalone
// declaration come from xsl:output. Those settings take effect when the result is saved through
// libxslt together with this stylesheet.
const std::string& IndentingStylesheetText()
{
    static const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        "  <xsl:output method=\"xml\" indent=\"yes\" encoding=\"UTF-8\" standalone=\"yes\"/>\n"
        "  <xsl:template match=\"@* | node()\">\n"
        "    <xsl:copy>\n"
        "      <xsl:apply-templates select=\"@* | node()\"/>\n"
        "    </xsl:copy>\n"
        "  </xsl:template>\n"
        "</xsl:stylesheet>\n";
    return text;
}

ProductXmlDocument::ProductXmlDocument()
{
    m_document = xmlNewDoc(X("1.0"));
    if (m_document == nullptr)
        throw std::runtime_error("Unable to create an XML document object");
    // The value 1 is written as standalone="yes". The stylesheet asks for the same, so this
    // matters where SaveIndented dumps m_document directly.
    m_document->standalone = 1;
}

ProductXmlDocument::~ProductXmlDocument()
{
    // The root belongs to the document and is freed with it, so it is cleared here and not freed
    // separately.
    m_root = nullptr;
    xmlFreeDoc(m_document);
}

namespace {

// Called as soon as the parser meets a document type declaration, before
// its internal subset: the parse ends there, so none of its entities is
// declared, fetched or expanded.
void StopAtDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

// The file as the parser reads it, block by block, with a look at the
// cancel flag before each: the parse of a large file ends at a cancel.
struct ParserSource {
    // The descriptor is opened and closed by ReadFile, and the flag may be null. The field
    // cancelled is needed because a cancel and a read error both reach the parser as -1.
    int fd;
    const std::atomic<bool>* cancelFlag;
    bool cancelled = false;
};

int ReadForParser(void* context, char* buffer, int length)
{
    auto& source = *static_cast<ParserSource*>(context);
    if (source.cancelFlag != nullptr && source.cancelFlag->load(std::memory_order_relaxed)) {
        source.cancelled = true;
        return -1;
    }
    // A read interrupted by a signal is repeated, since it is no failure of the file. A result of
    // 0 tells the parser that the file has ended.
    for (;;) {
        const ssize_t got = ::read(source.fd, buffer, static_cast<std::size_t>(length));
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 ? -1 : static_cast<int>(got);
    }
}

// The descriptor is the reader's own to close.
int KeepOpen(void*)
{
    return 0;
}

}  // namespace

// Returns false when the file cannot be opened or parsed or is refused, and throws for a path that
// is no regular file and for a cancel. In these cases the document held before stays in place.
bool ProductXmlDocument::ReadFile(const std::string& path, const std::atomic<bool>* cancelFlag)
{
    XmlErrorCapture errors;
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> parser(xmlNewParserCtxt(), &xmlFreeParserCtxt);
    if (!parser)
        return false;
    // This replaces the default handler, which would build the subset. A context from
    // xmlNewParserCtxt passes itself as the handler's user data, which is what StopAtDocumentType
    // casts back.
    parser->sax->internalSubset = &StopAtDocumentType;
    // Only a regular file is read: a pipe would hold the read for ever and a
    // device never end it.
    const int fd = OpenRegularFile(std::filesystem::path(path));
    if (fd < 0) {
        if (errno == NotAFileError)
            throw std::runtime_error(NotAFileText(WideFromExceptionText(path.c_str())));
        return false;
    }
    ParserSource source{fd, cancelFlag};
    // No encoding is given, so the parser takes it from the file. The path serves as the
    // document's base address and is not opened again, as the bytes come through ReadForParser.
    xmlDoc* document = xmlCtxtReadIO(parser.get(), &ReadForParser, &KeepOpen, &source, path.c_str(), nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ::close(fd);
    // Tested before the document is, so that a cancel is not reported as a file that failed to
    // load. xmlFreeDoc accepts null, so it does not matter whether the parser handed back a tree.
    if (source.cancelled) {
        xmlFreeDoc(document);
        throw std::runtime_error(OperationCancelledText);
    }
    const bool refused = document != nullptr && (document->intSubset || document->extSubset);
    if (document == nullptr || refused || xmlDocGetRootElement(document) == nullptr) {
        xmlFreeDoc(document);
        return false;
    }
    // The old tree is released after the new one has passed its checks, and m_root is set again at
    // once, as it pointed into the freed tree.
    m_root = nullptr;
    xmlFreeDoc(m_document);
    m_document = document;
    m_root = xmlDocGetRootElement(m_document);
    m_fileName = path;
    return true;
}

namespace {

// A selection path as a reader knows the file: without the prefix of the
// product namespace and the step from the node itself.
std::string ShownPath(const std::string& path)
{
    std::string shown = path;
    // The search resumes where the prefix was erased. "./abc:match_parameters/abc:match_length"
    // becomes "match_parameters/match_length", while a path from the document keeps its leading
    // slash.
    for (std::size_t at = shown.find("abc:"); at != std::string::npos; at = shown.find("abc:", at))
        shown.erase(at, 4);
    if (shown.rfind("./", 0) == 0)
        shown.erase(0, 2);
    return shown;
}

// A null node gives an empty name, so the message builders can call this without a test.
std::string NameOf(const xmlNode* node)
{
    return node != nullptr && node->name != nullptr ? reinterpret_cast<const char*>(node->name) : "";
}

}  // namespace

// The file name is set by a successful ReadFile, so a document built in memory is called "The
// document".
std::string ProductXmlDocument::Subject() const
{
    return m_fileName.empty() ? std::string("The document") : "The file '" + m_fileName + "'";
}

// The checks go from existence to name to namespace, so the message tells the first thing that is
// wrong. Namespaces are compared by address and the prefix plays no part; a null space demands a
// root in no namespace.
void ProductXmlDocument::RequireRoot(const char* name, const char* space) const
{
    if (m_root == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer, Subject() + " has no root element");
    if (NameOf(m_root) != name)
        throw XmlDomError(XmlErrorInvalidPointer,
                          Subject() + " has the root element '" + NameOf(m_root) + "' where '" + name + "' belongs");
    const std::string expected = space != nullptr ? space : "";
    const std::string actual =
        m_root->ns != nullptr && m_root->ns->href != nullptr ? reinterpret_cast<const char*>(m_root->ns->href) : "";
    if (actual != expected)
        throw XmlDomError(XmlErrorInvalidPointer,
                          Subject() + " has its root element '" + name + "' " +
                              (expected.empty() ? "in the namespace '" + actual + "', where it belongs in none"
                                                : "outside the namespace '" + expected + "'"));
}

xmlNode* ProductXmlDocument::RequiredNode(xmlNode* node, const std::string& path) const
{
    xmlNode* found = SelectSingleNode(node, path);
    if (found == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer, Subject() + " has no element '" + ShownPath(path) + "'" +
                                                      (node != nullptr ? " in '" + NameOf(node) + "'" : ""));
    return found;
}

// Just a missing attribute is refused; one that is present but empty is returned as an empty
// string.
std::wstring ProductXmlDocument::RequiredAttribute(xmlNode* node, const std::wstring& name) const
{
    std::optional<std::wstring> value = GetAttribute(node, name);
    if (!value)
        throw XmlDomError(XmlErrorInvalidPointer,
                          Subject() + " has no attribute '" + Utf16ToUtf8Lossy(name) + "' in '" + NameOf(node) + "'");
    return std::move(*value);
}

std::wstring ProductXmlDocument::NodeText(xmlNode* node)
{
    if (node == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer);
    return ContentOf(node);
}

std::optional<std::wstring> ProductXmlDocument::GetAttribute(xmlNode* node, const std::wstring& name)
{
    if (node == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer);
    // Attributes of the file are in no namespace.
    xmlAttr* attribute = xmlHasNsProp(node, X(Utf16ToUtf8(name).c_str()), nullptr);
    if (attribute == nullptr)
        return std::nullopt;
    // An attribute begins with the same fields as a node, its type among them, so libxml2 accepts
    // it here through the cast.
    return ContentOf(reinterpret_cast<xmlNode*>(attribute));
}

std::vector<xmlNode*> ProductXmlDocument::SelectNodes(xmlNode* node, const std::string& path) const
{
    XmlErrorCapture errors;
    XmlPtr<xmlXPathContext> context(Checked(xmlXPathNewContext(m_document)));
    // In XPath 1.0 a name without a prefix matches elements in no namespace, even if the file
    // declares a default one. The product's elements can therefore be reached just through a bound
    // prefix.
    if (xmlXPathRegisterNs(context.get(), X(SelectionPrefix), X(ProductXmlNamespaceUri)) != 0)
        throw XmlDomError(XmlErrorFailed);
    // Relative paths start at the given node, or at the document when it is null. A path with a
    // leading slash starts at the document in either case.
    context->node = node ? node : reinterpret_cast<xmlNode*>(m_document);
    XmlPtr<xmlXPathObject> result(xmlXPathEvalExpression(X(path.c_str()), context.get()));
    if (!result)
        throw XmlDomError(XmlErrorFailed, "The path " + path + " cannot be evaluated" +
                                              (errors.LastMessage().empty() ? "" : ": " + errors.LastMessage()));
    // The pointers are copied because the result object is freed on return; the elements they
    // point to stay with the document. A path that gives a number or string yields an empty list.
    std::vector<xmlNode*> nodes;
    if (result->type == XPATH_NODESET && !xmlXPathNodeSetIsEmpty(result->nodesetval))
        nodes.assign(result->nodesetval->nodeTab, result->nodesetval->nodeTab + result->nodesetval->nodeNr);
    return nodes;
}

xmlNode* ProductXmlDocument::SelectSingleNode(xmlNode* node, const std::string& path) const
{
    const std::vector<xmlNode*> nodes = SelectNodes(node, path);
    // Further matches are ignored, so of repeated elements the first one returned counts.
    return nodes.empty() ? nullptr : nodes.front();
}

// No value means that the path found nothing or something other than an element; an empty element
// gives an empty string.
std::optional<std::wstring> ProductXmlDocument::GetElementText(xmlNode* node, const std::string& path) const
{
    xmlNode* found = SelectSingleNode(node, path);
    if (found == nullptr || found->type != XML_ELEMENT_NODE)
        return std::nullopt;
    return ContentOf(found);
}

void ProductXmlDocument::SetAttribute(xmlNode* node, const std::wstring& name, const std::wstring& value)
{
    if (node == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer);
    // Attribute values are taken as they are: xmlSetProp looks for no entity
    // references in them.
    Checked(xmlSetProp(node, X(Utf16ToUtf8(name).c_str()), X(Utf16ToUtf8(value).c_str())));
}

xmlNode* ProductXmlDocument::AppendElement(xmlNode* parent, const char* name)
{
    if (parent == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer);
    // Reusing a declaration already in scope, such as the one CreateRoot puts on the root, keeps
    // xmlns from being repeated on each new element. If there is none, the element declares the
    // namespace itself, without a prefix.
    xmlNs* product = xmlSearchNsByHref(m_document, parent, X(ProductXmlNamespaceUri));
    xmlNode* element = Checked(xmlNewDocNode(m_document, nullptr, X(name), nullptr));
    if (product == nullptr)
        product = Checked(xmlNewNs(element, X(ProductXmlNamespaceUri), nullptr));
    xmlSetNs(element, product);
    return xmlAddChild(parent, element);
}

// Adds a new element even if one of that name exists, unlike SetChildElementText, which reuses the
// child it finds.
xmlNode* ProductXmlDocument::AppendTextElement(xmlNode* parent, const char* name, const std::wstring& text)
{
    xmlNode* element = AppendElement(parent, name);
    SetText(m_document, element, text);
    return element;
}

void ProductXmlDocument::SetChildElementText(xmlNode* node, const std::wstring& name, const std::wstring& value)
{
    const std::string narrowName = Utf16ToUtf8(name);
    xmlNode* child = SelectSingleNode(node, std::string("./") + SelectionPrefix + ":" + narrowName);
    if (child == nullptr || child->type != XML_ELEMENT_NODE)
        child = AppendElement(node, narrowName.c_str());
    SetText(m_document, child, value);
}

xmlNode* ProductXmlDocument::CreateRoot(const char* name)
{
    m_root = Checked(xmlNewDocNode(m_document, nullptr, X(name), nullptr));
    xmlDocSetRootElement(m_document, m_root);
    // The namespace is declared without a prefix, so it becomes the default one for the elements
    // below. AppendElement finds this declaration by its address.
    xmlSetNs(m_root, Checked(xmlNewNs(m_root, X(ProductXmlNamespaceUri), nullptr)));
    return m_root;
}

void ProductXmlDocument::SetSchemaLocation(const char* schemaFile)
{
    if (m_root == nullptr)
        throw XmlDomError(XmlErrorInvalidPointer);
    xmlNs* instance = xmlSearchNsByHref(m_document, m_root, X(XmlSchemaInstanceNamespaceUri));
    // A default namespace does not apply to attributes, so this declaration needs a prefix.
    if (instance == nullptr)
        instance = Checked(xmlNewNs(m_root, X(XmlSchemaInstanceNamespaceUri), X("xsi")));
    const std::string location = std::string(ProductXmlNamespaceUri) + " " + schemaFile;
    // An earlier value is replaced, so repeated calls leave one attribute.
    Checked(xmlSetNsProp(m_root, instance, X("schemaLocation"), X(location.c_str())));
}

IndentedXmlCopy ProductXmlDocument::IndentedCopy() const
{
    XmlErrorCapture errors;
    const std::string& text = IndentingStylesheetText();
    xmlDoc* stylesheetDocument = xmlReadMemory(text.data(), static_cast<int>(text.size()), "indent.xsl", nullptr,
                                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (stylesheetDocument == nullptr)
        throw XmlDomError(XmlErrorFailed);
    IndentedXmlCopy copy;
    // The stylesheet owns its document from here on.
    copy.stylesheet.reset(xsltParseStylesheetDoc(stylesheetDocument), XmlFree());
    if (!copy.stylesheet) {
        xmlFreeDoc(stylesheetDocument);
        throw XmlDomError(XmlErrorFailed);
    }
    // A failed transformation leaves the document null and does not throw; SaveIndented then falls
    // back to a plain dump. The stylesheet travels with the copy because the output settings are
    // read from it when saving.
    copy.document.reset(xsltApplyStylesheet(copy.stylesheet.get(), m_document, nullptr), XmlFree());
    return copy;
}

void ProductXmlDocument::SaveIndented(const std::wstring& path, bool mustBeNew,
                                      const std::atomic<bool>* cancelFlag) const
{
    // The whole text is made in memory before the target is touched, so a failure to serialise
    // leaves an existing file as it was. The cancel flag is handed to the write and is not looked
    // at before it.
    const IndentedXmlCopy copy = IndentedCopy();
    const std::string narrowPath = Utf16ToUtf8(path);
    std::string text;
    {
        XmlErrorCapture errors;
        xmlChar* bytes = nullptr;
        int length = 0;
        // The dump function returns nothing, so the comma expression takes the length as its
        // result.
        const bool made = copy.document
                              ? xsltSaveResultToString(&bytes, &length, copy.document.get(), copy.stylesheet.get()) == 0
                              : (xmlDocDumpFormatMemoryEnc(m_document, &bytes, &length, "UTF-8", 1), length >= 0);
        const bool got = bytes != nullptr;
        if (got) {
            text.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(std::max(length, 0)));
            xmlFree(bytes);
        }
        // Both are tested because libxslt can report success without giving any bytes, as it does
        // for an empty result.
        if (!made || !got) {
            const std::string& cause = errors.LastMessage();
            throw XmlDomError(XmlErrorFailed, "Unable to save the XML file \"" + narrowPath + "\"" +
                                                  (cause.empty() ? std::string() : ": " + cause));
        }
    }
    FileWriteOptions options;
    // With mustBeNew the write is told to keep a file already there, otherwise to replace it.
    options.Existing = mustBeNew ? ExistingFile::Keep : ExistingFile::Replace;
    options.Cancel = cancelFlag;
    const FileWriteResult written = WriteFileAtomically(narrowPath, text, options);
    if (!written) {
        throw XmlDomError(XmlErrorFailed, "Unable to save the XML file \"" + narrowPath +
                                              "\": " + std::generic_category().message(written.Error));
    }
}

}  // namespace Orvalin
