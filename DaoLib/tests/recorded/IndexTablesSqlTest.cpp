// The exact SQL of the index definitions, their version copies, the version
// copies of index columns and the mapping set of a connection in every RDBMS
// form, through the recording stand driver; and the keys and answers read
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/DataTypeMappings/DataTypeMappingByConnectionJoin.h"
#include "DaoLib/Indexes/IndexColVTable.h"
#include "DaoLib/Indexes/IndexHeaderTable.h"
#include "DaoLib/Indexes/IndexHeaderVTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::At;
using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

// An index definition whose name, description and SQL fragments hold quotes,
// with a negative number and empty texts among its values.
IndexHeaderColumnValues Full()
{
    IndexHeaderColumnValues v;
    v.ih_obj_key = 10;
    v.ih_index_key = 20;
    v.ih_index_name = L"O'Neil_ix";
    v.ih_table = L"cust_dim";
    v.ih_schema = L"dbo";
    v.ih_description = L"O'Brien";
    v.ih_index_type = L"P";
    v.ih_partition_type = L"H";
    v.ih_key_type = L"P";
    v.ih_foreign_flag = L"N";
    v.ih_pre_drop_flag = L"Y";
    v.ih_unique = L"Y";
    v.ih_rebuild_freq = L"Weekly";
    v.ih_active = L"Y";
    v.ih_rebuilt = At(2024, 3, 5, 7, 8, 9);
    v.ih_created = At(2023, 1, 2, 3, 4, 5);
    v.ih_updated = At(2024, 12, 31, 23, 59, 58);
    v.ih_tablespace = L"$PIDX_SPACE$";
    v.ih_initial_kb = 64;
    v.ih_next_kb = 128;
    v.ih_min_extents = 1;
    v.ih_max_extents = -1;
    v.ih_pct_increase = 0;
    v.ih_status = L"N";
    v.ih_column_count = 3;
    v.ih_parallel = 4;
    v.ih_doc_1 = L"doc one";
    v.ih_doc_3 = L"it's";
    v.ih_attributes = L"~a~";
    v.ih_pct_free = 10;
    v.ih_buffer_pool_ind = L"D";
    v.ih_clustered_ind = L"Y";
    v.ih_index_options = L"WITH (FILLFACTOR = 90)";
    v.ih_index_order_by = L"ORDER BY 'x'";
    v.ih_where = L"WHERE d > $PLOAD_DATE$";
    v.ih_pct_free2 = 5;
    v.ih_min_pct_used = 40;
    return v;
}

// Full() as the statements write it, in the table's column order ("$$" is a
// dollar sign of the value, see RecordedFactory::Sql).
const std::pair<const wchar_t*, const wchar_t*> FullTexts[] = {
    {L"ih_obj_key", L"10"},
    {L"ih_index_key", L"20"},
    {L"ih_index_name", L"'O''Neil_ix'"},
    {L"ih_table", L"'cust_dim'"},
    {L"ih_schema", L"'dbo'"},
    {L"ih_description", L"'O''Brien'"},
    {L"ih_index_type", L"'P'"},
    {L"ih_partition_type", L"'H'"},
    {L"ih_key_type", L"'P'"},
    {L"ih_foreign_flag", L"'N'"},
    {L"ih_pre_drop_flag", L"'Y'"},
    {L"ih_unique", L"'Y'"},
    {L"ih_rebuild_freq", L"'Weekly'"},
    {L"ih_active", L"'Y'"},
    {L"ih_rebuilt", L"'2024-03-05 07:08:09.0000000'"},
    {L"ih_created", L"'2023-01-02 03:04:05.0000000'"},
    {L"ih_updated", L"'2024-12-31 23:59:58.0000000'"},
    {L"ih_tablespace", L"'$$PIDX_SPACE$$'"},
    {L"ih_initial_kb", L"64"},
    {L"ih_next_kb", L"128"},
    {L"ih_min_extents", L"1"},
    {L"ih_max_extents", L"-1"},
    {L"ih_pct_increase", L"0"},
    {L"ih_status", L"'N'"},
    {L"ih_column_count", L"3"},
    {L"ih_parallel", L"4"},
    {L"ih_doc_1", L"'doc one'"},
    {L"ih_doc_2", L"''"},
    {L"ih_doc_3", L"'it''s'"},
    {L"ih_attributes", L"'~a~'"},
    {L"ih_pct_free", L"10"},
    {L"ih_buffer_pool_ind", L"'D'"},
    {L"ih_clustered_ind", L"'Y'"},
    {L"ih_index_options", L"'WITH (FILLFACTOR = 90)'"},
    {L"ih_index_partition", L"''"},
    {L"ih_index_order_by", L"'ORDER BY ''x'''"},
    {L"ih_where", L"'WHERE d > $$PLOAD_DATE$$'"},
    {L"ih_pct_free2", L"5"},
    {L"ih_min_pct_used", L"40"},
};

