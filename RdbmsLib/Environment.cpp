#include "RdbmsLib/Environment.h"

#include "RdbmsLib/Connection.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

#include <algorithm>
#include <stdexcept>

namespace Orvalin::Rdbms {

std::shared_ptr<Environment> Environment::Create(std::uint64_t poolCapacity) {
    std::shared_ptr<Environment> environment(new Environment(poolCapacity));
    SQLHENV handle = nullptr;
    const SQLRETURN code = VqOdbc::SQLAllocEnv(&handle);
    if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO) {
        environment->notOwned_ = true;  // nothing to free
        throw ExceptionBase(code, L"Failed to allocate a new SQL Environment handle", std::vector<DiagnosticRecord>{});
    }
    environment->handle_ = handle;
    return environment;
}

Environment::~Environment() {
    // The pooled connections go first: they are still allocated on this handle.
    pool_.reset();
    if (!notOwned_ && handle_ != nullptr) VqOdbc::SQLFreeEnv(handle_);
}

std::shared_ptr<IConnection> Environment::Connect(const std::wstring& dsn, const std::wstring& userName,
                                                  const std::wstring& password, int architecture) {
    return std::make_shared<Connection>(shared_from_this(), dsn, userName, password, architecture);
}

bool Environment::IsPoolExhausted() const {
    const std::uint64_t inUse = pool_ ? pool_->InUseCount() : 0;
    return inUse == poolCapacity_;
}

PooledConnection Environment::AcquirePooledConnection(const std::wstring& dsn, const std::wstring& userName,
                                                      const std::wstring& password, int architecture) {
    if (!pool_) pool_ = std::make_shared<ConnectionStatementPool>(weak_from_this(), poolCapacity_);
    return pool_->Acquire(dsn, userName, password, architecture);
}

std::vector<DiagnosticRecord> Environment::Diagnostics() const {
    return CollectDiagnosticRecords(SQL_HANDLE_ENV, handle_);
}

PooledConnection ConnectionStatementPool::Acquire(const std::wstring& dsn, const std::wstring& userName,
                                                  const std::wstring& password, int architecture) {
    if (inUse_.size() >= capacity_) throw std::runtime_error("Connection statement pool is exhausted");
    if (!free_.empty()) {
        // A reused pair keeps the data source it was opened with.
        inUse_.splice(inUse_.end(), free_, std::prev(free_.end()));
    } else {
        auto environment = environment_.lock();
        if (!environment) throw std::logic_error("The pool's environment no longer exists");
        // A pooled connection refers to the environment without owning it;
        // otherwise environment, pool and connection would keep each other.
        std::shared_ptr<IEnvironment> unowned(std::shared_ptr<IEnvironment>(), environment.get());
        std::shared_ptr<IConnection> connection =
            std::make_shared<Connection>(unowned, dsn, userName, password, architecture);
        auto statement = connection->CreateStatement();
        inUse_.emplace_back(std::move(connection), std::move(statement));
    }
    const Pair& pair = inUse_.back();
    return PooledConnection(shared_from_this(), pair.first, pair.second, environment_.lock());
}

void ConnectionStatementPool::Release(const std::shared_ptr<IConnection>& connection,
                                      const std::shared_ptr<IStatement>& statement) {
    auto it = std::find_if(inUse_.begin(), inUse_.end(), [&](const Pair& pair) {
        return pair.first == connection && pair.second == statement;
    });
    if (it == inUse_.end()) return;
    free_.splice(free_.end(), inUse_, it);
}

PooledConnection::PooledConnection(std::shared_ptr<ConnectionStatementPool> pool,
                                   std::shared_ptr<IConnection> connection, std::shared_ptr<IStatement> statement,
                                   std::shared_ptr<IEnvironment> environment)
    : pool_(std::move(pool)), connection_(std::move(connection)), statement_(std::move(statement)),
      environment_(std::move(environment)) {}

PooledConnection::PooledConnection(PooledConnection&& other) noexcept
    : pool_(std::move(other.pool_)), connection_(std::move(other.connection_)),
      statement_(std::move(other.statement_)), environment_(std::move(other.environment_)) {}

PooledConnection& PooledConnection::operator=(PooledConnection&& other) noexcept {
    if (this != &other) {
        Release();
        pool_ = std::move(other.pool_);
        connection_ = std::move(other.connection_);
        statement_ = std::move(other.statement_);
        environment_ = std::move(other.environment_);
    }
    return *this;
}

PooledConnection::~PooledConnection() { Release(); }

void PooledConnection::Release() noexcept {
    if (pool_) pool_->Release(connection_, statement_);
    pool_.reset();
    statement_.reset();
    connection_.reset();
    environment_.reset();
}

}  // namespace Orvalin::Rdbms
