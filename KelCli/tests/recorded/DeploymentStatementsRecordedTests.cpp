// Application statements executed by the deployment engine on a repository
// served by a recorded data source in each RDBMS form: what reaches the
// repository, the joined-table count and the report of a failing insert.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Rows/AdminRows.h"
#include "Deployment/ApplicationDataReader.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedDeployer.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::RdbmsForm;
using RecordedTesting::RecordedRepository;
using ::testing::ElementsAre;

struct StatementRun {
    explicit StatementRun(const RdbmsForm& form)
        : repository(form), access(&repository), controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        controller.SetView(&view);
        Deployment::InitialiseDeploymentOptions(options, form.rdbmsType, false);
        context.Options = &options;
        context.Counters = &counters;
        context.ObjectName = L"fact_sales";
    }

    RecordedRepository repository;
    DeployerDataAccess access;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    Deployment::Testing::ScriptedView view;
    std::atomic<bool> cancel{false};
    Deployment::DeployerController controller;
    Deployment::DeploymentOptions options;
    Deployment::DeploymentCounts counters;
    Deployment::DeployerController::ExecuteContext context;
};

TEST(DeploymentStatementsRecorded, StatementsReachTheRepositoryTrimmedAndFailuresAreReported)
{
    const struct {
        const RdbmsForm* form;
        const wchar_t* error;
        const wchar_t* message;
    } cases[] = {
        {&Dao::Testing::SqlServerForm, L"Violation of UNIQUE KEY constraint 't_key_short'",
         L"Short name constraint error for object fact_sales - table record missing from metadata."},
        {&Dao::Testing::OracleForm, L"ORA-00001: unique constraint (DSS.T_KEY_SHORT) violated t_key_short",
         L"Short name constraint error for object fact_sales - table record missing from metadata."},
        {&Dao::Testing::Db2Form, L"SQL0803N One or more values in the INSERT statement are not valid",
         L"Possible short name constraint error for object fact_sales - table record missing from metadata."},
        {&Dao::Testing::TeradataForm, L"Duplicate unique prime key error in DW.vq_obj_table", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form->name);
        StatementRun run(*c.form);
        run.repository.r.sql.When(L"'dup'").Error("23000", c.error);
        run.repository.r.ChangesTouchARow();
        run.repository.r.sql.ClearLog();

        run.controller.ExecuteSqlOnRdbms(L"   insert into vq_obj_object (oo_name) values ('a');;  ", run.context);
        run.controller.ExecuteSqlOnRdbms(L"insert into vq_table_joins (tj_parent_obj_key) values (1)", run.context);
        run.controller.ExecuteSqlOnRdbms(L"insert into vq_obj_table (ot_short_name) values ('dup');", run.context);
        run.controller.ExecuteSqlOnRdbms(L"insert into vq_obj_table (ot_short_name) values ('next')", run.context);

        EXPECT_THAT(run.repository.r.sql.Statements(),
                    ElementsAre(L"insert into vq_obj_object (oo_name) values ('a');",
                                L"insert into vq_table_joins (tj_parent_obj_key) values (1)",
                                L"insert into vq_obj_table (ot_short_name) values ('dup')",
                                L"insert into vq_obj_table (ot_short_name) values ('next')"));
        EXPECT_EQ(run.counters.ItemsTablesJoined, 1);
        ASSERT_EQ(run.view.information.size(), 1u);
        ASSERT_EQ(run.view.information[0].size(), 2u);
        EXPECT_EQ(run.view.information[0][0], L"insert into vq_obj_table (ot_short_name) values ('dup')");
        if (*c.message != L'\0')
            EXPECT_EQ(run.view.information[0][1], c.message);
        else
            EXPECT_THAT(run.view.information[0][1], ::testing::HasSubstr(L"Duplicate unique prime key error"));
        EXPECT_EQ(run.context.FailedStatementCount, 1);
    }
}

// ------------------------------------------------------------ the execution pass's batches

// The execution pass over the statements, one given per read of the data;
// `beforeRead(n)` runs before the n-th statement (from 0) is given.
void ExecutePass(StatementRun& run, const std::vector<std::wstring>& statements,
                 const std::function<void(std::size_t)>& beforeRead = {})
{
    Deployment::LineApplicationData data = Deployment::Testing::StatementData(statements, L"\r\n", beforeRead);
    run.controller.ExecuteApplicationData(data, run.context);
}

