// Versions of objects made by the deployment engine over the deployer data
// access, on a repository served by a recorded data source in each RDBMS
// form: every copy chain statement by statement with the catalog read of
// each form, the version number drawn and the version record; the refusals
// that stop a chain, an OLAP cube's dimensions and a failing copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Rows/OlapRows.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/tests/recorded/RecordedDeployer.h"

namespace Orvalin::KelCli {
// Named, so that its helpers meet no other file's in a unity batch.
namespace object_versioning_recorded {

using Dao::Testing::AllForms;
using Dao::Testing::ErrorOf;
using Dao::Testing::RdbmsForm;
using Dao::Testing::SqlIn;
using Dao::Testing::SqlServerForm;
using DeployerRecording::Deployer;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// The tables each object type copies, in order: table, version number column
// and a key column where the chain names one.
struct Copy {
    std::wstring table;
    std::wstring column;
    // Left empty, the key column is taken to be the version column's prefix plus _obj_key; filled,
    // it replaces that name in the WHERE clause, and the copy is expected with no columns beyond
    // the version number unless the test lists some itself.
    std::wstring key;
};
using Chain = std::vector<Copy>;

// Builds copies whose key is left empty, so their key column is derived from the prefix. The order
// of the list matters: it becomes the order in which the copy statements are expected.
Chain Tables(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> tables)
{
    Chain chain;
    for (const auto& [table, column] : tables)
        chain.push_back({table, column, L""});
    return chain;
}

// The shape shared by the plain table types: the table, its columns, then its attributes and
// extended property values. The last two tables are shared between types, so their version columns
// are fixed here.
Chain TableChain(const wchar_t* table, const wchar_t* tableColumn, const wchar_t* columns, const wchar_t* columnsColumn)
{
    return Tables({{table, tableColumn},
                   {columns, columnsColumn},
                   {L"vq_table_attributes", L"ta_version_no"},
                   {L"vq_ext_prop_value", L"epv_version_no"}});
}

// Takes the first chain by value and appends to that copy, so the shared constants such as
// Dimension stay unchanged when a longer chain is built from them.
Chain Joined(Chain chain, const Chain& more)
{
    chain.insert(chain.end(), more.begin(), more.end());
    return chain;
}

// The walk of one OLAP dimension. It serves as type 24's own chain and is also repeated for the
// dimensions of a cube, which is why it stands apart from the map.
const Chain OlapDimension = Tables({{L"vq_olap_dim", L"od_version_no"},
                                    {L"vq_olap_dim_att", L"oda_version_no"},
                                    {L"vq_olap_dim_att_src", L"odas_version_no"},
                                    {L"vq_olap_dim_att_rel", L"odar_version_no"},
                                    {L"vq_olap_dim_hie", L"odh_version_no"},
                                    {L"vq_olap_dim_hie_level", L"odhl_version_no"}});

// Used by type 6 as it is and by type 12 with vq_view_repl appended. The refusal test relies on
// vq_dim_tab being first and vq_dim_col second.
const Chain Dimension = Tables({{L"vq_dim_tab", L"dt_version_no"},
                                {L"vq_dim_col", L"dc_version_no"},
                                {L"vq_hie_header", L"hh_version_no"},
                                {L"vq_hie_link", L"hl_version_no"},
                                {L"vq_table_attributes", L"ta_version_no"},
                                {L"vq_ext_prop_value", L"epv_version_no"}});

// Expected copies by object type key. The map is built once, on the first call, and shared by the
// tests. A type that is absent here is expected to copy nothing; the test of types without a chain
// lists such keys by hand, so a chain added here for one of them must be matched by removing it
// there.
const std::map<int, Chain>& Chains()
{
    static const std::map<int, Chain> chains = [] {
        std::map<int, Chain> c;
        c[1] = Tables({{L"vq_pro_header", L"ph_version_no"},
                       {L"vq_pro_line", L"pl_version_no"},
                       {L"vq_table_attributes", L"ta_version_no"}});
        c[5] = Tables({{L"vq_fact_tab", L"ft_version_no"},
                       {L"vq_fact_col", L"fc_version_no"},
                       {L"vq_fact_kpi", L"fk_version_no"},
                       {L"vq_table_attributes", L"ta_version_no"},
                       {L"vq_ext_prop_value", L"epv_version_no"}});
        // Copies the chain stored just above, so type 5 must be filled before this line; read
        // earlier, c[5] would quietly create an empty chain and type 2 would expect no copies. The
        // same holds for types 22 and 21 below.
        c[2] = c[5];
        c[3] = Tables({{L"vq_scr_header", L"sh_version_no"}, {L"vq_scr_line", L"sl_version_no"}});
        c[4] = Tables({{L"vq_tem_header", L"th_version_no"},
                       {L"vq_tem_line", L"tl_version_no"},
                       {L"vq_table_attributes", L"ta_version_no"}});
        c[6] = Dimension;
        c[12] = Joined(Dimension, Tables({{L"vq_view_repl", L"vr_version_no"}}));
        c[7] = Joined(TableChain(L"vq_stage_tab", L"st_version_no", L"vq_stage_col", L"sc_version_no"),
                      Tables({{L"vq_column_relationship", L"cr_version_no"}}));
        c[8] = TableChain(L"vq_load_tab", L"lt_version_no", L"vq_load_col", L"lc_version_no");
        c[9] = TableChain(L"vq_agg_tab", L"at_version_no", L"vq_agg_col", L"ac_version_no");
        c[10] = Tables({{L"vq_index_header", L"ih_version_no"}, {L"vq_index_col", L"ic_version_no"}});
        // The last table names its key column, ddt_connect_key, because its rows belong to a
        // connection through that column and not through a ddt_obj_key. It is the one entry in the
        // map with a key set.
        c[11] = Joined(Tables({{L"vq_dbc_connect", L"dc_version_no"},
                               {L"vq_table_attributes", L"ta_version_no"},
                               {L"vq_ext_prop_value", L"epv_version_no"}}),
                       {{L"vq_dbc_default_template", L"ddt_version_no", L"ddt_connect_key"}});
        c[13] = TableChain(L"vq_export_tab", L"et_version_no", L"vq_export_col", L"ec_version_no");
        c[15] = Tables({{L"vq_cube_tab", L"ct_version_no"},
                        {L"vq_cube_mea", L"cm_version_no"},
                        {L"vq_cube_dim", L"cd_version_no"},
                        {L"vq_cube_level", L"cl_version_no"},
                        {L"vq_cube_level_member", L"clm_version_no"},
                        {L"vq_cube_part", L"cp_version_no"},
                        {L"vq_cube_hie", L"ch_version_no"},
                        {L"vq_cube_drill", L"cdr_version_no"}});
        c[18] = Joined(TableChain(L"vq_view_tab", L"vt_version_no", L"vq_view_col", L"vc_version_no"),
                       Tables({{L"vq_view_repl", L"vr_version_no"}}));
        c[20] = TableChain(L"vq_join_tab", L"jt_version_no", L"vq_join_col", L"jc_version_no");
        c[21] = TableChain(L"vq_retro_tab", L"rt_version_no", L"vq_retro_col", L"rc_version_no");
        c[22] = c[21];
        // The cube's own tables. Its dimensions are not part of this chain: which ones are walked
        // depends on the vq_olap_cube_dim rows a test supplies.
        c[23] = Tables({{L"vq_olap_cube", L"oc_version_no"},           {L"vq_olap_cube_act", L"oca_version_no"},
                        {L"vq_olap_cube_act_par", L"ocap_version_no"}, {L"vq_olap_cube_act_drill", L"ocad_version_no"},
                        {L"vq_olap_cube_calc", L"occ_version_no"},     {L"vq_olap_cube_dim", L"ocd_version_no"},
                        {L"vq_olap_cube_dim_att", L"ocda_version_no"}, {L"vq_olap_cube_dim_hie", L"ocdh_version_no"},
                        {L"vq_olap_cube_kpi", L"ock_version_no"},      {L"vq_olap_cube_mgp", L"ocm_version_no"},
                        {L"vq_olap_cube_mgp_mea", L"ocmm_version_no"}, {L"vq_olap_mgp", L"om_version_no"},
                        {L"vq_olap_mgp_mea", L"omm_version_no"},       {L"vq_olap_mgp_dim", L"omd_version_no"},
                        {L"vq_olap_mgp_dim_att", L"omda_version_no"},  {L"vq_olap_mgp_part", L"omp_version_no"},
                        {L"vq_olap_perspect", L"op_version_no"},       {L"vq_olap_perspect_obj", L"opo_version_no"},
                        {L"vq_olap_trans", L"ot_version_no"},          {L"vq_olap_trans_obj", L"oto_version_no"}});
        c[24] = OlapDimension;
        c[26] = TableChain(L"vq_ods_tab", L"ot_version_no", L"vq_ods_col", L"oc_version_no");
        // Types 27 to 32 share the same four tables, so their statements differ in the type key of
        // the version record alone.
        for (int type = 27; type <= 32; ++type)
            c[type] = TableChain(L"vq_normal_tab", L"nt_version_no", L"vq_normal_col", L"nc_version_no");
        return c;
    }();
    return chains;
}

// The schema whose catalog each form reads.
const wchar_t* CatalogSchema(const RdbmsForm& form)
{
    // KELMETA and scott are the MetaSchema and MetaUser that Versioning puts in the model: form 5
    // is expected to look under the user, the default forms under the schema. SQL Server uses dbo,
    // the owner that also stands before its table names in the copies.
    switch (form.rdbmsType) {
        case 2:
            return L"dbo";
        case 5:
            return L"scott";
        default:
            return L"KELMETA";
    }
}

// The exact catalog query of each form; the tests compare whole strings, so line breaks, the final
// semicolon and the blank before it in form 4 all count. In all four the table name is directly
// followed by a closing quote, which Versioning::Columns depends on to find the right query.
std::wstring CatalogRead(const RdbmsForm& form, const std::wstring& table)
{
    const std::wstring schema = CatalogSchema(form);
    switch (form.rdbmsType) {
        case 2:
            return L"SELECT a.name FROM sysobjects b, syscolumns a\nWHERE b.id = OBJECT_ID(N'" + schema + L"." + table +
                   L"')\nAND b.id = a.id\nORDER BY colid;";
        case 3:
            return L"SELECT ColName FROM SYSCAT.Columns\nWHERE TabName = UPPER('" + table +
                   L"')\nAND TabSchema = UPPER('" + schema + L"')\nORDER BY ColNo;";
        case 4:
            return L"SELECT ColumnName FROM DBC.ColumnsV\nWHERE TableName = '" + table + L"'\nAND DatabaseName = '" +
                   schema + L"'\nORDER BY ColumnID ;";
        default:
            return L"SELECT column_name FROM all_tab_columns\nWHERE table_name = UPPER('" + table +
                   L"')\nAND owner = UPPER('" + schema + L"')\nORDER BY column_id";
    }
}

// The statements that draw the version number. SQL Server sends its insert and read as one
// statement and the default forms read a sequence, so both give one entry; forms 3 and 4 give two.
// Tests that index into the sent statements have to allow for this.
std::vector<std::wstring> SequenceDraw(const RdbmsForm& form)
{
    switch (form.rdbmsType) {
        case 2:
            return SqlIn(form, std::vector<std::wstring>{
                                   L"INSERT INTO $vq_version_sequence (vs_date) VALUES (GETDATE());\nSELECT "
                                   L"SCOPE_IDENTITY()"});
        case 3:
            return SqlIn(form, std::vector<std::wstring>{
                                   L"INSERT INTO $vq_version_sequence (vs_date) VALUES (CURRENT TIMESTAMP)",
                                   L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1"});
        case 4:
            return SqlIn(form, std::vector<std::wstring>{
                                   L"INSERT INTO $vq_version_sequence (vs_sequence, vs_date, vs_session) VALUES (NULL, "
                                   L"CURRENT_TIMESTAMP, SESSION)",
                                   L"SELECT MAX(vs_sequence) FROM $vq_version_sequence WHERE vs_session = SESSION"});
        default:
            return SqlIn(form, std::vector<std::wstring>{L"SELECT vq_version_seq.nextval FROM dual"});
    }
}

// Kept until 1 March 2034: versions made on 29 February 2024.
std::wstring VersionRecord(const RdbmsForm& form, int key, const std::wstring& name, int type)
{
    // The login name goes into a quoted SQL literal, so a quote in it is doubled, as in the
    // description, where o'neil becomes o''neil. Without this the expectation would fail on a
    // machine whose user name holds a quote.
    const std::wstring user = ReplaceAll(Deployment::EffectiveUserLoginName(), L"'", L"''");
    std::wstring sql =
        L"INSERT INTO $vq_obj_versions (ov_version_no, ov_obj_key, ov_obj_name, ov_obj_type_key, "
        L"ov_version_description, ov_version_detail, ov_creation_date, ov_retain_till_date, "
        L"ov_target_key) VALUES (7, " +
        std::to_wstring(key) + L", '" + name + L"', " + std::to_wstring(type) +
        L", 'Auto Version on Application Deploy by o''neil', '" + user + L"', ";
    // The retention date is ten years after the fixed clock. 29 February 2034 does not exist, so
    // it falls on 1 March. Forms 3 and 4 write month and day with two digits, 2034-03-01, while
    // the others write 2034/3/1.
    switch (form.rdbmsType) {
        case 2:
            sql += L"GETDATE(), CONVERT(DATETIME, '2034/3/1', 111), 0)";
            break;
        case 3:
            sql += L"CURRENT TIMESTAMP, TIMESTAMP_FORMAT('2034-03-01 00:00:00', 'YYYY-MM-DD HH24:MI:SS'), 0)";
            break;
        case 4:
            sql += L"CURRENT_TIMESTAMP, CAST('2034-03-01' AS TIMESTAMP FORMAT 'Y4-MM-DD'), 0)";
            break;
        default:
            sql += L"SYSDATE, TO_DATE('2034/3/1', 'YYYY/MM/DD'), 0)";
    }
    return SqlIn(form, sql);
}

// The column prefix of a table's version number column.
std::wstring PrefixOf(const Copy& copy)
{
    // Everything before the first underscore: ocap_version_no gives ocap, and so the key column
    // ocap_obj_key. Prefixes must therefore hold no underscore themselves.
    return copy.column.substr(0, copy.column.find(L'_'));
}

// SQL Server's read of the identity column of a versioned twin.
std::wstring IdentityRead(const std::wstring& table)
{
    return L"SELECT a.name FROM sysobjects b, syscolumns a\nWHERE b.id = OBJECT_ID(N'dbo." + table +
           L"_v')\nAND b.id = a.id\nAND COLUMNPROPERTY(a.id, a.name, 'IsIdentity') = 1;";
}

// The catalog read and the copy of one table whose catalog lists
// <p>_obj_key and <p>_name (no columns for a table with a key column named);
// on SQL Server the identity of its twin is read between them.
std::vector<std::wstring> CopyStatements(const RdbmsForm& form, const Copy& copy, int key)
{
    // The list starts with its own comma so that it can follow both the version column and the
    // literal 7. For vq_stage_tab it is ", st_obj_key, st_name", giving "(st_version_no,
    // st_obj_key, st_name)" and "SELECT 7, st_obj_key, st_name"; when empty, the version number
    // stands alone.
    const std::wstring columns =
        copy.key.empty() ? L", " + PrefixOf(copy) + L"_obj_key, " + PrefixOf(copy) + L"_name" : L"";
    const std::wstring keyColumn = copy.key.empty() ? PrefixOf(copy) + L"_obj_key" : copy.key;
    std::vector<std::wstring> statements{CatalogRead(form, copy.table)};
    // The identity read comes after the catalog read and before the insert, since its answer
    // decides whether the insert has to be wrapped in IDENTITY_INSERT. No identity is assumed
    // here, so no such wrapping is expected.
    if (form.rdbmsType == 2)
        statements.push_back(IdentityRead(copy.table));
    // The 7 is the number that Versioning scripts as the answer to the draw; the two must be
    // changed together, along with the 7 in VersionRecord.
    statements.push_back(L"INSERT INTO " + std::wstring(form.prefix) + copy.table + L"_v\n(" + copy.column + columns +
                         L")\nSELECT 7" + columns + L"\nFROM " + form.prefix + copy.table + L"\nWHERE " + keyColumn +
                         L" = " + std::to_wstring(key));
    return statements;
}

// Holds a single quote on purpose of the expected record, where it must arrive doubled;
// VersionRecord spells out the same text in its escaped form.
const wchar_t* const Description = L"Auto Version on Application Deploy by o'neil";

// The engine over the deployer data access of a recorded repository, making
// its versions on 29 February 2024.
struct Versioning {
    explicit Versioning(const RdbmsForm& form)
        : deployer(form), controller(&model, &deployer.access, &log, &types, L"", &cancel, L"")
    {
        controller.SetView(&view);
        model.MetaSchema = L"KELMETA";
        model.MetaUser = L"scott";
        model.TraceEnabled = true;
        // A fixed clock makes the retention date predictable. tm_year counts from 1900 and tm_mon
        // from 0, so 124 and 1 mean February 2024. The time is local: noon keeps it well away from
        // a change of date, and tm_isdst of -1 leaves daylight saving to mktime.
        controller.SetVersionClock([] {
            std::tm day{};
            day.tm_year = 124;
            day.tm_mon = 1;
            day.tm_mday = 29;
            day.tm_hour = 12;
            day.tm_isdst = -1;
            return std::mktime(&day);
        });
        auto& r = deployer.repository.r;
        // One answer for the number read of each way of drawing it. All four are set whatever the
        // form, because a form's own draw contains just one of these texts and the other rules
        // stay idle.
        r.AnswerInteger(L"SELECT SCOPE_IDENTITY()", {L"7"});
        r.AnswerInteger(L"IDENTITY_VAL_LOCAL", {L"7"});
        r.AnswerInteger(L"SELECT MAX(vs_sequence)", {L"7"});
        r.AnswerInteger(L"vq_version_seq.nextval", {L"7"});
    }

    // The catalog of the table lists these columns.
    void Columns(const std::wstring& table, const std::vector<std::wstring>& columns)
    {
        // A catalog answer has one row for each column name and a single result column, so each
        // name is wrapped in a row of its own.
        std::vector<std::vector<std::optional<std::wstring>>> rows;
        for (const std::wstring& column : columns)
            rows.push_back({column});
        // The closing quote in the pattern keeps tables with a common beginning apart:
        // vq_olap_dim' does not match the read of vq_olap_dim_att'. It also leaves out the
        // identity read, where the name goes on with _v before the quote.
        deployer.repository.r.Answer(table + L"'", 1, rows);
    }
    // Every table of the chain lists <p>_obj_key and <p>_name.
    void ChainColumns(const Chain& chain)
    {
        // Tables with a named key are skipped and fall to the empty catalog answer set in Version,
        // unless the test has listed their columns beforehand.
        for (const Copy& copy : chain)
            if (copy.key.empty())
                Columns(copy.table, {PrefixOf(copy) + L"_obj_key", PrefixOf(copy) + L"_name"});
    }
    // The whole log, starting with the draw of the number, or with the read of the cube's
    // dimensions for type 23. Tests that compare it entire therefore also fail on an extra
    // statement.
    std::vector<std::wstring> Sent() { return deployer.sql().Statements(); }
    // Versions the object; the catalog knows no other table, and a cube
    // without dimension rows has none.
    void Version(int key, const std::wstring& name, int type)
    {
        // These are fallbacks and have to be added last, because the first matching rule answers.
        // Columns, identities and cube dimensions that a test wants must be set before it calls
        // Version. The pattern covers the ordering column of all four catalog queries and answers
        // with no rows.
        deployer.sql()
            .When(L"ORDER BY (colid|ColNo|ColumnID|column_id)", Stand::RecordedSql::Match::Regex)
            .Column(L"c1", "varchar");
        deployer.sql().When(L"'IsIdentity'").Column(L"name", "varchar");
        deployer.repository.r.Answer<Dao::OlapCubeDimTableRow>(L"WHERE ocd_obj_key", {});
        controller.AllVersion(key, name, type, Description);
    }

    // Order matters: the controller receives the addresses of the access, model, log, type names,
    // cancel flag and view, so it is declared last. It is then built after them and destroyed
    // before them.
    Deployer deployer;
    Deployment::DeployerModel model;
    Deployment::Testing::KeptLog log;
    Deployment::Testing::FixedTypeNames types;
    std::atomic<bool> cancel{false};
    Deployment::Testing::ScriptedView view;
    Deployment::DeployerController controller;
};

TEST(ObjectVersioningRecorded, EveryCopyChainInEachForm)
{
    for (const RdbmsForm& form : AllForms) {
        for (const auto& [type, chain] : Chains()) {
            SCOPED_TRACE(std::string(form.name) + ", type " + std::to_string(type));
            // A fresh engine and repository for each pair of form and type, so that neither
            // scripted answers nor logged statements carry over from the case before.
            Versioning v(form);
            // For the cube the dimension tables are listed too, although Version supplies no cube
            // dimension rows. Were a dimension walked all the same, its copies would appear in the
            // log and break the comparison.
            v.ChainColumns(type == 23 ? Joined(chain, OlapDimension) : chain);
            v.Version(42, L"sales", type);
            std::vector<std::wstring> expected;
            // The cube's dimension rows are read before the version number is drawn, so this query
            // comes first in the expected log.
            if (type == 23)
                expected.push_back(SqlIn(form,
                                         L"SELECT ocd_obj_key, ocd_dim_key, ocd_cube_dim_key, ocd_aggregation, "
                                         L"ocd_description, ocd_hie_name_style, ocd_member_name_style, ocd_name, "
                                         L"ocd_visible_ind, ocd_process_dim_ind, ocd_order\nFROM "
                                         L"$vq_olap_cube_dim WHERE ocd_obj_key = 42"));
            const auto draw = SequenceDraw(form);
            expected.insert(expected.end(), draw.begin(), draw.end());
            for (const Copy& copy : chain) {
                const auto statements = CopyStatements(form, copy, 42);
                expected.insert(expected.end(), statements.begin(), statements.end());
            }
            // The record closes the list: it is written once, after the last copy, and not beside
            // each table.
            expected.push_back(VersionRecord(form, 42, L"sales", type));
            EXPECT_EQ(v.Sent(), expected);
            EXPECT_TRUE(v.view.information.empty());
        }
    }
}

// A stage table with key 42 on SQL Server, version 7, whose catalog lists
// st_obj_key alone: no terminator after the copy.
TEST(ObjectVersioningRecorded, TheStageTableOfSqlServer)
{
    Versioning v(SqlServerForm);
    v.Columns(L"vq_stage_tab", {L"st_obj_key"});
    v.Version(42, L"stage_sales", 7);
    const auto sent = v.Sent();
    // Stops the test before sent[3] is read from a shorter list. The entries are 0 the draw, 1 the
    // catalog read, 2 the identity read and 3 the copy.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[3],
              L"INSERT INTO dbo.vq_stage_tab_v\n(st_version_no, st_obj_key)\nSELECT 7, st_obj_key\n"
              L"FROM dbo.vq_stage_tab\nWHERE st_obj_key = 42");
    // The next table is unknown to the catalog: the chain stops there.
    EXPECT_EQ(sent.size(), 5u);
    // The refusal is reported to the view under the table's name and is no exception. The fifth
    // statement was the catalog read of vq_stage_col, so neither an identity read nor a version
    // record followed it.
    EXPECT_THAT(v.view.information,
                ElementsAre(ElementsAre(L"vq_stage_col", L"Unable to version vq_stage_col. No object key was found.")));
}

TEST(ObjectVersioningRecorded, AKeyColumnThatCannotBeFoundStopsTheChain)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> columns;
        const wchar_t* message;
    };
    // An object key is recognised without regard to case: dc_src_OBJ_KEY counts as a second one
    // beside dc_obj_key. A column such as dc_col_key does not count, and a table without columns
    // gives the same message as one without a key.
    const Case cases[] = {
        {"two key columns",
         {L"dc_obj_key", L"dc_name", L"dc_src_OBJ_KEY"},
         L"Unable to version vq_dim_col. Multiple object keys were found."},
        {"none", {L"dc_col_key", L"dc_name"}, L"Unable to version vq_dim_col. No object key was found."},
        {"an unknown table", {}, L"Unable to version vq_dim_col. No object key was found."},
    };
    for (const RdbmsForm& form : AllForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ", " + c.name);
            Versioning v(form);
            // The first rule that matches answers.
            if (!c.columns.empty())
                v.Columns(L"vq_dim_col", c.columns);
            else
                v.deployer.repository.r.Answer(L"vq_dim_col'", 1, {});
            v.ChainColumns(Dimension);
            v.Version(42, L"dim_customer", 6);
            // Expected are the draw, the full copy of vq_dim_tab and the catalog read of
            // vq_dim_col, then nothing. The first copy stays in place, but no version record is
            // written for the broken chain.
            std::vector<std::wstring> expected = SequenceDraw(form);
            const auto first = CopyStatements(form, Dimension[0], 42);
            expected.insert(expected.end(), first.begin(), first.end());
            expected.push_back(CatalogRead(form, L"vq_dim_col"));
            EXPECT_EQ(v.Sent(), expected);
            EXPECT_THAT(v.view.information, ElementsAre(ElementsAre(L"vq_dim_col", c.message)));
        }
    }
}

