/*
 * Turns the words of a command line into a command object by looking them up in two constant
 * tables, one of top-level words and one of group verbs. CommandLineParser::Parse chooses a word
 * table by the context's execution mode, finds the row of the first word and calls that row's
 * factory. A group's row leads to MakeGroup, which gives the verbs to a GroupCommand and lets it
 * read the line. An empty line or an unknown word becomes a help command, not a failure. The other
 * functions give out the same rows as spans, a group list and word tables, the derived ones built
 * once on first use.
 */
#include "KelCli/Commands/CommandCatalogue.h"

#include <iterator>

#include "CommonLib/CaseCompare.h"
#include "DaoLib/Repository/NameTurn.h"
#include "KelCli/Commands/Batch/BatchCommands.h"
#include "KelCli/Commands/Connection/ConnectionCommands.h"
#include "KelCli/Commands/DataTypeMapping/DataTypeMappingCommands.h"
#include "KelCli/Commands/Deployment/DeploymentCommands.h"
#include "KelCli/Commands/ExtProp/ExtPropCommands.h"
#include "KelCli/Commands/FunctionSets/DatabaseFunctionSetCommands.h"
#include "KelCli/Commands/Help/HelpCommand.h"
#include "KelCli/Commands/Interactive/InteractiveCommands.h"
#include "KelCli/Commands/Object/ObjectCommands.h"
#include "KelCli/Commands/Odbc/OdbcCommands.h"
#include "KelCli/Commands/Options/OptionsCommands.h"
#include "KelCli/Commands/Parameter/ParameterCommands.h"
#include "KelCli/Commands/PowerShell/PowerShellCommands.h"
#include "KelCli/Commands/Procedure/ProcedureCommands.h"
#include "KelCli/Commands/Repository/RepositoryCommands.h"
#include "KelCli/Commands/Repository/RepositoryUpgradeCommand.h"
#include "KelCli/Commands/Repository/RepositoryValidateCommand.h"
#include "KelCli/Commands/Scheduler/SchedulerCommands.h"
#include "KelCli/Commands/Script/ScriptCommands.h"
#include "KelCli/Commands/ScriptLang/HostScriptLangDefinitionCommands.h"
#include "KelCli/Commands/Target/TargetCommands.h"
#include "KelCli/Commands/Template/TemplateCommands.h"
#include "KelCli/Commands/UiConfig/UIConfigCommands.h"
#include "KelCli/Framework/GroupCommand.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

