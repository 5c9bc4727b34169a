// The statement passes of scheduler jobs: what an incoming job does to an
// existing job of its name (update, retain or rename, never touching a
// running job), its scheduler, its key, and its tasks and dependencies
// resolved against the destination. The decision taken at the job statement
// holds for the task statements after it, through the execution context.
#include <cwchar>
#include <exception>
#include <optional>
#include <string>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/DeploymentRegex.h"
#include "RdbmsLib/RowSet.h"

namespace Orvalin::Deployment {

namespace {

// Turns the job tokens of a statement into names and keys of the destination repository, rewriting
// the SQL text in place and reporting through PassOutcome whether the statement goes on or is
// dropped. ResolveJobName settles DropJobStatements, ReuseJobKey and ExistingJobKey in the
// execution context, and ResolveJobKeys and ResolveTasks act on them, so a job's name has to be
// resolved before its keys and tasks. ResolveJobKeys may also leave JobSequenceKey in the context,
// which the task look-ups use to find the job's tasks. ResolveSchedulerName needs no context: it
// depends on the scheduler mappings of the model.
const CString JobsJobNameToken = L"_VQ&JOBNAME#";
const CString JobsSchedulerNameToken = L"_VQ&SCHEDULERNAME_";
const CString JobsNextJobKeyToken = L"_VQ&JOBKEY_NEXT_";
const CString JobsCurrentJobKeyToken = L"_VQ&JOBKEY_CURRENT_";
const CString JobsSqlServerJobSequence = L"IDENT_CURRENT('vq_wrk_sequence')";
const CString JobsNextJobSequence = L"vq_job_seq.nextval";
const CString JobsCurrentJobSequence = L"vq_job_seq.currval";
const CString JobsTaskJobToken = L"_VQ&TASKJOB#";
// The closing "#" keeps the tokens apart: "_VQ&TASK#" does not occur in "_VQ&TASKJOB#", nor
// "_VQ&DEP#" in "_VQ&DEPENDS#", so no pass picks up the token of another.
const CString JobsTaskToken = L"_VQ&TASK#";
const CString JobsDependencyToken = L"_VQ&DEP#";
const CString JobsDependsToken = L"_VQ&DEPENDS#";
// Tasks whose statement carries this type number get their key from the source mapping table
// instead of the object registry.
constexpr int JobsSourceMappingObjectType = 69;

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again and the loop ends.
void ReplaceEveryJobText(CString& text, const CString& from, const CString& to)
{
    // An empty `from` would be found at every position.
    if (from.empty())
        return;
    for (std::size_t at = text.find(from); at != CString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The text from `start` to the next "#"; none without one.
std::optional<CString> JobsHashField(const CString& text, std::size_t start)
{
    // Two adjacent "#" give an empty field, which is a value and not the same as none. A start at
    // or past the end of the text finds nothing.
    const std::size_t end = text.find(L'#', start);
    if (end == CString::npos)
        return std::nullopt;
    return text.substr(start, end - start);
}

// A number as the leading digits of a text read it (0 without any).
int JobsLeadingInteger(const CString& text)
{
    // Reading stops at the first character that is no digit, so "12#x" gives 12.
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

}  // namespace

// Looks the incoming name up in the destination and either writes it into the statement or drops
// the statement. A job that goes on has its name in context.JobName, which the messages about its
// tasks quote later.
DeployerController::PassOutcome DeployerController::ResolveJobName(CString& sql, ExecuteContext& context)
{
    return RepeatTokenPass(
        sql, JobsJobNameToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
            const std::optional<CString> field = JobsHashField(text, position + JobsJobNameToken.size());
            if (!field)
                return std::nullopt;
            const CString name = *field;
            NameUnit(L"job", name);
            // The token is replaced together with its closing "#", so that resolving a job LOAD
            // leaves a token for LOAD_A untouched.
            const CString tokenText = JobsJobNameToken + name + L"#";
            // The decision on the job before must not carry over to this one. ExistingJobKey needs
            // no reset, as the key look-ups read it only while ReuseJobKey is set.
            context.DropJobStatements = false;
            context.ReuseJobKey = false;
            CString message = L"Updating metadata...";

            // The incoming job is dropped; the existing one stays as it is.
            const auto keepExisting = [&](const CString& closing, const CString& information) {
                // From here on the key and task statements of this job are dropped too.
                // ReuseJobKey is cleared because the update case has already set it when it finds
                // that the job cannot be deleted.
                context.DropJobStatements = true;
                context.ReuseJobKey = false;
                m_model->SetJobResolution(name, name, std::nullopt);
                if (!closing.empty()) {
                    m_model->AppendMessage(closing + L"\n");
                    Trace(closing);
                }
                Information(name, information);
                if (closing.empty())
                    Trace(name + information);
                return PassOutcome::DropStatement;
            };

            const std::int32_t key = JobKeyByName(name);
            // JobKeyByName gives -2 for a name the repository does not have.
            if (key < 1) {
                ReplaceEveryJobText(text, tokenText, name);
                context.JobName = name;
                m_model->SetJobResolution(name, name, std::nullopt);
            } else {
                // Without options, and for a value that is neither retain nor update, the existing
                // job is renamed.
                switch (context.Options ? context.Options->JobExists.Value : ParameterJobRename) {
                    case ParameterJobRetain:
                        return keepExisting(L"", L"The existing Job has been retained.");
                    case ParameterJobUpdate:
                        // The key outlives the deleted job: if the existing job had key 41,
                        // ResolveJobKeys writes 41 for the incoming one, and the tasks its DEPENDS
                        // tokens name are searched under 41.
                        context.ReuseJobKey = true;
                        context.ExistingJobKey = key;
                        if (!DeleteJob(key, name))
                            return keepExisting(
                                L"The existing Job '" + name +
                                    L"' is running and cannot be deleted. The incoming new job has been "
                                    L"dropped.",
                                L"The existing Job has been retained, it is running and cannot be deleted.");
                        m_model->SetJobResolution(name, name, std::nullopt);
                        ReplaceEveryJobText(text, tokenText, name);
                        context.JobName = name;
                        message = L"The existing Job has been updated.";
                        break;
                    default: {
                        // Zeroed so that the value of an earlier job cannot reach SetJobResolution
                        // below.
                        context.RenamedJobValue = 0;
                        // Asked before the rename, so that a running job is left wholly as it was.
                        if (m_dataAccess->IsJobRunning(key))
                            return keepExisting(
                                L"The existing Job '" + name +
                                    L"' is running and cannot be renamed. The incoming new job has been "
                                    L"dropped.",
                                L"The existing Job has been retained. It is running and cannot be renamed.");
                        // The existing job gives up the name and keeps its own key. ReuseJobKey
                        // stays false, so the incoming job takes a key of the sequence.
                        const CString moved = RenameExistingJob(name);
                        ReplaceEveryJobText(text, tokenText, name);
                        context.JobName = name;
                        // A name that comes back the same but for case counts as not renamed, and
                        // the general message stands.
                        if (!EqualsIgnoreAsciiCase(moved, name)) {
                            message = L"The existing Job '" + name + L"' has been renamed to '" + moved + L"'.";
                            m_model->AppendMessage(message + L"\n");
                            Trace(message);
                        }
                        m_model->SetJobResolution(name, name, context.RenamedJobValue);
                        break;
                    }
                }
            }
            Information(name, message);
            Trace(name + message);
            return PassOutcome::Continue;
        });
}

// Handles one token a round, searching from the start of the statement each time, as a replacement
// shifts what follows it.
DeployerController::PassOutcome DeployerController::ResolveSchedulerName(CString& sql)
{
    std::size_t previous = CString::npos;
    for (std::size_t position = sql.find(JobsSchedulerNameToken); position != CString::npos;
         position = sql.find(JobsSchedulerNameToken)) {
        // A token still at the place of the round before means no progress there, as with one that
        // lacks its "#" and that the pattern cannot match; without this check the loop could go on
        // for ever.
        if (position == previous)
            break;
        previous = position;
        CheckCancelled();
        Trace(L"Processing a _VQ&SCHEDULERNAME_ token");
        Progress(L"Parsing _VQ&SCHEDULERNAME_ tokens");
        std::optional<RegexMatch> match;
        try {
            // Built at the first use and inside the try block, so a pattern that fails to build is
            // logged and drops the statement just as a failing search does.
            static const Regex scheduler(L"_VQ&SCHEDULERNAME_#(.+?)#");
            match = scheduler.Search(sql);
        } catch (const std::exception& error) {
            m_logger->Log(L"Error while trying to resolve schedulers\n" + WideFromExceptionText(error.what()));
            return PassOutcome::DropStatement;
        }
        if (!match)
            break;
        // A scheduler without a mapping leaves an empty text in the literal.
        const CString* mapped = m_model->FindSchedulerMapping(match->Str(1));
        // The name stands inside a literal of the statement.
        sql.replace(match->Position(), match->Length(), mapped ? EscapeSqlQuotes(*mapped) : CString());
    }
    return PassOutcome::Continue;
}

DeployerController::PassOutcome DeployerController::ResolveJobKeys(CString& sql, ExecuteContext& context)
{
    // The next key comes before the current one because NextJobKey stores JobSequenceKey, which
    // CurrentJobKey returns on DB2 and SQL Server. A token that is absent is skipped before a key
    // is asked for, so the sequence does not advance for nothing.
    for (const bool next : {true, false}) {
        const CString& token = next ? JobsNextJobKeyToken : JobsCurrentJobKeyToken;
        if (sql.find(token) == CString::npos)
            continue;
        Trace(L"Processing a " + token + L" token");
        Progress(L"Parsing " + token + L" tokens");
        // Checked before the key is drawn, so a dropped job uses up no sequence value.
        if (context.DropJobStatements)
            return PassOutcome::DropStatement;
        // One key serves all occurrences of the token in the statement. With a reused key, the
        // next and the current token both become the existing key.
        const std::int32_t key =
            context.ReuseJobKey ? context.ExistingJobKey : (next ? NextJobKey(context) : CurrentJobKey(context));
        ReplaceEveryJobText(sql, token, std::to_wstring(key));
    }
    // The entries refer to the constants themselves, not to copies, which is what lets the loop
    // recognise the SQL Server entry by its address.
    const struct {
        const CString& text;
        const wchar_t* trace;
    } sequences[] = {
        {JobsSqlServerJobSequence, L"Processing a 'vq_wrk_sequence' table"},
        {JobsNextJobSequence, L"Processing a vq_job_seq.nextval sequence"},
        {JobsCurrentJobSequence, L"Processing a vq_job_seq.currval sequence"},
    };
    for (const auto& sequence : sequences) {
        if (sql.find(sequence.text) == CString::npos)
            continue;
        Trace(sequence.trace);
        // With -1 here and no reused key, TaskOfCurrentJob is true, and TaskKeyByName and
        // TaskKeyByOrder pass that on to their reads. The mark stays in the context until
        // NextJobKey stores a key over it.
        if (&sequence.text == &JobsSqlServerJobSequence)
            context.JobSequenceKey = -1;
        if (context.DropJobStatements)
            return PassOutcome::DropStatement;
        // Without a reused key the expression stays in the statement for the database to evaluate.
        // With key 41, both vq_job_seq.nextval and vq_job_seq.currval become 41.
        if (context.ReuseJobKey)
            ReplaceEveryJobText(sql, sequence.text, std::to_wstring(context.ExistingJobKey));
    }
    return PassOutcome::Continue;
}

// Runs four passes, each for one kind of token, and stops at the first that drops the statement.
// The keys are read from the repository, so the jobs and tasks named must have been written before
// the statements that refer to them.
DeployerController::PassOutcome DeployerController::ResolveTasks(CString& sql, ExecuteContext& context)
{
    if (sql.find(L"_VQ&") == CString::npos)
        return PassOutcome::Continue;
    CheckCancelled();
    // A task statement whose job or object is missing is dropped, and said
    // so at the end of the run.
    const auto dropMissing = [&](const CString& what, const CString& name) {
        const CString message = what + L" '" + name + L"' of job '" + context.JobName + L"' has been dropped as the " +
                                (what == L"Job" ? L"job" : L"task") + L" cannot be found.\n";
        m_model->AppendMessage(message);
        Trace(message);
        return PassOutcome::DropStatement;
    };

    PassOutcome outcome =
        RepeatTokenPass(sql, JobsTaskJobToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
            if (context.DropJobStatements)
                return PassOutcome::DropStatement;
            const std::optional<CString> name = JobsHashField(text, position + JobsTaskJobToken.size());
            if (!name)
                return std::nullopt;
            // JobKeyByName trims the name for its search, while the token below is rebuilt from
            // the untrimmed name, as it must match the text exactly.
            const std::int32_t key = JobKeyByName(*name);
            if (key <= 0)
                return dropMissing(L"Job", *name);
            ReplaceEveryJobText(text, JobsTaskJobToken + *name + L"#", std::to_wstring(key));
            return PassOutcome::Continue;
        });
    if (outcome == PassOutcome::DropStatement)
        return outcome;

    outcome =
        RepeatTokenPass(sql, JobsTaskToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
            if (context.DropJobStatements)
                return PassOutcome::DropStatement;
            const std::optional<CString> name = JobsHashField(text, position + JobsTaskToken.size());
            if (!name)
                return std::nullopt;
            std::optional<RegexMatch> match;
            try {
                // Behind the token the pattern passes two quoted values and at least one more
                // field, then takes the first field that is all digits. In "_VQ&TASK#LOAD_A#, 'x',
                // 'y', 1, 69," it skips the 1 and captures 69. A statement of another shape does
                // not match, and its task is looked up as an object.
                static const Regex objectType(L"_VQ&TASK#.*?#\\s*,\\s*'.*?'\\s*,\\s*'.*?'\\s*,.*?,\\s*([0-9]+?)\\s*,",
                                              LetterCase::Ignored);
                match = objectType.Search(text);
            } catch (const std::exception& error) {
                m_logger->Log(L"Error while trying to resolve tasks\n" + WideFromExceptionText(error.what()));
                return PassOutcome::DropStatement;
            }
            std::int32_t key = 0;
            if (match && JobsLeadingInteger(match->Str(1)) == JobsSourceMappingObjectType) {
                try {
                    if (const auto mapping =
                            Dao::ZeroOrOneRow(m_dataAccess->GetSourceMappingTabTable()->ListByName(*name)))
                        key = mapping->smt_source_mapping_key.Value();
                } catch (const std::exception& error) {
                    // A failed read is traced and counts as no mapping: the key stays 0 and the
                    // task is dropped as missing, while the run goes on.
                    Trace(L"An error occurred while getting a Source Mapping key.\n" +
                          WideFromExceptionText(error.what()));
                    key = 0;
                }
            } else {
                key = m_dataAccess->GetObjectKey(*name);
            }
            if (key <= 0)
                return dropMissing(L"Task", *name);
            ReplaceEveryJobText(text, JobsTaskToken + *name + L"#", std::to_wstring(key));
            return PassOutcome::Continue;
        });
    if (outcome == PassOutcome::DropStatement)
        return outcome;

