#pragma once
// Shared ground of the writers of all output modes.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "KelCli/Framework/ThreadSafeQueue.h"
#include "KelCli/Output/IOutput.h"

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

// One scalar field value as a record set writer receives it; text is already
// UTF-8. WriteInt and WriteLong both give the 32-bit signed alternative.
using ScalarFieldValue = std::variant<std::string, std::uint32_t, std::int32_t, std::uint64_t, std::int64_t, bool>;

// The text of a scalar field value: the UTF-8 text itself, a number in
// decimal, a flag as "true" or "false".
std::string RenderFieldText(const ScalarFieldValue& value);

// One named value of a framed document the output pushes. The names are
// those of the XML form (underscores for spaces), in the order it lists them.
using DocumentField = std::pair<std::string, ScalarFieldValue>;

// The output of a mode that reports each progress call as one framed
// document: which fields each report carries is decided here, the document's
// form by PushDocument.
class DocumentOutputBase : public OutputBase {
public:
    using OutputBase::OutputBase;
    void ProgressBegin(const std::wstring& name) final;
    void ProgressEnd(const std::wstring& name, std::int64_t elapsedTicks, const std::wstring& error) final;
    void ProgressUpdate(const std::wstring& name, std::uint32_t current, std::uint32_t total,
                        const std::wstring& information) final;
    void ProgressInformation(const std::wstring& name, std::int64_t elapsedTicks,
                             const std::wstring& information) final;

protected:
    virtual void PushDocument(const std::vector<DocumentField>& fields) = 0;
};

// The output of a mode whose batches are all of the one class Batch, on the
// ground of Base.
template <class Batch, class Base = OutputBase>
class BatchingOutputBase : public Base {
public:
    using Base::Base;
    std::shared_ptr<IOutputBatch> CreateBatch() override { return std::make_shared<Batch>(this->Queue()); }
};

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

}  // namespace Orvalin::KelCli