const std::vector<std::wstring> ThreeWrites = {
    L"insert into vq_fact_col (fc_obj_key, fc_col_name) values (7, 'a')",
    L"insert into vq_fact_col (fc_obj_key, fc_col_name) values (7, 'b')",
    L"update vq_fact_tab set ft_description = 'c' where ft_obj_key = 7",
};

// Each form's request of several statements, around the three writes.
struct BatchForm {
    const RdbmsForm* form;
    std::wstring request;
    // What the form sends after a failed request.
    std::vector<std::wstring> cleanup;
};

// The form's request of the statements.
std::wstring FormRequest(const RdbmsForm& form, const std::vector<std::wstring>& statements)
{
    std::wstring joined;
    for (const std::wstring& statement : statements)
        joined += (joined.empty() ? L"" : L";\n") + statement;
    switch (form.rdbms) {
        case Stand::RecordedRdbms::Oracle:
            return L"BEGIN\n" + joined + L";\nEND;";
        case Stand::RecordedRdbms::SqlServer:
            return L"SET XACT_ABORT ON;\nBEGIN TRANSACTION;\n" + joined +
                   L";\nCOMMIT TRANSACTION;\nSET XACT_ABORT OFF;";
        case Stand::RecordedRdbms::Db2:
            return L"BEGIN ATOMIC\n" + joined + L";\nEND";
        default:
            return joined;
    }
}

std::vector<BatchForm> BatchForms()
{
    std::vector<BatchForm> forms;
    for (const RdbmsForm* form :
         {&Dao::Testing::OracleForm, &Dao::Testing::SqlServerForm, &Dao::Testing::TeradataForm, &Dao::Testing::Db2Form})
        forms.push_back(
            {form, FormRequest(*form, ThreeWrites),
             form == &Dao::Testing::SqlServerForm
                 ? std::vector<std::wstring>{L"IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION;\nSET XACT_ABORT OFF;"}
                 : std::vector<std::wstring>{}});
    return forms;
}

TEST(DeploymentStatementsRecorded, TheExecutionPassSendsItsWritesInOneRequestOfTheForm)
{
    for (const BatchForm& batch : BatchForms()) {
        SCOPED_TRACE(batch.form->name);
        StatementRun run(*batch.form);
        run.log.keeps = false;
        run.repository.r.ChangesTouchARow();
        run.repository.r.sql.ClearLog();
        ExecutePass(run, ThreeWrites);
        EXPECT_THAT(run.repository.r.sql.Statements(), ElementsAre(batch.request));
        EXPECT_TRUE(run.view.information.empty());
        EXPECT_EQ(run.context.FailedStatementCount, 0);
    }
}

TEST(DeploymentStatementsRecorded, AFailedRequestRunsItsStatementsOneByOneAsBefore)
{
    for (const BatchForm& batch : BatchForms()) {
        SCOPED_TRACE(batch.form->name);
        StatementRun run(*batch.form);
        run.log.keeps = false;
        // The RDBMS refuses the request for its second statement, then that
        // statement alone.
        run.repository.r.sql.When(L"'b'").Error("23000", L"unique constraint violated");
        run.repository.r.ChangesTouchARow();
        run.repository.r.sql.ClearLog();
        ExecutePass(run, ThreeWrites);
        std::vector<std::wstring> expected{batch.request};
        expected.insert(expected.end(), batch.cleanup.begin(), batch.cleanup.end());
        expected.insert(expected.end(), ThreeWrites.begin(), ThreeWrites.end());
        EXPECT_EQ(run.repository.r.sql.Statements(), expected);
        ASSERT_EQ(run.view.information.size(), 1u);
        EXPECT_EQ(run.view.information[0][0], ThreeWrites[1]);
        EXPECT_THAT(run.view.information[0][1], ::testing::HasSubstr(L"unique constraint violated"));
        EXPECT_EQ(run.context.FailedStatementCount, 1);
    }
}

// The model's trace flag is on in every run: the statements wait only while
// the logger keeps no trace text.
TEST(DeploymentStatementsRecorded, WithTheTraceKeptEachStatementGoesAlone)
{
    StatementRun run(Dao::Testing::OracleForm);
    ASSERT_TRUE(run.model.IsTraceEnabled());
    run.repository.r.ChangesTouchARow();
    run.repository.r.sql.ClearLog();
    ExecutePass(run, ThreeWrites);
    EXPECT_EQ(run.repository.r.sql.Statements(), ThreeWrites);
    EXPECT_TRUE(std::any_of(run.log.lines.begin(), run.log.lines.end(), [](const CString& line) {
        return line.starts_with(L"About to execute SQL on the statement. SQL begins \"update vq_fact_tab");
    }));
}

