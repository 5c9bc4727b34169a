// The placeholders of the legacy statements, the blanked columns and the
// sub-type names, against the session's repository type and prefix.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CommonLib/MetaSession.h"
#include "MetaAccess/MetaSqlText.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {
namespace {

class MetaSqlText : public ::testing::Test {
protected:
    static void StartSession(int rdbmsType, const CString& prefix)
    {
        InitialiseMetaSessionValues({rdbmsType, L"Meta", L"u", L"p", L"", prefix, L"u", 1});
    }
    void TearDown() override { ResetMetaSessionGlobals(); }
};

TEST_F(MetaSqlText, FunctionPlaceholdersFollowTheRdbms)
{
    const CString nulls = L"SELECT %VQCOALESCE%(a, %VQNULL(int)%), %VQNULL(char(1))% FROM t";
    const CString functions = L"%VQNOW% %VQSUBSTRING%(a,1,2) %VQLENGTH%(a) %VQCOALESCE%(a,b)";
    struct Case {
        CString sql;
        int rdbms;
        CString resolved;
    };
    const Case cases[] = {
        {nulls, 2, L"SELECT coalesce(a, NULL), NULL FROM t"},
        {nulls, 3, L"SELECT coalesce(a, cast(null as int)), cast(null as char(1)) FROM t"},
        {nulls, 5, L"SELECT nvl(a, NULL), NULL FROM t"},
        {functions, 2, L"getdate() substring(a,1,2) len(a) coalesce(a,b)"},
        {functions, 3, L"current timestamp substr(a,1,2) length(a) coalesce(a,b)"},
        {functions, 4, L"current_timestamp substr(a,1,2) character_length(a) coalesce(a,b)"},
        {functions, 5, L"sysdate substr(a,1,2) length(a) nvl(a,b)"},
        {functions, 13, L"current_timestamp substr(a,1,2) length(a) coalesce(a,b)"},
        // The same null placeholder twice is one pass; an unclosed one stays.
        {L"%VQNULL(int)% %VQNULL(int)%", 3, L"cast(null as int) cast(null as int)"},
        {L"SELECT %VQNULL(int FROM t", 3, L"SELECT %VQNULL(int FROM t"},
        {L"SELECT a FROM t", 2, L"SELECT a FROM t"},
        {L"", 2, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlFunctionPlaceholders(c.sql, c.rdbms), c.resolved) << c.rdbms << " " << c.sql;

    StartSession(5, L"kel.");
    EXPECT_EQ(SqlFunctionPlaceholders(L"%VQCOALESCE%(%VQNOW%, x)"), L"nvl(sysdate, x)") << "-1: the repository";
}

TEST_F(MetaSqlText, TablePlaceholdersNameTheObjectTypesMetadataTables)
{
    struct Case {
        int set;
        int type;
        CString kind;
        CString sql;
        CString resolved;
    };
    const Case cases[] = {
        {1, 5, L"TABLE", L"SELECT vq_ZA_short_name FROM vq_ZAAA_tab", L"SELECT ft_short_name FROM dbo.vq_fact_tab"},
        {1, 6, L"COLUMN", L"SELECT vq_ZA_col_name FROM vq_ZAAA_col", L"SELECT dc_col_name FROM dbo.vq_dim_col"},
        // Source mappings: key columns of their own.
        {1, 69, L"TABLE", L"SELECT vq_ZA_obj_key, vq_ZA_table_name FROM vq_ZAAA_tab",
         L"SELECT smt_source_mapping_key, smt_table_name FROM dbo.vq_source_mapping_tab"},
        {1, 69, L"COLUMN", L"SELECT vq_ZA_obj_key, vq_ZA_col_key FROM vq_ZAAA_col",
         L"SELECT smc_source_mapping_key, smc_parent_col_key FROM dbo.vq_source_mapping_col"},
        // The kind is compared exactly: any other means the column table.
        {1, 5, L"table", L"FROM vq_ZAAA_tab, vq_ZAAA_col", L"FROM fcAA_tab, dbo.vq_fact_col"},
        {2, 7, L"TABLE", L"vq_ZA_name vq_ZB_name FROM vq_ZBBB_tab", L"vq_ZA_name st_name FROM dbo.vq_stage_tab"},
        // No metadata table: unchanged.
        {1, 1, L"TABLE", L"SELECT vq_ZA_name FROM vq_ZAAA_tab", L"SELECT vq_ZA_name FROM vq_ZAAA_tab"},
        {1, 11, L"COLUMN", L"FROM vq_ZAAA_col", L"FROM vq_ZAAA_col"},
        {3, 5, L"TABLE", L"FROM vq_ZAAA_tab", L"FROM vq_ZAAA_tab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceMetaPlaceholderSet(c.set, L"dbo.", c.sql, c.type, c.kind), c.resolved) << c.sql;

    StartSession(5, L"KEL.");
    EXPECT_EQ(ResolveMetaTablePlaceholders(L"SELECT %VQCOALESCE%(vq_ZA_name, 'x') FROM vq_ZAAA_tab", 9, L"TABLE"),
              L"SELECT nvl(at_name, 'x') FROM KEL.vq_agg_tab");
    EXPECT_EQ(
        ResolveMetaTableAndColumnPlaceholders(
            L"SELECT vq_ZA_name, vq_ZB_col_name, %VQNOW% FROM vq_ZAAA_tab, vq_ZBBB_col", 26, L"TABLE", 27, L"COLUMN"),
        L"SELECT ot_name, nc_col_name, sysdate FROM KEL.vq_ods_tab, KEL.vq_normal_col");
}

TEST_F(MetaSqlText, ColumnsAMetadataTableLacksAreBlanked)
{
    CString table =
        L"SELECT ft_display_name, et_display_name, et_build_key, et_where, ft_where FROM x WHERE et_where = 1 "
        L"ORDER BY smt_tablespace2, smt_tablespace, smt_indexspace";
    const CString blanked = NullMissingMetaColumns(table, 2, L"TABLE");
    EXPECT_EQ(table,
              L"SELECT ft_display_name, CAST(NULL AS CHAR), 0, CAST(NULL AS CHAR), ft_where FROM x WHERE CAST(NULL "
              L"AS CHAR) = 1 ORDER BY CAST(NULL AS CHAR), CAST(NULL AS CHAR), CAST(NULL AS CHAR)");
    EXPECT_EQ(blanked, table);

    CString column = L"SELECT smc_col_name, smc_order, ec_key_type, fc_key_type, ac_zero_key_value FROM y";
    NullMissingMetaColumns(column, 4, L"COLUMN");
    EXPECT_EQ(column,
              L"SELECT CAST(NULL AS CHAR), CAST(NULL AS CHAR), CAST(NULL AS CHAR), fc_key_type, CAST(NULL AS CHAR) "
              L"FROM y");
}

TEST_F(MetaSqlText, SubTypeNamesByTypeIndicatorAndDatabase)
{
    StartSession(2, L"dbo.");
    struct Case {
        int type;
        CString indicator;
        int database;
        CString name;
    };
    const Case cases[] = {
        {5, L"s", 0, L"KPI"},
        {5, L"D", 0, L"Detail"},
        {5, L"", 0, L"Fact"},
        {2, L"x", 0, L"KPI"},
        {6, L"x", 4, L"Model Table"},
        {6, L"x", 2, L"Dimension"},
        {18, L"x", 2, L"View"},
        {18, L"d", 2, L"Dimension View"},
        {12, L"v", 2, L"Dimension View"},
        {6, L"t", 4, L"Time"},
        {6, L"T", 0, L"Time Dimension"},
        {6, L"M", 2, L"Mapping Table"},
        {12, L"M", 4, L"Model View"},
        {18, L"W", 2, L"Work View"},
        {7, L"p", 2, L"Permanent Stage"},
        {8, L"x", 2, L"Load Table"},
        {9, L"F", 2, L"Fact Join Table"},
        {13, L"I", 2, L"Integration Services export"},
        {21, L"c", 2, L"Copy"},
        {26, L"h", 2, L"History"},
        {27, L"x", 2, L"EDW 3NF"},
        {29, L"D", 2, L"Detail"},
        {31, L"", 2, L"CUSTOM 1"},
        {69, L"", 2, L"Source Mapping"},
        {44, L"abc", 2, L"A"},
        {44, L"", 2, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectSubTypeName(c.type, c.indicator, c.database), c.name) << c.type << " " << c.indicator;

    StartSession(4, L"DW.");
    EXPECT_EQ(ObjectSubTypeName(6, L"x", 0), L"Model Table") << "0: the Teradata repository";
}

TEST(AnsiText, TextsAreUtf8UpToTheirFirstZero)
{
    EXPECT_EQ(CStringToAnsiString(L"caf\u00e9 \U0001F600"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(CStringToAnsiString(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(CStringToAnsiString(L""), "");
    EXPECT_THROW(CStringToAnsiString(std::wstring(1, static_cast<wchar_t>(0xD800))), std::range_error);
}

}  // namespace
}  // namespace Orvalin
