/*
 * Runs one select on a statement slot of its own and leaves the first row in the caller's columns.
 * Every path that opened a slot also gives it back, so the caller never closes one.
 */
#include "MetaAccess/MetaFirstRow.h"

#include <sqlext.h>

#include <string>

#include "CommonLib/TextConversion.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {

MetaFirstRow ReadFirstMetaRow(CVqlMetaCom& meta, const CString& sql, MetaBoundColumns& columns,
                              const CString* failureMessage)
{
    int slot = 0;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    if (!meta.OpenMetaStatement(slot, environment, connection, statement))
        return MetaFirstRow::NoSlot;
    std::u16string text = ToUtf16Units(sql);
    const SQLRETURN executed = VqOdbc::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                      static_cast<SQLINTEGER>(text.size()));
    const bool ran = executed == SQL_SUCCESS || executed == SQL_SUCCESS_WITH_INFO;
    if (failureMessage != nullptr) {
        // The flags include the one that closes the slot on an error, so this branch does not
        // close it; the silent branch below has to.
        if (meta.ReportOdbcError(slot, executed, sql, *failureMessage, true, true, true, true, true))
            return MetaFirstRow::Failed;
    } else if (!ran) {
        meta.CloseMetaStatement(slot);
        return MetaFirstRow::Failed;
    }
    columns.Bind(statement);
    const SQLRETURN fetched = VqOdbc::SQLFetch(statement);
    // The slot can go before the values are read: the fetch has already put them in the buffers of
    // `columns`.
    meta.CloseMetaStatement(slot);
    return fetched == SQL_SUCCESS || fetched == SQL_SUCCESS_WITH_INFO ? MetaFirstRow::Read : MetaFirstRow::NoRow;
}

}  // namespace Orvalin
