// The arguments of the script language and extended-property definition
// tokens of an application statement.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CommonLib/TextConversion.h"
#include "Deployment/DeployerController.h"

namespace Orvalin::Deployment {
namespace {

TEST(StatementNameTokens, ScriptLanguageNames)
{
    // Sixty-four units is the longest name accepted: quoted, it ends at 66, while one letter more
    // is refused. The length is counted in UTF-16 units, so the case with the emoji fails: 32 + 2
    // + 31 makes 65 units although it is 64 characters.
    const std::wstring sixtyFour(64, L'a');
    const struct {
        std::wstring text;  // what follows the token
        std::optional<std::wstring> name;
        std::size_t end;
    } cases[] = {
        {L"'Bash' , 1", L"Bash", 6},
        {L"'O''Shell''' x", L"O'Shell'", 12},
        {L"'" + sixtyFour + L"'", sixtyFour, 66},
        {L"'" + sixtyFour + L"a'", std::nullopt, 0},
        {L"'" + std::wstring(32, L'a') + L"\U0001F600" + std::wstring(31, L'a') + L"'", std::nullopt, 0},
        {L"''", std::nullopt, 0},
        {L"Bash'", std::nullopt, 0},
        {L"'Bash", std::nullopt, 0},
        {L"'Bash''", std::nullopt, 0},
        {L"", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8Lossy(c.text));
        // The leading x and the start position 1 show that End is an offset into the whole text,
        // not into the part after the token. That is why 1 is added to the expected end below.
        const auto parsed = DeployerController::ParseScriptLanguageName(L"x" + c.text, 1);
        ASSERT_EQ(parsed.has_value(), c.name.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->Name, *c.name);
            EXPECT_EQ(parsed->End, c.end + 1);
        }
    }
}

// In scope 11 a single letter, an optional number and the name follow. In scope 3 all that stands
// after the first underscore is the name, so a_b stays whole. Blanks and tabs are dropped, even
// inside a name: "dist\tstyle" gives diststyle, and "11_H_ " is refused because no name is left.
TEST(StatementNameTokens, ExtendedPropertyScopes)
{
    const struct {
        const wchar_t* argument;
        bool parses;
        int scope;
        wchar_t letter;
        std::optional<int> databaseType;
        const wchar_t* name;
    } cases[] = {
        {L"11_H_sort key", true, 11, L'H', std::nullopt, L"sortkey"},
        {L"11_U_x", true, 11, L'U', std::nullopt, L"x"},
        {L"11_W_x", true, 11, L'W', std::nullopt, L"x"},
        {L" 11 _ X _ 2 _ dist\tstyle ", true, 11, L'X', 2, L"diststyle"},
        {L"3_comment", true, 3, 0, std::nullopt, L"comment"},
        {L"3 _ a_b", true, 3, 0, std::nullopt, L"a_b"},
        {L"11_X2_name", false, 0, 0, std::nullopt, L""},
        {L"11_X_two_name", false, 0, 0, std::nullopt, L""},
        {L"11_H", false, 0, 0, std::nullopt, L""},
        {L"11_H_ ", false, 0, 0, std::nullopt, L""},
        {L"3name", false, 0, 0, std::nullopt, L""},
        {L"_3_name", false, 0, 0, std::nullopt, L""},
        {L"", false, 0, 0, std::nullopt, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8Lossy(c.argument));
        const auto parsed = DeployerController::ParseExtPropDefArgument(c.argument);
        ASSERT_EQ(parsed.has_value(), c.parses);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->Scope, c.scope);
        // The letter belongs to scope 11; for the scope 3 rows its value is left unchecked.
        if (c.scope == 11) {
            EXPECT_EQ(parsed->Letter, c.letter);
        }
        EXPECT_EQ(parsed->DatabaseType, c.databaseType);
        EXPECT_EQ(parsed->VariableName, c.name);
    }
}

}  // namespace
}  // namespace Orvalin::Deployment
