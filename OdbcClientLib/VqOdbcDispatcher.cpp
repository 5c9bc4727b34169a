#include "OdbcClientLib/VqOdbcDispatcher.h"

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcBridgeCommonLib/Precondition.h"
#include "OdbcClientLib/HeldWrites.h"
#include "OdbcClientLib/SessionShare.h"
#include "OdbcClientLib/SocketWaits.h"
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

// Outside the unnamed namespace: the dispatcher's ListedCall holds one.
namespace DispatcherCancels {

// The cancel of one call, made when the cancel reaches the call, never
// before: shared by the call's thread, the watch (CancelWatch) and the
// thread that asks the driver to stop the call.
struct CallCancel {
    CallCancel(IVqOdbcBackEnd* backEnd, VqOdbcHandle cancelStatement, pid_t callThread)
        : backEnd(backEnd), cancelStatement(cancelStatement), callThread(callThread)
    {}
    IVqOdbcBackEnd* const backEnd;
    // Through which the driver is asked to stop the call (0: it is not).
    const VqOdbcHandle cancelStatement;
    const pid_t callThread;
    const std::chrono::steady_clock::time_point reached = std::chrono::steady_clock::now();

    enum class Ask { NotBegun, Running, Ended };
    std::mutex mutex;
    std::condition_variable changed;
    // The call has returned from its back end (callEnded), and its
    // ListedCall has gone (callLeft).
    bool callEnded = false;
    bool callLeft = false;
    // The call was let go: its connection is lost.
    bool letGo = false;
    Ask ask = Ask::NotBegun;
    // The SQLCancel was sent to the driver.
    bool asked = false;
    // The threads of the ask and of a release while they run (0 before).
    pid_t askThread = 0;
    pid_t releaseThread = 0;
    std::chrono::steady_clock::time_point releaseBegan{};
    // The release of the connection its call let go: taken by the ask's
    // thread when the ask ends; `releasing` until it has run.
    std::function<void()> release;
    bool releasing = false;

    // The caller holds the mutex.
    bool DoneLocked() const { return callLeft && ask == Ask::Ended && !releasing; }
};

}  // namespace DispatcherCancels

namespace {

using DispatcherCancels::CallCancel;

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
// Whether what the cancelled last call changed may have stayed or not.
thread_local bool t_lastCallChangeUnknown = false;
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
// Whether this thread sends the cancel's own request.
thread_local bool t_sendingCancelRequest = false;
// How many ListedCalls of this thread live.
thread_local int t_listedCalls = 0;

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

// The diagnostic record of a handle whose call failed without reaching its
// driver: its reason, under its SQLSTATE (HY000, a general error of the
// program's own, or 08S01, a connection lost).
SQLRETURN UnrunRecord(const std::wstring& state, const std::wstring& reason, SQLWCHAR* sqlState,
                      SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax, SQLSMALLINT* messageLength)
{
    if (sqlState != nullptr) {
        const std::u16string units = ToUtf16Units(state);
        std::copy(units.begin(), units.end(), reinterpret_cast<char16_t*>(sqlState));
        sqlState[units.size()] = 0;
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

// The body of the thread of a connect: runs `call` and hands its result to
// the thread that waits for it, or, when that thread let it go meanwhile,
// frees what it made: the real connection (closed first when the connect
// succeeded) and its environment.
template <typename Call>
void RunOnItsOwn(ConnectRun& run, IVqOdbcBackEnd* backEnd, VqOdbcHandle connection, VqOdbcHandle environment,
                 Call&& call)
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
        if (!error && Succeeded(code))
            backEnd->Disconnect(connection);
        backEnd->FreeConnect(connection);
        if (environment != 0)
            backEnd->FreeEnv(environment);
    } catch (...) {
        // The server of what it made has gone with it.
    }
}

// Keeps the thread of a connect let go until it has ended.
void KeepUntilItEnds(std::thread thread, std::shared_ptr<ConnectRun> run)
{
    LetGoConnects& letGo = ConnectsLetGo();
    const std::lock_guard lock(letGo.mutex);
    letGo.JoinFinishedLocked();
    letGo.threads.emplace_back(std::move(thread), std::move(run));
}

// How many threads run work the cancel let go inside a driver: the
// cancel's own requests and the releases of connections let go.
std::atomic<int> g_driverWorkRunning{0};

// Runs `work` on a thread of its own, which nobody waits for: false when no
// thread could be made.
bool StartDriverWork(std::function<void()> work)
{
    ++g_driverWorkRunning;
    try {
        std::thread([work = std::move(work)] {
            try {
                work();
            } catch (...) {
                // What the cancel let go ends as it can.
            }
            --g_driverWorkRunning;
        }).detach();
        return true;
    } catch (...) {
        --g_driverWorkRunning;
        return false;
    }
}

// Releases what a connection let go held, on the thread that calls it,
// watched so that a wait of its own on a server that does not answer is
// ended after CancelRequestBound.
void RunRelease(CallCancel& cancel, const std::function<void()>& release)
{
    {
        const std::lock_guard lock(cancel.mutex);
        cancel.releaseThread = ThisThreadId();
        cancel.releaseBegan = std::chrono::steady_clock::now();
    }
    try {
        release();
    } catch (...) {
        // The server of what it held has gone with it.
    }
    const std::lock_guard lock(cancel.mutex);
    cancel.releaseThread = 0;
    cancel.releasing = false;
}

// The cancel's own request, on a thread of its own: the driver is asked to
// stop the call, unless the call has ended meanwhile (a driver may take the
// request to a statement that no longer runs as a close of its results).
void AskToStop(const std::shared_ptr<CallCancel>& cancel)
{
    bool ended = false;
    {
        const std::lock_guard lock(cancel->mutex);
        cancel->askThread = ThisThreadId();
        ended = cancel->callEnded;
        cancel->asked = !ended;
    }
    if (!ended) {
        t_sendingCancelRequest = true;
        try {
            cancel->backEnd->Cancel(cancel->cancelStatement);
        } catch (...) {
            // A back end's failure to cancel leaves the call to end as it
            // would have, or to be let go.
        }
        t_sendingCancelRequest = false;
    }
    std::function<void()> release;
    {
        const std::lock_guard lock(cancel->mutex);
        cancel->askThread = 0;
        cancel->ask = CallCancel::Ask::Ended;
        release.swap(cancel->release);
        cancel->changed.notify_all();
    }
    if (release)
        RunRelease(*cancel, release);
}

// One thread of the process, made at the first cancel that reaches a call
// and kept: it begins the ask of each call the cancel reached, and ends
// the waits that outlast their time (the ask's own at CancelRequestBound,
// the call's at LetGoAfter, a release's), looking again every interval
// until each has ended. It never calls into a driver itself.
class CancelWatch {
public:
    static CancelWatch& Instance()
    {
        static CancelWatch* const watch = new CancelWatch;  // never destroyed: its thread outlives the statics
        return *watch;
    }

