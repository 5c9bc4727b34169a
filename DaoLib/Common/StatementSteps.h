#pragma once
// Steps that the data-access operations share: the select list of a row
// type, a change whose result says whether it touched a row, the key read
// back after an INSERT, and the times of each RDBMS written inline.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Dao {

// The row type's column names in binding order joined with ", ": the select
// list of its queries and the column list of its version copies.
template <typename Row>
const std::wstring& ColumnListOf()
{
    static const std::wstring list = [] {
        Row row{};
        std::vector<std::wstring> names;
        for (const auto& binding : Row::GetColumnBindings(row))
            names.push_back(binding.ColumnName);
        return JoinWithCommaSpace(names);
    }();
    return list;
}

// Runs an UPDATE, DELETE or INSERT; false exactly when the database reports
// that it touched no row.
bool ExecChanging(Rdbms::IStatement& statement, const std::wstring& sql);

// A query of one 32-bit integer (a count, a key): runs it on the statement
// into one bound buffer and fetches once; nothing when the query or its fetch
// gives no row. NULL fails with "Can't access null object". The buffer lives
// here only, so its binding is removed again before returning.
std::optional<std::int32_t> ReadSingleInteger(Rdbms::IStatement& statement, const std::wstring& query);

// The key of a row just inserted, read by the key query as ReadSingleInteger
// reads it; -1 when it gives no row.
std::int32_t ReadBackKey(Rdbms::IStatement& statement, const std::wstring& keyQuery);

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
