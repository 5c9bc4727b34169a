#include "KelCli/Commands/CommandTables.h"

#include <array>

#include "KelCli/Batch/BatchCommands.h"
#include "KelCli/Commands/OdbcCommands.h"

namespace Orvalin::KelCli {

namespace {

// clang-format off
constexpr std::array Groups{
    GroupDefinition{L"batch", L"Batch Command", L"Batch Arguments"},
    GroupDefinition{L"connection", L"Connection Command", L"Connection Arguments"},
    GroupDefinition{L"dfs", L"Database Function Set Command", L"Database Function Set Arguments"},
    GroupDefinition{L"dtm", L"Data Type Mapping Command", L"Data Type Mapping Arguments"},
    GroupDefinition{L"deployment", L"Deployment Application Command", L"DeploymentApp Arguments"},
    GroupDefinition{L"ext-prop-definition", L"Extended Property Definition Command", L"Extended Property Definition Arguments"},
    GroupDefinition{L"ext-prop-value", L"Extended Property Value Command", L"Extended Property Value Arguments"},
    GroupDefinition{L"script-lang-definition", L"Host Script Language Definition Command", L"Host Script Language Definition Arguments"},
    GroupDefinition{L"repository", L"Metadata Repository Command", L"Repository Arguments"},
    GroupDefinition{L"object", L"Object Command", L"Object Arguments"},
    GroupDefinition{L"odbc", L"ODBC Command", L"Odbc Arguments"},
    GroupDefinition{L"options", L"Options Command", L"Options Arguments"},
    GroupDefinition{L"parameter", L"Parameter Command", L"Parameter Arguments"},
    GroupDefinition{L"powershell", L"PowerShell Command", L"PowerShell Arguments"},
    GroupDefinition{L"procedure", L"Procedure Command", L"Procedure Arguments"},
    GroupDefinition{L"scheduler", L"Scheduler Command", L"Scheduler Arguments"},
    GroupDefinition{L"script", L"Script Command", L"Script Arguments"},
    GroupDefinition{L"target", L"Target Command", L"Target Arguments"},
    GroupDefinition{L"template", L"Template Command", L"Template Arguments"},
    GroupDefinition{L"ui-config", L"UI Configuration Command", L"UI Configuration Arguments"},
};
// clang-format on

// One row per verb, in each group's registration order. The last column is
// the factory of the command class, or nullptr while that class is not built.
// clang-format off
constexpr std::array Verbs{
    VerbDefinition{L"batch", L"execute", L"Execute a batch of commands listed in a JSON file", L"BatchExecuteCommand", LoginNeed::None, &MakeCommand<BatchExecuteCommand>},
    VerbDefinition{L"batch", L"generate-file", L"Generate an empty batch command file", L"BatchGenerateFileCommand", LoginNeed::None, &MakeCommand<BatchGenerateFileCommand>},

    VerbDefinition{L"connection", L"add", L"Add a new connection", L"ConnectionAddCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"connection", L"clear-default-template", L"Clear a default template for an existing connection", L"ConnectionClearDefaultTemplateCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"connection", L"delete", L"Delete an existing connection", L"ConnectionDeleteCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"connection", L"list-all", L"List all connections", L"ConnectionListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"connection", L"modify", L"Modify an existing connection", L"ConnectionModifyCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"connection", L"rename", L"Rename an existing connection", L"ConnectionRenameCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"connection", L"set-default-template", L"Set a default template for an existing connection", L"ConnectionSetDefaultTemplateCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"connection", L"show", L"Show the contents of an existing connection", L"ConnectionShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"dfs", L"delete", L"Delete an existing database function set", L"DatabaseFunctionSetDeleteCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dfs", L"duplicate", L"Duplicate a database function set", L"DatabaseFunctionSetDuplicateCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dfs", L"export", L"Export an existing database function set from a metadata repository to a file", L"DatabaseFunctionSetExportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dfs", L"import", L"Import a database function set from a file", L"DatabaseFunctionSetImportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dfs", L"list-all", L"List all database function sets", L"DatabaseFunctionSetListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dfs", L"list-db-names", L"List all database names available for use in a database function set", L"DatabaseFunctionSetListDbNamesCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dfs", L"modify", L"Modify an existing database function set", L"DatabaseFunctionSetModifyCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dfs", L"rename", L"Rename an existing database function set", L"DatabaseFunctionSetRenameCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dfs", L"show", L"Show the contents of an existing database function set", L"DatabaseFunctionSetShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"dtm", L"delete", L"Delete an existing data type mapping set", L"DataTypeMappingDeleteCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dtm", L"export", L"Export an existing data type mapping set from a metadata repository to a file", L"DataTypeMappingExportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dtm", L"import", L"Import a data type mapping set from a file", L"DataTypeMappingImportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dtm", L"list-all", L"List all data type mapping sets", L"DataTypeMappingListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dtm", L"modify", L"Modify an existing data type mapping set", L"DataTypeMappingModifyCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"dtm", L"show", L"Show the contents of an existing data type mapping set", L"DataTypeMappingShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"deployment", L"deploy", L"Deploy an application into a Data Warehouse", L"DeploymentAppDeployCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"deployment", L"list-all", L"List all deployment applications in a file system path", L"DeploymentAppListAllCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"deployment", L"show", L"Show what changes would occur if an existing deployment application was deployed to an RDBMS", L"DeploymentAppShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"ext-prop-definition", L"add", L"Add a new extended property definition", L"ExtPropDefinitionAddCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-definition", L"delete", L"Delete an existing extended property definition", L"ExtPropDefinitionDeleteCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-definition", L"export", L"Export existing extended property definitions from a metadata repository to a file", L"ExtPropDefinitionExportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-definition", L"generate-file", L"Generate an empty extended property definition JSON file", L"ExtPropDefinitionGenerateFileCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-definition", L"import", L"Import extended property definitions from a file", L"ExtPropDefinitionImportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-definition", L"list-all", L"List all extended property definitions", L"ExtPropDefinitionListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-definition", L"modify", L"Modify an existing extended property definition", L"ExtPropDefinitionModifyCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-definition", L"show", L"Show the contents of an existing extended property definition", L"ExtPropDefinitionShowCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-definition", L"list-scopes", L"List the scopes that are available for use in a metadata repository", L"ExtPropDefinitionListScopesCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"ext-prop-value", L"clear", L"Clear the data of an existing extended property value", L"ExtPropValueClearCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-value", L"list-all", L"List all extended property values for an existing object", L"ExtPropValueListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-value", L"modify", L"Modify the data of an existing extended property value", L"ExtPropValueModifyCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ext-prop-value", L"show", L"Show the data of an existing extended property value", L"ExtPropValueShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"script-lang-definition", L"add", L"Add a new host script language definition", L"HostScriptLangDefinitionAddCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script-lang-definition", L"delete", L"Delete an existing host script language definition", L"HostScriptLangDefinitionDeleteCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script-lang-definition", L"export", L"Export existing host script language definitions from a metadata repository to a file", L"HostScriptLangDefinitionExportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script-lang-definition", L"generate-file", L"Generate an empty host script language definition JSON file", L"HostScriptLangDefinitionGenerateFileCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script-lang-definition", L"import", L"Import host script language definitions from a file", L"HostScriptLangDefinitionImportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script-lang-definition", L"list-all", L"List all host script language definitions", L"HostScriptLangDefinitionListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script-lang-definition", L"modify", L"Modify an existing host script language definition", L"HostScriptLangDefinitionModifyCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script-lang-definition", L"show", L"Show the contents of an existing host script language definition", L"HostScriptLangDefinitionShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"repository", L"create", L"Create a new metadata repository", L"MetadataRepositoryCreateCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"repository", L"exists", L"Check whether or not a metadata repository exists", L"MetadataRepositoryExistsCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"repository", L"upgrade", L"Upgrade an existing metadata repository", L"MetadataRepositoryUpgradeCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"repository", L"validate", L"Validate an existing metadata repository", L"MetadataRepositoryValidateCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"object", L"exists", L"Determines whether or not an object exists in a metadata repository", L"ObjectExistsCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"object", L"generate-routine", L"Generates a routine for an object or source mapping", L"ObjectGenerateRoutineCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"object", L"list-all", L"List all objects", L"ObjectListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"object", L"show", L"Show detailed information about an existing object", L"ObjectShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"odbc", L"list-dsns", L"List available ODBC DSNs in the system", L"OdbcListDsnsCommand", LoginNeed::None, &MakeCommand<OdbcListDsnsCommand>},
    VerbDefinition{L"odbc", L"validate-dsn", L"Validate a DSN by attempting to connect with it", L"OdbcValidateDsnCommand", LoginNeed::None, &MakeCommand<OdbcValidateDsnCommand>},

    VerbDefinition{L"options", L"export", L"Export options from a metadata repository into a file", L"OptionsExportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"options", L"find", L"Find an option with specific characters in its name, description or value", L"OptionsFindCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"options", L"import", L"Import options from a file into a metadata repository", L"OptionsImportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"options", L"list-all", L"List all options", L"OptionsListAllCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"parameter", L"add", L"Add a new parameter", L"ParameterAddCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"parameter", L"delete", L"Delete an existing parameter", L"ParameterDeleteCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"parameter", L"list-all", L"List all parameters", L"ParameterListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"parameter", L"modify", L"Modify an existing parameter", L"ParameterModifyCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"parameter", L"rename", L"Rename an existing parameter", L"ParameterRenameCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"parameter", L"show", L"Show the contents of an existing parameter", L"ParameterShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"powershell", L"install-module", L"Install a PowerShell module developed and supplied by Orvalin", L"PowerShellInstallModuleCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"powershell", L"install-modules", L"Install PowerShell modules developed and supplied by Orvalin", L"PowerShellInstallModulesCommand", LoginNeed::None, nullptr},

    VerbDefinition{L"procedure", L"export", L"Export an existing procedure to a file", L"ProcedureExportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"procedure", L"import-directory", L"Import a procedure from a directory", L"ProcedureImportDirectoryCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"procedure", L"import-file", L"Import a procedure from a file", L"ProcedureImportFileCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"procedure", L"list-all", L"List all procedures", L"ProcedureListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"procedure", L"show", L"Show the contents of an existing procedure", L"ProcedureShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"scheduler", L"add", L"Add a new scheduler configuration", L"SchedulerAddCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"delete", L"Delete an existing scheduler configuration", L"SchedulerDeleteCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"generate-id", L"Generates a scheduler ID that is unique on the local machine", L"SchedulerGenerateIdCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"list-all", L"List all scheduler configurations", L"SchedulerListAllCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"modify", L"Modify an existing scheduler configuration", L"SchedulerModifyCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"pause", L"Pauses a started scheduler", L"SchedulerPauseCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"restart", L"Restarts a started scheduler", L"SchedulerRestartCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"resume", L"Resumes a paused scheduler", L"SchedulerResumeCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"show", L"Show the contents of an existing scheduler configuration", L"SchedulerShowCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"start", L"Starts a stopped scheduler", L"SchedulerStartCommand", LoginNeed::None, nullptr},
    VerbDefinition{L"scheduler", L"stop", L"Stops a started scheduler", L"SchedulerStopCommand", LoginNeed::None, nullptr},

    VerbDefinition{L"script", L"export", L"Export an existing script to a file", L"ScriptExportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script", L"import-directory", L"Import a script from a directory", L"ScriptImportDirectoryCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script", L"import-file", L"Import a script from a file", L"ScriptImportFileCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script", L"list-all", L"List all scripts", L"ScriptListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script", L"list-types", L"List all script types", L"ScriptListTypesCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"script", L"show", L"Show the contents of an existing script", L"ScriptShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"target", L"add", L"Add a new target on a connection", L"TargetAddCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"target", L"delete", L"Delete an existing target on a connection", L"TargetDeleteCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"target", L"list-all", L"List all targets on a connection", L"TargetListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"target", L"modify", L"Modify an existing target on a connection", L"TargetModifyCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"target", L"rename", L"Rename an existing target on a connection", L"TargetRenameCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"target", L"show", L"Show the contents of an existing target on a connection", L"TargetShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"template", L"export", L"Export an existing template to a file", L"TemplateExportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"template", L"import-directory", L"Import a template from a directory", L"TemplateImportDirectoryCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"template", L"import-file", L"Import a template from a file", L"TemplateImportFileCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"template", L"list-all", L"List all templates", L"TemplateListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"template", L"list-types", L"List all template types", L"TemplateListTypesCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"template", L"show", L"Show the contents of an existing template", L"TemplateShowCommand", LoginNeed::Required, nullptr},

    VerbDefinition{L"ui-config", L"export", L"Export an existing UIConfig to a file", L"UIConfigExportCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ui-config", L"import-file", L"Import a UIConfig from a file", L"UIConfigImportFileCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ui-config", L"list-all", L"List all UI Configurations", L"UIConfigListAllCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ui-config", L"show", L"Show the contents of an existing UI Config", L"UIConfigShowCommand", LoginNeed::Required, nullptr},
    VerbDefinition{L"ui-config", L"delete", L"Delete an existing UIConfig if it is not in use by any Connections", L"UIConfigDeleteCommand", LoginNeed::Required, nullptr},
};
// clang-format on

}  // namespace

std::span<const GroupDefinition> CommandGroups()
{
    return Groups;
}

std::span<const VerbDefinition> CommandVerbs()
{
    return Verbs;
}

}  // namespace Orvalin::KelCli
