#pragma once
// The applications that come with the program, deployed into a repository by
// the repository commands: "base_1" when a repository is created, and the
// template applications. They are file-set applications in the program's
// "Application" folder, numbered by the repository's RDBMS.
//
// The deployment engine works through a repository object;
// NewlyCreatedMetadataRepository is the one the repository commands give
// it: it works over the operations' own connection, so that everything the
// engine reads and writes goes to the repository being made or upgraded,
// never to a connection of the session.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Commands/Deployment/DeploymentOptionsDescription.h"
#include "KelObjectType/ObjectTypeVisibility.h"
#include "RdbmsLib/RepositorySettings.h"

namespace Orvalin::KelCli {

class DataAccessLayer;
class KelCliDaoFactory;
class MetadataRepositoryOperations;

// The application number of the supplied applications on the RDBMS:
// "SQLT", "VQLT", "DB2T" or "TERT"; "Unrecognised RDBMS type" for another.
std::wstring SuppliedApplicationNumber(const IRdbms& rdbms);

// The option values a supplied application is deployed with: the built-in
// deployment options (never the user's), the application of that name from
// the folder, and `space` (the index space on Db2, the metadata space
// elsewhere) as the destination table space, and on Db2 and Teradata also as
// the destination database.
DeploymentOptionsDescription SuppliedApplicationOptions(const IRdbms& rdbms, const std::wstring& name,
                                                        const std::wstring& applicationFolder,
                                                        const std::wstring& space, const std::wstring& userName);

// Lives on the stack of one deployment and must not outlive the operations.
class NewlyCreatedMetadataRepository : public IMetadataRepository, public KelObjectType::ObjectTypeVisibility {
public:
    // Builds the data-access layer at once; "Can't get DAO factory; not
    // connected to a metadata repository." when the operations have no
    // connection.
    explicit NewlyCreatedMetadataRepository(MetadataRepositoryOperations& owner);
    ~NewlyCreatedMetadataRepository() override;
    NewlyCreatedMetadataRepository(const NewlyCreatedMetadataRepository&) = delete;
    NewlyCreatedMetadataRepository& operator=(const NewlyCreatedMetadataRepository&) = delete;

    std::int32_t GetRdbmsType() const override;
    bool IsDb2() const override;
    bool IsSqlServer() const override;
    bool IsOracle() const override;
    bool IsTeradata() const override;
    bool IsAzureSqlDatabase() const override;
    bool IsAzureSynapse() const override;

    IDataAccessLayer& GetDataAccessLayer() override;
    const Rdbms::IRepositorySettings& GetRepositorySettings() const override { return m_settings; }
    // The operations' own connection.
    const std::shared_ptr<Rdbms::IConnection>& GetConnection() const override;
    // Opened by the operations' connection on first use and kept.
    const std::shared_ptr<Rdbms::IConnection>& GetSecondConnection() const override;
    std::pair<std::wstring, std::wstring> GetPrefixAndTerminator() const override;
    void AddApiAuditLogEntry(const std::wstring& name, const std::wstring& description, const std::int64_t& timeStarted,
                             const std::int64_t& timeFinished, std::int32_t resultCode,
                             const std::wstring& resultMessage, std::int32_t numInserted, std::int32_t numUpdated,
                             std::int32_t numDeleted) override;

private:
    void BuildDataAccessLayer();

    MetadataRepositoryOperations& m_owner;
    Rdbms::RepositorySettings m_settings;
    std::unique_ptr<KelCliDaoFactory> m_daoFactory;
    std::unique_ptr<DataAccessLayer> m_dataAccessLayer;
    mutable std::shared_ptr<Rdbms::IConnection> m_secondConnection;
};

}  // namespace Orvalin::KelCli
