// Script types: the display names of stored codes, stored types read back,
// when two types are the same, and the built-in type list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelCli/Commands/Script/ScriptTypes.h"

namespace Orvalin::KelCli {
namespace {

TEST(ScriptTypes, DisplayNamesAndStoredTypes)
{
    const std::vector<std::pair<std::wstring, std::wstring>> names = {
        {L"", L"None"},     {L"B", L"Block"},   {L"O", L"OLAP (XML/A)"}, {L"P", L"PowerShell (32-bit)"},
        {L"Unix", L"Unix"}, {L"W", L"Windows"}, {L"X", L"User-defined"}, {L"w", L"Unknown"},
        {L"Z", L"Unknown"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(ScriptLanguage::DisplayNameOfCode(code), name) << code.size();

    const ScriptLanguage host = ScriptLanguage::FromRow(L"X", 7, false, L"Python");
    EXPECT_EQ(host.Code, L"X");
    EXPECT_EQ(host.Key, 7);
    EXPECT_EQ(host.DisplayName, L"Python");
    EXPECT_EQ(ScriptLanguage::FromRow(L"X", 7, true, L"").Key, 0) << "a NULL key reads as 0";
    EXPECT_EQ(ScriptLanguage::FromRow(L"X", 7, true, L"").DisplayName, L"Unknown");
    EXPECT_EQ(ScriptLanguage::FromRow(L"U", 7, false, L"Python"), ScriptLanguage::Unix()) << "no key for a built-in";
    EXPECT_EQ(ScriptLanguage::FromRow(L"", 0, true, L""), ScriptLanguage::None());

    EXPECT_EQ(ScriptLanguage::FromKey(7, L"a"), ScriptLanguage::FromKey(7, L"b")) << "the name does not count";
    EXPECT_FALSE(ScriptLanguage::FromKey(7, L"a") == ScriptLanguage::FromKey(8, L"a"));
    EXPECT_FALSE(ScriptLanguage::FromCode(L"u") == ScriptLanguage::Unix()) << "the case counts";
    EXPECT_FALSE(ScriptLanguage::FromCode(L"X") == ScriptLanguage::FromKey(0, L"")) << "a key against none";
}

TEST(ScriptTypes, BuiltInTypesNameTheirLanguages)
{
    const auto& types = GetBuiltInScriptTypes();
    ASSERT_EQ(types.size(), 5u);
    const std::vector<ScriptLanguage> languages = {ScriptLanguage::Block(), ScriptLanguage::Windows(),
                                                   ScriptLanguage::Unix(), ScriptLanguage::Olap(),
                                                   ScriptLanguage::PowerShell()};
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].Key, BuiltInScriptTypeKey);
        EXPECT_EQ(types[i].ToScriptLanguage(), languages[i]);
        EXPECT_EQ(types[i].Name, languages[i].DisplayName);
    }
    EXPECT_EQ(types[2].Command, L"/bin/sh \"$SCRIPT_NAME$\"");
    EXPECT_EQ(types[4].FileExtension, L"ps1");
    const ScriptTypeInfo host{12, L"Python", L"", L"py", L"python \"$SCRIPT_NAME$\""};
    EXPECT_EQ(host.ToScriptLanguage(), ScriptLanguage::FromKey(12, L"Python"));
}

}  // namespace
}  // namespace Orvalin::KelCli
