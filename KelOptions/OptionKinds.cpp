/*
 * Implements the boolean, number, string and string list options on top of a common base that
 * holds the name, default, current value and forbidden reason. An option is built from a ready
 * current value or from an XML element; the second way converts the element's text and delegates
 * to the first constructor, so both pass the same checks. Text setters parse or validate before
 * they store. Text getters refuse a forbidden option, except the Unchecked ones. For XML output
 * each kind gives the base its own converter from value to text.
 */
#include "KelOptions/OptionKinds.h"

#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin::KelOptions {
namespace {

// A fixed set of six characters, so the locale has no influence. ReadUnsigned skips the same set
// when it looks for a sign; the two must stay equal.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// A base-10 number: leading blanks, an optional sign, at least one digit,
// and nothing after the digits but blanks. A number is never taken in part:
// "12abc" is no number, rather than 12 with the rest dropped. The magnitude
// saturates well above 32 bits, so a long run of digits is simply too large.
struct Decimal {
    // Sign and magnitude stay apart because the signed limit depends on the sign: 2147483648 fits
    // only when negative.
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// Walks the text once with a single index: blanks, sign, digits, blanks. Nothing is returned
// unless the index ends at the end of the text, so " +42 " gives 42 while "4 2" gives nothing.
std::optional<Decimal> ReadDecimal(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    Decimal number;
    // At most one sign is taken, and a digit must follow it directly: "+-5" and "- 5" both stop at
    // the firstDigit test.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        number.negative = text[i] == L'-';
        ++i;
    }
    const std::size_t firstDigit = i;
    // 2 to the power of 40 is above both 32-bit limits, so a magnitude that has reached it is
    // refused by ToUnsigned and ToSigned alike.
    constexpr std::uint64_t saturated = std::uint64_t{1} << 40;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // The magnitude is below 2 to the power of 40 before each step, so multiplying by ten and
        // adding a digit cannot overflow 64 bits. Once saturated, further digits are still
        // consumed, or the end test below would take them for trailing text.
        if (number.magnitude < saturated)
            number.magnitude = number.magnitude * 10 + static_cast<std::uint64_t>(text[i] - L'0');
    }
    // Covers an empty text, blanks alone and a sign alone.
    if (i == firstDigit)
        return std::nullopt;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size())
        return std::nullopt;
    return number;
}

// Both limits are 64 bits wide like the magnitude, so the comparisons happen before anything is
// narrowed.
constexpr std::uint64_t UnsignedLimit = 4294967295u;
constexpr std::uint64_t SignedPositiveLimit = 2147483647u;

std::optional<std::uint32_t> ToUnsigned(const Decimal& number)
{
    // Tested before the cast, which would otherwise drop the high bits: 4294967295 passes,
    // 4294967296 gives nothing.
    if (number.magnitude > UnsignedLimit)
        return std::nullopt;
    const auto magnitude = static_cast<std::uint32_t>(number.magnitude);
    return number.negative ? static_cast<std::uint32_t>(0u - magnitude) : magnitude;
}

std::optional<std::int32_t> ToSigned(const Decimal& number)
{
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (number.magnitude > SignedPositiveLimit + (number.negative ? 1 : 0))
        return std::nullopt;
    // The negation is done in 64 bits, because 2147483648 does not fit into a signed 32-bit value
    // before its sign is applied.
    const auto value = static_cast<std::int64_t>(number.magnitude);
    return static_cast<std::int32_t>(number.negative ? -value : value);
}

// Appends a sentence for each limit that is set. With a minimum of 1 and a maximum of 10 the text
// ends in " Minimum is 1. Maximum is 10."; without limits it is just the opening text.
template <typename T>
std::wstring LimitsMessage(const wchar_t* what, const std::optional<T>& minimum, const std::optional<T>& maximum)
{
    std::wstring message = what;
    if (minimum)
        message += L" Minimum is " + std::to_wstring(*minimum) + L".";
    if (maximum)
        message += L" Maximum is " + std::to_wstring(*maximum) + L".";
    return message;
}

// These are the two texts that BooleanOption::SetCurrentValueText accepts, so a value shown as
// text can be set again from it.
std::wstring BooleanText(bool value)
{
    return value ? L"true" : L"false";
}

template <typename T>
std::wstring NumberText(T value)
{
    return std::to_wstring(value);
}

// The converter for options whose value is already text; it lets them use the same base functions
// as the other kinds.
std::wstring SameText(const std::wstring& value)
{
    return value;
}

