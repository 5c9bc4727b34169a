#include "KelCli/Framework/GroupCommand.h"

#include <stdexcept>

#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

namespace {

CommandFactory VerbFactory(const CommandRow& verb)
{
    return
        [&verb](const std::vector<std::wstring>& commandLine, ExecutionContext& context) -> std::unique_ptr<ICommand> {
            if (verb.Factory == nullptr) {
                return std::make_unique<NotAvailableCommand>(verb, commandLine, context);
            }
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

NotAvailableCommand::NotAvailableCommand(const CommandRow& row, const std::vector<std::wstring>& commandLine,
                                         ExecutionContext& context)
    : Command(row, context)
{
    const GlobalOptions options = ParseGlobalOptions(commandLine);
    if (options.OutputMode) {
        SetOutputMode(*options.OutputMode);
    }
}

RunResult NotAvailableCommand::Run(bool /*exitOnError*/)
{
    // A failure like any other command's: batch and interactive runs report
    // it and stop under exit-on-error.
    throw std::runtime_error(std::string("The command \"") + Utf16ToUtf8(Row().Group) + " " + Utf16ToUtf8(Row().Word) +
                             "\" is not available in this build.");
}

}  // namespace Orvalin::KelCli
