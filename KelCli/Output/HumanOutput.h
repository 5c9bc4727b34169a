#pragma once
// Human-readable output: plain lines, record sets indented by tabs.
#include <memory>
#include <sstream>

#include "Output/OutputBase.h"

namespace Orvalin::KelCli {

class HumanOutput : public OutputBase {
public:
    using OutputBase::OutputBase;
    std::shared_ptr<IOutputBatch> CreateBatch() override;
    void ProgressBegin(const std::wstring& name) override;
    void ProgressEnd(const std::wstring& name, std::int64_t elapsedTicks, const std::wstring& error) override;
    void ProgressUpdate(const std::wstring& name, std::uint32_t current, std::uint32_t total,
                        const std::wstring& information) override;
    void ProgressInformation(const std::wstring& name, std::int64_t elapsedTicks,
                             const std::wstring& information) override;
};

class HumanBatchOutput : public OutputBatchBase, public RecordSetWriterBase {
public:
    explicit HumanBatchOutput(TextQueue& outputQueue);

    void Success(const std::vector<std::wstring>& messages) override;
    void Information(const std::wstring& text) override;
    void Failure(const std::wstring& text) override;
    void Flush() override;

    void EndRecordSet() override;
    void BeginRecord(const std::wstring& name) override;
    void EndRecord() override;
    void WriteString(const std::wstring& name, const std::wstring& value) override;
    void WriteUnsigned(const std::wstring& name, std::uint32_t value) override;
    void WriteInt(const std::wstring& name, std::int32_t value) override;
    void WriteUInt64(const std::wstring& name, std::uint64_t value) override;
    void WriteInt64(const std::wstring& name, std::int64_t value) override;
    void WriteLong(const std::wstring& name, std::int32_t value) override;
    void WriteBool(const std::wstring& name, bool value) override;
    void WriteStringList(const std::wstring& name, const std::vector<std::wstring>& values) override;

protected:
    IRecordSetWriter& RecordSetWriter() noexcept override { return *this; }
    void BeginRecordSetImpl(const std::wstring& name) override;

private:
    void WriteField(const std::wstring& name, const std::string& renderedValue);

    std::ostringstream m_buffer;
};

std::unique_ptr<IOutput> CreateHumanOutput(TextQueue& outputQueue);

}  // namespace Orvalin::KelCli
