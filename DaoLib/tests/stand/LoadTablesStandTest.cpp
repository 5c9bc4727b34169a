// Load tables, their two joins and the disabled load-type mappings on the
// repository test stand, in each RDBMS form: rows written as the repository
// holds them are found, counted and changed as the statements promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CommonLib/LoadTypeMappings.h"
#include "DaoLib/Load/DisabledLoadTypeMappingsTable.h"
#include "DaoLib/Load/ListLoadTablesLoadingFromDwJoin.h"
#include "DaoLib/Load/ListLoadTablesWithAConnectionJoin.h"
#include "DaoLib/Load/LoadTabTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::Collect;
using Testing::StandForm;

// Objects, connections and load tables as the repository holds them:
//   connection objects 1 "Source" (connection type 'D') and 2 "Flat files"
//   ('F'); object 3, a stage table, also named "Source"; load tables 10 and
//   11 through connection 1, 12 through 2, 13 of type 'F' through 1, 14
//   without a connection.
void WriteLoadTables(Testing::StandRepository& repo)
{
    const std::wstring& p = repo.prefix;
    for (const wchar_t* table : {L"vq_obj_object", L"vq_load_tab", L"vq_dbc_connect"})
        repo.check.Execute(L"DELETE FROM " + p + table);
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (1, 'Source', 11), "
                       L"(2, 'Flat files', 11), (3, 'Source', 7)");
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_host_id, dc_database_id) VALUES "
                       L"(1, 'Source', 'D', 'srchost', 'sales'), (2, 'Flat files', 'F', 'filehost', NULL)");
    repo.check.Execute(
        L"INSERT INTO " + p +
        L"vq_load_tab (lt_obj_key, lt_table_name, lt_type, lt_connect_key, lt_source_schema, lt_source_table, "
        L"lt_view_table, lt_from_table, lt_view_name, lt_updated) VALUES "
        L"(10, 'load_customer', 'D', 1, 'dbo', 'customer', 'v1', 'f1', 'vw_customer', '2024-01-02 03:04:05'), "
        L"(11, 'load_order', 'D', 1, NULL, 'orders', NULL, NULL, NULL, NULL), "
        L"(12, 'load_file', 'F', 2, NULL, 'a.csv', NULL, NULL, NULL, NULL), "
        L"(13, 'load_order', 'F', 1, NULL, NULL, NULL, NULL, NULL, NULL), "
        L"(14, 'load_alone', 'D', NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
}

TEST(LoadTablesStand, LoadTablesFoundCountedAndChanged)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {});
        WriteLoadTables(repo);
        auto table = repo.Layer().GetLoadTabTable();
        {
            auto rows = table->GetByKey(10);
            ASSERT_FALSE(rows->AtEnd());
            const auto& row = rows->Current();
            EXPECT_EQ(Rdbms::ToWString(row.lt_table_name), L"load_customer");
            EXPECT_EQ(row.lt_connect_key.Value(), 1);
            EXPECT_EQ(Testing::Text(row.lt_updated.Value()), L"2024-01-02 03:04:05");
            EXPECT_TRUE(row.lt_script_connect_key.IsNull());
        }
        const auto key = [](const LoadTabTableRow& row) { return row.lt_obj_key.Value(); };
        auto named = Collect(table->GetByName(L"LOAD_ORDER"), key);
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, (std::vector<std::int32_t>{11, 13}));

        EXPECT_TRUE(table->ExistsOnceByNameAndType(L"Load_Order", L"d"));
        EXPECT_TRUE(table->ExistsOnceByNameAndType(L"load_order", L"F"));
        EXPECT_FALSE(table->ExistsOnceByNameAndType(L"load_none", L"D"));
        repo.check.Execute(L"INSERT INTO " + repo.prefix +
                           L"vq_load_tab (lt_obj_key, lt_table_name, lt_type) VALUES (15, 'load_order', 'D')");
        EXPECT_FALSE(table->ExistsOnceByNameAndType(L"load_order", L"D"));

        // Only connection objects count: object 3 is named "Source" too.
        EXPECT_EQ(table->CountByConnectionName(L"source"), 3);
        EXPECT_EQ(table->CountByConnectionName(L"Flat files"), 1);
        EXPECT_EQ(table->CountByConnectionName(L"No such connection"), 0);
        EXPECT_EQ(table->CountByConnectionName(L"it's"), 0);

        table->UpdateViewAndFromTable(11, L"vw 'o'", L"");
        table->UpdateViewAndFromTable(-404, L"x", L"y");
        const auto stored = repo.check.Query(L"SELECT lt_view_table, lt_from_table, lt_updated FROM " + repo.prefix +
                                             L"vq_load_tab WHERE lt_obj_key = 11");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0][0], std::optional<std::wstring>(L"vw 'o'"));
        // An empty text is written as '', never as NULL (which Oracle makes of
        // it); the time of change stays.
        EXPECT_EQ(stored[0][1], form.EmptyText());
        EXPECT_EQ(stored[0][2], std::nullopt);
    }
}

