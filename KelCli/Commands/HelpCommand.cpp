/*
 * Prints the command list, a short complaint about the command line, or the version records. The
 * command words and their descriptions sit in a fixed table in this code, with two flags per row
 * that choose between the interactive list and the outside one. The constructors parse options or
 * store a reason, HelpText builds the text without side effects, and Run sends it out as one
 * batch. The version command asks the base Run first and continues only on NotHandled, then reads
 * the options its constructor parsed.
 */
#include "KelCli/Commands/HelpCommand.h"

#include <array>

#include "CommonLib/TextConversion.h"
#include "CommonLib/Version.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Version/VersionInformation.h"

namespace po = boost::program_options;

namespace Orvalin::KelCli {

namespace {

// One line of the lists. The two flags are independent, so a word can be in both lists or just
// one: "help" is shown only in interactive mode and "interactive" only outside it. They affect the
// listing alone and play no part in running a command. The pointers refer to string literals,
// which live as long as the program.
struct CommandDescription {
    const wchar_t* Word;
    const wchar_t* Description;
    bool Interactive;  // listed in interactive mode
    bool Outside;      // listed outside interactive mode
};

// The rows of both help lists, in the order they are printed.
constexpr std::array CommandDescriptions{
    CommandDescription{L"batch", L"Execute a batch of commands, and generate an empty batch file", true, true},
    CommandDescription{L"connection", L"Manage all aspects of connections", true, true},
    CommandDescription{L"dfs", L"Manage all aspects of database function sets", true, true},
    CommandDescription{L"dtm", L"Manage all aspects of data type mapping sets", true, true},
    CommandDescription{L"deployment", L"List, deploy and show the contents of deployment applications", true, true},
    CommandDescription{L"ext-prop-definition", L"Manage all aspects of extended property definitions", true, true},
    CommandDescription{L"ext-prop-value", L"Manage all aspects of extended property values", true, true},
    CommandDescription{L"help", L"Show the available commands", true, false},
    CommandDescription{L"script-lang-definition", L"Manage all aspects of host script language definitions", true,
                       true},
    CommandDescription{L"connect", L"Connect to an RDBMS via an ODBC DSN", true, false},
    CommandDescription{L"disconnect", L"Disconnect the current ODBC connection", true, false},
    CommandDescription{L"exit", L"Exit the application", true, false},
    CommandDescription{L"exit-on-error", L"Set or get the 'exit on error' flag", true, false},
    CommandDescription{L"log-level", L"Set or get the logging level", true, false},
    CommandDescription{L"output-mode", L"Set or get the output mode (human, json or xml)", true, false},
    CommandDescription{L"reconnect", L"Disconnect from the current ODBC connection, then reconnect", true, false},
    CommandDescription{L"show-connection-info", L"Show information about the current connection", true, false},
    CommandDescription{L"interactive", L"Collect commands interactively from standard input and execute them", false,
                       true},
    CommandDescription{L"object", L"List and show information about objects in a metadata repository", true, true},
    CommandDescription{L"odbc", L"List and validate ODBC DSNs in the system", true, true},
    CommandDescription{L"options", L"List, find, import and export Tools Options", true, true},
    CommandDescription{L"parameter", L"Manage all aspects of parameters", true, true},
    CommandDescription{L"powershell", L"Install Orvalin specific PowerShell modules", true, true},
    CommandDescription{L"procedure", L"Import, export and list all procedures", true, true},
    CommandDescription{L"repository", L"Create, upgrade and validate a metadata repository", true, true},
    CommandDescription{L"scheduler", L"Manage all aspects of scheduler configurations", true, true},
    CommandDescription{L"script", L"Import, export and list all scripts", true, true},
    CommandDescription{L"target", L"Manage all aspects of targets", true, true},
    CommandDescription{L"template", L"Import, export and list all templates", true, true},
    CommandDescription{L"ui-config", L"Import, export and list all UI configurations", true, true},
    CommandDescription{L"version", L"Show this application's version", true, false},
};

// Must stay above the longest word in the table to keep a gap before the description. That word is
// "script-lang-definition" with 22 letters, which leaves 3 spaces.
constexpr std::size_t WordColumnWidth = 25;

}  // namespace

// Stores the reason and parses no words, so it suits the cases where there is no usable command to
// parse.
HelpCommand::HelpCommand(ExecutionContext& context, HelpReason reason)
    : Command(context, LoginNeed::None, L"HelpCommand"), m_reason(reason)
{}

HelpCommand::HelpCommand(const std::vector<std::wstring>& commandLine, ExecutionContext& context)
    : Command(context, LoginNeed::None, L"HelpCommand"), m_reason(HelpReason::ListCommands)
{
    // The numbers are the line length of the option text and the least width kept for
    // descriptions.
    po::options_description options("Kel CLI Arguments", 80, 40);
    // In "help,h" the part after the comma is the one-letter form, so both --help and -h are
    // accepted.
    options.add_options()("help,h", "Display this message")("version", "Display version information");
    ParseCommandLine(commandLine, &options, &options, nullptr, true);
}

std::wstring HelpCommand::HelpText() const
{
    // The first two reasons return a single line at once. Only the list goes on to the mode test
    // and the table.
    switch (m_reason) {
        case HelpReason::NoCommand:
            return L"Command expected. Use --help for more information.\n";
        case HelpReason::UnknownCommand:
            return L"Unexpected command. Use --help for more information.\n";
        case HelpReason::ListCommands:
            break;
    }
    const bool interactive = Context().Mode() == ExecutionMode::Interactive;
    std::wstring text;
    if (!interactive) {
        text += L"Usage: KelCli [--help] [--version] <command> [<args>]\n\n";
    }
    text += L"These are the Kel CLI commands:\n";
    text += L"\n";
    for (const auto& row : CommandDescriptions) {
        // Tests the flag that belongs to the current mode. For "connect" (true, false) the row is
        // kept in interactive mode and skipped elsewhere.
        if (interactive ? !row.Interactive : !row.Outside) {
            continue;
        }
        const std::wstring word = row.Word;
        text += L"    " + word;
        // The sizes are unsigned, so without this test a word longer than the column would make
        // the subtraction wrap to a huge count and the append would throw. Such a word is instead
        // followed directly by its description.
        if (word.size() < WordColumnWidth) {
            text.append(WordColumnWidth - word.size(), L' ');
        }
        text += row.Description;
        text += L"\n";
    }
    text += L"\n";
    text += L"Each command has its own help e.g. '";
    // The sample command is shown as it has to be typed: at the prompt the program name is left
    // out.
    if (!interactive) {
        text += L"KelCli ";
    }
    text += L"deployment --help' will list available\n";
    text += L"commands relevant to deployment applications.";
    text += L"\n";
    return text;
}

RunResult HelpCommand::Run(bool /*exitOnError*/)
{
    // The whole text is built before the batch is created, so an exception while building it
    // leaves no batch behind.
    const std::wstring text = HelpText();
    FlushOutputBatch batch(GetOutput().CreateBatch());
    batch->WriteText(text);
    return RunResult::Handled;
}

VersionCommand::VersionCommand(const std::vector<std::wstring>& commandLine, ExecutionContext& context)
    : Command(context, LoginNeed::None, L"VersionCommand")
{
    // A local description is enough because parsing happens right here; Run later asks Variables()
    // for the outcome by option name.
    po::options_description options("Version", 80, 40);
    options.add_options()("help,h", "Display this message")("short,s",
                                                            "Show only the first two parts of the version e.g. 8.2");
    ParseCommandLine(commandLine, &options, &options, nullptr, true);
}

RunResult VersionCommand::Run(bool exitOnError)
{
    // The base class gets the first turn. Whatever it returns other than NotHandled goes back to
    // the caller unchanged, and nothing below runs.
    const RunResult result = Command::Run(exitOnError);
    if (result != RunResult::NotHandled) {
        return result;
    }
    KEL_LOG(info) << "Displaying version information";
    FlushOutputBatch batch(GetOutput().CreateBatch());
    // Success is reported while the record set is still open: the set counts
    // when it ends, after the batch's message.
    EndRecordSetGuard recordSet = batch->BeginRecordSet(L"Versions");
    // Looked up by the long name, which must match the one declared in the constructor. The option
    // carries no value, so its presence alone counts.
    const bool shortForm = Variables().count("short") != 0;
    for (const auto& version : ReadVersionInformation()) {
        // These two live for one pass of the loop and are destroyed in reverse order, so each
        // version gets its own closed record inside the open set.
        BeginRecordHelper record(*recordSet, L"Version");
        EndRecordGuard endRecord(*recordSet);
        WriteStringField(*recordSet, L"Product Name", version.productName);
        std::wstring fileVersion = version.fileVersion;
        if (shortForm) {
            const Version parsed = ParseFourPartVersion(fileVersion);
            fileVersion = std::to_wstring(parsed.major) + L"." + std::to_wstring(parsed.minor);
        }
        WriteStringField(*recordSet, L"File Version", fileVersion);
        WriteStringField(*recordSet, L"Build Number", version.buildStamp);
    }
    // An exception while reading or writing the versions skips this line, so success is never
    // claimed for a list that broke off.
    batch->Success({L"Showing the version succeeded"});
    KEL_LOG(info) << "Showing the version succeeded";
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
