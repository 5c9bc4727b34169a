#pragma once
// A share of a lock that every session of one login to one data source holds
// while a SessionShare lives: a lock the database gives back only when the
// session ends (SQL Server's application locks owned by the session). A
// request that a session still runs in the server after its program has
// ended then keeps the share until the request ends, and whoever takes the
// lock exclusively waits for it.
//
// Before the first statement that a connection of that data source and user
// runs in the share's life (the dispatcher's ExecDirect), Take runs on the
// connection; a connection that took it runs GiveBack before it disconnects,
// and every one still connected runs it when the share goes. Take and
// GiveBack run statements of their own on the connection through the VqOdbc
// entry points, which pass. A step that throws leaves the connection
// without the share (Take is tried again at its next statement); nothing it
// throws reaches the statement. One share at a time in a process.
#include <sql.h>

#include <functional>
#include <string>

namespace Orvalin::VqOdbc {

class SessionShare {
public:
    using Step = std::function<void(SQLHDBC connection)>;

    SessionShare(std::wstring dataSource, std::wstring user, Step take, Step giveBack);
    ~SessionShare();
    SessionShare(const SessionShare&) = delete;
    SessionShare& operator=(const SessionShare&) = delete;
};

// The dispatcher's calls: before a statement runs on `connection`, which is
// connected to the data source as the user given; before `connection`
// disconnects.
void TakeSessionShareBefore(SQLHDBC connection, const std::wstring& dataSource, const std::wstring& user);
void GiveBackSessionShareBefore(SQLHDBC connection);
// Whether a share is alive: the dispatcher looks no further otherwise.
bool SessionShareAlive();

}  // namespace Orvalin::VqOdbc
