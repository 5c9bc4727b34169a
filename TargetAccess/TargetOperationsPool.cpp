/*
 * Keeps a fixed pool of ODBC connections to target databases and hands them out by connection key,
 * where 0 stands for the repository's own database. An acquire chooses a slot, checks that its
 * link is alive, connects it when needed and supplies a statement handle; a release resets that
 * handle but leaves the connection open for the next caller with the same key. Failures of ODBC
 * calls go through one check that reads the driver's diagnostic, shows and records it, and closes
 * the slot when the link is lost. The slots, the last error and the diagnostic buffers are shared
 * by the methods, so a diagnostic has to be read before its handles are freed. Composed SQL is
 * also queued here as one text with separators and taken off again piece by piece.
 */
#include <sqlext.h>

#include <array>
#include <chrono>
#include <exception>
#include <optional>

#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaSession.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

constexpr int OracleDatabaseType = 5;
constexpr int PdwDatabaseType = 11;
// These three sizes count bytes, not characters: with a two-byte SQLWCHAR, 512 bytes hold 255
// characters and the terminating null.
constexpr std::size_t DriverNameBytes = 128;
constexpr std::size_t DbmsVersionBytes = 128;
constexpr std::size_t CurrentDatabaseBytes = 512;

// The login of one connect.
struct TargetLogin {
    CString dsn;
    CString user;
    CString password;
    int databaseType = 0;
    int architecture = 0;
};

// The timeout has to be set before the connect call, because the driver reads it while logging in.
// The task scope lives until the function returns, so it covers the whole blocking connect.
SQLRETURN ConnectWithTimeout(IView& view, SQLHDBC connection, TargetLogin login, std::int32_t timeoutSeconds,
                             const CString& text)
{
    LongTaskScope task(view, text, true);
    SQLSetConnectOptionW(connection, SQL_LOGIN_TIMEOUT, static_cast<SQLULEN>(timeoutSeconds));
    // The call takes non-const pointers without lengths, so the texts are held in local strings,
    // which end in a null and outlive the call.
    std::u16string dsn = ToUtf16Units(login.dsn);
    std::u16string user = ToUtf16Units(login.user);
    std::u16string password = ToUtf16Units(login.password);
    return SQLConnectArchW(connection, reinterpret_cast<SQLWCHAR*>(dsn.data()),
                           reinterpret_cast<SQLWCHAR*>(user.data()), reinterpret_cast<SQLWCHAR*>(password.data()),
                           login.architecture);
}

// Oracle's session of a target connection carries the repository user's
// name, as the repository's own sessions do (SetOracleSessionIdentifier). A
// procedure: asked for a return value, Oracle refuses the call (PLS-00222)
// and the identifier stays unset. A name the literal rule refuses is not
// set.
void SetTargetSessionIdentifier(SQLHSTMT statement, const CString& userName)
{
    const std::optional<TargetSql> name = TargetFieldSql(RdbmsType::Oracle, TargetField::LoginName, userName);
    if (!name)
        return;
    ExecuteCatalogRead(statement, L"{CALL DBMS_SESSION.set_identifier(" + *name + L")}");
    // The caller goes on to use this same handle, so the cursor, column bindings and parameters of
    // the call are all cleared from it.
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
}

}  // namespace

// Milliseconds of a clock that never runs backwards, cut to 32 bits, so the count starts again at
// 0 after about 49.7 days. An unsigned 32-bit difference survives that: from 4294967000 to 704 it
// gives 1000.
std::uint32_t SteadyTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

TargetOperations::TargetOperations(IView* view) : separator(L"{VQ_EOS}"), view(view) {}

// Slots still in use are closed too, so handles given out by AcquireConnection must not outlive
// this object.
TargetOperations::~TargetOperations()
{
    for (int slot = 0; slot < PoolSize; ++slot)
        CloseConnection(slot);
}