    // For the end of a listed call, on the thread that cancels: it waits
    // for nothing the call holds.
    void Add(std::shared_ptr<CallCancel> cancel)
    {
        const std::lock_guard lock(m_mutex);
        m_cancels.push_back(std::move(cancel));
        m_added = true;
        if (!m_running) {
            try {
                std::thread([this] { Run(); }).detach();
                m_running = true;
            } catch (...) {
                // Without its watch the call is not asked, nor let go: it
                // ends as it would have.
                m_cancels.clear();
            }
        }
        m_changed.notify_one();
    }

private:
    static constexpr std::chrono::milliseconds Interval{20};

    void Run()
    {
        std::vector<std::shared_ptr<CallCancel>> cancels;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return !m_cancels.empty(); });
            m_added = false;
            cancels = m_cancels;
            lock.unlock();
            std::vector<CallCancel*> done;
            for (const std::shared_ptr<CallCancel>& cancel : cancels)
                if (Look(cancel))
                    done.push_back(cancel.get());
            cancels.clear();
            lock.lock();
            std::erase_if(m_cancels, [&](const std::shared_ptr<CallCancel>& cancel) {
                return std::find(done.begin(), done.end(), cancel.get()) != done.end();
            });
            m_changed.wait_for(lock, Interval, [&] { return m_added; });
        }
    }

    // True once nothing of the cancel is left to do.
    static bool Look(const std::shared_ptr<CallCancel>& cancel)
    {
        const auto now = std::chrono::steady_clock::now();
        std::unique_lock lock(cancel->mutex);
        if (cancel->ask == CallCancel::Ask::NotBegun) {
            cancel->ask = CallCancel::Ask::Ended;
            if (!cancel->callEnded && cancel->cancelStatement != 0) {
                cancel->ask = CallCancel::Ask::Running;
                if (!StartDriverWork([cancel] { AskToStop(cancel); }))
                    cancel->ask = CallCancel::Ask::Ended;
            }
            cancel->changed.notify_all();
        }
        // Each thread is looked at while it cannot leave what it runs: it
        // needs the mutex to say it has ended.
        if (cancel->askThread != 0 && now - cancel->reached >= VqOdbcDispatcher::CancelRequestBound)
            cancel->backEnd->EndWaitOf(cancel->askThread);
        if (!cancel->callEnded && now - cancel->reached >= VqOdbcDispatcher::LetGoAfter) {
            cancel->letGo = true;
            cancel->backEnd->EndWaitOf(cancel->callThread);
        }
        if (cancel->releaseThread != 0 && now - cancel->releaseBegan >= VqOdbcDispatcher::CancelRequestBound)
            cancel->backEnd->EndWaitOf(cancel->releaseThread);
        return cancel->DoneLocked();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<CallCancel>> m_cancels;
    bool m_added = false;
    bool m_running = false;
};

