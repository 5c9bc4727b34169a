#include "KelCli/Commands/Connection/ConnectionOperations.h"

#include <stdexcept>
#include <utility>

#include "CommonLib/AttributeItems.h"
#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Connections/DbcDefaultTemplateTable.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardSetTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Load/LoadTabTable.h"
#include "DaoLib/Objects/ObjCheckoutTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "DaoLib/Projects/ObjProMapTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/Templates/TemHeaderTable.h"
#include "DataTypeMappingLib/StandardDtmSets.h"
#include "KelCli/Commands/Connection/ConnectionDefaultTemplates.h"
#include "KelCli/Commands/Connection/ConnectionShow.h"
#include "KelCli/Commands/Connection/ConnectionTexts.h"
#include "KelCli/Commands/Routines/RoutineFileSteps.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelObjectType/ObjectSubTypes.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

namespace {

constexpr std::int32_t ConnectionObjectType = 11;

bool NonEmpty(const ConnectionOptionValues::Text& text)
{
    return text && !text->empty();
}

[[noreturn]] void Fail(const char* text)
{
    throw std::runtime_error(text);
}

// The object row of a connection's name; fails when no object has the name
// or the object is not a connection.
Dao::ObjObjectTableRow RequireConnectionObject(IDataAccessLayer& layer, const std::wstring& name)
{
    const auto object = Dao::ZeroOrOneRow(layer.GetObjObjectTable()->GetByName(name));
    if (!object) {
        FailNaming("No object exists named ", name);
    }
    if (object->oo_type_key.IsNull() || object->oo_type_key.Value() != ConnectionObjectType) {
        FailNaming("An object exists named ", name, " but it is not a connection");
    }
    return *object;
}

}  // namespace

Dao::DbcConnectTableRow RequireConnection(IDataAccessLayer& layer, const std::wstring& name)
{
    const auto row = Dao::ZeroOrOneRow(layer.GetDbcConnectTable()->SelectByName(name));
    if (!row) {
        FailNaming("No connection exists named ", name);
    }
    return *row;
}

ConnectionOperations::ConnectionOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag)
    : m_repository(repository), m_cancelFlag(cancelFlag)
{}

std::optional<std::wstring> ConnectionOperations::CheckConnectionTypeRules(const ConnectionOptionValues& values,
                                                                           bool typeRequired)
{
    if (!values.ConType) {
        if (typeRequired) {
            Fail("A connection type must be specified");
        }
        return std::nullopt;
    }
    switch (*values.ConType) {
        case ConnectionType::Database:
            if (!NonEmpty(values.OdbcSource)) {
                Fail("A connection type of Database requires an ODBC DSN to be specified");
            }
            break;
        case ConnectionType::Odbc:
            if (!NonEmpty(values.OdbcSource)) {
                Fail("A connection type of Odbc requires an ODBC DSN to be specified");
            }
            if (!NonEmpty(values.WorkDir)) {
                Fail("A connection type of Odbc requires a work directory to be specified");
            }
            break;
        case ConnectionType::UnixLinux:
        case ConnectionType::Hadoop:
            if (!NonEmpty(values.CommandPrompt)) {
                Fail("A connection type of Unix/Hadoop requires a command prompt to be specified");
            }
            if (!values.ShellType) {
                Fail("A connection type of Unix/Hadoop requires a shell type to be specified");
            }
            if (*values.ShellType == ShellType::Ssh && !NonEmpty(values.SshCommand)) {
                Fail("A connection type of Unix/Hadoop that uses SSH requires a SSH command line to be specified");
            }
            break;
        case ConnectionType::Windows:
            if (!NonEmpty(values.WorkDir)) {
                Fail("A connection type of Windows requires a work directory to be specified");
            }
            break;
        default:
            break;
    }
    const auto code = ConnectionTypeCode(*values.ConType);
    if (!code) {
        return std::nullopt;
    }
    return std::wstring(1, *code);
}

std::optional<std::int32_t> ConnectionOperations::ResolveDataTypeMappingSetKey(const ConnectionOptionValues& values)
{
    if (!NonEmpty(values.DtmSetName)) {
        return std::nullopt;
    }
    if (const auto builtIn = DataTypeMapping::FindStaticDtmSetByName(*values.DtmSetName)) {
        return builtIn->key;
    }
    const auto row =
        Dao::ZeroOrOneRow(m_repository.GetDataAccessLayer().GetMetaWizardSetTable()->GetByName(*values.DtmSetName, -1));
    if (!row) {
        FailNaming("No data type mapping set exists named ", *values.DtmSetName);
    }
    return row->mws_wizard_set_key.Value();
}

