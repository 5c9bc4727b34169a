// The "dtm" verbs run by the real program on the repository test stand, in
// each RDBMS form: what they print, what they store and the audit rows they
// leave; import leaves no working copy behind; the standard sets are listed
// and shown from their files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/OptionsStandSession.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using KelCommandTest::RunOnStand;
using testing::HasSubstr;
using testing::Not;

// The program's fresh repository is registered once for all stand tests of
// this program (DatabaseFunctionSetStandTests.cpp).

namespace fs = std::filesystem;

// Many calls pass this as the folder option, and one test also imports a standard file straight
// from it. The path contains spaces, so the batch tests must put it in quotes, while RunOnStand
// takes it as one argument.
const std::string DtmStandardFolder = std::string(KEL_BINARY_DIR) + "/bin/Administrator/Data Type Mappings";

// Replaces the file if it is there. The stream is a temporary that closes at the end of its
// statement, so the text is on disk before the program is started to read it; binary mode keeps
// the bytes as given.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A set file of one active conversion and one inactive conversion with a format.
std::string SetFile(const std::string& name, const std::string& description)
{
    // Both arguments go into the XML unescaped, so callers must pass text without markup
    // characters. The tests depend on the order and content here: the varchar conversion has no
    // active_flag and is later shown as active, while the date conversion is switched off and
    // carries the format DD. One test replaces the text of the null policy element, so that
    // element must stay spelled this way and occur once.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<data_type_mapping_set xmlns=\"urn:orvalin:kel:files\" name=\"" +
           name + "\"><mapping_set_description>" + description +
           "</mapping_set_description><mapping_set_null_policy>NoNulls</mapping_set_null_policy>"
           "<data_type_mapping match_data_type=\"varchar\" output_data_type=\"varchar(%length)\">"
           "<match_parameters><match_length>1-8000</match_length></match_parameters></data_type_mapping>"
           "<data_type_mapping match_data_type=\"date\" output_data_type=\"char(10)\" active_flag=\"false\">"
           "<transform_code>CONVERT(x)</transform_code><format_value>DD</format_value></data_type_mapping>"
           "</data_type_mapping_set>";
}

// GoogleTest builds a new fixture for each test, so the folder is fresh per test but shared by the
// RDBMS forms that one test loops over. Files written per form therefore carry form.name in their
// names.
class DataTypeMappingStand : public testing::Test {
protected:
    // Tests read these two tables whole, for instance expecting exactly two conversions after one
    // import, so rows left by an earlier test or form would break them. The caller keeps the
    // result in a variable of its loop body, which ends one form's repository object before the
    // next form begins. The initializer_list is spelled out because make_unique cannot deduce a
    // type from bare braces.
    static std::unique_ptr<StandRepository> Empty(const StandForm& form)
    {
        return std::make_unique<StandRepository>(
            form, std::initializer_list<const wchar_t*>{L"vq_meta_wizard_type", L"vq_meta_wizard_set"});
    }

    Orvalin::Testing::TempDir m_folder;
};

TEST_F(DataTypeMappingStand, ListAllOfANewRepositoryListsTheStandardSets)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        auto repo = Empty(form);
        const auto result = RunOnStand(form, {"dtm", "list-all"});
        // The two counts work as a pair: 49 records, and 49 of type DefaultFromXml, mean that not
        // one listed set came from the repository. Adding or removing a standard set changes both
        // numbers.
        EXPECT_EQ(KelCommandTest::Occurrences(result.out, "\tRecord: \"DtmSet\"\n"), 49u) << result.out;
        EXPECT_EQ(KelCommandTest::Occurrences(result.out, "\t\tField \"Type\" -> [DefaultFromXml]\n"), 49u);
        // Header and first record are matched as one text, which also pins the set that opens the
        // list.
        EXPECT_THAT(result.out, HasSubstr("Record Set: \"Data Type Mapping Sets\"\n\tRecord: \"DtmSet\"\n\t\tField "
                                          "\"Name\" -> [Standard SQL Server to SQL Server]\n"));
        EXPECT_THAT(result.out, HasSubstr("Completed successfully.\nListing all data type mapping sets succeeded\n"));
        // The last three values are counts. Further down, modify leaves 1 in the middle one and
        // delete leaves 1 in the last; listing, import and export leave all three at 0. The helper
        // reads the latest row, so it has to be called before the next command runs.
        EXPECT_EQ(KelCommandTest::LastAuditRow(*repo),
                  (std::vector<std::wstring>{L"DataTypeMappingListAllCommand",
                                             L"Selecting all data type mapping sets in the meta", L"Success", L"0",
                                             L"0", L"0"}));
    }
}

