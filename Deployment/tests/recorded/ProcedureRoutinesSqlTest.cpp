// Procedures and scripts of a deployment over the repository's own
// data-access classes, through the recording driver in the four repository
// forms: the compile of a procedure from its lines with its compiled stamp,
// the retry of a failed compile, the procedure's own file, the routine keys
// put back on a replaced object, and a script inserted with its lines.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::Deployment {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::RdbmsForm;
using Dao::Testing::RecordedFactory;

// Types 3, 4 and 5 give D, T and O, and any other number gives S, so a form with a new type number
// would quietly be treated as S. CompiledStamp below has the same kind of default and has to be
// extended together with this.
char KindLetter(int rdbmsType)
{
    return rdbmsType == 3 ? 'D' : rdbmsType == 4 ? 'T' : rdbmsType == 5 ? 'O' : 'S';
}

// The scripted repository with the real procedure, line and object tables of
// the recorded form, and compiles that answer as a test lists them.
class RoutineAccess : public Testing::ScriptedDataAccess {
public:
    // The recorded factory is kept by reference and must outlive this object, while the form is
    // copied. The tables handed out below and the tests' own checks therefore work on one and the
    // same list of statements.
    RoutineAccess(RecordedFactory& repository, const RdbmsForm& form) : m_repository(repository), m_form(form)
    {
        kind = KindLetter(form.rdbmsType);
    }

    // The last part reads "compile" when the call was told to execute and "record" when it was
    // not. The text is the one that arrives here, after the substitutions.
    std::vector<std::wstring> compiles;  // "generic|repository: name|text|execute"
    // Each compile takes one result from the front. With {false, false, true} the first two
    // compiles fail, the third succeeds, and so does any later one because the list is then empty.
    std::deque<bool> compileResults;     // true when empty
    // This is the database type of the connection a procedure is compiled on. It is independent of
    // the repository's form, so a test can pair an Oracle repository with a target of type 2.
    int targetDatabaseType = 2;
    bool procedureFound = true;
    // With the default of 0 an insert counts as failed for InsertScriptWithLines, so a test that
    // wants statements has to set a key first.
    int insertedKey = 0;
    std::vector<std::wstring> insertedObjects;  // "name|type|active"

    // The call is noted even when the returned key is 0. The two unnamed numbers are not recorded,
    // so no test here can see a change in them.
    int InsertObject(const CString& name, int type, int, int, bool active) override
    {
        insertedObjects.push_back(name + L"|" + std::to_wstring(type) + L"|" + (active ? L"Y" : L"N"));
        return insertedKey;
    }

