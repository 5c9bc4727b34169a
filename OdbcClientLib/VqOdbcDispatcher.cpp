#include "OdbcClientLib/VqOdbcDispatcher.h"

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcBridgeCommonLib/Precondition.h"
#include "OdbcClientLib/HeldWrites.h"
#include "OdbcClientLib/SessionShare.h"
#include "OdbcClientLib/VqOdbcDirectBackEnd.h"
#include "OdbcClientLib/WriteWatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace Orvalin {
namespace {

// State that exists before (and without) the dispatcher: registered back-end
// factories and the fatal-error handler.
struct StaticState {
    std::mutex mutex;
    std::vector<VqOdbcDispatcher::BackEndFactory> factories;
    VqOdbcDispatcher::FatalErrorHandler handler;
};

StaticState& Statics()
{
    static StaticState* state = new StaticState;  // never destroyed: the fatal path may run during exit
    return *state;
}

std::atomic<VqOdbcDispatcher*> g_instance{nullptr};

thread_local bool t_lastCallCancelled = false;
// Of this thread's latest call of a handle, whatever it was: whether the
// cancel reached it, and whether it ended it without its answer.
thread_local bool t_latestCallReached = false;
thread_local bool t_latestCallAbandoned = false;
thread_local bool t_callsKeptFromCancel = false;
thread_local std::shared_ptr<const std::function<void()>> t_keptCallNotice;
// How many ListedWaits of this thread live.
thread_local int t_listedWaits = 0;
// How many ListedCalls of this thread that tell the kept calls' notice live.
thread_local int t_noticingCalls = 0;

std::uint64_t Number(SQLHANDLE handle)
{
    return reinterpret_cast<std::uint64_t>(handle);
}
SQLHANDLE AsHandle(std::uint64_t number)
{
    return reinterpret_cast<SQLHANDLE>(number);
}

#define VQ_PRECONDITION(condition, line) \
    do { \
        if (!(condition)) \
            ThrowPreconditionFailed(DispatcherLocation, line); \
    } while (false)

// Runs a clean-up when its scope is left, unless released first. A clean-up
// that fails while another exception leaves the scope is discarded; on a
// normal exit its exception propagates.
template <typename CleanUp>
class ScopeExit {
public:
    explicit ScopeExit(CleanUp cleanUp) : m_cleanUp(std::move(cleanUp)), m_exceptions(std::uncaught_exceptions()) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() noexcept(false)
    {
        if (m_released)
            return;
        if (std::uncaught_exceptions() > m_exceptions) {
            try {
                m_cleanUp();
            } catch (...) {
            }
        } else {
            m_cleanUp();
        }
    }
    void Release() noexcept { m_released = true; }

private:
    CleanUp m_cleanUp;
    int m_exceptions;
    bool m_released = false;
};

auto MakeScopeExitEnvHandleCloser(IVqOdbcBackEnd* backEnd, VqOdbcHandle handle)
{
    return ScopeExit([backEnd, handle] { backEnd->FreeEnv(handle); });
}
auto MakeScopeExitDbcHandleCloser(IVqOdbcBackEnd* backEnd, VqOdbcHandle handle)
{
    return ScopeExit([backEnd, handle] { backEnd->FreeConnect(handle); });
}
auto MakeScopeExitStmtHandleCloser(IVqOdbcBackEnd* backEnd, VqOdbcHandle handle)
{
    return ScopeExit([backEnd, handle] { backEnd->FreeStmt(handle, SQL_DROP); });
}

std::wstring UnitsUpToZero(const SQLWCHAR* units, std::size_t max)
{
    std::size_t length = 0;
    while (length < max && units[length] != 0)
        ++length;
    return FromUtf16Units(reinterpret_cast<const char16_t*>(units), length);
}

std::wstring WideFromNarrow(const char* text)
{
    try {
        return Utf8ToUtf16(text);
    } catch (const std::exception&) {
        // Not UTF-8: keep each byte as its own character rather than lose the text.
        std::wstring result;
        for (const char* p = text; *p != '\0'; ++p)
            result.push_back(static_cast<unsigned char>(*p));
        return result;
    }
}

// The diagnostic record of a statement that failed without running: its
// reason, as a general error of the program's own.
SQLRETURN UnrunRecord(const std::wstring& reason, SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                      SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    if (sqlState != nullptr) {
        const std::u16string state = u"HY000";
        std::copy(state.begin(), state.end(), reinterpret_cast<char16_t*>(sqlState));
        sqlState[state.size()] = 0;
    }
    if (nativeError != nullptr)
        *nativeError = 0;
    const std::u16string units = ToUtf16Units(reason);
    if (messageLength != nullptr)
        *messageLength = static_cast<SQLSMALLINT>(std::min<std::size_t>(units.size(), 0x7fff));
    if (message == nullptr || messageMax <= 0)
        return SQL_SUCCESS_WITH_INFO;
    const std::size_t room = static_cast<std::size_t>(messageMax) - 1;
    const std::size_t count = std::min(room, units.size());
    std::copy_n(units.begin(), count, reinterpret_cast<char16_t*>(message));
    message[count] = 0;
    return count < units.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// A connect runs on a thread of its own while its caller waits for it, the
// cancel and the login limit: a driver's connect cannot be ended in place,
// and a server that accepts the connection and never answers would hold it
// without end. A connect nobody waits for any more is let go: its thread
// frees what the connect made once the driver returns.
struct ConnectRun {
    std::mutex mutex;
    std::condition_variable_any changed;
    bool done = false;
    bool letGo = false;
    // Set last of all by the connect's thread: nothing of it runs in the
    // driver any more.
    std::atomic<bool> finished{false};
    SQLRETURN code = SQL_ERROR;
    std::exception_ptr error;
};

// Whether the back ends are gone (the dispatcher has been destroyed, as the
// program ends): a connect let go then frees nothing. Held while such a
// connect frees what it made, so that the back ends stay meanwhile. The
// threads of the connects let go stay here until they are joined: one that
// still runs inside its driver when the program ends must not meet the
// exit handlers.
struct LetGoConnects {
    std::mutex mutex;
    bool backEndsGone = false;
    std::vector<std::pair<std::thread, std::shared_ptr<ConnectRun>>> threads;

    // Joins the threads that have finished; the caller holds the mutex.
    void JoinFinishedLocked()
    {
        std::erase_if(threads, [](auto& connect) {
            if (!connect.second->finished.load())
                return false;
            connect.first.join();
            return true;
        });
    }
};

LetGoConnects& ConnectsLetGo()
{
    static LetGoConnects* const state = new LetGoConnects;  // never destroyed: a connect let go may outlive the statics
    return *state;
}

// The body of the thread of a connect or of a connection's call: runs
// `call` and hands its result to the thread that waits for it, or, when that
// thread let it go meanwhile, frees what it holds: the real connection
// (closed first when it is connected: `connected`, or the connect
// succeeded) and its environment.
template <typename Call>
void RunOnItsOwn(ConnectRun& run, IVqOdbcBackEnd* backEnd, VqOdbcHandle connection, VqOdbcHandle environment,
                 bool connected, Call&& call)
{
    SQLRETURN code = SQL_ERROR;
    std::exception_ptr error;
    try {
        code = call();
    } catch (...) {
        error = std::current_exception();
    }
    {
        const std::lock_guard lock(run.mutex);
        run.done = true;
        run.code = code;
        run.error = error;
        if (!run.letGo) {
            run.changed.notify_all();
            return;
        }
    }
    LetGoConnects& letGo = ConnectsLetGo();
    const std::lock_guard lock(letGo.mutex);
    if (letGo.backEndsGone)
        return;
    try {
        if (connected || (!error && Succeeded(code)))
            backEnd->Disconnect(connection);
        backEnd->FreeConnect(connection);
        if (environment != 0)
            backEnd->FreeEnv(environment);
    } catch (...) {
        // The server of what it made has gone with it.
    }
}

// Keeps the thread of a connect or call let go until it has ended.
void KeepUntilItEnds(std::thread thread, std::shared_ptr<ConnectRun> run)
{
    LetGoConnects& letGo = ConnectsLetGo();
    const std::lock_guard lock(letGo.mutex);
    letGo.JoinFinishedLocked();
    letGo.threads.emplace_back(std::move(thread), std::move(run));
}

// A text up to its zero character, with the zero, for the connect's thread.
std::vector<SQLWCHAR> ConnectText(const SQLWCHAR* text)
{
    std::vector<SQLWCHAR> copy;
    if (text != nullptr)
        for (const SQLWCHAR* unit = text; *unit != 0; ++unit)
            copy.push_back(*unit);
    copy.push_back(0);
    return copy;
}

// What a driver that does not keep to its login time-out has beyond it
// before the connect fails all the same.
constexpr std::chrono::seconds LoginLimitMargin{5};
constexpr std::chrono::milliseconds ConnectLookInterval{100};

}  // namespace

VqOdbcDispatcher::InvalidHandleException::InvalidHandleException(SQLSMALLINT handleType, std::uint64_t handle)
    : std::logic_error([&] {
          std::string kind;
          switch (handleType) {
              case SQL_HANDLE_ENV:
                  kind = "environment";
                  break;
              case SQL_HANDLE_DBC:
                  kind = "connection";
                  break;
              case SQL_HANDLE_STMT:
                  kind = "statement";
                  break;
              default:
                  kind = std::to_string(handleType);
                  break;
          }
          return "Invalid " + kind + " handle: " + std::to_string(handle);
      }())
{}

VqOdbcDispatcher& VqOdbcDispatcher::Instance()
{
    static VqOdbcDispatcher instance;
    return instance;
}

VqOdbcDispatcher::VqOdbcDispatcher()
{
    StaticState& statics = Statics();
    std::lock_guard staticLock(statics.mutex);
    for (auto& factory : statics.factories)
        m_backEnds.push_back(factory());
    // The direct back end's place; it loads the driver manager on its first
    // use, which a run through the other architecture never comes to.
    m_directBackEndPlace = m_backEnds.size();
    VqOdbcDirectBackEnd::UseUtf8CharacterType();
    g_instance.store(this);
}

VqOdbcDispatcher::~VqOdbcDispatcher()
{
    g_instance.store(nullptr);
    {
        LetGoConnects& letGo = ConnectsLetGo();
        const std::lock_guard lock(letGo.mutex);
        letGo.backEndsGone = true;
    }
    // Real handles still open are left to the back ends' libraries.
    m_statements.clear();
    m_connections.clear();
    m_environments.clear();
    for (auto& backEnd : m_backEnds)
        backEnd.reset();
}

void VqOdbcDispatcher::RegisterBackEndFactory(BackEndFactory factory)
{
    StaticState& statics = Statics();
    std::lock_guard staticLock(statics.mutex);
    VqOdbcDispatcher* instance = g_instance.load();
    if (instance == nullptr) {
        statics.factories.push_back(std::move(factory));
        return;
    }
    auto backEnd = factory();
    std::lock_guard lock(instance->m_mutex);
    instance->m_backEnds.push_back(std::move(backEnd));
}

void VqOdbcDispatcher::SetFatalErrorHandler(FatalErrorHandler handler)
{
    StaticState& statics = Statics();
    std::lock_guard staticLock(statics.mutex);
    statics.handler = std::move(handler);
}

void VqOdbcDispatcher::FatalError(std::exception_ptr error)
{
    std::wstring text = L"An internal error has occurred and this application will exit.\n\n";
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text += WideFromNarrow(e.what());
        } catch (...) {
            text += L"Unknown exception";
        }
    }
    // Both locks are kept until the process ends: no other thread changes
    // the bookkeeping after an internal error.
    StaticState& statics = Statics();
    statics.mutex.lock();
    if (VqOdbcDispatcher* instance = g_instance.load())
        instance->m_mutex.lock();
    if (statics.handler) {
        try {
            statics.handler(text);
        } catch (...) {
        }
    }
    std::string narrow;
    try {
        narrow = Utf16ToUtf8(text);
    } catch (...) {
        narrow = "An internal error has occurred and this application will exit.";
    }
    std::fprintf(stderr, "%s\n", narrow.c_str());
    std::fflush(stderr);
    std::abort();
}

