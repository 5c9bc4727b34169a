// Cube and OLAP references resolved by the deployment engine on a repository
// served by a recorded data source in each RDBMS form: the look-ups each
// reference kind sends, the databases made for names not found, the key
// texts put into the statement, the references left alone, and the
// attribute and virtual cube steps that run after the application data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/OlapRows.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/tests/recorded/RecordedRepository.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::AllForms;
using Dao::Testing::RdbmsForm;
using Dao::Testing::SqlServerForm;
using RecordedTesting::RecordedRepository;
using ::testing::Contains;
using ::testing::HasSubstr;

// Holds one deployment controller with everything it points to. Each form or case builds a new
// run, so look-up rules, sent statements and keys remembered from earlier references do not carry
// over. The constructor stores addresses of the run's own members, so a run must stay where it was
// built and not be copied or moved.
struct ReferenceRun {
    explicit ReferenceRun(const RdbmsForm& form)
        : form(form),
          repository(form),
          access(&repository),
          controller(&model, &access, &log, &types, L"", &cancel, L"")
    {
        controller.SetView(&view);
        // The missing-object tests look for trace lines in the log, so tracing is switched on for
        // each run.
        model.TraceEnabled = true;
        // The options are filled for the RDBMS type of this form before the context is pointed at
        // them.
        Deployment::InitialiseDeploymentOptions(options, form.rdbmsType, false);
        // The context holds only pointers to the options and counters, which are members of the
        // same run and so live as long as it does.
        context.Options = &options;
        context.Counters = &counters;
        context.ObjectName = L"Sales Cube";
    }

    Dao::Testing::RecordedFactory& r() { return repository.r; }

    // An object of that name, key and type; rules given after it for other
    // tables' statements that name the object in a sub-select must come
    // before it.
    void Object(const std::wstring& name, const std::wstring& key, const std::wstring& type)
    {
        // The rule matches on the quoted, upper-cased name alone, so it also catches a statement
        // on another table that finds its object by that name. That is why its place among the
        // rules matters.
        r().AnswerNamed<Dao::ObjObjectTableRow>(L"UPPER('" + name + L"')",
                                                {{{L"oo_obj_key", key}, {L"oo_type_key", type}, {L"oo_name", name}}});
    }
    // Every key a new database reads back is 42.
    void NewKeysAre42()
    {
        // The forms read a new key back in different ways: an identity variable, an identity
        // function, a sequence's current value or a select of the key column. Rules for all four
        // are given, so one set-up serves each form.
        r().AnswerInteger(L"@@IDENTITY", {L"42"});
        r().AnswerInteger(L"IDENTITY_VAL_LOCAL()", {L"42"});
        r().AnswerInteger(L"_seq.currval", {L"42"});
        r().AnswerInteger(L"_db_key FROM", {L"42"});
    }
    // Returns a copy of the list, so a result kept in a variable does not grow with statements
    // sent later.
    std::vector<std::wstring> Statements() { return r().sql.Statements(); }
    // Look-ups and inserts of new databases go out while references are being resolved, so the
    // finished statement is the last one sent. At least one statement must have been sent, since
    // back() on an empty list is undefined.
    std::wstring Executed() { return Statements().back(); }
    // Compares whole lines, so a trace line that only contains the text does not count.
    bool Traced(const std::wstring& text) const
    {
        return std::find(log.lines.begin(), log.lines.end(), text) != log.lines.end();
    }

    // Only a reference is kept, so the form must outlive the run; the tests pass entries of
    // AllForms or SqlServerForm.
    const RdbmsForm& form;
    // Members are built in the order they are declared. The repository precedes the access object
    // that takes its address, and both precede the controller.
    RecordedRepository repository;
    DeployerDataAccess access;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    Deployment::Testing::ScriptedView view;
    std::atomic<bool> cancel{false};
    // Declared after the model, access, log, types, view and cancel flag whose addresses it is
    // given, so it is built after them and destroyed before them.
    Deployment::DeployerController controller;
    Deployment::DeploymentOptions options;
    Deployment::DeploymentCounts counters;
    Deployment::DeployerController::ExecuteContext context;
};

// Some statement sent holds every one of the pieces.
::testing::Matcher<const std::vector<std::wstring>&> SentWith(const std::vector<std::wstring>& pieces)
{
    // All the pieces must be found in one and the same statement, in any order. Pieces spread over
    // two statements do not match, which ties a table name to its own WHERE clause.
    std::vector<::testing::Matcher<const std::wstring&>> all;
    for (const auto& piece : pieces)
        all.push_back(HasSubstr(piece));
    return Contains(::testing::AllOfArray(all));
}

