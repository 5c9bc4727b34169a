// The exact SQL of the stage tables, the stage columns and the stage-column
// queries in every RDBMS form, through the recording stand driver; and the
// keys read back after a stage column's insert.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Stage/StageColNames.h"
#include "DaoLib/Stage/StageColSourceTables.h"
#include "DaoLib/Stage/StageColTable.h"
#include "DaoLib/Stage/StageTabKeys.h"
#include "DaoLib/Stage/StageTabTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::At;
using Testing::OutcomeOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

using ColumnTexts = std::vector<std::pair<std::wstring, std::wstring>>;

// The columns of a text table, and their values, joined with ", ".
std::wstring Names(const ColumnTexts& columns)
{
    std::wstring out;
    for (const auto& [column, text] : columns)
        out += (out.empty() ? L"" : L", ") + column;
    return out;
}

std::wstring Values(const ColumnTexts& columns)
{
    std::wstring out;
    for (const auto& [column, text] : columns)
        out += (out.empty() ? L"" : L", ") + text;
    return out;
}

// "    column = value" for every column but those left out.
std::wstring Assignments(const ColumnTexts& columns, std::initializer_list<std::wstring> leftOut)
{
    std::wstring out;
    for (const auto& [column, text] : columns) {
        if (std::find(leftOut.begin(), leftOut.end(), column) == leftOut.end())
            out += (out.empty() ? L"    " : L",     ") + column + L" = " + text;
    }
    return out;
}

// A stage table whose name, generation text and a document hold quotes,
// with blanks around a text, empty texts, a negative number and a time with
// a fraction among its values.
StageTabColumnValues StageTab()
{
    StageTabColumnValues v;
    v.st_obj_key = 42;
    v.st_table_name = L"Stage_O'Neil";
    v.st_short_name = L"stg_on";
    v.st_schema = L"dbo";
    v.st_active = L"Y";
    v.st_type_ind = L"S";
    v.st_created = At(2024, 3, 1, 9, 5, 0);
    v.st_updated = At(2024, 3, 2, 10, 11, 12, 123456700);
    v.st_tablespace = L" users ";
    v.st_initial_kb = 64;
    v.st_next_kb = 128;
    v.st_min_extents = 1;
    v.st_max_extents = -1;
    v.st_build_key = 501;
    v.st_update_key = 502;
    v.st_author = L"kel";
    v.st_dbcreated_dt = At(2023, 1, 2, 3, 4, 5);
    v.st_dbmodified_dt = At(2023, 12, 31, 23, 59, 59);
    v.st_gen_spec = L"WHERE x = 'y'";
    v.st_doc_1 = L"doc one";
    v.st_doc_8 = L"it's";
    v.st_attributes = L"~a~";
    v.st_pct_free = 10;
    v.st_buffer_pool_ind = L"D";
    v.st_doc_16 = L"sixteen";
    v.st_primary_index_unique = L"Y";
    v.st_comments = L"c";
    v.st_multiset_ind = L"N";
    v.st_fallback_ind = L"Y";
    v.st_data_block_size = L"64K";
    v.st_tablespace2 = L"ts2";
    v.st_indexspace = L"ix";
    return v;
}

