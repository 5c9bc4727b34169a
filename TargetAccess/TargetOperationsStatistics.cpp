// Table statistics: the statements that collect a table's optimiser
// statistics (its attribute text in the repository), and the drop of the
// Teradata statistics that involve a column, found through dbc.StatsV.
#include <sqlext.h>

#include <optional>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/StripSqlComments.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/ObjectSql.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

constexpr int StatisticsAttributeRequest = 10;
constexpr std::size_t StatisticsColumnListWidth = 4002;
// Shown both when the statistics view is absent and when no entry of the table names the column.
const wchar_t* const NoStatisticsToDrop = L"No Statistics on table to drop.";

// The column a drop is for: the last blank-separated word of the text.
CString StatisticsColumnName(const CString& text)
{
    // Trailing blanks go first, or the last blank would stand after the name and the result would
    // be empty. "Column CUST_ID  " gives "CUST_ID".
    const CString trimmed = TrimRightText(text);
    const std::size_t blank = trimmed.rfind(L' ');
    return TrimText(blank == CString::npos ? trimmed : trimmed.substr(blank));
}

}  // namespace

// With execute off the statements are composed but not sent. A failed statement is logged and the
// next one still runs, so the result is true only when none failed; failing to get a connection
// ends the run at once.
bool TargetOperations::CollectStatistics(structVqlObject& object, bool execute, CString& log)
try {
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
    // Comments are removed before the split below, so a semicolon inside one cannot cut a
    // statement in two.
    text = StripSqlComments(TrimText(text));
    // A table with no statistics text counts as success, with an empty log and no error left
    // behind.
    if (found == 0 || text.empty()) {
        lastError.clear();
        return true;
    }
    // The return value tells whether the check could be made; whether the table is there is read
    // from existsInTarget.
    if (!TableExists(object))
        return false;
    // Absence matters only when the statements are to run, so they can still be composed for a
    // table not yet created.
    if (execute && object.existsInTarget == 0) {
        lastError = object.typeName + L" " + object.qualifiedName + L" does not exist.";
        log = lastError;
        return false;
    }

    const ObjectSql take(object);
    bool failed = false;
    for (TargetSql statement : take(TargetField::StatisticsStatements, text).Split(L";")) {
        if (statement.empty())
            continue;
        // Tokens are replaced after the split, so a semicolon in a substituted text does not start
        // a new statement. The split took the terminators away, hence the one added next.
        metaCom->StringSubstitutions(object, statement, false);
        statement += take.Terminator();
        Compose(statement);
        if (!execute)
            continue;
        PooledConnection taken;
        if (!Acquire(object.connectionKey, taken))
            return false;
        if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, statement), statement.Text(),
                            L"Failure during Stats Collection", true, true, true, true, true)) {
            log += statement.Text() + L" Failed " + lastError + L"\r\n";
            failed = true;
            continue;
        }
        log += statement.Text() + L" executed successfully.\r\n";
        ReleaseConnection(taken.slot);
    }
    return !failed;
} catch (const TargetValueRefused& refusal) {
    // Added to the log rather than replacing it, so the lines of statements that already ran are
    // kept.
    log += refusal.Refusal();
    return Refused(refusal);
}