    std::pair<std::wstring, std::wstring> GetStatementAffixes() override { return {m_form.prefix, m_form.terminator}; }
    // The three table getters build a real table object over the recorded factory on every call.
    // Only the driver below them is scripted, so the SQL that the tests compare is the SQL those
    // classes really build.
    std::shared_ptr<Dao::IProHeaderTable> GetProHeaderTable() override
    {
        return m_repository.factory.CreateProHeaderTable({});
    }
    std::shared_ptr<Dao::IProLineTable> GetProLineTable() override
    {
        return m_repository.factory.CreateProLineTable({});
    }
    std::shared_ptr<Dao::IObjTableTable> GetObjTableTable(bool) override
    {
        return m_repository.factory.CreateObjTableTable({});
    }
    // The connection type is filled in even when the answer is false, so procedureFound alone
    // makes a procedure unknown.
    bool GetProcedureInfo(structVqlProcedure& procedure) override
    {
        procedure.connectionDbType = targetDatabaseType;
        return procedureFound;
    }
    // Only $(schema) is replaced, with dw. Any other placeholder in a procedure line would reach
    // the compile as it stands.
    void StringSubstitutions(const structVqlObject&, TargetSql& sql, bool) override
    {
        sql.ReplaceInCode(L"$(schema)", TargetSql(L"dw"));
    }
    // This override and the next differ only in the label they record. That label is how a test
    // tells which of the two routes the controller chose.
    bool CompileProcedure(int, const CString& name, TargetSql text, const CString&, const structVqlProcedure&,
                          const structVqlObject&, bool execute, const TextSink& ddl, const TextSink& trace) override
    {
        return Compile(L"generic", name, text.Text(), execute, ddl, trace);
    }
    bool CompileProcedureThroughRepository(int, const CString& name, const TargetSql& text, const CString&,
                                           const CString&, const structVqlProcedure&, const structVqlObject&,
                                           bool execute, bool, const TextSink& ddl, const TextSink& trace) override
    {
        return Compile(L"repository", name, text.Text(), execute, ddl, trace);
    }

private:
    // Both compile routes end here. The call is recorded and both sinks are written before the
    // result is chosen, so a compile that fails leaves its DDL note and its trace line as well.
    bool Compile(const std::wstring& path, const CString& name, const CString& text, bool execute, const TextSink& ddl,
                 const TextSink& trace)
    {
        compiles.push_back(path + L": " + name + L"|" + text + L"|" + (execute ? L"compile" : L"record"));
        // A test that opens the DDL file finds this note there, ahead of the compiled stamp.
        ddl(L"-- Compile procedure found in " + name + L".sql");
        trace(L"compile of " + name);
        // The check has to come before front(), which is undefined on an empty deque.
        if (compileResults.empty())
            return true;
        const bool result = compileResults.front();
        compileResults.pop_front();
        return result;
    }

    RecordedFactory& m_repository;
    RdbmsForm m_form;
};

// A controller that keeps each statement as the execution is handed it.
class StatementController : public DeployerController {
public:
    using DeployerController::DeployerController;
    std::vector<CString> handed;

protected:
    // Overriding a single pass leaves the rest of the statement handling to the real controller.
    PassOutcome RunStatementPass(StatementPass pass, CString& sql, ExecuteContext& context,
                                 StatementFacts& facts) override
    {
        // The statement is kept as it reaches the first pass and goes no
        // further: the script language look-up has no table here.
        if (pass == StatementPass::ScriptLanguage) {
            // The copy is taken before any token is resolved, which is why the script tests expect
            // _VQ&DATABASE_ and _VQ&SCRIPTLANG_ still in the text.
            handed.push_back(sql);
            return PassOutcome::DropStatement;
        }
        return DeployerController::RunStatementPass(pass, sql, context, facts);
    }
};

// One complete deployment per test, or per form inside a loop, so that no retries, counters or
// statements carry over. The order of the members matters: access keeps a reference to repository,
// and controller is given the addresses of model, access, log, types and cancel, so each of these
// is declared before its user and destroyed after it.
struct Routines {
    explicit Routines(const RdbmsForm& form)
        : repository(form), access(repository, form), controller(&model, &access, &log, &types, L"", &cancel, L"u")
    {
        model.Reset(true, 1);
        // The view is attached after construction. The tests read the progress, information and
        // fatal messages of the controller from it.
        controller.SetView(&view);
        InitialiseDeploymentOptions(options, form.rdbmsType, false);
    }

    // Gives the statements recorded since a position that the caller noted earlier. The position
    // is cut to the list's size, so with two statements a start of 5 gives an empty list instead
    // of an iterator past the end.
    std::vector<std::wstring> Sent(std::size_t from) const
    {
        const auto all = repository.sql.Statements();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }

    RecordedFactory repository;
    DeployerModel model;
    RoutineAccess access;
    Testing::KeptLog log;
    Testing::FixedTypeNames types;
    std::atomic<bool> cancel{false};
    Testing::ScriptedView view;
    StatementController controller;
    DeploymentOptions options;
    DeploymentCounts counters;
};

