#include "RdbmsLib/DataTypes.h"

#include "CommonLib/TextConversion.h"

#include <algorithm>
#include <cstring>

namespace Orvalin::Rdbms {
namespace {
constexpr SQLLEN UnitSize = sizeof(SQLWCHAR);
}

using Text = CompoundDataType<wchar_t, SQL_C_WCHAR>;

Text::CompoundDataType(std::wstring_view text) {
    const std::u16string units = ToUtf16Units(text);
    Reserve(units.size());
    std::memcpy(items_.get(), units.data(), units.size() * sizeof(Unit));
    items_[units.size()] = 0;
    indicator_ = static_cast<SQLLEN>(units.size()) * UnitSize;
    columnSize_ = units.size();
}

Text::CompoundDataType(const CompoundDataType& other) {
    if (other.indicator_ == SQL_NULL_DATA) return;
    const std::uint64_t count = other.ItemCount();
    if (!other.items_) throw std::logic_error("Invalid items pointer passed in");
    Reserve(count);
    std::copy_n(other.items_.get(), count, items_.get());
    items_[count] = 0;
    indicator_ = static_cast<SQLLEN>(count) * UnitSize;
    columnSize_ = count;
}

Text::CompoundDataType(CompoundDataType&& other) {
    other.Validate();
    Swap(other);
}

Text& Text::operator=(CompoundDataType&& other) {
    if (bound_)
        throw std::logic_error(
            "After IDataType::PreColumnBind was called it is not allowed to modify the object via CompoundDataType "
            "interface");
    CompoundDataType temporary(std::move(other));
    Swap(temporary);
    return *this;
}

SQLLEN Text::EffectiveLength() const {
    return indicator_ == SQL_NO_TOTAL ? static_cast<SQLLEN>(capacity_) * UnitSize : indicator_;
}

void Text::Validate() const {
    if (indicator_ == SQL_NULL_DATA) return;
    const SQLLEN length = EffectiveLength();
    const bool valid = length >= 0 &&
                       (truncationAccepted_ != 0 || length < static_cast<SQLLEN>(capacity_) * UnitSize) &&
                       length % 2 == 0;
    if (!valid) throw std::logic_error("Data is not valid");
}

bool Text::IsNull() const {
    Validate();
    return indicator_ == SQL_NULL_DATA;
}

std::uint64_t Text::ItemCount() const {
    Validate();
    if (indicator_ == SQL_NULL_DATA) throw std::logic_error("Can't access null object");
    if (capacity_ == 0) throw std::logic_error("Cannot get item count if no buffer is allocated");
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(EffectiveLength()) / UnitSize, capacity_ - 1);
}

const Text::Unit* Text::Data() const {
    Validate();
    if (indicator_ == SQL_NULL_DATA) throw std::logic_error("Can't access null object");
    return items_.get();
}

void Text::Reserve(std::uint64_t n) {
    const std::uint64_t needed = n + 1;
    if (items_ && capacity_ >= needed) return;
    items_ = std::make_unique<Unit[]>(needed);
    indicator_ = SQL_NULL_DATA;
    capacity_ = needed;
}

void Text::Swap(CompoundDataType& other) noexcept {
    std::swap(indicator_, other.indicator_);
    std::swap(items_, other.items_);
    std::swap(truncationAccepted_, other.truncationAccepted_);
    std::swap(bound_, other.bound_);
    std::swap(capacity_, other.capacity_);
    std::swap(columnSize_, other.columnSize_);
}

void Text::PreColumnBind(std::uint64_t itemCount, std::int32_t truncationAccepted) {
    if (itemCount == 0) throw std::logic_error("Size of buffer cannot be zero items");
    Reserve(itemCount);
    truncationAccepted_ = truncationAccepted;
    bound_ = true;
}

std::wstring ToWString(const WCharDataType& text) {
    if (text.IsNull()) return {};
    return FromUtf16Units(reinterpret_cast<const char16_t*>(text.Data()), text.ItemCount());
}

std::optional<std::wstring> ToOptionalWString(const WCharDataType& text) {
    if (text.IsNull()) return std::nullopt;
    return ToWString(text);
}

}  // namespace Orvalin::Rdbms
