#include "DaoLib/Repository/DeploymentLock.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/RepositoryLocks.h"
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

using KelCli::CallApplicationLockProcedure;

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

// Why a share was not had while another session held the resource.
std::string HeldExclusivelyText(const std::wstring& limit)
{
    return "another session held it exclusively" +
           (limit.empty() ? std::string() : " for the whole of the deployment's limit of " + Utf16ToUtf8(limit));
}

// Why sp_getapplock did not grant a session its share of the writers'
// resource, from its answer.
std::string ShareAnswerText(std::int32_t answer, const std::wstring& limit)
{
    switch (answer) {
        case ApplicationLockTimedOut:
            return HeldExclusivelyText(limit);
        case -2:
            return "sp_getapplock answered -2: the request was cancelled";
        case -3:
            return "sp_getapplock answered -3: the session was chosen as a deadlock victim";
        default:
            return "sp_getapplock answered " + std::to_string(answer) + ": a parameter or call error";
    }
}

// The first words of each statement of a request, upper-cased: the text cut
// at semicolons outside literals, quoted names and comments. A statement
// keeps at most its first few words, enough to tell what it does.
std::vector<std::vector<std::wstring>> StatementWords(const std::wstring& sql)
{
    constexpr std::size_t KeptWords = 12;
    std::vector<std::vector<std::wstring>> statements(1);
    std::wstring word;
    const auto endWord = [&] {
        if (!word.empty() && statements.back().size() < KeptWords)
            statements.back().push_back(word);
        word.clear();
    };
    for (std::size_t at = 0; at < sql.size(); ++at) {
        const wchar_t c = sql[at];
        if (c == L'\'' || c == L'"') {
            endWord();
            const std::size_t close = sql.find(c, at + 1);
            at = close == std::wstring::npos ? sql.size() : close;
            if (statements.back().size() < KeptWords)
                statements.back().push_back(L"?");
        } else if (c == L'-' && at + 1 < sql.size() && sql[at + 1] == L'-') {
            endWord();
            const std::size_t end = sql.find(L'\n', at);
            at = end == std::wstring::npos ? sql.size() : end;
        } else if (c == L'/' && at + 1 < sql.size() && sql[at + 1] == L'*') {
            endWord();
            const std::size_t end = sql.find(L"*/", at + 2);
            at = end == std::wstring::npos ? sql.size() : end + 1;
        } else if (c == L';') {
            endWord();
            statements.emplace_back();
        } else if (std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c == L'$' || c == L'#' || c == L'.' ||
                   c == L'{') {
            // An ODBC escape's brace stands as a word of its own.
            if (c == L'{') {
                endWord();
                word = L"{";
                endWord();
                continue;
            }
            word += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        } else {
            endWord();
        }
    }
    endWord();
    std::erase_if(statements, [](const std::vector<std::wstring>& words) { return words.empty(); });
    return statements;
}

bool IsOneOf(const std::wstring& word, std::initializer_list<const wchar_t*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const wchar_t* w) { return word == w; });
}

bool IsRowWriteWord(const std::wstring& word)
{
    return IsOneOf(word, {L"INSERT", L"INS", L"UPDATE", L"UPD", L"DELETE", L"DEL", L"MERGE", L"UPSERT"});
}

// What one statement of a request does, as far as the writers' share goes.
enum class StatementKind {
    // Reads, controls a transaction or a session, or locks.
    Unchanging,
    // Defines data (a routine's body holds statements of its own).
    Definition,
    // Writes rows with INSERT, UPDATE, DELETE or MERGE.
    RowWrite,
    // Anything else: a block, a call, a statement of a kind not known here.
    Other,
};

