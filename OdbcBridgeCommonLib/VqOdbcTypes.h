#pragma once
// Bound values as they cross the shared-memory channel: the caller's buffers
// recorded at bind time, the binding summary the server is told, and the
// blocks that carry parameter values to the server and column or
// output-parameter values back.
#include "OdbcBridgeCommonLib/BufferView.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Orvalin {

// A caller's buffer as recorded at bind time. Never-bound entries are all zero.
struct BoundBuffer {
    std::int16_t cType = 0;
    void* buffer = nullptr;
    std::uint32_t bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

struct BoundParameter {
    std::int16_t inputOutputType = 0;
    BoundBuffer value;
};

// What the server learns of a binding: its number, buffer length (limited to
// the int32 range) and C type.
struct BindingInfo {
    std::uint16_t number = 0;
    std::int32_t bufferLength = 0;
    std::uint16_t cType = 0;

    void Write(BufferView& view) const;
    static BindingInfo Read(BufferView& view);
};

// One value to send: its number and where its bytes are.
struct BoundValue {
    std::uint16_t number = 0;
    std::int16_t cType = 0;
    const void* buffer = nullptr;
    std::uint32_t bufferLength = 0;
    std::int64_t indicator = 0;
};

// ODBC ignores the buffer length of fixed-size C types; their buffers hold
// exactly the type's size. 0 for the types of variable length.
constexpr std::uint32_t FixedCTypeSize(std::int16_t cType)
{
    switch (cType) {
        case SQL_C_BIT:
        case SQL_C_TINYINT:
        case SQL_C_STINYINT:
        case SQL_C_UTINYINT:
            return 1;
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
        case SQL_C_USHORT:
            return 2;
        case SQL_C_LONG:
        case SQL_C_SLONG:
        case SQL_C_ULONG:
        case SQL_C_FLOAT:
            return 4;
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT:
        case SQL_C_DOUBLE:
            return 8;
        case SQL_C_DATE:
        case SQL_C_TYPE_DATE:
        case SQL_C_TIME:
        case SQL_C_TYPE_TIME:
            return 6;
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_GUID:
            return 16;
        case SQL_C_NUMERIC:
            return sizeof(SQL_NUMERIC_STRUCT);
        default:
            return 0;
    }
}

// The bytes a buffer of that type and length can really hold.
constexpr std::uint32_t EffectiveBufferLength(std::int16_t cType, std::uint32_t bufferLength)
{
    const std::uint32_t fixed = FixedCTypeSize(cType);
    return fixed != 0 ? fixed : bufferLength;
}

// The bytes of a value that travel: none for NULL and default values, the
// text and its terminator for character types, otherwise the indicated
// length; never more than the buffer holds; the whole value for fixed-size
// types. A length the driver could not
// give (SQL_NO_TOTAL) sends the whole buffer.
constexpr std::uint32_t BoundValueByteCount(std::int16_t cType, std::uint32_t bufferLength, std::int64_t indicator)
{
    if (indicator == SQL_NULL_DATA || indicator == SQL_DEFAULT_PARAM) {
        return 0;
    }
    if (const std::uint32_t fixed = FixedCTypeSize(cType); fixed != 0) {
        return fixed;
    }
    if (indicator < 0) {
        return bufferLength;
    }
    std::int64_t wanted = indicator;
    if (cType == SQL_C_WCHAR) {
        wanted += 2;
    } else if (cType == SQL_C_CHAR) {
        wanted += 1;
    }
    return static_cast<std::uint32_t>(wanted < static_cast<std::int64_t>(bufferLength) ? wanted : bufferLength);
}

// One value of a block, for writers that produce the block's count themselves.
void WriteBoundValue(BufferView& view, const BoundValue& value);
void WriteBoundValueBlock(BufferView& view, std::span<const BoundValue> values);

// Stores each value of a block into the target its number indexes. A value
// larger than its target's buffer is refused rather than cut, so that a
// faulty or forged reply can never write past a caller's buffer.
void ApplyBoundValueBlock(BufferView& view, std::span<const BoundBuffer> targets);

}  // namespace Orvalin