template <typename Body>
SQLRETURN VqOdbcDispatcher::Worker(Body&& body)
{
    try {
        return body();
    } catch (const InvalidHandleException&) {
        return SQL_INVALID_HANDLE;
    } catch (const BackEndCallCancelled&) {
        t_lastCallCancelled = true;
        t_latestCallReached = true;
        t_latestCallAbandoned = true;
        return SQL_ERROR;
    } catch (...) {
        FatalError(std::current_exception());
    }
}

// Lists a call among the program's waits from its beginning to its end. The
// cancel reaches it through `cancelStatement`, a statement of its connection
// (the call's own, or the one the connection keeps for its own calls);
// without one it is marked cancelled alone. What LastCallCancelled tells
// after it: for a call whose outcome callers look into (`told`: an execute,
// a fetch, a commit), whether the cancel reached it; any other call (a
// bind, a close, ...) only tells what is its own, a cancel or a failure,
// and otherwise leaves what the call before it told, which its caller may
// still be about to look into.
class VqOdbcDispatcher::ListedCall {
public:
    ListedCall(IVqOdbcBackEnd* backEnd, VqOdbcHandle cancelStatement, bool told)
        : m_noticing(t_callsKeptFromCancel && t_listedWaits == 0 && t_keptCallNotice),
          m_told(told),
          m_listed(CallTerms(std::chrono::steady_clock::now(), t_listedWaits == 0), [backEnd, cancelStatement] {
              // The call cannot end (and its statement go) meanwhile; a back
              // end's failure to cancel leaves it to end as it would have.
              if (cancelStatement != 0)
                  backEnd->Cancel(cancelStatement);
          })
    {
        if (m_told)
            t_lastCallCancelled = false;
        if (m_noticing)
            ++t_noticingCalls;
    }
    ~ListedCall()
    {
        if (m_noticing)
            --t_noticingCalls;
    }
    ListedCall(const ListedCall&) = delete;
    ListedCall& operator=(const ListedCall&) = delete;

    bool Cancelled() const { return m_listed.Cancelled(); }

    // The call's result, once it has returned (a call that throws tells
    // through the worker).
    SQLRETURN Ended(SQLRETURN code) const
    {
        const bool cancelled = m_listed.Cancelled();
        if (m_told || cancelled || code == SQL_ERROR)
            t_lastCallCancelled = cancelled;
        t_latestCallReached = cancelled;
        t_latestCallAbandoned = false;
        return code;
    }

    // A call, or a wait between calls, of this thread: kept from the cancel
    // while its thread keeps its calls so, the thread's notice told for it
    // unless it is part of a wait that tells it already.
    static WaitTerms CallTerms(std::chrono::steady_clock::time_point began, bool noticed)
    {
        WaitTerms terms{.kind = StatementWaitKind, .grace = CancelGrace, .began = began};
        terms.kept = t_callsKeptFromCancel;
        if (terms.kept && noticed)
            terms.notice = t_keptCallNotice;
        return terms;
    }

private:
    const bool m_noticing;
    const bool m_told;
    ::Orvalin::ListedWait m_listed;
};

