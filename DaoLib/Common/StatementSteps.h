#pragma once
// Steps that the data-access operations share: the select list of a row
// type, the rows of one table, a change whose result says whether it touched
// a row, queries that answer one value (counts, maxima, the key read back
// after an INSERT, a name), and the times of each RDBMS written inline.
#include <sql.h>
#include <sqltypes.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ColumnTypes.h"

namespace Orvalin::Dao {

// The bindings' column names in binding order.
std::vector<std::wstring> ColumnNamesOf(const std::vector<Rdbms::ColumnBinding>& bindings);

// The bindings' column names joined with ", ": the select list whose items
// meet the buffers by position, for row types whose bindings need more than
// the row (a column prefix, an object type).
inline std::wstring ColumnListOf(const std::vector<Rdbms::ColumnBinding>& bindings)
{
    return JoinWithCommaSpace(ColumnNamesOf(bindings));
}

// The row type's column names in binding order.
template <typename Row>
const std::vector<std::wstring>& ColumnNamesOf()
{
    static const std::vector<std::wstring> names = [] {
        Row row{};
        return ColumnNamesOf(Row::GetColumnBindings(row));
    }();
    return names;
}

// The row type's column names in binding order joined with ", ": the select
// list of its queries and the column list of its version copies.
template <typename Row>
const std::wstring& ColumnListOf()
{
    static const std::wstring list = JoinWithCommaSpace(ColumnNamesOf<Row>());
    return list;
}

// The rows of one repository table: "SELECT <select list>\nFROM <prefix><table>\n"
// followed by the condition (which may be empty) and the terminator; the rows
// come positioned on the first.
template <typename Row>
std::shared_ptr<IRowSet<Row>> SelectRows(const std::shared_ptr<Rdbms::IStatement>& statement,
                                         const Rdbms::IRepositorySettings& settings, std::wstring_view table,
                                         const std::wstring& condition)
{
    std::wstring sql = L"SELECT " + ColumnListOf<Row>() + L"\nFROM " + settings.TablePrefix();
    sql.append(table);
    sql += L"\n" + condition + settings.StatementTerminator();
    return MakeRdbmsRowSet<Row>(statement, sql);
}

// Runs an UPDATE, DELETE or INSERT; false exactly when the database reports
// that it touched no row: by no data, or by a row count of 0, which is how
// drivers answer the program's ODBC 2 environment. A count the driver cannot
// give says nothing, and counts as touched.
bool ExecChanging(Rdbms::IStatement& statement, const std::wstring& sql);

// The key column an INSERT lists first, and its value, for a key the
// database makes: Oracle takes the next value of the table's sequence (named
// without the schema prefix), Teradata's identity column fills in for an
// explicit NULL, SQL Server and Db2 leave the column out. Each text is empty
// or ends with ", ".
struct MadeKey {
    std::wstring column;
    std::wstring value;
};
MadeKey MadeKeyOf(DaoClassVariant variant, const std::wstring& keyColumn, const std::wstring& sequence);

// The query that reads back a key the database made: the last identity on SQL
// Server and Db2, the sequence's current value on Oracle; Teradata has
// neither, and `teradataLookup` finds the new row again.
std::wstring MadeKeyQuery(DaoClassVariant variant, const std::wstring& sequence, const std::wstring& teradataLookup);

// The first column of the first row of a query that answers one 32-bit
// integer, NULL included; no value when the query or its first fetch gives no
// row. The buffer lives here only: its binding and the cursor are gone again
// when this returns, so the shared statement holds nothing of a finished read.
std::optional<IntegerColumn> QuerySingleInteger(Rdbms::IStatement& statement, const std::wstring& query);

// As QuerySingleInteger for a request of writes followed by the query, sent
// as one: the value comes from its first result with columns. For what only
// the request that made it can read (SQL Server's SCOPE_IDENTITY()).
std::optional<IntegerColumn> QuerySingleIntegerAfterWrites(Rdbms::IStatement& statement, const std::wstring& request);

// The first column of the first `limit` rows of a query that answers 32-bit
// integers, NULLs included: for callers that must know whether a query meant
// to answer one row answered none or more than one.
std::vector<IntegerColumn> QueryIntegerRows(Rdbms::IStatement& statement, const std::wstring& query, std::size_t limit);

// As QuerySingleInteger for a text column `width` UTF-16 units wide, bound
// under `columnName` (the name a failure reports); a NULL reads as an empty
// text.
std::optional<std::wstring> QuerySingleText(Rdbms::IStatement& statement, const std::wstring& query,
                                            const std::wstring& columnName, std::uint64_t width);

// As QuerySingleText for the first `count` columns of the first row, each
// bound without a name; no value when there is no row.
std::optional<std::vector<std::wstring>> QueryTextRow(Rdbms::IStatement& statement, const std::wstring& query,
                                                      std::size_t count, std::uint64_t width);

// As QuerySingleInteger, read as a value: `none` when there is no row; a NULL
// fails with "Can't access null object".
std::int32_t QueryIntegerValue(Rdbms::IStatement& statement, const std::wstring& query, std::int32_t none);

// The key of a row just inserted, read by the key query on the same
// statement: -1 when the query or its fetch gives no row.
std::int32_t ReadBackKey(Rdbms::IStatement& statement, const std::wstring& keyQuery);

// The database's current time: "CURRENT TIMESTAMP" (Db2), "SYSDATE" (Oracle),
// "GETDATE()" (SQL Server), "CURRENT_TIMESTAMP" (Teradata).
std::wstring CurrentTimeText(DaoClassVariant variant);

// A moment before the current time: one day before on Db2, Oracle and SQL
// Server, one second before on Teradata.
std::wstring BackDatedTimeText(DaoClassVariant variant);

// A NULL timestamp in an INSERT: Db2 wants its type.
std::wstring NullTimestampText(DaoClassVariant variant);

// The fraction digits of a timestamp written as quoted text where the
// statement writes seven: six on Teradata, whose TIMESTAMP holds no more and
// refuses a text with more.
std::int32_t QuotedTimestampDigits(DaoClassVariant variant);

// A timestamp value written inline: quoted with seven fraction digits on Db2,
// three on SQL Server and Teradata; on Oracle the TO_DATE expression, which
// has no fraction.
std::wstring TimestampValueText(DaoClassVariant variant, const SQL_TIMESTAMP_STRUCT& value);

// A timestamp written inline between quotes with `fractionWidth` fraction
// digits. On SQL Server in the ISO 8601 form 'YYYY-MM-DDThh:mm:ss.fff', which
// its datetime reads the same under every login language (with a blank for
// the T, a login whose language puts the day first reads the day and month
// the other way round, or refuses a day above 12), and with at most the 3
// fraction digits a datetime takes; on Teradata with at most the 6 its
// TIMESTAMP takes.
std::wstring InlineTimestampText(DaoClassVariant variant, const SQL_TIMESTAMP_STRUCT& value,
                                 std::int32_t fractionWidth);

// The local time of a moment (seconds since 1970), in whole seconds, as a
// timestamp value.
SQL_TIMESTAMP_STRUCT LocalTimestamp(std::int64_t secondsSince1970);

}  // namespace Orvalin::Dao