const std::wstring HeaderColumns =
    L"ih_obj_key, ih_index_key, ih_index_name, ih_table, ih_schema, ih_description, ih_index_type, "
    L"ih_partition_type, ih_key_type, ih_foreign_flag, ih_pre_drop_flag, ih_unique, ih_rebuild_freq, ih_active, "
    L"ih_rebuilt, ih_created, ih_updated, ih_tablespace, ih_initial_kb, ih_next_kb, ih_min_extents, ih_max_extents, "
    L"ih_pct_increase, ih_status, ih_column_count, ih_parallel, ih_doc_1, ih_doc_2, ih_doc_3, ih_attributes, "
    L"ih_pct_free, ih_buffer_pool_ind, ih_clustered_ind, ih_index_options, ih_index_partition, ih_index_order_by, "
    L"ih_where, ih_pct_free2, ih_min_pct_used";

std::wstring FullValues()
{
    std::wstring values;
    for (const auto& [column, text] : FullTexts)
        values += (values.empty() ? L"" : L", ") + std::wstring(text);
    return values;
}

// "    column = value" of Full() for every column but those left out.
std::wstring FullAssignments(std::initializer_list<std::wstring> leftOut)
{
    std::wstring assignments;
    for (const auto& [column, text] : FullTexts) {
        if (std::find(leftOut.begin(), leftOut.end(), column) == leftOut.end())
            assignments += (assignments.empty() ? L"    " : L",     ") + std::wstring(column) + L" = " + text;
    }
    return assignments;
}

// The time expressions that end the value list of the inserts stamped now.
struct StampedForm {
    const RdbmsForm& form;
    const wchar_t* times;
};

const StampedForm StampedForms[] = {
    {Testing::SqlServerForm, L"NULL, GETDATE(), NULL)"},
    {Testing::Db2Form, L"CAST(NULL AS TIMESTAMP), CURRENT TIMESTAMP, CAST(NULL AS TIMESTAMP))"},
    {Testing::TeradataForm, L"NULL, CURRENT_TIMESTAMP, NULL)"},
    {Testing::OracleForm, L"NULL, SYSDATE, NULL)"},
};