TEST(DeploymentStatementsRecorded, ACancelSendsTheWaitingStatementsFirst)
{
    StatementRun run(Dao::Testing::OracleForm);
    run.log.keeps = false;
    run.repository.r.ChangesTouchARow();
    run.repository.r.sql.ClearLog();
    // The first two statements have run (waiting) when the read of the
    // fourth sees the cancel, the third not yet cut.
    std::vector<std::wstring> four = ThreeWrites;
    four.push_back(L"insert into vq_fact_col (fc_obj_key, fc_col_name) values (7, 'd')");
    EXPECT_THROW(ExecutePass(run, four,
                             [&run](std::size_t next) {
                                 if (next == 3) {
                                     run.cancel = true;
                                     // The cancel flag is looked at every 200 ms.
                                     std::this_thread::sleep_for(std::chrono::milliseconds(250));
                                 }
                             }),
                 std::runtime_error);
    EXPECT_THAT(run.repository.r.sql.Statements(),
                ElementsAre(L"BEGIN\n" + ThreeWrites[0] + L";\n" + ThreeWrites[1] + L";\nEND;"));
}

// A key drawn in a request that fails is not given back: a statement before
// it, run again one by one, would take the next key for its own. So a
// statement that draws a key has nothing before it in its request but the
// rows of new objects whose inserts lead it: a new object's insert leads
// the request of the rows after it, or joins such a request, and its key is
// read once that request has gone; any other goes alone.
std::wstring NewObjectInsertOf(const std::wstring& name)
{
    return L"insert into vq_obj_object (oo_obj_key, oo_name, oo_type_key) values (vq_obj_object_seq.nextval, '" + name +
           L"', 5)";
}
const std::wstring NewObjectInsert = NewObjectInsertOf(L"fact_new");

// The keys of the new objects are read together, once their request has
// gone; the statements that waited before the first go ahead of it.
TEST(DeploymentStatementsRecorded, ANewObjectsInsertLeadsTheRequestOfTheRowsAfterIt)
{
    StatementRun run(Dao::Testing::OracleForm);
    run.log.keeps = false;
    run.repository.r.ChangesTouchARow();
    run.repository.r.sql.ClearLog();
    // The application's objects, whose names the registry is read for once.
    run.model.AddApplicationObject(1, 5, L"fact_new");
    run.model.AddApplicationObject(2, 5, L"fact_next");
    run.repository.r.Answer<Dao::ObjObjectTableRow>(L"FROM Scott.vq_obj_object", {});
    const std::wstring next = NewObjectInsertOf(L"fact_next");
    ExecutePass(
        run, {ThreeWrites[0], ThreeWrites[1], NewObjectInsert, ThreeWrites[1], ThreeWrites[2], next, ThreeWrites[2]});
    const std::vector<std::wstring> sent = run.repository.r.sql.Statements();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_THAT(sent[0], ::testing::HasSubstr(L"UPPER(oo_name) IN ("));
    EXPECT_EQ(sent[1], L"BEGIN\n" + ThreeWrites[0] + L";\n" + ThreeWrites[1] + L";\nEND;");
    EXPECT_EQ(sent[2], L"BEGIN\n" + NewObjectInsert + L";\n" + ThreeWrites[1] + L";\n" + ThreeWrites[2] + L";\n" +
                           next + L";\n" + ThreeWrites[2] + L";\nEND;");
    EXPECT_EQ(sent[3], sent[0]);
    EXPECT_THAT(run.view.information, ElementsAre(std::vector<CString>{L"fact_new", L"Updating Metadata....."},
                                                  std::vector<CString>{L"fact_next", L"Updating Metadata....."}));
}

