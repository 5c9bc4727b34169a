#pragma once
// Every new statement of a connection to an Oracle database names the
// session after the login, so that the database's own views show whose work
// it is: the repository's statements and the target operations' alike.
#include <sql.h>

#include "CommonLib/CString.h"

namespace Orvalin {

// Runs DBMS_SESSION.set_identifier with the user name on the statement and
// leaves the statement closed, unbound and without parameters; its failure
// is ignored.
void SetOracleSessionIdentifier(SQLHSTMT statement, const CString& userName);

}  // namespace Orvalin