// One full update as a whole, on SQL Server: the four-space assignments, the
// object key left out, the single space before the condition.
TEST(IndexHeaderSql, SqlServerUpdateByObjKeyWhole)
{
    RecordedFactory r(Testing::SqlServerForm);
    r.ChangesTouchARow();
    EXPECT_TRUE(r.factory.CreateIndexHeaderTable({})->UpdateByObjKey(7, Full()));
    EXPECT_EQ(
        r.sql.Statements(),
        (std::vector<std::wstring>{
            L"UPDATE dbo.vq_index_header SET     ih_index_key = 20,     ih_index_name = 'O''Neil_ix',     "
            L"ih_table = 'cust_dim',     ih_schema = 'dbo',     ih_description = 'O''Brien',     ih_index_type = "
            L"'P',     ih_partition_type = 'H',     ih_key_type = 'P',     ih_foreign_flag = 'N',     "
            L"ih_pre_drop_flag = 'Y',     ih_unique = 'Y',     ih_rebuild_freq = 'Weekly',     ih_active = 'Y', "
            L"    ih_rebuilt = '2024-03-05T07:08:09.000',     ih_created = '2023-01-02T03:04:05.000',     "
            L"ih_updated = '2024-12-31T23:59:58.000',     ih_tablespace = '$PIDX_SPACE$',     ih_initial_kb "
            L"= 64,     ih_next_kb = 128,     ih_min_extents = 1,     ih_max_extents = -1,     ih_pct_increase = "
            L"0,     ih_status = 'N',     ih_column_count = 3,     ih_parallel = 4,     ih_doc_1 = 'doc one',     "
            L"ih_doc_2 = '',     ih_doc_3 = 'it''s',     ih_attributes = '~a~',     ih_pct_free = 10,     "
            L"ih_buffer_pool_ind = 'D',     ih_clustered_ind = 'Y',     ih_index_options = 'WITH (FILLFACTOR = "
            L"90)',     ih_index_partition = '',     ih_index_order_by = 'ORDER BY ''x''',     ih_where = 'WHERE "
            L"d > $PLOAD_DATE$',     ih_pct_free2 = 5,     ih_min_pct_used = 40 WHERE ih_obj_key = 7;"}));
}