// The connection's default templates: matched on ddt_connect_key even when
// the catalog knows no column of the table.
TEST(ObjectVersioningRecorded, TheConnectionsDefaultTemplatesOnTheirKeyColumn)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        Versioning v(form);
        // Two of these columns end in _obj_key, which in a table without a named key would be
        // refused as multiple object keys. The named ddt_connect_key takes the place of that
        // search, and the listed columns are all copied.
        v.Columns(L"vq_dbc_default_template", {L"ddt_connect_key", L"ddt_template_obj_key", L"ddt_src_obj_key"});
        v.ChainColumns(Chains().at(11));
        v.Version(42, L"DataWarehouse", 11);
        const auto sent = v.Sent();
        ASSERT_GE(sent.size(), 3u);
        // The templates are the last table of type 11's chain, so their copy is the last statement
        // but one, directly before the version record. Counting from the end avoids the differing
        // lengths of the draw.
        EXPECT_EQ(sent[sent.size() - 2],
                  L"INSERT INTO " + std::wstring(form.prefix) +
                      L"vq_dbc_default_template_v\n(ddt_version_no, ddt_connect_key, ddt_template_obj_key, "
                      L"ddt_src_obj_key)\nSELECT 7, ddt_connect_key, ddt_template_obj_key, ddt_src_obj_key\nFROM " +
                      form.prefix + L"vq_dbc_default_template\nWHERE ddt_connect_key = 42");
        EXPECT_EQ(sent.back(), VersionRecord(form, 42, L"DataWarehouse", 11));
    }
}

