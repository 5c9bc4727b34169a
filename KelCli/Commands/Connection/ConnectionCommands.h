#pragma once
// The verbs of the "connection" group.
#include <string>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

class ConnectionListAllCommand : public VerbCommand {
public:
    ConnectionListAllCommand(const CommandRow& row, ExecutionContext& context);

private:
    std::wstring AboutTo() const override { return L"About to list all connections"; }
    VerbOutcome Work(VerbRun& run) override;
};

}  // namespace Orvalin::KelCli
