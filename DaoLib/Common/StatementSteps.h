#pragma once
// Steps that the data-access operations share: the select list of a row
// type, a change whose result says whether it touched a row, the key read
// back after an INSERT, and the times of each RDBMS written inline.
#include <sql.h>
#include <sqltypes.h>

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

namespace Orvalin::Dao {

// The row type's column names in binding order.
template <typename Row>
const std::vector<std::wstring>& ColumnNamesOf()
{
    static const std::vector<std::wstring> names = [] {
        Row row{};
        std::vector<std::wstring> list;
        for (const auto& binding : Row::GetColumnBindings(row))
            list.push_back(binding.ColumnName);
        return list;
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
                                         const Rdbms::IMetadataRepository& settings, std::wstring_view table,
                                         const std::wstring& condition)
{
    std::wstring sql = L"SELECT " + ColumnListOf<Row>() + L"\nFROM " + settings.TablePrefix();
    sql.append(table);
    sql += L"\n" + condition + settings.StatementTerminator();
    return MakeRdbmsRowSet<Row>(statement, sql);
}

// Runs an UPDATE, DELETE or INSERT; false exactly when the database reports
// that it touched no row.
bool ExecChanging(Rdbms::IStatement& statement, const std::wstring& sql);

// One 32-bit integer read by a query: bound before the query runs, fetched
// once; nothing when the query or its fetch gives no row. A NULL value fails
// with "Can't access null object", one of another size with "Data is not
// valid". The buffer lives here only, so its binding is removed again before
// returning.
std::optional<std::int32_t> ReadSingleInteger(Rdbms::IStatement& statement, const std::wstring& query);

// The key of a row just inserted: the key query run on the same statement
// (ReadSingleInteger); -1 when it gives no row.
std::int32_t ReadBackKey(Rdbms::IStatement& statement, const std::wstring& keyQuery);

// How an INSERT leaves its key to the database and reads it back: SQL Server
// and Db2 leave the key column out and ask for the identity made last;
// Oracle writes the next value of the table's sequence (named without the
// schema prefix) and reads its current value; Teradata writes NULL and
// finds the row through the caller's query.
struct GeneratedKey {
    std::wstring column;  // "<key column>, ", or empty when left out
    std::wstring value;   // its value followed by ", ", or empty
    std::wstring query;   // the key query, without the terminator
};
GeneratedKey GeneratedKeyOf(DaoClassVariant variant, const std::wstring& keyColumn, const std::wstring& sequence,
                            const std::wstring& teradataQuery);

// The database's current time: "CURRENT TIMESTAMP" (Db2), "SYSDATE" (Oracle),
// "GETDATE()" (SQL Server), "CURRENT_TIMESTAMP" (Teradata).
std::wstring CurrentTimeText(DaoClassVariant variant);

// A moment before the current time: one day before on Db2, Oracle and SQL
// Server, one second before on Teradata.
std::wstring BackDatedTimeText(DaoClassVariant variant);

// A NULL timestamp in an INSERT: Db2 wants its type.
std::wstring NullTimestampText(DaoClassVariant variant);

// A timestamp value written inline: quoted with seven fraction digits on Db2,
// three on SQL Server and Teradata; on Oracle the TO_DATE expression, which
// has no fraction.
std::wstring TimestampValueText(DaoClassVariant variant, const SQL_TIMESTAMP_STRUCT& value);

}  // namespace Orvalin::Dao
