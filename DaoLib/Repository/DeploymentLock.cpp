#include "DaoLib/Repository/DeploymentLock.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CommonLib/MetaBatchRequest.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "OdbcClientLib/SessionShare.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "RdbmsLib/Statement.h"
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

// The answer of an application-lock procedure on a resource, called on the
// statement's session.
std::optional<std::int32_t> CallApplicationLockProcedure(Rdbms::IStatement& statement, const wchar_t* procedure,
                                                         const wchar_t* resource, const std::wstring& arguments)
{
    Rdbms::SLongDataType answer;
    statement.BindParameters({{SQL_PARAM_OUTPUT, std::nullopt, &answer, 1, 0}});
    statement.ExecDirect(L"{? = call " + std::wstring(procedure) + L"(N'" + resource + L"', " + arguments + L")}");
    return answer.ToOptional();
}

std::optional<std::int32_t> CallApplicationLockProcedure(Rdbms::IConnection& session, const wchar_t* procedure,
                                                         const wchar_t* resource, const std::wstring& arguments)
{
    return CallApplicationLockProcedure(*session.CreateStatement(), procedure, resource, arguments);
}

// The same on a connection of the dispatcher that no IConnection wraps.
std::optional<std::int32_t> CallApplicationLockProcedure(SQLHDBC connection, const wchar_t* procedure,
                                                         const wchar_t* resource, const std::wstring& arguments)
{
    SQLHSTMT handle = nullptr;
    const SQLRETURN code = VqOdbc::SQLAllocStmt(connection, &handle);
    if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO)
        throw std::runtime_error("No statement could be made on the session for " + Utf16ToUtf8(procedure));
    struct Free {
        SQLHSTMT handle;
        ~Free() { VqOdbc::SQLFreeStmt(handle, SQL_DROP); }
    } free{handle};
    return CallApplicationLockProcedure(*Rdbms::Statement::FromHandle(handle), procedure, resource, arguments);
}

// What an answer of sp_getapplock says: true granted, false held by another
// session; any other answer is a failure.
bool ApplicationLockGranted(const std::optional<std::int32_t>& answer, const char* what)
{
    if (!answer)
        throw std::runtime_error(std::string("sp_getapplock gave no answer for the ") + what);
    if (*answer >= 0)
        return true;
    if (*answer == ApplicationLockTimedOut)
        return false;
    throw std::runtime_error(std::string("sp_getapplock refused the ") + what + " with the answer " +
                             std::to_string(*answer));
}

// Whether the statement writes rows: what a deployment's share must cover.
bool WritesRows(const std::wstring& sql)
{
    const std::size_t start = sql.find_first_not_of(L" \t\r\n(");
    if (start == std::wstring::npos)
        return false;
    std::wstring word;
    for (std::size_t at = start; at < sql.size() && std::iswalpha(static_cast<wint_t>(sql[at])); ++at)
        word += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(sql[at])));
    return word == L"INSERT" || word == L"UPDATE" || word == L"DELETE" || word == L"MERGE";
}

// Whether the statement, without its terminator, reads the same as a
// statement of an Oracle block: outside its literals and quoted names it
// holds no line comment (the block ends its line with a terminator), no
// colon or question mark (bind variables of the block) and no semicolon.
bool SameInABlock(const std::wstring& sql)
{
    const std::wstring body = WithoutStatementTerminator(sql);
    wchar_t quote = 0;
    for (std::size_t at = 0; at < body.size(); ++at) {
        const wchar_t c = body[at];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == L'\'' || c == L'"')
            quote = c;
        else if (c == L':' || c == L'?' || c == L';' || (c == L'-' && at + 1 < body.size() && body[at + 1] == L'-'))
            return false;
    }
    return quote == 0;
}

}  // namespace

DeploymentLock::DeploymentLock(std::shared_ptr<Rdbms::IConnection> session, std::int32_t rdbmsType, std::wstring prefix,
                               std::wstring terminator)
    : m_session(std::move(session)),
      m_rdbmsType(rdbmsType),
      m_prefix(std::move(prefix)),
      m_table(m_prefix + DeploymentLockTable),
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
    return ApplicationLockGranted(
        CallApplicationLockProcedure(*m_session, L"sp_getapplock", DeploymentLockTable, L"'Exclusive', 'Session', 0"),
        "deployment lock");
}

bool DeploymentLock::EarlierWritersEnded(const std::shared_ptr<Rdbms::IConnection>& session)
{
    if (!NeedsTable()) {
        if (!ApplicationLockGranted(CallApplicationLockProcedure(*session, L"sp_getapplock", DeploymentWritersTable,
                                                                 L"'Exclusive', 'Session', 0"),
                                    "deployment writers' lock"))
            return false;
        CallApplicationLockProcedure(*session, L"sp_releaseapplock", DeploymentWritersTable, L"'Session'");
        return true;
    }
    const std::wstring table = m_prefix + DeploymentWritersTable;
    const std::shared_ptr<Rdbms::IStatement> statement = session->CreateStatement();
    const bool db2 = m_rdbmsType == Rdbms::RdbmsTypeDb2;
    // Db2's wait is a setting of the session, which is the repository's: put
    // back as it was.
    if (db2)
        statement->ExecDirect(L"SET CURRENT LOCK TIMEOUT NOT WAIT" + m_terminator);
    bool ended = true;
    try {
        const Rdbms::Transaction transaction(session);
        LockExclusivelyOrFail(*statement, table);
    } catch (const Rdbms::ExceptionBase& error) {
        if (!RefusedAsHeld(m_rdbmsType, error)) {
            if (db2)
                statement->ExecDirect(L"SET CURRENT LOCK TIMEOUT NULL" + m_terminator);
            throw;
        }
        ended = false;
    }
    if (db2)
        statement->ExecDirect(L"SET CURRENT LOCK TIMEOUT NULL" + m_terminator);
    return ended;
}

