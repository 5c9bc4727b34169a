#include "DaoLib/Repository/DeploymentLock.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {
namespace {

// sp_getapplock's answer when the lock is held by another session and the
// request may not wait.
constexpr std::int32_t ApplicationLockTimedOut = -1;

// The native codes of a table lock refused at once because another session
// holds the table: Oracle's ORA-00054, Teradata's 7423, Db2's SQL0911N
// (lock timeout) and SQL0913N.
bool RefusedAsHeld(std::int32_t rdbmsType, const Rdbms::ExceptionBase& error)
{
    std::vector<std::int32_t> codes;
    switch (rdbmsType) {
        case Rdbms::RdbmsTypeOracle:
            codes = {54};
            break;
        case Rdbms::RdbmsTypeTeradata:
            codes = {7423};
            break;
        case Rdbms::RdbmsTypeDb2:
            codes = {-911, -913};
            break;
        default:
            return false;
    }
    const std::vector<Rdbms::DiagnosticRecord>& records = error.Records();
    return std::any_of(records.begin(), records.end(), [&](const Rdbms::DiagnosticRecord& record) {
        return std::find(codes.begin(), codes.end(), record.NativeError) != codes.end();
    });
}

// The answer of an application-lock procedure called on the session.
std::optional<std::int32_t> CallApplicationLockProcedure(Rdbms::IConnection& session, const wchar_t* procedure,
                                                         const std::wstring& arguments)
{
    Rdbms::SLongDataType answer;
    const std::shared_ptr<Rdbms::IStatement> statement = session.CreateStatement();
    statement->BindParameters({{SQL_PARAM_OUTPUT, std::nullopt, &answer, 1, 0}});
    statement->ExecDirect(L"{? = call " + std::wstring(procedure) + L"(N'" + DeploymentLockTable + L"', " + arguments +
                          L")}");
    return answer.ToOptional();
}

}  // namespace

DeploymentLock::DeploymentLock(std::shared_ptr<Rdbms::IConnection> session, std::int32_t rdbmsType, std::wstring prefix,
                               std::wstring terminator)
    : m_session(std::move(session)),
      m_rdbmsType(rdbmsType),
      m_table(std::move(prefix) + DeploymentLockTable),
      m_terminator(std::move(terminator))
{}

DeploymentLock::~DeploymentLock()
{
    GiveBack();
}

bool DeploymentLock::NeedsTable() const noexcept
{
    return m_rdbmsType != Rdbms::RdbmsTypeSqlServer;
}

bool DeploymentLock::TryTake()
{
    if (m_held)
        return true;
    m_held = NeedsTable() ? TryTakeTableLock() : TryTakeApplicationLock();
    return m_held;
}

bool DeploymentLock::TryTakeApplicationLock()
{
    const std::optional<std::int32_t> answer =
        CallApplicationLockProcedure(*m_session, L"sp_getapplock", L"'Exclusive', 'Session', 0");
    if (!answer)
        throw std::runtime_error("sp_getapplock gave no answer for the deployment lock");
    const std::int32_t code = *answer;
    if (code >= 0)
        return true;
    if (code == ApplicationLockTimedOut)
        return false;
    throw std::runtime_error("sp_getapplock refused the deployment lock with the answer " + std::to_string(code));
}

bool DeploymentLock::TryTakeTableLock()
{
    const std::shared_ptr<Rdbms::IStatement> statement = m_session->CreateStatement();
    if (m_rdbmsType == Rdbms::RdbmsTypeDb2 && !m_waitSet) {
        statement->ExecDirect(L"SET CURRENT LOCK TIMEOUT NOT WAIT" + m_terminator);
        m_waitSet = true;
    }
    auto transaction = std::make_unique<Rdbms::Transaction>(m_session);
    try {
        switch (m_rdbmsType) {
            case Rdbms::RdbmsTypeTeradata:
                statement->ExecDirect(L"LOCKING TABLE " + m_table + L" FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM " +
                                      m_table + m_terminator);
                statement->CloseCursor();
                break;
            case Rdbms::RdbmsTypeDb2:
                statement->ExecDirect(L"LOCK TABLE " + m_table + L" IN EXCLUSIVE MODE" + m_terminator);
                break;
            default:
                statement->ExecDirect(L"LOCK TABLE " + m_table + L" IN EXCLUSIVE MODE NOWAIT" + m_terminator);
                break;
        }
    } catch (const Rdbms::ExceptionBase& error) {
        // The transaction goes, rolled back: the next request begins afresh.
        if (RefusedAsHeld(m_rdbmsType, error))
            return false;
        throw;
    }
    m_transaction = std::move(transaction);
    return true;
}

void DeploymentLock::GiveBack() noexcept
{
    if (!m_held)
        return;
    m_held = false;
    if (m_transaction) {
        m_transaction.reset();
        return;
    }
    try {
        CallApplicationLockProcedure(*m_session, L"sp_releaseapplock", L"'Session'");
    } catch (...) {
    }
}

}  // namespace Orvalin::KelCli
