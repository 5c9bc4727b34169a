// The statements of an application's scheduler job on the repository test
// stand: what an incoming job does to an existing job of its name under each
// Job_Exists action, a running job left alone, the scheduler mapped and the
// tasks resolved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelCli/tests/stand/DeploymentStand.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using ::testing::Contains;
using Testing::DeploymentStand;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// As the pointer is initialised, the call is made before the test bodies run.
const testing::Environment* const JobStatementsFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// Sends statements straight to the deployment controller, without application files or the program
// itself, so a test can change the options and the model first and look at the model's messages
// afterwards.
class JobStand : public DeploymentStand {
public:
    explicit JobStand(const StandForm& form) : DeploymentStand(form, L"")
    {
        // The test counts dependency rows for the job, so ones left by an earlier case must go
        // first.
        for (const wchar_t* table : {L"vq_wrk_dependency", L"vq_wrk_job_dependency"})
            Execute(L"DELETE FROM " + prefix + table);
        Deployment::InitialiseDeploymentOptions(options, 2, false);
        // The context points at members of this same object, so a copied stand would go on using
        // the options and counters of the original.
        context.Options = &options;
        context.Counters = &counters;
        // The model must know the job under the name used in the JOBNAME token, and the mapping
        // below must match the name in the SCHEDULERNAME token.
        model.AddJob(1, L"nightly");
        model.AddSchedulerMapping(L"WinSched", L"Main scheduler");
        objectKey = InsertObject(L"fact_sales", 5);
    }

    // The job's statements as an application writes them: the job, a task
    // on fact_sales and a task on the object named.
    void DeployJob(const std::wstring& taskObject = L"fact_sales")
    {
        // The job goes first because its fate decides that of the rest: when it is dropped, its
        // tasks and the dependency are dropped too. The literals are wrapped in std::wstring
        // because the braced list needs a single element type.
        for (const std::wstring& statement : {
                 // The scheduler token is placed in the description so that Jobs() shows what it
                 // was replaced with.
                 std::wstring(
                     L"INSERT INTO _VQ&DATABASE_vq_wrk_job_ctrl (wjc_job_key, wjc_name, wjc_description) VALUES (900, "
                     L"'_VQ&JOBNAME#nightly#', '_VQ&SCHEDULERNAME_#WinSched#')"),
                 std::wstring(
                     L"INSERT INTO _VQ&DATABASE_vq_wrk_task_ctrl (wtc_job_key, wtc_obj_key, wtc_name, wtc_type, "
                     L"wtc_action_type, wtc_obj_type, wtc_order) VALUES (900, _VQ&TASK#fact_sales#, 'load', "
                     L"'T', 1, 5, 1)"),
                 L"INSERT INTO _VQ&DATABASE_vq_wrk_task_ctrl (wtc_job_key, wtc_obj_key, wtc_name, wtc_type, "
                 L"wtc_action_type, "
                 L"wtc_obj_type, wtc_order) VALUES (900, _VQ&TASK#" +
                     taskObject + L"#, 'second', 'T', 1, 5, 2)",
                 // Its key is the repository's to make.
                 std::wstring(
                     L"INSERT INTO _VQ&DATABASE_vq_wrk_job_dependency (wjd_parent_job_name, wjd_child_job_name) VALUES "
                     L"('nightly', 'weekly')"),
             })
            controller.ExecuteSqlOnRdbms(statement, context);
    }

    std::vector<std::wstring> Jobs() const
    {
        std::vector<std::wstring> jobs;
        // A NULL description is spelled out, so "31 nightly NULL" for a job put in by hand differs
        // from "900 nightly " for one deployed with an empty description.
        for (const Stand::Row& row : check.Query(L"SELECT wjc_job_key, wjc_name, wjc_description FROM " + prefix +
                                                 L"vq_wrk_job_ctrl ORDER BY wjc_job_key"))
            jobs.push_back(row[0].value_or(L"") + L" " + row[1].value_or(L"") + L" " + row[2].value_or(L"NULL"));
        return jobs;
    }
    std::wstring Count(const std::wstring& table, const std::wstring& where) const
    {
        return check.Scalar(L"SELECT COUNT(*) FROM " + prefix + table + L" WHERE " + where).value_or(L"");
    }
    std::vector<std::wstring> Information() const
    {
        std::vector<std::wstring> lines;
        // Keeps the second text of those entries that have exactly two texts and begin with the
        // job's name; other information passes unnoticed.
        for (const auto& texts : view.InformationLists())
            if (texts.size() == 2 && texts[0] == L"nightly")
                lines.push_back(texts[1]);
        return lines;
    }

    Deployment::DeploymentOptions options;
    Deployment::DeploymentCounts counters;
    Deployment::DeployerController::ExecuteContext context;
    int objectKey = 0;
};

