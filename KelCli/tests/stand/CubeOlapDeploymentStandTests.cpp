// The real program deploys the application OLAP 1 twice on a copy of the
// repository the program's "repository create" made for the run, in each
// RDBMS form:
// the database-link load table's texts are rebuilt from its connection, cube
// and OLAP references carry the destination's keys (or NULL for what the
// repository lacks), the attribute keys collected during the run are set,
// the virtual cube's dimensions get their source dimensions, and the cube
// and OLAP databases are made once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using ::testing::HasSubstr;

TEST(CubeOlapDeploymentStandProgram, TwoDeploymentsResolveKeysAndMakeEachDatabaseOnce)
{
    const Stand::StandInfo& info = Stand::Stand();
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);

        // The source connection the load table reads through is the
        // destination's own.
        Stand::OdbcConnection check(form.dsn, info.user, info.password);
        const std::wstring p = form.teradata ? form.database + L"." : L"";
        check.Execute(L"INSERT INTO " + p +
                      L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900001, 'olap_src', 11)");
        check.Execute(L"INSERT INTO " + p +
                      L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_host_id, dc_dblink_id, dc_database_id) "
                      L"VALUES (900001, 'olap_src', 'D', 'SQLNCLI', 'SRCLINK', 'Sales')");

        const std::string folder =
            Utf16ToUtf8(Testing::GeneratedApplicationFolder("OLAP_1", Testing::ApplicationFormFolder(form)));
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const auto deployed = KelCommandTest::RunOnStand(
                form, {"deployment", "deploy", "--app-dir", folder, "--app-number", "OLAP", "--app-version", "1",
                       "--def-load-type", "hostscript", "--kel-user-name", "jane"});
            EXPECT_THAT(deployed.out, HasSubstr("Deploying the application succeeded")) << deployed.out << deployed.err;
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
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
