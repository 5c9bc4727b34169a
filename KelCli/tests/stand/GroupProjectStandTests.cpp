// The lines of a file set's group and project file on the repository test
// stand: groups and projects created under their first free keys, the
// objects, jobs and parameters put into them, the limits and the lines that
// do not read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelCli/tests/stand/DeploymentStand.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Testing::DeploymentStand;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The initialiser runs before the tests start. Nothing below reads the pointer; it exists so that
// the call is made.
const testing::Environment* const GroupProjectFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// One stand per form, built inside each test. Seeding goes straight to the tables by SQL, Apply
// sends a line through the deployment controller, and the row readers turn the tables into short
// strings to compare. The tests are plain TEST cases that share this name as their suite, so no
// fixture object is created for them.
class GroupProjectStand : public DeploymentStand {
public:
    explicit GroupProjectStand(const StandForm& form) : DeploymentStand(form, L"")
    {
        // With the group, project and both map tables empty, key 1 is the first free key. The
        // exact keys and row lists expected below depend on that.
        for (const wchar_t* table : {L"vq_obj_group", L"vq_obj_project", L"vq_pro_gro_map", L"vq_obj_pro_map"})
            Execute(L"DELETE FROM " + prefix + table);
    }

    void Apply(const std::wstring& line)
    {
        // A new context for each line, so a line can build on an earlier one only through the
        // repository or the controller.
        Deployment::DeployerController::ExecuteContext context;
        controller.ApplyGroupProjectLine(line, context);
    }

    // Adds groups G<from> to G<to>, both ends included: Groups(1, 2) and then Groups(4, 4) leave
    // key 3 free. The leading G matters, because GroupRows filters on it.
    void Groups(int from, int to) const
    {
        Execute(L"INSERT INTO " + prefix +
                L"vq_obj_group (og_group_key, og_description, og_active) SELECT g, 'G' || g, 'Y' FROM "
                L"generate_series(" +
                std::to_wstring(from) + L", " + std::to_wstring(to) + L") g");
    }

    // Writes no vq_pro_gro_map row, so the project belongs to no group.
    void Project(int key, const std::wstring& name) const
    {
        Execute(L"INSERT INTO " + prefix + L"vq_obj_project (op_project_key, op_description, op_active) VALUES (" +
                std::to_wstring(key) + L", '" + name + L"', 'Y')");
    }

    // "key name" of each row of the query, in key order.
    std::vector<std::wstring> Rows(const std::wstring& sql) const
    {
        std::vector<std::wstring> rows;
        for (const Stand::Row& row : check.Query(sql)) {
            std::wstring text;
            // A NULL is spelled out so that each column keeps its place: 1, NULL, 31, NULL becomes
            // "1 NULL 31 NULL".
            for (const auto& value : row)
                text += (text.empty() ? L"" : L" ") + value.value_or(L"NULL");
            rows.push_back(text);
        }
        return rows;
    }
    std::vector<std::wstring> GroupRows() const
    {
        // Groups seeded by Groups() are left out, and so is any other group whose name starts with
        // G. A group that a test expects to see here needs a different first letter.
        return Rows(
            L"SELECT og_group_key, og_description, og_active, og_create_user_key, og_user_doc_ind, "
            L"og_tech_doc_ind FROM " +
            prefix + L"vq_obj_group WHERE og_description NOT LIKE 'G%' ORDER BY og_group_key");
    }
    std::vector<std::wstring> ProjectRows() const
    {
        return Rows(L"SELECT op_project_key, op_description, op_active FROM " + prefix +
                    L"vq_obj_project ORDER BY op_project_key");
    }
    std::vector<std::wstring> PairRows() const
    {
        return Rows(L"SELECT pgm_group_key, pgm_project_key FROM " + prefix +
                    L"vq_pro_gro_map ORDER BY pgm_group_key, pgm_project_key");
    }
    std::vector<std::wstring> MemberRows() const
    {
        // The expected lists put a row with an object key ahead of the rows where it is NULL, so
        // they rely on NULLs sorting last.
        return Rows(L"SELECT opm_project_key, opm_obj_key, opm_job_key, opm_parameter_name FROM " + prefix +
                    L"vq_obj_pro_map ORDER BY opm_project_key, opm_obj_key, opm_job_key, opm_parameter_name");
    }
};

