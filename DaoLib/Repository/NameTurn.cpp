#include "DaoLib/Repository/NameTurn.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/RepositoryLocks.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {
namespace {

// Whether the table lock failed because its wait ran out: Oracle's
// ORA-30006, Db2's SQL0911N.
bool WaitRanOut(std::int32_t rdbmsType, const Rdbms::ExceptionBase& error)
{
    const std::int32_t code = rdbmsType == Rdbms::RdbmsTypeOracle ? 30006 : rdbmsType == Rdbms::RdbmsTypeDb2 ? -911 : 0;
    const auto& records = error.Records();
    return code != 0 && std::any_of(records.begin(), records.end(),
                                    [code](const Rdbms::DiagnosticRecord& r) { return r.NativeError == code; });
}

std::wstring TableLockStatement(std::int32_t rdbmsType, const std::wstring& table, const std::wstring& terminator)
{
    switch (rdbmsType) {
        case Rdbms::RdbmsTypeOracle:
            return L"LOCK TABLE " + table + L" IN EXCLUSIVE MODE WAIT " + std::to_wstring(NameTurnWaitSeconds);
        case Rdbms::RdbmsTypeTeradata:
            return L"LOCKING TABLE " + table + L" FOR WRITE\nSELECT COUNT(*) FROM " + table + L" WHERE 1 = 0" +
                   terminator;
        default:
            return L"LOCK TABLE " + table + L" IN EXCLUSIVE MODE" + terminator;
    }
}

thread_local std::map<std::wstring, std::size_t> turnsTaken;

}  // namespace

void NoteNameTurnTaken(const std::wstring& names)
{
    ++turnsTaken[names];
}

std::size_t NameTurnsTaken(const std::wstring& names)
{
    const auto found = turnsTaken.find(names);
    return found == turnsTaken.end() ? 0 : found->second;
}

std::string NameTurnBusyMessage(const std::wstring& table)
{
    return "Another command has been writing the names of " + Utf16ToUtf8(table) + " for " +
           std::to_string(NameTurnWaitSeconds) + " seconds: nothing was written. Try again when it has ended.";
}

NameTurn::NameTurn(std::shared_ptr<Rdbms::IConnection> connection, std::int32_t rdbmsType, std::wstring prefix,
                   std::wstring terminator, std::wstring table)
    : m_connection(std::move(connection)), m_rdbmsType(rdbmsType), m_resource(prefix + table)
{
    if (m_rdbmsType == Rdbms::RdbmsTypeSqlServer) {
        if (!ApplicationLockGranted(
                CallApplicationLockProcedure(*m_connection, L"sp_getapplock", m_resource,
                                             L"'Exclusive', 'Session', " + std::to_wstring(NameTurnWaitSeconds * 1000)),
                "names of " + Utf16ToUtf8(table)))
            throw std::runtime_error(NameTurnBusyMessage(table));
        m_applicationLock = true;
    }
    try {
        m_transaction = std::make_unique<Rdbms::Transaction>(m_connection);
        if (m_rdbmsType != Rdbms::RdbmsTypeSqlServer) {
            try {
                m_connection->CreateStatement()->ExecDirect(TableLockStatement(m_rdbmsType, m_resource, terminator));
            } catch (const Rdbms::ExceptionBase& error) {
                if (WaitRanOut(m_rdbmsType, error))
                    throw std::runtime_error(NameTurnBusyMessage(table));
                throw;
            }
        }
    } catch (...) {
        m_transaction.reset();
        ReleaseApplicationLock();
        throw;
    }
    NoteNameTurnTaken(table);
}

NameTurn::NameTurn(IMetadataRepository& repository, std::wstring table)
    : NameTurn(repository.GetConnection(), repository.GetRdbmsType(), repository.GetPrefixAndTerminator().first,
               repository.GetPrefixAndTerminator().second, std::move(table))
{}

NameTurn::~NameTurn()
{
    m_transaction.reset();
    ReleaseApplicationLock();
}

void NameTurn::Commit()
{
    if (m_transaction)
        m_transaction->Commit();
    m_transaction.reset();
    ReleaseApplicationLock();
}

void NameTurn::ReleaseApplicationLock() noexcept
{
    if (!m_applicationLock)
        return;
    m_applicationLock = false;
    try {
        CallApplicationLockProcedure(*m_connection, L"sp_releaseapplock", m_resource, L"'Session'");
    } catch (...) {
        // The session gives it back when it ends.
    }
}

}  // namespace Orvalin::KelCli
