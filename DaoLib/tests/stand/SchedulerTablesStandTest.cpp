// The scheduler's work tables on the repository test stand, in each RDBMS
// form: jobs and the jobs acting on an object, job dependencies with the keys
// the database makes, tasks, task dependencies and script lines, runs,
// threads, monitoring and the logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Scheduler/ListJobsContainingObjectNameJoin.h"
#include "DaoLib/Scheduler/TaskAndJobControlJoin.h"
#include "DaoLib/Scheduler/WrkAuditLogTable.h"
#include "DaoLib/Scheduler/WrkDependencyTable.h"
#include "DaoLib/Scheduler/WrkErrorLogTable.h"
#include "DaoLib/Scheduler/WrkJobCtrlTable.h"
#include "DaoLib/Scheduler/WrkJobDependencyTable.h"
#include "DaoLib/Scheduler/WrkJobRunTable.h"
#include "DaoLib/Scheduler/WrkJobThreadTable.h"
#include "DaoLib/Scheduler/WrkMonJobTable.h"
#include "DaoLib/Scheduler/WrkTaskCtrlTable.h"
#include "DaoLib/Scheduler/WrkTaskScrLineTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::Collect;
using Testing::StandForm;

// Seeds scheduler rows by raw SQL or through the tables' own inserts, runs lookups, updates and
// deletes on them in each form, and compares what is left. Collect turns a row set into a vector
// by applying a small lambda to its rows, and results are sorted first where no order is expected
// of the statement. Steps within a form build on each other through renamed jobs, changed keys and
// deleted rows, so their order matters. Generated keys and the current-job flag differ by RDBMS,
// and those tests branch on form.name. Script lines, threads and the two logs come from
// repo.Factory(), the other tables from repo.Layer().
TEST(SchedulerTablesStand, JobsAndTheJobsActingOnAnObject)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_wrk_job_ctrl", L"vq_wrk_task_ctrl", L"vq_obj_object"});
        const std::wstring& p = repo.prefix;
        // The keys run against the alphabet, from Gamma as 1 to Alpha as 3, so GetAll must order
        // by name to give Alpha, Beta's, Gamma. The doubled quote in the literal stores a single
        // one.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_wrk_job_ctrl (wjc_job_key, wjc_name, wjc_user_key) VALUES (1, 'Gamma', 0), "
                           L"(2, 'Beta''s', 0), (3, 'Alpha', 0)");
        auto jobs = repo.Layer().GetWrkJobCtrlTable();
        const auto name = [](const auto& row) { return Rdbms::ToWString(row.wjc_name); };
        EXPECT_EQ(Collect(jobs->GetAll(), name), (std::vector<std::wstring>{L"Alpha", L"Beta's", L"Gamma"}));
        EXPECT_EQ(Collect(jobs->GetByName(L"BETA'S"), name), std::vector<std::wstring>{L"Beta's"});

        // Both calls find the job by name in any case, and SetUserKey already uses the new name,
        // so the rename has to come first. The new name is stored as spelled here, and the job
        // keeps its key 2.
        jobs->Rename(L"beta's", L"delta's");
        jobs->SetUserKey(L"DELTA'S", 7);
        const auto renamed = jobs->GetByName(L"Delta's");
        ASSERT_FALSE(renamed->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(renamed->Current().wjc_name), L"delta's");
        EXPECT_EQ(renamed->Current().wjc_job_key.Value(), 2);
        EXPECT_EQ(renamed->Current().wjc_user_key.Value(), 7);
        EXPECT_TRUE(jobs->GetByName(L"Beta's")->WasEmpty());

        // No job has key -5; such a delete passes quietly and leaves the three jobs as they are.
        jobs->DeleteByKey(-5);
        jobs->DeleteByKey(1);
        EXPECT_EQ(Collect(jobs->GetAll(), name), (std::vector<std::wstring>{L"Alpha", L"delta's"}));

        // Job 2 has two tasks on the object and one on another; job 3's task
        // on it is of type 'J'.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_obj_object (oo_obj_key, oo_name) VALUES (10, 'Stage_Orders'), (11, 'other')");
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_wrk_task_ctrl (wtc_task_key, wtc_job_key, wtc_obj_key, wtc_type) VALUES "
                           L"(100, 2, 10, 'T'), (101, 2, 10, 'S'), (102, 3, 10, 'J'), (103, 3, 11, 'T')");
        // One generic lambda serves both joins, because their rows share these three columns.
        const auto task = [](const auto& row) {
            return std::tuple{row.wtc_job_key.Value(), row.wtc_task_key.Value(), Rdbms::ToWString(row.wjc_name)};
        };
        // Types T and S both count. Task 102 is on the object but of type J, and task 103 is on
        // object 11, so job 3 does not appear at all.
        const std::vector<std::tuple<std::int32_t, std::int32_t, std::wstring>> expected{{2, 100, L"delta's"},
                                                                                         {2, 101, L"delta's"}};
        auto listed =
            Collect(repo.Layer().GetListJobsContainingObjectNameJoin()->GetByObjectName(L"STAGE_orders"), task);
        // The joins are not expected to deliver an order, so both results are sorted by job key
        // and then task key.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected);
        auto joined = Collect(repo.Layer().GetTaskAndJobControlJoin()->GetByObjectName(L"stage_orders"), task);
        std::sort(joined.begin(), joined.end());
        EXPECT_EQ(joined, expected);
        EXPECT_TRUE(repo.Layer().GetTaskAndJobControlJoin()->GetByObjectName(L"nothing")->WasEmpty());
        EXPECT_TRUE(repo.Layer().GetListJobsContainingObjectNameJoin()->GetByObjectName(L"nothing")->WasEmpty());
    }
}