template <typename Call>
SQLRETURN VqOdbcDispatcher::StatementCall(SQLHSTMT statement, bool told, Call&& call)
{
    return Worker([&] {
        auto [backEnd, handle] = FindStatement(Number(statement));
        if (backEnd == nullptr)
            throw std::logic_error("invalid statement handle");
        const ListedCall listed(backEnd, handle, told);
        return listed.Ended(call(*backEnd, handle));
    });
}

template <typename Call>
SQLRETURN VqOdbcDispatcher::ConnectionCall(SQLHDBC connection, bool told, const char* disconnected, Call&& call)
{
    return Worker([&] {
        const CallableConnection found = FindCallableConnection(Number(connection));
        if (found.backEnd == nullptr)
            throw std::logic_error(disconnected);
        const ListedCall listed(found.backEnd, found.cancelStatement, told);
        return listed.Ended(call(*found.backEnd, found.handle));
    });
}

template <typename Call>
SQLRETURN VqOdbcDispatcher::DetachableConnectionCall(SQLHDBC connection, bool told, const char* disconnected, Call call,
                                                     bool cancelStatement)
{
    return Worker([&] {
        const std::uint64_t number = Number(connection);
        const CallableConnection found = FindCallableConnection(number, cancelStatement);
        if (found.backEnd == nullptr)
            throw std::logic_error(disconnected);
        const ListedCall listed(found.backEnd, found.cancelStatement, told);
        if (found.backEnd->Architecture() != VqOdbcArchitecture64)
            return listed.Ended(call(*found.backEnd, found.handle));
        const auto run = std::make_shared<ConnectRun>();
        std::thread calling([run, found, call]() mutable {
            const ScopeExit finished([&run] { run->finished.store(true); });
            RunOnItsOwn(*run, found.backEnd, found.handle, found.realEnvironment, true,
                        [&] { return call(*found.backEnd, found.handle); });
        });
        std::optional<std::chrono::steady_clock::time_point> reached;
        bool letGo = false;
        {
            std::unique_lock lock(run->mutex);
            while (!run->changed.wait_for(lock, ConnectLookInterval / 4, [&] { return run->done; })) {
                if (!reached && listed.Cancelled())
                    reached = std::chrono::steady_clock::now();
                if (reached && std::chrono::steady_clock::now() - *reached >= LetGoAfter) {
                    run->letGo = letGo = true;
                    break;
                }
            }
        }
        if (!letGo) {
            calling.join();
            if (run->error)
                std::rethrow_exception(run->error);
            return listed.Ended(run->code);
        }
        KeepUntilItEnds(std::move(calling), run);
        {
            // The real connection is the thread's now; what was made on it
            // goes with it.
            std::lock_guard lock(m_mutex);
            auto entry = m_connections.find(number);
            if (entry != m_connections.end()) {
                ForgetRealConnectionLocked(entry->second, found.backEnd, found.realEnvironment);
                entry->second.letGo = true;
            }
            for (StatementEntry& statement : m_statements)
                if (statement.connection == number) {
                    statement.backEnd = nullptr;
                    statement.handle = 0;
                    statement.letGo = true;
                }
        }
        throw BackEndCallCancelled();
    });
}

void VqOdbcDispatcher::ForgetRealConnectionLocked(ConnectionEntry& entry, IVqOdbcBackEnd* backEnd,
                                                  VqOdbcHandle realEnvironment)
{
    auto environmentEntry = m_environments.find(entry.environment);
    if (environmentEntry != m_environments.end() && environmentEntry->second.backEnd == backEnd &&
        environmentEntry->second.handle == realEnvironment)
        environmentEntry->second = EnvironmentEntry{};
    entry.backEnd = nullptr;
    entry.handle = 0;
    entry.realEnvironment = 0;
    entry.cancelStatement = 0;
}

VqOdbcDispatcher::CallableConnection VqOdbcDispatcher::FindCallableConnection(std::uint64_t number,
                                                                              bool makeCancelStatement)
{
    CallableConnection found;
    {
        std::lock_guard lock(m_mutex);
        auto entry = m_connections.find(number);
        if (entry == m_connections.end())
            throw InvalidHandleException(SQL_HANDLE_DBC, number);
        if (entry->second.letGo)
            throw BackEndCallCancelled();
        found = {entry->second.backEnd, entry->second.handle, entry->second.cancelStatement,
                 entry->second.realEnvironment};
    }
    if (found.backEnd == nullptr || found.cancelStatement != 0 || !makeCancelStatement)
        return found;
    // Made on the connection's first call that needs it, and released by the
    // driver with the connection. A connection that cannot make one (a
    // broken one) has its calls marked cancelled alone.
    VqOdbcHandle made = 0;
    if (!Succeeded(found.backEnd->AllocStmt(found.handle, &made)))
        return found;
    std::lock_guard lock(m_mutex);
    auto entry = m_connections.find(number);
    if (entry != m_connections.end() && entry->second.backEnd == found.backEnd &&
        entry->second.handle == found.handle && entry->second.cancelStatement == 0) {
        entry->second.cancelStatement = made;
        found.cancelStatement = made;
    } else {
        found.backEnd->FreeStmt(made, SQL_DROP);
    }
    return found;
}

bool VqOdbcDispatcher::ConnectLetGoRuns()
{
    LetGoConnects& letGo = ConnectsLetGo();
    const std::lock_guard lock(letGo.mutex);
    letGo.JoinFinishedLocked();
    return !letGo.threads.empty();
}

std::size_t VqOdbcDispatcher::CancelWaitingCalls(std::chrono::steady_clock::time_point cancelled)
{
    return CancelListedWaits(cancelled, StatementWaitKind);
}

VqOdbcDispatcher::ListedWait::ListedWait(std::chrono::steady_clock::time_point began)
    : m_listed(ListedCall::CallTerms(began, true))
{
    ++t_listedWaits;
}

VqOdbcDispatcher::ListedWait::~ListedWait()
{
    --t_listedWaits;
}

bool VqOdbcDispatcher::ListedWait::Cancelled() const
{
    return m_listed.Cancelled();
}

IVqOdbcBackEnd* VqOdbcDispatcher::FindBackEnd(int architecture)
{
    std::lock_guard lock(m_mutex);
    if (architecture == VqOdbcArchitecture64 && !m_directBackEndMade) {
        // Where it would have stood had it been made with the dispatcher:
        // after the back ends registered before, ahead of those after.
        auto made = std::make_unique<VqOdbcDirectBackEnd>();
        m_backEnds.insert(m_backEnds.begin() + static_cast<std::ptrdiff_t>(m_directBackEndPlace), std::move(made));
        m_directBackEndMade = true;
    }
    for (auto& backEnd : m_backEnds)
        if (backEnd && backEnd->Architecture() == architecture)
            return backEnd.get();
    throw std::runtime_error("No such back end available with that architecture");
}

std::optional<VqOdbcDispatcher::StatementLogin> VqOdbcDispatcher::LoginOfStatement(SQLHSTMT statement)
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t number = Number(statement);
    const auto found = std::find_if(m_statements.begin(), m_statements.end(),
                                    [number](const StatementEntry& entry) { return entry.statement == number; });
    if (found == m_statements.end())
        return std::nullopt;
    const auto connection = m_connections.find(found->connection);
    if (connection == m_connections.end())
        return std::nullopt;
    return StatementLogin{AsHandle(found->connection), connection->second.dataSource, connection->second.user};
}

