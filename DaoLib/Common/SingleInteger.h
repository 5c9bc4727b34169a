#pragma once
// Queries that answer one 32-bit integer: counts, maxima and the keys a table
// generated. The value is bound under an empty column name; the binding and
// the cursor are gone again when the read returns, so no buffer of a finished
// read stays bound to the shared statement.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ColumnTypes.h"

namespace Orvalin::Dao {

struct SingleIntegerRow {
    IntegerColumn value;
    static std::vector<Rdbms::ColumnBinding> GetColumnBindings(SingleIntegerRow& row) { return {{L"", &row.value}}; }
};

// The first column of the first row as its buffer, NULL included; no value
// when the statement or its first fetch reports no data. A value of another
// length than 4 bytes fails with "Data is not valid".
inline std::optional<IntegerColumn> QuerySingleInteger(const std::shared_ptr<Rdbms::IStatement>& statement,
                                                       const std::wstring& sql)
{
    if (!statement)
        throw std::runtime_error("Empty statement object used in iterator");
    if (statement->ExecDirect(sql) == Rdbms::SqlResult::NoData)
        return std::nullopt;
    RdbmsRowSet<SingleIntegerRow> rows(statement);
    if (rows.FetchFirst())
        return std::nullopt;
    return rows.Current().value;
}

// As QuerySingleInteger, read as a value: NULL fails with "Can't access null
// object"; no row gives `none`.
inline std::int32_t QueryIntegerValue(const std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql,
                                      std::int32_t none)
{
    const auto value = QuerySingleInteger(statement, sql);
    return value ? value->Value() : none;
}

}  // namespace Orvalin::Dao
