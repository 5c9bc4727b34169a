// The "procedure" commands of the real program on the repository test stand,
// in each RDBMS form: files and folders are imported with their object,
// header, line and version rows; procedures are listed, shown and exported
// byte for byte; every refusal comes out through the program with nothing
// written; one audit row per successful command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using KelCommandTest::RunOnStand;
using KelTest::ProgramResult;
using Orvalin::Testing::ReadBytes;
using Orvalin::Testing::TempDir;
using Orvalin::Testing::WriteBytes;
using ::testing::HasSubstr;
using ::testing::Not;

// Every table a procedure command writes; the Teradata form's views over its
// work tables are emptied through the views.
const std::vector<const wchar_t*> WrittenTables = {L"vq_obj_object",         L"vq_pro_header",       L"vq_pro_line",
                                                   L"vq_pro_header_v",       L"vq_pro_line_v",       L"vq_obj_versions",
                                                   L"vq_table_attributes_v", L"vq_kel_api_audit_log"};

class ProcedureStand : public StandRepository {
public:
    explicit ProcedureStand(const StandForm& form)
        : StandRepository(form,
                          {L"vq_obj_object", L"vq_pro_header", L"vq_zt_pro_header", L"vq_pro_line", L"vq_zt_pro_line",
                           L"vq_pro_header_v", L"vq_pro_line_v", L"vq_zt_pro_line_v", L"vq_obj_versions",
                           L"vq_table_attributes", L"vq_table_attributes_v", L"vq_kel_api_audit_log"}),
          m_form(form)
    {}

    ProgramResult Run(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), "procedure");
        return RunOnStand(m_form, arguments);
    }

    std::int64_t Count(const std::wstring& table, const std::wstring& where = L"") const
    {
        return std::stoll(*check.Scalar(L"SELECT COUNT(*) FROM " + prefix + table + where));
    }

    std::map<std::wstring, std::int64_t> Counts() const
    {
        std::map<std::wstring, std::int64_t> counts;
        for (const wchar_t* table : WrittenTables)
            counts[table] = Count(table);
        return counts;
    }

    std::string Connection() const
    {
        return Utf16ToUtf8(m_form.dsn) + (m_form.database.empty() ? "" : " [" + Utf16ToUtf8(m_form.database) + "]") +
               " (64bit)";
    }

private:
    StandForm m_form;
};

std::string Header(const std::string& minVersion, const std::string& type)
{
    return "-- ProcedureVersion:3 MinVersion:" + minVersion +
           " MaxVersion:9999 TargetType:Any ModelType:Any ProcedureType:" + type;
}

using KelCommandTest::ExpectSucceeded;