SQLRETURN VqOdbcDispatcher::FailWithoutRunning(SQLHSTMT statement, const std::optional<std::wstring>& reason)
{
    {
        std::lock_guard lock(m_mutex);
        if (reason)
            m_unrun[Number(statement)] = *reason;
        else
            m_unrun.erase(Number(statement));
    }
    t_lastCallCancelled = true;
    return SQL_ERROR;
}

VqOdbcDispatcher::HandleCounts VqOdbcDispatcher::OpenHandles()
{
    std::lock_guard lock(m_mutex);
    return {m_environments.size(), m_connections.size(), m_statements.size()};
}

std::uint64_t VqOdbcDispatcher::NextNumber()
{
    return m_counter++;
}

std::pair<IVqOdbcBackEnd*, VqOdbcHandle> VqOdbcDispatcher::FindConnection(std::uint64_t number)
{
    std::lock_guard lock(m_mutex);
    auto it = m_connections.find(number);
    if (it == m_connections.end())
        throw InvalidHandleException(SQL_HANDLE_DBC, number);
    return {it->second.backEnd, it->second.handle};
}

std::pair<IVqOdbcBackEnd*, VqOdbcHandle> VqOdbcDispatcher::FindStatement(std::uint64_t number)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_statements.begin(), m_statements.end(),
                           [number](const StatementEntry& entry) { return entry.statement == number; });
    if (it == m_statements.end())
        throw InvalidHandleException(SQL_HANDLE_STMT, number);
    if (it->letGo)
        throw BackEndCallCancelled();
    return {it->backEnd, it->handle};
}

std::pair<IVqOdbcBackEnd*, VqOdbcHandle> VqOdbcDispatcher::FindHandle(SQLSMALLINT handleType, std::uint64_t number)
{
    switch (handleType) {
        case SQL_HANDLE_ENV: {
            std::lock_guard lock(m_mutex);
            auto it = m_environments.find(number);
            if (it == m_environments.end())
                throw InvalidHandleException(SQL_HANDLE_ENV, number);
            return {it->second.backEnd, it->second.handle};
        }
        case SQL_HANDLE_DBC:
            return FindConnection(number);
        case SQL_HANDLE_STMT:
            return FindStatement(number);
        default:
            throw InvalidHandleException(handleType, number);
    }
}

SQLRETURN VqOdbcDispatcher::AllocEnv(SQLHENV* environment)
{
    if (environment == nullptr)
        return SQL_ERROR;
    return Worker([&] {
        std::lock_guard lock(m_mutex);
        const std::uint64_t number = NextNumber();
        m_environments.emplace(number, EnvironmentEntry{});
        *environment = AsHandle(number);
        return SQLRETURN{SQL_SUCCESS};
    });
}

SQLRETURN VqOdbcDispatcher::AllocConnect(SQLHENV environment, SQLHDBC* connection)
{
    return Worker([&] {
        VQ_PRECONDITION(connection != nullptr, DispatcherAllocConnectCheckLine);
        std::lock_guard lock(m_mutex);
        const std::uint64_t environmentNumber = Number(environment);
        if (!m_environments.contains(environmentNumber))
            throw InvalidHandleException(SQL_HANDLE_ENV, environmentNumber);
        const std::uint64_t number = NextNumber();
        ConnectionEntry entry;
        entry.environment = environmentNumber;
        m_connections.emplace(number, std::move(entry));
        *connection = AsHandle(number);
        return SQLRETURN{SQL_SUCCESS};
    });
}

SQLRETURN VqOdbcDispatcher::Connect(SQLHDBC connection, SQLWCHAR* serverName, SQLWCHAR* userName,
                                    SQLWCHAR* authentication, int architecture)
{
    return Worker([&] {
        IVqOdbcBackEnd* backEnd = FindBackEnd(architecture);
        VqOdbcHandle realEnvironment = 0;
        SQLRETURN code = backEnd->AllocEnv(&realEnvironment);
        if (!Succeeded(code))
            throw std::runtime_error("Unable to allocate back end environment handle: " + std::to_string(code));
        auto environmentCloser = MakeScopeExitEnvHandleCloser(backEnd, realEnvironment);

        VqOdbcHandle realConnection = 0;
        code = backEnd->AllocConnect(realEnvironment, &realConnection);
        if (!Succeeded(code))
            return code;
        auto connectionCloser = MakeScopeExitDbcHandleCloser(backEnd, realConnection);

        std::vector<PendingConnectOption> options;
        EnvironmentEntry replaced;
        {
            std::lock_guard lock(m_mutex);
            const std::uint64_t number = Number(connection);
            auto entry = m_connections.find(number);
            if (entry == m_connections.end())
                throw InvalidHandleException(SQL_HANDLE_DBC, number);
            auto environmentEntry = m_environments.find(entry->second.environment);
            if (environmentEntry == m_environments.end())
                throw InvalidHandleException(SQL_HANDLE_ENV, entry->second.environment);
            m_unrun.erase(number);
            entry->second.backEnd = backEnd;
            entry->second.handle = realConnection;
            entry->second.realEnvironment = realEnvironment;
            entry->second.cancelStatement = 0;
            entry->second.letGo = false;
            entry->second.dataSource = serverName != nullptr ? UnitsUpToZero(serverName, SIZE_MAX) : std::wstring();
            entry->second.user = userName != nullptr ? UnitsUpToZero(userName, SIZE_MAX) : std::wstring();
            connectionCloser.Release();
            environmentCloser.Release();
            if (environmentEntry->second.owned)
                replaced = environmentEntry->second;
            environmentEntry->second = EnvironmentEntry{backEnd, realEnvironment, false};
            options.swap(entry->second.pendingOptions);
        }
        // An environment no connection held any more is freed, not left behind.
        if (replaced.backEnd != nullptr)
            replaced.backEnd->FreeEnv(replaced.handle);

        std::chrono::seconds loginTimeout{0};
        for (const PendingConnectOption& option : options) {
            code = backEnd->SetConnectOptionW(realConnection, option.option, option.value);
            if (!Succeeded(code))
                return code;
            if (option.option == SQL_LOGIN_TIMEOUT)
                loginTimeout = std::chrono::seconds(option.value);
        }
        return WatchedConnect(Number(connection), backEnd, realConnection, realEnvironment, serverName, userName,
                              authentication, loginTimeout);
    });
}