// Key and NewKey differ on purpose: the recorded statements look for 12, which shows that the
// object is addressed by its new key and not by 1007.
ApplicationObject Procedure(const CString& name = L"update_fact_sales")
{
    ApplicationObject entry;
    entry.Key = 1007;
    entry.NewKey = 12;
    entry.TypeKey = 1;
    entry.Name = name;
    return entry;
}

// The forms differ in the table's qualifier and name, in the expression for the current time and
// in the terminator: the Oracle statement has no closing semicolon. The key 12 is the NewKey that
// Procedure sets.
std::wstring CompiledStamp(const RdbmsForm& form)
{
    switch (form.rdbmsType) {
        case 3:
            return L"UPDATE DB2ADMIN.vq_pro_header\nSET ph_compiled = CURRENT TIMESTAMP WHERE ph_obj_key = 12;";
        case 4:
            return L"UPDATE DW.vq_zt_pro_header\nSET ph_compiled = CURRENT_TIMESTAMP WHERE ph_obj_key = 12;";
        case 5:
            return L"UPDATE Scott.vq_pro_header\nSET ph_compiled = SYSDATE WHERE ph_obj_key = 12";
        default:
            return L"UPDATE dbo.vq_pro_header\nSET ph_compiled = GETDATE() WHERE ph_obj_key = 12;";
    }
}

// Binary mode keeps the line ends as they were written, so a stray carriage return shows in a
// comparison. A file that cannot be opened reads as an empty string and then fails against the
// expected text.
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The static counter gives every call in this process its own folder, such as ddl1 and then ddl2,
// so files of an earlier call cannot satisfy a later check.
std::filesystem::path NewFolder(const char* stem)
{
    static int counter = 0;
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / (stem + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(ProcedureCompileSqlTest, AProcedureIsCompiledFromItsLinesAndStamped)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        Routines run(form);
        // The first line carries its own line end and the second has none, which exercises both
        // cases of joining the lines.
        run.repository.Answer<Dao::ProLineTableRow>(
            L"pro_line", {{L"12", L"1", L"create procedure $(schema).p\r\n"}, {L"12", L"2", L"as select 1"}});
        run.controller.CompileProcedureStep(run.options, run.counters, Procedure());

        // For Oracle the stored lines are joined untouched, so the \r\n stays and nothing follows
        // the last line. In the other forms each line ends in exactly one \n, the last one
        // included.
        const std::wstring code =
            form.rdbmsType == 5 ? L"create procedure dw.p\r\nas select 1" : L"create procedure dw.p\nas select 1\n";
        EXPECT_EQ(run.access.compiles, std::vector<std::wstring>{L"generic: update_fact_sales|" + code + L"|compile"});
        EXPECT_EQ(run.counters.ItemsCompiled, 1);
        const auto sent = run.Sent(0);
        // One read of the lines and one stamp, in that order. Nothing else may be sent for a
        // compile that succeeds.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], run.repository.Sql(std::wstring(L"SELECT pl_obj_key, pl_line_no, pl_line\nFROM $") +
                                              (form.rdbmsType == 4 ? L"vq_zt_pro_line" : L"vq_pro_line") +
                                              L"\nWHERE pl_obj_key = 12\nORDER BY pl_line_no"));
        EXPECT_EQ(sent[1], CompiledStamp(form));
        EXPECT_EQ(run.view.information, (std::vector<std::vector<CString>>{{L"update_fact_sales", L"Compiling..."},
                                                                           {L"update_fact_sales", L"Compiled"}}));
        EXPECT_TRUE(run.model.GetProcedureRetries().empty());
    }
}