// Takes two dependencies of one parent job through insert, update, rename, orphan removal and
// delete. Insert returns the sequence that the database made, and the test keeps both values to
// recognise the rows later.
TEST(SchedulerTablesStand, JobDependenciesWithTheKeysTheDatabaseMakes)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_wrk_job_dependency", L"vq_wrk_job_ctrl"});
        auto dependencies = repo.Layer().GetWrkJobDependencyTable();

        const std::int32_t first = dependencies->Insert(L"Parent", L"Child's", -1, 30, L"Y");
        const std::int32_t second = dependencies->Insert(L"Parent", L"Other", 0, 60, L"N");
        // The exact numbers are left to the database; the test asks only that they are positive
        // and rise from one insert to the next.
        EXPECT_GT(first, 0);
        EXPECT_GT(second, first);
        const auto row = [](const auto& r) {
            return std::tuple{r.wjd_sequence.Value(), Rdbms::ToWString(r.wjd_child_job_name),
                              r.wjd_first_check_lag.Value(), r.wjd_wait_interval.Value(),
                              Rdbms::ToWString(r.wjd_require_parent)};
        };
        auto byParent = Collect(dependencies->GetByParentJobName(L"PARENT"), row);
        std::sort(byParent.begin(), byParent.end());
        EXPECT_EQ(byParent,
                  (std::vector<std::tuple<std::int32_t, std::wstring, std::int32_t, std::int32_t, std::wstring>>{
                      {first, L"Child's", -1, 30, L"Y"}, {second, L"Other", 0, 60, L"N"}}));

        // SQL Server's sequence is an identity, which no UPDATE may change.
        const bool identity = form.name == "SQL Server";
        // The second argument is the new sequence. On SQL Server the call still succeeds and
        // writes the other columns, so the row keeps the value of second; elsewhere it becomes 90.
        // The lag and interval change from 0 and 60 to 5 and 15 in all forms.
        EXPECT_TRUE(dependencies->UpdateByChildJobName(L"other", 90, L"Parent", 5, 15, L"N"));
        EXPECT_EQ(Collect(dependencies->GetByChildJobName(L"OTHER"), row),
                  (std::vector<std::tuple<std::int32_t, std::wstring, std::int32_t, std::int32_t, std::wstring>>{
                      {identity ? second : 90, L"Other", 5, 15, L"N"}}));
        EXPECT_FALSE(dependencies->UpdateByParentJobName(L"nobody", 1, L"x", 0, 0, L"N"));
        // Renames the child of the first row, which gives the orphan check below a name of its
        // own.
        dependencies->RenameChildJob(L"CHILD'S", L"Renamed");

        // The rows naming a child go only once no job bears exactly its name.
        repo.check.Execute(L"INSERT INTO " + repo.prefix +
                           L"vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (5, 'Renamed')");
        // Job 5 bears the name Renamed, so the dependency is no orphan, and false says that
        // nothing was deleted. Once the job is gone, the same call removes the row.
        EXPECT_FALSE(dependencies->DeleteOrphansByChildJobName(L"renamed"));
        EXPECT_FALSE(dependencies->GetByChildJobName(L"Renamed")->WasEmpty());
        repo.Layer().GetWrkJobCtrlTable()->DeleteByKey(5);
        EXPECT_TRUE(dependencies->DeleteOrphansByChildJobName(L"renamed"));
        EXPECT_TRUE(dependencies->GetByChildJobName(L"Renamed")->WasEmpty());

        // The first row went as an orphan, so one row is left under this parent, and giving the
        // whole parent a single sequence and child name is unambiguous. Its sequence goes from 90
        // to 77, or stays at second on SQL Server.
        EXPECT_TRUE(dependencies->UpdateByParentJobName(L"parent", 77, L"Last", 1, 2, L"Y"));
        EXPECT_EQ(
            repo.check.Scalar(L"SELECT wjd_child_job_name FROM " + repo.prefix +
                              L"vq_wrk_job_dependency WHERE wjd_sequence = " + std::to_wstring(identity ? second : 77)),
            L"Last");
        EXPECT_TRUE(dependencies->DeleteByParentJobName(L"PARENT"));
        // The delete reports whether a row went, so a repeat on the same parent gives false.
        EXPECT_FALSE(dependencies->DeleteByParentJobName(L"PARENT"));
    }
}

