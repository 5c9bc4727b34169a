#pragma once
// What a template produces (its template type) and the host script language
// of a script, as values: the one-character codes the repository stores, with
// a script language key for scripts in a user-defined host script language.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Orvalin {

namespace TemplateTypeCode {
inline constexpr wchar_t None = L'0';
inline constexpr wchar_t UnixScript = L'1';
inline constexpr wchar_t OlapScript = L'2';
inline constexpr wchar_t WindowsScript = L'3';
inline constexpr wchar_t Function = L'4';
inline constexpr wchar_t PowerShellScript = L'5';
inline constexpr wchar_t Ddl = L'6';
inline constexpr wchar_t Utility = L'7';
inline constexpr wchar_t Block = L'8';
inline constexpr wchar_t Procedure = L'9';
inline constexpr wchar_t Alter = L'a';
inline constexpr wchar_t UserDefinedScript = L'x';
}  // namespace TemplateTypeCode

class TemplateType {
public:
    // "None".
    TemplateType() = default;
    // A standard type, or a code as stored, unchanged and without a key.
    explicit TemplateType(wchar_t code) : m_code(code) {}
    // A script in the user-defined host script language of that key.
    static TemplateType UserDefined(std::int32_t scriptLanguageKey, std::wstring name);
    // From a stored header: for 'x' the user-defined type of the stored key
    // (0 when NULL, still a key); any other code alone.
    static TemplateType FromStoredColumns(wchar_t code, std::int32_t scriptLanguageKey, bool keyIsNull,
                                          std::wstring name);

    wchar_t Code() const noexcept { return m_code; }
    std::optional<std::int32_t> GetScriptLanguageKey() const noexcept { return m_scriptLanguageKey; }
    const std::wstring& Name() const noexcept { return m_name; }
    bool IsUserDefined() const noexcept { return m_code == TemplateTypeCode::UserDefinedScript; }
    // '1' to '9' and 'a' without a key, or 'x' with one.
    bool IsValid() const noexcept;
    // The language name and " Script" for 'x'; "None" for a code outside the table.
    std::wstring DisplayName() const;

    // The name takes no part.
    friend bool operator==(const TemplateType& a, const TemplateType& b) noexcept
    {
        return a.m_code == b.m_code && a.m_scriptLanguageKey == b.m_scriptLanguageKey;
    }
    // By code, then a value without a key before one with a key, then by key.
    friend bool operator<(const TemplateType& a, const TemplateType& b) noexcept
    {
        if (a.m_code != b.m_code)
            return a.m_code < b.m_code;
        return a.m_scriptLanguageKey < b.m_scriptLanguageKey;
    }

private:
    wchar_t m_code = TemplateTypeCode::None;
    std::optional<std::int32_t> m_scriptLanguageKey;
    std::wstring m_name;
};

class ScriptLanguage {
public:
    // "None": the empty code.
    ScriptLanguage() = default;
    // A standard language named by the first character of its code.
    explicit ScriptLanguage(std::wstring code);
    // Code "X" with the language's key; "Unknown" when the name is empty.
    static ScriptLanguage UserDefined(std::int32_t key, std::wstring name);
    // From stored columns: a code beginning with 'X' is the user-defined
    // language of the stored key (0 when NULL), any other the standard one.
    static ScriptLanguage FromStoredColumns(const std::wstring& code, std::int32_t key, bool keyIsNull,
                                            std::wstring name);

    const std::wstring& Code() const noexcept { return m_code; }
    std::optional<std::int32_t> Key() const noexcept { return m_key; }
    const std::wstring& DisplayName() const noexcept { return m_displayName; }

    // The display name takes no part.
    friend bool operator==(const ScriptLanguage& a, const ScriptLanguage& b) noexcept
    {
        return a.m_code == b.m_code && a.m_key == b.m_key;
    }

private:
    std::wstring m_code;
    std::optional<std::int32_t> m_key;
    std::wstring m_displayName = L"None";
};

// The letters that older templates carry in place of a template type, with
// their names ('P' "Procedure", 'F', 'B', 'U', 'V', 'W'); nothing for others.
std::optional<std::wstring_view> LegacyTemplateTypeName(wchar_t letter);

}  // namespace Orvalin
