/*
 * Turns a failed ODBC call into an exception that carries the driver's diagnostic records, and
 * classifies such exceptions by those records. The constructors taking an environment, connection
 * or statement first read the records from its handle, then delegate to the one that composes the
 * text. The predicates taking an exception work from the stored records, not from the text, so
 * they need the exception object itself and not just its message.
 */
#include "RdbmsLib/ExceptionBase.h"

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/Connection.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/Statement.h"

#include <array>

namespace Orvalin {

std::wstring WideExceptionMessage(const std::exception& error)
{
    return Utf8ToUtf16(error.what());
}

namespace Rdbms {
namespace {

std::wstring FromUnits(const SQLWCHAR* units, std::size_t count)
{
    return FromUtf16Units(reinterpret_cast<const char16_t*>(units), count);
}

// The cancel text replaces only what(); the exception still keeps its return code and records.
// Otherwise code -1 with message "Execute failed" and no records gives "ReturnCode = -1, Message =
// Execute failed". The result is UTF-8, which WideExceptionMessage relies on when it converts
// what() back.
std::string ComposeText(SQLRETURN returnCode, const std::wstring& message, const std::vector<DiagnosticRecord>& records)
{
    // A call the command's cancel ended (one that could not be ended in
    // place, a call into a server that stopped answering, above all) has not
    // failed: it says what a cancel says, and ends the operation as one.
    if (returnCode == SQL_ERROR && VqOdbc::LastCallCancelled())
        return VqOdbc::CancelledCallText();
    std::wstring text = L"ReturnCode = " + std::to_wstring(static_cast<int>(returnCode)) + L", Message = " + message;
    const std::wstring diagnostics = FormatDiagnosticRecords(records);
    if (!diagnostics.empty())
        text += L"\n\n" + diagnostics;
    return Utf16ToUtf8(text);
}

}  // namespace

std::vector<DiagnosticRecord> CollectDiagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::vector<DiagnosticRecord> records;
    // Read until the driver says there is nothing more: some drivers misbehave
    // when asked past the last record, and a record that did not fit the
    // buffer (SQL_SUCCESS_WITH_INFO) ends the list.
    for (SQLSMALLINT number = 1;; ++number) {
        std::array<SQLWCHAR, 6> state{};
        SQLINTEGER nativeError = 0;
        std::array<SQLWCHAR, 1024> message{};
        SQLSMALLINT length = 0;
        const SQLRETURN code =
            VqOdbc::SQLGetDiagRecW(handleType, handle, number, state.data(), &nativeError, message.data(),
                                   static_cast<SQLSMALLINT>(message.size()), &length);
        if (code != SQL_SUCCESS)
            break;
        // A state is at most five units plus a terminator; a shorter one ends at its first zero,
        // so an unfilled buffer gives an empty state.
        std::size_t stateLength = 0;
        while (stateLength < 5 && state[stateLength] != 0)
            ++stateLength;
        // The length comes from the driver, so it is held between 0 and 1023 before it is used to
        // read the buffer: -1 becomes 0, and 5000 becomes 1023.
        const std::size_t messageLength =
            std::min<std::size_t>(length < 0 ? 0 : static_cast<std::size_t>(length), message.size() - 1);
        records.push_back(
            {FromUnits(state.data(), stateLength), nativeError, FromUnits(message.data(), messageLength)});
        // 32767 is the largest SQLSMALLINT, so the loop ends here before the increment could leave
        // the type's range.
        if (number == 32767)
            break;
    }
    return records;
}

namespace {

// One matching record is enough, wherever it stands in the list. An exception of another type, or
// one without records, gives false.
template <typename Says>
bool AnyRecordSays(const std::exception& failure, Says says)
{
    const auto* odbc = dynamic_cast<const ExceptionBase*>(&failure);
    if (odbc == nullptr)
        return false;
    for (const DiagnosticRecord& record : odbc->Records()) {
        if (says(record))
            return true;
    }
    return false;
}

}  // namespace

// The length test keeps out empty or cut-off states. "08S01" counts as lost, while "08001" does
// not, because there was no open connection to lose.
bool IsConnectionLostState(const std::wstring& sqlState)
{
    return sqlState.size() == 5 && sqlState.compare(0, 2, L"08") == 0 && sqlState != L"08001" && sqlState != L"08002" &&
           sqlState != L"08004";
}

bool IsConnectionLostFailure(const std::exception& failure)
{
    return AnyRecordSays(failure,
                         [](const DiagnosticRecord& record) { return IsConnectionLostState(record.SqlState); });
}

bool IsUniqueKeyViolation(const std::exception& failure)
{
    return AnyRecordSays(failure, [](const DiagnosticRecord& record) {
        if (record.SqlState == L"23505")
            return true;
        // 23000 covers integrity breaches in general, so the native code has to decide. The codes
        // belong to different databases and are not checked against the one in use; a small number
        // such as 1 means a duplicate key only together with this state.
        if (record.SqlState != L"23000")
            return false;
        switch (record.NativeError) {
            case 2627:  // SQL Server: a primary key or unique constraint
            case 2601:  // SQL Server: a unique index
            case 1:     // Oracle: ORA-00001
            case 2801:  // Teradata: a unique primary index
            case 2802:  // Teradata: a duplicate row
            case 2803:  // Teradata: a unique secondary index
                return true;
            default:
                return false;
        }
    });
}

bool IsMissingTableFailure(const std::exception& failure)
{
    // The native codes count only under class 42: 942 with state 42000 matches, 942 with HY000
    // does not. Comparing the first two characters also works on an empty state, which simply
    // fails to match.
    return AnyRecordSays(failure, [](const DiagnosticRecord& record) {
        return record.SqlState == L"42S02" || record.SqlState == L"42P01" ||
               (record.SqlState.compare(0, 2, L"42") == 0 &&
                (record.NativeError == 208 || record.NativeError == 942 || record.NativeError == 3807));
    });
}

bool IsDeadlockVictim(const std::exception& failure)
{
    return AnyRecordSays(failure, [](const DiagnosticRecord& record) {
        if (record.SqlState == L"40P01")
            return true;
        // The state must agree as well, since another database may use the same number for
        // something else: 60 with HY000 is a deadlock, 60 with 42000 is not.
        switch (record.NativeError) {
            case 1205:  // SQL Server: chosen as the deadlock victim
            case 60:    // Oracle: ORA-00060
            case 2631:  // Teradata: transaction aborted by a deadlock
                return record.SqlState.compare(0, 2, L"40") == 0 || record.SqlState == L"HY000";
            default:
                return false;
        }
    });
}

std::wstring FormatOdbcDiagnostics(const DiagnosticRecord& record)
{
    return L"[State=" + record.SqlState + L", NativeError=" + std::to_wstring(record.NativeError) + L", Message=" +
           record.Message + L"]";
}

std::wstring FormatDiagnosticRecords(const std::vector<DiagnosticRecord>& records)
{
    std::wstring text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i != 0)
            text += L'\n';
        text += FormatOdbcDiagnostics(records[i]);
    }
    return text;
}

