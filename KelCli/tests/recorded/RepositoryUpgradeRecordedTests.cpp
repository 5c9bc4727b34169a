// The statements of a repository upgrade on a recorded data source in each
// RDBMS form: the cube fix and the cube type, the attribute key repair, the
// reset of procedure targets, the Oracle recompilation and the version
// stamp, each driven by scripted answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/tests/recorded/RepositoryRecordedSource.h"
#include "tests/stand/RecordedSql.h"

using namespace Orvalin::KelCli;
using Orvalin::Stand::RecordedRdbms;
using Orvalin::Stand::RecordedSql;
using Orvalin::Testing::ErrorOf;
using Orvalin::Testing::NotCancelled;

namespace {

using UpgradeTexts = std::vector<std::wstring>;

}  // namespace

TEST(RepositoryUpgradeRecorded, CubeTypeIsAddedOnce)
{
    struct Case {
        RecordedRdbms rdbms;
        std::wstring database;
        std::wstring count;
        std::wstring insert;
    };
    const Case cases[] = {
        {RecordedRdbms::SqlServer, L"", L"SELECT COUNT(1)\nFROM dbo.vq_obj_type\nWHERE ot_type_key = 15;",
         L"INSERT INTO dbo.vq_obj_type\n(ot_type_key, ot_short_code, ot_description, ot_class, ot_pre_fix)\nVALUES\n"
         L"(15, 'M', 'Cube', 'U', 'cube_');"},
        {RecordedRdbms::Oracle, L"", L"SELECT COUNT(1)\nFROM kel_user.vq_obj_type\nWHERE ot_type_key = 15",
         L"INSERT INTO kel_user.vq_obj_type\n(ot_type_key, ot_short_code, ot_description, ot_class, ot_pre_fix)\n"
         L"VALUES\n(15, 'M', 'Cube', 'U', 'cube_')"},
        {RecordedRdbms::Teradata, L"DW", L"SELECT COUNT(1)\nFROM DW.vq_obj_type\nWHERE ot_type_key = 15;",
         L"INSERT INTO DW.vq_obj_type\n(ot_type_key, ot_short_code, ot_description, ot_class, ot_pre_fix)\nVALUES\n"
         L"(15, 'M', 'Cube', 'U', 'cube_');"},
    };
    for (const Case& c : cases) {
        for (const wchar_t* present : {L"0", L"1"}) {
            SCOPED_TRACE(Orvalin::Utf16ToUtf8(c.count + L" answers " + present));
            RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
            sql.When(c.count, RecordedSql::Match::Equals).Column(L"count", "integer").Row({present});
            MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
            sql.ClearLog();
            operations.AddCubeObjectType();
            UpgradeTexts expected{c.count};
            if (std::wstring(present) == L"0")
                expected.push_back(c.insert);
            EXPECT_EQ(sql.Statements(), expected);
        }
    }
}

TEST(RepositoryUpgradeRecorded, CubeFixRebuildsOnlyEmptyCubeTables)
{
    RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
    sql.When(L"SELECT ct_obj_key\nFROM dbo.vq_cube_tab;", RecordedSql::Match::Equals)
        .Column(L"ct_obj_key", "integer")
        .Row({L"9"});
    MetadataRepositoryOperations withCubes(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
    sql.ClearLog();
    const std::string error = ErrorOf([&] { withCubes.ApplyCubeFix(); });
    EXPECT_EQ(error.rfind("The cube object tables are not empty. Please contact ", 0), 0u) << error;
    EXPECT_EQ(sql.Statements(), UpgradeTexts{L"SELECT ct_obj_key\nFROM dbo.vq_cube_tab;"});

    RecordedSql empty = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
    empty.When(L"SELECT ct_obj_key\nFROM dbo.vq_cube_tab;", RecordedSql::Match::Equals)
        .Column(L"ct_obj_key", "integer");
    MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(empty), NotCancelled, nullptr);
    empty.ClearLog();
    operations.ApplyCubeFix();
    const UpgradeTexts statements = empty.Statements();
    const UpgradeTexts drops{L"DROP TABLE vq_cube_db",    L"DROP TABLE vq_cube_dim",   L"DROP TABLE vq_cube_dim_v",
                             L"DROP TABLE vq_cube_hie",   L"DROP TABLE vq_cube_hie_v", L"DROP TABLE vq_cube_mea",
                             L"DROP TABLE vq_cube_mea_v", L"DROP TABLE vq_cube_part",  L"DROP TABLE vq_cube_part_v",
                             L"DROP TABLE vq_cube_src",   L"DROP TABLE vq_cube_tab",   L"DROP TABLE vq_cube_tab_v"};
    ASSERT_GT(statements.size(), drops.size() + 1);
    EXPECT_EQ(UpgradeTexts(statements.begin() + 1, statements.begin() + 1 + drops.size()), drops);
    // Then every dropped table is created again from the tables file, and
    // no other.
    UpgradeTexts created;
    for (auto it = statements.begin() + 1 + drops.size(); it != statements.end(); ++it) {
        if (it->rfind(L"CREATE TABLE", 0) == 0)
            created.push_back(L"DROP TABLE " + it->substr(13, it->find_first_of(L"\n (", 13) - 13));
    }
    std::sort(created.begin(), created.end());
    EXPECT_EQ(created, drops);
}