// How long a call that has returned waits for the ask of its cancel, past
// the moment it would have been let go: what the ask works on (the
// statement, the connection) must outlive it, and the watch ends the ask's
// own wait before.
constexpr std::chrono::milliseconds AskPatience{200};

// A call on a connection the cancel let go.
class GivenUpCall : public std::exception {};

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
    } catch (const GivenUpCall&) {
        // The cancel's doing, though it did not reach this call: what the
        // cancelled command still does on the connection fails as the cancel
        // does, and the record says the connection must be made again.
        t_lastCallCancelled = true;
        t_latestCallReached = false;
        t_latestCallAbandoned = false;
        return SQL_ERROR;
    } catch (...) {
        FatalError(std::current_exception());
    }
}

// Lists a call among the program's waits from its beginning to its end.
// The cancel reaches it through `cancelStatement`, a statement of its
// connection (the call's own, or the one the connection keeps for its own
// calls), which asks the driver to stop the call; without one the call is
// only let go in its time. What LastCallCancelled tells after it: for a call
// whose outcome callers look into (`told`: an execute, a fetch, a commit),
// whether the cancel reached it; any other call (a bind, a close, ...) only
// tells what is its own, a cancel or a failure, and otherwise leaves what
// the call before it told, which its caller may still be about to look into.
class VqOdbcDispatcher::ListedCall {
public:
    ListedCall(IVqOdbcBackEnd* backEnd, VqOdbcHandle cancelStatement, bool told)
        : m_backEnd(backEnd),
          m_cancelStatement(cancelStatement),
          m_noticing(t_callsKeptFromCancel && t_listedWaits == 0 && t_keptCallNotice),
          m_told(told)
    {
        // Only a pointer to the call: the cancel's state is made when the
        // cancel reaches it, never for a call no cancel reaches.
        m_listed.emplace(CallTerms(std::chrono::steady_clock::now(), t_listedWaits == 0), [this] { OnReached(); });
        ++t_listedCalls;
        if (m_told)
            t_lastCallCancelled = false;
        if (m_noticing)
            ++t_noticingCalls;
    }
    ~ListedCall()
    {
        Leave();
        --t_listedCalls;
        if (m_cancel) {
            const std::lock_guard lock(m_cancel->mutex);
            m_cancel->callLeft = true;
            // A let-go whose connection had nothing left to release.
            if (m_letGo && !m_releaseHanded)
                m_cancel->releasing = false;
        }
        if (m_noticing)
            --t_noticingCalls;
    }
    ListedCall(const ListedCall&) = delete;
    ListedCall& operator=(const ListedCall&) = delete;

    // The call has returned from its back end (or thrown): it leaves the
    // list, and waits for what the cancel still does with what the call
    // holds, within its bounds.
    void Leave()
    {
        if (!m_listed)
            return;
        m_listed.reset();
        if (!m_cancel)
            return;
        CallCancel& cancel = *m_cancel;
        std::unique_lock lock(cancel.mutex);
        cancel.callEnded = true;
        if (cancel.ask == CallCancel::Ask::NotBegun)
            cancel.ask = CallCancel::Ask::Ended;
        if (!cancel.changed.wait_until(lock, cancel.reached + LetGoAfter + AskPatience,
                                       [&] { return cancel.ask == CallCancel::Ask::Ended; }))
            cancel.letGo = true;  // The ask still works on what the call holds: it goes with it.
        m_letGo = cancel.letGo;
        m_asked = cancel.asked;
        // Reserved here, so that the watch keeps the cancel until the
        // release has run.
        if (m_letGo)
            cancel.releasing = true;
    }

    bool Reached() const { return m_cancel != nullptr; }
    // Whether the cancel let the call go: its connection is lost.
    bool LetGo() const { return m_letGo; }
    // Whether the driver was asked to stop the call.
    bool Asked() const { return m_asked; }

