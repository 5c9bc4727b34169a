// The steps of a deployment run that follow the application data, on the
// repository test stand in each form: database-link load tables rebuilt from
// their connections, the source dimensions of a virtual cube, the attribute
// column and order-by keys collected from OLAP references, and OLAP and cube
// databases made once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "KelCli/tests/stand/DeploymentStand.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Testing::DeploymentStand;
using ::testing::ElementsAre;

// Each test runs its whole scenario once per repository form. It empties the tables it uses,
// writes source rows by SQL, and fills the deployment model with the objects or references the
// step works from. It then calls the controller step and reads the stored columns back through the
// stand's check connection. The rows and the model must both be in place before the call, and the
// keys in one must agree with those in the other. The view attached to the controller collects
// progress lines, which show how many items a step went through, including those it left
// unchanged.
const testing::Environment* const LoadTableStepsFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// The result stays optional so that callers can turn an absent value into the text (null) and
// compare it like any other.
std::optional<std::wstring> StoredText(const DeploymentStand& stand, const std::wstring& sql)
{
    return stand.check.Scalar(sql);
}

TEST(LoadTableReconnectionStand, DatabaseLinkLoadTablesGetTheirTextsWithAQuoteStoredOnce)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        // The progress lines are kept.
        Deployment::Testing::ScriptedView view;
        // The view is created inside the loop, so the progress list compared at the end starts
        // empty for each form.
        stand.controller.SetView(&view);
        const std::wstring& p = stand.prefix;
        stand.Execute(L"DELETE FROM " + p + L"vq_load_tab");
        // Only 9101 has type D. Its link SRC1 appears in the expected texts of every form, but its
        // database Sales only in SQL Server's.
        stand.Execute(L"INSERT INTO " + p +
                      L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_host_id, dc_dblink_id, dc_database_id) "
                      L"VALUES (9101, 'src_d', 'D', 'SQLNCLI', 'SRC1', 'Sales'), (9102, 'src_o', 'O', 'x', 'L', "
                      L"'B')");
        // 8101 is rebuilt; 8102 is another load type, 8103 reads through a
        // connection of another type, 8104 has no connection, 8105 no view.
        stand.Execute(L"INSERT INTO " + p +
                      L"vq_load_tab (lt_obj_key, lt_table_name, lt_type, lt_connect_key, lt_source_schema, "
                      L"lt_source_table, lt_view_name, lt_view_table, lt_from_table) VALUES "
                      L"(8101, 'load_a', 'D', 9101, 'o''neil', 'orders,x.lines,', 'v_a', 'old', 'old'), "
                      L"(8102, 'load_b', 'O', 9101, 's', 't', 'v', 'old', 'old'), "
                      L"(8103, 'load_c', 'D', 9102, 's', 't', 'v', 'old', 'old'), "
                      L"(8104, 'load_d', 'D', NULL, 's', 't', 'v', 'old', 'old'), "
                      L"(8105, 'load_e', 'D', 9101, 's', 't', NULL, 'old', 'old')");
        // The key advances in step with the names, so load_a gets 8101 and load_e 8105, matching
        // the rows inserted above.
        int key = 8101;
        for (const wchar_t* name : {L"load_a", L"load_b", L"load_c", L"load_d", L"load_e"}) {
            stand.model.AddApplicationObject(key, 8, name).NewKey = key;
            ++key;
        }
        // This object of another type shares key 8101 with load_a. The five progress lines
        // expected below show that it is not counted as a load table.
        stand.model.AddApplicationObject(1, 5, L"a_fact").NewKey = 8101;

        stand.controller.ReconnectLoadTables();

        // Both columns are read as one text, so a row the step left alone reads "old | old".
        const auto texts = [&](int loadTable) {
            const std::wstring where = L" FROM " + p + L"vq_load_tab WHERE lt_obj_key = " + std::to_wstring(loadTable);
            return StoredText(stand, L"SELECT lt_view_table" + where).value_or(L"(null)") + L" | " +
                   StoredText(stand, L"SELECT lt_from_table" + where).value_or(L"(null)");
        };
        // The source list 'orders,x.lines,' gives two entries, and the trailing comma adds none.
        // The entry orders has no schema and takes o'neil from the row, while x.lines keeps its
        // own x. Each entry as written then follows its full name as the alias.
        const std::wstring from = form.name == "SQL Server"
                                      ? L"[SRC1].[Sales].o'neil.orders orders,[SRC1].[Sales].x.lines x.lines"
                                      : L"o'neil.orders@SRC1 orders,x.lines@SRC1 x.lines";
        // The view list holds the same schema-qualified names, without link or alias. The quote,
        // doubled in the SQL literal, is stored once.
        EXPECT_EQ(texts(8101), L"o'neil.orders,x.lines | " + from);
        for (const int unchanged : {8102, 8103, 8104})
            EXPECT_EQ(texts(unchanged), L"old | old");
        // Without a view name the view list is emptied.
        EXPECT_EQ(StoredText(stand, L"SELECT lt_from_table FROM " + p + L"vq_load_tab WHERE lt_obj_key = 8105"),
                  form.name == "SQL Server" ? L"[SRC1].[Sales].s.t t" : L"s.t@SRC1");
        // Counting rows that still hold 'old' gives 0 whether the emptied column reads back as
        // NULL or as zero-length text, which Oracle does not tell apart.
        EXPECT_EQ(StoredText(stand, L"SELECT COUNT(*) FROM " + p +
                                        L"vq_load_tab WHERE lt_obj_key = 8105 AND lt_view_table = 'old'"),
                  L"0");
        // The counter covers all five load tables, although only 8101 and 8105 were rebuilt.
        EXPECT_THAT(view.Progress(),
                    ElementsAre(L"Regenerated 1 load table connections", L"Regenerated 2 load table connections",
                                L"Regenerated 3 load table connections", L"Regenerated 4 load table connections",
                                L"Regenerated 5 load table connections"));
    }
}