// Import, show, export and import again, modify, list and delete one set:
// the messages, the stored rows and the audit rows of each verb.
TEST_F(DataTypeMappingStand, VerbsCarryASetThroughItsLife)
{
    // Written once, before the loop, since each form starts without sets and can import the same
    // file again.
    const std::string mineFile = (m_folder.Path() / "mine.xml").string();
    WriteFile(mineFile, SetFile("Mine", "first"));
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        auto repo = Empty(form);
        const std::string repoText = KelCommandTest::StandDescription(form);

        // The folder option is given as -d here, as --def-dtm-path in the second import and as
        // --default-dtm-path in show, so each spelling is tried by the real program.
        auto result = RunOnStand(form, {"dtm", "import", "-f", mineFile, "-d", DtmStandardFolder});
        EXPECT_THAT(result.out,
                    HasSubstr("The file \"" + mineFile + "\" was read and inserted into " + repoText + "\n"));
        EXPECT_EQ(KelCommandTest::LastAuditRow(*repo),
                  (std::vector<std::wstring>{
                      L"DataTypeMappingImportCommand", L"Imported a data type mapping set into the meta",
                      L"Success. Read from the file " + Utf8ToUtf16(mineFile), L"0", L"0", L"0"}));
        EXPECT_TRUE(KelCommandTest::NoPrivateCopiesLeft());
        const auto stored = repo->check.Query(
            L"SELECT mwt_order, mwt_active_flag, mwt_nulls, mwt_attributes, "
            L"mwt_format_out FROM " +
            repo->prefix + L"vq_meta_wizard_type ORDER BY mwt_order");
        // An assertion that stops the test, because the lines below index both rows.
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(*stored[0][0], L"1");
        // Row 1 is the date conversion, second by mwt_order. Its active_flag "false" is stored as
        // N, the set's policy NoNulls becomes N in the conversion's own null flag, and the format
        // DD travels inside mwt_attributes as format=DD.
        EXPECT_EQ(*stored[1][1], L"N");
        EXPECT_EQ(*stored[1][2], L"N");
        EXPECT_EQ(*stored[1][3], L"format=DD;srctype=ODBC;");
        EXPECT_EQ(stored[1][4].value_or(L""), L"");

        // No -n is given, so the name comes from the file; that is Mine again, which the first
        // import has already taken.
        result = RunOnStand(form, {"dtm", "import", "-f", mineFile, "--def-dtm-path", DtmStandardFolder});
        EXPECT_THAT(result.out, HasSubstr("A data type mapping set already exists with that name."));
        EXPECT_TRUE(KelCommandTest::NoPrivateCopiesLeft()) << "a failed import leaves no copy either";

        // The set was stored as Mine: the lookup ignores case, and the output shows the stored
        // spelling, not the typed one.
        result = RunOnStand(form, {"dtm", "show", "-n", "MINE", "--default-dtm-path", DtmStandardFolder});
        EXPECT_THAT(result.out, HasSubstr("\tRecord: \"Set Information\"\n\t\tField \"Is Default Set\" -> [false]\n"));
        EXPECT_THAT(result.out, HasSubstr("\t\tField \"Name\" -> [Mine]\n"));
        EXPECT_THAT(result.out, HasSubstr("\t\tField \"Null Policy\" -> [NoNulls]\n"));
        // Show numbers conversions from 0 while mwt_order starts at 1, so Conversion 1 is the
        // second stored row, the inactive date conversion.
        EXPECT_THAT(result.out, HasSubstr("\tRecord: \"Conversion 1\"\n\t\tField \"Is Active\" -> [false]\n"));
        EXPECT_THAT(result.out, HasSubstr("\t\tField \"Format Value\" -> [DD]\n"));
        EXPECT_THAT(result.out, HasSubstr("Showing the data type mapping set succeeded\n"));

        // Exported and imported again under a new name, the inactive
        // conversion stays inactive.
        const std::string exported = (m_folder.Path() / ("exported-" + form.name + ".xml")).string();
        result = RunOnStand(form, {"dtm", "export", "-n", "Mine", "-f", exported});
        EXPECT_THAT(result.out, HasSubstr("Items from " + repoText + " were read and written into the file \"" +
                                          exported + "\"\n"));
        EXPECT_EQ(KelCommandTest::LastAuditRow(*repo),
                  (std::vector<std::wstring>{
                      L"DataTypeMappingExportCommand", L"Exported the data type mapping set \"Mine\" from the meta",
                      L"Success. Wrote to the file " + Utf8ToUtf16(exported), L"0", L"0", L"0"}));
        // The exported file still says Mine, so -n is needed to import it beside the set it came
        // from. From here on the repository holds two sets, Mine and Again, and the later steps
        // count on both.
        result = RunOnStand(form, {"dtm", "import", "-n", "Again", "-f", exported, "-d", DtmStandardFolder});
        EXPECT_THAT(result.out, HasSubstr("was read and inserted into"));
        result = RunOnStand(form, {"dtm", "show", "-n", "Again", "-d", DtmStandardFolder});
        EXPECT_THAT(result.out, HasSubstr("\tRecord: \"Conversion 1\"\n\t\tField \"Is Active\" -> [false]\n"));
        EXPECT_THAT(result.out, HasSubstr("\tRecord: \"Conversion 0\"\n\t\tField \"Is Active\" -> [true]\n"));

        // Modify onto the name of another set is refused and changes nothing.
        result = RunOnStand(form, {"dtm", "modify", "-n", "again", "-f", mineFile});
        // The name Again differs from the typed one in case alone, and that is enough for a clash.
        EXPECT_THAT(result.out, HasSubstr("That name is already in use"));
        EXPECT_EQ(
            repo->check.Query(L"SELECT mws_name FROM " + repo->prefix + L"vq_meta_wizard_set WHERE mws_name = 'Mine'")
                .size(),
            1u);
        WriteFile(m_folder.Path() / "mine2.xml", SetFile("Mine", "second"));
        // The set to change is found by the name inside the file, and -n is the name it gets:
        // mine2.xml says Mine, so the row of Mine becomes Renamed and takes the description
        // "second".
        result = RunOnStand(form, {"dtm", "modify", "-n", "Renamed", "-f", (m_folder.Path() / "mine2.xml").string()});
        EXPECT_THAT(result.out, HasSubstr("The file \"" + (m_folder.Path() / "mine2.xml").string() +
                                          "\" was read and used to update " + repoText + "\n"));
        EXPECT_EQ(
            KelCommandTest::LastAuditRow(*repo),
            (std::vector<std::wstring>{L"DataTypeMappingModifyCommand", L"Updating a data type mapping set in the meta",
                                       L"Success", L"0", L"1", L"0"}));
        const auto renamed = repo->check.Query(L"SELECT mws_description FROM " + repo->prefix +
                                               L"vq_meta_wizard_set WHERE mws_name = 'Renamed'");
        ASSERT_EQ(renamed.size(), 1u);
        // The policy has no column of its own in the set's row: it is appended to the description
        // as a marker, after a line feed followed by a carriage return, in that order.
        EXPECT_EQ(*renamed[0][0], L"second\n\rNullPolicy=NoNulls;");

        result = RunOnStand(form, {"dtm", "list-all"});
        // The two are Renamed and Again; the standard sets are listed under the other type.
        EXPECT_EQ(KelCommandTest::Occurrences(result.out, "\t\tField \"Type\" -> [CustomFromMeta]\n"), 2u);
        EXPECT_THAT(result.out, HasSubstr("\t\tField \"Name\" -> [Renamed]\n"));

        // Deletes Renamed by a spelling in lower case, and the message repeats the name as typed.
        result = RunOnStand(form, {"dtm", "delete", "-n", "renamed"});
        EXPECT_THAT(result.out, HasSubstr("The data type mapping set \"renamed\" was deleted from " + repoText + "\n"));
        EXPECT_EQ(KelCommandTest::LastAuditRow(*repo),
                  (std::vector<std::wstring>{L"DataTypeMappingDeleteCommand",
                                             L"Deleting a data type mapping set from the meta", L"Success", L"0", L"0",
                                             L"1"}));
        // Again is the one left, so the delete took a single set.
        EXPECT_EQ(repo->check.Query(L"SELECT mws_name FROM " + repo->prefix + L"vq_meta_wizard_set").size(), 1u);
    }
}

