// The data type mapping model: choosing and matching patterns, the
// attributes text, the null policy texts and the set's own checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "CommonLib/tests/ErrorOf.h"
#include "DataTypeMappingLib/DtmModel.h"

namespace Orvalin::DataTypeMapping {
namespace {

using Testing::ErrorOf;

// The ends of the 32-bit range serve two purposes: the open side of a range, as in "5 - *" for 5
// to Largest, and the value a number too long to fit is brought to, as "99999999999" becomes
// Largest.
constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();

// The pattern class a text is expected to produce; the test proves it with a dynamic_cast on the
// parsed pattern.
enum class Kind { Wildcard, Range, Integer };

// One text and what parsing it must give. Wildcard rows leave both numbers at 0 and integer rows
// leave the second at 0; those zeros are not compared with anything.
struct PatternCase {
    const wchar_t* text;
    Kind kind;
    std::int32_t first;   // range minimum or integer value
    std::int32_t second;  // range maximum
};

// Wildcard first, then range, then integer: '5-5' is a range, '-5' an integer.
const PatternCase PatternCases[] = {
    {L"", Kind::Wildcard, 0, 0},
    {L"*", Kind::Wildcard, 0, 0},
    {L"  *  ", Kind::Wildcard, 0, 0},
    {L" 12 ", Kind::Integer, 12, 0},
    {L" -3 ", Kind::Integer, -3, 0},
    {L"0", Kind::Integer, 0, 0},
    {L"99999999999", Kind::Integer, Largest, 0},
    {L"-99999999999", Kind::Integer, Smallest, 0},
    {L"5 - *", Kind::Range, 5, Largest},
    {L"*-7", Kind::Range, Smallest, 7},
    {L"*-*", Kind::Range, Smallest, Largest},
    {L"5-5", Kind::Range, 5, 5},
    {L"\t1 -\t10 ", Kind::Range, 1, 10},
    {L"0-99999999999", Kind::Range, 0, Largest},
};

TEST(DtmWildcardValue, ChoosesThePatternOfTheText)
{
    for (const auto& c : PatternCases) {
        // Names the row in a failure message, since the checks below stand on the same lines for
        // every row.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const DtmWildcardValue value(c.text);
        EXPECT_EQ(value.GetText(), c.text);  // kept as given, blanks included
        // Emptiness is about the text, not the pattern: "" and "*" both match everything, yet only
        // "" is empty.
        EXPECT_EQ(value.IsEmpty(), std::wstring(c.text).empty());
        const auto& pattern = value.Pattern();
        switch (c.kind) {
            case Kind::Wildcard:
                EXPECT_NE(dynamic_cast<const DtmWildcardValue::Impl::WildcardPatternMatch*>(&pattern), nullptr);
                // A wildcard has no bounds to test, so the two ends of the type stand for all
                // values.
                EXPECT_TRUE(value.MatchesValue(Smallest));
                EXPECT_TRUE(value.MatchesValue(Largest));
                break;
            case Kind::Range: {
                const auto* range = dynamic_cast<const DtmWildcardValue::Impl::RangePatternMatch*>(&pattern);
                // ASSERT rather than EXPECT, because the next lines read through the pointer; a
                // wrong class ends the test here.
                ASSERT_NE(range, nullptr);
                EXPECT_EQ(range->minimum, c.first);
                EXPECT_EQ(range->maximum, c.second);
                EXPECT_TRUE(value.MatchesValue(c.first));
                EXPECT_TRUE(value.MatchesValue(c.second));
                // The neighbour outside the range is tried only where there is one. For "*-7" the
                // minimum is already Smallest, and taking 1 from it would overflow a signed
                // integer, which is undefined; for "1-10" the values 0 and 11 are tried.
                if (c.first != Smallest) {
                    EXPECT_FALSE(value.MatchesValue(c.first - 1));
                }
                if (c.second != Largest) {
                    EXPECT_FALSE(value.MatchesValue(c.second + 1));
                }
                break;
            }
            case Kind::Integer: {
                const auto* integer = dynamic_cast<const DtmWildcardValue::Impl::IntegerPatternMatch*>(&pattern);
                ASSERT_NE(integer, nullptr);
                EXPECT_EQ(integer->value, c.first);
                EXPECT_TRUE(value.MatchesValue(c.first));
                // Some other value must not match. "12" is tried with 13; "99999999999" was
                // brought to Largest, where adding 1 would overflow, so 0 is tried instead.
                EXPECT_FALSE(value.MatchesValue(c.first == Largest ? 0 : c.first + 1));
                break;
            }
        }
    }
}

TEST(DtmWildcardValue, RefusesWhatIsNoPattern)
{
    // "10-5" has the form of a range and fails on the order of its bounds, while the texts below
    // have no known form. Both fail in the constructor, so no value with a bad pattern comes to
    // exist.
    EXPECT_EQ(ErrorOf([] { DtmWildcardValue(L"10-5"); }), "Range minimum is greather than range maximum");
    // The bounds of a range take no sign: "-1-5" and "1--5" are refused although "-1" alone is an
    // integer. An open side must be written "*", so "1-" is refused too. The braces in the lambda
    // matter: with parentheses the statement would declare a new variable called text instead of
    // building a value.
    for (const wchar_t* text : {L"-", L"1.5", L"+5", L"1,2", L"abc", L"**", L"1--5", L"1-", L"-1-5", L"5 5"})
        EXPECT_EQ(ErrorOf([text] { DtmWildcardValue{text}; }), "Unrecognised pattern")
            << testing::PrintToString(std::wstring(text));
}

TEST(DtmWildcardValue, CopiesShareTheParsedPattern)
{
    const DtmWildcardValue value(L"1-10");
    const DtmWildcardValue copy = value;
    // Compares addresses, not contents: the copy must refer to the very object parsed for the
    // original. This sharing relies on a pattern staying unchanged once it is built.
    EXPECT_EQ(&copy.Pattern(), &value.Pattern());
}

TEST(DtmPatterns, EachTestHoldsTheWholeText)
{
    // The three answers expected for one text. No row has two of them true: a text fits one form
    // or none.
    struct Case {
        const wchar_t* text;
        bool wildcard, range, integer;
    };
    const Case cases[] = {
        {L"*", true, false, false},     {L" * ", true, false, false},   {L"**", false, false, false},
        {L"", false, false, false},     {L"1-2", false, true, false},   {L" * - * ", false, true, false},
        {L"1 -*", false, true, false},  {L"-2", false, false, true},    {L"1-", false, false, false},
        {L"1--2", false, false, false}, {L" -12 ", false, false, true}, {L"+1", false, false, false},
        {L"1.0", false, false, false},  {L"x1", false, false, false},   {L"1 2", false, false, false},
    };
    // These functions judge the form alone. The empty text fits none of the three, though
    // DtmWildcardValue takes it as a wildcard, and "1--2" is no range because a bound has no sign.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(IsWildcardPattern(c.text), c.wildcard);
        EXPECT_EQ(IsRangePattern(c.text), c.range);
        EXPECT_EQ(IsIntegerPattern(c.text), c.integer);
    }
}

// A value given as text must be an integer, whatever the pattern; then each
// pattern answers as for the number.
TEST(DtmPatterns, MatchingATextValue)
{
    for (const wchar_t* pattern : {L"*", L"1-10", L"7"}) {
        const DtmWildcardValue value(pattern);
        // Even "*" refuses "x": a pattern that matches every number does not make a text into one.
        // "7.0" fails as well, so a fraction of zero is not dropped.
        EXPECT_EQ(ErrorOf([&] { value.Matches(L"x"); }), "Invalid integer value");
        EXPECT_EQ(ErrorOf([&] { value.Matches(L""); }), "Invalid integer value");
        EXPECT_EQ(ErrorOf([&] { value.Matches(L"7.0"); }), "Invalid integer value");
        // Blanks around the number are allowed, and 7 lies in all three patterns.
        EXPECT_TRUE(value.Matches(L" 7 "));
    }
    EXPECT_FALSE(DtmWildcardValue(L"1-10").Matches(L"11"));
    // A number below the 32-bit range is no error. Brought to the smallest value, it still lies in
    // "*-10", whose lower end is that same value.
    EXPECT_TRUE(DtmWildcardValue(L"*-10").Matches(L"-99999999999"));
    // "-7" is the integer minus seven, not a range with an open start, so 7 does not match it.
    EXPECT_FALSE(DtmWildcardValue(L"-7").Matches(L"7"));
    EXPECT_TRUE(DtmWildcardValue(L"-7").Matches(L"-7"));
    EXPECT_TRUE(DtmWildcardValue(L"").Matches(L"0"));
}

TEST(DtmNullPolicy, TextsBothWays)
{
    EXPECT_EQ(NullPolicyFromText(L"NoNulls"), DtmNullPolicy::NoNulls);
    EXPECT_EQ(NullPolicyFromText(L"CopyNulls"), DtmNullPolicy::CopyNulls);
    // The comparison is exact: a different letter case or a blank in front is enough to fall back
    // to AllowNulls, and no text is refused.
    for (const wchar_t* text : {L"AllowNulls", L"", L"noNulls", L" NoNulls", L"COPYNULLS", L"x"})
        EXPECT_EQ(NullPolicyFromText(text), DtmNullPolicy::AllowNulls) << testing::PrintToString(std::wstring(text));
    EXPECT_EQ(NullPolicyToText(DtmNullPolicy::NoNulls), L"NoNulls");
    EXPECT_EQ(NullPolicyToText(DtmNullPolicy::CopyNulls), L"CopyNulls");
    EXPECT_EQ(NullPolicyToText(DtmNullPolicy::AllowNulls), L"AllowNulls");
    // A value that is none of the three policies must still be written as a text that reads back
    // as a policy.
    EXPECT_EQ(NullPolicyToText(static_cast<DtmNullPolicy>(7)), L"AllowNulls");
}

// An active entry whose six attribute values are free while its data types and transform texts are
// fixed, so two such entries can differ only in what the attributes text carries.
DtmEntry Entry(const std::wstring& length, const std::wstring& precision, const std::wstring& scale,
               const std::wstring& format, const std::wstring& defaultValue, const std::wstring& charset)
{
    return DtmEntry(true, L"varchar", L"varchar(%length)", length, precision, scale, L"", L"", L"", format,
                    defaultValue, charset);
}

TEST(DtmEntry, AttributesText)
{
    struct Case {
        DtmEntry entry;
        const wchar_t* text;
    };
    // An empty value leaves out its key altogether. The order is fixed (length, precision, scale,
    // format, default, charset), and "srctype=ODBC;" closes the text even when nothing stands
    // before it.
    const Case cases[] = {
        {Entry(L"", L"", L"", L"", L"", L""), L"srctype=ODBC;"},
        {Entry(L"1-10", L"", L"", L"", L"0", L""), L"dt_length=1-10;default=0;srctype=ODBC;"},
        {Entry(L"*", L"5", L"0-2", L"YYYY", L"''", L"LATIN"),
         L"dt_length=*;dt_precision=5;dt_scale=0-2;format=YYYY;default='';charset=LATIN;srctype=ODBC;"},
        {Entry(L"", L"", L"3", L"", L"", L"UTF8"), L"dt_scale=3;charset=UTF8;srctype=ODBC;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry.GetAttributes(), c.text);
        // Applied to an entry without them, the text gives back the six.
        DtmEntry applied = Entry(L"", L"", L"", L"", L"", L"");
        applied.ApplyAttributes(c.entry.GetAttributes());
        // Whole entries can be compared because the fields the attributes text does not carry are
        // equal in both from the start.
        EXPECT_EQ(applied.ToFileEntry(), c.entry.ToFileEntry());
    }
}

// Only the first piece that begins with a key counts, and only when it holds
// exactly one "="; pieces of no key are passed over.
TEST(DtmEntry, ApplyingAttributes)
{
    // The starting values show which pieces take effect. "format=" has nothing after its sign and
    // leaves "fmt", so an empty value cannot clear a field; "default=a=b" has two signs and leaves
    // "d"; the first charset, X, wins over Y.
    DtmEntry entry = Entry(L"1-5", L"", L"", L"fmt", L"d", L"cs");
    entry.ApplyAttributes(L"srctype=ODBC;format=;default=a=b;charset=X;charset=Y;dt_precision= 7 ;;");
    EXPECT_EQ(entry.formatValue, L"fmt");
    EXPECT_EQ(entry.defaultValue, L"d");
    EXPECT_EQ(entry.charsetValue, L"X");
    // The text keeps the blanks it was given, while the pattern made from it is the integer 7.
    EXPECT_EQ(entry.matchPrecision.GetText(), L" 7 ");
    EXPECT_TRUE(entry.matchPrecision.MatchesValue(7));
    EXPECT_EQ(entry.matchLength.GetText(), L"1-5");

    // A key's first piece decides even when a later one would serve.
    entry.ApplyAttributes(L"format_old=1=2;format=new");
    // "format_old=1=2" begins with "format" and so is the piece taken for that key; its two signs
    // rule it out, and "format=new" is not tried.
    EXPECT_EQ(entry.formatValue, L"fmt");
    entry.ApplyAttributes(L"");
    EXPECT_EQ(entry.charsetValue, L"X");
    // New pattern texts are parsed as they are applied, so a bad one fails here with the same
    // messages as in the constructor.
    EXPECT_EQ(ErrorOf([&] { entry.ApplyAttributes(L"dt_scale=9-1;"); }),
              "Range minimum is greather than range maximum");
    EXPECT_EQ(ErrorOf([&] { entry.ApplyAttributes(L"dt_length=big"); }), "Unrecognised pattern");
}

TEST(DtmEntry, BuildingAndPrompting)
{
    // Length, precision, scale: the first bad pattern names the failure.
    EXPECT_EQ(ErrorOf([] { DtmEntry(true, L"a", L"b", L"x", L"9-1", L"", L"", L"", L"", L"", L"", L""); }),
              "Unrecognised pattern");
    EXPECT_EQ(ErrorOf([] { DtmEntry(true, L"a", L"b", L"", L"9-1", L"x", L"", L"", L"", L"", L"", L""); }),
              "Range minimum is greather than range maximum");

    // Apart from the two CAST(x) texts the fields all differ, so two of them swapped on the way in
    // or out would show in the comparison.
    const DtmFileEntry file{
        false, L"decimal", L"number(%precision,%scale)", L"", L"1-38", L"*", L"CAST(x)", L"D", L"CAST(x)", L"f",
        L"0",  L"c"};
    const DtmEntry entry = DtmEntry::FromFileEntry(file);
    EXPECT_FALSE(entry.active);
    EXPECT_EQ(entry.ToFileEntry(), file);

    // A set without entries is enough, since Validate judges the entry it is given and not the
    // ones the set holds.
    const DtmSetReadOnly set(DtmSetId{0, L""});
    // The mark counts wherever it stands, even inside a longer word as in "x%promptx".
    for (const wchar_t* output : {L"varchar(%prompt)", L"%prompt", L"x%promptx"}) {
        DtmEntry prompting = entry;
        prompting.outputDataType = output;
        EXPECT_TRUE(prompting.RequiresPrompting());
        const auto result = set.Validate(prompting);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, L"Conversions that require prompting must not be entered at this time.");
    }
    // The mark must be whole and in lower case, so "%PROMPT" and "%promp" ask for no prompting.
    for (const wchar_t* output : {L"varchar(%PROMPT)", L"%promp", L"", L"varchar(10)"}) {
        DtmEntry plain = entry;
        plain.outputDataType = output;
        EXPECT_FALSE(plain.RequiresPrompting());
        const auto result = set.Validate(plain);
        EXPECT_TRUE(result.success);
        EXPECT_TRUE(result.message.empty());
    }
}

TEST(DtmSetReadOnly, EmptyAndStandardSets)
{
    // Both parts of the id count: key 5 without a name, or the name "x" with key 0, is enough to
    // make a set not empty, while key -1 without a name is still empty.
    EXPECT_TRUE(DtmSetReadOnly(DtmSetId{0, L""}).IsEmpty());
    EXPECT_TRUE(DtmSetReadOnly(DtmSetId{-1, L""}).IsEmpty());
    EXPECT_FALSE(DtmSetReadOnly(DtmSetId{5, L""}).IsEmpty());
    EXPECT_FALSE(DtmSetReadOnly(DtmSetId{0, L"x"}).IsEmpty());

    // The name decides, not the key, which is 0 in all these rows. It must begin with "Standard"
    // in exactly that case; nothing need follow, and no blank may stand in front.
    for (const wchar_t* name : {L"Standard Other to Other", L"StandardX", L"Standard"})
        EXPECT_TRUE(DtmSetReadOnly(DtmSetId{0, name}).IsStandardSet()) << testing::PrintToString(std::wstring(name));
    for (const wchar_t* name : {L"standard x", L"My Standard", L"Standar", L" Standard"})
        EXPECT_FALSE(DtmSetReadOnly(DtmSetId{0, name}).IsStandardSet()) << testing::PrintToString(std::wstring(name));

    const DtmSetReadOnly fresh(DtmSetId{7, L"Mine"});
    EXPECT_EQ(fresh.Key(), 7);
    EXPECT_EQ(fresh.Name(), L"Mine");
    EXPECT_TRUE(fresh.Description().empty());
    EXPECT_EQ(fresh.NullPolicy(), DtmNullPolicy::AllowNulls);
    EXPECT_TRUE(fresh.Entries().empty());

    // Turns a standard set into a custom one: with the name "Copy" it no longer counts as
    // standard, while its null policy and entries stay as they were.
    DtmSetWriteable writeable(DtmSetReadOnly(DtmSetId{-1, L"Standard SQL Server to SQL Server"}, L"d",
                                             DtmNullPolicy::NoNulls, {Entry(L"1", L"", L"", L"", L"", L"")}));
    writeable.SetName(L"Copy");
    writeable.SetKey(0);
    EXPECT_EQ(writeable.Name(), L"Copy");
    EXPECT_FALSE(writeable.IsStandardSet());
    EXPECT_EQ(writeable.NullPolicy(), DtmNullPolicy::NoNulls);
    // Must hold before the next line indexes the first entry.
    ASSERT_EQ(writeable.Entries().size(), 1u);
    EXPECT_EQ(writeable.Entries()[0].matchLength.GetText(), L"1");
}

}  // namespace
}  // namespace Orvalin::DataTypeMapping