// StageTab() as the statements write it, in the table's column order.
const ColumnTexts StageTabTexts = {
    {L"st_obj_key", L"42"},
    {L"st_table_name", L"'Stage_O''Neil'"},
    {L"st_short_name", L"'stg_on'"},
    {L"st_schema", L"'dbo'"},
    {L"st_description", L"''"},
    {L"st_active", L"'Y'"},
    {L"st_type_ind", L"'S'"},
    {L"st_created", L"'2024-03-01 09:05:00.0000000'"},
    {L"st_updated", L"'2024-03-02 10:11:12.1234567'"},
    {L"st_tablespace", L"' users '"},
    {L"st_initial_kb", L"64"},
    {L"st_next_kb", L"128"},
    {L"st_min_extents", L"1"},
    {L"st_max_extents", L"-1"},
    {L"st_pct_increase", L"0"},
    {L"st_build_key", L"501"},
    {L"st_update_key", L"502"},
    {L"st_author", L"'kel'"},
    {L"st_dbcreated_dt", L"'2023-01-02 03:04:05.0000000'"},
    {L"st_dbmodified_dt", L"'2023-12-31 23:59:59.0000000'"},
    {L"st_post_fix", L"''"},
    {L"st_gen_spec", L"'WHERE x = ''y'''"},
    {L"st_where", L"''"},
    {L"st_doc_1", L"'doc one'"},
    {L"st_doc_2", L"''"},
    {L"st_doc_3", L"''"},
    {L"st_doc_4", L"''"},
    {L"st_doc_5", L"''"},
    {L"st_doc_6", L"''"},
    {L"st_doc_7", L"''"},
    {L"st_doc_8", L"'it''s'"},
    {L"st_attributes", L"'~a~'"},
    {L"st_pct_free", L"10"},
    {L"st_buffer_pool_ind", L"'D'"},
    {L"st_doc_9", L"''"},
    {L"st_doc_10", L"''"},
    {L"st_doc_11", L"''"},
    {L"st_doc_12", L"''"},
    {L"st_doc_13", L"''"},
    {L"st_doc_14", L"''"},
    {L"st_doc_15", L"''"},
    {L"st_doc_16", L"'sixteen'"},
    {L"st_primary_index_unique", L"'Y'"},
    {L"st_comments", L"'c'"},
    {L"st_multiset_ind", L"'N'"},
    {L"st_fallback_ind", L"'Y'"},
    {L"st_data_block_size", L"'64K'"},
    {L"st_tablespace2", L"'ts2'"},
    {L"st_indexspace", L"'ix'"},
};

const std::wstring StageTabSelect =
    L"SELECT st_obj_key, st_table_name, st_short_name, st_schema, st_description, st_active, st_type_ind, "
    L"st_created, st_updated, st_tablespace, st_initial_kb, st_next_kb, st_min_extents, st_max_extents, "
    L"st_pct_increase, st_build_key, st_update_key, st_author, st_dbcreated_dt, st_dbmodified_dt, st_post_fix, "
    L"st_gen_spec, st_where, st_doc_1, st_doc_2, st_doc_3, st_doc_4, st_doc_5, st_doc_6, st_doc_7, st_doc_8, "
    L"st_attributes, st_pct_free, st_buffer_pool_ind, st_doc_9, st_doc_10, st_doc_11, st_doc_12, st_doc_13, "
    L"st_doc_14, st_doc_15, st_doc_16, st_primary_index_unique, st_comments, st_multiset_ind, st_fallback_ind, "
    L"st_data_block_size, st_tablespace2, st_indexspace\nFROM $vq_stage_tab\n";

// The insert's texts in one form: the routine keys left out, or each
// written as `keys`.
ColumnTexts StageTabInsertTexts(const wchar_t* keys)
{
    ColumnTexts out;
    for (const auto& [column, text] : StageTabTexts) {
        if (column != L"st_build_key" && column != L"st_update_key")
            out.emplace_back(column, text);
        else if (keys)
            out.emplace_back(column, keys);
    }
    return out;
}

// What each RDBMS writes into the build and update keys of a new stage
// table; null: it leaves both columns out.
struct StageTabInsertForm {
    const RdbmsForm& form;
    const wchar_t* keys;
    std::size_t columns;
};

const StageTabInsertForm StageTabInsertForms[] = {
    {Testing::SqlServerForm, nullptr, 47},
    {Testing::Db2Form, nullptr, 47},
    {Testing::TeradataForm, L"NULL", 49},
    {Testing::OracleForm, L"vq_stage_tab_seq.nextval", 49},
};