// The refusals of the verbs, each with its message and nothing written.
TEST_F(DataTypeMappingStand, RefusalsNameTheirCauseAndWriteNothing)
{
    const std::string oracleFile = DtmStandardFolder + "/Standard Oracle to Oracle.xml";
    const fs::path noSchema = m_folder.Path() / "no-schema";
    fs::create_directories(noSchema);
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        auto repo = Empty(form);

        auto result = RunOnStand(form, {"dtm", "import", "-f", oracleFile, "-d", DtmStandardFolder});
        EXPECT_THAT(result.out, HasSubstr("When importing a default set, a new name must be supplied"));
        // With a new name the import gets past the refusal above and reaches the schema check,
        // which looks in the folder given by -d. That folder exists but is empty, so the message
        // must name the full path of the .xsd in it.
        result = RunOnStand(form, {"dtm", "import", "-n", "My Oracle", "-f", oracleFile, "-d", noSchema.string()});
        EXPECT_THAT(result.out, HasSubstr("Data Type Mapping XML files require a schema definition file which cannot "
                                          "be found.\n\nThe file \"" +
                                          (noSchema / "Data Type Mapping.xsd").string() + "\" does not exist."));
        EXPECT_TRUE(KelCommandTest::NoPrivateCopiesLeft());
        // Covers both refused imports at once, as neither may leave a set behind.
        EXPECT_TRUE(repo->check.Query(L"SELECT mws_name FROM " + repo->prefix + L"vq_meta_wizard_set").empty());

        // Export of a name the repository does not have fails and writes no file.
        const fs::path file = m_folder.Path() / "none.xml";
        result = RunOnStand(form, {"dtm", "export", "-n", "Nope", "-f", file.string()});
        EXPECT_THAT(result.out, HasSubstr("No data type mapping set exists named \"Nope\""));
        EXPECT_THAT(result.out, Not(HasSubstr("Completed successfully.")));
        EXPECT_FALSE(fs::exists(file));

        // A standard set's name is recognised in capitals too, and is refused for what it is, not
        // reported as unknown.
        for (const char* verb : {"delete", "export"}) {
            std::vector<std::string> arguments{"dtm", verb, "-n", "STANDARD OTHER TO OTHER"};
            if (std::string(verb) == "export")
                arguments.insert(arguments.end(), {"-f", file.string()});
            result = RunOnStand(form, arguments);
            EXPECT_THAT(result.out, HasSubstr(std::string("Default sets cannot be ") +
                                              (std::string(verb) == "delete" ? "deleted" : "exported")));
        }
        result = RunOnStand(form, {"dtm", "show", "-n", "Nope", "-d", DtmStandardFolder});
        EXPECT_THAT(result.out, HasSubstr("No data type mapping set exists named \"Nope\""));
        result = RunOnStand(form, {"dtm", "delete", "-n", "Nope"});
        EXPECT_THAT(result.out, HasSubstr("No data type mapping set exists named \"Nope\""));
    }
}