// On success the slot is marked in use and the caller gets its three handles, which stay owned by
// the pool; the caller gives the slot back through ReleaseConnection. On false the output
// arguments are left as they were.
bool TargetOperations::AcquireConnection(int connectionKey, int& slotIndex, SQLHENV& environment, SQLHDBC& connection,
                                         SQLHSTMT& statement)
{
    // Every key of 0 or less stands for the repository's database; one key
    // for it keeps a slot in use from looking free (key -1).
    if (connectionKey < 0)
        connectionKey = 0;
    const int index = ChooseSlot(connectionKey);
    if (index < 0) {
        lastError = L"All 11 target connections are in use.";
        view->ShowError(lastError);
        return false;
    }
    PoolSlot& slot = pool[index];

    // The connection's dead flag tells one the server has ended. A driver
    // that does not keep the flag is asked its name instead, which only a
    // connection that is gone does not answer (a server that has ended it
    // leaves it answering). Each statement acquires its slot: the flag alone
    // costs one call, not two.
    SQLRETURN code = SQL_INVALID_HANDLE;
    // A slot without a connection keeps SQL_INVALID_HANDLE and so takes the connect path below,
    // the same as one found dead.
    if (slot.connection != nullptr) {
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (OdbcSucceeded(SQLGetConnectAttrW(slot.connection, SQL_ATTR_CONNECTION_DEAD, &dead, sizeof dead, nullptr)))
            code = dead == SQL_CD_TRUE ? SQL_ERROR : SQL_SUCCESS;
        else
            InfoText(slot.connection, SQL_DRIVER_NAME, DriverNameBytes, &code);
    }
    lastReturnCode = code;
    // ConnectSlot leaves SQL_INVALID_HANDLE in lastReturnCode when it succeeds, which sends the
    // new connection into the statement allocation below. A live connection only has its old
    // cursor closed, including one left open by the idle test, and keeps its statement if that
    // works.
    if (OdbcFailedHard(code)) {
        if (!ConnectSlot(index, connectionKey))
            return false;
    } else {
        lastReturnCode = slot.statement != nullptr ? SQLFreeStmt(slot.statement, SQL_CLOSE) : SQL_INVALID_HANDLE;
    }

    // Reached with a hard failure either after a new connect or when the old statement could not
    // be reset. The old handle is dropped first, and the slot holds null until a new one is really
    // allocated, so the test further down can rely on it.
    if (OdbcFailedHard(lastReturnCode)) {
        if (slot.statement != nullptr)
            SQLFreeStmt(slot.statement, SQL_DROP);
        slot.statement = nullptr;
        SQLHSTMT allocated = nullptr;
        lastReturnCode = SQLAllocStmt(slot.connection, &allocated);
        if (OdbcSucceeded(lastReturnCode))
            slot.statement = allocated;
        // The identifier belongs to the session, so it is set when a statement is allocated and
        // not on each acquire.
        const CString user = MetaUserName();
        if (slot.statement != nullptr && slot.databaseType == OracleDatabaseType && !user.empty())
            SetTargetSessionIdentifier(slot.statement, user);
    }
    if (slot.statement == nullptr) {
        view->ShowError(L"The connection to the tgt data database could not be established.");
        CloseConnection(index);
        return false;
    }

    // A PDW session may change its database; release goes back to the one
    // it started in.
    if (slot.databaseType == PdwDatabaseType && slot.currentDatabase.empty()) {
        if (OdbcSucceeded(ExecuteText(slot.statement, TargetSql(L"SELECT DB_NAME()")))) {
            MetaBoundColumns columns;
            const std::size_t name = columns.AddText(CurrentDatabaseBytes / sizeof(SQLWCHAR) - 1);
            columns.Bind(slot.statement);
            if (OdbcSucceeded(SQLFetch(slot.statement)))
                // A name the server gives that is not one name as it stands
                // is not gone back to.
                slot.currentDatabase =
                    TargetFieldSql(RdbmsType::Pdw, TargetField::CatalogName, columns.Text(name)).value_or(TargetSql());
        }
        // The bound columns are local to the block above; unbinding keeps the driver from writing
        // into them on a later fetch.
        SQLFreeStmt(slot.statement, SQL_CLOSE);
        SQLFreeStmt(slot.statement, SQL_UNBIND);
    }

    // The key is written only once everything has succeeded. Closing a slot resets its key, so a
    // failed connect leaves the slot free and not tied to this key.
    slot.connectionKey = connectionKey;
    slot.open = true;
    slot.inUse = true;
    slot.lastAcquired = tickCount();
    slotIndex = index;
    environment = slot.environment;
    connection = slot.connection;
    statement = slot.statement;
    return true;
}

