// The "template" commands of the real program on the repository test stand,
// in each RDBMS form, as one typed session that walks a template's life: an
// import with the defaults and one with a tagged type and a database type,
// the refusals of an existing, a read-only and an in-use template, the
// changes an in-use template may still take, the listings, show, export and
// a folder import.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using Orvalin::Testing::ReadBytes;
using Orvalin::Testing::TempDir;
using Orvalin::Testing::WriteBytes;
using ::testing::HasSubstr;

// Adds the lookups this test repeats to the stand's repository. The test builds one for each RDBMS
// form, and the methods read through the base's check connection, not through the program under
// test, so a wrong answer of the program cannot hide a wrong row.
class TemplateStand : public StandRepository {
public:
    // The list covers every table the test fills or queries itself, and also vq_tem_header_v and
    // vq_tem_line_v, which no statement here reads.
    explicit TemplateStand(const StandForm& form)
        : StandRepository(form, {L"vq_obj_object", L"vq_tem_header", L"vq_tem_line", L"vq_tem_header_v",
                                 L"vq_tem_line_v", L"vq_obj_versions", L"vq_table_attributes", L"vq_table_attributes_v",
                                 L"vq_kel_api_audit_log", L"vq_script_language", L"vq_source_mapping_att"}),
          m_form(form)
    {}

    // The condition is appended straight after the table name, so it must start with a space and
    // bring its own WHERE; left empty, all rows count. The database's answer arrives as text,
    // hence the conversion to a number.
    std::int64_t Count(const std::wstring& table, const std::wstring& where = L"") const
    {
        return std::stoll(*check.Scalar(L"SELECT COUNT(*) FROM " + prefix + table + where));
    }

    // (th_type, th_script_language_key, th_purpose, 'F' ta_ind_1, 'F' ta_val_1) of the template.
    Stand::Row Stored(const std::wstring& name) const
    {
        // The 'F' condition stands in the ON clause: a template without such an attribute row
        // still comes back, with nulls in the last two columns. In a WHERE clause it would drop
        // out, and at(0) would throw as it does for an unknown name.
        return check
            .Query(L"SELECT th_type, th_script_language_key, th_purpose, ta_ind_1, ta_val_1 FROM " + prefix +
                   L"vq_tem_header LEFT JOIN " + prefix +
                   L"vq_table_attributes ON ta_obj_key = th_obj_key AND ta_type = 'F' WHERE th_name = '" + name + L"'")
            .at(0);
    }

    // The key stays text because its callers splice it into further statements as a number. The
    // template must exist already, as the result is dereferenced unchecked.
    std::wstring Key(const std::wstring& name) const
    {
        return *check.Scalar(L"SELECT th_obj_key FROM " + prefix + L"vq_tem_header WHERE th_name = '" + name + L"'");
    }

    // The repository as the program's messages name it: a DSN "d" with the database "m" gives "d
    // [m] (64bit)", and without a database "d (64bit)".
    std::string Connection() const
    {
        return Utf16ToUtf8(m_form.dsn) + (m_form.database.empty() ? "" : " [" + Utf16ToUtf8(m_form.database) + "]") +
               " (64bit)";
    }

private:
    StandForm m_form;
};

// Callers add the line break after the tag themselves. The type goes in by its display name. The
// default minimum of 8610 is one this build accepts, while 8611 is one too new.
std::string TemplateTag(const std::string& type, const std::string& minVersion = "8610")
{
    return "{# -- TemplateVersion:1 MinVersion:" + minVersion +
           " MaxVersion:9999 TargetType:Any ModelType:Any TemplateType:" + type + " -- #}";
}