// A cube walks the dimensions of its vq_olap_cube_dim rows in order, a NULL
// dimension key as 0; a dimension whose copy is refused ends its own walk.
TEST(ObjectVersioningRecorded, AnOlapCubeWalksItsDimensions)
{
    for (const RdbmsForm& form : AllForms) {
        SCOPED_TRACE(form.name);
        Versioning v(form);
        v.deployer.repository.r.AnswerNamed<Dao::OlapCubeDimTableRow>(
            L"WHERE ocd_obj_key = 42", {{{L"ocd_obj_key", L"42"}, {L"ocd_dim_key", L"301"}},
                                        {{L"ocd_obj_key", L"42"}, {L"ocd_dim_key", std::nullopt}}});
        v.ChainColumns(Joined(Chains().at(23), OlapDimension));
        v.Version(42, L"sales_cube", 23);
        const auto sent = v.Sent();
        std::vector<std::wstring> dimensions;
        // Picks the inserts into twins whose version column starts with od, which are those of the
        // dimension tables; the cube's own start with oc, om, op or ot. What is kept is the final
        // WHERE clause, showing both the table's key column and the dimension walked.
        for (const std::wstring& statement : sent)
            if (statement.find(L"_v\n(od") != std::wstring::npos)
                dimensions.push_back(statement.substr(statement.rfind(L"WHERE ")));
        EXPECT_THAT(dimensions,
                    ElementsAre(L"WHERE od_obj_key = 301", L"WHERE oda_obj_key = 301", L"WHERE odas_obj_key = 301",
                                L"WHERE odar_obj_key = 301", L"WHERE odh_obj_key = 301", L"WHERE odhl_obj_key = 301",
                                L"WHERE od_obj_key = 0", L"WHERE oda_obj_key = 0", L"WHERE odas_obj_key = 0",
                                L"WHERE odar_obj_key = 0", L"WHERE odh_obj_key = 0", L"WHERE odhl_obj_key = 0"));
        // The two dimensions add twelve copies but no records of their own; the single record at
        // the end is the cube's, with its key and type.
        EXPECT_EQ(sent.back(), VersionRecord(form, 42, L"sales_cube", 23));
    }

    // The first dimension's attributes cannot be copied: the second is walked
    // all the same, and its last copy decides the record.
    Versioning refused(SqlServerForm);
    refused.deployer.repository.r.AnswerNamed<Dao::OlapCubeDimTableRow>(
        L"WHERE ocd_obj_key = 42", {{{L"ocd_dim_key", L"301"}}, {{L"ocd_dim_key", L"302"}}});
    refused.Columns(L"vq_olap_dim", {L"od_obj_key"});
    // No object key is listed here, so the copy of this table is refused for both dimensions,
    // after vq_olap_dim itself has been copied.
    refused.Columns(L"vq_olap_dim_att", {L"oda_att_key"});
    refused.ChainColumns(Chains().at(23));
    refused.Version(42, L"sales_cube", 23);
    const auto sent = refused.Sent();
    // Read once for 301 and once for 302, which shows that the refusal in the first walk does not
    // keep the second from starting. The count of zero below shows that neither walk went past the
    // refused table.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CatalogRead(SqlServerForm, L"vq_olap_dim")), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CatalogRead(SqlServerForm, L"vq_olap_dim_att_src")), 0);
    // The last statement is the second dimension's refused catalog read, so no version record was
    // written for the cube. The two messages below are one for each dimension.
    EXPECT_THAT(sent.back(), StartsWith(CatalogRead(SqlServerForm, L"vq_olap_dim_att")));
    EXPECT_EQ(refused.view.information.size(), 2u);
}