// The Oracle insert as a whole: both keys from the sequence, named without
// the schema, and no terminator after the closing parenthesis.
TEST(StageTabTableSql, OracleInsertWhole)
{
    RecordedFactory r(Testing::OracleForm);
    r.ChangesTouchARow();
    EXPECT_TRUE(r.factory.CreateStageTabTable({})->Insert(StageTab()));
    EXPECT_EQ(
        r.sql.Statements(),
        (std::vector<std::wstring>{
            L"INSERT INTO Scott.vq_stage_tab (st_obj_key, st_table_name, st_short_name, st_schema, st_description, "
            L"st_active, st_type_ind, st_created, st_updated, st_tablespace, st_initial_kb, st_next_kb, "
            L"st_min_extents, st_max_extents, st_pct_increase, st_build_key, st_update_key, st_author, "
            L"st_dbcreated_dt, st_dbmodified_dt, st_post_fix, st_gen_spec, st_where, st_doc_1, st_doc_2, st_doc_3, "
            L"st_doc_4, st_doc_5, st_doc_6, st_doc_7, st_doc_8, st_attributes, st_pct_free, st_buffer_pool_ind, "
            L"st_doc_9, st_doc_10, st_doc_11, st_doc_12, st_doc_13, st_doc_14, st_doc_15, st_doc_16, "
            L"st_primary_index_unique, st_comments, st_multiset_ind, st_fallback_ind, st_data_block_size, "
            L"st_tablespace2, st_indexspace) VALUES (42, 'Stage_O''Neil', 'stg_on', 'dbo', '', 'Y', 'S', "
            L"'2024-03-01 09:05:00.0000000', '2024-03-02 10:11:12.1234567', ' users ', 64, 128, 1, -1, 0, "
            L"vq_stage_tab_seq.nextval, vq_stage_tab_seq.nextval, 'kel', '2023-01-02 03:04:05.0000000', "
            L"'2023-12-31 23:59:59.0000000', '', 'WHERE x = ''y''', '', 'doc one', '', '', '', '', '', '', 'it''s', "
            L"'~a~', 10, 'D', '', '', '', '', '', '', '', 'sixteen', 'Y', 'c', 'N', 'Y', '64K', 'ts2', 'ix')"}));
}

// Every operation in each form: the insert's 47 or 49 columns, the look-ups
// with their line feeds, the whole-row updates without st_obj_key and the
// column that picks the rows, the deletes. Names are written with their
// quotes doubled.
TEST(StageTabTableSql, EveryOperationInEachRdbmsForm)
{
    for (const auto& [form, keys, columnCount] : StageTabInsertForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<StageTabTableRow>(L"SELECT st_obj_key", {});
        r.sql.When(L"404").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateStageTabTable({});
        EXPECT_TRUE(table->Insert(StageTab()));
        EXPECT_TRUE(table->GetByKey(-42)->WasEmpty());
        table->GetByName(L"stage_o'neil");
        table->GetByShortName(L"STG_ON");
        table->GetByBuildKey(501);
        table->GetByUpdateKey(502);
        table->ListByTypeInd(L"s");
        EXPECT_TRUE(table->UpdateByKey(42, StageTab()));
        EXPECT_FALSE(table->UpdateByKey(404, StageTab()));
        EXPECT_TRUE(table->UpdateByName(L"stage_o'neil", StageTab()));
        EXPECT_TRUE(table->UpdateByShortName(L"stg_on", StageTab()));
        EXPECT_TRUE(table->UpdateByBuildKey(501, StageTab()));
        EXPECT_TRUE(table->UpdateByUpdateKey(502, StageTab()));
        EXPECT_FALSE(table->DeleteByKey(404));
        EXPECT_TRUE(table->DeleteByName(L"Stage_O'Neil"));
        EXPECT_TRUE(table->DeleteByShortName(L"stg_ON"));
        EXPECT_TRUE(table->DeleteByBuildKey(-501));
        EXPECT_TRUE(table->DeleteByUpdateKey(502));

        const ColumnTexts inserted = StageTabInsertTexts(keys);
        EXPECT_EQ(inserted.size(), columnCount);
        const std::wstring update = L"UPDATE $vq_stage_tab SET ";
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_stage_tab (" + Names(inserted) + L") VALUES (" + Values(inserted) + L")"),
                      r.Sql(StageTabSelect + L"WHERE st_obj_key = -42"),
                      r.Sql(StageTabSelect + L"WHERE UPPER(st_table_name) = UPPER('stage_o''neil')"),
                      r.Sql(StageTabSelect + L"WHERE UPPER(st_short_name) = UPPER('STG_ON')"),
                      r.Sql(StageTabSelect + L"WHERE st_build_key = 501"),
                      r.Sql(StageTabSelect + L"WHERE st_update_key = 502"),
                      r.Sql(StageTabSelect + L"WHERE UPPER(st_type_ind) = UPPER('s')"),
                      r.Sql(update + Assignments(StageTabTexts, {L"st_obj_key"}) + L" WHERE st_obj_key = 42"),
                      r.Sql(update + Assignments(StageTabTexts, {L"st_obj_key"}) + L" WHERE st_obj_key = 404"),
                      r.Sql(update + Assignments(StageTabTexts, {L"st_obj_key", L"st_table_name"}) +
                            L" WHERE UPPER(st_table_name) = UPPER('stage_o''neil')"),
                      r.Sql(update + Assignments(StageTabTexts, {L"st_obj_key", L"st_short_name"}) +
                            L" WHERE UPPER(st_short_name) = UPPER('stg_on')"),
                      r.Sql(update + Assignments(StageTabTexts, {L"st_obj_key", L"st_build_key"}) +
                            L" WHERE st_build_key = 501"),
                      r.Sql(update + Assignments(StageTabTexts, {L"st_obj_key", L"st_update_key"}) +
                            L" WHERE st_update_key = 502"),
                      r.Sql(L"DELETE FROM $vq_stage_tab WHERE st_obj_key = 404"),
                      r.Sql(L"DELETE FROM $vq_stage_tab WHERE UPPER(st_table_name) = UPPER('Stage_O''Neil')"),
                      r.Sql(L"DELETE FROM $vq_stage_tab WHERE UPPER(st_short_name) = UPPER('stg_ON')"),
                      r.Sql(L"DELETE FROM $vq_stage_tab WHERE st_build_key = -501"),
                      r.Sql(L"DELETE FROM $vq_stage_tab WHERE st_update_key = 502"),
                  }));
    }
}

