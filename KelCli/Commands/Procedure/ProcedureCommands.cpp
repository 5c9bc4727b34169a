#include "KelCli/Commands/Procedure/ProcedureCommands.h"

#include <optional>

#include "KelCli/Commands/Procedure/ProcedureOperations.h"
#include "KelCli/Commands/Routines/RoutineCommandSteps.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* ImportForceHelp = "Overwrite the destination procedure if it already exists";
constexpr RoutineKindWords Procedure{L"procedure", L"Procedure"};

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
    return RoutineExportOutcome(Procedure, m_name, m_fileName, Context().LoginInfo().Describe());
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
    const std::int32_t count = ProcedureOperations(run.Repository(), Context().CancelFlag(), &run.Progress())
                                   .ImportDirectory(m_directory, Has(OptionId::Force), m_pattern, type);
    return RoutineImportDirectoryOutcome(Procedure, m_directory, count, Context().LoginInfo().Describe());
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
    const std::optional<std::wstring> name = GivenText(m_name);
    ProcedureOperations(run.Repository(), Context().CancelFlag(), &run.Progress())
        .ImportFile(m_fileName, Has(OptionId::Force), type, name);
    return RoutineImportFileOutcome(Procedure, m_fileName, name, Context().LoginInfo().Describe());
}

VerbOutcome ProcedureListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    return RoutineListAllOutcome(
        run, Procedure, ProcedureOperations(run.Repository(), Context().CancelFlag(), &run.Progress()).ListAll());
}

ProcedureShowCommand::ProcedureShowCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, "The name of an existing procedure");
}

VerbOutcome ProcedureShowCommand::Work(VerbRun& run)
{
    const std::wstring contents =
        ProcedureOperations(run.Repository(), Context().CancelFlag(), &run.Progress()).Show(m_name);
    return RoutineShowOutcome(run, Procedure, contents);
}

}  // namespace Orvalin::KelCli
