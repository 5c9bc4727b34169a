#include "KelCli/Commands/Template/TemplateCommands.h"

#include <boost/program_options/value_semantic.hpp>

#include "KelCli/Commands/Routines/RoutineCommandSteps.h"
#include "KelCli/Commands/Template/TemplateOperations.h"

namespace Orvalin::KelCli {

namespace {

constexpr RoutineKindWords Template{L"template", L"Template"};

TemplateOperations TemplateOperationsOf(VerbRun& run, ExecutionContext& context)
{
    return TemplateOperations(run.Repository(), context.CancelFlag(), &run.Progress());
}

}  // namespace

TemplateExportCommand::TemplateExportCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::Name>(m_name, "The name of an existing template")
        .Require<OptionId::FileName>(m_fileName, "The name of a file that the template will be written into")
        .Add<OptionId::Force>("Overwrite the destination file if it already exists");
}

VerbOutcome TemplateExportCommand::Work(VerbRun& run)
{
    TemplateOperationsOf(run, Context()).Export(m_name, m_fileName, Has(OptionId::Force));
    return RoutineExportOutcome(Template, m_name, m_fileName, Context().LoginInfo().Describe());
}

void TemplateImportCommand::AddTypeOptions(const char* databaseTypeHelp)
{
    // The connection commands take a "db-type" of their own kind (an RDBMS
    // type); a template's is any database type text, so each declares its own.
    Options().Add<OptionId::TemplateType>(m_type).AddLocal(
        "db-type", boost::program_options::wvalue<std::wstring>(&m_databaseType)->default_value(L"Common", "Common"),
        databaseTypeHelp);
}

void TemplateImportCommand::AddOverwriteOptions()
{
    Options()
        .Add<OptionId::OverwriteExisting>(m_overwriteExisting)
        .Add<OptionId::OverwriteReadOnly>(m_overwriteReadOnly);
}

TemplateImportDirectoryCommand::TemplateImportDirectoryCommand(const CommandRow& row, ExecutionContext& context)
    : TemplateImportCommand(row, context)
{
    Options().Require<OptionId::DirName>(m_directory,
                                         "The name of an existing directory that contains one or more templates");
    AddTypeOptions(
        "The type of the target database all imported templates will be used with. One of Common, "
        "SqlServer, DB2, Teradata, Oracle, Netezza, Greenplum, Hive, PDW or Custom. Defaults to Common.");
    Options().Add<OptionId::FileNamePattern>(
        m_pattern,
        "A regular expression to match file names within the directory. A whole word match is performed. "
        "Supported regex grammar is ECMAScript. If omitted the pattern \".+\\.peb\" will be used.");
    AddOverwriteOptions();
}

VerbOutcome TemplateImportDirectoryCommand::Work(VerbRun& run)
{
    run.Batch();
    const std::int32_t count = TemplateOperationsOf(run, Context())
                                   .ImportDirectory(m_directory, m_overwriteExisting, m_overwriteReadOnly, m_pattern,
                                                    GivenText(m_type), GivenText(m_databaseType));
    return RoutineImportDirectoryOutcome(Template, m_directory, count, Context().LoginInfo().Describe());
}

TemplateImportFileCommand::TemplateImportFileCommand(const CommandRow& row, ExecutionContext& context)
    : TemplateImportCommand(row, context)
{
    Options().Require<OptionId::FileName>(m_fileName, "The name of an existing file that contains the template");
    AddTypeOptions(
        "The type of the target database this template will be used with. One of Common, SqlServer, DB2, "
        "Teradata, Oracle, Netezza, Greenplum, Hive, PDW or Custom. Defaults to Common.");
    Options().Add<OptionId::Name>(m_name,
                                  "If supplied, the name to use for the new template. If omitted, then the name of "
                                  "the import file will be used");
    AddOverwriteOptions();
}

VerbOutcome TemplateImportFileCommand::Work(VerbRun& run)
{
    run.Batch();
    TemplateOperationsOf(run, Context())
        .ImportFile(m_fileName, m_overwriteExisting, m_overwriteReadOnly, GivenText(m_type), GivenText(m_databaseType),
                    GivenText(m_name));
    return RoutineImportFileOutcome(Template, m_fileName, GivenText(m_name), Context().LoginInfo().Describe());
}

VerbOutcome TemplateListAllCommand::Work(VerbRun& run)
{
    run.Batch();
    return RoutineListAllOutcome(run, Template, TemplateOperationsOf(run, Context()).ListAll());
}

VerbOutcome TemplateListTypesCommand::Work(VerbRun& run)
{
    run.Batch();
    return RoutineListTypesOutcome(run, Template, L"Templates", L"Template Type",
                                   TemplateOperationsOf(run, Context()).ListTypes());
}

TemplateShowCommand::TemplateShowCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, "The name of an existing template");
}

VerbOutcome TemplateShowCommand::Work(VerbRun& run)
{
    return RoutineShowOutcome(run, Template, TemplateOperationsOf(run, Context()).Show(m_name));
}

}  // namespace Orvalin::KelCli
