/*
 * Builds reports as libxml2 trees and pushes them to the text queue as framed UTF-8 documents. A
 * progress report gets a document of its own, while a batch keeps one document for its lifetime
 * and holds result entries and finished record sets outside the tree until Flush attaches them in
 * list order. Record calls must nest: a set is begun before its records and a record before its
 * fields, and the set joins the list when it ends.
 */
#include "KelCli/Output/XmlOutput.h"

#include <stdexcept>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include "CommonLib/TextConversion.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/TerminalText.h"

namespace Orvalin::KelCli {

namespace {

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// Every failure of the DOM is logged and raised with one text shape.
[[noreturn]] void ThrowXmlError(const std::string& detail)
{
    const std::string text = "XML parser error: " + detail;
    KEL_LOG(fatal) << text;
    throw std::runtime_error(text);
}

// Passes through a node libxml2 has just allocated. Those functions report exhausted memory as
// null, which ends here in an exception, so callers use the result without a test.
template <typename T>
T* Checked(T* node)
{
    if (node == nullptr) {
        ThrowXmlError("Not enough memory resources are available to complete this operation.");
    }
    return node;
}

const char* const InvalidPointerText = "Invalid pointer";

// XML 1.0 has no way to write most control characters, not even as a
// reference; the serialiser would emit them raw and no reader could parse the
// document. They, and U+FFFE and U+FFFF, become U+FFFD.
std::string XmlSafeText(const std::string& utf8)
{
    static const char replacement[] = "\xEF\xBF\xBD";
    std::string result;
    result.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // One byte grows to three here: 61 01 62 comes out as 61 EF BF BD 62. Tab, line feed and
        // carriage return are legal in XML 1.0 and pass.
        if (byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D) {
            result += replacement;
        } else if (byte == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(utf8[i + 2]) == 0xBE ||
                    static_cast<unsigned char>(utf8[i + 2]) == 0xBF)) {
            result += replacement;
            // Together with the loop's own step this passes all three bytes of EF BF BE or EF BF
            // BF, so no stray tail follows the replacement.
            i += 2;
        } else {
            result += utf8[i];
        }
    }
    return result;
}

}  // namespace

OutputXmlDocument::OutputXmlDocument()
{
    m_document = xmlNewDoc(X("1.0"));
    if (m_document == nullptr) {
        throw std::runtime_error("Unable to create an XML parser.");
    }
    m_document->standalone = 1;
    // xmlFreeDoc frees this string, so it has to be a copy from libxml2's allocator, not the
    // literal.
    m_document->encoding = xmlStrdup(X("UTF-8"));
    // Made without a namespace, because xmlNewNs needs a node to declare it on; xmlSetNs then
    // moves the root itself into it.
    m_root = xmlNewDocNode(m_document, nullptr, X("KelCli"), nullptr);
    if (m_root == nullptr) {
        // A constructor that throws gets no destructor call, so the document is freed by hand.
        xmlFreeDoc(m_document);
        throw std::runtime_error("Unable to create an XML parser.");
    }
    xmlDocSetRootElement(m_document, m_root);
    // The default namespace: no element of the output carries a prefix.
    m_namespace = xmlNewNs(m_root, X(OutputXmlNamespace), nullptr);
    xmlSetNs(m_root, m_namespace);
}

OutputXmlDocument::~OutputXmlDocument()
{
    xmlFreeDoc(m_document);
}

// The element points to the namespace declared on the root, so it needs no declaration of its own
// once attached. Until then its creator has to free it.
xmlNode* OutputXmlDocument::CreateElement(const char* name) const
{
    return Checked(xmlNewDocNode(m_document, m_namespace, X(name), nullptr));
}

// Returns the new element, not its text node, so that it can serve as the parent of the next call.
// An empty text adds no text node, which is how containers such as Records and Fields are made.
xmlNode* OutputXmlDocument::AppendTextElement(xmlNode* parent, const char* name, const std::string& utf8Text) const
{
    if (parent == nullptr) {
        ThrowXmlError(InvalidPointerText);
    }
    xmlNode* element = CreateElement(name);
    xmlAddChild(parent, element);
    if (!utf8Text.empty()) {
        // Text content, so the serialiser applies the standard escapes.
        const std::string safe = XmlSafeText(utf8Text);
        xmlNode* text = Checked(xmlNewDocTextLen(m_document, X(safe.c_str()), static_cast<int>(safe.size())));
        xmlAddChild(element, text);
    }
    return element;
}