    // The call's result, once it has returned (a call that throws tells
    // through the worker).
    SQLRETURN Ended(SQLRETURN code)
    {
        Leave();
        const bool reached = Reached();
        bool abandoned = false;
        if (m_letGo && !Succeeded(code)) {
            // Ended without its answer: what it did on the server is not known.
            abandoned = true;
            code = SQL_ERROR;
        }
        if (m_told || reached || code == SQL_ERROR) {
            t_lastCallCancelled = reached;
            t_lastCallChangeUnknown = false;
        }
        t_latestCallReached = reached;
        t_latestCallAbandoned = abandoned;
        return code;
    }

    // Releases what the connection of a call let go held, once the ask no
    // longer works on it, on a thread of its own: a driver's disconnect may
    // wait on the server too.
    // Nothing when `release` is empty.
    void ReleaseAfterCancel(std::function<void()> release)
    {
        if (!release)
            return;
        if (!m_cancel) {
            if (!StartDriverWork(release))
                release();
            return;
        }
        const std::shared_ptr<CallCancel> cancel = m_cancel;
        m_releaseHanded = true;
        std::unique_lock lock(cancel->mutex);
        if (cancel->ask != CallCancel::Ask::Ended) {
            cancel->release = std::move(release);
            return;
        }
        lock.unlock();
        if (!StartDriverWork([cancel, release] { RunRelease(*cancel, release); }))
            RunRelease(*cancel, release);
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
    // On the thread that cancels, while the call cannot leave the list: the
    // cancel's state, handed to the watch, which waits for nothing here.
    void OnReached()
    {
        auto cancel = std::make_shared<CallCancel>(m_backEnd, m_cancelStatement, m_thread);
        m_cancel = cancel;
        CancelWatch::Instance().Add(std::move(cancel));
    }

    IVqOdbcBackEnd* const m_backEnd;
    const VqOdbcHandle m_cancelStatement;
    const pid_t m_thread = ThisThreadId();
    const bool m_noticing;
    const bool m_told;
    bool m_letGo = false;
    bool m_asked = false;
    bool m_releaseHanded = false;
    std::shared_ptr<CallCancel> m_cancel;
    std::optional<::Orvalin::ListedWait> m_listed;
};

template <typename Call>
VqOdbcDispatcher::ListedOutcome VqOdbcDispatcher::ListedBackEndCall(IVqOdbcBackEnd* backEnd,
                                                                    VqOdbcHandle cancelStatement, bool told,
                                                                    std::uint64_t connection, std::uint64_t handle,
                                                                    Call&& call)
{
    ListedCall listed(backEnd, cancelStatement, told);
    SQLRETURN code = SQL_ERROR;
    try {
        code = listed.Ended(call());
    } catch (const BackEndCallCancelled&) {
        listed.Leave();
        if (listed.LetGo() || !listed.Reached())
            LetGoConnection(connection, backEnd, listed);
        // No cancel reached this call: an earlier one ended the server of
        // its connection, which is lost since.
        if (!listed.Reached()) {
            const std::lock_guard lock(m_mutex);
            FailAsGivenUp(handle, connection);
        }
        throw;
    } catch (...) {
        listed.Leave();
        if (listed.LetGo())
            LetGoConnection(connection, backEnd, listed);
        throw;
    }
    if (listed.LetGo())
        LetGoConnection(connection, backEnd, listed);
    return {code, listed.Asked()};
}

template <typename Call>
SQLRETURN VqOdbcDispatcher::StatementCall(SQLHSTMT statement, bool told, bool executes, Call&& call)
{
    return Worker([&] {
        const std::uint64_t number = Number(statement);
        const CallableStatement found = FindCallableStatement(number, executes);
        if (found.backEnd == nullptr)
            throw std::logic_error("invalid statement handle");
        const ListedOutcome outcome = ListedBackEndCall(found.backEnd, found.handle, told, found.connection, number,
                                                        [&] { return call(*found.backEnd, found.handle); });
        if (outcome.asked) {
            const std::lock_guard lock(m_mutex);
            for (StatementEntry& entry : m_statements)
                if (entry.statement == number)
                    entry.cancelAsked = true;
        }
        // A failure after the cancel asked the driver to stop the statement
        // is the cancel's too.
        if ((found.cancelAsked || outcome.asked) && outcome.code == SQL_ERROR)
            t_lastCallCancelled = true;
        return outcome.code;
    });
}

template <typename Call>
SQLRETURN VqOdbcDispatcher::ConnectionCall(SQLHDBC connection, bool told, const char* disconnected, Call&& call,
                                           bool cancelStatement)
{
    return Worker([&] {
        const std::uint64_t number = Number(connection);
        const CallableConnection found = FindCallableConnection(number, cancelStatement);
        if (found.backEnd == nullptr)
            throw std::logic_error(disconnected);
        return ListedBackEndCall(found.backEnd, cancelStatement ? found.cancelStatement : 0, told, number, number,
                                 [&] { return call(*found.backEnd, found.handle); })
            .code;
    });
}

void VqOdbcDispatcher::LetGoConnection(std::uint64_t number, IVqOdbcBackEnd* backEnd, ListedCall& listed)
{
    VqOdbcHandle realConnection = 0;
    VqOdbcHandle realEnvironment = 0;
    {
        const std::lock_guard lock(m_mutex);
        auto entry = m_connections.find(number);
        if (entry == m_connections.end() || entry->second.backEnd != backEnd || entry->second.handle == 0)
            return;
        realConnection = entry->second.handle;
        realEnvironment = entry->second.realEnvironment;
        ForgetRealConnectionLocked(entry->second, backEnd, realEnvironment);
        entry->second.letGo = true;
        for (StatementEntry& statement : m_statements)
            if (statement.connection == number) {
                statement.backEnd = nullptr;
                statement.handle = 0;
                statement.letGo = true;
            }
    }
    // The driver frees the connection's statements with it. Held as a
    // connect let go frees what it made, so that the back ends stay
    // meanwhile.
    listed.ReleaseAfterCancel([backEnd, realConnection, realEnvironment] {
        LetGoConnects& letGo = ConnectsLetGo();
        const std::lock_guard lock(letGo.mutex);
        if (letGo.backEndsGone)
            return;
        try {
            backEnd->Disconnect(realConnection);
        } catch (...) {
            // Its server has gone with it.
        }
        try {
            backEnd->FreeConnect(realConnection);
            if (realEnvironment != 0)
                backEnd->FreeEnv(realEnvironment);
        } catch (...) {
        }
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
            FailAsGivenUp(number, number);
        found = {entry->second.backEnd, entry->second.handle, entry->second.cancelStatement,
                 entry->second.realEnvironment};
    }
    if (found.backEnd == nullptr || found.cancelStatement != 0 || !makeCancelStatement)
        return found;
    // Made on the connection's first call that needs it, and released by the
    // driver with the connection. A connection that cannot make one (a
    // broken one) has its calls only let go. Its making is a call on the
    // connection too.
    VqOdbcHandle made = 0;
    if (!Succeeded(ListedBackEndCall(found.backEnd, 0, false, number, number, [&] {
                       return found.backEnd->AllocStmt(found.handle, &made);
                   }).code))
        return found;
    std::lock_guard lock(m_mutex);
    auto entry = m_connections.find(number);
    // Let go meanwhile: it went with the connection.
    if (entry != m_connections.end() && entry->second.letGo)
        FailAsGivenUp(number, number);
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
    if (g_driverWorkRunning.load() != 0)
        return true;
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
            m_unrun[Number(statement)] = {L"HY000", *reason};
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
    // One of a connection let go has no real handle: its diagnostics are
    // its own record.
    return {it->backEnd, it->handle};
}

VqOdbcDispatcher::CallableStatement VqOdbcDispatcher::FindCallableStatement(std::uint64_t number, bool executes)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_statements.begin(), m_statements.end(),
                           [number](const StatementEntry& entry) { return entry.statement == number; });
    if (it == m_statements.end())
        throw InvalidHandleException(SQL_HANDLE_STMT, number);
    if (it->letGo)
        FailAsGivenUp(number, it->connection);
    if (executes) {
        it->cancelAsked = false;
        it->cursorMayBeOpen = true;
    }
    return {it->backEnd, it->handle, it->connection, !executes && it->cancelAsked};
}

