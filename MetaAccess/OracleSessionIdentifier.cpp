#include "MetaAccess/OracleSessionIdentifier.h"

#include <sqlext.h>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {

void SetOracleSessionIdentifier(SQLHSTMT statement, const CString& userName)
{
    using namespace VqOdbc;
    SQLINTEGER returned = 0;
    SQLLEN indicator = 0;
    SQLBindParameter(statement, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &returned, 0, &indicator);
    std::u16string text = ToUtf16Units(L"{?=CALL DBMS_SESSION.set_identifier('" + EscapeSqlQuotes(userName) + L"')}");
    SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
}

}  // namespace Orvalin