SQLRETURN VqOdbcDispatcher::WatchedConnect(std::uint64_t number, IVqOdbcBackEnd* backEnd, VqOdbcHandle realConnection,
                                           VqOdbcHandle realEnvironment, SQLWCHAR* serverName, SQLWCHAR* userName,
                                           SQLWCHAR* authentication, std::chrono::seconds loginTimeout)
{
    t_lastCallCancelled = false;
    const auto run = std::make_shared<ConnectRun>();
    std::thread connecting([run, backEnd, realConnection, realEnvironment, server = ConnectText(serverName),
                            user = ConnectText(userName), password = ConnectText(authentication)]() mutable {
        const ScopeExit finished([&run] { run->finished.store(true); });
        RunOnItsOwn(*run, backEnd, realConnection, realEnvironment, false, [&] {
            const ScopeExit wiped([&password] { std::fill(password.begin(), password.end(), SQLWCHAR{0}); });
            return backEnd->ConnectW(realConnection, server.data(), user.data(), password.data());
        });
    });

    const std::wstring dataSource = serverName != nullptr ? UnitsUpToZero(serverName, SIZE_MAX) : std::wstring();
    const ::Orvalin::ListedWait listed(WaitTerms{.kind = ConnectWaitKind}, [run] { run->changed.notify_all(); });
    const auto began = std::chrono::steady_clock::now();
    auto lastShown = began;
    std::optional<std::wstring> endedBy;
    {
        std::unique_lock lock(run->mutex);
        for (;;) {
            const std::stop_token cancelled = listed.Token();
            if (run->changed.wait_for(lock, cancelled, ConnectLookInterval, [&] { return run->done; }))
                break;
            if (listed.Cancelled()) {
                endedBy = WideFromExceptionText(OperationCancelledText);
                break;
            }
            if (loginTimeout.count() > 0 &&
                std::chrono::steady_clock::now() - began >= loginTimeout + LoginLimitMargin) {
                endedBy = L"[VqOdbc] The data source \"" + dataSource + L"\" did not accept the connection within " +
                          DurationText(loginTimeout);
                break;
            }
            lock.unlock();
            ShowLongWait(L"the data source \"" + dataSource + L"\" to accept the connection", began, lastShown);
            lock.lock();
        }
        if (endedBy)
            run->letGo = true;
    }
    if (!endedBy) {
        connecting.join();
        if (run->error)
            std::rethrow_exception(run->error);
        return run->code;
    }
    KeepUntilItEnds(std::move(connecting), run);
    // The connection no longer holds what the connect let go made: its
    // thread frees it. The failure is the connection's one record.
    {
        std::lock_guard lock(m_mutex);
        auto entry = m_connections.find(number);
        if (entry != m_connections.end())
            ForgetRealConnectionLocked(entry->second, backEnd, realEnvironment);
        m_unrun[number] = *endedBy;
    }
    t_lastCallCancelled = listed.Cancelled();
    return SQLRETURN{SQL_ERROR};
}

SQLRETURN VqOdbcDispatcher::SetConnectOption(SQLHDBC connection, SQLUSMALLINT option, SQLULEN value)
{
    const SQLRETURN pending = Worker([&] {
        const std::uint64_t number = Number(connection);
        std::lock_guard lock(m_mutex);
        auto entry = m_connections.find(number);
        if (entry == m_connections.end())
            throw InvalidHandleException(SQL_HANDLE_DBC, number);
        if (entry->second.backEnd != nullptr)
            return SQLRETURN{SQL_NO_DATA};
        // Kept unchanged until connect: a value that points to data must
        // stay valid until then.
        entry->second.pendingOptions.push_back({option, value});
        return SQLRETURN{SQL_SUCCESS};
    });
    if (pending != SQL_NO_DATA)
        return pending;
    return DetachableConnectionCall(connection, false, "Cannot set an option of a disconnected connection handle",
                                    [option, value](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
                                        return backEnd.SetConnectOptionW(handle, option, value);
                                    });
}

SQLRETURN VqOdbcDispatcher::SetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value,
                                           SQLINTEGER stringLength)
{
    constexpr const char* disconnected = "Cannot set an attribute of a disconnected connection handle";
    // A value that points to the caller's data is set in place; an integer
    // one (the commit mode, which commits) may be let go.
    if (stringLength > 0 || stringLength == SQL_NTS || stringLength <= SQL_LEN_BINARY_ATTR_OFFSET)
        return ConnectionCall(connection, false, disconnected, [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
            return backEnd.SetConnectAttrW(handle, attribute, value, stringLength);
        });
    return DetachableConnectionCall(connection, false, disconnected,
                                    [attribute, value, stringLength](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
                                        return backEnd.SetConnectAttrW(handle, attribute, value, stringLength);
                                    });
}

SQLRETURN VqOdbcDispatcher::GetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value,
                                           SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    return ConnectionCall(connection, false, "Cannot get an attribute of a disconnected connection handle",
                          [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
                              return backEnd.GetConnectAttrW(handle, attribute, value, bufferLength, stringLength);
                          });
}

SQLRETURN VqOdbcDispatcher::EndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType)
{
    if (handleType != SQL_HANDLE_DBC)
        return Worker([&]() -> SQLRETURN { throw InvalidHandleException(handleType, Number(handle)); });
    return DetachableConnectionCall(handle, false, "Cannot end a transaction on a disconnected connection handle",
                                    [completionType](IVqOdbcBackEnd& backEnd, VqOdbcHandle realHandle) {
                                        return backEnd.EndTran(SQL_HANDLE_DBC, realHandle, completionType);
                                    });
}

SQLRETURN VqOdbcDispatcher::AllocStmt(SQLHDBC connection, SQLHSTMT* statement)
{
    return Worker([&] {
        VQ_PRECONDITION(statement != nullptr, DispatcherAllocStmtCheckLine);
        const std::uint64_t connectionNumber = Number(connection);
        const auto [backEnd, handle, cancelStatement, realEnvironment] = FindCallableConnection(connectionNumber);
        if (backEnd == nullptr)
            throw std::logic_error("Attempting to allocate a statement on an unconnected handle");
        VqOdbcHandle realStatement = 0;
        SQLRETURN code = SQL_ERROR;
        {
            const ListedCall listed(backEnd, cancelStatement, false);
            code = listed.Ended(backEnd->AllocStmt(handle, &realStatement));
        }
        if (Succeeded(code)) {
            auto closer = MakeScopeExitStmtHandleCloser(backEnd, realStatement);
            std::lock_guard lock(m_mutex);
            const std::uint64_t number = NextNumber();
            m_statements.push_back(StatementEntry{connectionNumber, number, backEnd, realStatement});
            *statement = AsHandle(number);
            closer.Release();
        }
        return code;
    });
}

#define VQ_STATEMENT_CALL(call) \
    return StatementCall(statement, false, [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) { return backEnd.call; })

// A call whose outcome its callers look into (ListedCall).
#define VQ_TOLD_STATEMENT_CALL(call) \
    return StatementCall(statement, true, [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) { return backEnd.call; })

SQLRETURN VqOdbcDispatcher::ExecDirect(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER textLength)
{
    {
        std::lock_guard lock(m_mutex);
        m_unrun.erase(Number(statement));
    }
    VQ_TOLD_STATEMENT_CALL(ExecDirectW(handle, text, textLength));
}

SQLRETURN VqOdbcDispatcher::BindCol(SQLHSTMT statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType,
                                    SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator)
{
    VQ_STATEMENT_CALL(BindCol(handle, columnNumber, targetType, targetValue, bufferLength, indicator));
}

SQLRETURN VqOdbcDispatcher::Fetch(SQLHSTMT statement)
{
    VQ_TOLD_STATEMENT_CALL(Fetch(handle));
}

SQLRETURN VqOdbcDispatcher::RowCount(SQLHSTMT statement, SQLLEN* rowCount)
{
    VQ_STATEMENT_CALL(RowCount(handle, rowCount));
}

SQLRETURN VqOdbcDispatcher::MoreResults(SQLHSTMT statement)
{
    VQ_TOLD_STATEMENT_CALL(MoreResults(handle));
}

SQLRETURN VqOdbcDispatcher::BindParameter(SQLHSTMT statement, SQLUSMALLINT parameterNumber, SQLSMALLINT inputOutputType,
                                          SQLSMALLINT valueType, SQLSMALLINT parameterType, SQLULEN columnSize,
                                          SQLSMALLINT decimalDigits, SQLPOINTER parameterValue, SQLLEN bufferLength,
                                          SQLLEN* indicator)
{
    VQ_STATEMENT_CALL(BindParameter(handle, parameterNumber, inputOutputType, valueType, parameterType, columnSize,
                                    decimalDigits, parameterValue, bufferLength, indicator));
}

SQLRETURN VqOdbcDispatcher::Columns(SQLHSTMT statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                                    SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName,
                                    SQLSMALLINT tableLength, SQLWCHAR* columnName, SQLSMALLINT columnLength)
{
    VQ_TOLD_STATEMENT_CALL(ColumnsW(handle, catalogName, catalogLength, schemaName, schemaLength, tableName,
                                    tableLength, columnName, columnLength));
}

