// The default data warehouse schema the options commands give every options
// load: the first of SQL Server's "dbo", the login's user name, the INI file
// and the settings store that supplies one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "CommonLib/Registry.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/Options/OptionsOperations.h"

namespace Orvalin::KelCli {
namespace {

// One row of the table: the inputs of ChooseDefaultDwSchema, then the schema and the log line it
// must give for them.
struct Case {
    const char* name;
    // With 2 the choice ends at "dbo" whatever else the row holds; the rows with 4 and 5 go on to
    // the user name, the file and the settings store.
    std::int32_t rdbmsType;
    std::wstring userName;
    // The INI file's text; none: no file.
    std::optional<std::string> ini;
    // "Meta_Id" under "\DB_Logon" and under "\Tesselwork\DB_Logon"; none: no value.
    std::optional<std::wstring> first, second;
    std::wstring schema;
    std::wstring logLine;
};

TEST(DefaultDwSchema, FirstRuleThatGivesOne)
{
    const std::wstring sqlServer =
        L"Supplying the default DW schema value as \"dbo\" because the meta repo is SQL Server.";
    const std::wstring none = L"Unable to locate a valid value for the default DW schema. Supplying an empty string.";
    // Where the key stands in several INI sections the last one counts, even when it is empty:
    // "first" under [A] and nothing under [C] leave the file without a value, not with "first".
    // The settings store follows the same rule for its two keys, so L"one" and then L"" give an
    // empty schema.
    const Case cases[] = {
        {"SQL Server before everything", 2, L"scott", "[A]\nMeta_Id=ini\n", L"one", L"two", L"dbo", sqlServer},
        {"the user name before the file", 5, L"scott", "[A]\nMeta_Id=ini\n", std::nullopt, std::nullopt, L"scott",
         L"Supplying the default DW schema value as \"scott\" because a non-empty user name was supplied."},
        {"the last section with the key", 4, L"", "[A]\nMeta_Id=first\n[B]\nOther=1\n[C]\nmeta_id=last\n", std::nullopt,
         std::nullopt, L"last",
         L"Supplying the default DW schema value as \"last\" because the default INI file contains a valid value."},
        {"an empty last value leaves the file without one", 4, L"", "[A]\nMeta_Id=first\n[C]\nmeta_id=\n", std::nullopt,
         std::nullopt, L"", none},
        {"then the settings store", 5, L"", "[A]\nmeta_id=\n", L"one", std::nullopt, L"one",
         L"Supplying the default DW schema value as \"one\" because the registry contains a valid value."},
        {"the second key wins", 5, L"", std::nullopt, L"one", L"two", L"two",
         L"Supplying the default DW schema value as \"two\" because the registry contains a valid value."},
        {"even when empty", 5, L"", std::nullopt, L"one", L"", L"", none},
    };
    // Gives each row its own product key and INI file name, such as Product3 and Tessel3.ini, so
    // that no row reads what another one stored.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring product = L"Software\\Maker\\Product" + std::to_wstring(++number);
        const auto root = Registry::CurrentUserKey::Instance();
        // The key is created only for a row that has a value, so std::nullopt stands for a missing
        // value and not for an empty one.
        if (c.first)
            root->CreateKey(product + L"\\DB_Logon")->NewValue(L"Meta_Id")->SetString(*c.first);
        if (c.second)
            root->CreateKey(product + L"\\Tesselwork\\DB_Logon")->NewValue(L"Meta_Id")->SetString(*c.second);
        const std::filesystem::path ini =
            std::filesystem::temp_directory_path() / ("Tessel" + std::to_string(number) + ".ini");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the choice reads it; binary mode keeps the line ends as written.
        if (c.ini)
            std::ofstream(ini, std::ios::binary) << *c.ini;
        const DefaultDwSchemaChoice choice = ChooseDefaultDwSchema(c.rdbmsType, c.userName, ini.wstring(), product);
        EXPECT_EQ(choice.schema, c.schema);
        EXPECT_EQ(DefaultDwSchemaLogLine(choice), c.logLine);
    }

    // A value that is not text, a folder of the INI file's name: both skipped.
    const auto key = Registry::CurrentUserKey::Instance()->CreateKey(L"Software\\Maker\\Odd\\Tesselwork\\DB_Logon");
    // The number sits under the key that wins when it holds text, so the "kept" expected below
    // shows that it is passed over and not read as an empty value.
    key->NewValue(L"Meta_Id")->SetDword(7);
    Registry::CurrentUserKey::Instance()
        ->CreateKey(L"Software\\Maker\\Odd\\DB_Logon")
        ->NewValue(L"Meta_Id")
        ->SetString(L"kept");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "TesselFolder.ini";
    std::filesystem::create_directories(folder);
    // Type 4 and an empty user name let the choice get as far as the folder and then the settings
    // store.
    EXPECT_EQ(ChooseDefaultDwSchema(4, L"", folder.wstring(), L"Software\\Maker\\Odd").schema, L"kept");
}

}  // namespace
}  // namespace Orvalin::KelCli
