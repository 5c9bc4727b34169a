#pragma once
// Queries that answer with one value (a count, a generated key, a tablespace
// name) and select lists written from a row's bindings.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/Rdbms.h"

namespace Orvalin::Dao {

// The bindings' column texts joined by ", ", in binding order: the select list
// whose items meet the row's buffers by position.
std::wstring SelectList(const std::vector<Rdbms::ColumnBinding>& bindings);

template <typename Row>
std::wstring SelectListOf()
{
    Row row;
    return SelectList(Row::GetColumnBindings(row));
}

// Runs sql with an integer buffer bound to its first column and reads the
// first row. No value when the execution or the first fetch reported no data;
// a NULL value throws std::logic_error "Can't access null object". The
// buffer lives only for the call: the statement is left without bindings.
std::optional<std::int32_t> ReadSingleInteger(const std::shared_ptr<Rdbms::IStatement>& statement,
                                              const std::wstring& sql);

// As ReadSingleInteger for a text column of the given width, bound under the
// given name; a NULL text reads as an empty text.
std::optional<std::wstring> ReadSingleText(const std::shared_ptr<Rdbms::IStatement>& statement, const std::wstring& sql,
                                           const std::wstring& columnName, std::uint64_t width);

}  // namespace Orvalin::Dao
