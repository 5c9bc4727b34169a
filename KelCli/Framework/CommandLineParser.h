#pragma once
// Turns one command line into the command that runs it, through one of two
// word tables: the top-level table for the process's own command line, the
// inner table for the lines of a batch file or of the interactive prompt.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KelCli/Framework/CompositeCommand.h"

namespace Orvalin::KelCli {

inline constexpr const char* InteractivePrompt = "\nKelCli>";

using WordTable = std::map<std::wstring, CommandFactory, LessIgnoreAsciiCase>;

const WordTable& TopLevelWordTable();
const WordTable& InnerWordTable();

class CommandLineParser {
public:
    // An empty line or an unknown first word gives the help command with its
    // explanation; factory failures (bad options) propagate.
    static std::unique_ptr<ICommand> Parse(const std::vector<std::wstring>& commandLine, ExecutionContext& context);
};

}  // namespace Orvalin::KelCli
