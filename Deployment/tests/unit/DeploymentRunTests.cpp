// The deployment run: the order of its statement passes, the execution of a
// statement, the first pass's mappings and the cutting of the application
// data into statements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "Deployment/ApplicationDataReader.h"
#include "Deployment/ApplicationTextFile.h"
#include "Deployment/DeployerController.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::Deployment::RunTesting {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Testing::KeptLog;
using Testing::ScriptedDataAccess;
using Testing::ScriptedView;

// A view that answers the storage questions with a name of its own and
// records them.
class AnsweringView : public ScriptedView {
public:
    // The names asked about, in order and with repeats, so a test can tell that a name was asked
    // about once.
    std::vector<CString> storageQuestions;
    // When set, every later question is answered with a cancel. The question is still recorded.
    bool cancelStorage = false;
    // Accepting "DATA1" returns "NEW_DATA1", so a mapping found later can be told from the name it
    // was made for.
    NameAnswer RequestTableSpace(const CString& name, bool) override
    {
        storageQuestions.push_back(name);
        if (cancelStorage)
            return {AnswerCode(PromptResult::Cancelled), L""};
        return {AnswerCode(PromptResult::Accepted), L"NEW_" + name};
    }
};

// A controller whose mapping steps and statement passes are watched.
class WatchedController : public DeployerController {
public:
    using DeployerController::Deploy;
    using DeployerController::DeployerController;

    // The passes of all statements the controller has run, one after the other. A test that
    // compares the whole list therefore needs a fixture of its own for each statement.
    std::vector<int> passes;
    // Each entry is the job name, a slash and the scheduler name. A statement without a job name
    // gives an entry that begins with the slash.
    std::vector<CString> schedulerQuestions;
    std::vector<std::pair<int, int>> targets;
    std::vector<int> connectionKeys;

    // A reference to the controller's own options, so a change made through it counts for the next
    // statement. The fixture's context points to the same object.
    DeploymentOptions& Options() { return m_options; }

protected:
    // Records the pass and then lets the real one work, so the statement text is still changed.
    // Recording comes first, which keeps a pass that drops its statement in the list.
    PassOutcome RunStatementPass(StatementPass pass, CString& sql, ExecuteContext& context,
                                 StatementFacts& facts) override
    {
        passes.push_back(static_cast<int>(pass));
        return DeployerController::RunStatementPass(pass, sql, context, facts);
    }
    // This step and the two below replace the real ones without calling them: the question is
    // noted and nothing is resolved or mapped by it.
    void ChooseScheduler(const CString& jobName, const CString& schedulerName) override
    {
        schedulerQuestions.push_back(jobName + L"/" + schedulerName);
    }
    void ResolveTarget(int targetKey, int objectKey) override { targets.emplace_back(targetKey, objectKey); }
    void AppResolveConnection(int connectionKey) override { connectionKeys.push_back(connectionKey); }
};

// A controller with scripted surroundings. It is given the addresses of the model, the data
// access, the log, the type names and the cancel flag, so these members are declared before it and
// are built first. The letter selects the repository, as in 'S' for SQL Server, 'O' for Oracle and
// 'D' for Db2.
struct RunFixture {
    explicit RunFixture(char kind = 'S') : controller(&model, &access, &log, &types, L"", &cancel, L"version_user")
    {
        // Has to come before the options are initialised, because their defaults follow the RDBMS
        // type that the data access reports.
        access.kind = kind;
        model.Reset(true, 1);
        controller.SetView(&view);
        InitialiseDeploymentOptions(controller.Options(), access.GetRdbmsType(), false);
        // The statement functions read the options and add to the counters through this context,
        // so both must be the fixture's own for the tests to set and inspect them.
        context.Options = &controller.Options();
        context.Counters = &counters;
    }

    // Compares whole lines, not parts of them.
    bool Traced(const std::wstring& text) const
    {
        return std::find(log.lines.begin(), log.lines.end(), text) != log.lines.end();
    }

    DeployerModel model;
    ScriptedDataAccess access;
    KeptLog log;
    Testing::FixedTypeNames types;
    std::atomic<bool> cancel{false};
    AnsweringView view;
    WatchedController controller;
    DeploymentCounts counters;
    DeployerController::ExecuteContext context;
};

// ------------------------------------------------------------ one statement

