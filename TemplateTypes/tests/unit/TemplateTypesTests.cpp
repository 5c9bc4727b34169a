// Template types, script languages and the template types valid for a
// purpose, routine kind and database type.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "CommonLib/tests/ErrorOf.h"
#include "TemplateTypes/TemplateTypes.h"
#include "TemplateTypes/VqlTemplateCom_Helpers.h"

namespace Orvalin {
namespace {

using Helpers = CVqlTemplateCom_Helpers;
using Orvalin::Testing::ErrorOf;
using Types = std::set<TemplateType>;

// Builds a type from its code without a key, so T(L'x') is the invalid user-defined type that
// several tests below depend on.
TemplateType T(wchar_t code)
{
    return TemplateType(code);
}

// Pins the value rules that sets of template types rest on: equality and order look at code and
// key, and validity ties the key to 'x'.
TEST(TemplateTypeValue, NamesValidityEqualityAndOrder)
{
    EXPECT_EQ(TemplateType::UserDefined(3, L"Shell9").DisplayName(), L"Shell9 Script");
    // A code that the name table lacks falls back to the same text as the default value.
    EXPECT_EQ(T(L'z').DisplayName(), L"None");
    EXPECT_EQ(T(L'5').DisplayName(), L"PowerShell (32-bit) Script");
    EXPECT_EQ(TemplateType().DisplayName(), L"None");

    EXPECT_TRUE(T(L'1').IsValid());
    EXPECT_TRUE(T(L'a').IsValid());
    // "None" is a member of the standard set and still not a valid type of a stored template.
    EXPECT_FALSE(T(L'0').IsValid());
    EXPECT_FALSE(T(L'b').IsValid());
    // The code alone is not enough: 'x' needs a key.
    EXPECT_FALSE(T(L'x').IsValid());
    // A stored 'x' with a NULL key is the user-defined type of key 0.
    const TemplateType nullKey = TemplateType::FromStoredColumns(L'x', 17, true, L"Perl");
    EXPECT_TRUE(nullKey.IsValid());
    // The stored 17 must be ignored when the NULL flag is set.
    EXPECT_EQ(nullKey.GetScriptLanguageKey(), 0);
    // Key 17 is dropped for a standard code. Were it kept, the two values would differ, because
    // equality includes the key.
    EXPECT_EQ(TemplateType::FromStoredColumns(L'9', 17, false, L"Perl"), T(L'9'));
    EXPECT_EQ(TemplateType::FromStoredColumns(L'9', 17, false, L"Perl").GetScriptLanguageKey(), std::nullopt);

    // The name takes no part; the key does.
    EXPECT_EQ(TemplateType::UserDefined(2, L"a"), TemplateType::UserDefined(2, L"b"));
    EXPECT_NE(TemplateType::UserDefined(2, L"a"), TemplateType::UserDefined(3, L"a"));
    // Key 0 and no key are different values, so a type read with a NULL key does not equal a bare
    // 'x'.
    EXPECT_NE(TemplateType::UserDefined(0, L"a"), T(L'x'));
    // An empty optional sorts before any value, even before the negative key -5.
    EXPECT_TRUE(T(L'x') < TemplateType::UserDefined(-5, L"a"));
    // The names would order these the other way round, which shows that the key decides.
    EXPECT_TRUE(TemplateType::UserDefined(1, L"z") < TemplateType::UserDefined(2, L"a"));
    // Digits come before letters in character order, so 'a' follows the nine numbered types in a
    // set.
    EXPECT_TRUE(T(L'9') < T(L'a'));
}

// Covers the three outcomes of parsing: a legacy letter, a valid current code, and a character
// that is neither.
TEST(TemplateTypeValue, StoredTypesAndLegacyLetters)
{
    using Parsed = std::pair<TemplateType, std::optional<wchar_t>>;
    // The letter comes back beside "None", so the caller can still show what the old template was.
    EXPECT_EQ(Helpers::ParseStoredTemplateType(L'V', 0, true, L""), (Parsed{TemplateType(), L'V'}));
    EXPECT_EQ(Helpers::ParseStoredTemplateType(L'6', 0, true, L""), (Parsed{T(L'6'), std::nullopt}));
    // An unknown character gives "None" with no letter, which sets it apart from the legacy case
    // above.
    EXPECT_EQ(Helpers::ParseStoredTemplateType(L'q', 0, true, L""), (Parsed{TemplateType(), std::nullopt}));
    EXPECT_EQ(Helpers::ParseStoredTemplateType(L'x', 4, false, L"Perl"),
              (Parsed{TemplateType::UserDefined(4, L"Perl"), std::nullopt}));
    EXPECT_EQ(LegacyTemplateTypeName(L'W'), L"Windows script");
    // '9' is a current code and must not be taken for a legacy letter, or parsing would turn a
    // procedure into "None".
    EXPECT_EQ(LegacyTemplateTypeName(L'9'), std::nullopt);
}

// Checks where each display name comes from: the initializer, the table, the given name or the
// fallback.
TEST(ScriptLanguageValue, StandardAndUserDefined)
{
    EXPECT_EQ(ScriptLanguage().DisplayName(), L"None");
    EXPECT_EQ(ScriptLanguage(L"W").DisplayName(), L"Windows");
    // Built from the code alone, an "X" gets the general name of the table and has no key.
    EXPECT_EQ(ScriptLanguage(L"X").DisplayName(), L"User-defined");
    EXPECT_EQ(ScriptLanguage(L"Q").DisplayName(), L"Unknown");
    // An empty name falls back to "Unknown", so a list never shows a blank entry.
    EXPECT_EQ(ScriptLanguage::UserDefined(3, L"").DisplayName(), L"Unknown");
    // The key column holds 9, but the NULL flag wins and the language gets key 0.
    const ScriptLanguage stored = ScriptLanguage::FromStoredColumns(L"X", 9, true, L"Perl");
    EXPECT_EQ(stored.Key(), 0);
    EXPECT_EQ(stored.DisplayName(), L"Perl");
    // Equality covers the key, so this also shows that 9 was not taken over for a standard
    // language.
    EXPECT_EQ(ScriptLanguage::FromStoredColumns(L"U", 9, false, L"Perl"), ScriptLanguage(L"U"));
    EXPECT_EQ(ScriptLanguage::FromStoredColumns(L"U", 9, false, L"Perl").Key(), std::nullopt);
}

// Both conversions are partial. A type outside their tables gives nothing or "None", and a bare
// 'x' is an error.
TEST(TemplateTypeConversions, ProcedureTypesAndScriptLanguages)
{
    EXPECT_EQ(Helpers::GetProcedureTypeOfTemplateType(T(L'9')), ProcedureType::Procedure);
    EXPECT_EQ(Helpers::GetProcedureTypeOfTemplateType(T(L'4')), ProcedureType::Function);
    EXPECT_EQ(Helpers::GetProcedureTypeOfTemplateType(T(L'8')), ProcedureType::Block);
    EXPECT_EQ(Helpers::GetProcedureTypeOfTemplateType(T(L'3')), std::nullopt);
    // The key alone rules a procedure type out, whatever the language is called.
    EXPECT_EQ(Helpers::GetProcedureTypeOfTemplateType(TemplateType::UserDefined(1, L"Perl")), std::nullopt);

    EXPECT_EQ(Helpers::GetScriptLanguageOfTemplateType(T(L'3')), ScriptLanguage(L"W"));
    EXPECT_EQ(Helpers::GetScriptLanguageOfTemplateType(T(L'1')), ScriptLanguage(L"U"));
    EXPECT_EQ(Helpers::GetScriptLanguageOfTemplateType(T(L'2')), ScriptLanguage(L"O"));
    EXPECT_EQ(Helpers::GetScriptLanguageOfTemplateType(T(L'5')), ScriptLanguage(L"P"));
    // A procedure is no script, so its language is the default one with the empty code.
    EXPECT_EQ(Helpers::GetScriptLanguageOfTemplateType(T(L'9')), ScriptLanguage());
    const ScriptLanguage perl = Helpers::GetScriptLanguageOfTemplateType(TemplateType::UserDefined(7, L"Perl"));
    EXPECT_EQ(perl.Code(), L"X");
    EXPECT_EQ(perl.Key(), 7);
    EXPECT_EQ(perl.DisplayName(), L"Perl");
    // The error must surface, since a quiet "None" would hide that the key is missing.
    EXPECT_NE(ErrorOf([] { Helpers::GetScriptLanguageOfTemplateType(T(L'x')); }), "no error");
}

// Runs GetValidTemplateTypes against expected sets and then checks the bounds of the known
// database types.
TEST(ValidTemplateTypes, PerOperationRoutineKindAndDatabaseType)
{
    const TemplateType perl = TemplateType::UserDefined(1, L"Perl");
    const TemplateType powerShell = TemplateType::UserDefined(2, L"PowerShell 7");
    // The standard '9' is put in on purpose. It must be filtered out, or it would turn up in the
    // script cases, whose expected sets do not have it.
    const Types user = {perl, powerShell, T(L'9')};
    // Each row is one call. In "custom script, PowerShell left out", filter 1 skips '5' and drops
    // "PowerShell 7" by its name, which leaves '1' and Perl. "load script anywhere" passes
    // routineKind 1 to show that it changes nothing outside the update and custom operations.
    const struct {
        const char* name;
        int databaseType;
        OperationType operation;
        int routineKind;
        int filter;
        Types valid;
    } cases[] = {
        {"update procedure on SQL Server", 2, OperationType::UpdateRoutine, 0, 0, {T(L'1'), T(L'8'), T(L'9')}},
        {"update script on SQL Server", 2, OperationType::UpdateRoutine, 1, 0, {T(L'1'), T(L'5'), perl, powerShell}},
        {"custom script, PowerShell left out", 13, OperationType::CustomRoutine, 1, 1, {T(L'1'), perl}},
        {"custom script, Unix left out", 13, OperationType::CustomRoutine, 1, 2, {T(L'5'), perl, powerShell}},
        {"any operation on SQL Server",
         2,
         OperationType::Unknown,
         0,
         0,
         {T(L'7'), T(L'6'), T(L'3'), T(L'1'), T(L'2'), T(L'5'), T(L'8'), T(L'9'), perl, powerShell}},
        {"alter on a custom target", 13, OperationType::TableAlterDDL, 0, 0, {T(L'a')}},
        {"alter on SQL Server", 2, OperationType::TableAlterDDL, 0, 0, {}},
        {"update procedure on Db2", 3, OperationType::UpdateRoutine, 0, 0, {T(L'1')}},
        {"custom procedure on Db2", 3, OperationType::CustomRoutine, 0, 0, {T(L'1'), T(L'8'), T(L'9')}},
        {"update procedure on Hive", 8, OperationType::UpdateRoutine, 0, 0, {T(L'1'), T(L'8')}},
        {"update procedure on a custom target", 13, OperationType::UpdateRoutine, 0, 0, {T(L'1'), T(L'8')}},
        {"load script anywhere",
         12,
         OperationType::LoadScript,
         1,
         0,
         {T(L'3'), T(L'1'), T(L'2'), T(L'5'), perl, powerShell}},
        {"a connection default", 2, OperationType::DefaultLoadScriptTemplate, 0, 0, {}},
        {"create DDL", -1, OperationType::CreateDDL, 0, 0, {T(L'6')}},
    };
    // The name is printed on failure, as the sets alone do not tell which row went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(Helpers::GetValidTemplateTypes(c.databaseType, c.operation, user, c.routineKind, c.filter), c.valid)
            << c.name;
    EXPECT_TRUE(Helpers::IsVqDbType(-1));
    EXPECT_TRUE(Helpers::IsVqDbType(13));
    EXPECT_FALSE(Helpers::IsVqDbType(14));
    // The codes '0' to '9' and 'a', without 'x'.
    EXPECT_EQ(Helpers::StandardTemplateTypes().size(), 11u);
}

// Holds the names and version numbers as fixed texts, so that a change to a table has to be made
// here as well.
TEST(TemplateTypeTables, OperationTypeNamesAndTabularPrograms)
{
    const std::pair<OperationType, const wchar_t*> names[] = {
        {OperationType::Unknown, L"Unknown"},
        {OperationType::UpdateRoutine, L"Update Procedure"},
        {OperationType::CustomRoutine, L"Custom Procedure"},
        {OperationType::CreateDDL, L"Create DDL"},
        {OperationType::LoadScript, L"Load Script"},
        {OperationType::ExportScript, L"Export Script"},
        {OperationType::IndexCreateDDL, L"Index Create DDL"},
        {OperationType::IndexDropDDL, L"Index Drop DDL"},
        {OperationType::TableAlterDDL, L"Table Alter DDL"},
        {OperationType::DefaultTableCreateDDLTemplate, L"Default Table Create DDL Template"},
        {OperationType::DefaultLoadScriptTemplate, L"Default Load Script Template"},
        {OperationType::DefaultViewCreateDDLTemplate, L"Default View Create DDL Template"},
        {OperationType::DefaultIndexCreateDDLTemplate, L"Default Index Create DDL Template"},
        {OperationType::DefaultIndexDropDDLTemplate, L"Default Index Drop DDL Template"},
        {OperationType::DefaultTableAlterDDLTemplate, L"Default Table Alter DDL Template"},
    };
    // The number is printed on failure because the operation has no text form of its own at this
    // point.
    for (const auto& [operation, name] : names)
        EXPECT_EQ(Helpers::GetOperationTypeName(operation), std::wstring_view(name)) << static_cast<int>(operation);
    // Category 1 has no '6', category 2 no '1'.
    EXPECT_EQ(Helpers::GetOperationTypeName(static_cast<OperationType>((1 << 16) + '6')), std::nullopt);
    // The category lies above the low 16 bits and the indicator character within them: 2 * 65536 +
    // 49 = 131121, which no row of the name table has.
    EXPECT_EQ(Helpers::GetOperationTypeName(static_cast<OperationType>((2 << 16) + '1')), std::nullopt);

    // Compares the whole map, so an added version fails the test just as a missing one does.
    EXPECT_EQ(Helpers::TabularVersionNumbers(),
              (std::map<std::wstring, int>{{L"2012", 11}, {L"2014", 12}, {L"2016", 13}, {L"2017", 14}, {L"2019", 15}}));
}

}  // namespace
}  // namespace Orvalin
