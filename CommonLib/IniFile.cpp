#include "CommonLib/IniFile.h"
#include "CommonLib/CaseCompare.h"

#include <cwctype>
#include <iterator>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextFile.h"
#include "CommonLib/TextHelpers.h"

namespace Orvalin {
namespace {

// The space class of the classic locale.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool IniSection::FindKey(std::wstring_view key) const
{
    for (const auto& pair : pairs)
        if (EqualsIgnoreUpperCase(pair.first, key))
            return true;
    return false;
}

const std::wstring& IniSection::GetValue(std::wstring_view key) const
{
    for (const auto& pair : pairs)
        if (EqualsIgnoreUpperCase(pair.first, key))
            return pair.second;
    throw std::runtime_error("Key/Value not found");
}

std::optional<std::wstring> IniSection::TryGetValue(std::wstring_view key) const
{
    for (const auto& pair : pairs)
        if (EqualsIgnoreUpperCase(pair.first, key))
            return pair.second;
    return std::nullopt;
}

void IniSection::SetValue(std::wstring_view key, std::wstring_view value)
{
    for (auto& pair : pairs) {
        if (EqualsIgnoreUpperCase(pair.first, key)) {
            pair.second = value;
            return;
        }
    }
    pairs.emplace_back(key, value);
}

const IniSection* IniFile::FindSection(std::wstring_view name) const
{
    for (const auto& section : sections)
        if (EqualsIgnoreUpperCase(section.name, name))
            return &section;
    return nullptr;
}

std::wstring DefaultIniValueReader(const std::string&, const std::string& value)
{
    return Utf8ToUtf16(value);
}

std::string DefaultIniValueWriter(const std::wstring&, const std::wstring& value)
{
    return Utf16ToUtf8(value);
}

IniFile ReadIniFile(const std::wstring& path, const IniValueReader& reader)
{
    return ParseIniText(ReadFileBytes(path), reader);
}

IniFile ParseIniText(std::string_view bytes, const IniValueReader& reader)
{
    const IniValueReader& convert = reader ? reader : IniValueReader(DefaultIniValueReader);
    IniFile file;
    std::istringstream in{std::string(bytes)};
    IniSection current;
    std::string rawLine;
    while (std::getline(in, rawLine)) {
        const std::string_view line = Trim(rawLine);
        if (line.empty())
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            if (!current.pairs.empty())
                file.sections.push_back(current);
            current.pairs.clear();
            current.name = Utf8ToUtf16(line.substr(1, line.size() - 2));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            current.pairs.emplace_back(Utf8ToUtf16(line), std::wstring());
            continue;
        }
        const std::string key(line.substr(0, equals));
        const std::string value(line.substr(equals + 1));
        std::wstring converted = convert(key, value);
        RefuseNulCharacter(converted, "\"" + std::string(Trim(key)) + "\"");
        current.pairs.emplace_back(Utf8ToUtf16(key), std::move(converted));
    }
    if (!current.name.empty() && !current.pairs.empty())
        file.sections.push_back(std::move(current));
    return file;
}

namespace {

bool HoldsLineBreakingCharacter(std::wstring_view text)
{
    for (const wchar_t c : text)
        if ((c < 0x20 && c != L'\t') || c == 0x7F)
            return true;
    return false;
}

void RefuseControlCharacters(std::wstring_view text, const std::string& what)
{
    if (HoldsLineBreakingCharacter(text))
        throw std::runtime_error("The " + what + " holds a control character");
}

}  // namespace

std::string FormatIniText(const IniFile& file, const IniValueWriter& writer)
{
    const IniValueWriter& convert = writer ? writer : IniValueWriter(DefaultIniValueWriter);
    std::string text;
    bool first = true;
    for (const auto& section : file.sections) {
        RefuseControlCharacters(section.name, "section name \"" + Utf16ToUtf8Lossy(section.name) + "\"");
        if (!first)
            text += "\r\n";
        first = false;
        text += "[" + Utf16ToUtf8(section.name) + "]\r\n";
        for (const auto& [key, value] : section.pairs) {
            RefuseControlCharacters(key, "key \"" + Utf16ToUtf8Lossy(key) + "\"");
            RefuseControlCharacters(value, "value of \"" + Utf16ToUtf8(key) + "\"");
            text += Utf16ToUtf8(key) + "=" + convert(key, value) + "\r\n";
        }
    }
    return text;
}

void WriteIniFile(const IniFile& file, const std::wstring& path, const IniValueWriter& writer)
{
    const std::string narrowPath = Utf16ToUtf8(path);
    // Everything is converted before the file is touched, so a converter
    // that fails leaves the old file as it was.
    const std::string text = FormatIniText(file, writer);
    const FileWriteResult written = WriteFileAtomically(narrowPath, text);
    if (!written.Opened)
        throw std::runtime_error("Unable to open the file " + narrowPath + " for writing");
    if (!written)
        throw std::runtime_error("Unable to write the file " + narrowPath);
}

}  // namespace Orvalin
