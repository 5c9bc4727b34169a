/*
 * Opens an ODBC connection from login arguments, works out which RDBMS answered and derives the
 * schema prefix and statement terminator from that. The constructor runs these steps in a fixed
 * order, since each reads what the one before it left in the members: the connection, then the
 * type, then the prefix. A failure in a step leaves the constructor as an exception, so a finished
 * object has a type that is SQL Server, Teradata or Oracle. The type tests only compare stored
 * values and send no query.
 */
#include "KelCli/Commands/Repository/ArbitraryOdbcConnection.h"

#include <chrono>
#include <stdexcept>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "DaoLib/Catalog/EngineEditionTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {
namespace {

constexpr std::uint64_t PoolCapacity = 10;

}  // namespace

ArbitraryOdbcConnection::ArbitraryOdbcConnection(LoginArguments login) : m_login(std::move(login))
{
    m_connection = Connect();
    IdentifyRdbmsType();
    SetPrefixAndTerminator();
    // Comes last because it takes the prefix and the type, which are set only by the two calls
    // above.
    m_metaSession.emplace(m_login.Dsn, m_login.UserName, m_login.Password, m_login.Database, m_prefix, m_rdbmsType,
                          m_login.Architecture);
}

ArbitraryOdbcConnection::~ArbitraryOdbcConnection() = default;

std::shared_ptr<Rdbms::IConnection> ArbitraryOdbcConnection::Connect()
{
    // The first call, made by the constructor, creates the environment; later connections share
    // it.
    if (!m_environment) {
        KEL_LOG(trace) << "Allocating an ODBC environment";
        m_environment = Rdbms::Environment::Create(PoolCapacity);
    }
    KEL_LOG(debug) << "Issuing the ODBC connect message...";
    const auto started = std::chrono::steady_clock::now();
    auto connection = m_environment->Connect(m_login.Dsn, m_login.UserName, m_login.Password, m_login.Architecture);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    KEL_LOG(info) << "Connected to " << ToLogText(m_login.Describe()) << ". "
                  << FormatElapsedTime(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100,
                                       true);
    return connection;
}

// Exactly one candidate type is accepted: none or several end in an exception before m_rdbmsType
// is set.
void ArbitraryOdbcConnection::IdentifyRdbmsType()
{
    const std::vector<int> types = m_connection->IdentifyRdbmsTypes();
    if (types.empty())
        throw std::runtime_error("Unable to identify the RDBMS's type");
    if (types.size() > 1)
        throw std::runtime_error("The RDBMS's type is ambiguous");
    if (types.front() == Rdbms::RdbmsTypeDb2)
        throw std::runtime_error(Db2RepositoryNotice);
    m_rdbmsType = types.front();
    if (m_rdbmsType == Rdbms::RdbmsTypeSqlServer) {
        // Prefix and terminator are still empty here; the query needs neither.
        Dao::EngineEditionTableSqlServer table(PrefixAndTerminator(), m_connection->CreateStatement());
        // Without a row m_engineEdition stays empty, and an empty optional equals no number, so
        // both Azure tests then answer false.
        if (auto row = Dao::ZeroOrOneRow(table.GetEngineEdition()))
            m_engineEdition = row->EngineEdition.Value();
    }
}

void ArbitraryOdbcConnection::SetPrefixAndTerminator()
{
    m_terminator = L";";
    const char* name = nullptr;
    switch (m_rdbmsType) {
        case Rdbms::RdbmsTypeSqlServer:
            m_prefix = L"dbo.";
            name = "SQL Server";
            break;
        case Rdbms::RdbmsTypeTeradata:
            if (m_login.Database.empty())
                throw std::runtime_error("A database name is required when connecting to Teradata");
            // The name is checked before it goes into the prefix; a database named sales gives the
            // prefix "sales.".
            RequireSchemaPrefixName(m_login.Database, "The Teradata database name");
            m_prefix = m_login.Database + L".";
            name = "Teradata";
            break;
        case Rdbms::RdbmsTypeOracle:
            RequireSchemaPrefixName(m_login.UserName, "The Oracle user name");
            m_prefix = m_login.UserName + L".";
            // Oracle is the one type here that gets no terminator, so the semicolon set at the top
            // is taken back.
            m_terminator.clear();
            name = "Oracle";
            break;
        default:
            // Identification answers nothing else.
            throw std::runtime_error("Unable to identify the RDBMS's type");
    }
    KEL_LOG(info) << "Connected to an RDBMS of type " << name;
}

bool ArbitraryOdbcConnection::IsDb2() const
{
    return m_rdbmsType == Rdbms::RdbmsTypeDb2;
}
bool ArbitraryOdbcConnection::IsSqlServer() const
{
    return m_rdbmsType == Rdbms::RdbmsTypeSqlServer;
}
bool ArbitraryOdbcConnection::IsOracle() const
{
    return m_rdbmsType == Rdbms::RdbmsTypeOracle;
}
bool ArbitraryOdbcConnection::IsTeradata() const
{
    return m_rdbmsType == Rdbms::RdbmsTypeTeradata;
}
bool ArbitraryOdbcConnection::IsAzureSqlDatabase() const
{
    return IsSqlServer() && m_engineEdition == 5;
}
bool ArbitraryOdbcConnection::IsAzureSynapse() const
{
    return IsSqlServer() && m_engineEdition == 6;
}

}  // namespace Orvalin::KelCli
