// The exact SQL of the scheduler's work tables (jobs, job queries, job
// dependencies, tasks, task dependencies and script lines, runs, threads,
// monitoring and logs) in every RDBMS form, through the recording stand
// driver; and the keys and counts read back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

// Gives 2024-05-01 13:04:05 with a chosen fraction, so that one date serves for whole and broken
// seconds. ODBC counts the fraction in billionths of a second: 500000000 is half a second and
// appears in the expected texts as .5000000.
SQL_TIMESTAMP_STRUCT May1(SQLUINTEGER fraction)
{
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = 2024;
    ts.month = 5;
    ts.day = 1;
    ts.hour = 13;
    ts.minute = 4;
    ts.second = 5;
    ts.fraction = fraction;
    return ts;
}

// A key binding left behind after an insert would take the next result's
// first column as an integer: a text there would then fail the fetch.
void ExpectNoColumnLeftBound(RecordedFactory& r, const std::shared_ptr<Rdbms::IStatement>& statement)
{
    // Sets the answer for the probe: one text column with one row that no integer buffer could
    // take.
    r.sql.When(L"SELECT 'left over'").Column(L"t", "varchar").Row({L"left over"});
    // The probe has to run on the very statement the table object used. In ODBC a bound column
    // stays bound through later executions until it is unbound, so a new statement would show
    // nothing.
    statement->ExecDirect(L"SELECT 'left over'");
    EXPECT_EQ(ErrorOf([&] { statement->Fetch(); }), "no error");
}

// The select list in the order the table object writes it. It is compared as part of a whole
// statement, so a column moved, added or dropped there must be changed here in the same place.
const std::wstring JobColumns =
    L"wjc_job_key, wjc_name, wjc_description, wjc_sequence, wjc_group_key, wjc_project_key, wjc_status, "
    L"wjc_last_status, wjc_type, wjc_submitted, wjc_first_schedule, wjc_start_hour, wjc_start_minute, "
    L"wjc_start_day, wjc_user_key, wjc_start_after, wjc_started, wjc_completed, wjc_max_elapsed, wjc_task_elapsed, "
    L"wjc_avg_elapsed, wjc_avg_count, wjc_publish_okay, wjc_publish_fail, wjc_task_fatal, wjc_task_error, "
    L"wjc_task_warning, wjc_task_info, wjc_task_okay, wjc_chkp_count, wjc_max_threads, wjc_priority, "
    L"wjc_publish_flag, wjc_scheduler, wjc_cust_sa_hh, wjc_cust_sa_mm, wjc_cust_sb_hh, wjc_cust_sb_mm, "
    L"wjc_cust_min, wjc_cust_days, wjc_warn_act_ind, wjc_publish_warn, wjc_run_userid, wjc_run_pwd, wjc_doc_1, "
    L"wjc_doc_2, wjc_doc_3, wjc_doc_4, wjc_doc_5, wjc_doc_6, wjc_doc_7, wjc_doc_8, wjc_doc_9, wjc_doc_10, "
    L"wjc_doc_11, wjc_doc_12, wjc_doc_13, wjc_doc_14, wjc_doc_15, wjc_doc_16, wjc_attribute1, wjc_attribute2, "
    L"wjc_attribute3, wjc_attribute4, wjc_attribute5, wjc_attribute6, wjc_attribute7, wjc_attribute8, "
    L"wjc_idle_thread_wait";

TEST(WrkJobCtrlSql, EveryStatementInEachRdbmsForm)
{
    // Each form gets its own recorder inside the loop, so the list of statements compared at the
    // end holds those of one form only. The trace names the form when a check fails.
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Any statement containing this text gets the row type's columns and no rows. Both selects
        // begin this way, so one answer serves them both and they come back empty.
        r.Answer<WrkJobCtrlTableRow>(L"SELECT wjc_job_key", {});
        auto jobs = r.factory.CreateWrkJobCtrlTable({});
        EXPECT_TRUE(jobs->GetAll()->WasEmpty());
        EXPECT_TRUE(jobs->GetByName(L"bob's job")->AtEnd());
        // Apostrophes stand in both the old and the new name, because each lands in a literal of
        // its own, one in SET and one in WHERE, and both must be doubled there.
        jobs->Rename(L"Bob's job", L"Nightly's LOAD");
        // The negative key shows that the sign is kept and that the number is written without
        // quotes.
        jobs->SetUserKey(L"nightly", -4);
        jobs->DeleteByKey(-1);
        const std::wstring select = L"SELECT " + JobColumns + L"\nFROM $vq_wrk_job_ctrl\n";
        // Comparing the whole list fixes the number and the order of the statements as well as
        // their text. An additional query, even a harmless one, fails here.
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(select + L"ORDER BY wjc_name"),
                r.Sql(select + L"WHERE UPPER(wjc_name) = UPPER('bob''s job')"),
                r.Sql(L"UPDATE $vq_wrk_job_ctrl SET     wjc_name = 'Nightly''s LOAD' "
                      L"WHERE UPPER(wjc_name) = UPPER('Bob''s job')"),
                r.Sql(L"UPDATE $vq_wrk_job_ctrl SET     wjc_user_key = -4 WHERE UPPER(wjc_name) = UPPER('nightly')"),
                r.Sql(L"DELETE FROM $vq_wrk_job_ctrl WHERE wjc_job_key = -1"),
            }));
    }
}

// The changes without a result say nothing when they touch no row.
TEST(WrkJobCtrlSql, ChangesOfNoRowAreNoError)
{
    RecordedFactory r(Testing::SqlServerForm);
    // Every statement without an answer of its own now reports no data, which is how ODBC 3
    // answers an UPDATE or DELETE that matched no row.
    r.sql.Otherwise().NoData();
    auto jobs = r.factory.CreateWrkJobCtrlTable({});
    jobs->Rename(L"a", L"b");
    jobs->SetUserKey(L"a", 1);
    jobs->DeleteByKey(1);
    // An exception from any of the calls would already have ended the test. The count shows in
    // addition that all three statements were really sent and none was skipped.
    EXPECT_EQ(r.sql.Statements().size(), 3u);
}