// An option without a current value has no text either, which is different from an empty text. The
// converter therefore never sees a missing value.
template <typename T, typename ToText>
std::optional<std::wstring> FormatCurrent(const std::optional<T>& current, const ToText& toText)
{
    if (!current)
        return std::nullopt;
    return toText(*current);
}

// The length in UTF-16 units, as the repository's columns count it: a
// character beyond the Basic Multilingual Plane takes two.
void CheckLength(const OptionBase<std::wstring>& option, const std::wstring& value,
                 const std::optional<std::uint32_t>& minimum, const std::optional<std::uint32_t>& maximum)
{
    const std::size_t length = Utf16Length(value);
    // Both limits are inclusive and an unset one does not restrict: with 1 and 3, "abc" passes
    // while an empty text and "abcd" fail.
    if ((minimum && length < *minimum) || (maximum && length > *maximum))
        throw OptionException(option.GetType(), option.GetName(),
                              LimitsMessage(L"String length is outside of the acceptable range.", minimum, maximum));
}

}  // namespace

// ----------------------------------------------------------------- Boolean

BooleanOption::BooleanOption(std::wstring name, std::wstring description, bool defaultValue,
                             std::optional<bool> currentValue, ForbiddenBy forbiddenBy)
    : OptionBase(OptionType::Boolean, std::move(name), std::move(description), defaultValue, currentValue, forbiddenBy)
{}

// The element's value is read before the option is built, then treated like one passed in
// directly.
BooleanOption::BooleanOption(std::wstring name, std::wstring description, bool defaultValue, FromElement element,
                             ForbiddenBy forbiddenBy)
    : BooleanOption(std::move(name), std::move(description), defaultValue, SelectCurrentValue(element.element),
                    forbiddenBy)
{}

// The checked form adds only the refusal of a forbidden option. OptionFinder uses the unchecked
// form to search the values of such options.
std::optional<std::wstring> BooleanOption::GetCurrentValueText() const
{
    ThrowIfForbidden();
    return GetCurrentValueTextUnchecked();
}

std::optional<std::wstring> BooleanOption::GetCurrentValueTextUnchecked() const
{
    return FormatCurrent(CurrentValueUnchecked(), BooleanText);
}

void BooleanOption::SetCurrentValueText(const std::wstring& text)
{
    bool value = false;
    // Letter case is ignored but blanks are not trimmed, so " true" is refused. Texts such as "1"
    // or "yes" are refused too, and the current value then stays as it was.
    if (EqualsIgnoreAsciiCase(text, L"true"))
        value = true;
    else if (!EqualsIgnoreAsciiCase(text, L"false"))
        throw OptionException(GetType(), GetName(), L"Invalid boolean value");
    SetCurrentValue(value);
}

// Both values of a bool are acceptable, so there is nothing to test.
void BooleanOption::Validate(const bool&) const {}

void BooleanOption::DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildXmlWithConverter(document, parent, BooleanText);
}

std::optional<bool> BooleanOption::SelectCurrentValue(XmlElement optionElement)
{
    // More lenient than SetCurrentValueText: any text in the element other than "true" reads as
    // false and raises no error, so "yes" gives false here.
    return SelectConvertedCurrentValue(optionElement,
                                       [](const std::wstring& text) { return EqualsIgnoreAsciiCase(text, L"true"); });
}

// ------------------------------------------------------------------ Numbers

template <typename T>
NumberOption<T>::NumberOption(OptionType type, std::wstring name, std::wstring description, T defaultValue,
                              std::optional<T> currentValue, std::optional<T> minimum, std::optional<T> maximum,
                              ForbiddenBy forbiddenBy)
    : OptionBase<T>(type, std::move(name), std::move(description), defaultValue, currentValue, forbiddenBy),
      m_minimum(minimum),
      m_maximum(maximum)
{
    // The limits are compared with each other first, so a reversed pair is reported as such and
    // not as a bad default value. Equal limits are allowed and leave one possible value.
    if (m_minimum && m_maximum && *m_maximum < *m_minimum)
        throw OptionException(this->GetType(), this->GetName(), L"Invalid range");
    // Validate reads m_minimum and m_maximum, which the initializer list has set by now. The
    // unchecked accessors let the values of a forbidden option be checked as well.
    Validate(this->DefaultValueUnchecked());
    // A missing current value is valid; one outside the limits makes the construction fail.
    if (this->CurrentValueUnchecked())
        Validate(*this->CurrentValueUnchecked());
}

