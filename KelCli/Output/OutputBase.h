#pragma once
// Shared ground of the writers of all output modes.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "App/ThreadSafeQueue.h"
#include "Output/IOutput.h"

namespace Orvalin::KelCli {

class OutputBase : public IOutput {
public:
    explicit OutputBase(TextQueue& outputQueue) noexcept : m_outputQueue(outputQueue) {}

protected:
    TextQueue& Queue() const noexcept { return m_outputQueue; }

private:
    TextQueue& m_outputQueue;
};

class OutputBatchBase : public IOutputBatch {
public:
    explicit OutputBatchBase(TextQueue& outputQueue) noexcept : m_outputQueue(outputQueue) {}
    void WriteText(const std::wstring& text) override;
    // Begins the set on the batch's own record set writer.
    EndRecordSetGuard BeginRecordSet(const std::wstring& name) final;

protected:
    TextQueue& Queue() const noexcept { return m_outputQueue; }
    virtual IRecordSetWriter& RecordSetWriter() noexcept = 0;

private:
    TextQueue& m_outputQueue;
};

// A batch is its own record set writer, yet IOutputBatch and IRecordSetWriter
// both name an operation BeginRecordSet with different results; the writer's
// side is reached through BeginRecordSetImpl in the concrete batches.
class RecordSetWriterBase : public IRecordSetWriter {
public:
    void BeginRecordSet(const std::wstring& name) final { BeginRecordSetImpl(name); }

protected:
    virtual void BeginRecordSetImpl(const std::wstring& name) = 0;
};

// The output of a mode whose batches are all of the one class Batch.
template <class Batch>
class BatchingOutputBase : public OutputBase {
public:
    using OutputBase::OutputBase;
    std::shared_ptr<IOutputBatch> CreateBatch() override { return std::make_shared<Batch>(Queue()); }
};

// One scalar field value as a record set writer receives it; text is already
// UTF-8. WriteInt and WriteLong both give the 32-bit signed alternative.
using ScalarFieldValue = std::variant<std::string, std::uint32_t, std::int32_t, std::uint64_t, std::int64_t, bool>;

// The text of a scalar field value: the UTF-8 text itself, a number in
// decimal, a flag as "true" or "false".
std::string RenderFieldText(const ScalarFieldValue& value);

// The batch of an output mode that is its own record set writer. Every scalar
// write reaches the mode as one AddFieldValue call, its text converted to
// UTF-8 before the mode sees the name; records need no closing by default.
class RecordBatchOutputBase : public OutputBatchBase, public RecordSetWriterBase {
public:
    using OutputBatchBase::OutputBatchBase;

    void EndRecord() override {}
    void WriteString(const std::wstring& name, const std::wstring& value) final;
    void WriteUnsigned(const std::wstring& name, std::uint32_t value) final;
    void WriteInt(const std::wstring& name, std::int32_t value) final;
    void WriteUInt64(const std::wstring& name, std::uint64_t value) final;
    void WriteInt64(const std::wstring& name, std::int64_t value) final;
    void WriteLong(const std::wstring& name, std::int32_t value) final;
    void WriteBool(const std::wstring& name, bool value) final;

protected:
    IRecordSetWriter& RecordSetWriter() noexcept final { return *this; }
    virtual void AddFieldValue(const std::wstring& name, ScalarFieldValue value) = 0;
};

// The header of a framed document: content type, byte count of the document
// in UTF-8 and an empty line. The document follows directly.
std::string FrameOutputDocument(const std::string& contentType, std::uint64_t byteCount);
// Frames the UTF-8 document and pushes header and document as one text;
// an empty document pushes nothing.
void PushFramedDocument(TextQueue& queue, const std::string& contentType, const std::string& document);

inline constexpr const char* JsonContentType = "application/json; charset=utf-8";
inline constexpr const char* XmlContentType = "application/xml; charset=utf-8";

// An elapsed time of 100-nanosecond ticks as the progress documents report
// it: each number is the whole elapsed time in its own unit, not a component.
struct ElapsedUnits {
    std::int32_t hours;
    std::int32_t minutes;
    std::int64_t seconds;
    std::int64_t milliseconds;
};
ElapsedUnits ElapsedUnitsOf(std::int64_t elapsedTicks) noexcept;

// Wide text to UTF-8; an unpaired surrogate or other non-scalar value throws
// std::range_error.
std::string OutputTextToUtf8(const std::wstring& text);

}  // namespace Orvalin::KelCli