namespace {

// Declared ahead of its body because the rows of Words hold its address, while the body needs
// Verbs, which comes after Words. The signature has to stay that of a row's factory, since Parse
// calls it through CommandRow::Factory like the factories of single commands. Its address also
// serves as the mark of a group: CommandGroups compares a row's factory with it, so a group given
// some other factory would still parse but would drop out of CommandGroups and FindGroup.
std::unique_ptr<ICommand> MakeGroup(const CommandRow& row, const std::vector<std::wstring>& commandLine,
                                    ExecutionContext& context);

// Short names for the enumerators keep each table row on one line. In Words this value stands on
// exactly the rows whose factory is MakeGroup, and in Verbs it stands on every row, so a group and
// its verbs agree on where they may run. Narrowing a group's row therefore closes the way to its
// verbs too, because a verb is reached through its group's word.
constexpr RunsIn Everywhere = RunsIn::Everywhere;
// Marks three rows of Words: "--help", "--version" and the interactive command. The two dashed
// words have undashed partners marked Lines, built from the same classes, so a change to where one
// of a pair may run should be weighed against the other.
constexpr RunsIn Single = RunsIn::Single;
// Marks the words meant for the lines of a session or a batch, such as "exit", "connect" and
// "output-mode", and not for the process's own command line. No row of Verbs carries it.
constexpr RunsIn Lines = RunsIn::Lines;

// One spelling shared by the row in Words and by IsInteractiveCommandLine. The row decides what
// Parse builds and the function answers the same question without building anything, so with two
// separate literals a rename could leave them disagreeing.
constexpr const wchar_t* InteractiveWord = L"interactive";

// Also the command that answers an empty line or an unknown word.
constexpr CommandRow TopLevelHelp{
    nullptr, L"--help", nullptr, "Kel CLI Arguments", Single, LoginNeed::None, KEL_COMMAND_CLASS(HelpCommand)};

// The top-level words in the order the help lists them. Columns: group (none
// here), word, help's description (nullptr: not listed), caption of the
// command's own options, where it may run, login need, then name and factory:
// a group's stored name and &MakeGroup, or KEL_COMMAND_CLASS(TheClass), which
// takes both from the class (see StoredNameOf in Framework/Command.h).
// clang-format off
constexpr CommandRow Words[] = {
    {nullptr, L"batch", L"Execute a batch of commands, and generate an empty batch file", "Batch Arguments", Everywhere, LoginNeed::None, L"Batch Command", &MakeGroup},
    {nullptr, L"connection", L"Manage all aspects of connections", "Connection Arguments", Everywhere, LoginNeed::None, L"Connection Command", &MakeGroup},
    {nullptr, L"dfs", L"Manage all aspects of database function sets", "Database Function Set Arguments", Everywhere, LoginNeed::None, L"Database Function Set Command", &MakeGroup},
    {nullptr, L"dtm", L"Manage all aspects of data type mapping sets", "Data Type Mapping Arguments", Everywhere, LoginNeed::None, L"Data Type Mapping Command", &MakeGroup},
    {nullptr, L"deployment", L"List, deploy and show the contents of deployment applications", "DeploymentApp Arguments", Everywhere, LoginNeed::None, L"Deployment Application Command", &MakeGroup},
    {nullptr, L"ext-prop-definition", L"Manage all aspects of extended property definitions", "Extended Property Definition Arguments", Everywhere, LoginNeed::None, L"Extended Property Definition Command", &MakeGroup},
    {nullptr, L"ext-prop-value", L"Manage all aspects of extended property values", "Extended Property Value Arguments", Everywhere, LoginNeed::None, L"Extended Property Value Command", &MakeGroup},
    {nullptr, L"help", L"Show the available commands", "Kel CLI Arguments", Lines, LoginNeed::None, KEL_COMMAND_CLASS(HelpCommand)},
    TopLevelHelp,
    {nullptr, L"script-lang-definition", L"Manage all aspects of host script language definitions", "Host Script Language Definition Arguments", Everywhere, LoginNeed::None, L"Host Script Language Definition Command", &MakeGroup},
    {nullptr, L"connect", L"Connect to an RDBMS via an ODBC DSN", "Interactive: Connect Arguments", Lines, LoginNeed::Required, KEL_COMMAND_CLASS(InteractiveConnectCommand)},
    {nullptr, L"disconnect", L"Disconnect the current ODBC connection", "Interactive: Disconnect Arguments", Lines, LoginNeed::None, KEL_COMMAND_CLASS(InteractiveDisconnectCommand)},
    {nullptr, L"exit", L"Exit the application", nullptr, Lines, LoginNeed::None, KEL_COMMAND_CLASS(InteractiveExitCommand)},
    {nullptr, L"exit-on-error", L"Set or get the 'exit on error' flag", "Interactive: Exit On Error Arguments", Lines, LoginNeed::None, KEL_COMMAND_CLASS(InteractiveExitOnErrorCommand)},
    {nullptr, L"log-level", L"Set or get the logging level", "Interactive: Log Level Arguments", Lines, LoginNeed::None, KEL_COMMAND_CLASS(InteractiveLogLevelCommand)},
    {nullptr, L"output-mode", L"Set or get the output mode (human, json or xml)", "Interactive: Output Mode Arguments", Lines, LoginNeed::None, KEL_COMMAND_CLASS(InteractiveOutputModeCommand)},
    {nullptr, L"reconnect", L"Disconnect from the current ODBC connection, then reconnect", "Interactive: Reconnect Arguments", Lines, LoginNeed::None, KEL_COMMAND_CLASS(InteractiveReconnectCommand)},
    {nullptr, L"show-connection-info", L"Show information about the current connection", "Interactive: Show Connection Info Arguments", Lines, LoginNeed::None, KEL_COMMAND_CLASS(InteractiveShowConnectionInfoCommand)},
    {nullptr, InteractiveWord, L"Collect commands interactively from standard input and execute them", "Interactive Arguments", Single, LoginNeed::Optional, KEL_COMMAND_CLASS(InteractiveCommand)},
    {nullptr, L"object", L"List and show information about objects in a metadata repository", "Object Arguments", Everywhere, LoginNeed::None, L"Object Command", &MakeGroup},
    {nullptr, L"odbc", L"List and validate ODBC DSNs in the system", "Odbc Arguments", Everywhere, LoginNeed::None, L"ODBC Command", &MakeGroup},
    {nullptr, L"options", L"List, find, import and export Tools Options", "Options Arguments", Everywhere, LoginNeed::None, L"Options Command", &MakeGroup},
    {nullptr, L"parameter", L"Manage all aspects of parameters", "Parameter Arguments", Everywhere, LoginNeed::None, L"Parameter Command", &MakeGroup},
    {nullptr, L"powershell", L"Install Orvalin specific PowerShell modules", "PowerShell Arguments", Everywhere, LoginNeed::None, L"PowerShell Command", &MakeGroup},
    {nullptr, L"procedure", L"Import, export and list all procedures", "Procedure Arguments", Everywhere, LoginNeed::None, L"Procedure Command", &MakeGroup},
    {nullptr, L"repository", L"Create, upgrade and validate a metadata repository", "Repository Arguments", Everywhere, LoginNeed::None, L"Metadata Repository Command", &MakeGroup},
    {nullptr, L"scheduler", L"Manage all aspects of scheduler configurations", "Scheduler Arguments", Everywhere, LoginNeed::None, L"Scheduler Command", &MakeGroup},
    {nullptr, L"script", L"Import, export and list all scripts", "Script Arguments", Everywhere, LoginNeed::None, L"Script Command", &MakeGroup},
    {nullptr, L"target", L"Manage all aspects of targets", "Target Arguments", Everywhere, LoginNeed::None, L"Target Command", &MakeGroup},
    {nullptr, L"template", L"Import, export and list all templates", "Template Arguments", Everywhere, LoginNeed::None, L"Template Command", &MakeGroup},
    {nullptr, L"ui-config", L"Import, export and list all UI configurations", "UI Configuration Arguments", Everywhere, LoginNeed::None, L"UI Configuration Command", &MakeGroup},
    {nullptr, L"version", L"Show this application's version", "Version", Lines, LoginNeed::None, KEL_COMMAND_CLASS(VersionCommand)},
    {nullptr, L"--version", nullptr, "Version", Single, LoginNeed::None, KEL_COMMAND_CLASS(VersionCommand)},
};
// clang-format on

// The verbs, in each group's registration order; the same columns, with the
// group's word first and the description its usage shows, and last the names
// a verb creates, renames or removes (CommandRow::Names).
// clang-format off
constexpr CommandRow Verbs[] = {
    {L"batch", L"execute", L"Execute a batch of commands listed in a JSON file", "Batch: Execute Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(BatchExecuteCommand)},
    {L"batch", L"generate-file", L"Generate an empty batch command file", "Batch: Generate File Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(BatchGenerateFileCommand)},

    {L"connection", L"add", L"Add a new connection", "Connection: Add Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ConnectionAddCommand), ObjectNamesTable},
    {L"connection", L"clear-default-template", L"Clear a default template for an existing connection", "Connection: Set Default Template Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ConnectionClearDefaultTemplateCommand), ObjectNamesTable},
    {L"connection", L"delete", L"Delete an existing connection", "Connection: Delete Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ConnectionDeleteCommand), ObjectNamesTable},
    {L"connection", L"list-all", L"List all connections", "Connection: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ConnectionListAllCommand)},
    {L"connection", L"modify", L"Modify an existing connection", "Connection: Modify Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ConnectionModifyCommand), ObjectNamesTable},
    {L"connection", L"rename", L"Rename an existing connection", "Connection: Rename Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ConnectionRenameCommand), ObjectNamesTable},
    {L"connection", L"set-default-template", L"Set a default template for an existing connection", "Connection: Set Default Template Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ConnectionSetDefaultTemplateCommand), ObjectNamesTable},
    {L"connection", L"show", L"Show the contents of an existing connection", "Connection: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ConnectionShowCommand)},

    {L"dfs", L"delete", L"Delete an existing database function set", "Database Function Set: Delete Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DatabaseFunctionSetDeleteCommand), FunctionSetNamesTable},
    {L"dfs", L"duplicate", L"Duplicate a database function set", "Database Function Set: Duplicate Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DatabaseFunctionSetDuplicateCommand), FunctionSetNamesTable},
    {L"dfs", L"export", L"Export an existing database function set from a metadata repository to a file", "Database Function Set: Export Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DatabaseFunctionSetExportCommand)},
    {L"dfs", L"import", L"Import a database function set from a file", "Database Function Set: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DatabaseFunctionSetImportCommand), FunctionSetNamesTable},
    {L"dfs", L"list-all", L"List all database function sets", "Database Function Set: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DatabaseFunctionSetListAllCommand)},
    {L"dfs", L"list-db-names", L"List all database names available for use in a database function set", "Database Function Set: ListDbNames Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DatabaseFunctionSetListDbNamesCommand)},
    {L"dfs", L"modify", L"Modify an existing database function set", "Database Function Set: Modify Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DatabaseFunctionSetModifyCommand), FunctionSetNamesTable},
    {L"dfs", L"rename", L"Rename an existing database function set", "Database Function Set: Rename Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DatabaseFunctionSetRenameCommand), FunctionSetNamesTable},
    {L"dfs", L"show", L"Show the contents of an existing database function set", "Database Function Set: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DatabaseFunctionSetShowCommand)},

    {L"dtm", L"delete", L"Delete an existing data type mapping set", "Data Type Mapping: Delete Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DataTypeMappingDeleteCommand), MappingSetNamesTable},
    {L"dtm", L"export", L"Export an existing data type mapping set from a metadata repository to a file", "Data Type Mapping: Export Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DataTypeMappingExportCommand)},
    {L"dtm", L"import", L"Import a data type mapping set from a file", "Data Type Mapping: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DataTypeMappingImportCommand), MappingSetNamesTable},
    {L"dtm", L"list-all", L"List all data type mapping sets", "Data Type Mapping: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DataTypeMappingListAllCommand)},
    {L"dtm", L"modify", L"Modify an existing data type mapping set", "Data Type Mapping: Modify Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DataTypeMappingModifyCommand), MappingSetNamesTable},
    {L"dtm", L"show", L"Show the contents of an existing data type mapping set", "Data Type Mapping: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DataTypeMappingShowCommand)},

    {L"deployment", L"deploy", L"Deploy an application into a Data Warehouse", "Deployment: Deploy Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DeploymentAppDeployCommand)},
    {L"deployment", L"list-all", L"List all deployment applications in a file system path", "Deployment: List All Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(DeploymentAppListAllCommand)},
    {L"deployment", L"show", L"Show what changes would occur if an existing deployment application was deployed to an RDBMS", "Deployment: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(DeploymentAppShowCommand)},

    {L"ext-prop-definition", L"add", L"Add a new extended property definition", "Extended Property Definition: Add Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropDefinitionAddCommand), ExtPropDefinitionNamesTable},
    {L"ext-prop-definition", L"delete", L"Delete an existing extended property definition", "Extended Property Definition: Delete Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropDefinitionDeleteCommand), ExtPropDefinitionNamesTable},
    {L"ext-prop-definition", L"export", L"Export existing extended property definitions from a metadata repository to a file", "Extended Property Definition: Export Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropDefinitionExportCommand)},
    {L"ext-prop-definition", L"generate-file", L"Generate an empty extended property definition JSON file", "Extended Property Definition: Generate File Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropDefinitionGenerateFileCommand)},
    {L"ext-prop-definition", L"import", L"Import extended property definitions from a file", "Extended Property Definition: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropDefinitionImportCommand), ExtPropDefinitionNamesTable},
    {L"ext-prop-definition", L"list-all", L"List all extended property definitions", "Extended Property Definition: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropDefinitionListAllCommand)},
    {L"ext-prop-definition", L"modify", L"Modify an existing extended property definition", "Extended Property Definition: Modify Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropDefinitionModifyCommand), ExtPropDefinitionNamesTable},
    {L"ext-prop-definition", L"show", L"Show the contents of an existing extended property definition", "Extended Property Definition: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropDefinitionShowCommand)},
    {L"ext-prop-definition", L"list-scopes", L"List the scopes that are available for use in a metadata repository", "Extended Property Definition: List Scopes Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropDefinitionListScopesCommand)},

    {L"ext-prop-value", L"clear", L"Clear the data of an existing extended property value", "Extended Property Value: Clear Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropValueClearCommand), ExtPropDefinitionNamesTable},
    {L"ext-prop-value", L"list-all", L"List all extended property values for an existing object", "Extended Property Value: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropValueListAllCommand)},
    {L"ext-prop-value", L"modify", L"Modify the data of an existing extended property value", "Extended Property Value: Modify Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropValueModifyCommand), ExtPropDefinitionNamesTable},
    {L"ext-prop-value", L"show", L"Show the data of an existing extended property value", "Extended Property Value: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ExtPropValueShowCommand)},

    {L"script-lang-definition", L"add", L"Add a new host script language definition", "Host Script Language Definition: Add Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(HostScriptLangDefinitionAddCommand), ScriptLanguageNamesTable},
    {L"script-lang-definition", L"delete", L"Delete an existing host script language definition", "Host Script Language Definition: Delete Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(HostScriptLangDefinitionDeleteCommand), ScriptLanguageNamesTable},
    {L"script-lang-definition", L"export", L"Export existing host script language definitions from a metadata repository to a file", "Host Script Language Definition: Export Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(HostScriptLangDefinitionExportCommand)},
    {L"script-lang-definition", L"generate-file", L"Generate an empty host script language definition JSON file", "Host Script Language Definition: Generate File Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(HostScriptLangDefinitionGenerateFileCommand)},
    {L"script-lang-definition", L"import", L"Import host script language definitions from a file", "Host Script Language Definition: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(HostScriptLangDefinitionImportCommand), ScriptLanguageNamesTable},
    {L"script-lang-definition", L"list-all", L"List all host script language definitions", "Host Script Language Definition: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(HostScriptLangDefinitionListAllCommand)},
    {L"script-lang-definition", L"modify", L"Modify an existing host script language definition", "Host Script Language Definition: Modify Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(HostScriptLangDefinitionModifyCommand), ScriptLanguageNamesTable},
    {L"script-lang-definition", L"show", L"Show the contents of an existing host script language definition", "Host Script Language Definition: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(HostScriptLangDefinitionShowCommand)},

    {L"repository", L"create", L"Create a new metadata repository", "Repository: Create Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(MetadataRepositoryCreateCommand)},
    {L"repository", L"exists", L"Check whether or not a metadata repository exists", "Repository: Exists Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(MetadataRepositoryExistsCommand)},
    {L"repository", L"upgrade", L"Upgrade an existing metadata repository", "Repository: Upgrade Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(MetadataRepositoryUpgradeCommand)},
    {L"repository", L"validate", L"Validate an existing metadata repository", "Repository: Validate Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(MetadataRepositoryValidateCommand)},

    {L"object", L"exists", L"Determines whether or not an object exists in a metadata repository", "Object: Exists Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ObjectExistsCommand)},
    {L"object", L"generate-routine", L"Generates a routine for an object or source mapping", "Object: Generate Routine Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ObjectGenerateRoutineCommand), ProcedureNamesTable},
    {L"object", L"list-all", L"List all objects", "Object: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ObjectListAllCommand)},
    {L"object", L"show", L"Show detailed information about an existing object", "Object: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ObjectShowCommand)},

    {L"odbc", L"list-dsns", L"List available ODBC DSNs in the system", "Odbc: List DSNs Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(OdbcListDsnsCommand)},
    {L"odbc", L"validate-dsn", L"Validate a DSN by attempting to connect with it", "Odbc: Validate DSN Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(OdbcValidateDsnCommand)},

    {L"options", L"export", L"Export options from a metadata repository into a file", "Options: Export Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(OptionsExportCommand)},
    {L"options", L"find", L"Find an option with specific characters in its name, description or value", "Options: Find Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(OptionsFindCommand)},
    {L"options", L"import", L"Import options from a file into a metadata repository", "Options: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(OptionsImportCommand)},
    {L"options", L"list-all", L"List all options", "Options: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(OptionsListAllCommand)},

    {L"parameter", L"add", L"Add a new parameter", "Parameter: Add Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ParameterAddCommand), ParameterNamesTable},
    {L"parameter", L"delete", L"Delete an existing parameter", "Parameter: Delete Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ParameterDeleteCommand), ParameterNamesTable},
    {L"parameter", L"list-all", L"List all parameters", "Parameter: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ParameterListAllCommand)},
    {L"parameter", L"modify", L"Modify an existing parameter", "Parameter: Modify Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ParameterModifyCommand), ParameterNamesTable},
    {L"parameter", L"rename", L"Rename an existing parameter", "Parameter: Rename Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ParameterRenameCommand), ParameterNamesTable},
    {L"parameter", L"show", L"Show the contents of an existing parameter", "Parameter: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ParameterShowCommand)},

    {L"powershell", L"install-module", L"Install a PowerShell module developed and supplied by Orvalin", "PowerShell: Install Module Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(PowerShellInstallModuleCommand)},
    {L"powershell", L"install-modules", L"Install PowerShell modules developed and supplied by Orvalin", "PowerShell: Install Modules Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(PowerShellInstallModulesCommand)},

    {L"procedure", L"export", L"Export an existing procedure to a file", "Procedure: Export Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ProcedureExportCommand)},
    {L"procedure", L"import-directory", L"Import a procedure from a directory", "Procedure: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ProcedureImportDirectoryCommand), ProcedureNamesTable},
    {L"procedure", L"import-file", L"Import a procedure from a file", "Procedure: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ProcedureImportFileCommand), ProcedureNamesTable},
    {L"procedure", L"list-all", L"List all procedures", "Procedure: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ProcedureListAllCommand)},
    {L"procedure", L"show", L"Show the contents of an existing procedure", "Procedure: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ProcedureShowCommand)},

    {L"scheduler", L"add", L"Add a new scheduler configuration", "Scheduler Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerAddCommand), SchedulerNames},
    {L"scheduler", L"delete", L"Delete an existing scheduler configuration", "Scheduler: Delete Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerDeleteCommand), SchedulerNames},
    {L"scheduler", L"generate-id", L"Generates a scheduler ID that is unique on the local machine", "Scheduler: GenerateId Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerGenerateIdCommand)},
    {L"scheduler", L"list-all", L"List all scheduler configurations", "Scheduler: List All Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerListAllCommand)},
    {L"scheduler", L"modify", L"Modify an existing scheduler configuration", "Scheduler Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerModifyCommand), SchedulerNames},
    {L"scheduler", L"pause", L"Pauses a started scheduler", "Scheduler: Pause Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerPauseCommand)},
    {L"scheduler", L"restart", L"Restarts a started scheduler", "Scheduler: Restart Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerRestartCommand)},
    {L"scheduler", L"resume", L"Resumes a paused scheduler", "Scheduler: Resume Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerResumeCommand)},
    {L"scheduler", L"show", L"Show the contents of an existing scheduler configuration", "Scheduler: Show Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerShowCommand)},
    {L"scheduler", L"start", L"Starts a stopped scheduler", "Scheduler: Start Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerStartCommand)},
    {L"scheduler", L"stop", L"Stops a started scheduler", "Scheduler: Stop Arguments", Everywhere, LoginNeed::None, KEL_COMMAND_CLASS(SchedulerStopCommand)},

    {L"script", L"export", L"Export an existing script to a file", "Script: Export Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ScriptExportCommand)},
    {L"script", L"import-directory", L"Import a script from a directory", "Script: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ScriptImportDirectoryCommand), ScriptNamesTable},
    {L"script", L"import-file", L"Import a script from a file", "Script: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ScriptImportFileCommand), ScriptNamesTable},
    {L"script", L"list-all", L"List all scripts", "Script: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ScriptListAllCommand)},
    {L"script", L"list-types", L"List all script types", "Script: List Types Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ScriptListTypesCommand)},
    {L"script", L"show", L"Show the contents of an existing script", "Script: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(ScriptShowCommand)},

    {L"target", L"add", L"Add a new target on a connection", "Target: Add Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TargetAddCommand), ObjectNamesTable},
    {L"target", L"delete", L"Delete an existing target on a connection", "Target: Delete Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TargetDeleteCommand), ObjectNamesTable},
    {L"target", L"list-all", L"List all targets on a connection", "Target: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TargetListAllCommand)},
    {L"target", L"modify", L"Modify an existing target on a connection", "Target: Modify Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TargetModifyCommand), ObjectNamesTable},
    {L"target", L"rename", L"Rename an existing target on a connection", "Target: Rename Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TargetRenameCommand), ObjectNamesTable},
    {L"target", L"show", L"Show the contents of an existing target on a connection", "Target: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TargetShowCommand)},

    {L"template", L"export", L"Export an existing template to a file", "Template: Export Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TemplateExportCommand)},
    {L"template", L"import-directory", L"Import a template from a directory", "Template: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TemplateImportDirectoryCommand), TemplateNamesTable},
    {L"template", L"import-file", L"Import a template from a file", "Template: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TemplateImportFileCommand), TemplateNamesTable},
    {L"template", L"list-all", L"List all templates", "Template: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TemplateListAllCommand)},
    {L"template", L"list-types", L"List all template types", "Template: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TemplateListTypesCommand)},
    {L"template", L"show", L"Show the contents of an existing template", "Template: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(TemplateShowCommand)},

    {L"ui-config", L"export", L"Export an existing UIConfig to a file", "UIConfig: Export Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(UIConfigExportCommand)},
    {L"ui-config", L"import-file", L"Import a UIConfig from a file", "UIConfig: Import Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(UIConfigImportFileCommand), UIConfigNamesTable},
    {L"ui-config", L"list-all", L"List all UI Configurations", "UI Configurations: List All Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(UIConfigListAllCommand)},
    {L"ui-config", L"show", L"Show the contents of an existing UI Config", "UIConfig: Show Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(UIConfigShowCommand)},
    {L"ui-config", L"delete", L"Delete an existing UIConfig if it is not in use by any Connections", "UIConfig: Delete Arguments", Everywhere, LoginNeed::Required, KEL_COMMAND_CLASS(UIConfigDeleteCommand), UIConfigNamesTable},
};
// clang-format on

std::unique_ptr<ICommand> MakeGroup(const CommandRow& row, const std::vector<std::wstring>& commandLine,
                                    ExecutionContext& context)
{
    // The verbs of all groups go in, not just those of this one; the group's own word in "row" is
    // what tells its verbs from the others. For "dfs" the rows that count are those whose first
    // column is L"dfs", and the "list-all" of "connection" or "script" is a different command.
    // Verbs has static storage, so a group may refer to its rows for as long as it lives.
    auto group = std::make_unique<GroupCommand>(row, Verbs, context);
    // The line goes in whole, with the group's word still at the front, so for {"dfs", "rename",
    // ...} the verb is the second element and not the first. Parsing is a step of its own after
    // construction, and a group returned without it would know its row but nothing of what was
    // typed. If it throws, the unique_ptr destroys the group and the exception goes on to the
    // caller of CommandLineParser::Parse.
    group->Parse(commandLine);
    // The pointer to GroupCommand converts to one to ICommand as it is returned, and ownership
    // moves with it. From here on the group is used and destroyed through the interface, as a
    // single command is, so callers need not know which of the two they hold.
    return group;
}

}  // namespace

// Gives the whole table without filtering, so a caller that wants the words of one mode has to
// look at where each row may run, or use a word table instead. Two columns can be null here and
// need a test before they are printed: the description of "--help" and "--version", which keeps
// them out of the listing, and the caption of "exit", which has no options of its own. The group
// column is null throughout.
std::span<const CommandRow> CommandWords()
{
    // A view and not a copy: the rows have static storage, so the span and pointers into it stay
    // good for the life of the program. The length comes from the array's type, so adding a row to
    // Words needs no change here.
    return Words;
}

// Gives the verbs of all groups in one run. A verb's word does not identify a row by itself, since
// "list-all", "show" and "delete" each appear under several groups; a lookup has to match the
// group column and the word together. The groups do not come in the order of Words: "repository"
// stands before "object" here and after it there, so a listing by group should take its order from
// the group list and filter these rows.
std::span<const CommandRow> CommandVerbs()
{
    return Verbs;
}

// The rows of Words that open a group, in the order of Words. They are copies, so the address of a
// row here is not that of the same row in CommandWords; compare the words, not the pointers. The
// texts are not copied, since both rows point to the same string literals.
const std::vector<CommandRow>& CommandGroups()
{
    // A function-local static is initialised on the first call, and the language makes that happen
    // once even when several threads arrive together. Words is constexpr and so ready before any
    // code runs, which lets this be called from another static initialiser as well. The vector is
    // const and never grows after this, so pointers to its elements hold; FindGroup depends on
    // that.
    static const std::vector<CommandRow> groups = [] {
        std::vector<CommandRow> rows;
        for (const CommandRow& row : Words) {
            // The factory, not the name or the place in the table, decides what a group is.
            // "batch" with &MakeGroup is taken; "help", "connect" and "interactive" carry
            // factories of their own classes and are passed over. A new group is picked up here as
            // soon as its row in Words names MakeGroup, though it also needs rows in Verbs under
            // the same word to offer anything.
            if (row.Factory == &MakeGroup) {
                rows.push_back(row);
            }
        }
        return rows;
    }();
    return groups;
}

// Finds a group by its whole word, letter case aside for ASCII letters: "DFS" gives the row of
// "dfs", while "connect" gives nothing, because it is a command of its own and not a short form of
// "connection". An empty word, an unknown one and a word that is no group all give null, so the
// caller has to test the result before using it. The row belongs to the static list and must not
// be deleted.
const CommandRow* FindGroup(const std::wstring& word)
{
    // The loop variable has to stay a reference, because its address is what is returned. Taken by
    // value it would be a copy that dies with the iteration, and the caller would get a dangling
    // pointer. A plain walk over a couple of dozen rows is enough here, and should a word ever
    // stand twice, the first row would win.
    for (const CommandRow& group : CommandGroups()) {
        if (EqualsIgnoreAsciiCase(word, group.Word)) {
            return &group;
        }
    }
    return nullptr;
}

// The words of the process's own command line, which Parse uses when the context is in
// single-command mode. Callers share one table through the reference, which stays valid while the
// program runs; they can look words up in it but not change it.
const WordTable& TopLevelWordTable()
{
    // Built on the first call and kept. The entries refer to rows by pointer, as the dereference
    // in Parse shows, which works because Words lives as long as the program. If the build threw,
    // the static would count as not initialised and the next call would try again.
    static const WordTable table = BuildWordTable(Words, ExecutionMode::SingleCommand);
    return table;
}

// The words of a line typed in an interactive session. It is also what Parse falls back on for a
// mode that is neither single-command nor batch. The lines of a batch have a table of their own
// inside Parse, so a caller outside cannot get the batch words from here.
const WordTable& InnerWordTable()
{
    // The same rows as the top-level table but a different mode, and the mode alone makes the two
    // differ. That is how "exit" can be a word of a session without being one of the process's
    // command line, with a single list of words to maintain.
    static const WordTable table = BuildWordTable(Words, ExecutionMode::Interactive);
    return table;
}

// Tells from the first word alone whether a line asks for the interactive session, without
// building a command or consulting the context's mode. The words that follow do not matter:
// {"Interactive", ...} is true whatever comes next, and {"help", "interactive"} is false. The
// command word must be the first element, so a line that still began with the program's path would
// give false.
bool IsInteractiveCommandLine(const std::vector<std::wstring>& commandLine)
{
    // The test for an empty line has to come first: front() on an empty vector is undefined, and
    // && stops before reaching it. A line without words is therefore simply not interactive, and
    // Parse answers it with help.
    return !commandLine.empty() && EqualsIgnoreAsciiCase(commandLine.front(), InteractiveWord);
}

// Builds the command for a line but does not run it; the caller owns the result and calls Run on
// it. Unknown and missing words do not throw here, while an exception from a factory, or from a
// group reading its line, passes through uncaught. Run is given just the exit-on-error flag, so
// the context a command works with is the one passed here, and it should be kept alive as long as
// the command.
std::unique_ptr<ICommand> CommandLineParser::Parse(const std::vector<std::wstring>& commandLine,
                                                   ExecutionContext& context)
{
    // Logged before anything is decided, so that a line answered with help, even an empty one,
    // leaves its trace too. The words go through JoinArgumentsForLog and are not written out
    // directly; keep it that way if the message changes.
    KEL_LOG(trace) << "CommandLineParser::Parse() was passed this command line " << JoinArgumentsForLog(commandLine);
    // This has to come before the lookup, which reads the first word. The help command is made
    // directly from TopLevelHelp and not through a table, so it is available in every mode,
    // although that row is marked Single and the word "--help" is not meant for the lines of a
    // session.
    if (commandLine.empty()) {
        return std::make_unique<HelpCommand>(TopLevelHelp, context, HelpReason::NoCommand);
    }
    // Being static, this is built on the first line that is not empty, in whatever mode that is,
    // so a single-command run builds it as well without using it. Later calls skip the build. The
    // other two tables sit in functions of their own and are built when first asked for.
    static const WordTable batchTable = BuildWordTable(Words, ExecutionMode::Batch);
    // Each branch is an lvalue of the same const type, so the reference binds to the static table
    // itself; a branch that returned a table by value would turn this into a copy for each line
    // parsed. Just the chosen branch is evaluated, so the other function's table is not built. A
    // new execution mode would silently get the interactive words unless a branch is added for it.
    const WordTable& table = context.Mode() == ExecutionMode::SingleCommand ? TopLevelWordTable()
                             : context.Mode() == ExecutionMode::Batch       ? batchTable
                                                                            : InnerWordTable();
    // The first word alone selects the row; what follows is left to the factory. For {"dfs",
    // "rename", ...} this finds "dfs", and "rename" is looked at later by the group. A verb typed
    // without its group, such as {"rename", ...}, is therefore an unknown word even though several
    // groups have a verb of that name.
    const auto found = table.find(commandLine.front());
    if (found == table.end()) {
        // The same row as for an empty line, with another reason, and the reason is what lets the
        // help command tell the two cases apart. Returning here also protects the dereference
        // below, since the end iterator has no row behind it.
        return std::make_unique<HelpCommand>(TopLevelHelp, context, HelpReason::UnknownCommand);
    }
    const CommandRow& row = *found->second;
    // The row goes along with the call, and that is what lets one function serve every group:
    // MakeGroup learns from it which group it is building. In single-command mode {"dfs",
    // "rename", ...} takes the "dfs" row, calls MakeGroup and comes back as a GroupCommand, while
    // {"--version"} calls the factory of VersionCommand. Both get the full line, first word
    // included, so a factory must not expect it to be stripped.
    return row.Factory(row, commandLine, context);
}

}  // namespace Orvalin::KelCli