// Fills the long argument list of Insert with fixed values, so that a test states just the keys,
// the name and the order. It returns what Insert reports: a key, or -1 when the insert wrote a row
// but could not find one by the given keys.
std::int32_t InsertTask(IWrkTaskCtrlTable& tasks, std::int32_t taskKey, std::int32_t jobKey, const std::wstring& name,
                        std::int32_t order)
{
    return tasks.Insert(taskKey, jobKey, 77, name, L"T", 1, 12, 3, order, 0, 0, 0, L"R", L"A",
                        Testing::At(2024, 5, 1, 13, 4, 5), Testing::At(2024, 5, 1, 14, 0, 0), 10, 2, 0, 0, 1, 2, 3, 4,
                        5, L"Y");
}

// SQL Server returns the identity it made. Oracle writes one sequence value
// into the three keys and reads back the row of the keys it is given, so it
// finds its row only when given that value; Teradata writes NULL keys and
// finds only a row that was there before.
TEST(SchedulerTablesStand, TaskInsertsReadTheirKeyBackAsEachRdbmsDoes)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_wrk_task_ctrl"});
        auto tasks = repo.Layer().GetWrkTaskCtrlTable();
        const std::wstring keysOf = L"SELECT wtc_task_key, wtc_job_key, wtc_obj_key FROM " + repo.prefix +
                                    L"vq_wrk_task_ctrl WHERE wtc_name = ";
        if (form.name == "SQL Server") {
            // The given keys 5 and 9 are not stored: the task key is the identity that comes back,
            // and the job and object keys stay NULL.
            const std::int32_t key = InsertTask(*tasks, 5, 9, L"first", 1);
            EXPECT_GT(key, 0);
            auto rows = tasks->GetByTaskKey(key);
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(Rdbms::ToWString(rows->Current().wtc_name), L"first");
            EXPECT_TRUE(rows->Current().wtc_job_key.IsNull());
            EXPECT_TRUE(rows->Current().wtc_obj_key.IsNull());
        } else if (form.name == "Oracle") {
            // The row is written, but with the sequence value in all three keys. No row has the
            // keys 5 and 9, so the read-back finds nothing and the result is -1.
            EXPECT_EQ(InsertTask(*tasks, 5, 9, L"first", 1), -1);
            const auto keys = repo.check.Query(keysOf + L"'first'");
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0][0], keys[0][1]);
            EXPECT_EQ(keys[0][0], keys[0][2]);
            // Passing the coming sequence value for both keys makes the read-back hit the new row:
            // if the first insert drew 4, the second draws 5 and is asked for 5. This holds only
            // while the sequence steps by one and nothing else draws from it in between.
            const std::int32_t next = std::stoi(*keys[0][0]) + 1;
            EXPECT_EQ(InsertTask(*tasks, next, next, L"second", 2), next);
        } else {
            // As on Oracle, -1 does not mean that no row was written; the query below finds it by
            // its name.
            EXPECT_EQ(InsertTask(*tasks, 5, 9, L"first", 1), -1);
            const auto keys = repo.check.Query(keysOf + L"'first'");
            ASSERT_EQ(keys.size(), 1u);
            // The task key column fills in a value for the NULL it is given, while the job and
            // object keys stay NULL. A search for job key 9 therefore cannot meet this row.
            EXPECT_TRUE(keys[0][0].has_value());
            EXPECT_FALSE(keys[0][1].has_value());
            EXPECT_FALSE(keys[0][2].has_value());
            repo.check.Execute(L"INSERT INTO " + repo.prefix +
                               L"vq_wrk_task_ctrl (wtc_task_key, wtc_job_key, wtc_obj_key) VALUES (5, 9, 1042)");
            // The insert reports the object key, 1042, of the row placed by hand under the keys 5
            // and 9, not a key of the row it has just written.
            EXPECT_EQ(InsertTask(*tasks, 5, 9, L"second", 2), 1042);
        }
    }
}

