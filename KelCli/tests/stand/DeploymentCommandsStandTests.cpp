// The "deployment" commands of the real program on the repository test stand:
// list-all of a folder in a batch (an application ID file, XML applications
// of the program's and of another meta version, a sub-folder and a file
// that only the folder's name would have made an application), show and
// deploy of the sample XML application and of the sample file set in each
// output mode with their audit rows, and the failures of missing options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using KelCommandTest::HumanField;
using Testing::DeploymentStand;
using ::testing::HasSubstr;
using ::testing::Not;

const testing::Environment* const CommandsFreshRepository = Dao::Testing::FreshRepositoryForProgram();

std::string CommandsSampleMart()
{
    return Utf16ToUtf8(Testing::SampleMartXml());
}

std::string CommandsFileSet(const StandForm& form)
{
    return Utf16ToUtf8(Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form)));
}

// A folder of the test's own, emptied first.
std::filesystem::path CommandsFolder(const std::string& name)
{
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::vector<Stand::Row> AuditRows(const DeploymentStand& stand)
{
    return stand.check.Query(L"SELECT kaal_name, kaal_description, kaal_result_message FROM " + stand.prefix +
                             L"vq_kel_api_audit_log ORDER BY kaal_key");
}

TEST(DeploymentCommandsStand, ListAllInABatchInEachOutputMode)
{
    const StandForm form = StandForms().front();
    DeploymentStand stand(form, L"");
    stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_kel_api_audit_log");
    // The folder's own name holds "app_id_": only the file names count.
    const auto folder = CommandsFolder("app_id_listing");
    std::ofstream(folder / "APP_ID_7_2.VQT", std::ios::binary) << "7\r\n2\r\n10010\r\nd\r\nc\r\nD\r\n8.6\r\n";
    std::ofstream(folder / "app_obj_7_2.vqt", std::ios::binary) << "5;1;t\r\n";
    std::filesystem::copy_file(CommandsSampleMart(), folder / "SampleMart.xml");
    std::stringstream sample;
    sample << std::ifstream(CommandsSampleMart()).rdbuf();
    std::string other = sample.str();
    other.replace(other.find("<meta_version>8610</meta_version>"), 33, "<meta_version>8700</meta_version>");
    std::ofstream(folder / "Other.xml", std::ios::binary) << other;
    std::filesystem::create_directories(folder / "x.xml");
    const auto empty = CommandsFolder("no_applications");

    const std::string list = "deployment list-all --path-name \"" + folder.string() + "\"";
    const std::string out = KelCommandTest::RunBatchOnStand(
        form,
        {list, list + " -o json", list + " -o xml", "deployment list-all --path-name \"" + empty.string() + "\""});

    EXPECT_THAT(out, HasSubstr("\tRecord: \"APP_ID_7_2.VQT\"\n\t\t" +
                               HumanField("Path Name", (folder / "APP_ID_7_2.VQT").string()) + "\t\t" +
                               HumanField("Number", "7") + "\t\t" + HumanField("Version", "2") + "\t\t" +
                               HumanField("Description", "d") + "\t\t" + HumanField("Meta Version", "0.10") + "\t\t" +
                               HumanField("Comments", "c") + "\t\t" + HumanField("Database", "D") + "\t\t" +
                               HumanField("Kel Version", "8.6")))
        << out;
    EXPECT_THAT(out, HasSubstr("\tRecord: \"SampleMart.xml\"\n\t\t" +
                               HumanField("Path Name", (folder / "SampleMart.xml").string()) + "\t\t" +
                               HumanField("Number", "9001") + "\t\t" + HumanField("Version", "3")));
    EXPECT_THAT(
        out,
        HasSubstr("\tRecord: \"Other.xml\"\n\t\t" + HumanField("Path Name", (folder / "Other.xml").string()) + "\t\t" +
                  HumanField("Number", "9001") + "\t\t" + HumanField("Version", "Unsupported (8.700)") + "\t\t" +
                  HumanField("Description", "Customers and their sales, from a file and a source database") + "\t\t" +
                  HumanField("Meta Version", "8700")));
    EXPECT_THAT(out, Not(HasSubstr("app_obj_7_2.vqt")));
    EXPECT_THAT(out, Not(HasSubstr("\"x.xml\"")));
    EXPECT_THAT(out,
                HasSubstr("{\"Fields\":[{\"Name\":\"Path Name\",\"Value\":\"" + (folder / "APP_ID_7_2.VQT").string() +
                          "\"},{\"Name\":\"Number\",\"Value\":\"7\"},{\"Name\":\"Version\",\"Value\":\"2\"}"));
    EXPECT_THAT(out, HasSubstr("\"Record\":\"Other.xml\""));
    EXPECT_THAT(out, HasSubstr("<Field><Name>Meta Version</Name><Value>0.10</Value></Field>"));
    EXPECT_THAT(out, HasSubstr("<Name>Other.xml</Name>"));
    EXPECT_THAT(out, HasSubstr("Record Set: \"DeploymentApps\"\nCompleted successfully.\nListing all deployment "
                               "applications succeeded\n"));
    EXPECT_TRUE(AuditRows(stand).empty()) << "list-all writes no audit row";

    // Alone, the command has no login to connect with.
    KelTest::ProgramRun run;
    run.arguments = {"deployment", "list-all", "--path-name", folder.string()};
    const KelTest::ProgramResult single = KelTest::RunProgram(run);
    EXPECT_THAT(single.out + single.err, Not(HasSubstr("Listing all deployment applications succeeded")));
    EXPECT_THAT(single.out + single.err, Not(HasSubstr("APP_ID_7_2.VQT")));
}

TEST(DeploymentCommandsStand, ShowWritesTheSummaryAndOneAuditRow)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_kel_api_audit_log");
        stand.InsertObject(L"dim_customer", 6);
        const std::vector<std::string> show{"deployment", "show", "--xml-file-name", CommandsSampleMart()};
        const std::string human = KelCommandTest::RunOnStand(form, show).out;
        EXPECT_THAT(human, HasSubstr("Record Set: \"DeploymentApp\"\n\tRecord: \"Messages\"\n"));
        EXPECT_THAT(human, HasSubstr(HumanField("6", "dim_customer - Will replace existing object")));
        EXPECT_THAT(human, HasSubstr("\tRecord: \"General\"\n\t\t" + HumanField("App Number", "9001") + "\t\t" +
                                     HumanField("App Version", "2") + "\t\t" + HumanField("App Name", "Sample Mart")));
        EXPECT_THAT(human, HasSubstr(HumanField("Replace Object", "1") + "\t\t" + HumanField("Delete Object", "0") +
                                     "\tRecord: \"Affected Jobs\"\nCompleted successfully.\nShowing the contents of "
                                     "the deployment application succeeded\n"));
        if (form.name == "SQL Server") {
            EXPECT_THAT(KelCommandTest::RunOnStand(form, show, "json").out,
                        HasSubstr("\"Record\":\"General\"},{\"Fields\":[],\"Record\":\"Affected Jobs\"}"));
            EXPECT_THAT(KelCommandTest::RunOnStand(form, show, "xml").out,
                        HasSubstr("<Field><Name>App Name</Name><Value>Sample Mart</Value></Field>"));
        }
        const auto missing = KelCommandTest::RunOnStand(form, {"deployment", "show"});
        EXPECT_THAT(missing.out + missing.err,
                    HasSubstr("The option --app-dir is required when deploying a VQT application"));

        const auto audit = AuditRows(stand);
        ASSERT_FALSE(audit.empty());
        EXPECT_EQ(audit.front(), (Stand::Row{L"DeploymentAppShowCommand",
                                             L"Showing the contents of a deployment application", L"Success"}));
        EXPECT_EQ(audit.size(), form.name == "SQL Server" ? 3u : 1u) << "one row per show that succeeded";
    }
}

