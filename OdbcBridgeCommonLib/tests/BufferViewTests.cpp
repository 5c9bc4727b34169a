// Golden bytes of the channel encodings: the server program decodes exactly
// these layouts, so any change here breaks the protocol.
#include "OdbcBridgeCommonLib/BufferView.h"
#include "OdbcBridgeCommonLib/CheckedNarrow.h"
#include "OdbcBridgeCommonLib/VqOdbcTypes.h"
#include "OdbcBridgeCommonLib/tests/ErrorText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Orvalin;
using Testing::ErrorText;
using Testing::ReadCheck;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs `fill` on a view over `room` bytes and returns only what it wrote: with 17 bytes written,
// 239 of 256 remain and the buffer is cut to 17. A `fill` that needs more than `room` ends in the
// view's overflow exception.
template <typename Fill>
Bytes Encode(Fill fill, std::size_t room = 256)
{
    Bytes buffer(room);
    BufferView view(buffer.data(), buffer.size());
    fill(view);
    buffer.resize(room - view.Remaining());
    return buffer;
}

// Slice has a check of its own, apart from the one behind ReadCheck. The text holds a source
// position, so it has to follow when that check moves within BufferView.cpp.
const std::string SliceCheck = "Precondition failed at OdbcBridgeCommonLib/BufferView.cpp:182";

}  // namespace

TEST(BufferViewEncoding, FixedWidthIntegersAreLittleEndianWithoutPadding)
{
    // The single leading byte puts every later value at an odd offset, so any alignment would
    // show: 1 + 2 + 4 + 8 + 2 gives exactly 17 bytes.
    const Bytes bytes = Encode([](BufferView& view) {
        view.Write<std::uint8_t>(0xAB);
        view.Write<std::int16_t>(-2);
        view.Write<std::uint32_t>(0x01020304);
        view.Write<std::int64_t>(-1);
        view.Write<std::uint16_t>(0x1234);
    });
    EXPECT_EQ(bytes, (Bytes{0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0x34, 0x12}));
}

