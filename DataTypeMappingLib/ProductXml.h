#pragma once
// What the product's XML files share: the namespace of their elements, the
// error of a failed document operation, and the stylesheet that indents a
// document before it is saved.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlError;
struct _xmlNode;
struct _xsltStylesheet;

namespace Orvalin {

// The default namespace of every element of the product's XML files, the
// first half of their schema location and the namespace their paths select.
inline constexpr const char* ProductXmlNamespaceUri = "urn:orvalin:kel:files";
inline constexpr const char* XmlSchemaInstanceNamespaceUri = "http://www.w3.org/2001/XMLSchema-instance";

// Codes of a failed document operation, as the component-object error codes
// of the product's other platforms number them.
inline constexpr std::uint32_t XmlErrorInvalidPointer = 0x80004003;  // a node or document missing
inline constexpr std::uint32_t XmlErrorOutOfMemory = 0x8007000E;
inline constexpr std::uint32_t XmlErrorFailed = 0x80004005;

// A document operation that failed, or a node that is missing where one is
// needed. what() is the message of the code, or the cause when one is known;
// callers report it as "Caught an XML parser error " and the text quoted.
class XmlDomError : public std::runtime_error {
public:
    explicit XmlDomError(std::uint32_t code);
    XmlDomError(std::uint32_t code, const std::string& message);
    std::uint32_t Code() const { return m_code; }

private:
    std::uint32_t m_code;
};

// The failure an operation reports for a document failure: "Caught an XML
// parser error " and the error's text in double quotes.
std::runtime_error XmlParserError(const XmlDomError& error);

// While it lives, the XML libraries report their errors to it instead of the
// program's standard error, on this thread; the last message is kept.
class XmlErrorCapture {
public:
    XmlErrorCapture();
    ~XmlErrorCapture();
    XmlErrorCapture(const XmlErrorCapture&) = delete;
    XmlErrorCapture& operator=(const XmlErrorCapture&) = delete;

    // The last message reported, without its line end; empty when none was.
    const std::string& LastMessage() const { return m_lastMessage; }

private:
    static void Generic(void* context, const char* format, ...);
    static void Structured(void* context, _xmlError* error);

    void* m_genericContext;
    void (*m_generic)(void*, const char*, ...);
    void* m_structuredContext;
    void (*m_structured)(void*, _xmlError*);
    std::string m_lastMessage;
};

// An XSLT 1.0 identity transform that writes indented UTF-8 with
// standalone="yes". Built once, on first use.
const std::string& IndentingStylesheetText();

// A document transformed by the indenting stylesheet, with the stylesheet
// whose output settings (indent, UTF-8, standalone) it is written with.
struct IndentedXmlCopy {
    std::shared_ptr<_xsltStylesheet> stylesheet;
    std::shared_ptr<_xmlDoc> document;
};

// One XML document of the product and the node operations its file kinds
// share. Paths select in the product namespace under the prefix "abc"
// ("./abc:match_parameters/abc:match_length"); elements made here are in
// that namespace, attributes in none.
class ProductXmlDocument {
public:
    virtual ~ProductXmlDocument();
    ProductXmlDocument(const ProductXmlDocument&) = delete;
    ProductXmlDocument& operator=(const ProductXmlDocument&) = delete;

protected:
    // A new empty document; "Unable to create an XML document object" when
    // none can be made.
    ProductXmlDocument();

    // Replaces the document by the file's; false, keeping the old one, when
    // the file cannot be read, is not well-formed or has no root element.
    // Only a regular file is read (a link to one counts): anything else (a
    // pipe, a device, a folder) is refused at once with NotAFileText
    // (CommonLib/FileAccess.h), before anything waits on it. The cancel flag,
    // when given, is looked at before every block the parser reads: a set
    // flag ends the read with "Operation has been cancelled".
    // Nothing is fetched from elsewhere (no network, no external subset),
    // and a file that declares a document type is refused: reading stops at
    // the declaration, so no entity of the file's own is declared, fetched
    // or expanded.
    bool ReadFile(const std::string& path, const std::atomic<bool>* cancelFlag = nullptr);

    // The text the node holds, its descendants' texts joined.
    static std::wstring NodeText(_xmlNode* node);
    // The text of the node's attribute of that name.
    static std::optional<std::wstring> GetAttribute(_xmlNode* node, const std::wstring& name);
    // The text of the first node the path selects from `node` (the document
    // when null), when that node is an element.
    std::optional<std::wstring> GetElementText(_xmlNode* node, const std::string& path) const;
    void SetAttribute(_xmlNode* node, const std::wstring& name, const std::wstring& value);
    // The text of the node's child element of that name, appended in the
    // product namespace when there is none.
    void SetChildElementText(_xmlNode* node, const std::wstring& name, const std::wstring& value);
    // A new element of the product namespace, appended to `parent`.
    _xmlNode* AppendElement(_xmlNode* parent, const char* name);
    // A new element of the product namespace holding the text, appended to
    // `parent`, even when `parent` has one of that name.
    _xmlNode* AppendTextElement(_xmlNode* parent, const char* name, const std::wstring& text);
    // A new root element in the product namespace, the default namespace.
    _xmlNode* CreateRoot(const char* name);
    // The root's schema location "<namespace> <schemaFile>", with the schema
    // instance namespace declared on the root.
    void SetSchemaLocation(const char* schemaFile);
    // The nodes the path selects from `node` (the document when null), in
    // document order, and the first of them.
    std::vector<_xmlNode*> SelectNodes(_xmlNode* node, const std::string& path) const;
    _xmlNode* SelectSingleNode(_xmlNode* node, const std::string& path) const;

    // What a document read from a file must hold, each refused with an
    // XmlDomError (invalid pointer) whose text names the file and what it
    // lacks, where a bare missing node would say only "Invalid pointer":
    // the root element of that name in that namespace (none when null),
    void RequireRoot(const char* name, const char* space = ProductXmlNamespaceUri) const;
    // the first node the path selects from `node` (the document when null),
    _xmlNode* RequiredNode(_xmlNode* node, const std::string& path) const;
    // and the element's attribute of that name.
    std::wstring RequiredAttribute(_xmlNode* node, const std::wstring& name) const;

    IndentedXmlCopy IndentedCopy() const;
    // Writes the indented copy, UTF-8 with standalone="yes", replacing any
    // file of that path, or only where nothing has the name when
    // `mustBeNew`; XmlDomError "Unable to save the XML file "<path>"" with
    // the cause when it cannot be written. The cancel flag, when given, is
    // looked at as FileWriteOptions::Cancel says.
    void SaveIndented(const std::wstring& path, bool mustBeNew = false,
                      const std::atomic<bool>* cancelFlag = nullptr) const;

    _xmlDoc* m_document = nullptr;
    _xmlNode* m_root = nullptr;

private:
    // "The file 'x.xml'", or "The document" for one built in memory.
    std::string Subject() const;

    // The file the document was read from; empty for one built in memory.
    std::string m_fileName;
};

}  // namespace Orvalin
