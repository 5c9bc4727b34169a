/*
 * Runs SQL on one ODBC statement handle and turns driver return codes into results or exceptions.
 * The handle is either allocated from a connection and freed here, or wrapped from outside and
 * left alone. Execution passes the rule and the observer, closes the previous cursor and sends the
 * text; rows then arrive in the caller's buffers, which BindColumns registers and Fetch fills, so
 * those buffers must outlive their use by the driver. Failures become an ExceptionBase built with
 * a shared pointer to the statement, so the object must be owned by a shared_ptr before its
 * methods are called.
 */
#include "RdbmsLib/Statement.h"

#include "CommonLib/TextConversion.h"
#include "OdbcBridgeCommonLib/OdbcResult.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/Connection.h"
#include "RdbmsLib/Environment.h"

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace Orvalin::Rdbms {
namespace {

// Sorts ordinary outcomes from failures: the three listed codes give a value, while SQL_ERROR,
// SQL_INVALID_HANDLE and the rest give nullopt and leave the throwing to the caller, who knows the
// message.
std::optional<SqlResult> ToSqlResult(SQLRETURN code)
{
    switch (code) {
        case SQL_SUCCESS:
            return SqlResult::Success;
        case SQL_SUCCESS_WITH_INFO:
            return SqlResult::SuccessWithInfo;
        case SQL_NO_DATA:
            return SqlResult::NoData;
        default:
            return std::nullopt;
    }
}

}  // namespace

SQLSMALLINT SqlTypeForValueType(SQLSMALLINT valueType)
{
    // Built once, on the first call; C++ makes the initialisation of a local static safe against
    // concurrent first calls, and the table is const afterwards.
    static const std::unordered_map<SQLSMALLINT, SQLSMALLINT> table = [] {
        std::unordered_map<SQLSMALLINT, SQLSMALLINT> t{
            {SQL_C_CHAR, SQL_VARCHAR},
            {SQL_C_WCHAR, SQL_WVARCHAR},
            {SQL_C_LONG, SQL_INTEGER},
            {SQL_C_SHORT, SQL_SMALLINT},
            {SQL_C_FLOAT, SQL_FLOAT},
            {SQL_C_DOUBLE, SQL_DOUBLE},
            {SQL_C_NUMERIC, SQL_NUMERIC},
            {SQL_C_DATE, SQL_TYPE_DATE},
            {SQL_C_TIME, SQL_TYPE_TIME},
            {SQL_C_TIMESTAMP, SQL_TYPE_TIMESTAMP},
            {SQL_C_TYPE_DATE, SQL_TYPE_DATE},
            {SQL_C_TYPE_TIME, SQL_TYPE_TIME},
            {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
            {SQL_C_BINARY, SQL_BINARY},
            {SQL_C_BIT, SQL_BIT},
            {SQL_C_SBIGINT, SQL_BIGINT},
            {SQL_C_UBIGINT, SQL_BIGINT},
            {SQL_C_TINYINT, SQL_TINYINT},
            {SQL_C_SLONG, SQL_INTEGER},
            {SQL_C_SSHORT, SQL_SMALLINT},
            {SQL_C_STINYINT, SQL_TINYINT},
            {SQL_C_ULONG, SQL_INTEGER},
            {SQL_C_USHORT, SQL_SMALLINT},
            {SQL_C_UTINYINT, SQL_TINYINT},
            {SQL_C_GUID, SQL_GUID},
        };
        // The thirteen interval types bind as the SQL interval of the same code.
        for (SQLSMALLINT code = SQL_C_INTERVAL_YEAR; code <= SQL_C_INTERVAL_MINUTE_TO_SECOND; ++code)
            t[code] = code;
        return t;
    }();
    auto it = table.find(valueType);
    // An unlisted type must fail here, since a defaulted 0 would reach the driver as a type of its
    // own.
    if (it == table.end())
        throw std::runtime_error("Unexpected SQL_C_XXX datatype used");
    return it->second;
}

Statement::Statement(std::shared_ptr<IConnection> connection) : m_connection(std::move(connection))
{
    // The raw handle is reachable through the concrete Connection. A null pointer also casts to
    // null and ends in the same exception.
    auto* rdbmsConnection = dynamic_cast<Connection*>(m_connection.get());
    if (rdbmsConnection == nullptr)
        throw std::runtime_error("Invalid connection object passed to Statement constructor");
    SQLHSTMT handle = nullptr;
    const SQLRETURN code = VqOdbc::SQLAllocStmt(rdbmsConnection->Handle(), &handle);
    // No shared_ptr owns this object during construction, so Self() would throw; the connection is
    // handed to the exception instead.
    if (!Succeeded(code))
        throw ExceptionBase(code, L"Failed to allocate a new SQL Statement handle",
                            std::static_pointer_cast<const Connection>(rdbmsConnection->shared_from_this()));
    m_handle = handle;
}

std::shared_ptr<Statement> Statement::FromHandle(SQLHSTMT handle)
{
    // The tagged constructor is private, which rules out make_shared. m_connection stays null in
    // such a statement.
    return std::shared_ptr<Statement>(new Statement(FromHandleTag{}, handle));
}

Statement::~Statement()
{
    // SQL_DROP frees the handle, so it comes last. Return codes are ignored because a destructor
    // must not throw. m_connection is released after this body, so the connection is still held
    // while the handle is dropped.
    if (!m_notOwned && m_handle != nullptr) {
        VqOdbc::SQLFreeStmt(m_handle, SQL_CLOSE);
        VqOdbc::SQLFreeStmt(m_handle, SQL_UNBIND);
        VqOdbc::SQLFreeStmt(m_handle, SQL_DROP);
    }
}

SqlResult Statement::ExecDirect(const std::wstring& sql)
{
    // A rule stops the statement by throwing, before the observer hears of it and before the open
    // cursor is touched.
    if (m_rule)
        m_rule->Check(sql, m_connection.get());
    if (m_observer)
        m_observer(sql);
    // SQL_CLOSE does nothing when no cursor is open and keeps column and parameter bindings, so
    // parameters bound before this call still apply.
    SQLRETURN code = VqOdbc::SQLFreeStmt(m_handle, SQL_CLOSE);
    if (!Succeeded(code))
        throw ExceptionBase(code, L"Failed to close the associated cursor for a statement handle", Self());
    // wchar_t may be four bytes wide while the driver manager expects UTF-16 units; the local
    // string also supplies the non-const pointer the ODBC call takes.
    std::u16string text = ToUtf16Units(sql);
    code = VqOdbc::SQLExecDirectW(m_handle, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
    if (auto result = ToSqlResult(code))
        return *result;
    // A cancelled call leaves with its own exception; other failures fall through to the general
    // one.
    VqOdbc::ThrowIfCancelledCall(code);
    throw ExceptionBase(code, L"Execution of a SQL statement returned an error", Self());
}

int Statement::NumResultCols()
{
    // Stays 0 for a statement that produces no result set, such as an insert.
    SQLSMALLINT count = 0;
    const SQLRETURN code = VqOdbc::SQLNumResultCols(m_handle, &count);
    if (!Succeeded(code))
        throw ExceptionBase(code, L"Error executing SQLNumResultCols", Self());
    return count;
}

SqlResult Statement::Fetch()
{
    // Writes the next row into the bound buffers. A truncated value comes back as SuccessWithInfo,
    // which is still a row.
    const SQLRETURN code = VqOdbc::SQLFetch(m_handle);
    if (auto result = ToSqlResult(code))
        return *result;
    VqOdbc::ThrowIfCancelledCall(code);
    throw ExceptionBase(code, L"Fetching results from the Server returned an error", Self());
}

SqlResult Statement::MoreResults()
{
    const SQLRETURN code = VqOdbc::SQLMoreResults(m_handle);
    if (auto result = ToSqlResult(code))
        return *result;
    VqOdbc::ThrowIfCancelledCall(code);
    throw ExceptionBase(code, L"Moving to the next result returned an error", Self());
}

void Statement::CloseCursor()
{
    const SQLRETURN code = VqOdbc::SQLFreeStmt(m_handle, SQL_CLOSE);
    if (!Succeeded(code))
        throw ExceptionBase(code, L"Closing a cursor returned an error", Self());
}

std::vector<DiagnosticRecord> Statement::Diagnostics() const
{
    return CollectDiagnosticRecords(SQL_HANDLE_STMT, m_handle);
}

StatementError Statement::LastError() const
{
    auto* connection = dynamic_cast<Connection*>(m_connection.get());
    if (connection == nullptr)
        return {};
    // Each missing link ends in an empty StatementError rather than an exception; a wrapped handle
    // stops at the connection check above.
    auto* environment = dynamic_cast<Environment*>(connection->GetEnvironment().get());
    if (environment == nullptr)
        return {};
    // Five characters of SQLSTATE and the terminator.
    std::array<SQLWCHAR, 6> state{};
    SQLINTEGER nativeError = 0;
    std::array<SQLWCHAR, 1024> message{};
    SQLSMALLINT length = 0;
    const SQLRETURN code =
        VqOdbc::SQLErrorW(environment->Handle(), connection->Handle(), m_handle, state.data(), &nativeError,
                          message.data(), static_cast<SQLSMALLINT>(message.size()), &length);
    std::size_t stateLength = 0;
    while (stateLength < 5 && state[stateLength] != 0)
        ++stateLength;
    // The driver reports the full message length even when it cut the text: 1500 becomes 1023, the
    // most the buffer holds beside its terminator, and a negative length becomes 0.
    const std::size_t messageLength =
        std::min<std::size_t>(length < 0 ? 0 : static_cast<std::size_t>(length), message.size() - 1);
    StatementError error;
    error.ReturnCode = code;
    error.SqlState = FromUtf16Units(reinterpret_cast<const char16_t*>(state.data()), stateLength);
    error.NativeError = nativeError;
    error.Message = FromUtf16Units(reinterpret_cast<const char16_t*>(message.data()), messageLength);
    return error;
}

std::optional<std::int32_t> Statement::RowCount() const
{
    SQLLEN count = -1;
    const SQLRETURN code = VqOdbc::SQLRowCount(m_handle, &count);
    // The driver reports -1 when the count is unknown, whereas 0 is a real answer and is returned.
    if (!Succeeded(code) || count == -1)
        return std::nullopt;
    return static_cast<std::int32_t>(count);
}

void Statement::BindColumns(const std::vector<ColumnBinding>& bindings)
{
    // Clears columns left from a longer earlier list, whose buffers may be gone. An empty list
    // therefore just unbinds.
    SQLRETURN code = VqOdbc::SQLFreeStmt(m_handle, SQL_UNBIND);
    if (!Succeeded(code))
        throw ExceptionBase(code, L"Failed to unbind the column buffers for a statement handle", Self());
    SQLUSMALLINT number = 0;
    for (const ColumnBinding& binding : bindings) {
        ++number;
        IDataType& buffer = *binding.Buffer;
        // Must precede the getters below, because it settles the buffer's size and storage.
        buffer.PreColumnBind(binding.ItemCount, binding.TruncationAccepted);
        code = VqOdbc::SQLBindCol(m_handle, number, buffer.ValueType(), buffer.ValuePointer(), buffer.BufferLength(),
                                  buffer.IndicatorPointer());
        if (!Succeeded(code))
            throw ExceptionBase(code,
                                L"Failed to bind the column [" + binding.ColumnName + L"][" + std::to_wstring(number) +
                                    L"] to a statement handle",
                                Self());
    }
}

void Statement::BindParameters(const std::vector<ParameterBinding>& bindings)
{
    SQLUSMALLINT number = 0;
    for (const ParameterBinding& binding : bindings) {
        ++number;
        IDataType& buffer = *binding.Buffer;
        buffer.PreColumnBind(binding.ItemCount, 0);
        // Looked up before the override, so an unknown value type throws even when the binding
        // names its SQL type.
        SQLSMALLINT sqlType = SqlTypeForValueType(buffer.ValueType());
        if (binding.SqlType)
            sqlType = static_cast<SQLSMALLINT>(*binding.SqlType);
        const SQLRETURN code = VqOdbc::SQLBindParameter(
            m_handle, number, binding.InputOutputType, buffer.ValueType(), sqlType, buffer.ColumnSize(),
            binding.DecimalDigits, buffer.ValuePointer(), buffer.BufferLength(), buffer.IndicatorPointer());
        if (!Succeeded(code))
            throw ExceptionBase(
                code, L"Failed to bind the parameter [" + std::to_wstring(number) + L"] to a statement handle", Self());
    }
}

void Statement::SetExecuteObserver(std::function<void(const std::wstring&)> observer)
{
    m_observer = std::move(observer);
}

void Statement::SetRule(std::shared_ptr<const StatementRule> rule)
{
    m_rule = std::move(rule);
}

}  // namespace Orvalin::Rdbms