// The two job queries read the same rows; one tests the name in the join,
// the other after it.
TEST(JobQueriesSql, BothQueriesInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Both queries share this beginning and so receive the same two rows, which differ only in
        // the task key: 8 in the first and 9 in the second.
        r.Answer<ListJobsContainingObjectNameJoinRow>(L"SELECT wtc_job_key",
                                                      {{L"3", L"8", L"Nightly"}, {L"3", L"9", L"Nightly"}});
        auto list = r.factory.CreateListJobsContainingObjectNameJoin({})->GetByObjectName(L"o'brien_stage");
        ASSERT_FALSE(list->AtEnd());
        // A list that is not at its end already stands on its first row, so the 8 is read without
        // a call to MoveNext.
        EXPECT_EQ(list->Current().wtc_task_key.Value(), 8);
        EXPECT_EQ(Rdbms::ToWString(list->Current().wjc_name), L"Nightly");
        // The first result is released before the second query is run. The other tests that hold a
        // row do the same before they go on.
        list.reset();
        auto tasks = r.factory.CreateTaskAndJobControlJoin({})->GetByObjectName(L"Stage");
        ASSERT_FALSE(tasks->AtEnd());
        // One step leads from the row with task key 8 to the row with 9, which checks that the
        // list moves on and fills the row anew.
        tasks->MoveNext();
        EXPECT_EQ(tasks->Current().wtc_task_key.Value(), 9);
        // The common text stops right after the last ON condition. A following AND therefore
        // extends that condition, while WHERE opens a filter of its own. With inner joins only,
        // both forms select the same rows.
        const std::wstring join =
            L"SELECT wtc_job_key, wtc_task_key, wjc_name\nFROM $vq_wrk_task_ctrl\n"
            L"INNER JOIN $vq_wrk_job_ctrl ON wjc_job_key = wtc_job_key\n"
            L"INNER JOIN $vq_obj_object ON oo_obj_key = wtc_obj_key\n";
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(join + L"AND UPPER(oo_name) = UPPER('o''brien_stage')\nAND wtc_type <> 'J'"),
                      r.Sql(join + L"WHERE UPPER(oo_name) = UPPER('Stage')\nAND wtc_type <> 'J'"),
                  }));
    }
}

// Each RDBMS leaves the key to the database its own way and reads it back.
struct KeyedInsertCase {
    // Refers to the shared form object and does not copy it, so the case and the recorder built
    // from it use the same prefix, terminator and type number.
    const RdbmsForm& form;
    const wchar_t* insert;    // "$" the prefix; the terminator follows
    const wchar_t* keyQuery;  // likewise
};

// SQL Server and Db2 leave wjd_sequence out of the column list, Teradata lists it and writes NULL,
// and Oracle draws it from a sequence. The first two and Oracle then ask for the value last
// generated, while Teradata looks the row up by its parent and child names. The sequence name in
// Oracle's texts carries no schema prefix.
const KeyedInsertCase JobDependencyInsertCases[] = {
    {Testing::SqlServerForm,
     L"INSERT INTO $vq_wrk_job_dependency (wjd_parent_job_name, wjd_child_job_name, wjd_first_check_lag, "
     L"wjd_wait_interval, wjd_require_parent) VALUES ('Bob''s parent', 'Child', -1, 30, '''')",
     L"SELECT @@IDENTITY"},
    {Testing::Db2Form,
     L"INSERT INTO $vq_wrk_job_dependency (wjd_parent_job_name, wjd_child_job_name, wjd_first_check_lag, "
     L"wjd_wait_interval, wjd_require_parent) VALUES ('Bob''s parent', 'Child', -1, 30, '''')",
     L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1"},
    {Testing::TeradataForm,
     L"INSERT INTO $vq_wrk_job_dependency (wjd_sequence, wjd_parent_job_name, wjd_child_job_name, "
     L"wjd_first_check_lag, wjd_wait_interval, wjd_require_parent) VALUES (NULL, 'Bob''s parent', 'Child', -1, 30, "
     L"'''')",
     L"SELECT wjd_sequence FROM $vq_wrk_job_dependency WHERE UPPER(wjd_parent_job_name) = UPPER('Bob''s parent') "
     L"AND UPPER(wjd_child_job_name) = UPPER('Child')"},
    {Testing::OracleForm,
     L"INSERT INTO $vq_wrk_job_dependency (wjd_sequence, wjd_parent_job_name, wjd_child_job_name, "
     L"wjd_first_check_lag, wjd_wait_interval, wjd_require_parent) VALUES (vq_wrk_job_dependency_seq.nextval, "
     L"'Bob''s parent', 'Child', -1, 30, '''')",
     L"SELECT vq_wrk_job_dependency_seq.currval FROM dual"},
};

TEST(WrkJobDependencySql, InsertAndKeyQueryOfEachRdbms)
{
    for (const auto& c : JobDependencyInsertCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // The complete key query, with prefix and terminator, is the pattern. The 42 is thus
        // handed out only if the table object sends exactly the query expected of this form.
        r.AnswerInteger(r.Sql(c.keyQuery), {L"42"});
        // The statement is made here and handed to the table object, so that the same one can be
        // probed for leftover bindings at the end.
        auto statement = r.connection->CreateStatement();
        auto dependencies = r.factory.CreateWrkJobDependencyTable(statement);
        // The last argument is a single apostrophe. Inside a literal it is doubled and then
        // enclosed in quotes, which gives the four quotes in a row seen in the expected texts.
        EXPECT_EQ(dependencies->Insert(L"Bob's parent", L"Child", -1, 30, L"'"), 42);
        // The order matters as much as the texts: the key can be read back only after the row has
        // been inserted.
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{r.Sql(c.insert), r.Sql(c.keyQuery)}));
        // This comes after the comparison because the probe sends a SELECT of its own through the
        // same recorder, and the list of statements would otherwise hold three entries.
        ExpectNoColumnLeftBound(r, statement);
    }
}

// No row gives -1 whether the key query reports no data or returns nothing;
// a NULL key fails; a failed insert runs no key query.
TEST(WrkJobDependencySql, KeyQueryWithoutAKey)
{
    // The table object is a temporary that lives until Insert has returned, so each of the four
    // cases below works with a new table object on its own recorder.
    const auto insert = [](RecordedFactory& r) {
        return r.factory.CreateWrkJobDependencyTable({})->Insert(L"p", L"c", 0, 0, L"N");
    };
    // First way to have no row: executing the key query itself reports no data.
    RecordedFactory noData(Testing::SqlServerForm);
    noData.sql.When(L"@@IDENTITY").NoData();
    EXPECT_EQ(insert(noData), -1);

    // Second way: the query succeeds and has a column, but no row was added, so it is the fetch
    // that finds nothing. The result is -1 as before.
    RecordedFactory empty(Testing::TeradataForm);
    empty.sql.When(L"SELECT wjd_sequence").Column(L"key", "integer");
    EXPECT_EQ(insert(empty), -1);

    // Here there is a row, but its key is NULL. That is an error and not -1, so a caller can tell
    // a missing row from a row without a value.
    RecordedFactory null(Testing::OracleForm);
    null.AnswerInteger(L"currval", {std::nullopt});
    EXPECT_EQ(ErrorOf([&] { insert(null); }), "Can't access null object");

    // SQLSTATE class 23 stands for a violated integrity constraint, such as a duplicate key. The
    // pattern matches the INSERT alone, so the failure happens before any key is asked for.
    RecordedFactory failed(Testing::Db2Form);
    failed.sql.When(L"INSERT").Error("23000", L"duplicate");
    // Only a part of the message is looked for, since the rest may carry details of the driver's
    // error.
    EXPECT_NE(ErrorOf([&] { insert(failed); }).find("Execution of a SQL statement returned an error"),
              std::string::npos);
    // The one statement recorded is the INSERT. A key query after a failed insert could return the
    // key of some earlier row.
    EXPECT_EQ(failed.sql.Statements().size(), 1u);
}