// Objects whose inserts join one request go on joining it while it holds
// fewer statements than a batch outside the units; the next object's insert
// then leads a request of its own.
TEST(DeploymentStatementsRecorded, NewObjectsJoinARequestUpToTheBoundOfABatch)
{
    StatementRun run(Dao::Testing::OracleForm);
    run.log.keeps = false;
    run.repository.r.ChangesTouchARow();
    run.repository.r.Answer<Dao::ObjObjectTableRow>(L"FROM Scott.vq_obj_object", {});
    std::vector<std::wstring> statements;
    for (int object = 1; object <= 60; ++object) {
        const std::wstring name = L"fact_" + std::to_wstring(object);
        run.model.AddApplicationObject(object, 5, name);
        statements.push_back(NewObjectInsertOf(name));
        statements.push_back(ThreeWrites[0]);
    }
    run.repository.r.sql.ClearLog();
    ExecutePass(run, statements);
    std::vector<std::size_t> requests;
    for (const std::wstring& sent : run.repository.r.sql.Statements())
        if (sent.starts_with(L"BEGIN\n")) {
            std::size_t inserts = 0;
            for (std::size_t at = sent.find(L"insert into"); at != std::wstring::npos;
                 at = sent.find(L"insert into", at + 1))
                ++inserts;
            EXPECT_TRUE(
                sent.starts_with(L"BEGIN\n" + NewObjectInsertOf(L"fact_" + std::to_wstring(requests.size() * 50 + 1))));
            requests.push_back(inserts);
        }
    EXPECT_THAT(requests, ElementsAre(100u, 20u));
    EXPECT_EQ(run.context.FailedStatementCount, 0);
}

// A request of several objects that fails runs again one statement at a
// time from its first: each object's insert draws its key again before its
// rows, and the failure is said once, after the second object's notice.
TEST(DeploymentStatementsRecorded, ARequestOfSeveralNewObjectsThatFailsRunsAgainOneByOne)
{
    StatementRun run(Dao::Testing::OracleForm);
    run.log.keeps = false;
    run.repository.r.sql.When(L"'b'").Error("23000", L"unique constraint violated");
    run.repository.r.ChangesTouchARow();
    run.repository.r.sql.ClearLog();
    run.model.AddApplicationObject(1, 5, L"fact_new");
    run.model.AddApplicationObject(2, 5, L"fact_next");
    run.repository.r.Answer<Dao::ObjObjectTableRow>(L"FROM Scott.vq_obj_object", {});
    const std::wstring next = NewObjectInsertOf(L"fact_next");
    ExecutePass(run, {NewObjectInsert, ThreeWrites[0], next, ThreeWrites[1], ThreeWrites[2]});
    const std::vector<std::wstring> sent = run.repository.r.sql.Statements();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[1], L"BEGIN\n" + NewObjectInsert + L";\n" + ThreeWrites[0] + L";\n" + next + L";\n" +
                           ThreeWrites[1] + L";\n" + ThreeWrites[2] + L";\nEND;");
    EXPECT_EQ((std::vector<std::wstring>(sent.begin() + 2, sent.begin() + 7)),
              (std::vector<std::wstring>{NewObjectInsert, ThreeWrites[0], next, ThreeWrites[1], ThreeWrites[2]}));
    EXPECT_THAT(sent[7], ::testing::HasSubstr(L"UPPER(oo_name) IN ("));
    ASSERT_EQ(run.view.information.size(), 3u);
    EXPECT_THAT(run.view.information[0], ElementsAre(L"fact_new", L"Updating Metadata....."));
    EXPECT_THAT(run.view.information[1], ElementsAre(L"fact_next", L"Updating Metadata....."));
    EXPECT_EQ(run.view.information[2][0], ThreeWrites[1]);
    EXPECT_EQ(run.context.FailedStatementCount, 1);
}

TEST(DeploymentStatementsRecorded, ARequestLedByANewObjectsInsertThatFailsRunsAgainOneByOneBeforeTheKeyRead)
{
    StatementRun run(Dao::Testing::OracleForm);
    run.log.keeps = false;
    run.repository.r.sql.When(L"'b'").Error("23000", L"unique constraint violated");
    run.repository.r.ChangesTouchARow();
    run.repository.r.sql.ClearLog();
    run.model.AddApplicationObject(1, 5, L"fact_new");
    run.repository.r.Answer<Dao::ObjObjectTableRow>(L"FROM Scott.vq_obj_object", {});
    ExecutePass(run, {NewObjectInsert, ThreeWrites[1], ThreeWrites[2]});
    const std::vector<std::wstring> sent = run.repository.r.sql.Statements();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[1], L"BEGIN\n" + NewObjectInsert + L";\n" + ThreeWrites[1] + L";\n" + ThreeWrites[2] + L";\nEND;");
    EXPECT_THAT((std::vector<std::wstring>{sent[2], sent[3], sent[4]}),
                ElementsAre(NewObjectInsert, ThreeWrites[1], ThreeWrites[2]));
    EXPECT_THAT(sent[5], ::testing::HasSubstr(L"UPPER(oo_name) ="));
    ASSERT_EQ(run.view.information.size(), 2u);
    EXPECT_EQ(run.view.information[1][0], ThreeWrites[1]);
    EXPECT_EQ(run.context.FailedStatementCount, 1);
}

