#pragma once
// The "repository" group's commands. They reach the data source of the login
// options through a connection of their own, not the session's repository
// connection: the data source may hold no repository yet.
#include "KelCli/Framework/Command.h"

namespace Orvalin::KelCli {

class MetadataRepositoryExistsCommand : public Command {
public:
    MetadataRepositoryExistsCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;
};

}  // namespace Orvalin::KelCli