TEST(LoadTablesStand, LoadTableWithItsConnection)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {});
        WriteLoadTables(repo);
        auto join = repo.Layer().GetListLoadTablesWithAConnectionJoin();
        {
            auto rows = join->List(10);
            const auto* row = GetOnlyRow(rows);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->lt_obj_key.Value(), 10);
            EXPECT_EQ(row->dc_obj_key.Value(), 1);
            EXPECT_EQ(Rdbms::ToWString(row->lt_source_schema), L"dbo");
            EXPECT_EQ(Rdbms::ToWString(row->lt_view_name), L"vw_customer");
            EXPECT_EQ(Rdbms::ToWString(row->dc_host_id), L"srchost");
            EXPECT_EQ(Rdbms::ToWString(row->dc_database_id), L"sales");
        }
        // A connection of another type, a load table of another type, no
        // connection at all, no load table: no row.
        for (std::int32_t key : {12, 13, 14, 99})
            EXPECT_TRUE(join->List(key)->WasEmpty()) << key;
    }
}

TEST(LoadTablesStand, LoadColumnsLoadingFromAWarehouseTable)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_load_col", L"vq_dbc_target"});
        WriteLoadTables(repo);
        const std::wstring& p = repo.prefix;
        // Dimension 20 "dim_customer" lies on target 7, reached through
        // connection 2; "stage_x" (21) has no target.
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                           L"(20, 'dim_customer', 6, 7), (21, 'stage_x', 7, NULL)");
        repo.check.Execute(L"INSERT INTO " + p + L"vq_dbc_target (dt_target_key, dt_connect_key) VALUES (7, 2)");
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_load_col (lc_obj_key, lc_col_name, lc_src_table, lc_src_column) VALUES "
                           L"(12, 'code', 'DIM_CUSTOMER', 'Code'), (12, 'code_again', 'dim_customer', 'code'), "
                           L"(10, 'code', 'dim_customer', 'code'), (10, 'x', 'stage_x', 'x'), "
                           L"(11, 'x', 'stage_x', 'x'), (12, 'x', 'stage_x', 'x'), (10, 'y', 'nothing', 'y')");
        auto join = repo.Factory().CreateListLoadTablesLoadingFromDwJoin({});
        const auto columns = [](const ListLoadTablesLoadingFromDwJoinRow& row) {
            return std::tuple(row.oo_obj_key.ToOptional(), Rdbms::ToWString(row.oo_name),
                              Rdbms::ToWString(row.lc_col_name));
        };
        // Through the connection of the object's target (2), whatever the
        // default: load table 12 only.
        auto found = Collect(join->List(L"dim_customer", L"CODE", 1), columns);
        std::sort(found.begin(), found.end());
        using Found = std::tuple<std::optional<std::int32_t>, std::wstring, std::wstring>;
        EXPECT_EQ(found, (std::vector<Found>{{20, L"dim_customer", L"code"}, {20, L"dim_customer", L"code_again"}}));
        // No target: the default connection decides. Load tables 10 and 11
        // give the same row, which DISTINCT keeps once.
        for (std::int32_t connection : {1, 2})
            EXPECT_EQ(Collect(join->List(L"stage_x", L"x", connection), columns),
                      (std::vector<Found>{{21, L"stage_x", L"x"}}));
        EXPECT_TRUE(join->List(L"stage_x", L"x", 3)->WasEmpty());
        // No object of that name: the object columns are NULL.
        found = Collect(join->List(L"nothing", L"y", 1), columns);
        EXPECT_EQ(found, (std::vector<Found>{{std::nullopt, L"", L"y"}}));
        // A load table named like the source table does not load from itself.
        found = Collect(join->List(L"load_customer", L"code", 1), columns);
        EXPECT_TRUE(found.empty());
    }
}

