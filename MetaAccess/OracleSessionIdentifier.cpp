#include "MetaAccess/OracleSessionIdentifier.h"

#include <sqlext.h>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {

void SetOracleSessionIdentifier(SQLHSTMT statement, const CString& userName)
{
    using namespace VqOdbc;
    // A procedure: asked for a return value, Oracle refuses the call
    // (PLS-00222) and the identifier stays unset.
    std::u16string text = ToUtf16Units(L"{CALL DBMS_SESSION.set_identifier('" + EscapeSqlQuotes(userName) + L"')}");
    SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
}

}  // namespace Orvalin