TEST(WrkJobDependencySql, QueriesAndChangesInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // One row with its six values in column order. The answer applies to both selects, but the
        // values are checked on the first of them only.
        r.Answer<WrkJobDependencyTableRow>(L"SELECT wjd_sequence", {{L"4", L"Parent", L"Child", L"-1", L"30", L"Y"}});
        // Deletes report no data and so return false. This answer is set before the general one
        // for changes, which also covers deletes: the expectations below hold only if the earlier
        // matching answer wins.
        r.sql.When(L"DELETE").NoData();
        r.ChangesTouchARow();
        auto dependencies = r.factory.CreateWrkJobDependencyTable({});
        auto rows = dependencies->GetByParentJobName(L"parent's");
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(rows->Current().wjd_first_check_lag.Value(), -1);
        rows.reset();
        // The returned list is dropped at once. Reading a row was checked above, and here only the
        // text of the query counts.
        dependencies->GetByChildJobName(L"CHILD");
        dependencies->RenameChildJob(L"Old's", L"New's");
        // The name that picks the rows comes first and goes into WHERE alone. The sequence 7, the
        // child's name and the remaining values go into SET.
        EXPECT_TRUE(dependencies->UpdateByParentJobName(L"Parent's", 7, L"Child's", -1, 0, L"N"));
        // The mirror image of the update above: the child's name selects and the parent's name is
        // assigned. Other numbers and a lone apostrophe as the flag keep the two statements apart.
        EXPECT_TRUE(dependencies->UpdateByChildJobName(L"Child", -7, L"Parent", 5, 60, L"'"));
        EXPECT_FALSE(dependencies->DeleteByParentJobName(L"Parent"));
        EXPECT_FALSE(dependencies->DeleteOrphansByChildJobName(L"Bob's"));
        // Builds the one assignment that differs between the forms. For type 2, SQL Server, it is
        // empty; otherwise 7 gives "wjd_sequence = 7," followed by five blanks. The comma and
        // blanks belong to the piece, so that the next assignment fits on directly in both cases.
        const auto sequence = [&form](const std::wstring& value) {
            return form.rdbmsType == 2 ? std::wstring() : L"wjd_sequence = " + value + L",     ";
        };
        const std::wstring select =
            L"SELECT wjd_sequence, wjd_parent_job_name, wjd_child_job_name, "
            L"wjd_first_check_lag, wjd_wait_interval, wjd_require_parent\n"
            L"FROM $vq_wrk_job_dependency\n";
        // The texts follow the order of the calls above. In the last one, the subquery limits the
        // delete to a child name that no job bears any more, so the dependencies of an existing
        // job stay.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(select + L"WHERE UPPER(wjd_parent_job_name) = UPPER('parent''s')"),
                      r.Sql(select + L"WHERE UPPER(wjd_child_job_name) = UPPER('CHILD')"),
                      r.Sql(L"UPDATE $vq_wrk_job_dependency SET     wjd_child_job_name = 'New''s' "
                            L"WHERE UPPER(wjd_child_job_name) = UPPER('Old''s')"),
                      // SQL Server's sequence is an identity, which no UPDATE
                      // may change.
                      r.Sql(L"UPDATE $vq_wrk_job_dependency SET     " + sequence(L"7") +
                            L"wjd_child_job_name = "
                            L"'Child''s',     wjd_first_check_lag = -1,     wjd_wait_interval = 0,     "
                            L"wjd_require_parent = 'N' WHERE UPPER(wjd_parent_job_name) = UPPER('Parent''s')"),
                      r.Sql(L"UPDATE $vq_wrk_job_dependency SET     " + sequence(L"-7") +
                            L"wjd_parent_job_name = "
                            L"'Parent',     wjd_first_check_lag = 5,     wjd_wait_interval = 60,     "
                            L"wjd_require_parent = '''' WHERE UPPER(wjd_child_job_name) = UPPER('Child')"),
                      r.Sql(L"DELETE FROM $vq_wrk_job_dependency WHERE UPPER(wjd_parent_job_name) = UPPER('Parent')"),
                      r.Sql(L"DELETE FROM $vq_wrk_job_dependency WHERE UPPER(wjd_child_job_name) = UPPER('Bob''s')\n"
                            L"AND wjd_child_job_name NOT IN (\n    SELECT wjc_name\n    FROM $vq_wrk_job_ctrl\n)"),
                  }));
    }
}

// The three keys come first, which lets the insert cases put their key values in front of the
// common ones. This definition must stay above TaskInsertCases: that table copies the string at
// start-up, and objects within one source file are initialised in the order of their definition.
const std::wstring TaskColumns =
    L"wtc_task_key, wtc_job_key, wtc_obj_key, wtc_name, wtc_type, wtc_sequence, wtc_obj_type, wtc_action_type, "
    L"wtc_order, wtc_order_a, wtc_order_b, wtc_order_c, wtc_run_status, wtc_audit_status, wtc_started, "
    L"wtc_completed, wtc_avg_elapsed, wtc_avg_count, wtc_task_fatal, wtc_task_error, wtc_task_warning, "
    L"wtc_task_info, wtc_task_okay, wtc_chkp_number, wtc_abort_level, wtc_action_ind";

// One task's values as the tests pass them: task key 5, job key 9, object
// key 77, and the columns from the name on as TaskValueTexts writes them.
std::int32_t InsertTask(IWrkTaskCtrlTable& tasks)
{
    // The numbers all differ, from 11 to 16, then -17, then 21 to 29, so that two arguments
    // swapped on their way into the statement would show in the text.
    return tasks.Insert(5, 9, 77, L"O'Brien", L"T", 11, 12, 13, 14, 15, 16, -17, L"R", L"A", May1(0), May1(500000000),
                        21, 22, 23, 24, 25, 26, 27, 28, 29, L"Y");
}

// Timestamps are written as quoted text with seven fraction digits, also when the fraction is
// zero. The values stand in the same order as the columns from wtc_name on, and the two must be
// changed together.
const std::wstring TaskValueTexts =
    L"'O''Brien', 'T', 11, 12, 13, 14, 15, 16, -17, 'R', 'A', "
    L"'2024-05-01 13:04:05.0000000', '2024-05-01 13:04:05.5000000', 21, 22, 23, 24, "
    L"25, 26, 27, 28, 29, 'Y'";