TEST(CubeStepsStand, VirtualCubeSourceDimensionsAndDatabasesMadeOnce)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        // The progress lines are kept.
        Deployment::Testing::ScriptedView view;
        stand.controller.SetView(&view);
        const std::wstring& p = stand.prefix;
        // Emptying the tables lets the test use fixed dimension keys and count all of vq_cube_db
        // at the end.
        for (const wchar_t* table : {L"vq_cube_tab", L"vq_cube_dim", L"vq_cube_db", L"vq_olap_db"})
            stand.Execute(L"DELETE FROM " + p + table);
        const int a = stand.InsertObject(L"Cube A", 15);
        const int b = stand.InsertObject(L"Cube B", 15);
        const int virt = stand.InsertObject(L"Cube V", 16);
        // The cube list names Cube A twice, once after a space, and the repeat must not disturb
        // the matching.
        stand.Execute(L"INSERT INTO " + p + L"vq_cube_tab (ct_obj_key, ct_cube_name, ct_attributes) VALUES (" +
                      std::to_wstring(virt) + L", 'Cube V', 'Cube A,Cube B, Cube A')");
        const auto dimension = [&](int key, int cube, const wchar_t* name) {
            stand.Execute(L"INSERT INTO " + p + L"vq_cube_dim (cd_dim_key, cd_obj_key, cd_dim_name) VALUES (" +
                          std::to_wstring(key) + L", " + std::to_wstring(cube) + L", '" + name + L"')");
        };
        dimension(501, a, L"Time");
        dimension(502, b, L"TIME");
        dimension(503, b, L"Product");
        dimension(601, virt, L"time");
        dimension(602, virt, L"Product");
        dimension(603, virt, L"Region");
        // The model key 1 differs from the repository key. NewKey carries the latter, under which
        // the cube's rows were inserted.
        auto& cube = stand.model.AddApplicationObject(1, 16, L"Cube V");
        cube.NewKey = virt;

        stand.controller.ResolveVirtualCubeDimensions();

        const auto source = [&](int key) {
            return StoredText(stand, L"SELECT cd_src_dim_key FROM " + p + L"vq_cube_dim WHERE cd_dim_key = " +
                                         std::to_wstring(key))
                .value_or(L"(null)");
        };
        // Names match in any letter case, so "time" fits both 501 and 502. The expected source is
        // 501, from the cube listed first.
        EXPECT_EQ(source(601), L"501");
        EXPECT_EQ(source(602), L"503");
        // No source cube has a Region dimension, so its key stays null.
        EXPECT_EQ(source(603), L"(null)");
        // Dimensions of the source cubes themselves get no source key.
        EXPECT_EQ(source(501), L"(null)");
        // Progress counts cubes, not dimensions: one line for three dimensions.
        EXPECT_THAT(view.Progress(), ElementsAre(L"Resolved 1 cube dimension keys"));

        // A database name not found is made once, with the name as its
        // description; a name in any letter case finds it again.
        const std::wstring olap = stand.controller.FindOrCreateOlapDatabase(L"Olap's DB");
        EXPECT_EQ(stand.controller.FindOrCreateOlapDatabase(L"OLAP'S db"), olap);
        EXPECT_EQ(StoredText(stand, L"SELECT COUNT(*) FROM " + p + L"vq_olap_db WHERE odb_description = 'Olap''s DB'"),
                  L"1");
        const std::int32_t cubeDb = stand.controller.FindOrCreateCubeDatabase(L"Cube DB");
        EXPECT_GT(cubeDb, 0);
        EXPECT_EQ(stand.controller.FindOrCreateCubeDatabase(L"cube db"), cubeDb);
        // The whole table is counted, so a second row under any spelling would fail here.
        EXPECT_EQ(StoredText(stand, L"SELECT COUNT(*) FROM " + p + L"vq_cube_db"), L"1");
    }
}