TEST(StatementExecutionTest, EveryPassRunsOnceInItsOrder)
{
    // The statement holds the "_VQ&" marker, so all passes run, including those that find nothing
    // to do.
    RunFixture run;
    // No token that a pass resolves by dropping the statement.
    run.controller.ExecuteSqlOnRdbms(L"insert into _VQ&SCHEMA_vq_table_joins values (1, VQ_SUB_TGT_Target, 2)",
                                     run.context);
    // The passes by name, in the order the token families must be taken up.
    using P = DeployerController::StatementPass;
    const std::vector<P> order{
        P::ScriptLanguage,
        P::ExtendedPropertyDefinitionKey,
        P::ConnectionObjectKey,
        P::TargetPlaceholderAndJoins,
        P::DatabaseAndSchema,
        P::SubTableKey,
        P::SubKeys,
        P::Cube,
        P::Olap,
        P::Connection,
        P::TableSpace,
        P::TablePartition,
        P::Parameter,
        P::Hierarchy,
        P::JobName,
        P::SchedulerName,
        P::JobKeys,
        P::UiConfiguration,
        P::ColumnKeyMarkers,
        P::Tasks,
        P::Targets,
        P::HierarchyKey,
        P::Trim,
        P::ObjectKey,
        P::LeftOverKeys,
        P::JobDependency,
        P::LoadType,
        P::DefaultLoadScript,
        P::DefaultDdlTemplates,
        P::DefaultPreLoadAction,
    };
    // A pass added to the enumeration has to be given its place in the list above, otherwise this
    // size check fails before the order is compared.
    ASSERT_EQ(order.size(), static_cast<std::size_t>(DeployerController::StatementPassCount));
    std::vector<P> passes;
    for (const int pass : run.controller.passes)
        passes.push_back(static_cast<P>(pass));
    EXPECT_EQ(passes, order);
    ASSERT_EQ(run.access.statements.size(), 1u);
    // The schema token leaves nothing behind here and the target placeholder becomes 0. The insert
    // into vq_table_joins is what the counter below records.
    EXPECT_EQ(run.access.statements[0], L"insert into vq_table_joins values (1, 0, 2)");
    EXPECT_EQ(run.counters.ItemsTablesJoined, 1);

    // Each pass does its own family's work in its place: the tokens of one
    // statement, written in the reverse order, are taken up in the order of
    // their passes.
    RunFixture tokens;
    tokens.controller.ExecuteSqlOnRdbms(
        L"insert into t values ('_VQ&DEFAULT_PRE_LOAD_ACTION_0', '_VQ&LOAD_TYPE_ODBC_c', '_VQ&TGT_0_0', "
        L"'_VQ&SCHEDULERNAME_#s#', '_VQ&HIE#h#', '_VQ&TABLEPARTITION_p#', '_VQ&TABLESPACE_s', '_VQ&OLAP_x', "
        L"'_VQ&CUBE_x', '_VQ&SUB_TKEY_0')",
        tokens.context);
    std::vector<std::wstring> taken;
    // A progress line counts when it begins with "Parsing ". The cut drops these 8 characters and
    // the last 7 of the line, 15 in all, which leaves the token name.
    for (const std::wstring& line : tokens.view.Progress())
        if (line.rfind(L"Parsing ", 0) == 0)
            taken.push_back(line.substr(8, line.size() - 15));
    EXPECT_THAT(taken, ElementsAre(L"_VQ&SUB_TKEY_", L"_VQ&CUBE_", L"_VQ&OLAP_", L"_VQ&TABLESPACE_",
                                   L"_VQ&TABLEPARTITION_", L"_VQ&HIE#", L"_VQ&SCHEDULERNAME_", L"_VQ&TGT_",
                                   L"_VQ&LOAD_TYPE_", L"_VQ&DEFAULT_PRE_LOAD_ACTION_"));
}

// Without a "_VQ&" marker only the passes that look for other texts run, in
// their order, and the statement comes out as every pass would leave it.
TEST(StatementExecutionTest, AStatementWithoutATokenMarkerSkipsThePassesOfMarkedTokens)
{
    using Pass = DeployerController::StatementPass;
    RunFixture run;
    // 'R&D' and 'VQ&' hold an ampersand but not the full "_VQ&" marker, so they must neither bring
    // in the passes of marked tokens nor be altered.
    run.controller.ExecuteSqlOnRdbms(L"insert into vq_table_joins values (1, VQ_SUB_TGT_Target, 'R&D', 'VQ&');",
                                     run.context);
    std::vector<int> order;
    for (const Pass pass : {Pass::TargetPlaceholderAndJoins, Pass::JobKeys, Pass::ColumnKeyMarkers, Pass::Trim,
                            Pass::ObjectKey, Pass::JobDependency})
        order.push_back(static_cast<int>(pass));
    EXPECT_EQ(run.controller.passes, order);
    EXPECT_THAT(run.access.statements, ElementsAre(L"insert into vq_table_joins values (1, 0, 'R&D', 'VQ&')"));
    EXPECT_EQ(run.counters.ItemsTablesJoined, 1);
}