TEST(RepositoryUpgradeRecorded, AttributeKeyRepair)
{
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        std::wstring query;
        std::vector<std::vector<std::optional<std::wstring>>> rows;
        UpgradeTexts repairs;
        std::string error;
    };
    const std::wstring sqlServerQuery =
        L"SELECT d.name table_name, c.name colname\nFROM sysobjects d, sysindexes a, sysindexkeys b, syscolumns c\n"
        L"WHERE UPPER(a.name) = 'VQ_TA_KEY_OBJECT'\nAND d.id = a.id\nAND a.id = b.id\nAND a.indid = b.indid\n"
        L"AND b.id = c.id\nAND b.colid = c.colid\nAND a.id = OBJECT_ID(N'dbo.VQ_TABLE_ATTRIBUTES');";
    const std::wstring oracleQuery =
        L"SELECT UPPER(table_name), UPPER(column_name)\nFROM all_ind_columns\n"
        L"WHERE UPPER(index_name) = upper('VQ_TA_KEY_OBJECT')\nAND index_owner = UPPER('kel_user')";
    const UpgradeTexts sqlServerRepairs{
        L"ALTER TABLE vq_table_attributes DROP CONSTRAINT vq_ta_key_object",
        L"ALTER TABLE vq_table_attributes ALTER COLUMN ta_type varchar(1) NOT NULL",
        L"ALTER TABLE vq_table_attributes ADD CONSTRAINT vq_ta_key_obj_type PRIMARY KEY(ta_obj_key, ta_type)"};
    const UpgradeTexts oracleRepairs{
        L"ALTER TABLE vq_table_attributes DROP CONSTRAINT vq_ta_key_object",
        L"ALTER TABLE vq_table_attributes MODIFY (ta_type NOT NULL)",
        L"ALTER TABLE vq_table_attributes ADD CONSTRAINT vq_ta_key_obj_type PRIMARY KEY(ta_obj_key, ta_type)"};
    const Case cases[] = {
        {"SQL Server, old key",
         RecordedRdbms::SqlServer,
         sqlServerQuery,
         {{L"VQ_TABLE_ATTRIBUTES", L"TA_OBJ_KEY"}},
         sqlServerRepairs,
         "no error"},
        {"SQL Server, new key", RecordedRdbms::SqlServer, sqlServerQuery, {}, {}, "no error"},
        {"Oracle, old key",
         RecordedRdbms::Oracle,
         oracleQuery,
         {{L"VQ_TABLE_ATTRIBUTES", L"TA_OBJ_KEY"}},
         oracleRepairs,
         "no error"},
        {"Oracle, another column",
         RecordedRdbms::Oracle,
         oracleQuery,
         {{L"VQ_TABLE_ATTRIBUTES", L"TA_TYPE"}},
         {},
         "no error"},
        {"Oracle, two rows",
         RecordedRdbms::Oracle,
         oracleQuery,
         {{L"VQ_TABLE_ATTRIBUTES", L"TA_OBJ_KEY"}, {L"VQ_TABLE_ATTRIBUTES", L"TA_TYPE"}},
         {},
         "The metadata contains more rows than we expected to find. Try validating the metadata.\n(RowSet had more "
         "than one row)"},
        {"Teradata", RecordedRdbms::Teradata, L"", {}, {}, "no error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        if (!c.query.empty()) {
            auto& rule = sql.When(c.query, RecordedSql::Match::Equals)
                             .Column(L"table_name", "varchar")
                             .Column(L"column_name", "varchar");
            for (const auto& row : c.rows)
                rule.Row(row);
        }
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        EXPECT_EQ(ErrorOf([&] { operations.UpdateTableAttributesConstraints(); }), c.error);
        UpgradeTexts expected;
        if (!c.query.empty())
            expected.push_back(c.query);
        expected.insert(expected.end(), c.repairs.begin(), c.repairs.end());
        EXPECT_EQ(sql.Statements(), expected);
    }
}

