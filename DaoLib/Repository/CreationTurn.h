#pragma once
// One "repository create" at a time per repository. A creation that finds
// another running is refused at once and leaves the other's work alone:
// otherwise it would take the other's mark for the remains of a stopped
// creation, remove its tables, and the two would drop each other's mark
// while the other's tables stand. The turn is a lock that the database gives
// back when the session holding it ends, however the program ended:
//
//   SQL Server  an application lock of the creation's own session, asked for
//               once before anything is looked at:
//                 {? = call sp_getapplock(N'<prefix>vq_meta_unfinished', 'Exclusive', 'Session', 0)}
//               (-1: another session holds it), given back after the mark is
//               dropped:
//                 {? = call sp_releaseapplock(N'<prefix>vq_meta_unfinished', 'Session')}
//   Oracle      the mark's table locked in the open transaction of a session
//               of its own, once the mark is there:
//                 LOCK TABLE <prefix>vq_meta_unfinished IN EXCLUSIVE MODE NOWAIT
//               (ORA-00054: held)
//   Teradata    LOCKING TABLE <prefix>vq_meta_unfinished FOR EXCLUSIVE NOWAIT
//               SELECT COUNT(*) FROM <prefix>vq_meta_unfinished; (7423: held)
//   Db2         LOCK TABLE <prefix>vq_meta_unfinished IN EXCLUSIVE MODE
//               (-911 or -913: held)
//
// Those RDBMS have no named locks a repository user may take, and an empty
// database has no table but the mark to lock: so the creation makes the
// mark, then locks it, and one that finds the mark there locks it before it
// takes it for the remains of a stopped creation. Whoever holds the lock owns
// the mark; one that made the mark but finds it locked by another stops
// without touching it. The mark is dropped by the session that holds the
// lock, in its transaction (Oracle commits before the drop), so that no
// other creation can take the mark between the two.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvalin::Rdbms {
class IConnection;
class Transaction;
}  // namespace Orvalin::Rdbms

namespace Orvalin::KelCli {

// An upgrade takes the same turn, so that a second upgrade started beside
// it waits for it and then finds the work done. A finished repository has
// no mark: where the turn is a table's lock, an upgrade locks the table
// vq_meta_upgrade_lock instead, which holds no rows and which the first
// upgrade that needs it makes (and none drops):
//
//   SQL Server  the creation's application lock, as above
//   Oracle      LOCK TABLE <prefix>vq_meta_upgrade_lock IN EXCLUSIVE MODE NOWAIT
//   Teradata    LOCKING TABLE <prefix>vq_meta_upgrade_lock FOR EXCLUSIVE NOWAIT
//               SELECT COUNT(*) FROM <prefix>vq_meta_upgrade_lock;
//   Db2         LOCK TABLE <prefix>vq_meta_upgrade_lock IN EXCLUSIVE MODE
//
// While held, the turn is noted (as vq_meta_unfinished) on the sessions
// that write the repository for it (NoteOn): the rule of the data-access
// classes' statements lets them write names (NameTurn.h), the repository
// being the creation's or the upgrade's alone for that time.
inline constexpr const wchar_t* UpgradeLockTable = L"vq_meta_upgrade_lock";

enum class RepositoryWork { Creation, Upgrade };

class CreationTurn {
public:
    // SQL Server: `session` is the creation's own. The others: a session of
    // its own that does nothing else.
    CreationTurn(std::shared_ptr<Rdbms::IConnection> session, std::int32_t rdbmsType, std::wstring prefix,
                 std::wstring terminator, RepositoryWork work = RepositoryWork::Creation);
    // Gives the turn back (the mark stays); errors are not raised.
    ~CreationTurn();
    CreationTurn(const CreationTurn&) = delete;
    CreationTurn& operator=(const CreationTurn&) = delete;

    // Whether the turn is the mark's lock, which needs the mark made first
    // (a creation's, in every form but SQL Server).
    bool LocksTheMark() const noexcept;
    // Asks for the turn without waiting: true when it is now held, false
    // when another session holds it. Any other failure (the mark missing
    // where it is locked) leaves as the database's error. An upgrade's
    // makes its lock table first where it is missing.
    bool TryTake();
    // Notes the turn on a session that writes the repository for it, until
    // the turn is given back. Only while held.
    void NoteOn(std::shared_ptr<Rdbms::IConnection> writer);
    bool Held() const noexcept { return m_held; }
    // Drops the mark while the turn is held and gives the turn back;
    // failures leave as the database's errors, the turn given back.
    void DropMark();

private:
    void GiveBack() noexcept;

    std::shared_ptr<Rdbms::IConnection> m_session;
    std::int32_t m_rdbmsType;
    std::wstring m_prefix;
    std::wstring m_terminator;
    RepositoryWork m_work;
    std::unique_ptr<Rdbms::Transaction> m_transaction;
    std::vector<std::shared_ptr<Rdbms::IConnection>> m_notedOn;
    bool m_held = false;
};

}  // namespace Orvalin::KelCli
