#include "TargetAccess/TargetOdbc.h"

#include <algorithm>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin::TargetAccess {

SQLRETURN ExecuteText(SQLHSTMT statement, const CString& sql)
{
    std::u16string text = ToUtf16Units(sql);
    return VqOdbc::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
}

CString UnitsText(const SQLWCHAR* units, std::size_t capacity)
{
    std::size_t length = 0;
    while (length < capacity && units[length] != 0)
        ++length;
    return FromUtf16Units(reinterpret_cast<const char16_t*>(units), length);
}

CString InfoText(SQLHDBC connection, SQLUSMALLINT infoType, std::size_t bufferBytes, SQLRETURN* result)
{
    std::vector<SQLWCHAR> buffer(bufferBytes / sizeof(SQLWCHAR), 0);
    SQLSMALLINT length = 0;
    const SQLRETURN code = VqOdbc::SQLGetInfoW(connection, infoType, buffer.data(),
                                               static_cast<SQLSMALLINT>(buffer.size() * sizeof(SQLWCHAR)), &length);
    if (result != nullptr)
        *result = code;
    if (!OdbcSucceeded(code) || length <= 0)
        return {};
    return UnitsText(buffer.data(),
                     std::min<std::size_t>(static_cast<std::size_t>(length) / sizeof(SQLWCHAR), buffer.size() - 1));
}

}  // namespace Orvalin::TargetAccess
