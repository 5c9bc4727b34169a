#include "KelCli/Commands/ScriptLang/HostScriptLangDefinitionCommands.h"

#include <stdexcept>

#include "CommonLib/TextHelpers.h"
#include "KelCli/Commands/ScriptLang/HostScriptLangDefinitionOperations.h"
#include "KelCli/Transfer/TransferSupport.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* DefinitionFileHelp =
    "The name of an existing file that contains the Host Script Language Definition";
constexpr const char* ExistingHostLanguageHelp = "The name of an existing Host Script Language Definition";

HostScriptLangDefinitionOperations HostLanguageOperations(VerbRun& run, ExecutionContext& context)
{
    return HostScriptLangDefinitionOperations(run.Repository(), context.CancelFlag(), &run.Progress());
}

void WriteHostLanguage(const RecordScope& record, const HostScriptLangDefinition& definition)
{
    record->WriteLong(L"Key", definition.key);
    record->WriteString(L"Description", definition.description);
    record->WriteString(L"File Extension", definition.fileExtension);
    record->WriteString(L"Command", definition.command);
}

}  // namespace

HostScriptLangDefinitionAddCommand::HostScriptLangDefinitionAddCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::FileName>(m_fileName, DefinitionFileHelp);
}

VerbOutcome HostScriptLangDefinitionAddCommand::Work(VerbRun& run)
{
    HostLanguageOperations(run, Context()).Add(m_fileName);
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " +
             Context().LoginInfo().Describe()},
            L"Adding the host script language definition succeeded",
            ApiAudit(L"Inserted a new host script language definition into the meta", 1, 0, 0)};
}

HostScriptLangDefinitionDeleteCommand::HostScriptLangDefinitionDeleteCommand(const CommandRow& row,
                                                                             ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, ExistingHostLanguageHelp);
}

VerbOutcome HostScriptLangDefinitionDeleteCommand::Work(VerbRun& run)
{
    HostLanguageOperations(run, Context()).Delete(m_name);
    return {{L"The item " + InDoubleQuotes(m_name) + L" was deleted from " + Context().LoginInfo().Describe()},
            L"Deleting the host script language definition succeeded",
            ApiAudit(L"Deleting a host script language definition from the meta", 0, 0, 1)};
}

HostScriptLangDefinitionExportCommand::HostScriptLangDefinitionExportCommand(const CommandRow& row,
                                                                             ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::FileName>(m_fileName,
                                          "The name of a file that Host Script Language Definitions will be "
                                          "written into");
}

VerbOutcome HostScriptLangDefinitionExportCommand::Work(VerbRun& run)
{
    const TransferResultCode result = HostLanguageOperations(run, Context()).Export(m_fileName);
    RefuseFailedTransfer(result);
    VerbOutcome outcome{{L"Items from " + Context().LoginInfo().Describe() + L" were read and written into the file " +
                         InDoubleQuotes(m_fileName)},
                        L"Exporting all host script language definitions succeeded",
                        ApiAudit(L"Exported all host script language definitions from the meta", 0, 0, 0,
                                 L"Success. Wrote to the file " + m_fileName)};
    if (result == TransferResultCode::Empty) {
        outcome.Information = L"No Host Script Language Definitions exist";
    }
    return outcome;
}

HostScriptLangDefinitionGenerateFileCommand::HostScriptLangDefinitionGenerateFileCommand(const CommandRow& row,
                                                                                         ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::FileName>(
        m_fileName, "The name of the file to write empty host script language definition data into");
}

VerbOutcome HostScriptLangDefinitionGenerateFileCommand::Work(VerbRun&)
{
    HostScriptLangDefinitionOperations::GenerateFile(m_fileName);
    return {{L"Created the file " + InDoubleQuotes(m_fileName)},
            L"Generating an empty host script language definition file succeeded",
            std::nullopt};
}

HostScriptLangDefinitionImportCommand::HostScriptLangDefinitionImportCommand(const CommandRow& row,
                                                                             ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::FileName>(m_fileName,
                                     "The name of an existing file that contains the Host Script Language Definitions")
        .Add<OptionId::Force>("Overwrite Host Script Language Definitions that already exist");
}

VerbOutcome HostScriptLangDefinitionImportCommand::Work(VerbRun& run)
{
    run.Batch();
    using ReplaceOrSkip = HostScriptLangDefinitionOperations::ReplaceOrSkip;
    const ReplaceOrSkip answer = Has(OptionId::Force) ? ReplaceOrSkip::YesAll : ReplaceOrSkip::NoAll;
    RefuseFailedTransfer(HostLanguageOperations(run, Context()).Import(m_fileName, answer));
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " +
             Context().LoginInfo().Describe()},
            L"Import host script language definitions succeeded",
            ApiAudit(L"Imported host script language definitions into the meta", 0, 0, 0,
                     L"Success. Read from the file " + m_fileName)};
}

VerbOutcome HostScriptLangDefinitionListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    const auto definitions = HostLanguageOperations(run, Context()).ListAll();
    run.BeginRecordSet(L"Host Script Language Definitions");
    for (const HostScriptLangDefinition& definition : definitions) {
        WriteHostLanguage(run.NextRecord(definition.name), definition);
    }
    const std::wstring done = L"Listing all host script language definitions succeeded";
    return {{done}, done, ApiAudit(L"Selecting all host script language definitions in the meta", 0, 0, 0)};
}

HostScriptLangDefinitionModifyCommand::HostScriptLangDefinitionModifyCommand(const CommandRow& row,
                                                                             ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::FileName>(m_fileName, DefinitionFileHelp);
}

VerbOutcome HostScriptLangDefinitionModifyCommand::Work(VerbRun& run)
{
    HostLanguageOperations(run, Context()).Modify(m_fileName);
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and used to update " +
             Context().LoginInfo().Describe()},
            L"Modifying the host script language definition succeeded",
            ApiAudit(L"Updating a host script language definition in the meta", 0, 1, 0)};
}

HostScriptLangDefinitionShowCommand::HostScriptLangDefinitionShowCommand(const CommandRow& row,
                                                                         ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, ExistingHostLanguageHelp);
}

VerbOutcome HostScriptLangDefinitionShowCommand::Work(VerbRun& run)
{
    const HostScriptLangDefinition definition = HostLanguageOperations(run, Context()).Show(m_name);
    run.BeginRecordSet(L"Host Script Language Definitions");
    WriteHostLanguage(run.Record(definition.name), definition);
    const std::wstring done = L"Showing the host script language definition succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific host script language definition from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