TEST(BufferViewEncoding, OptionalTextsAndVariants)
{
    // An absent value is the flag byte 0 alone; a present one is the flag 1 and then its four
    // bytes.
    EXPECT_EQ(Encode([](BufferView& view) { view.WriteOptional(std::nullopt); }), (Bytes{0}));
    EXPECT_EQ(Encode([](BufferView& view) { view.WriteOptional(-2); }), (Bytes{1, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Encode([](BufferView& view) { view.WriteByteText(Bytes{}); }), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Encode([](BufferView& view) { view.WriteByteText(Bytes{'h', 'i'}); }), (Bytes{2, 0, 0, 0, 'h', 'i'}));
    // The count is in UTF-16 units, not bytes: 2 here, with four bytes following. Neither kind of
    // text carries a terminator.
    EXPECT_EQ(Encode([](BufferView& view) { view.WriteWideText(u"h\u00e9"); }), (Bytes{2, 0, 0, 0, 'h', 0, 0xE9, 0}));

    VariantValue number;
    number.kind = VariantValue::UInt32;
    number.number = 5;
    const Bytes encoded = Encode([&](BufferView& view) { view.WriteVariant(number); });
    // The kind comes first and the number starts at offset 4. What a plain number leaves unused
    // still travels as zeros, so the size does not shrink below 20.
    EXPECT_EQ(encoded, (Bytes{2, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encoded.size(), 20u);

    VariantValue text;
    text.kind = VariantValue::Wide;
    text.wide = std::u16string(u"ab");
    // Filled besides the wide text, so that the round trip runs with more than one member set. The
    // reader must then end exactly where the writer did.
    text.bytes = {7};
    Bytes round = Encode([&](BufferView& view) { view.WriteVariant(text); });
    BufferView reader(round.data(), round.size());
    EXPECT_EQ(reader.ReadVariant(), text);
    EXPECT_TRUE(reader.Empty());
}

TEST(BufferViewEncoding, ReadsBackWhatWasWritten)
{
    // The bytes carry no type tags, so the reads below must repeat the types and order of these
    // writes.
    Bytes buffer = Encode([](BufferView& view) {
        view.Write<std::int32_t>(-7);
        view.WriteByteText(Bytes{1, 2, 3});
        view.WriteWideText(u"xyz");
        view.Write<std::uint16_t>(9);
    });
    BufferView view(buffer.data(), buffer.size());
    EXPECT_EQ(view.Read<std::int32_t>(), -7);
    EXPECT_EQ(view.ReadByteText(), (Bytes{1, 2, 3}));
    EXPECT_EQ(view.ReadWideText(), u"xyz");
    // The rest comes back raw: the 16-bit 9 is seen as its two bytes, and the view is then used
    // up.
    EXPECT_EQ(view.TakeRest(), (Bytes{9, 0}));
    EXPECT_TRUE(view.Empty());
}

TEST(BufferViewEncoding, ReadsPastTheEndFailTheReadCheck)
{
    const Bytes three{1, 2, 3};
    // A text whose count claims more bytes than follow: the length read from
    // the buffer must never drive a copy past its end.
    const Bytes lyingText{200, 0, 0, 0, 'a'};
    // A count of 2147483647 units means 4294967294 bytes, more than a signed 32-bit size can hold,
    // while only two bytes follow. The check has to hold for the doubled size too.
    const Bytes lyingWide{0xFF, 0xFF, 0xFF, 0x7F, 'a', 0};
    EXPECT_EQ(ErrorText([&] { BufferView(three.data(), 3).Read<std::uint32_t>(); }), ReadCheck);
    EXPECT_EQ(ErrorText([&] { BufferView(lyingText.data(), lyingText.size()).ReadByteText(); }), ReadCheck);
    EXPECT_EQ(ErrorText([&] { BufferView(lyingWide.data(), lyingWide.size()).ReadWideText(); }), ReadCheck);
    EXPECT_EQ(ErrorText([&] { BufferView(three.data(), 3).Slice(4); }), SliceCheck);
    // Taking exactly what is left is allowed; only the fourth byte of three is refused.
    EXPECT_EQ(ErrorText([&] { BufferView(three.data(), 3).Slice(3); }), "no error");
}

TEST(BufferViewEncoding, WritesPastTheEndRaiseOverflowWithNeededAndRoom)
{
    std::array<std::uint8_t, 3> buffer{};
    BufferView view(buffer.data(), buffer.size());
    try {
        view.Write<std::uint32_t>(1);
        FAIL() << "no overflow";
    } catch (const BufferViewOverflowException& error) {
        EXPECT_STREQ(error.what(), "attempted to write 4 bytes to a buffer with room for only 3");
        EXPECT_EQ(error.Needed(), 4u);
        EXPECT_EQ(error.Room(), 3u);
    }
    // A write that does not fit moves nothing: the view still has all three bytes of room.
    EXPECT_EQ(view.Remaining(), 3u);
}

TEST(FramedBufferWriter, LengthWordCountsWhatFollowsAlsoWhenLeftByAnError)
{
    // The 0xEE filling makes sure that zeros found later were written and not left over.
    Bytes buffer(64, 0xEE);
    {
        FramedBufferWriter writer(buffer.data(), buffer.size());
        writer.View().Write<std::uint32_t>(39);
        writer.View().Write<std::int32_t>(7);
        writer.View().Write<std::uint32_t>(1);
        // Close returns the whole frame, 4 bytes of length word plus 12 of content, while the word
        // itself says 12. The view then stands just behind the length word again.
        EXPECT_EQ(writer.Close(), 16u);
        EXPECT_EQ(writer.View().Position(), buffer.data() + 4);
    }
    // Looked at after the writer is destroyed: its destructor must leave the 12 in place, although
    // Close has already set the view back to the start.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 16), (Bytes{12, 0, 0, 0, 39, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0}));

    // Of ten bytes the length word takes four and the first value four, so the eight-byte value
    // finds room for two and throws. Close is not called here; the destructor fills in the length
    // during unwinding, counting only the write that succeeded.
    Bytes small(10, 0xEE);
    EXPECT_THROW(
        {
            FramedBufferWriter writer(small.data(), small.size());
            writer.View().Write<std::uint32_t>(1);
            writer.View().Write<std::uint64_t>(2);
        },
        BufferViewOverflowException);
    EXPECT_EQ(Bytes(small.begin(), small.begin() + 4), (Bytes{4, 0, 0, 0}));
}

TEST(TextArguments, TerminatorIsAlwaysCarried)
{
    // The unit after the zero must not appear: SQL_NTS stops at the terminator.
    const SQLWCHAR abc[] = {'a', 'b', 'c', 0, 'x'};
    EXPECT_EQ(WideTextArgument(abc, SQL_NTS), (std::u16string{u'a', u'b', u'c', 0}));
    // A given length cuts the text and a new zero is added; copying one unit more would have
    // brought the 'c' along.
    EXPECT_EQ(WideTextArgument(abc, 2), (std::u16string{u'a', u'b', 0}));
    // An empty text is one zero unit, whereas a null pointer, or a negative length other than
    // SQL_NTS, gives no units at all. The two cases stay distinct.
    EXPECT_EQ(WideTextArgument(abc, 0), (std::u16string{0}));
    EXPECT_EQ(WideTextArgument(nullptr, SQL_NTS), u"");
    EXPECT_EQ(WideTextArgument(abc, -7), u"");
    const SQLCHAR narrow[] = "hey";
    EXPECT_EQ(NarrowTextArgument(narrow, SQL_NTS), (Bytes{'h', 'e', 'y', 0}));
    EXPECT_EQ(NarrowTextArgument(narrow, 1), (Bytes{'h', 0}));
    EXPECT_EQ(NarrowTextArgument(nullptr, 5), Bytes{});
}

TEST(CheckedNarrow, OutOfRangeTextsNameTheBound)
{
    EXPECT_EQ(ErrorText([] { CheckedNarrow<std::int32_t>(std::uint64_t{2147483648u}); }),
              "2147483648 is out of range: > 2147483647");
    // Compared by value: a plain conversion to unsigned would turn -1 into 4294967295 and pass.
    EXPECT_EQ(ErrorText([] { CheckedNarrow<std::uint32_t>(std::int64_t{-1}); }), "-1 is out of range: < 0");
    EXPECT_EQ(ErrorText([] { CheckedNarrow<std::int16_t>(32768u); }), "32768 is out of range: > 32767");
    // The bound itself is in range; 2147483648 and 32768 above are each one past theirs.
    EXPECT_EQ(CheckedNarrow<std::int32_t>(std::int64_t{-2147483648LL}), INT32_MIN);
}

// One bound buffer, with its length and indicator in bytes, and how many of its bytes must go into
// the block.
struct ByteCountCase {
    std::int16_t cType;
    std::uint32_t bufferLength;
    std::int64_t indicator;
    std::uint32_t expected;
};

class BoundValueByteCounts : public ::testing::TestWithParam<ByteCountCase> {};

TEST_P(BoundValueByteCounts, SelectTheBytesThatTravel)
{
    const auto& c = GetParam();
    EXPECT_EQ(BoundValueByteCount(c.cType, c.bufferLength, c.indicator), c.expected);
}

// Null and default parameters are told by the indicator alone and send no bytes. Binary data has
// no terminator, so 7 stays 7. With SQL_NO_TOTAL the length is unknown and the whole buffer
// travels.
INSTANTIATE_TEST_SUITE_P(Cases, BoundValueByteCounts,
                         ::testing::Values(ByteCountCase{SQL_C_WCHAR, 100, 6, 8},  // text and its two-byte terminator
                                           ByteCountCase{SQL_C_WCHAR, 4, 6, 4},    // never more than the buffer
                                           ByteCountCase{SQL_C_CHAR, 100, 3, 4},   // one-byte terminator
                                           ByteCountCase{SQL_C_CHAR, 100, SQL_NULL_DATA, 0},
                                           ByteCountCase{SQL_C_WCHAR, 100, SQL_DEFAULT_PARAM, 0},
                                           ByteCountCase{SQL_C_BINARY, 10, 7, 7},
                                           ByteCountCase{SQL_C_WCHAR, 10, SQL_NO_TOTAL, 10},
                                           ByteCountCase{SQL_C_SLONG, 0, 0, 4},  // fixed size, whatever the length says
                                           ByteCountCase{SQL_C_TYPE_TIMESTAMP, 16, 16, 16}));

TEST(BoundValueBlock, GoldenBytesAndRoundTrip)
{
    const char16_t text[] = u"abc";
    const std::int32_t number = 0x11223344;
    // The size of `text` is 8 with its terminator, the indicator 6 without it. Number 3 is left
    // out, since each entry names its own number and gaps are allowed.
    const std::vector<BoundValue> values{
        {1, SQL_C_WCHAR, text, sizeof text, 6},
        {2, SQL_C_SLONG, &number, 4, 4},
        {4, SQL_C_WCHAR, text, sizeof text, SQL_NULL_DATA},
    };
    Bytes block = Encode([&](BufferView& view) { WriteBoundValueBlock(view, values); });
    // Each entry takes 2 bytes of number, 4 of indicator, 4 of byte count and then the bytes: 4 +
    // 18 + 14 + 10 = 46 in all. The null entry ends after its zero count.
    EXPECT_EQ(block, (Bytes{3,   0, 0,    0,  // count
                            1,   0, 6,    0,    0,    0,    8, 0, 0, 0, 'a',  0,    'b',  0,
                            'c', 0, 0,    0,  // number, ind, m, bytes
                            2,   0, 4,    0,    0,    0,    4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11,  //
                            4,   0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));

    char16_t textOut[8] = {};
    std::int32_t numberOut = 0;
    char16_t nullOut[2] = {u'z', u'z'};
    SQLLEN indicators[3] = {99, 99, 99};
    // Indexed by the entry's number, so number 4 needs five slots; 0 and 3 stay without a buffer.
    std::vector<BoundBuffer> targets(5);
    targets[1] = {SQL_C_WCHAR, textOut, sizeof textOut, &indicators[0]};
    targets[2] = {SQL_C_SLONG, &numberOut, 4, &indicators[1]};
    targets[4] = {SQL_C_WCHAR, nullOut, sizeof nullOut, &indicators[2]};
    BufferView reader(block.data(), block.size());
    ApplyBoundValueBlock(reader, targets);
    EXPECT_TRUE(reader.Empty());
    EXPECT_EQ(std::u16string(textOut), u"abc");
    EXPECT_EQ(numberOut, number);
    EXPECT_EQ(indicators[0], 6);
    EXPECT_EQ(indicators[1], 4);
    EXPECT_EQ(indicators[2], SQL_NULL_DATA);
    // A null value sets only the indicator, read back from four bytes as a negative SQLLEN; the
    // buffer keeps its old content.
    EXPECT_EQ(nullOut[0], u'z');
}

TEST(BoundValueBlock, ApplyRefusesBadNumbersMissingBuffersOversizeAndShortBlocks)
{
    char small[4] = {};
    SQLLEN indicator = 0;
    std::vector<BoundBuffer> targets{{}, {SQL_C_CHAR, small, sizeof small, &indicator}};
    // Applies a hand-made block to the targets above and gives the refusal's text. Slot 0 has no
    // buffer, slot 1 has four bytes.
    const auto apply = [&](Bytes block) {
        return ErrorText([&] {
            BufferView view(block.data(), block.size());
            ApplyBoundValueBlock(view, targets);
        });
    };
    // Number 2 lies just past the two slots. Number 0, next, is a valid slot but has no buffer,
    // and is refused although the entry carries no bytes.
    EXPECT_EQ(apply({1, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0}), "invalid vector subscript");
    EXPECT_EQ(apply({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}),
              "Precondition failed at OdbcBridgeCommonLib/VqOdbcTypes.cpp:77");
    // Five bytes for a four-byte buffer: refused, nothing written past it.
    EXPECT_EQ(apply({1, 0, 0, 0, 1, 0, 5, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'}),
              "Precondition failed at OdbcBridgeCommonLib/VqOdbcTypes.cpp:84");
    // Three bytes would fit the buffer, but only one follows, so it is the reader that refuses.
    // The same happens to a count of two with no entries behind it.
    EXPECT_EQ(apply({1, 0, 0, 0, 1, 0, 3, 0, 0, 0, 3, 0, 0, 0, 'a'}), ReadCheck);
    EXPECT_EQ(apply({2, 0, 0, 0}), ReadCheck);
}

TEST(BindingInfo, Layout)
{
    // SQL_C_WCHAR is -8, which as an unsigned 16-bit value is 65528, or F8 FF in the bytes. The
    // cast is needed again when comparing, as -8 itself would not be equal.
    const BindingInfo info{3, 2147483647, static_cast<std::uint16_t>(SQL_C_WCHAR)};
    Bytes bytes = Encode([&](BufferView& view) { info.Write(view); });
    EXPECT_EQ(bytes, (Bytes{3, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xF8, 0xFF}));
    BufferView reader(bytes.data(), bytes.size());
    const BindingInfo back = BindingInfo::Read(reader);
    EXPECT_EQ(back.number, 3);
    EXPECT_EQ(back.bufferLength, 2147483647);
    EXPECT_EQ(back.cType, static_cast<std::uint16_t>(SQL_C_WCHAR));
}
