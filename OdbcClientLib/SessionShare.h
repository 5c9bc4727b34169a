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
//   a statement that needs none.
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

#include <functional>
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

    // Held by each session: `take` throws when the session cannot have it,
    // its text the reason.
    SessionShare(std::wstring dataSource, std::wstring user, Step take, Step giveBack);
    // Held by each request as `form` says.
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
};
ShareAnswer ShareBefore(SQLHDBC connection, const std::wstring& dataSource, const std::wstring& user,
                        const SQLWCHAR* text, SQLINTEGER length);
// Sends a request whose share's lock goes first in one transaction with it
// (`request.lockFirst` not empty), on the statement of `connection`: in a
// transaction of its own where the connection commits each statement
// (committed with it; a commit that fails rolls it back, and the statement
// fails), else in the caller's, which then holds the lock until the caller
// ends it. A lock that fails for another reason than a cancel, or the
// commit of a statement that ran, refuses the share from then on; after a
// lock that fails the statement does not run.
SQLRETURN ExecDirectAfterRequestLock(VqOdbcDispatcher& dispatcher, SQLHSTMT statement, SQLHDBC connection,
                                     const SessionShare::Request& request);
// Before `connection` disconnects.
void GiveBackSessionShareBefore(SQLHDBC connection);
// Whether the statements of this thread are the share's own (a step, the
// lock taken first): the dispatcher then sends no held writes and notes no
// writes, so that the writes held go later, each with its share.
bool RunningShareStatements();
// Whether a share is alive: the dispatcher looks no further otherwise.
bool SessionShareAlive();

}  // namespace Orvalin::VqOdbc
