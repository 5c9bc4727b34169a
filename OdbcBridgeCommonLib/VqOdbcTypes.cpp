#include "OdbcBridgeCommonLib/VqOdbcTypes.h"

#include "OdbcBridgeCommonLib/CheckedNarrow.h"
#include "OdbcBridgeCommonLib/Precondition.h"

#include <algorithm>
#include <stdexcept>

namespace Orvalin {

void BindingInfo::Write(BufferView& view) const
{
    view.Write<std::uint16_t>(number);
    view.Write<std::int32_t>(bufferLength);
    view.Write<std::uint16_t>(cType);
}

BindingInfo BindingInfo::Read(BufferView& view)
{
    BindingInfo info;
    info.number = view.Read<std::uint16_t>();
    info.bufferLength = view.Read<std::int32_t>();
    info.cType = view.Read<std::uint16_t>();
    return info;
}

std::uint32_t FixedCTypeSize(std::int16_t cType)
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

std::uint32_t EffectiveBufferLength(std::int16_t cType, std::uint32_t bufferLength)
{
    const std::uint32_t fixed = FixedCTypeSize(cType);
    return fixed != 0 ? fixed : bufferLength;
}

std::uint32_t BoundValueByteCount(std::int16_t cType, std::uint32_t bufferLength, std::int64_t indicator)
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
    return static_cast<std::uint32_t>(std::min<std::int64_t>(bufferLength, wanted));
}

void WriteBoundValue(BufferView& view, const BoundValue& value)
{
    view.Write<std::uint16_t>(value.number);
    view.Write(CheckedNarrow<std::int32_t>(value.indicator));
    const std::uint32_t count = BoundValueByteCount(value.cType, value.bufferLength, value.indicator);
    view.Write<std::uint32_t>(count);
    view.WriteBytes(value.buffer, count);
}

void WriteBoundValueBlock(BufferView& view, std::span<const BoundValue> values)
{
    view.Write(CheckedNarrow<std::uint32_t>(values.size()));
    for (const auto& value : values) {
        WriteBoundValue(view, value);
    }
}

void ApplyBoundValueBlock(BufferView& view, std::span<const BoundBuffer> targets)
{
    const auto count = view.Read<std::uint32_t>();
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto number = view.Read<std::uint16_t>();
        const auto indicator = view.Read<std::int32_t>();
        const auto byteCount = view.Read<std::uint32_t>();
        if (number >= targets.size()) {
            throw std::out_of_range("invalid vector subscript");
        }
        const BoundBuffer& target = targets[number];
        if (target.indicator != nullptr) {
            *target.indicator = indicator;
        }
        if (target.buffer == nullptr) {
            ThrowPreconditionFailed(VqOdbcTypesLocation, VqOdbcTypesNoBufferLine);
        }
        if (byteCount > target.bufferLength) {
            ThrowPreconditionFailed(VqOdbcTypesLocation, VqOdbcTypesCapacityLine);
        }
        view.ReadBytes(target.buffer, byteCount);
    }
}

}  // namespace Orvalin