// The first result belongs to the step itself and the other two to the two retry passes. A failed
// compile is therefore queued by the step, fails again in one pass and succeeds in the next.
TEST(ProcedureCompileSqlTest, AFailedCompileIsQueuedAndRetriedOnce)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        Routines run(form);
        run.repository.Answer<Dao::ProLineTableRow>(L"pro_line", {{L"12", L"1", L"create procedure p"}});
        run.access.compileResults = {false, false, true};
        run.controller.CompileProcedureStep(run.options, run.counters, Procedure());
        ASSERT_EQ(run.model.GetProcedureRetries().size(), 1u);
        // The flag marks an entry as done, so it has to be false while the procedure still waits
        // for a retry.
        EXPECT_FALSE(run.model.GetProcedureRetries()[0].Flag);
        EXPECT_EQ(run.counters.ItemsCompiled, 0);
        EXPECT_EQ(run.view.information.back(),
                  (std::vector<CString>{L"update_fact_sales", L"Compile Failed *** will be retried."}));
        // Noted after the first attempt, so that the read of the procedure's lines is not counted
        // below.
        const std::size_t before = run.repository.sql.Statements().size();

        run.controller.RetryProcedureCompile(run.options, run.counters);
        EXPECT_EQ(run.view.information.back(),
                  (std::vector<CString>{L"update_fact_sales", L"Compile Retry Failed ***"}));
        // The retry works from the text kept in the queue: the lines are not read again, and a
        // failed compile gets no stamp.
        EXPECT_EQ(run.Sent(before), std::vector<std::wstring>{});
        run.controller.RetryProcedureCompile(run.options, run.counters);
        EXPECT_EQ(run.view.information.back(),
                  (std::vector<CString>{L"update_fact_sales", L"Compile Retry Succeeded"}));
        EXPECT_EQ(run.Sent(before), std::vector<std::wstring>{CompiledStamp(form)});
        // A successful entry stays in the list and is only flagged. This is what makes the next
        // pass skip it.
        EXPECT_TRUE(run.model.GetProcedureRetries()[0].Flag);
        EXPECT_EQ(run.counters.ItemsCompiled, 1);
        EXPECT_EQ(run.view.Progress().back(), L"Recompiling procedure 'update_fact_sales'");

        // A third pass has nothing left to retry.
        run.controller.RetryProcedureCompile(run.options, run.counters);
        // Three compiles in all, one by the step and two by the retries, and still only one stamp.
        EXPECT_EQ(run.access.compiles.size(), 3u);
        EXPECT_EQ(run.Sent(before).size(), 1u);
    }
}

TEST(ProcedureCompileSqlTest, EmptyOrUnknownProceduresAreQueued)
{
    Routines run(Dao::Testing::SqlServerForm);
    // An answer without rows stands for a procedure that has no lines. It is reported in the log
    // and never reaches either compile route.
    run.repository.Answer<Dao::ProLineTableRow>(L"pro_line", {});
    run.controller.CompileProcedureStep(run.options, run.counters, Procedure(L"empty_proc"));
    EXPECT_TRUE(run.access.compiles.empty());
    EXPECT_NE(std::find(run.log.lines.begin(), run.log.lines.end(), L"The Procedure empty_proc is empty!"),
              run.log.lines.end());
    // Now the procedure's details cannot be found, so ProcedureCompile returns false although its
    // text is not empty.
    run.access.procedureFound = false;
    EXPECT_FALSE(run.controller.ProcedureCompile(run.options, 12, L"p", L"create procedure p", L"P"));
    // The two failures together leave a single entry in the queue.
    EXPECT_EQ(run.model.GetProcedureRetries().size(), 1u);
}

