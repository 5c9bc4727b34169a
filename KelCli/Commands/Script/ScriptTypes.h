#pragma once
// The types of scripts: five built-in types and the host script languages
// of the repository. A script stores its type as a code letter ("X" for a
// host language, whose key it then also stores).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvalin::Dao {
class IScriptLanguageTable;
}

namespace Orvalin::KelCli {

struct ScriptLanguage {
    // The first character is the code letter; empty: no type.
    std::wstring Code;
    // Set only for a host script language.
    std::optional<std::int32_t> Key;
    std::wstring DisplayName;

    // By the first character, compared exactly: empty "None", B "Block",
    // O "OLAP (XML/A)", P "PowerShell (32-bit)", U "Unix", W "Windows",
    // X "User-defined", any other "Unknown".
    static std::wstring DisplayNameOfCode(const std::wstring& code);

    static ScriptLanguage Block();
    static ScriptLanguage Windows();
    static ScriptLanguage Unix();
    static ScriptLanguage Olap();
    static ScriptLanguage PowerShell();
    static ScriptLanguage None();
    static ScriptLanguage FromCode(const std::wstring& code);
    // Code X; the display name is the language's name, or "Unknown" when empty.
    static ScriptLanguage FromKey(std::int32_t key, const std::wstring& name);
    // A stored type: X with its language (a NULL key read as 0), else the
    // stored text as the code.
    static ScriptLanguage FromRow(const std::wstring& type, std::int32_t key, bool keyIsNull, const std::wstring& name);

    // Same code (whole text, case included) and same key or both without.
    bool operator==(const ScriptLanguage& other) const { return Code == other.Code && Key == other.Key; }
};

// The key of every built-in script type.
inline constexpr std::int32_t BuiltInScriptTypeKey = -2;

struct ScriptTypeInfo {
    std::int32_t Key;
    std::wstring Name;
    std::wstring Description;
    std::wstring FileExtension;
    std::wstring Command;

    // A built-in type by the first character of its name; a host language
    // by its key and name.
    ScriptLanguage ToScriptLanguage() const;
    bool operator==(const ScriptTypeInfo&) const = default;
};

// Block, Windows, Unix, OLAP (XML/A), PowerShell (32-bit).
const std::vector<ScriptTypeInfo>& GetBuiltInScriptTypes();

// The built-in types, then the host script languages in name order.
std::vector<ScriptTypeInfo> GetScriptTypes(Dao::IScriptLanguageTable& languages);

}  // namespace Orvalin::KelCli
