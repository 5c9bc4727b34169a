#include "DaoLib/Repository/NameTurn.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {
namespace {

// sp_getapplock's answer when the wait ran out.
constexpr std::int32_t NameTurnTimedOut = -1;

std::optional<std::int32_t> CallNameTurnProcedure(Rdbms::IConnection& connection, const std::wstring& call)
{
    Rdbms::SLongDataType answer;
    auto statement = connection.CreateStatement();
    statement->BindParameters({{SQL_PARAM_OUTPUT, std::nullopt, &answer, 1, 0}});
    statement->ExecDirect(call);
    return answer.ToOptional();
}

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

}  // namespace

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
        const std::optional<std::int32_t> answer = CallNameTurnProcedure(
            *m_connection, L"{? = call sp_getapplock(N'" + m_resource + L"', 'Exclusive', 'Session', " +
                               std::to_wstring(NameTurnWaitSeconds * 1000) + L")}");
        if (!answer)
            throw std::runtime_error("sp_getapplock gave no answer for the names of " + Utf16ToUtf8(table));
        if (*answer == NameTurnTimedOut)
            throw std::runtime_error(NameTurnBusyMessage(table));
        if (*answer < 0)
            throw std::runtime_error("sp_getapplock refused the names of " + Utf16ToUtf8(table) + " with the answer " +
                                     std::to_string(*answer));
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
        CallNameTurnProcedure(*m_connection, L"{? = call sp_releaseapplock(N'" + m_resource + L"', 'Session')}");
    } catch (...) {
        // The session gives it back when it ends.
    }
}

}  // namespace Orvalin::KelCli
