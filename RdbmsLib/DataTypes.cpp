/*
 * Implements the UTF-16 text buffer that ODBC reads and writes directly. The indicator holds
 * SQL_NULL_DATA, SQL_NO_TOTAL or a length in bytes, while capacity and item counts are in units.
 * Reading goes through Validate, because the driver may have changed the indicator since the last
 * call. Once PreColumnBind has run, the object refuses assignment.
 */
#include "RdbmsLib/DataTypes.h"

#include "CommonLib/TextConversion.h"

#include <algorithm>
#include <cstring>

namespace Orvalin::Rdbms {
namespace {
constexpr SQLLEN UnitSize = sizeof(SQLWCHAR);
}

using Text = CompoundDataType<wchar_t, SQL_C_WCHAR>;

// For "ab" this gives a capacity of 3, an indicator of 4 bytes and a column size of 2.
Text::CompoundDataType(std::wstring_view text)
{
    const std::u16string units = ToUtf16Units(text);
    Reserve(units.size());
    std::memcpy(m_items.get(), units.data(), units.size() * sizeof(Unit));
    m_items[units.size()] = 0;
    m_indicator = static_cast<SQLLEN>(units.size()) * UnitSize;
    m_columnSize = units.size();
}

Text::CompoundDataType(const CompoundDataType& other)
{
    // A NULL source leaves the new object NULL with no buffer. The bound and truncation settings
    // are not copied in either case.
    if (other.m_indicator == SQL_NULL_DATA)
        return;
    const std::uint64_t count = other.ItemCount();
    if (!other.m_items)
        throw std::logic_error("Invalid items pointer passed in");
    Reserve(count);
    std::copy_n(other.m_items.get(), count, m_items.get());
    m_items[count] = 0;
    m_indicator = static_cast<SQLLEN>(count) * UnitSize;
    m_columnSize = count;
}

Text::CompoundDataType(CompoundDataType&& other)
{
    other.Validate();
    Swap(other);
}

Text& Text::operator=(CompoundDataType&& other)
{
    // The driver may hold the addresses of a bound buffer, and a swap would move that buffer away
    // from this object.
    if (m_bound)
        throw std::logic_error(
            "After IDataType::PreColumnBind was called it is not allowed to modify the object via CompoundDataType "
            "interface");
    // The move constructor validates the source before this object changes; the old contents are
    // freed with the temporary.
    CompoundDataType temporary(std::move(other));
    Swap(temporary);
    return *this;
}

SQLLEN Text::EffectiveLength() const
{
    return m_indicator == SQL_NO_TOTAL ? static_cast<SQLLEN>(m_capacity) * UnitSize : m_indicator;
}

void Text::Validate() const
{
    if (m_indicator == SQL_NULL_DATA)
        return;
    const SQLLEN length = EffectiveLength();
    // Without truncation the terminator must fit too: a capacity of 129 units allows 256 bytes,
    // and 258 are refused.
    const bool valid = length >= 0 &&
                       (m_truncationAccepted != 0 || length < static_cast<SQLLEN>(m_capacity) * UnitSize) &&
                       length % 2 == 0;
    if (!valid)
        throw std::logic_error("Data is not valid");
}

bool Text::IsNull() const
{
    Validate();
    return m_indicator == SQL_NULL_DATA;
}

std::uint64_t Text::ItemCount() const
{
    Validate();
    if (m_indicator == SQL_NULL_DATA)
        throw std::logic_error("Can't access null object");
    if (m_capacity == 0)
        throw std::logic_error("Cannot get item count if no buffer is allocated");
    // The driver reports the full length even when it cut the text. With a capacity of 5 and an
    // indicator of 20 bytes, 4 units are returned, not 10.
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(EffectiveLength()) / UnitSize, m_capacity - 1);
}

const Text::Unit* Text::Data() const
{
    Validate();
    if (m_indicator == SQL_NULL_DATA)
        throw std::logic_error("Can't access null object");
    return m_items.get();
}

void Text::Reserve(std::uint64_t n)
{
    const std::uint64_t needed = n + 1;
    // A buffer that is large enough is kept along with its contents and indicator.
    if (m_items && m_capacity >= needed)
        return;
    m_items = std::make_unique<Unit[]>(needed);
    m_indicator = SQL_NULL_DATA;
    m_capacity = needed;
}

void Text::Swap(CompoundDataType& other) noexcept
{
    std::swap(m_indicator, other.m_indicator);
    std::swap(m_items, other.m_items);
    std::swap(m_truncationAccepted, other.m_truncationAccepted);
    std::swap(m_bound, other.m_bound);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_columnSize, other.m_columnSize);
}

void Text::PreColumnBind(std::uint64_t itemCount, std::int32_t truncationAccepted)
{
    if (itemCount == 0)
        throw std::logic_error("Size of buffer cannot be zero items");
    // Asking for 128 items on an empty object allocates 129 units, so BufferLength gives 258
    // bytes.
    Reserve(itemCount);
    m_truncationAccepted = truncationAccepted;
    m_bound = true;
}

std::wstring ToWString(const WCharDataType& text)
{
    if (text.IsNull())
        return {};
    return FromUtf16Units(reinterpret_cast<const char16_t*>(text.Data()), text.ItemCount());
}

std::optional<std::wstring> ToOptionalWString(const WCharDataType& text)
{
    if (text.IsNull())
        return std::nullopt;
    return ToWString(text);
}

}  // namespace Orvalin::Rdbms
