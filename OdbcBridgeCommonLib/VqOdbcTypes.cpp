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
