// The "script" commands of the real program on the repository test stand,
// in each RDBMS form: scripts of the built-in types and of a host script
// language are imported with their rows, listed by their types' names,
// shown and exported; an unknown type or a change of type is refused with
// nothing written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

const std::vector<const wchar_t*> ScriptTables = {L"vq_obj_object",         L"vq_scr_header",       L"vq_scr_line",
                                                  L"vq_scr_header_v",       L"vq_scr_line_v",       L"vq_obj_versions",
                                                  L"vq_table_attributes_v", L"vq_kel_api_audit_log"};

class ScriptStand : public StandRepository {
public:
    explicit ScriptStand(const StandForm& form)
        : StandRepository(form, {L"vq_obj_object", L"vq_scr_header", L"vq_scr_line", L"vq_scr_header_v",
                                 L"vq_scr_line_v", L"vq_obj_versions", L"vq_table_attributes", L"vq_table_attributes_v",
                                 L"vq_kel_api_audit_log", L"vq_script_language"}),
          m_form(form)
    {}

    ProgramResult Run(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), "script");
        return RunOnStand(m_form, arguments);
    }

    std::int64_t Count(const std::wstring& table, const std::wstring& where = L"") const
    {
        return std::stoll(*check.Scalar(L"SELECT COUNT(*) FROM " + prefix + table + where));
    }

    std::map<std::wstring, std::int64_t> Counts() const
    {
        std::map<std::wstring, std::int64_t> counts;
        for (const wchar_t* table : ScriptTables)
            counts[table] = Count(table);
        return counts;
    }

    // (sh_type, sh_script_language_key) of the script.
    Stand::Row Type(const std::wstring& name) const
    {
        return check
            .Query(L"SELECT sh_type, sh_script_language_key FROM " + prefix + L"vq_scr_header WHERE sh_name = '" +
                   name + L"'")
            .at(0);
    }

    std::string Connection() const
    {
        return Utf16ToUtf8(m_form.dsn) + (m_form.database.empty() ? "" : " [" + Utf16ToUtf8(m_form.database) + "]") +
               " (64bit)";
    }

private:
    StandForm m_form;
};

using KelCommandTest::ExpectSucceeded;

std::string ScriptTag(const std::string& type)
{
    return "# ScriptVersion:1 MinVersion:8610 MaxVersion:9999 TargetType:Any ModelType:Any ScriptType:" + type;
}