// The last assignment of every update is st_indexspace, followed by one blank
// and the condition.
TEST(StageTabTableSql, UpdateEndsWithTheIndexSpace)
{
    RecordedFactory r(Testing::SqlServerForm);
    r.ChangesTouchARow();
    StageTabColumnValues values;
    values.st_indexspace = L"ix's";
    EXPECT_TRUE(r.factory.CreateStageTabTable({})->UpdateByName(L"n", values));
    const std::wstring sent = r.sql.Statements().at(0);
    EXPECT_TRUE(sent.starts_with(L"UPDATE dbo.vq_stage_tab SET     st_short_name = '',     st_schema = '', ")) << sent;
    EXPECT_TRUE(sent.ends_with(L",     st_indexspace = 'ix''s' WHERE UPPER(st_table_name) = UPPER('n');")) << sent;
}

// A stage column whose name, a document and a transformation hold quotes,
// with a negative order and empty texts among its values.
StageColColumnValues StageCol()
{
    StageColColumnValues v;
    v.sc_obj_key = 12;
    v.sc_col_name = L"O'Neil";
    v.sc_display_name = L"Name";
    v.sc_data_type = L"varchar(64)";
    v.sc_nulls_flag = L"Y";
    v.sc_numeric_flag = L"N";
    v.sc_src_table = L"load_cust";
    v.sc_src_column = L"name";
    v.sc_order = -3;
    v.sc_key_type = L"A";
    v.sc_business_key_ind = L"Y";
    v.sc_transform_code = L"UPPER('x')";
    v.sc_doc_1 = L"one";
    v.sc_doc_16 = L"it's";
    v.sc_default_value = L"0";
    v.sc_col_type = L"Attribute";
    v.sc_ind_1 = L"N";
    return v;
}

