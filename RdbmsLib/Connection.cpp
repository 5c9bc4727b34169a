/*
 * Opens an ODBC connection through the VqOdbc dispatcher and turns the driver's return codes into
 * exceptions. The constructor either ends with a connected handle in m_handle or throws with
 * nothing left allocated, so the other methods use the handle without checking it. Identification
 * of the database product runs through InfoText and a substring search. SetAutoCommit and
 * EndTransaction share the same treatment of a cancelled commit. The lock notes are a list in
 * memory that sends nothing to the server. Several methods call shared_from_this, so the object
 * must be held by a shared_ptr.
 */
#include "RdbmsLib/Connection.h"

#include "CommonLib/Cancellation.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/Statement.h"

#include <algorithm>
#include <stdexcept>

namespace Orvalin::Rdbms {
namespace {

bool ContainsAny(const std::wstring& text, std::initializer_list<const wchar_t*> parts)
{
    for (const wchar_t* part : parts)
        if (text.find(part) != std::wstring::npos)
            return true;
    return false;
}

}  // namespace

// The search is case-sensitive and the tests are independent, so the result may hold several types
// or none. For example, a dbms text with "Oracle" and a driver text with "IBM" give Oracle first,
// then Db2. An empty list means that nothing matched.
std::vector<int> IdentifyRdbmsTypes(const std::wstring& dbms, const std::wstring& driver)
{
    std::vector<int> types;
    if (ContainsAny(dbms, {L"Oracle"}))
        types.push_back(RdbmsTypeOracle);
    // Db2 is the one type that the driver text alone can establish.
    if (ContainsAny(dbms, {L"DB2", L"Db2", L"IBM", L"Ibm"}) || ContainsAny(driver, {L"DB2", L"Db2", L"IBM", L"Ibm"}))
        types.push_back(RdbmsTypeDb2);
    if (ContainsAny(dbms, {L"Sql Server", L"SQL SERVER", L"SQLSRV", L"SQL Server"}))
        types.push_back(RdbmsTypeSqlServer);
    if (ContainsAny(dbms, {L"Teradata", L"TDATA"}))
        types.push_back(RdbmsTypeTeradata);
    return types;
}

Connection::Connection(std::shared_ptr<IEnvironment> environment, const std::wstring& dsn, const std::wstring& userName,
                       const std::wstring& password, int architecture)
    : m_environment(std::move(environment))
{
    // The ODBC handle is needed here, and the cast is what reaches Environment::Handle. A null
    // environment ends in the same exception, since casting a null pointer gives null. The raw
    // pointer stays valid because m_environment holds the object.
    auto* rdbmsEnvironment = dynamic_cast<Environment*>(m_environment.get());
    if (rdbmsEnvironment == nullptr) {
        m_notOwned = true;
        throw std::runtime_error("Invalid environment object passed to Connection constructor");
    }
    SQLHDBC handle = nullptr;
    SQLRETURN code = VqOdbc::SQLAllocConnect(rdbmsEnvironment->Handle(), &handle);
    if (!Succeeded(code)) {
        m_notOwned = true;
        throw ExceptionBase(code, L"Failed to allocate a new SQL Connection handle", *rdbmsEnvironment);
    }
    // A server that accepts the connection and never answers fails the
    // connect at this limit, not never.
    VqOdbc::SQLSetConnectOptionW(handle, SQL_LOGIN_TIMEOUT, static_cast<SQLULEN>(RepositoryLoginTimeoutSeconds));
    // The dispatcher takes UTF-16 units through non-const pointers, hence the local mutable
    // copies. No lengths are passed, so the texts count on the terminator that data() includes.
    std::u16string dsnUnits = ToUtf16Units(dsn);
    std::u16string userUnits = ToUtf16Units(userName);
    std::u16string passwordUnits = ToUtf16Units(password);
    code = VqOdbc::SQLConnectArchW(handle, reinterpret_cast<SQLWCHAR*>(dsnUnits.data()),
                                   reinterpret_cast<SQLWCHAR*>(userUnits.data()),
                                   reinterpret_cast<SQLWCHAR*>(passwordUnits.data()), architecture);
    // The password copy is not kept longer than the call needs it.
    std::fill(passwordUnits.begin(), passwordUnits.end(), u'\0');
    // The cancel is asked about before SQLFreeConnect, which is itself a dispatcher call. The
    // handle must be freed by hand here and below: a constructor that throws never runs its
    // destructor, and m_handle is not set yet.
    if (!Succeeded(code) && VqOdbc::LastCallCancelled()) {
        VqOdbc::SQLFreeConnect(handle);
        m_notOwned = true;
        throw std::runtime_error(OperationCancelledText);
    }
    if (!Succeeded(code)) {
        // The records belong to the connection handle, so they are read before it is freed;
        // afterwards there would be nothing to ask.
        const std::wstring diagnostics = FormatDiagnosticRecords(CollectDiagnosticRecords(SQL_HANDLE_DBC, handle));
        VqOdbc::SQLFreeConnect(handle);
        m_notOwned = true;
        std::wstring message = L"Failed to connect to the Data Source [" + dsn + L"] as [" + userName + L"]";
        if (!diagnostics.empty())
            message += L"\nConnection Error Message: " + diagnostics + L"\n";
        throw ExceptionBase(code, message, *rdbmsEnvironment);
    }
    // Set last, so a stored handle means a completed connect.
    m_handle = handle;
}

Connection::~Connection()
{
    // ODBC wants the session disconnected before its handle is freed; freeing a handle that is
    // still connected is an error.
    if (!m_notOwned && m_handle != nullptr) {
        VqOdbc::SQLDisconnect(m_handle);
        VqOdbc::SQLFreeConnect(m_handle);
    }
}

std::shared_ptr<IStatement> Connection::CreateStatement()
{
    // The statement receives a shared pointer to this connection. On an object that no shared_ptr
    // owns, shared_from_this throws std::bad_weak_ptr.
    return std::make_shared<Statement>(shared_from_this());
}

std::vector<DiagnosticRecord> Connection::Diagnostics() const
{
    return CollectDiagnosticRecords(SQL_HANDLE_DBC, m_handle);
}

// Asks twice: first with no buffer to learn the length in bytes, then with a buffer of that length
// plus a terminator. A length of 10 gives size 12 and a buffer of 7 units, and 5 units are
// returned.
std::wstring Connection::InfoText(SQLUSMALLINT infoType)
{
    auto self = std::static_pointer_cast<const Connection>(shared_from_this());
    SQLSMALLINT length = 0;
    SQLRETURN code = VqOdbc::SQLGetInfoW(m_handle, infoType, nullptr, 0, &length);
    if (!Succeeded(code))
        throw ExceptionBase(code, L"Unable to retrieve connection information", self);
    // The size has to fit a SQLSMALLINT and be even for wide text, so it stops at 32766. The sum
    // is computed as int, so a length near 32767 does not overflow. A negative length asks for the
    // terminator alone.
    const SQLSMALLINT size = static_cast<SQLSMALLINT>(std::min(length < 0 ? 2 : length + 2, 32766));
    std::vector<SQLWCHAR> buffer(static_cast<std::size_t>(size) / sizeof(SQLWCHAR) + 1, 0);
    code = VqOdbc::SQLGetInfoW(m_handle, infoType, buffer.data(), size, &length);
    if (!Succeeded(code))
        throw ExceptionBase(code, L"Unable to retrieve connection information", self);
    // Lengths are in bytes and a unit takes two, so an odd length cannot describe whole units.
    if (length % 2 != 0)
        throw ExceptionBase(code, L"Uneven number of bytes returned for wide character string", self);
    // A driver may report more than it could write into the buffer.
    const std::size_t units =
        std::min<std::size_t>(static_cast<std::size_t>(length < 0 ? 0 : length) / 2, buffer.size() - 1);
    return FromUtf16Units(reinterpret_cast<const char16_t*>(buffer.data()), units);
}

void Connection::SetAutoCommit(bool on)
{
    const SQLRETURN code = VqOdbc::SQLSetConnectAttrW(
        m_handle, SQL_ATTR_AUTOCOMMIT,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
    // Turning it on commits what waits, as EndTransaction does.
    const bool commits = on && !m_autoCommit;
    // Stored before anything can throw: a switch that succeeded although the cancel reached it
    // still changed the mode, and AutoCommit() must say so.
    if (Succeeded(code))
        m_autoCommit = on;
    if (commits)
        ThrowIfCommitCancelled(code);
    if (!Succeeded(code))
        throw ExceptionBase(code, L"Unable to set the commit mode of the connection",
                            std::static_pointer_cast<const Connection>(shared_from_this()));
}

// A commit the cancel reached says what became of the change: a driver that
// fails the commit it was asked to cancel has not made it (a plain cancel),
// one that ends it well has, and one let go while it waited (its server
// ended, or its thread left in the driver) may have or not.
void Connection::ThrowIfCommitCancelled(SQLRETURN code)
{
    // This reads the dispatcher's state for the latest call, so it must follow the commit
    // directly, with no other dispatcher call between.
    if (!VqOdbc::CancelReachedLatestCall())
        return;
    if (Succeeded(code))
        throw std::runtime_error(CancelledAfterCommitText);
    if (VqOdbc::LatestCallAbandoned())
        throw std::runtime_error(CancelledWhileCommittingText);
    throw std::runtime_error(OperationCancelledText);
}

void Connection::EndTransaction(bool commit)
{
    const SQLRETURN code = VqOdbc::SQLEndTran(SQL_HANDLE_DBC, m_handle, commit ? SQL_COMMIT : SQL_ROLLBACK);
    // Checked ahead of the general failure, so a cancelled commit is reported as cancelled and not
    // as a driver error. A rollback skips this, and its failure is reported as such.
    if (commit)
        ThrowIfCommitCancelled(code);
    if (!Succeeded(code))
        throw ExceptionBase(code, commit ? L"Unable to commit the transaction" : L"Unable to roll back the transaction",
                            std::static_pointer_cast<const Connection>(shared_from_this()));
}

// Asks the driver's own attribute first. If that request fails, the SQLSTATEs it left decide.
// False therefore also covers the case where nothing could be learned.
bool Connection::IsDead() noexcept
{
    try {
        SQLUINTEGER dead = SQL_CD_FALSE;
        const SQLRETURN code = VqOdbc::SQLGetConnectAttrW(m_handle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
        if (Succeeded(code))
            return dead == SQL_CD_TRUE;
        for (const DiagnosticRecord& record : Diagnostics()) {
            if (IsConnectionLostState(record.SqlState))
                return true;
        }
    } catch (const std::exception&) {
        // A bridge that cannot even ask has lost more than the connection;
        // the caller's own failure says so.
    }
    return false;
}

std::vector<int> Connection::IdentifyRdbmsTypes()
{
    // The qualifier is needed because the member's name hides the namespace function. Names and
    // versions are joined, so a match in either counts. The four texts cost two SQLGetInfoW calls
    // each.
    return Rdbms::IdentifyRdbmsTypes(DbmsName() + L" " + DbmsVersion(), DriverName() + L" " + DriverVersion());
}

std::wstring Connection::DriverName()
{
    return InfoText(SQL_DRIVER_NAME);
}
std::wstring Connection::DriverVersion()
{
    return InfoText(SQL_DRIVER_VER);
}
std::wstring Connection::DatabaseName()
{
    return InfoText(SQL_DATABASE_NAME);
}
std::wstring Connection::DbmsName()
{
    return InfoText(SQL_DBMS_NAME);
}
std::wstring Connection::DbmsVersion()
{
    return InfoText(SQL_DBMS_VER);
}
std::wstring Connection::ServerName()
{
    return InfoText(SQL_SERVER_NAME);
}

void Connection::NoteLockTaken(const std::wstring& name)
{
    // Duplicates are kept on purpose of counting: a name taken twice and given back once is still
    // held.
    m_locksHeld.push_back(name);
}

void Connection::NoteLockGivenBack(const std::wstring& name) noexcept
{
    // Removes one entry at most, and a name that is not in the list is ignored.
    const auto found = std::find(m_locksHeld.begin(), m_locksHeld.end(), name);
    if (found != m_locksHeld.end())
        m_locksHeld.erase(found);
}

bool Connection::HoldsLock(const std::wstring& name) const noexcept
{
    return std::find(m_locksHeld.begin(), m_locksHeld.end(), name) != m_locksHeld.end();
}

}  // namespace Orvalin::Rdbms
