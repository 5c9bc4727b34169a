#include "KelCli/Commands/Script/ScriptCommands.h"

#include <optional>

#include "KelCli/Commands/Routines/RoutineCommandSteps.h"
#include "KelCli/Commands/Script/ScriptOperations.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* ImportForceHelp = "Overwrite the destination script if it already exists";
constexpr RoutineKindWords Script{L"script", L"Script"};

ScriptOperations ScriptOperationsOf(VerbRun& run, ExecutionContext& context)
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
    ScriptOperationsOf(run, Context()).Export(m_name, m_fileName, Has(OptionId::Force));
    return RoutineExportOutcome(Script, m_name, m_fileName, Context().LoginInfo().Describe());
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
    const std::int32_t count = ScriptOperationsOf(run, Context())
                                   .ImportDirectory(m_directory, Has(OptionId::Force), m_pattern, GivenText(m_type));
    return RoutineImportDirectoryOutcome(Script, m_directory, count, Context().LoginInfo().Describe());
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
    ScriptOperationsOf(run, Context())
        .ImportFile(m_fileName, Has(OptionId::Force), GivenText(m_type), GivenText(m_name));
    return RoutineImportFileOutcome(Script, m_fileName, GivenText(m_name), Context().LoginInfo().Describe());
}

VerbOutcome ScriptListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    std::vector<std::pair<std::wstring, std::wstring>> scripts;
    for (ScriptListEntry& script : ScriptOperationsOf(run, Context()).ListAll()) {
        scripts.emplace_back(std::move(script.Name), std::move(script.TypeName));
    }
    return RoutineListAllOutcome(run, Script, scripts);
}

VerbOutcome ScriptListTypesCommand::Work(VerbRun& run)
{
    run.Batch();
    return RoutineListTypesOutcome(run, Script, L"Script Types", L"Script Type",
                                   ScriptOperationsOf(run, Context()).ListTypes());
}

ScriptShowCommand::ScriptShowCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, "The name of an existing script");
}

VerbOutcome ScriptShowCommand::Work(VerbRun& run)
{
    const std::wstring contents = ScriptOperationsOf(run, Context()).Show(m_name);
    return RoutineShowOutcome(run, Script, contents);
}

}  // namespace Orvalin::KelCli
