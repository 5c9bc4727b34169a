#include "MetaAccess/VqlMetaCom.h"

#include <sqlext.h>

#include <algorithm>
#include <cwctype>

#include "CommonLib/Cancellation.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/HeldMetaStamps.h"
#include "MetaAccess/HeldObjectRecords.h"
#include "MetaAccess/MetaAccessLog.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/OracleSessionIdentifier.h"
#include "MetaAccess/TemplateClientSupport.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/IConnection.h"

namespace Orvalin {
namespace {

using namespace VqOdbc;

bool OdbcSucceeded(SQLRETURN code)
{
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

// A text of a UTF-16 buffer: up to its first zero, at most `count` units.
CString BufferText(const SQLWCHAR* units, std::size_t count)
{
    std::size_t length = 0;
    while (length < count && units[length] != 0)
        ++length;
    return FromUtf16Units(reinterpret_cast<const char16_t*>(units), length);
}

CString WithoutTrailingBlanks(CString text)
{
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    return text;
}

}  // namespace

CVqlMetaCom::CVqlMetaCom()
{
    try {
        lastReturnCode = SQLAllocEnv(&env);
    } catch (const std::exception&) {
        // The dispatcher could not be built (no driver manager): as if the
        // environment could not be allocated.
        lastReturnCode = SQL_ERROR;
    }
    if (!OdbcSucceeded(lastReturnCode)) {
        env = nullptr;
        lastError = L"Unable to allocate Meta ODBC Environment";
        return;
    }
    lastReturnCode = SQL_SUCCESS;
}

CVqlMetaCom::~CVqlMetaCom()
{
    HoldMetaStamps(false);
    templateClient.reset();
    for (int slot = 0; slot < MetaSlotCount; ++slot)
        ReleaseSlotHandles(slot);
    if (env != nullptr)
        SQLFreeEnv(env);
    env = nullptr;
}

void CVqlMetaCom::ReleaseSlotHandles(int slot)
{
    if (statements[slot] != nullptr)
        SQLFreeStmt(statements[slot], SQL_DROP);
    statements[slot] = nullptr;
    if (connections[slot] != nullptr) {
        SQLDisconnect(connections[slot]);
        SQLFreeConnect(connections[slot]);
    }
    connections[slot] = nullptr;
}

SQLRETURN CVqlMetaCom::ExecuteOnMetaSlot(int slot, const CString& sql)
{
    if (slot < 0 || slot >= MetaSlotCount || !inUse[static_cast<std::size_t>(slot)] ||
        statements[static_cast<std::size_t>(slot)] == nullptr)
        return SQL_INVALID_HANDLE;
    std::u16string text = ToUtf16Units(sql);
    const SQLRETURN code =
        SQLExecDirectW(statements[static_cast<std::size_t>(slot)], reinterpret_cast<SQLWCHAR*>(text.data()),
                       static_cast<SQLINTEGER>(text.size()));
    VqOdbc::ThrowIfCancelledCall(code);
    return code;
}

bool CVqlMetaCom::OpenMetaStatement(int& slot, SQLHENV& environment, SQLHDBC& connection, SQLHSTMT& statement)
{
    slot = 0;
    const auto free = std::find(inUse.begin(), inUse.end(), false);
    if (free == inUse.end()) {
        lastError = L"No Statements available for meta connectivity. Please contact Support.";
        return false;
    }
    const int i = static_cast<int>(free - inUse.begin());
    // Held while it is readied, so that the error row of a failure reported
    // on the way is written through another slot.
    inUse[i] = true;

    // A connection is live when the driver still answers for it and does not
    // know it dead: the driver answers its name also after the server has
    // dropped the connection.
    SQLRETURN code = SQL_INVALID_HANDLE;
    if (connections[i] != nullptr) {
        std::array<SQLWCHAR, 64> driverName{};
        SQLSMALLINT length = 0;
        code = SQLGetInfoW(connections[i], SQL_DRIVER_NAME, driverName.data(),
                           static_cast<SQLSMALLINT>(sizeof driverName), &length);
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (OdbcSucceeded(code) &&
            OdbcSucceeded(SQLGetConnectAttrW(connections[i], SQL_ATTR_CONNECTION_DEAD, &dead, sizeof dead, nullptr)) &&
            dead == SQL_CD_TRUE)
            code = SQL_ERROR;
    }
    lastReturnCode = code;

    if (code == SQL_INVALID_HANDLE || code == SQL_ERROR) {
        if (!ConnectSlot(i)) {
            inUse[i] = false;
            return false;
        }
        code = SQL_INVALID_HANDLE;
    } else {
        code = SQLFreeStmt(statements[i], SQL_CLOSE);
        lastReturnCode = code;
    }

    if (code == SQL_INVALID_HANDLE || code == SQL_ERROR) {
        if (statements[i] != nullptr)
            SQLFreeStmt(statements[i], SQL_DROP);
        statements[i] = nullptr;
        SQLHSTMT allocated = nullptr;
        if (OdbcSucceeded(SQLAllocStmt(connections[i], &allocated)))
            statements[i] = allocated;
        const MetaSessionValues session = GetMetaSessionValues();
        if (statements[i] != nullptr && session.rdbmsType == Rdbms::RdbmsTypeOracle && !session.userName.empty())
            SetOracleSessionIdentifier(statements[i], session.userName);
    }

    if (statements[i] == nullptr) {
        lastError = L"The connection to the metadata database could not be established.";
        inUse[i] = false;
        return false;
    }
    slot = i;
    environment = env;
    connection = connections[i];
    statement = statements[i];
    return true;
}

bool CVqlMetaCom::ConnectSlot(int slot)
{
    ReleaseSlotHandles(slot);
    SQLHDBC connection = nullptr;
    lastReturnCode = SQLAllocConnect(env, &connection);
    connections[slot] = OdbcSucceeded(lastReturnCode) ? connection : nullptr;
    const auto giveUp = [&] {
        if (connections[slot] != nullptr)
            SQLFreeConnect(connections[slot]);
        connections[slot] = nullptr;
        return false;
    };
    if (ReportOdbcError(slot, lastReturnCode, L"Allocate ODBC Connection",
                        L"Unable to allocate ODBC Connection for Meta database.\n", true, true, false, false, true))
        return giveUp();

    const MetaSessionValues session = GetMetaSessionValues();
    std::u16string dsn = ToUtf16Units(session.dsn);
    std::u16string user = ToUtf16Units(session.userName);
    std::u16string password = ToUtf16Units(session.password);
    // A server that accepts the connection and never answers fails the
    // connect at the repository's login limit, not never.
    SQLSetConnectOptionW(connections[slot], SQL_LOGIN_TIMEOUT, static_cast<SQLULEN>(RepositoryLoginTimeoutSeconds));
    lastReturnCode = SQLConnectArchW(connections[slot], reinterpret_cast<SQLWCHAR*>(dsn.data()),
                                     reinterpret_cast<SQLWCHAR*>(user.data()),
                                     reinterpret_cast<SQLWCHAR*>(password.data()), session.architecture);
    const CString message = L"ODBC Meta Connection failed. " + session.userName + L" on " + session.dsn + L" (" +
                            ArchitectureToString(static_cast<Architecture>(session.architecture)) + L"bit) -" +
                            L"The error returned from the odbc connection attempt is:\n";
    if (!OdbcSucceeded(lastReturnCode) && VqOdbc::LastCallCancelled()) {
        giveUp();
        VqOdbc::ThrowIfCancelledCall(lastReturnCode);
    }
    if (ReportOdbcError(slot, lastReturnCode, L"Meta Connect", message, true, true, false, false, true))
        return giveUp();
    return true;
}

bool CVqlMetaCom::CloseMetaStatement(int slot)
{
    if (!ValidSlot(slot))
        return false;
    bool released = true;
    if (statements[slot] != nullptr) {
        const int combined = SQLFreeStmt(statements[slot], SQL_CLOSE) | SQLFreeStmt(statements[slot], SQL_UNBIND) |
                             SQLFreeStmt(statements[slot], SQL_RESET_PARAMS);
        released = combined == SQL_SUCCESS || combined == SQL_SUCCESS_WITH_INFO;
    }
    inUse[slot] = false;
    return released;
}

bool CVqlMetaCom::ReportOdbcError(int slot, SQLSMALLINT returnCode, const CString& statement, const CString& message,
                                  bool appendDiagnostic, bool infoIsSuccess, bool closeOnError,
                                  bool nativeError100IsSuccess, bool check)
{
    // Each fetch of a read reports its statement again: a long one is
    // compared, not copied, every time.
    if (!statement.empty() && statement != lastStatement) {
        lastStatement = statement;
        ++m_statementsNoted;
    }
    lastError.clear();
    lastReturnCode = returnCode;
    lastSqlState.fill(0);
    lastDiagMessage.fill(0);
    lastNativeError = 0;
    lastDiagLength = 0;
    if (!check || returnCode == SQL_SUCCESS || (returnCode == SQL_SUCCESS_WITH_INFO && infoIsSuccess))
        return false;
    // A statement the command's cancel ended has not failed: no error row,
    // no message; the cancel ends the operation.
    if (VqOdbc::LastCallCancelled() && returnCode == SQL_ERROR) {
        lastError = WideFromExceptionText(OperationCancelledText);
        if (closeOnError)
            CloseMetaStatement(slot);
        VqOdbc::ThrowIfCancelledCall(returnCode);
    }

    const SQLHDBC connection = ValidSlot(slot) ? connections[slot] : nullptr;
    const SQLHSTMT statementHandle = ValidSlot(slot) ? statements[slot] : nullptr;
    lastDiagReturnCode = SQLErrorW(env, connection, statementHandle, lastSqlState.data(), &lastNativeError,
                                   lastDiagMessage.data(), DiagMessageCapacity, &lastDiagLength);
    if (nativeError100IsSuccess && lastNativeError == 100)
        return false;

    lastError = appendDiagnostic ? message + L" " + LastDiagMessage() : message;
    ++errorLogDepth;
    try {
        if (errorLogDepth == 1) {
            WriteErrorRow(message);
        } else {
            // The error row itself failed: no row for that failure.
            const CString notice = L"Recursion error in error logging. Please contact support.";
            if (messageCallback)
                messageCallback(notice, 2);
            MetaAccessLogError(notice + L" " + WithoutTrailingBlanks(message) + L" " + LastDiagMessage());
        }
    } catch (...) {
        // The cancel ended the error row's statement.
        errorLogDepth = 0;
        throw;
    }
    errorLogDepth = 0;
    if (closeOnError)
        CloseMetaStatement(slot);
    return true;
}

void CVqlMetaCom::WriteErrorRow(const CString& message)
{
    // The row is written through the same members that describe the failure;
    // the caller gets the failure's description back whatever the row's fate.
    const ErrorState failure = SaveErrorState();
    const bool written = InsertErrorLog(L"E", jobName, taskName, sequenceNumber, message,
                                        std::to_wstring(failure.nativeError), LastDiagMessage(), taskKey, jobKey, L"");
    const CString why = lastError;
    RestoreErrorState(failure);
    if (!written)
        MetaAccessLogError(L"The error could not be written to the work log (" + WithoutTrailingBlanks(why) + L"): " +
                           WithoutTrailingBlanks(failure.error));
}

CVqlMetaCom::ErrorState CVqlMetaCom::SaveErrorState() const
{
    return {lastReturnCode,  lastSqlState,       lastDiagMessage, lastDiagLength,
            lastNativeError, lastDiagReturnCode, lastError,       lastStatement};
}

void CVqlMetaCom::RestoreErrorState(const ErrorState& state)
{
    lastReturnCode = state.returnCode;
    lastSqlState = state.sqlState;
    lastDiagMessage = state.diagMessage;
    lastDiagLength = state.diagLength;
    lastNativeError = state.nativeError;
    lastDiagReturnCode = state.diagReturnCode;
    lastError = state.error;
    lastStatement = state.statement;
    ++m_statementsNoted;
}

CVqlMetaCom::ReadOutcome CVqlMetaCom::RunMetaRead(const CString& sql, MetaBoundColumns& columns,
                                                  const ReadCheck& execute, const ReadCheck& fetch,
                                                  const std::function<void()>& onRow)
{
    if (const auto held = HeldReadRows(sql, columns.Count())) {
        for (std::size_t row = 0; row < held->size(); ++row) {
            columns.Load(held, row);
            onRow();
        }
        return ReadOutcome::Done;
    }
    int slot = 0;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    if (!OpenMetaStatement(slot, environment, connection, statement))
        return ReadOutcome::NoSlot;
    std::u16string text = ToUtf16Units(sql);
    SQLRETURN code =
        SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    if (ReportOdbcError(slot, code, sql, execute.message, execute.appendDiagnostic, true, true,
                        execute.nativeError100IsSuccess, true))
        return ReadOutcome::Failed;
    columns.Bind(statement);
    // The statement noted stays the read's own from one fetch to the next
    // unless a row's work noted another: a long one is not compared again for
    // every row.
    std::uint64_t noted = m_statementsNoted;
    for (;;) {
        code = SQLFetch(statement);
        if (code == SQL_NO_DATA)
            break;
        if (ReportOdbcError(slot, code, noted == m_statementsNoted ? CString() : sql, fetch.message,
                            fetch.appendDiagnostic, true, true, fetch.nativeError100IsSuccess, true))
            return ReadOutcome::Failed;
        noted = m_statementsNoted;
        // A failure that counts as success (native error 100) ends the data.
        if (!OdbcSucceeded(code))
            break;
        onRow();
    }
    CloseMetaStatement(slot);
    return ReadOutcome::Done;
}

CString CVqlMetaCom::LastSqlState() const
{
    return BufferText(lastSqlState.data(), lastSqlState.size());
}

CString CVqlMetaCom::LastDiagMessage() const
{
    return BufferText(lastDiagMessage.data(), lastDiagMessage.size());
}

std::string CStringToAnsiString(const CString& text)
{
    return Utf16ToUtf8(std::wstring_view(text).substr(0, text.find(L'\0')));
}

}  // namespace Orvalin
