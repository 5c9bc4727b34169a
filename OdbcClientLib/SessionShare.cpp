#include "OdbcClientLib/SessionShare.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin::VqOdbc {
namespace {

struct ShareState {
    std::mutex mutex;
    bool alive = false;
    std::wstring dataSource;
    std::wstring user;
    SessionShare::Step take;
    SessionShare::Step giveBack;
    std::shared_ptr<const SessionShare::RequestForm> form;
    // The connections that hold the share (held by the session).
    std::vector<SQLHDBC> holders;
    std::optional<std::string> refusal;
};

ShareState& State()
{
    static ShareState* state = new ShareState;  // used by connections that may outlive static destruction
    return *state;
}

std::atomic<bool> g_alive{false};

// While above zero, the statements of this thread are the share's own.
thread_local int t_ownStatements = 0;

class OwnStatements {
public:
    OwnStatements() { ++t_ownStatements; }
    ~OwnStatements() { --t_ownStatements; }
    OwnStatements(const OwnStatements&) = delete;
    OwnStatements& operator=(const OwnStatements&) = delete;
};

void RunQuietly(const SessionShare::Step& step, SQLHDBC connection) noexcept
{
    try {
        const OwnStatements own;
        step(connection);
    } catch (...) {
        // The session ends or the share goes all the same.
    }
}

// The first refusal stays: it is why the share's statements stop.
std::wstring Refuse(ShareState& state, const std::string& reason)
{
    const std::lock_guard lock(state.mutex);
    if (!state.refusal)
        state.refusal = reason;
    return WideFromExceptionText(state.refusal->c_str());
}

// A text of the driver's, up to its zero or `max` units.
std::string DriverText(const SQLWCHAR* units, std::size_t max)
{
    std::size_t count = 0;
    while (count < max && units[count] != 0)
        ++count;
    try {
        return Utf16ToUtf8(FromUtf16Units(reinterpret_cast<const char16_t*>(units), count));
    } catch (const std::exception&) {
        return "(a text that is not UTF-16)";
    }
}

// The first diagnostic record of a handle, as "<message> (<state>)".
std::string Diagnostic(SQLSMALLINT handleType, SQLHANDLE handle)
{
    SQLWCHAR sqlState[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    constexpr auto capacity = static_cast<SQLSMALLINT>(sizeof message / sizeof message[0]);
    if (!Succeeded(SQLGetDiagRecW(handleType, handle, 1, sqlState, &native, message, capacity, &length)))
        return "no diagnostic";
    return DriverText(message, capacity) + " (" + DriverText(sqlState, 5) + ")";
}

// A form of a function of the text: a lock it takes first is not asked
// again, whatever refuses it.
class TextForm final : public SessionShare::RequestForm {
public:
    explicit TextForm(SessionShare::Form form) : m_form(std::move(form)) {}
    std::optional<SessionShare::Request> Hold(const std::wstring& text, int) const override { return m_form(text); }
    bool HeldElsewhere(std::int32_t) const override { return false; }
    std::optional<std::chrono::milliseconds> AskAgain(int) const override { return std::nullopt; }
    std::string HeldTooLong() const override { return {}; }

private:
    SessionShare::Form m_form;
};

ShareAnswer RefusedAnswer(std::wstring reason)
{
    ShareAnswer answer;
    answer.refusal = std::move(reason);
    return answer;
}

ShareAnswer CancelledAnswer()
{
    ShareAnswer answer;
    answer.cancelled = true;
    return answer;
}

// The share begins: one at a time in a process.
void Begin(std::wstring dataSource, std::wstring user, SessionShare::Step take, SessionShare::Step giveBack,
           std::shared_ptr<const SessionShare::RequestForm> form)
{
    ShareState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.alive)
        throw std::logic_error("Only one session share may be alive at a time");
    state.dataSource = std::move(dataSource);
    state.user = std::move(user);
    state.take = std::move(take);
    state.giveBack = std::move(giveBack);
    state.form = std::move(form);
    state.holders.clear();
    state.refusal.reset();
    state.alive = true;
    g_alive.store(true);
}

}  // namespace