// Prefers an idle slot that already has this key, then a free one, then the idle slot acquired
// longest ago, which is closed first. Returns -1 when all slots are in use. A slot with the right
// key that is in use is passed over, so two holders of one key get two separate connections.
int TargetOperations::ChooseSlot(int connectionKey)
{
    for (int index = 0; index < PoolSize; ++index) {
        PoolSlot& slot = pool[index];
        if (slot.connectionKey != connectionKey || slot.inUse)
            continue;
        // A connection used recently is trusted without a round trip; one idle for long is tried
        // with a small query. If that fails the slot is closed but its index is still returned,
        // and the acquire finds no connection there and connects again.
        if (slot.statement != nullptr && tickCount() - slot.lastAcquired >= IdleTestMilliseconds) {
            lastReturnCode = TestIdleConnection(slot);
            if (OdbcFailedHard(lastReturnCode))
                CloseConnection(index);
        }
        return index;
    }
    for (int index = 0; index < PoolSize; ++index) {
        if (pool[index].connectionKey < 0)
            return index;
    }
    // The slot acquired longest ago gives way, unless its holder still uses
    // it.
    int oldest = -1;
    for (int index = 0; index < PoolSize; ++index) {
        if (!pool[index].inUse && (oldest < 0 || pool[index].lastAcquired < pool[oldest].lastAcquired))
            oldest = index;
    }
    if (oldest >= 0)
        CloseConnection(oldest);
    return oldest;
}

// Runs the cheapest query the database type accepts, as the dialects differ on whether a SELECT
// needs a FROM. Other types get the ODBC catalog call, which needs no SQL text. The cursor stays
// open; the acquire closes it.
SQLRETURN TargetOperations::TestIdleConnection(const PoolSlot& slot)
{
    switch (slot.databaseType) {
        case 2:
        case 4:
        case 6:
        case 7:
            return ExecuteText(slot.statement, TargetSql(L"SELECT 1;"));
        case 3:
            return ExecuteText(slot.statement, TargetSql(L"SELECT 1 FROM sysibm.sysdummy1;"));
        case OracleDatabaseType:
            return ExecuteText(slot.statement, TargetSql(L"SELECT 1 FROM DUAL"));
        default:
            return SQLTablesW(slot.statement, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, SQL_NTS);
    }
}

// Opens environment and connection for the slot and logs in, without allocating a statement. Each
// handle is stored in the slot as soon as it exists, so CloseConnection can free a half-built slot
// and CheckOdbcResult can read its diagnostic. Each failure path closes the slot before it returns
// or throws.
bool TargetOperations::ConnectSlot(int index, int connectionKey)
{
    PoolSlot& slot = pool[index];
    // A connection found dead still holds its handles.
    CloseConnection(index);
    // For failures that have no ODBC diagnostic to read: the text alone becomes the last error.
    const auto giveUp = [&](const CString& text) {
        lastError = text;
        view->ShowError(lastError);
        CloseConnection(index);
        return false;
    };

    SQLHENV environment = nullptr;
    SQLRETURN code = SQL_ERROR;
    try {
        code = SQLAllocEnv(&environment);
    } catch (const std::exception&) {
        // No dispatcher (no driver manager): as if no environment could be
        // allocated.
    }
    if (!OdbcSucceeded(code))
        return giveUp(L"Unable to re-allocate ODBC Environment");
    slot.environment = environment;
    SQLHDBC connection = nullptr;
    code = SQLAllocConnect(environment, &connection);
    if (OdbcSucceeded(code))
        slot.connection = connection;
    if (CheckOdbcResult(index, code, L"Allocate ODBC Connection",
                        L"Unable to allocate ODBC Connection for Tgt database.\n", true, true, false, false, true)) {
        CloseConnection(index);
        return false;
    }

    TargetLogin login;
    // A positive key is looked up in the repository for its data source and credentials; key 0
    // logs in with the values of the current repository session.
    if (connectionKey > 0) {
        structVqlConnection record;
        record.objKey = connectionKey;
        if (metaCom == nullptr || !metaCom->GetConnection(record, false))
            return giveUp(L"Failed to retrieve Connection info.");
        if (record.odbcSource.empty())
            return giveUp(L"No ODBC connection defined for the target database");
        login = {record.odbcSource, record.credentials.odbcUser, record.credentials.odbcPassword, record.databaseType,
                 record.attributeValues.odbcDsnArch};
    } else {
        const MetaSessionValues session = GetMetaSessionValues();
        login = {session.dsn, session.userName, session.password, session.rdbmsType, session.architecture};
    }

    CString connecting;
    try {
        connecting = L"Connecting to " + login.dsn + L" (" +
                     ArchitectureToString(static_cast<Architecture>(login.architecture)) + L"-bit) ...";
    } catch (...) {
        // No architecture of that number: no half-made connection stays.
        CloseConnection(index);
        throw;
    }
    code = ConnectWithTimeout(*view, slot.connection, login, view->GetLoginTimeout(), connecting);
    // A connect the command's cancel ended is no failure of the target: the
    // cancel ends the operation, and nothing asks to wait again.
    if (!OdbcSucceeded(code) && VqOdbc::LastCallCancelled()) {
        CloseConnection(index);
        VqOdbc::ThrowIfCancelledCall(code);
    }
    // Without a user to ask, the first failure is final. An answer of 0 means go on waiting, which
    // gives one more attempt with the retry timeout; a second failure is reported below.
    if (view->CanPrompt() && !OdbcSucceeded(code) &&
        view->AskQuestion(L"The database appears to not be responding, continue to wait for a connection?") == 0)
        code = ConnectWithTimeout(*view, slot.connection, login, view->GetRetryLoginTimeout(), connecting);
    if (!OdbcSucceeded(code) && VqOdbc::LastCallCancelled()) {
        CloseConnection(index);
        VqOdbc::ThrowIfCancelledCall(code);
    }
    if (CheckOdbcResult(index, code, L"Tgt Connect",
                        L"ODBC Tgt Connection failed. The error returned from the odbc connection attempt is:\n", true,
                        true, false, false, true)) {
        CloseConnection(index);
        return false;
    }
    // Set only after the login has succeeded. Until then the type that CloseConnection left in
    // place holds, so no database-specific step applies to a slot that is not connected.
    slot.databaseType = login.databaseType;
    slot.dbmsVersion = InfoText(slot.connection, SQL_DBMS_VER, DbmsVersionBytes);
    slot.currentDatabase = TargetSql();
    SQLSetConnectOptionW(slot.connection, SQL_LOGIN_TIMEOUT, 0);
    lastReturnCode = SQL_INVALID_HANDLE;
    return true;
}

