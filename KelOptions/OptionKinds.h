#pragma once
// The option kinds that are not enumerations: boolean, unsigned and signed
// 32-bit integers with optional limits, text with optional length limits,
// and text restricted to a list of allowed texts. Each kind has two
// constructors: one with an optional current value (from the repository)
// and one reading the current value from an option element (from an options
// file); both end with the kind's construction check.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KelOptions/Option.h"

namespace Orvalin::KelOptions {

class BooleanOption : public OptionBase<bool> {
public:
    BooleanOption(std::wstring name, std::wstring description, bool defaultValue, std::optional<bool> currentValue,
                  ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);
    BooleanOption(std::wstring name, std::wstring description, bool defaultValue, FromElement element,
                  ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);

    std::optional<std::wstring> GetCurrentValueText() const override;
    std::optional<std::wstring> GetCurrentValueTextUnchecked() const override;
    // "true" or "false" in any case, else "Invalid boolean value".
    void SetCurrentValueText(const std::wstring& text) override;
    void Validate(const bool& value) const override;
    void DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    // "true" in any case is true, every other text false.
    static std::optional<bool> SelectCurrentValue(XmlElement optionElement);
};

// What the two integer kinds share: optional limits, the decimal text
// form, and the limits checked at construction and on every value.
template <typename T>
class NumberOption : public OptionBase<T> {
public:
    std::optional<std::wstring> GetCurrentValueText() const override;
    std::optional<std::wstring> GetCurrentValueTextUnchecked() const override;
    // "Value is outside of the acceptable range." with the limits that are set.
    void Validate(const T& value) const override;
    void DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

protected:
    // "Invalid range" when the maximum is below the minimum; then the
    // default and the current value are validated.
    NumberOption(OptionType type, std::wstring name, std::wstring description, T defaultValue,
                 std::optional<T> currentValue, std::optional<T> minimum, std::optional<T> maximum,
                 ForbiddenBy forbiddenBy);

private:
    std::optional<T> m_minimum;
    std::optional<T> m_maximum;
};

extern template class NumberOption<std::uint32_t>;
extern template class NumberOption<std::int32_t>;

class UnsignedInt32Option : public NumberOption<std::uint32_t> {
public:
    UnsignedInt32Option(std::wstring name, std::wstring description, std::uint32_t defaultValue,
                        std::optional<std::uint32_t> currentValue, std::optional<std::uint32_t> minimum,
                        std::optional<std::uint32_t> maximum, ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);
    UnsignedInt32Option(std::wstring name, std::wstring description, std::uint32_t defaultValue, FromElement element,
                        std::optional<std::uint32_t> minimum, std::optional<std::uint32_t> maximum,
                        ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);

    // Decimal, an optional "+", blanks around it; a minus sign, no digits,
    // anything else after them ("12abc") or more than 4294967295: "Invalid
    // unsigned 32 bit integer value".
    void SetCurrentValueText(const std::wstring& text) override;

    // Read as SetCurrentValueText reads; a text it refuses fails with an
    // OptionValueException naming the option `name`: "The value "-1" of the
    // option "<name>" is not a number from 0 to 4294967295".
    static std::optional<std::uint32_t> SelectCurrentValue(XmlElement optionElement, const std::wstring& name);
};

class SignedInt32Option : public NumberOption<std::int32_t> {
public:
    SignedInt32Option(std::wstring name, std::wstring description, std::int32_t defaultValue,
                      std::optional<std::int32_t> currentValue, std::optional<std::int32_t> minimum,
                      std::optional<std::int32_t> maximum, ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);
    SignedInt32Option(std::wstring name, std::wstring description, std::int32_t defaultValue, FromElement element,
                      std::optional<std::int32_t> minimum, std::optional<std::int32_t> maximum,
                      ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);

    // Decimal with an optional sign, blanks around it; no digits, anything
    // else after them or outside the 32-bit range: "Invalid signed 32 bit
    // integer value".
    void SetCurrentValueText(const std::wstring& text) override;

    // Read as SetCurrentValueText reads; a text it refuses fails with an
    // OptionValueException naming the option `name`.
    static std::optional<std::int32_t> SelectCurrentValue(XmlElement optionElement, const std::wstring& name);
};

// Lengths count UTF-16 code units.
class WideStringOption : public OptionBase<std::wstring> {
public:
    WideStringOption(std::wstring name, std::wstring description, std::wstring defaultValue,
                     std::optional<std::wstring> currentValue, std::optional<std::uint32_t> minimumLength,
                     std::optional<std::uint32_t> maximumLength, ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);
    WideStringOption(std::wstring name, std::wstring description, std::wstring defaultValue, FromElement element,
                     std::optional<std::uint32_t> minimumLength, std::optional<std::uint32_t> maximumLength,
                     ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);

    std::optional<std::wstring> GetCurrentValueText() const override;
    std::optional<std::wstring> GetCurrentValueTextUnchecked() const override;
    void SetCurrentValueText(const std::wstring& text) override;
    void Validate(const std::wstring& value) const override;
    void DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    static std::optional<std::wstring> SelectCurrentValue(XmlElement optionElement);

private:
    void CheckConstruction() const;

    std::optional<std::uint32_t> m_minimumLength;
    std::optional<std::uint32_t> m_maximumLength;
};

// A text that must equal one of the allowed texts, letters in any case; the
// value keeps the case it was given. A current value that is not allowed is
// replaced at construction by the first allowed text.
class WideStringListOption : public OptionBase<std::wstring> {
public:
    WideStringListOption(std::wstring name, std::wstring description, std::wstring defaultValue,
                         std::optional<std::wstring> currentValue, std::vector<std::wstring> allowed,
                         std::optional<std::uint32_t> minimumLength = std::nullopt,
                         std::optional<std::uint32_t> maximumLength = std::nullopt,
                         ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);
    WideStringListOption(std::wstring name, std::wstring description, std::wstring defaultValue, FromElement element,
                         std::vector<std::wstring> allowed, std::optional<std::uint32_t> minimumLength = std::nullopt,
                         std::optional<std::uint32_t> maximumLength = std::nullopt,
                         ForbiddenBy forbiddenBy = ForbiddenBy::Nothing);

    std::optional<std::wstring> GetCurrentValueText() const override;
    std::optional<std::wstring> GetCurrentValueTextUnchecked() const override;
    void SetCurrentValueText(const std::wstring& text) override;
    void Validate(const std::wstring& value) const override;
    void DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    bool IsAllowed(const std::wstring& value) const;
    const std::vector<std::wstring>& GetAllowed() const { return m_allowed; }

    static std::optional<std::wstring> SelectCurrentValue(XmlElement optionElement);

private:
    void CheckConstruction();

    std::vector<std::wstring> m_allowed;
    std::optional<std::uint32_t> m_minimumLength;
    std::optional<std::uint32_t> m_maximumLength;
};

}  // namespace Orvalin::KelOptions