TEST(CubeReferencesRecorded, EachKindGivesItsKeyInEachRdbmsForm)
{
    for (const RdbmsForm& form : AllForms) {
        // Adds the form's name to a failure message, since the same expectations run once for each
        // form.
        SCOPED_TRACE(form.name);
        ReferenceRun run(form);
        run.NewKeysAre42();
        // One row serves two reference kinds: CUBE_CD takes the dimension key 7, and a following
        // CUBE_DS takes the source dimension key 5 from the same row.
        run.r().AnswerNamed<Dao::CubeDimTableRow>(
            L"cd_dim_name LIKE 'Time'",
            {{{L"cd_dim_key", L"7"}, {L"cd_src_dim_key", L"5"}, {L"cd_dim_name", L"Time"}}});
        run.r().AnswerNamed<Dao::CubeHieTableRow>(L"ch_name LIKE 'Fiscal'", {{{L"ch_hie_key", L"9"}}});
        // No row for Cube DB makes the engine insert the database and read back key 42, while Old
        // DB is found with key 3 and needs no insert.
        run.r().Answer<Dao::CubeDbTableRow>(L"UPPER('Cube DB')", {});
        run.r().AnswerNamed<Dao::CubeDbTableRow>(L"UPPER('Old DB')", {{{L"cdb_db_key", L"3"}}});
        // Comes after the rules for the cube tables. Key 30 is both the value of the CUBE_DD
        // reference and the filter in the dimension and hierarchy look-ups.
        run.Object(L"Sales Cube", L"30", L"15");
        run.r().ChangesTouchARow();

        // CUBE_DS takes its value from the dimension reference before it, not from its own
        // argument src. The first dimension reference is repeated at the end to show that a second
        // occurrence is replaced too.
        run.controller.ExecuteSqlOnRdbms(
            L"INSERT INTO vq_cube_x (a, b, c, d, e, f, g) VALUES (_VQ&CUBE_CD_Sales Cube.Time, _VQ&CUBE_DS_src, "
            L"_VQ&CUBE_CH_Sales Cube.Time.Fiscal, _VQ&CUBE_DD_Sales Cube, _VQ&CUBE_DB_Cube DB, _VQ&CUBE_DB_Old DB, "
            L"_VQ&CUBE_CD_Sales Cube.Time)",
            run.context);

        EXPECT_EQ(run.Executed(), L"INSERT INTO vq_cube_x (a, b, c, d, e, f, g) VALUES (7, 5, 9, 30, 42, 3, 7)");
        const std::wstring prefix = form.prefix;
        // Taken once, after the run, so the expectations below all look at the same list.
        const auto sent = run.Statements();
        // The filter on 30 shows that the cube name was first turned into its object key, and that
        // only the part after the dot is used as the dimension name.
        EXPECT_THAT(sent, SentWith({L"FROM " + prefix + L"vq_cube_dim",
                                    L"WHERE cd_obj_key = 30\nAND cd_dim_name "
                                    L"LIKE 'Time'"}));
        // Sales Cube.Time.Fiscal is resolved from left to right: the cube gives 30, the dimension
        // within it gives 7, and both narrow the search for the hierarchy, which gives 9.
        EXPECT_THAT(sent, SentWith({L"FROM " + prefix + L"vq_cube_hie",
                                    L"WHERE ch_obj_key = 30\nAND ch_name LIKE 'Fiscal'\nAND ch_dim_key = 7"}));
        EXPECT_THAT(sent, SentWith({L"INSERT INTO " + prefix + L"vq_cube_db", L"'Cube DB', 'Cube DB'"}));
        // The database found by name is not made again.
        EXPECT_THAT(sent, ::testing::Not(SentWith({L"INSERT INTO " + prefix + L"vq_cube_db", L"'Old DB'"})));
        EXPECT_EQ(run.context.FailedStatementCount, 0);
    }
}