// Every operation in each form. Names, codes and the parameter name are
// written with their quotes doubled, so a quote cannot end a literal early;
// texts without quotes are written as they are.
TEST(IndexHeaderSql, EveryOperationInEachRdbmsForm)
{
    for (const auto& [form, times] : StampedForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<IndexHeaderTableRow>(L"SELECT ih_obj_key", {});
        r.sql.When(L"404").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateIndexHeaderTable({});
        EXPECT_TRUE(table->InsertTableIndex(10, 20, L"O'Neil_ix", L"cust_dim"));
        EXPECT_TRUE(table->Insert(Full()));
        EXPECT_TRUE(table->InsertPrimaryIndex(-10, 21, L"pk", L"t'"));
        EXPECT_TRUE(table->InsertNameAndTable(10, 22, L"ix", L"cust_dim"));
        EXPECT_TRUE(table->SelectAll()->WasEmpty());
        table->SelectByObjKey(10, std::nullopt);
        table->SelectByObjKey(10, L'p');
        table->SelectByObjKey(-1, L'\'');
        table->SelectByIndexKey(20);
        table->SelectByIndexName(L"o'neil_IX");
        table->SelectByKeyType(L"p");
        table->SelectUsingParameter(L"LOAD_DATE");
        table->SelectUsingParameter(L"it's");
        EXPECT_TRUE(table->UpdateByObjKey(10, Full()));
        EXPECT_FALSE(table->UpdateByIndexKey(404, Full()));
        EXPECT_TRUE(table->UpdateDefinitionByIndexKey(20, Full()));
        EXPECT_TRUE(table->UpdateByIndexName(L"o'neil_ix", Full()));
        EXPECT_TRUE(table->UpdateByKeyType(L"P", Full()));
        EXPECT_TRUE(table->UpdateNameFlagsAndOptions(10, 20, L"O'Neil_ix", L"Y", L"N", L"Y", L"WITH 'x'", 2));
        EXPECT_FALSE(table->UpdateNameAndFlags(404, 20, L"n", L"N", L"Y", 0));
        EXPECT_TRUE(table->UpdateDefinition(Full(), 20));
        EXPECT_FALSE(table->DeleteByObjKey(404));
        EXPECT_TRUE(table->DeleteByIndexKey(20));
        EXPECT_TRUE(table->DeleteByIndexName(L"O'Neil_ix"));
        EXPECT_TRUE(table->DeleteByKeyType(L"p"));
        EXPECT_TRUE(table->DeleteByObjKeyAndIndexKey(10, -20));

        const std::wstring defaultColumns =
            L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_table, ih_description, "
            L"ih_index_type, ih_key_type, ih_foreign_flag, ih_pre_drop_flag, ih_rebuild_freq, ih_pct_free, "
            L"ih_pct_free2, ih_min_pct_used, ih_parallel, ih_rebuilt, ih_created, ih_updated) VALUES (";
        const std::wstring select = L"SELECT " + HeaderColumns + L"\nFROM $vq_index_header\n";
        const auto parameterGroup = [](const std::wstring& x, const std::wstring& n) {
            return L"(" + x + L" like '%" + n + L"%' AND " + x + L" like '%arameter%') OR (" + x + L" like '%$$P" + n +
                   L"$$%')";
        };
        const auto parameterSearch = [&](const std::wstring& n) {
            return L"WHERE " + parameterGroup(L"ih_tablespace", n) + L" OR " + parameterGroup(L"ih_schema", n) +
                   L" OR " + parameterGroup(L"ih_index_options", n) + L" OR " +
                   parameterGroup(L"ih_index_partition", n) + L" OR " + parameterGroup(L"ih_index_order_by", n) +
                   L" OR " + parameterGroup(L"ih_where", n);
        };
        const std::wstring update = L"UPDATE $vq_index_header SET ";
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(defaultColumns +
                      L"10, 20, 'O''Neil_ix', 'cust_dim', 'Table Index', 'C', '', 'N', 'N', 'Never', "
                      L"0, 0, 0, 0, " +
                      times),
                r.Sql(L"INSERT INTO $vq_index_header (" + HeaderColumns + L") VALUES (" + FullValues() + L")"),
                r.Sql(defaultColumns +
                      L"-10, 21, 'pk', 't''', 'Primary Index', 'P', 'P', 'N', 'N', 'Never', 0, 0, "
                      L"0, 0, " +
                      times),
                // Two spaces before ih_rebuilt.
                r.Sql(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_table,  ih_rebuilt, "
                      L"ih_created, ih_updated) VALUES (10, 22, 'ix', 'cust_dim', " +
                      std::wstring(times)),
                r.Sql(select),
                r.Sql(select + L"WHERE ih_obj_key = 10"),
                r.Sql(select + L"WHERE ih_obj_key = 10 AND UPPER(ih_index_type) = UPPER('p')"),
                r.Sql(select + L"WHERE ih_obj_key = -1 AND UPPER(ih_index_type) = UPPER('''')"),
                r.Sql(select + L"WHERE ih_index_key = 20"),
                r.Sql(select + L"WHERE UPPER(ih_index_name) = UPPER('o''neil_IX')"),
                r.Sql(select + L"WHERE UPPER(ih_key_type) = UPPER('p')"),
                r.Sql(select + parameterSearch(L"LOAD_DATE")),
                r.Sql(select + parameterSearch(L"it''s")),
                r.Sql(update + FullAssignments({L"ih_obj_key"}) + L" WHERE ih_obj_key = 10"),
                r.Sql(update + FullAssignments({L"ih_obj_key", L"ih_index_key"}) + L" WHERE ih_index_key = 404"),
                r.Sql(
                    update +
                    L"    ih_index_name = 'O''Neil_ix',     ih_schema = 'dbo',     ih_description = 'O''Brien',     "
                    L"ih_index_type = 'P',     ih_partition_type = 'H',     ih_key_type = 'P',     ih_foreign_flag = "
                    L"'N',     ih_pre_drop_flag = 'Y',     ih_unique = 'Y',     ih_rebuild_freq = 'Weekly',     "
                    L"ih_active = 'Y',     ih_tablespace = '$$PIDX_SPACE$$',     ih_initial_kb = 64,     ih_next_kb = "
                    L"128,     ih_min_extents = 1,     ih_max_extents = -1,     ih_pct_increase = 0,     "
                    L"ih_column_count = 3,     ih_parallel = 4,     ih_pct_free = 10,     ih_buffer_pool_ind = 'D',  "
                    L"   ih_clustered_ind = 'Y',     ih_index_options = 'WITH (FILLFACTOR = 90)',     "
                    L"ih_index_partition = '',     ih_index_order_by = 'ORDER BY ''x''',     ih_where = 'WHERE d > "
                    L"$$PLOAD_DATE$$',     ih_pct_free2 = 5,     ih_min_pct_used = 40 WHERE ih_index_key = 20"),
                r.Sql(update + FullAssignments({L"ih_obj_key", L"ih_index_name"}) +
                      L" WHERE UPPER(ih_index_name) = UPPER('o''neil_ix')"),
                r.Sql(update + FullAssignments({L"ih_obj_key", L"ih_key_type"}) +
                      L" WHERE UPPER(ih_key_type) = UPPER('P')"),
                r.Sql(update + L"ih_index_name = 'O''Neil_ix', ih_unique = 'Y', ih_active = 'N', ih_clustered_ind = "
                               L"'Y', ih_index_options = 'WITH ''x''', ih_column_count = 2 WHERE ih_obj_key = 10 AND "
                               L"ih_index_key = 20"),
                r.Sql(update + L"ih_index_name = 'n', ih_unique = 'N', ih_active = 'Y', ih_column_count = 0 WHERE "
                               L"ih_obj_key = 404 AND ih_index_key = 20"),
                // Every value quoted, numbers too, in this operation's own order.
                r.Sql(update +
                      L"ih_index_name = 'O''Neil_ix', ih_schema = 'dbo', ih_description = 'O''Brien', ih_tablespace = "
                      L"'$$PIDX_SPACE$$', ih_initial_kb = '64', ih_next_kb = '128', ih_min_extents = '1', "
                      L"ih_max_extents = '-1', ih_parallel = '4', ih_pct_increase = '0', ih_pct_free = '10', "
                      L"ih_column_count = '3', ih_index_type = 'P', ih_partition_type = 'H', ih_key_type = 'P', "
                      L"ih_foreign_flag = 'N', ih_pre_drop_flag = 'Y', ih_unique = 'Y', ih_rebuild_freq = 'Weekly', "
                      L"ih_active = 'Y', ih_clustered_ind = 'Y', ih_buffer_pool_ind = 'D', ih_index_options = 'WITH "
                      L"(FILLFACTOR = 90)', ih_index_partition = '', ih_index_order_by = 'ORDER BY ''x''', "
                      L"ih_pct_free2 = '5', ih_min_pct_used = '40', ih_where = 'WHERE d > $$PLOAD_DATE$$' WHERE "
                      L"ih_index_key = 20"),
                r.Sql(L"DELETE FROM $vq_index_header WHERE ih_obj_key = 404"),
                r.Sql(L"DELETE FROM $vq_index_header WHERE ih_index_key = 20"),
                r.Sql(L"DELETE FROM $vq_index_header WHERE UPPER(ih_index_name) = UPPER('O''Neil_ix')"),
                r.Sql(L"DELETE FROM $vq_index_header WHERE UPPER(ih_key_type) = UPPER('p')"),
                r.Sql(L"DELETE FROM $vq_index_header WHERE ih_obj_key = 10 AND ih_index_key = -20"),
            }));
    }
}

