#pragma once
// Every option a command may take, declared once: its names, the type of its
// value and, where every use says the same, its help text. Commands declare
// and read options by OptionId only, so a name or a type cannot drift apart
// between two commands that share an option.
//
//   Options().Require<OptionId::Name>(m_name, "The name of an existing connection");
//   Options().Add<OptionId::Force>();
//   if (Has(OptionId::Force)) ...
#include <boost/program_options.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "KelCli/Framework/OutputMode.h"
#include "KelCli/Framework/ProcedureTypeValue.h"
#include "KelCli/Framework/RoutineOptionValues.h"

namespace Orvalin::KelCli {

// Line length and least description width of every command's usage text.
inline constexpr unsigned UsageLineLength = 80;
inline constexpr unsigned UsageMinDescriptionWidth = 40;

// An option value whose tokens reach its validator as given: UTF-8, as every
// token of a command line, an environment variable or a configuration file
// is here. The option library would first turn them into the "C" locale's
// narrow encoding, which fails ("character conversion failed") on any
// character outside ASCII before the value's own check could say anything.
template <typename T>
class Utf8TypedValue : public boost::program_options::typed_value<T> {
public:
    explicit Utf8TypedValue(T* target) : boost::program_options::typed_value<T>(target) {}
    void parse(boost::any& store, const std::vector<std::string>& tokens, bool /*utf8*/) const override
    {
        this->xparse(store, tokens);
    }
};

// What boost::program_options::value gives, for a value typed from UTF-8 tokens.
template <typename T>
boost::program_options::typed_value<T>* Utf8Value(T* target = nullptr)
{
    return new Utf8TypedValue<T>(target);
}

// How an option takes its value.
enum class OptionValueType {
    Switch,            // no value: given or not
    FlagSwitch,        // no value; a bound flag that is false unless given
    Flag,              // one of the option library's boolean words
    Count,             // unsigned 64-bit number
    NarrowText,        // UTF-8 text, kept as it is
    Text,              // wide text
    OutputMode,        // human, json or xml
    Architecture,      // 32 or 64
    Int32,             // signed 32-bit number
    StartupMode,       // a service start type by its name
    LoginMode,         // LocalSystemAccount or SpecificUser
    ApiMode,           // a scheduler's database interface by its name
    ProcedureType,     // a procedure type's name, whole, in any letter case
    RoutineOwnerType,  // "Object" or "Source-Mapping", in any letter case
    RoutineOperation,  // "Update", "Custom", "Load" or "Post-Load", in any letter case
    RoutineType,       // "Procedure" or "Script", in any letter case
    OptionsLocation,   // "Defaults", "Registry" or "Xml", in any letter case
    LoadType,          // a load type's short name, in any letter case
};

// Option values that hold one number given by its name, compared without
// regard to case; any other text is the option library's invalid value.
// The validators sit with the scheduler commands, which alone take them.
struct StartupModeValue {
    // "Boot" 0, "System" 1, "Auto" 2, "Manual" 3, "Disabled" 4.
    std::int32_t value = 2;
};
struct LoginModeValue {
    // "LocalSystemAccount" 0, "SpecificUser" 1.
    std::int32_t value = 0;
};
struct ApiModeValue {
    // The texts of the scheduler's API modes (ParseApiModeText).
    std::int32_t value = 0;
};
void validate(boost::any& target, const std::vector<std::string>& tokens, StartupModeValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, LoginModeValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, ApiModeValue*, int);

// The two named values of the deploy command; they and their validators sit
// with the deployment commands, which alone take them.
enum class OptionsLocationValue : std::int32_t;
struct LoadTypeValue;

// X(id, names, value type, help text): names are the long name, further long
// names and a one-letter short name, separated by commas; a help text of
// nullptr means that every command gives its own. No long name holds "_":
// the environment reads "_" in a variable's name as "-".
#define KEL_OPTIONS(X) \
    X(Help, "help,h", Switch, "Display this message") \
    X(ConfigFile, "config-file,c", NarrowText, \
      "A configuration file that contains program options (format is INI file)") \
    X(OutputMode, "output-mode,o", OutputMode, "Either human, json or xml.") \
    X(LogLevel, "log-level,l", Count, "Log level, 0-5 inclusive. 0=only fatal errors, 5=all logging messages") \
    X(ExitOnError, "exit-on-error,e", Flag, "Whether or not to exit the application when an error occurs") \
    X(MetaDsn, "meta-dsn", Text, "ODBC DSN of the metadata repository") \
    X(MetaDsnArch, "meta-dsn-arch", Architecture, \
      "The architecture of the ODBC DSN. Valid values are 32 and 64. Defaults to 32 if not specified.") \
    X(MetaUserName, "meta-user-name", Text, "Username for the ODBC DSN") \
    X(MetaPassword, "meta-password", Text, "Password for the ODBC DSN") \
    X(MetaDatabase, "meta-database", Text, "Database used by the ODBC DSN") \
    X(TdWallet, "td-wallet", Switch, "The supplied password will be treated as a TDWallet string") \
    X(DimensionSpace, "dimension-space", Text, \
      "A named area of the RDBMS to store DSS tables (Oracle, SQL Server and DB2).") \
    X(IndexSpace, "index-space", Text, "A named area of the RDBMS to store the metadata (DB2 only).") \
    X(MetaSpace, "meta-space", Text, "A named area of the RDBMS to store the metadata.") \
    X(MetaIndexSpace, "meta-index-space", Text, \
      "A named area of the RDBMS to store the metadata indexes and constraints (Oracle and SQL Server).") \
    X(Version, "version", Switch, "Display version information") \
    X(Short, "short,s", Switch, "Show only the first two parts of the version e.g. 8.2") \
    X(HidePrompt, "hide-prompt", Switch, "Whether or not to hide the prompt during interactive mode") \
    X(ModifyExitOnError, "modify", Flag, "Modify the value of the exit on error flag (true/false)") \
    X(ModifyLogLevel, "modify", Count, \
      "Modify the log level, 0-5 inclusive. 0=only fatal errors, 5=all logging messages") \
    X(ModifyOutputMode, "modify", OutputMode, "Modify the output mode to either human, json or xml.") \
    X(Dsn, "dsn", Text, "Data Source Name (DSN) to validate") \
    X(DsnArch, "dsn-arch", Architecture, nullptr) \
    X(UserName, "user-name", Text, "User name to connect with") \
    X(Password, "password", Text, "Password for the user name") \
    X(Name, "name,n", Text, nullptr) \
    /* The connection name of "connection add" and "connection modify", which has no short name. */ \
    X(NameOnly, "name", Text, nullptr) \
    X(OldName, "old-name", Text, nullptr) \
    X(NewName, "new-name", Text, nullptr) \
    X(ConnectionName, "connection-name,con-name", Text, nullptr) \
    X(FileName, "file-name,f", Text, nullptr) \
    X(Force, "force", Switch, nullptr) \
    /* The deletion guard of connections and targets, which also answers to -f. */ \
    X(ForceF, "force,f", Switch, nullptr) \
    /* The module file of "powershell install-module", which has no short name. */ \
    X(ModuleFileName, "file-name", Text, "The name of an existing file that is a PowerShell module") \
    X(ModulesDirectory, "modules-directory,modules-dir,d", Text, \
      "The source directory to copy PowerShell modules from") \
    X(DirName, "dir-name,directory-name,d", Text, nullptr) \
    /* The search of "options find". */ \
    X(FindText, "find-text", Text, "The sequence of characters to find, or a regular expression") \
    X(SearchNames, "search-names", Switch, "The name of each option will be searched") \
    X(SearchDescriptions, "search-descriptions", Switch, "The description of each option will be searched") \
    X(SearchValues, "search-values", Switch, "The value of each option will be searched") \
    X(SearchForbidden, "search-forbidden", Switch, \
      "An option will be searched even if it is forbidden by the current state of the system") \
    X(Regex, "regex", Switch, \
      "The value specified by --find-text is a regular expression. Supported regex grammar is ECMAScript.") \
    X(CaseSensitive, "case-sensitive", Switch, "Match the case of the option's text when performing a search") \
    X(WholeItem, "whole-item", Switch, \
      "Match the entire name, or the entire description, or the entire value when performing a search") \
    X(FileNamePattern, "file-name-pattern", Text, nullptr) \
    X(ProcedureType, "type", ProcedureType, \
      "The type of the procedure to create; one of Block, Bteq, Function, Macro or Procedure. If omitted the " \
      "procedure will be searched for a tag containing its type. If not found then the default type of Procedure " \
      "will be used.") \
    X(ScriptType, "type", Text, \
      "The type of the script to create. Use the list-types sub-command to see the list of available script " \
      "types. If omitted the script will be searched for a tag containing its type. If not found then the " \
      "default type of Windows will be used.") \
    X(Value, "value,v", Text, "The value of the parameter") \
    X(Comments, "comments", Text, "Comments regarding the parameter") \
    X(ObjectName, "object-name,obj-name", Text, "The name of an existing object") \
    X(ValueName, "value-name", Text, "The name of an existing Extended Property Value for the object") \
    X(ValueData, "value-data", Text, "The new data of the existing Extended Property Value for the object") \
    X(TemplateType, "tem-type", Text, \
      "The type of the template to create. Use the list-types sub-command to see the list of available template " \
      "types. If omitted the template will be searched for a tag containing its type. If not found then the " \
      "default type of DDL will be used.") \
    X(OverwriteExisting, "overwrite-existing", FlagSwitch, "Overwrite the destination template if it already exists") \
    X(OverwriteReadOnly, "overwrite-read-only", FlagSwitch, \
      "Overwrite the destination template if it's marked as read only") \
    X(DefaultDtmPath, "default-dtm-path,def-dtm-path,d", Text, \
      "The file system path where the default data type mapping sets were installed") \
    X(DefaultDfsPath, "default-dfs-path,def-dfs-path,d", Text, \
      "The file system path where the default database function sets were installed") \
    X(ExistingName, "existing-name", Text, nullptr) \
    X(RoutineOwnerType, "routine-owner-type", RoutineOwnerType, \
      "The type of the entity that owns the routine being generated, either \"object\" or \"source-mapping\"; if " \
      "not specified, uses the first of \"object\" and \"source-mapping\" such that an entity exists with the " \
      "specified owner name") \
    X(RoutineOwnerName, "routine-owner-name,O", Text, "The name of the entity that owns the routine being generated") \
    X(RoutineOperation, "routine-operation", RoutineOperation, \
      "The operation of the routine being generated, either \"update\" or \"custom\" (or \"load\" or \"post-load\" " \
      "for load tables); if not specified, uses \"update\" (or \"load\")") \
    X(RoutineType, "routine-type", RoutineType, \
      "The type of the routine being generated, either \"procedure\" or \"script\"; if not specified, uses the type " \
      "associated with the template") \
    X(RoutineName, "routine-name", Text, \
      "The name of the routine being generated; if not specified, derives a name from the owner name using the " \
      "global naming conventions of routines for the target object type and routine operation") \
    X(RoutinePurpose, "routine-purpose", Text, \
      "The purpose of the new routine object; if not specified, uses the routine name") \
    X(RoutineAuthor, "routine-author", Text, \
      "The author of the new routine object; if not specified, uses \"auto created\"") \
    X(RoutineStatus, "routine-status", Text, \
      "The status of the new routine object; if not specified, uses either \"new procedure\" or \"new script\"") \
    X(TemplateName, "template-name,tem-name,t", Text, \
      "The name of a template to link to and use for generating the routine; if not specified, uses a template " \
      "linked for the operation of the routine owner if one exists; otherwise, a default template must exist for " \
      "the target connection, target object type, and operation") \
    X(NoDisplaceExistingLinkedRoutine, "no-displace-existing-linked-routine", Switch, \
      "If specified, there must be no existing linked routine for the operation of the routine owner") \
    X(VersionAndDeleteExistingRoutine, "version-and-delete-existing-routine,d", Switch, \
      "If specified, an existing routine object will be versioned and deleted to make space for the new routine") \
    X(VersionAndModifyExistingRoutine, "version-and-modify-existing-routine,m", Switch, \
      "If specified, an existing routine object of the type being generated will be versioned and modified; a " \
      "different type of routine will be versioned and deleted to make space for the new routine") \
    X(KelUserName, "kel-user-name,u", Text, \
      "The name of the Kel user to be used when generating the routine; if not specified, then performs the " \
      "operation as an unspecified user") \
    X(DisableVersioning, "disable-versioning", FlagSwitch, \
      "If specified, Versioning is on by default for Connection [Modify|Delete], use this option to disable it") \
    /* The applications and settings of the "deployment" commands. */ \
    X(AppNumber, "app-number", Text, "The application number that's contained within the application ID file") \
    X(AppVersion, "app-version", Text, "The application version that's contained within the application ID file") \
    X(AppDirectory, "app-directory,app-dir", Text, \
      "The path on the local system that contains the set of application files") \
    X(XmlFileName, "xml-file-name", Text, "The path on the local system to an XML file exported from Orvalin Prism") \
    X(OptionsLocation, "options-location", OptionsLocation, \
      "Where to look for the deployment options. Either registry, xml or defaults.") \
    X(OptionsFileName, "options-file-name", Text, \
      "If options-location is xml then this must be the path to the XML options file") \
    X(DdlFileName, "ddl-file-name", Text, "The path to a file to save the generated DDL into") \
    X(AbortIfTableSpaceNotFound, "abort-if-table-space-not-found", Switch, \
      "Abort the deployment if the application contains a table space name that is absent from the destination " \
      "meta repo") \
    X(DestTableSpace, "dest-table-space", Text, \
      "The table space name to use in the destination meta repo when the table space name used by the " \
      "application is absent") \
    X(AbortIfDuplicateSmName, "abort-if-duplicate-sm-name", Switch, \
      "Abort the deployment if the application contains a source mapping name, or short name, that's already in " \
      "use in the destination meta repo") \
    X(DestSmName, "dest-sm-name", Text, \
      "The source mapping name to use in the destination meta repo when there's a duplicate name used by the " \
      "application") \
    X(DestSmShortName, "dest-sm-short-name", Text, \
      "The source mapping short name to use in the destination meta repo when there's a duplicate short name used " \
      "by the application") \
    X(AbortIfDbNameNotFound, "abort-if-db-name-not-found", Switch, \
      "Abort the deployment if the application contains a database name that is absent from the destination meta " \
      "repo") \
    X(DestDbName, "dest-db-name", Text, \
      "The database name to use in the destination meta repo when the database name used by the application is " \
      "absent") \
    X(AbortIfSchemaNameNotFound, "abort-if-schema-name-not-found", Switch, \
      "Abort the deployment if the application contains a schema name that is absent from the destination meta " \
      "repo") \
    X(DestSchemaName, "dest-schema-name", Text, \
      "The schema name to use in the destination meta repo when the schema name used by the application is " \
      "absent") \
    X(AbortIfConnectionNameNotFound, "abort-if-connection-name-not-found,abort-if-con-name-not-found", Switch, \
      "Abort the deployment if the application contains a connection name that is absent from the destination " \
      "meta repo") \
    X(DestConnectionName, "dest-connection-name,dest-con-name", Text, \
      "When deployment requires the name of an existing connection it will use the name supplied by this " \
      "argument") \
    X(AbortIfTargetNameNotFound, "abort-if-target-name-not-found,abort-if-tgt-name-not-found", Switch, \
      "Abort the deployment if the application contains a target name that is absent from the destination meta " \
      "repo") \
    X(DestTargetName, "dest-target-name,dest-tgt-name", Text, \
      "The target name to use in the destination meta repo when the target name used by the application is " \
      "absent") \
    X(AbortIfSchedulerNameNotFound, "abort-if-scheduler-name-not-found,abort-if-sched-name-not-found", Switch, \
      "Abort the deployment if the application contains a scheduler name that is absent from the destination " \
      "meta repo") \
    X(DestSchedulerName, "dest-scheduler-name,dest-sched-name", Text, \
      "The scheduler name to use in the destination meta repo when the scheduler name used by the application is " \
      "absent") \
    X(DestConfigSourceConnection, "dest-config-source-connection", Text, \
      "When deployment requires the name of an existing configured connection it will use the name supplied by " \
      "this argument") \
    X(ContinueVerMismatch, "continue-ver-mismatch", Switch, \
      "Continue with the deployment even if the meta repo versions differ between application and the " \
      "destination repo") \
    X(ContinueCheckedOut, "continue-checked-out", Switch, \
      "Continue with the deployment even if one or more items are checked out") \
    X(ContinueClearConnection, "continue-clear-connection,continue-clear-con", Switch, \
      "Continue with the deployment if an object's connection is absent from the deployment files. The object's " \
      "connection will be set to 0.") \
    X(UseOracleProcs, "use-oracle-procs", Switch, \
      "Use a work around for an Oracle procedure compile limitation on the lengths of strings.") \
    /* Its help names the load types; the deploy command composes it. */ \
    X(DefaultLoadType, "default-load-type,def-load-type", LoadType, nullptr) \
    /* The same names on "connection add" and "modify": a load type's display name, as text. */ \
    X(ConnectionDefaultLoadType, "default-load-type,def-load-type", Text, nullptr) \
    X(DefaultLoadScriptConnection, "default-load-script-connection,def-load-script-con", Text, \
      "The name of the connection to default to for load scripts.") \
    X(DefaultLoadScriptTemplate, "default-load-script-template,def-load-script-tem", Text, \
      "The name of the template to default to for load scripts.") \
    /* The same long name as routine generation's, without its short name. */ \
    X(DeployKelUserName, "kel-user-name", Text, "The KEL user name to insert into version records.") \
    X(PathName, "path-name", Text, "The file system path whose contents are to be listed") \
    /* The switches and files of "repository validate" and "repository upgrade". */ \
    X(RebuildIndexes, "rebuild-indexes", FlagSwitch, nullptr) \
    X(OutputFile, "output-file", Text, \
      "If supplied, the output of the validate will be written into this file. Subsequently, the upgrade " \
      "sub-command will accept this file as an argument.") \
    X(InputFile, "input-file", Text, \
      "If an input file is not supplied, the validate sub-command will be run prior to running the upgrade " \
      "sub-command. If an input file is supplied, its content will be loaded and used as the validate state from " \
      "which to base the upgrade. It is expected that this file was created from prior use of the validate " \
      "sub-command.") \
    X(InstallTemplates, "install-templates", FlagSwitch, \
      "Install the supplied template applications as part of the upgrade. SQL Server, Oracle and Teradata.") \
    X(ReloadFunctionSets, "reload-function-sets", FlagSwitch, \
      "If there's an error during function set validation then reload all function sets from the standard sets.") \
    X(RecompileMetaProcedures, "recompile-meta-procedures", FlagSwitch, \
      "Recompile all metadata procedures as part of the upgrade. Applicable for all metadata repository types.") \
    X(RecompileNonMetaProcedures, "recompile-non-meta-procedures", FlagSwitch, \
      "Recompile all invalid non-metadata procedures as part of the upgrade. Oracle only.") \
    X(RecreateViews, "recreate-views", FlagSwitch, "Recreate all views as part of the upgrade. Teradata only.") \
    /* The scheduler options of "add" and "modify", and "generate-id"'s prefix. */ \
    X(ServiceName, "service-name", Text, "A unique name for the scheduler e.g. MyServer") \
    X(SchedName, "sched-name,scheduler-name", Text, "A unique name using the Orvalin naming scheme e.g. WIN0001") \
    X(ExePathName, "exe-path-name", Text, "The path of the executable file that is the service") \
    X(WorkDir, "work-dir,work-directory", Text, "A local path in which to store temporary files") \
    X(TnsName, "tns-name", Text, "The TNS name to use when the scheduler's metadata repository") \
    X(Tdpid, "tdpid", Text, "Teradata only. The TDPID value to use when creating default connections.") \
    X(Tns, "tns", Text, "Oracle only. The TNS name to use when creating default connections.") \
    X(StartupMode, "startup-mode", StartupMode, \
      "The service startup mode for the scheduler. Either Manual, Automatic or Disabled") \
    X(PollSeconds, "poll-seconds", Int32, \
      "How many seconds must elapse before the scheduler polls the meta repo for jobs") \
    X(MaxJobs, "max-jobs", Int32, "The maximum number of simultaneous jobs to run") \
    X(CleanHour, "clean-hour", Int32, "Which hour of the day to perform a clean operation (0-23)") \
    X(LoginMode, "login-mode", LoginMode, \
      "Either LocalSystemAccount or SpecificUser. A LocalSystemAccount does not require a user name and password.") \
    X(LoginName, "login-name", Text, "The Windows user name the scheduler will log in as") \
    X(LoginPassword, "login-password", Text, "The Windows password the scheduler will use") \
    X(SchedMetaDsn, "sched-meta-dsn", Text, \
      "The ODBC DSN representing the metadata repository the scheduler will connect to") \
    X(SchedMetaDsnArch, "sched-meta-dsn-arch", Architecture, \
      "The architecture of the scheduler's DSN. Valid values are 32 and 64. Defaults to 32 if not specified.") \
    X(SchedMetaDb, "sched-meta-db,sched-meta-database", Text, \
      "Which database to use from within the ODBC DSN. Required for Teradata and DB2") \
    X(SchedMetaUserName, "sched-meta-user-name", Text, "The user name to supply when connecting to the ODBC DSN") \
    X(SchedMetaPassword, "sched-meta-password", Text, "The password to supply when connecting to the ODBC DSN") \
    X(SchedMetaTdWallet, "sched-meta-td-wallet", Switch, \
      "If present, then the password is considered to be a Teradata Wallet") \
    X(HostName, "host-name", Text, "The machine name, or IP Address, of the host computer") \
    X(IpService, "ip-service", Text, "The IP service the scheduler will use. This is almost always tcp.") \
    X(ApiMode, "api-mode", ApiMode, "Which API the scheduler should internally use. Either ODBC or OracleOCI") \
    X(IniVersion, "ini-version", Text, "The version of the INI file configuration to use") \
    X(InsSchema, "ins-schema", Text, "The schema that the clean up thread will use") \
    X(LogFileName, "log-file-name", Text, "The name of the scheduler's log file") \
    X(LogGenerations, "log-generations", Int32, "How many generations of logs to keep") \
    X(SchedLogLevel, "sched-log-level", Int32, "The log level the scheduler will use. 0=none, 9=debug") \
    X(Prefix, "prefix,p", Text, \
      "A three letter prefix that will be used with the ID. If not supplied the text \"WIN\" will be used.")

enum class OptionId {
#define KEL_OPTION_ID(id, names, type, help) id,
    KEL_OPTIONS(KEL_OPTION_ID)
#undef KEL_OPTION_ID
};

struct OptionRecord {
    OptionId Id;
    const char* Names;
    OptionValueType Type;
    const char* Help;
};

inline constexpr OptionRecord OptionRecords[] = {
#define KEL_OPTION_RECORD(id, names, type, help) {OptionId::id, names, OptionValueType::type, help},
    KEL_OPTIONS(KEL_OPTION_RECORD)
#undef KEL_OPTION_RECORD
};

constexpr const OptionRecord& Record(OptionId id)
{
    return OptionRecords[static_cast<int>(id)];
}

// The first long name: the key of the option's value among the parsed values.
constexpr std::string_view LongName(OptionId id)
{
    const std::string_view names = Record(id).Names;
    return names.substr(0, names.find(','));
}

// The one-letter name, empty when the option has none.
constexpr std::string_view ShortName(OptionId id)
{
    std::string_view rest = Record(id).Names;
    while (rest.find(',') != std::string_view::npos) {
        rest = rest.substr(rest.find(',') + 1);
        const std::string_view name = rest.substr(0, rest.find(','));
        if (name.size() == 1) {
            return name;
        }
    }
    return {};
}

// The secret options that the connection commands declare for themselves,
// outside the table above: the log must know them before any command is
// made, as it must the table's.
inline constexpr std::string_view ConnectionSecretOptionNames[] = {"extract-pwd", "admin-pwd", "td-wallet-string",
                                                                   "jdbc-pwd"};

// Whether an option word as typed ("meta-pa" of "--meta-pa", "ext" of
// "--ext") may stand for an option whose value is a secret: an option of the
// table whose long name holds "password", or one of the connection secrets,
// named whole or by a beginning, in any letter case, as the option library's
// prefix matching would take it for some command. The log hides the values
// of such words whatever command reads them.
bool MayNamePasswordOption(std::wstring_view typed);
// The same for a one-letter word ("p" of "-p").
bool IsPasswordShortName(wchar_t letter);

// An option's text; empty counts as not given.
std::optional<std::wstring> GivenText(const std::wstring& text);

// The type a command binds an option's value to.
template <OptionValueType Type>
struct OptionValueTypeTraits {
    using Value = void;  // a switch has nothing to bind
};
template <>
struct OptionValueTypeTraits<OptionValueType::FlagSwitch> {
    using Value = bool;
};
template <>
struct OptionValueTypeTraits<OptionValueType::Flag> {
    using Value = bool;
};
template <>
struct OptionValueTypeTraits<OptionValueType::Count> {
    using Value = std::uint64_t;
};
template <>
struct OptionValueTypeTraits<OptionValueType::NarrowText> {
    using Value = std::string;
};
template <>
struct OptionValueTypeTraits<OptionValueType::Text> {
    using Value = std::wstring;
};
template <>
struct OptionValueTypeTraits<OptionValueType::OutputMode> {
    using Value = OutputModeValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::Architecture> {
    using Value = ArchitectureValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::Int32> {
    using Value = std::int32_t;
};
template <>
struct OptionValueTypeTraits<OptionValueType::StartupMode> {
    using Value = StartupModeValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::LoginMode> {
    using Value = LoginModeValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::ApiMode> {
    using Value = ApiModeValue;
};

template <>
struct OptionValueTypeTraits<OptionValueType::ProcedureType> {
    using Value = ProcedureTypeValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::RoutineOwnerType> {
    using Value = RoutineOwnerTypeValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::RoutineOperation> {
    using Value = RoutineOperationValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::RoutineType> {
    using Value = RoutineTypeValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::OptionsLocation> {
    using Value = OptionsLocationValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::LoadType> {
    using Value = LoadTypeValue;
};

template <OptionId Id>
using OptionValue = typename OptionValueTypeTraits<Record(Id).Type>::Value;

// One captioned group of options as the usage shows it, built from records.
// Each use may give the help text; without one the record's text is used.
class OptionGroup {
public:
    // Line length 80, least description width 40, as every usage text.
    explicit OptionGroup(const std::string& caption = {});

    // A switch, or an option whose value stays among the parsed values only.
    template <OptionId Id>
    OptionGroup& Add(const char* help = nullptr)
    {
        return Declare(Id, Semantic<Id>(nullptr), help);
    }
    // An option whose value the parse stores into `target`.
    template <OptionId Id>
    OptionGroup& Add(OptionValue<Id>& target, const char* help = nullptr)
    {
        return Declare(Id, Semantic<Id>(&target), help);
    }
    template <OptionId Id>
    OptionGroup& Require(OptionValue<Id>& target, const char* help = nullptr)
    {
        return Declare(Id, Semantic<Id>(&target)->required(), help);
    }
    // With a default the usage shows as `text`; the option then always counts as given.
    template <OptionId Id>
    OptionGroup& AddWithDefault(OptionValue<Id>& target, const OptionValue<Id>& value, const std::string& text,
                                const char* help = nullptr)
    {
        return Declare(Id, Semantic<Id>(&target)->default_value(value, text), help);
    }

    // An option that one command alone declares, with a value type of its
    // own (the connection settings of add and modify). Fails with a logic
    // error when a record above already declares the long name: an option
    // shared with other commands is added by its OptionId.
    OptionGroup& AddLocal(const char* names, const boost::program_options::value_semantic* semantic, const char* help);

    // Another captioned group, shown under this one's caption.
    OptionGroup& Nest(const OptionGroup& group);

    const boost::program_options::options_description& Description() const noexcept { return m_description; }

private:
    template <OptionId Id>
    static auto* Semantic(OptionValue<Id>* target)
    {
        namespace po = boost::program_options;
        constexpr OptionValueType type = Record(Id).Type;
        if constexpr (type == OptionValueType::Switch) {
            return new po::untyped_value(true);
        } else if constexpr (type == OptionValueType::FlagSwitch) {
            return po::bool_switch(target);
        } else if constexpr (type == OptionValueType::Text) {
            return po::wvalue<std::wstring>(target);
        } else {
            return Utf8Value<OptionValue<Id>>(target);
        }
    }

    OptionGroup& Declare(OptionId id, const boost::program_options::value_semantic* semantic, const char* help);

    boost::program_options::options_description m_description;
};

}  // namespace Orvalin::KelCli