void VqOdbcDispatcher::NoteBinding(std::uint64_t number, bool columns)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_statements.begin(), m_statements.end(),
                           [number](const StatementEntry& entry) { return entry.statement == number; });
    if (it != m_statements.end())
        (columns ? it->columnsBound : it->parametersBound) = true;
}

namespace {

// What a SQLFreeStmt option undoes, in a statement's entry; none for the
// others.
bool* UndoneBy(VqOdbcDispatcher::StatementEntry& entry, SQLUSMALLINT option)
{
    switch (option) {
        case SQL_CLOSE:
            return &entry.cursorMayBeOpen;
        case SQL_UNBIND:
            return &entry.columnsBound;
        case SQL_RESET_PARAMS:
            return &entry.parametersBound;
        default:
            return nullptr;
    }
}

}  // namespace

bool VqOdbcDispatcher::NothingToUndo(std::uint64_t number, SQLUSMALLINT option)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_statements.begin(), m_statements.end(),
                           [number](const StatementEntry& entry) { return entry.statement == number; });
    if (it == m_statements.end() || it->letGo)
        return false;
    const bool* const undone = UndoneBy(*it, option);
    return undone != nullptr && !*undone;
}

void VqOdbcDispatcher::NoteUndone(std::uint64_t number, SQLUSMALLINT option)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_statements.begin(), m_statements.end(),
                           [number](const StatementEntry& entry) { return entry.statement == number; });
    if (it == m_statements.end())
        return;
    if (bool* const undone = UndoneBy(*it, option))
        *undone = false;
}

