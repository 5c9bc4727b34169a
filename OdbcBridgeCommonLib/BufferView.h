#pragma once
// The cursor over a channel buffer with which both sides of the shared-memory
// ODBC protocol read and write requests and replies, and the encodings of its
// field kinds. Every layout here is a wire format shared with the server
// program: integers little-endian and unaligned, no padding between fields.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvalin {

static_assert(std::endian::native == std::endian::little, "the channel layouts are little-endian");

// A write that needs more room than the buffer has left.
class BufferViewOverflowException : public std::runtime_error {
public:
    BufferViewOverflowException(std::size_t needed, std::size_t room);
    std::size_t Needed() const noexcept { return m_needed; }
    std::size_t Room() const noexcept { return m_room; }

private:
    std::size_t m_needed;
    std::size_t m_room;
};

// A value of GetInfo, GetDiagField, GetConnectAttr and of the settable
// options. All four fields always travel; the kind says which one counts.
struct VariantValue {
    enum Kind : std::uint32_t { Int16 = 0, Int32 = 1, UInt32 = 2, Bytes = 3, Wide = 4 };
    std::uint32_t kind = Int16;
    std::int64_t number = 0;
    std::vector<std::uint8_t> bytes;
    std::u16string wide;

    bool operator==(const VariantValue&) const = default;
};

class BufferView {
public:
    BufferView() = default;
    BufferView(std::uint8_t* data, std::size_t size) : m_position(data), m_remaining(size) {}
    // A view that is only read. Writing through it is a programming error.
    BufferView(const std::uint8_t* data, std::size_t size)
        : m_position(const_cast<std::uint8_t*>(data)), m_remaining(size)
    {}

    std::uint8_t* Position() const noexcept { return m_position; }
    std::size_t Remaining() const noexcept { return m_remaining; }
    bool Empty() const noexcept { return m_remaining == 0; }

    // ---- reading: a field that runs past the end fails the read check ----
    template <std::integral T>
    T Read()
    {
        T value;
        ReadBytes(&value, sizeof value);
        return value;
    }
    void ReadBytes(void* target, std::size_t count)
    {
        Require(count);
        if (count != 0) {
            std::memcpy(target, m_position, count);
        }
        m_position += count;
        m_remaining -= count;
    }
    void Skip(std::size_t count);
    std::vector<std::uint8_t> ReadByteText();
    std::u16string ReadWideText();
    VariantValue ReadVariant();
    // Every byte left; the view is empty afterwards.
    std::vector<std::uint8_t> TakeRest();
    // The next `count` bytes as a view of their own; this view moves past them.
    BufferView Slice(std::size_t count);

    // ---- writing: a field that needs more room raises the overflow error ----
    template <std::integral T>
    void Write(T value)
    {
        WriteBytes(&value, sizeof value);
    }
    void WriteBytes(const void* source, std::size_t count)
    {
        RequireRoom(count);
        if (count != 0) {
            std::memcpy(m_position, source, count);
        }
        m_position += count;
        m_remaining -= count;
    }
    void WriteOptional(std::optional<std::int32_t> value);
    void WriteByteText(const void* bytes, std::size_t count);
    void WriteByteText(const std::vector<std::uint8_t>& bytes) { WriteByteText(bytes.data(), bytes.size()); }
    void WriteWideText(const char16_t* units, std::size_t count);
    void WriteWideText(const std::u16string& text) { WriteWideText(text.data(), text.size()); }
    void WriteVariant(const VariantValue& value);

    // Reserves `count` bytes for the caller to fill in (later, or already
    // through Position()) and moves past them.
    std::uint8_t* Reserve(std::size_t count);

private:
    // The checks of every field, inline: a row of a fetch reply has a few
    // hundred fields.
    void Require(std::size_t count) const
    {
        if (count > m_remaining) {
            FailRead();
        }
    }
    void RequireRoom(std::size_t count) const
    {
        if (count > m_remaining) {
            FailWrite(count);
        }
    }
    [[noreturn]] void FailRead() const;
    [[noreturn]] void FailWrite(std::size_t count) const;

    std::uint8_t* m_position = nullptr;
    std::size_t m_remaining = 0;
};

// A view over a whole buffer that frames what is written after a length
// word. Closing it, also by leaving its scope through an exception, stores
// the number of bytes written after the length word.
class FramedBufferWriter {
public:
    FramedBufferWriter(std::uint8_t* buffer, std::size_t size);
    ~FramedBufferWriter();
    FramedBufferWriter(const FramedBufferWriter&) = delete;
    FramedBufferWriter& operator=(const FramedBufferWriter&) = delete;

    BufferView& View() noexcept { return m_view; }
    // Fills in the length word and returns the bytes of the whole frame.
    std::size_t Close();

private:
    std::uint8_t* m_start;
    BufferView m_view;
    bool m_closed = false;
};

// Text arguments of ODBC calls as they cross the channel: with their
// terminating zero, or empty for a null pointer or a length other than
// SQL_NTS below zero.
std::u16string WideTextArgument(const SQLWCHAR* text, SQLINTEGER length);
std::vector<std::uint8_t> NarrowTextArgument(const SQLCHAR* text, SQLINTEGER length);

}  // namespace Orvalin