// Updates and deletes tasks by each criterion in turn: task key, job key, object and name. Tasks 1
// to 3 belong to job 3 and task 4 to job 8, so a statement that reached too far would show in the
// other job.
TEST(SchedulerTablesStand, TasksRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_wrk_task_ctrl", L"vq_obj_object"});
        const std::wstring& p = repo.prefix;
        // Tasks 1, 2 and 3 have the orders 2, 1 and 3, so a list by wtc_order cannot be mistaken
        // for one by key. Task 2 has the lower-case type 't', which matters for the delete by type
        // further down.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_wrk_task_ctrl (wtc_task_key, wtc_job_key, wtc_obj_key, wtc_name, wtc_type, wtc_order, "
                           L"wtc_obj_type, wtc_action_type) VALUES (1, 3, 10, 'O''Brien', 'T', 2, 6, 4), "
                           L"(2, 3, 10, 'load', 't', 1, 6, 5), (3, 3, 11, 'other', 'T', 3, 6, 4), "
                           L"(4, 8, 10, 'elsewhere', 'S', 1, 6, 4)");
        auto tasks = repo.Layer().GetWrkTaskCtrlTable();
        const auto key = [](const auto& row) { return row.wtc_task_key.Value(); };
        using Keys = std::vector<std::int32_t>;
        // The second argument picks the direction: 0 lists by rising wtc_order, which gives tasks
        // 2, 1, 3, and -1 lists the same tasks in reverse.
        EXPECT_EQ(Collect(tasks->GetByJobKey(3, 0), key), (Keys{2, 1, 3}));
        EXPECT_EQ(Collect(tasks->GetByJobKey(3, -1), key), (Keys{3, 1, 2}));
        EXPECT_EQ(Collect(tasks->GetByJobKeyAndOrder(3, 2, false), key), Keys{1});
        EXPECT_EQ(Collect(tasks->GetByNameJobKeyAndActionType(3, L"o'brien", 4, false), key), Keys{1});
        EXPECT_EQ(Collect(tasks->GetByName(L"O'BRIEN"), key), Keys{1});
        // Object 10 has tasks, but with object type 6, so key and type must both match.
        EXPECT_TRUE(tasks->GetByObject(10, 7)->WasEmpty());
        EXPECT_TRUE(tasks->GetByTaskKey(99)->WasEmpty());

        const auto started = Testing::At(2024, 5, 1, 13, 4, 5);
        const auto completed = Testing::At(2024, 5, 1, 14, 0, 0);
        // The third argument, 999, is an object key that the update does not store. Task 1 stays
        // on object 10, which the lookups and the delete by object below rely on.
        EXPECT_TRUE(tasks->UpdateByTaskKey(1, 3, 999, L"O'Brien", L"T", 7, 6, 4, 2, 1, 2, 3, L"C", L"K", started,
                                           completed, 60, 2, 0, 1, 2, 3, 4, 5, 6, L"N"));
        auto rows = tasks->GetByTaskKey(1);
        ASSERT_FALSE(rows->AtEnd());
        const auto& row = rows->Current();
        EXPECT_EQ(row.wtc_obj_key.Value(), 10);  // never written
        EXPECT_EQ(row.wtc_sequence.Value(), 7);
        EXPECT_EQ(Rdbms::ToWString(row.wtc_run_status), L"C");
        EXPECT_EQ(Testing::Text(row.wtc_started.Value()), L"2024-05-01 13:04:05");
        EXPECT_EQ(Testing::Text(row.wtc_completed.Value()), L"2024-05-01 14:00:00");
        EXPECT_EQ(row.wtc_abort_level.Value(), 6);
        EXPECT_EQ(Rdbms::ToWString(row.wtc_action_ind), L"N");
        // The set on task 1 is released before further updates go to the same table.
        rows.reset();

        // No task belongs to job 42, so the update changes nothing and says so.
        EXPECT_FALSE(tasks->UpdateByJobKey(42, 1, 0, L"x", L"T", 0, 0, 0, 0, 0, 0, 0, L"", L"", started, completed, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, L""));
        // Task 3 is the only one on object 11. It gets action type 9, by which the next lookup
        // finds it.
        EXPECT_TRUE(tasks->UpdateByObject(11, 3, 3, L"other", L"T", 0, 6, 9, 3, 0, 0, 0, L"R", L"A", started, completed,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, L"Y"));
        EXPECT_EQ(Collect(tasks->GetByNameJobKeyAndActionType(3, L"other", 9, false), key), Keys{3});
        // Finds task 4 by its name in other case and gives it action type 1, while its task key
        // and job key stay the same.
        EXPECT_TRUE(tasks->UpdateByName(L"ELSEWHERE", 4, 8, 0, L"S", 0, 6, 1, 1, 0, 0, 0, L"R", L"A", started,
                                        completed, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Y"));
        auto actions = Collect(tasks->GetByObject(10, 6), [](const auto& r) { return r.wtc_action_type.Value(); });
        std::sort(actions.begin(), actions.end());
        // These are the action types on object 10 after the updates: 1 of task 4, 4 of task 1 and
        // 5 of task 2.
        EXPECT_EQ(actions, (Keys{1, 4, 5}));

        // The tasks of type 't' (either case) on the object named so go; the
        // object's task of type 'S' and the other object's task stay.
        repo.check.Execute(L"INSERT INTO " + p + L"vq_obj_object (oo_obj_key, oo_name) VALUES (10, 'Stage''s')");
        // The object's key is found by its name, so the row in vq_obj_object had to be there
        // first. Tasks 1 and 2 go, with the types T and t.
        tasks->DeleteByObjectName(L"STAGE'S", L't');
        auto left = Collect(tasks->GetByJobKey(3, 0), key);
        EXPECT_EQ(left, Keys{3});
        EXPECT_EQ(Collect(tasks->GetByObject(10, 6), key), Keys{4});
        EXPECT_TRUE(tasks->DeleteByName(L"Elsewhere"));
        // Task 4 was the last one on object 10 and has just gone by name, so neither its key nor
        // the object finds a row.
        EXPECT_FALSE(tasks->DeleteByTaskKey(4));
        EXPECT_FALSE(tasks->DeleteByObject(10, 6));
        EXPECT_TRUE(tasks->DeleteByJobKey(3));
        EXPECT_FALSE(tasks->DeleteByJobKey(3));
    }
}