IndexHeaderVColumnValues FullVersion(std::int32_t version)
{
    return {version, Full()};
}

TEST(IndexHeaderVSql, EveryOperationInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<IndexHeaderVTableRow>(L"SELECT ih_version_no", {});
        r.sql.When(L"404").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateIndexHeaderVTable({});
        EXPECT_TRUE(table->Insert(FullVersion(3)));
        EXPECT_TRUE(table->SelectByObjKey(10)->WasEmpty());
        table->SelectByIndexKey(-20);
        table->SelectByIndexName(L"o'neil_IX");
        table->SelectByKeyType(L"p");
        EXPECT_TRUE(table->UpdateByObjKey(10, FullVersion(0)));
        EXPECT_FALSE(table->UpdateByIndexKey(404, FullVersion(4)));
        EXPECT_TRUE(table->UpdateByIndexName(L"ab_idx", FullVersion(4)));
        EXPECT_TRUE(table->UpdateByKeyType(L"P'", FullVersion(-4)));
        EXPECT_FALSE(table->DeleteByObjKey(404));
        EXPECT_TRUE(table->DeleteByIndexKey(20));
        EXPECT_TRUE(table->DeleteByIndexName(L"O'Neil_ix"));
        EXPECT_TRUE(table->DeleteByKeyType(L"p"));

        const std::wstring select = L"SELECT ih_version_no, " + HeaderColumns + L"\nFROM $vq_index_header_v\n";
        const std::wstring update = L"UPDATE $vq_index_header_v SET     ih_version_no = ";
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_index_header_v (ih_version_no, " + HeaderColumns + L") VALUES (3, " +
                            FullValues() + L")"),
                      r.Sql(select + L"WHERE ih_obj_key = 10"),
                      r.Sql(select + L"WHERE ih_index_key = -20"),
                      r.Sql(select + L"WHERE UPPER(ih_index_name) = UPPER('o''neil_IX')"),
                      r.Sql(select + L"WHERE UPPER(ih_key_type) = UPPER('p')"),
                      r.Sql(update + L"0, " + FullAssignments({L"ih_obj_key"}) + L" WHERE ih_obj_key = 10"),
                      r.Sql(update + L"4, " + FullAssignments({L"ih_obj_key", L"ih_index_key"}) +
                            L" WHERE ih_index_key = 404"),
                      r.Sql(update + L"4, " + FullAssignments({L"ih_obj_key", L"ih_index_name"}) +
                            L" WHERE UPPER(ih_index_name) = UPPER('ab_idx')"),
                      r.Sql(update + L"-4, " + FullAssignments({L"ih_obj_key", L"ih_key_type"}) +
                            L" WHERE UPPER(ih_key_type) = UPPER('P''')"),
                      r.Sql(L"DELETE FROM $vq_index_header_v WHERE ih_obj_key = 404"),
                      r.Sql(L"DELETE FROM $vq_index_header_v WHERE ih_index_key = 20"),
                      r.Sql(L"DELETE FROM $vq_index_header_v WHERE UPPER(ih_index_name) = UPPER('O''Neil_ix')"),
                      r.Sql(L"DELETE FROM $vq_index_header_v WHERE UPPER(ih_key_type) = UPPER('p')"),
                  }));
    }
}

