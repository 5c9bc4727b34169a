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
//
// The lock's session ends with its program, but a request that a writing
// session of the deployment had sent may run on in the server after that,
// blocked behind another session's lock, and land once that session lets
// go: under the keys of whichever deployment runs by then. So every
// statement of the deployment's login that can change the repository holds
// a share of a second resource, vq_deploy_writers, for as long as it can
// land, and a deployment that has taken the lock takes that resource
// exclusively, and gives it back at once, before it writes anything: it
// waits for every request of an earlier deployment to end. The share is
// held where every statement of the process goes to its database, the
// dispatcher's ExecDirect (OdbcClientLib/SessionShare.h), from the moment
// the deployment has checked for earlier requests until it gives the lock
// back (DeploymentLock::ShareWithSessions):
//
//   SQL Server  each session of the repository's login, before its first
//               statement, takes an application lock of the session
//                 {? = call sp_getapplock(N'vq_deploy_writers', 'Shared', 'Session', 0)}
//               (the session's requests hold it until the session ends in
//               the server) and gives it back with sp_releaseapplock when
//               the deployment ends or the session disconnects. Refused
//               because another session holds it, it is waited for within
//               the deployment's limit, in the server; the check asks for
//               'Exclusive' and gives it back.
//   Oracle      a statement that can change rows takes the table lock in its
//               own transaction: a block begins with
//                 LOCK TABLE <prefix>vq_deploy_writers IN ROW SHARE MODE NOWAIT;
//               any other statement takes that lock first in one transaction
//               with it (a block would answer another row count); the check:
//               LOCK TABLE ... IN EXCLUSIVE MODE NOWAIT, rolled back.
//               Refused (ORA-00054: another session holds the table
//               exclusively), the request goes once more with WAIT n, n the
//               whole seconds the deployment's limit leaves (ORA-30006 when
//               they pass).
//   Teradata    a request of row writes begins with the modifier
//                 LOCKING TABLE <prefix>vq_deploy_writers FOR ACCESS NOWAIT
//               any other that can change rows takes that lock first, in a
//               request of its own, in one transaction with it; the check:
//               LOCKING ... FOR EXCLUSIVE NOWAIT SELECT COUNT(*) ...
//               Teradata's lock has no wait of a given length: refused
//               (7423, which aborts the request's transaction: nothing of it
//               ran, and what the transaction held before it needed no
//               share, so nothing that needs one is lost), the request goes
//               again after a pause, up to a second, until the limit has
//               passed.
//   Db2         LOCK TABLE ... IN SHARE MODE before the request, in one
//               transaction (an atomic block takes no LOCK TABLE); the
//               check: LOCK TABLE ... IN EXCLUSIVE MODE, not waiting. (The
//               lock waits as the session's lock timeout says: a repository
//               on Db2 is refused at connect time, and deploys nothing.)
//
// A wait for the share shares the deployment's one limit with the waits for
// the lock (KelCli/Commands/Deployment/DeploymentTurn.h): held elsewhere
// past it, the share is refused with the reason, and nothing more of the
// deployment is sent.
//
// What needs no share: a statement that only reads (it changes nothing
// when it lands late), a definition (Oracle commits before one, so no
// transaction can hold a lock over it; a deployment's definitions are its
// targets'), the control of a transaction or a session, and a lock. A share
// that cannot be held stops the deployment's statements: none runs without
// it (Refusal says why).
//
// The check runs on a session other than the lock's: its transaction would
// otherwise hold the table for the whole deployment.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin::Rdbms {
class IConnection;
class IStatement;
class Transaction;
}  // namespace Orvalin::Rdbms

namespace Orvalin::VqOdbc {
class SessionShare;
}

