/*
 * Builds pieces of SQL text in which values stand inline, choosing the form by RDBMS where the
 * dialects differ. Text values go through QuoteSqlString, while column names and expressions are
 * inserted as given and must already be valid SQL. The date functions share DateTimeText for the
 * part down to the second and add the fraction or the TO_DATE call themselves.
 */
#include "DaoLib/Common/SqlValueTexts.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <cwchar>

#include "CommonLib/SqlText.h"

namespace Orvalin::Dao {
namespace {

std::wstring DateTimeText(const SQL_TIMESTAMP_STRUCT& ts, wchar_t separator = L' ')
{
    wchar_t buffer[64];
    // Zero padding keeps the month, day and time fields at two digits, so 5 March 2024, 07:08:09
    // gives 2024-03-05 07:08:09. The fields are printed as they come, with no check of their
    // ranges.
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%04d-%02u-%02u%lc%02u:%02u:%02u",
                  static_cast<int>(ts.year), static_cast<unsigned>(ts.month), static_cast<unsigned>(ts.day),
                  static_cast<wint_t>(separator), static_cast<unsigned>(ts.hour), static_cast<unsigned>(ts.minute),
                  static_cast<unsigned>(ts.second));
    return buffer;
}

}  // namespace

std::wstring UpperEquals(std::wstring_view column, std::wstring_view value)
{
    std::wstring text = L"UPPER(";
    text.append(column);
    text += L") = UPPER(" + QuoteSqlString(value) + L")";
    return text;
}

std::wstring WhereUpperEquals(std::wstring_view column, std::wstring_view value)
{
    return L"WHERE " + UpperEquals(column, value);
}

std::wstring UpperEquals(DaoClassVariant variant, std::wstring_view column, std::wstring_view value)
{
    // Only the empty value on Oracle is special; any other case goes to the overload without a
    // variant.
    if (variant == DaoClassVariant::Oracle && value.empty())
        return std::wstring(column) + L" IS NULL";
    return UpperEquals(column, value);
}

std::wstring IsEmptyText(DaoClassVariant variant, std::wstring_view expression)
{
    // Oracle reads '' as NULL, so the comparison used for the others would not be true for any row
    // there.
    if (variant == DaoClassVariant::Oracle)
        return std::wstring(expression) + L" IS NULL";
    return L"COALESCE(" + std::wstring(expression) + L", '') = ''";
}

namespace {

std::size_t Utf8Bytes(wchar_t c)
{
    // The thresholds are those of UTF-8: A (0x41) takes 1 byte, é (0xE9) takes 2 and the euro sign
    // (0x20AC) takes 3.
    const auto code = static_cast<std::uint32_t>(c);
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

std::size_t OneCharacter(wchar_t)
{
    return 1;
}

// How a long-text column's RDBMS takes a text longer than one literal holds:
// the most a literal's value holds, counted by `size`, and how the first
// piece becomes a large object, so that what || joins is not held to the
// limits of a character string.
struct LiteralPieces {
    std::size_t limit;
    std::size_t (*size)(wchar_t);
    const wchar_t* firstBegin;
    const wchar_t* firstEnd;
};

// Oracle: 4000 bytes of the repository's character set (AL32UTF8).
constexpr LiteralPieces OraclePieces{4000, &Utf8Bytes, L"TO_CLOB(", L")"};
// Teradata: 31,000 characters (3738); the long-text columns are CLOBs of
// Unicode characters.
constexpr LiteralPieces TeradataPieces{31000, &OneCharacter, L"CAST(", L" AS CLOB CHARACTER SET UNICODE)"};

}  // namespace

std::wstring QuoteLongText(DaoClassVariant variant, std::wstring_view text)
{
    if (variant != DaoClassVariant::Oracle && variant != DaoClassVariant::Teradata)
        return QuoteSqlString(text);
    const LiteralPieces& rule = variant == DaoClassVariant::Oracle ? OraclePieces : TeradataPieces;
    std::vector<std::wstring_view> pieces;
    std::size_t begin = 0;
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t size = rule.size(text[at]);
        // The cut falls before the character that would pass the limit, so that character opens
        // the next piece. On Oracle, 4001 ASCII letters give pieces of 4000 and 1. Sizes count the
        // value itself, not the quotes that QuoteSqlString doubles later.
        if (used + size > rule.limit) {
            pieces.push_back(text.substr(begin, at - begin));
            begin = at;
            used = 0;
        }
        used += size;
    }
    // No cut was made, so the text, empty or exactly at the limit, fits one plain literal.
    if (pieces.empty())
        return QuoteSqlString(text);
    // The rest is not empty, since it holds at least the character that caused the last cut.
    pieces.push_back(text.substr(begin));
    // Converting the first piece is enough: || works from left to right, so each later literal is
    // joined to a value that is already a large object.
    std::wstring quoted = rule.firstBegin + QuoteSqlString(pieces.front()) + rule.firstEnd;
    for (std::size_t i = 1; i < pieces.size(); ++i)
        quoted += L" || " + QuoteSqlString(pieces[i]);
    return quoted;
}

std::wstring Enclose(std::wstring_view text, std::wstring_view delimiter)
{
    std::wstring enclosed;
    enclosed.reserve(text.size() + 2 * delimiter.size());
    enclosed.append(delimiter).append(text).append(delimiter);
    return enclosed;
}

std::vector<std::wstring> ToWStrings(const std::vector<std::int32_t>& values)
{
    std::vector<std::wstring> texts;
    texts.reserve(values.size());
    for (std::int32_t value : values)
        texts.push_back(std::to_wstring(value));
    return texts;
}

std::wstring FormatTimestampLiteral(const SQL_TIMESTAMP_STRUCT& timestamp, std::int32_t fractionWidth,
                                    wchar_t separator)
{
    constexpr std::uint32_t NanosecondsPerSecond = 1000000000;
    // This check also protects the padding below: a smaller fraction has at most nine digits, so 9
    // minus the length cannot wrap around.
    if (timestamp.fraction >= NanosecondsPerSecond)
        throw std::logic_error("Data is not valid");
    std::wstring nanoseconds = std::to_wstring(static_cast<std::uint32_t>(timestamp.fraction));
    // The leading zeros give each digit its place value: 5 ms is 5000000 ns, padded to 005000000,
    // and a width of 3 keeps 005. Digits past the width are cut off, not rounded.
    nanoseconds.insert(0, 9 - nanoseconds.size(), L'0');
    const std::size_t width = static_cast<std::size_t>(std::clamp<std::int32_t>(fractionWidth, 0, 9));
    return DateTimeText(timestamp, separator) + L"." + nanoseconds.substr(0, width);
}

std::wstring FormatOracleDateLiteral(const SQL_TIMESTAMP_STRUCT& timestamp)
{
    // The format mask must match what DateTimeText writes with its default blank separator. The
    // fraction is not looked at, so a value that FormatTimestampLiteral would refuse passes here.
    return L"TO_DATE('" + DateTimeText(timestamp) + L"', 'yyyy-mm-dd hh24:mi:ss')";
}

}  // namespace Orvalin::Dao