TEST(CubeReferencesRecorded, ReferencesThatCannotBeReadOrFindNothing)
{
    // The statement is the text before resolving, and executed is the exact text expected to be
    // sent afterwards.
    struct Case {
        const char* name;
        const wchar_t* statement;
        const wchar_t* executed;
    };
    // When a pass ends, the reference that ended it and those after it stay as text, even where
    // they could be resolved: CUBE_DD_Sales Cube would give 30 but is left. Items that are merely
    // not found do not end the pass; a dimension or hierarchy becomes 0 and an object -1.
    const Case cases[] = {
        {"a source dimension before any dimension reference is 0",
         L"VALUES (_VQ&CUBE_DS_x, _VQ&CUBE_CD_Sales Cube.Time, _VQ&CUBE_DS_y)", L"VALUES (0, 7, 5)"},
        {"a dimension not found is 0 and keeps the source dimension found before",
         L"VALUES (_VQ&CUBE_CD_Sales Cube.Time, _VQ&CUBE_CD_Sales Cube.None, _VQ&CUBE_DS_y)", L"VALUES (7, 0, 5)"},
        {"a dimension argument without a dot ends the pass", L"VALUES (_VQ&CUBE_CD_Time, _VQ&CUBE_DD_Sales Cube)",
         L"VALUES (_VQ&CUBE_CD_Time, _VQ&CUBE_DD_Sales Cube)"},
        {"nor may it end in its dot", L"VALUES (_VQ&CUBE_CD_Sales Cube., _VQ&CUBE_DD_Sales Cube)",
         L"VALUES (_VQ&CUBE_CD_Sales Cube., _VQ&CUBE_DD_Sales Cube)"},
        {"an unknown kind ends the pass", L"VALUES (_VQ&CUBE_XX_a, _VQ&CUBE_DD_Sales Cube)",
         L"VALUES (_VQ&CUBE_XX_a, _VQ&CUBE_DD_Sales Cube)"},
        {"an argument closed by a parenthesis", L"VALUES (1, _VQ&CUBE_DD_Sales Cube)", L"VALUES (1, 30)"},
        {"an argument without a delimiter ends the pass", L"SET a = _VQ&CUBE_DD_Sales Cube",
         L"SET a = _VQ&CUBE_DD_Sales Cube"},
        {"a hierarchy of a cube not found", L"VALUES (_VQ&CUBE_CH_No Cube.Time.Fiscal, 1)", L"VALUES (0, 1)"},
        {"an object not found by name", L"VALUES (_VQ&CUBE_DD_No Cube, 1)", L"VALUES (-1, 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case matters here, because the source dimension found by one CUBE_CD
        // is remembered for later CUBE_DS references. The first case needs a controller that has
        // found none yet.
        ReferenceRun run(SqlServerForm);
        // The rule for Time must come before the general LIKE rule below, which would otherwise
        // answer for Time as well with no row.
        run.r().AnswerNamed<Dao::CubeDimTableRow>(L"cd_dim_name LIKE 'Time'",
                                                  {{{L"cd_dim_key", L"7"}, {L"cd_src_dim_key", L"5"}}});
        run.r().Answer<Dao::CubeDimTableRow>(L"cd_dim_name LIKE", {});
        run.r().Answer<Dao::CubeHieTableRow>(L"ch_name LIKE", {});
        run.Object(L"Sales Cube", L"30", L"15");
        // Catches look-ups of objects other than Sales Cube, such as No Cube, and answers them
        // with no row.
        run.r().Answer<Dao::ObjObjectTableRow>(L"vq_obj_object", {});
        run.controller.ExecuteSqlOnRdbms(c.statement, run.context);
        // The statement is sent even when its references were left in place, so the last statement
        // can be compared in each case.
        EXPECT_EQ(run.Executed(), c.executed);
    }
}

// The answers of every OLAP look-up of the statement below; the object rule
// comes last, since the other look-ups name the cube in sub-selects.
void AnswerOlapLookUps(ReferenceRun& run)
{
    auto& r = run.r();
    run.NewKeysAre42();
    r.AnswerNamed<Dao::OlapDimAttTableRow>(L"UPPER('Att')", {{{L"oda_att_key", L"11"}}});
    r.AnswerNamed<Dao::HieHeaderTableRow>(L"vq_hie_header", {{{L"hh_hie_key", L"12"}}});
    r.AnswerNamed<Dao::OlapCubeActTableRow>(L"vq_olap_cube_act", {{{L"oca_act_key", L"13"}}});
    // The text vq_olap_mgp is also the start of vq_olap_mgp_mea, so the measure rule has to come
    // before the measure group rule or the shorter text would catch measure look-ups too.
    r.AnswerNamed<Dao::OlapMgpMeaTableRow>(L"vq_olap_mgp_mea", {{{L"omm_mea_key", L"17"}}});
    r.AnswerNamed<Dao::OlapMgpTableRow>(L"vq_olap_mgp", {{{L"om_mgp_key", L"14"}}});
    r.AnswerNamed<Dao::OlapDimHieTableRow>(L"vq_olap_dim_hie", {{{L"odh_hie_key", L"15"}}});
    r.AnswerNamed<Dao::OlapCubeDimTableRow>(L"vq_olap_cube_dim", {{{L"ocd_cube_dim_key", L"16"}}});
    // The line break limits the rule to statements where the table name ends its line. With no row
    // found, the database is created and takes key 42.
    r.Answer<Dao::OlapDbTableRow>(L"vq_olap_db\n", {});
    // This answer is read by position, not by column name: 49 columns, null unless set. Position 0
    // holds the object key 30, and position 2 holds the column key 10 that the OLAP_COL reference
    // becomes.
    std::vector<std::optional<std::wstring>> column(49);
    column[0] = L"30";
    column[1] = L"5";
    column[2] = L"10";
    r.Answer(L"vq_fact_col", 49, {column});
    // The object has type 5 here, not 15 as in the cube tests, and its column is then looked up in
    // vq_fact_col.
    run.Object(L"Sales Cube", L"30", L"5");
    r.Answer<Dao::ObjObjectTableRow>(L"vq_obj_object", {});
    r.ChangesTouchARow();
}

// Arguments run up to the comma, so names with blanks such as Ship Date stay whole. The last
// reference is closed by the parenthesis, which OLAP_ODR allows; an OLAP_KEY or OLAP_ATT reference
// in that place would be left unresolved.
const wchar_t* const OlapStatement =
    L"INSERT INTO vq_olap_x (a, b, c, d, e, f, g, h, i, j, k, l) VALUES (_VQ&OLAP_COL_Sales Cube.Amount, "
    L"_VQ&OLAP_ATT_Dim.stage_dim.Att, _VQ&OLAP_KEY_Sales Cube, _VQ&OLAP_HIE_Sales Cube.Hie, "
    L"_VQ&OLAP_ACT_Sales Cube.Drill, _VQ&OLAP_MGP_Sales Cube.Group, _VQ&OLAP_OHI_Dim.stage_dim.Hie, "
    L"_VQ&OLAP_DIM_Sales Cube.Dim.Ship Date, _VQ&OLAP_MEA_Sales Cube.Group.Amount, "
    L"_VQ&OLAP_SCR_Dim.stage_dim.Att.code.K, _VQ&OLAP_DBK_Olap DB, _VQ&OLAP_ODR_Dim.stage_dim.Att.Other)";

TEST(OlapReferencesRecorded, EachKindGivesItsKeyInEachRdbmsForm)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        ReferenceRun run(form);
        AnswerOlapLookUps(run);

        run.controller.ExecuteSqlOnRdbms(OlapStatement, run.context);

        // The keys stand in the order of the references, for example 10 for the column, 11 for the
        // attribute and 30 for the object itself. OLAP_SCR and OLAP_ODR give null, since their
        // values are set by a later step.
        EXPECT_EQ(run.Executed(),
                  L"INSERT INTO vq_olap_x (a, b, c, d, e, f, g, h, i, j, k, l) VALUES (10, 11, 30, 12, "
                  L"13, 14, 15, 16, 17, null, 42, null)");
        // The argument is kept whole, without its prefix, in the form that
        // ApplyOlapAttributeSource takes. The order argument below is kept in the same way for
        // ApplyOlapAttributeOrder.
        EXPECT_THAT(run.model.GetOlapSourceKeyStatements(), ::testing::ElementsAre(L"Dim.stage_dim.Att.code.K"));
        EXPECT_THAT(run.model.GetOlapOrderKeyStatements(), ::testing::ElementsAre(L"Dim.stage_dim.Att.Other"));
        const std::wstring p = form.prefix;
        const auto sent = run.Statements();
        // The column of the object's own column table, named in any case.
        EXPECT_THAT(sent, SentWith({L"FROM " + p + L"vq_fact_col", L"fc_obj_key = 30",
                                    L"UPPER(fc_col_name) = UPPER('Amount')"}));
        EXPECT_THAT(sent, SentWith({L"FROM " + p + L"vq_olap_dim_att", L"UPPER(oda_att_name) = UPPER('Att')",
                                    L"UPPER(od_dim_name) = UPPER('Dim')"}));
        // OLAP_HIE and OLAP_OHI both end in the name Hie here but search different tables: this
        // one vq_hie_header, the other vq_olap_dim_hie.
        EXPECT_THAT(sent, SentWith({L"FROM " + p + L"vq_hie_header", L"UPPER(hh_name) = UPPER('Hie')"}));
        EXPECT_THAT(sent, SentWith({L"FROM " + p + L"vq_olap_cube_act", L"UPPER('Drill')"}));
        // The line break keeps a statement on vq_olap_mgp_mea from satisfying this expectation.
        EXPECT_THAT(sent, SentWith({L"FROM " + p + L"vq_olap_mgp\n", L"UPPER('Group')"}));
        EXPECT_THAT(sent, SentWith({L"FROM " + p + L"vq_olap_dim_hie", L"UPPER(odh_hie_name) = UPPER('Hie')"}));
        EXPECT_THAT(sent, SentWith({L"FROM " + p + L"vq_olap_cube_dim", L"UPPER('Ship Date')"}));
        EXPECT_THAT(sent, SentWith({L"FROM " + p + L"vq_olap_mgp_mea", L"UPPER('Amount')"}));
        EXPECT_THAT(sent, SentWith({L"INSERT INTO " + p + L"vq_olap_db", L"'Olap DB', 'Olap DB'"}));
        // The casts of the measure look-up differ per RDBMS.
        const std::wstring cast = form.rdbmsType == 2   ? L"UPPER(CAST(omm_name as varchar(4000)))"
                                  : form.rdbmsType == 3 ? L"UPPER(CHAR(omm_name))"
                                                        : L"UPPER(omm_name)";
        EXPECT_THAT(sent, SentWith({L"FROM " + p + L"vq_olap_mgp_mea", cast}));
    }
}

