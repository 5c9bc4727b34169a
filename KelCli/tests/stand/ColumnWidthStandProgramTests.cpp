// Texts at and over their column's width, given to one batch of the real
// program on a created repository in the SQL Server form (and, for the byte
// limit of the Oracle form, in that form): a value whose
// last character lies outside the Basic Multilingual Plane, so that its
// UTF-16 units, which the columns count, are one more than its code points.
// At the width it is written; one unit over it is refused, naming the
// table's field, its width and the value's length, and nothing is written:
// the table still reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/OptionsStandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// A character outside the Basic Multilingual Plane: two UTF-16 units.
const std::string Astral = "\xF0\x9F\x98\x80";

// A text of `units` UTF-16 units ending in that character.
std::string EndingAstral(std::size_t units, char fill)
{
    // The character takes two of the units and four bytes, so the result has `units` UTF-16 units,
    // one code point fewer and two bytes more: 64 gives 62 fill characters plus the character, 63
    // code points in 66 bytes. `units` must be at least 2, or the unsigned subtraction wraps round
    // to a huge length.
    return std::string(units - 2, fill) + Astral;
}

// The connection options shared by the three connections the test adds. SQL Server keeps its
// quotes because the value holds a space within a batch line.
const std::string Database = "--con-type Database --odbc-source SalesDsn --db-type \"SQL Server\" --disable-versioning";

// `width` is the column's limit, not the value's length: the message is built for a value exactly
// one unit over. For a width of 64 it reads 65 long, at most 64. The value behind it has just 64
// code points, so a program that counted code points would let it through and this text would be
// absent.
std::string Refusal(const std::string& field, std::size_t width)
{
    return "The value of " + field + " is " + std::to_string(width + 1) +
           " characters long, counted in UTF-16 units; the column takes at most " + std::to_string(width);
}

