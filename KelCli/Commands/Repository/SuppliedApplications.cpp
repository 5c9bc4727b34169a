// The deployment of the applications that come with the program into the
// repository the operations are connected to.
#include "KelCli/Commands/Repository/SuppliedApplications.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/KelCliAuditLogTable.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "RdbmsLib/IConnection.h"

namespace Orvalin::KelCli {
namespace {

constexpr std::uint64_t SuppliedRepositoryPoolCapacity = 10;

Rdbms::RepositorySettings SuppliedRepositorySettings(const ArbitraryOdbcConnection& connection)
{
    const LoginArguments& login = connection.Login();
    return Rdbms::RepositorySettings(connection.GetRdbmsType(), login.Dsn, login.UserName, login.Password,
                                     connection.Prefix(), connection.Prefix(), connection.Terminator(),
                                     login.Architecture, SuppliedRepositoryPoolCapacity);
}

}  // namespace

std::wstring SuppliedApplicationNumber(const IRdbms& rdbms)
{
    if (rdbms.IsSqlServer())
        return L"SQLT";
    if (rdbms.IsOracle())
        return L"VQLT";
    if (rdbms.IsDb2())
        return L"DB2T";
    if (rdbms.IsTeradata())
        return L"TERT";
    // Reached when none of the four tests holds. SuppliedApplicationOptions calls this function
    // while the options are built, so an unknown RDBMS stops DeployApplication ahead of the Deploy
    // call.
    throw std::runtime_error("Unrecognised RDBMS type");
}

DeploymentOptionsDescription SuppliedApplicationOptions(const IRdbms& rdbms, const std::wstring& name,
                                                        const std::wstring& applicationFolder,
                                                        const std::wstring& space, const std::wstring& userName)
{
    DeploymentOptionsDescription options;
    options.AppNumber = SuppliedApplicationNumber(rdbms);
    options.AppVersion = name;
    options.AppDirectory = applicationFolder;
    options.OptionsLocation = OptionsLocationValue::Defaults;
    options.AbortIfTableSpaceNotFound = false;
    options.DestTableSpace = space;
    options.AbortIfDuplicateSmName = true;
    // On Db2 and Teradata the space doubles as the database name, so DestDbName is filled and its
    // abort flag is off. With space "AREA1" on Db2, DestTableSpace and DestDbName both become
    // "AREA1"; on Oracle only DestTableSpace does, DestDbName keeps its default and
    // AbortIfDbNameNotFound is true.
    const bool spaceIsDatabase = rdbms.IsDb2() || rdbms.IsTeradata();
    options.AbortIfDbNameNotFound = !spaceIsDatabase;
    if (spaceIsDatabase)
        options.DestDbName = space;
    options.AbortIfSchemaNameNotFound = true;
    options.AbortIfConnectionNameNotFound = true;
    options.AbortIfTargetNameNotFound = true;
    options.AbortIfSchedulerNameNotFound = true;
    options.KelUserName = userName;
    return options;
}

// NewlyCreatedMetadataRepository ---------------------------------------------

NewlyCreatedMetadataRepository::NewlyCreatedMetadataRepository(MetadataRepositoryOperations& owner)
    : ObjectTypeVisibility(AllObjectTypes()), m_owner(owner), m_settings(SuppliedRepositorySettings(owner.Connection()))
{
    // Needs m_settings to be filled already, because the factory is built from it. If this throws,
    // the object never comes into being and the destructor below does not run; the members are
    // destroyed on their own.
    BuildDataAccessLayer();
}

// The data-access layer was given a plain pointer to the factory, so the layer goes first and the
// factory last. Both classes are complete here, which lets the header manage with forward
// declarations. Resetting the second connection drops only this object's share of it.
NewlyCreatedMetadataRepository::~NewlyCreatedMetadataRepository()
{
    m_secondConnection.reset();
    m_dataAccessLayer.reset();
    m_daoFactory.reset();
}

// This and the RDBMS tests below ask the owner's connection on each call and keep no copy.
// m_settings, by contrast, holds the type as it was at construction.
std::int32_t NewlyCreatedMetadataRepository::GetRdbmsType() const
{
    return m_owner.Connection().GetRdbmsType();
}
bool NewlyCreatedMetadataRepository::IsDb2() const
{
    return m_owner.Connection().IsDb2();
}
bool NewlyCreatedMetadataRepository::IsSqlServer() const
{
    return m_owner.Connection().IsSqlServer();
}
bool NewlyCreatedMetadataRepository::IsOracle() const
{
    return m_owner.Connection().IsOracle();
}
bool NewlyCreatedMetadataRepository::IsTeradata() const
{
    return m_owner.Connection().IsTeradata();
}
bool NewlyCreatedMetadataRepository::IsAzureSqlDatabase() const
{
    return m_owner.Connection().IsAzureSqlDatabase();
}
bool NewlyCreatedMetadataRepository::IsAzureSynapse() const
{
    return m_owner.Connection().IsAzureSynapse();
}

// Builds the factory and the layer once; later calls return early. The connection is tested before
// that early return, so a call throws whenever the owner has no connection, even if a layer
// already exists.
void NewlyCreatedMetadataRepository::BuildDataAccessLayer()
{
    const std::shared_ptr<Rdbms::IConnection>& connection = GetConnection();
    if (!connection)
        throw std::runtime_error("Can't get DAO factory; not connected to a metadata repository.");
    if (m_daoFactory)
        return;
    m_dataAccessLayer.reset();
    m_daoFactory = std::make_unique<KelCliDaoFactory>(m_settings, connection);
    m_dataAccessLayer = std::make_unique<DataAccessLayer>(m_daoFactory.get());
}

IDataAccessLayer& NewlyCreatedMetadataRepository::GetDataAccessLayer()
{
    BuildDataAccessLayer();
    return *m_dataAccessLayer;
}

const std::shared_ptr<Rdbms::IConnection>& NewlyCreatedMetadataRepository::GetConnection() const
{
    return m_owner.Connection().Connection();
}

// m_secondConnection is mutable because this const getter fills it on the first call. The
// reference returned is to the member itself, so a caller that needs the connection beyond this
// object's life has to copy the shared pointer.
const std::shared_ptr<Rdbms::IConnection>& NewlyCreatedMetadataRepository::GetSecondConnection() const
{
    if (!m_secondConnection)
        m_secondConnection = m_owner.Connection().Connect();
    return m_secondConnection;
}

std::pair<std::wstring, std::wstring> NewlyCreatedMetadataRepository::GetPrefixAndTerminator() const
{
    return m_owner.Connection().PrefixAndTerminator();
}

void NewlyCreatedMetadataRepository::AddApiAuditLogEntry(const std::wstring& name, const std::wstring& description,
                                                         const std::int64_t& timeStarted,
                                                         const std::int64_t& timeFinished, std::int32_t resultCode,
                                                         const std::wstring& resultMessage, std::int32_t numInserted,
                                                         std::int32_t numUpdated, std::int32_t numDeleted)
{
    // Going through GetDataAccessLayer repeats the connection check, so without a connection this
    // throws instead of silently dropping the entry.
    auto table = GetDataAccessLayer().GetKelCliAuditLogTable({});
    table->Insert(name, description, Dao::LocalTimestamp(timeStarted), Dao::LocalTimestamp(timeFinished), resultCode,
                  resultMessage, numInserted, numUpdated, numDeleted);
}

// MetadataRepositoryOperations -------------------------------------------------

void MetadataRepositoryOperations::DeployApplication(const std::wstring& name)
{
    ReportProgress(L"Deploying application '" + name + L"'");
    // Declared before the operations, which are constructed over it, so that it is destroyed after
    // them.
    NewlyCreatedMetadataRepository repository(*this);
    DeploymentAppOperations operations(repository, m_connection.Login(), m_cancelFlag, m_progress);
    const std::wstring space = m_connection.IsDb2() ? GetIndexSpace() : GetMetaSpace();
    const std::wstring folder = GetInstallPaths().installApplicationFolder;
    // m_connection serves as the IRdbms that picks the application number, while name becomes
    // AppVersion: "base_1" on Oracle is deployed as number "VQLT", version "base_1".
    const DeploymentOptionsDescription options =
        SuppliedApplicationOptions(m_connection, name, folder, space, GetBrandInfo().companyName);
    KEL_LOG(trace) << "The deployment application directory is \"" << ToLogText(folder) << "\"";
    KEL_LOG(info) << "About to deploy application [" << ToLogText(options.AppNumber) << "][" << ToLogText(name) << "]";
    // The program's own applications make the repository usable: one that
    // failed in part leaves a repository that is not.
    if (const std::optional<std::wstring> failure = operations.Deploy(options).Failure())
        throw std::runtime_error("The application " + ToLogText(name) + " could not be deployed. " +
                                 Utf16ToUtf8(*failure));
    // Reached only when Failure() came back empty; a reported failure has already left through the
    // exception above.
    KEL_LOG(info) << "Successfully deployed application [" << ToLogText(options.AppNumber) << "][" << ToLogText(name)
                  << "] to \"" << ToLogText(m_connection.Login().Describe()) << "\"";
}

}  // namespace Orvalin::KelCli