TEST(OlapAttributeStepsStand, CollectedArgumentsSetColumnAndOrderByKeys)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        // The progress lines are kept.
        Deployment::Testing::ScriptedView view;
        stand.controller.SetView(&view);
        const std::wstring& p = stand.prefix;
        for (const wchar_t* table : {L"vq_olap_dim_att", L"vq_olap_dim_att_src"})
            stand.Execute(L"DELETE FROM " + p + table);
        const int dim = stand.InsertObject(L"Dim Geo", 24);
        const std::wstring d = std::to_wstring(dim);
        // The second attribute has a dot in its own name, which the order-by reference below
        // depends on.
        stand.Execute(L"INSERT INTO " + p + L"vq_olap_dim_att (oda_att_key, oda_obj_key, oda_att_name) VALUES (71, " +
                      d + L", 'City'), (72, " + d + L", 'City.Order')");
        stand.Execute(L"INSERT INTO " + p +
                      L"vq_olap_dim_att_src (odas_src_key, odas_att_key, odas_obj_key, odas_column) VALUES (81, 71, " +
                      d + L", 'city_code'), (82, 71, " + d + L", 'city_name')");
        // A reference names the dimension, table, attribute, column and use, separated by dots.
        // Here city and CITY_CODE match City and city_code despite their letter case, giving
        // source key 81.
        stand.model.AddOlapSourceKeyStatement(L"Dim Geo.stage_geo.city.CITY_CODE.Key");
        stand.model.AddOlapSourceKeyStatement(L"Dim Geo.stage_geo.City.city_name.N");
        stand.model.AddOlapSourceKeyStatement(L"Dim Geo.stage_geo.City.city_name.v");
        // Everything after the third dot is the ordering attribute, so this gives City.Order, key
        // 72, rather than City.
        stand.model.AddOlapOrderKeyStatement(L"Dim Geo.stage_geo.City.City.Order");

        stand.controller.ApplyOlapAttributeKeys();

        const auto column = [&](const wchar_t* name) {
            return StoredText(stand, L"SELECT " + std::wstring(name) + L" FROM " + p +
                                         L"vq_olap_dim_att WHERE oda_att_key = 71")
                .value_or(L"(null)");
        };
        EXPECT_EQ(column(L"oda_key_column_key"), L"81");
        EXPECT_EQ(column(L"oda_name_column_key"), L"82");
        // The reference ending in a lower-case v leaves this column null, yet it is counted in the
        // progress lines.
        EXPECT_EQ(column(L"oda_value_column_key"), L"(null)");
        EXPECT_EQ(column(L"oda_order_by_att_key"), L"72");
        // Source keys are reported before order-by keys, each with a counter starting at 1.
        EXPECT_THAT(view.Progress(), ElementsAre(L"Updated 1 OLAP dimention attribute source keys",
                                                 L"Updated 2 OLAP dimention attribute source keys",
                                                 L"Updated 3 OLAP dimention attribute source keys",
                                                 L"Updated 1 OLAP dimention attribute order by keys"));
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
