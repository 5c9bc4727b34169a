#pragma once
// Human-readable output: plain lines, record sets indented by tabs.
#include <memory>
#include <sstream>

#include "KelCli/Output/OutputBase.h"

namespace Orvalin::KelCli {

class HumanBatchOutput : public RecordBatchOutputBase {
public:
    explicit HumanBatchOutput(TextQueue& outputQueue);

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
    void WriteField(const std::wstring& name, const std::string& renderedValue);

    std::ostringstream m_buffer;
};

class HumanOutput : public BatchingOutputBase<HumanBatchOutput> {
public:
    using BatchingOutputBase::BatchingOutputBase;
    void ProgressBegin(const std::wstring& name) override;
    void ProgressEnd(const std::wstring& name, std::int64_t elapsedTicks, const std::wstring& error) override;
    void ProgressUpdate(const std::wstring& name, std::uint32_t current, std::uint32_t total,
                        const std::wstring& information) override;
    void ProgressInformation(const std::wstring& name, std::int64_t elapsedTicks,
                             const std::wstring& information) override;
};

std::unique_ptr<IOutput> CreateHumanOutput(TextQueue& outputQueue);

}  // namespace Orvalin::KelCli
