#pragma once
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IEnvironment.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvalin::Rdbms {

// Connected from the end of its constructor to its destruction, which
// disconnects and frees the handle.
class Connection : public IConnection, public std::enable_shared_from_this<Connection> {
public:
    // Raises "Invalid environment object passed to Connection constructor"
    // (runtime error) or ExceptionBase "Failed to allocate a new SQL Connection
    // handle" / "Failed to connect to the Data Source [dsn] as [user]" with the
    // driver's messages, or "Operation has been cancelled" when the
    // program's cancel ended the connect. The connect has the repository's login time-out
    // (RepositoryLoginTimeoutSeconds).
    // The password appears in no text.
    Connection(std::shared_ptr<IEnvironment> environment, const std::wstring& dsn, const std::wstring& userName,
               const std::wstring& password, int architecture);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::shared_ptr<IStatement> CreateStatement() override;
    std::vector<DiagnosticRecord> Diagnostics() const override;
    const std::shared_ptr<IEnvironment>& GetEnvironment() const override { return m_environment; }
    std::vector<int> IdentifyRdbmsTypes() override;
    std::wstring DriverName() override;
    std::wstring DriverVersion() override;
    std::wstring DatabaseName() override;
    std::wstring DbmsName() override;
    std::wstring DbmsVersion() override;
    std::wstring ServerName() override;
    // Raise ExceptionBase "Unable to set the commit mode of the connection" /
    // "Unable to commit the transaction" / "Unable to roll back the
    // transaction" with the driver's messages.
    void SetAutoCommit(bool on) override;
    bool AutoCommit() const override { return m_autoCommit; }
    void EndTransaction(bool commit) override;
    bool IsDead() noexcept override;
    void NoteLockTaken(const std::wstring& name) override;
    void NoteLockGivenBack(const std::wstring& name) noexcept override;
    bool HoldsLock(const std::wstring& name) const noexcept override;

    SQLHDBC Handle() const noexcept { return m_handle; }

private:
    // The words of a commit (or a switch to commit each statement) that the
    // cancel reached, for its result `code`; nothing when it did not reach it.
    void ThrowIfCommitCancelled(SQLRETURN code);
    std::wstring InfoText(SQLUSMALLINT infoType);

    std::shared_ptr<IEnvironment> m_environment;
    SQLHDBC m_handle = nullptr;
    bool m_notOwned = false;
    bool m_autoCommit = true;
    // One entry per lock taken and not given back: a session holds few.
    std::vector<std::wstring> m_locksHeld;
};

}  // namespace Orvalin::Rdbms
