/*
 * Parses the match patterns of data type conversions, turns conversions into set-file entries and
 * attribute texts and back, and answers questions about whole sets. A pattern text passes from the
 * DtmEntry constructor into DtmWildcardValue, where ChoosePattern makes one of three matchers from
 * it or throws; later matching only consults that matcher. The text is kept beside the matcher, so
 * ToFileEntry and GetAttributes return it as it was given. Since copies of a value share its
 * parsed pattern, ApplyAttributes replaces a pattern with a new value and never alters one in
 * place.
 */
#include "DataTypeMappingLib/DtmModel.h"

#include "CommonLib/NumberText.h"

#include <boost/regex.hpp>

#include <cwctype>
#include <limits>
#include <optional>
#include <stdexcept>

#include "CommonLib/TextHelpers.h"

namespace Orvalin::DataTypeMapping {

namespace {

// These stand in for a "*" bound of a range: "5-*" runs from 5 to 2147483647, and "*-*" takes
// every 32-bit value.
constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();

// The expressions hold the whole text; \s is a blank of the "C" locale.
const boost::wregex& WildcardExpression()
{
    // A local static is built on the first call and reused, so the expression is compiled once and
    // does not depend on the start-up order of other globals.
    static const boost::wregex expression(LR"(\s*\*\s*)");
    return expression;
}

const boost::wregex& RangeExpression()
{
    // The groups hold the bounds without their blanks: " 10 - * " gives "10" and "*". Bounds carry
    // no sign, so "-5" is not a range and "-5-10" is no pattern at all.
    static const boost::wregex expression(LR"(\s*([0-9]+|\*)\s*\-\s*([0-9]+|\*)\s*)");
    return expression;
}

const boost::wregex& IntegerExpression()
{
    // A minus must touch its digits and a plus is not accepted: "-5" passes, "- 5" and "+5" do
    // not.
    static const boost::wregex expression(LR"(\s*\-?[0-9]+\s*)");
    return expression;
}

std::int32_t IntegerOfText(const std::wstring& text)
{
    // At least one digit is needed, so the empty text is refused as a value, although as a pattern
    // it matches everything.
    if (!IsIntegerPattern(text))
        throw std::runtime_error("Invalid integer value");
    return LeadingDecimal(text);
}

std::unique_ptr<const DtmWildcardValue::Impl::IPatternMatch> ChoosePattern(const std::wstring& text)
{
    using Impl = DtmWildcardValue::Impl;
    // The empty text needs its own test because the expression demands a star. A text of blanks
    // only passes neither test and ends as unrecognised.
    if (text.empty() || IsWildcardPattern(text))
        return std::make_unique<Impl::WildcardPatternMatch>();
    boost::wsmatch bounds;
    if (boost::regex_match(text, bounds, RangeExpression())) {
        const std::wstring low = bounds[1].str();
        const std::wstring high = bounds[2].str();
        const std::int32_t minimum = low == L"*" ? Smallest : LeadingDecimal(low);
        const std::int32_t maximum = high == L"*" ? Largest : LeadingDecimal(high);
        // Equal bounds are allowed: "5-5" matches just 5, while "10-1" is refused.
        if (maximum < minimum)
            throw std::runtime_error("Range minimum is greather than range maximum");
        return std::make_unique<Impl::RangePatternMatch>(minimum, maximum);
    }
    if (IsIntegerPattern(text))
        return std::make_unique<Impl::IntegerPatternMatch>(LeadingDecimal(text));
    throw std::runtime_error("Unrecognised pattern");
}

void AppendAttribute(std::wstring& text, std::wstring_view key, const std::wstring& value)
{
    // An empty value writes no key at all, so ApplyAttributes later finds nothing for it and
    // leaves the field alone.
    if (value.empty())
        return;
    text.append(key).append(L"=").append(value).push_back(AttributeSeparator);
}

}  // namespace

DtmNullPolicy NullPolicyFromText(std::wstring_view text)
{
    if (text == NoNullsText)
        return DtmNullPolicy::NoNulls;
    if (text == CopyNullsText)
        return DtmNullPolicy::CopyNulls;
    return DtmNullPolicy::AllowNulls;
}

std::wstring NullPolicyToText(DtmNullPolicy policy)
{
    switch (policy) {
        case DtmNullPolicy::NoNulls:
            return std::wstring(NoNullsText);
        case DtmNullPolicy::CopyNulls:
            return std::wstring(CopyNullsText);
        // Covers AllowNulls and also any number outside the enumeration, so every path returns a
        // text.
        default:
            return std::wstring(AllowNullsText);
    }
}

DtmNullPolicy NullPolicyFromDescription(std::wstring_view description)
{
    // The closing semicolon is part of the search: "NullPolicy=CopyNulls" without it is not found
    // and ends as AllowNulls.
    if (description.find(L"NullPolicy=CopyNulls;") != std::wstring_view::npos)
        return DtmNullPolicy::CopyNulls;
    if (description.find(L"NullPolicy=NoNulls;") != std::wstring_view::npos)
        return DtmNullPolicy::NoNulls;
    return DtmNullPolicy::AllowNulls;
}

bool IsWildcardPattern(const std::wstring& text)
{
    return boost::regex_match(text, WildcardExpression());
}

bool IsRangePattern(const std::wstring& text)
{
    return boost::regex_match(text, RangeExpression());
}

bool IsIntegerPattern(const std::wstring& text)
{
    return boost::regex_match(text, IntegerExpression());
}

bool DtmWildcardValue::Impl::WildcardPatternMatch::Matches(const std::wstring& value) const
{
    // Called only for its check; the number is dropped. Without it a wildcard would accept a value
    // such as "abc" that the other patterns refuse with an exception.
    IntegerOfText(value);
    return true;
}

bool DtmWildcardValue::Impl::WildcardPatternMatch::MatchesValue(std::int32_t) const
{
    return true;
}

bool DtmWildcardValue::Impl::RangePatternMatch::Matches(const std::wstring& value) const
{
    return MatchesValue(IntegerOfText(value));
}

bool DtmWildcardValue::Impl::RangePatternMatch::MatchesValue(std::int32_t value) const
{
    // Both bounds belong to the range: "1-10" takes 1 and 10 but not 11.
    return minimum <= value && value <= maximum;
}

bool DtmWildcardValue::Impl::IntegerPatternMatch::Matches(const std::wstring& text) const
{
    return IntegerOfText(text) == value;
}

bool DtmWildcardValue::Impl::IntegerPatternMatch::MatchesValue(std::int32_t other) const
{
    return other == value;
}

DtmWildcardValue::DtmWildcardValue(const std::wstring& text)
{
    auto impl = std::make_shared<Impl>();
    // A bad pattern throws here, before m_impl is set, so no value exists without a matcher. The
    // object is filled while still modifiable and then held as const, which lets copies share it.
    impl->match = ChoosePattern(text);
    impl->text = text;
    m_impl = std::move(impl);
}

// Members are initialized in the order the struct declares them, whatever the order of this list.
// Moving the three pattern fields in the header would change which of several bad patterns is
// reported.
DtmEntry::DtmEntry(bool active, std::wstring matchDataType, std::wstring outputDataType,
                   const std::wstring& matchLength, const std::wstring& matchPrecision, const std::wstring& matchScale,
                   std::wstring transformCode, std::wstring transformType, std::wstring transformModel,
                   std::wstring formatValue, std::wstring defaultValue, std::wstring charsetValue)
    : active(active),
      matchDataType(std::move(matchDataType)),
      outputDataType(std::move(outputDataType)),
      matchLength(matchLength),
      matchPrecision(matchPrecision),
      matchScale(matchScale),
      transformCode(std::move(transformCode)),
      transformType(std::move(transformType)),
      transformModel(std::move(transformModel)),
      formatValue(std::move(formatValue)),
      defaultValue(std::move(defaultValue)),
      charsetValue(std::move(charsetValue))
{}

DtmEntry DtmEntry::FromFileEntry(const DtmFileEntry& entry)
{
    // The pattern texts are parsed anew here, so an entry with a bad pattern throws instead of
    // giving a conversion.
    return DtmEntry(entry.active, entry.matchDataType, entry.outputDataType, entry.matchLength, entry.matchPrecision,
                    entry.matchScale, entry.transformCode, entry.transformType, entry.transformModel, entry.formatValue,
                    entry.defaultValue, entry.charsetValue);
}

DtmFileEntry DtmEntry::ToFileEntry() const
{
    // The values are matched to DtmFileEntry by position. All but the first are wide strings, so
    // two swapped fields would still compile.
    return DtmFileEntry{active,
                        matchDataType,
                        outputDataType,
                        matchLength.GetText(),
                        matchPrecision.GetText(),
                        matchScale.GetText(),
                        transformCode,
                        transformType,
                        transformModel,
                        formatValue,
                        defaultValue,
                        charsetValue};
}

bool DtmEntry::RequiresPrompting() const
{
    return outputDataType.find(L"%prompt") != std::wstring::npos;
}

std::wstring DtmEntry::GetAttributes() const
{
    // Length "1-10" and default "0", with the rest empty, give "dt_length=1-10;default=0;" before
    // the closing part is added.
    std::wstring text;
    AppendAttribute(text, LengthAttributeKey, matchLength.GetText());
    AppendAttribute(text, PrecisionAttributeKey, matchPrecision.GetText());
    AppendAttribute(text, ScaleAttributeKey, matchScale.GetText());
    AppendAttribute(text, FormatAttributeKey, formatValue);
    AppendAttribute(text, DefaultAttributeKey, defaultValue);
    AppendAttribute(text, CharsetAttributeKey, charsetValue);
    // Added to every text, so a conversion without patterns or values still gives "srctype=ODBC;".
    // ApplyAttributes looks for no such key and passes over it.
    return text + L"srctype=ODBC;";
}

void DtmEntry::ApplyAttributes(const std::wstring& attributes)
{
    const std::vector<std::wstring> pieces = SplitString(attributes, AttributeSeparator);
    // Only the first piece that begins with a key counts, usable or not.
    const auto valueOf = [&pieces](std::wstring_view key) -> std::optional<std::wstring> {
        for (const auto& piece : pieces) {
            // Compares only as many characters as the key has; a shorter piece, or one with a
            // blank before the key, does not match.
            if (piece.compare(0, key.size(), key) != 0)
                continue;
            auto parts = SplitString(piece, L'=');
            // A piece that does not split into exactly two parts ends the search with no value;
            // later pieces with the same key are not tried.
            if (parts.size() != 2)
                return std::nullopt;
            return std::move(parts[1]);
        }
        return std::nullopt;
    };
    if (auto value = valueOf(FormatAttributeKey))
        formatValue = std::move(*value);
    if (auto value = valueOf(DefaultAttributeKey))
        defaultValue = std::move(*value);
    if (auto value = valueOf(CharsetAttributeKey))
        charsetValue = std::move(*value);
    // From here on a value is parsed as a pattern and may throw. The new value is built before the
    // assignment, so the field concerned keeps its old pattern, while fields handled earlier keep
    // their new contents.
    if (auto value = valueOf(LengthAttributeKey))
        matchLength = DtmWildcardValue(*value);
    if (auto value = valueOf(PrecisionAttributeKey))
        matchPrecision = DtmWildcardValue(*value);
    if (auto value = valueOf(ScaleAttributeKey))
        matchScale = DtmWildcardValue(*value);
}

DtmSetReadOnly::DtmSetReadOnly(DtmSetId id)
    : DtmSetReadOnly(std::move(id), std::wstring(), DtmNullPolicy::AllowNulls, {})
{}

DtmSetReadOnly::DtmSetReadOnly(DtmSetId id, std::wstring description, DtmNullPolicy nullPolicy,
                               std::vector<DtmEntry> entries)
    : m_key(id.key),
      m_name(std::move(id.name)),
      m_description(std::move(description)),
      m_nullPolicy(nullPolicy),
      m_entries(std::move(entries))
{}

DtmValidationResult DtmSetReadOnly::Validate(const DtmEntry& entry) const
{
    if (entry.RequiresPrompting())
        return {false, std::wstring(PromptingConversionMessage)};
    // The default result: success with an empty message.
    return {};
}

bool DtmSetReadOnly::IsEmpty() const
{
    // Both conditions must hold: a set without a name but with key 3 is not empty, nor is a named
    // set of key 0.
    return m_name.empty() && m_key <= 0;
}

bool DtmSetReadOnly::IsStandardSet() const
{
    // Decided by the name alone, not the key, so renaming a writeable set can change the answer. A
    // name shorter than the prefix compares unequal.
    return m_name.compare(0, StandardSetNamePrefix.size(), StandardSetNamePrefix) == 0;
}

}  // namespace Orvalin::DataTypeMapping
