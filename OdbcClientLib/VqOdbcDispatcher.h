#pragma once
// The one process-wide ODBC dispatcher. Every ODBC call of the program goes
// through it: callers get handle numbers of its own, and only the connect call
// decides, by its architecture argument, which back end serves a connection
// (0 = 32-bit through the shared-memory back end, 1 = 64-bit through the
// direct back end). Environments and connections therefore exist, and take
// options, before any driver manager is involved.
//
// The entry points at the bottom bear the names and signatures of the ODBC
// functions but live in namespace Orvalin::VqOdbc, so they never collide with
// the symbols of the driver manager or of a driver loaded into the process.
#include "CommonLib/ListedWaits.h"
#include "OdbcClientLib/IVqOdbcBackEnd.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvalin {

// What a call on a server is among the program's listed waits, and what a
// connect is.
inline constexpr std::string_view StatementWaitKind = "statement";
inline constexpr std::string_view ConnectWaitKind = "connect";

class VqOdbcDispatcher {
public:
    using FatalErrorHandler = std::function<void(const std::wstring&)>;
    using BackEndFactory = std::function<std::unique_ptr<IVqOdbcBackEnd>()>;

    // Never shown: every worker turns it into SQL_INVALID_HANDLE.
    class InvalidHandleException : public std::logic_error {
    public:
        InvalidHandleException(SQLSMALLINT handleType, std::uint64_t handle);
    };

    struct PendingConnectOption {
        SQLUSMALLINT option;
        SQLULEN value;
    };

    // Bound to the real environment of the latest connect of one of its
    // connections. That real environment belongs to the connection it was
    // allocated for; the entry owns it only once that connection is freed.
    struct EnvironmentEntry {
        IVqOdbcBackEnd* backEnd = nullptr;
        VqOdbcHandle handle = 0;
        bool owned = false;
    };

    // Each connection keeps the real environment allocated for its own
    // connect, so disconnecting one connection never frees an environment
    // another connection of the same number still uses, and no replaced
    // environment is left behind.
    struct ConnectionEntry {
        IVqOdbcBackEnd* backEnd = nullptr;
        VqOdbcHandle handle = 0;
        VqOdbcHandle realEnvironment = 0;
        std::uint64_t environment = 0;
        std::vector<PendingConnectOption> pendingOptions;
        // What the latest connect named: the data source and the user.
        std::wstring dataSource;
        std::wstring user;
        // The statements wait for a commit (the commit mode set off): one
        // that is let go has then changed nothing that stays.
        bool manualCommit = false;
        // A statement of the connection's own, through which the cancel
        // reaches the calls on the connection (0 until one needs it).
        VqOdbcHandle cancelStatement = 0;
        // A call the cancel let go took the real connection with it (which
        // is released apart): the connection is lost. It reports itself
        // dead, and every call fails, its record saying it must be made
        // again, until it is connected again or disconnected.
        bool letGo = false;
    };

    struct StatementEntry {
        std::uint64_t connection = 0;
        std::uint64_t statement = 0;
        IVqOdbcBackEnd* backEnd = nullptr;
        VqOdbcHandle handle = 0;
        // Of a connection a call let go (ConnectionEntry::letGo).
        bool letGo = false;
        // The cancel asked the driver to stop a call of the statement since
        // its latest execution: a driver may take that as a close when it
        // comes as the call ends, so a call that fails on it after is the
        // cancel's too.
        bool cancelAsked = false;
        // The statement ran, or columns or parameters were bound, since its
        // latest close, unbind or reset of them (or since it was made): only
        // then has SQLFreeStmt's SQL_CLOSE, SQL_UNBIND or SQL_RESET_PARAMS
        // anything to undo.
        bool cursorMayBeOpen = false;
        bool columnsBound = false;
        bool parametersBound = false;
    };

    // The single instance, built on first use. Building it loads the direct
    // back end's libraries; a failure reaches the caller and the next call
    // tries again.
    static VqOdbcDispatcher& Instance();