StatementKind KindOf(const std::vector<std::wstring>& words)
{
    const std::wstring& first = words.front();
    if (IsRowWriteWord(first))
        return StatementKind::RowWrite;
    // A lock, or a Teradata lock modifier before the statement it is for.
    if (first == L"LOCK" || first == L"LOCKING") {
        for (std::size_t at = 1; at < words.size(); ++at) {
            if (IsRowWriteWord(words[at]))
                return StatementKind::RowWrite;
            if (IsOneOf(words[at], {L"SELECT", L"SEL"}))
                break;
        }
        return StatementKind::Unchanging;
    }
    if (IsOneOf(first, {L"SELECT", L"SEL", L"WITH", L"HELP", L"SHOW", L"EXPLAIN", L"VALUES", L"COMMIT", L"ROLLBACK",
                        L"BT", L"ET", L"ABORT", L"SET", L"SAVEPOINT", L"RELEASE", L"DATABASE", L"USE"}))
        return StatementKind::Unchanging;
    if (first == L"ALTER" && words.size() > 1 && words[1] == L"SESSION")
        return StatementKind::Unchanging;
    if (IsOneOf(first, {L"CREATE", L"ALTER", L"DROP", L"RENAME", L"TRUNCATE", L"COMMENT", L"GRANT", L"REVOKE",
                        L"REPLACE", L"COLLECT", L"MODIFY"}))
        return StatementKind::Definition;
    return StatementKind::Other;
}

// Whether Teradata's lock modifier may lead the statement: a row write or a
// query, or a statement led by modifiers of its own.
bool ModifierMayLead(const std::vector<std::wstring>& words)
{
    return KindOf(words) == StatementKind::RowWrite || IsOneOf(words.front(), {L"SELECT", L"SEL", L"LOCKING", L"LOCK"});
}

// Whether the words begin an anonymous block (not SQL Server's BEGIN
// TRANSACTION).
bool BeginsABlock(const std::vector<std::wstring>& words)
{
    if (words.front() == L"DECLARE")
        return true;
    return words.front() == L"BEGIN" &&
           (words.size() < 2 || !IsOneOf(words[1], {L"TRANSACTION", L"TRAN", L"WORK", L"ATOMIC"}));
}

// Whether the text begins with the words given, in any case and spacing.
bool BeginsWithWords(const std::wstring& sql, const std::wstring& words)
{
    std::size_t at = 0;
    for (std::size_t w = 0; w < words.size();) {
        if (words[w] == L' ') {
            while (at < sql.size() && std::iswspace(static_cast<wint_t>(sql[at])))
                ++at;
            ++w;
            continue;
        }
        if (at >= sql.size() ||
            std::towupper(static_cast<wint_t>(sql[at])) != std::towupper(static_cast<wint_t>(words[w])))
            return false;
        ++at;
        ++w;
    }
    return true;
}

// Tells a wait's beginning, and its end when it goes.
class ToldWait {
public:
    explicit ToldWait(const WritersShareWait& wait) : m_wait(wait)
    {
        if (m_wait.waiting)
            m_wait.waiting();
    }
    ~ToldWait()
    {
        try {
            if (m_wait.waited)
                m_wait.waited();
        } catch (...) {
        }
    }
    ToldWait(const ToldWait&) = delete;
    ToldWait& operator=(const ToldWait&) = delete;

private:
    const WritersShareWait& m_wait;
};

// The most whole seconds an Oracle lock is asked to wait: far beyond any
// deployment's limit.
constexpr std::int64_t MostWaitSeconds = 1'000'000;

// The longest pause between two Teradata requests whose lock another
// session holds, and the first.
constexpr std::chrono::milliseconds FirstPause{100};
constexpr std::chrono::milliseconds LongestPause{1000};

// How the requests of the forms that lock tables hold the share (see the
// header), and wait for it within the deployment's limit.
class WritersShareForm final : public VqOdbc::SessionShare::RequestForm {
public:
    WritersShareForm(std::int32_t rdbmsType, const std::wstring& prefix, const std::wstring& terminator,
                     WritersShareWait wait)
        : m_share(rdbmsType, prefix, terminator), m_oracle(rdbmsType == Rdbms::RdbmsTypeOracle), m_wait(std::move(wait))
    {}

    std::optional<VqOdbc::SessionShare::Request> Hold(const std::wstring& text, int refusals) const override
    {
        // Oracle's second request waits in the server for what is left.
        const std::optional<WritersShareRequest> request =
            m_oracle && refusals > 0
                ? m_share.Request(text, std::clamp<std::int64_t>(Left<std::chrono::seconds>(), 1, MostWaitSeconds))
                : m_share.Request(text);
        if (!request)
            return std::nullopt;
        return VqOdbc::SessionShare::Request{request->Text, request->LockFirst};
    }

