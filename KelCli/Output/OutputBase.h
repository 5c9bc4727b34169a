#pragma once
// Shared ground of the writers of all output modes.
#include <cstdint>
#include <string>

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

// The header of a framed document: content type, byte count of the document
// in UTF-8 and an empty line. The document follows directly.
std::string FrameOutputDocument(const std::string& contentType, std::uint64_t byteCount);
// Frames the UTF-8 document and pushes header and document as one text;
// an empty document pushes nothing.
void PushFramedDocument(TextQueue& queue, const std::string& contentType, const std::string& document);

inline constexpr const char* JsonContentType = "application/json; charset=utf-8";
inline constexpr const char* XmlContentType = "application/xml; charset=utf-8";

// Wide text to UTF-8; an unpaired surrogate or other non-scalar value throws
// std::range_error.
std::string OutputTextToUtf8(const std::wstring& text);

}  // namespace Orvalin::KelCli