TEST(DeploymentStatementsRecorded, EveryStatementThatDrawsAKeyGoesAlone)
{
    const std::vector<std::pair<const RdbmsForm*, std::wstring>> draws = {
        {&Dao::Testing::OracleForm, L"insert into vq_index_col (ic_index_key) values (vq_obj_object_seq.NEXTVAL)"},
        {&Dao::Testing::Db2Form, L"insert into vq_index_col (ic_index_key) values (NEXT VALUE FOR vq_seq)"},
        {&Dao::Testing::SqlServerForm, L"INSERT INTO dbo.vq_wrk_sequence (vq_date) VALUES (GETDATE())"},
        {&Dao::Testing::SqlServerForm, L"insert into vq_source_mapping_tab(smt_name) values ('m')"},
    };
    for (const auto& [form, statement] : draws) {
        SCOPED_TRACE(statement);
        StatementRun run(*form);
        run.log.keeps = false;
        run.repository.r.ChangesTouchARow();
        run.repository.r.sql.ClearLog();
        ExecutePass(run, {ThreeWrites[0], statement, ThreeWrites[1]});
        EXPECT_EQ(run.repository.r.sql.Statements(),
                  (std::vector<std::wstring>{ThreeWrites[0], statement, ThreeWrites[1]}));
    }
}

// A parameter that replaces one of its name (Parameter_Exists UPDATE, or
// RENAME) goes in one request with the delete or the rename of the one
// there: both land, or neither.
TEST(DeploymentStatementsRecorded, AReplacedParameterGoesInOneRequestWithItsInsert)
{
    const std::wstring insert =
        L"INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('smpl_region', 'North')";
    for (const BatchForm& batch : BatchForms()) {
        for (const int action : {0, 2}) {
            SCOPED_TRACE(std::string(batch.form->name) + " action " + std::to_string(action));
            StatementRun run(*batch.form);
            run.log.keeps = false;
            auto& r = run.repository.r;
            r.Answer<Dao::DssParameterTableRow>(L"UPPER('smpl_region_1')", {});
            r.Answer<Dao::DssParameterTableRow>(L"SELECT", {{L"smpl_region", L"South", L"", L""}});
            r.ChangesTouchARow();
            r.sql.ClearLog();
            run.options.ParameterExists.Value = action;
            ExecutePass(run, {L"smpl_region_VQ&PARAMETER_" + insert + L";"});
            std::vector<std::wstring> changes;
            for (const std::wstring& statement : r.sql.Statements())
                if (statement.rfind(L"SELECT", 0) != 0)
                    changes.push_back(statement);
            const std::wstring table = std::wstring(batch.form->prefix) + L"dss_parameter";
            const std::wstring old =
                action == 0 ? L"DELETE FROM " + table + L" WHERE UPPER(dss_parameter_name) = UPPER('smpl_region')"
                            : L"UPDATE " + table +
                                  L" SET     dss_parameter_name = 'smpl_region_1' WHERE UPPER(dss_parameter_name) = "
                                  L"UPPER('smpl_region')";
            EXPECT_THAT(changes, ElementsAre(FormRequest(*batch.form, {old, insert})));
            EXPECT_EQ(run.context.FailedStatementCount, 0);
        }
    }
}

