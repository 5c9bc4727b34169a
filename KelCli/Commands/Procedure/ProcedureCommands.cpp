#include "KelCli/Commands/Procedure/ProcedureCommands.h"

#include <optional>

#include "KelCli/Commands/Procedure/ProcedureOperations.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* ImportForceHelp = "Overwrite the destination procedure if it already exists";

}  // namespace

ProcedureExportCommand::ProcedureExportCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::Name>(m_name, "The name of an existing procedure")
        .Require<OptionId::FileName>(m_fileName, "The name of a file that the procedure will be written into")
        .Add<OptionId::Force>("Overwrite the destination file if it already exists");
}

std::wstring ProcedureExportCommand::AboutTo() const
{
    return L"About to export the procedure [" + m_name + L"]";
}

VerbOutcome ProcedureExportCommand::Work(VerbRun& run)
{
    ProcedureOperations(run.Repository(), Context().CancelFlag(), &run.Progress())
        .Export(m_name, m_fileName, Has(OptionId::Force));
    ApiAudit audit(L"Exported the procedure " + InDoubleQuotes(m_name) + L" from the meta", 0, 0, 0,
                   L"Success. Wrote to the file " + m_fileName);
    return {{L"A procedure's content from " + Context().LoginInfo().Describe() +
             L" was read and written into the file " + InDoubleQuotes(m_fileName)},
            L"Exporting the procedure " + InDoubleQuotes(m_name) + L" succeeded",
            audit};
}

ProcedureImportDirectoryCommand::ProcedureImportDirectoryCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::DirName>(m_directory,
                                    "The name of an existing directory that contains one or more procedures")
        .Add<OptionId::ProcedureType>(m_type)
        .Add<OptionId::FileNamePattern>(
            m_pattern,
            "A regular expression to match file names within the directory. A whole word match is performed. "
            "Supported regex grammar is ECMAScript. If omitted the pattern \".+\\.sql\" will be used.")
        .Add<OptionId::Force>(ImportForceHelp);
}

std::wstring ProcedureImportDirectoryCommand::AboutTo() const
{
    return L"About to import procedures from directory [" + m_directory + L"].";
}

VerbOutcome ProcedureImportDirectoryCommand::Work(VerbRun& run)
{
    run.Batch();
    const std::optional<ProcedureType> type = Has(OptionId::ProcedureType) ? std::optional(m_type.Type) : std::nullopt;
    const std::wstring count =
        std::to_wstring(ProcedureOperations(run.Repository(), Context().CancelFlag(), &run.Progress())
                            .ImportDirectory(m_directory, Has(OptionId::Force), m_pattern, type));
    // One inserted, whatever the number of files: the row records the
    // command, its description the count.
    ApiAudit audit(L"Imported " + count + L" procedures into the meta", 1, 0, 0,
                   L"Success. Searched the directory " + m_directory);
    return {{L"The directory " + InDoubleQuotes(m_directory) + L" was searched and " + count +
             L" procedures were inserted into " + Context().LoginInfo().Describe()},
            L"Importing " + count + L" procedures succeeded",
            audit};
}

ProcedureImportFileCommand::ProcedureImportFileCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::FileName>(m_fileName, "The name of an existing file that contains the procedure")
        .Add<OptionId::ProcedureType>(m_type)
        .Add<OptionId::Name>(m_name,
                             "If supplied, the name to use for the new procedure. If omitted, then the name "
                             "of the import file will be used")
        .Add<OptionId::Force>(ImportForceHelp);
}

std::wstring ProcedureImportFileCommand::AboutTo() const
{
    return L"About to import a procedure from file [" + m_fileName + L"].";
}

VerbOutcome ProcedureImportFileCommand::Work(VerbRun& run)
{
    run.Batch();
    const std::optional<ProcedureType> type = Has(OptionId::ProcedureType) ? std::optional(m_type.Type) : std::nullopt;
    const std::optional<std::wstring> name = m_name.empty() ? std::nullopt : std::optional(m_name);
    ProcedureOperations(run.Repository(), Context().CancelFlag(), &run.Progress())
        .ImportFile(m_fileName, Has(OptionId::Force), type, name);
    std::wstring message =
        L"The file " + InDoubleQuotes(m_fileName) + L" was read and inserted into " + Context().LoginInfo().Describe();
    if (name) {
        message += L". The value " + InDoubleQuotes(*name) + L" was used to name it.";
    }
    ApiAudit audit(L"Imported a procedure into the meta", 1, 0, 0, L"Success. Read from the file " + m_fileName);
    return {{message}, L"Importing the procedure succeeded", audit};
}

VerbOutcome ProcedureListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    const auto procedures = ProcedureOperations(run.Repository(), Context().CancelFlag(), &run.Progress()).ListAll();
    run.BeginRecordSet(L"Procedures");
    for (const auto& [name, type] : procedures) {
        const RecordScope record = run.NextRecord(L"Procedure");
        record->WriteString(L"Name", name);
        record->WriteString(L"Type", type);
    }
    const std::wstring done = L"Listing all procedures succeeded";
    return {{done}, done, ApiAudit(L"Selecting all procedures in the meta", 0, 0, 0)};
}

ProcedureShowCommand::ProcedureShowCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, "The name of an existing procedure");
}

VerbOutcome ProcedureShowCommand::Work(VerbRun& run)
{
    const std::wstring contents =
        ProcedureOperations(run.Repository(), Context().CancelFlag(), &run.Progress()).Show(m_name);
    run.BeginRecordSet(L"Procedure");
    run.Record(L"Procedure Contents")->WriteString(L"Contents", contents);
    const std::wstring done = L"Showing the procedure succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific procedure from the meta", 0, 0, 0)};
}

}  // namespace Orvalin::KelCli