// Works in two batches. The first creates what the cases need and exports the options; the second
// sends, for each case, the fitting value, the value one unit over and a listing. The results are
// then judged twice: by the program's output, and by reading the columns over a connection of the
// test's own.
TEST(ColumnWidthStandProgram, ATextOneUnitOverItsColumnIsRefusedByNameAndTheTableStillReads)
{
    // SQL Server's form: Oracle takes no literal of more than 4000 bytes, so
    // that a value of 4000 characters the program writes inline cannot be
    // written there at any width.
    for (const StandForm& form : Dao::Testing::StandForms()) {
        if (form.dsn != Stand::kSqlServerDsn)
            continue;
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);
        const auto& stand = Stand::Stand();
        // Reads and writes the repository without going through the program, so that what was
        // stored is not judged by the program's own account of it.
        Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
        // The extended property case sets its value on this object by name, so the row has to be
        // there before the second batch runs.
        check.Execute(L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900000, 'Customer', 6)");
        KelCommandTest::BatchFolder folder;
        const auto file = [&](const std::string& name) { return (folder.path / name).string(); };

        // This batch has to finish before the second can be put together, because the option files
        // for the import are made from the options.xml it exports. The definitions are for the
        // extended property case, Raw and Kept are for the two renames, and Other receives the
        // targets.
        const std::string prepared = KelCommandTest::RunBatchOnStand(
            form, {"ext-prop-definition generate-file -f " + file("defs.json"),
                   "ext-prop-definition add -f " + file("defs.json"),
                   "options export --file-name " + file("options.xml"), "connection add --name Raw " + Database,
                   "connection add --name Kept " + Database, "connection add --name Other " + Database});
        // Without its first letter the word matches both "Error" and "error".
        EXPECT_THAT(prepared, Not(HasSubstr("rror"))) << prepared;
        const std::string options = KelCommandTest::ReadFileText(file("options.xml"));
        const std::string nameElement = KelCommandTest::OptionElement(options, "Repository_Name");
        ASSERT_FALSE(nameElement.empty()) << options;
        // An offset into nameElement. withName uses it again on a fresh copy of that element,
        // where it still points at the same tag.
        const std::size_t current = nameElement.find("<CurrentValue>");
        ASSERT_NE(current, std::string::npos) << nameElement;
        // Gives the whole exported options text with only the repository name changed. It works on
        // copies, so each call starts from the exported text and not from the name set by the call
        // before.
        const auto withName = [&](const std::string& name) {
            std::string element = nameElement;
            const std::size_t end = element.find("</CurrentValue>", current);
            // The replaced range starts at the opening tag and stops just before the closing one,
            // so the opening tag has to be written again along with the name.
            element.replace(current, end - current, "<CurrentValue>" + name);
            std::string text = options;
            text.replace(text.find(nameElement), nameElement.size(), element);
            return text;
        };

        // One column under test. `field` and `width` make up the expected refusal unless `refusal`
        // is set; `listing` is a command run after the refused line, and `listed` is text its
        // output must contain.
        struct Case {
            std::string what;
            std::string field;
            std::size_t width;
            // The command line with the value.
            std::string (*line)(const std::string& value, const std::string& folder);
            std::string listing;
            std::string listed;
            // The column's values.
            std::wstring stored;
            // Set: the refusal comes before the column's check, from the
            // option's own limit, which counts UTF-16 units too.
            std::string refusal = {};
        };
        // The lambdas capture nothing, as they must to convert to the plain function pointer
        // `line`; that is why the folder is handed to each of them as an argument.
        const std::vector<Case> cases{
            {"a parameter's value", "dss_parameter.dss_parameter_value", 4000,
             [](const std::string& value, const std::string&) {
                 // The first letter tells the two values apart: the fitting one is filled with
                 // 'a', the long one with 'b'. Each gets its own parameter name, so the second add
                 // cannot fail merely because the name is taken.
                 return "parameter add -n " + std::string(value[0] == 'a' ? "atValue" : "overValue") + " -v " + value;
             },
             "parameter list-all", "Listing all parameters succeeded",
             L"SELECT dss_parameter_value FROM dss_parameter"},
            {"a parameter's name", "dss_parameter.dss_parameter_name", 256,
             [](const std::string& value, const std::string&) { return "parameter add -n " + value + " -v 1"; },
             "parameter list-all", "Listing all parameters succeeded", L"SELECT dss_parameter_name FROM dss_parameter"},
            {"an extended property value", "vq_ext_prop_value.epv_value", 4000,
             [](const std::string& value, const std::string&) {
                 // Both values go to the same property of the same object. Finding the fitting
                 // value afterwards therefore also shows that the refused change left the earlier
                 // value in place.
                 return "ext-prop-value modify --obj-name Customer --value-name ilog_diagram_threshold --value-data " +
                        value;
             },
             "ext-prop-value list-all -n customer", "Ilog_Diagram_Threshold",
             L"SELECT epv_value FROM vq_ext_prop_value"},
            {"the options' repository name", "vq_meta.meta_name", 64,
             [](const std::string& value, const std::string& folder) {
                 // The file is named by the value's size in bytes, not in units: 64 units give
                 // 66.xml and 65 units give 67.xml. The loop that fills `lines` writes the files
                 // under the same rule, so the two must change together.
                 return "options import --file-name " + folder + "/" + std::to_string(value.size()) + ".xml";
             },
             "options list-all", "Listing all options succeeded", L"SELECT meta_name FROM vq_meta",
             "The option \"Repository Name\" in the file \"" + folder.path.string() + "/" +
                 std::to_string(EndingAstral(65, 'b').size()) +
                 ".xml\": String length is outside of the acceptable range. Minimum is 0. Maximum is 64."},
            // The connection's row is renamed before its object's.
            {"a connection's new name", "vq_dbc_connect.dc_name", 64,
             [](const std::string& value, const std::string&) {
                 // Each rename starts from a connection of its own, as the first one uses up the
                 // old name Raw.
                 return "connection rename --old-name " + std::string(value[0] == 'a' ? "Raw" : "Kept") +
                        " --new-name " + value;
             },
             "connection list-all", "Listing all connections succeeded", L"SELECT dc_name FROM vq_dbc_connect"},
            {"a target's name", "vq_dbc_target.dt_name", 64,
             [](const std::string& value, const std::string&) { return "target add --con-name Other --name " + value; },
             "target list-all --con-name Other", "Listing all targets succeeded", L"SELECT dt_name FROM vq_dbc_target"},
        };
        std::vector<std::string> lines;
        for (const Case& c : cases) {
            const std::string at = EndingAstral(c.width, 'a');
            const std::string over = EndingAstral(c.width + 1, 'b');
            // The files are written for every case, though only the options import reads them.
            // Cases of equal width write the same file again with the same content, since the
            // value depends on width and fill alone.
            for (const std::string& value : {at, over})
                KelCommandTest::WriteFileText(file(std::to_string(value.size()) + ".xml"), withName(value));
            // The order matters: the listing comes after the refused line, so it shows that the
            // table can be read once the refusal has happened.
            lines.insert(lines.end(),
                         {c.line(at, folder.path.string()), c.line(over, folder.path.string()), c.listing});
        }
        // All the cases share one run, so the checks below also need the program to carry on with
        // the next line after a refused one.
        const std::string output = KelCommandTest::RunBatchOnStand(form, lines);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Built with the same arguments as when the lines were made, so these are the very
            // values that were sent.
            const std::string at = EndingAstral(c.width, 'a');
            const std::string over = EndingAstral(c.width + 1, 'b');
            EXPECT_THAT(output, HasSubstr(c.refusal.empty() ? Refusal(c.field, c.width) : c.refusal))
                << output.substr(0, 20000);
            EXPECT_THAT(output, HasSubstr(c.listed));
            std::vector<std::wstring> values;
            for (const auto& row : check.Query(c.stored))
                values.push_back(row[0].value_or(L""));
            // Whole values are compared, so a text stored without its last character, or with half
            // of its surrogate pair, would not count as found.
            EXPECT_THAT(values, Contains(Utf8ToUtf16(at)));
            EXPECT_THAT(values, Not(Contains(Utf8ToUtf16(over))));
        }
        // The refused lines failed, and only they.
        std::size_t failed = 0;
        for (std::size_t at = output.find("An error occurred."); at != std::string::npos;
             at = output.find("An error occurred.", at + 1))
            ++failed;
        // One failure for each case, six in all: a fitting value or a listing that failed would
        // raise the count.
        EXPECT_EQ(failed, cases.size()) << output.substr(0, 20000);
    }
}