// The base class is initialised before the members, so the text is composed from the records
// before they are moved into m_records.
ExceptionBase::ExceptionBase(SQLRETURN returnCode, const std::wstring& message, std::vector<DiagnosticRecord> records)
    : std::runtime_error(ComposeText(returnCode, message, records)),
      m_returnCode(returnCode),
      m_records(std::move(records))
{}

// The records are read while the exception is being built. ODBC replaces a handle's diagnostics on
// later calls, so construct the exception before using the same handle again.
ExceptionBase::ExceptionBase(SQLRETURN returnCode, const std::wstring& message, const Environment& environment)
    : ExceptionBase(returnCode, message, CollectDiagnosticRecords(SQL_HANDLE_ENV, environment.Handle()))
{}

// A null connection is accepted: the exception then has no records, and its text no diagnostics
// part.
ExceptionBase::ExceptionBase(SQLRETURN returnCode, const std::wstring& message,
                             const std::shared_ptr<const Connection>& connection)
    : ExceptionBase(
          returnCode, message,
          connection ? CollectDiagnosticRecords(SQL_HANDLE_DBC, connection->Handle()) : std::vector<DiagnosticRecord>{})
{}

ExceptionBase::ExceptionBase(SQLRETURN returnCode, const std::wstring& message,
                             const std::shared_ptr<const Statement>& statement)
    : ExceptionBase(
          returnCode, message,
          statement ? CollectDiagnosticRecords(SQL_HANDLE_STMT, statement->Handle()) : std::vector<DiagnosticRecord>{})
{}

}  // namespace Rdbms
}  // namespace Orvalin