// The assignments from wtc_type on, of the values the update test passes.
const std::wstring TaskTailAssignments =
    L"    wtc_type = 'T',     "
    L"wtc_sequence = 11,     "
    L"wtc_obj_type = 12,     "
    L"wtc_action_type = 13,     "
    L"wtc_order = 14,     "
    L"wtc_order_a = 15,     "
    L"wtc_order_b = 16,     "
    L"wtc_order_c = -17,     "
    L"wtc_run_status = 'R',     "
    L"wtc_audit_status = 'A',     "
    L"wtc_started = '2024-05-01 13:04:05.0000000',     "
    L"wtc_completed = '2024-05-01 13:04:05.1234567',     "
    L"wtc_avg_elapsed = 21,     "
    L"wtc_avg_count = 22,     "
    L"wtc_task_fatal = 23,     "
    L"wtc_task_error = 24,     "
    L"wtc_task_warning = 25,     "
    L"wtc_task_info = 26,     "
    L"wtc_task_okay = 27,     "
    L"wtc_chkp_number = 28,     "
    L"wtc_abort_level = 29,     "
    L"wtc_action_ind = 'Y'";

// The list above without its first three columns. A task column added to one of the lists has to
// be added to the other, or the forms would expect different inserts.
const wchar_t* const TaskColumnsWithoutKeys =
    L"wtc_name, wtc_type, wtc_sequence, wtc_obj_type, wtc_action_type, wtc_order, wtc_order_a, wtc_order_b, "
    L"wtc_order_c, wtc_run_status, wtc_audit_status, wtc_started, wtc_completed, wtc_avg_elapsed, wtc_avg_count, "
    L"wtc_task_fatal, wtc_task_error, wtc_task_warning, wtc_task_info, wtc_task_okay, wtc_chkp_number, "
    L"wtc_abort_level, wtc_action_ind";

// The parts that differ between the forms. The test builds the INSERT from the columns, the key
// values and the common TaskValueTexts.
struct TaskInsertCase {
    const RdbmsForm& form;
    std::wstring columns;
    // Either empty, when the column list has no keys, or ending with a comma and a blank, because
    // the first common value follows without a separator.
    std::wstring keyValues;
    // Written with "$" for the schema prefix, like the other expected texts, and passed through
    // Sql before use.
    std::wstring keyQuery;
};

// SQL Server writes none of the keys and asks for the identity; the others
// read wtc_obj_key back by the task and job keys of the call.
const TaskInsertCase TaskInsertCases[] = {
    {Testing::SqlServerForm, TaskColumnsWithoutKeys, L"", L"SELECT @@IDENTITY"},
    {Testing::Db2Form, TaskColumnsWithoutKeys, L"",
     L"SELECT wtc_obj_key FROM $vq_wrk_task_ctrl WHERE wtc_task_key = 5 AND wtc_job_key = 9"},
    {Testing::TeradataForm, TaskColumns, L"NULL, NULL, NULL, ",
     L"SELECT wtc_obj_key FROM $vq_wrk_task_ctrl WHERE wtc_task_key = 5 AND wtc_job_key = 9"},
    {Testing::OracleForm, TaskColumns,
     L"vq_wrk_task_ctrl_seq.nextval, vq_wrk_task_ctrl_seq.nextval, vq_wrk_task_ctrl_seq.nextval, ",
     L"SELECT wtc_obj_key FROM $vq_wrk_task_ctrl WHERE wtc_task_key = 5 AND wtc_job_key = 9"},
};

TEST(WrkTaskCtrlSql, InsertAndKeyQueryOfEachRdbms)
{
    for (const auto& c : TaskInsertCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // Only the exact key query receives this answer. The value 1042 equals none of the keys
        // passed in, 5, 9 and 77, so an Insert that merely returned one of its arguments would
        // fail.
        r.AnswerInteger(r.Sql(c.keyQuery), {L"1042"});
        auto statement = r.connection->CreateStatement();
        auto tasks = r.factory.CreateWrkTaskCtrlTable(statement);
        EXPECT_EQ(InsertTask(*tasks), 1042);
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{r.Sql(L"INSERT INTO $vq_wrk_task_ctrl (" + c.columns + L") VALUES (" +
                                                   c.keyValues + TaskValueTexts + L")"),
                                             r.Sql(c.keyQuery)}));
        // Again the last step, since the probe adds a statement to the recorded list that was just
        // compared.
        ExpectNoColumnLeftBound(r, statement);
    }
}

TEST(WrkTaskCtrlSql, KeyQueryWithoutAKey)
{
    // The same cases as for job dependencies, for the other table whose insert returns a key. Here
    // the query itself reports no data.
    RecordedFactory noData(Testing::SqlServerForm);
    noData.sql.When(L"@@IDENTITY").NoData();
    EXPECT_EQ(InsertTask(*noData.factory.CreateWrkTaskCtrlTable({})), -1);

    RecordedFactory empty(Testing::TeradataForm);
    // A column without rows, so the fetch comes back empty. The INSERT does not contain this
    // pattern and is not affected by the answer.
    empty.sql.When(L"SELECT wtc_obj_key").Column(L"key", "integer");
    EXPECT_EQ(InsertTask(*empty.factory.CreateWrkTaskCtrlTable({})), -1);

    // SQL Server's @@IDENTITY is NULL when no identity value has been generated, so this row is
    // one a real server can return. It must end in an error and not in a made-up key.
    RecordedFactory null(Testing::SqlServerForm);
    null.AnswerInteger(L"@@IDENTITY", {std::nullopt});
    EXPECT_EQ(ErrorOf([&] { InsertTask(*null.factory.CreateWrkTaskCtrlTable({})); }), "Can't access null object");
}

// The last-made job of IDENT_CURRENT stands in for the job key only on SQL
// Server and only when asked for.
struct CurrentJobCase {
    const RdbmsForm& form;
    // The flag passed to both queries as their last argument.
    bool currentJob;
    // The text expected after "wtc_job_key =", either the SQL expression or the job key 9 of the
    // call.
    const wchar_t* jobKey;
};

// With the flag set, SQL Server's text no longer contains the 9 that was passed. The table name
// inside IDENT_CURRENT is a string literal and is expected without the schema prefix. On the other
// forms the flag changes nothing.
const CurrentJobCase CurrentJobCases[] = {
    {Testing::SqlServerForm, true, L"IDENT_CURRENT('vq_wrk_sequence')"},
    {Testing::SqlServerForm, false, L"9"},
    {Testing::Db2Form, true, L"9"},
    {Testing::TeradataForm, true, L"9"},
    {Testing::OracleForm, true, L"9"},
    {Testing::OracleForm, false, L"9"},
};

