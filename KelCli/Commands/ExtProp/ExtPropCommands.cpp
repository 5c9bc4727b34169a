#include "KelCli/Commands/ExtProp/ExtPropCommands.h"

#include <stdexcept>

#include "CommonLib/TextHelpers.h"
#include "KelCli/ExtendedProperties/ExtPropDefinitionOperations.h"
#include "KelCli/ExtendedProperties/ExtPropValueOperations.h"
#include "KelCli/Transfer/TransferSupport.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* ExtPropDefinitionFileHelp =
    "The name of an existing file that contains the Extended Property Definition";
constexpr const char* ExistingExtPropDefinitionHelp = "The name of an existing Extended Property Definition";
constexpr const wchar_t* ExtPropDefinitionsRecordSet = L"Extended Property Definitions";

ExtPropDefinitionOperations DefinitionOperations(VerbRun& run, ExecutionContext& context)
{
    return ExtPropDefinitionOperations(run.Repository(), context.CancelFlag(), &run.Progress());
}

ExtPropValueOperations ValueOperations(VerbRun& run, ExecutionContext& context)
{
    return ExtPropValueOperations(run.Repository(), context.CancelFlag(), &run.Progress());
}

void WriteExtPropDefinition(const RecordScope& record, const ExtPropDefinitionRecord& definition)
{
    record->WriteLong(L"Key", definition.key);
    record->WriteString(L"Display Name", definition.displayName);
    record->WriteString(L"Description", definition.description);
    record->WriteBool(L"Is Masked", definition.masked);
    record->WriteLong(L"Order", definition.order);
}

}  // namespace

ExtPropFileVerb::ExtPropFileVerb(const CommandRow& row, ExecutionContext& context, const char* fileHelp)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::FileName>(m_fileName, fileHelp);
}

ExtPropDefinitionAddCommand::ExtPropDefinitionAddCommand(const CommandRow& row, ExecutionContext& context)
    : ExtPropFileVerb(row, context, ExtPropDefinitionFileHelp)
{}

VerbOutcome ExtPropDefinitionAddCommand::Work(VerbRun& run)
{
    DefinitionOperations(run, Context()).Add(m_fileName);
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " +
             Context().LoginInfo().Describe()},
            L"Added the extended property definition succeeded",
            ApiAudit(L"Inserted a new extended property definition into the meta", 1, 0, 0)};
}

ExtPropDefinitionDeleteCommand::ExtPropDefinitionDeleteCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, ExistingExtPropDefinitionHelp);
}

VerbOutcome ExtPropDefinitionDeleteCommand::Work(VerbRun& run)
{
    DefinitionOperations(run, Context()).Delete(m_name);
    return {{L"The item " + InDoubleQuotes(m_name) + L" was deleted from " + Context().LoginInfo().Describe()},
            L"Deleting the extended property definition succeeded",
            ApiAudit(L"Deleting an extended property definition from the meta", 0, 0, 1)};
}

ExtPropDefinitionExportCommand::ExtPropDefinitionExportCommand(const CommandRow& row, ExecutionContext& context)
    : ExtPropFileVerb(row, context, "The name of a file that Extended Property Definitions will be written into")
{}

VerbOutcome ExtPropDefinitionExportCommand::Work(VerbRun& run)
{
    const TransferResultCode result = DefinitionOperations(run, Context()).Export(m_fileName);
    RefuseFailedTransfer(result);
    VerbOutcome outcome{{L"Items from " + Context().LoginInfo().Describe() + L" were read and written into the file " +
                         InDoubleQuotes(m_fileName)},
                        L"Exporting all extended property definitions succeeded",
                        ApiAudit(L"Exported all extended property definitions from the meta", 0, 0, 0,
                                 L"Success. Wrote to the file " + m_fileName)};
    if (result == TransferResultCode::Empty) {
        outcome.Information = L"No Extended Property Definitions exist";
    }
    return outcome;
}

ExtPropDefinitionGenerateFileCommand::ExtPropDefinitionGenerateFileCommand(const CommandRow& row,
                                                                           ExecutionContext& context)
    : ExtPropFileVerb(row, context, "The name of the file to write empty extended property definition data into")
{}

VerbOutcome ExtPropDefinitionGenerateFileCommand::Work(VerbRun&)
{
    ExtPropDefinitionOperations::GenerateFile(m_fileName);
    return {{L"Created the file " + InDoubleQuotes(m_fileName)},
            L"Generating an empty extended property definition file succeeded",
            std::nullopt};
}

ExtPropDefinitionImportCommand::ExtPropDefinitionImportCommand(const CommandRow& row, ExecutionContext& context)
    : ExtPropFileVerb(row, context, "The name of an existing file that contains the Extended Property Definitions")
{}

VerbOutcome ExtPropDefinitionImportCommand::Work(VerbRun& run)
{
    run.Batch();
    RefuseFailedTransfer(DefinitionOperations(run, Context()).Import(m_fileName));
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " +
             Context().LoginInfo().Describe()},
            L"Import extended property definitions succeeded",
            ApiAudit(L"Imported extended property definitions into the meta", 0, 0, 0,
                     L"Success. Read from the file " + m_fileName)};
}

