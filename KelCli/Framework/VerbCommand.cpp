/*
 * Carries one verb from its option check to the flushed output, while VerbRun holds what the run
 * has opened: the repository, the output batch, the progress sequence and the current record set.
 * Run creates the VerbRun, hands it to the verb's Work and then reports the outcome through the
 * same object. The batch and the progress sequence come into being when first asked for, so code
 * that only wants to know whether one exists must look at the member, not call the accessor. The
 * m_finished flag tells the destructor whether Run got as far as its own flush.
 */
#include "KelCli/Framework/VerbCommand.h"

#include <ctime>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/MetaTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "KelCli/Log/Logging.h"
#include "RdbmsLib/ExceptionBase.h"

namespace Orvalin::KelCli {

// When BeginRecord throws, the object was never constructed and its destructor does not run, so
// EndRecord is not called for a record that did not begin.
RecordScope::RecordScope(IRecordSetWriter& writer, const std::wstring& name) : m_writer(writer)
{
    m_writer.BeginRecord(name);
}

RecordScope::~RecordScope()
{
    // A destructor is noexcept by default, so an exception leaving it would end the program, and
    // this one may also run while another failure unwinds the stack. An error from EndRecord is
    // therefore dropped here.
    try {
        m_writer.EndRecord();
    } catch (...) {
    }
}

VerbRun::VerbRun(VerbCommand& command) : m_command(command) {}

VerbRun::~VerbRun()
{
    // Run sets m_finished just before its own flush, so a flush that fails there is not tried
    // again here. Without a batch there is nothing to write, and none is made for the purpose.
    // Under Discard the members are simply destroyed, the record set before the batch because it
    // is declared after it.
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
    // The pointer stays null until Run fills it, which it does only when the login need is other
    // than None.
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
    // The old record set has to end before the next begins. emplace alone would do it the other
    // way round: its argument, the call that begins the new set, is evaluated before the old guard
    // is destroyed.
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
    // RecordScope cannot be copied; the returned temporary is built directly in the caller's
    // variable, so the record begins and ends exactly once.
    return RecordScope(m_recordSet->Writer(), name);
}

RecordScope VerbRun::NextRecord(const std::wstring& name)
{
    // Cancellation is looked at before the record begins, so it leaves no half-written record
    // behind.
    if (m_command.Context().CancelFlag().load()) {
        throw std::runtime_error(OperationCancelledText);
    }
    // Tests the member rather than calling Progress(), which would create a sequence for a verb
    // that never asked for one.
    if (m_progress) {
        m_progress->ReportIfDue(L"Building results");
    }
    return Record(name);
}

VerbCommand::VerbCommand(const CommandRow& row, ExecutionContext& context, FailedBatch failedBatch)
    : Command(row, context), m_failedBatch(failedBatch)
{}

namespace {

// The name the verb writes, as given: its new name when it renames, else its
// name, else the property value it sets; else the file it reads the names
// from. Empty when it was given none of them.
std::wstring WrittenName(const Command& command)
{
    const auto given = [&](OptionId id) -> std::optional<std::wstring> {
        const auto found = command.Variables().find(std::string(LongName(id)));
        if (found == command.Variables().end())
            return std::nullopt;
        // The pointer form of any_cast gives null for a value of another type instead of throwing,
        // so such an option counts as not given.
        const auto* text = boost::any_cast<std::wstring>(&found->second.value());
        return text != nullptr ? std::optional<std::wstring>(*text) : std::nullopt;
    };
    for (const OptionId id : {OptionId::NewName, OptionId::Name, OptionId::NameOnly, OptionId::ValueName}) {
        if (const auto name = given(id))
            return L"\"" + *name + L"\"";
    }
    if (const auto file = given(OptionId::FileName))
        return L"A name of the file \"" + *file + L"\"";
    return L"";
}

// Whether the repository lacks its own tables: its first table cannot be
// read because it does not exist.
bool RepositoryTablesMissing(IMetadataRepository& repository)
{
    // The rows do not matter, only whether the read succeeds; an empty table is still a table. A
    // failure of another kind gives false, and the caller then keeps the original error.
    try {
        const auto rows = repository.GetDataAccessLayer().GetMetaTable()->SelectAll();
        return false;
    } catch (const std::exception& error) {
        return Rdbms::IsMissingTableFailure(error);
    }
}

}  // namespace

std::optional<std::string> VerbCommand::InWords(const std::exception& failure, const VerbRun& run) const
{
    // A row with a group gives both words, such as "repository create" in quotes; a row without
    // one gives its word alone.
    const std::wstring verb =
        L"\"" + std::wstring(Row().Group ? Row().Group : L"") + (Row().Group ? L" " : L"") + Row().Word + L"\"";
    if (Rdbms::IsUniqueKeyViolation(failure)) {
        std::wstring name = WrittenName(*this);
        if (name.empty())
            name = L"What this command writes";
        return Utf16ToUtf8(name + L" already exists: another user wrote it at the same time, and this " + verb +
                           L" was refused. Run it again to see what stands now.");
    }
    if (Rdbms::IsDeadlockVictim(failure)) {
        std::wstring name = WrittenName(*this);
        if (name.empty())
            name = L"What this command writes";
        return Utf16ToUtf8(name +
                           L" was being written by another command at the same time: each waited for the "
                           L"other's rows, and the repository ended this " +
                           verb + L" to let the other go on. Run it again to see what stands now.");
    }
    // The failure alone does not say whose table is missing, so the repository's own first table
    // is read to confirm it. The tests run from left to right, which keeps that extra read to
    // failures that are already about a missing table.
    if (Rdbms::IsMissingTableFailure(failure) && run.m_repository != nullptr &&
        RepositoryTablesMissing(*run.m_repository)) {
        return Utf16ToUtf8(L"There is no metadata repository at the DSN " + Context().LoginInfo().Describe() +
                           L": its tables do not exist. Create one with \"repository create\", or log on to the "
                           L"database that holds it.");
    }
    return std::nullopt;
}

VerbOutcome VerbCommand::WorkSaidInWords(VerbRun& run)
{
    try {
        return Work(run);
    } catch (const std::exception& failure) {
        const std::optional<std::string> words = InWords(failure, run);
        // The bare throw passes the original exception on with its type intact. A worded failure
        // becomes a plain runtime_error, so the original text survives only in the log line below.
        if (!words)
            throw;
        KEL_LOG(error) << "The repository refused the command: " << failure.what();
        throw std::runtime_error(*words);
    }
}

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
    // The count is compared before and after the work: 3 before and 3 after means no turn was
    // taken and raises the logic_error, while 4 after passes. Rows without Names are not checked,
    // nor is work that reports its own Failure.
    const std::size_t turnsBefore = names != nullptr ? NameTurnsTaken(names) : 0;
    const VerbOutcome outcome = WorkSaidInWords(run);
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
    // Only a verb that logs in can return an audit row, since run.Repository() throws for the
    // others.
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
    // m_batch cannot be null here: whichever of the three reports was made above went through
    // Batch(), which creates it.
    run.m_batch->Flush();
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