TEST(OlapReferencesRecorded, MissingItemsAndReferencesLeftAlone)
{
    // A null trace means only that no trace line is checked, not that none was written.
    struct Case {
        const char* name;
        const wchar_t* statement;
        const wchar_t* executed;
        const wchar_t* trace;
    };
    // A missing item becomes null, unlike the 0 or -1 of the cube references, and the pass goes
    // on. A reference that cannot be read ends the pass: OLAP_MEA_C.G has two of its three parts,
    // so the OLAP_KEY_Sales Cube after it stays as text although it would give 30.
    const Case cases[] = {
        {"an object key not found is null; its comma stays", L"VALUES (_VQ&OLAP_KEY_Nothing, 1)", L"VALUES (null, 1)",
         nullptr},
        {"a missing action", L"VALUES (_VQ&OLAP_ACT_No Cube.Drill, 1)", L"VALUES (null, 1)",
         L"**Missing object** Object name No Cube could not be found or oca_name of Drill could not be found."},
        {"a missing column's object", L"VALUES (_VQ&OLAP_COL_No Cube.Amount, 1)", L"VALUES (null, 1)",
         L"**Missing object** Object name No Cube could not be found."},
        {"a missing column", L"VALUES (_VQ&OLAP_COL_Sales Cube.Nothing, 1)", L"VALUES (null, 1)",
         L"**Missing object** Column name of Nothing in table Sales Cube could not be found."},
        {"a missing attribute", L"VALUES (_VQ&OLAP_ATT_D.S.A, 1)", L"VALUES (null, 1)",
         L"**Missing object** od_dim_name of D could not be found or od_source_table of S could not be found or "
         L"oda_att_name of A could not be found."},
        {"a missing measure", L"VALUES (_VQ&OLAP_MEA_C.G.M, 1)", L"VALUES (null, 1)",
         L"**Missing object** Object name C could not be found or om_name of G could not be found or omm_name of M "
         L"could not be found."},
        {"a missing cube dimension", L"VALUES (_VQ&OLAP_DIM_C.D.E, 1)", L"VALUES (null, 1)",
         L"**Missing object** Object name C could not be found or od_dim_name of D could not be found or ocd_name of "
         L"E could not be found."},
        {"a missing dimension hierarchy", L"VALUES (_VQ&OLAP_OHI_D.S.H, 1)", L"VALUES (null, 1)",
         L"**Missing object** od_dim_name of D could not be found or od_source_table of S could not be found or "
         L"odh_hie_name of H could not be found."},
        {"a missing hierarchy", L"VALUES (_VQ&OLAP_HIE_O.H, 1)", L"VALUES (null, 1)",
         L"**Missing object** Object name O could not be found or odh_hie_name of H could not be found."},
        {"a missing measure group", L"VALUES (_VQ&OLAP_MGP_C.G, 1)", L"VALUES (null, 1)",
         L"**Missing object** Object name C could not be found or om_name of G could not be found."},
        {"a key closed by a parenthesis stays and ends the pass", L"VALUES (1, _VQ&OLAP_KEY_Sales Cube)",
         L"VALUES (1, _VQ&OLAP_KEY_Sales Cube)", nullptr},
        {"so does an attribute", L"VALUES (1, _VQ&OLAP_ATT_D.S.A)", L"VALUES (1, _VQ&OLAP_ATT_D.S.A)", nullptr},
        {"other kinds end at a parenthesis", L"VALUES (1, _VQ&OLAP_SCR_a.b)", L"VALUES (1, null)", nullptr},
        {"a part missing ends the pass", L"VALUES (_VQ&OLAP_MEA_C.G, _VQ&OLAP_KEY_Sales Cube, 1)",
         L"VALUES (_VQ&OLAP_MEA_C.G, _VQ&OLAP_KEY_Sales Cube, 1)", nullptr},
        {"an unknown kind ends the pass", L"VALUES (_VQ&OLAP_XYZ_a, _VQ&OLAP_KEY_Sales Cube, 1)",
         L"VALUES (_VQ&OLAP_XYZ_a, _VQ&OLAP_KEY_Sales Cube, 1)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceRun run(SqlServerForm);
        run.r().Answer<Dao::OlapCubeActTableRow>(L"vq_olap_cube_act", {});
        run.r().Answer<Dao::OlapDimAttTableRow>(L"vq_olap_dim_att", {});
        // As in AnswerOlapLookUps, the measure rule precedes the measure group rule, whose text it
        // contains.
        run.r().Answer<Dao::OlapMgpMeaTableRow>(L"vq_olap_mgp_mea", {});
        run.r().Answer<Dao::OlapMgpTableRow>(L"vq_olap_mgp", {});
        run.r().Answer<Dao::OlapCubeDimTableRow>(L"vq_olap_cube_dim", {});
        run.r().Answer<Dao::OlapDimHieTableRow>(L"vq_olap_dim_hie", {});
        run.r().Answer<Dao::HieHeaderTableRow>(L"vq_hie_header", {});
        run.r().Answer(L"vq_fact_col", 49, {});
        // Sales Cube does exist, so the missing column case fails at the column and not at the
        // object, and references left as text are left because of their form.
        run.Object(L"Sales Cube", L"30", L"5");
        run.r().Answer<Dao::ObjObjectTableRow>(L"vq_obj_object", {});
        run.controller.ExecuteSqlOnRdbms(c.statement, run.context);
        EXPECT_EQ(run.Executed(), c.executed);
        if (c.trace) {
            EXPECT_TRUE(run.Traced(c.trace));
        }
    }
}

TEST(OlapReferencesRecorded, TwoMatchingRowsFailTheStatement)
{
    ReferenceRun run(SqlServerForm);
    // Two rows for a look-up that may give at most one. The engine raises an error here instead of
    // taking the first key, 13.
    run.r().AnswerNamed<Dao::OlapCubeActTableRow>(L"vq_olap_cube_act",
                                                  {{{L"oca_act_key", L"13"}}, {{L"oca_act_key", L"14"}}});
    // Drops what was logged so far but keeps the rules, so the check at the end covers only the
    // call below.
    run.r().sql.ClearLog();
    EXPECT_EQ(Dao::Testing::ErrorOf(
                  [&] { run.controller.ExecuteSqlOnRdbms(L"VALUES (_VQ&OLAP_ACT_Sales Cube.Drill, 1)", run.context); }),
              "The metadata contains more rows than we expected to find. Try validating the metadata.\n(RowSet had "
              "more than one row)");
    // The error leaves before the resolved statement is sent, so nothing is executed with a
    // doubtful key.
    EXPECT_THAT(run.Statements(), ::testing::Not(Contains(HasSubstr(L"VALUES ("))));
}

TEST(OlapAttributeStepsRecorded, SourceAndOrderArgumentsInEachRdbmsForm)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        ReferenceRun run(form);
        run.r().ChangesTouchARow();
        // The two named attributes come before the general rule, which answers any other attribute
        // look-up with no row.
        run.r().AnswerNamed<Dao::OlapDimAttTableRow>(L"UPPER('Att')", {{{L"oda_att_key", L"11"}}});
        run.r().AnswerNamed<Dao::OlapDimAttTableRow>(L"UPPER('Other.More')", {{{L"oda_att_key", L"12"}}});
        run.r().Answer<Dao::OlapDimAttTableRow>(L"vq_olap_dim_att", {});
        run.r().sql.ClearLog();

        // The fifth part of the argument selects the column to set: N the name key, K the key
        // column and V the value key. The five arguments lead to only four updates, so one of the
        // last two spellings changes nothing.
        for (const wchar_t* argument : {L"Dim.x.Att.code.N", L"Dim.x.Att.code.K", L"Dim.x.Att.code.V",
                                        L"Dim.x.Att.code.k", L"Dim.x.Att.code.Key"})
            run.controller.ApplyOlapAttributeSource(argument);
        // Four dots: the order-by attribute's name keeps the last dot.
        run.controller.ApplyOlapAttributeOrder(L"Dim.x.Att.Other.More");

        const std::wstring p = form.prefix;
        // Builds the full text expected for a source update. The new value is read by a sub-select
        // on the attribute key 11 and the column name code; in SQL a scalar sub-select that finds
        // no row gives null, so the column would then be emptied.
        const auto update = [&](const std::wstring& column) {
            return L"UPDATE " + p + L"vq_olap_dim_att\nSET " + column + L" =\n(\n    SELECT odas_src_key\n    FROM " +
                   p +
                   L"vq_olap_dim_att_src\n    WHERE odas_att_key = 11\n    AND UPPER(odas_column) = "
                   L"UPPER('code')\n)\nWHERE oda_att_key = 11" +
                   form.terminator;
        };
        std::vector<std::wstring> updates;
        // Picks out the updates by their first word, since the attribute look-ups are logged
        // between them. Calling rfind with position 0 tests only the start of the text.
        for (const auto& statement : run.Statements())
            if (statement.rfind(L"UPDATE", 0) == 0)
                updates.push_back(statement);
        // ElementsAre fixes both number and order, so an extra update fails the test as surely as
        // a missing one.
        EXPECT_THAT(updates, ::testing::ElementsAre(update(L"oda_name_column_key"), update(L"oda_key_column_key"),
                                                    update(L"oda_value_column_key"), update(L"oda_key_column_key"),
                                                    L"UPDATE " + p +
                                                        L"vq_olap_dim_att\nSET oda_order_by_att_key = 12\nWHERE "
                                                        L"oda_att_key = 11" +
                                                        form.terminator));
        // The dimension's object is found by name in a sub-select of the attribute look-up, and
        // Other.More arrives there as one name.
        EXPECT_THAT(run.Statements(),
                    SentWith({L"oda_obj_key = (", L"UPPER(oo_name) = UPPER('Dim')", L"UPPER('Other.More')"}));
    }
}