// The connection and its key stay, so the next acquire of the same key can reuse both. The
// original database is restored before the slot is marked free, so the next holder does not start
// in one this holder switched to.
void TargetOperations::ReleaseConnection(int index)
{
    if (!ValidSlot(index))
        return;
    PoolSlot& slot = pool[index];
    if (slot.statement != nullptr) {
        SQLFreeStmt(slot.statement, SQL_CLOSE);
        SQLFreeStmt(slot.statement, SQL_UNBIND);
        SQLFreeStmt(slot.statement, SQL_RESET_PARAMS);
        UseDatabase(index, slot.currentDatabase);
    }
    slot.inUse = false;
}

SQLRETURN TargetOperations::ExecuteOnTarget(SQLHSTMT statement, const TargetSql& sql)
{
    return ExecuteText(statement, sql);
}

// Frees whatever the slot holds and resets it to free; a second call on the same slot finds only
// null handles and does no harm. Returns true if the slot was open or held a handle.
bool TargetOperations::CloseConnection(int index, bool /*unused*/)
{
    if (!ValidSlot(index))
        return false;
    PoolSlot& slot = pool[index];
    bool closed = slot.open;
    // ODBC requires this order: statement before connection, disconnect before freeing the
    // connection, and the environment last.
    if (slot.statement != nullptr) {
        SQLFreeStmt(slot.statement, SQL_DROP);
        slot.statement = nullptr;
        closed = true;
    }
    if (slot.connection != nullptr) {
        SQLDisconnect(slot.connection);
        SQLFreeConnect(slot.connection);
        slot.connection = nullptr;
        closed = true;
    }
    if (slot.environment != nullptr) {
        SQLFreeEnv(slot.environment);
        slot.environment = nullptr;
        closed = true;
    }
    slot.connectionKey = FreeSlotKey;
    slot.open = false;
    slot.inUse = false;
    slot.lastAcquired = 0;
    slot.databaseType = OtherDatabaseType;
    slot.currentDatabase = TargetSql();
    return closed;
}

// Acts only on a PDW slot with a statement and a name that is not empty; for all others it does
// nothing.
bool TargetOperations::UseDatabase(int index, const TargetSql& databaseName)
{
    if (!ValidSlot(index))
        return true;
    const PoolSlot& slot = pool[index];
    if (slot.databaseType == PdwDatabaseType && !databaseName.empty() && slot.statement != nullptr) {
        ExecuteText(slot.statement, L"USE " + databaseName);
        SQLFreeStmt(slot.statement, SQL_CLOSE);
        SQLFreeStmt(slot.statement, SQL_UNBIND);
    }
    return true;
}

