#pragma once
// Buffers that ODBC writes into directly: a value area and a 64-bit
// length/indicator word, bound to result columns and parameters. Row structs
// of the repository are plain structs of these members in select-list order.
//
// Text buffers hold UTF-16 code units (SQLWCHAR), so every width and length
// here counts UTF-16 units; ToWString converts to a wide text.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Orvalin::Rdbms {

class IDataType {
public:
    virtual ~IDataType() = default;
    // Prepares the buffer for binding with room for `itemCount` items.
    virtual void PreColumnBind(std::uint64_t itemCount, std::int32_t truncationAccepted) = 0;
    virtual SQLSMALLINT ValueType() const = 0;
    virtual SQLLEN BufferLength() const = 0;
    virtual SQLPOINTER ValuePointer() = 0;
    virtual SQLLEN* IndicatorPointer() = 0;
    virtual SQLULEN ColumnSize() const = 0;
};

template <SQLSMALLINT Code, typename Derived>
class BaseDataType : public IDataType {
public:
    static constexpr SQLSMALLINT ValueTypeCode = Code;
    SQLSMALLINT ValueType() const override { return Code; }
};

// A fixed-size value: 32-bit and 16-bit integers, timestamps.
template <typename T, SQLSMALLINT Code>
class ScalarDataType : public BaseDataType<Code, ScalarDataType<T, Code>> {
public:
    ScalarDataType() = default;
    // A non-NULL value (for parameters).
    explicit ScalarDataType(const T& value) : m_indicator(sizeof(T)), m_value(value) {}

    ScalarDataType(const ScalarDataType& other) : m_value{}
    {
        if (other.m_indicator != SQL_NULL_DATA) {
            m_value = other.Value();
            *IndicatorPointer() = sizeof(T);
        }
    }
    ScalarDataType& operator=(const ScalarDataType& other)
    {
        if (this != &other) {
            if (other.m_indicator == SQL_NULL_DATA) {
                m_indicator = SQL_NULL_DATA;
            } else {
                m_value = other.Value();
                m_indicator = sizeof(T);
            }
        }
        return *this;
    }

    // Throws "Can't access null object" on NULL and "Data is not valid" when
    // the indicator is not the value's size.
    T& Value()
    {
        Check();
        return m_value;
    }
    const T& Value() const
    {
        Check();
        return m_value;
    }
    bool IsNull() const noexcept { return m_indicator == SQL_NULL_DATA; }
    void Set(const T& value)
    {
        m_value = value;
        m_indicator = sizeof(T);
    }
    void SetNull() noexcept { m_indicator = SQL_NULL_DATA; }
    std::optional<T> ToOptional() const
    {
        if (m_indicator == SQL_NULL_DATA)
            return std::nullopt;
        return Value();
    }

    void PreColumnBind(std::uint64_t itemCount, std::int32_t) override
    {
        if (itemCount != 1)
            throw std::logic_error("Item count must be 1");
    }
    SQLLEN BufferLength() const override { return sizeof(T); }
    SQLPOINTER ValuePointer() override { return &m_value; }
    SQLLEN* IndicatorPointer() override { return &m_indicator; }
    SQLULEN ColumnSize() const override { return 0; }

private:
    void Check() const
    {
        if (m_indicator == SQL_NULL_DATA)
            throw std::logic_error("Can't access null object");
        if (m_indicator != static_cast<SQLLEN>(sizeof(T)))
            throw std::logic_error("Data is not valid");
    }

    SQLLEN m_indicator = SQL_NULL_DATA;
    T m_value{};
};

static_assert(sizeof(SQL_TIMESTAMP_STRUCT) == 16, "ODBC timestamps are 16 bytes");

template <typename Char, SQLSMALLINT Code>
class CompoundDataType;

// A wide text of a width fixed at binding time. The items are UTF-16 units;
// the capacity includes the terminator's place.
template <>
class CompoundDataType<wchar_t, SQL_C_WCHAR>
    : public BaseDataType<SQL_C_WCHAR, CompoundDataType<wchar_t, SQL_C_WCHAR>> {
public:
    using Unit = SQLWCHAR;

    CompoundDataType() = default;
    // A non-NULL text (for parameters and for rows built in memory); not bound.
    explicit CompoundDataType(std::wstring_view text);
    CompoundDataType(const CompoundDataType& other);
    CompoundDataType(CompoundDataType&& other);
    // Refused on a bound target.
    CompoundDataType& operator=(CompoundDataType&& other);
    CompoundDataType& operator=(const CompoundDataType& other) { return *this = CompoundDataType(other); }
    ~CompoundDataType() override = default;

    // Throws "Data is not valid" when the indicator does not describe a value
    // that fits (or, with truncation accepted, an odd or negative length).
    void Validate() const;
    bool IsNull() const;
    // The number of UTF-16 units held.
    std::uint64_t ItemCount() const;
    const Unit* Data() const;
    // Room for n units and the terminator; a reallocation makes the buffer NULL.
    void Reserve(std::uint64_t n);
    void Swap(CompoundDataType& other) noexcept;
    bool IsBound() const noexcept { return m_bound; }

    void PreColumnBind(std::uint64_t itemCount, std::int32_t truncationAccepted) override;
    SQLLEN BufferLength() const override { return static_cast<SQLLEN>(m_capacity * sizeof(Unit)); }
    SQLPOINTER ValuePointer() override { return m_items.get(); }
    SQLLEN* IndicatorPointer() override { return &m_indicator; }
    SQLULEN ColumnSize() const override { return m_columnSize; }

private:
    SQLLEN EffectiveLength() const;

    SQLLEN m_indicator = SQL_NULL_DATA;
    std::unique_ptr<Unit[]> m_items;
    std::int32_t m_truncationAccepted = 0;
    bool m_bound = false;
    std::uint64_t m_capacity = 0;
    std::uint64_t m_columnSize = 0;
};

using SLongDataType = ScalarDataType<std::int32_t, SQL_C_SLONG>;
using SShortDataType = ScalarDataType<std::int16_t, SQL_C_SSHORT>;
using TimestampDataType = ScalarDataType<SQL_TIMESTAMP_STRUCT, SQL_C_TIMESTAMP>;
using WCharDataType = CompoundDataType<wchar_t, SQL_C_WCHAR>;

// NULL gives an empty text.
std::wstring ToWString(const WCharDataType& text);
// NULL gives no value.
std::optional<std::wstring> ToOptionalWString(const WCharDataType& text);

}  // namespace Orvalin::Rdbms
