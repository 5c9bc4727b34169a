#include "DaoLib/Rows/RowModel.h"

#include <stdexcept>

namespace Orvalin::Dao {

bool ColumnReplacement::AppliesTo(std::wstring_view prefix) const
{
    for (std::wstring_view candidate : prefixes) {
        if (!candidate.empty() && candidate == prefix)
            return true;
    }
    return false;
}

ColumnBindingsBuilder::ColumnBindingsBuilder(std::size_t columnCount, std::initializer_list<std::wstring_view> prefixes)
{
    if (prefixes.size() > m_prefixes.size())
        throw std::logic_error("Too many column prefixes");
    for (std::wstring_view prefix : prefixes)
        m_prefixes[m_prefixCount++] = prefix;
    m_bindings.reserve(columnCount);
}

void ColumnBindingsBuilder::Add(std::wstring_view column, Rdbms::IDataType& buffer, std::uint64_t itemCount)
{
    m_bindings.push_back(Rdbms::ColumnBinding{std::wstring(column), &buffer, itemCount, 0});
}

void ColumnBindingsBuilder::AddPrefixed(std::size_t prefixIndex, std::wstring_view suffix, Rdbms::IDataType& buffer,
                                        std::uint64_t itemCount)
{
    if (prefixIndex >= m_prefixCount)
        throw std::logic_error("Column prefix not given");
    std::wstring column(m_prefixes[prefixIndex]);
    column += suffix;
    m_bindings.push_back(Rdbms::ColumnBinding{std::move(column), &buffer, itemCount, 0});
}

void ColumnBindingsBuilder::AddPrefixedOr(const ColumnReplacement& replacement, std::wstring_view suffix,
                                          Rdbms::IDataType& buffer, std::uint64_t itemCount)
{
    if (m_prefixCount > 0 && replacement.AppliesTo(m_prefixes[0])) {
        Add(replacement.text, buffer, itemCount);
    } else {
        AddPrefixed(0, suffix, buffer, itemCount);
    }
}

void ColumnBindingsBuilder::AddNumbered(std::wstring_view stem, std::size_t number, Rdbms::IDataType& buffer,
                                        std::uint64_t itemCount)
{
    std::wstring column(stem);
    column += L'_';
    column += std::to_wstring(number);
    m_bindings.push_back(Rdbms::ColumnBinding{std::move(column), &buffer, itemCount, 0});
}

ColumnBindings ColumnBindingsBuilder::Take()
{
    return std::move(m_bindings);
}

}  // namespace Orvalin::Dao