    // Seam for back ends other than the direct one (the shared-memory back end
    // registers itself for architecture 0 here). A factory registered before
    // the dispatcher is built is run at construction, ahead of the direct back
    // end; one registered later is run at once and its back end appended.
    // Until a back end of an architecture is registered, connecting with that
    // architecture takes the fatal path with "No such back end available with
    // that architecture", and ListDataSources raises that text.
    static void RegisterBackEndFactory(BackEndFactory factory);

    // Replaces any earlier handler. The handler runs on the fatal path while
    // the dispatcher is locked for good, so it must not call the dispatcher.
    // It can be installed before the dispatcher is ever built.
    static void SetFatalErrorHandler(FatalErrorHandler handler);

    // The fatal path: composes "An internal error has occurred and this
    // application will exit.\n\n" and the error's text, hands it to the
    // handler, writes it to standard error and aborts. Never returns.
    [[noreturn]] static void FatalError(std::exception_ptr error);

    // (data source name, description) pairs of one architecture, in the order
    // the driver manager lists them. Raises instead of taking the fatal path.
    std::vector<std::pair<std::wstring, std::wstring>> ListDataSources(int architecture);

    // Numbers currently registered, for checks that nothing is left open.
    struct HandleCounts {
        std::size_t environments = 0;
        std::size_t connections = 0;
        std::size_t statements = 0;
        bool operator==(const HandleCounts&) const = default;
    };
    HandleCounts OpenHandles();

    // The connection of a statement, with the data source and user it was
    // connected with; nothing for a statement the dispatcher does not know.
    struct StatementLogin {
        SQLHDBC connection = nullptr;
        std::wstring dataSource;
        std::wstring user;
    };
    std::optional<StatementLogin> LoginOfStatement(SQLHSTMT statement);

    // A statement that must not run (SessionShare.h): it fails as a
    // cancelled call does, and its diagnostic record, until its next
    // execute, is `reason` where one is given.
    SQLRETURN FailWithoutRunning(SQLHSTMT statement, const std::optional<std::wstring>& reason);

    // A command's cancel reaches the calls it waits on, every call of a
    // statement or a connection (an execute, a fetch, a commit, a
    // disconnect, ...) of any thread and either back end, the same way,
    // whatever the call waits on (a lock, a server that does not answer,
    // the driver's own rollback after a cancelled statement):
    // - a call that has run for CancelGrace since `cancelled` (since it
    //   began, when later) is asked to stop: its back end's SQLCancel, sent
    //   once, on a thread of its own, so that the thread that cancels (the
    //   program's main thread, which answers the user) never waits for it.
    //   That request is bounded too: a wait of its own on a server that
    //   does not answer is ended after CancelRequestBound;
    // - a call that has not ended LetGoAfter after it was asked is let go:
    //   its wait on its server is ended (IVqOdbcBackEnd::EndWaitOf), its
    //   connection goes with it (ConnectionEntry::letGo, released apart),
    //   and it fails as a call ended without its answer
    //   (LatestCallAbandoned).
    // The grace lets a statement that is about to end end as it would have;
    // a call that begins after the cancel gets it too, so that what a
    // cancelled command still writes goes, and what waits on a lock does not
    // hold the command for ever. A back end's failure to cancel is ignored.
    // A ListedWait is reached the same way. Each such call is one of the
    // program's listed waits (CommonLib/ListedWaits.h) of StatementWaitKind,
    // which the main loop's one cancel reaches with every other; this
    // reaches them alone. Returns how many calls (not waits) were cancelled
    // now. Until a cancel comes, a call costs nothing for it: no thread,
    // no system call, its wait listed as every wait is.
    static constexpr std::chrono::milliseconds CancelGrace{1000};
    static constexpr std::chrono::milliseconds LetGoAfter{300};
    static constexpr std::chrono::milliseconds CancelRequestBound{250};
    static std::size_t CancelWaitingCalls(std::chrono::steady_clock::time_point cancelled);

    // Whether work that the cancel or the login limit let go runs inside a
    // driver: a connect let go (see WatchedConnect), a cancel's request, or
    // the release of a connection a call let go; the threads of the
    // connects that have ended are joined first. For the program's end:
    // the exit handlers (the libraries' own clean-up, the statics'
    // destructors) free what such work uses, so the process must then end
    // without them.
    static bool ConnectLetGoRuns();

