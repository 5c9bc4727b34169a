// Every call the dispatcher makes into a back end on a connected connection
// or one of its statements hears the cancel (it is listed while it runs),
// whichever entry point makes it: a back end that notes each of its
// operations (all of them, as the back ends' one list declares them) serves
// each entry point the dispatcher's header declares, and only the
// diagnostics, which read what the driver holds already, run unlisted.
#include "OdbcClientLib/IVqOdbcBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Orvalin {
namespace {

using namespace VqOdbc;

// The back end reports this number and the test connects with it, so the two uses must stay equal.
constexpr int NotedArchitecture = 7;

// One operation as it ran. Both flags are sampled during the call, because the listing and the
// connection state may be different by the time the test reads them.
struct NotedCall {
    std::string operation;
    bool listed = false;
    bool connected = false;
};

// The mutex guards both the calls and the flag. One flag serves for all connections, which is
// enough while the test opens a single one.
struct Notes {
    std::mutex mutex;
    std::vector<NotedCall> calls;
    bool connected = false;
};

// The factory hands its back ends to the dispatcher and the test keeps no pointer to them, so what
// they note goes to this one shared object.
Notes& TheNotes()
{
    static Notes notes;
    return notes;
}

// Each operation notes itself and succeeds; the bodies come from the one
// list of operations, so a new one is noted too.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class NotingBackEnd : public IVqOdbcBackEnd {
public:
    int Architecture() const override { return NotedArchitecture; }
    std::optional<std::uint64_t> MaxRowPayload(SQLSMALLINT) const override { return std::nullopt; }
    // Since __func__ is the name of the function it stands in, each body notes its own operation,
    // such as "ExecDirectW".
    VQ_ODBC_BACKEND_OPERATIONS(
        , override { return Note(__func__); })

protected:
    // Has to be called from inside the operation, on the thread that runs it, since
    // CallListedOnThisThread answers for that thread at that moment.
    static SQLRETURN Note(const char* operation)
    {
        Notes& notes = TheNotes();
        const std::lock_guard lock(notes.mutex);
        notes.calls.push_back({operation, CallListedOnThisThread(), notes.connected});
        return SQL_SUCCESS;
    }
};
#pragma GCC diagnostic pop

// What the dispatcher needs back to go on: handles, a connect, no rows, no
// records.
class HandleMakingBackEnd final : public NotingBackEnd {
public:
    // The counter is raised before it is used, so handles start at 1 and none is 0. Environments,
    // connections and statements draw on the same counter, so no two handles of one back end are
    // equal.
    SQLRETURN AllocEnv(VqOdbcHandle* environment) override
    {
        *environment = ++m_next;
        return Note(__func__);
    }
    SQLRETURN AllocConnect(VqOdbcHandle, VqOdbcHandle* connection) override
    {
        *connection = ++m_next;
        return Note(__func__);
    }
    SQLRETURN AllocStmt(VqOdbcHandle, VqOdbcHandle* statement) override
    {
        *statement = ++m_next;
        return Note(__func__);
    }
    SQLRETURN ConnectW(VqOdbcHandle, SQLWCHAR*, SQLWCHAR*, SQLWCHAR*) override
    {
        // Noted before the flag goes up, so the connect itself counts as made on an unconnected
        // connection and is left out of the check. Note takes and releases the same mutex, which
        // is not recursive: locking before this line would deadlock.
        const SQLRETURN code = Note(__func__);
        const std::lock_guard lock(TheNotes().mutex);
        TheNotes().connected = true;
        return code;
    }
    SQLRETURN Disconnect(VqOdbcHandle) override
    {
        // Noted while the flag is still up, so the disconnect is checked like the calls before it.
        // The test's closing list, which names "Disconnect", depends on this order.
        const SQLRETURN code = Note(__func__);
        const std::lock_guard lock(TheNotes().mutex);
        TheNotes().connected = false;
        return code;
    }
    // The name is passed on from here, because __func__ inside NoData would note "NoData" for each
    // of these operations.
    SQLRETURN Fetch(VqOdbcHandle) override { return NoData(__func__); }
    SQLRETURN ErrorW(VqOdbcHandle, VqOdbcHandle, VqOdbcHandle, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
                     SQLSMALLINT*) override
    {
        return NoData(__func__);
    }
    SQLRETURN GetDiagRecW(SQLSMALLINT, VqOdbcHandle, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
                          SQLSMALLINT*) override
    {
        return NoData(__func__);
    }
    SQLRETURN GetDiagFieldW(SQLSMALLINT, VqOdbcHandle, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLSMALLINT,
                            SQLSMALLINT*) override
    {
        return NoData(__func__);
    }

private:
    static SQLRETURN NoData(const char* operation)
    {
        Note(operation);
        return SQL_NO_DATA;
    }

