#pragma once
// Steps of the listings of projects, groups and their members: the objects
// of projects, the order of a listing and key lists without repeats.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/ListingTypes.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"

namespace Orvalin::Dao {

// The table-like object types, in the order the listings of the objects in
// projects name them.
extern const wchar_t* const TableObjectTypeKeys;

// Runs a listing query and hands each of its rows to `take`, in order; a
// query that reports no data has none. The row's buffers are bound only
// while this runs.
template <typename Row, typename Take>
void ForEachRow(const std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql, Take take)
{
    if (!statement)
        throw std::runtime_error("Empty statement object used in iterator");
    if (statement->ExecDirect(sql) == Rdbms::SqlResult::NoData)
        return;
    RdbmsRowSet<Row> rows(statement);
    for (rows.FetchFirst(); !rows.AtEnd(); rows.MoveNext())
        take(std::as_const(rows).Current());
}

// Runs a query whose select list is oo_obj_key, oo_type_key, oo_name and
// reads every row; no data gives an empty list. A NULL key or type key fails
// with "Can't access null object", a NULL name reads as empty.
std::vector<ObjectKeyTypeName> ReadObjectListing(const std::shared_ptr<Rdbms::IStatement>& statement,
                                                 const std::wstring& sql);

// "ORDER BY <key column> ASC|DESC" for a sort order, "ORDER BY <description
// column>" without one.
std::wstring OrderByKeyOrDescription(const std::optional<SortOrder>& order, const std::wstring& keyColumn,
                                     const std::wstring& descriptionColumn);

// The texts with each repeat dropped but its last, in the order that leaves.
std::vector<std::wstring> KeepLastOccurrences(const std::vector<std::wstring>& texts);

}  // namespace Orvalin::Dao
