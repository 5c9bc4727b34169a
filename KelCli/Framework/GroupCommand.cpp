#include "KelCli/Framework/GroupCommand.h"

namespace Orvalin::KelCli {

namespace {

CommandFactory VerbFactory(const CommandRow& verb)
{
    return
        [&verb](const std::vector<std::wstring>& commandLine, ExecutionContext& context) -> std::unique_ptr<ICommand> {
            return verb.Factory(verb, commandLine, context);
        };
}

}  // namespace

WordTable BuildWordTable(std::span<const CommandRow> rows, ExecutionMode mode)
{
    WordTable table;
    for (const CommandRow& row : rows) {
        if (RunsInMode(row.Where, mode)) {
            table.emplace(row.Word, &row);
        }
    }
    return table;
}

GroupCommand::GroupCommand(const CommandRow& row, std::span<const CommandRow> verbs, ExecutionContext& context)
    : CompositeCommand(row, context)
{
    for (const CommandRow& verb : verbs) {
        if (verb.Group != nullptr && std::wstring_view(verb.Group) == row.Word &&
            RunsInMode(verb.Where, context.Mode())) {
            AddSubCommand(verb.Word, verb.Description, VerbFactory(verb));
        }
    }
}

RunResult GroupCommand::Run(bool exitOnError)
{
    return RunGroup(exitOnError);
}

}  // namespace Orvalin::KelCli