// The repository route needs four things at once: a target of type 5, the workaround switched on,
// a text of at most 32766 characters and a name other than VQ_PROCEDURE_COMPILE. Each row after
// the first breaks exactly one of them and falls back to the generic route.
TEST(ProcedureCompileSqlTest, OnlyOracleTargetsWithTheWorkaroundUseTheRepositoryCompile)
{
    const struct {
        int target;
        bool workaround;
        std::wstring name;
        std::size_t length;
        std::wstring path;
    } cases[] = {
        {5, true, L"p", 32766, L"repository"},
        {5, true, L"p", 32767, L"generic"},
        {5, false, L"p", 10, L"generic"},
        {2, true, L"p", 10, L"generic"},
        {5, true, L"VQ_PROCEDURE_COMPILE", 10, L"generic"},
    };
    for (const auto& c : cases) {
        // The repository is Oracle in every row, so a different route can only come from the
        // values of the row.
        Routines run(Dao::Testing::OracleForm);
        run.access.targetDatabaseType = c.target;
        run.model.SetUseOracleProcs(c.workaround);
        // The text is one repeated letter, so the substitutions find nothing to replace and its
        // length stays the one under test.
        EXPECT_TRUE(run.controller.ProcedureCompile(run.options, 12, c.name, std::wstring(c.length, L'x'), L"P"));
        ASSERT_EQ(run.access.compiles.size(), 1u);
        // Only the label in front is compared, because the rest of the entry repeats the whole
        // text.
        EXPECT_EQ(run.access.compiles[0].substr(0, c.path.size()), c.path) << c.name << " " << c.length;
    }
}

// The fourth value of a row decides. Asked with true, P and F are accepted while B, T, a null and
// a missing row are not. Asked with false, the answers for B and P are reversed. Two rows for one
// key are an error and not a choice of the first.
TEST(ProcedureCompileSqlTest, BlocksAndTeradataScriptsAreNeverCompiled)
{
    const struct {
        std::vector<std::vector<std::optional<std::wstring>>> rows;
        bool compile;
        // Kept as text so that one column can hold either a boolean answer or the message of an
        // exception.
        std::string expected;
    } cases[] = {
        {{{L"12", L"p", L"", L"P"}}, true, "true"},
        {{{L"12", L"p", L"", L"F"}}, true, "true"},
        {{{L"12", L"p", L"", L"B"}}, true, "false"},
        {{{L"12", L"p", L"", L"T"}}, true, "false"},
        {{{L"12", L"p", L"", L"B"}}, false, "true"},
        {{{L"12", L"p", L"", L"P"}}, false, "false"},
        {{{L"12", L"p", L"", std::nullopt}}, true, "false"},
        {{}, true, "false"},
        {{{L"12", L"p", L"", L"P"}, {L"12", L"q", L"", L"P"}},
         true,
         "The metadata contains more rows than we expected to find. Try validating the metadata.\n(RowSet had more "
         "than one row)"},
    };
    for (const auto& c : cases) {
        Routines run(Dao::Testing::SqlServerForm);
        run.repository.Answer<Dao::ProHeaderTableRow>(L"vq_pro_header", c.rows);
        EXPECT_EQ(Dao::Testing::OutcomeOf([&] { return run.controller.IsCompilableProcedure(Procedure(), c.compile); }),
                  c.expected);
    }
}

