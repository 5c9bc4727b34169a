#pragma once
// The "repository" group's commands. They reach the data source of the login
// options through a connection of their own, not the session's repository
// connection: the data source may hold no repository yet.
#include <string>

#include "KelCli/Framework/Command.h"

namespace Orvalin::KelCli {

class MetadataRepositoryExistsCommand : public Command {
public:
    MetadataRepositoryExistsCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;
};

// Of "--tns" and "--tdpid" (one value in the default connections), the one
// the repository's RDBMS names wins when both are given: the TNS name on
// Oracle, the TDPID on Teradata.
class MetadataRepositoryCreateCommand : public Command {
public:
    MetadataRepositoryCreateCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;

private:
    std::wstring m_tdpid;
    std::wstring m_tns;
};

}  // namespace Orvalin::KelCli
