#pragma once
// The ODBC environment of the Rdbms classes, with its pool of connection and
// statement pairs. Every handle is a dispatcher handle number.
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IEnvironment.h"
#include "RdbmsLib/IStatement.h"

#include <cstdint>
#include <list>
#include <memory>
#include <utility>

namespace Orvalin::Rdbms {

class Environment : public IEnvironment, public std::enable_shared_from_this<Environment> {
public:
    // Raises ExceptionBase "Failed to allocate a new SQL Environment handle".
    static std::shared_ptr<Environment> Create(std::uint64_t poolCapacity);
    ~Environment() override;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    std::shared_ptr<IConnection> Connect(const std::wstring& dsn, const std::wstring& userName,
                                         const std::wstring& password, int architecture) override;
    bool IsPoolExhausted() const override;
    PooledConnection AcquirePooledConnection(const std::wstring& dsn, const std::wstring& userName,
                                             const std::wstring& password, int architecture) override;
    std::vector<DiagnosticRecord> Diagnostics() const override;

    SQLHENV Handle() const noexcept { return m_handle; }
    std::uint64_t PoolCapacity() const noexcept { return m_poolCapacity; }

private:
    explicit Environment(std::uint64_t poolCapacity) : m_poolCapacity(poolCapacity) {}

    SQLHENV m_handle = nullptr;
    bool m_notOwned = false;
    std::uint64_t m_poolCapacity;
    std::shared_ptr<ConnectionStatementPool> m_pool;
};

// The pairs of one environment. Neither the pool nor its connections own the
// environment, so the environment, its pool and the pooled connections are
// all freed when the last outside owner (or lent pair) lets go.
class ConnectionStatementPool : public std::enable_shared_from_this<ConnectionStatementPool> {
public:
    using Pair = std::pair<std::shared_ptr<IConnection>, std::shared_ptr<IStatement>>;

    ConnectionStatementPool(std::weak_ptr<Environment> environment, std::uint64_t capacity)
        : m_environment(std::move(environment)), m_capacity(capacity)
    {}

    PooledConnection Acquire(const std::wstring& dsn, const std::wstring& userName, const std::wstring& password,
                             int architecture);
    void Release(const std::shared_ptr<IConnection>& connection, const std::shared_ptr<IStatement>& statement);
    std::size_t InUseCount() const noexcept { return m_inUse.size(); }
    std::size_t FreeCount() const noexcept { return m_free.size(); }
    std::uint64_t Capacity() const noexcept { return m_capacity; }

private:
    std::weak_ptr<Environment> m_environment;
    std::uint64_t m_capacity;
    std::list<Pair> m_inUse;
    std::list<Pair> m_free;
};

}  // namespace Orvalin::Rdbms
