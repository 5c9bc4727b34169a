#pragma once
// The widths of the repository's text columns, as the table descriptions
// give them, and the one check every text written to the repository passes
// before its statement is sent: a value wider than its column is refused
// here, naming the column, rather than truncated, refused part-way or
// written so that the table can no longer be read.
#include <cstddef>
#include <cstdint>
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

// The RDBMS type of the repository the texts are written to, whose limits
// the checks below hold besides the widths; set by the data-access factory
// of the repository connection (the program has one repository at a time).
// Until one is set, no RDBMS's limits apply.
void SetRepositoryRdbmsForTextChecks(std::int32_t rdbmsType);

// The most bytes an Oracle repository takes in one text literal and in one
// character column (VARCHAR2), counted in its character set, UTF-8.
inline constexpr std::size_t OracleTextBytes = 4000;

// Fails with ColumnWidthError when the value is longer, in UTF-16 units, than
// the column takes: "The value of <table>.<column> is <length> characters
// long, counted in UTF-16 units; the column takes at most <width>". On an
// Oracle repository a character column (a width of at most 4000) also holds
// no more than 4000 bytes: "The value of <table>.<column> is <bytes> bytes
// long in UTF-8 (<length> characters, counted in UTF-16 units); an Oracle
// repository takes at most 4000 bytes in one text".
void RequireFitsColumn(std::wstring_view table, std::wstring_view column, std::wstring_view value);

// The value as a quoted SQL literal for the column (QuoteSqlString), once it
// passed RequireFitsColumn; on an Oracle repository, where no literal holds
// more than 4000 bytes, a longer value of any column is refused as above.
std::wstring QuotedColumnText(std::wstring_view table, std::wstring_view column, const std::wstring& value);

}  // namespace Orvalin::Dao
