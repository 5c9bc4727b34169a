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

    SQLHENV Handle() const noexcept { return handle_; }
    std::uint64_t PoolCapacity() const noexcept { return poolCapacity_; }

private:
    explicit Environment(std::uint64_t poolCapacity) : poolCapacity_(poolCapacity) {}

    SQLHENV handle_ = nullptr;
    bool notOwned_ = false;
    std::uint64_t poolCapacity_;
    std::shared_ptr<ConnectionStatementPool> pool_;
};

// The pairs of one environment. Neither the pool nor its connections own the
// environment, so the environment, its pool and the pooled connections are
// all freed when the last outside owner (or lent pair) lets go.
class ConnectionStatementPool : public std::enable_shared_from_this<ConnectionStatementPool> {
public:
    using Pair = std::pair<std::shared_ptr<IConnection>, std::shared_ptr<IStatement>>;

    ConnectionStatementPool(std::weak_ptr<Environment> environment, std::uint64_t capacity)
        : environment_(std::move(environment)), capacity_(capacity) {}

    PooledConnection Acquire(const std::wstring& dsn, const std::wstring& userName, const std::wstring& password,
                             int architecture);
    void Release(const std::shared_ptr<IConnection>& connection, const std::shared_ptr<IStatement>& statement);
    std::size_t InUseCount() const noexcept { return inUse_.size(); }
    std::size_t FreeCount() const noexcept { return free_.size(); }
    std::uint64_t Capacity() const noexcept { return capacity_; }

private:
    std::weak_ptr<Environment> environment_;
    std::uint64_t capacity_;
    std::list<Pair> inUse_;
    std::list<Pair> free_;
};

}  // namespace Orvalin::Rdbms
