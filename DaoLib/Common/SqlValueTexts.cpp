#include "DaoLib/Common/SqlValueTexts.h"

#include <algorithm>
#include <stdexcept>

#include <cwchar>

#include "CommonLib/SqlText.h"

namespace Orvalin::Dao {
namespace {

std::wstring DateTimeText(const SQL_TIMESTAMP_STRUCT& ts)
{
    wchar_t buffer[64];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%04d-%02u-%02u %02u:%02u:%02u", static_cast<int>(ts.year),
                  static_cast<unsigned>(ts.month), static_cast<unsigned>(ts.day), static_cast<unsigned>(ts.hour),
                  static_cast<unsigned>(ts.minute), static_cast<unsigned>(ts.second));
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
    if (variant == DaoClassVariant::Oracle && value.empty())
        return std::wstring(column) + L" IS NULL";
    return UpperEquals(column, value);
}

std::wstring IsEmptyText(DaoClassVariant variant, std::wstring_view expression)
{
    if (variant == DaoClassVariant::Oracle)
        return std::wstring(expression) + L" IS NULL";
    return L"COALESCE(" + std::wstring(expression) + L", '') = ''";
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

std::wstring FormatTimestampLiteral(const SQL_TIMESTAMP_STRUCT& timestamp, std::int32_t fractionWidth)
{
    constexpr std::uint32_t NanosecondsPerSecond = 1000000000;
    if (timestamp.fraction >= NanosecondsPerSecond)
        throw std::logic_error("Data is not valid");
    std::wstring nanoseconds = std::to_wstring(static_cast<std::uint32_t>(timestamp.fraction));
    nanoseconds.insert(0, 9 - nanoseconds.size(), L'0');
    const std::size_t width = static_cast<std::size_t>(std::clamp<std::int32_t>(fractionWidth, 0, 9));
    return DateTimeText(timestamp) + L"." + nanoseconds.substr(0, width);
}

std::wstring FormatOracleDateLiteral(const SQL_TIMESTAMP_STRUCT& timestamp)
{
    return L"TO_DATE('" + DateTimeText(timestamp) + L"', 'yyyy-mm-dd hh24:mi:ss')";
}

}  // namespace Orvalin::Dao