// StageCol() as the statements write it, in the table's column order without
// sc_col_key.
const ColumnTexts StageColTexts = {
    {L"sc_obj_key", L"12"},
    {L"sc_col_name", L"'O''Neil'"},
    {L"sc_display_name", L"'Name'"},
    {L"sc_data_type", L"'varchar(64)'"},
    {L"sc_nulls_flag", L"'Y'"},
    {L"sc_numeric_flag", L"'N'"},
    {L"sc_additive_flag", L"''"},
    {L"sc_attribute_flag", L"''"},
    {L"sc_format", L"''"},
    {L"sc_src_table", L"'load_cust'"},
    {L"sc_src_column", L"'name'"},
    {L"sc_src_strategy", L"''"},
    {L"sc_order", L"-3"},
    {L"sc_key_type", L"'A'"},
    {L"sc_join_flag", L"''"},
    {L"sc_business_key_ind", L"'Y'"},
    {L"sc_attributes", L"''"},
    {L"sc_transform_type", L"''"},
    {L"sc_transform_model", L"''"},
    {L"sc_transform_code", L"'UPPER(''x'')'"},
    {L"sc_doc_1", L"'one'"},
    {L"sc_doc_2", L"''"},
    {L"sc_doc_3", L"''"},
    {L"sc_doc_4", L"''"},
    {L"sc_doc_5", L"''"},
    {L"sc_doc_6", L"''"},
    {L"sc_doc_7", L"''"},
    {L"sc_doc_8", L"''"},
    {L"sc_doc_9", L"''"},
    {L"sc_doc_10", L"''"},
    {L"sc_doc_11", L"''"},
    {L"sc_doc_12", L"''"},
    {L"sc_doc_13", L"''"},
    {L"sc_doc_14", L"''"},
    {L"sc_doc_15", L"''"},
    {L"sc_doc_16", L"'it''s'"},
    {L"sc_primary_index_ind", L"''"},
    {L"sc_default_value", L"'0'"},
    {L"sc_case_flag", L"''"},
    {L"sc_title", L"''"},
    {L"sc_compress_flag", L"''"},
    {L"sc_compress_value", L"''"},
    {L"sc_comments", L"''"},
    {L"sc_col_type", L"'Attribute'"},
    {L"sc_update_flag", L"''"},
    {L"sc_display_type", L"''"},
    {L"sc_pre_join_source", L"''"},
    {L"sc_ind_1", L"'N'"},
};

const std::wstring StageColSelect =
    L"SELECT sc_obj_key, sc_col_key, sc_col_name, sc_display_name, sc_data_type, sc_nulls_flag, sc_numeric_flag, "
    L"sc_additive_flag, sc_attribute_flag, sc_format, sc_src_table, sc_src_column, sc_src_strategy, sc_order, "
    L"sc_key_type, sc_join_flag, sc_business_key_ind, sc_attributes, sc_transform_type, sc_transform_model, "
    L"sc_transform_code, sc_doc_1, sc_doc_2, sc_doc_3, sc_doc_4, sc_doc_5, sc_doc_6, sc_doc_7, sc_doc_8, sc_doc_9, "
    L"sc_doc_10, sc_doc_11, sc_doc_12, sc_doc_13, sc_doc_14, sc_doc_15, sc_doc_16, sc_primary_index_ind, "
    L"sc_default_value, sc_case_flag, sc_title, sc_compress_flag, sc_compress_value, sc_comments, sc_col_type, "
    L"sc_update_flag, sc_display_type, sc_pre_join_source, sc_ind_1\nFROM $vq_stage_col\n";

// The new column's key in the way of each RDBMS: the key column and value
// put first, and the query that reads the key back.
struct StageColInsertForm {
    const RdbmsForm& form;
    const wchar_t* keyColumn;
    const wchar_t* keyValue;
    const wchar_t* keyQuery;  // "$" the prefix
};

const wchar_t* const StageColLookup =
    L"SELECT sc_col_key FROM $vq_stage_col WHERE sc_obj_key = 12 AND UPPER(sc_col_name) = UPPER('O''Neil')";

