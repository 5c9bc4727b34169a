#include "MetaAccess/MetaBoundColumns.h"

#include <sqlext.h>

#include <algorithm>

#include "CommonLib/TextConversion.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {

std::size_t MetaBoundColumns::AddText(std::size_t width)
{
    Column column;
    column.text = true;
    column.width = width;
    m_columns.push_back(std::move(column));
    return m_columns.size() - 1;
}

std::size_t MetaBoundColumns::AddInteger()
{
    m_columns.emplace_back();
    return m_columns.size() - 1;
}

void MetaBoundColumns::Bind(SQLHSTMT statement)
{
    SQLUSMALLINT number = 1;
    for (Column& column : m_columns) {
        if (column.text) {
            if (column.units.size() != column.width + 1)
                column.units.assign(column.width + 1, 0);
            VqOdbc::SQLBindCol(statement, number, SQL_C_WCHAR, column.units.data(),
                               static_cast<SQLLEN>(column.units.size() * sizeof(SQLWCHAR)), &column.indicator);
        } else {
            VqOdbc::SQLBindCol(statement, number, SQL_C_SLONG, &column.integer, sizeof column.integer,
                               &column.indicator);
        }
        ++number;
    }
}

CString MetaBoundColumns::Text(std::size_t index) const
{
    const Column& column = m_columns.at(index);
    if (!column.text || column.indicator == SQL_NULL_DATA || column.units.empty())
        return {};
    const std::size_t capacity = column.units.size() - 1;
    std::size_t length = 0;
    while (length < capacity && column.units[length] != 0)
        ++length;
    // A value cut inside a surrogate pair loses the lone first half.
    if (length > 0 && column.units[length - 1] >= 0xD800 && column.units[length - 1] <= 0xDBFF)
        --length;
    return FromUtf16Units(reinterpret_cast<const char16_t*>(column.units.data()), length);
}

std::int32_t MetaBoundColumns::Integer(std::size_t index) const
{
    const Column& column = m_columns.at(index);
    if (column.text || column.indicator == SQL_NULL_DATA)
        return 0;
    return column.integer;
}

bool MetaBoundColumns::IsNull(std::size_t index) const
{
    return m_columns.at(index).indicator == SQL_NULL_DATA;
}

MetaBoundColumns::HeldRow MetaBoundColumns::Hold(std::size_t count) const
{
    HeldRow row;
    row.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const Column& column = m_columns.at(index);
        HeldValue value;
        value.null = column.indicator == SQL_NULL_DATA;
        value.integer = column.integer;
        if (column.text && !value.null) {
            std::size_t length = 0;
            while (length + 1 < column.units.size() && column.units[length] != 0)
                ++length;
            value.units.assign(reinterpret_cast<const char16_t*>(column.units.data()), length);
        }
        row.push_back(std::move(value));
    }
    return row;
}

void MetaBoundColumns::Load(const HeldRow& row)
{
    for (std::size_t index = 0; index < row.size(); ++index) {
        Column& column = m_columns.at(index);
        const HeldValue& value = row[index];
        column.integer = value.integer;
        column.indicator = value.null ? SQL_NULL_DATA : static_cast<SQLLEN>(value.units.size() * sizeof(SQLWCHAR));
        if (column.text) {
            const std::size_t length = std::min(value.units.size(), column.width);
            // A bound buffer stays where the statement writes it.
            if (column.units.size() < length + 1)
                column.units.resize(length + 1);
            std::copy_n(value.units.begin(), length, column.units.begin());
            column.units[length] = 0;
        }
    }
}

}  // namespace Orvalin
