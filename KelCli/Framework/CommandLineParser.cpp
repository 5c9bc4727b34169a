#include "KelCli/Framework/CommandLineParser.h"

#include "KelCli/Batch/BatchCommands.h"
#include "KelCli/Commands/CommandTables.h"
#include "KelCli/Commands/HelpCommand.h"
#include "KelCli/Interactive/InteractiveCommands.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

namespace {

void AddGroups(WordTable& table)
{
    for (const auto& group : CommandGroups()) {
        table.emplace(group.Word, MakeGroupFactory(group));
    }
}

WordTable BuildTopLevelWordTable()
{
    WordTable table;
    AddGroups(table);
    table.emplace(L"--help", &MakeCommand<HelpCommand>);
    table.emplace(L"interactive", &MakeCommand<InteractiveCommand>);
    table.emplace(L"--version", &MakeCommand<VersionCommand>);
    return table;
}

WordTable BuildInnerWordTable()
{
    WordTable table;
    AddGroups(table);
    table.emplace(L"help", &MakeCommand<HelpCommand>);
    table.emplace(L"version", &MakeCommand<VersionCommand>);
    table.emplace(L"connect", &MakeCommand<InteractiveConnectCommand>);
    table.emplace(L"disconnect", &MakeCommand<InteractiveDisconnectCommand>);
    table.emplace(L"exit", &MakeCommand<InteractiveExitCommand>);
    table.emplace(L"exit-on-error", &MakeCommand<InteractiveExitOnErrorCommand>);
    table.emplace(L"log-level", &MakeCommand<InteractiveLogLevelCommand>);
    table.emplace(L"output-mode", &MakeCommand<InteractiveOutputModeCommand>);
    table.emplace(L"reconnect", &MakeCommand<InteractiveReconnectCommand>);
    table.emplace(L"show-connection-info", &MakeCommand<InteractiveShowConnectionInfoCommand>);
    return table;
}

}  // namespace

const WordTable& TopLevelWordTable()
{
    static const WordTable table = BuildTopLevelWordTable();
    return table;
}

const WordTable& InnerWordTable()
{
    static const WordTable table = BuildInnerWordTable();
    return table;
}

std::unique_ptr<ICommand> CommandLineParser::Parse(const std::vector<std::wstring>& commandLine,
                                                   ExecutionContext& context)
{
    KEL_LOG(trace) << "CommandLineParser::Parse() was passed this command line " << JoinArgumentsForLog(commandLine);
    if (commandLine.empty()) {
        return std::make_unique<HelpCommand>(context, HelpReason::NoCommand);
    }
    const WordTable& table = context.Mode() == ExecutionMode::SingleCommand ? TopLevelWordTable() : InnerWordTable();
    const auto found = table.find(commandLine.front());
    if (found == table.end()) {
        return std::make_unique<HelpCommand>(context, HelpReason::UnknownCommand);
    }
    return found->second(commandLine, context);
}

}  // namespace Orvalin::KelCli