// With the current-job flag SQL Server compares with the key vq_wrk_sequence
// made last; the others compare with the key they are given.
TEST(SchedulerTablesStand, CurrentJobIsTheLastJobKeyMadeOnSqlServer)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_wrk_task_ctrl", L"vq_wrk_sequence"});
        const std::wstring& p = repo.prefix;
        // A job key made as each form makes it: SQL Server's identity takes
        // no NULL, the others fill one in.
        repo.check.Execute(L"INSERT INTO " + p +
                           (form.name == "SQL Server" ? L"vq_wrk_sequence (vq_date) VALUES (NULL)"
                                                      : L"vq_wrk_sequence (vq_sequence, vq_date) VALUES (NULL, NULL)"));
        // The newest job key is kept as text because it is only spliced into the next statement.
        // MAX over an empty table would be NULL, so the insert above has to come before the
        // dereference.
        const std::wstring made = *repo.check.Scalar(L"SELECT MAX(vq_sequence) FROM " + p + L"vq_wrk_sequence");
        // The two tasks differ only in their keys: task 1 belongs to the job key just made, task 2
        // to -1, the key that the calls below pass. Which one comes back tells which job key was
        // compared.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_wrk_task_ctrl (wtc_task_key, wtc_job_key, wtc_name, wtc_order, wtc_action_type) "
                           L"VALUES (1, " +
                           made + L", 'load', 1, 4), (2, -1, 'load', 1, 4)");
        auto tasks = repo.Layer().GetWrkTaskCtrlTable();
        const auto key = [](const auto& row) { return row.wtc_task_key.Value(); };
        // With the flag true, SQL Server passes over the given -1 and finds task 1, while the
        // other forms take -1 at its word and find task 2.
        const std::vector<std::int32_t> expected{form.name == "SQL Server" ? 1 : 2};
        EXPECT_EQ(Collect(tasks->GetByJobKeyAndOrder(-1, 1, true), key), expected);
        EXPECT_EQ(Collect(tasks->GetByNameJobKeyAndActionType(-1, L"LOAD", 4, true), key), expected);
        // With the flag false the given key counts in all forms, so task 2 is found on SQL Server
        // as well.
        EXPECT_EQ(Collect(tasks->GetByJobKeyAndOrder(-1, 1, false), key), std::vector<std::int32_t>{2});
    }
}

