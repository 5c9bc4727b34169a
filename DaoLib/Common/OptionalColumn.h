#pragma once
// Optional columns: an INSERT or UPDATE names exactly those optional columns
// of a table that the caller gave a value. Each table has one constant list of
// (column name, value function) pairs over a struct of optional members.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/SqlText.h"

namespace Orvalin::Dao {

template <typename Values>
using OptionalColumnValueFunction = std::function<std::optional<std::wstring>(const Values&)>;

template <typename Values>
using OptionalColumnList = std::vector<std::pair<std::wstring, OptionalColumnValueFunction<Values>>>;

// A member formatted by the given formatter (texts: QuoteSqlString).
template <typename Values, typename T, typename Formatter>
OptionalColumnValueFunction<Values> OptionalColumn(std::optional<T> Values::*member, Formatter formatter)
{
    return [member, formatter](const Values& values) -> std::optional<std::wstring> {
        const auto& value = values.*member;
        if (!value)
            return std::nullopt;
        return std::wstring(formatter(*value));
    };
}

// An integer member, written in decimal without quotes.
template <typename Values>
OptionalColumnValueFunction<Values> OptionalColumn(std::optional<std::int32_t> Values::*member)
{
    return [member](const Values& values) -> std::optional<std::wstring> {
        const auto& value = values.*member;
        if (!value)
            return std::nullopt;
        return std::to_wstring(*value);
    };
}

// (column list, value list), each item preceded by lead; both empty when no
// column has a value.
template <typename Values>
std::pair<std::wstring, std::wstring> BuildOptionalColumnList(const std::wstring& lead,
                                                              const OptionalColumnList<Values>& list,
                                                              const Values& values)
{
    std::vector<std::wstring> columns;
    std::vector<std::wstring> texts;
    for (const auto& [column, valueFunction] : list) {
        if (auto text = valueFunction(values)) {
            columns.push_back(lead + column);
            texts.push_back(lead + *text);
        }
    }
    return {Orvalin::JoinWithCommaSpace(columns), Orvalin::JoinWithCommaSpace(texts)};
}

// "lead column = value, ..." for the columns that have a value; empty when none has.
template <typename Values>
std::wstring BuildOptionalColumnAssignments(const std::wstring& lead, const OptionalColumnList<Values>& list,
                                            const Values& values)
{
    std::vector<std::wstring> items;
    for (const auto& [column, valueFunction] : list) {
        if (auto text = valueFunction(values))
            items.push_back(lead + column + L" = " + *text);
    }
    return Orvalin::JoinWithCommaSpace(items);
}

}  // namespace Orvalin::Dao
