/*
 * Answers whether a repository stands at the login's data source and creates a new one there. Both
 * runs take the same path: the base class may handle the call first; otherwise a progress, a login
 * and an operations object are set up, the work is done, and a batch reports the success. The
 * operations keep a raw pointer to the progress, so the progress is made before them and
 * RepositoryRun lets it go after them. No exception is caught here: a failure leaves Run before
 * the success is written, and RepositoryRun still cleans up.
 */
#include "KelCli/Commands/Repository/RepositoryCommands.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KelCli/Commands/Repository/RepositoryCommandRun.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {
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
    const LoginArguments login = RepositoryRunLogin(*this);
    run.operations.emplace(login, Context().CancelFlag(), run.progress.get());

    // An unfinished repository is no repository to report as there.
    run.operations->RequireFinishedCreation();
    const bool exists = run.operations->MetadataRepositoryExists();

    const std::wstring description = login.Describe();
    run.batch = GetOutput().CreateBatch();
    {
        // The inner block lets the guard go out of scope before the success message is written to
        // the same batch.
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

MetadataRepositoryCreateCommand::MetadataRepositoryCreateCommand(const CommandRow& row, ExecutionContext& context)
    : Command(row, context)
{
    Options().Add<OptionId::Tdpid>(m_tdpid).Add<OptionId::Tns>(m_tns);
}

RunResult MetadataRepositoryCreateCommand::Run(bool exitOnError)
{
    if (Command::Run(exitOnError) == RunResult::Handled)
        return RunResult::Handled;
    RepositoryRun run;
    run.progress = CreateProgress();
    KEL_LOG(info) << "About to create a new metadata repository";
    const LoginArguments login = RepositoryRunLogin(*this);
    run.operations.emplace(login, Context().CancelFlag(), run.progress.get());

    const ArbitraryOdbcConnection& connection = run.operations->Connection();
    // A single given option is used whatever the RDBMS is. With "--tdpid a --tns b" the name
    // starts as "a" and becomes "b" on Oracle only; with neither option it stays empty.
    std::wstring serverName = m_tdpid.empty() ? m_tns : m_tdpid;
    if (connection.IsOracle() && !m_tns.empty())
        serverName = m_tns;
    run.operations->Create(serverName);

    run.batch = GetOutput().CreateBatch();
    run.batch->Success({L"Successfully created a new metadata repository at the DSN " + login.Describe()});
    KEL_LOG(info) << "Creating a new metadata repository succeeded";
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
