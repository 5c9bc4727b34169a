/*
 * Answers help and version requests by writing one output batch per run. For help, the constructor
 * fixes a reason, HelpText turns that reason and the context's mode into a string without writing
 * anything, and Run writes the string. The list is drawn from the shared CommandWords table, so a
 * row's description and mode decide whether it is shown. The version command lets the base class
 * handle its options first and writes its records only when that leaves the run unhandled.
 */
#include "KelCli/Commands/Help/HelpCommand.h"

#include "CommonLib/TextConversion.h"
#include "CommonLib/Version.h"
#include "KelCli/Commands/CommandCatalogue.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Version/VersionInformation.h"

namespace Orvalin::KelCli {

namespace {

// Descriptions start 29 characters in: 4 of indent plus this width. "exit" has 4 letters, so it is
// followed by 21 spaces.
constexpr std::size_t WordColumnWidth = 25;

}  // namespace

HelpCommand::HelpCommand(const CommandRow& row, ExecutionContext& context)
    : Command(row, context), m_reason(HelpReason::ListCommands)
{
    Options().Add<OptionId::Version>();
}

HelpCommand::HelpCommand(const CommandRow& row, ExecutionContext& context, HelpReason reason)
    : Command(row, context), m_reason(reason)
{}

std::wstring HelpCommand::HelpText() const
{
    // The two short answers return before the mode is looked at, so they read the same at the
    // prompt and on the command line.
    switch (m_reason) {
        case HelpReason::NoCommand:
            return L"Command expected. Use --help for more information.\n";
        case HelpReason::UnknownCommand:
            return L"Unexpected command. Use --help for more information.\n";
        case HelpReason::ListCommands:
            break;
    }
    const bool interactive = Context().Mode() == ExecutionMode::Interactive;
    // Batch lines get the list of the process's own command line.
    const ExecutionMode listed = interactive ? ExecutionMode::Interactive : ExecutionMode::SingleCommand;
    std::wstring text;
    if (!interactive) {
        text += L"Usage: KelCli [--help] [--version] <command> [<args>]\n\n";
    }
    text += L"These are the Kel CLI commands:\n";
    text += L"\n";
    for (const CommandRow& row : CommandWords()) {
        // A null description keeps a word out of the list while its row stays in the table. The
        // null test must come before the text is appended below.
        if (row.Description == nullptr || !RunsInMode(row.Where, listed)) {
            continue;
        }
        const std::wstring word = row.Word;
        text += L"    " + word;
        if (word.size() < WordColumnWidth) {
            text.append(WordColumnWidth - word.size(), L' ');
        }
        text += row.Description;
        text += L"\n";
    }
    text += L"\n";
    text += L"Each command has its own help e.g. '";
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
    const std::wstring text = HelpText();
    FlushOutputBatch batch(GetOutput().CreateBatch());
    batch->WriteText(text);
    return RunResult::Handled;
}

VersionCommand::VersionCommand(const CommandRow& row, ExecutionContext& context) : Command(row, context)
{
    Options().Add<OptionId::Short>();
}

RunResult VersionCommand::Run(bool exitOnError)
{
    // Any result other than NotHandled means the base class has settled the run, so it is passed
    // on and no version records are written.
    const RunResult result = Command::Run(exitOnError);
    if (result != RunResult::NotHandled) {
        return result;
    }
    KEL_LOG(info) << "Displaying version information";
    FlushOutputBatch batch(GetOutput().CreateBatch());
    // Success is reported while the record set is still open: the set counts
    // when it ends, after the batch's message.
    EndRecordSetGuard recordSet = batch->BeginRecordSet(L"Versions");
    const bool shortForm = Has(OptionId::Short);
    for (const auto& version : ReadVersionInformation()) {
        // Both objects end with each pass, endRecord first, so one version's record is finished
        // before the next begins.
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
    batch->Success({L"Showing the version succeeded"});
    KEL_LOG(info) << "Showing the version succeeded";
    return RunResult::Handled;
}

}  // namespace Orvalin::KelCli
