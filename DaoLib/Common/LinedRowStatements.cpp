#include "DaoLib/Common/LinedRowStatements.h"

#include <stdexcept>
#include <utility>

#include "DaoLib/Common/ColumnWidths.h"

namespace Orvalin::Dao {

LinedRowStatements::LinedRowStatements(std::wstring table, std::vector<std::wstring> columns)
    : m_table(std::move(table)), m_columns(std::move(columns))
{
    if (m_columns.empty())
        throw std::logic_error("A keyed row has its key column");
    for (auto column = m_columns.begin() + 1; column != m_columns.end(); ++column)
        m_lines += L"  , " + *column + L"\n";
}

std::wstring LinedRowStatements::Head(const std::wstring& prefix) const
{
    return L"INSERT INTO " + prefix + m_table + L" (\n    " + m_columns.front() + L"\n" + m_lines + L"  ) ";
}

std::wstring LinedRowStatements::Copy(const std::wstring& prefix, std::int32_t toKey, std::int32_t fromKey,
                                      std::optional<std::int32_t> versionNo) const
{
    const std::wstring& key = m_columns.front();
    std::wstring sql = Head(prefix) + L"SELECT\n    " + std::to_wstring(toKey) + L"\n" + m_lines + L"FROM " + prefix +
                       m_table + (versionNo ? L"_v" : L"") + L"\nWHERE " + key + L" = " + std::to_wstring(fromKey);
    if (versionNo)
        sql += L" AND " + key.substr(0, key.find(L'_')) + L"_version_no = " + std::to_wstring(*versionNo);
    return sql;
}

std::wstring LinedRowStatements::Insert(const std::wstring& prefix, std::int32_t key,
                                        const std::vector<std::wstring>& values) const
{
    std::wstring sql = Head(prefix) + L"VALUES (\n    " + std::to_wstring(key) + L"\n";
    for (const std::wstring& value : values)
        sql += L"  , " + value + L"\n";
    return sql + L"  )";
}

std::wstring LinedRowStatements::Text(std::size_t position, const std::wstring& value) const
{
    return QuotedColumnText(m_table, m_columns.at(position + 1), value);
}

}  // namespace Orvalin::Dao
