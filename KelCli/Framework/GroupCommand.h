#pragma once
// A command group built from catalogue rows: its own row gives its class
// name and caption, the verb rows of its word give its verbs.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "KelCli/Framework/CompositeCommand.h"

namespace Orvalin::KelCli {

class GroupCommand : public CompositeCommand {
public:
    // Registers, in table order, the verbs of `verbs` whose group is this
    // row's word and that may run in the context's execution mode.
    GroupCommand(const CommandRow& row, std::span<const CommandRow> verbs, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;
};

}  // namespace Orvalin::KelCli