Dao::DbcConnectOptionalColumnValues ConnectionOperations::BuildColumns(ConnectionOptionValues& values,
                                                                       bool typeRequired, bool defaultMethod)
{
    Dao::DbcConnectOptionalColumnValues columns;
    columns.dc_type = CheckConnectionTypeRules(values, typeRequired);
    columns.dc_method = values.Method;
    if (!columns.dc_method && defaultMethod) {
        columns.dc_method = L"IP";
    }
    columns.dc_wizard_set_key = ResolveDataTypeMappingSetKey(values);
    if (values.DbType) {
        if (*values.DbType == RdbmsType::Local) {
            Fail("Unexpected database type specified");
        }
        columns.dc_db_type_ind = static_cast<std::int32_t>(*values.DbType);
    } else if (values.ConType &&
               (*values.ConType == ConnectionType::Database || *values.ConType == ConnectionType::Odbc)) {
        Fail("A database type is required for connections of type Database and ODBC");
    }
    // Every name the table-attribute rows will look up must name something
    // before anything is written.
    values.CheckTableAttributeNames(m_repository.GetDataAccessLayer());

    columns.dc_telnet_attributes = values.FormatTelnetAttributes();
    columns.dc_attributes = values.FormatGeneralAttributes();
    columns.dc_connect_string = values.FormatConnectString();
    columns.dc_authentication = values.FormatAuthentication();

    columns.dc_host_id = values.HostId;
    columns.dc_dblink_id = values.DbLinkId;
    columns.dc_database_id = values.DbId;
    columns.dc_odbc_source = values.OdbcSource;
    columns.dc_extract_userid = values.StoredForms[static_cast<std::size_t>(Credential::ExtractUserId)];
    columns.dc_extract_pwd = values.StoredForms[static_cast<std::size_t>(Credential::ExtractPassword)];
    columns.dc_admin_userid = values.StoredForms[static_cast<std::size_t>(Credential::AdminUserId)];
    columns.dc_admin_pwd = values.StoredForms[static_cast<std::size_t>(Credential::AdminPassword)];
    columns.dc_work_dir = values.WorkDir;
    columns.dc_database_home = values.DbHome;
    columns.dc_pre_login_act = values.PreLoginAct;
    columns.dc_login_prompt = values.LoginPrompt;
    columns.dc_password_prompt = values.PwdPrompt;
    columns.dc_post_login_act = values.PostLoginAct;
    columns.dc_command_prompt = values.CommandPrompt;
    columns.dc_server = values.Server;
    std::optional<std::wstring>* docs[ConnectionDocumentationCount] = {
        &columns.dc_doc_1,  &columns.dc_doc_2,  &columns.dc_doc_3,  &columns.dc_doc_4,
        &columns.dc_doc_5,  &columns.dc_doc_6,  &columns.dc_doc_7,  &columns.dc_doc_8,
        &columns.dc_doc_9,  &columns.dc_doc_10, &columns.dc_doc_11, &columns.dc_doc_12,
        &columns.dc_doc_13, &columns.dc_doc_14, &columns.dc_doc_15, &columns.dc_doc_16};
    for (std::size_t i = 0; i < ConnectionDocumentationCount; ++i) {
        *docs[i] = values.Doc[i];
    }
    return columns;
}

void ConnectionOperations::TakeVersion(std::int32_t key, const std::wstring& name, const std::wstring& description)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    const AutoVersion version{key, name, ConnectionObjectType, description, L"", [&layer, key](std::int32_t number) {
                                  layer.GetDbcConnectTable()->CopyToVersion(number, key);
                                  layer.GetDbcDefaultTemplateTable()->CopyToVersion(number, key);
                              }};
    TakeAutoVersion(layer, version, nullptr);
}

void ConnectionOperations::Add(ConnectionOptionValues& values, bool disableVersioning)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    // Object names are looked up and inserted in one turn.
    NameTurn turn(m_repository, ObjectNamesTable);
    if (Dao::ZeroOrOneRow(layer.GetObjObjectTable()->GetByName(values.Name))) {
        FailNaming("An object already exists named ", values.Name);
    }
    const Dao::DbcConnectOptionalColumnValues columns = BuildColumns(values, true, true);

    Rdbms::Transaction transaction(m_repository.GetConnection());
    const std::int32_t key = layer.GetObjObjectTable()->Insert(values.Name, ConnectionObjectType, 0, 0, L"", L"Y", 0);
    if (key < 1) {
        FailNaming("Unable to add a new object named ", values.Name);
    }
    layer.GetDbcConnectTable()->Insert(key, values.Name, columns);
    values.StoreTableAttributes(layer);
    if (!disableVersioning) {
        TakeVersion(key, values.Name, L"Auto version on connection add ");
    }
    transaction.Commit();
    turn.Commit();
}

