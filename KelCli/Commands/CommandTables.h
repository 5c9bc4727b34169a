#pragma once
// The command groups and their verbs, declared once as data. A verb whose
// command class is not part of this build has no factory: it answers with a
// "not available" failure instead of pretending to work.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "KelCli/Framework/CompositeCommand.h"

namespace Orvalin::KelCli {

using CommandFactoryFunction = std::unique_ptr<ICommand> (*)(const std::vector<std::wstring>& commandLine,
                                                             ExecutionContext& context);

struct GroupDefinition {
    const wchar_t* Word;
    const wchar_t* ClassName;  // names the group's progress sequence
    const wchar_t* Caption;    // caption of the group's own options
};

struct VerbDefinition {
    const wchar_t* Group;
    const wchar_t* Verb;
    const wchar_t* Description;
    const wchar_t* CommandClass;
    LoginNeed Login;
    CommandFactoryFunction Factory;  // nullptr: not available in this build
};

std::span<const GroupDefinition> CommandGroups();
std::span<const VerbDefinition> CommandVerbs();
const GroupDefinition* FindGroup(const std::wstring& word);

// A group of the tables: its verbs in registration order, "help,h" and the
// common arguments as its own options.
class GroupCommand : public CompositeCommand {
public:
    GroupCommand(const GroupDefinition& group, const std::vector<std::wstring>& commandLine, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;

    const GroupDefinition& Definition() const noexcept { return m_group; }

private:
    const GroupDefinition& m_group;
};

// Stands for a verb whose command is not built yet: its run fails, saying so.
class NotAvailableCommand : public Command {
public:
    NotAvailableCommand(const VerbDefinition& verb, const std::vector<std::wstring>& commandLine,
                        ExecutionContext& context);
    RunResult Run(bool exitOnError) override;

private:
    const VerbDefinition& m_verb;
};

// The factory of a verb row: the real command, or NotAvailableCommand.
CommandFactory MakeVerbFactory(const VerbDefinition& verb);
// The factory of a group word.
CommandFactory MakeGroupFactory(const GroupDefinition& group);

}  // namespace Orvalin::KelCli