    bool HeldElsewhere(std::int32_t nativeCode) const override { return m_share.HeldElsewhere(nativeCode); }

    std::optional<std::chrono::milliseconds> AskAgain(int refusals) const override
    {
        if (m_oracle) {
            if (refusals == 1 && Left<std::chrono::seconds>() >= 1)
                return std::chrono::milliseconds(0);
            return std::nullopt;
        }
        const std::int64_t left = Left<std::chrono::milliseconds>();
        if (left <= 0)
            return std::nullopt;
        const std::int64_t pause =
            refusals >= 5 ? LongestPause.count()
                          : std::min<std::int64_t>(FirstPause.count() << (refusals - 1), LongestPause.count());
        return std::chrono::milliseconds(std::min(pause, left));
    }

    std::string HeldTooLong() const override
    {
        const std::string reason = WritersShareRefusal(HeldExclusivelyText(m_wait.limit));
        RepositoryLog(RepositoryLogLevel::Error, reason);
        return reason;
    }

    void Waiting() const override
    {
        if (m_wait.waiting)
            m_wait.waiting();
    }
    void Waited() const override
    {
        if (m_wait.waited)
            m_wait.waited();
    }
    bool Cancelled() const override { return m_wait.cancelled && m_wait.cancelled(); }

private:
    // What the limit leaves, in whole units; none once it has passed.
    template <typename Unit>
    std::int64_t Left() const
    {
        const auto now = m_wait.now();
        if (now >= m_wait.deadline)
            return 0;
        return std::chrono::duration_cast<Unit>(m_wait.deadline - now).count();
    }

    DeploymentWritersShare m_share;
    bool m_oracle;
    WritersShareWait m_wait;
};

}  // namespace

std::string WritersShareRefusal(const std::string& cause)
{
    return "A session of the deployment could not take its share of vq_deploy_writers, which keeps a request that "
           "outlives this deployment from landing amid the rows of the next one: " +
           cause + ". Nothing more was sent to the repository.";
}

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
        if (!TableLockRefusedAsHeld(m_rdbmsType, error)) {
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

void DeploymentLock::ShareWithSessions(const std::wstring& dataSource, const std::wstring& user,
                                       const WritersShareWait& wait)
{
    if (m_sessionShare)
        return;
    if (NeedsTable()) {
        m_sessionShare = std::make_unique<VqOdbc::SessionShare>(
            dataSource, user, std::make_shared<const WritersShareForm>(m_rdbmsType, m_prefix, m_terminator, wait));
        return;
    }
    // Only a deployment that holds the lock takes the resource exclusively,
    // and only for a moment: a session that finds it held waits in the
    // server, as long as the deployment's limit leaves.
    const auto take = [wait](SQLHDBC connection) {
        try {
            std::optional<std::int32_t> answer = CallApplicationLockProcedure(
                connection, L"sp_getapplock", DeploymentWritersTable, L"'Shared', 'Session', 0");
            if (answer == ApplicationLockTimedOut) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(wait.deadline - wait.now()).count();
                if (left > 0) {
                    const ToldWait told(wait);
                    answer = CallApplicationLockProcedure(
                        connection, L"sp_getapplock", DeploymentWritersTable,
                        L"'Shared', 'Session', " + std::to_wstring(std::min<long long>(left, 0x7fffffff)));
                }
            }
            if (!answer)
                throw std::runtime_error("sp_getapplock gave no answer");
            if (*answer < 0)
                throw std::runtime_error(ShareAnswerText(*answer, wait.limit));
        } catch (const std::exception& error) {
            if (IsCancellation(error))
                throw;
            const std::string reason = WritersShareRefusal(error.what());
            RepositoryLog(RepositoryLogLevel::Error, reason);
            throw std::runtime_error(reason);
        }
    };
    const auto giveBack = [](SQLHDBC connection) {
        CallApplicationLockProcedure(connection, L"sp_releaseapplock", DeploymentWritersTable, L"'Session'");
    };
    m_sessionShare = std::make_unique<VqOdbc::SessionShare>(dataSource, user, take, giveBack);
}

