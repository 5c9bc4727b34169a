// The creation of a new repository: its objects from the definition files,
// its default rows and connections, its procedures and function sets, in a
// fixed order, between the mark of an unfinished repository and its removal.
// A failed creation is taken back; the steps that write optional rows log a
// warning and let it go on.
#include <boost/filesystem.hpp>

#include <array>
#include <cstdint>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/MetaAdminTable.h"
#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Admin/MetaTable.h"
#include "DaoLib/Admin/UserAdmTable.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Repository/CreationMarker.h"
#include "DaoLib/Repository/CreationTurn.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/FunctionSets/DatabaseFunctionSet.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "KelOptions/Groups/DssTablesAndColumnsOptions.h"
#include "KelOptions/PrivacySettings.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"

namespace Orvalin::KelCli {
namespace {

// The object type key of connections in vq_obj_object.
constexpr std::int32_t ConnectionObjectType = 11;

constexpr const wchar_t* DataWarehouseConnection = L"DataWarehouse";

constexpr std::array<const wchar_t*, 4> DateProcedures = {L"update_dim_date", L"update_dss_source_system",
                                                          L"update_dss_fact_table", L"daily_date_roll"};

}  // namespace

void MetadataRepositoryOperations::Create(const std::wstring& serverName)
{
    StartCancellationClock();
    const bool unfinished = CreationUnfinished();
    if (!unfinished && MetadataRepositoryExists())
        throw std::runtime_error("A metadata repository already exists at the DSN " +
                                 Utf16ToUtf8(m_connection.Login().Describe()));
    LoadSuppliedVersion();
    RequireDefinitionFiles();
    // Sessions of this process connected to the repository look at it again.
    struct CreationRan {
        CreationRan() { NoteRepositoryCreationRan(); }
        ~CreationRan() { NoteRepositoryCreationRan(); }
    } ran;
    // The mark is made, or found, in the creation's turn.
    if (TakeCreationTurn()) {
        ReportAndLog(L"Removing what the unfinished creation of the metadata repository made");
        const std::vector<std::wstring> left = RemoveCreatedObjects(false);
        if (!left.empty())
            throw std::runtime_error("The unfinished metadata repository at the DSN " +
                                     Utf16ToUtf8(m_connection.Login().Describe()) +
                                     " could not be cleared to be made again: " + DescribeLeftObjects(left) + ".");
    }
    try {
        CreateObjectsAndRows(serverName);
    } catch (const std::exception& e) {
        std::string failure = e.what();
        if (failure.empty() || failure.back() != '.')
            failure += '.';
        throw std::runtime_error(failure + TakeBackCreation());
    }
    MarkCreationFinished();
    m_creationTurn.reset();
    KEL_LOG(info) << "Metadata repository created successfully.";
}

void MetadataRepositoryOperations::CreateObjectsAndRows(const std::wstring& serverName)
{
    if (m_connection.IsOracle())
        CreateSequences({});
    CheckCancellation();
    CreateTables({});
    if (m_connection.IsTeradata()) {
        CreateViews();
        CheckCancellation();
        CreateAdminViews({});
    } else {
        CreateIndexes({});
    }
    CheckCancellation();
    InsertDefaultData();
    InsertExtendedPropertyScopes();
    CheckCancellation();
    CreateProcedures(CreateMode, {});
    CheckCancellation();
    InsertDefaultDatabaseFunctionSets();
    CheckCancellation();
    CreateConnections(serverName);
    CheckCancellation();
    InsertMetaRow();
    CheckCancellation();
    InsertDefaultUser();
    CheckCancellation();
    InsertRepositoryDefaults();
    CheckCancellation();
    InsertMissingDssNames();
    CheckCancellation();
    DeployApplication(L"base_1");
    CheckCancellation();
    InstallTemplateApplications();
    CheckCancellation();
    RunDateProcedures();
    if (m_connection.IsTeradata()) {
        CheckCancellation();
        UpdateTeradataObjectTypeSpaces();
    }
}

void MetadataRepositoryOperations::InsertDefaultData()
{
    std::ifstream file = OpenVqtFile(L"vql_meta");
    RunVqtFileItems("insert data", file, [](VqtFile::Item& item) { return item.kind == VqtFile::Sql; });
}

void MetadataRepositoryOperations::CreateConnections(const std::wstring& serverName)
{
    boost::system::error_code error;
    if (!boost::filesystem::exists(boost::filesystem::path(Utf16ToUtf8(GetVqtFilePath(L"vql_connect"))), error)) {
        InsertDefaultConnections(serverName);
        return;
    }
    std::ifstream file = OpenVqtFile(L"vql_connect");
    RunVqtFileItems("connection create", file, [](VqtFile::Item& item) { return item.kind == VqtFile::Sql; });
}

Dao::DbcConnectOptionalColumnValues MetadataRepositoryOperations::BuildDefaultConnectionColumns(
    std::uint32_t connectionType, const std::wstring& databaseId, std::int32_t databaseType,
    const std::optional<std::wstring>& odbcSource, const std::optional<std::wstring>& extractUser,
    const std::optional<std::wstring>& extractPassword, std::optional<std::int32_t> wizardSetKey,
    const std::optional<std::wstring>& adminUser, const std::optional<std::wstring>& adminPassword,
    const std::optional<std::wstring>& workDirectory, const std::optional<std::wstring>& connectString,
    const std::optional<std::wstring>& authentication)
{
    if (connectionType == 0 || connectionType > 8)
        throw std::runtime_error("Invalid connection type");
    Dao::DbcConnectOptionalColumnValues columns;
    columns.dc_type = std::wstring(1, *ConnectionTypeCode(static_cast<ConnectionType>(connectionType)));
    columns.dc_method = L"IP";
    columns.dc_database_id = databaseId;
    columns.dc_odbc_source = odbcSource;
    columns.dc_extract_userid = extractUser;
    columns.dc_extract_pwd = extractPassword;
    columns.dc_admin_userid = adminUser;
    columns.dc_admin_pwd = adminPassword;
    columns.dc_work_dir = workDirectory;
    columns.dc_connect_string = connectString;
    columns.dc_authentication = authentication;
    columns.dc_wizard_set_key = wizardSetKey;
    columns.dc_db_type_ind = databaseType;
    return columns;
}

void MetadataRepositoryOperations::CompleteDefaultConnection(const std::wstring& name,
                                                             Dao::DbcConnectOptionalColumnValues& columns)
{
    const auto privacyTable = Factory().CreateMetaAdminTable(m_connection.Connection()->CreateStatement());
    const KelOptions::RepositoryPrivacySettings privacy = KelOptions::ReadRepositoryPrivacySettings(*privacyTable);
    ConnectionOptionValues values;
    if (privacy.encryptionAndLogin) {
        for (std::size_t i = 0; i < CredentialCount; ++i)
            values.SecModes[i] = privacy.encryptionAndLogin->encrypt[i];
    }
    const bool dataWarehouse = EqualsIgnoreUpperCase(name, DataWarehouseConnection);
    values.MetaRepo = dataWarehouse;
    if (dataWarehouse) {
        values.Notes =
            L"This connection points back to the data warehouse and is used during drag and drop "
            L"operations.";
        values.CreateIndexes = !m_connection.IsTeradata();
    }
    values.FunctionSet = L"Default " + RepositoryTypeToString(static_cast<RdbmsType>(m_connection.GetRdbmsType()));
    values.OdbcSourceArch = m_connection.Login().Architecture == 1 ? Architecture::Bits64 : Architecture::Bits32;
    // The repository login's password is never kept in clear: it is stored
    // scrambled, and its security mode says so, so that every reader
    // unscrambles it.
    values.CredentialText(Credential::ExtractPassword) = columns.dc_extract_pwd;
    if (columns.dc_extract_pwd)
        values.SecModes[static_cast<std::size_t>(Credential::ExtractPassword)] = 1;
    columns.dc_authentication = values.FormatAuthentication();
    if (columns.dc_extract_pwd)
        columns.dc_extract_pwd = values.StoredForms[static_cast<std::size_t>(Credential::ExtractPassword)];
    columns.dc_attributes = values.FormatGeneralAttributes();
}

void MetadataRepositoryOperations::InsertDefaultConnections(const std::wstring& serverName)
{
    StartCancellationClock();
    const LoginArguments& login = m_connection.Login();
    std::wstring warehouseDatabase;
    std::wstring tutorialDatabase;
    std::wstring tutorialSource;
    std::wstring tutorialUser;
    if (m_connection.IsDb2()) {
        warehouseDatabase = login.Database;
        tutorialDatabase = L"VqlTutorial";
        tutorialUser = login.UserName;
    } else if (m_connection.IsOracle()) {
        warehouseDatabase = serverName.empty() ? login.Dsn : serverName;
        tutorialDatabase = login.UserName;
        tutorialSource = L"Tutorial";
        tutorialUser = L"vtutorial";
    } else if (m_connection.IsSqlServer()) {
        tutorialDatabase = L"VqlTutorial";
        tutorialUser = login.UserName;
    } else if (m_connection.IsTeradata()) {
        warehouseDatabase = serverName.empty() ? login.Database : serverName;
    } else {
        throw std::runtime_error("Unrecognised RDBMS type");
    }
    const std::int32_t rdbmsType = m_connection.GetRdbmsType();
    std::vector<std::pair<std::wstring, Dao::DbcConnectOptionalColumnValues>> connections;
    connections.emplace_back(
        DataWarehouseConnection,
        BuildDefaultConnectionColumns(1, warehouseDatabase, rdbmsType, login.Dsn, login.UserName, login.Password, 0));
    connections.emplace_back(L"Tutorial (OLTP)", BuildDefaultConnectionColumns(1, tutorialDatabase, rdbmsType,
                                                                               tutorialSource, tutorialUser));
    connections.emplace_back(
        L"Windows",
        BuildDefaultConnectionColumns(4, warehouseDatabase, -1, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt, GetInstallPaths().productDataFolder));
    CompleteDefaultConnection(connections[0].first, connections[0].second);
    CompleteDefaultConnection(connections[1].first, connections[1].second);
    KEL_LOG(info) << "Creating " << connections.size() << " default connections.";
    for (const auto& [name, columns] : connections) {
        CheckCancellation();
        const std::int32_t key = MakeObjObjectTable()->Insert(name, ConnectionObjectType, 0, 0, L"", L"Y", 0);
        // A connection row under a key that was not read back would belong
        // to no object.
        if (key <= 0)
            throw std::runtime_error("The key of the new connection " + ToLogText(name) + " could not be read back");
        const std::string logName = ToLogText(name);
        KEL_LOG(trace) << "The RDBMS assigned the PK [" << key << "] for the default connection [" << logName << "]";
        Factory().CreateDbcConnectTable(m_connection.Connection()->CreateStatement())->Insert(key, name, columns);
        KEL_LOG(trace) << "Default connection [" << key << "][" << logName << "] successfully created";
        ReportProgress(L"Creating default connection '" + name + L"'");
    }
    KEL_LOG(info) << "Successfully created " << connections.size() << " default connections.";
}

void MetadataRepositoryOperations::InsertMetaRow()
{
    const LoginArguments& login = m_connection.Login();
    Dao::IMetaTable::InsertValues values;
    values.meta_name = L"Development";
    values.meta_type_code = L"D";
    values.meta_type_desc = L"Development";
    values.meta_tables = L"vq_meta_tables";
    values.meta_database = m_connection.IsTeradata() || m_connection.IsDb2() ? login.Database : login.Dsn;
    std::wstring schema = m_connection.Prefix();
    while (!schema.empty() && schema.back() == L'.')
        schema.pop_back();
    values.meta_dss_schema = schema;
    for (std::wstring* flag :
         {&values.meta_version_table_delete, &values.meta_version_table_create, &values.meta_version_script_delete,
          &values.meta_version_script_save, &values.meta_version_proc_delete, &values.meta_version_proc_compile,
          &values.meta_version_connect_delete, &values.meta_version_connect_save, &values.meta_version_template_save,
          &values.meta_version_index_delete, &values.meta_version_template_delete})
        *flag = L"Y";
    values.meta_icon_set = m_connection.IsTeradata() ? 3 : 0;
    values.meta_flags = L"~COY-Y-12CO;";
    Dao::MetaTable table(m_connection.PrefixAndTerminator(), m_connection.Connection()->CreateStatement());
    table.Insert(values);
}

void MetadataRepositoryOperations::InsertDefaultUser()
{
    try {
        const BrandInfo& brand = GetBrandInfo();
        MakeUserAdmTable()->Insert(brand.productRegistryKey, brand.productName, L"8.6.1.0");
    } catch (const std::exception& e) {
        KEL_LOG(warning) << "Unable to insert a default user into the metadata repository. " << e.what();
    }
}

void MetadataRepositoryOperations::InsertRepositoryDefaults()
{
    try {
        const bool teradata = m_connection.IsTeradata();
        MakeTableAttributesTable()->SaveGeneralAttributes(
            m_connection.IsSqlServer() ? L"SSIS 2012" : L"Not Available", teradata ? L"Load TPT" : L"", L"<EOS>",
            ArchitectureToString(Architecture::Bits32), 0, 1, 1, L"Y", L"N", L"N", L"N",
            teradata ? std::optional<std::wstring>(L"N") : std::nullopt, L"Y");
    } catch (const std::exception& e) {
        KEL_LOG(warning) << "Unable to insert metadata repository defaults. " << e.what();
    }
}

void MetadataRepositoryOperations::InsertMissingDssNames()
{
    ReportProgress(L"Writing the names of the DSS tables and columns");
    const auto table = Factory().CreateMetaNamesTable(m_connection.Connection()->CreateStatement());
    KelOptions::DefaultDssNames(m_connection.IsTeradata()).AddMissingColumns(*table);
}

void MetadataRepositoryOperations::UpdateMetaTablesVersion(std::int32_t version)
{
    if (version <= 3999)
        return;
    std::wstring table = L"vq_meta_tables";
    if (m_connection.IsDb2())
        table = GetIndexSpace() + L"." + table;
    else if (m_connection.IsTeradata())
        table = GetMetaSpace() + L"." + table;
    auto statement = m_connection.Connection()->CreateStatement();
    ExecuteSql(statement, L"UPDATE " + table + L" SET mt_version = " + std::to_wstring(version));
}

void MetadataRepositoryOperations::InsertDefaultDatabaseFunctionSets()
{
    KEL_LOG(trace) << "About to load database function set XML files into memory.";
    StartCancellationClock();
    const std::vector<DatabaseFunctionSet> sets =
        LoadStandardDatabaseFunctionSets(m_cancelFlag, GetInstallPaths().functionSetsFolder);
    KEL_LOG(info) << "About to insert " << sets.size() << " database function sets into the repository.";
    const auto table = MakeMetaDbFunctionsTable();
    for (const DatabaseFunctionSet& set : sets) {
        CheckCancellation();
        ReportProgress(L"Inserting " + set.name + L" into the metadata repository");
        set.InsertIntoRepository(*table);
    }
}

void MetadataRepositoryOperations::InstallTemplateApplications()
{
    if (!m_connection.IsDb2()) {
        DeployApplication(L"templates");
        DeployApplication(L"dv2templates");
    }
    if (m_connection.IsSqlServer() || m_connection.IsOracle())
        DeployApplication(L"sbftemplates");
}

void MetadataRepositoryOperations::RunDateProcedures()
{
    if (m_connection.IsTeradata())
        return;
    for (const wchar_t* procedure : DateProcedures) {
        ReportProgress(L"Executing " + GetBrandInfo().companyName + L" procedure '" + procedure + L"'");
        ExecuteProcedure(procedure);
    }
}

void MetadataRepositoryOperations::UpdateTeradataObjectTypeSpaces()
{
    ReportProgress(L"Updating Teradata object type data");
    StartCancellationClock();
    const std::wstring space = m_connection.IsDb2() ? GetIndexSpace() : GetMetaSpace();
    // The space comes from the login; inside the literals its quotes are doubled.
    Dao::RequireFitsColumn(L"vq_obj_type", L"ot_tablespace", space);
    Dao::RequireFitsColumn(L"vq_obj_type", L"ot_index_tablespace", space);
    const std::wstring literal = EscapeSqlQuotes(space);
    const std::wstring sql = L"UPDATE " + space + L".vq_obj_type SET\not_tablespace = '" + literal +
                             L"',\not_index_tablespace = '" + literal + L"'\nWHERE ot_class = 'U'" +
                             m_connection.Terminator();
    auto statement = m_connection.Connection()->CreateStatement();
    const std::string table = ToLogText(space) + ".vq_obj_type";
    KEL_LOG(debug) << "About to update the " << table << " table to be aware of the '" << ToLogText(space)
                   << "' table space.";
    statement->ExecDirect(sql);
    KEL_LOG(trace) << "Updating the " << table << " table returned a successful ODBC error code";
    CheckCancellation();
}

}  // namespace Orvalin::KelCli
