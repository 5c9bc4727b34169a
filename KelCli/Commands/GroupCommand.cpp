#include <boost/program_options.hpp>

#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/CommandTables.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

const GroupDefinition* FindGroup(const std::wstring& word)
{
    for (const auto& group : CommandGroups()) {
        if (EqualsIgnoreAsciiCase(word, group.Word)) {
            return &group;
        }
    }
    return nullptr;
}

GroupCommand::GroupCommand(const GroupDefinition& group, const std::vector<std::wstring>& commandLine,
                           ExecutionContext& context)
    : CompositeCommand(context, group.ClassName), m_group(group)
{
    for (const auto& verb : CommandVerbs()) {
        if (std::wstring_view(verb.Group) == group.Word) {
            AddSubCommand(verb.Verb, verb.Description, MakeVerbFactory(verb));
        }
    }
    po::options_description options(Utf16ToUtf8(group.Caption), 80, 40);
    options.add_options()("help,h", "Display this message");
    ParseCommandLine(commandLine, &options, &options, nullptr, true);
}

RunResult GroupCommand::Run(bool exitOnError)
{
    return RunGroup(exitOnError);
}

NotAvailableCommand::NotAvailableCommand(const VerbDefinition& verb, const std::vector<std::wstring>& commandLine,
                                         ExecutionContext& context)
    : Command(context, LoginNeed::None, verb.CommandClass), m_verb(verb)
{
    // The verb's own options are unknown here; only the output mode of the
    // line is honoured, so that the failure arrives in the mode asked for.
    const GlobalOptions options = ParseGlobalOptions(commandLine);
    if (options.OutputMode) {
        SetOutputMode(*options.OutputMode);
    }
}

RunResult NotAvailableCommand::Run(bool /*exitOnError*/)
{
    // A failure like any other command's: batch and interactive runs report
    // it and stop under exit-on-error.
    throw std::runtime_error(std::string("The command \"") + Orvalin::Utf16ToUtf8(m_verb.Group) + " " +
                             Orvalin::Utf16ToUtf8(m_verb.Verb) + "\" is not available in this build.");
}

CommandFactory MakeVerbFactory(const VerbDefinition& verb)
{
    if (verb.Factory != nullptr) {
        return verb.Factory;
    }
    return
        [&verb](const std::vector<std::wstring>& commandLine, ExecutionContext& context) -> std::unique_ptr<ICommand> {
            return std::make_unique<NotAvailableCommand>(verb, commandLine, context);
        };
}

CommandFactory MakeGroupFactory(const GroupDefinition& group)
{
    return
        [&group](const std::vector<std::wstring>& commandLine, ExecutionContext& context) -> std::unique_ptr<ICommand> {
            return std::make_unique<GroupCommand>(group, commandLine, context);
        };
}

}  // namespace Orvalin::KelCli
