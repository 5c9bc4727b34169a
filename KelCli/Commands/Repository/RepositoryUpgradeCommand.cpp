/*
 * Ties the options of a repository upgrade to one options structure and runs the upgrade with it.
 * The constructor registers each option against a member of m_options, and Run later passes that
 * structure whole to the operations object. Run lets the base class act first, then builds
 * progress, login and operations in that order. An exception from the upgrade leaves Run before
 * the success message is written.
 */
#include "KelCli/Commands/Repository/RepositoryUpgradeCommand.h"

#include "KelCli/Commands/Repository/RepositoryCommandRun.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

MetadataRepositoryUpgradeCommand::MetadataRepositoryUpgradeCommand(const CommandRow& row, ExecutionContext& context)
    : Command(row, context)
{
    Options()
        .Add<OptionId::InputFile>(m_options.InputFile)
        .Add<OptionId::RebuildIndexes>(
            m_options.RebuildIndexes,
            "Rebuild the indexes of all metadata repository tables. Used by all supported RDBMS platforms except "
            "Teradata. If an input file is supplied then this command line option will be ignored and the value will "
            "be read from the input file instead.")
        .Add<OptionId::InstallTemplates>(m_options.InstallTemplates)
        .Add<OptionId::ReloadFunctionSets>(m_options.ReloadFunctionSets)
        .Add<OptionId::RecompileMetaProcedures>(m_options.RecompileMetaProcedures)
        .Add<OptionId::RecompileNonMetaProcedures>(m_options.RecompileNonMetaProcedures)
        .Add<OptionId::RecreateViews>(m_options.RecreateViews);
}

RunResult MetadataRepositoryUpgradeCommand::Run(bool exitOnError)
{
    // When the base class has already handled the call, no login is read and no repository is
    // touched.
    if (Command::Run(exitOnError) == RunResult::Handled)
        return RunResult::Handled;
    RepositoryRun run;
    run.progress = CreateProgress();
    KEL_LOG(info) << "About to upgrade an existing metadata repository";
    const LoginArguments login = RepositoryRunLogin(*this);
    // The operations receive a bare pointer to the progress object that run owns, so run.progress
    // must be set before this line and kept for as long as the operations use it.
    run.operations.emplace(login, Context().CancelFlag(), run.progress.get());

    run.operations->Upgrade(m_options);

    run.batch = GetOutput().CreateBatch();
    run.batch->Success({L"Successfully upgraded an existing metadata repository named \"" + login.Describe() + L"\""});
    KEL_LOG(info) << "Upgrading an existing metadata repository";
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