// With execute off the catalog is still queried over the connection, and just the DROP statements
// are held back from running.
bool TargetOperations::DropStatistics(structVqlObject& object, const CString& columnText, bool execute)
try {
    ClearDiagnostics();
    if (!TableExists(object))
        return false;
    if (execute && object.existsInTarget == 0) {
        lastError = object.typeName + L" " + object.qualifiedName + L" does not exist.";
        view->ShowError(lastError);
        return false;
    }
    const CString column = StatisticsColumnName(columnText);
    // Ended as the repository's statements are.
    const TargetSql terminator = MetaStatementTerminator().empty() ? TargetSql() : TargetSql(L";");
    const ObjectSql take(object);
    // The names are needed in two forms: Catalogued for comparison with the view's columns here,
    // and as identifiers in the DROP statement for table below.
    const TargetSql read = L"SELECT ColumnName FROM dbc.StatsV WHERE DatabaseName = " +
                           take.Catalogued(TargetField::TargetDatabase, object.database) + L" AND TableName = " +
                           take.Catalogued(TargetField::ObjectName, object.name) + terminator;
    const TargetSql table =
        take(TargetField::TargetDatabase, object.database) + L"." + take(TargetField::ObjectName, object.name);

    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return false;

    // Whether the statistics view is there at all.
    const TargetSql probe =
        L"SELECT count(*) FROM dbc.TablesV WHERE UPPER(DatabaseName) = 'DBC' "
        L"AND UPPER(TableName) = 'STATSV'" +
        terminator;
    const CString probeFailure = L"Query to test for existence of DBC.StatsV failed, cannot test for STATISTICS!\n";
    if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, probe), probe.Text(), probeFailure, true, true, true,
                        true, true))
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
            if (CheckOdbcResult(taken.slot, fetched, probe.Text(), probeFailure, true, true, true, true, true))
                return false;
            count = counted.Integer(value);
        }
        // The bound buffer dies with this block, so it is unbound before the handle is used again.
        // The cursor is closed because the same handle runs the next query, which an open cursor
        // would make fail.
        SQLFreeStmt(taken.statement, SQL_UNBIND);
        SQLFreeStmt(taken.statement, SQL_CLOSE);
    }
    if (count == 0) {
        ReleaseConnection(taken.slot);
        lastError = NoStatisticsToDrop;
        view->ShowError(lastError);
        return false;
    }

    if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, read), read.Text(),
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
            if (CheckOdbcResult(taken.slot, fetched, read.Text(), L"Attempt to fetch Stats Columns has failed!\n", true,
                                true, true, true, true))
                return false;
            const CString list = TrimText(listed.Text(columnList));
            if (list.empty())
                continue;
            // An entry may cover several columns, and one match takes the whole list: for CUST_ID
            // the entry "CUST_ID,ORDER_DT" is kept complete. Whole names are compared, so ID does
            // not match CUST_ID, and the break keeps an entry from being added twice.
            for (const std::wstring& piece : SplitString(list, L','))
                if (EqualsIgnoreUpperCase(piece, column)) {
                    drops.push_back(list);
                    break;
                }
        }
        SQLFreeStmt(taken.statement, SQL_UNBIND);
        SQLFreeStmt(taken.statement, SQL_CLOSE);
    }
    // All entries have been read and the cursor closed before the first drop, so the drops can
    // reuse the handle.
    if (drops.empty()) {
        ReleaseConnection(taken.slot);
        lastError = NoStatisticsToDrop;
        view->ShowError(lastError);
        return false;
    }

    // Each list of the catalog's names written as names; one that holds a
    // name no statement can write is not dropped.
    std::vector<TargetSql> statements;
    for (const CString& entry : drops) {
        TargetSql list;
        bool written = true;
        for (const std::wstring& piece : SplitString(entry, L',')) {
            const std::optional<TargetSql> name =
                TargetFieldSql(RdbmsType::Teradata, TargetField::CatalogName, TrimText(piece));
            // Once false this stays false, so a single name that cannot be written rules out the
            // whole entry rather than shortening its column list.
            written = written && name.has_value();
            if (name)
                list += (list.empty() ? TargetSql() : TargetSql(L",")) + *name;
        }
        if (written)
            statements.push_back(L"DROP STATS COLUMN(" + list + L") ON " + table + terminator);
    }
    for (const TargetSql& sql : statements) {
        Compose(sql);
        if (!execute)
            continue;
        // Unlike the collection of statistics, the first drop that fails ends the method and the
        // remaining ones are not tried.
        if (CheckOdbcResult(taken.slot, ExecuteText(taken.statement, sql), sql.Text(),
                            L"Attempt to drop STATISTICS failed, cannot drop STATISTICS!\n", true, true, true, true,
                            true))
            return false;
        SQLFreeStmt(taken.statement, SQL_CLOSE);
    }
    ReleaseConnection(taken.slot);
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

}  // namespace Orvalin::TargetAccess