const StageColInsertForm StageColInsertForms[] = {
    {Testing::SqlServerForm, L"", L"", L"SELECT @@IDENTITY"},
    {Testing::Db2Form, L"", L"", StageColLookup},
    {Testing::TeradataForm, L"sc_col_key, ", L"NULL, ", StageColLookup},
    // The sequence carries no schema prefix.
    {Testing::OracleForm, L"sc_col_key, ", L"vq_stage_col_seq.nextval, ", StageColLookup},
};

TEST(StageColTableSql, EveryOperationInEachRdbmsForm)
{
    for (const auto& [form, keyColumn, keyValue, keyQuery] : StageColInsertForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.AnswerInteger(r.Sql(keyQuery), {L"77"});
        r.Answer<StageColTableRow>(L"SELECT sc_obj_key", {});
        r.sql.When(L"404").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateStageColTable({});
        EXPECT_EQ(table->Insert(StageCol()), 77);
        EXPECT_TRUE(table->ListByObjectKey(-1)->WasEmpty());
        table->GetByColumnKey(42);
        table->ListByColumnName(L"o'neil");
        table->ListByDisplayName(L"NAME");
        table->ListByKeyType(L"a");
        table->ListByBusinessKeyIndicator(L"y");
        table->ListByObjectKeyAndColumnName(12, L"O'NEIL");
        table->ListByObjectKeyAndKeyTypes(12, {L'A', L'B'});
        table->ListByObjectKeyAndKeyTypes(12, {L'\''});
        // No key type asks nothing.
        EXPECT_TRUE(table->ListByObjectKeyAndKeyTypes(12, {})->WasEmpty());
        // The object key of the values is never written.
        auto moved = StageCol();
        moved.sc_obj_key = 99;
        EXPECT_TRUE(table->Update(7, moved));
        EXPECT_FALSE(table->Update(404, StageCol()));
        EXPECT_TRUE(table->DeleteByObjectKey(12));
        EXPECT_FALSE(table->DeleteByColumnKey(404));
        EXPECT_TRUE(table->DeleteByColumnKeys({3, 5, 8}));
        EXPECT_TRUE(table->DeleteByColumnKeys({-3}));
        // No key deletes nothing, asks nothing and is no failure.
        EXPECT_TRUE(table->DeleteByColumnKeys({}));
        EXPECT_TRUE(table->DeleteByColumnName(L"O'Neil"));
        EXPECT_TRUE(table->DeleteByDisplayName(L"name"));
        EXPECT_TRUE(table->DeleteByKeyType(L"a"));
        EXPECT_TRUE(table->DeleteByBusinessKeyIndicator(L"Y"));

        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_stage_col (" + std::wstring(keyColumn) + Names(StageColTexts) +
                            L") VALUES (" + keyValue + Values(StageColTexts) + L")"),
                      r.Sql(keyQuery),
                      r.Sql(StageColSelect + L"WHERE sc_obj_key = -1"),
                      r.Sql(StageColSelect + L"WHERE sc_col_key = 42"),
                      r.Sql(StageColSelect + L"WHERE UPPER(sc_col_name) = UPPER('o''neil')"),
                      r.Sql(StageColSelect + L"WHERE UPPER(sc_display_name) = UPPER('NAME')"),
                      r.Sql(StageColSelect + L"WHERE UPPER(sc_key_type) = UPPER('a')"),
                      r.Sql(StageColSelect + L"WHERE UPPER(sc_business_key_ind) = UPPER('y')"),
                      r.Sql(StageColSelect + L"WHERE sc_obj_key = 12 AND UPPER(sc_col_name) = UPPER('O''NEIL')"),
                      r.Sql(StageColSelect + L"WHERE sc_obj_key = 12 AND sc_key_type IN ('A','B')"),
                      r.Sql(StageColSelect + L"WHERE sc_obj_key = 12 AND sc_key_type IN ('''')"),
                      r.Sql(L"UPDATE $vq_stage_col SET " + Assignments(StageColTexts, {L"sc_obj_key"}) +
                            L" WHERE sc_col_key = 7"),
                      r.Sql(L"UPDATE $vq_stage_col SET " + Assignments(StageColTexts, {L"sc_obj_key"}) +
                            L" WHERE sc_col_key = 404"),
                      r.Sql(L"DELETE FROM $vq_stage_col WHERE sc_obj_key = 12"),
                      r.Sql(L"DELETE FROM $vq_stage_col WHERE sc_col_key = 404"),
                      r.Sql(L"DELETE FROM $vq_stage_col WHERE sc_col_key IN (3,5,8)"),
                      r.Sql(L"DELETE FROM $vq_stage_col WHERE sc_col_key IN (-3)"),
                      r.Sql(L"DELETE FROM $vq_stage_col WHERE UPPER(sc_col_name) = UPPER('O''Neil')"),
                      r.Sql(L"DELETE FROM $vq_stage_col WHERE UPPER(sc_display_name) = UPPER('name')"),
                      r.Sql(L"DELETE FROM $vq_stage_col WHERE UPPER(sc_key_type) = UPPER('a')"),
                      r.Sql(L"DELETE FROM $vq_stage_col WHERE UPPER(sc_business_key_ind) = UPPER('Y')"),
                  }));
    }
}

