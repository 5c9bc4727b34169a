// The real program deploys applications onto a copy of the repository the
// program's "repository create" made for the run, in each RDBMS form. OLAP 1,
// first without the connection it expects, which it names, then twice with
// it: its load table has no columns, which no RDBMS takes, and is refused
// before its DDL, the one failed target object of each run; the
// database-link load table's texts are rebuilt from its connection,
// cube and OLAP references carry the destination's keys (or NULL for what
// the repository lacks), the attribute keys collected during the run are
// set, the virtual cube's dimensions get their source dimensions, and the
// cube and OLAP databases are made once. The sample XML application twice:
// every table with every column, UI properties of 40,000 characters whole,
// and the same rows after each. A parameter
// twice, as Parameter_Exists says, and a statement the repository refuses,
// which fails the deployment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using ::testing::HasSubstr;
using ::testing::Not;

// A folder of the test's own for the form, emptied first.
std::filesystem::path FormFolder(const StandForm& form, const std::string& name)
{
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / (name + "_" + form.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The status the latest deployment left in its application record.
std::wstring LatestApplicationStatus(Stand::OdbcConnection& check, const std::wstring& p)
{
    return check
        .Scalar(L"SELECT ap_status FROM " + p + L"vq_app WHERE ap_app_key = (SELECT MAX(ap_app_key) FROM " + p +
                L"vq_app)")
        .value_or(L"(null)");
}

// What the sample XML application leaves in the repository: the rows of
// each table it writes, and the attribute values with what they belong to
// (a column's by its name, "(none)" for a column that is not there).
std::vector<std::wstring> SampleMartRows(Stand::OdbcConnection& check, const std::wstring& p)
{
    std::vector<std::wstring> rows;
    for (const wchar_t* table : {L"vq_obj_object",
                                 L"vq_load_tab",
                                 L"vq_load_col",
                                 L"vq_stage_tab",
                                 L"vq_stage_col",
                                 L"vq_dim_tab",
                                 L"vq_dim_col",
                                 L"vq_fact_tab",
                                 L"vq_fact_col",
                                 L"vq_view_tab",
                                 L"vq_view_col",
                                 L"vq_normal_tab",
                                 L"vq_normal_col",
                                 L"vq_index_header",
                                 L"vq_index_col",
                                 L"vq_table_attributes",
                                 L"vq_ext_prop_value",
                                 L"vq_source_mapping_tab",
                                 L"vq_source_mapping_col",
                                 L"vq_table_joins",
                                 L"vq_obj_pro_map",
                                 L"vq_object_attributes",
                                 L"vq_column_attributes"})
        rows.push_back(std::wstring(table) + L" " +
                       check.Scalar(L"SELECT COUNT(*) FROM " + p + table).value_or(L"(null)"));
    const auto add = [&](const std::wstring& sql) {
        for (const Stand::Row& row : check.Query(sql)) {
            std::wstring text;
            for (const auto& value : row)
                text += L"|" + value.value_or(L"(none)");
            rows.push_back(text);
        }
    };
    add(L"SELECT oo_name, oat_att_type, oat_att_values_json FROM " + p + L"vq_object_attributes JOIN " + p +
        L"vq_obj_object ON oo_obj_key = oat_obj_key ORDER BY oo_name, oat_att_type");
    add(L"SELECT oo_name, dc_col_name, ca_att_type, ca_att_values_json FROM " + p + L"vq_column_attributes JOIN " + p +
        L"vq_obj_object ON oo_obj_key = ca_obj_key LEFT JOIN " + p +
        L"vq_dim_col ON dc_obj_key = ca_obj_key AND dc_col_key = ca_col_key ORDER BY oo_name, dc_col_name");
    return rows;
}

// The UI property documents a load table and a column of the sample XML
// application get when each has the field "note" of the text, as the
// repository stores them.
const std::string LoadTablePropertiesHead =
    R"({"uiConfigFields":[{"name":"commitInterval","value":10000},{"name":"encoding","value":"UTF-8"},)"
    R"({"name":"note","value":")";
const std::string ColumnPropertiesHead =
    R"({"uiConfigFields":[{"name":"width","value":12},{"name":"scale","value":1.5},{"name":"note","value":")";
const std::string PropertiesTail = R"("}]})";

// A note that fills a document that begins with `head` to the 40,000
// characters its column holds, more than one string literal of Oracle or
// Teradata holds.
std::string LongNote(const std::string& head)
{
    const std::string start = "it's ";
    return start + std::string(40000 - head.size() - start.size() - PropertiesTail.size(), 'n');
}

