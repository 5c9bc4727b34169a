#include "KelCli/Commands/Script/ScriptCommands.h"

#include <optional>

#include "KelCli/Commands/Script/ScriptOperations.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* ImportForceHelp = "Overwrite the destination script if it already exists";

// An empty text counts as not given.
std::optional<std::wstring> Given(const std::wstring& text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

ScriptOperations OperationsOf(VerbRun& run, ExecutionContext& context)
{
    return ScriptOperations(run.Repository(), context.CancelFlag(), &run.Progress());
}

}  // namespace

ScriptExportCommand::ScriptExportCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::Name>(m_name, "The name of an existing script")
        .Require<OptionId::FileName>(m_fileName, "The name of a file that the script will be written into")
        .Add<OptionId::Force>("Overwrite the destination file if it already exists");
}

VerbOutcome ScriptExportCommand::Work(VerbRun& run)
{
    OperationsOf(run, Context()).Export(m_name, m_fileName, Has(OptionId::Force));
    return {{L"A script's content from " + Context().LoginInfo().Describe() + L" was read and written into the file " +
             InDoubleQuotes(m_fileName)},
            L"Exporting the script " + InDoubleQuotes(m_name) + L" succeeded",
            ApiAudit(L"Exported the script " + InDoubleQuotes(m_name) + L" from the meta", 0, 0, 0,
                     L"Success. Wrote to the file " + m_fileName)};
}

ScriptImportDirectoryCommand::ScriptImportDirectoryCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::DirName>(m_directory, "The name of an existing directory that contains one or more scripts")
        .Add<OptionId::ScriptType>(m_type)
        .Add<OptionId::FileNamePattern>(
            m_pattern,
            "A regular expression to match file names within the directory. A whole word match is performed. "
            "Supported regex grammar is ECMAScript. If omitted the pattern \".+\\.ps1\" will be used.")
        .Add<OptionId::Force>(ImportForceHelp);
}

VerbOutcome ScriptImportDirectoryCommand::Work(VerbRun& run)
{
    run.Batch();
    const std::wstring count = std::to_wstring(
        OperationsOf(run, Context()).ImportDirectory(m_directory, Has(OptionId::Force), m_pattern, Given(m_type)));
    // One inserted, whatever the number of files.
    return {{L"The directory " + InDoubleQuotes(m_directory) + L" was searched and " + count +
             L" scripts were inserted into " + Context().LoginInfo().Describe()},
            L"Importing " + count + L" scripts succeeded",
            ApiAudit(L"Imported " + count + L" scripts into the meta", 1, 0, 0,
                     L"Success. Searched the directory " + m_directory)};
}

ScriptImportFileCommand::ScriptImportFileCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::FileName>(m_fileName, "The name of an existing file that contains the script")
        .Add<OptionId::ScriptType>(m_type)
        .Add<OptionId::Name>(m_name,
                             "If supplied, the name to use for the new script. If omitted, then the name of "
                             "the import file will be used")
        .Add<OptionId::Force>(ImportForceHelp);
}

VerbOutcome ScriptImportFileCommand::Work(VerbRun& run)
{
    run.Batch();
    OperationsOf(run, Context()).ImportFile(m_fileName, Has(OptionId::Force), Given(m_type), Given(m_name));
    std::wstring message =
        L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " + Context().LoginInfo().Describe();
    if (!m_name.empty()) {
        message += L". The value " + InDoubleQuotes(m_name) + L" was used to name it.";
    }
    return {{message},
            L"Importing the script succeeded",
            ApiAudit(L"Imported a script into the meta", 1, 0, 0, L"Success. Read from the file " + m_fileName)};
}

VerbOutcome ScriptListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    const auto scripts = OperationsOf(run, Context()).ListAll();
    run.BeginRecordSet(L"Scripts");
    for (const ScriptListEntry& script : scripts) {
        const RecordScope record = run.NextRecord(L"Script");
        record->WriteString(L"Name", script.Name);
        record->WriteString(L"Type", script.TypeName);
    }
    const std::wstring done = L"Listing all scripts succeeded";
    return {{done}, done, ApiAudit(L"Selecting all scripts in the meta", 0, 0, 0)};
}

VerbOutcome ScriptListTypesCommand::Work(VerbRun& run)
{
    run.Batch();
    const auto types = OperationsOf(run, Context()).ListTypes();
    run.BeginRecordSet(L"Script Types");
    for (const std::wstring& type : types) {
        run.Record(L"Script Type")->WriteString(L"Name", type);
    }
    const std::wstring done = L"Listing all script types succeeded";
    return {{done}, done, ApiAudit(L"Selecting all script types in the meta", 0, 0, 0)};
}

ScriptShowCommand::ScriptShowCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, "The name of an existing script");
}

VerbOutcome ScriptShowCommand::Work(VerbRun& run)
{
    const std::wstring contents = OperationsOf(run, Context()).Show(m_name);
    run.BeginRecordSet(L"Script");
    run.Record(L"Script Contents")->WriteString(L"Contents", contents);
    const std::wstring done = L"Showing the script succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific script from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
