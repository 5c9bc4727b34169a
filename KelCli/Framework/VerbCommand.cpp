#include "KelCli/Framework/VerbCommand.h"

#include <ctime>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

RecordScope::RecordScope(IRecordSetWriter& writer, const std::wstring& name) : m_writer(writer)
{
    m_writer.BeginRecord(name);
}

RecordScope::~RecordScope()
{
    try {
        m_writer.EndRecord();
    } catch (...) {
    }
}

VerbRun::VerbRun(VerbCommand& command) : m_command(command) {}

VerbRun::~VerbRun()
{
    if (m_finished || !m_batch || m_command.m_failedBatch != VerbCommand::FailedBatch::Flush) {
        return;
    }
    // The failure already leaving the run is the one worth reporting.
    try {
        EndRecordSet();
        m_batch->Flush();
    } catch (...) {
    }
}

IMetadataRepository& VerbRun::Repository()
{
    if (m_repository == nullptr) {
        throw std::logic_error("The command takes no repository login");
    }
    return *m_repository;
}

IOutputBatch& VerbRun::Batch()
{
    if (!m_batch) {
        m_batch = m_command.GetOutput().CreateBatch();
    }
    return *m_batch;
}

ProgressSequence& VerbRun::Progress()
{
    if (!m_progress) {
        m_progress = m_command.CreateProgress();
    }
    return *m_progress;
}

IRecordSetWriter& VerbRun::BeginRecordSet(const std::wstring& name)
{
    EndRecordSet();
    m_recordSet.emplace(Batch().BeginRecordSet(name));
    return m_recordSet->Writer();
}

void VerbRun::EndRecordSet()
{
    m_recordSet.reset();
}

RecordScope VerbRun::Record(const std::wstring& name)
{
    if (!m_recordSet) {
        throw std::logic_error("No record set has been begun");
    }
    return RecordScope(m_recordSet->Writer(), name);
}

RecordScope VerbRun::NextRecord(const std::wstring& name)
{
    if (m_command.Context().CancelFlag().load()) {
        throw std::runtime_error(OperationCancelledText);
    }
    if (m_progress) {
        m_progress->ReportIfDue(L"Building results");
    }
    return Record(name);
}

VerbCommand::VerbCommand(const CommandRow& row, ExecutionContext& context, FailedBatch failedBatch)
    : Command(row, context), m_failedBatch(failedBatch)
{}

RunResult VerbCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled) {
        return RunResult::Handled;
    }
    CheckOptions();
    VerbRun run(*this);
    const std::int64_t started = std::time(nullptr);
    if (GetLoginNeed() != LoginNeed::None) {
        run.m_repository = &Repository();
    }
    KEL_LOG(info) << ToLogText(AboutTo());

    const wchar_t* names = Row().Names;
    const std::size_t turnsBefore = names != nullptr ? NameTurnsTaken(names) : 0;
    const VerbOutcome outcome = Work(run);
    // A verb that writes names without their turn could write a name that
    // another command is writing at the same moment.
    if (names != nullptr && !outcome.Failure && NameTurnsTaken(names) == turnsBefore)
        throw std::logic_error("The verb " + ToLogText(ClassName()) + " wrote the names of " + ToLogText(names) +
                               " outside their turn");

    if (outcome.Failure)
        run.Batch().Failure(*outcome.Failure);
    else if (outcome.Information)
        run.Batch().Information(*outcome.Information);
    else
        run.Batch().Success(outcome.Messages);
    KEL_LOG(info) << ToLogText(outcome.LogLine);
    if (outcome.Audit) {
        const ApiAudit& audit = *outcome.Audit;
        const std::int64_t finished = std::time(nullptr);
        try {
            run.Repository().AddApiAuditLogEntry(audit.Name.empty() ? ClassName() : audit.Name, audit.Description,
                                                 started, finished, audit.ResultCode, audit.Message, audit.Inserted,
                                                 audit.Updated, audit.Deleted);
        } catch (const std::exception& error) {
            // Work that failed (its repository connection lost, say) is
            // reported as it failed; the missing row is only logged.
            if (!outcome.Failure)
                throw;
            KEL_LOG(error) << "The audit row could not be written: " << error.what();
        }
    }
    run.EndRecordSet();
    run.m_progress.reset();
    run.m_finished = true;
    run.m_batch->Flush();
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
