#include "KelCli/Commands/Connection/ConnectionCommands.h"
#include "CommonLib/TextHelpers.h"

#include <stdexcept>
#include <vector>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Commands/Connection/ConnectionOperations.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"
#include "KelCli/Commands/ForceCheck.h"
#include "KelObjectType/ObjectSubTypes.h"

namespace Orvalin::KelCli {

namespace {

constexpr const char* ExistingConnectionHelp = "The name of an existing connection";
constexpr const char* ForceHelp =
    "Force the deletion of a meta connection, or a connection that's in use by one or more load tables";
constexpr const wchar_t* Unrecognised = L"(unrecognised)";

// Refuses, without --force, to delete or rename a connection that the
// repository or load tables use; `verb` is "delete" or "rename".
void CheckForce(const Command& command, const ConnectionUsage& usage, const char* verb)
{
    std::string reasons;
    if (usage.IsMetadataRepository) {
        reasons += "Connection is a metadata repository. ";
    }
    if (usage.HasLoadTables) {
        reasons += "Connection is in use by one or more load tables. ";
    }
    RefuseWithoutForce(command, reasons, verb);
}

}  // namespace

// ------------------------------------------------------------------ list-all

ConnectionListAllCommand::ConnectionListAllCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{}

VerbOutcome ConnectionListAllCommand::Work(VerbRun& run)
{
    ConnectionOperations operations(run.Repository(), Context().CancelFlag());
    const std::vector<std::wstring> names = operations.ListAll(run.Progress());
    run.BeginRecordSet(L"Connections");
    for (const std::wstring& name : names) {
        run.NextRecord(L"Connection")->WriteString(L"Name", name);
    }
    const std::wstring done = L"Listing all connections succeeded";
    return {{done}, done, ApiAudit(L"Selecting all connections in the meta", 0, 0, 0)};
}

// ------------------------------------------------------------ add and modify

ConnectionSettingsCommand::ConnectionSettingsCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    const std::vector<OptionGroup> groups = BuildConnectionOptionGroups(m_arguments);
    std::vector<const OptionGroup*> shown;
    for (const OptionGroup& group : groups) {
        shown.push_back(&group);
    }
    SetOwnOptionGroups(shown);
}

ConnectionAddCommand::ConnectionAddCommand(const CommandRow& row, ExecutionContext& context)
    : ConnectionSettingsCommand(row, context)
{}

std::wstring ConnectionAddCommand::AboutTo() const
{
    return L"About to add a connection named [" + m_arguments.Name + L"]";
}

VerbOutcome ConnectionAddCommand::Work(VerbRun& run)
{
    ConnectionOptionValues values = MakeConnectionOptionValues(m_arguments, Variables());
    ConnectionOperations(run.Repository(), Context().CancelFlag()).Add(values, m_arguments.DisableVersioning);
    return {{L"A new connection named " + InDoubleQuotes(m_arguments.Name) + L" was inserted into " +
             Context().LoginInfo().Describe()},
            L"Adding a connection succeeded",
            ApiAudit(L"Inserted a new Connection into the meta", 1, 0, 0)};
}

ConnectionModifyCommand::ConnectionModifyCommand(const CommandRow& row, ExecutionContext& context)
    : ConnectionSettingsCommand(row, context)
{}

std::wstring ConnectionModifyCommand::AboutTo() const
{
    return L"About to modify the connection [" + m_arguments.Name + L"]";
}

VerbOutcome ConnectionModifyCommand::Work(VerbRun& run)
{
    ConnectionOptionValues values = MakeConnectionOptionValues(m_arguments, Variables());
    ConnectionOperations(run.Repository(), Context().CancelFlag()).Modify(values, m_arguments.DisableVersioning);
    return {{L"The existing connection " + InDoubleQuotes(m_arguments.Name) + L" was updated within " +
             Context().LoginInfo().Describe()},
            L"Modifying the connection succeeded",
            ApiAudit(L"Updating a connection in the meta", 0, 1, 0)};
}

// -------------------------------------------------------------------- delete

ConnectionDeleteCommand::ConnectionDeleteCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::Name>(m_name, ExistingConnectionHelp)
        .Add<OptionId::ForceF>(ForceHelp)
        .Add<OptionId::DisableVersioning>(m_disableVersioning);
}

std::wstring ConnectionDeleteCommand::AboutTo() const
{
    return L"About to delete connection [" + m_name + L"]";
}