VerbOutcome ExtPropDefinitionListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    const auto definitions = DefinitionOperations(run, Context()).ListAll();
    run.BeginRecordSet(ExtPropDefinitionsRecordSet);
    for (const ExtPropDefinitionRecord& definition : definitions) {
        WriteExtPropDefinition(run.NextRecord(definition.variableName), definition);
    }
    const std::wstring done = L"Listing all extended property definitions succeeded";
    return {{done}, done, ApiAudit(L"Selecting all extended property definitions in the meta", 0, 0, 0)};
}

ExtPropDefinitionModifyCommand::ExtPropDefinitionModifyCommand(const CommandRow& row, ExecutionContext& context)
    : ExtPropFileVerb(row, context, ExtPropDefinitionFileHelp)
{}

VerbOutcome ExtPropDefinitionModifyCommand::Work(VerbRun& run)
{
    DefinitionOperations(run, Context()).Modify(m_fileName);
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and used to update " +
             Context().LoginInfo().Describe()},
            L"Modifying the extended property definition succeeded",
            ApiAudit(L"Updating an extended property definition in the meta", 0, 1, 0)};
}

ExtPropDefinitionShowCommand::ExtPropDefinitionShowCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, ExistingExtPropDefinitionHelp);
}

VerbOutcome ExtPropDefinitionShowCommand::Work(VerbRun& run)
{
    const ExtPropDefinitionRecord definition = DefinitionOperations(run, Context()).Show(m_name);
    run.BeginRecordSet(ExtPropDefinitionsRecordSet);
    const RecordScope record = run.Record(definition.variableName);
    WriteExtPropDefinition(record, definition);
    std::vector<std::wstring> scopes;
    for (const ExtPropScopeString& scope : definition.scopes) {
        scopes.push_back(scope.text);
    }
    record->WriteStringList(L"Scopes", scopes);
    const std::wstring done = L"Showing the extended property definition succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific extended property definition from the meta", 0, 0, 0)};
}

VerbOutcome ExtPropDefinitionListScopesCommand::Work(VerbRun& run)
{
    run.Batch();
    const auto scopes = DefinitionOperations(run, Context()).ListScopes();
    run.BeginRecordSet(L"Extended Property Scopes");
    for (const ExtPropScopeString& scope : scopes) {
        const RecordScope record = run.NextRecord(L"Scope");
        record->WriteLong(L"Object Type", scope.id.value.value_or(0));
        record->WriteString(L"Scope Name", scope.text);
    }
    const std::wstring done = L"Listing the available scopes succeeded";
    return {{done}, done, ApiAudit(L"Selecting all available scopes in the meta", 0, 0, 0)};
}

ExtPropValueVerb::ExtPropValueVerb(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::ObjectName>(m_objectName).Require<OptionId::ValueName>(m_valueName);
}

VerbOutcome ExtPropValueClearCommand::Work(VerbRun& run)
{
    ValueOperations(run, Context()).Clear(m_objectName, m_valueName);
    return {{L"The extended property value " + InDoubleQuotes(m_valueName) + L" had its data cleared on " +
             Context().LoginInfo().Describe()},
            L"Clearing the extended property value succeeded",
            ApiAudit(L"Deleting an extended property value for a specific object in the meta", 0, 0, 1)};
}

ExtPropValueListAllCommand::ExtPropValueListAllCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_objectName, "The name of an existing object");
}

VerbOutcome ExtPropValueListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    const auto values = ValueOperations(run, Context()).ListAll(m_objectName);
    if (values.empty()) {
        run.Batch().Information(L"No Extended Property Values exist for the object " + InDoubleQuotes(m_objectName));
    } else {
        run.BeginRecordSet(L"Extended Property Values (" + m_objectName + L")");
        for (const ExtPropValueListItem& value : values) {
            run.NextRecord(value.variableName)->WriteString(L"Data", value.value);
        }
    }
    const std::wstring done = L"Listing all extended property values succeeded";
    return {
        {done}, done, ApiAudit(L"Selecting all extended property values for a specific object in the meta", 0, 0, 0)};
}

ExtPropValueModifyCommand::ExtPropValueModifyCommand(const CommandRow& row, ExecutionContext& context)
    : ExtPropValueVerb(row, context)
{
    Options().Require<OptionId::ValueData>(m_valueData);
}

VerbOutcome ExtPropValueModifyCommand::Work(VerbRun& run)
{
    ValueOperations(run, Context()).Modify(m_objectName, m_valueName, m_valueData);
    return {{L"The extended property value " + InDoubleQuotes(m_valueName) + L" was updated to " +
             InDoubleQuotes(m_valueData) + L" on " + Context().LoginInfo().Describe()},
            L"Modifying the extended property value succeeded",
            ApiAudit(L"Updating a specific extended property value in the meta", 0, 1, 0)};
}

VerbOutcome ExtPropValueShowCommand::Work(VerbRun& run)
{
    const ExtPropValueRecord value = ValueOperations(run, Context()).Show(m_objectName, m_valueName);
    run.BeginRecordSet(L"Extended Property Value (" + m_objectName + L")");
    const RecordScope record = run.Record(m_valueName);
    record->WriteLong(L"Key", value.key);
    record->WriteString(L"VariableName", value.variableName);
    record->WriteString(L"DisplayName", value.displayName);
    record->WriteString(L"Description", value.description);
    record->WriteString(L"Data", value.value);
    record->WriteBool(L"IsMasked", value.masked);
    const std::wstring done = L"Showing the extended property value succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific extended property value from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
