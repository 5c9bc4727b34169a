#include "KelCli/Framework/CompositeCommand.h"

#include <stdexcept>

#include "CommonLib/TextConversion.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"

namespace Orvalin::KelCli {

CompositeCommand::CompositeCommand(const CommandRow& row, ExecutionContext& context) : Command(row, context) {}

CompositeCommand::~CompositeCommand()
{
    m_subCommand.reset();
    m_verbs.clear();
}

CompositeCommand& CompositeCommand::AddSubCommand(const std::wstring& verb, const std::wstring& description,
                                                  CommandFactory factory)
{
    KEL_LOG(trace) << "Making the command [" << ToLogText(verb) << "] available for use";
    m_verbs[verb] = {description, std::move(factory)};
    return *this;
}

void CompositeCommand::ParseCommandLine(const std::vector<std::wstring>& commandLine,
                                        const boost::program_options::options_description* options,
                                        const boost::program_options::options_description* visibleOptions,
                                        const boost::program_options::positional_options_description* positional,
                                        bool addCommonArguments)
{
    KEL_LOG(trace) << "CompositeCommand::ParseCommandLine() was passed this command line "
                   << JoinArgumentsForLog(commandLine);
    if (commandLine.size() >= 2) {
        const auto found = m_verbs.find(commandLine[1]);
        if (found != m_verbs.end()) {
            const std::vector<std::wstring> subCommandLine(std::next(commandLine.begin()), commandLine.end());
            m_subCommand.reset();
            m_subCommand = found->second.second(subCommandLine, Context());
            if (!m_subCommand) {
                throw std::runtime_error("Failed to create a command object");
            }
            return;
        }
    }
    Command::ParseCommandLine(commandLine, options, visibleOptions, positional, addCommonArguments);
}

RunResult CompositeCommand::Run(bool exitOnError)
{
    if (!m_subCommand) {
        return Command::Run(exitOnError);
    }
    KEL_LOG(trace) << "CompositeCommand is executing a sub-command";
    return m_subCommand->Run(exitOnError);
}

RunResult CompositeCommand::RunGroup(bool exitOnError)
{
    const RunResult result = CompositeCommand::Run(exitOnError);
    if (result != RunResult::NotHandled) {
        return result;
    }
    FlushOutputBatch batch(GetOutput().CreateBatch());
    if (!Variables().empty()) {
        batch->Failure(L"Unexpected command");
    } else {
        batch->Information(L"Sub Command expected. Use -h or --help for more information.");
    }
    return RunResult::Handled;
}

void CompositeCommand::ShowUsage()
{
    TextQueue& queue = Context().OutputQueue();
    queue.Push("\nAvailable Sub Commands:\n\n");
    for (const auto& [verb, entry] : m_verbs) {
        std::string line = "    " + Utf16ToUtf8(verb);
        if (verb.size() < VerbColumnWidth) {
            line.append(VerbColumnWidth - verb.size(), ' ');
        }
        line += Utf16ToUtf8(entry.first) + "\n";
        queue.Push(std::move(line));
    }
    Command::ShowUsage();
}

}  // namespace Orvalin::KelCli