TEST(WrkTaskCtrlSql, CurrentJobOnlyOnSqlServer)
{
    for (const auto& c : CurrentJobCases) {
        // Two of the forms occur with both values of the flag, so the form's name alone would not
        // tell which case failed.
        SCOPED_TRACE(std::string(c.form.name) + (c.currentJob ? ", current job" : ", job key"));
        RecordedFactory r(c.form);
        r.Answer<WrkTaskCtrlTableRow>(L"SELECT wtc_task_key", {});
        auto tasks = r.factory.CreateWrkTaskCtrlTable({});
        tasks->GetByJobKeyAndOrder(9, 3, c.currentJob);
        // The action type is negative and the name has an apostrophe, so that this query also
        // covers the sign and the doubling of quotes.
        tasks->GetByNameJobKeyAndActionType(9, L"Load's", -2, c.currentJob);
        const std::wstring select = L"SELECT " + TaskColumns + L"\nFROM $vq_wrk_task_ctrl\n";
        // Both statements must use the same job key text: the choice between IDENT_CURRENT and the
        // number applies to each query that takes the flag.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(select + L"WHERE wtc_job_key = " + c.jobKey + L" AND wtc_order = 3"),
                      r.Sql(select + L"WHERE UPPER(wtc_name) = UPPER('Load''s')\nAND wtc_job_key = " + c.jobKey +
                            L"\nAND wtc_action_type = -2"),
                  }));
    }
}

TEST(WrkTaskCtrlSql, SelectsUpdatesAndDeletesInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The line break at the start ties the pattern to the SELECT. The UPDATE and DELETE by
        // task key have a blank before WHERE and are therefore not answered with a row.
        r.Answer<WrkTaskCtrlTableRow>(L"\nWHERE wtc_task_key = 5", {{L"5", L"9", L"77", L"O'Brien"}});
        // The general answer for the remaining selects, which come back empty. It also matches the
        // select by task key, so it has to follow the more specific one above.
        r.Answer<WrkTaskCtrlTableRow>(L"SELECT wtc_task_key", {});
        // Matches the end of the update by object alone and makes it return false. The delete by
        // object has the same WHERE but no assignment before it, and still counts as a success.
        r.sql.When(L"wtc_action_ind = 'Y' WHERE wtc_obj_key = 77").NoData();
        // Patterns are compared with the text as sent, so the form's prefix is written in by hand.
        // Sql would serve less well here, since it also adds the terminator, which does not follow
        // at this point.
        r.sql.When(L"DELETE FROM " + std::wstring(form.prefix) + L"vq_wrk_task_ctrl WHERE wtc_job_key").NoData();
        // Set last, so that it covers just the changes without an answer above. These then report
        // a touched row and return true.
        r.ChangesTouchARow();
        auto tasks = r.factory.CreateWrkTaskCtrlTable({});
        auto rows = tasks->GetByTaskKey(5);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(rows->Current().wtc_name), L"O'Brien");
        rows.reset();
        // The second argument chooses the direction: 0 sorts ascending, while 1 and -1 both sort
        // descending. The two calls after this one show that the sign plays no part.
        tasks->GetByJobKey(9, 0);
        tasks->GetByJobKey(9, 1);
        tasks->GetByJobKey(-9, -1);
        tasks->GetByObject(77, 12);
        tasks->GetByName(L"o'brien");

        const SQL_TIMESTAMP_STRUCT started = May1(0);
        // The fraction 123456789 has nine digits and seven are written, .1234567. The last two are
        // cut off; rounding would have given .1234568.
        const SQL_TIMESTAMP_STRUCT completed = May1(123456789);
        // In each of the four updates the value that selects the row comes first, and the others
        // follow in column order. The selecting key or name is left out of SET.
        EXPECT_TRUE(tasks->UpdateByTaskKey(5, 9, 77, L"O'Brien", L"T", 11, 12, 13, 14, 15, 16, -17, L"R", L"A", started,
                                           completed, 21, 22, 23, 24, 25, 26, 27, 28, 29, L"Y"));
        EXPECT_TRUE(tasks->UpdateByJobKey(9, 5, 77, L"O'Brien", L"T", 11, 12, 13, 14, 15, 16, -17, L"R", L"A", started,
                                          completed, 21, 22, 23, 24, 25, 26, 27, 28, 29, L"Y"));
        // The object type 12 appears twice in this statement, as an assignment and in WHERE. The
        // update therefore reaches only rows that already have that type.
        EXPECT_FALSE(tasks->UpdateByObject(77, 5, 9, L"O'Brien", L"T", 11, 12, 13, 14, 15, 16, -17, L"R", L"A", started,
                                           completed, 21, 22, 23, 24, 25, 26, 27, 28, 29, L"Y"));
        // The name moves to the front and into WHERE, so here it is the one value of the common
        // part that is not assigned.
        EXPECT_TRUE(tasks->UpdateByName(L"O'Brien", 5, 9, 77, L"T", 11, 12, 13, 14, 15, 16, -17, L"R", L"A", started,
                                        completed, 21, 22, 23, 24, 25, 26, 27, 28, 29, L"Y"));
        EXPECT_TRUE(tasks->DeleteByTaskKey(5));
        EXPECT_FALSE(tasks->DeleteByJobKey(-9));
        EXPECT_TRUE(tasks->DeleteByObject(77, 12));
        EXPECT_TRUE(tasks->DeleteByName(L"O'Brien"));
        // The type is a single character and here the apostrophe itself, which must be doubled
        // like those in names. There is no result to check, only the text.
        tasks->DeleteByObjectName(L"Bob's stage", L'\'');
        // The small letter is sent as given. UPPER on both sides leaves it to the database to
        // ignore the case.
        tasks->DeleteByObjectName(L"stage", L't');

        const std::wstring select = L"SELECT " + TaskColumns + L"\nFROM $vq_wrk_task_ctrl\n";
        const std::wstring update = L"UPDATE $vq_wrk_task_ctrl SET ";
        // For SQL Server the piece is empty, for the others it ends with a comma and a blank.
        // Together with the four blanks that open the next assignment, this makes the five blanks
        // seen between assignments.
        const std::wstring taskKey = form.rdbmsType == 2 ? L"" : L"    wtc_task_key = 5, ";
        // The subquery follows an equals sign, so the name may match one object at most; SQL
        // reports an error if such a subquery returns two rows. The closing bracket comes with the
        // WHERE line added below.
        const std::wstring byObjectName =
            L"DELETE FROM $vq_wrk_task_ctrl\nWHERE wtc_obj_key = (\n"
            L"    SELECT oo_obj_key\n    FROM $vq_obj_object\n";
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(select + L"WHERE wtc_task_key = 5"),
                r.Sql(select + L"WHERE wtc_job_key = 9\nORDER BY wtc_order ASC"),
                r.Sql(select + L"WHERE wtc_job_key = 9\nORDER BY wtc_order DESC"),
                r.Sql(select + L"WHERE wtc_job_key = -9\nORDER BY wtc_order DESC"),
                r.Sql(select + L"WHERE wtc_obj_key = 77 AND wtc_obj_type = 12"),
                r.Sql(select + L"WHERE UPPER(wtc_name) = UPPER('o''brien')"),
                r.Sql(update + L"    wtc_job_key = 9,     wtc_name = 'O''Brien', " + TaskTailAssignments +
                      L" WHERE wtc_task_key = 5"),
                // SQL Server's task key is an identity, which no UPDATE may
                // change.
                r.Sql(update + taskKey + L"    wtc_name = 'O''Brien', " + TaskTailAssignments +
                      L" WHERE wtc_job_key = 9"),
                r.Sql(update + taskKey + L"    wtc_job_key = 9,     wtc_name = 'O''Brien', " + TaskTailAssignments +
                      L" WHERE wtc_obj_key = 77 AND wtc_obj_type = 12"),
                r.Sql(update + taskKey + L"    wtc_job_key = 9, " + TaskTailAssignments +
                      L" WHERE UPPER(wtc_name) = UPPER('O''Brien')"),
                r.Sql(L"DELETE FROM $vq_wrk_task_ctrl WHERE wtc_task_key = 5"),
                r.Sql(L"DELETE FROM $vq_wrk_task_ctrl WHERE wtc_job_key = -9"),
                r.Sql(L"DELETE FROM $vq_wrk_task_ctrl WHERE wtc_obj_key = 77 AND wtc_obj_type = 12"),
                r.Sql(L"DELETE FROM $vq_wrk_task_ctrl WHERE UPPER(wtc_name) = UPPER('O''Brien')"),
                r.Sql(byObjectName + L"    WHERE UPPER(oo_name) = UPPER('Bob''s stage')\n)\n"
                                     L"AND UPPER(wtc_type) = UPPER('''')"),
                r.Sql(byObjectName + L"    WHERE UPPER(oo_name) = UPPER('stage')\n)\nAND UPPER(wtc_type) = UPPER('t')"),
            }));
    }
}