SessionShare::SessionShare(std::wstring dataSource, std::wstring user, Step take, Step giveBack)
{
    Begin(std::move(dataSource), std::move(user), std::move(take), std::move(giveBack), nullptr);
}

SessionShare::SessionShare(std::wstring dataSource, std::wstring user, std::shared_ptr<const RequestForm> form)
{
    Begin(std::move(dataSource), std::move(user), nullptr, nullptr, std::move(form));
}

SessionShare::SessionShare(std::wstring dataSource, std::wstring user, Form form)
{
    Begin(std::move(dataSource), std::move(user), nullptr, nullptr, std::make_shared<const TextForm>(std::move(form)));
}

SessionShare::~SessionShare()
{
    ShareState& state = State();
    std::vector<SQLHDBC> holders;
    Step giveBack;
    {
        const std::lock_guard lock(state.mutex);
        state.alive = false;
        g_alive.store(false);
        holders.swap(state.holders);
        giveBack = std::move(state.giveBack);
        state.take = nullptr;
        state.form = nullptr;
    }
    if (giveBack)
        for (SQLHDBC connection : holders)
            RunQuietly(giveBack, connection);
}

std::optional<std::string> SessionShare::Refusal() const
{
    ShareState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.refusal;
}

bool RunningShareStatements()
{
    return t_ownStatements > 0;
}

bool SessionShareAlive()
{
    return g_alive.load(std::memory_order_relaxed);
}

ShareAnswer ShareBefore(SQLHDBC connection, const std::wstring& dataSource, const std::wstring& user,
                        const SQLWCHAR* text, SQLINTEGER length)
{
    if (t_ownStatements > 0)
        return {};
    ShareState& state = State();
    SessionShare::Step take;
    std::shared_ptr<const SessionShare::RequestForm> form;
    {
        const std::lock_guard lock(state.mutex);
        if (!state.alive || dataSource != state.dataSource || user != state.user)
            return {};
        if (state.refusal)
            return RefusedAnswer(WideFromExceptionText(state.refusal->c_str()));
        if (state.form) {
            form = state.form;
        } else {
            if (std::find(state.holders.begin(), state.holders.end(), connection) != state.holders.end())
                return {};
            // Listed while it takes: a disconnect meanwhile gives back.
            state.holders.push_back(connection);
            take = state.take;
        }
    }
    if (form) {
        const auto* units = reinterpret_cast<const char16_t*>(text);
        const std::size_t count = text == nullptr     ? 0
                                  : length == SQL_NTS ? std::char_traits<char16_t>::length(units)
                                                      : static_cast<std::size_t>(std::max<SQLINTEGER>(length, 0));
        std::wstring statement = FromUtf16Units(units, count);
        std::optional<SessionShare::Request> request = form->Hold(statement, 0);
        if (!request)
            return {};
        ShareAnswer answer;
        answer.request = std::move(request);
        answer.form = std::move(form);
        answer.text = std::move(statement);
        return answer;
    }
    try {
        const OwnStatements own;
        take(connection);
        return {};
    } catch (const std::exception& error) {
        {
            const std::lock_guard lock(state.mutex);
            std::erase(state.holders, connection);
        }
        // A cancel ended the step: the statement does not run, and the next
        // one asks again.
        if (IsCancellation(error) || LastCallCancelled())
            return CancelledAnswer();
        return RefusedAnswer(Refuse(state, error.what()));
    }
}

