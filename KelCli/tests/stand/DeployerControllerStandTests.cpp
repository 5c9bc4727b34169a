// Loading applications on the repository test stand in each RDBMS form, with
// the engine built as the deployment commands build it: the sample file set
// SMPL 1 and the sample XML application against an existing table, a
// checked-out object, a running job and a deleted object two jobs use, and
// the failures a repository or an application can cause.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "KelCli/tests/stand/DeploymentStand.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Testing::DeploymentStand;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Loads sample applications through a deployment controller in each stand form and checks what
// reached its view and model. A test builds a DeploymentStand, puts rows into its repository,
// calls a load method of stand.controller and then reads the summary, the information lists or the
// fatal text from stand.view. The rows have to be there before the load, because the messages tell
// how the application meets what the repository already holds. Failures arrive as exceptions,
// which ErrorText turns into text to compare.
const testing::Environment* const DeploymentFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// The form picks the folder, so the files match the repository kind under test. A case further
// down appends a file name directly to the result.
std::wstring Sample(const StandForm& form)
{
    return Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form));
}

// The rows SMPL 1 meets: fact_sales exists, dim_product is checked out,
// smpl_daily runs, and the deleted stage_old is used by two jobs.
void SampleRows(const DeploymentStand& stand)
{
    stand.InsertObject(L"fact_sales", 5);
    // CheckOut takes the key InsertObject returns. This row is behind both the "checked out to
    // jane" message and HasCheckedOutObjects.
    stand.CheckOut(stand.InsertObject(L"dim_product", 6), L"jane");
    const int stage = stand.InsertObject(L"stage_old", 7);
    // The last argument marks the job as running. It is true for smpl_daily, which the summary
    // then reports as retained, and false for smpl_weekly.
    stand.InsertJob(501, L"smpl_daily", true);
    stand.InsertJob(502, L"smpl_weekly", false);
    // Both tasks point at the same object key, so deleting stage_old has to name both jobs as
    // affected.
    stand.InsertTask(501, stage, L"stage_old");
    stand.InsertTask(502, stage, L"stage_old");
}

// Gives the text of the std::exception the action throws. When nothing is thrown it returns a
// placeholder, so a comparison with an expected error text fails and shows why. Exceptions of
// other types pass through to the test framework.
std::string ErrorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(DeployerControllerStand, TheSampleFileSetGivesItsSummary)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, Sample(form));
        SampleRows(stand);
        stand.controller.LoadFileSetApplication(L"SMPL", L"1");

        const Deployment::DeploymentSummary& summary = stand.view.Summary();
        EXPECT_EQ(summary.AppNumber, L"SMPL");
        EXPECT_EQ(summary.AppVersion, L"1");
        EXPECT_EQ(summary.AppName, L"Sample application");
        EXPECT_EQ(summary.AppDescription, L"The sample application of the deployment tests");
        EXPECT_EQ(summary.KelVersion, L"8.6.1.0");
        // ElementsAre fixes the order as well as the texts. The deleted stage_old has no line
        // here; it appears in the information lists instead.
        EXPECT_THAT(summary.Messages,
                    ElementsAre(L"load_product - New", L"fact_sales - Will replace existing object",
                                L"dim_product - *** Will replace existing object which is checked out to jane",
                                L"smpl_daily - *** Existing Job which is running will be retained. NOTE *** Jobs that "
                                L"are running/failed cannot be updated or renamed *** ",
                                L"smpl_monthly - New Job", L"smpl_region - New Parameter", L"smpl_year - New Parameter",
                                L"update_fact_sales - New", L"smpl_source - New"));
        // The counts add up to the nine messages above: 1 new and 1 existing job, 2 new
        // parameters, 3 new and 2 replaced objects. The deletion is counted apart from them.
        EXPECT_EQ(summary.NewJobCount, 1);
        // The running smpl_daily counts as a replaced job although its message says it will be
        // retained.
        EXPECT_EQ(summary.ReplaceJobCount, 1);
        EXPECT_EQ(summary.NewParameterCount, 2);
        EXPECT_EQ(summary.ReplaceParameterCount, 0);
        EXPECT_EQ(summary.NewObjectCount, 3);
        EXPECT_EQ(summary.ReplaceObjectCount, 2);
        EXPECT_EQ(summary.DeleteObjectCount, 1);
        // smpl_weekly has no message of its own and is listed because its task uses stage_old. The
        // order of the two names is left free.
        EXPECT_THAT(summary.AffectedJobs, UnorderedElementsAre(L"smpl_daily", L"smpl_weekly"));

        const auto& information = stand.view.InformationLists();
        ASSERT_FALSE(information.empty());
        // The note about running jobs has to be the last list shown; the other lists are looked
        // for at any position.
        EXPECT_THAT(information.back(), ElementsAre(L"NOTE ***",
                                                    L"Jobs in this application CANNOT be updated because they are in a "
                                                    L"running/failed state."));
        EXPECT_THAT(information,
                    ::testing::Contains(ElementsAre(L"stage_old", L"Object will be deleted and possibly dropped.")));
        // SampleRows inserts no job of this name, so the application asks to remove one the
        // repository lacks.
        EXPECT_THAT(information, ::testing::Contains(ElementsAre(L"smpl_retired_job", L"Job cannot be found.")));
        EXPECT_TRUE(stand.view.FatalErrorText().empty());
        EXPECT_TRUE(stand.model.HasCheckedOutObjects());
        EXPECT_EQ(stand.model.GetApplicationProductVersion(), 8006001000.0);
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_user_adm"), L"1")
            << "the user login is registered";
        // Loading stops at the summary: the user login is written, but no application row is.
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix + L"vq_app"), L"0");
    }
}

