// The five option kinds: parsing, ranges, lengths, allowed texts, access
// and the base's rules shared by all of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "KelOptions/OptionKinds.h"

namespace Orvalin::KelOptions {
namespace {

using Testing::ErrorOf;

// What setting a text does: the error, or the current value's text after it.
std::string SetText(IOption& option, const std::wstring& text)
{
    // Only the setter is inside the try, so an error text comes from setting and never from the
    // read that follows.
    try {
        // A refused text arrives here as an exception, and what() becomes the part of the result
        // that the case tables spell out after "error: ".
        option.SetCurrentValueText(text);
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
    // The unchecked read works for forbidden options too, where the checked one would throw. An
    // option without a value text yields "(none)", which keeps it apart from an empty text.
    return Utf16ToUtf8(option.GetCurrentValueTextUnchecked().value_or(L"(none)"));
}

// One row of a table: the text to set and what SetText must return for it, either the stored value
// in UTF-8 or "error: " followed by the whole message.
struct TextCase {
    std::wstring text;
    std::string result;
};

// Runs the rows in order on one and the same option, so each row starts from the value the last
// successful row left. The order of a table therefore matters: a refused text proves most when the
// value before it is not the default.
void ExpectSetTexts(IOption& option, const std::vector<TextCase>& cases)
{
    for (const auto& c : cases) {
        // Taken before the set, since it is what a refused text must leave in place. The optional
        // is dereferenced unchecked, so the option passed in must have a value text.
        const std::wstring before = *option.GetCurrentValueTextUnchecked();
        const std::string result = SetText(option, c.text);
        EXPECT_EQ(result, c.result) << "[" << Utf16ToUtf8(c.text) << "]";
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        if (result.rfind("error: ", 0) == 0) {
            // A failed set keeps the value it had.
            EXPECT_EQ(*option.GetCurrentValueTextUnchecked(), before) << Utf16ToUtf8(c.text);
        }
    }
}

TEST(BooleanOption, TextsItAcceptsAndRefuses)
{
    // Without a current value the option starts at its default, false, so the first row, "TRUE",
    // already has to change it.
    BooleanOption option(L"Flag", L"d", false, std::nullopt);
    // Case is ignored but spaces are not trimmed. The value is kept as a boolean, so "TRUE" reads
    // back as "true", unlike the allowed texts of a list option, which keep the case they were set
    // in.
    ExpectSetTexts(option, {
                               {L"TRUE", "true"},
                               {L"false", "false"},
                               {L"True", "true"},
                               {L" true", "error: Invalid boolean value"},
                               {L"true ", "error: Invalid boolean value"},
                               {L"yes", "error: Invalid boolean value"},
                               {L"1", "error: Invalid boolean value"},
                               {L"", "error: Invalid boolean value"},
                           });
}

TEST(UnsignedInt32Option, TextsItAcceptsAndRefuses)
{
    // With neither limit given, each refusal below comes from the parsing and not from a range
    // check.
    UnsignedInt32Option option(L"Count", L"d", 0, std::nullopt, std::nullopt, std::nullopt);
    const std::string invalid = "error: Invalid unsigned 32 bit integer value";
    // Spaces around the number are accepted, other characters after it are not. The largest value
    // is 4294967295, and one more is refused instead of wrapping to 0. A minus sign is refused
    // even in "-0", whose value would fit.
    ExpectSetTexts(option, {
                               {L"+7", "7"},
                               {L"4294967295", "4294967295"},
                               {L"  12abc", invalid},
                               {L" 12 ", "12"},
                               {L"0007", "7"},
                               {L"0", "0"},
                               {L"  -5", invalid},
                               {L"-0", invalid},
                               {L"4294967296", invalid},
                               {L"99999999999999999999999", invalid},
                               {L"", invalid},
                               {L"abc", invalid},
                               {L"+", invalid},
                               {L"+-1", invalid},
                           });
}

TEST(SignedInt32Option, TextsItAcceptsAndRefuses)
{
    // Again without limits, so that both ends of the 32 bit range can be reached.
    SignedInt32Option option(L"Offset", L"d", 0, std::nullopt, std::nullopt, std::nullopt);
    const std::string invalid = "error: Invalid signed 32 bit integer value";
    // Tabs and line ends count as surrounding space, so "\t-12\n" gives -12, but a space between
    // sign and digits, as in "- 5", is refused. Both extremes are accepted and the number one
    // beyond each of them is not.
    ExpectSetTexts(option, {
                               {L"-2147483648", "-2147483648"},
                               {L"2147483647", "2147483647"},
                               {L"-5", "-5"},
                               {L" +12 apples", invalid},
                               {L"\t-12\n", "-12"},
                               {L"2147483648", invalid},
                               {L"-2147483649", invalid},
                               {L"", invalid},
                               {L"- 5", invalid},
                               {L"x1", invalid},
                           });
}

TEST(NumberOptions, RangesAtConstructionAndOnSetting)
{
    // A missing minimum or maximum means no limit on that side. The error is the full message, or
    // "no error", which ErrorOf gives when nothing was thrown.
    struct RangeCase {
        std::optional<std::uint32_t> minimum;
        std::optional<std::uint32_t> maximum;
        std::uint32_t value;
        std::string error;
    };
    // The first row has its limits reversed, 5 above 3, and reports that instead of its value 5
    // being above 3. Limits are inclusive, so 4 fits the range 4 to 4. The message names only the
    // limits that exist.
    const std::vector<RangeCase> cases{
        {5, 3, 5, "Invalid range"},
        {5, std::nullopt, 4, "Value is outside of the acceptable range. Minimum is 5."},
        {std::nullopt, 10, 11, "Value is outside of the acceptable range. Maximum is 10."},
        {1, 10, 0, "Value is outside of the acceptable range. Minimum is 1. Maximum is 10."},
        {1, 10, 10, "no error"},
        {4, 4, 4, "no error"},
        {0, 4294967295u, 4294967295u, "no error"},
    };
    // Each row sends its value through four ways in, and all of them must end in the same message.
    for (const auto& c : cases) {
        // As a default, as a current value given, and as a value set.
        EXPECT_EQ(ErrorOf([&] { UnsignedInt32Option(L"N", L"d", c.value, std::nullopt, c.minimum, c.maximum); }),
                  c.error);
        // Reversed limits let no option be constructed, so there would be nothing left to set a
        // value on.
        if (c.error == "Invalid range")
            continue;
        // A default that fits each remaining row: the minimum itself, or 0 where only a maximum of
        // 10 is given. Any error below is then due to the row's value alone.
        const std::uint32_t good = c.minimum.value_or(0);
        EXPECT_EQ(ErrorOf([&] { UnsignedInt32Option(L"N", L"d", good, c.value, c.minimum, c.maximum); }), c.error);
        UnsignedInt32Option option(L"N", L"d", good, std::nullopt, c.minimum, c.maximum);
        EXPECT_EQ(ErrorOf([&] { option.SetCurrentValue(c.value); }), c.error);
        // The digits always parse, so the message must come from the range check behind the
        // parsing.
        EXPECT_EQ(ErrorOf([&] { option.SetCurrentValueText(std::to_wstring(c.value)); }), c.error);
    }
    // Signed limits compare as signed numbers.
    EXPECT_EQ(ErrorOf([] { SignedInt32Option(L"S", L"d", -3, std::nullopt, -5, -1); }), "no error");
    // As -1 is greater than -5, these limits are reversed, which is reported before the default 0
    // is looked at.
    EXPECT_EQ(ErrorOf([] { SignedInt32Option(L"S", L"d", 0, std::nullopt, -1, -5); }), "Invalid range");
    // The default is one below the minimum, and the limits appear in the message with their signs.
    EXPECT_EQ(ErrorOf([] { SignedInt32Option(L"S", L"d", -6, std::nullopt, -5, -1); }),
              "Value is outside of the acceptable range. Minimum is -5. Maximum is -1.");
}

TEST(WideStringOption, LengthLimits)
{
    // There is no minimum here, so the empty text is accepted as well.
    WideStringOption limited(L"Text", L"d", L"ab", std::nullopt, std::nullopt, 3);
    ExpectSetTexts(limited, {
                                {L"abc", "abc"},
                                {L"", ""},
                                {L"abcd", "error: String length is outside of the acceptable range. Maximum is 3."},
                            });
    // The limits hold for the default too: "a" has length 1, under the minimum of 2, and
    // construction fails.
    EXPECT_EQ(ErrorOf([] { WideStringOption(L"T", L"d", L"a", std::nullopt, 2, 4); }),
              "String length is outside of the acceptable range. Minimum is 2. Maximum is 4.");
    // The reversed limits 4 and 2 are reported, not the length 3 of the default.
    EXPECT_EQ(ErrorOf([] { WideStringOption(L"T", L"d", L"abc", std::nullopt, 4, 2); }), "Invalid range");
    // UTF-16 units, as the repository counts them, not bytes: three
    // characters of the Basic Multilingual Plane fit a limit of 3, one beyond
    // it takes two.
    EXPECT_EQ(SetText(limited, L"\u00e4\u4e2d\u00df"), "\u00e4\u4e2d\u00df");
    // One unit for "a" and two for the surrogate pair make 3, just within the limit, although the
    // text takes five bytes in UTF-8.
    EXPECT_EQ(SetText(limited, L"a\U0001F600"), "a\U0001F600");
    // Three characters but 1 + 1 + 2 = 4 units, one too many.
    EXPECT_EQ(SetText(limited, L"ab\U0001F600"),
              "error: String length is outside of the acceptable range. Maximum is 3.");
    // The second allowed text has 1 + 2 + 2 = 5 units, over the limit of 4. Construction accepts
    // such a list, and the length is enforced only when the text is set.
    WideStringListOption listed(L"C", L"d", L"ab", std::nullopt, {L"ab", L"a\U0001F600\U0001F600"}, std::nullopt, 4);
    EXPECT_EQ(SetText(listed, L"a\U0001F600\U0001F600"),
              "error: String length is outside of the acceptable range. Maximum is 4.");
    // The single character counts as 2 units, below the minimum of 3. Its four UTF-8 bytes would
    // have fitted the range 3 to 4.
    EXPECT_EQ(ErrorOf([] { WideStringOption(L"T", L"d", L"\U0001F600", std::nullopt, 3, 4); }),
              "String length is outside of the acceptable range. Minimum is 3. Maximum is 4.");
}

TEST(WideStringListOption, AllowedTextsInAnyCaseKeepTheirOwnCase)
{
    WideStringListOption option(L"Choice", L"d", L"Alpha", std::nullopt, {L"Alpha", L"Beta"});
    // The option stores the text as given and does not replace it with the spelling in the list,
    // so "beta" stays "beta". A trailing space makes the text a different one.
    ExpectSetTexts(option, {
                               {L"beta", "beta"},
                               {L"ALPHA", "ALPHA"},
                               {L"Gamma", "error: Invalid option"},
                               {L"Alpha ", "error: Invalid option"},
                           });
    EXPECT_EQ(ErrorOf([] { WideStringListOption(L"C", L"d", L"Alpha", std::nullopt, {}); }),
              "Empty option list supplied");
    // A default outside the list is an error, whereas a current value outside it is replaced, as
    // the next case shows.
    EXPECT_EQ(ErrorOf([] { WideStringListOption(L"C", L"d", L"Gamma", std::nullopt, {L"Alpha"}); }), "Invalid option");
    // A current value that is not allowed falls back to the first allowed.
    WideStringListOption fallen(L"C", L"d", L"Beta", L"Gamma", {L"Alpha", L"Beta"});
    // The fallback is the first entry, Alpha, and not the default, Beta.
    EXPECT_EQ(fallen.GetCurrentValueText(), L"Alpha");
    // On a forbidden option the same fallback is refused like any other access, so the
    // construction itself throws.
    EXPECT_EQ(ErrorOf([] {
                  WideStringListOption(L"C", L"d", L"Beta", L"Gamma", {L"Alpha", L"Beta"}, std::nullopt, std::nullopt,
                                       ForbiddenBy::ItemCheckedOut);
              }),
              "Access to option is forbidden by \"Item Checked Out\"");
    // "abcd" is in the list but one unit too long, so setting it fails on the length and not with
    // "Invalid option".
    WideStringListOption lengths(L"C", L"d", L"ab", std::nullopt, {L"ab", L"abcd"}, std::nullopt, 3);
    EXPECT_EQ(SetText(lengths, L"abcd"), "error: String length is outside of the acceptable range. Maximum is 3.");
}

TEST(OptionBase, ForbiddenOptionsRefuseAccessButKeepTheirValue)
{
    const std::vector<std::pair<ForbiddenBy, std::string>> reasons{
        {ForbiddenBy::MetadataRepositoryType, "Access to option is forbidden by \"Metadata Repository Type\""},
        {ForbiddenBy::ObjectType, "Access to option is forbidden by \"Object Type\""},
        {ForbiddenBy::LoginMode, "Access to option is forbidden by \"Login Mode\""},
        {ForbiddenBy::AnotherOption, "Access to option is forbidden by \"Another Option\""},
        {ForbiddenBy::ItemCheckedOut, "Access to option is forbidden by \"Item Checked Out\""},
    };
    for (const auto& [reason, message] : reasons) {
        // A forbidden option can still be constructed with a current value of its own. It is made
        // anew for each reason, so no reason sees the effects of another.
        WideStringOption text(L"Name", L"d", L"default", L"current", std::nullopt, 10, reason);
        EXPECT_FALSE(text.IsAccessible());
        EXPECT_EQ(ErrorOf([&] { text.GetCurrentValueText(); }), message);
        // Even the default is out of reach while the option is forbidden.
        EXPECT_EQ(ErrorOf([&] { text.GetDefaultValue(); }), message);
        EXPECT_EQ(ErrorOf([&] { text.GetCurrentValue(); }), message);
        EXPECT_EQ(ErrorOf([&] { text.SetCurrentValue(L"x"); }), message);
        // The unchecked read bypasses the refusal, and it also shows that the failed set above
        // changed nothing.
        EXPECT_EQ(text.GetCurrentValueTextUnchecked(), L"current");
        // The Try function turns the refusal into an empty optional, for callers that want to skip
        // such options without catching.
        EXPECT_EQ(TryGetCurrentValueText(text), std::nullopt);
        // A text that fails its own check reports that first.
        EXPECT_EQ(SetText(text, L"far too long"),
                  "error: String length is outside of the acceptable range. Maximum is 10.");
        // "ok" is within the limit of 10, so now the access check is reached.
        EXPECT_EQ(SetText(text, L"ok"), "error: " + message);

        BooleanOption flag(L"Flag", L"d", true, std::nullopt, reason);
        EXPECT_EQ(SetText(flag, L"maybe"), "error: Invalid boolean value");
        EXPECT_EQ(SetText(flag, L"false"), "error: " + message);
        // Three stages in a fixed order: "-1" stops at the parsing, "6" at the maximum of 5, and
        // only "2", which passes both, meets the access check.
        UnsignedInt32Option number(L"N", L"d", 1, std::nullopt, std::nullopt, 5, reason);
        EXPECT_EQ(SetText(number, L"-1"), "error: Invalid unsigned 32 bit integer value");
        EXPECT_EQ(SetText(number, L"6"), "error: Value is outside of the acceptable range. Maximum is 5.");
        EXPECT_EQ(SetText(number, L"2"), "error: " + message);
    }
    // With no reason given an option is open, and without a current value it reads as its default.
    WideStringOption open(L"Name", L"d", L"default", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(open.IsAccessible());
    EXPECT_EQ(open.GetCurrentValueText(), L"default");
    EXPECT_EQ(TryGetCurrentValueText(open), L"default");
}

TEST(OptionBase, TypesReasonsAndElementNames)
{
    // The codes are plain integers so that 7 and -1, which belong to no type, can be tried. They
    // give an empty optional and no exception.
    const std::vector<std::pair<int, std::optional<std::wstring>>> types{
        {0, L"Boolean"},    {1, L"SignedInt32"},    {2, L"UnsignedInt32"}, {3, L"Enumeration"}, {4, L"EnumerationList"},
        {5, L"WideString"}, {6, L"WideStringList"}, {7, std::nullopt},     {-1, std::nullopt},
    };
    for (const auto& [code, text] : types)
        EXPECT_EQ(OptionTypeToString(static_cast<OptionType>(code)), text) << code;
    EXPECT_EQ(ForbiddenByToString(ForbiddenBy::Nothing), L"Nothing");
    // Values in the gaps between the reasons are refused with an exception, unlike unknown option
    // types.
    for (const int bad : {1, 3, 8, -1})
        EXPECT_EQ(ErrorOf([&] { ForbiddenByToString(static_cast<ForbiddenBy>(bad)); }), "Invalid forbidden by value");
    // A forbidden-by value outside the table fails when it is quoted.
    BooleanOption odd(L"Odd", L"d", true, std::nullopt, static_cast<ForbiddenBy>(3));
    // Construction accepted the odd value. The error appears when the refusal message needs its
    // name, and replaces that message.
    EXPECT_EQ(ErrorOf([&] { odd.GetCurrentValueText(); }), "Invalid forbidden by value");

    // Spaces become underscores and the slash is dropped, so "load/export" ends up as
    // "loadexport".
    EXPECT_EQ(BooleanOption(L"Enable SSIS load/export", L"d", true, std::nullopt).GetXmlElementName(),
              L"Enable_SSIS_loadexport");
    // A name that leaves nothing for an element name is refused at construction, long before any
    // document is written.
    EXPECT_EQ(ErrorOf([] { BooleanOption(L"", L"d", true, std::nullopt); }), "Invalid XML element name");
    EXPECT_EQ(ErrorOf([] { BooleanOption(L"?!", L"d", true, std::nullopt); }), "Invalid XML element name");

    // The exception carries the option's type and name beside its text.
    try {
        // The default 0 is below the minimum of 1. The type and name must already be known to the
        // base when this check throws from the constructor.
        SignedInt32Option(L"Retention", L"d", 0, std::nullopt, 1, std::nullopt);
        // Reached only if the constructor did not throw.
        FAIL();
    } catch (const OptionException& e) {
        EXPECT_EQ(e.Type(), OptionType::SignedInt32);
        EXPECT_EQ(e.Name(), L"Retention");
        EXPECT_STREQ(e.what(), "Value is outside of the acceptable range. Minimum is 1.");
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions
