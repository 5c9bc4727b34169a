// The "ui-config" verbs of the real program on the repository test stand, in
// each RDBMS form, run as the lines of batch files: a configuration imported,
// refused again without --force and replaced with it under another letter
// case, listed, shown in its stored form, exported byte for byte and imported
// back; a configuration a connection uses is not deleted, an unused one is;
// an over-long configuration is refused on Oracle only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <cpprest/json.h>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/Framework/ThreadSafeQueue.h"
#include "KelCli/Output/HumanOutput.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/UiConfigs/UIConfigOperations.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

namespace json = web::json;

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using KelTest::ProgramResult;
using Orvalin::Testing::ErrorOf;
using Orvalin::Testing::ReadBytes;
using Orvalin::Testing::TempDir;
using Orvalin::Testing::WriteBytes;

// Spliced unquoted into the connection document as a JSON object, so the joined pieces must remain
// valid JSON.
const std::string Visibility =
    R"({"databaseType":true,"databaseID":true,"odbcDataSourceName":true,"workDirectory":false,)"
    R"("extractUserID":true,"extractUserPassword":true,"administratorUserID":false,)"
    R"("administratorUserPassword":false,"defaultSchemaForBrowsing":true,"windowsHostName":false,)"
    R"("dbServerHomeDirectory":false,"windowsUser":false,"windowsUserPassword":false})";

// Laid out as a person writes it: the stored form is the library's.
std::string ConnectionDocument(const std::string& name, const std::string& description)
{
    return "{\n  \"uiConfigName\": \"" + name +
           "\",\n  \"uiConfigType\": \"ConnectionProperties\",\n  \"uiConfigDescription\": \"" + description +
           "\",\n  \"uiConfigFields\": [\n    {\"name\": \"host\", \"type\": \"TextBox\", \"displayName\": "
           "\"H\\u00f6st\", \"page\": \"Main\", \"group\": \"Server\", \"required\": true, \"masked\": false, "
           "\"description\": \"it's the host\", \"order\": 1, \"setEnvVarForScripts\": false, \"documentation\": "
           "true, \"encryption\": \"none\", \"textBoxSettings\": {\"multiLineEdit\": false, \"length\": 64}}\n  ],\n"
           "  \"ConnectionProperties\": {\"connectionPropertiesType\": \"source\", \"orvalinFieldVisibility\": " +
           Visibility + "}\n}\n";
}

// The field description is the part that sets the size: one more ASCII character there makes the
// stored form one character longer. The name does not count, as StoredForm removes it.
std::string ColumnDocument(const std::string& name, const std::string& fieldDescription)
{
    return R"({"uiConfigName":")" + name +
           R"(","uiConfigType":"ColumnProperties","uiConfigDescription":"","uiConfigFields":[{"name":"w",)"
           R"("type":"numeric","displayName":"W","page":"P","group":"G","required":true,"masked":false,)"
           R"("description":")" +
           fieldDescription + R"(","order":1,"documentation":false,"numericSettings":{"defaultValue":2}}]})";
}

// The library's string type is wide on Windows and UTF-8 elsewhere, hence the conversion. Text
// that is not JSON throws.
json::value Parse(const std::string& text)
{
    return json::value::parse(utility::conversions::to_string_t(text));
}

// Writes no whitespace between the tokens and returns UTF-8, whatever the library's own string
// type is.
std::string Serialised(const json::value& value)
{
    return utility::conversions::to_utf8string(value.serialize());
}

// The JSON expected in uc_config_json. The name, type and description have columns of their own
// and are taken out of it. The erase throws on a missing key, so the document must have all three,
// even if one is empty.
std::string StoredForm(const std::string& document)
{
    json::value value = Parse(document);
    for (const char* header : {"uiConfigName", "uiConfigType", "uiConfigDescription"})
        value.erase(utility::conversions::to_string_t(header));
    return Serialised(value);
}

// Runs the lines as one batch file on the stand in the form.
ProgramResult RunBatch(const StandForm& form, const TempDir& folder, const std::vector<std::string>& lines)
{
    const auto& stand = Stand::Stand();
    // The login travels in the batch file beside the commands. The database entry is left out, not
    // written empty, for a form that has none.
    json::value login = json::value::object();
    login[U("meta-dsn")] = json::value::string(Utf16ToUtf8(form.dsn));
    login[U("meta-dsn-arch")] = json::value::string(U("64"));
    login[U("meta-user-name")] = json::value::string(Utf16ToUtf8(stand.user));
    login[U("meta-password")] = json::value::string(Utf16ToUtf8(stand.password));
    if (!form.database.empty())
        login[U("meta-database")] = json::value::string(Utf16ToUtf8(form.database));
    std::vector<json::value> commands;
    for (const std::string& line : lines)
        commands.push_back(json::value::string(line));
    json::value root = json::value::object();
    root[U("Metadata Repository")] = login;
    root[U("Commands")] = json::value::array(commands);
    // Each run overwrites the same file, which works because the runs follow one another:
    // RunProgram has the finished result before the next batch is written.
    const auto file = folder / "lines.json";
    WriteBytes(file, Serialised(root));

    KelTest::ProgramRun run;
    run.arguments = {"batch", "execute", "-f", file.string()};
    // No input text is set, so the commands in the file are all that the program is given to do.
    run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
    return KelTest::RunProgram(run);
}

// The parts appear in this order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts)
{
    // Marks where the next search starts. Text between the parts is allowed, so output that is not
    // listed passes unnoticed.
    std::size_t at = 0;
    for (const auto& part : parts) {
        const auto found = text.find(part, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing in order: [" << part << "] in:\n" << text;
        // Moving past the whole match makes a part listed twice appear twice: for the parts "a",
        // "a" the text "ab" fails, as the second search starts at 1.
        at = found + part.size();
    }
    return ::testing::AssertionSuccess();
}

// Used for the paths in command lines and also for those in expected error texts, which show them
// in the same quotes.
std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Each form gets two batch runs: the first takes the configurations through import, listing,
// export and deletion, the second tries a deletion that must be refused and imports the exported
// file again. The rows are checked through the stand's own connection between and after them.
TEST(UIConfigStandProgram, ConfigurationsThroughTheirLife)
{
    TempDir folder;
    const auto file = [&](const std::string& name, const std::string& bytes) {
        WriteBytes(folder / name, bytes);
        return (folder / name).string();
    };
    const std::string connection = ConnectionDocument("Grid", "The grid");
    // Differs from the first document in the letter case of the name and in the description, so
    // both the match in any case and the replaced values can be seen.
    const std::string replacement = ConnectionDocument("GRID", "The grid, again");
    const std::string grid = file("grid.json", connection);
    const std::string gridAgain = file("grid-again.json", replacement);
    const std::string columns = file("columns.json", ColumnDocument("Cols", "c"));
    // Valid JSON with a type the import does not take, so the refusal concerns the type and not
    // the syntax.
    const std::string invalid = file("invalid.json", R"({"uiConfigName":"X","uiConfigType":"TableProperties"})");
    // Its stored form holds more than 4000 characters, far fewer than 32000.
    const std::string longer = file("long.json", ColumnDocument("Long", std::string(4100, 'x')));

    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        // Opened anew for each form, since the rows and the audit log are compared whole and rows
        // of an earlier form would break that.
        StandRepository repo(form, {L"vq_ui_config", L"vq_table_attributes", L"vq_kel_api_audit_log"});
        const std::string repository = KelCommandTest::StandDescription(form);
        const bool oracle = form.name == "Oracle";
        // The form's name keeps the exports apart in the shared folder; an export to an existing
        // file is refused without --force.
        const std::string exported = (folder / ("exported-" + form.name + ".json")).string();

        // The order carries the test: the repeated import, export and deletion are refused because
        // the one before succeeded, and the lines after a refusal still run. From the forced
        // import on, "grid" and "Grid" must find a row now spelled GRID.
        ProgramResult result = RunBatch(
            form, folder,
            {"ui-config list-all", "ui-config import-file -f " + Quoted(grid),
             "ui-config import-file -f " + Quoted(grid), "ui-config import-file --force -f " + Quoted(gridAgain),
             "ui-config import-file -f " + Quoted(columns), "ui-config import-file -f " + Quoted(invalid),
             "ui-config import-file -f " + Quoted(longer), "ui-config list-all", "ui-config show -n grid",
             "ui-config export -n Grid -f " + Quoted(exported), "ui-config export -n Grid -f " + Quoted(exported),
             "ui-config delete -n cols", "ui-config delete -n cols"});
        // Ends with the opening quote of the path, so each expected text goes on with the path and
        // its closing quote.
        const std::string imported = "Completed successfully.\nThe file \"";
        // The first listing finds no rows and prints just the record set's heading. In the second,
        // GRID stands before Cols, so the replaced row kept its place. That part stops at the name
        // Cols because what follows differs between forms: Long is there except on Oracle.
        EXPECT_TRUE(InOrder(
            result.out,
            {"Record Set: \"UIConfigurations\"\nCompleted successfully.\nListing all UI Configurations succeeded\n",
             imported + grid + "\" was read and inserted into " + repository + "\n",
             "An error occurred. The UIConfig  already exists. Use --force to overwrite it.\n",
             imported + gridAgain + "\" was read and inserted into " + repository + "\n",
             imported + columns + "\" was read and inserted into " + repository + "\n",
             "An error occurred. The UIConfig has an invalid json.Invalid Config Type (the file " + Quoted(invalid) +
                 ")\n",
             oracle ? "An error occurred. Config length should be less than 4000 characters (the file " +
                          Quoted(longer) + ")\n"
                    : imported + longer + "\" was read and inserted into " + repository + "\n",
             "Record Set: \"UIConfigurations\"\n\tRecord: \"UIConfig\"\n\t\tField \"Name\" -> [GRID]\n\t\tField "
             "\"Type\" -> [ConnectionProperties]\n\t\tField \"Description\" -> [The grid, again]\n\tRecord: "
             "\"UIConfig\"\n\t\tField \"Name\" -> [Cols]\n",
             "Listing all UI Configurations succeeded\n",
             "Record Set: \"UIConfiguration\"\n\tRecord: \"UIConfiguration Contents\"\n\t\tField \"Contents\" -> [" +
                 StoredForm(replacement) + "]\n",
             "Showing the UIConfig succeeded\n",
             "Completed successfully.\nA UIConfig's content from " + repository +
                 " was read and written into the file \"" + exported + "\"\n",
             "An error occurred. The file " + exported + " already exists. Use --force to overwrite it.\n",
             "Completed successfully.\nA UIConfig has been deleted\n",
             "An error occurred. The UIConfig does not exist.\n", "Finished executing the file"}));

        // The forced import replaced the row it found, under the new spelling.
        EXPECT_EQ(repo.check.Query(L"SELECT uc_name, uc_type, uc_description FROM " + repo.prefix +
                                   L"vq_ui_config ORDER BY uc_key"),
                  oracle ? (std::vector<Stand::Row>{{L"GRID", L"ConnectionProperties", L"The grid, again"}})
                         : (std::vector<Stand::Row>{{L"GRID", L"ConnectionProperties", L"The grid, again"},
                                                    {L"Long", L"ColumnProperties", L""}}));
        // The export puts the name, type and description back into the document, so it is compared
        // with the whole replacement and not with StoredForm. The bytes are the library's
        // serialisation, without the layout of the imported file.
        EXPECT_EQ(ReadBytes(exported), Serialised(Parse(replacement)));

        const auto audit = repo.check.Query(L"SELECT kaal_name, kaal_description, kaal_num_inserted FROM " +
                                            repo.prefix + L"vq_kel_api_audit_log ORDER BY kaal_key");
        // The three imports are grid, its forced replacement and columns. The repeated import, the
        // invalid file, the second export and the second deletion were refused and have no row.
        std::vector<Stand::Row> expected{
            {L"UIConfigListAllCommand", L"Selecting all UI Configurations in the meta", L"0"},
            {L"UIConfigImportFileCommand", L"Imported a UIConfig into the meta", L"1"},
            {L"UIConfigImportFileCommand", L"Imported a UIConfig into the meta", L"1"},
            {L"UIConfigImportFileCommand", L"Imported a UIConfig into the meta", L"1"},
        };
        // The long configuration is a fourth import everywhere but on Oracle, where it was refused
        // and so not logged.
        if (!oracle)
            expected.push_back({L"UIConfigImportFileCommand", L"Imported a UIConfig into the meta", L"1"});
        // The export is logged with the name as typed, "Grid", although the row is spelled GRID by
        // then.
        expected.insert(expected.end(),
                        {{L"UIConfigListAllCommand", L"Selecting all UI Configurations in the meta", L"0"},
                         {L"UIConfigShowCommand", L"Selecting a specific UIConfig from the meta", L"0"},
                         {L"UIConfigExportCommand", L"Exported the UIConfig \"Grid\" from the meta", L"0"},
                         {L"UIConfigDeleteCommand", L"Deleted the UIConfig \"cols", L"0"}});
        EXPECT_EQ(audit, expected);

        // A connection's attributes refer to the configuration: it stays. The
        // exported file imports back to the same stored form.
        const std::wstring key =
            *repo.check.Scalar(L"SELECT uc_key FROM " + repo.prefix + L"vq_ui_config WHERE uc_name = 'GRID'");
        // An 'N' row whose ta_val_1 holds the configuration's key is what counts as a use; no
        // connection object with the key 77 is needed.
        repo.check.Execute(L"INSERT INTO " + repo.prefix +
                           L"vq_table_attributes (ta_obj_key, ta_type, ta_val_1) "
                           L"VALUES (77, 'N', " +
                           key + L")");
        // The refused deletion comes first, so the forced import still finds the row and has
        // something to replace.
        result = RunBatch(form, folder,
                          {"ui-config delete -n grid", "ui-config import-file --force -f " + Quoted(exported)});
        EXPECT_TRUE(InOrder(result.out, {"An error occurred. Unable to delete the UI Config!!\nThe UI Config grid  is "
                                         "in use by an existing Connection\n",
                                         imported + exported + "\" was read and inserted into " + repository + "\n"}));
        // The key is the one read before the import, so --force updates the row in place and
        // references by key stay valid. The JSON equals the first stored form, so nothing was lost
        // on the way out and back.
        EXPECT_EQ(repo.check.Query(L"SELECT uc_key, uc_config_json FROM " + repo.prefix +
                                   L"vq_ui_config WHERE uc_name = 'GRID'"),
                  (std::vector<Stand::Row>{{key, Utf8ToUtf16(StoredForm(replacement))}}));
    }
}