// The update has no line breaks: four blanks before each assignment, the
// last one (sc_ind_1) followed by one blank and the condition.
TEST(StageColTableSql, SqlServerUpdateWhole)
{
    RecordedFactory r(Testing::SqlServerForm);
    r.ChangesTouchARow();
    StageColColumnValues values;
    values.sc_col_name = L"A";
    values.sc_display_name = L"B";
    values.sc_order = 2;
    values.sc_ind_1 = L"N";
    EXPECT_TRUE(r.factory.CreateStageColTable({})->Update(7, values));
    EXPECT_EQ(r.sql.Statements(),
              (std::vector<std::wstring>{
                  L"UPDATE dbo.vq_stage_col SET     sc_col_name = 'A',     sc_display_name = 'B',     sc_data_type = "
                  L"'',     sc_nulls_flag = '',     sc_numeric_flag = '',     sc_additive_flag = '',     "
                  L"sc_attribute_flag = '',     sc_format = '',     sc_src_table = '',     sc_src_column = '',     "
                  L"sc_src_strategy = '',     sc_order = 2,     sc_key_type = '',     sc_join_flag = '',     "
                  L"sc_business_key_ind = '',     sc_attributes = '',     sc_transform_type = '',     "
                  L"sc_transform_model = '',     sc_transform_code = '',     sc_doc_1 = '',     sc_doc_2 = '',     "
                  L"sc_doc_3 = '',     sc_doc_4 = '',     sc_doc_5 = '',     sc_doc_6 = '',     sc_doc_7 = '',     "
                  L"sc_doc_8 = '',     sc_doc_9 = '',     sc_doc_10 = '',     sc_doc_11 = '',     sc_doc_12 = '',     "
                  L"sc_doc_13 = '',     sc_doc_14 = '',     sc_doc_15 = '',     sc_doc_16 = '',     "
                  L"sc_primary_index_ind = '',     sc_default_value = '',     sc_case_flag = '',     sc_title = '',  "
                  L"   sc_compress_flag = '',     sc_compress_value = '',     sc_comments = '',     sc_col_type = '', "
                  L"    sc_update_flag = '',     sc_display_type = '',     sc_pre_join_source = '',     sc_ind_1 = "
                  L"'N' WHERE sc_col_key = 7;"}));
}

