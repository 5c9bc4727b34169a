#include "KelCli/Commands/FunctionSets/DatabaseFunctionSetCommands.h"

#include <vector>

#include "KelCli/FunctionSets/DatabaseFunctionSetOperations.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* ExistingFunctionSetHelp = "The name of an existing database function set";
constexpr const char* ExistingFunctionSetFileHelp =
    "The name of an existing file that contains the database function set";

DatabaseFunctionSetOperations Operations(VerbCommand& command, VerbRun& run)
{
    return DatabaseFunctionSetOperations(run.Repository(), command.Context().CancelFlag(), run.Progress());
}

}  // namespace

DatabaseFunctionSetDeleteCommand::DatabaseFunctionSetDeleteCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options().Require<OptionId::Name>(m_name, ExistingFunctionSetHelp);
}

std::wstring DatabaseFunctionSetDeleteCommand::AboutTo() const
{
    return L"About to delete database function set [" + m_name + L"]";
}

VerbOutcome DatabaseFunctionSetDeleteCommand::Work(VerbRun& run)
{
    Operations(*this, run).Delete(m_name);
    return {{L"The database function set " + InDoubleQuotes(m_name) + L" was deleted from " +
             Context().LoginInfo().Describe()},
            L"Deleting the database function set succeeded",
            ApiAudit(L"Deleting a database function set from the meta", 0, 0, 1)};
}

DatabaseFunctionSetDuplicateCommand::DatabaseFunctionSetDuplicateCommand(const CommandRow& row,
                                                                         ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::ExistingName>(m_existingName, "The name of an existing database function set to duplicate")
        .Require<OptionId::NewName>(m_newName, "The name to use for the new database function set");
}

std::wstring DatabaseFunctionSetDuplicateCommand::AboutTo() const
{
    return L"About to duplicate a database function set within the repo " + Context().LoginInfo().Describe();
}

VerbOutcome DatabaseFunctionSetDuplicateCommand::Work(VerbRun& run)
{
    auto operations = Operations(*this, run);
    run.Batch();
    operations.Duplicate(m_existingName, m_newName);
    return {{L"The database function set " + InDoubleQuotes(m_existingName) + L" was duplicated into " +
             InDoubleQuotes(m_newName) + L" within the meta " + Context().LoginInfo().Describe()},
            L"Duplicating the database function set succeeded",
            ApiAudit(L"Duplicated a database function set into the meta", 1, 0, 0,
                     L"Success. Duplicated the database function set " + m_existingName + L" to " + m_newName)};
}

DatabaseFunctionSetExportCommand::DatabaseFunctionSetExportCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::Name>(m_name, ExistingFunctionSetHelp)
        .Require<OptionId::FileName>(m_fileName,
                                     "The name of a file that a database function set will be written into");
}

std::wstring DatabaseFunctionSetExportCommand::AboutTo() const
{
    return L"About to export the database function set [" + m_name + L"]";
}

VerbOutcome DatabaseFunctionSetExportCommand::Work(VerbRun& run)
{
    Operations(*this, run).Export(m_name, m_fileName);
    return {{L"Items from " + Context().LoginInfo().Describe() + L" were read and written into the file " +
             InDoubleQuotes(m_fileName)},
            L"Exporting the database function set " + InDoubleQuotes(m_name) + L" succeeded",
            ApiAudit(L"Exported the database function set " + InDoubleQuotes(m_name) + L" from the meta", 0, 0, 0,
                     L"Success. Wrote to the file " + m_fileName)};
}

DatabaseFunctionSetImportCommand::DatabaseFunctionSetImportCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::FileName>(m_fileName, ExistingFunctionSetFileHelp)
        .Require<OptionId::DefaultDfsPath>(m_defaultPath);
}

std::wstring DatabaseFunctionSetImportCommand::AboutTo() const
{
    return L"About to import a database function set from file [" + m_fileName + L"].";
}

VerbOutcome DatabaseFunctionSetImportCommand::Work(VerbRun& run)
{
    auto operations = Operations(*this, run);
    run.Batch();
    operations.Import(m_fileName, m_defaultPath);
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " +
             Context().LoginInfo().Describe()},
            L"Importing the database function set succeeded",
            ApiAudit(L"Imported a database function set into the meta", 1, 0, 0,
                     L"Success. Read from the file " + m_fileName)};
}

DatabaseFunctionSetListAllCommand::DatabaseFunctionSetListAllCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{}

VerbOutcome DatabaseFunctionSetListAllCommand::Work(VerbRun& run)
{
    auto operations = Operations(*this, run);
    run.Batch();
    const std::vector<std::wstring> names = operations.ListAll();
    run.BeginRecordSet(L"Database Function Sets");
    for (const std::wstring& name : names)
        run.NextRecord(L"Dfs")->WriteString(L"Name", name);
    const std::wstring done = L"Listing all database function sets succeeded";
    return {{done}, done, ApiAudit(L"Selecting all database function sets in the meta", 0, 0, 0)};
}