TEST(JobStatementsStand, ANewJobIsInsertedWithItsSchedulerAndTasks)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        JobStand stand(form);
        stand.DeployJob();
        EXPECT_THAT(stand.Jobs(), ElementsAre(L"900 nightly Main scheduler"));
        // By default both tasks are on fact_sales, so a count of 2 shows that each object token
        // was resolved.
        EXPECT_EQ(stand.Count(L"vq_wrk_task_ctrl",
                              L"wtc_job_key = 900 AND wtc_obj_key = " + std::to_wstring(stand.objectKey)),
                  L"2");
        EXPECT_EQ(stand.Count(L"vq_wrk_job_dependency", L"wjd_child_job_name = 'weekly'"), L"1");
        EXPECT_THAT(stand.Information(), ElementsAre(L"Updating metadata..."));
        ASSERT_EQ(stand.model.GetJobs().size(), 1u);
        EXPECT_EQ(stand.model.GetJobs()[0].ResolvedName, L"nightly");
        EXPECT_FALSE(stand.model.GetJobs()[0].ExistingJobKey.has_value());
        EXPECT_EQ(stand.model.GetMessages(), L"");
    }
}

TEST(JobStatementsStand, AMappedSchedulerStaysInsideItsLiteral)
{
    const StandForm form = StandForms().front();
    JobStand stand(form);
    // The constructor has already mapped WinSched, so that mapping must go before another one is
    // added for the same name.
    stand.model.SchedulerMappings.clear();
    stand.model.AddSchedulerMapping(L"WinSched", L"O'Brien's");
    stand.DeployJob();
    // The name lands inside a quoted SQL literal, where its apostrophe has to be doubled or the
    // literal would end after "O". Reading back a single apostrophe shows that it was.
    EXPECT_THAT(stand.Jobs(), ElementsAre(L"900 nightly O'Brien's"));
}

TEST(JobStatementsStand, AnUnmappedSchedulerAndAMissingTask)
{
    const StandForm form = StandForms().front();
    JobStand stand(form);
    stand.model.SchedulerMappings.clear();
    stand.DeployJob(L"no_such_object");
    // Without a mapping the token becomes an empty text, and the job is still inserted.
    EXPECT_THAT(stand.Jobs(), ElementsAre(L"900 nightly "));
    // Only "load" is left: the task on the unknown object is dropped with a message, without
    // failing the job or its other task.
    EXPECT_EQ(stand.Count(L"vq_wrk_task_ctrl", L"wtc_job_key = 900"), L"1");
    EXPECT_EQ(stand.model.GetMessages(),
              L"Task 'no_such_object' of job 'nightly' has been dropped as the task cannot be found.\n");
}

TEST(JobStatementsStand, AnExistingJobUnderEachJobExistsAction)
{
    // Action 1 retains, 0 updates and 2 renames. Key 31 marks the job that was there and 900 the
    // incoming one, so the expected rows show which of them survived. Retaining by choice leaves
    // no closing message, while a running job that forces the incoming one out does.
    const struct {
        int action;
        bool running;
        std::vector<std::wstring> jobs;
        const wchar_t* information;
        const wchar_t* closing;
        bool tasksAdded;
    } cases[] = {
        {1, false, {L"31 nightly NULL"}, L"The existing Job has been retained.", L"", false},
        {0, false, {L"900 nightly Main scheduler"}, L"The existing Job has been updated.", L"", true},
        {0,
         true,
         {L"31 nightly NULL"},
         L"The existing Job has been retained, it is running and cannot be deleted.",
         L"The existing Job 'nightly' is running and cannot be deleted. The incoming new job has been dropped.\n",
         false},
        {2,
         false,
         {L"31 nightly_1 NULL", L"900 nightly Main scheduler"},
         L"The existing Job 'nightly' has been renamed to 'nightly_1'.",
         L"The existing Job 'nightly' has been renamed to 'nightly_1'.\n",
         true},
        {2,
         true,
         {L"31 nightly NULL"},
         L"The existing Job has been retained. It is running and cannot be renamed.",
         L"The existing Job 'nightly' is running and cannot be renamed. The incoming new job has been dropped.\n",
         false},
    };
    for (const StandForm& form : StandForms()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(form.name + " action " + std::to_string(c.action) + (c.running ? " running" : ""));
            // A new stand for each case, because the jobs, options and messages of one would spoil
            // the next.
            JobStand stand(form);
            stand.InsertJob(31, L"nightly", c.running);
            // Set after construction, which fills in the options, and before the statements run,
            // which read them.
            stand.options.JobExists.Value = c.action;
            stand.DeployJob();
            EXPECT_EQ(stand.Jobs(), c.jobs);
            // Contains rather than an exact list, since other lines about the same job may be
            // reported as well.
            EXPECT_THAT(stand.Information(), Contains(c.information));
            EXPECT_EQ(stand.model.GetMessages(), c.closing);
            // The tasks go with their job: when the existing one is kept, none is added under 900,
            // not even under another key.
            EXPECT_EQ(stand.Count(L"vq_wrk_task_ctrl", L"wtc_job_key = 900"), c.tasksAdded ? L"2" : L"0");
            // The job dependency statement goes with the job.
            EXPECT_EQ(stand.Count(L"vq_wrk_job_dependency", L"wjd_child_job_name = 'weekly'"),
                      c.tasksAdded ? L"1" : L"0");
            ASSERT_EQ(stand.model.GetJobs().size(), 1u);
            EXPECT_EQ(stand.model.GetJobs()[0].ResolvedName, L"nightly");
            // The value is set only where a rename really happened, and it is then 0, not the old
            // job's key 31; after an update, a retain or a running job it stays empty.
            EXPECT_EQ(stand.model.GetJobs()[0].ExistingJobKey,
                      c.action == 2 && !c.running ? std::optional<int>(0) : std::nullopt);
        }
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