TEST(DeployerControllerStand, TheSampleXmlApplicationGivesItsSummary)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        // The folder stays empty because LoadXmlApplication is given the path of its file.
        DeploymentStand stand(form, L"");
        // The one object of the application that already exists, hence exactly one replacement
        // below.
        stand.InsertObject(L"dim_customer", 6);
        stand.controller.LoadXmlApplication(Testing::SampleMartXml());

        const Deployment::DeploymentSummary& summary = stand.view.Summary();
        EXPECT_EQ(summary.AppNumber, L"9001");
        EXPECT_EQ(summary.AppVersion, L"2");
        EXPECT_EQ(summary.AppName, L"Sample Mart");
        EXPECT_EQ(summary.AppDescription, L"Customers and their sales, from a file and a source database");
        EXPECT_EQ(summary.KelVersion, L"8.610.0.0");
        EXPECT_THAT(summary.Messages, ::testing::Contains(L"dim_customer - Will replace existing object"));
        EXPECT_THAT(summary.Messages, ::testing::Contains(L"fact_sales - New"));
        EXPECT_EQ(summary.ReplaceObjectCount, 1);
        // Every message here belongs to an object, so new and replaced objects together must equal
        // the number of messages. A job or parameter line would break the sum.
        EXPECT_EQ(static_cast<std::size_t>(summary.NewObjectCount + summary.ReplaceObjectCount),
                  summary.Messages.size());
        EXPECT_EQ(summary.DeleteObjectCount, 0);
        EXPECT_TRUE(summary.AffectedJobs.empty());
        EXPECT_TRUE(stand.model.IsXmlApplication());
    }
}

// A folder of the test's own with SMPL 1's files of the form, the one named
// rewritten.
std::wstring ChangedSample(const StandForm& form, const std::string& kind, const std::string& bytes)
{
    // The counter lives across calls, giving smpl1, smpl2 and so on. A reused folder would make
    // copy_file fail, since without options it refuses to overwrite.
    static int counter = 0;
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / ("smpl" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Utf16ToUtf8(Sample(form)))))
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    // An empty kind leaves the copies as they are. Binary mode keeps the \r\n in bytes unchanged
    // on any platform, and the temporary stream closes at the end of the statement, so the file is
    // complete before the path is returned.
    if (!kind.empty())
        std::ofstream(folder / ("app_" + kind + "_SMPL_1.vqt"), std::ios::binary | std::ios::trunc) << bytes;
    return Utf8ToUtf16(folder.string());
}

