#include "DaoLib/Common/SqlValueTexts.h"

#include <cwchar>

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
    std::wstring fraction = std::to_wstring(static_cast<std::uint32_t>(timestamp.fraction));
    if (fractionWidth > 0 && fraction.size() < static_cast<std::size_t>(fractionWidth))
        fraction.append(static_cast<std::size_t>(fractionWidth) - fraction.size(), L'0');
    return DateTimeText(timestamp) + L"." + fraction;
}

std::wstring FormatOracleDateLiteral(const SQL_TIMESTAMP_STRUCT& timestamp)
{
    return L"TO_DATE('" + DateTimeText(timestamp) + L"', 'yyyy-mm-dd hh24:mi:ss')";
}

}  // namespace Orvalin::Dao