// A set's null policy edited in its export comes back: the import stores
// the file's policy where the repository reads it (the description's marker)
// as well as in the conversions' null flag, and the next export says it.
TEST_F(DataTypeMappingStand, ANullPolicyEditedInAnExportComesBack)
{
    std::string copying = SetFile("Copying", "kept");
    // Replaces the opening tag together with the value, so the edit cannot hit the same word
    // elsewhere in the text.
    KelCommandTest::ReplaceOnce(copying, "<mapping_set_null_policy>NoNulls", "<mapping_set_null_policy>CopyNulls");
    const std::string copyingFile = (m_folder.Path() / "copying.xml").string();
    WriteFile(copyingFile, copying);
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        auto repo = Empty(form);
        const std::string exported = (m_folder.Path() / ("exported-" + form.name + ".xml")).string();
        const std::string edited = (m_folder.Path() / ("edited-" + form.name + ".xml")).string();
        const std::string again = (m_folder.Path() / ("again-" + form.name + ".xml")).string();
        // Both commands run in order in one batch, the export reading what the import stored.
        // Paths are quoted because a batch line is split into arguments at spaces.
        std::string output = KelCommandTest::RunBatchOnStand(
            form, {"dtm import -f \"" + copyingFile + "\" -d \"" + DtmStandardFolder + "\"",
                   "dtm export -n Copying -f \"" + exported + "\""});
        std::string text = KelCommandTest::ReadFileText(exported);
        ASSERT_THAT(text, HasSubstr("<mapping_set_null_policy>CopyNulls</mapping_set_null_policy>")) << output;
        KelCommandTest::ReplaceOnce(text, "<mapping_set_null_policy>CopyNulls", "<mapping_set_null_policy>NoNulls");
        WriteFile(edited, text);
        output = KelCommandTest::RunBatchOnStand(
            form, {"dtm import -n Edited -f \"" + edited + "\" -d \"" + DtmStandardFolder + "\"",
                   "dtm export -n Edited -f \"" + again + "\""});
        // Leaving off the first letter matches both "Error" and "error".
        EXPECT_THAT(output, Not(HasSubstr("rror"))) << output;
        EXPECT_THAT(KelCommandTest::ReadFileText(again),
                    HasSubstr("<mapping_set_null_policy>NoNulls</mapping_set_null_policy>"));
        const auto stored =
            repo->check.Query(L"SELECT t.mwt_nulls, s.mws_description FROM " + repo->prefix +
                              L"vq_meta_wizard_type t JOIN " + repo->prefix +
                              L"vq_meta_wizard_set s ON s.mws_wizard_set_key = t.mwt_wizard_set_key WHERE s.mws_name = "
                              L"'Edited'");
        // The join repeats the set's description beside each of its two conversions, so the loop
        // checks flag and marker together. The last check in it makes sure the old marker was
        // replaced and not kept next to the new one.
        ASSERT_EQ(stored.size(), 2u);
        for (const auto& row : stored) {
            EXPECT_EQ(row[0].value_or(L""), L"N");
            EXPECT_THAT(Utf16ToUtf8(row[1].value_or(L"")), HasSubstr("NullPolicy=NoNulls;"));
            EXPECT_THAT(Utf16ToUtf8(row[1].value_or(L"")), Not(HasSubstr("CopyNulls")));
        }
    }
}