std::optional<std::string> DeploymentLock::Refusal() const
{
    return m_sessionShare ? m_sessionShare->Refusal() : std::nullopt;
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
        if (TableLockRefusedAsHeld(m_rdbmsType, error))
            return false;
        throw;
    }
    m_transaction = std::move(transaction);
    return true;
}

void DeploymentLock::NoteOn(std::shared_ptr<Rdbms::IConnection> session)
{
    if (!m_held)
        throw std::logic_error("The deployment lock is noted on a session only while it is held");
    m_notedOn.push_back(session);
    session->NoteLockTaken(DeploymentLockTable);
}

void DeploymentLock::GiveBack() noexcept
{
    for (const std::shared_ptr<Rdbms::IConnection>& session : m_notedOn)
        session->NoteLockGivenBack(DeploymentLockTable);
    m_notedOn.clear();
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

bool DeploymentWritersShare::HeldElsewhere(std::int32_t nativeCode) const
{
    switch (m_rdbmsType) {
        case Rdbms::RdbmsTypeOracle:
            // ORA-00054 (NOWAIT), ORA-30006 (WAIT n passed).
            return nativeCode == 54 || nativeCode == 30006;
        case Rdbms::RdbmsTypeTeradata:
            return nativeCode == 7423;
        default:
            return false;
    }
}

std::optional<WritersShareRequest> DeploymentWritersShare::Request(const std::wstring& sql,
                                                                   std::optional<std::int64_t> waitSeconds) const
{
    if (m_rdbmsType != Rdbms::RdbmsTypeOracle && m_rdbmsType != Rdbms::RdbmsTypeTeradata &&
        m_rdbmsType != Rdbms::RdbmsTypeDb2)
        return std::nullopt;
    const std::vector<std::vector<std::wstring>> statements = StatementWords(sql);
    if (statements.empty() || KindOf(statements.front()) == StatementKind::Definition)
        return std::nullopt;
    bool changes = false;
    bool onlyRowWrites = true;
    for (const std::vector<std::wstring>& words : statements) {
        const StatementKind kind = KindOf(words);
        changes = changes || kind == StatementKind::RowWrite || kind == StatementKind::Other;
        onlyRowWrites = onlyRowWrites && kind != StatementKind::Other && kind != StatementKind::Definition;
    }
    if (!changes)
        return std::nullopt;
    switch (m_rdbmsType) {
        case Rdbms::RdbmsTypeOracle: {
            const std::wstring mode = L"LOCK TABLE " + m_table + L" IN ROW SHARE MODE";
            const std::wstring lock =
                mode + (waitSeconds ? L" WAIT " + std::to_wstring(*waitSeconds) : std::wstring(L" NOWAIT"));
            // A block that begins with its BEGIN takes it as its first
            // statement, in the block's transaction.
            const std::size_t begin = sql.find_first_not_of(L" \t\r\n");
            if (!BeginsABlock(statements.front()) || statements.front().front() != L"BEGIN" ||
                !BeginsWithWords(sql.substr(begin), L"BEGIN"))
                return WritersShareRequest{sql, lock};
            const std::size_t body = begin + 5;
            if (BeginsWithWords(sql.substr(body), L" " + mode))
                return std::nullopt;
            return WritersShareRequest{sql.substr(0, body) + L"\n" + lock + L";" + sql.substr(body), L""};
        }
        case Rdbms::RdbmsTypeTeradata: {
            const std::wstring modifier = L"LOCKING TABLE " + m_table + L" FOR ACCESS";
            const std::wstring lock = modifier + L" NOWAIT";
            // A request that begins with a statement the modifier cannot
            // lead (a transaction's BT, a SET, a DATABASE) takes it first.
            if (!onlyRowWrites || !ModifierMayLead(statements.front()))
                return WritersShareRequest{sql, lock + L"\nSELECT COUNT(*) FROM " + m_table + m_terminator};
            if (BeginsWithWords(sql, L" " + modifier + L" "))
                return std::nullopt;
            return WritersShareRequest{lock + L"\n" + sql, L""};
        }
        default:
            return WritersShareRequest{sql, L"LOCK TABLE " + m_table + L" IN SHARE MODE" + m_terminator};
    }
}

}  // namespace Orvalin::KelCli