SQLRETURN VqOdbcDispatcher::NumResultCols(SQLHSTMT statement, SQLSMALLINT* columnCount)
{
    VQ_STATEMENT_CALL(NumResultCols(handle, columnCount));
}

SQLRETURN VqOdbcDispatcher::Tables(SQLHSTMT statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                                   SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName,
                                   SQLSMALLINT tableLength, SQLWCHAR* tableType, SQLSMALLINT tableTypeLength)
{
    VQ_TOLD_STATEMENT_CALL(TablesW(handle, catalogName, catalogLength, schemaName, schemaLength, tableName, tableLength,
                                   tableType, tableTypeLength));
}

SQLRETURN VqOdbcDispatcher::SetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value,
                                        SQLINTEGER stringLength)
{
    VQ_STATEMENT_CALL(SetStmtAttrW(handle, attribute, value, stringLength));
}

#undef VQ_STATEMENT_CALL
#undef VQ_TOLD_STATEMENT_CALL
#undef VQ_WAITING_STATEMENT_CALL

SQLRETURN VqOdbcDispatcher::FreeStmt(SQLHSTMT statement, SQLUSMALLINT option)
{
    return Worker([&] {
        const std::uint64_t number = Number(statement);
        if (option == SQL_DROP) {
            // A statement of a connection a call let go went with it.
            std::lock_guard lock(m_mutex);
            const auto entry = std::find_if(m_statements.begin(), m_statements.end(),
                                            [number](const StatementEntry& e) { return e.statement == number; });
            if (entry != m_statements.end() && entry->letGo) {
                m_statements.erase(entry);
                m_unrun.erase(number);
                return SQLRETURN{SQL_SUCCESS};
            }
        }
        auto [backEnd, handle] = FindStatement(number);
        VQ_PRECONDITION(backEnd != nullptr, DispatcherFreeStmtCheckLine);
        // A statement that goes is not the one to cancel it through.
        VqOdbcHandle cancelStatement = handle;
        if (option == SQL_DROP) {
            std::uint64_t connectionNumber = 0;
            {
                std::lock_guard lock(m_mutex);
                const auto entry = std::find_if(m_statements.begin(), m_statements.end(),
                                                [number](const StatementEntry& e) { return e.statement == number; });
                if (entry != m_statements.end())
                    connectionNumber = entry->connection;
            }
            const CallableConnection found = FindCallableConnection(connectionNumber);
            cancelStatement = found.backEnd == backEnd ? found.cancelStatement : 0;
        }
        SQLRETURN code = SQL_ERROR;
        {
            const ListedCall listed(backEnd, cancelStatement, false);
            code = listed.Ended(backEnd->FreeStmt(handle, option));
        }
        if (option == SQL_DROP && (Succeeded(code) || code == SQL_INVALID_HANDLE)) {
            std::lock_guard lock(m_mutex);
            m_unrun.erase(number);
            auto it = std::find_if(m_statements.begin(), m_statements.end(),
                                   [number](const StatementEntry& entry) { return entry.statement == number; });
            if (it != m_statements.end())
                m_statements.erase(it);
        }
        return code;
    });
}

SQLRETURN VqOdbcDispatcher::GetInfo(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER infoValue,
                                    SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    constexpr const char* disconnected = "Cannot call GetInfo on a disconnected connection handle";
    // A number is written in its own size, which only the information type
    // tells: it is asked in place.
    if (infoValue != nullptr && bufferLength <= 0)
        return ConnectionCall(connection, false, disconnected, [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
            return backEnd.GetInfoW(handle, infoType, infoValue, bufferLength, stringLength);
        });
    // A text into buffers of the call's own, copied out once it has returned.
    const auto value = std::make_shared<std::vector<unsigned char>>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(bufferLength, 0)) + sizeof(SQLWCHAR));
    const auto length = std::make_shared<SQLSMALLINT>(0);
    const bool wantsValue = infoValue != nullptr;
    const SQLRETURN code = DetachableConnectionCall(
        connection, false, disconnected,
        [infoType, value, length, bufferLength, wantsValue](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
            return backEnd.GetInfoW(handle, infoType, wantsValue ? value->data() : nullptr, bufferLength, length.get());
        });
    if (Succeeded(code)) {
        if (wantsValue)
            std::memcpy(infoValue, value->data(), static_cast<std::size_t>(bufferLength));
        if (stringLength != nullptr)
            *stringLength = *length;
    }
    return code;
}

SQLRETURN VqOdbcDispatcher::Disconnect(SQLHDBC connection)
{
    return Worker([&] {
        const std::uint64_t number = Number(connection);
        IVqOdbcBackEnd* backEnd = nullptr;
        VqOdbcHandle handle = 0;
        VqOdbcHandle cancelStatement = 0;
        {
            std::lock_guard lock(m_mutex);
            auto entry = m_connections.find(number);
            if (entry == m_connections.end())
                throw InvalidHandleException(SQL_HANDLE_DBC, number);
            if (entry->second.backEnd == nullptr) {
                // A connection a call let go is its thread's to end.
                if (entry->second.letGo) {
                    entry->second.letGo = false;
                    m_statements.remove_if([number](const StatementEntry& e) { return e.connection == number; });
                }
                return SQLRETURN{SQL_SUCCESS};
            }
            backEnd = entry->second.backEnd;
            handle = entry->second.handle;
            cancelStatement = std::exchange(entry->second.cancelStatement, 0);
        }
        // The connection's own statement goes first, as the caller's
        // statements do: not every driver frees what a disconnect leaves.
        if (cancelStatement != 0)
            backEnd->FreeStmt(cancelStatement, SQL_DROP);
        const SQLRETURN code = DetachableConnectionCall(
            connection, false, "Cannot disconnect a disconnected connection handle",
            [](IVqOdbcBackEnd& real, VqOdbcHandle realHandle) { return real.Disconnect(realHandle); }, false);
        if (!Succeeded(code))
            return code;
        VqOdbcHandle realEnvironment = 0;
        {
            std::lock_guard lock(m_mutex);
            // The back end released the connection's statements with it.
            m_statements.remove_if([number](const StatementEntry& entry) { return entry.connection == number; });
            auto entry = m_connections.find(number);
            if (entry == m_connections.end())
                throw InvalidHandleException(SQL_HANDLE_DBC, number);
            realEnvironment = entry->second.realEnvironment;
            entry->second.backEnd = nullptr;
            entry->second.handle = 0;
            entry->second.realEnvironment = 0;
            entry->second.cancelStatement = 0;
            auto environmentEntry = m_environments.find(entry->second.environment);
            if (environmentEntry != m_environments.end() && environmentEntry->second.backEnd == backEnd &&
                environmentEntry->second.handle == realEnvironment)
                environmentEntry->second = EnvironmentEntry{};
        }
        backEnd->FreeConnect(handle);
        if (realEnvironment != 0)
            backEnd->FreeEnv(realEnvironment);
        return code;
    });
}

