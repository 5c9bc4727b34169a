#pragma once
// Statements over a table of one row per key, its first column, whose INSERTs
// write their column list one column a line (the attribute and extended
// attribute rows of source mappings):
//
//   INSERT INTO <prefix><table> (
//       <key>
//     , <column>
//     ...
//     ) SELECT ... | VALUES (...
//
// A copy takes the row of another key, from the table or from its version
// copy <table>_v; an insert writes the values given. Neither carries a
// terminator: the caller adds the one its statement takes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin::Dao {

class LinedRowStatements {
public:
    // The table's name without the schema prefix and its columns in order, the
    // key first; the version copy's version column is the key's stem (up to
    // its first "_") followed by "_version_no".
    LinedRowStatements(std::wstring table, std::vector<std::wstring> columns);

    // The row of `fromKey` under `toKey`; from a version copy when a version
    // is given: "... FROM <prefix><table>[_v]\nWHERE <key> = <fromKey>
    // [ AND <stem>_version_no = <version>]".
    std::wstring Copy(const std::wstring& prefix, std::int32_t toKey, std::int32_t fromKey,
                      std::optional<std::int32_t> versionNo) const;
    // A new row: the key and the values, SQL texts written as they are, one
    // per column after the key; it ends at "\n  )".
    std::wstring Insert(const std::wstring& prefix, std::int32_t key, const std::vector<std::wstring>& values) const;
    // The literal of a text for the value at `position` after the key, once
    // it fits the column there (QuotedColumnText).
    std::wstring Text(std::size_t position, const std::wstring& value) const;

private:
    std::wstring Head(const std::wstring& prefix) const;

    std::wstring m_table;
    std::vector<std::wstring> m_columns;
    // "  , <column>\n" for each column after the key.
    std::wstring m_lines;
};

}  // namespace Orvalin::Dao