// The code and text of the deployment error a line ends with; empty when
// it ends normally.
std::string Failure(GroupProjectStand& stand, const std::wstring& line)
{
    // Only a DeploymentError becomes text; any other exception leaves the function and fails the
    // test. An empty result does not show that the line changed something, which is why the tests
    // also compare rows.
    try {
        stand.Apply(line);
    } catch (const Deployment::DeploymentError& error) {
        return std::to_string(error.Code()) + " " + error.what();
    }
    return {};
}

TEST(GroupProjectStand, AGroupLineCreatesTheGroupAndAProjectUnderTheirFirstFreeKeys)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        GroupProjectStand stand(form);
        // Keys 1, 2 and 4 are taken, so Sales must fill the gap at 3; counting on from the highest
        // key would give 5. For projects 2 and 3 are taken, so the new one gets 1.
        stand.Groups(1, 2);
        stand.Groups(4, 4);
        stand.Project(2, L"Other");
        stand.Project(3, L"Orders");
        stand.Apply(L"_VQ&GROUP#Sales#Orders#");
        EXPECT_THAT(stand.GroupRows(), ElementsAre(L"3 Sales Y 0 Y Y"));
        // A project of that name outside the group does not count.
        EXPECT_THAT(stand.ProjectRows(), ElementsAre(L"1 Orders Y", L"2 Other Y", L"3 Orders Y"));
        EXPECT_THAT(stand.PairRows(), ElementsAre(L"3 1"));
        // The creation date differs from run to run, so it is only checked for being set.
        EXPECT_EQ(stand.check.Scalar(L"SELECT COUNT(*) FROM " + stand.prefix +
                                     L"vq_obj_group WHERE og_create_date IS NOT NULL AND og_group_key = 3"),
                  L"1");

        // Both repeats find the existing group and project, the second in spite of its upper case,
        // so neither a project nor a pair is added.
        stand.Apply(L"_VQ&GROUP#Sales#Orders#");
        stand.Apply(L"_VQ&GROUP#Sales#ORDERS#");
        EXPECT_EQ(stand.ProjectRows().size(), 3u);
        EXPECT_THAT(stand.PairRows(), ElementsAre(L"3 1"));

        // Sales is reused under key 3, while Returns is new and takes 4, since 1 to 3 are in use.
        stand.Apply(L"_VQ&GROUP#Sales#Returns#");
        EXPECT_THAT(stand.PairRows(), ElementsAre(L"3 1", L"3 4"));
        EXPECT_EQ(stand.ProjectRows().back(), L"4 Returns Y");
    }
}

TEST(GroupProjectStand, GroupsStopAtTwoHundredAndFifty)
{
    const StandForm form = StandForms().front();
    GroupProjectStand stand(form);
    // Leaves exactly one key below the limit, so Last becomes group 250 and the next new group is
    // refused.
    stand.Groups(1, 249);
    EXPECT_EQ(Failure(stand, L"_VQ&GROUP#Last#P#"), "");
    EXPECT_THAT(stand.GroupRows(), ElementsAre(L"250 Last Y 0 Y Y"));
    EXPECT_EQ(Failure(stand, L"_VQ&GROUP#One too many#P#"),
              "8 Deployment error: Invalid import data: A maximum of 250 groups already in use.");
    // The seeded groups are filtered out, so a count of one means that the refused group left no
    // row.
    EXPECT_EQ(stand.GroupRows().size(), 1u);

    // Projects stop at a thousand: project 1 and 2 to 1000.
    stand.Execute(L"INSERT INTO " + stand.prefix +
                  L"vq_obj_project (op_project_key, op_description, op_active) SELECT p, 'P' || p, 'Y' FROM "
                  L"generate_series(2, 1000) p");
    // Last already exists, so the line passes the group limit and fails on the project.
    EXPECT_EQ(Failure(stand, L"_VQ&GROUP#Last#Another#"),
              "8 Deployment error: Invalid import data: A maximum of 1000 projects already in use.");
    // A line without a group creates projects too, and meets the same limit.
    EXPECT_EQ(Failure(stand, L"_VQ&PARAMETERPROJECT#Another#p#"),
              "8 Deployment error: Invalid import data: A maximum of 1000 projects already in use.");
    EXPECT_EQ(stand.ProjectRows().size(), 1000u);
}