// The dump allocates the buffer, which is copied and then released with xmlFree. Character
// references go in only after the dump: an ampersand put into node text earlier would be escaped
// to &amp; and the reference lost.
std::string OutputXmlDocument::Serialize() const
{
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(m_document, &buffer, &size, "UTF-8");
    if (buffer == nullptr || size < 0) {
        ThrowXmlError("The document could not be written.");
    }
    std::string text(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    xmlFree(buffer);
    // DEL and the C1 controls are characters of XML 1.0, which the serialiser
    // writes as they are; only element text can hold them (the names are
    // ours), where a character reference stands for the same character.
    return ShowControlCharacters(std::move(text), ControlCharacterForm::XmlReference);
}

std::unique_ptr<OutputXmlDocument> CreateOutputXmlDocument()
{
    return std::make_unique<OutputXmlDocument>();
}

namespace {

void PushXml(TextQueue& queue, const OutputXmlDocument& document)
{
    PushFramedDocument(queue, XmlContentType, document.Serialize());
}

}  // namespace

std::unique_ptr<IOutput> CreateXmlOutput(TextQueue& outputQueue)
{
    return std::make_unique<XmlOutput>(outputQueue);
}

// Each report starts from a fresh document, so no field of an earlier one can reappear; the fields
// become direct children of the root in the order given.
void XmlOutput::PushDocument(const std::vector<DocumentField>& fields)
{
    auto document = CreateOutputXmlDocument();
    for (const auto& [name, value] : fields) {
        document->AppendTextElement(document->Root(), name.c_str(), RenderFieldText(value));
    }
    PushXml(Queue(), *document);
}

XmlBatchOutput::XmlBatchOutput(TextQueue& outputQueue)
    : RecordBatchOutputBase(outputQueue), m_document(CreateOutputXmlDocument())
{
    KEL_LOG(info) << "Created new output batch as XML";
}

XmlBatchOutput::~XmlBatchOutput()
{
    // Entries and a pending record set are not in the tree: free them here,
    // before the document they belong to.
    for (xmlNode* entry : m_entries) {
        xmlFreeNode(entry);
    }
    if (m_recordSet != nullptr) {
        xmlFreeNode(m_recordSet);
    }
}

xmlNode* XmlBatchOutput::NewResultEntry(const char* result)
{
    xmlNode* entry = m_document->CreateElement("Result");
    // Listed before its content is added, so that the destructor still frees the entry if adding
    // the text throws.
    m_entries.push_back(entry);
    m_document->AppendTextElement(entry, "Result", result);
    return entry;
}

void XmlBatchOutput::Success(const std::vector<std::wstring>& messages)
{
    // All messages are converted before the entry exists, so an exception during conversion leaves
    // no half-filled result in the batch. Information and Failure keep the same order.
    std::vector<std::string> texts;
    texts.reserve(messages.size());
    for (const auto& message : messages) {
        texts.push_back(Utf16ToUtf8(message));
    }
    xmlNode* entry = NewResultEntry("Success");
    for (const auto& text : texts) {
        m_document->AppendTextElement(entry, "Information", text);
    }
}

void XmlBatchOutput::Information(const std::wstring& text)
{
    const std::string utf8Text = Utf16ToUtf8(text);
    m_document->AppendTextElement(NewResultEntry("Information"), "Information", utf8Text);
}

void XmlBatchOutput::Failure(const std::wstring& text)
{
    const std::string utf8Text = Utf16ToUtf8(text);
    m_document->AppendTextElement(NewResultEntry("Failure"), "ErrorMessage", utf8Text);
}

void XmlBatchOutput::Flush()
{
    xmlNode* root = m_document->Root();
    for (xmlNode* entry : m_entries) {
        xmlAddChild(root, entry);
    }
    // The tree owns the entries from here on; left in the list, they would be freed a second time
    // by the destructor. A record set not yet ended is not in the list and so is not written.
    m_entries.clear();
    PushXml(Queue(), *m_document);
}

void XmlBatchOutput::BeginRecordSetImpl(const std::wstring& name)
{
    const std::string utf8Name = Utf16ToUtf8(name);
    xmlNode* recordSet = m_document->CreateElement("RecordSet");
    m_document->AppendTextElement(recordSet, "Name", utf8Name);
    xmlNode* records = m_document->AppendTextElement(recordSet, "Records", {});
    // A set begun while another is still pending replaces it, and the earlier one is dropped with
    // its records.
    if (m_recordSet != nullptr) {
        xmlFreeNode(m_recordSet);
    }
    m_recordSet = recordSet;
    m_records = records;
    // Cleared so that a field written before the new set's first record is refused instead of
    // landing in a record of the previous set.
    m_fields = nullptr;
}

// Hands the pending set over to the entry list. With both insertion points cleared, a later record
// or field throws until a new set is begun; a second call finds nothing pending and adds nothing.
void XmlBatchOutput::EndRecordSet()
{
    m_fields = nullptr;
    m_records = nullptr;
    if (m_recordSet != nullptr) {
        m_entries.push_back(m_recordSet);
        m_recordSet = nullptr;
    }
}

void XmlBatchOutput::BeginRecord(const std::wstring& name)
{
    if (m_records == nullptr) {
        ThrowXmlError(InvalidPointerText);
    }
    const std::string utf8Name = Utf16ToUtf8(name);
    xmlNode* record = m_document->AppendTextElement(m_records, "Record", {});
    m_document->AppendTextElement(record, "Name", utf8Name);
    // Stays the target of field writes until the next record or the end of the set, since
    // EndRecord does nothing in this mode.
    m_fields = m_document->AppendTextElement(record, "Fields", {});
}

// Writes one Field holding its Name and a Value for each item. The list {"a", ""} gives two Value
// elements, the second empty, while an empty list gives a Field with just its Name.
void XmlBatchOutput::WriteFieldValues(const std::wstring& name, const std::vector<std::string>& values)
{
    if (m_fields == nullptr) {
        ThrowXmlError(InvalidPointerText);
    }
    const std::string utf8Name = Utf16ToUtf8(name);
    xmlNode* field = m_document->AppendTextElement(m_fields, "Field", {});
    m_document->AppendTextElement(field, "Name", utf8Name);
    for (const auto& value : values) {
        m_document->AppendTextElement(field, "Value", value);
    }
}

void XmlBatchOutput::AddFieldValue(const std::wstring& name, ScalarFieldValue value)
{
    WriteFieldValues(name, {RenderFieldText(value)});
}

void XmlBatchOutput::WriteStringList(const std::wstring& name, const std::vector<std::wstring>& values)
{
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto& value : values) {
        texts.push_back(Utf16ToUtf8(value));
    }
    WriteFieldValues(name, texts);
}

}  // namespace Orvalin::KelCli
