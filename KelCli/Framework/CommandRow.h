#pragma once
// One row of the command catalogue: a top-level word, or a verb of a group,
// with everything the framework takes from it. The catalogue itself (which
// rows exist and which command each makes) sits above the framework.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "KelCli/Framework/ExecutionContext.h"
#include "KelCli/Framework/ICommand.h"

namespace Orvalin::KelCli {

struct CommandRow;

// Makes the row's command from the command line (word or verb first) and
// parses the line; parse failures leave it as exceptions.
using RowFactory = std::unique_ptr<ICommand> (*)(const CommandRow& row, const std::vector<std::wstring>& commandLine,
                                                 ExecutionContext& context);

// The execution modes in which a word or verb may be used.
enum class RunsIn : unsigned {
    Single = 1,
    Batch = 2,
    Interactive = 4,
    Lines = Batch | Interactive,  // the lines of a batch file or of the prompt
    Everywhere = Single | Batch | Interactive,
};

constexpr bool RunsInMode(RunsIn where, ExecutionMode mode)
{
    const unsigned bit = mode == ExecutionMode::SingleCommand ? 1u : mode == ExecutionMode::Batch ? 2u : 4u;
    return (static_cast<unsigned>(where) & bit) != 0;
}

struct CommandRow {
    // The group's word for a verb; nullptr for a top-level word.
    const wchar_t* Group;
    const wchar_t* Word;
    // What the group's usage says of a verb, or the help's command list of a
    // word; nullptr: the help does not list the word.
    const wchar_t* Description;
    // Caption of the command's own options; nullptr: it has none.
    const char* Caption;
    RunsIn Where;
    LoginNeed Login;
    // Stored data: the name of the audit row the verb writes to the
    // repository (VerbCommand), and of the command's progress sequence. A
    // command class's row takes it from the class (KEL_COMMAND_CLASS in
    // Framework/Command.h); a group's row gives it.
    const wchar_t* ClassName;
    // Never nullptr: every word and verb makes its command.
    RowFactory Factory;
    // The names the verb creates, renames or removes (a table of
    // DaoLib/Repository/NameTurn.h, or its SchedulerNames): a verb that
    // writes a name looks it up and writes it in the names' turn, and the
    // framework fails a run of the verb that took no such turn. nullptr:
    // the verb writes no name.
    const wchar_t* Names = nullptr;
};

// Words and verbs are looked up without regard to the case of ASCII letters.
using WordTable = std::map<std::wstring, const CommandRow*, LessIgnoreAsciiCase>;

// The rows that may run in the mode, by word.
WordTable BuildWordTable(std::span<const CommandRow> rows, ExecutionMode mode);

}  // namespace Orvalin::KelCli