// Without a marker, the passes that look for texts of their own run when the
// statement holds one of them, wherever it stands in it; a statement that
// holds none of them (a native load's lines) passes only the trim, the
// object-key and the job-dependency passes, and comes out the same.
TEST(StatementExecutionTest, AStatementWithoutTheirTextsPassesByThePassesThatLookForThem)
{
    using Pass = DeployerController::StatementPass;
    // The controller records passes as plain numbers, so the expected lists are converted to the
    // same form.
    const auto numbers = [](std::initializer_list<Pass> passes) {
        std::vector<int> order;
        for (const Pass pass : passes)
            order.push_back(static_cast<int>(pass));
        return order;
    };
    const std::vector<int> plain = numbers({Pass::Trim, Pass::ObjectKey, Pass::JobDependency});
    const std::vector<int> all = numbers({Pass::TargetPlaceholderAndJoins, Pass::JobKeys, Pass::ColumnKeyMarkers,
                                          Pass::Trim, Pass::ObjectKey, Pass::JobDependency});
    // The list ends at the column-key pass: it drops the statement, and no later pass sees a
    // dropped one.
    const std::vector<int> dropped = numbers({Pass::TargetPlaceholderAndJoins, Pass::JobKeys, Pass::ColumnKeyMarkers});
    // The passes column refers to one of the three lists above, so those must outlive the table.
    // The first row holds near misses such as vq_other, VQ_Y and qvq_, which must not bring in the
    // extra passes.
    const struct {
        const wchar_t* given;
        std::vector<std::wstring> executed;  // none: dropped
        const std::vector<int>& passes;
        int joins;
    } cases[] = {
        {L"update vq_other set q = 'Q' where vq_x = 'VQ_Y' and qvq_ = 'VQ'",
         {L"update vq_other set q = 'Q' where vq_x = 'VQ_Y' and qvq_ = 'VQ'"},
         plain,
         0},
        {L"update t set a = VQ_SUB_TGT_Target", {L"update t set a = 0"}, all, 0},
        {L"delete from vq_table_joins where tj_join_key = 1",
         {L"delete from vq_table_joins where tj_join_key = 1"},
         all,
         1},
        {L"update t set k = IDENT_CURRENT('vq_wrk_sequence')", {L"update t set k = 7"}, all, 0},
        {L"update t set k = vq_job_seq.nextval", {L"update t set k = 7"}, all, 0},
        {L"select 1 from vq_job_seq", {L"select 1 from vq_job_seq"}, all, 0},
        {L"_VQ_COL_KEY_NAME_k_COL_KEY_NAME_END_ from t", {}, dropped, 0},
    };
    for (const auto& c : cases) {
        RunFixture run;
        // A known job key replaces the look-up of a new one, so both the IDENT_CURRENT call and
        // vq_job_seq.nextval come out as 7. The bare sequence name brings in the passes but is
        // left as it stands.
        run.context.ReuseJobKey = true;
        run.context.ExistingJobKey = 7;
        run.controller.ExecuteSqlOnRdbms(c.given, run.context);
        EXPECT_EQ(run.controller.passes, c.passes) << c.given;
        EXPECT_EQ(run.access.statements, c.executed) << c.given;
        EXPECT_EQ(run.counters.ItemsTablesJoined, c.joins) << c.given;
    }
}

TEST(StatementExecutionTest, StatementsAreTrimmedAndLoseOneSemicolon)
{
    // Blanks and line ends go first and then a single semicolon. In the first row the line end has
    // to be removed before the semicolons are at the end at all, and of the two only one is taken.
    const struct {
        const wchar_t* given;
        const wchar_t* executed;
    } cases[] = {
        {L"   insert into t values (1);;  \r\n", L"insert into t values (1);"},
        {L"update t set a = 1;", L"update t set a = 1"},
        {L"\tdelete from t", L"delete from t"},
    };
    for (const auto& c : cases) {
        RunFixture run;
        run.controller.ExecuteSqlOnRdbms(c.given, run.context);
        EXPECT_THAT(run.access.statements, ElementsAre(c.executed)) << c.given;
        EXPECT_EQ(run.counters.ItemsTablesJoined, 0);
    }
    // Trimming leaves ";", taking the semicolon leaves nothing, and an empty statement is not sent
    // to the database.
    RunFixture blank;
    blank.controller.ExecuteSqlOnRdbms(L"  ;  ", blank.context);
    EXPECT_TRUE(blank.access.statements.empty());
}