    // A wait of its thread that stands for a call on a server but happens
    // between calls (SessionShare.h: the pauses before a request whose lock
    // another session holds is sent again). See below.
    class ListedWait;

    // Workers: the arguments of their entry points, handle numbers as ODBC
    // handles. Each returns an ODBC return code.
    SQLRETURN AllocEnv(SQLHENV* environment);
    SQLRETURN AllocConnect(SQLHENV environment, SQLHDBC* connection);
    SQLRETURN Connect(SQLHDBC connection, SQLWCHAR* serverName, SQLWCHAR* userName, SQLWCHAR* authentication,
                      int architecture);
    SQLRETURN Error(SQLSMALLINT handleType, SQLHANDLE handle, SQLWCHAR* sqlState, SQLINTEGER* nativeError,
                    SQLWCHAR* message, SQLSMALLINT messageMax, SQLSMALLINT* messageLength);
    SQLRETURN AllocStmt(SQLHDBC connection, SQLHSTMT* statement);
    SQLRETURN ExecDirect(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER textLength);
    SQLRETURN BindCol(SQLHSTMT statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType, SQLPOINTER targetValue,
                      SQLLEN bufferLength, SQLLEN* indicator);
    SQLRETURN Fetch(SQLHSTMT statement);
    SQLRETURN FreeStmt(SQLHSTMT statement, SQLUSMALLINT option);
    SQLRETURN Disconnect(SQLHDBC connection);
    SQLRETURN FreeConnect(SQLHDBC connection);
    SQLRETURN FreeEnv(SQLHENV environment);
    SQLRETURN GetInfo(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER infoValue, SQLSMALLINT bufferLength,
                      SQLSMALLINT* stringLength);
    SQLRETURN RowCount(SQLHSTMT statement, SQLLEN* rowCount);
    SQLRETURN MoreResults(SQLHSTMT statement);
    SQLRETURN BindParameter(SQLHSTMT statement, SQLUSMALLINT parameterNumber, SQLSMALLINT inputOutputType,
                            SQLSMALLINT valueType, SQLSMALLINT parameterType, SQLULEN columnSize,
                            SQLSMALLINT decimalDigits, SQLPOINTER parameterValue, SQLLEN bufferLength,
                            SQLLEN* indicator);
    SQLRETURN Columns(SQLHSTMT statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength, SQLWCHAR* schemaName,
                      SQLSMALLINT schemaLength, SQLWCHAR* tableName, SQLSMALLINT tableLength, SQLWCHAR* columnName,
                      SQLSMALLINT columnLength);
    SQLRETURN NumResultCols(SQLHSTMT statement, SQLSMALLINT* columnCount);
    SQLRETURN Tables(SQLHSTMT statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength, SQLWCHAR* schemaName,
                     SQLSMALLINT schemaLength, SQLWCHAR* tableName, SQLSMALLINT tableLength, SQLWCHAR* tableType,
                     SQLSMALLINT tableTypeLength);
    SQLRETURN GetDiagRec(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber, SQLWCHAR* sqlState,
                         SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax,
                         SQLSMALLINT* messageLength);
    SQLRETURN GetDiagField(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber,
                           SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                           SQLSMALLINT* stringLength);
    SQLRETURN SetConnectOption(SQLHDBC connection, SQLUSMALLINT option, SQLULEN value);
    // Only on a connected connection: there is no real handle to set or end
    // anything on before the connect.
    SQLRETURN SetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);
    // Only on a connected connection, as SetConnectAttr.
    SQLRETURN GetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                             SQLINTEGER* stringLength);
    SQLRETURN EndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType);
    SQLRETURN SetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);

    VqOdbcDispatcher(const VqOdbcDispatcher&) = delete;
    VqOdbcDispatcher& operator=(const VqOdbcDispatcher&) = delete;
    ~VqOdbcDispatcher();

