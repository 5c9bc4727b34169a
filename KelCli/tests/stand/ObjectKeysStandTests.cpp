// Objects that a file-set application replaces keep their keys, on the
// repository test stand in each RDBMS form: the application's statements
// insert them again under the keys they had, with the values the application
// does not carry kept and written back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Deployment/DeployerRecords.h"
#include "KelCli/tests/stand/DeploymentStand.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandForms;
using Testing::DeploymentStand;

const testing::Environment* const KeysFreshRepository = Dao::Testing::FreshRepositoryForProgram();

// The key expressions of a form's object INSERT and of the rows after it.
struct KeyExpressions {
    std::wstring next;
    std::wstring current;
};

KeyExpressions KeyExpressionsOf(const StandForm& form)
{
    if (form.name == "Oracle")
        return {L"vq_obj_object_seq.nextval", L"vq_obj_object_seq.currval"};
    if (form.name == "Teradata")
        return {L"_VQ&OBJKEY_NEXT_", L"_VQ&OBJKEY_CURRENT_"};
    return {L"IDENT_CURRENT('vq_obj_object')+1", L"IDENT_CURRENT('vq_obj_object')"};
}

// The sample application's identification in a folder of its own, with the
// object list and the statements of a fact table with its column, a cube and
// a template.
class KeysApplication {
public:
    explicit KeysApplication(const StandForm& form) : m_folder(std::filesystem::path(KelTest::ScratchFolder()) / "keys")
    {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        std::filesystem::copy_file(
            std::filesystem::path(Testing::GeneratedApplicationFolder("SMPL_1", Testing::ApplicationFormFolder(form))) /
                "app_id_SMPL_1.vqt",
            m_folder / "app_id_SMPL_1.vqt");
        Write("obj", {L"5;501;fact_keys", L"15;502;cube_keys", L"4;503;tem_keys"});
        Write("del", {});
        Write("ext", {});
        Write("con", {});
        const KeyExpressions key = KeyExpressionsOf(form);
        // On SQL Server the keys are given under IDENTITY_INSERT.
        const bool sqlServer = form.name == "SQL Server";
        const auto keyed = [&](const wchar_t* table, const std::wstring& insert) {
            return sqlServer ? std::wstring(L"_VQ&SQL_ SET IDENTITY_INSERT ") + table + L" ON;\r\n" + insert +
                                   L"\r\n_VQ&SQL_ SET IDENTITY_INSERT " + table + L" OFF;"
                             : insert;
        };
        const auto object = [&](const wchar_t* name, int type) {
            return keyed(L"vq_obj_object",
                         L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_obj_object (oo_obj_key, oo_name, oo_type_key, "
                         L"oo_active) VALUES (" +
                             key.next + L", '" + name + L"', " + std::to_wstring(type) + L", 'Y');");
        };
        Write(
            "data",
            {object(L"fact_keys", 5),
             L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_fact_tab (ft_obj_key, ft_table_name) VALUES (" + key.current +
                 L", 'fact_keys');",
             keyed(L"vq_fact_col",
                   L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, "
                   L"fc_nulls_flag, fc_order) VALUES (" +
                       key.current + L", 50101, 'fact_keys_name', '" +
                       (form.name == "Oracle" ? L"varchar2(10)" : L"varchar(10)") + L"', 'Y', 1);"),
             object(L"cube_keys", 15),
             L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_cube_tab (ct_obj_key, ct_connect_key, ct_db_key, ct_src_key) "
             L"VALUES (" +
                 key.current + L", -1, 5, -1);",
             object(L"tem_keys", 4),
             L"_VQ&SQL_ INSERT INTO _VQ&DATABASE_vq_tem_header (th_obj_key, th_name) VALUES (" + key.current +
                 L", 'tem_keys');"});
    }
    ~KeysApplication() { std::filesystem::remove_all(m_folder); }

    std::wstring Directory() const { return m_folder.wstring() + L"/"; }

private:
    // A file of the set as the modelling product writes it: UTF-16 with the
    // byte-order mark, CR LF line ends.
    void Write(const std::string& kind, const std::vector<std::wstring>& lines) const
    {
        std::ofstream out(m_folder / ("app_" + kind + "_SMPL_1.vqt"), std::ios::binary);
        std::string bytes = "\xFF\xFE";
        for (const std::wstring& line : lines)
            for (const wchar_t c : line + L"\r\n") {
                bytes += static_cast<char>(c & 0xFF);
                bytes += static_cast<char>((c >> 8) & 0xFF);
            }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_folder;
};

std::wstring Value(const DeploymentStand& stand, const std::wstring& sql)
{
    return stand.check.Scalar(sql).value_or(L"(null)");
}

// The keys of the three objects that the application replaces.
struct SeededKeys {
    int fact = 0;
    int cube = 0;
    int tem = 0;
};

// What a first deployment and the work after it left: the three objects with
// routine keys of the fact table, a source mapping, a cube's keys and a
// default template of the template.
SeededKeys Seed(const DeploymentStand& seed)
{
    const std::wstring& p = seed.prefix;
    for (const wchar_t* sql :
         {L"vq_fact_tab WHERE ft_table_name = 'fact_keys'", L"vq_tem_header WHERE th_name = 'tem_keys'",
          L"vq_source_mapping_tab WHERE smt_table_name = 'sm_keys'", L"vq_cube_tab WHERE ct_obj_key > 0",
          L"vq_dbc_default_template WHERE ddt_connect_key = 9001"})
        seed.Execute(L"DELETE FROM " + p + sql);
    SeededKeys keys;
    keys.fact = seed.InsertObject(L"fact_keys", 5);
    keys.cube = seed.InsertObject(L"cube_keys", 15);
    keys.tem = seed.InsertObject(L"tem_keys", 4);
    seed.Execute(L"INSERT INTO " + p + L"vq_fact_tab (ft_obj_key, ft_table_name, ft_build_key, ft_get_key) VALUES (" +
                 std::to_wstring(keys.fact) + L", 'fact_keys', 12, 7)");
    seed.Execute(L"INSERT INTO " + p +
                 L"vq_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name) VALUES (77001, " +
                 std::to_wstring(keys.fact) + L", 'sm_keys')");
    seed.Execute(L"INSERT INTO " + p + L"vq_cube_tab (ct_obj_key, ct_connect_key, ct_db_key, ct_src_key) VALUES (" +
                 std::to_wstring(keys.cube) + L", 4, 2, 9)");
    seed.Execute(L"INSERT INTO " + p + L"vq_tem_header (th_obj_key, th_name) VALUES (" + std::to_wstring(keys.tem) +
                 L", 'tem_keys')");
    seed.Execute(L"INSERT INTO " + p +
                 L"vq_dbc_default_template (ddt_connect_key, ddt_table_type_key, ddt_template_key, "
                 L"ddt_operation_type) VALUES (9001, 5, " +
                 std::to_wstring(keys.tem) + L", 'C')");
    return keys;
}

// The repository after a deployment: every object under its key, the cube's
// connection and source back with the database key the application wrote,
// the template's default-template link written back.
void ExpectKeysKept(const DeploymentStand& stand, const SeededKeys& keys)
{
    const std::wstring& p = stand.prefix;
    for (const auto& [name, key] :
         {std::pair{L"fact_keys", keys.fact}, std::pair{L"cube_keys", keys.cube}, std::pair{L"tem_keys", keys.tem}})
        EXPECT_EQ(Value(stand, L"SELECT oo_obj_key FROM " + p + L"vq_obj_object WHERE oo_name = '" + name + L"'"),
                  std::to_wstring(key))
            << name;
    EXPECT_EQ(Value(stand, L"SELECT ft_obj_key FROM " + p + L"vq_fact_tab WHERE ft_table_name = 'fact_keys'"),
              std::to_wstring(keys.fact));
    const std::wstring cube = L" FROM " + p + L"vq_cube_tab WHERE ct_obj_key = " + std::to_wstring(keys.cube);
    EXPECT_EQ(Value(stand, L"SELECT ct_connect_key" + cube), L"4");
    EXPECT_EQ(Value(stand, L"SELECT ct_db_key" + cube), L"5");
    EXPECT_EQ(Value(stand, L"SELECT ct_src_key" + cube), L"9");
    EXPECT_EQ(Value(stand, L"SELECT COUNT(*) FROM " + p +
                               L"vq_dbc_default_template WHERE ddt_connect_key = 9001 AND ddt_template_key = " +
                               std::to_wstring(keys.tem)),
              L"1");
}

TEST(ObjectKeysStand, ReplacedObjectsKeepTheirKeysAndWhatTheApplicationDoesNotCarry)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        KeysApplication application(form);
        DeploymentStand seed(form, application.Directory());
        const std::wstring p = seed.prefix;
        const SeededKeys keys = Seed(seed);
        const int fact = keys.fact;
        const int cube = keys.cube;
        const int tem = keys.tem;

        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            DeploymentStand stand(form, application.Directory());
            // The stand's constructor empties the object registry: put the
            // objects back under their keys.
            for (const auto& [name, key, type] : {std::tuple{L"fact_keys", fact, 5}, std::tuple{L"cube_keys", cube, 15},
                                                  std::tuple{L"tem_keys", tem, 4}})
                stand.Execute(L"INSERT INTO " + p + L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (" +
                              std::to_wstring(key) + L", '" + name + L"', " + std::to_wstring(type) + L")");
            try {
                stand.controller.LoadFileSetApplication(L"SMPL", L"1");
                stand.controller.DeployFileSetApplication(L"SMPL", L"1", {});
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
                continue;
            }
            ExpectKeysKept(stand, keys);
            // The fact table's routine keys are kept on its entry for the
            // routine steps, its source mapping's key for the mapping's rows.
            const auto& objects = stand.model.GetApplicationObjects();
            ASSERT_EQ(objects.size(), 3u);
            EXPECT_EQ(objects[0].NewKey, fact);
            if (run == 1) {
                EXPECT_EQ(objects[0].SavedProcedureKeys, (Deployment::SavedKeys{12, std::nullopt, 7}));
            }
            EXPECT_EQ(stand.model.FindSourceMappingKey(L"SM_KEYS"),
                      run == 1 ? std::optional<int>(77001) : std::nullopt);
        }
    }
}

TEST(ObjectKeysStand, TheSampleXmlApplicationsDataVaultStageTableGetsItsColumnRelationships)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        DeploymentStand stand(form, L"");
        const std::wstring p = stand.prefix;
        stand.Execute(L"DELETE FROM " + p + L"vq_stage_tab WHERE st_table_name = 'stage_customer_dv'");
        stand.Execute(L"DELETE FROM " + p + L"vq_stage_col WHERE sc_col_key BETWEEN 8101 AND 8105");
        const int table = stand.InsertObject(L"stage_customer_dv", 7);
        stand.Execute(L"DELETE FROM " + p + L"vq_column_relationship WHERE cr_obj_key = " + std::to_wstring(table));
        stand.Execute(L"INSERT INTO " + p + L"vq_stage_tab (st_obj_key, st_table_name) VALUES (" +
                      std::to_wstring(table) + L", 'stage_customer_dv')");
        int columnKey = 8101;
        for (const wchar_t* column :
             {L"hk_customer", L"hd_customer", L"customer_code", L"customer_name", L"customer_phone"})
            stand.Execute(L"INSERT INTO " + p + L"vq_stage_col (sc_obj_key, sc_col_key, sc_col_name) VALUES (" +
                          std::to_wstring(table) + L", " + std::to_wstring(columnKey++) + L", '" + column + L"')");

