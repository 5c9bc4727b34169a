#pragma once
// A share of a lock that the sessions of one login to one data source hold
// while a SessionShare lives, for as long as one of their requests can run:
// a request that a session still runs in the server after its program has
// ended keeps the share until the request ends, and whoever takes the lock
// exclusively waits for it. Every statement text of the process goes through
// the dispatcher's ExecDirect, the one way to the databases, which asks the
// share how the statement holds it (ShareBefore), in one of two ways:
//
// * By its session (SQL Server's application locks owned by the session):
//   before the first statement that a connection of that data source and
//   user runs in the share's life, Take runs on the connection, once; a
//   connection that took it runs GiveBack before it disconnects, and every
//   one still connected runs it when the share goes.
// * By its request (the forms that lock a table in a transaction): the form
//   gives, for a statement text, the text that holds the share itself, or the
//   lock to take first in one transaction with the statement, or nothing for
//   a statement that needs none. The share's lock does not wait without
//   limit: refused because another session holds the resource (a native
//   code the form names), the request is sent again as the form says (after
//   a pause, with a longer wait in its lock) for as long as the form allows,
//   and then the share is refused with the form's reason. The form is told
//   when a request begins to wait so and when that wait ends; a cancel ends
//   a pause between two requests. The whole wait, pauses and requests, is
//   one wait for VqOdbcDispatcher::CancelWaitingCalls (a ListedWait), so
//   that a thread that keeps its calls from the cancel is told so in a
//   pause as in a call.
//
// The share's own statements (the steps', the lock taken first) pass through
// the VqOdbc entry points untouched. A share that cannot be held (Take or the
// lock taken first fails) refuses the statement, which does not run, and
// from then on every statement of the share's sessions, without asking the
// database again: a refused call fails as a cancelled call does
// (VqOdbc::LastCallCancelled), so that whatever runs it stops, and Refusal
// tells whoever made the share why. A cancel that ends a step is no refusal:
// the statement fails as cancelled, and its next statement asks again. One
// share at a time in a process.
#include <sql.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Orvalin {
class VqOdbcDispatcher;
}

namespace Orvalin::VqOdbc {

class SessionShare {
public:
    using Step = std::function<void(SQLHDBC connection)>;
    // How one request holds the share: the text to send in the statement's
    // place, and, where not empty, the lock to take first in one transaction
    // with it.
    struct Request {
        std::wstring text;
        std::wstring lockFirst;
        bool operator==(const Request&) const = default;
    };
    using Form = std::function<std::optional<Request>(const std::wstring& text)>;

    // How each request holds the share, and what is done when its lock is
    // refused because another session holds the resource.
    class RequestForm {
    public:
        virtual ~RequestForm() = default;
        // The request for a statement text, its lock refused so `refusals`
        // times before (0: the first sending); nothing when the statement
        // needs no share.
        virtual std::optional<Request> Hold(const std::wstring& text, int refusals) const = 0;
        // Whether a failure with this native code is the share's lock
        // refused because another session holds the resource.
        virtual bool HeldElsewhere(std::int32_t nativeCode) const = 0;
        // After the lock was refused so `refusals` times (1 or more): the
        // pause before the request is sent again, or nothing when it is not,
        // the share then refused with HeldTooLong's reason.
        virtual std::optional<std::chrono::milliseconds> AskAgain(int refusals) const = 0;
        virtual std::string HeldTooLong() const = 0;
        // A request begins to wait for the share, and has ended that wait
        // (whether it holds the share or not).
        virtual void Waiting() const {}
        virtual void Waited() const {}
        // Whether a cancel has come, which ends a pause: the statement then
        // fails as cancelled.
        virtual bool Cancelled() const { return false; }
    };

    // Held by each session: `take` throws when the session cannot have it,
    // its text the reason.
    SessionShare(std::wstring dataSource, std::wstring user, Step take, Step giveBack);
    // Held by each request as `form` says.
    SessionShare(std::wstring dataSource, std::wstring user, std::shared_ptr<const RequestForm> form);
    // The same with a lock that no refusal sends again: any failure of a
    // lock taken first refuses the share.
    SessionShare(std::wstring dataSource, std::wstring user, Form form);
    ~SessionShare();
    SessionShare(const SessionShare&) = delete;
    SessionShare& operator=(const SessionShare&) = delete;

    // Why the share refused its sessions' statements; nothing while it has
    // refused none.
    std::optional<std::string> Refusal() const;
};

// The dispatcher's question before a statement runs on `connection`, which
// is connected to the data source as the user given: nothing when it runs as
// it is (no share alive, another login, the share's own statement, the
// session holds the share, the form needs none), the request that holds the
// share, or that the statement must not run: refused (the reason given) or
// cancelled while the session took its share.
struct ShareAnswer {
    std::optional<SessionShare::Request> request;
    std::optional<std::wstring> refusal;
    bool cancelled = false;
    // With a request: its form and the statement's text, to ask again.
    std::shared_ptr<const SessionShare::RequestForm> form;
    std::wstring text;
};
ShareAnswer ShareBefore(SQLHDBC connection, const std::wstring& dataSource, const std::wstring& user,
                        const SQLWCHAR* text, SQLINTEGER length);
// Sends the request of an answer on the statement of `connection`: its text
// in the statement's place, after the share's lock where the request takes
// it first (`lockFirst` not empty), in one transaction with it: a
// transaction of its own where the connection commits each statement
// (committed with it; a commit that fails rolls it back, and the statement
// fails), else the caller's, which then holds the lock until the caller
// ends it. A lock refused because another session holds the resource (in
// the request or taken first) sends the request again as the form says, or
// refuses the share. A lock that fails for another reason than a cancel, or
// the commit of a statement that ran, refuses the share from then on; after
// a lock that fails the statement does not run.
SQLRETURN ExecDirectHoldingShare(VqOdbcDispatcher& dispatcher, SQLHSTMT statement, SQLHDBC connection,
                                 const ShareAnswer& answer);
// Before `connection` disconnects.
void GiveBackSessionShareBefore(SQLHDBC connection);
// Whether the statements of this thread are the share's own (a step, the
// lock taken first): the dispatcher then sends no held writes and notes no
// writes, so that the writes held go later, each with its share.
bool RunningShareStatements();
// Whether a share is alive: the dispatcher looks no further otherwise.
bool SessionShareAlive();

}  // namespace Orvalin::VqOdbc
