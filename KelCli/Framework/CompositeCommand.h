#pragma once
// A command group: a table of verbs, each with a description and a factory.
// Its constructor picks the verb after the group's word and makes that
// command, which parses the rest of the line itself.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "KelCli/Framework/Command.h"

namespace Orvalin::KelCli {

inline constexpr std::size_t VerbColumnWidth = 25;

class CompositeCommand : public Command {
public:
    CompositeCommand(const CommandRow& row, ExecutionContext& context);
    ~CompositeCommand() override;

    // A verb already present gets the new description and factory.
    CompositeCommand& AddSubCommand(const std::wstring& verb, const std::wstring& description, CommandFactory factory);

    RunResult Run(bool exitOnError) override;
    void ParseCommandLine(const std::vector<std::wstring>& commandLine,
                          const boost::program_options::options_description* options,
                          const boost::program_options::options_description* visibleOptions,
                          const boost::program_options::positional_options_description* positional,
                          bool addCommonArguments) override;
    void ShowUsage() override;

    ICommand* SubCommand() const noexcept { return m_subCommand.get(); }

protected:
    // The run of every concrete group: the verb's run, or usage, or a message
    // that a verb is expected ("Unexpected command" when options were given).
    RunResult RunGroup(bool exitOnError);

private:
    std::map<std::wstring, std::pair<std::wstring, CommandFactory>, LessIgnoreAsciiCase> m_verbs;
    std::unique_ptr<ICommand> m_subCommand;
};

}  // namespace Orvalin::KelCli