TEST(StatementExecutionTest, JobDependenciesOfDroppedJobsAreNotExecuted)
{
    RunFixture run;
    // The mark stops the job dependency insert but not the insert into vq_wrk_job_ctrl, so that
    // second table does not fall under this pass.
    run.context.DropJobStatements = true;
    run.controller.ExecuteSqlOnRdbms(L"insert into vq_wrk_job_dependency values (1)", run.context);
    run.controller.ExecuteSqlOnRdbms(L"insert into vq_wrk_job_ctrl values (1)", run.context);
    EXPECT_THAT(run.access.statements, ElementsAre(L"insert into vq_wrk_job_ctrl values (1)"));
}

TEST(StatementExecutionTest, FailedStatementsAreReportedAndTheRunGoesOn)
{
    // The message depends on the repository as well as on the text. SQL Server and Oracle name the
    // constraint, so the cause is stated outright. The Db2 text does not name it, hence
    // "Possible". The last two rows show texts that are passed on unchanged: the constraint name
    // alone means nothing special on Teradata or Db2.
    const struct {
        char kind;
        const wchar_t* error;
        const wchar_t* message;
    } cases[] = {
        {'S', L"Violation of UNIQUE KEY constraint 't_key_short'",
         L"Short name constraint error for object fact_sales - table record missing from metadata."},
        {'O', L"ORA-00001: unique constraint (DSS.T_KEY_SHORT) violated; t_key_short",
         L"Short name constraint error for object fact_sales - table record missing from metadata."},
        {'D', L"SQL0803N One or more values in the INSERT statement are not valid",
         L"Possible short name constraint error for object fact_sales - table record missing from metadata."},
        {'T', L"Duplicate unique prime key error in t_key_short", L"Duplicate unique prime key error in t_key_short"},
        {'D', L"t_key_short", L"t_key_short"},
    };
    for (const auto& c : cases) {
        RunFixture run(c.kind);
        run.context.ObjectName = L"fact_sales";
        // The scripted result holds until it is replaced, so the first statement fails and the
        // second one succeeds on the same controller and context.
        run.access.statementResult = {false, c.error};
        run.controller.ExecuteSqlOnRdbms(L"insert into vq_obj_object values (1);", run.context);
        run.access.statementResult = {true, L""};
        run.controller.ExecuteSqlOnRdbms(L"insert into vq_obj_object values (2)", run.context);
        EXPECT_EQ(run.access.statements.size(), 2u);
        ASSERT_EQ(run.view.information.size(), 1u) << c.kind;
        // The report quotes the statement as it was executed, without its closing semicolon.
        EXPECT_THAT(run.view.information[0], ElementsAre(L"insert into vq_obj_object values (1)", c.message));
        // The later success neither resets the count nor adds to it.
        EXPECT_EQ(run.context.FailedStatementCount, 1);
    }
}

// ------------------------------------------------------------ the first pass

TEST(FirstPassTest, EmptyTablespacesAreAskedAboutOnlyWhereStorageMustBeChosen)
{
    // The token is closed by the quote straight away, so the storage name it carries is empty.
    const CString statement = L"_VQ&SQL_ insert into t values ('_VQ&TABLESPACE_')";
    RunFixture oracle('O');
    oracle.controller.ParseApplicationStatement(statement, false);
    EXPECT_TRUE(oracle.view.storageQuestions.empty());

    RunFixture sqlServer('S');
    // The default is true on SQL Server, so it has to be switched off here. Of the three runs,
    // only this one has the second argument true and automatic resolving off, and only this one
    // asks.
    sqlServer.controller.Options().AutoResolveStorage.Value = false;
    sqlServer.controller.ParseApplicationStatement(statement, true);
    EXPECT_THAT(sqlServer.view.storageQuestions, ElementsAre(L""));

    RunFixture resolving('S');
    // The same statement and argument as before, but with resolving on the empty name is left
    // without a question.
    resolving.controller.Options().AutoResolveStorage.Value = true;
    resolving.controller.ParseApplicationStatement(statement, true);
    EXPECT_TRUE(resolving.view.storageQuestions.empty());
}

