#pragma once
// The exception of a failed ODBC call made by the Rdbms classes, and the
// diagnostic records it carries.
#include <sql.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvalin {

// The what() text of any standard exception (UTF-8) as a wide text.
std::wstring WideExceptionMessage(const std::exception& error);

namespace Rdbms {

class Environment;
class Connection;
class Statement;

struct DiagnosticRecord {
    std::wstring SqlState;  // the five SQLSTATE characters
    std::int32_t NativeError = 0;
    std::wstring Message;
};

// Every record of one handle (handle type 1 environment, 2 connection,
// 3 statement), from record 1 until SQLGetDiagRecW returns anything but
// SQL_SUCCESS. Never throws for an ODBC reason.
std::vector<DiagnosticRecord> CollectDiagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle);
// Whether a SQLSTATE says that an open connection is gone: class 08
// (connection exception), except the states of a connection being made
// (08001 unable to connect, 08002 name in use, 08004 rejected by the server).
bool IsConnectionLostState(const std::wstring& sqlState);
// Whether the failure is an ODBC failure with such a state.
bool IsConnectionLostFailure(const std::exception& failure);

// Whether the failure is an ODBC failure that says the statement would
// break a unique key, as when another writer made the same name first:
// SQLSTATE 23505, or 23000 with a native code of a duplicate key (SQL Server
// 2627 and 2601, Oracle 1, Teradata 2801, 2802 and 2803); any other breach of
// integrity (a NULL, a foreign key) is not one.
bool IsUniqueKeyViolation(const std::exception& failure);
// Whether the failure is an ODBC failure that says a table or view the
// statement names does not exist: SQLSTATE 42S02 or 42P01, or a native code
// of it (SQL Server 208, Oracle 942, Teradata 3807).
bool IsMissingTableFailure(const std::exception& failure);
// Whether the database ended the statement to break a deadlock between its
// session and another: SQLSTATE 40P01, or SQL Server's native 1205, Oracle's
// ORA-00060 or Teradata's 2631 with a state of class 40 or HY000. (Db2's
// SQL0911N tells a deadlock from a lock's time-out only by its reason code,
// and a repository on Db2 is refused at connect time.)
bool IsDeadlockVictim(const std::exception& failure);

// "[State=<sqlstate>, NativeError=<n>, Message=<text>]"
std::wstring FormatOdbcDiagnostics(const DiagnosticRecord& record);
// The records' texts joined by single line feeds; empty for no records.
std::wstring FormatDiagnosticRecords(const std::vector<DiagnosticRecord>& records);

// Text: "ReturnCode = <code>, Message = <message>", then, when there are
// records, a blank line and one line per record.
class ExceptionBase : public std::runtime_error {
public:
    ExceptionBase(SQLRETURN returnCode, const std::wstring& message, std::vector<DiagnosticRecord> records);
    // The records of the environment's, connection's or statement's handle.
    ExceptionBase(SQLRETURN returnCode, const std::wstring& message, const Environment& environment);
    ExceptionBase(SQLRETURN returnCode, const std::wstring& message,
                  const std::shared_ptr<const Connection>& connection);
    ExceptionBase(SQLRETURN returnCode, const std::wstring& message, const std::shared_ptr<const Statement>& statement);

    SQLRETURN ReturnCode() const noexcept { return m_returnCode; }
    const std::vector<DiagnosticRecord>& Records() const noexcept { return m_records; }

private:
    SQLRETURN m_returnCode;
    std::vector<DiagnosticRecord> m_records;
};

}  // namespace Rdbms
}  // namespace Orvalin
