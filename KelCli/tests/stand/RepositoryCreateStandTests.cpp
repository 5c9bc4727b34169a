// "repository create" run as a user would, on an empty stand database in each
// RDBMS form, in one batch with the commands that look at the result: the
// repository is there, a second create is refused, the default connections
// and the supplied templates are listed, and the supplied applications are
// found in the program's folder. The rows the creation wrote are checked
// directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/Registry.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/tests/program/ProgramRunner.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/TestIsolation.h"

namespace {

using KelCommandTest::HumanField;
using KelCommandTest::StandDescription;
using Orvalin::Dao::Testing::StandForm;
using testing::HasSubstr;
using testing::Not;

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The program's log files; each run writes one of its own.
std::set<std::string> ProgramLogFiles()
{
    std::set<std::string> files;
    const char* data = std::getenv("KEL_PROGRAM_DATA");
    const std::filesystem::path folder = std::filesystem::path(data ? data : "") / "Orvalin" / "Work";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind("VqlKelCli_", 0) == 0)
            files.insert(entry.path().string());
    }
    return files;
}

// The lines of the log files written since `before`.
std::vector<std::string> NewLogLines(const std::set<std::string>& before)
{
    std::vector<std::string> lines;
    for (const std::string& file : ProgramLogFiles()) {
        if (before.count(file) != 0)
            continue;
        std::ifstream stream(file);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
    }
    EXPECT_FALSE(lines.empty()) << "the program wrote no log";
    return lines;
}

// The supplied applications deployed on the form, in order, with its number.
std::vector<std::string> SuppliedApplications(const StandForm& form)
{
    if (form.teradata)
        return {"base_1", "templates", "dv2templates"};
    return {"base_1", "templates", "dv2templates", "sbftemplates"};
}

std::string SuppliedNumber(const StandForm& form)
{
    return form.teradata ? "TERT" : form.name == "Oracle" ? "VQLT" : "SQLT";
}

// The program's folder of supplied applications.
std::string ApplicationFolder()
{
    return (std::filesystem::path(KelTest::KelCliPath()).parent_path() / "Application").string();
}

// A folder with the program (a hard link, so that it finds its folders
// here), the real definition files and an empty folder of applications.
class ProgramWithoutApplications {
public:
    ProgramWithoutApplications()
        : m_folder(std::filesystem::path(KelTest::ScratchFolder()) / "program-without-applications")
    {
        const std::filesystem::path built = std::filesystem::path(KelTest::KelCliPath()).parent_path();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "Application");
        std::filesystem::create_hard_link(built / "KelCli", m_folder / "KelCli");
        std::filesystem::create_directory_symlink(built / "Administrator", m_folder / "Administrator");
    }
    ~ProgramWithoutApplications()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ProgramWithoutApplications(const ProgramWithoutApplications&) = delete;
    ProgramWithoutApplications& operator=(const ProgramWithoutApplications&) = delete;

    std::string Program() const { return (m_folder / "KelCli").string(); }
    std::string ApplicationFolder() const { return (m_folder / "Application").string(); }

private:
    std::filesystem::path m_folder;
};

}  // namespace

