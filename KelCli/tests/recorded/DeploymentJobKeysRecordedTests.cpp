// The key of an incoming scheduler job in each RDBMS form: a new job draws
// it from the repository's job sequence, which its tasks then carry, and the
// sequence expressions are left for the repository; an updated job carries
// the key of the job it replaces everywhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/SchedulerRows.h"
#include "DaoLib/Rows/SourceMappingRows.h"
#include "KelCli/tests/recorded/RecordedStatementRun.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::RdbmsForm;
using StatementRecording::RecordedStatementRun;
using ::testing::ElementsAre;

// The first statement asks for the next key, the second for the current one, and the third holds
// three sequence expressions written out in SQL. The tests expect them in this order and reuse the
// third, by its index, as its own expected text. The table names carry no prefix, and
// ApplicationStatements depends on that.
const std::vector<std::wstring> JobStatements{
    L"INSERT INTO vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (_VQ&JOBKEY_NEXT_, '_VQ&JOBNAME#nightly#')",
    L"INSERT INTO vq_wrk_task_ctrl (wtc_job_key, wtc_name) VALUES (_VQ&JOBKEY_CURRENT_, 'load')",
    L"UPDATE vq_wrk_job_ctrl SET wjc_sequence = 1 WHERE wjc_job_key IN (IDENT_CURRENT('vq_wrk_sequence'), "
    L"vq_job_seq.nextval, vq_job_seq.currval)",
};

// The statements of the application among all that reached the repository:
// those that name their tables without a prefix.
std::vector<std::wstring> ApplicationStatements(const std::vector<std::wstring>& statements)
{
    // The text has to stand at position 0, so a statement on dbo.vq_wrk_task_ctrl does not match,
    // and neither does a look-up. The order of execution is kept, which the ElementsAre checks
    // rely on.
    std::vector<std::wstring> found;
    for (const std::wstring& statement : statements)
        if (statement.rfind(L"INSERT INTO vq_wrk_", 0) == 0 || statement.rfind(L"UPDATE vq_wrk_", 0) == 0)
            found.push_back(statement);
    return found;
}