// The sample XML application, in the test's folder, with a long note in the
// UI properties of its load table and of a column.
std::filesystem::path SampleMartWithLongNotes()
{
    std::string xml;
    {
        std::ifstream in(Utf16ToUtf8(Testing::SampleMartXml()), std::ios::binary);
        xml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const auto& [field, head] :
         {std::pair<std::string, const std::string*>{"<uiConfigField name=\"encoding\">\"UTF-8\"</uiConfigField>",
                                                     &LoadTablePropertiesHead},
          std::pair<std::string, const std::string*>{"<uiConfigField name=\"scale\">1.5</uiConfigField>",
                                                     &ColumnPropertiesHead}}) {
        const std::size_t at = xml.find(field);
        EXPECT_NE(at, std::string::npos) << field;
        if (at != std::string::npos)
            xml.insert(at + field.size(), "<uiConfigField name=\"note\">" + LongNote(*head) + "</uiConfigField>");
    }
    const auto path = std::filesystem::path(KelTest::ScratchFolder()) / "SampleMartLongNotes.xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << xml;
    return path;
}

// The sample XML application, its metadata only: not a statement fails,
// and every table and index has each of its columns; the UI properties of
// 40,000 characters its load table and a column carry are stored whole.
// Deployed again, it replaces each of its objects and leaves the rows the
// first deployment left. Its targets cannot be made on the stand: they lie in the databases
// SalesDW and Lake beside the data warehouse's (names of three parts, which
// one PostgreSQL database cannot hold), and its column types and indexes are
// written for SQL Server (identity(0,1), datetime, CLUSTERED), which an
// Oracle or Teradata data warehouse refuses as well.
void ExpectTheSampleMartTwiceWithItsColumns(const StandForm& form, Stand::OdbcConnection& check, const std::wstring& p)
{
    const auto options = Testing::MetadataOnlyOptions();
    const auto application = SampleMartWithLongNotes();
    std::vector<std::wstring> firstRows;
    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        const auto deployed = KelCommandTest::RunOnStand(
            form, {"deployment", "deploy", "--xml-file-name", application.string(), "--dest-con-name", "DataWarehouse",
                   "--options-location", "xml", "--options-file-name", options.string()});
        EXPECT_THAT(deployed.out, HasSubstr("\nDeploying the application succeeded\n")) << deployed.out << deployed.err;
        EXPECT_THAT(deployed.out, Not(HasSubstr("failed on the metadata repository"))) << deployed.out;
        EXPECT_EQ(LatestApplicationStatus(check, p), L"Completed");
        const struct {
            const wchar_t* object;
            const wchar_t* table;
            const wchar_t* prefix;
            const wchar_t* columns;
        } objects[] = {
            {L"load_customer", L"vq_load_col", L"lc", L"3"},
            {L"stage_customer", L"vq_stage_col", L"sc", L"2"},
            {L"stage_customer_dv", L"vq_stage_col", L"sc", L"3"},
            {L"dim_customer", L"vq_dim_col", L"dc", L"8"},
            {L"fact_sales", L"vq_fact_col", L"fc", L"3"},
            {L"view_customer", L"vq_view_col", L"vc", L"2"},
            {L"hub_customer", L"vq_normal_col", L"nc", L"3"},
            {L"sat_customer", L"vq_normal_col", L"nc", L"4"},
            {L"dim_customer_idx_0", L"vq_index_col", L"ic", L"1"},
            {L"dim_customer_idx_A", L"vq_index_col", L"ic", L"2"},
        };
        for (const auto& o : objects) {
            const std::wstring key =
                std::wstring(o.prefix) + (std::wstring(o.prefix) == L"ic" ? L"_index_key" : L"_obj_key");
            EXPECT_EQ(check
                          .Scalar(L"SELECT COUNT(*) FROM " + p + o.table + L" JOIN " + p + L"vq_obj_object ON " + key +
                                  L" = oo_obj_key WHERE oo_name = '" + o.object + L"'")
                          .value_or(L""),
                      o.columns)
                << Utf16ToUtf8(o.object);
        }
        EXPECT_EQ(check.Scalar(L"SELECT oat_att_values_json FROM " + p + L"vq_object_attributes JOIN " + p +
                               L"vq_obj_object ON oo_obj_key = oat_obj_key WHERE oo_name = 'load_customer'"),
                  Utf8ToUtf16(LoadTablePropertiesHead + LongNote(LoadTablePropertiesHead) + PropertiesTail));
        EXPECT_EQ(check.Scalar(L"SELECT ca_att_values_json FROM " + p + L"vq_column_attributes JOIN " + p +
                               L"vq_obj_object ON oo_obj_key = ca_obj_key WHERE oo_name = 'dim_customer'"),
                  Utf8ToUtf16(ColumnPropertiesHead + LongNote(ColumnPropertiesHead) + PropertiesTail));
        const std::vector<std::wstring> rows = SampleMartRows(check, p);
        if (run == 1)
            firstRows = rows;
        else
            EXPECT_EQ(rows, firstRows);
    }
}