void ConnectionOperations::Modify(ConnectionOptionValues& values, bool disableVersioning)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    // Looked up in the turn: a modify beside a delete finds the connection
    // there or gone.
    NameTurn turn(m_repository, ObjectNamesTable);
    const auto object = Dao::ZeroOrOneRow(layer.GetObjObjectTable()->GetByName(values.Name));
    if (!object) {
        FailNaming("No object exists named ", values.Name);
    }
    const std::int32_t key = object->oo_obj_key.Value();
    Dao::DbcConnectOptionalColumnValues columns = BuildColumns(values, false, false);

    const auto stored = Dao::ZeroOrOneRow(layer.GetDbcConnectTable()->SelectByName(values.Name));
    if (!stored) {
        FailNaming("Unable to retrieve data for the connection named ", values.Name);
    }
    const auto merge = [](std::optional<std::wstring>& column, const Dao::TextColumn& storedColumn, auto merger) {
        const auto storedText = Rdbms::ToOptionalWString(storedColumn);
        if (column && storedText) {
            column = merger(*column, *storedText);
        }
    };
    merge(columns.dc_telnet_attributes, stored->dc_telnet_attributes, MergeTelnetAttributes);
    merge(columns.dc_attributes, stored->dc_attributes, [&values](const std::wstring& n, const std::wstring& s) {
        return MergeGeneralAttributes(n, s, values.Named);
    });
    merge(columns.dc_connect_string, stored->dc_connect_string, MergeConnectString);
    merge(columns.dc_authentication, stored->dc_authentication, MergeAuthentication);

    Rdbms::Transaction transaction(m_repository.GetConnection());
    layer.GetDbcConnectTable()->Update(key, columns);
    values.StoreTableAttributes(layer);
    if (!disableVersioning) {
        TakeVersion(key, values.Name, L"Auto version on connection modify ");
    }
    transaction.Commit();
    turn.Commit();
}

void ConnectionOperations::Delete(const std::wstring& name, bool disableVersioning)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    // The connection is looked up and deleted with its targets in the turn
    // of the object names, which an add of a target takes too: a second
    // delete finds it gone, and no target is left of it.
    NameTurn turn(m_repository, ObjectNamesTable);
    const Dao::ObjObjectTableRow object = RequireConnectionObject(layer, name);
    const std::int32_t key = object.oo_obj_key.Value();

    Rdbms::Transaction transaction(m_repository.GetConnection());
    if (!disableVersioning) {
        TakeVersion(key, name, L"Auto version on connection delete ");
    }
    layer.GetDbcConnectTable()->Delete(key);
    layer.GetObjObjectTable()->ResetTargetKeysOfConnection(key);
    layer.GetDbcTargetTable()->DeleteByConnectionKey(key);
    layer.GetObjCheckoutTable()->DeleteByObjKey(key);
    layer.GetObjProMapTable()->DeleteByObjKey(key);
    layer.GetObjObjectTable()->DeleteByObjKey(key);
    layer.GetTableAttributesTable()->DeleteByObjKey(key);
    transaction.Commit();
    turn.Commit();
}

bool ConnectionOperations::Rename(const std::wstring& oldName, const std::wstring& newName)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    // The connection and the new name are looked up and the name written in
    // one turn.
    NameTurn turn(m_repository, ObjectNamesTable);
    const Dao::DbcConnectTableRow connection = RequireConnection(m_repository.GetDataAccessLayer(), oldName);
    const std::wstring current = Rdbms::ToOptionalWString(connection.dc_name).value_or(L"");
    if (current == newName) {
        return false;
    }
    // Object names are unique whatever the object's type; a change of letter
    // case alone meets only the connection itself.
    if (!EqualsIgnoreAsciiCase(std::wstring_view(current), std::wstring_view(newName)) &&
        Dao::ZeroOrOneRow(layer.GetObjObjectTable()->GetByName(newName))) {
        FailNaming("An object already exists named ", newName);
    }
    Rdbms::Transaction transaction(m_repository.GetConnection());
    layer.GetDbcConnectTable()->Rename(oldName, newName);
    layer.GetObjObjectTable()->UpdateNameByObjKey(connection.dc_obj_key.Value(), newName);
    transaction.Commit();
    turn.Commit();
    return true;
}

