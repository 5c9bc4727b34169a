#include "DaoLib/Repository/CreationTurn.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "DaoLib/Repository/CreationMarker.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {
namespace {

std::optional<std::int32_t> CallCreationLockProcedure(Rdbms::IConnection& session, const std::wstring& call)
{
    Rdbms::SLongDataType answer;
    auto statement = session.CreateStatement();
    statement->BindParameters({{SQL_PARAM_OUTPUT, std::nullopt, &answer, 1, 0}});
    statement->ExecDirect(call);
    return answer.ToOptional();
}

// A table lock refused at once because another session holds the table.
bool MarkHeldElsewhere(std::int32_t rdbmsType, const Rdbms::ExceptionBase& error)
{
    std::vector<std::int32_t> codes;
    if (rdbmsType == Rdbms::RdbmsTypeOracle)
        codes = {54};
    else if (rdbmsType == Rdbms::RdbmsTypeTeradata)
        codes = {7423};
    else if (rdbmsType == Rdbms::RdbmsTypeDb2)
        codes = {-911, -913};
    const auto& records = error.Records();
    return std::any_of(records.begin(), records.end(), [&](const Rdbms::DiagnosticRecord& record) {
        return std::find(codes.begin(), codes.end(), record.NativeError) != codes.end();
    });
}

}  // namespace

CreationTurn::CreationTurn(std::shared_ptr<Rdbms::IConnection> session, std::int32_t rdbmsType, std::wstring prefix,
                           std::wstring terminator)
    : m_session(std::move(session)),
      m_rdbmsType(rdbmsType),
      m_prefix(std::move(prefix)),
      m_terminator(std::move(terminator))
{}

CreationTurn::~CreationTurn()
{
    GiveBack();
}

bool CreationTurn::LocksTheMark() const noexcept
{
    return m_rdbmsType != Rdbms::RdbmsTypeSqlServer;
}

bool CreationTurn::TryTake()
{
    const std::wstring mark = m_prefix + CreationMarkerTable;
    if (!LocksTheMark()) {
        const std::optional<std::int32_t> answer = CallCreationLockProcedure(
            *m_session, L"{? = call sp_getapplock(N'" + mark + L"', 'Exclusive', 'Session', 0)}");
        if (!answer)
            throw std::runtime_error("sp_getapplock gave no answer for the creation of the repository");
        if (*answer == -1)
            return false;
        if (*answer < 0)
            throw std::runtime_error("sp_getapplock refused the creation of the repository with the answer " +
                                     std::to_string(*answer));
        m_held = true;
        return true;
    }
    m_transaction = std::make_unique<Rdbms::Transaction>(m_session);
    std::wstring sql;
    if (m_rdbmsType == Rdbms::RdbmsTypeOracle)
        sql = L"LOCK TABLE " + mark + L" IN EXCLUSIVE MODE NOWAIT";
    else if (m_rdbmsType == Rdbms::RdbmsTypeTeradata)
        sql = L"LOCKING TABLE " + mark + L" FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM " + mark + m_terminator;
    else
        sql = L"LOCK TABLE " + mark + L" IN EXCLUSIVE MODE" + m_terminator;
    try {
        m_session->CreateStatement()->ExecDirect(sql);
    } catch (const Rdbms::ExceptionBase& error) {
        m_transaction.reset();
        if (MarkHeldElsewhere(m_rdbmsType, error))
            return false;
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
        m_session->CreateStatement()->ExecDirect(drop);
        if (m_transaction)
            m_transaction->Commit();
    } catch (...) {
        GiveBack();
        throw;
    }
    GiveBack();
}

void CreationTurn::GiveBack() noexcept
{
    if (!m_held)
        return;
    m_held = false;
    if (LocksTheMark()) {
        m_transaction.reset();
        return;
    }
    try {
        CallCreationLockProcedure(
            *m_session, L"{? = call sp_releaseapplock(N'" + m_prefix + CreationMarkerTable + L"', 'Session')}");
    } catch (...) {
        // The session gives it back when it ends.
    }
}

}  // namespace Orvalin::KelCli