TEST(ProcedureStandProgram, ImportsListsShowsAndExports)
{
    TempDir folder;
    // A byte-order mark and carriage returns, a quote and an empty line.
    // The mark stays part of the first line, so the tag comes after it.
    const std::string crlf = "\xEF\xBB\xBF-- f\r\n" + Header("8610", "Function") +
                             "\r\nCREATE FUNCTION f() RETURNS 'it''s caf\xC3\xA9';\r\n\r\nEND;\r\n";
    WriteBytes(folder / "crlf.sql", crlf);
    const std::string crlfPath = (folder / "crlf.sql").string();
    std::filesystem::create_directories(folder / "many" / "sub.sql");
    WriteBytes(folder / "many" / "a.sql", "select 1;\nselect 2;\n");
    WriteBytes(folder / "many" / "b.sql", Header("8600", "teradata bteq") + "\n.LOGON x\n");
    WriteBytes(folder / "many" / "c.sql", "");
    WriteBytes(folder / "many" / "skip.SQL", "select 3;\n");
    WriteBytes(folder / "many" / "skip.sql.bak", "select 4;\n");
    const std::string many = (folder / "many").string();

    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        ProcedureStand stand(form);

        ExpectSucceeded(stand.Run({"import-file", "-f", crlfPath}),
                        "The file \"" + crlfPath + "\" was read and inserted into " + stand.Connection());
        const auto object = stand.check.Query(L"SELECT oo_obj_key, oo_name, oo_type_key, oo_active FROM " +
                                              stand.prefix + L"vq_obj_object");
        ASSERT_EQ(object.size(), 1u);
        EXPECT_EQ(object[0][1], L"crlf");
        EXPECT_EQ(object[0][2], L"1");
        EXPECT_EQ(object[0][3], L"Y");
        const std::wstring key = *object[0][0];
        const auto header = stand.check.Query(
            L"SELECT ph_obj_key, ph_name, ph_type, ph_author, ph_status, ph_purpose "
            L"FROM " +
            stand.prefix + L"vq_pro_header");
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0][0], key);
        EXPECT_EQ(header[0][2], L"F");
        EXPECT_EQ(header[0][3], L"Orvalin KEL CLI");
        EXPECT_EQ(header[0][4], L"New Procedure");
        EXPECT_EQ(header[0][5], L"This procedure was inserted by Orvalin KEL CLI");
        EXPECT_EQ(stand.Count(L"vq_pro_line", L" WHERE pl_obj_key = " + key), 5);
        const auto version = stand.check.Query(
            L"SELECT ov_obj_key, ov_obj_name, ov_obj_type_key, ov_version_description, ov_version_detail, "
            L"ov_version_no FROM " +
            stand.prefix + L"vq_obj_versions");
        ASSERT_EQ(version.size(), 1u);
        EXPECT_EQ(version[0][0], key);
        EXPECT_EQ(version[0][1], L"crlf");
        EXPECT_EQ(version[0][2], L"1");
        EXPECT_EQ(version[0][3], L"Auto version on Import of procedure ");
        EXPECT_EQ(version[0][4], L"Auto Version Detail");
        EXPECT_EQ(stand.Count(L"vq_pro_header_v", L" WHERE ph_version_no = " + *version[0][5]), 1);
        EXPECT_EQ(stand.Count(L"vq_pro_line_v", L" WHERE pl_version_no = " + *version[0][5]), 5);

        // Byte for byte back out, mark and carriage returns included.
        const std::string exported = (folder / (form.name + ".sql")).string();
        ExpectSucceeded(stand.Run({"export", "--name", "CRLF", "--file-name", exported}),
                        "A procedure's content from " + stand.Connection() + " was read and written into the file \"" +
                            exported + "\"");
        EXPECT_EQ(ReadBytes(exported), crlf);

        // Only the regular files whose whole name matches.
        ExpectSucceeded(
            stand.Run({"import-directory", "--directory-name", many}),
            "The directory \"" + many + "\" was searched and 3 procedures were inserted into " + stand.Connection());
        EXPECT_EQ(stand.Count(L"vq_obj_object"), 4);
        EXPECT_EQ(stand.Count(L"vq_obj_versions"), 4);
        EXPECT_EQ(*stand.check.Scalar(L"SELECT ph_type FROM " + stand.prefix + L"vq_pro_header WHERE ph_name = 'b'"),
                  L"T");
        // An empty file still has its one, empty, line (NULL on Oracle).
        EXPECT_EQ(
            stand.check.Query(L"SELECT pl_line_no, pl_line FROM " + stand.prefix + L"vq_pro_line l, " + stand.prefix +
                              L"vq_pro_header h WHERE h.ph_obj_key = l.pl_obj_key AND "
                              L"h.ph_name = 'c'"),
            (std::vector<Stand::Row>{{L"1", form.EmptyText()}}));

        const ProgramResult list = stand.Run({"list-all"});
        ExpectSucceeded(list, "Listing all procedures succeeded");
        EXPECT_THAT(list.out, HasSubstr("Record Set: \"Procedures\"\n"));
        for (const char* name : {"crlf", "a", "b", "c"})
            EXPECT_THAT(list.out,
                        HasSubstr("\tRecord: \"Procedure\"\n\t\tField \"Name\" -> [" + std::string(name) + "]"));
        EXPECT_THAT(list.out, HasSubstr("Field \"Name\" -> [b]\n\t\tField \"Type\" -> [T]\n"));

        const ProgramResult show = stand.Run({"show", "-n", "A"});
        ExpectSucceeded(show, "Showing the procedure succeeded");
        EXPECT_THAT(show.out, HasSubstr("Record Set: \"Procedure\"\n\tRecord: \"Procedure Contents\"\n\t\tField "
                                        "\"Contents\" -> [select 1;\nselect 2;\n]"));

        // Over an existing one, named in another case: its lines are
        // replaced, its header keeps its name, the version records the
        // name the import used. Its times are set back first, so that the
        // update shows however quickly it follows the import.
        stand.check.Execute(L"UPDATE " + stand.prefix +
                            L"vq_pro_header SET ph_created = '2001-02-03 04:05:06', ph_updated = '2001-02-03 04:05:06' "
                            L"WHERE ph_name = 'a'");
        WriteBytes(folder / "new.sql", "select 'new';\n");
        ExpectSucceeded(stand.Run({"import-file", "-f", (folder / "new.sql").string(), "-n", "A", "--force", "--type",
                                   "procedure"}),
                        "The file \"" + (folder / "new.sql").string() + "\" was read and inserted into " +
                            stand.Connection() + ". The value \"A\" was used to name it.");
        EXPECT_EQ(stand.Count(L"vq_obj_object"), 4);
        EXPECT_EQ(*stand.check.Scalar(L"SELECT pl_line FROM " + stand.prefix + L"vq_pro_line l, " + stand.prefix +
                                      L"vq_pro_header h WHERE h.ph_obj_key = l.pl_obj_key AND h.ph_name = 'a'"),
                  L"select 'new';\n");
        EXPECT_EQ(stand.Count(L"vq_obj_versions", L" WHERE ov_obj_name = 'A'"), 1);
        EXPECT_EQ(stand.Count(L"vq_pro_header", L" WHERE ph_updated > ph_created"), 1);
        EXPECT_EQ(*stand.check.Scalar(L"SELECT ph_created FROM " + stand.prefix + L"vq_pro_header WHERE ph_name = 'a'"),
                  L"2001-02-03 04:05:06");

        // One row per command; the folder import counts one insert.
        const auto audit = stand.check.Query(
            L"SELECT kaal_name, kaal_description, kaal_result_message, "
            L"kaal_num_inserted FROM " +
            stand.prefix + L"vq_kel_api_audit_log ORDER BY kaal_key");
        ASSERT_EQ(audit.size(), 6u);
        EXPECT_EQ(audit[0], (Stand::Row{L"ProcedureImportFileCommand", L"Imported a procedure into the meta",
                                        L"Success. Read from the file " + Utf8ToUtf16(crlfPath), L"1"}));
        EXPECT_EQ(audit[1][0], L"ProcedureExportCommand");
        EXPECT_EQ(audit[1][1], L"Exported the procedure \"CRLF\" from the meta");
        EXPECT_EQ(audit[2], (Stand::Row{L"ProcedureImportDirectoryCommand", L"Imported 3 procedures into the meta",
                                        L"Success. Searched the directory " + Utf8ToUtf16(many), L"1"}));
        EXPECT_EQ(audit[3][0], L"ProcedureListAllCommand");
        EXPECT_EQ(audit[4][0], L"ProcedureShowCommand");
        EXPECT_EQ(audit[5][0], L"ProcedureImportFileCommand");
    }
}

