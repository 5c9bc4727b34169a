#pragma once
#include "RdbmsLib/ExceptionBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvalin::Rdbms {

class IConnection;
class IStatement;
class ConnectionStatementPool;

// Holder of one (connection, statement) pair lent by an environment's pool.
// Moving hands the pair over (the source then holds nothing); destroying the
// holder that holds the pair gives it back to the pool.
class PooledConnection {
public:
    PooledConnection() = default;
    PooledConnection(std::shared_ptr<ConnectionStatementPool> pool, std::shared_ptr<IConnection> connection,
                     std::shared_ptr<IStatement> statement, std::shared_ptr<IEnvironment> environment);
    PooledConnection(PooledConnection&& other) noexcept;
    PooledConnection& operator=(PooledConnection&& other) noexcept;
    PooledConnection(const PooledConnection&) = delete;
    PooledConnection& operator=(const PooledConnection&) = delete;
    ~PooledConnection();

    // Gives the pair back now; the holder then holds nothing.
    void Release() noexcept;

    const std::shared_ptr<IConnection>& GetConnection() const noexcept { return m_connection; }
    const std::shared_ptr<IStatement>& GetStatement() const noexcept { return m_statement; }
    explicit operator bool() const noexcept { return m_pool != nullptr; }

private:
    std::shared_ptr<ConnectionStatementPool> m_pool;
    std::shared_ptr<IConnection> m_connection;
    std::shared_ptr<IStatement> m_statement;
    // Keeps the environment (and so its pool) alive while the pair is lent:
    // the pool's own connections refer to the environment without owning it.
    std::shared_ptr<IEnvironment> m_environment;
};

class IEnvironment {
public:
    virtual ~IEnvironment() = default;
    // architecture: 0 = 32-bit, 1 = 64-bit ODBC.
    virtual std::shared_ptr<IConnection> Connect(const std::wstring& dsn, const std::wstring& userName,
                                                 const std::wstring& password, int architecture) = 0;
    virtual bool IsPoolExhausted() const = 0;
    // Raises "Connection statement pool is exhausted" at capacity. A pair taken
    // from the free list keeps the data source it was opened with.
    virtual PooledConnection AcquirePooledConnection(const std::wstring& dsn, const std::wstring& userName,
                                                     const std::wstring& password, int architecture) = 0;
    virtual std::vector<DiagnosticRecord> Diagnostics() const = 0;
};

}  // namespace Orvalin::Rdbms