TEST(FirstPassTest, EachStorageNameIsAskedAboutOnce)
{
    RunFixture run;
    // Nine tokens are read in all, three in each round, and two questions are asked. An answer is
    // kept under its name without regard to letter case, so DATA1 also settles data1, and the
    // later rounds find both names known.
    for (int n = 0; n < 3; ++n)
        run.controller.ParseApplicationStatement(
            L"_VQ&SQL_ insert into t values ('_VQ&TABLESPACE_DATA1', '_VQ&TABLESPACE_data1', "
            L"'_VQ&TABLESPACE_IDX')",
            false);
    EXPECT_THAT(run.view.storageQuestions, ElementsAre(L"DATA1", L"IDX"));
    EXPECT_EQ(run.model.FindTableSpaceMapping(L"data1"), CString(L"NEW_DATA1"));

    // The next statement needs a name not seen before, since a mapped one would be found without a
    // question and could not be cancelled.
    run.view.cancelStorage = true;
    try {
        run.controller.ParseApplicationStatement(L"_VQ&SQL_ x '_VQ&TABLESPACE_OTHER'", false);
        FAIL();
    } catch (const DeploymentError& error) {
        EXPECT_EQ(error.Code(), 1);
        EXPECT_THAT(error.what(), HasSubstr("User cancelled prompt for tablespace dialog"));
    }
}

TEST(FirstPassTest, PartitionsAreSeenFromTheTwentySecondCharacterOn)
{
    RunFixture run;
    // The token stands at the very start of the text, before the part that is searched.
    run.controller.ParseApplicationStatement(L"_VQ&TABLEPARTITION_EARLY# is not seen", false);
    // The first token begins 32 characters in, so it is found, and its name ends at the hash:
    // "P1#x" gives P1. The second has no closing hash and raises no question.
    run.controller.ParseApplicationStatement(
        L"_VQ&SQL_ insert into t values ('_VQ&TABLEPARTITION_P1#x', "
        L"'_VQ&TABLEPARTITION_NOHASH')",
        false);
    EXPECT_THAT(run.view.storageQuestions, ElementsAre(L"P1"));
}

TEST(FirstPassTest, GenericSchedulerNamesMapToThemselvesWithTheirCase)
{
    RunFixture run;
    run.controller.Options().MapScheduler.Value = true;
    run.controller.Options().ChooseSchedulerForEachJob.Value = false;
    // The one known scheduler is spelled Prod, while the statement for Weekly says PROD. It is
    // still mapped without a question.
    run.access.schedulers.push_back({L"Running", L"Prod", L"host"});
    run.controller.ParseApplicationStatement(
        L"_VQ&SQL_ insert into j values ('_VQ&JOBNAME#Nightly#', '_VQ&SCHEDULERNAME_#WANY#')", false);
    run.controller.ParseApplicationStatement(
        L"_VQ&SQL_ insert into j values ('_VQ&JOBNAME#Daily#', '_VQ&SCHEDULERNAME_#wany#')", false);
    run.controller.ParseApplicationStatement(
        L"_VQ&SQL_ insert into j values ('_VQ&JOBNAME#Weekly#', '_VQ&SCHEDULERNAME_#PROD#')", false);
    EXPECT_TRUE(run.model.HasSchedulerMapping(L"WANY"));
    EXPECT_TRUE(run.model.HasSchedulerMapping(L"PROD"));
    // Only the lower-case wany is asked about. The generic name counts in capitals alone, and a
    // question put for Nightly or Weekly would show up here as well.
    EXPECT_THAT(run.controller.schedulerQuestions, ElementsAre(L"Daily/wany"));
    // Jobs are collected from all three statements, whether or not their scheduler needed a
    // question.
    ASSERT_EQ(run.model.GetJobs().size(), 3u);

    // With a choice for each job the existing mapping of WANY no longer answers for it, and the
    // question is put again. This statement names no job, so the part before the slash is empty.
    run.controller.Options().ChooseSchedulerForEachJob.Value = true;
    run.controller.ParseApplicationStatement(L"_VQ&SQL_ x '_VQ&SCHEDULERNAME_#WANY#'", false);
    EXPECT_THAT(run.controller.schedulerQuestions, ElementsAre(L"Daily/wany", L"/WANY"));
}

