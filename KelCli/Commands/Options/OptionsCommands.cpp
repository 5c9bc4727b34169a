#include "KelCli/Commands/Options/OptionsCommands.h"
#include "CommonLib/TextHelpers.h"

#include <stdexcept>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "KelCli/Commands/Options/OptionsOperations.h"

namespace Orvalin::KelCli {
namespace {

// The record set "Options": an "Option" record per option, then "Total".
// The cancel flag is looked at before every record.
void WriteOptions(VerbRun& run, const std::atomic<bool>& cancelFlag,
                  const std::vector<OptionsOperations::Option>& options)
{
    run.BeginRecordSet(L"Options");
    for (const OptionsOperations::Option& option : options) {
        if (cancelFlag.load(std::memory_order_relaxed))
            throw std::runtime_error(OperationCancelledText);
        const RecordScope record = run.Record(L"Option");
        record->WriteString(L"Path", option.Path);
        record->WriteString(L"Name", option.Name);
        record->WriteString(L"Value", option.Value);
        record->WriteString(L"Description", option.Description);
        record->WriteString(L"Type", KelOptions::OptionTypeToString(option.Type).value_or(L"(invalid option type)"));
    }
    const RecordScope total = run.Record(L"Total");
    total->WriteLong(L"Count", static_cast<std::int32_t>(options.size()));
}

}  // namespace

OptionsExportCommand::OptionsExportCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::FileName>(m_fileName, "The name of a file that options will be written into")
        .Add<OptionId::Force>("Overwrite the destination file if it already exists");
}

VerbOutcome OptionsExportCommand::Work(VerbRun& run)
{
    OptionsOperations(run.Repository(), Context().CancelFlag(), run.Progress())
        .Export(m_fileName, Has(OptionId::Force));
    return {{L"Items from " + Context().LoginInfo().Describe() + L" were read and written into the file " +
             InDoubleQuotes(m_fileName)},
            L"Exporting the options succeeded",
            ApiAudit(L"Exported all options from the meta", 0, 0, 0, L"Success. Wrote to the file " + m_fileName)};
}

OptionsFindCommand::OptionsFindCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::FindText>(m_findText)
        .Add<OptionId::SearchNames>()
        .Add<OptionId::SearchDescriptions>()
        .Add<OptionId::SearchValues>()
        .Add<OptionId::SearchForbidden>()
        .Add<OptionId::Regex>()
        .Add<OptionId::CaseSensitive>()
        .Add<OptionId::WholeItem>();
}

KelOptions::FindOptions OptionsFindCommand::Request() const
{
    KelOptions::FindOptions request;
    request.text = m_findText;
    request.mode = Has(OptionId::Regex) ? 1 : 0;
    request.wholeItem = Has(OptionId::WholeItem);
    request.caseSensitive = Has(OptionId::CaseSensitive);
    request.searchForbidden = Has(OptionId::SearchForbidden);
    request.searchNames = Has(OptionId::SearchNames);
    request.searchDescriptions = Has(OptionId::SearchDescriptions);
    request.searchValues = Has(OptionId::SearchValues);
    return request;
}

std::wstring OptionsFindCommand::AboutTo() const
{
    const KelOptions::FindOptions request = Request();
    if (!request.searchNames && !request.searchDescriptions && !request.searchValues)
        throw std::runtime_error("Either --search-names, --search-descriptions or --search-values must be specified");
    return L"About to perform a find option using the pattern [" + m_findText + L"] (" +
           (request.mode == 1 ? L"Using a regex" : L"Using string matching") + L")";
}

VerbOutcome OptionsFindCommand::Work(VerbRun& run)
{
    run.Batch();
    const std::vector<OptionsOperations::Option> found =
        OptionsOperations(run.Repository(), Context().CancelFlag(), run.Progress()).Find(Request());
    WriteOptions(run, Context().CancelFlag(), found);
    const std::wstring done = L"Finding the option succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific set of options from the meta", 0, 0, 0)};
}

OptionsImportCommand::OptionsImportCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options().Require<OptionId::FileName>(m_fileName, "The name of an existing file that contains the options");
}

VerbOutcome OptionsImportCommand::Work(VerbRun& run)
{
    run.Batch();
    OptionsOperations(run.Repository(), Context().CancelFlag(), run.Progress()).Import(m_fileName);
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " +
             Context().LoginInfo().Describe()},
            L"Importing the options succeeded",
            ApiAudit(L"Imported options into the meta", 1, 0, 0, L"Success. Read from the file " + m_fileName)};
}

OptionsListAllCommand::OptionsListAllCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{}

VerbOutcome OptionsListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    const std::vector<OptionsOperations::Option> options =
        OptionsOperations(run.Repository(), Context().CancelFlag(), run.Progress()).ListAll();
    WriteOptions(run, Context().CancelFlag(), options);
    const std::wstring done = L"Listing all options succeeded";
    return {{done}, done, ApiAudit(L"Selecting all options in the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