TEST(RepositoryUpgradeRecorded, ProcedureTargetResetAndOracleRecompilation)
{
    RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
    const std::wstring keys =
        L"SELECT oo_obj_key\nFROM dbo.vq_obj_object\nJOIN dbo.vq_pro_header ON oo_obj_key = ph_obj_key\n"
        L"LEFT JOIN dbo.vq_dbc_connect ON ph_connect_key = dc_obj_key\n"
        L"WHERE (dc_db_type_ind IS NULL OR dc_db_type_ind = 2)\nAND (ph_type IS NULL OR ph_type <> 'B');";
    sql.When(keys, RecordedSql::Match::Equals).Column(L"oo_obj_key", "integer").Row({L"4"}).Row({L"11"});
    // A failing update is logged and the loop goes on.
    sql.When(L"WHERE oo_obj_key = 4").Error("42000", L"refused");
    MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
    sql.ClearLog();
    operations.ResetProcedureTargets();
    EXPECT_EQ(sql.Statements(),
              (UpgradeTexts{keys, L"UPDATE dbo.vq_obj_object\nSET oo_target_key = NULL\nWHERE oo_obj_key = 4",
                            L"UPDATE dbo.vq_pro_header\nSET ph_connect_key = NULL\nWHERE ph_obj_key = 4",
                            L"UPDATE dbo.vq_obj_object\nSET oo_target_key = NULL\nWHERE oo_obj_key = 11",
                            L"UPDATE dbo.vq_pro_header\nSET ph_connect_key = NULL\nWHERE ph_obj_key = 11"}));

    RecordedSql oracle = RepositoryRecordedTest::Source(RecordedRdbms::Oracle);
    const std::wstring invalid =
        L"SELECT object_name, object_type\nFROM all_objects\nWHERE status = 'INVALID'\n"
        L"AND object_type IN ('PROCEDURE','FUNCTION','PACKAGE')\nAND UPPER(owner) = UPPER('kel_user')";
    oracle.When(invalid, RecordedSql::Match::Equals)
        .Column(L"object_name", "varchar")
        .Column(L"object_type", "varchar")
        .Row({L"P1", L"PROCEDURE"})
        .Row({L"PK", L"PACKAGE"})
        .Row({L"F1", L"FUNCTION"});
    oracle.When(L"ALTER PACKAGE PK COMPILE", RecordedSql::Match::Equals).Error("42000", L"ORA-24344");
    MetadataRepositoryOperations recompiling(RepositoryRecordedTest::LoginTo(oracle), NotCancelled, nullptr);
    oracle.ClearLog();
    EXPECT_EQ(recompiling.GetAllInvalidOracleProcedures().size(), 3u);
    recompiling.RecompileInvalidOracleProcedures();
    EXPECT_EQ(oracle.Statements(), (UpgradeTexts{invalid, invalid, L"ALTER PROCEDURE P1 COMPILE",
                                                 L"ALTER PACKAGE PK COMPILE", L"ALTER FUNCTION F1 COMPILE"}));
}

TEST(RepositoryUpgradeRecorded, VersionStampAndColumnValueFix)
{
    struct Case {
        RecordedRdbms rdbms;
        std::wstring database;
        std::wstring stamp;
        UpgradeTexts fix;
    };
    const Case cases[] = {
        {RecordedRdbms::SqlServer,
         L"",
         L"UPDATE vq_meta_tables SET mt_version = 8610",
         {L"UPDATE vq_dim_col SET dc_compress_value = ''", L"UPDATE vq_view_col SET vc_compress_value = ''"}},
        {RecordedRdbms::Oracle,
         L"",
         L"UPDATE vq_meta_tables SET mt_version = 8610",
         {L"UPDATE vq_dim_col SET dc_compress_value = ''", L"UPDATE vq_view_col SET vc_compress_value = ''"}},
        {RecordedRdbms::Teradata,
         L"DW",
         L"UPDATE DW.vq_meta_tables SET mt_version = 8610",
         {L"UPDATE DW.vq_dim_col SET dc_zero_key_value = '';", L"UPDATE DW.vq_view_col SET vc_zero_key_value = '';"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(c.stamp));
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        operations.UpdateRepositoryVersion(3999);
        EXPECT_EQ(sql.Statements(), UpgradeTexts{});
        operations.UpdateRepositoryVersion(8610);
        operations.FixZeroKeyAndCompressValues();
        UpgradeTexts expected{c.stamp};
        expected.insert(expected.end(), c.fix.begin(), c.fix.end());
        EXPECT_EQ(sql.Statements(), expected);
    }
}

TEST(RepositoryUpgradeRecorded, InputFileIsCheckedBeforeAnythingChanges)
{
    RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
    sql.When(L"OBJECT_ID(N'dbo.vq_meta')").Column(L"name", "varchar").Row({L"meta_name"});
    MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
    sql.ClearLog();
    const std::string folder = std::getenv("TMPDIR");
    UpgradeOptions options;
    options.InputFile = Orvalin::Utf8ToUtf16(folder + "/missing.xml");
    EXPECT_EQ(ErrorOf([&] { operations.Upgrade(options); }), "The file " + folder + "/missing.xml does not exist");
    options.InputFile = Orvalin::Utf8ToUtf16(folder);
    EXPECT_EQ(ErrorOf([&] { operations.Upgrade(options); }), "The file system item " + folder + " is not a file");
    // Only the existence query ran.
    for (const auto& statement : sql.Statements())
        EXPECT_NE(statement.find(L"vq_meta"), std::wstring::npos) << Orvalin::Utf16ToUtf8(statement);
}
