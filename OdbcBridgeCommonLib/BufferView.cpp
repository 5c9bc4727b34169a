#include "OdbcBridgeCommonLib/BufferView.h"

#include "OdbcBridgeCommonLib/CheckedNarrow.h"
#include "OdbcBridgeCommonLib/Precondition.h"

namespace Orvalin {

BufferViewOverflowException::BufferViewOverflowException(std::size_t needed, std::size_t room)
    : std::runtime_error("attempted to write " + std::to_string(needed) + " bytes to a buffer with room for only " +
                         std::to_string(room)),
      m_needed(needed),
      m_room(room)
{}

void BufferView::FailRead() const
{
    ThrowPreconditionFailed(BufferViewLocation, BufferViewReadCheckLine);
}

void BufferView::FailWrite(std::size_t count) const
{
    throw BufferViewOverflowException(count, m_remaining);
}

void BufferView::Skip(std::size_t count)
{
    Require(count);
    m_position += count;
    m_remaining -= count;
}

std::vector<std::uint8_t> BufferView::ReadByteText()
{
    const auto count = Read<std::uint32_t>();
    Require(count);
    std::vector<std::uint8_t> text(m_position, m_position + count);
    m_position += count;
    m_remaining -= count;
    return text;
}

std::u16string BufferView::ReadWideText()
{
    const std::size_t count = Read<std::uint32_t>();
    Require(count * 2);
    std::u16string text(count, u'\0');
    if (count != 0) {
        std::memcpy(text.data(), m_position, count * 2);
    }
    m_position += count * 2;
    m_remaining -= count * 2;
    return text;
}

VariantValue BufferView::ReadVariant()
{
    VariantValue value;
    value.kind = Read<std::uint32_t>();
    value.number = Read<std::int64_t>();
    value.bytes = ReadByteText();
    value.wide = ReadWideText();
    return value;
}

std::vector<std::uint8_t> BufferView::TakeRest()
{
    std::vector<std::uint8_t> rest(m_position, m_position + m_remaining);
    m_position += m_remaining;
    m_remaining = 0;
    return rest;
}

BufferView BufferView::Slice(std::size_t count)
{
    if (count > m_remaining) {
        ThrowPreconditionFailed(BufferViewLocation, BufferViewSliceCheckLine);
    }
    BufferView slice(m_position, count);
    m_position += count;
    m_remaining -= count;
    return slice;
}

std::uint8_t* BufferView::Reserve(std::size_t count)
{
    RequireRoom(count);
    auto* reserved = m_position;
    m_position += count;
    m_remaining -= count;
    return reserved;
}

void BufferView::WriteOptional(std::optional<std::int32_t> value)
{
    if (value) {
        RequireRoom(5);
        Write<std::uint8_t>(1);
        Write<std::int32_t>(*value);
    } else {
        Write<std::uint8_t>(0);
    }
}

void BufferView::WriteByteText(const void* bytes, std::size_t count)
{
    Write(CheckedNarrow<std::uint32_t>(count));
    WriteBytes(bytes, count);
}

void BufferView::WriteWideText(const char16_t* units, std::size_t count)
{
    Write(CheckedNarrow<std::uint32_t>(count));
    WriteBytes(units, count * 2);
}

void BufferView::WriteVariant(const VariantValue& value)
{
    Write<std::uint32_t>(value.kind);
    Write<std::int64_t>(value.number);
    WriteByteText(value.bytes);
    WriteWideText(value.wide);
}

FramedBufferWriter::FramedBufferWriter(std::uint8_t* buffer, std::size_t size) : m_start(buffer), m_view(buffer, size)
{
    m_view.Write<std::uint32_t>(0);
}

FramedBufferWriter::~FramedBufferWriter()
{
    if (!m_closed) {
        try {
            Close();
        } catch (...) {
            // A frame is at most a channel buffer long, so the length always
            // fits; nothing may escape a destructor anyway.
        }
    }
}

std::size_t FramedBufferWriter::Close()
{
    m_closed = true;
    const std::size_t written = static_cast<std::size_t>(m_view.Position() - m_start) - sizeof(std::uint32_t);
    const auto length = CheckedNarrow<std::uint32_t>(written);
    std::memcpy(m_start, &length, sizeof length);
    const std::size_t total = m_view.Remaining() + written + sizeof(std::uint32_t);
    m_view = BufferView(m_start + sizeof(std::uint32_t), total - sizeof(std::uint32_t));
    return written + sizeof(std::uint32_t);
}

namespace {

template <typename Char>
std::size_t TerminatedLength(const Char* text)
{
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

template <typename Char, typename Result>
Result TextArgument(const Char* text, SQLINTEGER length)
{
    Result result;
    if (text == nullptr) {
        return result;
    }
    if (length == SQL_NTS) {
        const std::size_t count = TerminatedLength(text);
        result.assign(text, text + count);
    } else if (length >= 0) {
        result.assign(text, text + length);
    } else {
        return result;
    }
    result.push_back(0);
    return result;
}

}  // namespace

std::u16string WideTextArgument(const SQLWCHAR* text, SQLINTEGER length)
{
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be UTF-16");
    return TextArgument<SQLWCHAR, std::u16string>(text, length);
}

std::vector<std::uint8_t> NarrowTextArgument(const SQLCHAR* text, SQLINTEGER length)
{
    return TextArgument<SQLCHAR, std::vector<std::uint8_t>>(text, length);
}

}  // namespace Orvalin