// Builds a small graph of task dependencies and takes it apart again, once by task and once as
// orphans of a deleted job. The script lines at the end stand on their own and use none of these
// rows.
TEST(SchedulerTablesStand, TaskDependenciesAndScriptLines)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_wrk_dependency", L"vq_wrk_job_ctrl", L"vq_wrk_task_scr_line"});
        const std::wstring& p = repo.prefix;
        auto dependencies = repo.Layer().GetWrkDependencyTable();
        // The arguments are job, parent and child. Job 3 gets the chain 7, 8, 9, 10 with its links
        // out of order, and job 4 uses the task key 8 again as the parent of 1.
        EXPECT_TRUE(dependencies->Insert(3, 8, 9));
        EXPECT_TRUE(dependencies->Insert(3, 9, 10));
        EXPECT_TRUE(dependencies->Insert(3, 7, 8));
        EXPECT_TRUE(dependencies->Insert(4, 8, 1));
        const auto child = [](const auto& row) { return row.wdp_child_task_key.Value(); };
        using Keys = std::vector<std::int32_t>;
        // Here 0 lists upwards and 1 downwards. Parents and children rise together along the chain
        // (7 to 8, 8 to 9, 9 to 10), so the result is the same whichever of them the statement
        // orders by.
        EXPECT_EQ(Collect(dependencies->GetByJobKey(3, 0), child), (Keys{8, 9, 10}));
        EXPECT_EQ(Collect(dependencies->GetByJobKey(3, 1), child), (Keys{10, 9, 8}));
        // The lookup by parent is not bound to a job: child 9 comes from job 3 and child 1 from
        // job 4.
        auto ofParent = Collect(dependencies->GetByParentTaskKey(8), child);
        std::sort(ofParent.begin(), ofParent.end());
        EXPECT_EQ(ofParent, (Keys{1, 9}));
        EXPECT_EQ(
            Collect(dependencies->GetByChildTaskKey(10), [](const auto& r) { return r.wdp_parent_task_key.Value(); }),
            Keys{9});

        // Task 8 of job 3 is parent of one and child of another; job 4's
        // dependency on its own task 8 stays.
        dependencies->DeleteForTask(3, 8);
        // The links 7 to 8 and 8 to 9 are gone, and 9 to 10 is left, as it does not touch task 8.
        EXPECT_EQ(Collect(dependencies->GetByJobKey(3, 0), child), Keys{10});
        EXPECT_EQ(Collect(dependencies->GetByJobKey(4, 0), child), Keys{1});

        repo.check.Execute(L"INSERT INTO " + p + L"vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (3, 'Nightly')");
        // While a job with key 3 exists, its dependencies are not orphaned and stay. After the
        // job's row is deleted, the same call removes them.
        dependencies->DeleteOrphanedByJobKey(3);
        EXPECT_EQ(Collect(dependencies->GetByJobKey(3, 0), child), Keys{10});
        repo.Layer().GetWrkJobCtrlTable()->DeleteByKey(3);
        dependencies->DeleteOrphanedByJobKey(3);
        EXPECT_TRUE(dependencies->GetByJobKey(3, 0)->WasEmpty());

        repo.check.Execute(
            L"INSERT INTO " + p +
            L"vq_wrk_task_scr_line (wtsl_job_key, wtsl_task_key, wtsl_sequence, wtsl_line_no, wtsl_line) "
            L"VALUES (3, 8, 1, 2, 'echo ''two'''), (3, 8, 1, 1, '#!/bin/sh'), (3, 8, 2, 1, 'later'), "
            L"(3, 9, 1, 1, 'other task')");
        auto lines = repo.Factory().CreateWrkTaskScrLineTable({});
        // Job, task and sequence must all match, and the lines come back by their number.
        EXPECT_EQ(Collect(lines->GetLines(3, 8, 1),
                          [](const auto& row) {
                              return std::pair{row.wtsl_line_no.Value(), Rdbms::ToWString(row.wtsl_line)};
                          }),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{{1, L"#!/bin/sh"}, {2, L"echo 'two'"}}));
        EXPECT_TRUE(lines->GetLines(3, 8, 3)->WasEmpty());
    }
}