TEST(DeployerControllerStand, FailuresEndWithTheirCodesText)
{
    // One failure: arrange changes the repository after the stand is built, load then runs, and
    // text is the start of the expected error. Only the start is compared, since several messages
    // go on with a file path.
    struct Case {
        const char* what;
        std::function<void(DeploymentStand&)> arrange;
        std::function<void(DeploymentStand&)> load;
        std::string text;
    };
    const auto fileSet = [](DeploymentStand& stand) { stand.controller.LoadFileSetApplication(L"SMPL", L"1"); };
    // The cases either spoil the repository and load a good application, or leave the repository
    // alone and ask for an application that is absent or of the wrong kind.
    const Case cases[] = {
        {"not a repository", [](DeploymentStand& stand) { stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_meta"); },
         fileSet, "Deployment error: Invalid metadata: The specified RDBMS is an invalid metadata repository"},
        {"an old repository", [](DeploymentStand& stand) { stand.SetMetaVersion(8005); }, fileSet,
         "Deployment error: Invalid metadata: The specified RDBMS has an unsupported metadata repository version. "
         "Expected meta >= v8006. Actual version is v8005"},
        {"no version at all",
         [](DeploymentStand& stand) { stand.Execute(L"DELETE FROM " + stand.prefix + L"vq_meta_tables"); }, fileSet,
         "Deployment error: Invalid metadata: The specified RDBMS's metadata repository holds no version: its table "
         "vq_meta_tables has no row for vq_meta"},
        {"no application", [](DeploymentStand&) {},
         [](DeploymentStand& stand) { stand.controller.LoadFileSetApplication(L"NONE", L"1"); },
         "Deployment error: File IO error: Unable to open the file \""},
        {"another meta version", [](DeploymentStand& stand) { stand.SetMetaVersion(8700); }, fileSet,
         "Deployment error: Import cancelled: Will not deploy the application because its meta version, \"8610\" "
         "on line 3 of the file \""},
        {"another meta version of an XML application", [](DeploymentStand& stand) { stand.SetMetaVersion(8700); },
         [](DeploymentStand& stand) { stand.controller.LoadXmlApplication(Testing::SampleMartXml()); },
         "Deployment error: Import cancelled: Meta version mismatch (the file \""},
        {"an object of another type", [](DeploymentStand& stand) { stand.InsertObject(L"load_product", 6); }, fileSet,
         "Deployment error: Invalid import data: These application files contain the object load_product,"},
        {"not an XML application", [](DeploymentStand&) {},
         [](DeploymentStand& stand) {
             // An existing file of the file set is handed to the XML loader, so the failure comes
             // from its content and not from a missing file.
             stand.controller.LoadXmlApplication(Sample(StandForms().front()) + L"app_id_SMPL_1.vqt");
         },
         "Deployment error: Invalid import file: The specified XML file \""},
    };
    for (const StandForm& form : StandForms()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(form.name + ": " + c.what);
            // A new stand for each case keeps the view free of an earlier case's summary, which
            // the check for empty messages relies on.
            DeploymentStand stand(form, Sample(form));
            c.arrange(stand);
            EXPECT_THAT(ErrorText([&] { c.load(stand); }), ::testing::StartsWith(c.text));
            EXPECT_TRUE(stand.view.Summary().Messages.empty()) << "no summary";
        }
        SCOPED_TRACE(form.name + ": an application of another repository kind");
        // The letter has to differ from the form's own kind: O on SQL Server, S on the other
        // forms.
        const std::string letter = form.name == "SQL Server" ? "O" : "S";
        // Rewrites the id file with eight lines, the letter being the sixth. The third line keeps
        // 8610, so the load is not stopped by the meta version first.
        DeploymentStand stand(
            form, ChangedSample(form, "id",
                                "SMPL\r\n1\r\n8610\r\nSample\r\nd\r\n" + letter + "\r\n8.6.1.0\r\n8006001000\r\n"));
        EXPECT_THAT(ErrorText([&] { stand.controller.LoadFileSetApplication(L"SMPL", L"1"); }),
                    ::testing::StartsWith("Deployment error: Invalid metadata: This application was produced from "));
        // This failure is told twice: in the exception with the "Deployment error" prefix, and in
        // the view's fatal text without it.
        EXPECT_THAT(Utf16ToUtf8(stand.view.FatalErrorText()),
                    ::testing::StartsWith("This application was produced from "));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