SQLRETURN VqOdbcDispatcher::FreeConnect(SQLHDBC connection)
{
    return Worker([&] {
        const std::uint64_t number = Number(connection);
        auto [backEnd, handle] = FindConnection(number);
        SQLRETURN code = SQL_SUCCESS;
        if (backEnd != nullptr) {
            code = backEnd->FreeConnect(handle);
            if (!Succeeded(code) && code != SQL_INVALID_HANDLE)
                return code;
        }
        VqOdbcHandle orphan = 0;
        {
            std::lock_guard lock(m_mutex);
            auto entry = m_connections.find(number);
            if (entry == m_connections.end())
                throw InvalidHandleException(SQL_HANDLE_DBC, number);
            const VqOdbcHandle realEnvironment = entry->second.realEnvironment;
            if (backEnd != nullptr && realEnvironment != 0) {
                // The environment entry takes over a real environment it still
                // shows (its diagnostics stay readable); any other is freed now.
                auto environmentEntry = m_environments.find(entry->second.environment);
                if (environmentEntry != m_environments.end() && environmentEntry->second.backEnd == backEnd &&
                    environmentEntry->second.handle == realEnvironment)
                    environmentEntry->second.owned = true;
                else
                    orphan = realEnvironment;
            }
            m_connections.erase(entry);
            m_unrun.erase(number);
        }
        if (orphan != 0)
            backEnd->FreeEnv(orphan);
        return code;
    });
}

SQLRETURN VqOdbcDispatcher::FreeEnv(SQLHENV environment)
{
    return Worker([&] {
        const std::uint64_t number = Number(environment);
        EnvironmentEntry binding;
        {
            std::lock_guard lock(m_mutex);
            auto entry = m_environments.find(number);
            if (entry == m_environments.end())
                throw InvalidHandleException(SQL_HANDLE_ENV, number);
            binding = entry->second;
        }
        SQLRETURN code = SQL_SUCCESS;
        // A real environment a live connection still holds is that connection's to free.
        if (binding.backEnd != nullptr && binding.owned) {
            code = binding.backEnd->FreeEnv(binding.handle);
            if (!Succeeded(code) && code != SQL_INVALID_HANDLE)
                return code;
        }
        std::lock_guard lock(m_mutex);
        m_environments.erase(number);
        return code;
    });
}

SQLRETURN VqOdbcDispatcher::ErrorOrDiagRec(SQLSMALLINT handleType, std::uint64_t number, SQLSMALLINT recordNumber,
                                           SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                                           SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    auto [backEnd, handle] = FindHandle(handleType, number);
    if (handleType == SQL_HANDLE_STMT || handleType == SQL_HANDLE_DBC) {
        std::unique_lock lock(m_mutex);
        if (const auto unrun = m_unrun.find(number); unrun != m_unrun.end()) {
            // Its one record; SQLError reads it once.
            if (recordNumber > 1)
                return SQLRETURN{SQL_NO_DATA};
            const std::wstring reason = unrun->second;
            if (recordNumber == -1)
                m_unrun.erase(unrun);
            lock.unlock();
            return UnrunRecord(reason, sqlState, nativeError, message, messageMax, messageLength);
        }
    }
    if (backEnd == nullptr)
        return SQLRETURN{SQL_NO_DATA};
    if (recordNumber == -1) {
        return backEnd->ErrorW(handleType == SQL_HANDLE_ENV ? handle : 0, handleType == SQL_HANDLE_DBC ? handle : 0,
                               handleType == SQL_HANDLE_STMT ? handle : 0, sqlState, nativeError, message, messageMax,
                               messageLength);
    }
    return backEnd->GetDiagRecW(handleType, handle, recordNumber, sqlState, nativeError, message, messageMax,
                                messageLength);
}

SQLRETURN VqOdbcDispatcher::Error(SQLSMALLINT handleType, SQLHANDLE handle, SQLWCHAR* sqlState, SQLINTEGER* nativeError,
                                  SQLWCHAR* message, SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    return Worker([&] {
        return ErrorOrDiagRec(handleType, Number(handle), -1, sqlState, nativeError, message, messageMax,
                              messageLength);
    });
}

SQLRETURN VqOdbcDispatcher::GetDiagRec(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber,
                                       SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                                       SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    return Worker([&] {
        return ErrorOrDiagRec(handleType, Number(handle), recordNumber, sqlState, nativeError, message, messageMax,
                              messageLength);
    });
}

SQLRETURN VqOdbcDispatcher::GetDiagField(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber,
                                         SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                                         SQLSMALLINT* stringLength)
{
    return Worker([&] {
        auto [backEnd, real] = FindHandle(handleType, Number(handle));
        if ((handleType == SQL_HANDLE_STMT || handleType == SQL_HANDLE_DBC) && diagIdentifier == SQL_DIAG_NUMBER) {
            std::lock_guard lock(m_mutex);
            if (m_unrun.contains(Number(handle))) {
                if (diagInfo != nullptr) {
                    const SQLINTEGER one = 1;
                    std::memcpy(diagInfo, &one, sizeof one);
                }
                return SQLRETURN{SQL_SUCCESS};
            }
        }
        if (backEnd != nullptr)
            return backEnd->GetDiagFieldW(handleType, real, recordNumber, diagIdentifier, diagInfo, bufferLength,
                                          stringLength);
        if (diagIdentifier == SQL_DIAG_NUMBER) {
            if (diagInfo != nullptr) {
                const SQLINTEGER none = 0;
                std::memcpy(diagInfo, &none, sizeof none);
            }
            return SQLRETURN{SQL_SUCCESS};
        }
        return SQLRETURN{SQL_ERROR};
    });
}

std::vector<std::pair<std::wstring, std::wstring>> VqOdbcDispatcher::ListDataSources(int architecture)
{
    IVqOdbcBackEnd* backEnd = FindBackEnd(architecture);
    std::vector<std::pair<std::wstring, std::wstring>> sources;
    VqOdbcHandle environment = 0;
    if (!Succeeded(backEnd->AllocEnv(&environment)))
        return sources;
    auto closer = MakeScopeExitEnvHandleCloser(backEnd, environment);
    constexpr SQLSMALLINT size = 1024;
    std::vector<SQLWCHAR> name(size, 0);
    std::vector<SQLWCHAR> description(size, 0);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLRETURN code = backEnd->DataSourcesW(environment, SQL_FETCH_FIRST, name.data(), size, &nameLength,
                                           description.data(), size, &descriptionLength);
    while (Succeeded(code)) {
        sources.emplace_back(UnitsUpToZero(name.data(), size), UnitsUpToZero(description.data(), size));
        code = backEnd->DataSourcesW(environment, SQL_FETCH_NEXT, name.data(), size, &nameLength, description.data(),
                                     size, &descriptionLength);
    }
    return sources;
}

