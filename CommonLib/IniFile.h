#pragma once
// Key/value files with bracketed section headers, UTF-8 without a byte-order
// mark. Values pass through a converter in both directions so callers can
// keep some of them transformed in the file.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvalin {

struct IniSection {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> pairs;

    // Case-blind key comparison.
    bool FindKey(std::wstring_view key) const;
    // The first matching pair's value; std::runtime_error "Key/Value not found".
    const std::wstring& GetValue(std::wstring_view key) const;
    // The first matching pair's value, or nothing.
    std::optional<std::wstring> TryGetValue(std::wstring_view key) const;
    // Replaces the first matching pair's value, or adds the pair at the end.
    void SetValue(std::wstring_view key, std::wstring_view value);
};

struct IniFile {
    std::vector<IniSection> sections;

    // The first section whose name matches case-blind, or nullptr.
    const IniSection* FindSection(std::wstring_view name) const;
};

// (key, value as bytes in the file) -> value.
using IniValueReader = std::function<std::wstring(const std::string& key, const std::string& value)>;
// (key, value) -> bytes to write.
using IniValueWriter = std::function<std::string(const std::wstring& key, const std::wstring& value)>;

std::wstring DefaultIniValueReader(const std::string& key, const std::string& value);
std::string DefaultIniValueWriter(const std::wstring& key, const std::wstring& value);

// A file that cannot be opened reads as an empty IniFile. A value holding a
// NUL character is refused (RefuseNulCharacter).
IniFile ReadIniFile(const std::wstring& path, const IniValueReader& reader = {});
// The same reading of a file's bytes already in memory.
IniFile ParseIniText(std::string_view bytes, const IniValueReader& reader = {});
// The file's bytes, each line ended by CR LF. A section name, key or value
// holding a control character (a line end among them; a tab is allowed)
// would add or cut lines of the file and is refused: "The value of "<key>"
// holds a control character" (the name, the key).
std::string FormatIniText(const IniFile& file, const IniValueWriter& writer = {});
// The file written whole through FormatIniText; std::runtime_error "Unable to
// open the file <path> for writing", "Unable to write the file <path>".
void WriteIniFile(const IniFile& file, const std::wstring& path, const IniValueWriter& writer = {});

}  // namespace Orvalin