TEST(TemplateStandProgram, ATemplateLifeInOneSession)
{
    TempDir folder;
    // Returns the path as text because the same string goes into both the command line and the
    // expected answer.
    const auto file = [&](const std::string& name, const std::string& bytes) {
        WriteBytes(folder / name, bytes);
        return (folder / name).string();
    };
    // Three lines with CRLF ends and no tag. The line count, the show and the export below all
    // depend on exactly these bytes, so a change here changes their expected values too.
    const std::string plainBytes = "CREATE TABLE {{ t }} (\r\n  a int\r\n);\r\n";
    const std::string plain = file("plain.peb", plainBytes);
    const std::string windows = file("win.peb", TemplateTag("Windows Script") + "\necho {{ name }}\n");
    const std::string newer = file("newer.peb", TemplateTag("DDL", "8611") + "\n");
    // Just one of these three files is expected to be imported later: neither the upper-case
    // extension nor a name that merely contains .peb makes a template file.
    std::filesystem::create_directory(folder / "many");
    const std::string many = (folder / "many").string();
    WriteBytes(folder / "many" / "a.peb", "a\n");
    WriteBytes(folder / "many" / "b.PEB", "b\n");
    WriteBytes(folder / "many" / "c.peb.bak", "c\n");

    // The folder is shared by all forms, so the number keeps their export files apart. With one
    // name for all, the first export of the second form would be refused because the file exists.
    int formNumber = 0;
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        ++formNumber;
        TemplateStand stand(form);
        const std::wstring& p = stand.prefix;
        // This row gives the repository a script type of its own: its name plus " Script" is
        // offered as "Python 3 Script", and its key 41 is expected in the header of a template of
        // that type.
        stand.check.Execute(L"INSERT INTO " + p +
                            L"vq_script_language (sl_key, sl_name, sl_description, sl_file_extension, sl_command) "
                            L"VALUES (41, 'Python 3', 'py', 'py', 'python')");

        // All steps run in one session on the same repository, and each builds on the rows the
        // earlier ones left, so they cannot be reordered or dropped singly.
        KelCommandTest::StandSession session(form);
        const auto type = [&](const std::string& line, const std::string& answer) { session.Step(line, answer); };
        const std::string done = "Completed successfully.\n";
        // Starts with the quote that closes the file's path, so an expected answer is the opening
        // text, the path and then this.
        const std::string inserted = "\" was read and inserted into " + stand.Connection();

        // Without a type, a tag or a database type: DDL for every database, writable.
        type("template import-file -f " + plain, done + "The file \"" + plain + inserted + "\n");
        EXPECT_EQ(stand.Stored(L"plain"),
                  (Stand::Row{L"6", std::nullopt, L"This template was inserted by Orvalin KEL CLI", L"W", L"-1"}));
        // The tag's type by its display name, a database type in any case and a name of its own.
        type("template import-file -f " + windows + " --db-type ORACLE -n winner",
             done + "The file \"" + windows + inserted + ". The value \"winner\" was used to name it.\n");
        // The code 3 comes from the tag's "Windows Script", the 5 below from --db-type ORACLE.
        // Finding the row under "winner" shows that -n took the place of the file's name.
        EXPECT_EQ(stand.Stored(L"winner").at(0), L"3");
        EXPECT_EQ(stand.Stored(L"winner").at(4), L"5");
        type("template import-file -f " + newer,
             "Incompatible versions. This build of Orvalin KEL CLI expects version 8.6.1.0 or older. The template "
             "file \"" +
                 newer + "\" is version 8.6.1.1");
        // The template plain exists by now and no overwrite is asked for, yet the answer is about
        // the database type: option values are checked before the name is looked up. The same
        // holds for the next step, where 6, the stored code of DDL, is not accepted as a type
        // name.
        type("template import-file -f " + plain + " --db-type Sybase", "Unrecognised database type \"Sybase\"");
        type("template import-file -f " + plain + " --tem-type 6", "No template type exists named \"6\"");
        type("template import-file -f " + plain,
             "The template plain already exists. Use --overwrite-existing to overwrite it.");

        // Read once and used to the end. The later checks by this key hold only because an
        // overwrite keeps the template's object key.
        const std::wstring key = stand.Key(L"plain");
        // The mark is set by SQL, directly in the template's 'F' row, where W becomes R.
        stand.check.Execute(L"UPDATE " + p +
                            L"vq_table_attributes SET ta_ind_1 = 'R' WHERE ta_type = 'F' AND "
                            L"ta_obj_key = " +
                            key);
        type("template import-file -f " + plain + " --overwrite-existing",
             "The template plain is marked read only. Use --overwrite-read-only to overwrite it.");
        // The lines are replaced and the template stays read-only.
        type("template import-file -f " + plain + " --overwrite-existing --overwrite-read-only --tem-type powershell32",
             done);
        EXPECT_EQ(stand.Stored(L"plain"),
                  (Stand::Row{L"5", std::nullopt, L"This template was inserted by Orvalin KEL CLI", L"R", L"-1"}));
        // Equals the number of lines in the file. Had the second import added to the old lines
        // instead of replacing them, there would be 6.
        EXPECT_EQ(stand.Count(L"vq_tem_line", L" WHERE tl_obj_key = " + key), 3);

        // One object links the template: its type may move only among the
        // script types, its database type not at all.
        stand.check.Execute(L"INSERT INTO " + p +
                            L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES "
                            L"(900, 'load_x', 5)");
        // The use is recorded by ta_val_2, which holds the template's key in an 'L' row of object
        // 900. That object has type 5, so the count of type 4 objects at the end leaves it out.
        stand.check.Execute(L"INSERT INTO " + p +
                            L"vq_table_attributes (ta_obj_key, ta_type, ta_ind_2, ta_val_2) "
                            L"VALUES (900, 'L', '4', " +
                            key + L")");
        // The template is still read-only, so both flags are needed to get past the earlier
        // refusals and reach the in-use checks.
        const std::string overwrite =
            "template import-file -f " + plain + " --overwrite-existing --overwrite-read-only";
        type(overwrite + " --tem-type DDL",
             "The template plain is in use by 1 objects. Cannot change it's template type to \"DDL\".");
        type(overwrite + " --tem-type \"python 3 script\"", done);
        // A type from vq_script_language is stored as x, and the header's script key, null until
        // now, tells which language it is.
        EXPECT_EQ(stand.Stored(L"plain").at(0), L"x");
        EXPECT_EQ(stand.Stored(L"plain").at(1), L"41");
        // A source mapping's custom template counts as a use as well.
        stand.check.Execute(L"INSERT INTO " + p +
                            L"vq_source_mapping_att (sma_source_mapping_key, sma_custom_template_key) VALUES (70, " +
                            key + L")");
        // Keeps the type the template already has, so the change from every database to Oracle is
        // the sole reason left to refuse. The count in the message has risen from 1 to 2 through
        // the source mapping.
        type(overwrite + " --tem-type \"python 3 script\" --db-type Oracle",
             "The template plain is in use by 2 objects. Cannot change it's target db type.");

        type("template list-all", "Listing all templates succeeded");
        // The listing shows the stored type codes, not display names: x for the Python template
        // and 3 for the Windows one.
        EXPECT_THAT(session.Seen(), HasSubstr("Field \"Name\" -> [plain]\n\t\tField \"Type\" -> [x]\n"));
        EXPECT_THAT(session.Seen(), HasSubstr("Field \"Name\" -> [winner]\n\t\tField \"Type\" -> [3]\n"));
        // The built-in types come first, in this order, and the one from vq_script_language
        // follows them.
        std::string types = "Record Set: \"Templates\"\n";
        for (const char* name :
             {"None", "Unix Script", "OLAP (XML/A) Script", "Windows Script", "Function", "PowerShell (32-bit) Script",
              "DDL", "Utility", "Block", "Procedure", "Alter", "Python 3 Script"})
            types += "\tRecord: \"Template Type\"\n\t\tField \"Name\" -> [" + std::string(name) + "]\n";
        type("template list-types", types);
        // The name is found in another letter case, and the contents come back with their CRLF
        // line ends.
        type("template show -n PLAIN",
             "Record Set: \"Template\"\n\tRecord: \"Template Contents\"\n\t\tField \"Contents\" -> [" + plainBytes +
                 "]");

        const std::string exported = (folder / ("exported" + std::to_string(formNumber) + ".peb")).string();
        type("template export -n plain -f " + exported, done + "A template's content from " + stand.Connection() +
                                                            " was read and written into the file \"" + exported +
                                                            "\"\n");
        EXPECT_EQ(ReadBytes(exported), plainBytes);
        type("template export -n plain -f " + exported,
             "The file " + exported + " already exists. Use --force to overwrite it.");

        type("template import-directory -d " + many, done + "The directory \"" + many +
                                                         "\" was searched and 1 templates were inserted into " +
                                                         stand.Connection() + "\n");
        // The refusals along the way neither end the session nor change its exit code.
        EXPECT_EQ(session.Exit(), 0);

        // Each successful import took one version; the failures wrote nothing.
        EXPECT_EQ(stand.Count(L"vq_obj_object", L" WHERE oo_type_key = 4"), 3);
        // The five are the first import of plain, winner, the two accepted overwrites of plain and
        // the one file of the folder. Three templates therefore have five versions, and each
        // version has its own copy of the 'F' attribute.
        EXPECT_EQ(stand.Count(L"vq_obj_versions",
                              L" WHERE ov_version_description = 'Auto version on Import of "
                              L"template ' AND ov_obj_type_key = 4"),
                  5);
        EXPECT_EQ(stand.Count(L"vq_table_attributes_v", L" WHERE ta_type = 'F'"), 5);
        const auto audit = stand.check.Query(L"SELECT kaal_name, kaal_num_inserted FROM " + p +
                                             L"vq_kel_api_audit_log ORDER BY kaal_key");
        // Refused commands leave no row. The folder import is a single row whose number is the
        // count of templates inserted, and commands that only read record 0.
        EXPECT_EQ(audit, (std::vector<Stand::Row>{{L"TemplateImportFileCommand", L"1"},
                                                  {L"TemplateImportFileCommand", L"1"},
                                                  {L"TemplateImportFileCommand", L"1"},
                                                  {L"TemplateImportFileCommand", L"1"},
                                                  {L"TemplateListAllCommand", L"0"},
                                                  {L"TemplateListTypesCommand", L"0"},
                                                  {L"TemplateShowCommand", L"0"},
                                                  {L"TemplateExportCommand", L"0"},
                                                  {L"TemplateImportDirectoryCommand", L"1"}}));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
