#include "KelCli/Commands/Script/ScriptTypes.h"

#include "DaoLib/Scripts/ScriptLanguageTable.h"

namespace Orvalin::KelCli {

std::wstring ScriptLanguage::DisplayNameOfCode(const std::wstring& code)
{
    if (code.empty()) {
        return L"None";
    }
    switch (code[0]) {
        case L'B':
            return L"Block";
        case L'O':
            return L"OLAP (XML/A)";
        case L'P':
            return L"PowerShell (32-bit)";
        case L'U':
            return L"Unix";
        case L'W':
            return L"Windows";
        case L'X':
            return L"User-defined";
        default:
            return L"Unknown";
    }
}

ScriptLanguage ScriptLanguage::FromCode(const std::wstring& code)
{
    return {code, std::nullopt, DisplayNameOfCode(code)};
}

ScriptLanguage ScriptLanguage::Block()
{
    return FromCode(L"B");
}

ScriptLanguage ScriptLanguage::Windows()
{
    return FromCode(L"W");
}

ScriptLanguage ScriptLanguage::Unix()
{
    return FromCode(L"U");
}

ScriptLanguage ScriptLanguage::Olap()
{
    return FromCode(L"O");
}

ScriptLanguage ScriptLanguage::PowerShell()
{
    return FromCode(L"P");
}

ScriptLanguage ScriptLanguage::None()
{
    return FromCode(L"");
}

ScriptLanguage ScriptLanguage::FromKey(std::int32_t key, const std::wstring& name)
{
    return {L"X", key, name.empty() ? L"Unknown" : name};
}

ScriptLanguage ScriptLanguage::FromRow(const std::wstring& type, std::int32_t key, bool keyIsNull,
                                       const std::wstring& name)
{
    if (!type.empty() && type[0] == L'X') {
        return FromKey(keyIsNull ? 0 : key, name);
    }
    return FromCode(type);
}

ScriptLanguage ScriptTypeInfo::ToScriptLanguage() const
{
    if (Key == BuiltInScriptTypeKey) {
        return ScriptLanguage::FromCode(Name.substr(0, 1));
    }
    return ScriptLanguage::FromKey(Key, Name);
}

const std::vector<ScriptTypeInfo>& GetBuiltInScriptTypes()
{
    static const std::vector<ScriptTypeInfo> types = {
        {BuiltInScriptTypeKey, L"Block", L"Built-in Block Script Type", L"txt", L""},
        {BuiltInScriptTypeKey, L"Windows", L"Built-in Windows Batch Script Type", L"bat", L"\"$SCRIPT_NAME$\""},
        {BuiltInScriptTypeKey, L"Unix", L"Built-in Unix Shell Script Type", L"sh", L"/bin/sh \"$SCRIPT_NAME$\""},
        {BuiltInScriptTypeKey, L"OLAP (XML/A)", L"Built-in OLAP XML/A Script Type", L"xml", L""},
        {BuiltInScriptTypeKey, L"PowerShell (32-bit)", L"Built-in Windows PowerShell (32-bit) Script Type", L"ps1",
         L"PowerShell -ExecutionPolicy Bypass -File \"$SCRIPT_NAME$\""},
    };
    return types;
}

std::vector<ScriptTypeInfo> GetScriptTypes(Dao::IScriptLanguageTable& languages)
{
    std::vector<ScriptTypeInfo> types = GetBuiltInScriptTypes();
    for (auto rows = languages.GetAll(); !rows->AtEnd(); rows->MoveNext()) {
        const Dao::ScriptLanguageTableRow& row = rows->Current();
        types.push_back({row.sl_key.Value(), Rdbms::ToWString(row.sl_name), Rdbms::ToWString(row.sl_description),
                         Rdbms::ToWString(row.sl_file_extension), Rdbms::ToWString(row.sl_command)});
    }
    return types;
}

}  // namespace Orvalin::KelCli