private:
    VqOdbcDispatcher();

    template <typename Body>
    SQLRETURN Worker(Body&& body);
    class ListedCall;
    // Every call of a handle into a back end (all but the diagnostics', which
    // read what the driver holds already) runs in place on its caller's
    // thread and is listed for CancelWaitingCalls while it runs, whatever it
    // waits on: a statement's asked to stop through the statement, a
    // connection's through the connection's cancel statement (none: not
    // asked, only let go). `told`: whether LastCallCancelled tells of this
    // call (ListedCall).
    // `executes`: a call that executes the statement anew.
    template <typename Call>
    SQLRETURN StatementCall(SQLHSTMT statement, bool told, bool executes, Call&& call);
    // `disconnected` is the internal error of a connection not connected.
    template <typename Call>
    SQLRETURN ConnectionCall(SQLHDBC connection, bool told, const char* disconnected, Call&& call,
                             bool cancelStatement = true);
    struct CallableConnection {
        IVqOdbcBackEnd* backEnd = nullptr;
        VqOdbcHandle handle = 0;
        VqOdbcHandle cancelStatement = 0;
        VqOdbcHandle realEnvironment = 0;
    };
    // The one place a call into a back end runs: listed while it runs, and
    // when the cancel let it go, its connection `connection` with it. A call
    // that fails as cancelled though no cancel reached it (its server ended
    // by an earlier one) is on a connection lost since: `handle`, the
    // caller's, gets the record that says so.
    struct ListedOutcome {
        SQLRETURN code = SQL_ERROR;
        // The driver was asked to stop the call.
        bool asked = false;
    };
    template <typename Call>
    ListedOutcome ListedBackEndCall(IVqOdbcBackEnd* backEnd, VqOdbcHandle cancelStatement, bool told,
                                    std::uint64_t connection, std::uint64_t handle, Call&& call);
    // A call of the connection was let go (see CancelWaitingCalls): the
    // entry and its statements no longer hold the real connection, which
    // `listed` releases once nothing of the cancel works on it any more.
    void LetGoConnection(std::uint64_t number, IVqOdbcBackEnd* backEnd, ListedCall& listed);
    // After the commit mode was set (ConnectionEntry::manualCommit).
    void NoteCommitMode(SQLHDBC connection, SQLULEN mode);
    // The entry no longer holds its real connection and environment (which a
    // thread let go frees); the caller holds the mutex.
    void ForgetRealConnectionLocked(ConnectionEntry& entry, IVqOdbcBackEnd* backEnd, VqOdbcHandle realEnvironment);
    // The connection's back end and real handle (none when not connected)
    // and its cancel statement, made now if it has none (unless not
    // `makeCancelStatement`).
    CallableConnection FindCallableConnection(std::uint64_t number, bool makeCancelStatement = true);
    // The back end's connect, on a thread of its own, while this thread
    // waits for it, shows a long wait, and ends the wait at the program's
    // cancel (the call then cancelled) or past the login time-out with a
    // margin: the connect is then let go, its thread freeing what it made,
    // and the connection fails with a record of its own.
    SQLRETURN WatchedConnect(std::uint64_t number, IVqOdbcBackEnd* backEnd, VqOdbcHandle realConnection,
                             VqOdbcHandle realEnvironment, SQLWCHAR* serverName, SQLWCHAR* userName,
                             SQLWCHAR* authentication, std::chrono::seconds loginTimeout);

    IVqOdbcBackEnd* FindBackEnd(int architecture);
    std::uint64_t NextNumber();
    std::pair<IVqOdbcBackEnd*, VqOdbcHandle> FindConnection(std::uint64_t number);
    // No back end for one a call let go (StatementEntry::letGo).
    std::pair<IVqOdbcBackEnd*, VqOdbcHandle> FindStatement(std::uint64_t number);
    // The statement as its calls need it: its real handle, its connection
    // and whether the cancel asked to stop it since its latest execution
    // (StatementEntry::cancelAsked, cleared by `executes`).
    struct CallableStatement {
        IVqOdbcBackEnd* backEnd = nullptr;
        VqOdbcHandle handle = 0;
        std::uint64_t connection = 0;
        bool cancelAsked = false;
    };
    CallableStatement FindCallableStatement(std::uint64_t number, bool executes);
    // Notes that a statement binds columns (`columns`) or parameters.
    void NoteBinding(std::uint64_t number, bool columns);
    // Whether a SQLFreeStmt of SQL_CLOSE, SQL_UNBIND or SQL_RESET_PARAMS
    // (`option`) has nothing to undo on a statement that is there and not
    // let go; any other option always has.
    bool NothingToUndo(std::uint64_t number, SQLUSMALLINT option);
    // After that undo has succeeded.
    void NoteUndone(std::uint64_t number, SQLUSMALLINT option);
    // A call on a connection the cancel let go: the handle's one record says
    // so (08S01), and the call fails as the cancel's doing (LastCallCancelled).
    [[noreturn]] void FailAsGivenUp(std::uint64_t handle, std::uint64_t connection);
    std::pair<IVqOdbcBackEnd*, VqOdbcHandle> FindHandle(SQLSMALLINT handleType, std::uint64_t number);
    SQLRETURN ErrorOrDiagRec(SQLSMALLINT handleType, std::uint64_t number, SQLSMALLINT recordNumber, SQLWCHAR* sqlState,
                             SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax,
                             SQLSMALLINT* messageLength);

    std::vector<std::unique_ptr<IVqOdbcBackEnd>> m_backEnds;
    std::size_t m_directBackEndPlace = 0;
    bool m_directBackEndMade = false;
    std::uint64_t m_counter = 1;
    std::unordered_map<std::uint64_t, EnvironmentEntry> m_environments;
    std::unordered_map<std::uint64_t, ConnectionEntry> m_connections;
    std::list<StatementEntry> m_statements;
    // The one record of a handle whose call failed without reaching its
    // driver (a statement that must not run, a connection given up), by
    // number.
    struct OwnRecord {
        std::wstring sqlState;
        std::wstring text;
    };
    std::unordered_map<std::uint64_t, OwnRecord> m_unrun;
    std::mutex m_mutex;
};