template <typename T>
std::optional<std::wstring> NumberOption<T>::GetCurrentValueText() const
{
    // The base class depends on T, so its members are found only through this->.
    this->ThrowIfForbidden();
    return GetCurrentValueTextUnchecked();
}

template <typename T>
std::optional<std::wstring> NumberOption<T>::GetCurrentValueTextUnchecked() const
{
    return FormatCurrent(this->CurrentValueUnchecked(), NumberText<T>);
}

template <typename T>
void NumberOption<T>::Validate(const T& value) const
{
    // Both limits belong to the range, and an unset one leaves that side open.
    if ((m_minimum && value < *m_minimum) || (m_maximum && value > *m_maximum))
        throw OptionException(this->GetType(), this->GetName(),
                              LimitsMessage(L"Value is outside of the acceptable range.", m_minimum, m_maximum));
}

template <typename T>
void NumberOption<T>::DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    this->BuildXmlWithConverter(document, parent, NumberText<T>);
}

// The member templates are defined in this source file, so other files can link only to the
// instantiations listed here. A further number type needs its own line.
template class NumberOption<std::uint32_t>;
template class NumberOption<std::int32_t>;

// ----------------------------------------------------------- UnsignedInt32

UnsignedInt32Option::UnsignedInt32Option(std::wstring name, std::wstring description, std::uint32_t defaultValue,
                                         std::optional<std::uint32_t> currentValue,
                                         std::optional<std::uint32_t> minimum, std::optional<std::uint32_t> maximum,
                                         ForbiddenBy forbiddenBy)
    : NumberOption(OptionType::UnsignedInt32, std::move(name), std::move(description), defaultValue, currentValue,
                   minimum, maximum, forbiddenBy)
{}

// The order in which arguments are evaluated is not fixed, so moving the name in this call could
// empty it before SelectCurrentValue reads it.
UnsignedInt32Option::UnsignedInt32Option(std::wstring name, std::wstring description, std::uint32_t defaultValue,
                                         FromElement element, std::optional<std::uint32_t> minimum,
                                         std::optional<std::uint32_t> maximum, ForbiddenBy forbiddenBy)
    // The name is copied, not moved: the value's refusal names the option too.
    : UnsignedInt32Option(name, std::move(description), defaultValue, SelectCurrentValue(element.element, name),
                          minimum, maximum, forbiddenBy)
{}

namespace {

// Decimal, an optional "+"; nothing for a minus sign, no digits, anything
// but blanks after them, or more than 4294967295.
std::optional<std::uint32_t> ReadUnsigned(const std::wstring& text)
{
    // The sign has to be looked for here because ReadDecimal accepts a minus sign. Without this
    // test "-1" would wrap round to 4294967295 in ToUnsigned; "-0" is refused as well.
    const std::size_t first = text.find_first_not_of(L" \t\n\v\f\r");
    if (first != std::wstring::npos && text[first] == L'-')
        return std::nullopt;
    const std::optional<Decimal> number = ReadDecimal(text);
    return number ? ToUnsigned(*number) : std::nullopt;
}

// Takes either sign: "-5" gives -5, and "2147483648" gives nothing because it is one too large.
std::optional<std::int32_t> ReadSigned(const std::wstring& text)
{
    const std::optional<Decimal> number = ReadDecimal(text);
    return number ? ToSigned(*number) : std::nullopt;
}

// The element's current value through `read`; a text it cannot read is
// refused with the option and the text, never taken modulo or in part.
template <typename T, typename Read>
std::optional<T> SelectNumber(XmlElement optionElement, OptionType type, const std::wstring& name, Read read,
                              const wchar_t* range)
{
    // An element without a current value text is no error: the option then simply has no current
    // value.
    const std::optional<std::wstring> text = Detail::SelectCurrentValueText(optionElement);
    if (!text)
        return std::nullopt;
    const std::optional<T> value = read(*text);
    // The message carries the full range of the type, not the option's own limits; those are
    // checked later by the constructor that receives the value. "12abc" is refused here, while 500
    // for an option with a maximum of 100 is refused there.
    if (!value)
        throw OptionValueException(type, name, *text, std::wstring(L"is not a number from ") + range);
    return value;
}

}  // namespace

