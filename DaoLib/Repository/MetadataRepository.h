#pragma once
// The connected metadata repository: connecting to it, identifying its RDBMS,
// and the object that holds the connection with everything built on it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "DaoLib/Common/Rdbms.h"

namespace Orvalin::Rdbms {
class IEnvironment;
class IConnection;
}  // namespace Orvalin::Rdbms

namespace Orvalin::KelCli {

class IDataAccessLayer;
class DataAccessLayer;
class KelCliDaoFactory;

// Which RDBMS a connection leads to. Implemented by the connected repository
// and by any other connection that must answer the same questions.
class IRdbms {
public:
    virtual std::int32_t GetRdbmsType() const = 0;
    virtual bool IsDb2() const = 0;
    virtual bool IsSqlServer() const = 0;
    virtual bool IsOracle() const = 0;
    virtual bool IsTeradata() const = 0;
    virtual bool IsAzureSqlDatabase() const = 0;
    virtual bool IsAzureSynapse() const = 0;

protected:
    ~IRdbms() = default;
};

class IMetadataRepository : public IRdbms {
public:
    virtual ~IMetadataRepository() = default;
    virtual IDataAccessLayer& GetDataAccessLayer() = 0;
    virtual const Rdbms::IRepositorySettings& GetRepositorySettings() const = 0;
    virtual const std::shared_ptr<Rdbms::IConnection>& GetConnection() const = 0;
    virtual const std::shared_ptr<Rdbms::IConnection>& GetSecondConnection() const = 0;
    // (table prefix, statement terminator)
    virtual std::pair<std::wstring, std::wstring> GetPrefixAndTerminator() const = 0;
    // Times are seconds since 1 January 1970 UTC; they are written in local time.
    virtual void AddApiAuditLogEntry(const std::wstring& name, const std::wstring& description,
                                     const std::int64_t& timeStarted, const std::int64_t& timeFinished,
                                     std::int32_t resultCode, const std::wstring& resultMessage,
                                     std::int32_t numInserted, std::int32_t numUpdated, std::int32_t numDeleted) = 0;
};

class MetadataRepository : public IMetadataRepository {
public:
    MetadataRepository(std::shared_ptr<Rdbms::IEnvironment> environment, std::shared_ptr<Rdbms::IConnection> connection,
                       const std::wstring& databaseName, const Rdbms::RepositorySettings& settings);
    ~MetadataRepository() override;
    MetadataRepository(const MetadataRepository&) = delete;
    MetadataRepository& operator=(const MetadataRepository&) = delete;

    std::int32_t GetRdbmsType() const override;
    bool IsDb2() const override;
    bool IsSqlServer() const override;
    bool IsOracle() const override;
    bool IsTeradata() const override;
    bool IsAzureSqlDatabase() const override;
    bool IsAzureSynapse() const override;

    // These three refuse a repository whose creation did not finish (see
    // CreationMarker.h) with the error that says so.
    IDataAccessLayer& GetDataAccessLayer() override;
    const std::shared_ptr<Rdbms::IConnection>& GetConnection() const override;
    const std::shared_ptr<Rdbms::IConnection>& GetSecondConnection() const override;
    const Rdbms::IRepositorySettings& GetRepositorySettings() const override { return m_settings; }
    std::pair<std::wstring, std::wstring> GetPrefixAndTerminator() const override;
    void AddApiAuditLogEntry(const std::wstring& name, const std::wstring& description, const std::int64_t& timeStarted,
                             const std::int64_t& timeFinished, std::int32_t resultCode,
                             const std::wstring& resultMessage, std::int32_t numInserted, std::int32_t numUpdated,
                             std::int32_t numDeleted) override;

    const std::optional<std::int32_t>& GetEngineEdition() const { return m_engineEdition; }

private:
    void ReadEngineEdition();
    void BuildDataAccessLayer();
    // Looks for the mark of an unfinished creation; a catalogue that cannot
    // be read leaves the repository taken as finished.
    void LookForCreationMark() const;
    // Looks again when a creation has run in this process since the last look.
    void RequireFinished() const;

    Rdbms::RepositorySettings m_settings;
    std::shared_ptr<Rdbms::IEnvironment> m_environment;
    std::shared_ptr<Rdbms::IConnection> m_connection;
    std::shared_ptr<Rdbms::IConnection> m_secondConnection;
    std::optional<std::int32_t> m_engineEdition;
    std::unique_ptr<KelCliDaoFactory> m_daoFactory;
    std::unique_ptr<DataAccessLayer> m_dataAccessLayer;
    std::uint64_t m_connectNumber;
    std::wstring m_description;
    mutable std::optional<std::string> m_unfinished;
    mutable std::uint64_t m_checkedCreationRuns = 0;
};

// Connects to the repository at the data source (architecture 0 = 32-bit,
// 1 = 64-bit ODBC) and identifies its RDBMS. The password goes to ODBC and the
// settings only, never to the log.
std::unique_ptr<MetadataRepository> ConnectToMetadataRepository(const std::wstring& dsn, const std::wstring& userName,
                                                                const std::wstring& password,
                                                                const std::wstring& databaseName,
                                                                std::int32_t architecture);

// "Meta [Dw] (64bit)": how the log names a repository.
std::wstring FormatMetaRepoName(const std::wstring& dsn, const std::wstring& databaseName, std::int32_t architecture);

// What child programs need to reach the repository this process is connected
// to (KEL_META_DSN, KEL_META_USER, KEL_META_PWD, ...). The values are kept in
// this process only and never put into its own environment: a launcher adds
// them to the environment of the one child it starts, when that child needs
// them. Empty while no repository has connected.
std::vector<std::pair<std::string, std::string>> MetaSessionChildEnvironment();

// The refusal of a repository on Db2 (the sentences run together as the
// product has always shown them).
inline constexpr const char* Db2RepositoryNotice =
    "KEL release 8.2.1 is the terminal release for DB2 metadata support."
    "Later versions of KEL support DB2 as a custom DB target. "
    "Please contact your Orvalin account representative for more information and assistance. ";

// The Teradata database and the Oracle user name stand unquoted before every
// repository table name; throws std::runtime_error naming `what` when the
// value is no plain identifier.
void RequireSchemaPrefixName(const std::wstring& value, const char* what);

// A connection other than the repository's that makes its login the one child
// programs get (MetaSessionChildEnvironment) and the metadata access layer
// connects with (the session values of CommonLib/MetaSession.h) while it
// lives. When it goes, the login it replaced comes back, unless a later
// connection has taken over.
class MetaSessionIdentity {
public:
    MetaSessionIdentity(const std::wstring& dsn, const std::wstring& userName, const std::wstring& password,
                        const std::wstring& databaseName, const std::wstring& schema, std::int32_t rdbmsType,
                        std::int32_t architecture);
    ~MetaSessionIdentity();
    MetaSessionIdentity(const MetaSessionIdentity&) = delete;
    MetaSessionIdentity& operator=(const MetaSessionIdentity&) = delete;

private:
    std::uint64_t m_number;
    std::vector<std::pair<std::string, std::string>> m_previousEnvironment;
    std::uint64_t m_previousNumber;
    MetaSessionSnapshot m_previousValues;
};

}  // namespace Orvalin::KelCli
