/*
 * Turns the one-character codes of stored templates and scripts into TemplateType and
 * ScriptLanguage values and gives them display names. The names come from three constant tables
 * that Find searches: template types, script languages and legacy letters. Stored columns enter
 * through the two FromStoredColumns functions, which hand a user-defined code to UserDefined with
 * its key and pass any other code on without one. Nothing here keeps state that changes, so the
 * functions may be called in any order.
 */
#include "TemplateTypes/TemplateTypes.h"

#include <utility>

namespace Orvalin {
namespace {

struct CodeName {
    wchar_t code;
    std::wstring_view name;
};

constexpr CodeName kTemplateTypeNames[] = {
    {L'0', L"None"},
    {L'1', L"Unix Script"},
    {L'2', L"OLAP (XML/A) Script"},
    {L'3', L"Windows Script"},
    {L'4', L"Function"},
    {L'5', L"PowerShell (32-bit) Script"},
    {L'6', L"DDL"},
    {L'7', L"Utility"},
    {L'8', L"Block"},
    {L'9', L"Procedure"},
    {L'a', L"Alter"},
    {L'x', L"User-defined Script"},
};

constexpr CodeName kScriptLanguageNames[] = {
    {L'B', L"Block"}, {L'O', L"OLAP (XML/A)"}, {L'P', L"PowerShell (32-bit)"},
    {L'U', L"Unix"},  {L'W', L"Windows"},      {L'X', L"User-defined"},
};

constexpr CodeName kLegacyNames[] = {
    {L'P', L"Procedure"},
    {L'F', L"Function"},
    {L'B', L"Block"},
    {L'U', L"Unix script"},
    {L'V', L"V - unix script template"},
    {L'W', L"Windows script"},
};

// The result points into the constant table, so it and its name view stay valid for the whole run.
// The match is exact, so L'A' does not find the row of L'a'.
template <std::size_t N>
const CodeName* Find(const CodeName (&table)[N], wchar_t code)
{
    for (const auto& row : table)
        if (row.code == code)
            return &row;
    return nullptr;
}

}  // namespace

TemplateType TemplateType::UserDefined(std::int32_t scriptLanguageKey, std::wstring name)
{
    TemplateType type(TemplateTypeCode::UserDefinedScript);
    type.m_scriptLanguageKey = scriptLanguageKey;
    type.m_name = std::move(name);
    return type;
}

TemplateType TemplateType::FromStoredColumns(wchar_t code, std::int32_t scriptLanguageKey, bool keyIsNull,
                                             std::wstring name)
{
    // A NULL key becomes 0 and not an absent key, because IsValid refuses an 'x' that has no key.
    if (code == TemplateTypeCode::UserDefinedScript)
        return UserDefined(keyIsNull ? 0 : scriptLanguageKey, std::move(name));
    return TemplateType(code);
}

bool TemplateType::IsValid() const noexcept
{
    if (m_code == TemplateTypeCode::UserDefinedScript)
        return m_scriptLanguageKey.has_value();
    // '0' lies outside the range, so "None" is not a valid stored type.
    const bool standard = (m_code >= L'1' && m_code <= L'9') || m_code == TemplateTypeCode::Alter;
    return standard && !m_scriptLanguageKey;
}

std::wstring TemplateType::DisplayName() const
{
    if (m_code == TemplateTypeCode::UserDefinedScript)
        return m_name + L" Script";
    if (const auto* row = Find(kTemplateTypeNames, m_code))
        return std::wstring(row->name);
    return L"None";
}

ScriptLanguage::ScriptLanguage(std::wstring code) : m_code(std::move(code))
{
    // The display name stays "None" from its initializer, and front() below needs at least one
    // character.
    if (m_code.empty())
        return;
    // One character decides the name while m_code keeps the whole text, so "W2" shows "Windows"
    // but is not equal to "W".
    const auto* row = Find(kScriptLanguageNames, m_code.front());
    m_displayName = row ? std::wstring(row->name) : L"Unknown";
}

ScriptLanguage ScriptLanguage::UserDefined(std::int32_t key, std::wstring name)
{
    ScriptLanguage language;
    language.m_code = L"X";
    language.m_key = key;
    language.m_displayName = name.empty() ? L"Unknown" : std::move(name);
    return language;
}

ScriptLanguage ScriptLanguage::FromStoredColumns(const std::wstring& code, std::int32_t key, bool keyIsNull,
                                                 std::wstring name)
{
    // A longer code such as "X1" also ends up here and is stored as plain "X".
    if (!code.empty() && code.front() == L'X')
        return UserDefined(keyIsNull ? 0 : key, std::move(name));
    return ScriptLanguage(code);
}

std::optional<std::wstring_view> LegacyTemplateTypeName(wchar_t letter)
{
    if (const auto* row = Find(kLegacyNames, letter))
        return row->name;
    return std::nullopt;
}

}  // namespace Orvalin
