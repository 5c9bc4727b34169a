// Template types and the rules of a template import that need no
// repository: display names and order, the texts an import accepts for a
// type and a target database type, and which type changes a template in use
// may take.
#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "KelCli/Commands/Template/RepositoryTemplateTypes.h"
#include "KelCli/Commands/Template/TemplateOperations.h"

namespace Orvalin::KelCli {
namespace {

using Orvalin::Testing::ErrorOf;

// Covers how a template type is shown, sorted and compared. The set is sorted by the type itself,
// so the order of the names also checks the comparison operator.
TEST(TemplateTypes, DisplayNamesAndOrder)
{
    std::vector<std::wstring> names;
    for (const TemplateType& type : BuiltInTemplateTypes())
        names.push_back(type.DisplayName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"None", L"Unix Script", L"OLAP (XML/A) Script", L"Windows Script",
                                                L"Function", L"PowerShell (32-bit) Script", L"DDL", L"Utility",
                                                L"Block", L"Procedure", L"Alter"}));
    EXPECT_EQ(TemplateType::UserDefined(3, L"Shell9").DisplayName(), L"Shell9 Script");
    // A code that is not among the built-in ones is shown as "None" and does not fail.
    EXPECT_EQ(TemplateType(L'z').DisplayName(), L"None");

    // Built-in types by code, then the host languages by key whatever their names.
    std::set<TemplateType> types = BuiltInTemplateTypes();
    types.insert(TemplateType::UserDefined(9, L"A"));
    types.insert(TemplateType::UserDefined(2, L"Z"));
    types.insert(TemplateType(L'x'));
    std::vector<std::wstring> tail;
    // Skips the eleven built-in types, which sort first. The three left are the host languages:
    // the one without a key comes first and shows its empty name as " Script", then key 2, then
    // key 9, although "A" sorts before "Z" by name.
    for (auto it = std::next(types.begin(), 11); it != types.end(); ++it)
        tail.push_back(it->DisplayName());
    EXPECT_EQ(tail, (std::vector<std::wstring>{L" Script", L"Z Script", L"A Script"}));

    // The name takes no part in equality; the key does.
    EXPECT_EQ(TemplateType::UserDefined(2, L"a"), TemplateType::UserDefined(2, L"b"));
    EXPECT_FALSE(TemplateType::UserDefined(2, L"a") == TemplateType(L'x'));
    // The third argument marks the key column as NULL, so the 5 beside it is ignored and the key
    // reads as 0.
    const TemplateType stored = TemplateType::FromStoredColumns(L'x', 5, true, L"Py");
    EXPECT_EQ(stored.GetScriptLanguageKey(), 0) << "a NULL key reads as 0 and stays a key";
    // For a built-in code the key and language name of the row are ignored, even when the key is
    // not NULL.
    EXPECT_EQ(TemplateType::FromStoredColumns(L'6', 5, false, L"Py"), TemplateType(L'6'));
    EXPECT_FALSE(TemplateType::FromStoredColumns(L'6', 5, false, L"Py").GetScriptLanguageKey());
}

TEST(TemplateTypes, TextsAnImportTakesForAType)
{
    std::set<TemplateType> types = BuiltInTemplateTypes();
    types.insert(TemplateType::UserDefined(41, L"Python 3"));
    // A type is found by its display name in any case of letters; "Windows", "Olap" and
    // "PowerShell32" are accepted as short forms.
    const struct {
        const wchar_t* text;
        wchar_t code;
    } accepted[] = {
        {L"Windows", L'3'},
        {L"windows script", L'3'},
        {L"powershell32", L'5'},
        {L"PowerShell (32-bit) Script", L'5'},
        {L"POWERSHELL32", L'5'},
        {L"ddl", L'6'},
        {L"Olap", L'2'},
        {L"OLAP (XML/A) Script", L'2'},
        {L"alter", L'a'},
        {L"None", L'0'},
        {L"python 3 script", L'x'},
    };
    for (const auto& c : accepted)
        EXPECT_EQ(FindTemplateType(types, c.text).Code(), c.code) << c.text;
    // The code x is shared by the host languages, so the key is what shows that the right one was
    // found.
    EXPECT_EQ(FindTemplateType(types, L"Python 3 Script").GetScriptLanguageKey(), 41);
    // Neither a type's code nor a host language's bare name is accepted: "Python 3" fails where
    // "Python 3 Script" is found. The iterator pair narrows each character by itself, which works
    // because these texts are ASCII.
    for (const wchar_t* text : {L"5", L"6", L"Python 3", L"x", L""})
        EXPECT_EQ(ErrorOf([&] { FindTemplateType(types, text); }),
                  "No template type exists named \"" + std::string(text, text + std::wcslen(text)) + "\"")
            << text;
}

TEST(TemplateTypes, DatabaseTypesAndChangesOfATemplateInUse)
{
    const struct {
        const wchar_t* name;
        int code;
    } names[] = {{L"Common", -1}, {L"common", -1}, {L"SQLServer", 2}, {L"db2", 3},  {L"Teradata", 4}, {L"oracle", 5},
                 {L"ORACLE", 5},  {L"Netezza", 6}, {L"greenplum", 7}, {L"HIVE", 8}, {L"pdw", 11},     {L"Custom", 13}};
    // Names match in any case of letters; Common stands for -1, the same number that a missing or
    // out-of-range stored value gives below.
    for (const auto& c : names)
        EXPECT_EQ(ParseTemplateDatabaseType(c.name), c.code) << c.name;
    EXPECT_EQ(ErrorOf([] { ParseTemplateDatabaseType(L"Sybase"); }), "Unrecognised database type \"Sybase\"");
    EXPECT_EQ(ErrorOf([] { ParseTemplateDatabaseType(L""); }), "Unrecognised database type \"\"");

    // A stored number is kept from 0 to 13 at the tested edges, and 14, -2 and NULL fall back to
    // -1. The 0 is kept although no name above maps to it.
    EXPECT_EQ(StoredTemplateDatabaseType(std::nullopt), -1);
    EXPECT_EQ(StoredTemplateDatabaseType(13), 13);
    EXPECT_EQ(StoredTemplateDatabaseType(14), -1);
    EXPECT_EQ(StoredTemplateDatabaseType(-2), -1);
    EXPECT_EQ(StoredTemplateDatabaseType(0), 0);

    // A template in use may keep its type or move between 5 and x in either direction; the other
    // changes tried here are refused.
    EXPECT_TRUE(MayChangeTypeInUse(L'5', L'x'));
    EXPECT_TRUE(MayChangeTypeInUse(L'x', L'5'));
    EXPECT_TRUE(MayChangeTypeInUse(L'6', L'6'));
    EXPECT_TRUE(MayChangeTypeInUse(L'x', L'x'));
    EXPECT_FALSE(MayChangeTypeInUse(L'6', L'5'));
    EXPECT_FALSE(MayChangeTypeInUse(L'5', L'3'));
    EXPECT_FALSE(MayChangeTypeInUse(L'x', L'1'));
}

}  // namespace
}  // namespace Orvalin::KelCli