// Parsing and validation both come before the assignment, so a refused text leaves the current
// value unchanged. Text that is no number and a number outside the limits give different messages.
void UnsignedInt32Option::SetCurrentValueText(const std::wstring& text)
{
    const std::optional<std::uint32_t> value = ReadUnsigned(text);
    if (!value)
        throw OptionException(GetType(), GetName(), L"Invalid unsigned 32 bit integer value");
    Validate(*value);
    SetCurrentValue(*value);
}

// Uses the same reader as SetCurrentValueText, so an element and a typed text accept the same
// notation.
std::optional<std::uint32_t> UnsignedInt32Option::SelectCurrentValue(XmlElement optionElement, const std::wstring& name)
{
    return SelectNumber<std::uint32_t>(optionElement, OptionType::UnsignedInt32, name, ReadUnsigned,
                                       L"0 to 4294967295");
}

// ------------------------------------------------------------- SignedInt32

SignedInt32Option::SignedInt32Option(std::wstring name, std::wstring description, std::int32_t defaultValue,
                                     std::optional<std::int32_t> currentValue, std::optional<std::int32_t> minimum,
                                     std::optional<std::int32_t> maximum, ForbiddenBy forbiddenBy)
    : NumberOption(OptionType::SignedInt32, std::move(name), std::move(description), defaultValue, currentValue,
                   minimum, maximum, forbiddenBy)
{}

// The name is needed twice in one call, as in the unsigned option, and the two uses have no fixed
// order.
SignedInt32Option::SignedInt32Option(std::wstring name, std::wstring description, std::int32_t defaultValue,
                                     FromElement element, std::optional<std::int32_t> minimum,
                                     std::optional<std::int32_t> maximum, ForbiddenBy forbiddenBy)
    // The name is copied, not moved: the value's refusal names the option too.
    : SignedInt32Option(name, std::move(description), defaultValue, SelectCurrentValue(element.element, name), minimum,
                        maximum, forbiddenBy)
{}

void SignedInt32Option::SetCurrentValueText(const std::wstring& text)
{
    // Only the type's own range is applied here; the option's limits follow in Validate.
    const std::optional<std::int32_t> value = ReadSigned(text);
    if (!value)
        throw OptionException(GetType(), GetName(), L"Invalid signed 32 bit integer value");
    Validate(*value);
    SetCurrentValue(*value);
}

std::optional<std::int32_t> SignedInt32Option::SelectCurrentValue(XmlElement optionElement, const std::wstring& name)
{
    return SelectNumber<std::int32_t>(optionElement, OptionType::SignedInt32, name, ReadSigned,
                                      L"-2147483648 to 2147483647");
}

// -------------------------------------------------------------- WideString

WideStringOption::WideStringOption(std::wstring name, std::wstring description, std::wstring defaultValue,
                                   std::optional<std::wstring> currentValue, std::optional<std::uint32_t> minimumLength,
                                   std::optional<std::uint32_t> maximumLength, ForbiddenBy forbiddenBy)
    : OptionBase(OptionType::WideString, std::move(name), std::move(description), std::move(defaultValue),
                 std::move(currentValue), forbiddenBy),
      m_minimumLength(minimumLength),
      m_maximumLength(maximumLength)
{
    // Runs in the body because the length limits must be initialized before the default value is
    // measured against them.
    CheckConstruction();
}

WideStringOption::WideStringOption(std::wstring name, std::wstring description, std::wstring defaultValue,
                                   FromElement element, std::optional<std::uint32_t> minimumLength,
                                   std::optional<std::uint32_t> maximumLength, ForbiddenBy forbiddenBy)
    : WideStringOption(std::move(name), std::move(description), std::move(defaultValue),
                       SelectCurrentValue(element.element), minimumLength, maximumLength, forbiddenBy)
{}

// Makes the same checks in the same order as the number options, with lengths in place of values:
// first the limits against each other, then the default, then the current value if there is one.
void WideStringOption::CheckConstruction() const
{
    if (m_minimumLength && m_maximumLength && *m_maximumLength < *m_minimumLength)
        throw OptionException(GetType(), GetName(), L"Invalid range");
    Validate(DefaultValueUnchecked());
    if (CurrentValueUnchecked())
        Validate(*CurrentValueUnchecked());
}

std::optional<std::wstring> WideStringOption::GetCurrentValueText() const
{
    ThrowIfForbidden();
    // The value is its own text, so it is returned without a converter.
    return CurrentValueUnchecked();
}

std::optional<std::wstring> WideStringOption::GetCurrentValueTextUnchecked() const
{
    return CurrentValueUnchecked();
}

