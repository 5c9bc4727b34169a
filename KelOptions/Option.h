#pragma once
// What every repository option shares: the type-free interface the options
// model lists and searches options through, the typed base holding an
// option's name, texts, default and current value and the reason that may
// forbid access to it, and the failure of the options model.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "KelOptions/OptionsXml.h"

namespace Orvalin::KelOptions {

// The kind of an option; its text is the "Type" attribute of the option's
// element and the type column of option listings.
enum class OptionType : std::int32_t {
    Boolean = 0,
    SignedInt32 = 1,
    UnsignedInt32 = 2,
    Enumeration = 3,
    EnumerationList = 4,
    WideString = 5,
    WideStringList = 6,
};

// Empty for a code outside the table.
std::optional<std::wstring> OptionTypeToString(OptionType type);

// Why an option, section or group is not accessible; anything but Nothing
// keeps it out of the options file and out of saving.
enum class ForbiddenBy : std::int32_t {
    Nothing = 0,
    MetadataRepositoryType = 2,
    ObjectType = 4,
    LoginMode = 5,
    AnotherOption = 6,
    ItemCheckedOut = 7,
};

// std::runtime_error "Invalid forbidden by value" outside the table.
std::wstring ForbiddenByToString(ForbiddenBy reason);

// A bad option value or a misuse of an option. what() is the message in
// UTF-8; the option's type and name travel with it for the caller.
class OptionException : public std::runtime_error {
public:
    OptionException(OptionType type, std::wstring name, const std::wstring& message);

    OptionType Type() const { return m_type; }
    const std::wstring& Name() const { return m_name; }

private:
    OptionType m_type;
    std::wstring m_name;
};

// A value an options file gives that its option cannot take. what(): "The
// value "<value>" of the option "<name>" <fault>", the fault in the middle of
// a sentence ("is not a number from 0 to 4294967295"); the reader of the file
// names the file with the parts.
class OptionValueException : public OptionException {
public:
    OptionValueException(OptionType type, std::wstring name, std::wstring value, std::wstring fault);

    const std::wstring& Value() const { return m_value; }
    const std::wstring& Fault() const { return m_fault; }

private:
    std::wstring m_value;
    std::wstring m_fault;
};

class IOption;

// A value an options file gives that the repository cannot keep: the row it
// belongs in is missing and is not one the save may make, or the row cannot
// hold it beside the values saved with it. The save stops there rather than
// report as saved a value the next load would not show; what() is the
// reason, in the middle of a sentence ("the repository has no ...").
class UnsavedValueException : public OptionException {
public:
    UnsavedValueException(const IOption& option, const std::wstring& reason);

    // The option's value text ("" when it has none).
    const std::wstring& Value() const { return m_value; }

private:
    std::wstring m_value;
};

// An option whatever its value type.
class IOption {
public:
    virtual ~IOption() = default;

    virtual OptionType GetType() const = 0;
    virtual const std::wstring& GetName() const = 0;
    virtual const std::wstring& GetDescription() const = 0;
    // The current value in the kind's text form; fails on a forbidden option.
    virtual std::optional<std::wstring> GetCurrentValueText() const = 0;
    // The same for readers that must see a forbidden option's value.
    virtual std::optional<std::wstring> GetCurrentValueTextUnchecked() const = 0;
    // Parses and validates the text, checks access and stores the value; a
    // failure leaves the previous value.
    virtual void SetCurrentValueText(const std::wstring& text) = 0;
    // Not forbidden, and a current value is held.
    virtual bool IsAccessible() const = 0;

protected:
    IOption() = default;
    IOption(const IOption&) = default;
    IOption(IOption&&) = default;
    IOption& operator=(const IOption&) = default;
    IOption& operator=(IOption&&) = default;
};

namespace Detail {
// The access failure: "Access to option is forbidden by "<reason>"".
[[noreturn]] void ThrowForbidden(OptionType type, const std::wstring& name, ForbiddenBy reason);
// The option's element with its "Type" and "Name" attributes, appended to
// `parent`; OptionException "Invalid option type" for a code outside the
// table (the element is appended by then).
XmlElement CreateOptionElement(OptionsXmlDocument& document, XmlElement parent, const std::wstring& elementName,
                               OptionType type, const std::wstring& name);
// The text of the element's "CurrentValue" child, when it has one.
std::optional<std::wstring> SelectCurrentValueText(XmlElement optionElement);
}  // namespace Detail

// The option element a constructor reads the current value from (its
// "CurrentValue" child); a null element supplies no current value.
struct FromElement {
    XmlElement element = nullptr;
};

// Which value child AddValueElement appends.
enum class ValueElement : std::int32_t {
    DefaultValue = 0,
    CurrentValue = 1,
};

// Appends a "DefaultValue" or "CurrentValue" child holding the text.
XmlElement AddValueElement(OptionsXmlDocument& document, XmlElement optionElement, ValueElement selector,
                           const std::wstring& text);

// The state and behaviour common to every option kind. After construction
// a current value is always held, and both it and the default pass
// Validate.
template <typename T>
class OptionBase : public IOption {
public:
    OptionType GetType() const override { return m_type; }
    const std::wstring& GetName() const override { return m_name; }
    const std::wstring& GetDescription() const override { return m_description; }
    bool IsAccessible() const override { return m_forbiddenBy == ForbiddenBy::Nothing && m_currentValue.has_value(); }