void VqOdbcDispatcher::FailAsGivenUp(std::uint64_t handle, std::uint64_t connection)
{
    const auto entry = m_connections.find(connection);
    const std::wstring dataSource = entry != m_connections.end() ? entry->second.dataSource : std::wstring();
    m_unrun[handle] = {L"08S01", L"[VqOdbc] The connection to the data source \"" + dataSource +
                                     L"\" was given up when a cancelled call on it did not end: it must be made "
                                     L"again"};
    throw GivenUpCall();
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
            entry->second.manualCommit = false;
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
        RunOnItsOwn(*run, backEnd, realConnection, realEnvironment, [&] {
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
        m_unrun[number] = {L"HY000", *endedBy};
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
    const SQLRETURN code = ConnectionCall(connection, false, "Cannot set an option of a disconnected connection handle",
                                          [option, value](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
                                              return backEnd.SetConnectOptionW(handle, option, value);
                                          });
    if (option == SQL_AUTOCOMMIT && Succeeded(code))
        NoteCommitMode(connection, value);
    return code;
}

void VqOdbcDispatcher::NoteCommitMode(SQLHDBC connection, SQLULEN mode)
{
    std::lock_guard lock(m_mutex);
    if (const auto entry = m_connections.find(Number(connection)); entry != m_connections.end())
        entry->second.manualCommit = mode == SQL_AUTOCOMMIT_OFF;
}

SQLRETURN VqOdbcDispatcher::SetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value,
                                           SQLINTEGER stringLength)
{
    const SQLRETURN code =
        ConnectionCall(connection, false, "Cannot set an attribute of a disconnected connection handle",
                       [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
                           return backEnd.SetConnectAttrW(handle, attribute, value, stringLength);
                       });
    if (attribute == SQL_ATTR_AUTOCOMMIT && Succeeded(code))
        NoteCommitMode(connection, reinterpret_cast<SQLULEN>(value));
    return code;
}

SQLRETURN VqOdbcDispatcher::GetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value,
                                           SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    if (attribute == SQL_ATTR_CONNECTION_DEAD && value != nullptr) {
        // A connection the cancel let go is lost: the next command makes a
        // new one.
        const SQLRETURN dead = Worker([&] {
            const std::uint64_t number = Number(connection);
            std::lock_guard lock(m_mutex);
            const auto entry = m_connections.find(number);
            if (entry == m_connections.end())
                throw InvalidHandleException(SQL_HANDLE_DBC, number);
            if (!entry->second.letGo)
                return SQLRETURN{SQL_NO_DATA};
            *static_cast<SQLUINTEGER*>(value) = SQL_CD_TRUE;
            if (stringLength != nullptr)
                *stringLength = static_cast<SQLINTEGER>(sizeof(SQLUINTEGER));
            return SQLRETURN{SQL_SUCCESS};
        });
        if (dead != SQL_NO_DATA)
            return dead;
    }
    return ConnectionCall(connection, false, "Cannot get an attribute of a disconnected connection handle",
                          [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
                              return backEnd.GetConnectAttrW(handle, attribute, value, bufferLength, stringLength);
                          });
}

SQLRETURN VqOdbcDispatcher::EndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType)
{
    if (handleType != SQL_HANDLE_DBC)
        return Worker([&]() -> SQLRETURN { throw InvalidHandleException(handleType, Number(handle)); });
    return ConnectionCall(handle, false, "Cannot end a transaction on a disconnected connection handle",
                          [completionType](IVqOdbcBackEnd& backEnd, VqOdbcHandle realHandle) {
                              return backEnd.EndTran(SQL_HANDLE_DBC, realHandle, completionType);
                          });
}

