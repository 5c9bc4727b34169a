#pragma once
// One deployment at a time per repository. An application's statements key
// the rows of a new object by expressions that read the repository's latest
// key: SQL Server's IDENT_CURRENT('vq_obj_object'), which is not limited to
// the session, and the key tokens of Teradata and Db2, resolved from the
// table. Two deployments into one repository at once would attach each
// other's rows to the wrong objects. A deployment therefore holds a lock on
// the whole repository for its run, in a database session of its own that
// does nothing else: the database gives the lock back when that session
// ends, whatever way the program ended, so that no crash leaves it behind.
//
//   SQL Server  an application lock owned by the session, asked for once:
//                 {? = call sp_getapplock(N'vq_deploy_lock', 'Exclusive', 'Session', 0)}
//               (-1: another session holds it), given back by
//                 {? = call sp_releaseapplock(N'vq_deploy_lock', 'Session')}
//   Oracle      LOCK TABLE <prefix>vq_deploy_lock IN EXCLUSIVE MODE NOWAIT
//               (ORA-00054: held)
//   Teradata    LOCKING TABLE <prefix>vq_deploy_lock FOR EXCLUSIVE NOWAIT
//               SELECT COUNT(*) FROM <prefix>vq_deploy_lock; (7423: held)
//   Db2         SET CURRENT LOCK TIMEOUT NOT WAIT once, then
//               LOCK TABLE <prefix>vq_deploy_lock IN EXCLUSIVE MODE (-911 or -913: held)
//
// The table forms hold the lock in the session's open transaction, which is
// rolled back to give it back. Those RDBMS have no named locks (Oracle's
// need a grant a repository user seldom has), so they lock the table
// vq_deploy_lock, which nothing else reads or writes: an exclusive lock on a
// table other sessions use would stop them (Teradata's stops plain readers
// too). The table holds no rows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Orvalin::Rdbms {
class IConnection;
class Transaction;
}  // namespace Orvalin::Rdbms

namespace Orvalin::KelCli {

inline constexpr const wchar_t* DeploymentLockTable = L"vq_deploy_lock";

class DeploymentLock {
public:
    // `session` is the lock's own connection: nothing else may run on it.
    // `prefix` and `terminator` are the repository's (schema prefix with its
    // dot, statement terminator).
    DeploymentLock(std::shared_ptr<Rdbms::IConnection> session, std::int32_t rdbmsType, std::wstring prefix,
                   std::wstring terminator);
    // Gives the lock back when it is held; errors are not raised (the
    // session ends right after, which gives it back as well).
    ~DeploymentLock();
    DeploymentLock(const DeploymentLock&) = delete;
    DeploymentLock& operator=(const DeploymentLock&) = delete;

    // Asks for the lock without waiting: true when it is now held, false
    // when another session holds it. Any other failure leaves as the
    // database's error.
    bool TryTake();
    bool Held() const noexcept { return m_held; }
    // Whether the form locks the table vq_deploy_lock (every one but SQL
    // Server), which a repository made by an earlier release lacks.
    bool NeedsTable() const noexcept;

private:
    bool TryTakeApplicationLock();
    bool TryTakeTableLock();
    void GiveBack() noexcept;

    std::shared_ptr<Rdbms::IConnection> m_session;
    std::int32_t m_rdbmsType;
    std::wstring m_table;
    std::wstring m_terminator;
    // The open transaction that holds a table lock.
    std::unique_ptr<Rdbms::Transaction> m_transaction;
    bool m_waitSet = false;
    bool m_held = false;
};

}  // namespace Orvalin::KelCli