// Returns true when the call counts as failed, so callers branch on true to clean up. An empty
// statement text keeps the previous lastSql, while the last error and the diagnostics are cleared
// even on success. With check false the code is only recorded.
bool TargetOperations::CheckOdbcResult(int index, SQLSMALLINT returnCode, const CString& statement,
                                       const CString& message, bool appendDiagnostic, bool infoIsSuccess,
                                       bool releaseOnError, bool nativeError100IsSuccess, bool check)
{
    if (!statement.empty())
        lastSql = statement;
    lastError.clear();
    ClearDiagnostics();
    lastReturnCode = returnCode;
    if (!check || returnCode == SQL_SUCCESS || (returnCode == SQL_SUCCESS_WITH_INFO && infoIsSuccess))
        return false;
    // Must come before any release or close below, because those reset or free the handles that
    // the diagnostic is read from.
    ReadDiagnostic(index);
    // Depends on the diagnostic just read: a failing return code with native error 100 passes as
    // success if the caller asked for that, and nothing is shown.
    if (nativeError100IsSuccess && nativeError == 100)
        return false;
    ReportFailure(statement, message, appendDiagnostic);
    // Copied before the slot is touched, since it decides below whether the slot is closed. S0002
    // is the ODBC 2 state for a table that was not found, and 08S01 the one for a communication
    // link failure.
    const CString state = LastSqlState();
    if (releaseOnError) {
        ReleaseConnection(index);
        if (state == L"S0002")
            CloseConnection(index);
    }
    // The link to the server is gone: the connection is of no further use.
    if (state == L"08S01")
        CloseConnection(index);
    return true;
}

// SQLErrorW reports on the most specific handle that is not null: the statement, else the
// connection, else the environment. During a connect the statement is still null, so the login
// error comes from the connection. An invalid index passes three nulls and leaves the outcome in
// diagResult.
void TargetOperations::ReadDiagnostic(int index)
{
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    if (ValidSlot(index)) {
        environment = pool[index].environment;
        connection = pool[index].connection;
        statement = pool[index].statement;
    }
    diagResult = SQLErrorW(environment, connection, statement, sqlState.data(), &nativeError, diagMessage.data(),
                           static_cast<SQLSMALLINT>(diagMessage.size()), &diagMessageLength);
}

// The user sees message and diagnostic joined in one text, if appendDiagnostic is set; the status
// report always gets them as separate values, together with the native error and the running task
// and job.
void TargetOperations::ReportFailure(const CString& statement, const CString& message, bool appendDiagnostic)
{
    view->ShowLastSql(statement);
    const CString diagnostic = LastDiagMessage();
    lastError = appendDiagnostic ? message + L" " + diagnostic : message;
    view->ShowError(lastError);
    const TaskRunContext context = RepositoryTaskRunContext(metaCom);
    view->ReportStatusWithType(L"E", context.jobName, context.taskName, context.sequence, message,
                               std::to_wstring(nativeError), diagnostic, context.taskKey, context.jobKey, L"");
}

// Runs before each check, so that text or a state from an earlier failure cannot be taken for the
// current one.
void TargetOperations::ClearDiagnostics()
{
    lastReturnCode = 0;
    sqlState.fill(0);
    diagMessage.fill(0);
    diagMessageLength = 0;
    nativeError = 0;
    diagResult = 0;
}

CString TargetOperations::LastSqlState() const
{
    return UnitsText(sqlState.data(), sqlState.size());
}

CString TargetOperations::LastDiagMessage() const
{
    return UnitsText(diagMessage.data(), diagMessage.size());
}

// Takes the first piece off the buffer. With "a{VQ_EOS}b{VQ_EOS}" the first call gives "a" and
// more true, the second gives "b" and more false. The last piece arrives together with more false,
// so a loop must handle the item before it tests the flag. An empty buffer gives an empty item and
// more false.
void TargetOperations::NextMessage(bool& more, CString& item)
{
    item.clear();
    more = true;
    const std::size_t at = messageBuffer.find(separator);
    if (at == CString::npos) {
        item = messageBuffer;
        more = false;
    } else {
        item = messageBuffer.substr(0, at);
        messageBuffer.erase(0, at + separator.size());
    }
    if (messageBuffer.empty())
        more = false;
}

// Each statement is followed by the separator, which is what NextMessage cuts at. If a list is
// set, it also receives the statement in its typed form, in the same order.
void TargetOperations::Compose(const TargetSql& sql)
{
    messageBuffer += sql.Text();
    messageBuffer += separator;
    if (composedInto != nullptr)
        composedInto->push_back(sql);
}

// Always returns false, so a caller can report the refusal and return failure in one step.
bool TargetOperations::Refused(const TargetValueRefused& refusal)
{
    lastError = refusal.Refusal();
    view->ShowError(lastError);
    return false;
}

void TargetOperations::ReportLastSql(const CString& text)
{
    view->ShowLastSql(text);
}

}  // namespace Orvalin::TargetAccess
