#pragma once
// A command group built from catalogue rows: its own row gives its class
// name and caption, the verb rows of its word give its verbs. A verb whose
// command is not built yet answers that it is not available.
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

// Stands for a verb whose command is not built yet: its run fails, saying so.
class NotAvailableCommand : public Command {
public:
    // The verb's own options are unknown; only the line's output mode is
    // honoured, so that the failure arrives in the mode asked for.
    NotAvailableCommand(const CommandRow& row, const std::vector<std::wstring>& commandLine, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;
};

}  // namespace Orvalin::KelCli