// The form's requests of the statements while the deployment holds its
// turn, each holding the writers' share where the form holds it in the
// request: a statement alone in Oracle and Db2 after its lock, in one
// transaction with it.
std::vector<std::wstring> SharedRequests(const RdbmsForm& form, const std::vector<std::wstring>& statements)
{
    const std::wstring table = std::wstring(form.prefix) + L"vq_deploy_writers";
    switch (form.rdbms) {
        case Stand::RecordedRdbms::Oracle: {
            const std::wstring lock = L"LOCK TABLE " + table + L" IN ROW SHARE MODE NOWAIT";
            if (statements.size() == 1)
                return {lock, statements.front()};
            std::vector<std::wstring> block{lock};
            block.insert(block.end(), statements.begin(), statements.end());
            return {FormRequest(form, block)};
        }
        case Stand::RecordedRdbms::Teradata:
            return {L"LOCKING TABLE " + table + L" FOR ACCESS NOWAIT\n" + FormRequest(form, statements)};
        case Stand::RecordedRdbms::Db2:
            return {L"LOCK TABLE " + table + L" IN SHARE MODE;",
                    statements.size() == 1 ? statements.front() : FormRequest(form, statements)};
        default:
            return {statements.size() == 1 ? statements.front() : FormRequest(form, statements)};
    }
}

// A session setting of the form, which writes no rows.
std::wstring SessionSetting(const RdbmsForm& form)
{
    switch (form.rdbms) {
        case Stand::RecordedRdbms::SqlServer:
            return L"SET IDENTITY_INSERT vq_fact_col OFF";
        case Stand::RecordedRdbms::Oracle:
            return L"SET ROLE ALL";
        case Stand::RecordedRdbms::Teradata:
            return L"SET QUERY_BAND = NONE FOR SESSION";
        default:
            return L"SET CURRENT DEGREE = 'ANY'";
    }
}

// While the deployment holds its turn, a unit whose first part goes while
// more of its rows are to come carries its marker's insert in that part's
// request, and the part after which no row of it is to come carries the
// marker's delete in its own: a deployment that ends in between leaves the
// marker, and a request that lands after its program has ended lands with
// what its marker should then say. Whatever goes after the last part (a
// session setting) or however the last part goes (alone, as a statement
// that draws a key does), the delete is in that part's request.
TEST(DeploymentStatementsRecorded, AUnitSentInPartsIsMarkedFromItsFirstPartToItsLast)
{
    const std::wstring insert =
        L"INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES ('smpl_region', 'North')";
    const std::wstring alone = L"insert into vq_fact_col (fc_obj_key, fc_col_name) values (7, 'x') /* alone */";
    const std::wstring drawsKey = L"insert into vq_source_mapping_tab(smt_name) values ('m')";
    for (const BatchForm& batch : BatchForms()) {
        const RdbmsForm& form = *batch.form;
        const std::wstring setting = SessionSetting(form);
        // The unit's statements after its parameter's insert, and the
        // requests of what follows that insert's own with its marker.
        const struct {
            const char* name;
            std::vector<std::wstring> rest;
            std::vector<std::vector<std::wstring>> requests;
        } cases[] = {
            {"rows last", {alone, ThreeWrites[0]}, {{alone}, {ThreeWrites[0], L"clear"}}},
            {"a setting last", {alone, ThreeWrites[0], setting}, {{alone}, {ThreeWrites[0], L"clear"}}},
            {"a key drawn last", {alone, ThreeWrites[0], drawsKey}, {{alone}, {ThreeWrites[0]}, {drawsKey, L"clear"}}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ", " + c.name);
            StatementRun run(form);
            run.log.keeps = false;
            auto& r = run.repository.r;
            r.AnswerInteger(L"ap_app_key", {L"41"});
            r.AnswerInteger(L"@@IDENTITY", {L"41"});
            r.AnswerInteger(L"IDENTITY_VAL_LOCAL", {L"41"});
            r.Answer<Dao::ApplicationObjectTableRow>(L"vq_app_obj", {});
            r.Answer<Dao::DssParameterTableRow>(L"SELECT", {});
            r.ChangesTouchARow();
            run.access.InsertAppRecord(L"SMPL", L"1", L"Sample", L"");
            const DeployerRecording::Turn turn(run.repository);
            run.access.BeginTurn();
            const std::optional<std::int32_t> key = run.access.UnitMarkerKey();
            ASSERT_TRUE(key.has_value());
            r.sql.ClearLog();
            std::vector<std::wstring> statements{L"smpl_region_VQ&PARAMETER_" + insert + L";"};
            statements.insert(statements.end(), c.rest.begin(), c.rest.end());
            ExecutePass(run, statements);
            // The requests of rows, the setting's own left out.
            std::vector<std::wstring> changes;
            for (const std::wstring& statement : r.sql.Statements())
                if (statement.rfind(L"SELECT", 0) != 0 && statement.find(setting) == std::wstring::npos)
                    changes.push_back(statement);
            const std::wstring appObjects = std::wstring(form.prefix) + L"vq_app_obj";
            const std::wstring mark = L"INSERT INTO " + appObjects + L" (ao_app_key, ao_object, ao_action) VALUES (" +
                                      std::to_wstring(*key) + L", 'smpl_region', 'Incomplete parameter')";
            const std::wstring clear = L"DELETE FROM " + appObjects +
                                       L" WHERE ao_action = 'Incomplete parameter' AND ao_object = 'smpl_region'";
            std::vector<std::wstring> expected;
            if (form.rdbms == Stand::RecordedRdbms::SqlServer)
                expected.push_back(DeployerRecording::SqlServerShareTaken);
            const std::vector<std::wstring> first = SharedRequests(form, {insert, mark});
            expected.insert(expected.end(), first.begin(), first.end());
            for (std::vector<std::wstring> request : c.requests) {
                std::replace(request.begin(), request.end(), std::wstring(L"clear"), clear);
                const std::vector<std::wstring> sent = SharedRequests(form, request);
                expected.insert(expected.end(), sent.begin(), sent.end());
            }
            EXPECT_EQ(changes, expected);
            EXPECT_EQ(run.context.FailedStatementCount, 0);
        }
    }
}

