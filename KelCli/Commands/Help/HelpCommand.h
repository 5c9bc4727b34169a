#pragma once
// "--help" and "help": the list of commands; also the answer to an empty
// command line and to a word that no table holds.
#include "KelCli/Framework/Command.h"

namespace Orvalin::KelCli {

enum class HelpReason : std::int32_t { NoCommand = 0, UnknownCommand = 1, ListCommands = 2 };

class HelpCommand : public Command {
public:
    // Reason 2, from "--help" or "help" with its options.
    HelpCommand(const CommandRow& row, ExecutionContext& context);
    // Reasons 0 and 1: nothing is parsed.
    HelpCommand(const CommandRow& row, ExecutionContext& context, HelpReason reason);

    RunResult Run(bool exitOnError) override;

    // The text the command writes for its reason in the context's mode.
    std::wstring HelpText() const;

private:
    HelpReason m_reason;
};

class VersionCommand : public Command {
public:
    VersionCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;
};

}  // namespace Orvalin::KelCli
