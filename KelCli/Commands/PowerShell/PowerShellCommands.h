#pragma once
// The "powershell" group's commands: install one module file, or every module
// file of a folder, and report the modules installed. No repository login
// options, no audit row.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class PowerShellInstallModuleCommand : public VerbCommand {
public:
    PowerShellInstallModuleCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to install PowerShell module"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_fileName;
};

class PowerShellInstallModulesCommand : public VerbCommand {
public:
    PowerShellInstallModulesCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to install PowerShell modules"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_modulesDirectory;
};

}  // namespace Orvalin::KelCli