// Runs and threads share a test because threads are deleted by what their runs look like: the rows
// seeded for the run lookups also decide which threads go. Monitoring follows with rows of its
// own.
TEST(SchedulerTablesStand, RunsThreadsAndMonitoring)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_wrk_job_run", L"vq_wrk_job_thread", L"vq_wrk_mon_job"});
        const std::wstring& p = repo.prefix;
        auto runs = repo.Layer().GetWrkJobRunTable();
        // Asked before the rows are seeded: a job without runs gives false and an empty set, not
        // an error.
        EXPECT_FALSE(runs->HasRuns(5));
        EXPECT_TRUE(runs->GetByJobKey(5)->WasEmpty());
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_wrk_job_run (wjr_job_key, wjr_name, wjr_sequence, wjr_chkp_count, wjr_started) VALUES "
                           L"(5, 'Bob''s job', 1, 2, '2024-05-01 13:04:05'), (5, 'Bob''s job', 2, 3, NULL), "
                           L"(6, 'other', 1, 2, NULL)");
        EXPECT_TRUE(runs->HasRuns(5));
        EXPECT_FALSE(runs->HasRuns(7));
        const auto sequence = [](const auto& row) { return row.wjr_sequence.Value(); };
        auto byName = Collect(runs->GetByName(L"BOB'S JOB"), sequence);
        // The lookup by name is not expected to order the runs, so the sequences are sorted.
        std::sort(byName.begin(), byName.end());
        EXPECT_EQ(byName, (std::vector<std::int32_t>{1, 2}));
        auto byKey = runs->GetByJobKey(6);
        ASSERT_FALSE(byKey->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(byKey->Current().wjr_name), L"other");
        byKey.reset();

        // Runs with checkpoint count 2 and sequence 1: job 5's first run and
        // job 6's run; the threads of job 5's second run stay.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_wrk_job_thread (wjt_job_key, wjt_sequence, wjt_thread, wjt_sid, wjt_serial) VALUES "
                           L"(5, 1, 1, 10, 100), (5, 1, 2, 11, 101), (5, 2, 1, 12, 102), (6, 1, 1, 13, 103), "
                           L"(7, 1, 1, 14, 104)");
        auto threads = repo.Factory().CreateWrkJobThreadTable({});
        // Threads belong to a run by job key and sequence. The runs 5/1 and 6/1 match, which
        // removes the threads with sid 10, 11 and 13. Run 5/2 has checkpoint count 3 and keeps sid
        // 12, and sid 14 stays because job 7 has no run at all.
        EXPECT_TRUE(threads->DeleteThreadsOfRuns(2, 1));
        const auto thread = [](const auto& row) { return std::pair{row.wjt_sequence.Value(), row.wjt_sid.Value()}; };
        EXPECT_EQ(Collect(threads->GetByJobKey(5), thread),
                  (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 12}}));
        EXPECT_TRUE(threads->GetByJobKey(6)->WasEmpty());
        EXPECT_FALSE(threads->GetByJobKey(7)->WasEmpty());
        // The runs with count 2 and sequence 1 are still there, but their threads are gone: the
        // result tells of deleted threads, not of matching runs.
        EXPECT_FALSE(threads->DeleteThreadsOfRuns(2, 1));
        EXPECT_FALSE(threads->DeleteThreadsOfRuns(9, 9));

        // Two rows bear the same name in different case, and all three start with job key 0.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_wrk_mon_job (wmj_job_key, wmj_job_name, wmj_mon, wmj_start_param) VALUES "
                           L"(0, 'Nightly', 'Y', 'it''s'), (0, 'NIGHTLY', 'N', NULL), (0, 'Other', 'Y', NULL)");
        auto monitoring = repo.Layer().GetWrkMonJobTable();
        // One call gives key 42 to both spellings of the name. The row Other keeps its 0, which is
        // checked below.
        EXPECT_TRUE(monitoring->SetJobKey(L"nightly", 42));
        EXPECT_FALSE(monitoring->SetJobKey(L"nobody", 42));
        const auto day = [](const auto& row) { return Rdbms::ToWString(row.wmj_mon); };
        auto ofKey = Collect(monitoring->GetByJobKey(42), day);
        std::sort(ofKey.begin(), ofKey.end());
        EXPECT_EQ(ofKey, (std::vector<std::wstring>{L"N", L"Y"}));
        auto other = monitoring->GetByJobName(L"OTHER");
        ASSERT_FALSE(other->AtEnd());
        EXPECT_EQ(other->Current().wmj_job_key.Value(), 0);
        other.reset();
        // The lookup by name also takes both spellings; the count suffices, as one of the two
        // start parameters is NULL.
        EXPECT_EQ(Collect(monitoring->GetByJobName(L"Nightly"),
                          [](const auto& row) { return Rdbms::ToWString(row.wmj_start_param); })
                      .size(),
                  2u);
    }
}

