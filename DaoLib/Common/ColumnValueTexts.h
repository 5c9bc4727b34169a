#pragma once
// Statements that write a whole row's values inline (inserts and updates of
// every column): each column with its value as the statement writes it.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Dao {

struct ColumnValueText {
    std::wstring_view column;
    std::wstring value;
};

// An integer in decimal.
ColumnValueText IntegerValueText(std::wstring_view column, std::int32_t value);
// Between quotes with every quote inside doubled, so that a value holding a
// quote cannot end its literal; an empty text is ''. The value is checked
// against the width of the table's column first (RequireFitsColumn).
ColumnValueText QuotedValueText(std::wstring_view table, std::wstring_view column, const std::wstring& value);
// Between quotes, with `fractionWidth` fraction digits, as the RDBMS reads it
// (InlineTimestampText).
ColumnValueText QuotedTimestampText(std::wstring_view column, DaoClassVariant variant,
                                    const SQL_TIMESTAMP_STRUCT& value, std::int32_t fractionWidth);

// The column names, and the values, joined with ", ".
std::wstring JoinedColumnNames(const std::vector<ColumnValueText>& columns);
std::wstring JoinedValues(const std::vector<ColumnValueText>& columns);

// "    column = value" for every column but those left out, joined with ", ".
std::wstring JoinedAssignments(const std::vector<ColumnValueText>& columns,
                               std::initializer_list<std::wstring_view> leftOut);

// "WHERE column = key": the rows of an integer key.
std::wstring WhereKeyEquals(std::wstring_view column, std::int32_t key);

}  // namespace Orvalin::Dao