// Two standard sets share a key: each is shown from its own file.
TEST_F(DataTypeMappingStand, ShowReadsTheStandardSetThatWasNamed)
{
    // One form is enough, as these sets are read from files.
    const StandForm form = Dao::Testing::StandForms()[0];
    for (const char* name : {"Standard Other to ANSI", "standard file to ansi", "Standard Other to Netezza"}) {
        SCOPED_TRACE(name);
        const auto result = RunOnStand(form, {"dtm", "show", "-n", name, "-d", DtmStandardFolder});
        EXPECT_THAT(result.out, HasSubstr("\t\tField \"Is Default Set\" -> [true]\n"));
        // The output uses the standard set's own spelling, so the name typed in lower case needs
        // its expected text written out.
        std::string expected = name;
        if (expected == "standard file to ansi")
            expected = "Standard File to ANSI";
        EXPECT_THAT(result.out, HasSubstr("\t\tField \"Name\" -> [" + expected + "]\n")) << result.out;
        EXPECT_THAT(result.out, HasSubstr("Showing the data type mapping set succeeded\n"));
    }
    // The name is still known as a standard set although the folder holds no file for it, which
    // gives a different message from that for an unknown name.
    const auto missing =
        RunOnStand(form, {"dtm", "show", "-n", "Standard Other to ANSI", "-d", m_folder.Path().string()});
    EXPECT_THAT(missing.out, HasSubstr("The chosen Default Data Type Mapping set does not exist. This suggests an "
                                       "invalid installation.\n"));
    EXPECT_THAT(missing.out, HasSubstr("Name of the Data Type Mapping set is \"Standard Other to ANSI.xml\""));
}