void WideStringOption::SetCurrentValueText(const std::wstring& text)
{
    // The text is taken as it stands, including blanks at either end, which count towards the
    // length.
    Validate(text);
    SetCurrentValue(text);
}

void WideStringOption::Validate(const std::wstring& value) const
{
    CheckLength(*this, value, m_minimumLength, m_maximumLength);
}

void WideStringOption::DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildXmlWithConverter(document, parent, SameText);
}

std::optional<std::wstring> WideStringOption::SelectCurrentValue(XmlElement optionElement)
{
    return SelectConvertedCurrentValue(optionElement, SameText);
}

// ---------------------------------------------------------- WideStringList

WideStringListOption::WideStringListOption(std::wstring name, std::wstring description, std::wstring defaultValue,
                                           std::optional<std::wstring> currentValue, std::vector<std::wstring> allowed,
                                           std::optional<std::uint32_t> minimumLength,
                                           std::optional<std::uint32_t> maximumLength, ForbiddenBy forbiddenBy)
    : OptionBase(OptionType::WideStringList, std::move(name), std::move(description), std::move(defaultValue),
                 std::move(currentValue), forbiddenBy),
      m_allowed(std::move(allowed)),
      m_minimumLength(minimumLength),
      m_maximumLength(maximumLength)
{
    // Needs both the list and the length limits in place, and may replace the current value that
    // the base was given.
    CheckConstruction();
}

WideStringListOption::WideStringListOption(std::wstring name, std::wstring description, std::wstring defaultValue,
                                           FromElement element, std::vector<std::wstring> allowed,
                                           std::optional<std::uint32_t> minimumLength,
                                           std::optional<std::uint32_t> maximumLength, ForbiddenBy forbiddenBy)
    : WideStringListOption(std::move(name), std::move(description), std::move(defaultValue),
                           SelectCurrentValue(element.element), std::move(allowed), minimumLength, maximumLength,
                           forbiddenBy)
{}

void WideStringListOption::CheckConstruction()
{
    // Tested first so that an empty list gets its own error; otherwise the default would be
    // refused as an invalid option.
    if (m_allowed.empty())
        throw std::runtime_error("Empty option list supplied");
    // The default must itself be in the list and within the length limits, or the option cannot be
    // built.
    Validate(DefaultValueUnchecked());
    // A current value outside the list is not refused but replaced by the first entry, not by the
    // default. With the entries "A" and "B", "C" becomes "A", while "b" counts as allowed and
    // stays "b". An allowed value still has to satisfy the length limits and fails the
    // construction if it does not.
    if (IsAllowed(*CurrentValueUnchecked()))
        Validate(*CurrentValueUnchecked());
    else
        SetCurrentValue(m_allowed.front());
}

bool WideStringListOption::IsAllowed(const std::wstring& value) const
{
    // Entries are compared without regard to the case of ASCII letters, so two entries that differ
    // only in case accept the same texts.
    for (const std::wstring& allowed : m_allowed)
        if (EqualsIgnoreAsciiCase(allowed, value))
            return true;
    return false;
}

std::optional<std::wstring> WideStringListOption::GetCurrentValueText() const
{
    ThrowIfForbidden();
    return CurrentValueUnchecked();
}

std::optional<std::wstring> WideStringListOption::GetCurrentValueTextUnchecked() const
{
    return CurrentValueUnchecked();
}

void WideStringListOption::SetCurrentValueText(const std::wstring& text)
{
    // Unlike the constructor, setting a text never falls back to the first entry: one outside the
    // list is refused and the current value stays.
    Validate(text);
    // The text is passed on in the caller's spelling, not in that of the matching entry.
    SetCurrentValue(text);
}

void WideStringListOption::Validate(const std::wstring& value) const
{
    // The length is tested before the list, so a text that fails both is reported with the length
    // limits.
    CheckLength(*this, value, m_minimumLength, m_maximumLength);
    if (!IsAllowed(value))
        throw OptionException(GetType(), GetName(), L"Invalid option");
}

void WideStringListOption::DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildXmlWithConverter(document, parent, SameText);
}

std::optional<std::wstring> WideStringListOption::SelectCurrentValue(XmlElement optionElement)
{
    // The element's text is returned without a look at the list; CheckConstruction settles later
    // whether it is kept or replaced.
    return SelectConvertedCurrentValue(optionElement, SameText);
}

}  // namespace Orvalin::KelOptions