TEST(RepositoryCreateStand, EachFormCreatesARepositoryThatTheOtherCommandsFind)
{
    using namespace Orvalin::Stand;
    const StandInfo& stand = Stand();
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        EmptyDatabase empty;
        const std::string description = StandDescription(form);
        // Deployment options in the user's settings store are not the
        // supplied applications': with them a deployment would record its
        // DDL in this file.
        const std::filesystem::path ddlFile = std::filesystem::path(KelTest::ScratchFolder()) / "registry-ddl.sql";
        const auto options =
            Orvalin::Registry::CurrentUserKey::Instance()->CreateKey(L"Software\\Orvalin\\Setup Administration");
        options->NewValue(L"App_DDL_File")->SetString(L"Y");
        options->NewValue(L"App_DDL_FileName")->SetString(Orvalin::Utf8ToUtf16(ddlFile.string()));

        const std::set<std::string> logsBefore = ProgramLogFiles();
        const std::string out = KelCommandTest::RunBatchOnStand(
            form,
            {"repository create --tns tns_name --tdpid tdpid_name", "repository exists", "repository create",
             "connection list-all", "template list-all", "deployment list-all --path-name " + ApplicationFolder()});
        Orvalin::Registry::CurrentUserKey::Instance()->DeleteKey(L"Software\\Orvalin\\Setup Administration");
        const std::vector<std::string> log = NewLogLines(logsBefore);
        // Every statement of the creation succeeded.
        for (const std::string& line : log) {
            // A statement of a supplied application that failed.
            EXPECT_THAT(line, Not(testing::ContainsRegex("Deployment Information=\\[.*ReturnCode = -?[0-9]"))) << line;
            EXPECT_THAT(line, Not(HasSubstr("Suffered"))) << line;
            EXPECT_THAT(line, Not(testing::ContainsRegex("[1-9][0-9]* (create |compile )?statements returned failure")))
                << line;
        }
        EXPECT_THAT(out, HasSubstr("Successfully created a new metadata repository at the DSN " + description));
        EXPECT_THAT(out, Not(HasSubstr("not installed")));
        EXPECT_FALSE(std::filesystem::exists(ddlFile)) << "the settings store's deployment options were used";

        // Each supplied application was deployed, in order, and said so.
        std::size_t at = 0;
        for (const std::string& name : SuppliedApplications(form)) {
            const std::string application = "[" + SuppliedNumber(form) + "][" + name + "]";
            for (const std::string& text :
                 {"About to deploy application " + application,
                  "Successfully deployed application " + application + " to \"" + description + "\""}) {
                const auto found =
                    std::find_if(log.begin() + static_cast<std::ptrdiff_t>(at), log.end(),
                                 [&](const std::string& line) { return line.find(text) != std::string::npos; });
                EXPECT_NE(found, log.end()) << text;
                if (found != log.end())
                    at = static_cast<std::size_t>(found - log.begin());
            }
        }
        EXPECT_EQ(Occurrences(out, "Record: \"app_id_" + SuppliedNumber(form) + "_"), SuppliedApplications(form).size())
            << out;
        for (const std::string& name : SuppliedApplications(form))
            EXPECT_THAT(out, HasSubstr("Record: \"app_id_" + SuppliedNumber(form) + "_" + name + ".vqt\"")) << out;
        // The templates.
        for (const char* name :
             {"kel_create_table", "kel_truncate_table", "kel_dv2_hash_key", "kel_dv2_satellite_change"})
            EXPECT_THAT(out, HasSubstr(name)) << out;
        EXPECT_EQ(out.find("kel_sbf_update") == std::string::npos, form.teradata) << out;
        EXPECT_THAT(out, HasSubstr(HumanField("Exists", "true")));
        EXPECT_EQ(Occurrences(out, "A metadata repository already exists at the DSN " + description), 1u) << out;
        EXPECT_EQ(Occurrences(out, "Successfully created a new metadata repository"), 1u) << out;
        for (const char* name : {"DataWarehouse", "Tutorial (OLTP)", "Windows"})
            EXPECT_THAT(out, HasSubstr(HumanField("Name", name))) << out;

        OdbcConnection db(form.dsn, stand.user, stand.password);
        const std::wstring prefix = form.teradata ? form.database + L"." : L"";
        const auto scalar = [&](const std::wstring& query) {
            return Orvalin::Utf16ToUtf8(db.Scalar(query).value_or(L"NULL"));
        };
        // The settings row and the defaults row.
        const std::string expectedDatabase =
            form.teradata ? Orvalin::Utf16ToUtf8(form.database) : Orvalin::Utf16ToUtf8(form.dsn);
        EXPECT_EQ(scalar(L"SELECT meta_database FROM " + prefix + L"vq_meta"), expectedDatabase);
        EXPECT_EQ(scalar(L"SELECT meta_flags FROM " + prefix + L"vq_meta"), "~COY-Y-12CO;");
        // The default user and the login of the supplied applications' deployments.
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_user_adm"), "2");
        EXPECT_EQ(
            scalar(L"SELECT ta_text_3 FROM " + prefix + L"vq_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'M'"),
            "<EOS>");
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_ext_prop_scope"), "29");
        // The function sets, the procedures, the connections with their objects.
        EXPECT_EQ(scalar(L"SELECT COUNT(DISTINCT mdf_set_name) FROM " + prefix + L"vq_meta_db_functions"), "10");
        EXPECT_NE(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_obj_object WHERE oo_type_key = 1"), "0");
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_dbc_connect c JOIN " + prefix +
                         L"vq_obj_object o ON o.oo_obj_key = c.dc_obj_key AND o.oo_name = c.dc_name WHERE "
                         L"o.oo_type_key = 11"),
                  "3");
        // One application record per supplied application, and the
        // parameters of the starting application.
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_app"),
                  std::to_string(SuppliedApplications(form).size()));
        for (const std::string& name : SuppliedApplications(form)) {
            EXPECT_EQ(scalar(L"SELECT ap_status FROM " + prefix + L"vq_app WHERE ap_identifier = '" +
                             Orvalin::Utf8ToUtf16(SuppliedNumber(form)) + L"' AND ap_version = '" +
                             Orvalin::Utf8ToUtf16(name) + L"'"),
                      "Completed")
                << name;
        }
        EXPECT_EQ(scalar(L"SELECT dss_parameter_value FROM " + prefix +
                         L"dss_parameter WHERE dss_parameter_name = 'kel_repository_origin'"),
                  "base_1");
        // The DSS tables and columns at their option group's defaults, the
        // file name table on Teradata alone, the count column elsewhere.
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_meta_names WHERE mn_object LIKE 'dss%'"), "13");
        for (const wchar_t* column : {L"dss_create_time", L"dss_version", L"dss_current_flag", L"dss_batch_table"})
            EXPECT_EQ(scalar(L"SELECT mn_name FROM " + prefix + L"vq_meta_names WHERE mn_object = '" +
                             std::wstring(column) + L"' AND mn_default = 'Y'"),
                      Orvalin::Utf16ToUtf8(column));
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_meta_names WHERE mn_object = 'dss_file_name'"),
                  form.teradata ? "1" : "0");
        // Every template line belongs to the template of its header (no
        // set-based templates on Teradata).
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_tem_header h JOIN " + prefix +
                         L"vq_obj_object o ON o.oo_obj_key = h.th_obj_key AND o.oo_name = h.th_name WHERE "
                         L"o.oo_type_key = 4"),
                  form.teradata ? "4" : "5");
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_tem_line l JOIN " + prefix +
                         L"vq_tem_header h ON h.th_obj_key = l.tl_obj_key"),
                  form.teradata ? "6" : "8");
        // The warehouse connection names the server the RDBMS takes.
        const std::string warehouse =
            scalar(L"SELECT dc_database_id FROM " + prefix + L"vq_dbc_connect WHERE dc_name = 'DataWarehouse'");
        EXPECT_EQ(warehouse, form.name == "Oracle" ? "tns_name" : form.teradata ? "tdpid_name" : "");
    }
}