TEST(WrkDependencySql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Matches only the second insert, whose job key is 4, so that one insert returns true and
        // the other false within the same run.
        r.sql.When(L"VALUES (4,").NoData();
        // The two deletes find no row here. They must accept that quietly, for an error would end
        // the test before the comparison.
        r.sql.When(L"DELETE").NoData();
        r.Answer<WrkDependencyTableRow>(L"SELECT wdp_job_key", {{L"3", L"8", L"9"}});
        r.ChangesTouchARow();
        auto dependencies = r.factory.CreateWrkDependencyTable({});
        EXPECT_TRUE(dependencies->Insert(3, 8, -9));
        // The insert that touches no row is reported through the result and not as an exception.
        // It is still in the list of statements below.
        EXPECT_FALSE(dependencies->Insert(4, 1, 2));
        // 0 again means ascending. The later call with 2 gives descending, so other values than 1
        // and -1 are covered too.
        auto rows = dependencies->GetByJobKey(3, 0);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(rows->Current().wdp_child_task_key.Value(), 9);
        rows.reset();
        dependencies->GetByJobKey(-1, 2);
        dependencies->GetByParentTaskKey(8);
        dependencies->GetByChildTaskKey(9);
        // Removes the dependencies of job 3 only if that job is gone from the job table. For a job
        // that still exists the NOT IN condition is false and the rows stay.
        dependencies->DeleteOrphanedByJobKey(3);
        // Task 8 may be either the parent or the child. The brackets around the OR are needed
        // because AND binds more tightly: without them the child condition would also reach other
        // jobs.
        dependencies->DeleteForTask(3, 8);
        const std::wstring select =
            L"SELECT wdp_job_key, wdp_parent_task_key, wdp_child_task_key\n"
            L"FROM $vq_wrk_dependency\n";
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_wrk_dependency (wdp_job_key, wdp_parent_task_key, wdp_child_task_key) "
                            L"VALUES (3, 8, -9)"),
                      r.Sql(L"INSERT INTO $vq_wrk_dependency (wdp_job_key, wdp_parent_task_key, wdp_child_task_key) "
                            L"VALUES (4, 1, 2)"),
                      r.Sql(select + L"WHERE wdp_job_key = 3\nORDER BY wdp_child_task_key ASC"),
                      r.Sql(select + L"WHERE wdp_job_key = -1\nORDER BY wdp_child_task_key DESC"),
                      r.Sql(select + L"WHERE wdp_parent_task_key = 8"),
                      r.Sql(select + L"WHERE wdp_child_task_key = 9"),
                      r.Sql(L"DELETE FROM $vq_wrk_dependency WHERE wdp_job_key = 3 AND wdp_job_key NOT IN (\n"
                            L"    SELECT wjc_job_key\n    FROM $vq_wrk_job_ctrl\n)"),
                      r.Sql(L"DELETE FROM $vq_wrk_dependency WHERE wdp_job_key = 3 AND (wdp_parent_task_key = 8 OR "
                            L"wdp_child_task_key = 8)"),
                  }));
    }
}

TEST(WrkTaskScrLineSql, LinesOfATaskInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<WrkTaskScrLineTableRow>(L"SELECT wtsl_line_no", {});
        // The arguments are job key, task key and sequence, in that order. The three values
        // differ, so an exchange of two would show in the WHERE clause.
        EXPECT_TRUE(r.factory.CreateWrkTaskScrLineTable({})->GetLines(3, 8, -1)->WasEmpty());
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{r.Sql(L"SELECT wtsl_line_no, wtsl_line\nFROM $vq_wrk_task_scr_line\n"
                                                   L"WHERE wtsl_job_key = 3\n  AND wtsl_task_key = 8\n"
                                                   L"  AND wtsl_sequence = -1\nORDER BY wtsl_line_no")}));
    }
}

// The select list of the runs in the order it is written. The count queries do not use it.
const std::wstring RunColumns =
    L"wjr_job_key, wjr_name, wjr_sequence, wjr_restart, wjr_status, wjr_scheduled, wjr_started, wjr_completed, "
    L"wjr_elapsed_hh, wjr_elapsed_mi, wjr_okay_count, wjr_info_count, wjr_warning_count, wjr_error_count, "
    L"wjr_detail_count, wjr_chkp_count, wjr_chkp_number, wjr_user_key, wjr_max_threads, wjr_publish_okay, "
    L"wjr_publish_fail, wjr_scheduler, wjr_okay_act_ind, wjr_fail_act_ind, wjr_warn_act_ind, wjr_publish_warn, "
    L"wjr_run_userid, wjr_run_pwd, wjr_doc_1, wjr_doc_2, wjr_doc_3, wjr_doc_4, wjr_doc_5, wjr_doc_6, wjr_doc_7, "
    L"wjr_doc_8, wjr_doc_9, wjr_doc_10, wjr_doc_11, wjr_doc_12, wjr_doc_13, wjr_doc_14, wjr_doc_15, wjr_doc_16, "
    L"wjr_attribute1, wjr_attribute2, wjr_attribute3, wjr_attribute4, wjr_attribute5, wjr_attribute6, "
    L"wjr_attribute7, wjr_attribute8, wjr_restart_after, wjr_idle_thread_wait";