VerbOutcome ConnectionDeleteCommand::Work(VerbRun& run)
{
    ConnectionOperations operations(run.Repository(), Context().CancelFlag());
    CheckForce(*this, operations.GetUsage(m_name), "delete");
    operations.Delete(m_name, m_disableVersioning);
    return {{L"The connection " + InDoubleQuotes(m_name) + L" was deleted from " + Context().LoginInfo().Describe()},
            L"Deleting the connection succeeded",
            ApiAudit(L"Deleting a connection from the meta", 0, 0, 1)};
}

// -------------------------------------------------------------------- rename

ConnectionRenameCommand::ConnectionRenameCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Require<OptionId::OldName>(m_oldName, ExistingConnectionHelp)
        .Require<OptionId::NewName>(m_newName, "The name to rename the connection to")
        .Add<OptionId::ForceF>(ForceHelp);
}

std::wstring ConnectionRenameCommand::AboutTo() const
{
    return L"About to rename a connection from [" + m_oldName + L"] to [" + m_newName + L"] within the repo " +
           Context().LoginInfo().Describe();
}

VerbOutcome ConnectionRenameCommand::Work(VerbRun& run)
{
    ConnectionOperations operations(run.Repository(), Context().CancelFlag());
    CheckForce(*this, operations.GetUsage(m_oldName), "rename");
    const std::wstring repository = Context().LoginInfo().Describe();
    if (!operations.Rename(m_oldName, m_newName)) {
        // The name is the connection's already: nothing is said to have been renamed.
        return {{L"The connection " + InDoubleQuotes(m_oldName) + L" already has the name " +
                 InDoubleQuotes(m_newName) + L"; nothing was changed within the meta " + repository},
                L"Renaming the connection succeeded",
                ApiAudit(L"Renamed a connection into the meta", 0, 0, 0,
                         L"Success. The connection " + m_oldName + L" already has the name " + m_newName)};
    }
    return {{L"The connection " + InDoubleQuotes(m_oldName) + L" was renamed to " + InDoubleQuotes(m_newName) +
             L" within the meta " + repository},
            L"Renaming the connection succeeded",
            ApiAudit(L"Renamed a connection into the meta", 0, 1, 0,
                     L"Success. Renamed the connection " + m_oldName + L" to " + m_newName)};
}

// ---------------------------------------------------------------------- show

