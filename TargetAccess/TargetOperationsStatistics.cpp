// Table statistics: the statements that collect a table's optimiser
// statistics (its attribute text in the repository), and the drop of the
// Teradata statistics that involve a column, found through dbc.StatsV.
// Names written between quotes in the catalog query have their quotes
// doubled.
#include <sqlext.h>

#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/StripSqlComments.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

constexpr int StatisticsAttributeRequest = 10;
constexpr std::size_t StatisticsColumnListWidth = 4002;
const wchar_t* const NoStatisticsToDrop = L"No Statistics on table to drop.";

// The column a drop is for: the last blank-separated word of the text.
CString StatisticsColumnName(const CString& text)
{
    const CString trimmed = TrimRightText(text);
    const std::size_t blank = trimmed.rfind(L' ');
    return TrimText(blank == CString::npos ? trimmed : trimmed.substr(blank));
}

}  // namespace

bool TargetOperations::CollectStatistics(structVqlObject& object, bool execute, CString& log)
{
    ClearDiagnostics();
    log.clear();
    if (metaCom == nullptr) {
        lastError = L"No repository access for the statistics.";
        log = lastError;
        return false;
    }
    CString text;
    int found = 0;
    if (!metaCom->GetTableAttributes(object.objKey, StatisticsAttributeRequest, text, found)) {
        TakeMetaComError();
        log = lastError;
        return false;
    }
    text = StripSqlComments(TrimText(text));
    if (found == 0 || text.empty()) {
        lastError.clear();
        return true;
    }
    if (!TableExists(object))
        return false;
    if (execute && object.existsInTarget == 0) {
        lastError = object.typeName + L" " + object.qualifiedName + L" does not exist.";
        log = lastError;
        return false;
    }

    bool failed = false;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = text.find(L';', at);
        CString statement = text.substr(at, end == CString::npos ? CString::npos : end - at);
        at = end == CString::npos ? text.size() + 1 : end + 1;
        if (statement.empty())
            continue;
        metaCom->StringSubstitutions(object, statement, false);
        statement += object.terminator;
        messageBuffer += statement + separator;
        if (!execute)
            continue;
        PooledConnection taken;
        if (!Acquire(object.connectionKey, taken))
            return false;
        if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, statement), statement,
                            L"Failure during Stats Collection", true, true, true, true, true)) {
            log += statement + L" Failed " + lastError + L"\r\n";
            failed = true;
            continue;
        }
        log += statement + L" executed successfully.\r\n";
        ReleaseConnection(taken.slot);
    }
    return !failed;
}

bool TargetOperations::DropStatistics(structVqlObject& object, const CString& columnText, bool execute)
{
    ClearDiagnostics();
    if (!TableExists(object))
        return false;
    if (execute && object.existsInTarget == 0) {
        lastError = object.typeName + L" " + object.qualifiedName + L" does not exist.";
        view->ShowError(lastError);
        return false;
    }
    const CString column = StatisticsColumnName(columnText);
    const CString terminator = MetaStatementTerminator();

    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return false;

    // Whether the statistics view is there at all.
    const CString probe =
        L"SELECT count(*) FROM dbc.TablesV WHERE UPPER(DatabaseName) = 'DBC' "
        L"AND UPPER(TableName) = 'STATSV'" +
        terminator;
    const CString probeFailure = L"Query to test for existence of DBC.StatsV failed, cannot test for STATISTICS!\n";
    if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, probe), probe, probeFailure, true, true, true, true,
                        true))
        return false;
    std::int32_t count = 0;
    {
        MetaBoundColumns counted;
        const std::size_t value = counted.AddInteger();
        counted.Bind(taken.statement);
        for (;;) {
            const SQLRETURN fetched = SQLFetch(taken.statement);
            if (fetched == SQL_NO_DATA)
                break;
            if (CheckOdbcResult(taken.slot, fetched, probe, probeFailure, true, true, true, true, true))
                return false;
            count = counted.Integer(value);
        }
        SQLFreeStmt(taken.statement, SQL_UNBIND);
        SQLFreeStmt(taken.statement, SQL_CLOSE);
    }
    if (count == 0) {
        ReleaseConnection(taken.slot);
        lastError = NoStatisticsToDrop;
        view->ShowError(lastError);
        return false;
    }

    const CString read = L"SELECT ColumnName FROM dbc.StatsV WHERE UPPER(DatabaseName) = UPPER('" +
                         EscapeSqlQuotes(object.database) + L"') AND UPPER(TableName) = UPPER('" +
                         EscapeSqlQuotes(object.name) + L"')" + terminator;
    if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, read), read,
                        L"Attempt to read Stats Columns has failed!\n", true, true, true, true, true))
        return false;
    std::vector<CString> drops;
    {
        MetaBoundColumns listed;
        const std::size_t columnList = listed.AddText(StatisticsColumnListWidth);
        listed.Bind(taken.statement);
        for (;;) {
            const SQLRETURN fetched = SQLFetch(taken.statement);
            if (fetched == SQL_NO_DATA)
                break;
            if (CheckOdbcResult(taken.slot, fetched, read, L"Attempt to fetch Stats Columns has failed!\n", true, true,
                                true, true, true))
                return false;
            const CString list = TrimText(listed.Text(columnList));
            if (list.empty())
                continue;
            for (const std::wstring& piece : SplitString(list, L','))
                if (EqualsIgnoreUpperCase(piece, column)) {
                    drops.push_back(list);
                    break;
                }
        }
        SQLFreeStmt(taken.statement, SQL_UNBIND);
        SQLFreeStmt(taken.statement, SQL_CLOSE);
    }
    if (drops.empty()) {
        ReleaseConnection(taken.slot);
        lastError = NoStatisticsToDrop;
        view->ShowError(lastError);
        return false;
    }

    for (const CString& entry : drops) {
        const CString sql =
            L"DROP STATS COLUMN(" + entry + L") ON " + object.database + L"." + object.name + terminator;
        messageBuffer += sql + separator;
        if (!execute)
            continue;
        if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, sql), sql,
                            L"Attempt to drop STATISTICS failed, cannot drop STATISTICS!\n", true, true, true, true,
                            true))
            return false;
        SQLFreeStmt(taken.statement, SQL_CLOSE);
    }
    ReleaseConnection(taken.slot);
    return true;
}

}  // namespace Orvalin::TargetAccess