TEST(WrkJobRunSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<WrkJobRunTableRow>(L"SELECT wjr_job_key", {});
        // This pattern does not occur in the select for key -7, because the minus sign stands
        // between the blank and the 7. That select keeps its empty answer, and only the count gets
        // the 2.
        r.AnswerInteger(L"wjr_job_key = 7", {L"2"});
        r.AnswerInteger(L"wjr_job_key = 8", {L"0"});
        auto runs = r.factory.CreateWrkJobRunTable({});
        runs->GetByJobKey(-7);
        runs->GetByName(L"Bob's job");
        // HasRuns turns the count into a yes or no: 2 gives true, and 0 in the next line gives
        // false.
        EXPECT_TRUE(runs->HasRuns(7));
        EXPECT_FALSE(runs->HasRuns(8));
        const std::wstring select = L"SELECT " + RunColumns + L"\nFROM $vq_wrk_job_run\n";
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{
                                          r.Sql(select + L"WHERE wjr_job_key = -7"),
                                          r.Sql(select + L"WHERE UPPER(wjr_name) = UPPER('Bob''s job')"),
                                          r.Sql(L"SELECT COUNT(*)\nFROM $vq_wrk_job_run\nWHERE wjr_job_key = 7"),
                                          r.Sql(L"SELECT COUNT(*)\nFROM $vq_wrk_job_run\nWHERE wjr_job_key = 8"),
                                      }));
    }
}

// No count row is no run; a NULL count fails; the count's buffer does not
// stay bound.
TEST(WrkJobRunSql, CountWithoutAValue)
{
    RecordedFactory r(Testing::OracleForm);
    // Four keys stand for four outcomes on one statement: no data on execution, a result without a
    // row, a NULL count, and a count of 1.
    r.sql.When(L"wjr_job_key = 1").NoData();
    r.sql.When(L"wjr_job_key = 2").Column(L"n", "integer");
    r.AnswerInteger(L"wjr_job_key = 3", {std::nullopt});
    r.AnswerInteger(L"wjr_job_key = 4", {L"1"});
    // All the calls share this statement, so anything one of them leaves behind would disturb the
    // next.
    auto statement = r.connection->CreateStatement();
    auto runs = r.factory.CreateWrkJobRunTable(statement);
    EXPECT_FALSE(runs->HasRuns(1));
    EXPECT_FALSE(runs->HasRuns(2));
    EXPECT_EQ(ErrorOf([&] { runs->HasRuns(3); }), "Can't access null object");
    // Comes after the failed call on purpose: a count that ended in an error must leave the
    // statement fit for use.
    EXPECT_TRUE(runs->HasRuns(4));
    ExpectNoColumnLeftBound(r, statement);
}

// The MERGE that removes the threads of runs: SQL Server's text serves
// Teradata too, Db2 writes AS before the target's alias, Oracle updates and
// deletes what it updated. Every text ends with a blank before the terminator.
struct ThreadMergeCase {
    const RdbmsForm& form;
    // The alias of the target table. The ON condition names JobThreads in every form, so only the
    // word before it varies.
    const wchar_t* target;
    // Begins with the bracket that closes the USING subquery, since the text before it ends with
    // the sequence number.
    const wchar_t* sourceAlias;
    // Ends with a blank that is part of the expected text. Trimming it would make all the
    // comparisons fail.
    const wchar_t* matched;
};

// In Oracle's MERGE a DELETE can only follow an UPDATE in the same branch and applies to the rows
// just updated. Hence the assignment of null, and a condition that is true for every row.
const ThreadMergeCase ThreadMergeCases[] = {
    {Testing::SqlServerForm, L"JobThreads", L") AS SubJobs", L"WHEN MATCHED THEN DELETE "},
    {Testing::TeradataForm, L"JobThreads", L") AS SubJobs", L"WHEN MATCHED THEN DELETE "},
    {Testing::Db2Form, L"AS JobThreads", L") AS SubJobs", L"WHEN MATCHED THEN DELETE "},
    {Testing::OracleForm, L"JobThreads", L") SubJobs",
     L"WHEN MATCHED THEN UPDATE set wjt_thread = null DELETE WHERE 1=1 "},
};

TEST(WrkJobThreadSql, QueryAndMergeOfEachRdbms)
{
    for (const auto& c : ThreadMergeCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // Matches only the second merge, the one with a checkpoint count of 0, which then reports
        // that no thread was removed. The first, with 2, falls under the general answer.
        r.sql.When(L"wjr_chkp_count = 0 ").NoData();
        r.Answer<WrkJobThreadTableRow>(L"SELECT wjt_job_key", {});
        r.ChangesTouchARow();
        auto threads = r.factory.CreateWrkJobThreadTable({});
        threads->GetByJobKey(3);
        EXPECT_TRUE(threads->DeleteThreadsOfRuns(2, -5));
        EXPECT_FALSE(threads->DeleteThreadsOfRuns(0, 1));
        // Puts the expected text together from the common parts and the three of the case. The
        // first argument is the checkpoint count and the second the sequence, as in
        // DeleteThreadsOfRuns.
        const auto merge = [&](const wchar_t* count, const wchar_t* sequence) {
            return r.Sql(std::wstring(L"MERGE INTO $vq_wrk_job_thread ") + c.target +
                         L" USING ( SELECT wjr_job_key, wjr_sequence FROM $vq_wrk_job_run WHERE wjr_chkp_count = " +
                         count + L" AND wjr_sequence = " + sequence + c.sourceAlias +
                         L" ON (JobThreads.wjt_job_key = SubJobs.wjr_job_key AND JobThreads.wjt_sequence = "
                         L"SubJobs.wjr_sequence) " +
                         c.matched);
        };
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{
                                          r.Sql(L"SELECT wjt_job_key, wjt_sequence, wjt_thread, wjt_sid, wjt_serial\n"
                                                L"FROM $vq_wrk_job_thread\nWHERE wjt_job_key = 3"),
                                          merge(L"2", L"-5"),
                                          merge(L"0", L"1"),
                                      }));
    }
}