const auto Mapping = MakeDisabledLoadTypeMappingsTableRow;

TEST(LoadTablesStand, DisabledLoadTypeMappingsReplacedAsAWhole)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_table_attributes"});
        const std::wstring attributes = repo.prefix + L"vq_table_attributes";
        // Attribute rows of objects, of kind 'Y' too, are none of the table's.
        repo.check.Execute(L"INSERT INTO " + attributes +
                           L" (ta_obj_key, ta_type, ta_val_1) VALUES (0, 'Y', 9), (5, 'Y', 9), (-1, 'P', 9)");
        auto table = repo.Layer().GetDisabledLoadTypeMappingsTable();
        EXPECT_TRUE(table->List()->WasEmpty());
        table->DeleteAll();
        table->DeleteAll();
        table->AddAll({});

        // SQL Server (2), ODBC connections (2): Sqoop (14) with code 8;
        // Teradata (4), ODBC: TPT (5) and TPT script (6).
        table->AddAll({Mapping(2, 2, 8, 14), Mapping(4, 2, -1, 5), Mapping(4, 2, -1, 6)});
        const auto values = [](const DisabledLoadTypeMappingsTableRow& row) {
            return std::tuple(row.ta_val_1.Value(), row.ta_val_2.Value(), row.ta_val_3.Value(), row.ta_val_4.Value());
        };
        auto listed = Collect(table->List(), values);
        std::sort(listed.begin(), listed.end());
        using Values = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
        EXPECT_EQ(listed, (std::vector<Values>{{2, 2, 8, 14}, {4, 2, -1, 5}, {4, 2, -1, 6}}));
        const auto keys = repo.check.Query(L"SELECT ta_obj_key, ta_val_1 FROM " + attributes +
                                           L" WHERE ta_type = 'Y' AND ta_obj_key < 0 ORDER BY ta_obj_key DESC");
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_EQ(keys[0][0], std::optional<std::wstring>(L"-1"));
        EXPECT_EQ(keys[1][0], std::optional<std::wstring>(L"-2"));
        EXPECT_EQ(keys[2][0], std::optional<std::wstring>(L"-3"));
        EXPECT_EQ(keys[2][1], std::optional<std::wstring>(L"4"));

        // The listing of the load-type mapping table reads the stored set.
        std::set<std::tuple<int, int, int>> unavailable;
        for (const auto& record : ListLoadTypeMappings(*table))
            if (!record.enabled)
                unavailable.emplace(static_cast<int>(record.targetType), static_cast<int>(record.connectionType),
                                    static_cast<int>(record.loadType));
        EXPECT_EQ(unavailable, (std::set<std::tuple<int, int, int>>{{2, 2, 14}, {4, 2, 5}, {4, 2, 6}}));

        table->DeleteAll();
        table->AddAll({Mapping(5, 1, -1, 1)});
        EXPECT_EQ(Collect(table->List(), values), (std::vector<Values>{{5, 1, -1, 1}}));
        EXPECT_EQ(repo.check.Query(L"SELECT ta_obj_key FROM " + attributes + L" WHERE ta_type = 'Y'").size(), 3u);
        table->DeleteAll();
        EXPECT_EQ(repo.check.Query(L"SELECT ta_obj_key FROM " + attributes).size(), 3u);
    }
}

}  // namespace
}  // namespace Orvalin::Dao