TEST(ObjectVersioningRecorded, TypesWithoutAChainDrawANumberAndCopyNothing)
{
    for (const RdbmsForm& form : AllForms) {
        // None of these keys has an entry in Chains(); 0 and 53 stand for keys outside its range.
        for (const int type : {14, 16, 17, 19, 25, 33, 50, 53, 0}) {
            SCOPED_TRACE(std::string(form.name) + ", type " + std::to_string(type));
            Versioning v(form);
            v.Version(42, L"x", type);
            // The number is drawn before the chain is looked at, so it is used up even though no
            // copy and no record follow.
            EXPECT_EQ(v.Sent(), SequenceDraw(form));
        }
    }
}

// A twin whose identity column is among those copied (SQL Server's
// vq_index_col_v) takes the copied keys under IDENTITY_INSERT, set off again
// also when the copy fails; one whose identity is not copied needs none.
TEST(ObjectVersioningRecorded, ATwinsIdentityTakesTheCopiedKeysUnderIdentityInsert)
{
    struct Case {
        const char* name;
        const wchar_t* identity;
        bool copyFails;
    };
    // Written out by hand because the SET statements may stand between the identity read and this
    // insert, where CopyStatements would put the three directly together.
    const std::wstring copy =
        L"INSERT INTO dbo.vq_index_col_v\n(ic_version_no, ic_obj_key, ic_name)\nSELECT 7, ic_obj_key, ic_name\nFROM "
        L"dbo.vq_index_col\nWHERE ic_obj_key = 42";
    // The identity in upper case must still be matched with the listed ic_obj_key. ic_row_key is
    // not among the copied columns, so the twin can number its own rows and no SET is expected.
    for (const Case& c : {Case{"copied", L"IC_OBJ_KEY", false}, Case{"a failing copy", L"ic_obj_key", true},
                          Case{"not copied", L"ic_row_key", false}}) {
        SCOPED_TRACE(c.name);
        Versioning v(SqlServerForm);
        v.ChainColumns(Chains().at(10));
        // Must come before Version, whose general rule for 'IsIdentity' answers with no rows. The
        // header table keeps that general answer and so is copied without a SET.
        v.deployer.sql().When(L"OBJECT_ID(N'dbo.vq_index_col_v')").Column(L"name", "varchar").Row({c.identity});
        if (c.copyFails)
            v.deployer.sql().When(L"INSERT INTO dbo.vq_index_col_v").Error("23000", L"Violation of PRIMARY KEY", 2627);
        std::string error = "no error";
        try {
            v.Version(42, L"fact_orders_ix", 10);
        } catch (const Deployment::DeploymentError& e) {
            error = e.what();
        }
        std::vector<std::wstring> expected = SequenceDraw(SqlServerForm);
        const auto header = CopyStatements(SqlServerForm, Chains().at(10)[0], 42);
        expected.insert(expected.end(), header.begin(), header.end());
        expected.insert(expected.end(), {CatalogRead(SqlServerForm, L"vq_index_col"), IdentityRead(L"vq_index_col")});
        const bool under = std::wstring(c.identity) != L"ic_row_key";
        if (under)
            expected.push_back(L"SET IDENTITY_INSERT dbo.vq_index_col_v ON");
        expected.push_back(copy);
        // Expected in the failing case as well: SQL Server allows IDENTITY_INSERT to be on for one
        // table at a time in a session, so leaving it on would hinder a later copy on the same
        // connection.
        if (under)
            expected.push_back(L"SET IDENTITY_INSERT dbo.vq_index_col_v OFF");
        // A failed copy ends in a DeploymentError before the record is reached, so the log then
        // closes with the OFF statement.
        if (!c.copyFails)
            expected.push_back(VersionRecord(SqlServerForm, 42, L"fact_orders_ix", 10));
        EXPECT_EQ(v.Sent(), expected);
        EXPECT_THAT(error, c.copyFails ? StartsWith("Deployment error: Invalid metadata: Unable to version "
                                                    "vq_index_col.\n")
                                       : StartsWith("no error"));
    }
}

