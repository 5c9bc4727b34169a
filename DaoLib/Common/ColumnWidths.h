#pragma once
// The widths of the repository's text columns, as the table descriptions
// give them, and the one check every text written to the repository passes
// before its statement is sent: a value wider than its column is refused
// here, naming the column, rather than truncated, refused part-way or
// written so that the table can no longer be read.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Orvalin::Dao {

// The refusal of a text wider than its column: a fault of the value given,
// not of the repository.
class ColumnWidthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The width of the table's text column in UTF-16 units (the table named
// without its schema); none for a column that is not text or not described.
std::optional<std::size_t> TextColumnWidth(std::wstring_view table, std::wstring_view column);

// Fails with ColumnWidthError when the value is longer, in UTF-16 units, than
// the column takes: "The value of <table>.<column> is <length> characters
// long, counted in UTF-16 units; the column takes at most <width>".
void RequireFitsColumn(std::wstring_view table, std::wstring_view column, std::wstring_view value);

// The value as a quoted SQL literal for the column (QuoteSqlString), once it
// passed RequireFitsColumn.
std::wstring QuotedColumnText(std::wstring_view table, std::wstring_view column, const std::wstring& value);

}  // namespace Orvalin::Dao