DatabaseFunctionSetListDbNamesCommand::DatabaseFunctionSetListDbNamesCommand(const CommandRow& row,
                                                                             ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{}

std::wstring DatabaseFunctionSetListDbNamesCommand::AboutTo() const
{
    return L"About to list available database names for use in a database function set from meta repo " +
           Context().LoginInfo().Describe();
}

VerbOutcome DatabaseFunctionSetListDbNamesCommand::Work(VerbRun& run)
{
    auto operations = Operations(*this, run);
    run.Batch();
    const std::vector<std::wstring> names = operations.ListDbNames();
    run.BeginRecordSet(L"Database Names");
    for (const std::wstring& name : names)
        run.NextRecord(L"Database Name")->WriteString(L"Name", name);
    const std::wstring done = L"Listing available database names for database function sets succeeded";
    return {{done}, done, ApiAudit(L"Listed available database names", 0, 0, 0, L"Success.")};
}

DatabaseFunctionSetModifyCommand::DatabaseFunctionSetModifyCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Add<OptionId::Name>(m_name,
                             "If supplied, then as well as updating the database function set from the XML file, it "
                             "will be renamed to this value.")
        .Require<OptionId::FileName>(m_fileName, ExistingFunctionSetFileHelp);
}

std::wstring DatabaseFunctionSetModifyCommand::AboutTo() const
{
    return L"About to modify the database function set [" + m_name + L"]";
}

VerbOutcome DatabaseFunctionSetModifyCommand::Work(VerbRun& run)
{
    Operations(*this, run).Modify(m_name, m_fileName);
    return {{L"The file " + InDoubleQuotes(m_fileName) + L" was read and used to update " +
             Context().LoginInfo().Describe()},
            L"Modifying the database function set succeeded",
            ApiAudit(L"Updating a database function set in the meta", 0, 1, 0)};
}

DatabaseFunctionSetRenameCommand::DatabaseFunctionSetRenameCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options()
        .Require<OptionId::OldName>(m_oldName, ExistingFunctionSetHelp)
        .Require<OptionId::NewName>(m_newName, "The name to rename the database function set to");
}

std::wstring DatabaseFunctionSetRenameCommand::AboutTo() const
{
    return L"About to rename a database function set from [" + m_oldName + L"] to [" + m_newName +
           L"] within the repo " + Context().LoginInfo().Describe();
}

VerbOutcome DatabaseFunctionSetRenameCommand::Work(VerbRun& run)
{
    auto operations = Operations(*this, run);
    run.Batch();
    operations.Rename(m_oldName, m_newName);
    return {{L"The database function set " + InDoubleQuotes(m_oldName) + L" was renamed to " +
             InDoubleQuotes(m_newName) + L" within the meta " + Context().LoginInfo().Describe()},
            L"Renaming the database function set succeeded",
            ApiAudit(L"Renamed a database function set into the meta", 0, 1, 0,
                     L"Success. Renamed the database function set " + m_oldName + L" to " + m_newName)};
}

DatabaseFunctionSetShowCommand::DatabaseFunctionSetShowCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context, FailedBatch::Flush)
{
    Options().Require<OptionId::Name>(m_name, ExistingFunctionSetHelp);
}

std::wstring DatabaseFunctionSetShowCommand::AboutTo() const
{
    return L"About to show database function set [" + m_name + L"]";
}

VerbOutcome DatabaseFunctionSetShowCommand::Work(VerbRun& run)
{
    const DatabaseFunctionSet set = Operations(*this, run).Show(m_name);
    run.BeginRecordSet(L"Database Function Set");
    {
        const RecordScope information = run.Record(L"Set Information");
        information->WriteString(L"Name", set.name);
        information->WriteString(L"Database", set.database);
        information->WriteString(L"Version", set.metaVersion);
        const RecordScope groups = run.Record(L"Groups");
        for (const DatabaseFunctionGroup& group : set.groups)
            groups->WriteString(L"Name", group.name);
        for (const DatabaseFunctionGroup& group : set.groups) {
            for (const DatabaseFunction& function : group.functions) {
                const RecordScope record = run.NextRecord(L"Function");
                record->WriteString(L"Group", group.name);
                record->WriteString(L"Name", function.name);
                record->WriteString(L"Description", function.description);
                record->WriteString(L"Syntax", function.syntax);
                record->WriteString(L"Model", function.model);
                record->WriteLong(L"DefaultColumnStart", function.defaultColumnStart);
                record->WriteLong(L"DefaultColumnEnd", function.defaultColumnEnd);
            }
        }
    }
    const std::wstring done = L"Showing the database function set succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific database function set from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