// The application of the README, deployed twice: its parameter is added,
// then the one there renamed, as Parameter_Exists says by default. A
// version whose statement the repository refuses fails, naming it.
void ExpectAParameterTwiceAndARefusedStatement(const StandForm& form, Stand::OdbcConnection& check,
                                               const std::wstring& p)
{
    const auto folder = FormFolder(form, "sales");
    for (const wchar_t* version : {L"1", L"2"}) {
        const std::wstring v(version);
        Testing::WriteApplicationFile(folder / ("app_id_SALES_" + Utf16ToUtf8(v) + ".vqt"),
                                      {L"SALES", v, L"8610", L"Sales", L"A small application",
                                       form.name == "Oracle" ? L"O"
                                       : form.teradata       ? L"T"
                                                             : L"S",
                                       L"8.6.1.0", L"8006001000"});
        for (const char* kind : {"del", "ext", "con"})
            Testing::WriteApplicationFile(folder / ("app_" + std::string(kind) + "_SALES_" + Utf16ToUtf8(v) + ".vqt"),
                                          {});
        Testing::WriteApplicationFile(folder / ("app_obj_SALES_" + Utf16ToUtf8(v) + ".vqt"), {L"53;1;sales_region"});
    }
    Testing::WriteApplicationFile(
        folder / "app_data_SALES_1.vqt",
        {L"_VQ&SQL_ sales_region_VQ&PARAMETER_INSERT INTO _VQ&DATABASE_dss_parameter (dss_parameter_name, "
         L"dss_parameter_value) VALUES ('sales_region', 'North');"});
    Testing::WriteApplicationFile(folder / "app_data_SALES_2.vqt",
                                  {L"_VQ&SQL_ UPDATE _VQ&DATABASE_dss_parameter SET dss_region = 'South';"});
    const auto deploy = [&](const char* version) {
        return KelCommandTest::RunOnStand(form, {"deployment", "deploy", "--app-dir", folder.string() + "/",
                                                 "--app-number", "SALES", "--app-version", version});
    };
    const auto first = deploy("1");
    EXPECT_TRUE(
        KelCommandTest::ReportedInMessages(first.out, "Adding Parameter sales_region", "Updating Metadata....."))
        << first.out << first.err;
    EXPECT_THAT(first.out, HasSubstr("\nDeploying the application succeeded\n"));
    const auto second = deploy("1");
    EXPECT_TRUE(KelCommandTest::ReportedInMessages(
        second.out, "Existing Parameter sales_region has been renamed to sales_region_1", "Updating Metadata....."))
        << second.out << second.err;
    EXPECT_THAT(second.out, HasSubstr("\nDeploying the application succeeded\n"));
    EXPECT_EQ(check
                  .Scalar(L"SELECT COUNT(*) FROM " + p +
                          L"dss_parameter WHERE dss_parameter_name IN ('sales_region', 'sales_region_1') AND "
                          L"dss_parameter_value = 'North'")
                  .value_or(L""),
              L"2");
    EXPECT_EQ(LatestApplicationStatus(check, p), L"Completed");

    const auto refused = deploy("2");
    // The statement as it ran: on Teradata the repository's database in
    // place of the token.
    const std::string table = (form.teradata ? Utf16ToUtf8(form.database) + "." : "") + "dss_parameter";
    EXPECT_THAT(refused.out, HasSubstr("[UPDATE " + table + " SET dss_region = 'South']")) << refused.out;
    EXPECT_THAT(refused.out, HasSubstr("[1 statements failed on the metadata repository.]"));
    EXPECT_THAT(refused.out, HasSubstr("\nAn error occurred. Deploying the application failed: 1 repository statement "
                                       "and 0 target objects failed\n"));
    EXPECT_THAT(refused.out, HasSubstr("Record: \"Summary Affected Jobs\"")) << "the six records are written still";
    EXPECT_EQ(LatestApplicationStatus(check, p), L"Partial Install");
}

