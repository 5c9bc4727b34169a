// Objects replaced under their keys by the deployment engine, on a repository
// served by a recorded data source in each RDBMS form: the object INSERT of
// each form, new and replacing, the current-key references after it, the
// hierarchy-key token, the left-over key tokens and the zero-key repairs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"
#include "DaoLib/Rows/LoadStageRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/OlapRows.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::RdbmsForm;
using RecordedTesting::RecordedRepository;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// One deployment run against a recorded repository of a single RDBMS form. A test registers its
// answers and errors first, calls Start, then drives the controller and compares the statements
// that reached the repository. Answers added after Start would come behind its catch-all SELECT
// rule, so the order of these steps matters.
struct KeyRun {
    // The controller gets the addresses of sibling members, and the view is attached separately
    // through SetView. Those addresses tie the run to its place in memory; the atomic member
    // already keeps the struct from being copied or moved, so tests build it in place.
    explicit KeyRun(const RdbmsForm& form)
        : repository(form), access(&repository), controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        model.Reset(true, 1);
        controller.SetView(&view);
        // The options are filled for the form's own rdbmsType, the same number the tests compare
        // with 3 and 4 to tell Db2 and Teradata from the other two forms.
        Deployment::InitialiseDeploymentOptions(options, form.rdbmsType, false);
        // The context keeps pointers to the options and counters of this run, so it must not be
        // used once the run has gone out of scope.
        context.Options = &options;
        context.Counters = &counters;
    }

    // Answers statements containing `pattern` with rows of wide width: the
    // values given first, NULL after them.
    void AnswerWide(const std::wstring& pattern, const std::vector<std::vector<std::optional<std::wstring>>>& rows)
    {
        // The rows are copied because they arrive as const and have to be widened. Growing a row
        // adds empty optionals, which stand for NULL: {"5"} becomes 5 followed by 119 NULLs. A row
        // longer than WideColumns would be cut at that width by the same resize.
        std::vector<std::vector<std::optional<std::wstring>>> padded = rows;
        for (auto& row : padded)
            row.resize(WideColumns);
        repository.r.Answer(pattern, WideColumns, padded);
    }

    // Every change touches a row and every query no rule before this one
    // answers finds nothing.
    void Start()
    {
        repository.r.ChangesTouchARow();
        // Catches the queries that the test's own rules leave over, with leading white space and
        // any mix of upper and lower case. It has to be registered after those rules, or it would
        // answer their queries with no rows.
        repository.r.sql.When(L"^\\s*[Ss][Ee][Ll][Ee][Cc][Tt]\\b", Stand::RecordedSql::Match::Regex);
        // Names columns c1 to c120 without giving a row, so a query caught here returns an empty
        // result that still has columns, as wide as the answers of AnswerWide.
        for (std::size_t i = 1; i <= WideColumns; ++i)
            repository.r.sql.Column(L"c" + std::to_wstring(i), "varchar");
        // Clearing the log last makes Statements hold just what the controller sends after Start.
        // The tests compare whole lists and exact counts, so anything recorded during the set-up
        // would break them.
        repository.r.sql.ClearLog();
    }
    std::vector<std::wstring> Statements() const { return repository.r.sql.Statements(); }
    // The statements that change rows, in order.
    std::vector<std::wstring> Changes() const
    {
        // Sorts by the first word after leading blanks, line feeds and opening brackets, so a
        // bracketed SELECT still counts as a query. Anything that does not begin with one of the
        // three spellings of SELECT is taken as a change, including a text made up of nothing but
        // the skipped characters.
        std::vector<std::wstring> found;
        for (const std::wstring& statement : Statements()) {
            const std::size_t first = statement.find_first_not_of(L" \n(");
            if (first == std::wstring::npos ||
                (statement.compare(first, 6, L"SELECT") != 0 && statement.compare(first, 6, L"Select") != 0 &&
                 statement.compare(first, 6, L"select") != 0))
                found.push_back(statement);
        }
        return found;
    }
    // Shared by the padded answers and the catch-all rule. It must stay at least as large as the
    // widest row a test passes to AnswerWide, since longer rows lose their tail.
    static constexpr std::size_t WideColumns = 120;

    // Members are built in the order declared and destroyed in reverse. The repository, access,
    // model, log, types and cancel flag stand before the controller that holds pointers to them,
    // so they outlive it; moving the controller up would end that.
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

// The object INSERT of a form, with its key expression and, on Db2, the key
// column token.
struct ObjectInsertForm {
    const RdbmsForm* form;
    // The INSERT as handed to ExecuteSqlOnRdbms, still with the form's key expression or tokens.
    // The object name inside it is what the repository lookup goes by.
    const wchar_t* statement;
    // What must reach the repository when no object of that name exists: unchanged on SQL Server
    // and Oracle, NULL in place of the token on Teradata, and no key column at all on Db2.
    const wchar_t* asNew;
    // The same INSERT when an object of that name already has key 42. On Db2 the key column and
    // its value both have to be written in, because the statement names neither without its
    // tokens.
    const wchar_t* asReplaced;
    // A row that belongs to the object and refers to its current key. It is run right after the
    // object INSERT with the same context, which carries the key from one statement to the next.
    const wchar_t* detail;
    const wchar_t* detailReplaced;
};