// Oracle's MERGE whole: no terminator after the closing blank.
TEST(WrkJobThreadSql, OracleMergeWhole)
{
    RecordedFactory r(Testing::OracleForm);
    r.factory.CreateWrkJobThreadTable({})->DeleteThreadsOfRuns(4, 12);
    // The text is written out in full, without Sql or the pieces of the case table. A mistake made
    // alike in those pieces and in the statement would be noticed here.
    EXPECT_EQ(r.sql.Statements(),
              std::vector<std::wstring>{
                  L"MERGE INTO Scott.vq_wrk_job_thread JobThreads USING ( SELECT wjr_job_key, wjr_sequence FROM "
                  L"Scott.vq_wrk_job_run WHERE wjr_chkp_count = 4 AND wjr_sequence = 12) SubJobs ON "
                  L"(JobThreads.wjt_job_key = SubJobs.wjr_job_key AND JobThreads.wjt_sequence = SubJobs.wjr_sequence) "
                  L"WHEN MATCHED THEN UPDATE set wjt_thread = null DELETE WHERE 1=1 "});
}

TEST(WrkMonJobSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Meant for the second SetJobKey alone: the other statements of this test name a different
        // job or none.
        r.sql.When(L"UPPER('none')").NoData();
        r.Answer<WrkMonJobTableRow>(L"SELECT wmj_job_key", {});
        r.ChangesTouchARow();
        auto monitoring = r.factory.CreateWrkMonJobTable({});
        monitoring->GetByJobKey(-3);
        monitoring->GetByJobName(L"Bob's job");
        EXPECT_TRUE(monitoring->SetJobKey(L"Bob's job", 12));
        EXPECT_FALSE(monitoring->SetJobKey(L"none", 12));
        std::wstring select = L"SELECT ";
        {
            // The row serves only to obtain the column names from its bindings; no data is read
            // into it.
            WrkMonJobTableRow row{};
            const auto bindings = WrkMonJobTableRow::GetColumnBindings(row);
            // The expected select list is built from these bindings, so a column lost from them
            // would vanish from the expected text as well. The fixed count and the names at both
            // ends guard against that. ASSERT is used because front and back must not be called on
            // an empty list.
            ASSERT_EQ(bindings.size(), 64u);
            EXPECT_EQ(bindings.front().ColumnName, L"wmj_job_key");
            EXPECT_EQ(bindings.back().ColumnName, L"wmj_last_updated");
            // The separator goes before every name but the first, so the list has no trailing
            // comma.
            for (std::size_t i = 0; i < bindings.size(); ++i)
                select += (i ? L", " : L"") + bindings[i].ColumnName;
        }
        select += L"\nFROM $vq_wrk_mon_job\n";
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(select + L"WHERE wmj_job_key = -3"),
                r.Sql(select + L"WHERE UPPER(wmj_job_name) = UPPER('Bob''s job')"),
                r.Sql(L"UPDATE $vq_wrk_mon_job SET     wmj_job_key = 12 "
                      L"WHERE UPPER(wmj_job_name) = UPPER('Bob''s job')"),
                r.Sql(L"UPDATE $vq_wrk_mon_job SET     wmj_job_key = 12 WHERE UPPER(wmj_job_name) = UPPER('none')"),
            }));
    }
}

TEST(SchedulerLogSql, AuditAndErrorLogInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The two logs have different column prefixes, wa_ and wd_, so each answer matches the
        // query of one log only.
        r.Answer<WrkAuditLogTableRow>(L"SELECT wa_time_stamp", {});
        r.Answer<WrkErrorLogTableRow>(L"SELECT wd_time_stamp", {});
        // The names are compared with an equals sign and not with LIKE, so the underscore in
        // load_orders is an ordinary character and needs no escape.
        auto audit = r.factory.CreateWrkAuditLogTable({})->GetBySequenceJobAndTask(-2, L"Bob's job", L"load_orders");
        EXPECT_TRUE(audit->WasEmpty());
        EXPECT_TRUE(audit->AtEnd());
        audit.reset();
        r.factory.CreateWrkErrorLogTable({})->GetBySequenceJobAndTask(7, L"Nightly", L"it's");
        // The error log has the columns of the audit log and three more: wd_msg_type_code,
        // wd_severity and wd_action. The conditions are built alike.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT wa_time_stamp, wa_sequence, wa_job, wa_task, wa_status, wa_message, "
                            L"wa_db_msg_code, wa_db_msg_desc, wa_task_key, wa_job_key, wa_row_number\n"
                            L"FROM $vq_wrk_audit_log\nWHERE wa_sequence = -2\nAND UPPER(wa_job) = UPPER('Bob''s job')\n"
                            L"AND UPPER(wa_task) = UPPER('load_orders')"),
                      r.Sql(L"SELECT wd_time_stamp, wd_sequence, wd_job, wd_task, wd_status, wd_message, "
                            L"wd_msg_type_code, wd_db_msg_code, wd_db_msg_desc, wd_severity, wd_action, wd_task_key, "
                            L"wd_job_key, wd_row_number\nFROM $vq_wrk_error_log\nWHERE wd_sequence = 7\n"
                            L"AND UPPER(wd_job) = UPPER('Nightly')\nAND UPPER(wd_task) = UPPER('it''s')"),
                  }));
    }
}

// The variant of each RDBMS type, and none for another type.
TEST(SchedulerFactorySql, FamiliesRefuseAnUnknownRdbms)
{
    RecordedFactory sqlServer(Testing::SqlServerForm);
    // The cast gives null unless the object is of the named class or derived from it, which makes
    // it a check of the variant the factory chose.
    EXPECT_NE(std::dynamic_pointer_cast<WrkJobThreadTableSqlServer>(sqlServer.factory.CreateWrkJobThreadTable({})),
              nullptr);
    RecordedFactory teradata(Testing::TeradataForm);
    EXPECT_NE(std::dynamic_pointer_cast<WrkTaskCtrlTableTeradata>(teradata.factory.CreateWrkTaskCtrlTable({})),
              nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<WrkJobDependencyTableTeradata>(teradata.factory.CreateWrkJobDependencyTable({})),
        nullptr);

    // The recorder and the prefix are those of SQL Server; only the type number 7 is foreign. A
    // refusal can therefore come only from the type number.
    const RdbmsForm unknown{Stand::RecordedRdbms::SqlServer, 7, L"dbo.", L";", "type 7"};
    // Building the factory with the unknown type succeeds. It is the creation of a table object
    // that fails, and only for the families with variants.
    RecordedFactory other(unknown);
    EXPECT_EQ(ErrorOf([&] { other.factory.CreateWrkJobDependencyTable({}); }), "Unsupported metadata repository type");
    EXPECT_EQ(ErrorOf([&] { other.factory.CreateWrkTaskCtrlTable({}); }), "Unsupported metadata repository type");
    EXPECT_EQ(ErrorOf([&] { other.factory.CreateWrkJobThreadTable({}); }), "Unsupported metadata repository type");
    // The job table has the same texts in every form and needs no variant, so the factory makes it
    // without regard to the type. Giving it variants would change this expectation.
    EXPECT_EQ(ErrorOf([&] { other.factory.CreateWrkJobCtrlTable({}); }), "no error");
}

}  // namespace
}  // namespace Orvalin::Dao
