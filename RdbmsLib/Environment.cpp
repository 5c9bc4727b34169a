/*
 * Owns the ODBC environment handle and lends out connection and statement pairs from a pool.
 * AcquirePooledConnection creates the pool on first use, the pool moves a pair between its free
 * and in-use lists, and PooledConnection gives the pair back when it is destroyed. Ownership is
 * arranged so that the environment handle is freed last: the pool refers to the environment
 * weakly, while a lent pair holds it strongly.
 */
#include "RdbmsLib/Environment.h"

#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/Connection.h"

#include <algorithm>
#include <stdexcept>

namespace Orvalin::Rdbms {

std::shared_ptr<Environment> Environment::Create(std::uint64_t poolCapacity)
{
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<Environment> environment(new Environment(poolCapacity));
    SQLHENV handle = nullptr;
    const SQLRETURN code = VqOdbc::SQLAllocEnv(&handle);
    if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO) {
        environment->m_notOwned = true;  // nothing to free
        throw ExceptionBase(code, L"Failed to allocate a new SQL Environment handle", std::vector<DiagnosticRecord>{});
    }
    environment->m_handle = handle;
    return environment;
}

Environment::~Environment()
{
    // The pooled connections go first: they are still allocated on this handle.
    m_pool.reset();
    if (!m_notOwned && m_handle != nullptr)
        VqOdbc::SQLFreeEnv(m_handle);
}

std::shared_ptr<IConnection> Environment::Connect(const std::wstring& dsn, const std::wstring& userName,
                                                  const std::wstring& password, int architecture)
{
    // This connection is outside the pool and owns a share of the environment, so the handle
    // outlives it. It does not count towards the pool's capacity.
    return std::make_shared<Connection>(shared_from_this(), dsn, userName, password, architecture);
}

bool Environment::IsPoolExhausted() const
{
    // Before the first pooled request there is no pool, which counts as zero pairs in use. A
    // capacity of 0 is therefore exhausted from the start.
    const std::uint64_t inUse = m_pool ? m_pool->InUseCount() : 0;
    return inUse == m_poolCapacity;
}

PooledConnection Environment::AcquirePooledConnection(const std::wstring& dsn, const std::wstring& userName,
                                                      const std::wstring& password, int architecture)
{
    if (!m_pool)
        m_pool = std::make_shared<ConnectionStatementPool>(weak_from_this(), m_poolCapacity);
    return m_pool->Acquire(dsn, userName, password, architecture);
}

std::vector<DiagnosticRecord> Environment::Diagnostics() const
{
    return CollectDiagnosticRecords(SQL_HANDLE_ENV, m_handle);
}

PooledConnection ConnectionStatementPool::Acquire(const std::wstring& dsn, const std::wstring& userName,
                                                  const std::wstring& password, int architecture)
{
    // Free pairs do not count here. A new pair is opened only when none is free, so both lists
    // together stay within the capacity: with a capacity of 2, a third pair is refused while two
    // are lent.
    if (m_inUse.size() >= m_capacity)
        throw std::runtime_error("Connection statement pool is exhausted");
    if (!m_free.empty()) {
        // A reused pair keeps the data source it was opened with.
        m_inUse.splice(m_inUse.end(), m_free, std::prev(m_free.end()));
    } else {
        auto environment = m_environment.lock();
        if (!environment)
            throw std::logic_error("The pool's environment no longer exists");
        // A pooled connection refers to the environment without owning it;
        // otherwise environment, pool and connection would keep each other.
        std::shared_ptr<IEnvironment> unowned(std::shared_ptr<IEnvironment>(), environment.get());
        std::shared_ptr<IConnection> connection =
            std::make_shared<Connection>(unowned, dsn, userName, password, architecture);
        // Connection and statement are complete before the list is touched, so a failed connect
        // leaves the pool as it was.
        auto statement = connection->CreateStatement();
        m_inUse.emplace_back(std::move(connection), std::move(statement));
    }
    // Both branches put the pair at the end of m_inUse.
    const Pair& pair = m_inUse.back();
    return PooledConnection(shared_from_this(), pair.first, pair.second, m_environment.lock());
}

void ConnectionStatementPool::Release(const std::shared_ptr<IConnection>& connection,
                                      const std::shared_ptr<IStatement>& statement)
{
    // Pairs are matched by object identity, and one that is not in use is ignored. The connection
    // stays open for the next Acquire.
    auto it = std::find_if(m_inUse.begin(), m_inUse.end(),
                           [&](const Pair& pair) { return pair.first == connection && pair.second == statement; });
    if (it == m_inUse.end())
        return;
    m_free.splice(m_free.end(), m_inUse, it);
}

PooledConnection::PooledConnection(std::shared_ptr<ConnectionStatementPool> pool,
                                   std::shared_ptr<IConnection> connection, std::shared_ptr<IStatement> statement,
                                   std::shared_ptr<IEnvironment> environment)
    : m_pool(std::move(pool)),
      m_connection(std::move(connection)),
      m_statement(std::move(statement)),
      m_environment(std::move(environment))
{}

// The source is left without a pool, so its destructor gives nothing back and the pair is returned
// once.
PooledConnection::PooledConnection(PooledConnection&& other) noexcept
    : m_pool(std::move(other.m_pool)),
      m_connection(std::move(other.m_connection)),
      m_statement(std::move(other.m_statement)),
      m_environment(std::move(other.m_environment))
{}

PooledConnection& PooledConnection::operator=(PooledConnection&& other) noexcept
{
    if (this != &other) {
        // The pair held so far goes back to its pool before the new one takes its place.
        Release();
        m_pool = std::move(other.m_pool);
        m_connection = std::move(other.m_connection);
        m_statement = std::move(other.m_statement);
        m_environment = std::move(other.m_environment);
    }
    return *this;
}

PooledConnection::~PooledConnection()
{
    Release();
}

void PooledConnection::Release() noexcept
{
    // The pair is returned while the pointers that identify it are still set. The environment goes
    // last: dropping its final reference destroys the pool and frees the handle, so this object's
    // connection reference must be gone by then. A second call finds no pool and does nothing.
    if (m_pool)
        m_pool->Release(m_connection, m_statement);
    m_pool.reset();
    m_statement.reset();
    m_connection.reset();
    m_environment.reset();
}

}  // namespace Orvalin::Rdbms
