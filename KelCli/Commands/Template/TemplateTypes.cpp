/*
 * Settles how template types compare, sort and are shown, and gathers the types a repository
 * offers. Code and key alone identify a type, and the sets built here rely on that ordering.
 * MakeTemplateTypeMap starts from the fixed built-in set and adds one type per script language
 * row.
 */
#include "KelCli/Commands/Template/TemplateTypes.h"

#include <utility>

#include "DaoLib/Scripts/ScriptLanguageTable.h"

namespace Orvalin::KelCli {

TemplateType TemplateType::UserDefined(std::int32_t key, std::wstring name)
{
    TemplateType type(L'x');
    type.m_key = key;
    type.m_name = std::move(name);
    return type;
}

TemplateType TemplateType::FromStoredColumns(wchar_t code, std::int32_t key, bool keyIsNull, const std::wstring& name)
{
    // The key and name columns count only for 'x'; for any other code they are dropped, so a stray
    // language key cannot make a stored built-in type differ from the one in the set.
    if (code == L'x') {
        return UserDefined(keyIsNull ? 0 : key, name);
    }
    return TemplateType(code);
}

std::wstring TemplateType::DisplayName() const
{
    switch (m_code) {
        case L'1':
            return L"Unix Script";
        case L'2':
            return L"OLAP (XML/A) Script";
        case L'3':
            return L"Windows Script";
        case L'4':
            return L"Function";
        case L'5':
            return L"PowerShell (32-bit) Script";
        case L'6':
            return L"DDL";
        case L'7':
            return L"Utility";
        case L'8':
            return L"Block";
        case L'9':
            return L"Procedure";
        case L'a':
            return L"Alter";
        case L'x':
            return m_name + L" Script";
        default:
            return L"None";
    }
}

bool TemplateType::operator<(const TemplateType& other) const noexcept
{
    if (m_code != other.m_code) {
        return m_code < other.m_code;
    }
    // Reached only for equal codes: among 'x' types key 3 sorts before key 12, by number. The name
    // is ignored, so a set keeps the first of two types with one key.
    return m_key < other.m_key;  // an empty optional sorts first
}

const std::set<TemplateType>& BuiltInTemplateTypes()
{
    static const std::set<TemplateType> types = [] {
        std::set<TemplateType> built;
        for (wchar_t code : std::wstring(L"0123456789a")) {
            built.insert(TemplateType(code));
        }
        return built;
    }();
    return types;
}

std::set<TemplateType> MakeTemplateTypeMap(Dao::IScriptLanguageTable& languages)
{
    // A copy, because the built-in set is one constant shared by all callers.
    std::set<TemplateType> types = BuiltInTemplateTypes();
    for (auto rows = languages.GetAll(); !rows->AtEnd(); rows->MoveNext()) {
        const Dao::ScriptLanguageTableRow& row = rows->Current();
        types.insert(TemplateType::UserDefined(row.sl_key.Value(), Rdbms::ToWString(row.sl_name)));
    }
    return types;
}

}  // namespace Orvalin::KelCli
