#pragma once
// The run every verb shares. In order: the usage when "help" was given; the
// start time; the repository (for a verb that takes the login options); the
// "About to" line; the verb's own work; the success message on the output
// batch; the "succeeded" line; the API audit-log row; the end of the record
// set; the flush. A verb gives only what is its own: its options (in its
// constructor), its "About to" text, its work and its outcome.
//
// A failure leaves at once: no success message, no "succeeded" line and no
// audit row. Whether the batch is then flushed with what it holds is the
// verb's choice (FailedBatch). Work that ends in a failure it handled itself
// (VerbOutcome::Failure) is reported whole even when its audit row cannot be
// written.
//
// Two failures of the repository in a verb's work are said in the program's
// words, whichever verb meets them: a write that another writer's row of the
// same key refused (the name another user wrote at the same time), and a
// repository that is not there (its tables missing).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KelCli/Framework/Command.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

// One row of the API audit log, written after the "succeeded" line.
struct ApiAudit {
    ApiAudit(std::wstring description, std::int32_t inserted, std::int32_t updated, std::int32_t deleted,
             std::wstring message = L"Success")
        : Description(std::move(description)),
          Message(std::move(message)),
          Inserted(inserted),
          Updated(updated),
          Deleted(deleted)
    {}

    std::wstring Description;
    std::wstring Message;
    std::int32_t Inserted;
    std::int32_t Updated;
    std::int32_t Deleted;
    // Empty: the command's class name.
    std::wstring Name;
    // 0 for work done; another value for work that failed.
    std::int32_t ResultCode = 0;
};

// What a verb's work achieved.
struct VerbOutcome {
    // The success messages of the batch.
    std::vector<std::wstring> Messages;
    // The "succeeded" line of the log.
    std::wstring LogLine;
    // None: the verb writes no audit row.
    std::optional<ApiAudit> Audit;
    // Set when the work ended in a failure it handled itself: the batch
    // reports this text in place of the success messages, and the log line
    // and audit row are still written.
    std::optional<std::wstring> Failure{};
    // Set when the work succeeded with nothing to report as done (nothing
    // was there to export): the batch gives this text as information in
    // place of the success messages; the log line and audit row still follow.
    std::optional<std::wstring> Information{};
};

// Begins a record and ends it when the scope ends, also on failure.
class RecordScope {
public:
    RecordScope(IRecordSetWriter& writer, const std::wstring& name);
    ~RecordScope();
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;

    IRecordSetWriter* operator->() const noexcept { return &m_writer; }

private:
    IRecordSetWriter& m_writer;
};

class VerbCommand;

// What the work of a verb reaches during one run.
class VerbRun {
public:
    explicit VerbRun(VerbCommand& command);
    ~VerbRun();
    VerbRun(const VerbRun&) = delete;
    VerbRun& operator=(const VerbRun&) = delete;

    // The repository of the run; only for a verb that takes the login options.
    IMetadataRepository& Repository();
    // The command's output batch, made on first use.
    IOutputBatch& Batch();
    // The command's progress sequence, named after it, made on first use.
    ProgressSequence& Progress();
    // Begins the record set on the batch; it ends after the outcome has been
    // reported (or when the next one begins).
    IRecordSetWriter& BeginRecordSet(const std::wstring& name);
    // A record of the open record set.
    RecordScope Record(const std::wstring& name);
    // The next record of a listing: fails with "Operation has been cancelled"
    // when the cancel flag is set, and reports "Building results" through
    // the progress sequence when the verb made one.
    RecordScope NextRecord(const std::wstring& name);

private:
    friend class VerbCommand;
    void EndRecordSet();

    VerbCommand& m_command;
    IMetadataRepository* m_repository = nullptr;
    std::shared_ptr<IOutputBatch> m_batch;
    std::unique_ptr<TimedProgressSequence> m_progress;
    std::optional<EndRecordSetGuard> m_recordSet;
    bool m_finished = false;
};

class VerbCommand : public Command {
public:
    // What becomes of the batch when the run fails.
    enum class FailedBatch { Discard, Flush };

    VerbCommand(const CommandRow& row, ExecutionContext& context, FailedBatch failedBatch = FailedBatch::Discard);
    RunResult Run(bool exitOnError) final;

protected:
    // Refuses option combinations before the repository is reached; by
    // default there is nothing to refuse.
    virtual void CheckOptions() const {}
    // Logged at the info level before the work.
    virtual std::wstring AboutTo() const = 0;
    virtual VerbOutcome Work(VerbRun& run) = 0;

private:
    friend class VerbRun;
    // The verb's work, with the failures InWords words said so.
    VerbOutcome WorkSaidInWords(VerbRun& run);
    // The failure as the program says it, when it is one of the repository's
    // that it words; none otherwise.
    std::optional<std::string> InWords(const std::exception& failure, const VerbRun& run) const;
    FailedBatch m_failedBatch;
};

}  // namespace Orvalin::KelCli