TEST(OlapAttributeStepsRecorded, ArgumentsThatCannotBeResolved)
{
    // The order flag chooses the step under test: true for ApplyOlapAttributeOrder, false for
    // ApplyOlapAttributeSource.
    struct Case {
        const char* name;
        bool order;
        const wchar_t* argument;
        const wchar_t* trace;
    };
    // A source argument needs four dots with text after the fourth, an order argument three dots.
    // When an attribute is not found, the trace names the dimension, Dim, and not the attribute.
    const Case cases[] = {
        {"three dots", false, L"Dim.x.Att.code",
         L"**Missing object** String Dim.x.Att.code passed from _VQ&OLAP_SCR_ could not be resolved to 5 properties."},
        {"ending in the fourth dot", false, L"Dim.x.Att.code.",
         L"**Missing object** String Dim.x.Att.code. passed from _VQ&OLAP_SCR_ could not be resolved to 5 "
         L"properties."},
        {"an attribute not found", false, L"Dim.x.None.code.N",
         L"**Missing object** We are expecting to fetch an attribute key from Dim but no valid key was found."},
        {"two dots", true, L"Dim.x.Att",
         L"**Missing object** String Dim.x.Att passed from _VQ&OLAP_ODR_ could not be resolved to 4 properties."},
        {"an order-by attribute not found", true, L"Dim.x.Att.None",
         L"**Missing object** We are expecting to fetch an attribute key from Dim but no valid key was found."},
        {"an ordered attribute not found", true, L"Dim.x.None.Att",
         L"**Missing object** We are expecting to fetch an attribute key from Dim but no valid key was found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceRun run(SqlServerForm);
        // Only Att can be found, so the two order cases with None fail once on the order-by
        // attribute and once on the ordered one. Either failure must prevent the update.
        run.r().AnswerNamed<Dao::OlapDimAttTableRow>(L"UPPER('Att')", {{{L"oda_att_key", L"11"}}});
        run.r().Answer<Dao::OlapDimAttTableRow>(L"vq_olap_dim_att", {});
        run.r().sql.ClearLog();
        if (c.order)
            run.controller.ApplyOlapAttributeOrder(c.argument);
        else
            run.controller.ApplyOlapAttributeSource(c.argument);
        EXPECT_TRUE(run.Traced(c.trace));
        // An argument that cannot be resolved is traced and skipped without an exception, and no
        // attribute row is changed.
        EXPECT_THAT(run.Statements(), ::testing::Not(Contains(HasSubstr(L"UPDATE"))));
    }
}

TEST(VirtualCubeRecorded, SourceCubesGiveTheSourceDimensionsInEachRdbmsForm)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        ReferenceRun run(form);
        run.r().ChangesTouchARow();
        // The second source cube is named with its leading blank, and no
        // object has that name.
        run.r().AnswerNamed<Dao::CubeTabTableRow>(
            L"vq_cube_tab", {{{L"ct_obj_key", L"40"}, {L"ct_attributes", L"Cube A, Cube B,Cube C"}}});
        // The virtual cube has two dimensions, so two updates are expected, one for each dimension
        // name.
        run.r().AnswerNamed<Dao::CubeDimTableRow>(L"vq_cube_dim", {{{L"cd_dim_key", L"1"}, {L"cd_dim_name", L"Time"}},
                                                                   {{L"cd_dim_key", L"2"}, {L"cd_dim_name", L"Prod"}}});
        run.Object(L"Cube A", L"31", L"15");
        run.Object(L"Cube C", L"33", L"15");
        // Answers the look-up of the blank-led name with no row, so that source cube adds no key.
        run.r().Answer<Dao::ObjObjectTableRow>(L"vq_obj_object", {});
        Deployment::ApplicationObject cube;
        // The key of the deployed virtual cube, which must appear as the target in the updates,
        // apart from the source cube keys 31 and 33.
        cube.NewKey = 40;
        cube.TypeKey = 16;

        run.controller.ResolveVirtCubeDimKeys(cube);

        const std::wstring p = form.prefix;
        const auto sent = run.Statements();
        // The list is split at commas without trimming, so the blank after the first comma becomes
        // part of the name.
        EXPECT_THAT(sent, SentWith({L"UPPER(' Cube B')"}));
        std::vector<std::wstring> updates;
        for (const auto& statement : sent)
            if (statement.rfind(L"UPDATE", 0) == 0)
                updates.push_back(statement);
        // Stops the test here if the number is wrong, because the lines below index both entries.
        ASSERT_EQ(updates.size(), 2u);
        // The source cubes found, 31 and 33, form the list to search for source dimensions; the
        // name that was not found leaves no gap in it.
        EXPECT_THAT(updates[0], HasSubstr(L"cd_obj_key IN (31,33)"));
        // Each update is matched by dimension name and limited to the virtual cube's own key 40,
        // so dimensions of the source cubes are not changed.
        EXPECT_THAT(updates[0], HasSubstr(L"UPPER('Time')\nAND cd_obj_key = 40"));
        EXPECT_THAT(updates[1], HasSubstr(L"UPPER('Prod')\nAND cd_obj_key = 40"));
    }
}

TEST(VirtualCubeRecorded, NothingChangesWithoutACubeRowOrSourceCube)
{
    // The first round has no cube row at all; the second has a row whose source cube names, Gone
    // and Also gone, match no object.
    for (const bool cubeRow : {false, true}) {
        ReferenceRun run(SqlServerForm);
        if (cubeRow)
            run.r().AnswerNamed<Dao::CubeTabTableRow>(L"vq_cube_tab", {{{L"ct_attributes", L"Gone,Also gone"}}});
        else
            run.r().Answer<Dao::CubeTabTableRow>(L"vq_cube_tab", {});
        run.r().Answer<Dao::ObjObjectTableRow>(L"vq_obj_object", {});
        Deployment::ApplicationObject cube;
        cube.NewKey = 40;
        run.controller.ResolveVirtCubeDimKeys(cube);
        // The step stops before it even reads the cube's dimensions. With no source cube found,
        // the IN list of the update would have nothing in it.
        EXPECT_THAT(run.Statements(), ::testing::Not(Contains(HasSubstr(L"vq_cube_dim"))));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
