#include "KelCli/Commands/PowerShell/PowerShellCommands.h"

#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "KelCli/Commands/PowerShell/PowerShellOperations.h"

namespace Orvalin::KelCli {

namespace {

// The "Installation" record set: where the modules went, then what went
// there, one field a module. The installation is complete by now; a cancel
// request still ends the run before the report does.
void WriteInstallation(VerbRun& run, const PowerShellInstallation& installation, const std::atomic<bool>& cancelFlag)
{
    run.BeginRecordSet(L"Installation");
    const RecordScope where = run.Record(L"Where");
    where->WriteString(L"Install Path", installation.InstallPath);
    const RecordScope what = run.Record(L"What");
    for (std::size_t index = 0; index < installation.Modules.size(); ++index) {
        if (cancelFlag.load()) {
            throw std::runtime_error(OperationCancelledText);
        }
        what->WriteString(L"Module" + std::to_wstring(index), installation.Modules[index]);
    }
}

}  // namespace

PowerShellInstallModuleCommand::PowerShellInstallModuleCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::ModuleFileName>(m_fileName);
}

VerbOutcome PowerShellInstallModuleCommand::Work(VerbRun& run)
{
    const std::atomic<bool>& cancelFlag = Context().CancelFlag();
    const PowerShellInstallation installation =
        PowerShellOperations::InstallModule(m_fileName, &run.Progress(), cancelFlag);
    WriteInstallation(run, installation, cancelFlag);
    const std::wstring done = L"Installing PowerShell module succeeded";
    return {{done}, done, std::nullopt};
}

PowerShellInstallModulesCommand::PowerShellInstallModulesCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::ModulesDirectory>(m_modulesDirectory);
}

VerbOutcome PowerShellInstallModulesCommand::Work(VerbRun& run)
{
    const std::atomic<bool>& cancelFlag = Context().CancelFlag();
    const PowerShellInstallation installation =
        PowerShellOperations::InstallModules(m_modulesDirectory, &run.Progress(), cancelFlag);
    WriteInstallation(run, installation, cancelFlag);
    const std::wstring done = L"Installing PowerShell modules succeeded";
    return {{done}, done, std::nullopt};
}

}  // namespace Orvalin::KelCli