std::vector<std::wstring> ConnectionOperations::ListAll(ProgressSequence& progress)
{
    CancellationCheck cancellation(m_cancelFlag);
    std::vector<std::wstring> names;
    const auto rows = m_repository.GetDataAccessLayer().GetDbcConnectTable()->SelectAll();
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        progress.ReportIfDue(L"Transforming record set");
        names.push_back(Rdbms::ToOptionalWString(rows->Current().dc_name).value_or(L""));
    }
    return names;
}

ConnectionUsage ConnectionOperations::GetUsage(const std::wstring& name)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    RequireConnectionObject(layer, name);
    ConnectionUsage usage;
    usage.IsMetadataRepository = IsMetadataRepositoryConnection(name);
    usage.HasLoadTables = layer.GetLoadTabTable()->CountByConnectionName(name) != 0;
    return usage;
}

bool ConnectionOperations::IsMetadataRepositoryConnection(const std::wstring& name)
{
    const Dao::DbcConnectTableRow row = RequireConnection(m_repository.GetDataAccessLayer(), name);
    const auto attributes = Rdbms::ToOptionalWString(row.dc_attributes);
    return attributes && MarksRepositoryConnection(*attributes);
}

ConnectionShowRecord ConnectionOperations::Show(const std::wstring& name, const RepositoryIdentity& repository)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    const Dao::DbcConnectTableRow row = RequireConnection(m_repository.GetDataAccessLayer(), name);
    return BuildConnectionShowRecord(layer, row, repository);
}

std::wstring ConnectionOperations::CheckDefaultTemplateCombination(const Dao::DbcConnectTableRow& connection,
                                                                   ObjectType objectType, ObjectSubType subType,
                                                                   OperationType operation)
{
    const std::int32_t repositoryType = m_repository.GetRdbmsType();
    const wchar_t code = GetObjectSubTypeCode(static_cast<MetadataRepositoryType>(repositoryType), objectType, subType);
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    const DefaultTemplates templates(repositoryType, connection, *layer.GetObjTypeTable(),
                                     *layer.GetDbcDefaultTemplateTable());
    if (!templates.Contains(static_cast<std::int32_t>(objectType), code, operation)) {
        Fail(
            "Invalid combination of metadata repository type, object type, object sub type and operation type. "
            "The show sub-command can be used to list the valid combinations.");
    }
    return std::wstring(1, code);
}

void ConnectionOperations::SetDefaultTemplate(const std::wstring& connectionName, ObjectType objectType,
                                              ObjectSubType subType, OperationType operation,
                                              const std::wstring& templateName)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    // A connection's default templates are its own rows: written in the turn
    // its delete takes.
    NameTurn turn(m_repository, ObjectNamesTable);
    const Dao::DbcConnectTableRow connection = RequireConnection(m_repository.GetDataAccessLayer(), connectionName);
    const auto found = Dao::ZeroOrOneRow(layer.GetTemHeaderTable()->GetByName(templateName));
    if (!found) {
        FailNaming("No template exists named ", templateName);
    }
    const std::int32_t templateKey = found->th_obj_key.Value();
    const std::wstring subTypeCode = CheckDefaultTemplateCombination(connection, objectType, subType, operation);
    const std::wstring operationCode(1, OperationCode(operation));
    const std::int32_t connectionKey = connection.dc_obj_key.Value();
    const auto type = static_cast<std::int32_t>(objectType);

    // The stored row is found as the show finds it (and as the update below
    // matches it): the sub type in any letter case.
    auto defaults = layer.GetDbcDefaultTemplateTable();
    const bool existing =
        !defaults->GetByCombination(connectionKey, type, subTypeCode, operationCode, std::nullopt)->AtEnd();
    if (existing) {
        defaults->UpdateTemplateKey(connectionKey, type, subTypeCode, templateKey, operationCode, std::nullopt);
    } else {
        defaults->Insert(connectionKey, type, subTypeCode, templateKey, operationCode, std::nullopt);
    }
    turn.Commit();
}

void ConnectionOperations::ClearDefaultTemplate(const std::wstring& connectionName, ObjectType objectType,
                                                ObjectSubType subType, OperationType operation)
{
    IDataAccessLayer& layer = m_repository.GetDataAccessLayer();
    NameTurn turn(m_repository, ObjectNamesTable);
    const Dao::DbcConnectTableRow connection = RequireConnection(m_repository.GetDataAccessLayer(), connectionName);
    const std::wstring subTypeCode = CheckDefaultTemplateCombination(connection, objectType, subType, operation);
    layer.GetDbcDefaultTemplateTable()->DeleteByCombination(connection.dc_obj_key.Value(),
                                                            static_cast<std::int32_t>(objectType), subTypeCode,
                                                            std::wstring(1, OperationCode(operation)), std::nullopt);
    turn.Commit();
}

}  // namespace Orvalin::KelCli