namespace {

// Whether a diagnostic record of the handle tells that the share's lock was
// refused because another session holds the resource.
bool RefusedAsHeldElsewhere(const SessionShare::RequestForm& form, SQLSMALLINT handleType, SQLHANDLE handle)
{
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR sqlState[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[8] = {};
        SQLSMALLINT length = 0;
        constexpr auto capacity = static_cast<SQLSMALLINT>(sizeof message / sizeof message[0]);
        if (!Succeeded(SQLGetDiagRecW(handleType, handle, record, sqlState, &native, message, capacity, &length)))
            return false;
        if (form.HeldElsewhere(native))
            return true;
    }
}

// What one sending of a request came to: its result, or that its lock was
// refused because another session holds the resource (nothing of it ran).
struct Sent {
    SQLRETURN code = SQL_ERROR;
    bool heldElsewhere = false;
};

// A request that holds the share itself.
Sent SendHolding(VqOdbcDispatcher& dispatcher, SQLHSTMT statement, const SessionShare::Request& request,
                 const SessionShare::RequestForm& form)
{
    std::u16string units = ToUtf16Units(request.text);
    const SQLRETURN code = dispatcher.ExecDirect(statement, reinterpret_cast<SQLWCHAR*>(units.data()), SQL_NTS);
    return {code,
            code == SQL_ERROR && !LastCallCancelled() && RefusedAsHeldElsewhere(form, SQL_HANDLE_STMT, statement)};
}

// A request after the share's lock, in one transaction with it.
Sent SendAfterLock(VqOdbcDispatcher& dispatcher, SQLHSTMT statement, SQLHDBC connection,
                   const SessionShare::Request& request, const SessionShare::RequestForm& form)
{
    const std::string lock = Utf16ToUtf8(request.lockFirst);
    SQLULEN commitMode = SQL_AUTOCOMMIT_ON;
    const bool own = !Succeeded(dispatcher.GetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, &commitMode, 0, nullptr)) ||
                     commitMode == SQL_AUTOCOMMIT_ON;
    if (own && !Succeeded(dispatcher.SetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                                                    reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
        if (LastCallCancelled())
            return {dispatcher.FailWithoutRunning(statement, std::nullopt)};
        return {dispatcher.FailWithoutRunning(statement,
                                              Refuse(State(), "no transaction could be begun for the lock " + lock))};
    }
    SQLRETURN code = SQL_ERROR;
    bool heldElsewhere = false;
    {
        const OwnStatements ownStatements;
        SQLHSTMT lockStatement = nullptr;
        if (!Succeeded(SQLAllocStmt(connection, &lockStatement))) {
            code = dispatcher.FailWithoutRunning(statement,
                                                 Refuse(State(), "no statement could be made for the lock " + lock));
        } else {
            std::u16string units = ToUtf16Units(request.lockFirst);
            const SQLRETURN locked = SQLExecDirectW(lockStatement, reinterpret_cast<SQLWCHAR*>(units.data()), SQL_NTS);
            if (!Succeeded(locked)) {
                // A cancel ends the statement as cancelled; a lock held
                // elsewhere is for the caller to ask again; any other
                // failure refuses the share.
                if (LastCallCancelled()) {
                    code = dispatcher.FailWithoutRunning(statement, std::nullopt);
                } else if (RefusedAsHeldElsewhere(form, SQL_HANDLE_STMT, lockStatement)) {
                    heldElsewhere = true;
                } else {
                    code = dispatcher.FailWithoutRunning(
                        statement,
                        Refuse(State(), "the lock " + lock + " failed: " + Diagnostic(SQL_HANDLE_STMT, lockStatement)));
                }
            }
            SQLFreeStmt(lockStatement, SQL_DROP);
            if (Succeeded(locked))
                code = SQL_SUCCESS;
        }
    }
    if (code == SQL_SUCCESS) {
        std::u16string units = ToUtf16Units(request.text);
        code = dispatcher.ExecDirect(statement, reinterpret_cast<SQLWCHAR*>(units.data()), SQL_NTS);
    }
    if (!own)
        return {code, heldElsewhere};
    const auto commitEachStatement = [&] {
        dispatcher.SetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    };
    if (heldElsewhere) {
        dispatcher.EndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
        commitEachStatement();
        return {code, true};
    }
    // The transaction ends with the statement. A commit that fails undoes
    // it: a statement that ran then fails, and the share refuses from then
    // on as when its lock fails.
    if (!Succeeded(dispatcher.EndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT))) {
        // A commit the cancel ended (its server ended, say) ends the
        // statement as cancelled; it refuses nothing. (The statement that ran
        // before it left the thread's last call as not cancelled.)
        const bool cancelled = (Succeeded(code) || code == SQL_NO_DATA) && LastCallCancelled();
        const std::string why = cancelled ? std::string() : Diagnostic(SQL_HANDLE_DBC, connection);
        dispatcher.EndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
        commitEachStatement();
        if (cancelled)
            return {dispatcher.FailWithoutRunning(statement, std::nullopt)};
        if (Succeeded(code) || code == SQL_NO_DATA)
            code = dispatcher.FailWithoutRunning(
                statement, Refuse(State(), "the transaction of the lock " + lock + " could not be committed: " + why));
        return {code};
    }
    commitEachStatement();
    return {code};
}