// Listed for CancelWaitingCalls from `began` for as long as it lives, as a
// call of its thread would be, so that a command's cancel reaches the wait
// as it reaches a call: once the wait has had its grace it is marked
// cancelled, for its thread to end it (Cancelled), or, where the thread
// keeps its calls from the cancel, the thread's notice is told, once for the
// whole wait. The calls the thread makes meanwhile are parts of the wait:
// kept, they tell no notice of their own.
class VqOdbcDispatcher::ListedWait {
public:
    explicit ListedWait(std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now());
    ~ListedWait();
    ListedWait(const ListedWait&) = delete;
    ListedWait& operator=(const ListedWait&) = delete;

    bool Cancelled() const;

private:
    ::Orvalin::ListedWait m_listed;
};

// The entry points. Each obtains the instance and calls its worker; texts are
// UTF-16. Return values are ODBC return codes.
namespace VqOdbc {

SQLRETURN SQLAllocEnv(SQLHENV* environment);
SQLRETURN SQLAllocConnect(SQLHENV environment, SQLHDBC* connection);
// The three texts end with a zero character; architecture 0 = 32-bit, 1 = 64-bit.
SQLRETURN SQLConnectArchW(SQLHDBC connection, SQLWCHAR* serverName, SQLWCHAR* userName, SQLWCHAR* authentication,
                          int architecture);
SQLRETURN SQLErrorW(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, SQLWCHAR* sqlState,
                    SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax, SQLSMALLINT* messageLength);
SQLRETURN SQLAllocStmt(SQLHDBC connection, SQLHSTMT* statement);
SQLRETURN SQLExecDirectW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER textLength);
SQLRETURN SQLBindCol(SQLHSTMT statement, SQLUSMALLINT columnNumber, SQLSMALLINT targetType, SQLPOINTER targetValue,
                     SQLLEN bufferLength, SQLLEN* indicator);
SQLRETURN SQLFetch(SQLHSTMT statement);
SQLRETURN SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option);
SQLRETURN SQLDisconnect(SQLHDBC connection);
SQLRETURN SQLFreeConnect(SQLHDBC connection);
SQLRETURN SQLFreeEnv(SQLHENV environment);
SQLRETURN SQLGetInfoW(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER infoValue, SQLSMALLINT bufferLength,
                      SQLSMALLINT* stringLength);
