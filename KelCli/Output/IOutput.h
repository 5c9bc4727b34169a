#pragma once
// What a command reports, and how: every output mode (human, JSON, XML)
// implements these three interfaces and turns the calls into UTF-8 texts on
// the output queue. Commands never touch standard output themselves.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvalin::KelCli {

class IRecordSetWriter;
class EndRecordSetGuard;

class IOutputBatch {
public:
    virtual ~IOutputBatch() = default;
    // Unframed and at once, in every output mode.
    virtual void WriteText(const std::wstring& text) = 0;
    virtual void Success(const std::vector<std::wstring>& messages) = 0;
    virtual void Information(const std::wstring& text) = 0;
    virtual void Failure(const std::wstring& text) = 0;
    // Begins a record set on the batch's own writer; the guard ends it.
    virtual EndRecordSetGuard BeginRecordSet(const std::wstring& name) = 0;
    // Hands everything recorded to the output queue as one text; once per batch.
    virtual void Flush() = 0;
};

class IOutput {
public:
    virtual ~IOutput() = default;
    virtual std::shared_ptr<IOutputBatch> CreateBatch() = 0;
    virtual void ProgressBegin(const std::wstring& name) = 0;
    // elapsedTicks counts 100-nanosecond ticks; a non-empty error means failure.
    virtual void ProgressEnd(const std::wstring& name, std::int64_t elapsedTicks, const std::wstring& error) = 0;
    virtual void ProgressUpdate(const std::wstring& name, std::uint32_t current, std::uint32_t total,
                                const std::wstring& information) = 0;
    virtual void ProgressInformation(const std::wstring& name, std::int64_t elapsedTicks,
                                     const std::wstring& information) = 0;
};

class IRecordSetWriter {
public:
    virtual ~IRecordSetWriter() = default;
    virtual void BeginRecordSet(const std::wstring& name) = 0;
    virtual void EndRecordSet() = 0;
    virtual void BeginRecord(const std::wstring& name) = 0;
    virtual void EndRecord() = 0;
    virtual void WriteString(const std::wstring& name, const std::wstring& value) = 0;
    virtual void WriteUnsigned(const std::wstring& name, std::uint32_t value) = 0;
    virtual void WriteInt(const std::wstring& name, std::int32_t value) = 0;
    virtual void WriteUInt64(const std::wstring& name, std::uint64_t value) = 0;
    virtual void WriteInt64(const std::wstring& name, std::int64_t value) = 0;
    // "long" of the original platform: always 32 bits wide.
    virtual void WriteLong(const std::wstring& name, std::int32_t value) = 0;
    virtual void WriteBool(const std::wstring& name, bool value) = 0;
    virtual void WriteStringList(const std::wstring& name, const std::vector<std::wstring>& values) = 0;
};

// Ends the record set when the scope ends, also when an exception leaves it,
// and gives access to the writer meanwhile. Move-only.
class EndRecordSetGuard {
public:
    explicit EndRecordSetGuard(IRecordSetWriter& writer) noexcept : m_writer(&writer) {}
    EndRecordSetGuard(EndRecordSetGuard&& other) noexcept : m_writer(other.m_writer) { other.m_writer = nullptr; }
    EndRecordSetGuard& operator=(EndRecordSetGuard&&) = delete;
    EndRecordSetGuard(const EndRecordSetGuard&) = delete;
    EndRecordSetGuard& operator=(const EndRecordSetGuard&) = delete;
    ~EndRecordSetGuard();

    IRecordSetWriter& Writer() const noexcept { return *m_writer; }
    IRecordSetWriter* operator->() const noexcept { return m_writer; }
    IRecordSetWriter& operator*() const noexcept { return *m_writer; }

private:
    IRecordSetWriter* m_writer;
};

}  // namespace Orvalin::KelCli
