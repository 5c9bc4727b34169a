#include "KelCli/Framework/ScopeObjects.h"

#include <exception>

#include "KelCli/Framework/ExecutionContext.h"

namespace Orvalin::KelCli {

RunningCommandScope::RunningCommandScope(ExecutionContext& context, ICommand& command)
    : m_context(context), m_command(command)
{
    m_context.PushCommand(m_command);
}

RunningCommandScope::~RunningCommandScope()
{
    m_context.PopCommand(m_command);
}

FlushOutputBatch::~FlushOutputBatch() noexcept(false)
{
    if (!m_batch) {
        return;
    }
    if (std::uncaught_exceptions() > 0) {
        // The exception already leaving the scope is the one worth reporting.
        try {
            m_batch->Flush();
        } catch (...) {
        }
        return;
    }
    m_batch->Flush();
}

BeginRecordHelper::BeginRecordHelper(IRecordSetWriter& writer, const std::wstring& recordName) : m_writer(writer)
{
    m_writer.BeginRecord(recordName);
}

EndRecordGuard::~EndRecordGuard()
{
    try {
        m_writer.EndRecord();
    } catch (...) {
    }
}

}  // namespace Orvalin::KelCli
