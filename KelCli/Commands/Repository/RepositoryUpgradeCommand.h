#pragma once
// "repository upgrade": brings the repository of the login options to the
// definition files, from a fresh validation or from a saved state file.
#include "KelCli/Commands/Repository/UpgradeOptions.h"
#include "KelCli/Framework/Command.h"

namespace Orvalin::KelCli {

class MetadataRepositoryUpgradeCommand : public Command {
public:
    MetadataRepositoryUpgradeCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;

private:
    UpgradeOptions m_options;
};

}  // namespace Orvalin::KelCli
