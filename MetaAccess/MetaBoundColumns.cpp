/*
 * Reads the columns of a result row either from buffers the driver fills or from a row held
 * earlier, with the same getters for both. The columns are declared first, in select-list order;
 * then Bind hands their buffers to a statement, and each fetch overwrites them. Load instead
 * points m_loaded at a held row, and from then on Text, Integer, IsNull and Hold prefer that row
 * until Bind clears it. The driver keeps the buffer addresses, so the object must outlive the
 * fetches on the bound statement.
 */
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
    // From here the driver's buffers hold the values.
    m_loaded = nullptr;
    m_held.reset();
    SQLUSMALLINT number = 1;
    for (Column& column : m_columns) {
        if (column.text) {
            // A width of 10 gives 11 units, the last for the terminator. A second Bind keeps a
            // buffer already of that size. ODBC takes the length in bytes, terminator included.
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

const MetaBoundColumns::HeldValue* MetaBoundColumns::Loaded(std::size_t index) const
{
    // An index past the end of the held row falls back to the column's own buffer, which reads as
    // NULL when it was never bound.
    return m_loaded != nullptr && index < m_loaded->size() ? &(*m_loaded)[index] : nullptr;
}

namespace {

// The units of a value cut to the column's width as the driver cuts it; a
// value cut inside a surrogate pair loses the lone first half.
std::size_t TextLength(const char16_t* units, std::size_t length)
{
    // In a column of width 3, "ab" and a character of two units arrive as a, b and a first half
    // (0xD800 to 0xDBFF); the result is length 2.
    if (length > 0 && units[length - 1] >= 0xD800 && units[length - 1] <= 0xDBFF)
        --length;
    return length;
}

}  // namespace

CString MetaBoundColumns::Text(std::size_t index) const
{
    const Column& column = m_columns.at(index);
    if (const HeldValue* held = Loaded(index)) {
        if (!column.text || held->null)
            return {};
        return FromUtf16Units(held->units.data(),
                              TextLength(held->units.data(), std::min(held->units.size(), column.width)));
    }
    if (!column.text || column.indicator == SQL_NULL_DATA || column.units.empty())
        return {};
    const std::size_t capacity = column.units.size() - 1;
    std::size_t length = 0;
    // The end is found by the terminator and not by the indicator, which for a cut value can give
    // the length before the cut.
    while (length < capacity && column.units[length] != 0)
        ++length;
    const auto* units = reinterpret_cast<const char16_t*>(column.units.data());
    return FromUtf16Units(units, TextLength(units, length));
}

std::int32_t MetaBoundColumns::Integer(std::size_t index) const
{
    const Column& column = m_columns.at(index);
    if (const HeldValue* held = Loaded(index))
        return column.text || held->null ? 0 : held->integer;
    if (column.text || column.indicator == SQL_NULL_DATA)
        return 0;
    return column.integer;
}

bool MetaBoundColumns::IsNull(std::size_t index) const
{
    const Column& column = m_columns.at(index);
    if (const HeldValue* held = Loaded(index))
        return held->null;
    return column.indicator == SQL_NULL_DATA;
}

MetaBoundColumns::HeldRow MetaBoundColumns::Hold(std::size_t count) const
{
    HeldRow row;
    row.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const Column& column = m_columns.at(index);
        if (const HeldValue* held = Loaded(index)) {
            HeldValue value = *held;
            // The held row may come from a wider column; cutting it here gives what this column's
            // buffer would have held.
            if (column.text && value.units.size() > column.width)
                value.units.resize(column.width);
            row.push_back(std::move(value));
            continue;
        }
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

void MetaBoundColumns::Load(const HeldRows& rows, std::size_t index)
{
    // m_held has to own the rows before m_loaded points into them.
    if (m_held != rows)
        m_held = rows;
    m_loaded = &m_held->at(index);
}

}  // namespace Orvalin
