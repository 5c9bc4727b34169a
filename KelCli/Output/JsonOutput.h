#pragma once
// JSON output: every report is a framed, compact JSON document.
#include <memory>
#include <utility>
#include <vector>

#include <cpprest/json.h>

#include "KelCli/Output/OutputBase.h"

namespace Orvalin::KelCli {

class JsonBatchOutput : public RecordBatchOutputBase {
public:
    explicit JsonBatchOutput(TextQueue& outputQueue);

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
    struct Record {
        std::wstring name;
        std::vector<std::pair<std::wstring, web::json::value>> fields;
    };
    void AddField(const std::wstring& name, web::json::value value);

    std::vector<web::json::value> m_entries;
    std::wstring m_recordSetName;
    std::vector<Record> m_records;
};

class JsonOutput : public BatchingOutputBase<JsonBatchOutput, DocumentOutputBase> {
public:
    using BatchingOutputBase::BatchingOutputBase;

protected:
    void PushDocument(const std::vector<DocumentField>& fields) override;
};

std::unique_ptr<IOutput> CreateJsonOutput(TextQueue& outputQueue);

// Compact text of a JSON value with members sorted by key, in UTF-8: the
// document text that the frame counts.
std::string SerializeJsonDocument(const web::json::value& document);

}  // namespace Orvalin::KelCli