TEST(FirstPassTest, TargetsConnectionsAndOrphanIndexes)
{
    RunFixture run;
    run.controller.ParseApplicationStatement(
        L"_VQ&SQL_ insert into t values (_VQ&TGT_0_5, _VQ&TGT_7_5, _VQ&TGT_7_6, _VQ&TGT_8_9)", false);
    // The token holds the target key and then the object key. Target 7 is resolved for both of its
    // objects, while key 0 is passed over and only leaves a line in the log.
    EXPECT_THAT(run.controller.targets, ElementsAre(std::pair{7, 5}, std::pair{7, 6}, std::pair{8, 9}));
    EXPECT_TRUE(run.Traced(L"Ignoring this token because it uses target key [0]"));

    run.controller.ParseApplicationStatement(L"_VQ&SQL_ insert into c values (_VQ&SUB_C_12, _VQ&SUB_C_0) ", false);
    // Connection key 0 is passed over too, so only 12 is resolved.
    EXPECT_THAT(run.controller.connectionKeys, ElementsAre(12));

    // Object 40 is made known first, so the index on it has its table. The insert for 41 finds no
    // such object and is reported to the user without stopping the run.
    run.model.AddApplicationObject(40, 5, L"fact_sales");
    run.controller.ParseApplicationStatement(L"_VQ&SQL_ insert into vq_index_header values (_VQ&SUB_T_40, 1)", false);
    EXPECT_TRUE(run.view.information.empty());
    run.controller.ParseApplicationStatement(L"_VQ&SQL_ insert into vq_index_header values (_VQ&SUB_T_41, 1)", false);
    ASSERT_EQ(run.view.information.size(), 1u);
    EXPECT_THAT(run.view.information[0][0], HasSubstr(L"This index will become an orphan"));
}

// ------------------------------------------------------------ cutting the data

// Lines handed over one per read, as the XML reader's are.
std::vector<CString> ExecuteLines(const std::vector<CString>& lines, RunFixture& run)
{
    // Kept outside the reader and captured by reference, so each read goes on where the last one
    // ended.
    std::size_t next = 0;
    // The reader starts again from the first line when asked to and returns false once the lines
    // are used up. It appends to the buffer instead of filling it anew, because the buffer may
    // still hold the beginning of a statement that the next read completes.
    LineApplicationData data(L"app.xml", [&lines, &next](bool start, CString& buffer) {
        if (start)
            next = 0;
        if (next == lines.size())
            return false;
        buffer += lines[next++];
        return true;
    });
    // Only the execution pass runs, so the cutting is tested without any mapping from a first
    // pass.
    run.controller.ExecuteApplicationData(data, run.context);
    return run.access.statements;
}

