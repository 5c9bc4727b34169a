#include "DaoLib/Repository/MetadataRepository.h"

#include <atomic>
#include <chrono>
#include <cwctype>
#include <mutex>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Admin/KelCliAuditLogTable.h"
#include "DaoLib/Catalog/EngineEditionTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/Repository/CreationMarker.h"
#include "DaoLib/Repository/RepositoryLog.h"

namespace Orvalin::KelCli {
namespace {

constexpr std::uint64_t RepositoryPoolCapacity = 10;

// Counts the repository objects whose construction began; each takes its
// number from here.
std::atomic<std::uint64_t> g_connectCount{0};

// The number of the latest repository whose construction completed. A
// repository resets the log's repository name only while no later one has
// been built: two repositories may carry the same name text, so the text
// cannot tell. One whose construction failed is no newer repository, so the
// one still in use resets the name when it goes.
std::atomic<std::uint64_t> g_latestBuilt{0};

std::int64_t Ticks100ns(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count() / 100;
}

void Log(RepositoryLogLevel level, const std::wstring& text)
{
    RepositoryLog(level, Utf16ToUtf8(text));
}

bool IsPlainIdentifier(const std::wstring& text)
{
    if (text.empty())
        return false;
    const auto isAsciiAlpha = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    if (!isAsciiAlpha(text.front()) && text.front() != L'_')
        return false;
    for (wchar_t c : text) {
        if (!isAsciiAlpha(c) && !(c >= L'0' && c <= L'9') && c != L'_' && c != L'$' && c != L'#')
            return false;
    }
    return true;
}

// Child-process environment of the connected repository (see
// MetaSessionChildEnvironment).
std::mutex g_metaSessionMutex;
std::vector<std::pair<std::string, std::string>> g_metaSessionEnvironment;
std::uint64_t g_metaSessionConnect = 0;

struct MetaSessionState {
    std::vector<std::pair<std::string, std::string>> environment;
    std::uint64_t connect = 0;
    MetaSessionSnapshot values;
};

// Sets the session values every metadata access reads and the child-process
// environment; returns what it replaced, for a construction that fails to put
// back. The VQ user is the login user.
MetaSessionState InitialiseMetaSession(const std::wstring& dsn, const std::wstring& userName,
                                       const std::wstring& password, const std::wstring& databaseName,
                                       const std::wstring& schemaPrefix, std::int32_t rdbmsType,
                                       std::int32_t architecture, std::uint64_t connectNumber)
{
    std::lock_guard lock(g_metaSessionMutex);
    MetaSessionState previous{std::move(g_metaSessionEnvironment), g_metaSessionConnect, CaptureMetaSession()};
    InitialiseMetaSessionValues(
        {rdbmsType, dsn, userName, password, databaseName, schemaPrefix, userName, architecture});
    g_metaSessionEnvironment = {
        {"KEL_META_USER", Utf16ToUtf8(userName)},
        {"KEL_META_PWD", Utf16ToUtf8(password)},
        {"KEL_META_DSN", Utf16ToUtf8(dsn)},
        {"KEL_META_SCHEMA", Utf16ToUtf8(schemaPrefix)},
        {"KEL_META_DB", Utf16ToUtf8(databaseName)},
        {"KEL_META_DSN_ARCH", ArchitectureToStringUtf8(static_cast<Architecture>(architecture))},
    };
    g_metaSessionConnect = connectNumber;
    return previous;
}

// A failed construction leaves the login of the repository still in use (if
// any) for child programs and the metadata access layer, as it was before
// the attempt.
void RestoreMetaSession(std::uint64_t connectNumber, MetaSessionState previous)
{
    std::lock_guard lock(g_metaSessionMutex);
    if (g_metaSessionConnect != connectNumber)
        return;
    g_metaSessionEnvironment = std::move(previous.environment);
    g_metaSessionConnect = previous.connect;
    Orvalin::RestoreMetaSession(previous.values);
}

void ForgetMetaSession(std::uint64_t connectNumber)
{
    std::lock_guard lock(g_metaSessionMutex);
    if (g_metaSessionConnect != connectNumber)
        return;
    g_metaSessionEnvironment.clear();
    g_metaSessionConnect = 0;
}

}  // namespace

void RequireSchemaPrefixName(const std::wstring& value, const char* what)
{
    if (!IsPlainIdentifier(value))
        throw std::runtime_error(std::string(what) + " \"" + Utf16ToUtf8(value) +
                                 "\" cannot be used as a schema prefix: only letters, digits, _, $ and #, "
                                 "beginning with a letter or _, are accepted");
}

MetaSessionIdentity::MetaSessionIdentity(const std::wstring& dsn, const std::wstring& userName,
                                         const std::wstring& password, const std::wstring& databaseName,
                                         const std::wstring& schema, std::int32_t rdbmsType, std::int32_t architecture)
    : m_number(++g_connectCount)
{
    MetaSessionState previous =
        InitialiseMetaSession(dsn, userName, password, databaseName, schema, rdbmsType, architecture, m_number);
    m_previousEnvironment = std::move(previous.environment);
    m_previousNumber = previous.connect;
    m_previousValues = std::move(previous.values);
}

MetaSessionIdentity::~MetaSessionIdentity()
{
    RestoreMetaSession(m_number, {std::move(m_previousEnvironment), m_previousNumber, std::move(m_previousValues)});
}

std::vector<std::pair<std::string, std::string>> MetaSessionChildEnvironment()
{
    std::lock_guard lock(g_metaSessionMutex);
    return g_metaSessionEnvironment;
}

std::wstring FormatMetaRepoName(const std::wstring& dsn, const std::wstring& databaseName, std::int32_t architecture)
{
    std::wstring name = dsn;
    if (!databaseName.empty())
        name += L" [" + databaseName + L"]";
    name += L" (" + ArchitectureToString(static_cast<Architecture>(architecture)) + L"bit)";
    return name;
}

std::unique_ptr<MetadataRepository> ConnectToMetadataRepository(const std::wstring& dsn, const std::wstring& userName,
                                                                const std::wstring& password,
                                                                const std::wstring& databaseName,
                                                                std::int32_t architecture)
{
    const std::wstring repoName = FormatMetaRepoName(dsn, databaseName, architecture);
    Log(RepositoryLogLevel::Info, L"Connecting to " + repoName);
    Log(RepositoryLogLevel::Trace, L"Allocating an ODBC environment");
    std::shared_ptr<Rdbms::IEnvironment> environment = Rdbms::Environment::Create(RepositoryPoolCapacity);
    Log(RepositoryLogLevel::Debug, L"Issuing the ODBC connect message...");
    const auto connectStart = std::chrono::steady_clock::now();
    std::shared_ptr<Rdbms::IConnection> connection = environment->Connect(dsn, userName, password, architecture);
    const auto connectTime = std::chrono::steady_clock::now() - connectStart;

    RepositoryLogSetMetaRepoName(repoName);
    RepositoryLog(RepositoryLogLevel::Info, "Connected to " + Utf16ToUtf8(repoName) + " as [" + Utf16ToUtf8(userName) +
                                                "]. " + FormatElapsedTime(Ticks100ns(connectTime), true));

    const std::vector<int> types = connection->IdentifyRdbmsTypes();
    if (types.empty())
        throw std::runtime_error("Unable to identify the metadata repository's RDBMS type");
    if (types.size() > 1)
        throw std::runtime_error("The metadata repository's RDBMS type is ambiguous");
    if (types.front() == Rdbms::RdbmsTypeDb2)
        throw std::runtime_error(Db2RepositoryNotice);

    const std::int32_t rdbmsType = types.front();
    std::wstring schemaPrefix;
    std::wstring terminator = L";";
    std::string rdbmsName;
    switch (rdbmsType) {
        case Rdbms::RdbmsTypeSqlServer:
            schemaPrefix = L"dbo.";
            rdbmsName = "SQL Server";
            break;
        case Rdbms::RdbmsTypeTeradata:
            if (databaseName.empty())
                throw std::runtime_error("A database name is required when connecting to Teradata");
            RequireSchemaPrefixName(databaseName, "The Teradata database name");
            schemaPrefix = databaseName + L".";
            rdbmsName = "Teradata";
            break;
        case Rdbms::RdbmsTypeOracle:
            RequireSchemaPrefixName(userName, "The Oracle user name");
            schemaPrefix = userName + L".";
            terminator.clear();
            rdbmsName = "Oracle";
            break;
        default: {
            const std::string message = "Cannot identify the RDBMS that's at the ODBC DSN " + Utf16ToUtf8(repoName);
            RepositoryLog(RepositoryLogLevel::Fatal, message);
            throw std::runtime_error(message);
        }
    }
    RepositoryLog(RepositoryLogLevel::Info, "Connected to an RDBMS of type " + rdbmsName);

    const Rdbms::RepositorySettings settings(rdbmsType, dsn, userName, password, schemaPrefix, schemaPrefix, terminator,
                                             architecture, RepositoryPoolCapacity);
    return std::make_unique<MetadataRepository>(std::move(environment), std::move(connection), databaseName, settings);
}

MetadataRepository::MetadataRepository(std::shared_ptr<Rdbms::IEnvironment> environment,
                                       std::shared_ptr<Rdbms::IConnection> connection, const std::wstring& databaseName,
                                       const Rdbms::RepositorySettings& settings)
    : m_settings(settings),
      m_environment(std::move(environment)),
      m_connection(std::move(connection)),
      m_connectNumber(++g_connectCount),
      m_description(FormatMetaRepoName(m_settings.Dsn(), databaseName, m_settings.Architecture())),
      m_checkedCreationRuns(RepositoryCreationRuns())
{
    const std::wstring& repoName = m_description;
    Log(RepositoryLogLevel::Info, L"Creating a 2nd connection to " + repoName);
    const auto connectStart = std::chrono::steady_clock::now();
    m_secondConnection = m_environment->Connect(m_settings.Dsn(), m_settings.UserName(), m_settings.Password(),
                                                m_settings.Architecture());
    const auto connectTime = std::chrono::steady_clock::now() - connectStart;
    RepositoryLog(RepositoryLogLevel::Info, "Connected again to " + Utf16ToUtf8(repoName) + " as [" +
                                                Utf16ToUtf8(m_settings.UserName()) + "]. " +
                                                FormatElapsedTime(Ticks100ns(connectTime), true));

    MetaSessionState previous = InitialiseMetaSession(m_settings.Dsn(), m_settings.UserName(), m_settings.Password(),
                                                      databaseName, m_settings.SecondPrefix(), m_settings.RdbmsType(),
                                                      m_settings.Architecture(), m_connectNumber);
    try {
        ReadEngineEdition();
        BuildDataAccessLayer();
        LookForCreationMark();
    } catch (...) {
        RestoreMetaSession(m_connectNumber, std::move(previous));
        throw;
    }
    g_latestBuilt.store(m_connectNumber);
}

MetadataRepository::~MetadataRepository()
{
    if (g_latestBuilt.load() == m_connectNumber)
        RepositoryLogResetMetaRepoName();
    ForgetMetaSession(m_connectNumber);
    m_dataAccessLayer.reset();
    m_daoFactory.reset();
}

std::int32_t MetadataRepository::GetRdbmsType() const
{
    return m_settings.RdbmsType();
}
bool MetadataRepository::IsDb2() const
{
    return GetRdbmsType() == Rdbms::RdbmsTypeDb2;
}
bool MetadataRepository::IsSqlServer() const
{
    return GetRdbmsType() == Rdbms::RdbmsTypeSqlServer;
}
bool MetadataRepository::IsOracle() const
{
    return GetRdbmsType() == Rdbms::RdbmsTypeOracle;
}
bool MetadataRepository::IsTeradata() const
{
    return GetRdbmsType() == Rdbms::RdbmsTypeTeradata;
}
bool MetadataRepository::IsAzureSqlDatabase() const
{
    return IsSqlServer() && m_engineEdition == 5;
}
bool MetadataRepository::IsAzureSynapse() const
{
    return IsSqlServer() && m_engineEdition == 6;
}

std::pair<std::wstring, std::wstring> MetadataRepository::GetPrefixAndTerminator() const
{
    return {m_settings.TablePrefix(), m_settings.StatementTerminator()};
}

void MetadataRepository::ReadEngineEdition()
{
    if (m_settings.RdbmsType() != Rdbms::RdbmsTypeSqlServer)
        return;
    // Built directly: the factory does not exist yet at this point.
    auto table =
        std::make_shared<Dao::EngineEditionTableSqlServer>(GetPrefixAndTerminator(), m_connection->CreateStatement());
    if (auto row = Dao::ZeroOrOneRow(table->GetEngineEdition()))
        m_engineEdition = row->EngineEdition.Value();
}

void MetadataRepository::BuildDataAccessLayer()
{
    if (!m_connection)
        throw std::runtime_error("Can't get DAO factory; not connected to a metadata repository.");
    if (!m_daoFactory) {
        m_daoFactory = std::make_unique<KelCliDaoFactory>(m_settings, m_connection);
        m_dataAccessLayer = std::make_unique<DataAccessLayer>(m_daoFactory.get());
    }
}

void MetadataRepository::LookForCreationMark() const
{
    try {
        if (IsCreationUnfinished(*m_daoFactory, m_connection->CreateStatement(), m_settings.TablePrefix())) {
            m_unfinished = UnfinishedRepositoryMessage(m_description);
            RepositoryLog(RepositoryLogLevel::Warning, *m_unfinished);
        } else {
            m_unfinished.reset();
        }
    } catch (const std::exception& e) {
        RepositoryLog(RepositoryLogLevel::Debug,
                      std::string("Unable to look for the mark of an unfinished repository: ") + e.what());
    }
}

void MetadataRepository::RequireFinished() const
{
    const std::uint64_t runs = RepositoryCreationRuns();
    if (runs != m_checkedCreationRuns) {
        m_checkedCreationRuns = runs;
        LookForCreationMark();
    }
    if (m_unfinished)
        throw std::runtime_error(*m_unfinished);
}

IDataAccessLayer& MetadataRepository::GetDataAccessLayer()
{
    BuildDataAccessLayer();
    RequireFinished();
    return *m_dataAccessLayer;
}

const std::shared_ptr<Rdbms::IConnection>& MetadataRepository::GetConnection() const
{
    RequireFinished();
    return m_connection;
}

const std::shared_ptr<Rdbms::IConnection>& MetadataRepository::GetSecondConnection() const
{
    RequireFinished();
    return m_secondConnection;
}

void MetadataRepository::AddApiAuditLogEntry(const std::wstring& name, const std::wstring& description,
                                             const std::int64_t& timeStarted, const std::int64_t& timeFinished,
                                             std::int32_t resultCode, const std::wstring& resultMessage,
                                             std::int32_t numInserted, std::int32_t numUpdated, std::int32_t numDeleted)
{
    auto table = GetDataAccessLayer().GetKelCliAuditLogTable({});
    const SQL_TIMESTAMP_STRUCT finished = Dao::LocalTimestamp(timeFinished);
    const SQL_TIMESTAMP_STRUCT started = Dao::LocalTimestamp(timeStarted);
    table->Insert(name, description, started, finished, resultCode, resultMessage, numInserted, numUpdated, numDeleted);
}

}  // namespace Orvalin::KelCli
