#include "KelCli/Commands/Repository/RepositoryCommands.h"

#include <memory>
#include <optional>

#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {
namespace {

// What every repository command leaves behind, also when it fails: the batch
// flushed with what it holds, then the operations (which give the log its
// repository name back) and the progress gone, in that order.
// The login of the run: the command's own options, or, where a session
// already connected takes none, the session's login.
LoginArguments RunLogin(const Command& command)
{
    if (command.Login().Dsn.empty() && command.Context().IsConnected())
        return command.Context().LoginInfo();
    return command.Login();
}

struct RepositoryRun {
    ~RepositoryRun()
    {
        if (batch) {
            try {
                batch->Flush();
            } catch (...) {
            }
        }
        operations.reset();
        progress.reset();
    }

    std::unique_ptr<TimedProgressSequence> progress;
    std::optional<MetadataRepositoryOperations> operations;
    std::shared_ptr<IOutputBatch> batch;
};

}  // namespace

MetadataRepositoryExistsCommand::MetadataRepositoryExistsCommand(const CommandRow& row, ExecutionContext& context)
    : Command(row, context)
{}

RunResult MetadataRepositoryExistsCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled)
        return RunResult::Handled;
    RepositoryRun run;
    run.progress = CreateProgress();
    KEL_LOG(info) << "About to check if a metadata repository exists";
    const LoginArguments login = RunLogin(*this);
    run.operations.emplace(login, Context().CancelFlag(), run.progress.get());

    const bool exists = run.operations->MetadataRepositoryExists();

    const std::wstring description = login.Describe();
    run.batch = GetOutput().CreateBatch();
    {
        const EndRecordSetGuard recordSet = run.batch->BeginRecordSet(L"Repository");
        recordSet->BeginRecord(L"Repository");
        recordSet->WriteString(L"DSN", description);
        recordSet->WriteBool(L"Exists", exists);
        recordSet->EndRecord();
    }
    KEL_LOG(debug) << "A metadata repository " << (exists ? "does" : "does not") << " exist at the DSN "
                   << ToLogText(description);
    const std::wstring done = L"Successfully checked if a metadata repository exists at the DSN " + description;
    run.batch->Success({done});
    KEL_LOG(info) << ToLogText(done);
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
