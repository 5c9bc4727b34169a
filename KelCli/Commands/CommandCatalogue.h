#pragma once
// The catalogue of commands: every top-level word and every verb of every
// group, declared once as rows (see CommandRow). The word tables of the
// parser, the help's command list, the groups' verb lists and each command's
// class name, login need and caption all come from these rows.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "KelCli/Framework/CommandRow.h"

namespace Orvalin::KelCli {

// The top-level words, in the order the help lists them.
std::span<const CommandRow> CommandWords();
// The verbs of all groups, each group's in its registration order.
std::span<const CommandRow> CommandVerbs();
// The top-level rows that are groups.
const std::vector<CommandRow>& CommandGroups();
const CommandRow* FindGroup(const std::wstring& word);

// The words of the process's own command line, and those of the lines of a
// batch file or of the interactive prompt.
const WordTable& TopLevelWordTable();
const WordTable& InnerWordTable();

// An interactive session is not one command: it marks each of its own lines
// as running, so lines typed before its first prompt are queued, not refused.
bool IsInteractiveCommandLine(const std::vector<std::wstring>& commandLine);

class CommandLineParser {
public:
    // The command of the line's first word in the table of the context's
    // execution mode; an empty line or an unknown first word gives the help
    // command with its explanation. Factory failures (bad options) propagate.
    static std::unique_ptr<ICommand> Parse(const std::vector<std::wstring>& commandLine, ExecutionContext& context);
};

}  // namespace Orvalin::KelCli