TEST(ProcedureStandProgram, RefusalsComeOutAndWriteNothing)
{
    TempDir folder;
    const auto file = [&](const std::string& name, const std::string& bytes) {
        WriteBytes(folder / name, bytes);
        return (folder / name).string();
    };
    const std::string function = file("f.sql", Header("8610", "Function") + "\nselect 1;\n");
    const std::string bteq = file("bteq.sql", Header("8610", "Bteq") + "\n");
    const std::string newer = file("newer.sql", Header("8611", "Function") + "\n");
    const std::string tooLong = file("long.sql", "select 1;\n" + std::string(5000, 'x') + "\n");
    const std::string existing = file("existing.txt", "kept\n");
    const std::string dir = folder.Path().string();
    const std::string missing = dir + "/missing.sql";

    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        ProcedureStand stand(form);
        ExpectSucceeded(stand.Run({"import-file", "-f", function}),
                        "The file \"" + function + "\" was read and inserted into " + stand.Connection());
        stand.check.Execute(L"INSERT INTO " + stand.prefix +
                            L"vq_pro_header (ph_obj_key, ph_name, ph_type) "
                            L"VALUES (900, 'lower', 'p'), (901, 'blank', NULL)");
        const auto before = stand.Counts();

        struct Case {
            std::vector<std::string> arguments;
            std::string failure;
        };
        const std::vector<Case> cases = {
            {{"import-file", "-f", function}, "The procedure f already exists. Use --force to overwrite it."},
            {{"import-file", "-f", function, "--force", "--type", "Procedure"},
             "The procedure f already exists as type \"Function\". Cannot change it to type \"Procedure\"."},
            {{"import-file", "-f", function, "--force", "-n", "lower"},
             "The procedure lower already exists as type \"Unknown\". Cannot change it to type \"Function\"."},
            {{"import-file", "-f", function, "--force", "-n", "blank"}, "The procedure blank has an invalid type."},
            {{"import-file", "-f", bteq}, "No procedure type exists named \"Bteq\""},
            {{"import-file", "-f", newer, "--force", "-n", "f"},
             "Incompatible versions. This build of Orvalin KEL CLI expects version 8.6.1.0 or older. The procedure "
             "file \"" +
                 newer + "\" is version 8.6.1.1"},
            {{"import-file", "-f", missing}, "The file " + missing + " does not exist"},
            {{"import-file", "-f", dir}, "The file system item " + dir + " is not a file"},
            {{"import-file", "-f", function, "--type", "Bteq"}, "'Bteq'"},
            {{"import-directory", "-d", missing}, "The directory " + missing + " does not exist"},
            {{"import-directory", "-d", function}, "The file system item " + function + " is not a directory"},
            {{"export", "-n", "f", "-f", existing},
             "The file " + existing + " already exists. Use --force to overwrite it."},
            {{"export", "-n", "f", "-f", dir, "--force"},
             "The file system item " + dir + " already exists and is not a file"},
            {{"export", "-n", "nope", "-f", missing}, "No procedure exists named \"nope\""},
            {{"show", "-n", "nope"}, "No procedure exists named \"nope\""},
            // A line longer than the repository's is refused before anything
            // is written: the old lines stay.
            {{"import-file", "-f", tooLong, "-n", "f", "--force", "--type", "function"},
             "Line 2 of the file \"" + tooLong +
                 "\" is longer than the 4000 characters the repository takes in a line"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.arguments[0] + " " + c.arguments[2] + " " + c.failure);
            const ProgramResult result = stand.Run(c.arguments);
            EXPECT_THAT(result.out, HasSubstr(c.failure)) << result.out;
            EXPECT_THAT(result.out, Not(HasSubstr("Completed successfully")));
        }
        EXPECT_EQ(stand.Counts(), before);
        EXPECT_FALSE(std::filesystem::exists(missing));
        EXPECT_EQ(ReadBytes(existing), "kept\n");
        EXPECT_EQ(*stand.check.Scalar(L"SELECT pl_line FROM " + stand.prefix + L"vq_pro_line WHERE pl_line_no = 2"),
                  L"select 1;\n");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
