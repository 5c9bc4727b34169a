// The check of every text written to the repository against its column: the
// widths table as the build writes it from the table descriptions (a column
// the definition files declare without a width, varchar(max) or CLOB, takes
// a text of any width, so the table holds none for it), and the forms whose
// limits differ: an Oracle repository also counts a text's bytes in UTF-8,
// which a character column and a literal hold at most 4,000 of.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "DaoLib/Common/ColumnWidths.h"

namespace Orvalin::Dao {
namespace {

std::string RefusalOf(std::int32_t rdbmsType, bool quoted, const std::wstring& table, const std::wstring& column,
                      const std::wstring& value)
{
    SetRepositoryRdbmsForTextChecks(rdbmsType);
    std::string refusal = "none";
    try {
        if (quoted)
            QuotedColumnText(table, column, value);
        else
            RequireFitsColumn(table, column, value);
    } catch (const ColumnWidthError& error) {
        refusal = error.what();
    }
    SetRepositoryRdbmsForTextChecks(0);
    return refusal;
}

TEST(ColumnWidths, AnOracleRepositoryRefusesATextOfMoreThanFourThousandBytesNamingItsColumn)
{
    const std::wstring cjk1333(1333, L'\u4E2D'), cjk1400(1400, L'\u4E2D');
    // 1,000 characters outside the Basic Multilingual Plane: 2,000 UTF-16
    // units, 4,000 bytes.
    const std::wstring astral1000(1000, L'\U0001F600'), astral1001(1001, L'\U0001F600');
    struct Case {
        const char* what;
        std::int32_t rdbmsType;
        bool quoted;
        std::wstring table;
        std::wstring column;
        std::wstring value;
        std::string refusal;
    };
    const std::string oracleRefusal =
        "The value of dss_parameter.dss_parameter_value is 4200 bytes long in UTF-8 "
        "(1400 characters, counted in UTF-16 units); an Oracle repository takes at "
        "most 4000 bytes in one text";
    const Case cases[] = {
        {"SQL Server counts UTF-16 units alone", 2, true, L"dss_parameter", L"dss_parameter_value", cjk1400, "none"},
        {"Teradata too", 4, true, L"dss_parameter", L"dss_parameter_value", cjk1400, "none"},
        {"Oracle at 3,999 bytes", 5, true, L"dss_parameter", L"dss_parameter_value", cjk1333, "none"},
        {"Oracle at 4,200 bytes", 5, true, L"dss_parameter", L"dss_parameter_value", cjk1400, oracleRefusal},
        {"a character column's check alone", 5, false, L"dss_parameter", L"dss_parameter_value", cjk1400,
         oracleRefusal},
        {"Oracle at 4,000 bytes of four-byte characters", 5, true, L"dss_parameter", L"dss_parameter_value", astral1000,
         "none"},
        {"Oracle at 4,004 bytes", 5, true, L"dss_parameter", L"dss_parameter_value", astral1001,
         "The value of dss_parameter.dss_parameter_value is 4004 bytes long in UTF-8 (2002 characters, counted in "
         "UTF-16 units); an Oracle repository takes at most 4000 bytes in one text"},
        // No width to check, but a literal of it is still one literal.
        {"a column without a width", 5, false, L"no_table", L"no_column", cjk1400, "none"},
        {"a literal of a column without a width", 5, true, L"no_table", L"no_column", cjk1400,
         "The value of no_table.no_column is 4200 bytes long in UTF-8 (1400 characters, counted in UTF-16 units); an "
         "Oracle repository takes at most 4000 bytes in one text"},
        // Wider than its column, the width's refusal comes first.
        {"Oracle over the width", 5, true, L"dss_parameter", L"dss_parameter_value", std::wstring(4001, L'\u4E2D'),
         "The value of dss_parameter.dss_parameter_value is 4001 characters long, counted in UTF-16 units; the "
         "column takes at most 4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RefusalOf(c.rdbmsType, c.quoted, c.table, c.column, c.value), c.refusal);
    }
}

TEST(ColumnWidths, AColumnDeclaredWithoutAWidthHasNoneAndTakesAnyText)
{
    struct Case {
        const wchar_t* table;
        const wchar_t* column;
        std::optional<std::size_t> width;
    };
    const Case cases[] = {
        // Described 40,000 wide: varchar(max), CLOB in every form.
        {L"vq_object_attributes", L"oat_att_values_json", std::nullopt},
        {L"vq_column_attributes", L"ca_att_values_json", std::nullopt},
        {L"vq_ui_config", L"uc_config_json", std::nullopt},
        // Described 12,000 wide: varchar(max) on SQL Server, CLOB on Oracle.
        {L"vq_source_mapping_tab", L"smt_where", std::nullopt},
        {L"vq_source_mapping_tab_v", L"smt_where", std::nullopt},
        // Declared with their widths everywhere.
        {L"vq_object_attributes_v", L"oat_att_values_json", 4000},
        {L"vq_kel_api_audit_log", L"kaal_name", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.table) + L"." + c.column);
        EXPECT_EQ(TextColumnWidth(c.table, c.column), c.width);
        const std::wstring over(c.width.value_or(40000) + 1, L'x');
        if (c.width)
            EXPECT_THROW(RequireFitsColumn(c.table, c.column, over), ColumnWidthError);
        else
            EXPECT_NO_THROW(RequireFitsColumn(c.table, c.column, over));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