    VqOdbcHandle m_next = 0;
};

// The entry points the dispatcher's header declares.
std::set<std::string> DeclaredEntryPoints()
{
    // The header is read from the source tree when the test runs. If it cannot be opened the loop
    // reads nothing and the set comes back empty, which the test's lower bound on its size
    // catches.
    std::ifstream header(KEL_SOURCE_DIR "/OdbcClientLib/VqOdbcDispatcher.h");
    std::set<std::string> names;
    bool inEntryPoints = false;
    for (std::string line; std::getline(header, line);) {
        if (line == "namespace VqOdbc {")
            inEntryPoints = true;
        const std::string start = "SQLRETURN SQL";
        // Only a declaration that starts in the first column with its return type and name on one
        // line is found. `start` has 13 characters, so the name begins at 10: in "SQLRETURN
        // SQLFetch(" the parenthesis is at 18, and the 8 characters from 10 are "SQLFetch".
        if (inEntryPoints && line.rfind(start, 0) == 0)
            names.insert(line.substr(start.size() - 3, line.find('(') - (start.size() - 3)));
    }
    return names;
}

// Goes by the start of the back end's operation names, which lack the "SQL" of the entry points:
// ErrorW, GetDiagRecW and GetDiagFieldW match.
bool ReadsDiagnostics(const std::string& operation)
{
    return operation.rfind("Error", 0) == 0 || operation.rfind("GetDiag", 0) == 0;
}