TEST(DeploymentCommandsStand, DeployWritesTheSixRecordsAndOneAuditRow)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_kel_api_audit_log");
        const auto fileSet = KelCommandTest::RunOnStand(
            form, {"deployment", "deploy", "--app-dir", CommandsFileSet(form), "--app-number", "SMPL", "--app-version",
                   "1", "--def-load-type", "hostscript", "--kel-user-name", "jane"});
        const std::string& out = fileSet.out;
        std::size_t at = 0;
        for (const char* record :
             {"\tRecord: \"Deployment General\"\n\t\tField \"Add Count\" -> [",
              "\tRecord: \"Deployment Messages\"\n\t\tField \"Key0_Value0\" -> [", "\t\tField \"Key0_Value1\" -> [",
              "\t\tField \"Key1_Value0\" -> [", "\tRecord: \"Deployment Fatal Error\"\n\t\tField \"Fatal Error\" -> []",
              "\tRecord: \"Summary Messages\"\n", "\tRecord: \"Summary General\"\n",
              "\tRecord: \"Summary Affected Jobs\"\n",
              "Completed successfully.\nDeploying the application succeeded\n"}) {
            const std::size_t found = out.find(record, at);
            EXPECT_NE(found, std::string::npos) << record << " in order in\n" << out << fileSet.err;
            at = found == std::string::npos ? at : found;
        }
        EXPECT_EQ(stand.check.Scalar(L"SELECT dss_parameter_value FROM " + stand.prefix +
                                     L"dss_parameter WHERE dss_parameter_name = 'smpl_region'"),
                  L"South");

        if (form.name == "SQL Server") {
            // The application's targets go into a connection the command
            // names, one without a data source: its tables cannot be made,
            // and the deployment, written out in full, says it failed.
            const int connection = stand.InsertObject(L"StandDW", 11);
            stand.Execute(L"INSERT INTO " + stand.prefix +
                          L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES (" +
                          std::to_wstring(connection) + L", 'StandDW', 'D', 2)");
            const auto json = KelCommandTest::RunOnStand(
                form, {"deployment", "deploy", "--xml-file-name", CommandsSampleMart(), "--dest-con-name", "StandDW"},
                "json");
            EXPECT_THAT(json.out, HasSubstr("\"Record\":\"Summary General\""));
            EXPECT_THAT(json.out, HasSubstr("{\"Error Message\":\"Deploying the application failed: 0 repository "
                                            "statements and "));
            EXPECT_THAT(json.out, HasSubstr("\"Result\":\"Failure\"")) << json.out;
            EXPECT_THAT(json.out, Not(HasSubstr("Deploying the application succeeded")));
            const auto xml = KelCommandTest::RunOnStand(
                form, {"deployment", "deploy", "--xml-file-name", CommandsSampleMart(), "--dest-con-name", "StandDW"},
                "xml");
            EXPECT_THAT(xml.out, HasSubstr("<Name>Deployment Fatal Error</Name>"));
            stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_dbc_target WHERE dt_connect_key = " +
                          std::to_wstring(connection));
        }
        const auto audit = AuditRows(stand);
        ASSERT_FALSE(audit.empty());
        EXPECT_EQ(audit.front(),
                  (Stand::Row{L"DeploymentAppDeployCommand", L"Selecting all deploymentApps in the meta", L"Success"}));
        EXPECT_EQ(audit.size(), form.name == "SQL Server" ? 3u : 1u);
    }
}