TEST(ExecutionPassTest, StatementsAreCutAsTheFirstPassCutsThem)
{
    const std::wstring longText(118'001, L'x');
    // For each set of reads, the statements sent to the database and those set aside in the model.
    // A collated statement loses its post marker, while a marker in the middle of a statement
    // stays in the text.
    const struct {
        std::vector<CString> lines;
        std::vector<CString> executed;
        std::vector<CString> collated;
    } cases[] = {
        // The last statement carries the post marker after other text.
        {{L"_VQ&SQL_ a;\n", L"_VQ&SQL_ b /*_VQ&POST_*/ c"}, {L"a", L"b /*_VQ&POST_*/ c"}, {}},
        // A statement that begins with the post marker is collated.
        {{L"_VQ&SQL_ /*_VQ&POST_*/update t\n", L"_VQ&SQL_ a"}, {L"a"}, {L"update t"}},
        // A long first line is executed, not replaced by the next.
        {{L"_VQ&SQL_ select '" + longText + L"'\n", L"_VQ&SQL_ b"}, {L"select '" + longText + L"'", L"b"}, {}},
        // The first marker lies further in than nine characters.
        {{L"\n\n\n\n\n\n\n\n\n\n\n\n_VQ&SQL_ a\n_VQ&SQL_ b"}, {L"a", L"b"}, {}},
        // Empty statements and text without a marker.
        {{L"no marker\n", L"_VQ&SQL_ \n_VQ&SQL_\n_VQ&SQL_ a"}, {L"a"}, {}},
        // A marker cut by a read.
        {{L"_VQ&SQL_ a _VQ&S", L"QL_ b"}, {L"a", L"b"}, {}},
    };
    for (const auto& c : cases) {
        RunFixture run;
        // The first line is cut to 40 characters for the message, since one of the cases holds a
        // very long one.
        EXPECT_EQ(ExecuteLines(c.lines, run), c.executed) << c.lines[0].substr(0, 40);
        EXPECT_EQ(run.model.GetPostStatements(), c.collated);
    }
}

// The check before each new object's insert takes its answer from one read
// of the application's names, and asks the repository again for a name whose
// objects changed since: the object's own insert, any other change of the
// registry, a statement that may do anything.
TEST(ExecutionPassTest, NewObjectsAreCheckedAgainstOneReadOfTheNamesWhileTheRegistryKeepsThem)
{
    // The check looks at the name in the insert, and 5 is the type key under which both objects
    // are added to the model below.
    const CString insertA = L"_VQ&SQL_ INSERT INTO vq_obj_object VALUES (vq_obj_object_seq.nextval, 'fact_a', 5)\n";
    const CString insertB = L"_VQ&SQL_ INSERT INTO vq_obj_object VALUES (vq_obj_object_seq.nextval, 'fact_b', 5)\n";
    const struct {
        const char* what;
        std::vector<CString> lines;
        std::vector<CString> asked;
    } cases[] = {
        // Only the key of each new object is asked for, after its insert.
        {"nothing else changes the registry",
         {insertA, L"_VQ&SQL_ INSERT INTO vq_fact_col VALUES (vq_obj_object_seq.currval, 1)\n",
          L"_VQ&SQL_ INSERT INTO vq_fact_tab VALUES (IDENT_CURRENT('vq_obj_object'))\n", insertB},
         {L"fact_a", L"fact_b"}},
        {"a name inserted before", {insertA, insertA}, {L"fact_a", L"fact_a", L"fact_a"}},
        {"a change of the registry",
         {insertA, L"_VQ&SQL_ update kel.VQ_OBJ_OBJECT set oo_name = 'fact_b' where oo_obj_key = 1\n", insertB},
         {L"fact_a", L"fact_b", L"fact_b"}},
        {"a procedure call",
         {insertA, L"_VQ&SQL_ BEGIN rename_objects; END\n", insertB},
         {L"fact_a", L"fact_b", L"fact_b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunFixture run('O');
        // Lets the data access hand over all names in one read. The last run of this test leaves
        // it off and so has to ask for each name.
        run.access.readsNameSets = true;
        run.model.AddApplicationObject(1, 5, L"fact_a");
        run.model.AddApplicationObject(2, 5, L"fact_b");
        ExecuteLines(c.lines, run);
        // In the second case fact_a is asked for after its first insert, then before the second
        // because that insert made the earlier answer stale, then once more after it: three
        // questions. In the third and fourth cases the statement in between has the same effect on
        // fact_b.
        EXPECT_EQ(run.access.keyQuestions, c.asked);
        // Every line is executed: the checks decide what is asked, not whether the statement runs.
        EXPECT_EQ(run.access.statements.size(), c.lines.size());
    }
    // Without one read of the names each is asked for before and after.
    RunFixture run('O');
    run.model.AddApplicationObject(1, 5, L"fact_a");
    ExecuteLines({insertA}, run);
    EXPECT_THAT(run.access.keyQuestions, ElementsAre(L"fact_a", L"fact_a"));
}

// Writes the low byte of each unit first, whatever the byte order of the machine. ToUtf16Units
// splits a character beyond the basic plane into two units, so the result does not depend on the
// width of wchar_t. The mark is optional.
std::string Utf16Bytes(const std::wstring& text, bool mark)
{
    std::string bytes = mark ? "\xFF\xFE" : "";
    for (char16_t unit : ToUtf16Units(text)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::filesystem::path RunFolder()
{
    // The counter gives every call in this process a folder of its own, so files with the same
    // name from different tests do not meet.
    static std::atomic<int> counter{0};
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / ("run" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(ExecutionPassTest, AStatementSpanningTwoBlocksRunsOnce)
{
    // 70,000 characters of two bytes each make the middle statement 140,000 bytes long, so it
    // cannot end in the block it began in. The emoji after them takes two units, which must stay
    // together.
    const std::wstring value(70'000, L'\u00e9');
    const std::wstring text = L"_VQ&SQL_ select 1;\r\n_VQ&SQL_ select '" + value + L"\U0001F600';\r\n_VQ&SQL_ select 2";
    const auto path = RunFolder() / "app_data_X_1.vqt";
    // The stream is a temporary, so the file is written out and closed at the end of this line,
    // before it is opened for reading.
    std::ofstream(path, std::ios::binary) << Utf16Bytes(text, true);

    ApplicationTextFile file;
    ASSERT_TRUE(file.Open(path.wstring()));
    FileApplicationData data(file);
    RunFixture run;
    // Both passes read the same data object, so the execution pass has to begin again at the start
    // of the file.
    run.controller.ParseApplicationData(data);
    EXPECT_TRUE(data.StartsAsUnicode());
    run.controller.ExecuteApplicationData(data, run.context);
    // The exact list shows that the long statement was neither cut in two nor run again when the
    // next block arrived.
    EXPECT_THAT(run.access.statements, ElementsAre(L"select 1", L"select '" + value + L"\U0001F600'", L"select 2"));
    EXPECT_TRUE(run.Traced(L"Beginning application data file parsing"));
}

// ------------------------------------------------------------ the run

struct DataFileRun : RunFixture {
    // The files have to exist before Deploy is called. Only the name of the object file is given
    // to the model; the data file is found from it as its sibling, so app_obj_X_1.vqt leads to
    // app_data_X_1.vqt.
    explicit DataFileRun(const std::string& bytes)
    {
        const auto folder = RunFolder();
        std::ofstream(folder / "app_data_X_1.vqt", std::ios::binary) << bytes;
        // The connection file a file set always has.
        std::ofstream(folder / "app_con_X_1.vqt", std::ios::binary) << "";
        model.SetObjectFileName((folder / "app_obj_X_1.vqt").wstring());
    }
};

TEST(DeploymentRunTest, TheDataFileIsParsedThenExecuted)
{
    DataFileRun run(Utf16Bytes(L"_VQ&SQL_ insert into t values (1);\r\n_VQ&SQL_ insert into t values (2);\r\n", true));
    run.controller.Deploy({});
    EXPECT_THAT(run.access.statements, ElementsAre(L"insert into t values (1)", L"insert into t values (2)"));
    EXPECT_EQ(run.model.GetApplicationStatus(), L"Completed");
    // The file ends with a line break, which does not count as a third line.
    const auto progress = run.view.Progress();
    EXPECT_NE(std::find(progress.begin(), progress.end(),
                        L"Read 2 lines from '" + SiblingApplicationFile(run.model.GetObjectFileName(), L"data") +
                            L"' (first pass)"),
              progress.end());
    // The elapsed time differs from run to run, so only the beginning of the line is compared.
    bool ended = false;
    for (const CString& line : run.log.lines)
        ended = ended || line.rfind(L"SQL execution main loop ended. Elapsed time ", 0) == 0;
    EXPECT_TRUE(ended);
}

TEST(DeploymentRunTest, AnAnsiDataFileEndsTheRunBeforeAnyStatement)
{
    // The same kind of statement in single bytes and without a byte order mark. The run must
    // refuse it before the execution pass, which the empty statement list below confirms.
    DataFileRun run("_VQ&SQL_ insert into t values (1);\r\n");
    try {
        run.controller.Deploy({});
        FAIL();
    } catch (const DeploymentError& error) {
        EXPECT_EQ(error.Code(), 1);
        EXPECT_THAT(error.what(), HasSubstr("does not appear to be encoded as unicode"));
    }
    EXPECT_TRUE(run.access.statements.empty());
    // The user is shown exactly one fatal message, and it names the data file, not the object file
    // whose name the model holds.
    EXPECT_THAT(run.view.Fatal(),
                ElementsAre(NotUnicodeDataText(SiblingApplicationFile(run.model.GetObjectFileName(), L"data"))));
}

TEST(DeploymentRunTest, AMissingDataFileIsAFileError)
{
    RunFixture run;
    // The folder exists but holds no files, so opening fails. The code is 6 here, against 1 for a
    // file that opens but has the wrong encoding.
    run.model.SetObjectFileName((RunFolder() / "app_obj_X_1.vqt").wstring());
    try {
        run.controller.Deploy({});
        FAIL();
    } catch (const DeploymentError& error) {
        EXPECT_EQ(error.Code(), 6);
        EXPECT_THAT(error.what(), HasSubstr("Unable to open the file"));
    }
}

TEST(DeploymentRunTest, ElapsedTimesHaveThreeDecimals)
{
    // The time is given in milliseconds. The part after the point is filled with zeros to three
    // digits, so 12 becomes 0.012 and not 0.12.
    EXPECT_EQ(DeployerController::LoopEndedText(L"X", 2045), L"X loop ended. Elapsed time 2.045 seconds.");
    EXPECT_EQ(DeployerController::LoopEndedText(L"X", 12), L"X loop ended. Elapsed time 0.012 seconds.");
}

}  // namespace Orvalin::Deployment::RunTesting