// Drives the entry points through one connection's life, then checks two things: that each
// declared entry point was driven, and that each operation noted while connected was listed.
TEST(DispatcherCallsListed, EveryCallOnAConnectedConnectionOrItsStatementsHearsTheCancel)
{
    static std::once_flag registered;
    // Keeps the factory from being registered again when the test is repeated within one process.
    std::call_once(registered, [] {
        VqOdbcDispatcher::RegisterBackEndFactory([] { return std::make_unique<HandleMakingBackEnd>(); });
    });
    // The calls below capture these variables by reference. The handles are still null when the
    // list is built; each call reads what an earlier one stored, so the order of the list matters.
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    std::u16string text = u"SELECT 1";
    // The same terminated text serves as all three strings of the connect, as the statement and as
    // the table name; the noting back end looks at none of them.
    SQLWCHAR* const units = reinterpret_cast<SQLWCHAR*>(text.data());
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[64] = {};
    SQLSMALLINT length = 0;
    SQLUINTEGER dead = 0;
    // In the order a connection lives, each entry point at least once.
    const std::vector<std::pair<std::string, std::function<SQLRETURN()>>> calls = {
        {"SQLAllocEnv", [&] { return SQLAllocEnv(&environment); }},
        {"SQLAllocConnect", [&] { return SQLAllocConnect(environment, &connection); }},
        {"SQLSetConnectOptionW", [&] { return SQLSetConnectOptionW(connection, SQL_LOGIN_TIMEOUT, 5); }},
        {"SQLConnectArchW", [&] { return SQLConnectArchW(connection, units, units, units, NotedArchitecture); }},
        {"SQLSetConnectOptionW", [&] { return SQLSetConnectOptionW(connection, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON); }},
        {"SQLSetConnectAttrW",
         [&] {
             return SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0);
         }},
        {"SQLGetConnectAttrW",
         [&] { return SQLGetConnectAttrW(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr); }},
        {"SQLGetInfoW", [&] { return SQLGetInfoW(connection, SQL_DBMS_NAME, message, sizeof message, &length); }},
        {"SQLAllocStmt", [&] { return SQLAllocStmt(connection, &statement); }},
        {"SQLSetStmtAttrW", [&] { return SQLSetStmtAttrW(statement, SQL_ATTR_METADATA_ID, nullptr, 0); }},
        {"SQLBindParameter",
         [&] {
             return SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &value, 0,
                                     &indicator);
         }},
        {"SQLExecDirectW", [&] { return SQLExecDirectW(statement, units, SQL_NTS); }},
        {"SQLNumResultCols",
         [&] {
             SQLSMALLINT columns = 0;
             return SQLNumResultCols(statement, &columns);
         }},
        {"SQLBindCol", [&] { return SQLBindCol(statement, 1, SQL_C_LONG, &value, 0, &indicator); }},
        {"SQLFetch", [&] { return SQLFetch(statement); }},
        {"SQLRowCount",
         [&] {
             SQLLEN rows = 0;
             return SQLRowCount(statement, &rows);
         }},
        {"SQLMoreResults", [&] { return SQLMoreResults(statement); }},
        {"SQLColumnsW", [&] { return SQLColumnsW(statement, nullptr, 0, nullptr, 0, units, SQL_NTS, nullptr, 0); }},
        {"SQLTablesW", [&] { return SQLTablesW(statement, nullptr, 0, nullptr, 0, units, SQL_NTS, nullptr, 0); }},
        {"SQLErrorW",
         [&] { return SQLErrorW(environment, connection, statement, state, &native, message, 64, &length); }},
        {"SQLGetDiagRecW",
         [&] { return SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, &native, message, 64, &length); }},
        {"SQLGetDiagFieldW",
         [&] { return SQLGetDiagFieldW(SQL_HANDLE_DBC, connection, 0, SQL_DIAG_NUMBER, &value, 0, nullptr); }},
        {"SQLEndTran", [&] { return SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT); }},
        {"SQLFreeStmt", [&] { return SQLFreeStmt(statement, SQL_CLOSE); }},
        {"SQLFreeStmt", [&] { return SQLFreeStmt(statement, SQL_DROP); }},
        {"SQLDisconnect", [&] { return SQLDisconnect(connection); }},
        {"SQLFreeConnect", [&] { return SQLFreeConnect(connection); }},
        {"SQLFreeEnv", [&] { return SQLFreeEnv(environment); }},
    };
    std::set<std::string> driven;
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        const SQLRETURN code = call();
        // SQL_NO_DATA is a good answer here, as the back end gives it for the fetch and the
        // diagnostics. A failure does not stop the loop, so the later calls still run.
        EXPECT_TRUE(code == SQL_SUCCESS || code == SQL_NO_DATA) << code;
        driven.insert(name);
    }
    const std::set<std::string> declared = DeclaredEntryPoints();
    // With an empty or nearly empty set the loop below would pass without proving anything, so the
    // test stops here instead.
    ASSERT_GE(declared.size(), 20u) << "the header's entry points were not found";
    for (const std::string& name : declared)
        EXPECT_TRUE(driven.contains(name)) << "The entry point " << name << " is driven by no call of this test";

    // Held to the end of the test. No entry point may be called after this line, because Note
    // would wait for the same mutex.
    const std::lock_guard lock(TheNotes().mutex);
    std::set<std::string> listed;
    for (const NotedCall& call : TheNotes().calls) {
        // Passes over what ran before the connect had finished or after the disconnect, such as
        // AllocEnv and FreeEnv, and the diagnostics at any time.
        if (!call.connected || ReadsDiagnostics(call.operation))
            continue;
        EXPECT_TRUE(call.listed) << call.operation << " ran on a connected connection without hearing the cancel";
        // Gathers each name that got this far, whether or not it was listed. The loop would pass
        // with no calls at all; the names gathered here let the last check show that the waiting
        // operations did reach the back end while connected.
        listed.insert(call.operation);
    }
    // The calls that wait on a server were among them.
    for (const char* waits : {"ExecDirectW", "Fetch", "EndTran", "SetConnectAttrW", "Disconnect", "FreeStmt"})
        EXPECT_TRUE(listed.contains(waits)) << waits;
}

}  // namespace
}  // namespace Orvalin
