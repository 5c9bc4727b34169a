#pragma once
// The types of templates: what a template produces. Eleven built-in types
// with a code character each ('0' None to '9' Procedure, 'a' Alter), and one
// type per host script language of the repository, code 'x' with the
// language's key and name.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace Orvalin::Dao {
class IScriptLanguageTable;
}

namespace Orvalin::KelCli {

class TemplateType {
public:
    // None.
    TemplateType() = default;
    // A built-in type, or a code as stored: no key, no name.
    explicit TemplateType(wchar_t code) : m_code(code) {}
    // A host script language's type.
    static TemplateType UserDefined(std::int32_t key, std::wstring name);
    // As a header stores it: 'x' with its language (a NULL key read as 0),
    // any other code alone.
    static TemplateType FromStoredColumns(wchar_t code, std::int32_t key, bool keyIsNull, const std::wstring& name);

    wchar_t Code() const noexcept { return m_code; }
    const std::optional<std::int32_t>& GetScriptLanguageKey() const noexcept { return m_key; }
    const std::wstring& Name() const noexcept { return m_name; }
    // "Unix Script", "DDL", ...; for 'x' the language's name and " Script";
    // an unknown code shows as "None".
    std::wstring DisplayName() const;

    // The name takes no part.
    bool operator==(const TemplateType& other) const noexcept { return m_code == other.m_code && m_key == other.m_key; }
    // By code, then a type without a key before one with, then by key.
    bool operator<(const TemplateType& other) const noexcept;

private:
    wchar_t m_code = L'0';
    std::optional<std::int32_t> m_key;
    std::wstring m_name;
};

// The eleven built-in types in code order.
const std::set<TemplateType>& BuiltInTemplateTypes();

// Every template type: the built-in ones, then one per host script language
// in the order of their keys. A NULL language key fails with the column's
// "Can't access null object", and a failure while the languages are read
// passes on: a type list that silently lacks languages would pass for whole.
std::set<TemplateType> MakeTemplateTypeMap(Dao::IScriptLanguageTable& languages);

}  // namespace Orvalin::KelCli