TEST(GroupProjectStand, ProjectLinesMapObjectsJobsAndParameters)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        GroupProjectStand stand(form);
        const int table = stand.InsertObject(L"fact_sales", 5);
        stand.InsertJob(31, L"nightly", false);
        stand.Project(1, L"Sales");
        // Blanks around both names are ignored: this finds project 1, and the tighter spelling
        // after it adds no second row.
        stand.Apply(L"_VQ&PROJECT#  Sales #  fact_sales  #");
        stand.Apply(L"_VQ&PROJECT#Sales#fact_sales#");
        stand.Apply(L"_VQ&JOBPROJECT# Sales # NIGHTLY #");
        stand.Apply(L"_VQ&JOBPROJECT#Sales#nightly#");
        // Fresh does not exist yet and is created under key 2. The parameter name is stored
        // without having to exist, unlike an object, and the repeat in upper case counts as the
        // same one.
        stand.Apply(L"_VQ&PARAMETERPROJECT# Fresh # no_such_parameter #");
        stand.Apply(L"_VQ&PARAMETERPROJECT#Fresh#NO_SUCH_PARAMETER#");
        // No such object: the line ends before its parameter token.
        stand.Apply(L"_VQ&PROJECT#Sales#missing#_VQ&PARAMETERPROJECT#Sales#never#");
        // Without its closing "#" the line changes nothing.
        stand.Apply(L"_VQ&JOBPROJECT#Sales#nightly");
        const std::wstring key = std::to_wstring(table);
        EXPECT_THAT(stand.ProjectRows(), ElementsAre(L"1 Sales Y", L"2 Fresh Y"));
        // Eight lines leave three rows. Neither "missing" nor "never" appears, and the parameter
        // keeps its first spelling.
        EXPECT_THAT(stand.MemberRows(),
                    ElementsAre(L"1 " + key + L" NULL NULL", L"1 NULL 31 NULL", L"2 NULL NULL no_such_parameter"));
        EXPECT_THAT(stand.GroupRows(), ElementsAre());
    }
}

TEST(GroupProjectStand, GroupProjectMemberLinesAreSplitAtEveryHash)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        GroupProjectStand stand(form);
        const int table = stand.InsertObject(L"dim_date", 6);
        stand.InsertJob(40, L"weekly", false);
        stand.Apply(L"_VQ&GROUP#Finance#Ledger#");
        // One closing "#" short. Here that is an error, whereas a JOBPROJECT line without it is
        // passed over silently.
        EXPECT_EQ(Failure(stand, L"_VQ&OBJGROUPPROJECT#Finance#Ledger#dim_date"),
                  "8 Deployment error: Invalid import data: An error occurred while tokenizing an object, group, "
                  "project string.");
        // A field too many fails as well.
        EXPECT_EQ(Failure(stand, L"_VQ&JOBGROUPPROJECT#Finance#Ledger#weekly#x#"),
                  "8 Deployment error: Invalid import data: An error occurred while tokenizing a job, group, project "
                  "string.");
        // Text ahead of the token also makes the line fail; no row for parameter p appears in the
        // final list.
        EXPECT_EQ(Failure(stand, L"x_VQ&PARAMETERGROUPPROJECT#Finance#Ledger#p#"),
                  "8 Deployment error: Invalid import data: An error occurred while tokenizing a parameter, group, "
                  "project string.");
        EXPECT_EQ(Failure(stand, L"_VQ&OBJGROUPPROJECT#Finance#Ledger#dim_date#"), "");
        EXPECT_EQ(Failure(stand, L"_VQ&JOBGROUPPROJECT#Finance#Ledger#weekly#"), "");
        // A well-formed line naming an unknown job ends normally and adds no row.
        EXPECT_EQ(Failure(stand, L"_VQ&JOBGROUPPROJECT#Finance#Ledger#no_job#"), "");
        EXPECT_EQ(Failure(stand, L"_VQ&PARAMETERGROUPPROJECT#Finance#Ledger#p_rate#"), "");
        EXPECT_EQ(Failure(stand, L"_VQ&PARAMETERGROUPPROJECT#Finance#Ledger#P_RATE#"), "");
        // An empty group field: the ungrouped project of that name, made when missing.
        EXPECT_EQ(Failure(stand, L"_VQ&OBJGROUPPROJECT##Loose#dim_date#"), "");
        // The second run must find the Loose made by the first; otherwise a third project would be
        // listed below.
        EXPECT_EQ(Failure(stand, L"_VQ&OBJGROUPPROJECT##Loose#dim_date#"), "");
        const std::wstring key = std::to_wstring(table);
        EXPECT_THAT(stand.ProjectRows(), ElementsAre(L"1 Ledger Y", L"2 Loose Y"));
        EXPECT_THAT(stand.MemberRows(), ElementsAre(L"1 " + key + L" NULL NULL", L"1 NULL 40 NULL",
                                                    L"1 NULL NULL p_rate", L"2 " + key + L" NULL NULL"));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