// The limit counts UTF-16 units: a form at the limit whose UTF-8 bytes are
// more is stored whole, also where that is more than one string literal
// holds (on Oracle 4,000 bytes, on Teradata 31,000 characters).
TEST(UIConfigStand, StoredFormsUpToTheLimitOfEachRdbms)
{
    TempDir folder;
    // The size of the stored form with an empty filler. The name "B" may differ from the later
    // ones because the stored form leaves it out. All of it is ASCII, so bytes and UTF-16 units
    // are the same number here.
    const std::size_t bare = StoredForm(ColumnDocument("B", "")).size();
    // A document whose stored form has `units` UTF-16 units, `accented` of
    // them two bytes in UTF-8.
    std::string written;
    // Each accented letter is one UTF-16 unit but two bytes, so 4000 units with 1000 accented make
    // 5000 bytes. The units must be at least bare plus accented, or the unsigned subtraction
    // wraps. The document is also left in written, from which the expected stored form is made
    // after the import.
    const auto document = [&](const std::string& name, std::size_t units, std::size_t accented) {
        std::string filler(units - bare - accented, 'x');
        for (std::size_t i = 0; i < accented; ++i)
            filler += "\xC3\xA9";
        const std::string path = (folder / (name + ".json")).string();
        written = ColumnDocument(name, filler);
        WriteBytes(path, written);
        return Utf8ToUtf16(path);
    };
    struct Case {
        std::size_t units;
        std::size_t accented;
        bool taken;
    };
    // Locals are destroyed in reverse order, so the queue outlives the output made from it, and
    // the output outlives the progress. All three serve every form.
    TextQueue queue;
    const auto output = CreateHumanOutput(queue);
    const auto progress = TimedProgressSequence::Create(*output, L"UIConfigStand");
    // Stays false, so no import here ends through cancellation.
    const std::atomic<bool> notCancelled = false;
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(form, {L"vq_ui_config"});
        const std::size_t limit = form.name == "Oracle" ? 4000 : 32000;
        // The limit itself and one unit more, each with and without accented letters. The third
        // case tells units from bytes: on Oracle it is 4000 units in 5000 bytes, which a limit on
        // bytes would refuse.
        const Case cases[] = {{limit, 0, true}, {limit + 1, 0, false}, {limit, 1000, true}, {limit + 1, 1000, false}};
        // The operations are called directly on the repository, without the program or its command
        // line, so the error text below has no "An error occurred." in front.
        UIConfigOperations operations(*repo.repository, notCancelled, *progress);
        std::vector<Stand::Row> taken;
        for (const Case& c : cases) {
            // Units and accented letters together make the name unique within a form, as in
            // L4000_0 and L4000_1000. The imports run without force, so a repeated name would be
            // refused for that reason instead of its length.
            const std::string name = "L" + std::to_string(c.units) + "_" + std::to_string(c.accented);
            SCOPED_TRACE(name);
            const std::wstring path = document(name, c.units, c.accented);
            if (!c.taken) {
                EXPECT_EQ(ErrorOf([&] { operations.ImportFile(path, false); }),
                          "Config length should be less than " + std::to_string(limit) + " characters (the file \"" +
                              Utf16ToUtf8(path) + "\")");
                continue;
            }
            operations.ImportFile(path, false);
            // Reads the configuration back through the same operations, so a form cut short or
            // joined wrongly from several literals shows up here.
            const std::wstring stored = operations.Show(Utf8ToUtf16(name));
            // Counted by a helper because a wide string's own size is in UTF-16 units only where
            // wchar_t has 16 bits.
            EXPECT_EQ(Utf16Length(stored), c.units);
            EXPECT_EQ(stored, Utf8ToUtf16(StoredForm(written)));
            taken.push_back({Utf8ToUtf16(name)});
        }
        // Key order is the order of import, so the names match the accepted cases one by one. A
        // refused case that left a row behind would appear as an extra name.
        EXPECT_EQ(repo.check.Query(L"SELECT uc_name FROM " + repo.prefix + L"vq_ui_config ORDER BY uc_key"), taken);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