TEST(DeploymentJobKeysRecorded, ANewJobDrawsItsKeyFromTheSequence)
{
    // 77 is the key that the recorded answers below hand out. The Oracle row expects 0 and an
    // empty list, as no statement there names vq_wrk_sequence or identity_val_local. Teradata
    // reads its maximum twice; the lists are compared whole, so another number or order of reads
    // fails the test.
    const struct {
        const RdbmsForm* form;
        const wchar_t* key;
        std::vector<std::wstring> sequence;  // "$" the prefix
    } cases[] = {
        {&Dao::Testing::SqlServerForm, L"77", {L"SELECT IDENT_CURRENT('vq_wrk_sequence')"}},
        {&Dao::Testing::Db2Form,
         L"77",
         {L"INSERT INTO $vq_wrk_sequence (vq_date) VALUES (CURRENT TIMESTAMP)",
          L"SELECT identity_val_local() FROM sysibm.sysdummy1"}},
        {&Dao::Testing::TeradataForm,
         L"77",
         {L"INSERT INTO $vq_wrk_sequence (vq_sequence, vq_date, vq_session) VALUES (NULL, CURRENT_TIMESTAMP, "
          L"SESSION)",
          L"SELECT MAX(vq_sequence) FROM $vq_wrk_sequence WHERE vq_session = SESSION",
          L"SELECT MAX(vq_sequence) FROM $vq_wrk_sequence WHERE vq_session = SESSION"}},
        {&Dao::Testing::OracleForm, L"0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form->name);
        RecordedStatementRun run(*c.form);
        auto& r = run.repository.r;
        r.ChangesTouchARow();
        r.Answer<Dao::WrkJobCtrlTableRow>(L"vq_wrk_job_ctrl", {});
        // The closing quote and bracket tie this answer to IDENT_CURRENT('vq_wrk_sequence'). The
        // Db2 and Teradata statements name the table without them and get their 77 from the next
        // two answers.
        r.AnswerInteger(L"vq_wrk_sequence')", {L"77"});
        r.AnswerInteger(L"identity_val_local", {L"77"});
        r.AnswerInteger(L"MAX(vq_sequence)", {L"77"});
        const std::vector<std::wstring> statements = run.Execute(JobStatements);
        const std::wstring key = c.key;
        EXPECT_THAT(ApplicationStatements(statements),
                    ElementsAre(L"INSERT INTO vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (" + key + L", 'nightly')",
                                L"INSERT INTO vq_wrk_task_ctrl (wtc_job_key, wtc_name) VALUES (" + key + L", 'load')",
                                JobStatements[2]));
        // The third job statement names vq_wrk_sequence itself, inside IDENT_CURRENT, and arrives
        // unchanged. Without the UPDATE condition it would count as a draw in each form.
        std::vector<std::wstring> sequence;
        for (const std::wstring& statement : statements)
            if ((statement.find(L"vq_wrk_sequence") != std::wstring::npos ||
                 statement.find(L"identity_val_local") != std::wstring::npos) &&
                statement.rfind(L"UPDATE vq_wrk_job_ctrl", 0) != 0)
                sequence.push_back(statement);
        std::vector<std::wstring> expected;
        for (const std::wstring& statement : c.sequence)
            expected.push_back(r.Sql(statement));
        EXPECT_EQ(sequence, expected);
        EXPECT_EQ(run.context.JobName, L"nightly");
    }
}

TEST(DeploymentJobKeysRecorded, AnUpdatedJobKeepsTheKeyOfTheJobItReplaces)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedStatementRun run(form);
        auto& r = run.repository.r;
        r.ChangesTouchARow();
        // The job found under the name has key 31. With JobExists set to 0 the engine updates that
        // job, so 31 replaces the next key, the current key and all three sequence expressions.
        r.Answer<Dao::WrkJobCtrlTableRow>(L"vq_wrk_job_ctrl", {{L"31", L"nightly"}});
        r.Answer<Dao::WrkJobRunTableRow>(L"vq_wrk_job_run", {});
        run.options.JobExists.Value = 0;
        const std::vector<std::wstring> statements = run.Execute(JobStatements);
        EXPECT_THAT(ApplicationStatements(statements),
                    ElementsAre(L"INSERT INTO vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (31, 'nightly')",
                                L"INSERT INTO vq_wrk_task_ctrl (wtc_job_key, wtc_name) VALUES (31, 'load')",
                                L"UPDATE vq_wrk_job_ctrl SET wjc_sequence = 1 WHERE wjc_job_key IN (31, 31, 31)"));
        // The UPDATE needs no exception here, unlike in the test above, because its IDENT_CURRENT
        // expression has become 31 by now.
        for (const std::wstring& statement : statements)
            EXPECT_EQ(statement.find(L"vq_wrk_sequence"), std::wstring::npos) << "no key drawn";
        EXPECT_THAT(run.view.information, ElementsAre(ElementsAre(L"nightly", L"The existing Job has been updated.")));
        EXPECT_EQ(run.context.JobSequenceKey, -1);
    }
}

