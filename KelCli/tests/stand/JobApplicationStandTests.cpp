// The real program deploying a file-set application with a scheduler job of
// two tasks and a dependency, a parameter, a script language, an extended
// property out of scope and a group and project file, on the repository test
// stand in each form: new, then again under each Job_Exists and
// Parameter_Exists action, and with the job running.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Testing::DeploymentStand;
using ::testing::HasSubstr;
using Testing::WriteApplicationFile;

// Initialising this pointer makes the call before the test bodies run; the pointer itself is not
// used again.
const testing::Environment* const JobApplicationFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// The application JOBS 1 for the form; its folder.
std::filesystem::path WriteJobApplication(const StandForm& form)
{
    // The form's name is part of the folder's name, so the forms do not overwrite each other's
    // files. Emptying the folder first removes what an earlier run left there, such as an
    // options.xml.
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / ("jobs_application_" + form.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Oracle is recognised by its name and Teradata by a flag; whatever is neither is treated as
    // SQL Server, here and in the statements below.
    const bool oracle = form.name == "Oracle";
    const std::wstring letter = oracle ? L"O" : form.teradata ? L"T" : L"S";
    // The first two values, JOBS and 1, recur in the file names and in the program's --app-number
    // and --app-version arguments, so a change to either has to be made in all three places.
    WriteApplicationFile(folder / "app_id_JOBS_1.vqt",
                         {L"JOBS", L"1", L"8610", L"Job application", L"A job, its tasks and a parameter", letter,
                          L"8.6.1.0", L"8006001000"});
    // These three files have no content, but they are written so that the set is complete.
    WriteApplicationFile(folder / "app_del_JOBS_1.vqt", {});
    WriteApplicationFile(folder / "app_ext_JOBS_1.vqt", {});
    WriteApplicationFile(folder / "app_con_JOBS_1.vqt", {});
    WriteApplicationFile(folder / "app_obj_JOBS_1.vqt", {L"50;2001;jobs_nightly", L"53;2002;jobs_rate"});

    // Oracle statements name the job sequence; the others take the key
    // tokens (a SQL Server job's key is the sequence row made before it).
    const std::wstring nextKey = oracle ? L"vq_job_seq.nextval" : L"_VQ&JOBKEY_NEXT_";
    // In Oracle, currval returns what nextval last produced in the same session, so the job's
    // insert has to run before the statements that use this key, and on the same connection.
    const std::wstring currentKey = oracle ? L"vq_job_seq.currval" : L"_VQ&JOBKEY_CURRENT_";
    // The shared start of both task statements, left open after the object's key; each task
    // appends its name, types, order and closing bracket. The token names jobs_table, which is not
    // part of the application and must already be in the target repository.
    const std::wstring task =
        L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_wrk_task_ctrl (wtc_job_key, wtc_obj_key, wtc_name, wtc_type, "
        L"wtc_action_type, wtc_obj_type, wtc_order) VALUES (" +
        currentKey + L", _VQ&TASK#jobs_table#, ";
    // These statements do not depend on the job. The language token needs no existing language:
    // resolving it adds "Job's Lang", and the doubled quote is the SQL spelling of one. The
    // property token names a property that is not defined, so that statement is skipped and the
    // deployment goes on.
    std::vector<std::wstring> data{
        L"_VQ&SQL_ jobs_rate_VQ&PARAMETER_INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, "
        L"dss_parameter_value) VALUES "
        L"('jobs_rate', '5');",
        L"_VQ&SQL_ UPDATE _VQ&DATABASE_vq_scr_header SET sh_script_language_key = _VQ&SCRIPTLANG_'Job''s Lang' WHERE "
        L"sh_obj_key = "
        L"-1;",
        L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_ext_prop_value (epv_def_key, epv_obj_key, epv_value) VALUES "
        L"(_VQ&EXTPROPDEFKEY_3_NoSuchProperty, -1, 'x');",
    };
    // Only SQL Server needs this row, and it must come before the job, whose key is taken from it.
    if (!oracle && !form.teradata)
        data.push_back(L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_wrk_sequence (vq_date) VALUES (GETDATE());");
    // From here the order matters: the job makes the key, the tasks use it, and the dependency
    // comes last because it refers to both tasks.
    data.push_back(
        L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_wrk_job_ctrl (wjc_job_key, wjc_name, wjc_description) VALUES (" +
        nextKey + L", '_VQ&JOBNAME#jobs_nightly#', 'Nightly');");
    data.push_back(task + L"'load', 'T', 1, 5, 1);");
    data.push_back(task + L"'check', 'T', 2, 5, 2);");
    // The numbers in the two tokens stand for the tasks of order 1 and 2, "load" as parent and
    // "check" as child; the real task keys are known only once the tasks have been inserted.
    data.push_back(
        L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_wrk_dependency (wdp_job_key, wdp_parent_task_key, wdp_child_task_key) "
        L"VALUES (" +
        currentKey + L", _VQ&DEPENDS#1#, _VQ&DEPENDS#2#);");
    WriteApplicationFile(folder / "app_data_JOBS_1.vqt", data);
    // The first line names the group and its project; the other three place the table, the job and
    // the parameter in it. The names have to be the ones used in the statements above, since this
    // file refers to them by name only.
    WriteApplicationFile(
        folder / "app_map_JOBS_1.vqt",
        {L"_VQ&GROUP#Jobs Group#Jobs Project#", L"_VQ&OBJGROUPPROJECT#Jobs Group#Jobs Project#jobs_table#",
         L"_VQ&JOBGROUPPROJECT#Jobs Group#Jobs Project#jobs_nightly#",
         L"_VQ&PARAMETERGROUPPROJECT#Jobs Group#Jobs Project#jobs_rate#"});
    return folder;
}

// The files are written once, on construction, and each Deploy sends the same ones to the form's
// repository. Differences between deployments therefore come from the options and from what the
// repository already holds.
class JobApplication {
public:
    explicit JobApplication(const StandForm& form) : m_form(form), m_folder(WriteJobApplication(form)) {}

    // Deploys with the two actions ("" leaves both to their defaults); the
    // program's output.
    std::string Deploy(const std::string& jobAction = "", const std::string& parameterAction = "") const
    {
        std::vector<std::string> arguments{"deployment",      "deploy",    "--app-dir",     m_folder.string() + "/",
                                           "--app-number",    "JOBS",      "--app-version", "1",
                                           "--def-load-type", "hostscript"};
        // The job action decides whether there is an options file at all: with an empty one, a
        // parameter action given on its own would be ignored.
        if (!jobAction.empty()) {
            const auto options = m_folder / "options.xml";
            // The stream is a temporary that is closed at the end of this statement, so the file
            // is complete before the program starts. Opening it also truncates the options of the
            // previous deployment.
            std::ofstream(options, std::ios::binary)
                << "<?xml version=\"1.0\"?>\n<Application_Load_Options><Job_Exists>" << jobAction
                << "</Job_Exists><Parameter_Exists>" << parameterAction
                << "</Parameter_Exists></Application_Load_Options>\n";
            arguments.insert(arguments.end(), {"--options-location", "xml", "--options-file-name", options.string()});
        }
        // The exit code is not looked at; callers judge a deployment by its texts and the
        // repository. Standard output comes first and the error output after it, so the joined
        // text does not show how the two were interleaved.
        const auto result = KelCommandTest::RunOnStand(m_form, arguments);
        return result.out + result.err;
    }

private:
    StandForm m_form;
    std::filesystem::path m_folder;
};

// Turns each row into one string so that results can be compared as plain lists. A row of 1, NULL,
// 7 and NULL becomes "1 NULL 7 NULL".
std::vector<std::wstring> Column(const DeploymentStand& stand, const std::wstring& sql)
{
    std::vector<std::wstring> values;
    for (const Stand::Row& row : stand.check.Query(sql)) {
        std::wstring text;
        // The separator is added only once there is text, so an empty first value leaves no
        // leading space and cannot be seen in the result.
        for (const auto& value : row)
            text += (text.empty() ? L"" : L" ") + value.value_or(L"NULL");
        values.push_back(text);
    }
    return values;
}

// The deployments of one form follow on from each other: the first job's key, the parameter value
// set by hand and the retained rows are carried into the later steps, so their order is part of
// the test.
TEST(JobApplicationStand, TheJobItsTasksParameterAndProjectsUnderEachAction)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        const std::wstring p = stand.prefix;
        // projectRows reads the group, project and mapping tables whole, so rows left by something
        // else would appear among the expected ones.
        for (const wchar_t* table :
             {L"vq_obj_group", L"vq_obj_project", L"vq_pro_gro_map", L"vq_obj_pro_map", L"vq_wrk_dependency"})
            stand.Execute(L"DELETE FROM " + p + table);
        // This must come before the first deployment, because the job's tasks look the table up by
        // name.
        const int table = stand.InsertObject(L"jobs_table", 5);
        const JobApplication application(form);
        const auto jobs = [&] {
            return Column(stand, L"SELECT wjc_name FROM " + p + L"vq_wrk_job_ctrl ORDER BY wjc_name");
        };
        // A job that does not exist gives an empty string, which differs from any real key.
        const auto jobKey = [&](const std::wstring& name) {
            return stand.check
                .Scalar(L"SELECT wjc_job_key FROM " + p + L"vq_wrk_job_ctrl WHERE wjc_name = '" + name + L"'")
                .value_or(L"");
        };
        const auto tasksOf = [&](const std::wstring& key) {
            return Column(stand, L"SELECT wtc_name, wtc_obj_key FROM " + p + L"vq_wrk_task_ctrl WHERE wtc_job_key = " +
                                     key + L" ORDER BY wtc_order");
        };
        // The joins count a dependency only if its parent is a task of order 1 and its child one
        // of order 2. A reversed pair, or keys left over from deleted tasks, would give "0".
        const auto dependenciesOf = [&](const std::wstring& key) {
            return stand.check
                .Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_wrk_dependency d JOIN " + p +
                        L"vq_wrk_task_ctrl a ON a.wtc_task_key = d.wdp_parent_task_key AND a.wtc_order = 1 JOIN " + p +
                        L"vq_wrk_task_ctrl b ON b.wtc_task_key = d.wdp_child_task_key AND b.wtc_order = 2 WHERE "
                        L"d.wdp_job_key = " +
                        key)
                .value_or(L"");
        };
        // The pattern also catches the name a renamed parameter gets, jobs_rate_1, so a copy that
        // should not be there is noticed as well.
        const auto parameters = [&] {
            return Column(stand, L"SELECT dss_parameter_name, dss_parameter_value FROM " + p +
                                     L"dss_parameter WHERE dss_parameter_name LIKE 'jobs_rate%' ORDER BY 1");
        };
        // Strings the rows of four queries together in a fixed order: groups, projects, their
        // pairing, and then what is mapped to a project.
        const auto projectRows = [&] {
            std::vector<std::wstring> rows;
            for (const std::wstring& sql :
                 {L"SELECT og_group_key, og_description FROM " + p + L"vq_obj_group",
                  L"SELECT op_project_key, op_description FROM " + p + L"vq_obj_project",
                  L"SELECT pgm_group_key, pgm_project_key FROM " + p + L"vq_pro_gro_map",
                  L"SELECT opm_project_key, opm_obj_key, opm_job_key, opm_parameter_name FROM " + p +
                      L"vq_obj_pro_map ORDER BY opm_obj_key, opm_job_key"})
                for (const std::wstring& row : Column(stand, sql))
                    rows.push_back(row);
            return rows;
        };
        const std::wstring tableKey = std::to_wstring(table);

        // New: the job with its two tasks and their dependency, the
        // parameter, the language, and the group and project mapping all three.
        std::string out = application.Deploy();
        EXPECT_THAT(out, HasSubstr("Deploying the application succeeded"));
        EXPECT_THAT(out, HasSubstr("Adding Parameter jobs_rate"));
        EXPECT_THAT(out, HasSubstr("Script language does not exist. Adding new language Job's Lang"));
        EXPECT_THAT(out, HasSubstr("Skipping import of Extended Property with variable name NoSuchProperty, because "
                                   "it is either not defined or is not in scope."));
        EXPECT_EQ(jobs(), std::vector<std::wstring>{L"jobs_nightly"});
        // Kept for the rest of the form's run: Update and Rename are told apart by which job holds
        // this key afterwards.
        const std::wstring key = jobKey(L"jobs_nightly");
        // Both tasks carry the key of jobs_table, so the token in each statement was replaced by
        // the key this repository gave the object.
        EXPECT_EQ(tasksOf(key), (std::vector<std::wstring>{L"load " + tableKey, L"check " + tableKey}));
        EXPECT_EQ(dependenciesOf(key), L"1");
        EXPECT_EQ(parameters(), std::vector<std::wstring>{L"jobs_rate 5"});
        EXPECT_EQ(
            stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_script_language WHERE sl_name = 'Job''s Lang'"),
            L"1");
        // Group and project both have key 1, hence the pair "1 1". Each of the last three rows
        // fills just one of object, job and parameter and leaves the other two NULL.
        const std::vector<std::wstring> mapped{L"1 Jobs Group",
                                               L"1 Jobs Project",
                                               L"1 1",
                                               L"1 " + tableKey + L" NULL NULL",
                                               L"1 NULL " + key + L" NULL",
                                               L"1 NULL NULL jobs_rate"};
        EXPECT_EQ(projectRows(), mapped);

        // Update: the job keeps its key and gets its tasks again; the
        // parameter is replaced; the group and project file adds nothing.
        out = application.Deploy("Update", "Update");
        EXPECT_THAT(out, HasSubstr("The existing Job has been updated."));
        EXPECT_THAT(out, HasSubstr("Updating Parameter jobs_rate"));
        EXPECT_EQ(jobs(), std::vector<std::wstring>{L"jobs_nightly"});
        EXPECT_EQ(jobKey(L"jobs_nightly"), key);
        // Two tasks and not four: the old ones were removed before the incoming ones were
        // inserted.
        EXPECT_EQ(tasksOf(key).size(), 2u);
        EXPECT_EQ(dependenciesOf(key), L"1");
        EXPECT_EQ(parameters(), std::vector<std::wstring>{L"jobs_rate 5"});
        // The language exists by now, so the token finds it and does not add a second one.
        EXPECT_EQ(
            stand.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_script_language WHERE sl_name = 'Job''s Lang'"),
            L"1");
        EXPECT_EQ(projectRows(), mapped);

        // Retain: nothing of the job or the parameter is executed.
        stand.Execute(L"UPDATE " + p +
                      L"dss_parameter SET dss_parameter_value = '6' WHERE dss_parameter_name = 'jobs_rate'");
        // The stored value is now 6 while the application still brings 5, so a retained parameter
        // can be told from a replaced one.
        out = application.Deploy("Retain", "Retain");
        EXPECT_THAT(out, HasSubstr("The existing Job has been retained."));
        EXPECT_THAT(out, HasSubstr("Retained"));
        EXPECT_EQ(tasksOf(key).size(), 2u);
        EXPECT_EQ(dependenciesOf(key), L"1");
        EXPECT_EQ(parameters(), std::vector<std::wstring>{L"jobs_rate 6"});

        // A running job is kept whatever the action.
        stand.Execute(L"INSERT INTO " + p + L"vq_wrk_job_run (wjr_job_key, wjr_name, wjr_status) VALUES (" + key +
                      L", 'jobs_nightly', 'R')");
        // The parameter stays on Retain in both deployments with the running job, so its value of
        // 6 survives for the Rename step.
        out = application.Deploy("Update", "Retain");
        EXPECT_THAT(out, HasSubstr("The existing Job has been retained, it is running and cannot be deleted."));
        out = application.Deploy("Rename", "Retain");
        EXPECT_THAT(out, HasSubstr("The existing Job has been retained. It is running and cannot be renamed."));
        EXPECT_EQ(jobs(), std::vector<std::wstring>{L"jobs_nightly"});
        EXPECT_EQ(tasksOf(key).size(), 2u);
        // Without this the job would still count as running, and the next deployment could not
        // rename it.
        stand.Execute(L"DELETE FROM " + p + L"vq_wrk_job_run");

        // Rename: the existing job and parameter move aside; the incoming
        // ones keep their names.
        out = application.Deploy("Rename", "Rename");
        EXPECT_THAT(out, HasSubstr("The existing Job 'jobs_nightly' has been renamed to 'jobs_nightly_1'."));
        EXPECT_THAT(out, HasSubstr("Existing Parameter jobs_rate has been renamed to jobs_rate_1"));
        EXPECT_EQ(jobs(), (std::vector<std::wstring>{L"jobs_nightly", L"jobs_nightly_1"}));
        // The old job keeps its key under the new name, so what refers to it by key still does;
        // the incoming job gets a key of its own, with its own tasks and dependency.
        EXPECT_EQ(jobKey(L"jobs_nightly_1"), key);
        const std::wstring newKey = jobKey(L"jobs_nightly");
        EXPECT_NE(newKey, key);
        EXPECT_EQ(tasksOf(newKey).size(), 2u);
        EXPECT_EQ(dependenciesOf(newKey), L"1");
        // The value 6 moved aside with the old parameter, and the incoming one has the
        // application's 5.
        EXPECT_EQ(parameters(), (std::vector<std::wstring>{L"jobs_rate 5", L"jobs_rate_1 6"}));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
