#pragma once
// Scopes whose end action also runs when an exception leaves them. Declared
// in reverse order of their end actions, a command's scopes close the record,
// then the record set, then flush the batch. EndRecordSetGuard lives with the
// output interfaces, since IOutputBatch::BeginRecordSet returns it.
#include <memory>
#include <string>

#include "KelCli/Output/IOutput.h"

namespace Orvalin::KelCli {

class ExecutionContext;
class ICommand;

class RunningCommandScope {
public:
    RunningCommandScope(ExecutionContext& context, ICommand& command);
    ~RunningCommandScope();
    RunningCommandScope(const RunningCommandScope&) = delete;
    RunningCommandScope& operator=(const RunningCommandScope&) = delete;

private:
    ExecutionContext& m_context;
    ICommand& m_command;
};

class FlushOutputBatch {
public:
    explicit FlushOutputBatch(std::shared_ptr<IOutputBatch> batch) noexcept : m_batch(std::move(batch)) {}
    // A flush that fails while another exception unwinds is dropped.
    ~FlushOutputBatch() noexcept(false);
    FlushOutputBatch(const FlushOutputBatch&) = delete;
    FlushOutputBatch& operator=(const FlushOutputBatch&) = delete;

    IOutputBatch& Batch() const noexcept { return *m_batch; }
    IOutputBatch* operator->() const noexcept { return m_batch.get(); }

private:
    std::shared_ptr<IOutputBatch> m_batch;
};

class BeginRecordHelper {
public:
    BeginRecordHelper(IRecordSetWriter& writer, const std::wstring& recordName);
    IRecordSetWriter& Writer() const noexcept { return m_writer; }

private:
    IRecordSetWriter& m_writer;
};

class EndRecordGuard {
public:
    explicit EndRecordGuard(IRecordSetWriter& writer) noexcept : m_writer(writer) {}
    ~EndRecordGuard();
    EndRecordGuard(const EndRecordGuard&) = delete;
    EndRecordGuard& operator=(const EndRecordGuard&) = delete;

private:
    IRecordSetWriter& m_writer;
};

class WriteStringField {
public:
    WriteStringField(IRecordSetWriter& writer, const std::wstring& fieldName, const std::wstring& value)
    {
        writer.WriteString(fieldName, value);
    }
};

}  // namespace Orvalin::KelCli