SQLRETURN SQLRowCount(SQLHSTMT statement, SQLLEN* rowCount);
SQLRETURN SQLMoreResults(SQLHSTMT statement);
SQLRETURN SQLBindParameter(SQLHSTMT statement, SQLUSMALLINT parameterNumber, SQLSMALLINT inputOutputType,
                           SQLSMALLINT valueType, SQLSMALLINT parameterType, SQLULEN columnSize,
                           SQLSMALLINT decimalDigits, SQLPOINTER parameterValue, SQLLEN bufferLength,
                           SQLLEN* indicator);
SQLRETURN SQLColumnsW(SQLHSTMT statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength, SQLWCHAR* schemaName,
                      SQLSMALLINT schemaLength, SQLWCHAR* tableName, SQLSMALLINT tableLength, SQLWCHAR* columnName,
                      SQLSMALLINT columnLength);
SQLRETURN SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* columnCount);
SQLRETURN SQLTablesW(SQLHSTMT statement, SQLWCHAR* catalogName, SQLSMALLINT catalogLength, SQLWCHAR* schemaName,
                     SQLSMALLINT schemaLength, SQLWCHAR* tableName, SQLSMALLINT tableLength, SQLWCHAR* tableType,
                     SQLSMALLINT tableTypeLength);
SQLRETURN SQLGetDiagRecW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber, SQLWCHAR* sqlState,
                         SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT messageMax,
                         SQLSMALLINT* messageLength);
SQLRETURN SQLGetDiagFieldW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber,
                           SQLSMALLINT diagIdentifier, SQLPOINTER diagInfo, SQLSMALLINT bufferLength,
                           SQLSMALLINT* stringLength);
SQLRETURN SQLSetConnectOptionW(SQLHDBC connection, SQLUSMALLINT option, SQLULEN value);
SQLRETURN SQLSetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);
SQLRETURN SQLGetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                             SQLINTEGER* stringLength);
// A connection handle only: the dispatcher's environments do not span back ends.
SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType);
SQLRETURN SQLSetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);

// While set, the calls this thread begins are not cancelled by
// VqOdbcDispatcher::CancelWaitingCalls: for a writer that has sent part of
// what must land whole, and lets the rest finish however long it waits.
// `notice`, when given, is called once for each such call when it has waited
// as long as the cancel would have let it: on the thread that calls
// CancelWaitingCalls, while the call cannot end, so it must not call the
// dispatcher; what it throws is dropped.
void KeepCallsFromCancel(bool keep, std::function<void()> notice = {});
// Whether the calls this thread begins are kept so.
bool CallsKeptFromCancel();
// Whether this thread sends the cancel's own request (the SQLCancel of a
// call the cancel reached): a back end bounds its waits of that request by
// itself, and waits for nothing a call of another thread holds.
bool SendingCancelRequest();
// Whether a call of this thread into a back end is listed for the cancel
// now: for a back end's check that every call that may wait on its server
// hears the cancel.
bool CallListedOnThisThread();
// The notice of this thread's kept calls, for a wait of a call that no wait
// of the dispatcher's tells already (none when the calls are not kept).
std::shared_ptr<const std::function<void()>> KeptCallNotice();

// Whether VqOdbcDispatcher::CancelWaitingCalls cancelled the last call of
// this thread whose outcome callers look into (an execute, a fetch, a next
// result, a catalog call), or a call since that the cancel reached or that
// failed: its failure is the command's cancel, not a failure of the
// statement.
bool LastCallCancelled();
// Whether the cancel reached this thread's latest call of a handle, whatever
// call it was, and whether it ended that call without its answer (its
// server was ended while the call waited): what the call did on the
// database is then not known. For a caller that must say what became of a
// call whose outcome counts, such as a commit.
bool CancelReachedLatestCall();
bool LatestCallAbandoned();
// std::runtime_error "Operation has been cancelled" when `code`, the result
// of this thread's last call that waited on a server, is a failure that the
// cancel caused: for a caller that would otherwise report the statement as
// failed. A call that ended well all the same is left to the caller. A
// statement let go whose change would have stayed (one that is no lone
// query, on a connection that commits each statement) says instead that its
// change may or may not have been made (CancelledCallText).
void ThrowIfCancelledCall(SQLRETURN code);
// What the cancel of this thread's last call says (see ThrowIfCancelledCall).
const char* CancelledCallText();

}  // namespace VqOdbc
}  // namespace Orvalin