    const std::wstring& GetXmlElementName() const { return m_xmlElementName; }
    ForbiddenBy GetForbiddenBy() const { return m_forbiddenBy; }

    void ThrowIfForbidden() const
    {
        if (m_forbiddenBy != ForbiddenBy::Nothing)
            Detail::ThrowForbidden(m_type, m_name, m_forbiddenBy);
    }
    const T& GetDefaultValue() const
    {
        ThrowIfForbidden();
        return m_defaultValue;
    }
    const std::optional<T>& GetCurrentValue() const
    {
        ThrowIfForbidden();
        return m_currentValue;
    }
    // Access check, Validate, store.
    void SetCurrentValue(const T& value)
    {
        ThrowIfForbidden();
        Validate(value);
        m_currentValue = value;
    }

    // Fails when the value is not acceptable for this option.
    virtual void Validate(const T& value) const = 0;
    // Appends this option's element to `parent`. Sections call it only for
    // options whose reason is Nothing; a forbidden option fails here.
    virtual void DoBuildXml(OptionsXmlDocument& document, XmlElement parent) const = 0;

protected:
    OptionBase(OptionType type, std::wstring name, std::wstring description, T defaultValue,
               std::optional<T> currentValue, ForbiddenBy forbiddenBy)
        : m_type(type),
          m_name(std::move(name)),
          m_description(std::move(description)),
          m_xmlElementName(MakeXmlElementName(m_name)),
          m_defaultValue(std::move(defaultValue)),
          m_currentValue(currentValue ? std::move(currentValue) : std::optional<T>(m_defaultValue)),
          m_forbiddenBy(forbiddenBy)
    {}

    XmlElement CreateXmlElement(OptionsXmlDocument& document, XmlElement parent) const
    {
        return Detail::CreateOptionElement(document, parent, m_xmlElementName, m_type, m_name);
    }

    // The option element: the default always, the current value only when
    // its text is not empty.
    template <typename ToText>
    void BuildXmlWithConverter(OptionsXmlDocument& document, XmlElement parent, const ToText& toText) const
    {
        const XmlElement element = CreateXmlElement(document, parent);
        ThrowIfForbidden();
        AddValueElement(document, element, ValueElement::DefaultValue, toText(m_defaultValue));
        ThrowIfForbidden();
        if (m_currentValue) {
            ThrowIfForbidden();
            const std::wstring text = toText(*m_currentValue);
            if (!text.empty())
                AddValueElement(document, element, ValueElement::CurrentValue, text);
        }
    }

    // The value of the element's "CurrentValue" child through the parsing
    // function, whose failure passes unchanged; empty without element or
    // child. "DefaultValue" is never read: defaults come from the code.
    template <typename FromText>
    static std::optional<T> SelectConvertedCurrentValue(XmlElement optionElement, const FromText& fromText)
    {
        const std::optional<std::wstring> text = Detail::SelectCurrentValueText(optionElement);
        if (!text)
            return std::nullopt;
        return std::optional<T>(fromText(*text));
    }

    // Stores without any check: for constructors replacing a value.
    void StoreCurrentValue(T value) { m_currentValue = std::move(value); }
    const T& DefaultValueUnchecked() const { return m_defaultValue; }
    const std::optional<T>& CurrentValueUnchecked() const { return m_currentValue; }

private:
    OptionType m_type;
    std::wstring m_name;
    std::wstring m_description;
    std::wstring m_xmlElementName;
    T m_defaultValue;
    std::optional<T> m_currentValue;
    ForbiddenBy m_forbiddenBy;
};

// A text option's current value, or empty when the option is forbidden or
// holds none; never fails on a forbidden option.
std::optional<std::wstring> TryGetCurrentValueText(const OptionBase<std::wstring>& option);

}  // namespace Orvalin::KelOptions
