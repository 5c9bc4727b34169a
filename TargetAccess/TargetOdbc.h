#pragma once
// The few ODBC steps the target operations' files share: a statement text
// run through the dispatcher (with the count of those that may change a
// target's tables), a text of a UTF-16 buffer, an information text of a
// connection.
#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "CommonLib/CString.h"
#include "CommonLib/TargetSql.h"

namespace Orvalin::TargetAccess {

inline bool OdbcSucceeded(SQLRETURN code)
{
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

// -1 (error) or -2 (invalid handle): what the pool takes for a connection
// or statement that is gone.
inline bool OdbcFailedHard(SQLRETURN code)
{
    return code == SQL_ERROR || code == SQL_INVALID_HANDLE;
}

// The program's only ways of sending a text to a target: each takes a
// statement made of checked parts only (TargetSql), never a text.
//
// SQLExecDirectW of the statement, null-terminated. A statement that may
// change which tables a target has (anything but a comment or an index
// creation) is counted in CatalogChangeCount before it is sent. A statement
// that the command's cancel ended raises "Operation has been cancelled"
// (VqOdbc::ThrowIfCancelledCall).
SQLRETURN ExecuteText(SQLHSTMT statement, const TargetSql& sql);
// The same for a statement already in the UTF-16 units the driver takes, so
// that a long text (a procedure of many lines) is held in no other form while
// it is sent.
SQLRETURN ExecuteUnits(SQLHSTMT statement, const TargetUnits& units);
// The same for a read of our own (a catalog query) that changes no tables:
// not counted.
SQLRETURN ExecuteCatalogRead(SQLHSTMT statement, const TargetSql& sql);
// How many statements of this process that may have changed a target's
// tables ExecuteText has sent: a reader of a target's catalog that holds
// what it read knows it is stale when the count moved.
std::uint64_t CatalogChangeCount();
// Whether a statement text leaves the target's list of tables as it is, by
// its leading words: COMMENT, or CREATE [UNIQUE|CLUSTERED|NONCLUSTERED|
// BITMAP] INDEX.
bool LeavesTablesAlone(const CString& sql);

// The text of a buffer of `capacity` units, up to its first zero.
CString UnitsText(const SQLWCHAR* units, std::size_t capacity);

// SQLGetInfoW of a text into a buffer of `bufferBytes`; the text when the
// call returns 0 or 1 with a length above 0, else empty. The call's result
// goes to `result` when given.
CString InfoText(SQLHDBC connection, SQLUSMALLINT infoType, std::size_t bufferBytes, SQLRETURN* result = nullptr);

}  // namespace Orvalin::TargetAccess