namespace VqOdbc {

SQLRETURN SQLAllocEnv(SQLHENV* environment)
{
    if (environment == nullptr)
        return SQL_ERROR;
    return VqOdbcDispatcher::Instance().AllocEnv(environment);
}

SQLRETURN SQLAllocConnect(SQLHENV environment, SQLHDBC* connection)
{
    if (connection != nullptr)
        *connection = nullptr;
    return VqOdbcDispatcher::Instance().AllocConnect(environment, connection);
}

SQLRETURN SQLConnectArchW(SQLHDBC connection, SQLWCHAR* serverName, SQLWCHAR* userName, SQLWCHAR* authentication,
                          int architecture)
{
    return VqOdbcDispatcher::Instance().Connect(connection, serverName, userName, authentication, architecture);
}

SQLRETURN SQLErrorW(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, SQLWCHAR* sqlState,
                    SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    if (sqlState != nullptr)
        sqlState[0] = 0;
    if (message != nullptr && messageMax > 0)
        message[0] = 0;
    if (statement != nullptr)
        return VqOdbcDispatcher::Instance().Error(SQL_HANDLE_STMT, statement, sqlState, nativeError, message,
                                                  messageMax, messageLength);
    if (connection != nullptr)
        return VqOdbcDispatcher::Instance().Error(SQL_HANDLE_DBC, connection, sqlState, nativeError, message,
                                                  messageMax, messageLength);
    if (environment != nullptr)
        return VqOdbcDispatcher::Instance().Error(SQL_HANDLE_ENV, environment, sqlState, nativeError, message,
                                                  messageMax, messageLength);
    return SQL_INVALID_HANDLE;
}

SQLRETURN SQLAllocStmt(SQLHDBC connection, SQLHSTMT* statement)
{
    if (statement != nullptr)
        *statement = nullptr;
    return VqOdbcDispatcher::Instance().AllocStmt(connection, statement);
}

SQLRETURN SQLExecDirectW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER textLength)
{
    VqOdbcDispatcher& dispatcher = VqOdbcDispatcher::Instance();
    // A share of a lock that the statement must hold comes before anything
    // it runs (SessionShare.h).
    ShareAnswer shared;
    SQLHDBC connection = nullptr;
    if (SessionShareAlive())
        if (const auto login = dispatcher.LoginOfStatement(statement)) {
            shared = ShareBefore(login->connection, login->dataSource, login->user, text, textLength);
            if (shared.refusal || shared.cancelled)
                return dispatcher.FailWithoutRunning(statement, shared.refusal);
            connection = login->connection;
        }
    // The share's own statements pass alone: a write held back that went
    // among them would go without its share.
    if (!RunningShareStatements()) {
        // The writes held back go first when the statement may read them.
        SendHeldWritesBefore(text, textLength);
        // Noted before it runs: a statement that fails may still have written.
        NoteStatement(text, textLength);
    }
    if (!shared.request)
        return dispatcher.ExecDirect(statement, text, textLength);
    return ExecDirectHoldingShare(dispatcher, statement, connection, shared);
}

SQLRETURN SQLBindCol(SQLHSTMT statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType, SQLPOINTER targetValue,
                     SQLLEN bufferLength, SQLLEN* indicator)
{
    return VqOdbcDispatcher::Instance().BindCol(statement, columnNumber, targetType, targetValue, bufferLength,
                                                indicator);
}

SQLRETURN SQLFetch(SQLHSTMT statement)
{
    return VqOdbcDispatcher::Instance().Fetch(statement);
}

SQLRETURN SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option)
{
    return VqOdbcDispatcher::Instance().FreeStmt(statement, option);
}

SQLRETURN SQLDisconnect(SQLHDBC connection)
{
    GiveBackSessionShareBefore(connection);
    return VqOdbcDispatcher::Instance().Disconnect(connection);
}
SQLRETURN SQLFreeConnect(SQLHDBC connection)
{
    GiveBackSessionShareBefore(connection);
    return VqOdbcDispatcher::Instance().FreeConnect(connection);
}
SQLRETURN SQLFreeEnv(SQLHENV environment)
{
    return VqOdbcDispatcher::Instance().FreeEnv(environment);
}

SQLRETURN SQLGetInfoW(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER infoValue, SQLSMALLINT bufferLength,
                      SQLSMALLINT* stringLength)
{
    return VqOdbcDispatcher::Instance().GetInfo(connection, infoType, infoValue, bufferLength, stringLength);
}

SQLRETURN SQLRowCount(SQLHSTMT statement, SQLLEN* rowCount)
{
    return VqOdbcDispatcher::Instance().RowCount(statement, rowCount);
}

SQLRETURN SQLMoreResults(SQLHSTMT statement)
{
    return VqOdbcDispatcher::Instance().MoreResults(statement);
}

SQLRETURN SQLBindParameter(SQLHSTMT statement, SQLUSMALLINT parameterNumber, SQLSMALLINT inputOutputType,
                           SQLSMALLINT valueType, SQLSMALLINT parameterType, SQLULEN columnSize,
                           SQLSMALLINT decimalDigits, SQLPOINTER parameterValue, SQLLEN bufferLength, SQLLEN* indicator)
{
    return VqOdbcDispatcher::Instance().BindParameter(statement, parameterNumber, inputOutputType, valueType,
                                                      parameterType, columnSize, decimalDigits, parameterValue,
                                                      bufferLength, indicator);
}

SQLRETURN SQLColumnsW(SQLHSTMT statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength, SQLWCHAR* schemaName,
                      SQLSMALLINT schemaLength, SQLWCHAR* tableName, SQLSMALLINT tableLength, SQLWCHAR* columnName,
                      SQLSMALLINT columnLength)
{
    return VqOdbcDispatcher::Instance().Columns(statement, catalogName, catalogLength, schemaName, schemaLength,
                                                tableName, tableLength, columnName, columnLength);
}

SQLRETURN SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* columnCount)
{
    return VqOdbcDispatcher::Instance().NumResultCols(statement, columnCount);
}

SQLRETURN SQLTablesW(SQLHSTMT statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength, SQLWCHAR* schemaName,
                     SQLSMALLINT schemaLength, SQLWCHAR* tableName, SQLSMALLINT tableLength, SQLWCHAR* tableType,
                     SQLSMALLINT tableTypeLength)
{
    return VqOdbcDispatcher::Instance().Tables(statement, catalogName, catalogLength, schemaName, schemaLength,
                                               tableName, tableLength, tableType, tableTypeLength);
}

SQLRETURN SQLGetDiagRecW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber, SQLWCHAR* sqlState,
                         SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    return VqOdbcDispatcher::Instance().GetDiagRec(handleType, handle, recordNumber, sqlState, nativeError, message,
                                                   messageMax, messageLength);
}

SQLRETURN SQLGetDiagFieldW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber,
                           SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                           SQLSMALLINT* stringLength)
{
    return VqOdbcDispatcher::Instance().GetDiagField(handleType, handle, recordNumber, diagIdentifier, diagInfo,
                                                     bufferLength, stringLength);
}

SQLRETURN SQLSetConnectOptionW(SQLHDBC connection, SQLUSMALLINT option, SQLULEN value)
{
    return VqOdbcDispatcher::Instance().SetConnectOption(connection, option, value);
}

SQLRETURN SQLSetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength)
{
    return VqOdbcDispatcher::Instance().SetConnectAttr(connection, attribute, value, stringLength);
}

SQLRETURN SQLGetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                             SQLINTEGER* stringLength)
{
    return VqOdbcDispatcher::Instance().GetConnectAttr(connection, attribute, value, bufferLength, stringLength);
}

SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType)
{
    return VqOdbcDispatcher::Instance().EndTran(handleType, handle, completionType);
}

SQLRETURN SQLSetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength)
{
    return VqOdbcDispatcher::Instance().SetStmtAttr(statement, attribute, value, stringLength);
}

void KeepCallsFromCancel(bool keep, std::function<void()> notice)
{
    t_callsKeptFromCancel = keep;
    t_keptCallNotice = keep && notice ? std::make_shared<const std::function<void()>>(std::move(notice)) : nullptr;
}

bool CallsKeptFromCancel()
{
    return t_callsKeptFromCancel;
}

std::shared_ptr<const std::function<void()>> KeptCallNotice()
{
    if (!t_callsKeptFromCancel || t_listedWaits != 0 || t_noticingCalls != 0)
        return nullptr;
    return t_keptCallNotice;
}

bool LastCallCancelled()
{
    return t_lastCallCancelled;
}

bool CancelReachedLatestCall()
{
    return t_latestCallReached;
}

bool LatestCallAbandoned()
{
    return t_latestCallReached && t_latestCallAbandoned;
}

void ThrowIfCancelledCall(SQLRETURN code)
{
    if (t_lastCallCancelled && code == SQL_ERROR)
        throw std::runtime_error(OperationCancelledText);
}

}  // namespace VqOdbc
}  // namespace Orvalin