// "cancel" typed while show runs over a large set ends it.
TEST_F(DataTypeMappingStand, CancelDuringShowEndsTheCommand)
{
    const StandForm form = Dao::Testing::StandForms()[0];
    auto repo = Empty(form);
    // Inserted directly, since the set must be large. The database assigns its key, which is read
    // back before the conversions that refer to it are added.
    repo->check.Execute(L"INSERT INTO " + repo->prefix +
                        L"vq_meta_wizard_set (mws_name, mws_description) VALUES ('Large', '')");
    const std::wstring key = *repo->check.Query(L"SELECT mws_wizard_set_key FROM " + repo->prefix +
                                                L"vq_meta_wizard_set WHERE mws_name = 'Large'")[0][0];
    // The 200,000 rows keep show busy long enough for a typed "cancel" to arrive. With few rows
    // the command could finish first and the test would fail.
    repo->check.Execute(L"INSERT INTO " + repo->prefix +
                        L"vq_meta_wizard_type (mwt_wizard_set_key, mwt_data_type_in, mwt_order, mwt_active_flag, "
                        L"mwt_data_type_out, mwt_attributes) SELECT " +
                        key + L", 'int', n, 'Y', 'integer', 'srctype=ODBC;' FROM generate_series(1, 200000) AS n");

    std::vector<std::string> arguments{"dtm", "show", "-n", "Large", "-d", DtmStandardFolder};
    for (auto& option : KelCommandTest::StandLogin(form))
        arguments.push_back(std::move(option));
    KelCommandTest::TypedSession session(arguments);
    // Typed until it lands while the command runs (earlier ones are idle
    // input), for as long as the program takes to end.
    int exitCode = -1;
    const auto giveUp = std::chrono::steady_clock::now() + KelTest::Patience;
    // An exit code of -1 stands for a program still running. If the time runs out it stays -1, and
    // the check for 0 below fails instead of the test hanging.
    while (exitCode == -1 && std::chrono::steady_clock::now() < giveUp) {
        // Once the program has ended, its input is closed.
        session.TryType("cancel");
        exitCode = session.WaitForEnd(100);
    }
    EXPECT_EQ(exitCode, 0);
    // Both checks are needed: the first shows that the cancel was taken, the second that show did
    // not also run to its end.
    EXPECT_THAT(session.Seen(), HasSubstr("Operation has been cancelled"));
    EXPECT_THAT(session.Seen(), Not(HasSubstr("Showing the data type mapping set succeeded")));
}

}  // namespace
}  // namespace Orvalin::KelCli