// Oracle's form: a text of 1,400 CJK characters fits every column below in
// UTF-16 units but takes 4,200 bytes in UTF-8, more than an Oracle literal or
// character column holds. Refused in the program's words before anything is
// sent, naming the column and both measures; 1,333 characters (3,999 bytes)
// are written.
TEST(ColumnWidthStandProgram, OnOracleATextOverFourThousandBytesIsRefusedByNameAndNothingIsWritten)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        if (form.dsn != Stand::kOracleDsn)
            continue;
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);
        const auto& stand = Stand::Stand();
        Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
        check.Execute(L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900000, 'Customer', 6)");
        KelCommandTest::BatchFolder folder;
        const auto file = [&](const std::string& name) { return (folder.path / name).string(); };
        // Each character is three bytes in UTF-8 but a single UTF-16 unit, which sets the two
        // measures apart.
        const auto cjk = [](std::size_t count) {
            std::string text;
            for (std::size_t i = 0; i < count; ++i)
                text += "\xE4\xB8\xAD";
            return text;
        };
        // 1,333 is the most that fits: 3,999 bytes, or exactly 4,000 with a routine's line break,
        // while 1,334 would take 4,002.
        const std::string at = cjk(1333), over = cjk(1400);

        // There is no width here, because the limit of 4,000 bytes is the same for each field.
        // `line` is told which value it gets, as both texts begin with the same character.
        struct Case {
            std::string what;
            std::string field;
            // A routine's line keeps its line break: one character more.
            bool keepsLineBreak;
            // The command line writing the value; "at" or "over" tells them apart.
            std::string (*line)(const std::string& which, const std::string& value, const std::string& folder);
            // The values the column holds.
            std::wstring stored;
        };
        const std::vector<Case> cases{
            {"a parameter's value", "dss_parameter.dss_parameter_value", false,
             [](const std::string& which, const std::string& value, const std::string&) {
                 return "parameter add -n " + which + "Value -v " + value;
             },
             L"SELECT dss_parameter_value FROM dss_parameter"},
            {"an extended property value", "vq_ext_prop_value.epv_value", false,
             [](const std::string&, const std::string& value, const std::string&) {
                 return "ext-prop-value modify --obj-name Customer --value-name ilog_diagram_threshold --value-data " +
                        value;
             },
             L"SELECT epv_value FROM vq_ext_prop_value"},
            {"a procedure's line", "vq_pro_line.pl_line", true,
             [](const std::string& which, const std::string& value, const std::string& folder) {
                 // Building the command line also writes the file it names, so `line` has to be
                 // called before the batch runs. The file's name carries `which`, and the queries
                 // at the end look for the imported objects under that name.
                 KelCommandTest::WriteFileText(folder + "/proc" + which + ".sql", value + "\n");
                 return "procedure import-file -f " + folder + "/proc" + which + ".sql";
             },
             L"SELECT pl_line FROM vq_pro_line"},
            {"a script's line", "vq_scr_line.sl_line", true,
             [](const std::string& which, const std::string& value, const std::string& folder) {
                 KelCommandTest::WriteFileText(folder + "/scr" + which + ".ps1", value + "\n");
                 return "script import-file -f " + folder + "/scr" + which + ".ps1";
             },
             L"SELECT sl_line FROM vq_scr_line"},
            {"a mapping set's transform code", "vq_meta_wizard_type.mwt_transform_code", false,
             [](const std::string& which, const std::string& value, const std::string& folder) {
                 // The value stands directly between its tags, without a line break or spaces, so
                 // that the refusal's count is exactly 4,200 bytes.
                 KelCommandTest::WriteFileText(
                     folder + "/dtm" + which + ".xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data_type_mapping_set "
                     "xmlns=\"urn:orvalin:kel:files\" "
                     "name=\"dtm" +
                         which +
                         "\"><mapping_set_description>d</mapping_set_description>"
                         "<mapping_set_null_policy>AllowNulls</mapping_set_null_policy><data_type_mapping "
                         "match_data_type=\"varchar\" output_data_type=\"varchar\"><transform_code>" +
                         value + "</transform_code></data_type_mapping></data_type_mapping_set>");
                 // The folder's name contains spaces, hence the quotes inside the batch line.
                 return "dtm import -f " + folder + "/dtm" + which + ".xml -d \"" + std::string(KEL_BINARY_DIR) +
                        "/bin/Administrator/Data Type Mappings\"";
             },
             L"SELECT mwt_transform_code FROM vq_meta_wizard_type"},
            {"a function set's model", "vq_meta_db_functions.mdf_model", false,
             [](const std::string& which, const std::string& value, const std::string& folder) {
                 KelCommandTest::WriteFileText(
                     folder + "/dfs" + which + ".xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database_function_set "
                     "xmlns=\"urn:orvalin:kel:files\" "
                     "name=\"dfs" +
                         which +
                         "\"><database>Oracle</database><meta_version>1</meta_version>"
                         "<functional_groups><functional_group name=\"G\"><functions><function "
                         "name=\"F\"><description/>"
                         "<syntax/><model>" +
                         value +
                         "</model><default_column_start>0</default_column_start>"
                         "<default_column_end>0</default_column_end></function></functions></functional_group>"
                         "</functional_groups></database_function_set>");
                 return "dfs import -f " + folder + "/dfs" + which + ".xml -d \"" +
                        std::string(KEL_DFS_INSTALLED_FOLDER) + "\"";
             },
             L"SELECT mdf_model FROM vq_meta_db_functions"},
            {"a template's line", "vq_tem_line.tl_line", true,
             [](const std::string& which, const std::string& value, const std::string& folder) {
                 KelCommandTest::WriteFileText(folder + "/tem" + which + ".peb", value + "\n");
                 return "template import-file -f " + folder + "/tem" + which + ".peb";
             },
             L"SELECT tl_line FROM vq_tem_line"},
        };
        // The preparation can share the batch with the cases here, since no later line is built
        // from its output; it only has to come first.
        std::vector<std::string> lines{"ext-prop-definition generate-file -f " + file("defs.json"),
                                       "ext-prop-definition add -f " + file("defs.json")};
        for (const Case& c : cases)
            lines.insert(lines.end(),
                         {c.line("at", at, folder.path.string()), c.line("over", over, folder.path.string())});
        const std::string output = KelCommandTest::RunBatchOnStand(form, lines);
        // Oracle's own errors carry this prefix, so its absence shows that no text was left for
        // the server to reject.
        EXPECT_THAT(output, Not(HasSubstr("ORA-"))) << output.substr(0, 20000);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // 1,400 characters of three bytes make 4,200; a kept line break adds one to both
            // measures, giving 4,201 bytes and 1,401 characters.
            EXPECT_THAT(output, HasSubstr("The value of " + c.field + " is " + (c.keepsLineBreak ? "4201" : "4200") +
                                          " bytes long in UTF-8 (" + (c.keepsLineBreak ? "1401" : "1400") +
                                          " characters, counted in UTF-16 units); an Oracle repository takes at most "
                                          "4000 bytes in one text"))
                << output.substr(0, 20000);
            bool atFound = false, overFound = false;
            for (const auto& row : check.Query(c.stored)) {
                const std::string value = Utf16ToUtf8(row[0].value_or(L""));
                // One byte more than the text is allowed for the line break of a routine's line.
                // Anything longer is a different value and does not count.
                atFound = atFound || (value.starts_with(at) && value.size() <= at.size() + 1);
                // 1,334 characters in a row are one more than the accepted text has, so its row
                // cannot match, whereas the refused text would.
                overFound = overFound || value.find(cjk(1334)) != std::string::npos;
            }
            EXPECT_TRUE(atFound);
            EXPECT_FALSE(overFound);
        }
        // Neither the refused routines' objects nor the refused parameter's
        // row were written.
        EXPECT_TRUE(check
                        .Query(L"SELECT oo_name FROM vq_obj_object WHERE oo_name IN ('procover', 'scrover', "
                               L"'temover', 'procOver', 'scrOver', 'temOver')")
                        .empty());
        // The counterpart of the check above: the accepted files did create objects under these
        // names, so the empty result for the refused ones does not come from looking for the wrong
        // names.
        EXPECT_EQ(
            check.Query(L"SELECT oo_name FROM vq_obj_object WHERE oo_name IN ('procat', 'scrat', 'temat')").size(), 3u);
        // The query goes by the name, so it would also find a row written without its value.
        EXPECT_TRUE(check.Query(L"SELECT dss_parameter_name FROM dss_parameter WHERE dss_parameter_name = 'overValue'")
                        .empty());
        std::size_t failed = 0;
        for (std::size_t found = output.find("An error occurred."); found != std::string::npos;
             found = output.find("An error occurred.", found + 1))
            ++failed;
        // Seven cases, seven failures: the two preparation lines and the seven fitting texts must
        // all have gone through.
        EXPECT_EQ(failed, cases.size()) << output.substr(0, 20000);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