namespace {

using Text = ConnectionOptionValues::Text;

void WriteText(const RecordScope& record, const wchar_t* label, const Text& value)
{
    if (value) {
        record->WriteString(label, *value);
    }
}

// A secret is never printed: only whether the connection holds one.
void WriteSecret(const RecordScope& record, const wchar_t* label, const Text& value)
{
    if (value) {
        record->WriteString(label, value->empty() ? std::wstring() : std::wstring(L"(supplied)"));
    }
}

void WriteBool(const RecordScope& record, const wchar_t* label, const std::optional<bool>& value)
{
    if (value) {
        record->WriteBool(label, *value);
    }
}

void WriteLong(const RecordScope& record, const wchar_t* label, const std::optional<std::int32_t>& value)
{
    if (value) {
        record->WriteLong(label, *value);
    }
}

void WriteArchitecture(const RecordScope& record, const wchar_t* label, const std::optional<Architecture>& value)
{
    if (value) {
        record->WriteString(label, ArchitectureToString(*value) + L"-bit");
    }
}

template <typename Value>
void WriteNamed(const RecordScope& record, const wchar_t* label, const std::optional<Value>& value,
                std::initializer_list<const wchar_t*> names)
{
    if (!value) {
        return;
    }
    const auto index = static_cast<std::int64_t>(*value);
    record->WriteString(
        label, index >= 0 && index < static_cast<std::int64_t>(names.size()) ? names.begin()[index] : Unrecognised);
}

void WriteShowRecords(VerbRun& run, const ConnectionShowRecord& record, std::int32_t repositoryType)
{
    const ConnectionOptionValues& v = record.Values;
    run.BeginRecordSet(L"Connection");
    {
        const RecordScope general = run.Record(L"General");
        general->WriteString(L"Name", v.Name);
        if (v.ConType) {
            general->WriteString(L"Type", ConnectionTypeToString(*v.ConType).value_or(Unrecognised));
        }
        WriteText(general, L"Method", v.Method);
        WriteText(general, L"HostId", v.HostId);
        WriteText(general, L"DB Link Id", v.DbLinkId);
        WriteText(general, L"Database Id", v.DbId);
        WriteText(general, L"Odbc Source", v.OdbcSource);
        WriteArchitecture(general, L"Odbc Source Arch", v.OdbcSourceArch);
        WriteText(general, L"Extract User Id", v.CredentialText(Credential::ExtractUserId));
        WriteSecret(general, L"Extract Password", v.CredentialText(Credential::ExtractPassword));
        WriteText(general, L"Admin User Id", v.CredentialText(Credential::AdminUserId));
        WriteSecret(general, L"Admin Password", v.CredentialText(Credential::AdminPassword));
        WriteText(general, L"Work Dir", v.WorkDir);
        WriteText(general, L"Database Home", v.DbHome);
        WriteText(general, L"Pre Login Act", v.PreLoginAct);
        WriteText(general, L"Login Prompt", v.LoginPrompt);
        WriteText(general, L"Password Prompt", v.PwdPrompt);
        WriteText(general, L"Post Login Act", v.PostLoginAct);
        WriteText(general, L"Command Prompt", v.CommandPrompt);
        WriteText(general, L"Server", v.Server);
        for (std::size_t i = 0; i < ConnectionDocumentationCount; ++i) {
            WriteText(general, (L"Doc" + std::to_wstring(i + 1)).c_str(), v.Doc[i]);
        }
        WriteText(general, L"DTM Set Name", v.DtmSetName);
        if (v.DbType) {
            general->WriteString(L"Database Type", TargetTypeToString(*v.DbType).value_or(Unrecognised));
        }
    }
    {
        const RecordScope targets = run.Record(L"Targets");
        for (const std::wstring& name : record.TargetNames) {
            targets->WriteString(L"Name", name);
        }
    }
    {
        const RecordScope telnet = run.Record(L"Telnet");
        WriteNamed(telnet, L"Shell Type", v.ShellType, {L"Ssh", L"Telnet"});
        WriteText(telnet, L"Server", v.SshCommand);
    }
    {
        const RecordScope a = run.Record(L"Attributes");
        WriteBool(a, L"Meta Repository", v.MetaRepo);
        WriteText(a, L"Notes", v.Notes);
        WriteText(a, L"Default Load Type", v.DefaultLoadType);
        WriteText(a, L"Default Load Script Connection", v.DefaultLoadScriptConnection);
        WriteText(a, L"Default Update Script Connection", v.DefUpdateScriptCon);
        WriteText(a, L"Default Pre Load Action", v.DefPreLoadAction);
        WriteText(a, L"Display Data Sql", v.DisplayDataSql);
        WriteText(a, L"Row Count Sql", v.RowCountSql);
        WriteText(a, L"Row Count Sql Bulk", v.RowCountSqlBulk);
        WriteText(a, L"Drop Table Sql", v.DropTableSql);
        WriteText(a, L"Drop View Sql", v.DropViewSql);
        WriteText(a, L"Truncate Sql", v.TruncateSql);
        WriteText(a, L"Database Server", v.DbServer);
        WriteText(a, L"Database Port", v.DbPort);
        WriteText(a, L"Function Set", v.FunctionSet);
        WriteText(a, L"Load Host Id", v.LoadHostId);
        WriteLong(a, L"Load Port Start", v.LoadPortStart);
        WriteLong(a, L"Load Port End", v.LoadPortEnd);
        WriteText(a, L"SSIS Staging DB", v.SsisStagingDb);
        WriteBool(a, L"SSIS Use Col Name", v.SsisUseColName);
        WriteText(a, L"Def Browser Schema", v.DefBrowserSchema);
        WriteText(a, L"Script Shell", v.ScriptShell);
        WriteText(a, L"TPT Hadoop Host", v.TptHadoopHost);
        WriteText(a, L"TPT Odbc Source", v.TptOdbcSource);
        WriteArchitecture(a, L"TPT Odbc Source Arch", v.TptOdbcSourceArch);
        WriteText(a, L"MSAS Db Client Version", v.MsasDbClientVersion);
        WriteBool(a, L"Create Indexes", v.CreateIndexes);
    }
    {
        const RecordScope connect = run.Record(L"Connect");
        WriteText(connect, L"SSIS OLE DB", v.SsisOleDb);
        WriteText(connect, L"SSIS SQL PDW", v.SsisSqlPdw);
        WriteText(connect, L"SSAS Connection String", v.Ssas);
        WriteText(connect, L"JDBC Connect String", v.JdbcConString);
        WriteText(connect, L"JDBC Driver Class", v.JdbcDriverClass);
    }
    {
        const RecordScope auth = run.Record(L"Authentication");
        WriteText(auth, L"TD Wallet User Id", v.CredentialText(Credential::TdWalletUserId));
        WriteSecret(auth, L"TD Wallet String", v.CredentialText(Credential::TdWalletString));
        WriteText(auth, L"JDBC User Id", v.CredentialText(Credential::JdbcUserId));
        WriteSecret(auth, L"JDBC Password", v.CredentialText(Credential::JdbcPassword));
        WriteNamed(auth, L"Def Odbc User", v.DefOdbcUser, {L"NotSet", L"Extract", L"TdWallet"});
        const wchar_t* const modeLabels[CredentialCount] = {L"Ext User Sec Mode",       L"Ext Password Sec Mode",
                                                            L"Admin User Sec Mode",     L"Admin Password Sec Mode",
                                                            L"TD Wallet User Sec Mode", L"TD Wallet String Sec Mode",
                                                            L"JDBC User Sec Mode",      L"JDBC Password Sec Mode"};
        for (std::size_t i = 0; i < CredentialCount; ++i) {
            WriteNamed(auth, modeLabels[i], v.SecModes[i], {L"Unencrypted", L"Encrypted"});
        }
    }
    {
        const RecordScope more = run.Record(L"Additional Properties");
        WriteText(more, L"Default Load Script Template", v.DefaultLoadScriptTemplate);
        WriteText(more, L"Default Table Create DDL Template", v.DefTableCreateDdlTem);
        WriteText(more, L"Default View Create DDL Template", v.DefViewCreateDdlTem);
        WriteText(more, L"Default Table Alter DDL Template", v.DefTableAlterDdlTem);
        WriteText(more, L"Default Index Create DDL Template", v.DefIndexCreateDdlTem);
        WriteText(more, L"Default Index Drop DDL Template", v.DefIndexDropDdlTem);
        WriteText(more, L"Connection Information Procedure", v.ConInfoProc);
        WriteText(more, L"Default Pre-load SQL statement", v.DefPreLoadSql);
    }
    const auto metaType = static_cast<MetadataRepositoryType>(repositoryType);
    for (const auto& [type, subTypes] : record.Templates.Entries()) {
        const RecordScope templates = run.Record(ObjectTypeDisplayName(type) + L" Default Templates");
        for (const auto& [code, operations] : subTypes) {
            const std::wstring prefix =
                ObjectSubTypeToString(GetObjectSubType(metaType, static_cast<ObjectType>(type), code));
            for (const auto& [operation, entry] : operations) {
                templates->WriteString(prefix + L"_OperationType", entry.OperationText);
                templates->WriteString(prefix + L"_TemplateKey",
                                       entry.TemplateKey ? std::to_wstring(*entry.TemplateKey) : L"(none)");
                templates->WriteString(prefix + L"_TemplateName", entry.TemplateName.value_or(L"(none)"));
            }
        }
    }
}

}  // namespace

