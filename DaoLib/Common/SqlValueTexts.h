#pragma once
// Value texts for SQL written with the values inline.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Dao {

// initial + (separator + element)... ; callers pass a list's first element as
// the initial text and the rest as the range.
template <typename Iterator>
std::wstring JoinStrings(Iterator first, Iterator last, std::wstring initial, const wchar_t* separator)
{
    for (; first != last; ++first) {
        initial += separator;
        initial += *first;
    }
    return initial;
}

template <typename Range>
std::wstring JoinStrings(const Range& range, std::wstring initial, const wchar_t* separator)
{
    return JoinStrings(std::begin(range), std::end(range), std::move(initial), separator);
}

// "UPPER(column) = UPPER('value')", the value's quotes doubled: how a name
// is compared, in any letter case.
std::wstring UpperEquals(std::wstring_view column, std::wstring_view value);

// "WHERE " and UpperEquals: the condition that picks rows by a name.
std::wstring WhereUpperEquals(std::wstring_view column, std::wstring_view value);

// UpperEquals as the class's RDBMS reads it: Oracle holds an empty text as
// NULL, which no comparison finds, so there an empty value is looked for as
// "column IS NULL".
std::wstring UpperEquals(DaoClassVariant variant, std::wstring_view column, std::wstring_view value);

// A value for a long-text column (a CLOB on Oracle and Teradata) as the
// class's RDBMS takes it: QuoteSqlString, except where a string literal
// holds less than the column. On Oracle, whose literal holds at most 4000
// bytes of the repository's character set (AL32UTF8), a longer text goes as
// TO_CLOB('piece') || 'piece' || ..., in pieces of at most 4000 UTF-8 bytes
// that never part a character; on Teradata, whose literal holds at most
// 31,000 characters, as CAST('piece' AS CLOB CHARACTER SET UNICODE) ||
// 'piece' || ..., in pieces of at most 31,000 characters.
std::wstring QuoteLongText(DaoClassVariant variant, std::wstring_view text);

// Whether a text expression is empty (NULL counts as empty), as the class's
// RDBMS reads it: "COALESCE(expression, '') = ''", on Oracle "expression IS
// NULL".
std::wstring IsEmptyText(DaoClassVariant variant, std::wstring_view expression);

// delimiter + text + delimiter. Nothing inside the text is escaped, so this
// is no way to write a SQL literal (QuoteSqlString is).
std::wstring Enclose(std::wstring_view text, std::wstring_view delimiter);

// Decimal texts, for IN lists.
std::vector<std::wstring> ToWStrings(const std::vector<std::int32_t>& values);

// year-month-day hour:minute:second.fraction, `separator` between the date
// and the time ('T' gives the ISO 8601 form). The ODBC fraction counts
// nanoseconds: it is written as the first fractionWidth of its nine digits
// (3: milliseconds, 7: the 100-nanosecond units of datetime2), so 5 ms is
// ".005", never ".500". A fraction of a second or more is not a timestamp:
// std::logic_error "Data is not valid".
std::wstring FormatTimestampLiteral(const SQL_TIMESTAMP_STRUCT& timestamp, std::int32_t fractionWidth,
                                    wchar_t separator = L' ');

// TO_DATE('yyyy-mm-dd hh:mi:ss', 'yyyy-mm-dd hh24:mi:ss'); the fraction is dropped.
std::wstring FormatOracleDateLiteral(const SQL_TIMESTAMP_STRUCT& timestamp);

}  // namespace Orvalin::Dao