// The order of the entries matters: the replacing test keeps its expected trace lines in a second
// list read with the same index. The SQL Server literal has blanks around the quoted name, so that
// entry also shows that the name is found despite them and that the blanks survive the rewriting.
const ObjectInsertForm ObjectInsertForms[] = {
    {&Dao::Testing::SqlServerForm,
     L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (IDENT_CURRENT('vq_obj_object')+1,  "
     L"  'fact_sales'  , 5)",
     L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (IDENT_CURRENT('vq_obj_object')+1,  "
     L"  'fact_sales'  , 5)",
     L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (42,    'fact_sales'  , 5)",
     L"INSERT INTO vq_fact_col (fc_obj_key) VALUES (IDENT_CURRENT('vq_obj_object'))",
     L"INSERT INTO vq_fact_col (fc_obj_key) VALUES (42)"},
    {&Dao::Testing::OracleForm,
     L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (vq_obj_object_seq.nextval, "
     L"'fact_sales', 5)",
     L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (vq_obj_object_seq.nextval, "
     L"'fact_sales', 5)",
     L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (42, 'fact_sales', 5)",
     L"INSERT INTO vq_fact_col (fc_obj_key) VALUES (vq_obj_object_seq.currval)",
     L"INSERT INTO vq_fact_col (fc_obj_key) VALUES (42)"},
    {&Dao::Testing::TeradataForm,
     L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (_VQ&OBJKEY_NEXT_, 'fact_sales', 5)",
     L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (NULL, 'fact_sales', 5)",
     L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (42, 'fact_sales', 5)",
     L"INSERT INTO vq_fact_col (fc_obj_key) VALUES (_VQ&OBJKEY_CURRENT_)",
     L"INSERT INTO vq_fact_col (fc_obj_key) VALUES (42)"},
    {&Dao::Testing::Db2Form,
     L"INSERT INTO vq_obj_object (_VQ&OBJKEY_COLUMN_oo_name, oo_type_key) VALUES (_VQ&OBJKEY_NEXT_'fact_sales', 5)",
     L"INSERT INTO vq_obj_object (oo_name, oo_type_key) VALUES ('fact_sales', 5)",
     L"INSERT INTO vq_obj_object (oo_obj_key,oo_name, oo_type_key) VALUES (42,'fact_sales', 5)",
     L"INSERT INTO vq_fact_col (fc_obj_key) VALUES (_VQ&OBJKEY_CURRENT_)",
     L"INSERT INTO vq_fact_col (fc_obj_key) VALUES (42)"},
};

// The object is looked up by name twice: before its INSERT, to see whether it replaces one, and
// afterwards, to learn the key it was given. The second key goes into the context as text and is
// used for the rows that follow on the forms whose statements carry tokens.
TEST(ObjectKeysRecorded, ANewObjectKeepsItsKeyExpressionAndItsRowsFindTheKeyByName)
{
    for (const ObjectInsertForm& c : ObjectInsertForms) {
        SCOPED_TRACE(c.form->name);
        KeyRun run(*c.form);
        // Not there before its INSERT, key 57 after it.
        run.repository.r.sql.When(L"UPPER('fact_sales')").Times(1).Column(L"oo_obj_key", "integer");
        // Takes over once the rule above has served its single use, so the first lookup finds no
        // row and the second finds 57. Swapping the two would make the object look like an
        // existing one from the start.
        run.repository.r.AnswerNamed<Dao::ObjObjectTableRow>(L"UPPER('fact_sales')", {{{L"oo_obj_key", L"57"}}});
        run.Start();
        // Leftovers of a previous object that did replace something. The next object INSERT has to
        // reset the flag; if it stayed set, the new object's rows could be written under key 9.
        run.context.ObjectKeyReused = true;
        run.context.ReusedObjectKey = 9;
        run.controller.ExecuteSqlOnRdbms(c.statement, run.context);
        // The name is taken out of the INSERT text without its quotes and the blanks around them,
        // even for the padded SQL Server literal.
        EXPECT_EQ(run.context.ObjectName, L"fact_sales");
        EXPECT_FALSE(run.context.ObjectKeyReused);
        EXPECT_EQ(run.context.NewObjectKeyText, L"57");
        run.controller.ExecuteSqlOnRdbms(c.detail, run.context);
        // For Db2 and Teradata the token is replaced with the 57 read back by name. SQL Server and
        // Oracle get the row unchanged, because IDENT_CURRENT and currval are worked out by the
        // server itself.
        const bool byName = c.form->rdbmsType == 3 || c.form->rdbmsType == 4;
        EXPECT_THAT(run.Changes(),
                    ElementsAre(c.asNew, byName ? std::wstring(L"INSERT INTO vq_fact_col (fc_obj_key) VALUES (57)")
                                                : std::wstring(c.detail)));
        EXPECT_THAT(run.view.information, ElementsAre(std::vector<CString>{L"fact_sales", L"Updating Metadata....."}));
    }
}

// Follows a replacement from end to end: the name lookup gives key 42, the routine keys of the old
// header row are kept in the model, the old rows are deleted, and then the new statements go out
// with 42 written into them.
TEST(ObjectKeysRecorded, AReplacingObjectTakesOverTheKeyOfTheObjectItsRowsWereDeletedFrom)
{
    // Expected trace lines, in the order of ObjectInsertForms. Oracle logs a line for currval
    // alone, although nextval is replaced by 42 as well. On Db2 the value token becomes "42," with
    // its comma, since the token stands directly before the name literal.
    const std::vector<std::vector<std::wstring>> replacingTraces{
        {L"Replacing \"IDENT_CURRENT('vq_obj_object')+1\" with \"42\"",
         L"Replacing \"IDENT_CURRENT('vq_obj_object')\" with \"42\""},
        {L"Replacing \"vq_obj_object_seq.currval\" with \"42\""},
        {L"Replacing \"_VQ&OBJKEY_NEXT_\" with \"42\"", L"Replacing \"_VQ&OBJKEY_CURRENT_\" with \"42\""},
        {L"Replacing \"_VQ&OBJKEY_NEXT_\" with \"42,\"", L"Replacing \"_VQ&OBJKEY_COLUMN_\" with \"oo_obj_key\"",
         L"Replacing \"_VQ&OBJKEY_CURRENT_\" with \"42\""},
    };
    for (std::size_t i = 0; i < std::size(ObjectInsertForms); ++i) {
        const ObjectInsertForm& c = ObjectInsertForms[i];
        SCOPED_TRACE(c.form->name);
        const std::wstring p = c.form->prefix;
        const std::wstring t = c.form->terminator;
        KeyRun run(*c.form);
        // The application's key of the fact table is not its key here.
        run.model.AddApplicationObject(7, 5, L"fact_sales");
        // Found at the first lookup already, which is what turns the INSERT into a replacement.
        // The application knows the table as key 7, so 42 must come from the repository and end up
        // as the entry's NewKey.
        run.repository.r.AnswerNamed<Dao::ObjObjectTableRow>(L"UPPER('fact_sales')", {{{L"oo_obj_key", L"42"}}});
        // The header row holds the object key and then the build, update and get keys. They have
        // to be read before the row is deleted; the NULL in the middle is kept as an empty value
        // and not turned into 0, giving {12, empty, 7}.
        run.repository.r.Answer(L"vq_fact_tab\nWHERE ft_obj_key = 42", 4, {{L"42", L"12", std::nullopt, L"7"}});
        run.Start();
        run.controller.ExecuteSqlOnRdbms(c.statement, run.context);
        run.controller.ExecuteSqlOnRdbms(c.detail, run.context);
        EXPECT_TRUE(run.context.ObjectKeyReused);
        EXPECT_EQ(run.context.ReusedObjectKey, 42);
        EXPECT_EQ(run.model.GetApplicationObjects()[0].NewKey, 42);
        EXPECT_EQ(run.model.GetApplicationObjects()[0].SavedProcedureKeys,
                  (Deployment::SavedKeys{12, std::nullopt, 7}));

        // The rows of key 42 in the deletion order of a fact table, its
        // extended properties, column relationships and source mappings, its
        // table joins, then the statement carrying 42 and its column row.
        const std::vector<std::wstring> changes = run.Changes();
        // Seventeen deletions at positions 0 to 16 and the two INSERTs. Adding or dropping a
        // deletion for fact tables shifts the positions below. The assertion stops the test before
        // a shorter list is read past its end.
        ASSERT_EQ(changes.size(), 19u);
        EXPECT_EQ(changes[0], L"DELETE FROM " + p + L"vq_fact_tab\nWHERE ft_obj_key = 42" + t);
        EXPECT_EQ(changes[6], L"DELETE FROM " + p + L"vq_object_attributes\nWHERE oat_obj_key = 42" + t);
        EXPECT_EQ(changes[7], L"DELETE FROM " + p + L"vq_column_attributes\nWHERE ca_obj_key = 42" + t);
        EXPECT_EQ(changes[8], L"DELETE FROM " + p + L"vq_obj_object\nWHERE oo_obj_key = 42" + t);
        EXPECT_EQ(changes[9], L"DELETE FROM " + p + L"vq_obj_pro_map\nWHERE opm_obj_key = 42" + t);
        // Joins go wherever the object stands on either side, as parent or as child, and the type
        // 5 is part of both conditions.
        EXPECT_EQ(changes[16], L"DELETE FROM " + p +
                                   L"vq_table_joins WHERE (tj_parent_obj_key = 42 AND tj_parent_obj_type = 5) OR "
                                   L"(tj_child_obj_key = 42 AND tj_child_obj_type = 5)" +
                                   t);
        // The INSERTs come after the last deletion. Sent earlier, the new object row would be
        // removed again by the deletion of key 42 in vq_obj_object.
        EXPECT_EQ(changes[17], c.asReplaced);
        EXPECT_EQ(changes[18], c.detailReplaced);

        // The other log lines are left out, so the comparison covers just the replacements and
        // their order. The rfind from position 0 is a test for the beginning of the line.
        std::vector<std::wstring> replacing;
        for (const CString& line : run.log.lines)
            if (line.rfind(L"Replacing ", 0) == 0)
                replacing.push_back(line);
        EXPECT_EQ(replacing, replacingTraces[i]);
        EXPECT_THAT(run.log.lines, Contains(L"There is already a first class citizen with the name \"fact_sales\""));
        EXPECT_THAT(run.log.lines, Contains(L"Deleting first class citizen rows for object. nObjType=[5], "
                                            L"nObjKey=[42], sObjName=[fact_sales]"));
        EXPECT_THAT(run.view.Progress(), Contains(L"Deleting existing state for 'fact_sales'"));
    }
}

// The token stands for the highest hh_hie_key in the repository. With 17 as the answer, Db2 and
// Teradata receive VALUES (17), while SQL Server and Oracle receive the statement with the token
// still in it.
TEST(ObjectKeysRecorded, TheHierarchyKeyTokenIsResolvedOnTeradataAndDb2Only)
{
    const std::wstring statement = L"INSERT INTO vq_hie_link (hl_hie_key) VALUES (_VQ&HIEKEY_CURRENT_)";
    for (const RdbmsForm& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        KeyRun run(form);
        run.repository.r.AnswerInteger(L"MAX(hh_hie_key)", {L"17"});
        run.Start();
        run.controller.ExecuteSqlOnRdbms(statement, run.context);
        const bool resolved = form.rdbmsType == 3 || form.rdbmsType == 4;
        EXPECT_EQ(run.Changes(),
                  std::vector<std::wstring>{resolved ? std::wstring(L"INSERT INTO vq_hie_link (hl_hie_key) "
                                                                    L"VALUES (17)")
                                                     : statement});
    }
}

// Calls the clean-up directly on a text that holds a column token and two next-key tokens. On
// Teradata the two next-key tokens turn into NULL and the column token stays; on Db2 the three
// tokens are cut out with nothing in their place.
TEST(ObjectKeysRecorded, LeftOverKeyTokensBecomeNullOnTeradataAndVanishOnDb2)
{
    const std::wstring statement =
        L"INSERT INTO vq_source_mapping_tab (_VQ&OBJKEY_COLUMN_smt_name, smt_key) VALUES "
        L"(_VQ&OBJKEY_NEXT_'m', _VQ&SRCMAPPINGKEY_NEXT_)";
    const struct {
        const RdbmsForm* form;
        const wchar_t* expected;
    } cases[] = {
        {&Dao::Testing::TeradataForm,
         L"INSERT INTO vq_source_mapping_tab (_VQ&OBJKEY_COLUMN_smt_name, smt_key) VALUES (NULL'm', NULL)"},
        {&Dao::Testing::Db2Form, L"INSERT INTO vq_source_mapping_tab (smt_name, smt_key) VALUES ('m', )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form->name);
        KeyRun run(*c.form);
        run.Start();
        CString sql = statement;
        run.controller.RemoveLeftOverKeyTokens(sql);
        EXPECT_EQ(sql, c.expected);
        // The clean-up works on the text alone: it sends nothing, neither the statement nor a
        // query for a key.
        EXPECT_THAT(run.Statements(), IsEmpty());
    }
    // The other two forms must give the text back untouched, tokens included. Start is not called
    // here, as no statement is expected.
    for (const RdbmsForm* form : {&Dao::Testing::SqlServerForm, &Dao::Testing::OracleForm}) {
        KeyRun run(*form);
        CString sql = statement;
        run.controller.RemoveLeftOverKeyTokens(sql);
        EXPECT_EQ(sql, statement) << form->name;
    }
}

// Runs the repair over a dimension (type 6), a fact table (type 5) and a view (type 18), on both
// sides of the version limit. Just the dimension and the view are updated, under their new keys 11
// and 13 and not the application's keys 1 and 3.
TEST(ObjectKeysRecorded, ZeroKeyValuesAreEmptiedForDimensionsAndViewsOfOlderApplicationsOnly)
{
    for (const RdbmsForm& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        const std::wstring p = form.prefix;
        const std::wstring t = form.terminator;
        const bool teradata = form.rdbmsType == 4;
        // The two versions lie directly on and directly above the limit. 6005000000 itself still
        // counts as older and is repaired; 6005000001 is not.
        for (const double version : {6005000000.0, 6005000001.0}) {
            KeyRun run(form);
            run.model.SetMetaSchemaPrefix(p);
            run.model.SetApplicationProductVersion(version);
            run.model.AddApplicationObject(1, 6, L"dim_customer").NewKey = 11;
            run.model.AddApplicationObject(2, 5, L"fact_sales").NewKey = 12;
            run.model.AddApplicationObject(3, 18, L"view_sales").NewKey = 13;
            // Makes the view's UPDATE fail. The repair has to report this to the user under the
            // object's name and carry on, without throwing.
            run.repository.r.sql.When(L"vq_view_col").Error("42S02", L"no such table");
            run.Start();
            run.controller.FixZeroKeyValues();
            if (version > 6005000000.0) {
                // For the newer version the method ends before it sends or logs anything, although
                // the model holds objects it would otherwise repair.
                EXPECT_THAT(run.Statements(), IsEmpty());
                EXPECT_THAT(run.log.lines, IsEmpty());
                continue;
            }
            // The column differs by form: Teradata keeps the value in the zero_key_value column,
            // the other three in compress_value. The fact table with key 12 must not appear.
            EXPECT_THAT(run.Statements(), ElementsAre(L"UPDATE " + p + L"vq_dim_col SET " +
                                                          (teradata ? L"dc_zero_key_value" : L"dc_compress_value") +
                                                          L" = '' WHERE dc_obj_key = 11" + t,
                                                      L"UPDATE " + p + L"vq_view_col SET " +
                                                          (teradata ? L"vc_zero_key_value" : L"vc_compress_value") +
                                                          L" = '' WHERE vc_obj_key = 13" + t));
            ASSERT_EQ(run.view.information.size(), 1u);
            EXPECT_EQ(run.view.information[0][0], L"view_sales");
            // One message for each application object, whether or not it was updated: the fact
            // table repeats the 1 left by the dimension.
            EXPECT_THAT(run.view.Progress(), ElementsAre(L"Fixed 1 zero key values", L"Fixed 1 zero key values",
                                                         L"Fixed 2 zero key values"));
        }
    }
}

// Covers both halves of the routine keys: SaveReplacedObjectKeys stores the old header's keys on
// the model entry, and RestoreRoutineKeysPhase later writes them back or fills the gaps with 0.
// The entry is found by its new key, so NewKey must be set before either half runs.
TEST(ObjectKeysRecorded, RoutineKeysAreKeptOnTheReplacingEntryAndUnsetOnesBecomeZero)
{
    const RdbmsForm& form = Dao::Testing::SqlServerForm;
    {
        KeyRun run(form);
        run.model.AddApplicationObject(7, 5, L"fact_sales").NewKey = 42;
        run.repository.r.Answer(L"FROM dbo.vq_fact_tab", 4, {{L"42", L"12", std::nullopt, L"7"}});
        run.Start();
        run.controller.SaveReplacedObjectKeys(42, 5);
        // The values follow the header columns after the object key. The NULL stays empty, so the
        // restoring phase can still tell it from a key that was set.
        const Deployment::SavedKeys expected{12, std::nullopt, 7};
        EXPECT_EQ(run.model.GetApplicationObjects()[0].SavedProcedureKeys, expected);
        EXPECT_THAT(run.Changes(), IsEmpty());
    }
    {
        // No entry has the key as its new key: nothing is kept.
        KeyRun run(form);
        run.model.AddApplicationObject(7, 5, L"fact_sales").NewKey = 43;
        run.repository.r.Answer(L"FROM dbo.vq_fact_tab", 4, {{L"42", L"12", std::nullopt, L"7"}});
        run.Start();
        run.controller.SaveReplacedObjectKeys(42, 5);
        EXPECT_EQ(run.model.GetApplicationObjects()[0].SavedProcedureKeys, Deployment::SavedKeys{});
    }
    {
        // A new load table's NULL script key becomes 0, its procedure key stays;
        // a dimension with all three keys set is not written; an index and an
        // OLAP cube are not looked at.
        KeyRun run(form);
        run.model.AddApplicationObject(1, 8, L"load_customer").NewKey = 21;
        run.model.AddApplicationObject(2, 6, L"dim_customer").NewKey = 22;
        run.model.AddApplicationObject(3, 10, L"idx_customer").NewKey = 23;
        run.model.AddApplicationObject(4, 23, L"olap_sales").NewKey = 24;
        // Load tables have two routine keys, script and procedure, where fact and dimension tables
        // have three, so their answer is one column narrower.
        run.repository.r.Answer(L"FROM dbo.vq_load_tab", 3, {{L"21", std::nullopt, L"5"}});
        run.repository.r.Answer(L"FROM dbo.vq_dim_tab", 4, {{L"22", L"3", L"4", L"9"}});
        run.Start();
        run.controller.RestoreRoutineKeysPhase();
        const auto changes = run.Changes();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_THAT(changes[0], HasSubstr(L"vq_load_tab"));
        EXPECT_THAT(changes[0], HasSubstr(L"lt_script_key = 0"));
        EXPECT_THAT(changes[0], Not(HasSubstr(L"lt_procedure_key")));
        // Two reads, one for the load table and one for the dimension, and the single UPDATE. A
        // fourth statement would mean that the index or the cube had been read too.
        EXPECT_EQ(run.Statements().size(), 3u);
        // The count covers the tables looked at, so the dimension moves it to 2 without being
        // written. The index and the cube give no message.
        EXPECT_THAT(run.view.Progress(), ElementsAre(L"Restored 1 procedure keys", L"Restored 2 procedure keys"));
    }
    {
        // One read of each header table serves the loop, whose writes its
        // later entries see: the kept keys come back to the replacing fact
        // table, a second entry of its key finds them set and writes nothing,
        // the new fact table's unset keys become 0, a key without a row is
        // passed over.
        KeyRun run(form);
        run.model.AddApplicationObject(7, 5, L"fact_sales").NewKey = 42;
        run.model.AddApplicationObject(8, 5, L"fact_sales_again").NewKey = 42;
        run.model.AddApplicationObject(9, 5, L"fact_new").NewKey = 43;
        run.model.AddApplicationObject(10, 5, L"fact_lost").NewKey = 44;
        run.model.AddApplicationObject(11, 6, L"dim_customer").NewKey = 45;
        run.model.SetSavedProcedureKeys(42, 12, 13, 14);
        // Row 43 comes before row 42 and there is none for 44, so rows must be matched by key and
        // not by position. In row 42 the NULL and the -1 count as unset and take the kept 12 and
        // 13; the 3 is set and wins over the kept 14.
        run.repository.r.Answer(L"WHERE ft_obj_key IN (42, 43, 44)", 4,
                                {{L"43", std::nullopt, L"6", L"0"}, {L"42", std::nullopt, L"-1", L"3"}});
        run.repository.r.Answer(L"WHERE dt_obj_key IN (45)", 4, {{L"45", L"1", L"2", L"3"}});
        run.Start();
        run.controller.RestoreRoutineKeysPhase();
        EXPECT_THAT(run.Changes(), ElementsAre(L"UPDATE dbo.vq_fact_tab SET ft_build_key = 12\n, ft_update_key = 13\n"
                                               L"WHERE ft_obj_key = 42;",
                                               L"UPDATE dbo.vq_fact_tab SET ft_build_key = 0\n, ft_get_key = 0\n"
                                               L"WHERE ft_obj_key = 43;"));
        // Two reads, one for the fact tables and one for the dimension, and two UPDATEs. Reading
        // again for the second entry of key 42 would raise the number.
        EXPECT_EQ(run.Statements().size(), 4u);
        // One message for each of the five entries, including the repeated one that writes nothing
        // and the one whose key has no row.
        EXPECT_EQ(run.view.Progress().size(), 5u);
    }
    {
        // Two rows of one object stop the phase at that object, as its own
        // read would.
        KeyRun run(form);
        run.model.AddApplicationObject(7, 5, L"fact_sales").NewKey = 42;
        run.repository.r.Answer(L"WHERE ft_obj_key IN (42)", 4,
                                {{L"42", std::nullopt, L"1", L"1"}, {L"42", std::nullopt, L"1", L"1"}});
        run.Start();
        // The single read for many keys must not hide a duplicate: two rows for key 42 raise the
        // error before anything is written.
        EXPECT_THROW(run.controller.RestoreRoutineKeysPhase(), std::runtime_error);
        EXPECT_TRUE(run.Changes().empty());
    }
}

// The restoring loop's writes of three fact tables: the kept keys of the
// first, zeros for the unset keys of the other two.
struct RoutineKeyLoop {
    // `twice`: the last table has two rows, which stops the loop there.
    explicit RoutineKeyLoop(const RdbmsForm& form, bool traceKept, const wchar_t* refused = nullptr, bool twice = false)
        : run(form)
    {
        // Decides how the writes go out, one statement at a time when the trace is kept and
        // together in one request when it is not. It is set before the phase runs, as the same
        // steps are then compared both ways.
        run.log.keeps = traceKept;
        run.model.AddApplicationObject(7, 5, L"fact_sales").NewKey = 42;
        run.model.AddApplicationObject(9, 5, L"fact_new").NewKey = 43;
        run.model.AddApplicationObject(10, 5, L"fact_newer").NewKey = 44;
        run.model.SetSavedProcedureKeys(42, 12, 13, 14);
        std::vector<std::vector<std::optional<std::wstring>>> rows = {
            {L"43", std::nullopt, L"6", L"0"}, {L"42", std::nullopt, L"-1", L"3"}, {L"44", std::nullopt, L"6", L"0"}};
        // Doubles the row of key 44, the last entry, so the loop has already prepared the writes
        // for 42 and 43 when it stops.
        if (twice)
            rows.push_back(rows.back());
        run.repository.r.Answer(L"WHERE ft_obj_key IN (42, 43, 44)", 4, rows);
        // The refused text is a piece of one UPDATE, such as "ft_obj_key = 43". It matches that
        // UPDATE alone and also a request that contains it, but not the read, which uses IN. The
        // rule goes in before Start so that it takes effect.
        if (refused != nullptr)
            run.repository.r.sql.When(refused).Error("23000", L"refused");
        run.Start();
        // The error is caught so that construction completes and the recorded statements can still
        // be compared. The thrown text stays empty when the phase ends normally.
        try {
            run.controller.RestoreRoutineKeysPhase();
        } catch (const std::exception& error) {
            thrown = error.what();
        }
    }
    // The statements after the read.
    std::vector<std::wstring> Writes() const
    {
        // Drops the first statement, the one read of the three header rows. This relies on the
        // phase having sent that read; on an empty list the range would be invalid.
        const auto all = run.Statements();
        return std::vector<std::wstring>(all.begin() + 1, all.end());
    }

    KeyRun run;
    std::string thrown;
};

TEST(ObjectKeysRecorded, RestoredRoutineKeysGoInOneRequestOfTheFormUnlessTheTraceIsKept)
{
    for (const RdbmsForm& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        const std::wstring table = L"UPDATE " + std::wstring(form.prefix) + L"vq_fact_tab SET ";
        // Key 42 has a kept get key of 14, but its row already holds 3, so ft_get_key is not in
        // its UPDATE. Keys 43 and 44 have an update key of 6, which stays, and get 0 for the other
        // two.
        const std::vector<std::wstring> writes = {
            table + L"ft_build_key = 12\n, ft_update_key = 13\nWHERE ft_obj_key = 42",
            table + L"ft_build_key = 0\n, ft_get_key = 0\nWHERE ft_obj_key = 43",
            table + L"ft_build_key = 0\n, ft_get_key = 0\nWHERE ft_obj_key = 44",
        };
        const RoutineKeyLoop batched(form, false);
        // The texts go into the request without the form's terminator; AtomicRequest gives the
        // wrapping the form uses. The traced run below ends each write with the terminator
        // instead.
        EXPECT_THAT(batched.Writes(), ElementsAre(Stand::AtomicRequest(form.rdbms, writes)));
        // Progress is still reported once per table, although the three writes travel together.
        EXPECT_EQ(batched.run.view.Progress().size(), 3u);
        const RoutineKeyLoop traced(form, true);
        std::vector<std::wstring> alone;
        for (const std::wstring& write : writes)
            alone.push_back(write + form.terminator);
        EXPECT_EQ(traced.Writes(), alone);
    }
}

// A refused request leaves nothing: its writes go again one at a time, and
// the refused one ends the phase with the error it gave alone, the writes
// after it not sent.
TEST(ObjectKeysRecorded, ARefusedRequestOfRoutineKeysGoesAgainOneByOneAsBefore)
{
    for (const RdbmsForm& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        const RoutineKeyLoop alone(form, true, L"ft_obj_key = 43");
        const RoutineKeyLoop batched(form, false, L"ft_obj_key = 43");
        EXPECT_THAT(alone.thrown, HasSubstr("refused"));
        EXPECT_EQ(batched.thrown, alone.thrown);
        const std::vector<std::wstring> aloneWrites = alone.Writes();
        // The write of key 42 goes through and that of 43 is refused. The write of 44 must be
        // missing, because the phase ends at the error.
        ASSERT_EQ(aloneWrites.size(), 2u);
        std::vector<std::wstring> expected = batched.Writes();
        ASSERT_GE(expected.size(), 1u);
        // Keeps just the log entries of the refused request, two on SQL Server and one on the
        // other forms, and then adds the single writes of the traced run. The batched run must
        // therefore show four statements on SQL Server and three elsewhere. If it had fewer, the
        // shortened list and the comparison would no longer agree.
        expected.resize(form.rdbms == Stand::RecordedRdbms::SqlServer ? 2 : 1);
        expected.insert(expected.end(), aloneWrites.begin(), aloneWrites.end());
        EXPECT_EQ(batched.Writes(), expected);
    }
}

// A loop that stops sends the writes before the stop first, as it did when
// each went at once.
TEST(ObjectKeysRecorded, RoutineKeyWritesWaitingWhenTheLoopStopsGoFirst)
{
    const RdbmsForm& form = Dao::Testing::OracleForm;
    const RoutineKeyLoop alone(form, true, nullptr, true);
    const RoutineKeyLoop batched(form, false, nullptr, true);
    EXPECT_EQ(alone.thrown, Dao::MoreThanOneRowMessage);
    EXPECT_EQ(batched.thrown, alone.thrown);
    const std::vector<std::wstring> writes = alone.Writes();
    // The UPDATEs of keys 42 and 43; the duplicated row of 44 stops the loop before a third.
    ASSERT_EQ(writes.size(), 2u);
    // The batched run must send these two before the error leaves the phase. If the waiting writes
    // were dropped, the repository would differ from the one that the traced run leaves.
    EXPECT_THAT(batched.Writes(), ElementsAre(Stand::AtomicRequest(form.rdbms, writes)));
}

// Cubes (type 15) keep a connection, a database and a source key. The blocks follow them from the
// old row into the model and back into the new row, and then through the phase as a whole.
TEST(ObjectKeysRecorded, CubeKeysComeBackFromTheReplacedCubeAndUnsetOnesBecomeZero)
{
    const RdbmsForm& form = Dao::Testing::SqlServerForm;
    {
        // Kept on the entry that replaces the cube under its key, whatever its
        // application key.
        KeyRun run(form);
        // A decoy: its application key happens to equal the repository key 30, but the entry below
        // has 30 as its new key. The match on the new key has to win, so this entry stays empty.
        run.model.AddApplicationObject(30, 15, L"cube_other");
        run.model.AddApplicationObject(8, 15, L"cube_sales").NewKey = 30;
        run.repository.r.AnswerNamed<Dao::CubeTabTableRow>(
            L"WHERE ct_obj_key = 30",
            {{{L"ct_obj_key", L"30"}, {L"ct_connect_key", L"4"}, {L"ct_db_key", L"2"}, {L"ct_src_key", L"9"}}});
        run.Start();
        run.controller.SaveReplacedCubeKeys(30);
        EXPECT_EQ(run.model.GetApplicationObjects()[0].SavedCubeKeys, Deployment::SavedKeys{});
        EXPECT_EQ(run.model.GetApplicationObjects()[1].SavedCubeKeys, (Deployment::SavedKeys{4, 2, 9}));
    }
    {
        KeyRun run(form);
        // No entry has 30 as its new key here. The keys are then kept on the entry whose
        // application key is 30.
        run.model.AddApplicationObject(30, 15, L"cube_sales");
        run.repository.r.AnswerNamed<Dao::CubeTabTableRow>(
            L"WHERE ct_obj_key = 30",
            {{{L"ct_obj_key", L"30"}, {L"ct_connect_key", L"4"}, {L"ct_db_key", L"2"}, {L"ct_src_key", L"9"}}});
        run.Start();
        run.controller.SaveReplacedCubeKeys(30);
        const Deployment::SavedKeys expected{4, 2, 9};
        EXPECT_EQ(run.model.GetApplicationObjects()[0].SavedCubeKeys, expected);
    }
    {
        // Inserted again with -1 for connection and source: 4 and 9 come back,
        // the inserted database key stays.
        KeyRun run(form);
        run.model.AddApplicationObject(30, 15, L"cube_sales").NewKey = 30;
        run.model.SetSavedCubeKeys(30, 4, 2, 9);
        run.repository.r.AnswerNamed<Dao::CubeTabTableRow>(
            L"WHERE ct_obj_key IN (30)",
            {{{L"ct_obj_key", L"30"}, {L"ct_connect_key", L"-1"}, {L"ct_db_key", L"5"}, {L"ct_src_key", L"-1"}}});
        run.Start();
        run.controller.RestoreCubeKeys(run.model.GetApplicationObjects()[0]);
        EXPECT_THAT(run.Changes(),
                    ElementsAre(L"UPDATE dbo.vq_cube_tab\nSET ct_connect_key = 4\n, ct_src_key = 9\nWHERE "
                                L"ct_obj_key = 30;"));
    }
    {
        // A new cube: -1 stays in the first loop, all three become 0 in the second.
        KeyRun run(form);
        run.model.AddApplicationObject(31, 15, L"cube_new").NewKey = 51;
        run.repository.r.AnswerNamed<Dao::CubeTabTableRow>(
            L"WHERE ct_obj_key IN (51)",
            {{{L"ct_obj_key", L"51"}, {L"ct_connect_key", L"-1"}, {L"ct_db_key", L"-1"}, {L"ct_src_key", L"-1"}}});
        run.Start();
        run.controller.RestoreCubeKeysPhase();
        // One UPDATE shows that the first loop wrote nothing, as this cube has no kept keys. The
        // second loop treats -1 as unset and writes 0 for the three.
        EXPECT_THAT(run.Changes(), ElementsAre(L"UPDATE dbo.vq_cube_tab\nSET ct_connect_key = 0\n, ct_db_key = "
                                               L"0\n, ct_src_key = 0\nWHERE ct_obj_key = 51;"));
    }
    {
        // One read of every new key's row serves both loops, which see the
        // first loop's writes: the restored cube is not written again, the
        // table and a key shared by two entries are read once.
        KeyRun run(form);
        run.model.AddApplicationObject(30, 15, L"cube_sales").NewKey = 30;
        run.model.AddApplicationObject(31, 15, L"cube_new").NewKey = 51;
        run.model.AddApplicationObject(32, 5, L"fact_sales").NewKey = 52;
        run.model.AddApplicationObject(33, 5, L"fact_lost").NewKey = 52;
        run.model.SetSavedCubeKeys(30, 4, 2, 9);
        // The list holds the new keys of entries of other types too, with the shared 52 named
        // once. The rows come out of order and 52 has none, so they have to be found by key.
        run.repository.r.AnswerNamed<Dao::CubeTabTableRow>(
            L"WHERE ct_obj_key IN (30, 51, 52)",
            {{{L"ct_obj_key", L"51"}, {L"ct_connect_key", L"-1"}, {L"ct_db_key", L"7"}, {L"ct_src_key", L"-1"}},
             {{L"ct_obj_key", L"30"}, {L"ct_connect_key", L"-1"}, {L"ct_db_key", L"-1"}, {L"ct_src_key", L"-1"}}});
        run.Start();
        run.controller.RestoreCubeKeysPhase();
        // The read and the two UPDATEs. The first loop gives cube 30 its 4, 2 and 9, so the second
        // no longer sees -1 there and leaves it alone; cube 51 keeps its database key 7 and gets 0
        // for the other two.
        EXPECT_EQ(run.Statements().size(), 3u);
        EXPECT_THAT(
            run.Changes(),
            ElementsAre(L"UPDATE dbo.vq_cube_tab\nSET ct_connect_key = 4\n, ct_db_key = 2\n, ct_src_key = "
                        L"9\nWHERE ct_obj_key = 30;",
                        L"UPDATE dbo.vq_cube_tab\nSET ct_connect_key = 0\n, ct_src_key = 0\nWHERE ct_obj_key = 51;"));
    }
    {
        // Two rows of one cube stop the phase at that cube, as its own read
        // would.
        KeyRun run(form);
        run.model.AddApplicationObject(30, 15, L"cube_sales").NewKey = 30;
        run.repository.r.AnswerNamed<Dao::CubeTabTableRow>(
            L"WHERE ct_obj_key IN (30)",
            {{{L"ct_obj_key", L"30"}, {L"ct_connect_key", L"-1"}, {L"ct_db_key", L"1"}, {L"ct_src_key", L"1"}},
             {{L"ct_obj_key", L"30"}, {L"ct_connect_key", L"-1"}, {L"ct_db_key", L"1"}, {L"ct_src_key", L"1"}}});
        run.Start();
        EXPECT_THROW(run.controller.RestoreCubeKeysPhase(), std::runtime_error);
        EXPECT_TRUE(run.Changes().empty());
    }
}

// Asks for the primary index of an object in three situations: a header that is inactive, the same
// header for a join index (type 20), and no header at all, where the marks on the columns are
// used.
TEST(ObjectKeysRecorded, PrimaryIndexColumnListsOfInactiveHeadersJoinIndexesAndMarkedColumns)
{
    const RdbmsForm& form = Dao::Testing::TeradataForm;
    {
        KeyRun run(form);
        run.repository.r.AnswerNamed<Dao::IndexHeaderTableRow>(L"ih_obj_key = 8", {{{L"ih_obj_key", L"8"},
                                                                                    {L"ih_index_key", L"80"},
                                                                                    {L"ih_index_name", L"pi_sales"},
                                                                                    {L"ih_index_type", L"P"},
                                                                                    {L"ih_active", L"N"}}});
        run.Start();
        // The header exists but is inactive, so a fact table gets the marker VQ_NOPI in place of a
        // column list, while type 20 gets an empty text. The name is returned in spite of the
        // inactive header.
        EXPECT_EQ(run.controller.PrimaryIndexColumnList(8, 5), L"VQ_NOPI");
        EXPECT_EQ(run.controller.PrimaryIndexColumnList(8, 20), L"");
        EXPECT_EQ(run.controller.PrimaryIndexName(8), L"pi_sales");
    }
    {
        // Without index headers: the columns marked as primary index.
        KeyRun run(form);
        run.repository.r.Answer(L"dc_primary_index_ind", 3, {{L"9", L"1", L"region"}, {L"9", L"2", L"code"}});
        run.Start();
        // The names are joined with a comma and a blank in the order the rows arrive, which is why
        // region stands before code.
        EXPECT_EQ(run.controller.PrimaryIndexColumnList(9, 6), L"region, code");
        EXPECT_EQ(run.controller.PrimaryIndexName(9), L"");
        // An index key without a header gives quiet results and no error: false here, and -2 for
        // the table key below.
        EXPECT_FALSE(run.controller.IsPrimaryIndex(90));
        EXPECT_EQ(run.controller.IndexTableKey(90), -2);
    }
}

// A missing project inside a group is an error, whereas a missing one without a group is created
// under the lowest unused key. The limit of 1000 projects and the key search itself are tested
// separately at the end.
TEST(ObjectKeysRecorded, ProjectKeysOfGroupedAndUngroupedProjects)
{
    const RdbmsForm& form = Dao::Testing::SqlServerForm;
    {
        KeyRun run(form);
        run.Start();
        try {
            run.controller.ProjectKeyByName(L"Orders", L"Sales");
            // Reached when nothing is thrown; without it the test would pass in silence, since the
            // checks stand in the catch block.
            FAIL() << "no error";
        } catch (const Deployment::DeploymentError& error) {
            EXPECT_EQ(error.Code(), 8);
            EXPECT_THAT(error.what(),
                        HasSubstr("A Project of name Orders in a group of name Sales should have been created."));
        }
    }
    {
        // Missing and ungrouped: created under the first free key.
        KeyRun run(form);
        run.repository.r.AnswerNamed<Dao::ObjProjectTableRow>(
            L"ORDER BY op_project_key", {{{L"op_project_key", L"2"}}, {{L"op_project_key", L"3"}}});
        run.Start();
        // Keys 2 and 3 are taken, so the gap at 1 is used and not the 4 after the highest key.
        EXPECT_EQ(run.controller.ProjectKeyByName(L"Orders", L""), 1);
        ASSERT_EQ(run.Changes().size(), 1u);
        EXPECT_THAT(run.Changes()[0], HasSubstr(L"'Orders'"));
    }
    {
        KeyRun run(form);
        std::vector<std::map<std::wstring, std::optional<std::wstring>>> all;
        // Fills the keys 1 to 1000 without a gap, so the first free key would be 1001, beyond the
        // limit. The error has to come before any INSERT.
        for (int key = 1; key <= 1000; ++key)
            all.push_back({{L"op_project_key", std::to_wstring(key)}});
        run.repository.r.AnswerNamed<Dao::ObjProjectTableRow>(L"ORDER BY op_project_key", all);
        run.Start();
        try {
            run.controller.FindFreeProjectKey(L"Orders");
            FAIL() << "no error";
        } catch (const Deployment::DeploymentError& error) {
            EXPECT_EQ(error.Code(), 8);
            EXPECT_THAT(error.what(), HasSubstr("A maximum of 1000 projects already in use."));
        }
        EXPECT_THAT(run.Changes(), IsEmpty());
    }
    // The search walks the keys in ascending order and returns the first positive number that is
    // missing: for {1, 2, 4} it passes 1 and 2 and stops at 3. A repeated key must not move it on
    // twice, so {1, 1, 2} gives 3, and an empty list gives 1.
    EXPECT_EQ(Deployment::DeployerController::FirstFreeKey({1, 2, 4}), 3);
    EXPECT_EQ(Deployment::DeployerController::FirstFreeKey({1, 2, 3}), 4);
    EXPECT_EQ(Deployment::DeployerController::FirstFreeKey({2, 3}), 1);
    EXPECT_EQ(Deployment::DeployerController::FirstFreeKey({1, 1, 2}), 3);
    EXPECT_EQ(Deployment::DeployerController::FirstFreeKey({}), 1);
}

// The numbering depends on both the key column and the type. For hk the '#' rows get 1 and 2, then
// the 's' rows start again at 1; changing only one of the two parts is enough to restart it.
TEST(ObjectKeysRecorded, DataVaultOrdersRestartPerKeyColumnAndTypeAndSkipMissingSortColumns)
{
    KeyRun run(Dao::Testing::SqlServerForm);
    run.repository.r.AnswerNamed<Dao::StageTabTableRow>(L"UPPER('stage_sat')",
                                                        {{{L"st_obj_key", L"70"}, {L"st_table_name", L"stage_sat"}}});
    const struct {
        const wchar_t* name;
        const wchar_t* key;
    } columns[] = {{L"hk", L"1"}, {L"a", L"2"}, {L"b", L"3"}, {L"c", L"4"}, {L"d", L"5"}, {L"mk", L"6"}};
    // Columns are looked up by name, and their keys 1 to 6 appear in the expected values. No
    // answer is given for the column "gone", so its lookup ends at the catch-all rule of Start and
    // finds nothing.
    for (const auto& column : columns)
        run.repository.r.AnswerNamed<Dao::StageColTableRow>(
            L"UPPER('" + std::wstring(column.name) + L"')",
            {{{L"sc_obj_key", L"70"}, {L"sc_col_key", column.key}, {L"sc_col_name", column.name}}});
    run.Start();
    using Deployment::XapHashKeyColumn;
    // The second table, stage_missing, is not found in the repository either and must add no rows.
    // Within the first, the mk rows mix a missing sort column, a present one and two of type 'm'.
    const std::vector<Deployment::XapHashKeyTable> definitions{
        {L"stage_sat",
         {XapHashKeyColumn{L"hk", false, L"a", L"#"}, XapHashKeyColumn{L"hk", false, L"b", L"#"},
          XapHashKeyColumn{L"hk", false, L"c", L"s"}, XapHashKeyColumn{L"hk", false, L"d", L"s"},
          XapHashKeyColumn{L"mk", false, L"gone", L"s"}, XapHashKeyColumn{L"mk", false, L"a", L"s"},
          XapHashKeyColumn{L"mk", false, L"b", L"m"}, XapHashKeyColumn{L"mk", false, L"c", L"m"}}},
        {L"stage_missing", {XapHashKeyColumn{L"hk", false, L"a", L"#"}}},
    };
    run.controller.CreateDataVaultRelationships(definitions);
    const std::wstring head = L"INSERT INTO dbo.vq_column_relationship";
    std::vector<std::wstring> values;
    for (const std::wstring& change : run.Changes()) {
        // First checks that the change is an INSERT into the relationship table, then keeps the
        // part from VALUES on, so the expectations below need not repeat the column list.
        EXPECT_EQ(change.rfind(head, 0), 0u) << change;
        values.push_back(change.substr(change.find(L"VALUES")));
    }
    // The values read as table key, key column, type, order and sort column. The missing column is
    // still written, with 0 for both order and sort column, and uses up no number: the next 's'
    // row of mk gets 1. Rows of type 'm' have order 0 throughout.
    EXPECT_THAT(values, ElementsAre(HasSubstr(L"70, 1, '#', 1, 2"), HasSubstr(L"70, 1, '#', 2, 3"),
                                    HasSubstr(L"70, 1, 's', 1, 4"), HasSubstr(L"70, 1, 's', 2, 5"),
                                    HasSubstr(L"70, 6, 's', 0, 0"), HasSubstr(L"70, 6, 's', 1, 2"),
                                    HasSubstr(L"70, 6, 'm', 0, 3"), HasSubstr(L"70, 6, 'm', 0, 4")));
    // The row with the missing sort column counts as well, making 8. Neither that column nor the
    // missing table is reported to the user.
    EXPECT_EQ(run.view.Progress().back(), L"Creating DV relationships. Currently at 8");
    EXPECT_THAT(run.view.information, IsEmpty());
}

TEST(ObjectKeysRecorded, ARunningJobIsKeptAndAnIdleOneGoesWithItsTasksAndDependencies)
{
    for (const RdbmsForm& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        const std::wstring p = form.prefix;
        {
            KeyRun run(form);
            // One row for the job in this query is enough to count as running. DeleteJob then
            // returns false, tells the user why and deletes nothing.
            run.AnswerWide(L"wjr_job_key = 5", {{L"5"}});
            run.Start();
            EXPECT_FALSE(run.controller.DeleteJob(5, L"Nightly"));
            EXPECT_THAT(run.Changes(), IsEmpty());
            EXPECT_THAT(run.view.information,
                        ElementsAre(std::vector<CString>{L"Nightly", L"The job is running and cannot be deleted."}));
        }
        // Without an answer the same query falls to the catch-all rule and finds no row, so the
        // job counts as idle.
        KeyRun run(form);
        run.Start();
        EXPECT_TRUE(run.controller.DeleteJob(5, L"Nightly"));
        const auto changes = run.Changes();
        // The job, its tasks and its dependencies go in this order, followed by a fourth change
        // that finds the job as a child by its name in upper case.
        ASSERT_EQ(changes.size(), 4u);
        EXPECT_THAT(changes[0], HasSubstr(p + L"vq_wrk_job_ctrl"));
        EXPECT_THAT(changes[1], HasSubstr(p + L"vq_wrk_task_ctrl"));
        EXPECT_THAT(changes[2], HasSubstr(p + L"vq_wrk_dependency"));
        EXPECT_THAT(changes[3], HasSubstr(L"UPPER(wjd_child_job_name)"));
    }
}

// Three joins with a missing object key show the cases: one that can be completed, one whose table
// is unknown and one with a NULL column key. Only the side that is missing is written; the
// complete child side of the first join stays out of the UPDATE.
TEST(ObjectKeysRecorded, TableJoinsMissingAnObjectKeyGetTheKeysFoundByName)
{
    KeyRun run(Dao::Testing::SqlServerForm);
    run.repository.r.AnswerNamed<Dao::TableJoinsTableRow>(
        L"tj_parent_obj_key = 0 OR", {
                                         // The parent is found with its column; the child is whole.
                                         {{L"tj_join_key", L"1"},
                                          {L"tj_parent_obj_key", L"0"},
                                          {L"tj_parent_obj_type", L"6"},
                                          {L"tj_parent_col_key", L"0"},
                                          {L"tj_child_obj_key", L"12"},
                                          {L"tj_child_obj_type", L"5"},
                                          {L"tj_child_col_key", L"120"},
                                          {L"tj_parent_table", L"dim_customer"},
                                          {L"tj_parent_column", L"code"}},
                                         // The child's table is not in the repository: nothing to write.
                                         {{L"tj_join_key", L"2"},
                                          {L"tj_parent_obj_key", L"11"},
                                          {L"tj_parent_obj_type", L"6"},
                                          {L"tj_parent_col_key", L"110"},
                                          {L"tj_child_obj_key", L"0"},
                                          {L"tj_child_obj_type", L"5"},
                                          {L"tj_child_col_key", L"0"},
                                          {L"tj_child_table", L"fact_gone"},
                                          {L"tj_child_column", L"x"}},
                                         // A NULL key column: passed over.
                                         {{L"tj_join_key", L"3"},
                                          {L"tj_parent_obj_key", L"0"},
                                          {L"tj_parent_obj_type", L"6"},
                                          {L"tj_child_obj_key", L"12"},
                                          {L"tj_child_obj_type", L"5"},
                                          {L"tj_child_col_key", L"120"},
                                          {L"tj_parent_table", L"dim_customer"}},
                                     });
    run.repository.r.AnswerNamed<Dao::ObjObjectTableRow>(L"UPPER('dim_customer')", {{{L"oo_obj_key", L"11"}}});
    // The column lookup gives the object key, the type and the column key, in that order. The 111
    // at the end becomes tj_parent_col_key.
    run.AnswerWide(L"dc_col_name", {{L"11", L"6", L"111"}});
    run.Start();
    run.controller.FixTableJoins();
    EXPECT_THAT(run.Changes(), ElementsAre(L"UPDATE dbo.vq_table_joins\nSET tj_parent_obj_key = 11\n, "
                                           L"tj_parent_col_key = 111\nWHERE tj_join_key = 1;"));
    // One message for each join read. The count stays at 1 because the second and third joins are
    // passed over.
    EXPECT_THAT(run.view.Progress(),
                ElementsAre(L"Fixed 1 table joins", L"Fixed 1 table joins", L"Fixed 1 table joins"));
}

// Saving reads the links of template 60 into the model before it is replaced; restoring turns the
// saved links into INSERTs and empties the list.
TEST(ObjectKeysRecorded, DefaultTemplateLinksOfAReplacedTemplateAreInsertedAgainWhereTheirConnectionsRemain)
{
    KeyRun run(Dao::Testing::OracleForm);
    // The first link has no subtype or routine type and the second has both, so their INSERTs
    // differ in length: the optional values are written only where the link had them.
    run.repository.r.AnswerNamed<Dao::DbcDefaultTemplateTableRow>(L"ddt_template_key = 60",
                                                                  {{{L"ddt_connect_key", L"9001"},
                                                                    {L"ddt_table_type_key", L"5"},
                                                                    {L"ddt_template_key", L"60"},
                                                                    {L"ddt_operation_type", L"c"},
                                                                    {L"dc_name", L"DataWarehouse"},
                                                                    {L"th_name", L"tem_fact"}},
                                                                   {{L"ddt_connect_key", L"9002"},
                                                                    {L"ddt_table_type_key", L"6"},
                                                                    {L"ddt_template_key", L"60"},
                                                                    {L"ddt_operation_type", L"c"},
                                                                    {L"ddt_table_subtype", L"s"},
                                                                    {L"ddt_routine_type", L"u"},
                                                                    {L"dc_name", L"Gone"},
                                                                    {L"th_name", L"tem_fact"}}});
    run.Start();
    run.controller.SaveReplacedDefaultTemplates(60);
    // Both links are kept, including the one whose connection is called Gone. Saving does not
    // check connections.
    ASSERT_EQ(run.model.GetSavedDefaultTemplates().size(), 2u);
    run.controller.RestoreDefaultTemplates();
    const auto changes = run.Changes();
    ASSERT_EQ(changes.size(), 2u);
    // Each only while its connection exists: the repository decides.
    EXPECT_THAT(changes[0], HasSubstr(L"9001, 5, 60, UPPER('c') FROM Dual\nWHERE EXISTS (SELECT 1 FROM "
                                      L"Scott.vq_dbc_connect WHERE dc_obj_key = 9001)"));
    EXPECT_THAT(changes[1], HasSubstr(L"9002, 6, 60, UPPER('c'), UPPER('s'), UPPER('u') FROM Dual"));
    EXPECT_THAT(run.model.GetSavedDefaultTemplates(), IsEmpty());
    // Leaves just the statements of the second call in the log. As the first call emptied the
    // saved list, a repeated restore sends nothing and cannot insert a link twice.
    run.repository.r.sql.ClearLog();
    run.controller.RestoreDefaultTemplates();
    EXPECT_THAT(run.Statements(), IsEmpty());
}

// Losing the source mappings is not allowed to stop a replacement: the error is caught inside the
// method and shown to the user with the text of the database, and the call returns normally.
TEST(ObjectKeysRecorded, AFailedReadOfSourceMappingsIsReportedAndTheReplacementGoesOn)
{
    KeyRun run(Dao::Testing::SqlServerForm);
    run.repository.r.sql.When(L"WHERE smt_parent_obj_key = 42").Error("42000", L"mapping read refused");
    run.Start();
    run.controller.SaveReplacedSourceMappings(42);
    ASSERT_EQ(run.view.Fatal().size(), 1u);
    // The fixed heading has to come first, followed by a line feed and the database's own message.
    EXPECT_EQ(run.view.Fatal()[0].rfind(L"Attempt to retrieve source mappings has failed!\n", 0), 0u);
    EXPECT_THAT(run.view.Fatal()[0], HasSubstr(L"mapping read refused"));
}

}  // namespace
}  // namespace Orvalin::KelCli