TEST(DeploymentCommandsStand, DeployRefusesMissingOptionsAndDeploysNothing)
{
    const StandForm form = StandForms().front();
    DeploymentStand stand(form, L"");
    stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_kel_api_audit_log");
    struct Case {
        std::vector<std::string> arguments;
        const char* text;
    };
    const Case cases[] = {
        {{"--xml-file-name", CommandsSampleMart(), "--options-location", "xml"},
         "The option --options-file-name is required when --options-location is xml"},
        {{"--app-dir", CommandsFileSet(form)}, "The option --app-number is required when deploying a VQT application"},
        {{"--app-dir", CommandsFileSet(form), "--app-number", "SMPL"},
         "The option --app-version is required when deploying a VQT application"},
        {{"--app-number", "SMPL", "--app-version", "1"},
         "The option --app-dir is required when deploying a VQT application"},
        {{"--options-location", "registry-file"}, "registry-file"},
        {{"--default-load-type", "Script based load"}, "Script based load"},
        {{"--app-number", "1", "--app-number", "2"}, "app-number"},
        {{"--help"}, "or HostScript."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> arguments{"deployment", "deploy"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = KelCommandTest::RunOnStand(form, arguments);
        EXPECT_THAT(result.out + result.err, HasSubstr(c.text));
        EXPECT_THAT(result.out, Not(HasSubstr("Deploying the application succeeded")));
    }
    EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_app"), L"0") << "nothing deployed";
    EXPECT_TRUE(AuditRows(stand).empty());
}

TEST(DeploymentCommandsStand, ObjectTypeNamesComeFromTheRepository)
{
    const StandForm form = StandForms().front();
    Dao::Testing::StandRepository stand(form, {L"vq_obj_type"});
    for (const wchar_t* values : {L"5, 'Fact', 'U'", L"6, NULL, 'U'", L"7, 'Internal', 'S'"})
        stand.check.Execute(L"INSERT INTO " + stand.prefix +
                            L"vq_obj_type (ot_type_key, ot_description, ot_class) VALUES (" + values + L")");
    ObjTypeInfo types(*stand.repository);
    EXPECT_EQ(types.GetObjectTypeName(5), L"Fact");
    EXPECT_EQ(types.GetObjectTypeName(6), L"");
    EXPECT_EQ(types.GetObjectTypeName(7), L"") << "not a user type";
    EXPECT_EQ(types.GetObjectTypeName(99), L"");
}

}  // namespace
}  // namespace Orvalin::KelCli