// With compiling off and DDL logging on, the text goes to a file named after the procedure in the
// folder of the DDL file. The DDL file itself gets only a note and the stamp.
TEST(ProcedureCompileSqlTest, RecordingOnlyWritesEachProcedureBesideTheDdlFile)
{
    Routines run(Dao::Testing::SqlServerForm);
    const auto folder = NewFolder("ddl");
    // This makes the compile route receive execute as false, which the fake records as "record".
    run.options.CompileProcedures.Value = false;
    run.options.LogDdl.Value = true;
    run.options.DdlEncoding.Value = 2;
    run.options.DdlCrlf.Value = false;
    // The folder part of this name decides where the procedure's own file goes, so it has to be a
    // full path here.
    run.options.DdlFileName.Value = Utf8ToUtf16((folder / "app.ddl").string());
    // The step is called directly, so the test opens the DDL file itself.
    run.controller.DdlFile().Open(run.options.DdlFileName.Value, false);
    run.repository.Answer<Dao::ProLineTableRow>(L"pro_line",
                                                {{L"12", L"1", L"create procedure p"}, {L"12", L"2", L"as go  "}});
    run.controller.CompileProcedureStep(run.options, run.counters, Procedure());
    // Closing comes before the comparisons so that everything written has reached the disk.
    run.controller.DdlFile().Close();

    EXPECT_EQ(run.access.compiles,
              std::vector<std::wstring>{L"generic: update_fact_sales|create procedure p\nas go  \n|record"});
    // The blanks after "as go" are gone in the file, although the compile call above still
    // received them. The terminator stands on a line of its own.
    EXPECT_EQ(FileText(folder / "update_fact_sales.sql"), "create procedure p\nas go\n;");
    // The stamp's closing semicolon is moved to its own line too: "= 12;" is written as "= 12", a
    // line end and then ";".
    EXPECT_EQ(FileText(folder / "app.ddl"),
              "-- Compile procedure found in update_fact_sales.sql\n;\n\n"
              "UPDATE dbo.vq_pro_header\nSET ph_compiled = GETDATE() WHERE ph_obj_key = 12\n;\n\n");
    // A procedure that is only saved counts as compiled as well.
    EXPECT_EQ(run.counters.ItemsCompiled, 1);
    EXPECT_EQ(run.view.information, (std::vector<std::vector<CString>>{{L"update_fact_sales", L"Saving..."}}));

    // A name that is no plain file name cannot be written there.
    const DeploymentError error = [&] {
        try {
            run.controller.ProcedureCompile(run.options, 12, L"../p", L"create procedure p", L"P");
        } catch (const DeploymentError& thrown) {
            return thrown;
        }
        return DeploymentError(0, std::string("no error"));
    }();
    EXPECT_EQ(error.Code(), DeploymentError::FileIoError);
    // The message names the DDL file from the options and not the procedure's file that failed.
    EXPECT_EQ(run.view.Fatal().back(), L"Unable to create the file \"" + run.options.DdlFileName.Value + L"\"");

    // Without a folder in the DDL file's name, no file of its own.
    run.options.DdlFileName.Value = L"app.ddl";
    run.controller.DdlFile().Open((folder / "second.ddl").wstring(), false);
    EXPECT_TRUE(run.controller.ProcedureCompile(run.options, 12, L"../p", L"create procedure p", L"P"));
    run.controller.DdlFile().Close();
    EXPECT_FALSE(std::filesystem::exists(folder / "p.sql"));
}

// The saved keys 5, 6 and 7 belong to the build, update and get routines. The row holds 17, null
// and 0 for them, so the build key stays and the other two are restored: a zero counts as missing
// just as a null does.
TEST(RoutineKeysSqlTest, OnlyTheMissingKeysTakeTheirSavedValues)
{
    Routines run(Dao::Testing::SqlServerForm);
    ApplicationObject& dimension = run.model.AddApplicationObject(1003, 6, L"dim_product");
    dimension.NewKey = 33;
    run.model.SetSavedProcedureKeys(33, 5, 6, 7);
    run.repository.Answer(L"dt_get_key", 4, {{L"33", L"17", std::nullopt, L"0"}});
    const std::size_t before = run.repository.sql.Statements().size();
    run.controller.RestoreProcedureKeys(run.model.GetApplicationObjects().back());
    const auto sent = run.Sent(before);
    // One read and one update. Both missing keys are set by the same statement.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find(L"dt_update_key = 6"), std::wstring::npos) << sent[1];
    EXPECT_NE(sent[1].find(L"dt_get_key = 7"), std::wstring::npos) << sent[1];
    EXPECT_EQ(sent[1].find(L"dt_build_key"), std::wstring::npos) << sent[1];

    // A load table with both keys set is left alone; a view type without
    // routine keys is passed over.
    ApplicationObject& load = run.model.AddApplicationObject(1001, 8, L"load_product");
    load.NewKey = 34;
    run.repository.Answer(L"lt_script_key", 3, {{L"34", L"3", L"4"}});
    run.controller.RestoreProcedureKeys(run.model.GetApplicationObjects().back());
    ApplicationObject& other = run.model.AddApplicationObject(1010, 10, L"an_index");
    other.NewKey = 35;
    run.controller.RestoreProcedureKeys(run.model.GetApplicationObjects().back());
    // Two statements for the dimension, one read for the load table that needs no update, and none
    // for the index.
    EXPECT_EQ(run.Sent(before).size(), 3u);
}