TEST(RepositoryCreateStand, WithoutTheSuppliedApplicationsTheCreationEndsAtTheStartingApplication)
{
    const StandForm form = Orvalin::Dao::Testing::StandForms().front();
    Orvalin::Stand::EmptyDatabase empty;
    ProgramWithoutApplications program;
    KelTest::ProgramRun run;
    run.program = program.Program();
    run.arguments = {"repository", "create"};
    for (auto& option : KelCommandTest::StandLogin(form))
        run.arguments.push_back(option);
    const KelTest::ProgramResult result = KelTest::RunProgram(run);
    EXPECT_THAT(result.out + result.err, HasSubstr("Deployment error: File IO error: Unable to open the file \"" +
                                                   program.ApplicationFolder() + "/app_id_SQLT_base_1.vqt\""));
    EXPECT_THAT(result.out, Not(HasSubstr("Successfully created")));
}

TEST(RepositoryCreateStand, UpgradeDeploysTheTemplateApplicationsAgain)
{
    const StandForm form = Orvalin::Dao::Testing::StandForms().front();
    Orvalin::Stand::EmptyDatabase empty;
    KelCommandTest::RunBatchOnStand(form, {"repository create"});
    const Orvalin::Stand::StandInfo& stand = Orvalin::Stand::Stand();
    Orvalin::Stand::OdbcConnection db(form.dsn, stand.user, stand.password);
    // Name, key and line count of every template.
    const auto templates = [&db] {
        return db.Query(
            L"SELECT h.th_name, h.th_obj_key, (SELECT COUNT(*) FROM vq_tem_line l WHERE l.tl_obj_key = "
            L"h.th_obj_key) FROM vq_tem_header h ORDER BY h.th_name");
    };
    const auto before = templates();
    ASSERT_EQ(before.size(), 5u);
    // A DSS name the repository lost is written again; one it changed stays.
    db.Execute(L"DELETE FROM vq_meta_names WHERE mn_object = 'dss_current_flag'");
    db.Execute(L"UPDATE vq_meta_names SET mn_name = 'row_version' WHERE mn_object = 'dss_version'");
    const std::set<std::string> logsBefore = ProgramLogFiles();
    const std::string out = KelCommandTest::RunBatchOnStand(form, {"repository upgrade --install-templates"});
    EXPECT_THAT(out, HasSubstr("Successfully upgraded an existing metadata repository")) << out;
    std::string log;
    for (const std::string& line : NewLogLines(logsBefore))
        log += line + "\n";
    for (const std::string name : {"templates", "dv2templates", "sbftemplates"}) {
        EXPECT_THAT(log, HasSubstr("About to deploy application [SQLT][" + name + "]"));
        EXPECT_THAT(log, HasSubstr("Successfully deployed application [SQLT][" + name + "] to \"" +
                                   KelCommandTest::StandDescription(form) + "\""));
    }
    EXPECT_THAT(log, Not(HasSubstr("[SQLT][base_1]")));
    // Each template was replaced under its key, once.
    EXPECT_EQ(templates(), before);
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM vq_obj_object WHERE oo_type_key = 4"), L"5");
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM vq_app WHERE ap_status = 'Completed'"), L"7");
    EXPECT_EQ(db.Scalar(L"SELECT mn_name FROM vq_meta_names WHERE mn_object = 'dss_current_flag'"),
              L"dss_current_flag");
    EXPECT_EQ(db.Scalar(L"SELECT mn_name FROM vq_meta_names WHERE mn_object = 'dss_version'"), L"row_version");
}