TEST(ScriptStandProgram, ImportsListsShowsAndExports)
{
    TempDir folder;
    const auto file = [&](const std::string& name, const std::string& bytes) {
        WriteBytes(folder / name, bytes);
        return (folder / name).string();
    };
    const std::string plain = file("load.ps1", "copy a b\r\necho done\r\n");
    const std::string unix = file("unix.sh", ScriptTag("unix") + "\nls -l\n");
    const std::string python = file("py.txt", ScriptTag("Python 3") + "\nprint('x')\n");

    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        ScriptStand stand(form);
        stand.check.Execute(L"INSERT INTO " + stand.prefix +
                            L"vq_script_language (sl_key, sl_name, sl_description, "
                            L"sl_file_extension, sl_command) VALUES (41, 'Python 3', 'py', 'py', 'python')");

        // Without a type and a tag: Windows.
        ExpectSucceeded(stand.Run({"import-file", "-f", plain}),
                        "The file \"" + plain + "\" was read and inserted into " + stand.Connection());
        EXPECT_EQ(stand.Type(L"load"), (Stand::Row{L"W", std::nullopt}));
        ExpectSucceeded(stand.Run({"import-file", "-f", unix, "-n", "lister"}),
                        "The file \"" + unix + "\" was read and inserted into " + stand.Connection() +
                            ". The value \"lister\" was used to name it.");
        EXPECT_EQ(stand.Type(L"lister"), (Stand::Row{L"U", std::nullopt}));
        // A host language by its name: X with the language's key.
        ExpectSucceeded(stand.Run({"import-file", "-f", python}),
                        "The file \"" + python + "\" was read and inserted into " + stand.Connection());
        EXPECT_EQ(stand.Type(L"py"), (Stand::Row{L"X", L"41"}));
        EXPECT_EQ(stand.Count(L"vq_obj_object", L" WHERE oo_type_key = 3"), 3);
        EXPECT_EQ(stand.Count(L"vq_obj_versions",
                              L" WHERE ov_version_description = 'Auto version on Import of "
                              L"script ' AND ov_obj_type_key = 3"),
                  3);
        EXPECT_EQ(stand.Count(L"vq_scr_header_v"), 3);
        EXPECT_EQ(stand.Count(L"vq_scr_line_v"), 6);

        const ProgramResult list = stand.Run({"list-all"});
        ExpectSucceeded(list, "Listing all scripts succeeded");
        EXPECT_THAT(list.out, HasSubstr("Field \"Name\" -> [load]\n\t\tField \"Type\" -> [Windows]\n"));
        EXPECT_THAT(list.out, HasSubstr("Field \"Name\" -> [lister]\n\t\tField \"Type\" -> [Unix]\n"));
        EXPECT_THAT(list.out, HasSubstr("Field \"Name\" -> [py]\n\t\tField \"Type\" -> [Python 3]\n"));

        const ProgramResult types = stand.Run({"list-types"});
        ExpectSucceeded(types, "Listing all script types succeeded");
        std::string expected = "Record Set: \"Script Types\"\n";
        for (const char* name : {"Block", "Windows", "Unix", "OLAP (XML/A)", "PowerShell (32-bit)", "Python 3"})
            expected += "\tRecord: \"Script Type\"\n\t\tField \"Name\" -> [" + std::string(name) + "]\n";
        EXPECT_THAT(types.out, HasSubstr(expected));

        const ProgramResult show = stand.Run({"show", "-n", "LOAD"});
        ExpectSucceeded(show, "Showing the script succeeded");
        EXPECT_THAT(show.out, HasSubstr("Record Set: \"Script\"\n\tRecord: \"Script Contents\"\n\t\tField "
                                        "\"Contents\" -> [copy a b\r\necho done\r\n]"));

        const std::string exported = (folder / (form.name + ".ps1")).string();
        ExpectSucceeded(stand.Run({"export", "-n", "load", "-f", exported}),
                        "A script's content from " + stand.Connection() + " was read and written into the file \"" +
                            exported + "\"");
        EXPECT_EQ(ReadBytes(exported), "copy a b\r\necho done\r\n");

        // Again over the host-language script, the type given in another case.
        ExpectSucceeded(stand.Run({"import-file", "-f", python, "--force", "--type", "PYTHON 3"}),
                        "The file \"" + python + "\" was read and inserted into " + stand.Connection());
        EXPECT_EQ(stand.Count(L"vq_obj_object", L" WHERE oo_type_key = 3"), 3);
        EXPECT_EQ(stand.Count(L"vq_obj_versions"), 4);

        const auto audit =
            stand.check.Query(L"SELECT kaal_name FROM " + stand.prefix + L"vq_kel_api_audit_log ORDER BY kaal_key");
        EXPECT_EQ(audit, (std::vector<Stand::Row>{{L"ScriptImportFileCommand"},
                                                  {L"ScriptImportFileCommand"},
                                                  {L"ScriptImportFileCommand"},
                                                  {L"ScriptListAllCommand"},
                                                  {L"ScriptListTypesCommand"},
                                                  {L"ScriptShowCommand"},
                                                  {L"ScriptExportCommand"},
                                                  {L"ScriptImportFileCommand"}}));
    }
}

TEST(ScriptStandProgram, UnknownTypesAndTypeChangesAreRefusedWithNothingWritten)
{
    TempDir folder;
    const auto file = [&](const std::string& name, const std::string& bytes) {
        WriteBytes(folder / name, bytes);
        return (folder / name).string();
    };
    const std::string plain = file("load.ps1", "echo 1\n");
    const std::string tagged = file("tagged.ps1", ScriptTag("Perl") + "\n");
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        ScriptStand stand(form);
        ExpectSucceeded(stand.Run({"import-file", "-f", plain}),
                        "The file \"" + plain + "\" was read and inserted into " + stand.Connection());
        const auto before = stand.Counts();
        const struct {
            std::vector<std::string> arguments;
            std::string failure;
        } cases[] = {
            {{"import-file", "-f", plain, "--type", "Cobol"}, "No script type exists named \"Cobol\""},
            {{"import-file", "-f", tagged}, "No script type exists named \"Perl\""},
            {{"import-file", "-f", plain}, "The script load already exists. Use --force to overwrite it."},
            {{"import-file", "-f", plain, "--force", "--type", "unix"},
             "The script load already exists as type \"Windows\". Cannot change it to type \"Unix\"."},
            {{"export", "-n", "nope", "-f", (folder / "x.ps1").string()}, "No script exists named \"nope\""},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.failure);
            const ProgramResult result = stand.Run(c.arguments);
            EXPECT_THAT(result.out, HasSubstr(c.failure)) << result.out;
            EXPECT_THAT(result.out, Not(HasSubstr("Completed successfully")));
        }
        EXPECT_EQ(stand.Counts(), before);
    }
}

// JSON text of a value: quotes, backslashes and line ends escaped.
std::string JsonText(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return escaped;
}