SQLRETURN VqOdbcDispatcher::AllocStmt(SQLHDBC connection, SQLHSTMT* statement)
{
    return Worker([&] {
        VQ_PRECONDITION(statement != nullptr, DispatcherAllocStmtCheckLine);
        const std::uint64_t connectionNumber = Number(connection);
        const CallableConnection found = FindCallableConnection(connectionNumber);
        IVqOdbcBackEnd* const backEnd = found.backEnd;
        const VqOdbcHandle handle = found.handle;
        if (backEnd == nullptr)
            throw std::logic_error("Attempting to allocate a statement on an unconnected handle");
        VqOdbcHandle realStatement = 0;
        const SQLRETURN code =
            ListedBackEndCall(backEnd, found.cancelStatement, false, connectionNumber, connectionNumber, [&] {
                return backEnd->AllocStmt(handle, &realStatement);
            }).code;
        if (Succeeded(code)) {
            std::lock_guard lock(m_mutex);
            const auto entry = m_connections.find(connectionNumber);
            // Made as the cancel let its connection go: it went with it.
            if (entry == m_connections.end() || entry->second.backEnd != backEnd)
                FailAsGivenUp(connectionNumber, connectionNumber);
            auto closer = MakeScopeExitStmtHandleCloser(backEnd, realStatement);
            const std::uint64_t number = NextNumber();
            m_statements.push_back(StatementEntry{connectionNumber, number, backEnd, realStatement});
            *statement = AsHandle(number);
            closer.Release();
        }
        return code;
    });
}

#define VQ_STATEMENT_CALL(call) \
    return StatementCall(statement, false, false, \
                         [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) { return backEnd.call; })

// A call whose outcome its callers look into (ListedCall).
#define VQ_TOLD_STATEMENT_CALL(call) \
    return StatementCall(statement, true, false, \
                         [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) { return backEnd.call; })

// A told call that executes the statement anew.
#define VQ_EXECUTING_STATEMENT_CALL(call) \
    return StatementCall(statement, true, true, \
                         [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) { return backEnd.call; })

SQLRETURN VqOdbcDispatcher::ExecDirect(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER textLength)
{
    {
        std::lock_guard lock(m_mutex);
        m_unrun.erase(Number(statement));
    }
    const SQLRETURN code = StatementCall(statement, true, true, [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
        return backEnd.ExecDirectW(handle, text, textLength);
    });
    // Let go while it waited: what it changed stays or not, unless it
    // changes nothing, or nothing that stays without a commit.
    if (code == SQL_ERROR && t_lastCallCancelled && t_latestCallAbandoned && text != nullptr) {
        bool manualCommit = false;
        {
            std::lock_guard lock(m_mutex);
            const auto found = std::find_if(m_statements.begin(), m_statements.end(),
                                            [&](const StatementEntry& e) { return e.statement == Number(statement); });
            if (found != m_statements.end())
                if (const auto connection = m_connections.find(found->connection); connection != m_connections.end())
                    manualCommit = connection->second.manualCommit;
        }
        t_lastCallChangeUnknown = !manualCommit && !VqOdbc::IsLoneQuery(VqOdbc::LoweredStatement(text, textLength));
    }
    return code;
}

SQLRETURN VqOdbcDispatcher::BindCol(SQLHSTMT statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType,
                                    SQLPOINTER targetValue, SQLLEN bufferLength, SQLLEN* indicator)
{
    // Before the call: a bind that fails may still have bound.
    NoteBinding(Number(statement), true);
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
    NoteBinding(Number(statement), false);
    VQ_STATEMENT_CALL(BindParameter(handle, parameterNumber, inputOutputType, valueType, parameterType, columnSize,
                                    decimalDigits, parameterValue, bufferLength, indicator));
}

