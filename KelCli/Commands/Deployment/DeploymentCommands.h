#pragma once
// The "deployment" group's commands: deploy an application into the
// repository and its targets, show what deploying it would change, and list
// the applications of a folder. Deploy and show run one operation of
// DeploymentAppOperations and write one API audit row; list-all writes none.
#include <string>

#include "KelCli/Commands/Deployment/DeploymentOptionsDescription.h"
#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class DeploymentAppDeployCommand : public VerbCommand {
public:
    DeploymentAppDeployCommand(const CommandRow& row, ExecutionContext& context);

    // The option values the run hands to the deployment: the values parsed,
    // and each flag set when its switch was given in any source under either
    // of its names.
    DeploymentOptionsDescription Description() const;

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    DeploymentOptionsDescription m_options;
};

class DeploymentAppShowCommand : public VerbCommand {
public:
    DeploymentAppShowCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override;
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_appNumber;
    std::wstring m_appVersion;
    std::wstring m_appDirectory;
    std::wstring m_xmlFileName;
};

class DeploymentAppListAllCommand : public VerbCommand {
public:
    DeploymentAppListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all deployment applications"; }
    VerbOutcome Work(VerbRun& run) override;

    std::wstring m_pathName;
};

// "The default load type to use for load tables. One of " and the short
// names of the load types (13 left out), the last after " or ".
const std::string& DefaultLoadTypeHelp();

}  // namespace Orvalin::KelCli