// A deployment of OLAP 1 fails only for its load table, which has no
// columns: refused before its DDL, saying why.
void ExpectOnlyTheLoadTableRefused(const KelTest::ProgramResult& deployed)
{
    EXPECT_THAT(deployed.out, HasSubstr("\nAn error occurred. Deploying the application failed: 0 repository "
                                        "statements and 1 target object failed\n"))
        << deployed.out << deployed.err;
    EXPECT_THAT(deployed.out, HasSubstr(".load_orders has no columns and cannot be created.]")) << deployed.out;
}

TEST(CubeOlapDeploymentStandProgram, TwoDeploymentsResolveKeysAndMakeEachDatabaseOnce)
{
    const Stand::StandInfo& info = Stand::Stand();
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);

        const std::string folder =
            Utf16ToUtf8(Testing::GeneratedApplicationFolder("OLAP_1", Testing::ApplicationFormFolder(form)));
        const std::vector<std::string> deployOlap{"deployment",      "deploy",     "--app-dir",       folder,
                                                  "--app-number",    "OLAP",       "--app-version",   "1",
                                                  "--def-load-type", "hostscript", "--kel-user-name", "jane"};
        // Without the connection: its references are left NULL and named.
        const auto unconnected = KelCommandTest::RunOnStand(form, deployOlap);
        ExpectOnlyTheLoadTableRefused(unconnected);
        for (const char* name : {"load_orders", "Sales Cube", "Stock Cube", "Virtual Cube"})
            EXPECT_TRUE(KelCommandTest::ReportedInMessages(unconnected.out, name,
                                                           "**Missing object** Object name olap_src could not be "
                                                           "found."))
                << name << unconnected.out;
        EXPECT_THAT(unconnected.out + unconnected.err, Not(HasSubstr("null object")));

        // The source connection the load table reads through is the
        // destination's own.
        Stand::OdbcConnection check(form.dsn, info.user, info.password);
        const std::wstring p = form.teradata ? form.database + L"." : L"";
        check.Execute(L"INSERT INTO " + p +
                      L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900001, 'olap_src', 11)");
        check.Execute(L"INSERT INTO " + p +
                      L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_host_id, dc_dblink_id, dc_database_id) "
                      L"VALUES (900001, 'olap_src', 'D', 'SQLNCLI', 'SRCLINK', 'Sales')");

        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const auto deployed = KelCommandTest::RunOnStand(form, deployOlap);
            ExpectOnlyTheLoadTableRefused(deployed);
            EXPECT_THAT(deployed.out, HasSubstr("\t\tField \"Fatal Error\" -> []")) << deployed.out;
            // A failed statement is reported under its own text: none fails,
            // the second run replacing every object, the virtual cube too.
            for (const char* statement : {"INSERT", "UPDATE", "DELETE"})
                EXPECT_THAT(deployed.out, ::testing::Not(HasSubstr(std::string("_Value0\" -> [") + statement)))
                    << deployed.out;
        }

        const auto value = [&](const std::wstring& sql) { return check.Scalar(sql).value_or(L"(null)"); };
        const auto key = [&](const std::wstring& name) {
            return value(L"SELECT oo_obj_key FROM " + p + L"vq_obj_object WHERE oo_name = '" + name + L"'");
        };

        // The load table reads through its connection; the quote of the
        // schema is stored once.
        const std::wstring loadTable = L" FROM " + p + L"vq_load_tab WHERE lt_table_name = 'load_orders'";
        EXPECT_EQ(value(L"SELECT lt_connect_key" + loadTable), L"900001");
        EXPECT_EQ(value(L"SELECT lt_view_table" + loadTable), L"o'neil.orders,x.lines");
        // Nothing reached its target, the repository's own database in the
        // form's dress.
        EXPECT_EQ(value(L"SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE tablename = 'load_orders'"), L"0");
        EXPECT_EQ(value(L"SELECT lt_from_table" + loadTable),
                  form.name == "SQL Server"
                      ? L"[SRCLINK].[Sales].o'neil.orders orders,[SRCLINK].[Sales].x.lines x.lines"
                      : L"o'neil.orders@SRCLINK orders,x.lines@SRCLINK");

        // The virtual cube replaced keeps one row of each of its own.
        const std::wstring virtualCube = key(L"Virtual Cube");
        EXPECT_EQ(value(L"SELECT COUNT(*) FROM " + p + L"vq_obj_object WHERE oo_name = 'Virtual Cube'"), L"1");
        EXPECT_EQ(value(L"SELECT COUNT(*) FROM " + p + L"vq_cube_tab WHERE ct_obj_key = " + virtualCube), L"1");
        EXPECT_EQ(value(L"SELECT COUNT(*) FROM " + p + L"vq_cube_dim WHERE cd_obj_key = " + virtualCube), L"3");
        EXPECT_EQ(value(L"SELECT COUNT(*) FROM " + p + L"vq_cube_hie WHERE ch_obj_key = " + virtualCube), L"1");

        // Cube references, the virtual cube's source dimensions, one cube
        // database.
        EXPECT_EQ(value(L"SELECT COUNT(*) FROM " + p + L"vq_cube_db"), L"1");
        const std::wstring cubeDb = value(L"SELECT cdb_db_key FROM " + p + L"vq_cube_db WHERE cdb_db_name = 'Cube DB'");
        EXPECT_EQ(value(L"SELECT COUNT(*) FROM " + p + L"vq_cube_tab WHERE ct_db_key = " + cubeDb), L"3");
        EXPECT_EQ(value(L"SELECT ch_dim_key FROM " + p + L"vq_cube_hie WHERE ch_hie_key = 7201"), L"7101");
        EXPECT_EQ(value(L"SELECT ch_src_hie_key FROM " + p + L"vq_cube_hie WHERE ch_hie_key = 7221"), L"7201");
        EXPECT_EQ(value(L"SELECT ch_src_dim_key FROM " + p + L"vq_cube_hie WHERE ch_hie_key = 7221"), L"0");
        EXPECT_EQ(value(L"SELECT ct_src_key FROM " + p + L"vq_cube_tab WHERE ct_cube_name = 'Virtual Cube'"),
                  key(L"Sales Cube"));
        const auto source = [&](int dimension) {
            return value(L"SELECT cd_src_dim_key FROM " + p + L"vq_cube_dim WHERE cd_dim_key = " +
                         std::to_wstring(dimension));
        };
        EXPECT_EQ(source(7121), L"7101");
        EXPECT_EQ(source(7122), L"7102");
        EXPECT_EQ(source(7123), L"(null)");

        // OLAP references, the attribute keys set after the data, one OLAP
        // database.
        EXPECT_EQ(value(L"SELECT COUNT(*) FROM " + p + L"vq_olap_db"), L"1");
        EXPECT_EQ(value(L"SELECT om_src_key FROM " + p + L"vq_olap_mgp WHERE om_mgp_key = 7501"),
                  value(L"SELECT odb_db_key FROM " + p + L"vq_olap_db WHERE odb_db_name = 'Olap DB'"));
        EXPECT_EQ(value(L"SELECT ocd_dim_key FROM " + p + L"vq_olap_cube_dim WHERE ocd_cube_dim_key = 7601"),
                  key(L"Geo Dim"));
        EXPECT_EQ(value(L"SELECT ocd_dim_key FROM " + p + L"vq_olap_cube_dim WHERE ocd_cube_dim_key = 7602"),
                  L"(null)");
        EXPECT_EQ(value(L"SELECT omm_mgp_key FROM " + p + L"vq_olap_mgp_mea WHERE omm_mea_key = 7801"), L"7501");
        const std::wstring action = L" FROM " + p + L"vq_olap_cube_act WHERE oca_act_key = 7701";
        EXPECT_EQ(value(L"SELECT oca_target_att_key" + action), L"7301");
        EXPECT_EQ(value(L"SELECT oca_target_dim_key" + action), L"7601");
        EXPECT_EQ(value(L"SELECT oca_target_hie_key" + action), L"(null)");
        const std::wstring attribute = L" FROM " + p + L"vq_olap_dim_att WHERE oda_att_key = 7301";
        EXPECT_EQ(value(L"SELECT oda_name_column_key" + attribute), L"7401");
        EXPECT_EQ(value(L"SELECT oda_key_column_key" + attribute), L"7402");
        EXPECT_EQ(value(L"SELECT oda_order_by_att_key" + attribute), L"7302");

        ExpectTheSampleMartTwiceWithItsColumns(form, check, p);
        ExpectAParameterTwiceAndARefusedStatement(form, check, p);
        // Nothing these deployments sent SQL Server depends on the login's
        // language or reads an identity outside the request that made it.
        EXPECT_THAT(Stand::SqlServerSessionDependence(), ::testing::IsEmpty());
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