// The read-back's answer: a key, no result, no row, NULL. The row is
// inserted in every case; the key's buffer is gone from the statement
// afterwards, so the next look-up reads its own row.
TEST(StageColTableSql, InsertReadsBackTheKeyOrMinusOne)
{
    struct Case {
        const RdbmsForm& form;
        std::function<void(RecordedFactory&)> answer;
        const char* outcome;
    };
    const auto key = [](const std::wstring& pattern, std::vector<std::optional<std::wstring>> values) {
        return [=](RecordedFactory& r) { r.AnswerInteger(pattern, values); };
    };
    const Case cases[] = {
        {Testing::SqlServerForm, key(L"@@IDENTITY", {L"2147483647"}), "2147483647"},
        {Testing::SqlServerForm, [](RecordedFactory& r) { r.sql.When(L"@@IDENTITY").NoData(); }, "-1"},
        {Testing::SqlServerForm, key(L"@@IDENTITY", {}), "-1"},
        {Testing::SqlServerForm, key(L"@@IDENTITY", {std::nullopt}), "Can't access null object"},
        // Two columns of the name: the first row answers.
        {Testing::TeradataForm, key(L"SELECT sc_col_key", {L"5", L"6"}), "5"},
        {Testing::OracleForm, key(L"SELECT sc_col_key", {}), "-1"},
        {Testing::Db2Form, key(L"SELECT sc_col_key", {std::nullopt}), "Can't access null object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form.name) + ": " + c.outcome);
        RecordedFactory r(c.form);
        c.answer(r);
        auto table = r.factory.CreateStageColTable({});
        EXPECT_EQ(OutcomeOf([&] { return table->Insert(StageCol()); }), c.outcome);
        EXPECT_EQ(r.sql.Statements().size(), 2u);
        r.Answer<StageColTableRow>(L"WHERE sc_col_key = 5", {{L"12", L"5", L"O'Neil"}});
        auto rows = table->GetByColumnKey(5);
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(rows->Current().sc_col_key.Value(), 5);
        EXPECT_EQ(Rdbms::ToWString(rows->Current().sc_col_name), L"O'Neil");
    }
}

TEST(StageColumnQueriesSql, EachQueryInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<StageColNameRow>(L"SELECT oo_type_key", {{L"7", L"Stage_Orders", L"order_id"}});
        r.Answer<StageTabKeyRow>(L"SELECT st_obj_key", {{L"3"}, {L"5"}});
        r.Answer<StageColSourceTableRow>(L"SELECT DISTINCT", {{L"load_orders", L"8"}});
        {
            auto rows = r.factory.CreateStageColNames({})->ListBySourceColumn(12, L"Ord'Id");
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(rows->Current().oo_type_key.Value(), 7);
            EXPECT_EQ(Rdbms::ToWString(rows->Current().oo_name), L"Stage_Orders");
            EXPECT_EQ(Rdbms::ToWString(rows->Current().sc_col_name), L"order_id");
        }
        {
            auto rows = r.factory.CreateStageTabKeys({})->ListAll();
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(rows->Current().st_obj_key.Value(), 3);
            rows->MoveNext();
            EXPECT_EQ(rows->Current().st_obj_key.Value(), 5);
        }
        {
            auto rows = r.factory.CreateStageColSourceTables({})->ListByObjectKey(-12);
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(Rdbms::ToWString(rows->Current().sc_src_table), L"load_orders");
            EXPECT_EQ(rows->Current().oo_type_key.Value(), 8);
        }
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT oo_type_key, oo_name, sc_col_name\nFROM $vq_stage_col, $vq_stage_tab, "
                            L"$vq_obj_object\nWHERE UPPER(sc_src_column) = UPPER('Ord''Id')\nAND sc_obj_key = "
                            L"st_obj_key\nAND st_obj_key = oo_obj_key\nAND sc_obj_key = 12"),
                      r.Sql(L"SELECT st_obj_key\nFROM $vq_stage_tab\n"),
                      r.Sql(L"SELECT DISTINCT sc_src_table, oo_type_key\nFROM $vq_stage_col\nJOIN "
                            L"$vq_obj_object\n  ON UPPER(oo_name) = UPPER(sc_src_table)\nWHERE sc_obj_key = -12\n"),
                  }));
    }
}

// The terminator stands on a line of its own after the keys' query.
TEST(StageColumnQueriesSql, SqlServerListAllWhole)
{
    RecordedFactory r(Testing::SqlServerForm);
    r.Answer<StageTabKeyRow>(L"SELECT st_obj_key", {});
    EXPECT_TRUE(r.factory.CreateStageTabKeys({})->ListAll()->WasEmpty());
    EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{L"SELECT st_obj_key\nFROM dbo.vq_stage_tab\n;"}));
}

}  // namespace
}  // namespace Orvalin::Dao