// Runs the whole phase, which finds the objects in the model by itself and matches the saved keys
// by NewKey. Only the script key was saved and is missing in the row, so the procedure key, which
// already holds 4, must not appear in the update.
TEST(RoutineKeysSqlTest, TheRestorePhasePutsBackTheKeysItKept)
{
    Routines run(Dao::Testing::SqlServerForm);
    ApplicationObject& load = run.model.AddApplicationObject(1001, 8, L"load_product");
    load.NewKey = 34;
    run.model.SetSavedProcedureKeys(34, 9, std::nullopt, std::nullopt);
    run.repository.Answer(L"lt_script_key", 3, {{L"34", std::nullopt, L"4"}});
    run.controller.RestoreRoutineKeysPhase();
    const auto sent = run.Sent(0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find(L"lt_script_key = 9"), std::wstring::npos) << sent[1];
    EXPECT_EQ(sent[1].find(L"lt_procedure_key"), std::wstring::npos) << sent[1];
    EXPECT_EQ(run.view.Progress(), std::vector<std::wstring>{L"Restored 1 procedure keys"});
}

// The key 77 returned by InsertObject ties the header to its lines. The header is handed over
// first, then one statement per line numbered from 1, and a quote inside a line is doubled, so
// it's becomes it''s.
TEST(ScriptInsertSqlTest, AScriptAndItsLinesInEachForm)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        Routines run(form);
        run.access.insertedKey = 77;
        run.controller.InsertScriptWithLines(L"DefaultBrowseScript", {L"line one", L"it's two"});
        EXPECT_EQ(run.access.insertedObjects, std::vector<std::wstring>{L"DefaultBrowseScript|3|Y"});
        // The terminator comes from the access object's affixes, so every expected statement ends
        // as the form under test requires.
        const std::wstring end = form.terminator;
        EXPECT_EQ(
            run.controller.handed,
            (std::vector<CString>{
                L"insert into _VQ&DATABASE_vq_scr_header (sh_obj_key, sh_name, sh_purpose, sh_type, "
                L"sh_user_key, sh_connect_key, sh_author, sh_status, sh_doc_1, sh_doc_2, sh_doc_3, sh_lock_ind, "
                L"sh_checkout_by, sh_checkout_till, sh_checkout_reason, sh_modified, sh_created_by, "
                L"sh_modify_history, sh_template_type, sh_template_key, sh_script_language_key) "
                L"values(77,'DefaultBrowseScript', '', 'X', 0, 3, 'dbo', 'New Script', '', '', '', 'N', 0, "
                L"NULL, '', '', '', '', '', 0, _VQ&SCRIPTLANG_'PowerShell (64-bit)')" +
                    end,
                L"insert into _VQ&DATABASE_vq_scr_line(sl_obj_key, sl_line_no, sl_line) values (77,1,'line one')" + end,
                L"insert into _VQ&DATABASE_vq_scr_line(sl_obj_key, sl_line_no, sl_line) values (77,2,'it''s two')" +
                    end}));
    }
}

// insertedKey stays 0, so the object was not created. The call returns normally without handing
// over a header or a line, and the failure shows only as a progress message.
TEST(ScriptInsertSqlTest, AScriptThatCannotBeMadeIsOnlyReported)
{
    Routines run(Dao::Testing::SqlServerForm);
    run.controller.InsertScriptWithLines(L"DefaultBrowseScript", {L"line one"});
    EXPECT_TRUE(run.controller.handed.empty());
    EXPECT_EQ(run.view.Progress().back(), L"Failed in adding browse script for default config connection");
}

}  // namespace
}  // namespace Orvalin::Deployment