// The insert of a versioned index column and the read-back of its key, per
// RDBMS: the identity on SQL Server; elsewhere the row of the version and
// index key, whose keys Oracle draws from one sequence value and Teradata
// leaves NULL.
struct ColumnInsertCase {
    const RdbmsForm& form;
    const wchar_t* insert;
    const wchar_t* readBack;
};

const wchar_t* const KeyedColumns =
    L"INSERT INTO $vq_index_col_v (ic_version_no, ic_obj_key, ic_index_key, ic_column_no, ic_column, "
    L"ic_foreign_table, ic_foreign_column, ic_column_order, ic_table, ic_include_flag) VALUES (3, ";
const wchar_t* const RowReadBack =
    L"SELECT ic_obj_key FROM $vq_index_col_v WHERE ic_version_no = 3 AND ic_index_key = 77";

const ColumnInsertCase ColumnInsertCases[] = {
    {Testing::SqlServerForm,
     L"INSERT INTO $vq_index_col_v (ic_version_no, ic_column_no, ic_column, ic_foreign_table, ic_foreign_column, "
     L"ic_column_order, ic_table, ic_include_flag) VALUES (3, 2, 'o''col', '', 'fc', 'ASC', 'cust''s', 'N')",
     L"SELECT @@IDENTITY"},
    {Testing::Db2Form,
     L"INSERT INTO $vq_index_col_v (ic_version_no, ic_column_no, ic_column, ic_foreign_table, ic_foreign_column, "
     L"ic_column_order, ic_table, ic_include_flag) VALUES (3, 2, 'o''col', '', 'fc', 'ASC', 'cust''s', 'N')",
     RowReadBack},
    {Testing::TeradataForm, L"NULL, NULL, 2, 'o''col', '', 'fc', 'ASC', 'cust''s', 'N')", RowReadBack},
    {Testing::OracleForm,
     L"vq_index_col_v_seq.nextval, vq_index_col_v_seq.nextval, 2, 'o''col', '', 'fc', 'ASC', 'cust''s', 'N')",
     RowReadBack},
};

