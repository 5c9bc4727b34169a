#include "KelCli/Commands/DataTypeMapping/DataTypeMappingCommands.h"

#include <vector>

#include "KelCli/DataTypeMappings/DataTypeMappingOperations.h"

namespace Orvalin::KelCli {

using DataTypeMapping::DtmEntry;
using DataTypeMapping::DtmSetReadOnly;

namespace {

constexpr const char* ExistingMappingSetHelp = "The name of an existing data type mapping set";
constexpr const char* ExistingMappingSetFileHelp =
    "The name of an existing file that contains the data type mapping set";

}  // namespace

DataTypeMappingDeleteCommand::DataTypeMappingDeleteCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options().Require<OptionId::Name>(m_name, ExistingMappingSetHelp);
}

std::wstring DataTypeMappingDeleteCommand::AboutTo() const
{
    return L"About to delete data type mapping set [" + m_name + L"]";
}

VerbOutcome DataTypeMappingDeleteCommand::Work(VerbRun& run)
{
    DataTypeMappingOperations(run.Repository(), Context().CancelFlag()).Delete(m_name);
    return {{L"The data type mapping set " + InDoubleQuotes(m_name) + L" was deleted from " +
             Context().LoginInfo().Describe()},
            L"Deleting the data type mapping set succeeded",
            ApiAudit(L"Deleting a data type mapping set from the meta", 0, 0, 1)};
}

DataTypeMappingExportCommand::DataTypeMappingExportCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::Name>(m_name, ExistingMappingSetHelp)
        .Require<OptionId::FileName>(m_fileName,
                                     "The name of a file that a data type mapping set will be written into");
}

std::wstring DataTypeMappingExportCommand::AboutTo() const
{
    return L"About to export the data type mapping set " + InDoubleQuotes(m_name);
}

VerbOutcome DataTypeMappingExportCommand::Work(VerbRun& run)
{
    DataTypeMappingOperations operations(run.Repository(), Context().CancelFlag());
    operations.Export(m_name, m_fileName, run.Progress());
    return {{L"Items from " + Context().LoginInfo().Describe() + L" were read and written into the file " +
             InDoubleQuotes(m_fileName)},
            L"Exporting the data type mapping set " + InDoubleQuotes(m_name) + L" succeeded",
            ApiAudit(L"Exported the data type mapping set " + InDoubleQuotes(m_name) + L" from the meta", 0, 0, 0,
                     L"Success. Wrote to the file " + m_fileName)};
}

DataTypeMappingImportCommand::DataTypeMappingImportCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Add<OptionId::Name>(m_name,
                             "If supplied, this name will be used for the imported set. If omitted, then the name "
                             "inside the data type mapping set file will be used.")
        .Require<OptionId::FileName>(m_fileName, ExistingMappingSetFileHelp)
        .Require<OptionId::DefaultDtmPath>(m_defaultPath);
}

std::wstring DataTypeMappingImportCommand::AboutTo() const
{
    const std::wstring start = L"About to import a data type mapping set from file [" + m_fileName + L"]. ";
    if (!m_name.empty())
        return start + L"The supplied named [" + m_name + L"] will be used to name it.";
    return start + L"No new data type mapping set name was supplied; whatever is inside the file will be used.";
}

VerbOutcome DataTypeMappingImportCommand::Work(VerbRun& run)
{
    // Made first: a failed import still answers with an (empty) batch.
    run.Batch();
    DataTypeMappingOperations operations(run.Repository(), Context().CancelFlag());
    operations.Import(m_name, m_fileName, m_defaultPath, run.Progress());
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " +
             Context().LoginInfo().Describe()},
            L"Importing the data type mapping set succeeded",
            ApiAudit(L"Imported a data type mapping set into the meta", 0, 0, 0,
                     L"Success. Read from the file " + m_fileName)};
}

DataTypeMappingListAllCommand::DataTypeMappingListAllCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{}

VerbOutcome DataTypeMappingListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    DataTypeMappingOperations operations(run.Repository(), Context().CancelFlag());
    const std::vector<DtmSetListItem> items = operations.ListAll(run.Progress());
    run.BeginRecordSet(L"Data Type Mapping Sets");
    for (const DtmSetListItem& item : items) {
        const RecordScope record = run.NextRecord(L"DtmSet");
        record->WriteString(L"Name", item.name);
        record->WriteString(L"Type", item.origin);
    }
    const std::wstring done = L"Listing all data type mapping sets succeeded";
    return {{done}, done, ApiAudit(L"Selecting all data type mapping sets in the meta", 0, 0, 0)};
}

DataTypeMappingModifyCommand::DataTypeMappingModifyCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Add<OptionId::Name>(m_name,
                             "If supplied, then as well as updating the data type mapping set from the XML file, it "
                             "will be renamed to this value.")
        .Require<OptionId::FileName>(m_fileName, ExistingMappingSetFileHelp);
}

std::wstring DataTypeMappingModifyCommand::AboutTo() const
{
    return L"About to modify the data type mapping set [" + m_name + L"]";
}

VerbOutcome DataTypeMappingModifyCommand::Work(VerbRun& run)
{
    DataTypeMappingOperations(run.Repository(), Context().CancelFlag()).Modify(m_name, m_fileName);
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and used to update " +
             Context().LoginInfo().Describe()},
            L"Modifying the data type mapping set succeeded",
            ApiAudit(L"Updating a data type mapping set in the meta", 0, 1, 0)};
}

DataTypeMappingShowCommand::DataTypeMappingShowCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options().Require<OptionId::Name>(m_name, ExistingMappingSetHelp).Require<OptionId::DefaultDtmPath>(m_defaultPath);
}

std::wstring DataTypeMappingShowCommand::AboutTo() const
{
    return L"About to show data type mapping set [" + m_name + L"]";
}

VerbOutcome DataTypeMappingShowCommand::Work(VerbRun& run)
{
    DataTypeMappingOperations operations(run.Repository(), Context().CancelFlag());
    const DtmSetReadOnly set = operations.Show(m_name, m_defaultPath, run.Progress());
    run.BeginRecordSet(L"Data Type Mapping Sets");
    {
        const RecordScope record = run.Record(L"Set Information");
        record->WriteString(L"Is Default Set", set.IsStandardSet() ? L"true" : L"false");
        record->WriteLong(L"Key", set.Key());
        record->WriteString(L"Name", set.Name());
        record->WriteString(L"Description", set.Description());
        record->WriteString(L"Null Policy", DataTypeMapping::NullPolicyToText(set.NullPolicy()));
    }
    std::size_t number = 0;
    for (const DtmEntry& entry : set.Entries()) {
        const RecordScope record = run.NextRecord(L"Conversion " + std::to_wstring(number++));
        record->WriteBool(L"Is Active", entry.active);
        record->WriteBool(L"Requires Prompting", entry.RequiresPrompting());
        record->WriteString(L"Input Data Type", entry.matchDataType);
        record->WriteString(L"Output Data Type", entry.outputDataType);
        record->WriteString(L"Data Length", entry.matchLength.GetText());
        record->WriteString(L"Data Precision", entry.matchPrecision.GetText());
        record->WriteString(L"Data Scale", entry.matchScale.GetText());
        record->WriteString(L"Transform Code", entry.transformCode);
        record->WriteString(L"Transform Type", entry.transformType);
        record->WriteString(L"Transform Model", entry.transformModel);
        record->WriteString(L"Format Value", entry.formatValue);
        record->WriteString(L"Default Value", entry.defaultValue);
        record->WriteString(L"Char Set Value", entry.charsetValue);
    }
    const std::wstring done = L"Showing the data type mapping set succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific data type mapping set from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