// The repository refuses a new object's own row: the rows after it, which
// its key would have been given to, are not sent; each counts as a failed
// statement that names the object, and the statement after them runs.
TEST(DeploymentStatementsRecorded, TheRowsOfAnObjectWhoseRowIsRefusedAreNotSent)
{
    const struct {
        const RdbmsForm* form;
        std::wstring object;
        std::wstring current;
    } cases[] = {
        {&Dao::Testing::OracleForm, NewObjectInsert, L"vq_obj_object_seq.currval"},
        {&Dao::Testing::SqlServerForm,
         L"insert into vq_obj_object (oo_obj_key, oo_name, oo_type_key) values (IDENT_CURRENT('vq_obj_object')+1, "
         L"'fact_new', 5)",
         L"IDENT_CURRENT('vq_obj_object')"},
        {&Dao::Testing::Db2Form,
         L"insert into vq_obj_object (_VQ&OBJKEY_COLUMN_ oo_name, oo_type_key) values (_VQ&OBJKEY_NEXT_ 'fact_new', "
         L"5)",
         L"_VQ&OBJKEY_CURRENT_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form->name);
        StatementRun run(*c.form);
        run.log.keeps = false;
        auto& r = run.repository.r;
        r.sql.When(L"'fact_new', 5)").Error("23000", L"the site refuses fact_new");
        r.ChangesTouchARow();
        r.Answer<Dao::ObjObjectTableRow>(L"FROM " + std::wstring(c.form->prefix) + L"vq_obj_object", {});
        r.sql.ClearLog();
        run.model.AddApplicationObject(1, 5, L"fact_new");
        const std::wstring row = L"insert into vq_fact_col (fc_obj_key, fc_col_name) values (" + c.current + L", '";
        ExecutePass(run, {c.object, row + L"x1')", row + L"x2')", NewObjectInsertOf(L"fact_next")});
        const std::vector<std::wstring> sent = r.sql.Statements();
        // (A request that held them and failed left nothing.)
        for (const std::wstring& statement : sent)
            EXPECT_NE(statement.rfind(L"insert into vq_fact_col", 0), 0u) << statement;
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const std::wstring& statement) {
            return statement.rfind(L"insert", 0) == 0 && statement.find(L"'fact_next'") != std::wstring::npos;
        }));
        std::vector<std::vector<CString>> failures;
        for (const auto& information : run.view.information)
            if (information.size() == 2 && information[1] != L"Updating Metadata.....")
                failures.push_back(information);
        ASSERT_EQ(failures.size(), 3u);
        EXPECT_THAT(failures[0][1], ::testing::HasSubstr(L"the site refuses fact_new"));
        for (const std::size_t at : {1u, 2u}) {
            EXPECT_THAT(failures[at][0], ::testing::HasSubstr(L"'x" + std::to_wstring(at) + L"')"));
            EXPECT_EQ(failures[at][1], L"Not written: the repository refused the row of the object fact_new");
        }
        EXPECT_EQ(run.context.FailedStatementCount, 3);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