    outcome = RepeatTokenPass(
        sql, JobsDependencyToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
            const std::size_t start = position + JobsDependencyToken.size();
            const std::optional<CString> order = JobsHashField(text, start);
            if (!order)
                return std::nullopt;
            // The second field starts one past the "#" that ends the first: "_VQ&DEP#2#LOAD_A#"
            // gives 2 and LOAD_A.
            const std::optional<CString> name = JobsHashField(text, start + order->size() + 1);
            if (!name)
                return std::nullopt;
            // TaskKeyByName takes the number as the action type of the task, not as its position
            // in the job. It gives 0 when there is no such task or no job key to search under.
            const std::int32_t key = TaskKeyByName(*name, JobsLeadingInteger(*order), context);
            if (key < 1)
                return PassOutcome::DropStatement;
            ReplaceEveryJobText(text, JobsDependencyToken + *order + L"#" + *name + L"#", std::to_wstring(key));
            return PassOutcome::Continue;
        });
    if (outcome == PassOutcome::DropStatement)
        return outcome;

    return RepeatTokenPass(
        sql, JobsDependsToken, [&](CString& text, std::size_t position) -> std::optional<PassOutcome> {
            if (context.DropJobStatements)
                return PassOutcome::DropStatement;
            const std::optional<CString> order = JobsHashField(text, position + JobsDependsToken.size());
            if (!order)
                return std::nullopt;
            // Here the number is the task's order within its job. The job is ExistingJobKey when
            // the key is reused, and otherwise the one TaskJobKey gives for the kind of
            // repository.
            const std::int32_t key = TaskKeyByOrder(JobsLeadingInteger(*order), context);
            if (key <= 0)
                return PassOutcome::DropStatement;
            ReplaceEveryJobText(text, JobsDependsToken + *order + L"#", std::to_wstring(key));
            return PassOutcome::Continue;
        });
}

}  // namespace Orvalin::Deployment