TEST(DeploymentJobKeysRecorded, TasksAndDependenciesOfTheNewJob)
{
    RecordedStatementRun run(Dao::Testing::SqlServerForm);
    auto& r = run.repository.r;
    r.ChangesTouchARow();
    // Where two answers fit a statement, the one set up first is used. Each narrow text, such as
    // 'weekly', therefore goes before the empty answer for its whole table; in the other order the
    // look-up of weekly would find no row.
    r.AnswerNamed<Dao::WrkJobCtrlTableRow>(L"UPPER('weekly')", {{{L"wjc_job_key", L"12"}}});
    r.AnswerNamed<Dao::WrkJobCtrlTableRow>(L"vq_wrk_job_ctrl", {});
    r.AnswerInteger(L"SELECT IDENT_CURRENT", {L"77"});
    // The TASK token is resolved from two tables: fact_sales becomes 7 from its object row, and
    // sm_orders becomes 88 from its source mapping row.
    r.AnswerNamed<Dao::ObjObjectTableRow>(L"'fact_sales'", {{{L"oo_obj_key", L"7"}}});
    r.AnswerNamed<Dao::ObjObjectTableRow>(L"vq_obj_object", {});
    r.AnswerNamed<Dao::SourceMappingTabTableRow>(L"'sm_orders'", {{{L"smt_source_mapping_key", L"88"}}});
    // DEPENDS#1# finds its task by order and becomes 501, while DEP#1#second# finds it by name and
    // becomes 502. Order 3 and the name ghost get the empty answer below.
    r.AnswerNamed<Dao::WrkTaskCtrlTableRow>(L"wtc_order = 1", {{{L"wtc_task_key", L"501"}}});
    r.AnswerNamed<Dao::WrkTaskCtrlTableRow>(L"UPPER('second')", {{{L"wtc_task_key", L"502"}}});
    r.AnswerNamed<Dao::WrkTaskCtrlTableRow>(L"vq_wrk_task_ctrl", {});
    const std::wstring task =
        L"INSERT INTO vq_wrk_task_ctrl (wtc_job_key, wtc_obj_key, wtc_name, wtc_type, "
        L"wtc_action_type, wtc_obj_type, wtc_order) VALUES (";
    const std::wstring dependency =
        L"INSERT INTO vq_wrk_dependency (wdp_job_key, wdp_parent_task_key, wdp_child_task_key) VALUES (";
    const std::vector<std::wstring> statements = run.Execute({
        JobStatements[0],
        task + L"_VQ&JOBKEY_CURRENT_, _VQ&TASK#fact_sales#, 'load', 'T', 1, 5, 1)",
        task + L"_VQ&JOBKEY_CURRENT_, _VQ&TASK#sm_orders#, 'map', 'T', 1, 69, 2)",
        task + L"_VQ&JOBKEY_CURRENT_, _VQ&TASKJOB#weekly#, 'run', 'J', 1, 50, 3)",
        dependency + L"_VQ&JOBKEY_CURRENT_, _VQ&DEPENDS#1#, _VQ&DEP#1#second#)",
        dependency + L"_VQ&JOBKEY_CURRENT_, _VQ&DEPENDS#3#, 0)",
        dependency + L"_VQ&JOBKEY_CURRENT_, 0, _VQ&DEP#1#ghost#)",
        task + L"_VQ&JOBKEY_CURRENT_, _VQ&TASK#missing_obj#, 'x', 'T', 1, 5, 4)",
        task + L"_VQ&JOBKEY_CURRENT_, _VQ&TASKJOB#nojob#, 'y', 'J', 1, 50, 5)",
    });
    // Five of the nine statements arrive. A dependency with one unresolved end is dropped whole,
    // even where its other end is a plain 0.
    EXPECT_THAT(ApplicationStatements(statements),
                ElementsAre(L"INSERT INTO vq_wrk_job_ctrl (wjc_job_key, wjc_name) VALUES (77, 'nightly')",
                            task + L"77, 7, 'load', 'T', 1, 5, 1)", task + L"77, 88, 'map', 'T', 1, 69, 2)",
                            task + L"77, 12, 'run', 'J', 1, 50, 3)", dependency + L"77, 501, 502)"));
    // The whole text is compared, so this also shows that the two dropped dependencies leave no
    // message.
    EXPECT_EQ(run.model.GetMessages(),
              L"Task 'missing_obj' of job 'nightly' has been dropped as the task cannot be found.\n"
              L"Job 'nojob' of job 'nightly' has been dropped as the job cannot be found.\n");
}

}  // namespace
}  // namespace Orvalin::KelCli
