/*
 * Runs the UI configuration verbs, each as a thin layer over one call of UIConfigOperations. The
 * constructors tie the required options to members that AboutTo and Work read, so the options have
 * to be filled in before either is called. Work makes its operations object for the single call
 * and then builds the outcome: the messages, the closing text and the audit entry. An exception
 * from the operation skips that last step, so no success text is made for a failed run.
 */
#include "KelCli/Commands/UiConfig/UIConfigCommands.h"
#include "CommonLib/TextHelpers.h"

#include <vector>

#include "KelCli/UiConfigs/UIConfigOperations.h"

namespace Orvalin::KelCli {

namespace {

// Shared by delete and export; show words its own help text.
constexpr const char* ExistingConfigHelp = "The name of an existing UIConfig";

}  // namespace

UIConfigDeleteCommand::UIConfigDeleteCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options().Require<OptionId::Name>(m_name, ExistingConfigHelp);
}

std::wstring UIConfigDeleteCommand::AboutTo() const
{
    return L"About to Delete the UIConfig [" + m_name + L"]";
}

VerbOutcome UIConfigDeleteCommand::Work(VerbRun& run)
{
    UIConfigOperations(run.Repository(), Context().CancelFlag(), run.Progress()).Delete(m_name);
    // The audit text has no closing quote.
    return {{L"A UIConfig has been deleted"},
            L"Deleting the UIConfig " + InDoubleQuotes(m_name) + L" succeeded",
            ApiAudit(L"Deleted the UIConfig \"" + m_name, 0, 0, 0)};
}

UIConfigExportCommand::UIConfigExportCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::Name>(m_name, ExistingConfigHelp)
        .Require<OptionId::FileName>(m_fileName, "The name of a file that the UIConfig will be written into")
        .Add<OptionId::Force>("Overwrite the destination file if it already exists");
}

std::wstring UIConfigExportCommand::AboutTo() const
{
    return L"About to export the UIConfig [" + m_name + L"]";
}

VerbOutcome UIConfigExportCommand::Work(VerbRun& run)
{
    // Force has no member: it is a flag whose presence is asked for at run time and handed on, so
    // what happens to an existing file is decided by the operation.
    const bool force = Has(OptionId::Force);
    UIConfigOperations(run.Repository(), Context().CancelFlag(), run.Progress()).Export(m_name, m_fileName, force);
    return {{L"A UIConfig's content from " + Context().LoginInfo().Describe() +
             L" was read and written into the file " + InDoubleQuotes(m_fileName)},
            L"Exporting the UIConfig " + InDoubleQuotes(m_name) + L" succeeded",
            ApiAudit(L"Exported the UIConfig " + InDoubleQuotes(m_name) + L" from the meta", 0, 0, 0,
                     L"Success. Wrote to the file " + m_fileName)};
}

UIConfigImportFileCommand::UIConfigImportFileCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::FileName>(m_fileName, "The name of an existing file that contains the UIConfig")
        .Add<OptionId::Force>("Overwrite the destination UIConfig if it already exists");
}

std::wstring UIConfigImportFileCommand::AboutTo() const
{
    // Only the file can be named here: the verb takes no configuration name, so the success text
    // goes without one too.
    return L"About to import a UIConfig from file [" + m_fileName + L"].";
}

VerbOutcome UIConfigImportFileCommand::Work(VerbRun& run)
{
    // Made first: a failed import still answers with an (empty) batch.
    run.Batch();
    const bool force = Has(OptionId::Force);
    UIConfigOperations(run.Repository(), Context().CancelFlag(), run.Progress()).ImportFile(m_fileName, force);
    // One row counts as inserted also when an existing one was replaced.
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " +
             Context().LoginInfo().Describe()},
            L"Importing the UIConfig succeeded",
            ApiAudit(L"Imported a UIConfig into the meta", 1, 0, 0, L"Success. Read from the file " + m_fileName)};
}

UIConfigListAllCommand::UIConfigListAllCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{}

VerbOutcome UIConfigListAllCommand::Work(VerbRun& run)
{
    // Asked for before the repository is read, so that a failed listing still has its batch, as
    // with the file import.
    run.Batch();
    // The whole list is in memory before the record set begins, so a failure while reading leaves
    // no record set half written.
    const std::vector<UIConfigSummary> configurations =
        UIConfigOperations(run.Repository(), Context().CancelFlag(), run.Progress()).ListAll();
    run.BeginRecordSet(L"UIConfigurations");
    for (const UIConfigSummary& configuration : configurations) {
        // The scope lasts for one pass of the loop, which gives one record per configuration; an
        // empty list gives a record set without records.
        const RecordScope record = run.NextRecord(L"UIConfig");
        record->WriteString(L"Name", configuration.name);
        record->WriteString(L"Type", configuration.type);
        record->WriteString(L"Description", configuration.description);
    }
    const std::wstring done = L"Listing all UI Configurations succeeded";
    // The counts are zero because listing changes no rows; the same holds for show.
    return {{done}, done, ApiAudit(L"Selecting all UI Configurations in the meta", 0, 0, 0)};
}

UIConfigShowCommand::UIConfigShowCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options().Require<OptionId::Name>(m_name, "The name of an existing UI Config");
}

std::wstring UIConfigShowCommand::AboutTo() const
{
    return L"About to show UI Config [" + m_name + L"]";
}

VerbOutcome UIConfigShowCommand::Work(VerbRun& run)
{
    // Read before the record set begins, so a failed look-up does not leave an empty
    // UIConfiguration set behind.
    const std::wstring contents =
        UIConfigOperations(run.Repository(), Context().CancelFlag(), run.Progress()).Show(m_name);
    run.BeginRecordSet(L"UIConfiguration");
    {
        // The inner block ends the record's scope before the outcome is built.
        const RecordScope record = run.Record(L"UIConfiguration Contents");
        record->WriteString(L"Contents", contents);
    }
    const std::wstring done = L"Showing the UIConfig succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific UIConfig from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
