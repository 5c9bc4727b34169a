// The widths table that every text written to the repository is checked
// against, as the build writes it from the table descriptions: a column the
// definition files declare without a width (varchar(max), CLOB) takes a text
// of any width, so the table holds none for it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DaoLib/Common/ColumnWidths.h"

using namespace Orvalin::Dao;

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