ConnectionShowCommand::ConnectionShowCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::Name>(m_name, ExistingConnectionHelp);
}

std::wstring ConnectionShowCommand::AboutTo() const
{
    return L"About to show connection [" + m_name + L"]";
}

VerbOutcome ConnectionShowCommand::Work(VerbRun& run)
{
    IMetadataRepository& repository = run.Repository();
    const LoginArguments& login = Context().LoginInfo();
    const RepositoryIdentity identity{static_cast<RdbmsType>(repository.GetRdbmsType()), login.Dsn, login.Database};
    const ConnectionShowRecord record = ConnectionOperations(repository, Context().CancelFlag()).Show(m_name, identity);
    WriteShowRecords(run, record, repository.GetRdbmsType());
    const std::wstring done = L"Showing the connection succeeded";
    return {{done}, done, ApiAudit(L"Selecting a specific connection from the meta", 0, 0, 0)};
}

// ---------------------------------------------------------- default templates

ConnectionDefaultTemplateCommand::ConnectionDefaultTemplateCommand(const CommandRow& row, ExecutionContext& context,
                                                                   bool withTemplate)
    : VerbCommand(row, context), m_withTemplate(withTemplate)
{
    namespace po = boost::program_options;
    Options()
        .Require<OptionId::ConnectionName>(m_connectionName, ExistingConnectionHelp)
        .AddLocal("obj-type", Utf8Value(&m_objectType)->required(),
                  "The type of object. Must be one of Agg, Custom1, Custom2, Dim, DimView, Export, Fact, FactKpi, "
                  "Hub, Join, Link, Load, Normal, Ods, Retro, RetroCopy, Satellite, Stage or View.")
        .AddLocal("obj-sub-type", Utf8Value(&m_subType),
                  "Optional. The sub type of object. Must be one of Aggregate, ChangingDimension, Copy, DataStore, "
                  "DataVaultStage, Definition, Detail, Dimension, DimensionJoinTable, DimensionView, "
                  "ExchangePartition, FactJoinTable, FactView, History, HistoryTable, JoinIndex, JoinTable, Kpi, "
                  "MappingTable, MappingView, ModelTable, ModelView, Normalized, OtherTableView, PreviousDimension, "
                  "RangedDimension, Rollup, ScriptBasedExport, Stage, Summary, Time, TimeDimension, "
                  "UserDefinedView, View, WorkTable, WorkView.")
        .AddLocal("op-type", Utf8Value(&m_operation)->required(),
                  "The type of operation. Must be one of CustomRoutine, ExportScript, LoadScript or UpdateRoutine.");
    if (withTemplate) {
        Options().Require<OptionId::TemplateName>(m_templateName, "The name of an existing template");
    }
}