TEST(ObjectVersioningRecorded, AFailingCopyEndsTheDeployment)
{
    Versioning v(SqlServerForm);
    v.ChainColumns(Chains().at(7));
    // Fails the second table of the chain, so that one copy has already succeeded when the error
    // arises. Unlike a missing key column, which is a message to the view, a database error is
    // thrown.
    v.deployer.sql()
        .When(L"INSERT INTO dbo.vq_stage_col_v")
        .Error("42S02", L"Invalid object name 'vq_stage_col_v'.", 208);
    try {
        v.Version(42, L"stage_sales", 7);
        ADD_FAILURE() << "no error";
    } catch (const Deployment::DeploymentError& error) {
        EXPECT_EQ(error.Code(), 9);
        EXPECT_THAT(error.what(), StartsWith("Deployment error: Invalid metadata: Unable to version vq_stage_col.\n"));
        // The database's own message must survive inside the deployment error, after the line that
        // names the table.
        EXPECT_THAT(error.what(), ::testing::HasSubstr("Invalid object name 'vq_stage_col_v'."));
    }
    const auto sent = v.Sent();
    // Nothing is sent after the failing insert: the remaining tables of the chain are not read and
    // no version record is written. The twin has no identity here, so there is no IDENTITY_INSERT
    // to set off either.
    EXPECT_THAT(sent.back(), StartsWith(L"INSERT INTO dbo.vq_stage_col_v"));
    EXPECT_THAT(v.log.lines, ::testing::Contains(StartsWith(L"Suffered an error executing an SQL statement: ")));
}

}  // namespace object_versioning_recorded
}  // namespace Orvalin::KelCli