// Tells the form, once, that a request waits, and that its wait has ended
// when it goes.
class ToldWait {
public:
    ToldWait() = default;
    ~ToldWait()
    {
        if (m_form == nullptr)
            return;
        try {
            m_form->Waited();
        } catch (...) {
        }
    }
    ToldWait(const ToldWait&) = delete;
    ToldWait& operator=(const ToldWait&) = delete;

    void Begin(const SessionShare::RequestForm& form)
    {
        if (m_form != nullptr)
            return;
        m_form = &form;
        form.Waiting();
    }

private:
    const SessionShare::RequestForm* m_form = nullptr;
};

// Waits as long as given, looking for a cancel in between: false when one
// came. A thread whose calls are kept from a cancel waits on as its calls
// would, and, the wait being listed as a call, is told so as they are.
bool PauseUnlessCancelled(const SessionShare::RequestForm& form, const VqOdbcDispatcher::ListedWait& wait,
                          std::chrono::milliseconds pause)
{
    constexpr std::chrono::milliseconds CancelLook{50};
    const auto end = std::chrono::steady_clock::now() + pause;
    for (;;) {
        if (wait.Cancelled() || (!CallsKeptFromCancel() && form.Cancelled()))
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(CancelLook, end - now));
    }
}

}  // namespace

SQLRETURN ExecDirectHoldingShare(VqOdbcDispatcher& dispatcher, SQLHSTMT statement, SQLHDBC connection,
                                 const ShareAnswer& answer)
{
    const SessionShare::RequestForm& form = *answer.form;
    SessionShare::Request request = *answer.request;
    ToldWait told;
    // From the first refusal to the end, the requests and the pauses between
    // them are one wait for the cancel: a pause is no call on a server,
    // which alone the cancel would otherwise find.
    std::optional<VqOdbcDispatcher::ListedWait> listed;
    for (int refusals = 0;;) {
        const Sent sent = request.lockFirst.empty() ? SendHolding(dispatcher, statement, request, form)
                                                    : SendAfterLock(dispatcher, statement, connection, request, form);
        if (!sent.heldElsewhere)
            return sent.code;
        ++refusals;
        const std::optional<std::chrono::milliseconds> pause = form.AskAgain(refusals);
        std::optional<SessionShare::Request> again;
        if (pause) {
            told.Begin(form);
            if (!listed)
                listed.emplace();
            if (!PauseUnlessCancelled(form, *listed, *pause))
                return dispatcher.FailWithoutRunning(statement, std::nullopt);
            again = form.Hold(answer.text, refusals);
        }
        if (!again)
            return dispatcher.FailWithoutRunning(statement, Refuse(State(), form.HeldTooLong()));
        request = std::move(*again);
    }
}

void GiveBackSessionShareBefore(SQLHDBC connection)
{
    ShareState& state = State();
    SessionShare::Step giveBack;
    {
        const std::lock_guard lock(state.mutex);
        if (std::find(state.holders.begin(), state.holders.end(), connection) == state.holders.end())
            return;
        giveBack = state.giveBack;
    }
    RunQuietly(giveBack, connection);
    const std::lock_guard lock(state.mutex);
    std::erase(state.holders, connection);
}

}  // namespace Orvalin::VqOdbc