TEST(IndexColVSql, InsertAndReadBackInEachRdbmsForm)
{
    for (const auto& c : ColumnInsertCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        const std::wstring readBack = r.Sql(c.readBack);
        r.sql.When(readBack).Column(L"key", "integer").Row({L"31"});
        // The object key is not written.
        EXPECT_EQ(
            r.factory.CreateIndexColVTable({})->Insert(3, 555, 77, 2, L"o'col", L"", L"fc", L"ASC", L"cust's", L"N"),
            31);
        const std::wstring insert = std::wstring(c.insert).rfind(L"INSERT", 0) == 0
                                        ? std::wstring(c.insert)
                                        : std::wstring(KeyedColumns) + c.insert;
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{r.Sql(insert), readBack}));
    }
}

// A read-back that reports no data or finds no row gives -1; a NULL key fails
// after the row was written. In every case the statement is left free: the
// next select on the same object runs and reads its row.
TEST(IndexColVSql, ReadBackWithoutAKey)
{
    const auto insert = [](IIndexColVTable& table) {
        return table.Insert(1, 0, 8, 1, L"c", L"", L"", L"", L"t", L"N");
    };
    const auto selectAfter = [](RecordedFactory& r, IIndexColVTable& table) {
        r.Answer<IndexColVTableRow>(L"SELECT ic_version_no", {{L"1", L"5", L"8", L"1", L"c"}});
        auto rows = table.SelectByIndexKey(8);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(rows->Current().ic_obj_key.Value(), 5);
        EXPECT_EQ(Rdbms::ToWString(rows->Current().ic_column), L"c");
    };

    RecordedFactory noData(Testing::OracleForm);
    noData.sql.When(L"SELECT ic_obj_key").NoData();
    auto oracle = noData.factory.CreateIndexColVTable({});
    EXPECT_EQ(insert(*oracle), -1);
    selectAfter(noData, *oracle);

    RecordedFactory empty(Testing::TeradataForm);
    empty.sql.When(L"SELECT ic_obj_key").Column(L"ic_obj_key", "integer");
    auto teradata = empty.factory.CreateIndexColVTable({});
    EXPECT_EQ(insert(*teradata), -1);
    selectAfter(empty, *teradata);

    RecordedFactory null(Testing::SqlServerForm);
    null.sql.When(L"@@IDENTITY").Column(L"key", "integer").Row({std::nullopt});
    auto sqlServer = null.factory.CreateIndexColVTable({});
    EXPECT_EQ(ErrorOf([&] { insert(*sqlServer); }), "Can't access null object");
    EXPECT_EQ(null.sql.Statements().front().rfind(L"INSERT INTO dbo.vq_index_col_v", 0), 0u);
    selectAfter(null, *sqlServer);
}

