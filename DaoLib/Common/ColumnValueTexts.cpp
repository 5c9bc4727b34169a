#include "DaoLib/Common/ColumnValueTexts.h"

#include <algorithm>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"

namespace Orvalin::Dao {

ColumnValueText IntegerValueText(std::wstring_view column, std::int32_t value)
{
    return {column, std::to_wstring(value)};
}

ColumnValueText QuotedValueText(std::wstring_view table, std::wstring_view column, const std::wstring& value)
{
    return {column, QuotedColumnText(table, column, value)};
}

ColumnValueText QuotedTimestampText(std::wstring_view column, DaoClassVariant variant,
                                    const SQL_TIMESTAMP_STRUCT& value, std::int32_t fractionWidth)
{
    return {column, InlineTimestampText(variant, value, fractionWidth)};
}

std::wstring JoinedColumnNames(const std::vector<ColumnValueText>& columns)
{
    std::vector<std::wstring> names;
    for (const auto& c : columns)
        names.emplace_back(c.column);
    return JoinWithCommaSpace(names);
}

std::wstring JoinedValues(const std::vector<ColumnValueText>& columns)
{
    std::vector<std::wstring> values;
    for (const auto& c : columns)
        values.push_back(c.value);
    return JoinWithCommaSpace(values);
}

std::wstring JoinedAssignments(const std::vector<ColumnValueText>& columns,
                               std::initializer_list<std::wstring_view> leftOut)
{
    std::vector<std::wstring> assignments;
    for (const auto& c : columns) {
        if (std::find(leftOut.begin(), leftOut.end(), c.column) == leftOut.end())
            assignments.push_back(L"    " + std::wstring(c.column) + L" = " + c.value);
    }
    return JoinWithCommaSpace(assignments);
}

std::wstring WhereKeyEquals(std::wstring_view column, std::int32_t key)
{
    return L"WHERE " + std::wstring(column) + L" = " + std::to_wstring(key);
}

}  // namespace Orvalin::Dao