std::wstring ConnectionDefaultTemplateCommand::TypeText() const
{
    return ObjectTypeDisplayName(m_objectType.value);
}

std::wstring ConnectionDefaultTemplateCommand::SubTypeText() const
{
    return ObjectSubTypeToString(m_subType.value);
}

std::wstring ConnectionDefaultTemplateCommand::OperationText() const
{
    return OperationTypeToString(m_operation.value);
}

std::wstring ConnectionDefaultTemplateCommand::Detail() const
{
    std::wstring text =
        L"ObjType=[" + TypeText() + L"], ObjSubType=[" + SubTypeText() + L"], OpType=[" + OperationText() + L"]";
    if (m_withTemplate) {
        text += L", TemplateName=[" + m_templateName + L"]";
    }
    return text;
}

ConnectionSetDefaultTemplateCommand::ConnectionSetDefaultTemplateCommand(const CommandRow& row,
                                                                         ExecutionContext& context)
    : ConnectionDefaultTemplateCommand(row, context, true)
{}

std::wstring ConnectionSetDefaultTemplateCommand::AboutTo() const
{
    return L"About to set a default template on the connection [" + m_connectionName + L"]. " + Detail();
}

VerbOutcome ConnectionSetDefaultTemplateCommand::Work(VerbRun& run)
{
    ConnectionOperations(run.Repository(), Context().CancelFlag())
        .SetDefaultTemplate(m_connectionName, static_cast<ObjectType>(m_objectType.value), m_subType.value,
                            m_operation.value, m_templateName);
    ApiAudit audit(L"Setting a default template on a connection in the meta", 0, 1, 0);
    audit.Name = L"ConnectionSetDefaultTemplateCommand";
    return {
        {L"The existing connection " + InDoubleQuotes(m_connectionName) + L" was updated within " +
         Context().LoginInfo().Describe() + L".\nThe template " + m_templateName +
         L" was set as the default template for object type " + TypeText() + L", sub object type " + SubTypeText() +
         L", for operation type " + OperationText() + L"."},
        L"Setting a default template for a connection succeeded. Connection=[" + m_connectionName + L"], " + Detail(),
        audit};
}

ConnectionClearDefaultTemplateCommand::ConnectionClearDefaultTemplateCommand(const CommandRow& row,
                                                                             ExecutionContext& context)
    : ConnectionDefaultTemplateCommand(row, context, false)
{}

std::wstring ConnectionClearDefaultTemplateCommand::AboutTo() const
{
    return L"About to clear a default template on the connection [" + m_connectionName + L"]. " + Detail();
}

VerbOutcome ConnectionClearDefaultTemplateCommand::Work(VerbRun& run)
{
    ConnectionOperations(run.Repository(), Context().CancelFlag())
        .ClearDefaultTemplate(m_connectionName, static_cast<ObjectType>(m_objectType.value), m_subType.value,
                              m_operation.value);
    ApiAudit audit(L"Clearing a default template on a connection in the meta", 0, 1, 0);
    audit.Name = L"ConnectionClearDefaultTemplateCommand";
    return {
        {L"The existing connection " + InDoubleQuotes(m_connectionName) + L" was updated within " +
         Context().LoginInfo().Describe() + L".\nThe default template was cleared for object type " + TypeText() +
         L", sub object type " + SubTypeText() + L", for operation type " + OperationText() + L"."},
        L"Clearing a default template for a connection succeeded. Connection=[" + m_connectionName + L"], " + Detail(),
        audit};
}

}  // namespace Orvalin::KelCli
