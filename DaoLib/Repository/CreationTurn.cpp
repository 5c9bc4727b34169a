/*
 * Lets one session at a time create or upgrade the repository. TryTake gets an application lock on
 * SQL Server and an exclusive table lock inside a transaction elsewhere. While the turn is held,
 * NoteOn records it on other sessions. GiveBack withdraws those notes and releases the lock;
 * DropMark ends with it after removing the marker table, and so does the destructor.
 */
#include "DaoLib/Repository/CreationTurn.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "DaoLib/Repository/CreationMarker.h"
#include "DaoLib/Repository/RepositoryLocks.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

CreationTurn::CreationTurn(std::shared_ptr<Rdbms::IConnection> session, std::int32_t rdbmsType, std::wstring prefix,
                           std::wstring terminator, RepositoryWork work)
    : m_session(std::move(session)),
      m_rdbmsType(rdbmsType),
      m_prefix(std::move(prefix)),
      m_terminator(std::move(terminator)),
      m_work(work)
{}

CreationTurn::~CreationTurn()
{
    // Harmless after DropMark, because a second GiveBack finds no notes and no held lock.
    GiveBack();
}

bool CreationTurn::LocksTheMark() const noexcept
{
    // SQL Server locks a mere name and an upgrade locks its own table, which leaves this one case
    // where the marker table itself is locked.
    return m_rdbmsType != Rdbms::RdbmsTypeSqlServer && m_work == RepositoryWork::Creation;
}

bool CreationTurn::TryTake()
{
    const bool applicationLock = m_rdbmsType == Rdbms::RdbmsTypeSqlServer;
    // On SQL Server this is only the lock's name, shared by creation and upgrade so that they
    // exclude each other. Elsewhere it is a real table, and a creation needs its marker table to
    // exist already.
    const std::wstring mark =
        m_prefix + (applicationLock || m_work == RepositoryWork::Creation ? CreationMarkerTable : UpgradeLockTable);
    std::optional<Rdbms::ExceptionBase> notMade;
    if (!applicationLock && m_work == RepositoryWork::Upgrade) {
        try {
            m_session->CreateStatement()->ExecDirect(L"CREATE TABLE " + mark + L" (ul_version INTEGER)" + m_terminator);
        } catch (const Rdbms::ExceptionBase& error) {
            // Made by an earlier upgrade, or by another one a moment ago:
            // the lock below tells.
            notMade = error;
        }
    }
    if (applicationLock) {
        // The timeout of 0 makes the call answer at once instead of waiting. The lock belongs to
        // the session, so it outlasts transactions and has to be released explicitly.
        if (!ApplicationLockGranted(
                CallApplicationLockProcedure(*m_session, L"sp_getapplock", mark, L"'Exclusive', 'Session', 0"),
                "creation of the repository"))
            return false;
        m_held = true;
        return true;
    }
    // A table lock lasts until its transaction ends, so the transaction is kept in a member for as
    // long as the turn is held.
    m_transaction = std::make_unique<Rdbms::Transaction>(m_session);
    std::wstring sql;
    // With NOWAIT a lock held elsewhere is refused at once. Teradata attaches its lock to a
    // request, so a count carries it and the result is not used.
    if (m_rdbmsType == Rdbms::RdbmsTypeOracle)
        sql = L"LOCK TABLE " + mark + L" IN EXCLUSIVE MODE NOWAIT";
    else if (m_rdbmsType == Rdbms::RdbmsTypeTeradata)
        sql = L"LOCKING TABLE " + mark + L" FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM " + mark + m_terminator;
    else
        sql = L"LOCK TABLE " + mark + L" IN EXCLUSIVE MODE" + m_terminator;
    try {
        m_session->CreateStatement()->ExecDirect(sql);
    } catch (const Rdbms::ExceptionBase& error) {
        // The transaction ends before the error is judged, so a failed try leaves none open and
        // TryTake can be called again.
        m_transaction.reset();
        if (TableLockRefusedAsHeld(m_rdbmsType, error))
            return false;
        // The upgrade's lock table could not be made: that is the reason.
        if (notMade && Rdbms::IsMissingTableFailure(error))
            throw *notMade;
        throw;
    } catch (...) {
        m_transaction.reset();
        throw;
    }
    m_held = true;
    return true;
}

void CreationTurn::DropMark()
{
    const std::wstring drop = L"DROP TABLE " + m_prefix + CreationMarkerTable + m_terminator;
    try {
        // With a table lock the drop runs in the transaction that holds it, and the commit makes
        // it last. If either step fails, the turn is still given back before the error goes on.
        m_session->CreateStatement()->ExecDirect(drop);
        if (m_transaction)
            m_transaction->Commit();
    } catch (...) {
        GiveBack();
        throw;
    }
    GiveBack();
}

void CreationTurn::NoteOn(std::shared_ptr<Rdbms::IConnection> writer)
{
    if (!m_held)
        throw std::logic_error("The repository's turn is noted on a session only while it is held");
    // Listed before it is noted, so GiveBack reaches this session even if the note throws.
    m_notedOn.push_back(writer);
    writer->NoteLockTaken(CreationMarkerTable);
}

void CreationTurn::GiveBack() noexcept
{
    // The notes are withdrawn while the lock is still held, so no session keeps a note of a turn
    // that has passed on.
    for (const std::shared_ptr<Rdbms::IConnection>& writer : m_notedOn)
        writer->NoteLockGivenBack(CreationMarkerTable);
    m_notedOn.clear();
    if (!m_held)
        return;
    m_held = false;
    if (m_transaction) {
        m_transaction.reset();
        return;
    }
    try {
        // The name must match the one taken in TryTake. No exception may leave this function, as
        // noexcept would end the process.
        CallApplicationLockProcedure(*m_session, L"sp_releaseapplock", m_prefix + CreationMarkerTable, L"'Session'");
    } catch (...) {
        // The session gives it back when it ends.
    }
}

}  // namespace Orvalin::KelCli