// Both logs are read by sequence, job and task together, and job and task names match in any case.
// The seeded rows that should not match differ in one of the three, so a condition left out would
// bring in an extra row.
TEST(SchedulerTablesStand, AuditAndErrorLogOfATask)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_wrk_audit_log", L"vq_wrk_error_log"});
        const std::wstring& p = repo.prefix;
        repo.check.Execute(
            L"INSERT INTO " + p +
            L"vq_wrk_audit_log (wa_time_stamp, wa_sequence, wa_job, wa_task, wa_message, wa_row_number) "
            L"VALUES ('2024-05-01 13:04:05', 1, 'NIGHTLY', 'LOAD_ORDERS', 'started', 1), "
            L"(NULL, 1, 'nightly', 'load_orders', 'done', 2), (NULL, 2, 'Nightly', 'load_orders', 'x', 3), "
            L"(NULL, 1, 'Bob''s job', 'load_orders', 'y', 4)");
        repo.check.Execute(
            L"INSERT INTO " + p +
            L"vq_wrk_error_log (wd_sequence, wd_job, wd_task, wd_severity, wd_action, wd_row_number) "
            L"VALUES (1, 'Bob''s job', 'load', 'E', 'stop', 1), (1, 'Bob''s job', 'other', 'E', 'x', 2)");
        auto audit = repo.Factory().CreateWrkAuditLogTable({});
        // Rows 1 and 2 match, although one is written in capitals. Row 3 fails on its sequence 2
        // and row 4 on its job.
        auto messages = Collect(audit->GetBySequenceJobAndTask(1, L"Nightly", L"load_orders"),
                                [](const auto& row) { return Rdbms::ToWString(row.wa_message); });
        std::sort(messages.begin(), messages.end());
        EXPECT_EQ(messages, (std::vector<std::wstring>{L"done", L"started"}));
        // The row number identifies the entry here: row 4 is the only one of this job, and the
        // quote in its name has to survive the statement.
        EXPECT_EQ(Collect(audit->GetBySequenceJobAndTask(1, L"bob's JOB", L"Load_Orders"),
                          [](const auto& row) { return row.wa_row_number.Value(); }),
                  std::vector<std::int32_t>{4});
        EXPECT_TRUE(audit->GetBySequenceJobAndTask(3, L"Nightly", L"load_orders")->WasEmpty());

        // The test keeps no hold on the table object, so the row set must stay readable without
        // it.
        auto errors = repo.Factory().CreateWrkErrorLogTable({})->GetBySequenceJobAndTask(1, L"BOB'S JOB", L"LOAD");
        ASSERT_FALSE(errors->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(errors->Current().wd_action), L"stop");
        EXPECT_EQ(errors->Current().wd_row_number.Value(), 1);
        // The second error row has the same job and sequence but another task, so the set has to
        // end after one row.
        errors->MoveNext();
        EXPECT_TRUE(errors->AtEnd());
    }
}

}  // namespace
}  // namespace Orvalin::Dao