namespace Orvalin::KelCli {

inline constexpr const wchar_t* DeploymentLockTable = L"vq_deploy_lock";
inline constexpr const wchar_t* DeploymentWritersTable = L"vq_deploy_writers";

// How long a session or request waits for its share of vq_deploy_writers
// while another session holds the resource exclusively: until `deadline` as
// `now` tells the time, `limit` named in the refusal after it. `waiting` is
// told when a session or request begins to wait, `waited` when that wait has
// ended (on the same thread, however it ended). A pause between two
// requests (Teradata's) ends when `cancelled` says so.
struct WritersShareWait {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    std::wstring limit{};
    std::function<void()> waiting{};
    std::function<void()> waited{};
    std::function<bool()> cancelled{};
};

// Why a session or request of the deployment could not hold its share: "A
// session of the deployment could not take its share of vq_deploy_writers,
// which keeps ...: <cause>. Nothing more was sent to the repository."
std::string WritersShareRefusal(const std::string& cause);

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
    // Whether the form locks the tables vq_deploy_lock and
    // vq_deploy_writers (every one but SQL Server), which a repository made
    // by an earlier release may lack.
    bool NeedsTable() const noexcept;

    // Whether every request that the writing sessions of an earlier
    // deployment sent has ended in the server: asked once, without waiting,
    // on `session` (one of the repository's own, not the lock's), by taking
    // vq_deploy_writers exclusively and giving it back at once. A refusal
    // because a writer holds its share is false; any other failure leaves
    // as the database's error.
    bool EarlierWritersEnded(const std::shared_ptr<Rdbms::IConnection>& session);

    // From now until the lock is given back, every statement of the login to
    // the data source that can change the repository holds its share of
    // vq_deploy_writers (see above). A session or request that finds the
    // resource held waits for it as `wait` says.
    void ShareWithSessions(const std::wstring& dataSource, const std::wstring& user, const WritersShareWait& wait = {});
    // Why the share could not be held, which stopped the deployment's
    // statements; nothing while it has been held.
    std::optional<std::string> Refusal() const;
    // Notes the lock on a session that writes the deployment's rows
    // (IConnection::NoteLockTaken), until the lock is given back: the rule of
    // the data-access classes' statements lets it write the names the
    // application gives (NamesWriteRule, NameTurn.h). Only while held.
    void NoteOn(std::shared_ptr<Rdbms::IConnection> session);

private:
    bool TryTakeApplicationLock();
    bool TryTakeTableLock();
    // Locks the table exclusively without waiting, in the transaction open on
    // the statement's session; a lock held elsewhere fails the statement.
    void LockExclusivelyOrFail(Rdbms::IStatement& statement, const std::wstring& table) const;
    void GiveBack() noexcept;

    std::shared_ptr<Rdbms::IConnection> m_session;
    std::int32_t m_rdbmsType;
    std::wstring m_prefix;
    std::wstring m_table;
    std::wstring m_terminator;
    // The open transaction that holds a table lock.
    std::unique_ptr<Rdbms::Transaction> m_transaction;
    std::unique_ptr<VqOdbc::SessionShare> m_sessionShare;
    std::vector<std::shared_ptr<Rdbms::IConnection>> m_notedOn;
    bool m_waitSet = false;
    bool m_held = false;
};

// How a request holds the writers' share in the forms that lock tables (see
// above): its text, and the lock to take first in one transaction with it.
struct WritersShareRequest {
    std::wstring Text;
    std::wstring LockFirst;

    bool operator==(const WritersShareRequest&) const = default;
};

class DeploymentWritersShare {
public:
    DeploymentWritersShare(std::int32_t rdbmsType, std::wstring prefix, std::wstring terminator);

    // The request as it holds the share, for any text the repository's
    // login sends; nothing for a statement that needs none, and in SQL
    // Server, whose sessions hold it. Its lock does not wait, or (Oracle)
    // waits up to the whole seconds given.
    std::optional<WritersShareRequest> Request(const std::wstring& sql,
                                               std::optional<std::int64_t> waitSeconds = std::nullopt) const;
    // Whether a failure with this native code is the share's lock refused
    // because another session holds the resource: Oracle's ORA-00054 and
    // ORA-30006, Teradata's 7423.
    bool HeldElsewhere(std::int32_t nativeCode) const;

private:
    std::int32_t m_rdbmsType;
    std::wstring m_table;
    std::wstring m_terminator;
};

}  // namespace Orvalin::KelCli