        stand.controller.LoadXmlApplication(Testing::SampleMartXml());
        stand.controller.CreateDataVaultRelationships();

        // The hub hash key from the customer code; the change hash key from
        // the name and the phone, and the phone as its sort column.
        const struct {
            int column;
            const wchar_t* type;
            int order;
            int related;
        } expected[] = {{8101, L"#", 1, 8103}, {8102, L"#", 1, 8104}, {8102, L"#", 2, 8105}, {8102, L"s", 1, 8105}};
        for (const auto& row : expected)
            EXPECT_EQ(
                Value(stand, L"SELECT COUNT(*) FROM " + p + L"vq_column_relationship WHERE cr_obj_key = " +
                                 std::to_wstring(table) + L" AND cr_col_key = " + std::to_wstring(row.column) +
                                 L" AND cr_rel_type = '" + row.type + L"' AND cr_order = " +
                                 std::to_wstring(row.order) + L" AND cr_rel_col_key = " + std::to_wstring(row.related)),
                L"1")
                << row.column << " " << row.order;
        EXPECT_EQ(Value(stand, L"SELECT COUNT(*) FROM " + p + L"vq_column_relationship WHERE cr_obj_key = " +
                                   std::to_wstring(table)),
                  L"4");
    }
}

TEST(ObjectKeysStand, TheProgramDeploysTheApplicationTwiceOverItsObjectsAndKeepsTheirKeys)
{
    for (const StandForm& form : StandForms()) {
        SCOPED_TRACE(form.name);
        KeysApplication application(form);
        DeploymentStand stand(form, application.Directory());
        const SeededKeys keys = Seed(stand);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const auto result = KelCommandTest::RunOnStand(
                form, {"deployment", "deploy", "--app-dir", Utf16ToUtf8(application.Directory()), "--app-number",
                       "SMPL", "--app-version", "1"});
            EXPECT_THAT(result.out, ::testing::HasSubstr("Deploying the application succeeded"))
                << result.out << result.err;
            ExpectKeysKept(stand, keys);
            // The fact table is made on its target, the repository's own
            // database in the form's dress (its schema).
            EXPECT_EQ(Value(stand,
                            L"SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE tablename = 'fact_keys' AND "
                            L"schemaname = current_schema()"),
                      L"1");
        }
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