TEST(IndexColVSql, QueriesAndChangesInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<IndexColVTableRow>(L"SELECT ic_version_no", {});
        r.sql.When(L"404").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateIndexColVTable({});
        EXPECT_TRUE(table->SelectByObjKey(5)->WasEmpty());
        table->SelectByIndexKey(-6);
        EXPECT_TRUE(table->UpdateByObjKey(5, 2, 6, 1, L"a'", L"b", L"c", L"d", L"e", L"Y"));
        // The object key is not written.
        EXPECT_FALSE(table->UpdateByIndexKey(404, 0, 5, -1, L"a", L"b'", L"", L"d", L"e", L"N"));
        EXPECT_FALSE(table->DeleteByObjKey(404));
        EXPECT_TRUE(table->DeleteByIndexKey(6));

        const std::wstring select =
            L"SELECT ic_version_no, ic_obj_key, ic_index_key, ic_column_no, ic_column, ic_foreign_table, "
            L"ic_foreign_column, ic_column_order, ic_table, ic_include_flag\nFROM $vq_index_col_v\n";
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(select + L"WHERE ic_obj_key = 5"),
                r.Sql(select + L"WHERE ic_index_key = -6"),
                r.Sql(L"UPDATE $vq_index_col_v SET     ic_version_no = 2,     ic_index_key = 6,     ic_column_no "
                      L"= 1,     ic_column = 'a''',     ic_foreign_table = 'b',     ic_foreign_column = 'c',     "
                      L"ic_column_order = 'd',     ic_table = 'e',     ic_include_flag = 'Y' WHERE ic_obj_key = 5"),
                r.Sql(L"UPDATE $vq_index_col_v SET     ic_version_no = 0,     ic_column_no = -1,     ic_column = "
                      L"'a',     ic_foreign_table = 'b''',     ic_foreign_column = '',     ic_column_order = 'd', "
                      L"    ic_table = 'e',     ic_include_flag = 'N' WHERE ic_index_key = 404"),
                r.Sql(L"DELETE FROM $vq_index_col_v WHERE ic_obj_key = 404"),
                r.Sql(L"DELETE FROM $vq_index_col_v WHERE ic_index_key = 6"),
            }));
    }
}

// The one query, the same in every form; only the set key of its first row
// counts.
TEST(DataTypeMappingByConnectionSql, SetKeyOfAConnectionInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<DataTypeMappingByConnectionJoinRow>(
            L"dc_obj_key = 1" + std::wstring(form.terminator),
            {{L"1", L"Sales", L"O", L"ODBC", L"db", L"", L"2", L"7", L"Set 7", L"d"}, {L"1", L"Twice"}});
        r.Answer<DataTypeMappingByConnectionJoinRow>(L"dc_obj_key = 2", {{L"2", L"No set"}});
        r.Answer<DataTypeMappingByConnectionJoinRow>(L"dc_obj_key = 3", {});
        r.sql.When(L"dc_obj_key = -5").NoData();
        auto join = r.factory.CreateDataTypeMappingByConnectionJoin({});
        EXPECT_EQ(join->GetDataTypeMappingSetKey(1), 7);
        EXPECT_EQ(join->GetDataTypeMappingSetKey(2), -1);
        EXPECT_EQ(join->GetDataTypeMappingSetKey(3), -1);
        EXPECT_EQ(join->GetDataTypeMappingSetKey(-5), -1);
        // The row set went with the call: the statement is free for the next.
        EXPECT_EQ(join->GetDataTypeMappingSetKey(1), 7);

        const auto query = [&r](const wchar_t* key) {
            return r.Sql(
                L"SELECT dc_obj_key, dc_name, dc_type, dc_method, dc_database_id, dc_attributes, "
                L"dc_db_type_ind, mws_wizard_set_key, mws_name, mws_description\nFROM "
                L"$vq_dbc_connect\nLEFT OUTER JOIN $vq_meta_wizard_set ON dc_wizard_set_key = "
                L"mws_wizard_set_key\nWHERE dc_obj_key = " +
                std::wstring(key));
        };
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{query(L"1"), query(L"2"), query(L"3"), query(L"-5"), query(L"1")}));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