SQLRETURN VqOdbcDispatcher::Columns(SQLHSTMT statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength,
                                    SQLWCHAR* schemaName, SQLSMALLINT schemaLength, SQLWCHAR* tableName,
                                    SQLSMALLINT tableLength, SQLWCHAR* columnName, SQLSMALLINT columnLength)
{
    VQ_EXECUTING_STATEMENT_CALL(ColumnsW(handle, catalogName, catalogLength, schemaName, schemaLength, tableName,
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
    VQ_EXECUTING_STATEMENT_CALL(TablesW(handle, catalogName, catalogLength, schemaName, schemaLength, tableName,
                                        tableLength, tableType, tableTypeLength));
}

SQLRETURN VqOdbcDispatcher::SetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value,
                                        SQLINTEGER stringLength)
{
    VQ_STATEMENT_CALL(SetStmtAttrW(handle, attribute, value, stringLength));
}

#undef VQ_STATEMENT_CALL
#undef VQ_TOLD_STATEMENT_CALL
#undef VQ_EXECUTING_STATEMENT_CALL

SQLRETURN VqOdbcDispatcher::FreeStmt(SQLHSTMT statement, SQLUSMALLINT option)
{
    return Worker([&] {
        const std::uint64_t number = Number(statement);
        // A statement of a connection a call let go went with it: it is
        // forgotten, and its drop succeeds.
        const auto wentWithItsConnection = [&] {
            std::lock_guard lock(m_mutex);
            const auto entry = std::find_if(m_statements.begin(), m_statements.end(),
                                            [number](const StatementEntry& e) { return e.statement == number; });
            if (entry == m_statements.end() || !entry->letGo)
                return false;
            m_statements.erase(entry);
            m_unrun.erase(number);
            return true;
        };
        if (option == SQL_DROP && wentWithItsConnection())
            return SQLRETURN{SQL_SUCCESS};
        // A target's statement is closed when it is taken and closed,
        // unbound and reset when it is given back, after every statement it
        // runs, and most bound nothing: an undo of nothing is no driver call.
        const bool undoes = option != SQL_DROP;
        if (undoes && NothingToUndo(number, option))
            return SQLRETURN{SQL_SUCCESS};
        const CallableStatement found = FindCallableStatement(number, false);
        IVqOdbcBackEnd* const backEnd = found.backEnd;
        const VqOdbcHandle handle = found.handle;
        const std::uint64_t connectionNumber = found.connection;
        VQ_PRECONDITION(backEnd != nullptr, DispatcherFreeStmtCheckLine);
        // A statement that goes is not the one to cancel it through.
        VqOdbcHandle cancelStatement = handle;
        if (option == SQL_DROP) {
            const CallableConnection connection = FindCallableConnection(connectionNumber);
            cancelStatement = connection.backEnd == backEnd ? connection.cancelStatement : 0;
        }
        const SQLRETURN code = ListedBackEndCall(backEnd, cancelStatement, false, connectionNumber, number, [&] {
                                   return backEnd->FreeStmt(handle, option);
                               }).code;
        // Let go with its connection meanwhile: it went with it.
        if (option == SQL_DROP && wentWithItsConnection())
            return SQLRETURN{SQL_SUCCESS};
        if (undoes && Succeeded(code))
            NoteUndone(number, option);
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
    return ConnectionCall(connection, false, "Cannot call GetInfo on a disconnected connection handle",
                          [&](IVqOdbcBackEnd& backEnd, VqOdbcHandle handle) {
                              return backEnd.GetInfoW(handle, infoType, infoValue, bufferLength, stringLength);
                          });
}

SQLRETURN VqOdbcDispatcher::Disconnect(SQLHDBC connection)
{
    return Worker([&] {
        const std::uint64_t number = Number(connection);
        IVqOdbcBackEnd* backEnd = nullptr;
        VqOdbcHandle handle = 0;
        VqOdbcHandle cancelStatement = 0;
        // A connection a call let go is released apart: it is disconnected
        // already. The caller holds the mutex.
        const auto disconnectedLocked = [&](ConnectionEntry& entry) {
            if (entry.letGo) {
                entry.letGo = false;
                m_statements.remove_if([number](const StatementEntry& e) { return e.connection == number; });
            }
            return SQLRETURN{SQL_SUCCESS};
        };
        {
            std::lock_guard lock(m_mutex);
            auto entry = m_connections.find(number);
            if (entry == m_connections.end())
                throw InvalidHandleException(SQL_HANDLE_DBC, number);
            if (entry->second.backEnd == nullptr)
                return disconnectedLocked(entry->second);
            backEnd = entry->second.backEnd;
            handle = entry->second.handle;
            cancelStatement = std::exchange(entry->second.cancelStatement, 0);
        }
        // The connection's own statement goes first, as the caller's
        // statements do: not every driver frees what a disconnect leaves.
        if (cancelStatement != 0) {
            try {
                ListedBackEndCall(backEnd, 0, false, number, number,
                                  [&] { return backEnd->FreeStmt(cancelStatement, SQL_DROP); });
            } catch (const GivenUpCall&) {
                // Lost with its server: disconnected already.
            }
            std::lock_guard lock(m_mutex);
            auto entry = m_connections.find(number);
            if (entry != m_connections.end() && entry->second.letGo)
                return disconnectedLocked(entry->second);
        }
        // A disconnect the cancel lets go takes its connection with it.
        const SQLRETURN code = ConnectionCall(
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
            const OwnRecord record = unrun->second;
            if (recordNumber == -1)
                m_unrun.erase(unrun);
            lock.unlock();
            return UnrunRecord(record.sqlState, record.text, sqlState, nativeError, message, messageMax, messageLength);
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

bool SendingCancelRequest()
{
    return t_sendingCancelRequest;
}

bool CallListedOnThisThread()
{
    return t_listedCalls > 0;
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
        throw std::runtime_error(CancelledCallText());
}

const char* CancelledCallText()
{
    return t_lastCallCancelled && t_lastCallChangeUnknown ? CancelledWhileChangingText : OperationCancelledText;
}

}  // namespace VqOdbc
}  // namespace Orvalin
