#pragma once
// XML output: every report is a framed XML document built as a DOM tree.
#include <memory>
#include <string>
#include <vector>

#include "KelCli/Output/OutputBase.h"

// libxml2's types, kept out of the users of this header.
struct _xmlDoc;
struct _xmlNode;
struct _xmlNs;

namespace Orvalin::KelCli {

// The one namespace of every output document, its default namespace.
inline constexpr const char* OutputXmlNamespace = "urn:orvalin:kel:kelcli:output";

// A DOM document with the declaration and the empty root element "KelCli"
// in the output namespace. Owns the libxml2 document.
class OutputXmlDocument {
public:
    OutputXmlDocument();
    ~OutputXmlDocument();
    OutputXmlDocument(const OutputXmlDocument&) = delete;
    OutputXmlDocument& operator=(const OutputXmlDocument&) = delete;

    _xmlNode* Root() const noexcept { return m_root; }
    // A new element in the output namespace, not yet in the tree.
    _xmlNode* CreateElement(const char* name) const;
    // A new element with text content, appended to parent.
    _xmlNode* AppendTextElement(_xmlNode* parent, const char* name, const std::string& utf8Text) const;
    // The whole document as UTF-8 text.
    std::string Serialize() const;

private:
    _xmlDoc* m_document = nullptr;
    _xmlNode* m_root = nullptr;
    _xmlNs* m_namespace = nullptr;
};

std::unique_ptr<OutputXmlDocument> CreateOutputXmlDocument();

class XmlBatchOutput : public RecordBatchOutputBase {
public:
    explicit XmlBatchOutput(TextQueue& outputQueue);
    ~XmlBatchOutput() override;

    void Success(const std::vector<std::wstring>& messages) override;
    void Information(const std::wstring& text) override;
    void Failure(const std::wstring& text) override;
    void Flush() override;

    void EndRecordSet() override;
    void BeginRecord(const std::wstring& name) override;
    void WriteStringList(const std::wstring& name, const std::vector<std::wstring>& values) override;

protected:
    void BeginRecordSetImpl(const std::wstring& name) override;
    void AddFieldValue(const std::wstring& name, ScalarFieldValue value) override;

private:
    _xmlNode* NewResultEntry(const char* result);
    void WriteFieldValues(const std::wstring& name, const std::vector<std::string>& values);

    std::unique_ptr<OutputXmlDocument> m_document;
    // Elements not yet in the tree are owned here until Flush or destruction.
    std::vector<_xmlNode*> m_entries;
    _xmlNode* m_recordSet = nullptr;
    _xmlNode* m_records = nullptr;
    _xmlNode* m_fields = nullptr;
};

class XmlOutput : public BatchingOutputBase<XmlBatchOutput, DocumentOutputBase> {
public:
    using BatchingOutputBase::BatchingOutputBase;

protected:
    void PushDocument(const std::vector<DocumentField>& fields) override;
};

std::unique_ptr<IOutput> CreateXmlOutput(TextQueue& outputQueue);

}  // namespace Orvalin::KelCli
