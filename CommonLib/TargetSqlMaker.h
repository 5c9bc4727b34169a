#pragma once
// The one maker of the parts of a statement for a target: included by the
// statement type itself (TargetSql.cpp) and by the table of target fields
// (TargetFields.cpp), which alone makes a statement's values, and by no other
// file (the test TargetSqlTypes.OnlyTheTableMakesTheValuesOfAStatement says
// so).
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "CommonLib/TargetSql.h"

namespace Orvalin {

struct TargetSqlMaker {
    static TargetSql Value(std::wstring_view text)
    {
        TargetSql sql;
        sql.AppendValue(text);
        return sql;
    }

    static TargetSql Code(std::wstring_view text)
    {
        TargetSql sql;
        sql.AppendCode(text);
        return sql;
    }

    static TargetSql Code(std::wstring&& text)
    {
        TargetSql sql;
        sql.m_text = std::move(text);
        return sql;
    }

    // Appends the units [begin, end) of `from` with the parts of its values
    // among them.
    static void AppendPart(TargetSql& to, const TargetSql& from, std::size_t begin, std::size_t end)
    {
        const std::size_t offset = to.m_text.size();
        to.m_text.append(from.m_text, begin, end - begin);
        for (const TargetSql::Held& held : from.m_values) {
            const std::size_t first = std::max(held.begin, begin);
            const std::size_t last = std::min(held.end, end);
            if (first < last)
                to.m_values.push_back({first - begin + offset, last - begin + offset});
        }
    }

    // Whether [begin, end) shares a unit with a value.
    static bool TouchesValue(const TargetSql& sql, std::size_t begin, std::size_t end)
    {
        const auto after = std::upper_bound(sql.m_values.begin(), sql.m_values.end(), begin,
                                            [](std::size_t at, const TargetSql::Held& held) { return at < held.end; });
        return after != sql.m_values.end() && after->begin < end;
    }
};

}  // namespace Orvalin