void DeploymentLock::ShareWithSessions(const std::wstring& dataSource, const std::wstring& user)
{
    if (NeedsTable() || m_sessionShare)
        return;
    // A session that cannot take its share says so in the log and tries
    // again at its next statement: only a deployment that has the lock takes
    // the resource exclusively, so neither should happen.
    const auto take = [](SQLHDBC connection) {
        try {
            if (!ApplicationLockGranted(CallApplicationLockProcedure(connection, L"sp_getapplock",
                                                                     DeploymentWritersTable, L"'Shared', 'Session', 0"),
                                        "deployment writers' lock"))
                throw std::runtime_error("another session holds it exclusively");
        } catch (const std::exception& error) {
            RepositoryLog(RepositoryLogLevel::Error,
                          std::string("A session of the deployment could not take its share of the deployment "
                                      "writers' lock: ") +
                              error.what());
            throw;
        }
    };
    const auto giveBack = [](SQLHDBC connection) {
        CallApplicationLockProcedure(connection, L"sp_releaseapplock", DeploymentWritersTable, L"'Session'");
    };
    m_sessionShare = std::make_unique<VqOdbc::SessionShare>(dataSource, user, take, giveBack);
}

void DeploymentLock::LockExclusivelyOrFail(Rdbms::IStatement& statement, const std::wstring& table) const
{
    // Without waiting: Db2's wait is the session's setting, NOT WAIT.
    switch (m_rdbmsType) {
        case Rdbms::RdbmsTypeTeradata:
            statement.ExecDirect(L"LOCKING TABLE " + table + L" FOR EXCLUSIVE NOWAIT\nSELECT COUNT(*) FROM " + table +
                                 m_terminator);
            statement.CloseCursor();
            break;
        case Rdbms::RdbmsTypeDb2:
            statement.ExecDirect(L"LOCK TABLE " + table + L" IN EXCLUSIVE MODE" + m_terminator);
            break;
        default:
            statement.ExecDirect(L"LOCK TABLE " + table + L" IN EXCLUSIVE MODE NOWAIT" + m_terminator);
            break;
    }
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
        LockExclusivelyOrFail(*statement, m_table);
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
    // The sessions' shares go before the lock: no deployment that takes it
    // next finds them held.
    m_sessionShare.reset();
    if (!m_held)
        return;
    m_held = false;
    if (m_transaction) {
        m_transaction.reset();
        return;
    }
    try {
        CallApplicationLockProcedure(*m_session, L"sp_releaseapplock", DeploymentLockTable, L"'Session'");
    } catch (...) {
    }
}

// DeploymentWritersShare --------------------------------------------------------

DeploymentWritersShare::DeploymentWritersShare(std::int32_t rdbmsType, std::wstring prefix, std::wstring terminator)
    : m_rdbmsType(rdbmsType), m_table(std::move(prefix) + DeploymentWritersTable), m_terminator(std::move(terminator))
{}

std::optional<WritersShareRequest> DeploymentWritersShare::Statement(const std::wstring& sql) const
{
    if (!WritesRows(sql))
        return std::nullopt;
    switch (m_rdbmsType) {
        case Rdbms::RdbmsTypeOracle:
            // A statement that would read otherwise in a block takes the lock
            // first in a transaction of its own.
            if (!SameInABlock(sql))
                return WritersShareRequest{sql, L"LOCK TABLE " + m_table + L" IN ROW SHARE MODE"};
            return Batch({WithoutStatementTerminator(sql)});
        case Rdbms::RdbmsTypeTeradata:
            return Batch({WithoutStatementTerminator(sql)});
        case Rdbms::RdbmsTypeDb2:
            return WritersShareRequest{sql, L"LOCK TABLE " + m_table + L" IN SHARE MODE" + m_terminator};
        default:
            return std::nullopt;
    }
}

std::optional<WritersShareRequest> DeploymentWritersShare::Batch(const std::vector<std::wstring>& statements) const
{
    if (statements.empty())
        return std::nullopt;
    switch (m_rdbmsType) {
        case Rdbms::RdbmsTypeOracle: {
            std::vector<CString> block{L"LOCK TABLE " + m_table + L" IN ROW SHARE MODE"};
            block.insert(block.end(), statements.begin(), statements.end());
            return WritersShareRequest{MakeMetaBatchRequest(RdbmsType::Oracle, block)->Text, L""};
        }
        case Rdbms::RdbmsTypeTeradata:
            return WritersShareRequest{
                L"LOCKING TABLE " + m_table + L" FOR ACCESS\n" +
                    MakeMetaBatchRequest(RdbmsType::Teradata, {statements.begin(), statements.end()})->Text,
                L""};
        case Rdbms::RdbmsTypeDb2:
            return WritersShareRequest{
                MakeMetaBatchRequest(RdbmsType::Db2, {statements.begin(), statements.end()})->Text,
                L"LOCK TABLE " + m_table + L" IN SHARE MODE" + m_terminator};
        default:
            return std::nullopt;
    }
}

}  // namespace Orvalin::KelCli