// The life cycle in the two document modes, one batch file per mode so that
// its lines share one program and one connection: an import, the scripts and
// the types listed, a show, an export and an import refused. JSON on one
// RDBMS form and XML on another.
TEST(ScriptStandProgram, LifeCycleInJsonAndXmlOutput)
{
    TempDir folder;
    const std::string content = ScriptTag("Python 3") + "\nprint('x')\n";
    WriteBytes(folder / "py.txt", content);
    const std::string python = (folder / "py.txt").string();
    const auto forms = Dao::Testing::StandForms();
    const auto& stand = Stand::Stand();

    for (const std::string mode : {"Json", "Xml"}) {
        SCOPED_TRACE(mode);
        const StandForm& form = forms.at(mode == "Json" ? 0 : forms.size() - 1);
        ScriptStand repository(form);
        repository.check.Execute(L"INSERT INTO " + repository.prefix +
                                 L"vq_script_language (sl_key, sl_name, sl_description, "
                                 L"sl_file_extension, sl_command) VALUES (41, 'Python 3', 'py', 'py', 'python')");
        const std::string exported = (folder / (mode + ".py")).string();
        std::string login = "\"meta-dsn\": \"" + JsonText(Utf16ToUtf8(form.dsn)) +
                            "\", \"meta-dsn-arch\": \"64\", \"meta-user-name\": \"" +
                            JsonText(Utf16ToUtf8(stand.user)) + "\", \"meta-password\": \"" +
                            JsonText(Utf16ToUtf8(stand.password)) + "\"";
        if (!form.database.empty())
            login += ", \"meta-database\": \"" + JsonText(Utf16ToUtf8(form.database)) + "\"";
        std::string lines;
        for (const std::string& line :
             {"script import-file -f " + python, std::string("script list-all"), std::string("script list-types"),
              std::string("script show -n PY"), "script export -n py -f " + exported,
              "script import-file -f " + python + " --force --type Cobol"})
            lines += (lines.empty() ? "\"" : ", \"") + JsonText(line) + "\"";
        WriteBytes(folder / "batch.json", "{\"Metadata Repository\": {" + login +
                                              "}, \"Common Options\": {\"output-mode\": \"" + mode +
                                              "\"}, \"Commands\": [" + lines + "]}");
        KelTest::ProgramRun run;
        run.arguments = {"batch", "execute", "-f", (folder / "batch.json").string()};
        run.stdinMode = KelTest::StdInMode::TextThenKeepOpen;
        const ProgramResult result = KelTest::RunProgram(run);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.err;

        const std::string imported =
            "The file \"" + python + "\" was read and inserted into " + repository.Connection();
        const std::string written = "A script's content from " + repository.Connection() +
                                    " was read and written into the file \"" + exported + "\"";
        const std::string refused = "No script type exists named \"Cobol\"";
        const bool json = mode == "Json";
        const auto field = [json](const std::string& name, const std::string& value) {
            return json ? "{\"Name\":\"" + name + "\",\"Value\":\"" + JsonText(value) + "\"}"
                        : "<Field><Name>" + name + "</Name><Value>" + value + "</Value></Field>";
        };
        const auto record = [json](const std::string& name, const std::string& fields) {
            return json ? "{\"Fields\":[" + fields + "],\"Record\":\"" + name + "\"}"
                        : "<Record><Name>" + name + "</Name><Fields>" + fields + "</Fields></Record>";
        };
        const auto recordSet = [json](const std::string& name, const std::string& records) {
            return json ? "{\"Record Set\":\"" + name + "\",\"Records\":[" + records + "]}"
                        : "<RecordSet><Name>" + name + "</Name><Records>" + records + "</Records></RecordSet>";
        };
        const auto success = [json](const std::string& message) {
            return json ? "{\"Information\":[\"" + JsonText(message) + "\"],\"Result\":\"Success\"}"
                        : "<Result><Result>Success</Result><Information>" + message + "</Information></Result>";
        };
        std::string types;
        for (const char* name : {"Block", "Windows", "Unix", "OLAP (XML/A)", "PowerShell (32-bit)", "Python 3"})
            types += (types.empty() || !json ? "" : ",") + record("Script Type", field("Name", name));
        const std::vector<std::string> expected{
            success("The file \"" + python + "\" was read and inserted into " + repository.Connection()),
            success("Listing all scripts succeeded"),
            recordSet("Scripts", record("Script", field("Name", "py") + (json ? "," : "") + field("Type", "Python 3"))),
            success("Listing all script types succeeded"),
            recordSet("Script Types", types),
            success("Showing the script succeeded"),
            recordSet("Script", record("Script Contents", field("Contents", content))),
            success("A script's content from " + repository.Connection() + " was read and written into the file \"" +
                    exported + "\""),
            json ? "{\"Error Message\":\"No script type exists named \\\"Cobol\\\"\",\"Result\":\"Failure\"}"
                 : "<Result><Result>Failure</Result><ErrorMessage>No script type exists named \"Cobol\"</ErrorMessage>"
                   "</Result>",
            success("Finished executing the file \"" + (folder / "batch.json").string() + "\""),
        };
        std::size_t at = 0;
        for (const std::string& part : expected) {
            const std::size_t found = result.out.find(part, at);
            EXPECT_NE(found, std::string::npos) << "expected in order [" << part << "] in:\n" << result.out.substr(at);
            if (found != std::string::npos)
                at = found + part.size();
        }
        EXPECT_EQ(ReadBytes(exported), content);
        EXPECT_EQ(repository.Type(L"py"), (Stand::Row{L"X", L"41"}));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
