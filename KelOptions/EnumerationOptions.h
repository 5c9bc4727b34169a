#pragma once
// Options whose value is one member of an enumeration, any member or one of
// a list of allowed members. The option knows nothing of the enumeration:
// two converters, value to text and text to value, give its text form, its
// validation and its parsing; their failures pass through unchanged.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "KelOptions/Option.h"

namespace Orvalin::KelOptions {

template <typename E>
using EnumToText = std::function<std::wstring(E)>;
template <typename E>
using EnumFromText = std::function<E(const std::wstring&)>;

namespace Detail {
// The current value of the element's "CurrentValue" child; an empty
// converter reads nothing, and the construction check then refuses it.
template <typename E>
std::optional<E> SelectEnumValue(XmlElement element, const EnumFromText<E>& fromText)
{
    if (!fromText)
        return std::nullopt;
    const std::optional<std::wstring> text = SelectCurrentValueText(element);
    if (!text)
        return std::nullopt;
    return fromText(*text);
}

}  // namespace Detail

// What both kinds share: the converters, the text form and the writing.
template <typename E>
class EnumerationOptionBase : public OptionBase<E> {
public:
    std::optional<std::wstring> GetCurrentValueText() const override
    {
        this->ThrowIfForbidden();
        return GetCurrentValueTextUnchecked();
    }
    std::optional<std::wstring> GetCurrentValueTextUnchecked() const override
    {
        if (!this->CurrentValueUnchecked())
            return std::nullopt;
        return m_toText(*this->CurrentValueUnchecked());
    }
    // Only the value is written, default and current; not the allowed list.
    void DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const override
    {
        this->BuildXmlWithConverter(document, parent, m_toText);
    }

protected:
    EnumerationOptionBase(OptionType type, std::wstring name, std::wstring description, E defaultValue,
                          std::optional<E> currentValue, EnumToText<E> toText, EnumFromText<E> fromText,
                          ForbiddenBy forbiddenBy)
        : OptionBase<E>(type, std::move(name), std::move(description), defaultValue, currentValue, forbiddenBy),
          m_toText(std::move(toText)),
          m_fromText(std::move(fromText))
    {}

    // "Null enum to string function", "Null string to enum function".
    void CheckConverters() const
    {
        if (!m_toText)
            throw OptionException(this->GetType(), this->GetName(), L"Null enum to string function");
        if (!m_fromText)
            throw OptionException(this->GetType(), this->GetName(), L"Null string to enum function");
    }

    EnumToText<E> m_toText;
    EnumFromText<E> m_fromText;
};

template <typename E>
class EnumerationOption : public EnumerationOptionBase<E> {
public:
    EnumerationOption(std::wstring name, std::wstring description, E defaultValue, std::optional<E> currentValue,
                      EnumToText<E> toText, EnumFromText<E> fromText, ForbiddenBy forbiddenBy = ForbiddenBy::Nothing)
        : EnumerationOptionBase<E>(OptionType::Enumeration, std::move(name), std::move(description), defaultValue,
                                   currentValue, std::move(toText), std::move(fromText), forbiddenBy)
    {
        this->CheckConverters();
        Validate(this->DefaultValueUnchecked());
        if (this->CurrentValueUnchecked())
            Validate(*this->CurrentValueUnchecked());
    }
    EnumerationOption(std::wstring name, std::wstring description, E defaultValue, FromElement element,
                      EnumToText<E> toText, EnumFromText<E> fromText, ForbiddenBy forbiddenBy = ForbiddenBy::Nothing)
        : EnumerationOption(std::move(name), std::move(description), defaultValue,
                            Detail::SelectEnumValue<E>(element.element, fromText), toText, fromText, forbiddenBy)
    {}

    void SetCurrentValueText(const std::wstring& text) override { this->SetCurrentValue(this->m_fromText(text)); }
    // Valid when the converter gives it a text.
    void Validate(const E& value) const override { this->m_toText(value); }
};

// A value restricted to the allowed members; a current value outside them
// is replaced at construction by the first allowed member.
template <typename E>
class EnumerationListOption : public EnumerationOptionBase<E> {
public:
    EnumerationListOption(std::wstring name, std::wstring description, E defaultValue, std::optional<E> currentValue,
                          std::vector<E> allowed, EnumToText<E> toText, EnumFromText<E> fromText,
                          ForbiddenBy forbiddenBy = ForbiddenBy::Nothing)
        : EnumerationOptionBase<E>(OptionType::EnumerationList, std::move(name), std::move(description), defaultValue,
                                   currentValue, std::move(toText), std::move(fromText), forbiddenBy),
          m_allowed(std::move(allowed))
    {
        if (m_allowed.empty())
            throw std::runtime_error("Empty option list supplied");
        this->CheckConverters();
        Validate(this->DefaultValueUnchecked());
        if (IsAllowed(*this->CurrentValueUnchecked()))
            Validate(*this->CurrentValueUnchecked());
        else
            this->SetCurrentValue(m_allowed.front());
    }
    EnumerationListOption(std::wstring name, std::wstring description, E defaultValue, FromElement element,
                          std::vector<E> allowed, EnumToText<E> toText, EnumFromText<E> fromText,
                          ForbiddenBy forbiddenBy = ForbiddenBy::Nothing)
        : EnumerationListOption(std::move(name), std::move(description), defaultValue,
                                Detail::SelectEnumValue<E>(element.element, fromText), std::move(allowed), toText,
                                fromText, forbiddenBy)
    {}

    // A member outside the list is refused with "Invalid option" before
    // access is checked.
    void SetCurrentValueText(const std::wstring& text) override
    {
        const E value = this->m_fromText(text);
        Validate(value);
        this->SetCurrentValue(value);
    }
    void Validate(const E& value) const override
    {
        if (!IsAllowed(value))
            throw OptionException(this->GetType(), this->GetName(), L"Invalid option");
        this->m_toText(value);
    }

    bool IsAllowed(E value) const
    {
        for (const E allowed : m_allowed)
            if (allowed == value)
                return true;
        return false;
    }
    const std::vector<E>& GetAllowed() const { return m_allowed; }

private:
    std::vector<E> m_allowed;
};

}  // namespace Orvalin::KelOptions
