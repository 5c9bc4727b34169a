// The exact SQL of the load tables, their two joins and the disabled
// load-type mappings in every RDBMS form, through the recording stand driver;
// and what the counts and the multi-row insert make of the driver's answers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DaoLib/Load/DisabledLoadTypeMappingsTable.h"
#include "DaoLib/Load/ListLoadTablesLoadingFromDwJoin.h"
#include "DaoLib/Load/ListLoadTablesWithAConnectionJoin.h"
#include "DaoLib/Load/LoadTabTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

// Both single-row lookups below expect this same column list, and the texts are compared whole, so
// a column added, dropped or moved in the load table row must change here too. The order also
// governs answers given by position: a stand row that starts with "4", "load_a" fills lt_obj_key
// and then lt_table_name.
const std::wstring LoadTabColumns =
    L"lt_obj_key, lt_table_name, lt_short_name, lt_schema, lt_description, lt_active, lt_created, lt_updated, "
    L"lt_tablespace, lt_initial_kb, lt_next_kb, lt_min_extents, lt_max_extents, lt_pct_increase, lt_type, "
    L"lt_connect_key, lt_script_key, lt_source_schema, lt_source_table, lt_source_columns, lt_from_table, "
    L"lt_view_table, lt_view_columns, lt_where_clause, lt_view_name, lt_view_where, lt_load_statement, lt_author, "
    L"lt_pre_action, lt_pre_sql, lt_dbcreated_dt, lt_dbmodified_dt, lt_post_fix, lt_file_wait, lt_wait_action, "
    L"lt_file_name, lt_file_path, lt_file_name_rename, lt_file_path_rename, lt_trig_name, lt_trig_path, "
    L"lt_trig_name_rename, lt_trig_path_rename, lt_trig_delimiter, lt_trig_prefix, lt_file_delimiter, "
    L"lt_file_header_line, lt_file_parsed, lt_procedure_key, lt_transform_ind, lt_non_mandatory_ind, "
    L"lt_missing_col_act, lt_doc_1, lt_doc_2, lt_doc_3, lt_doc_4, lt_doc_5, lt_doc_6, lt_doc_7, lt_doc_8, "
    L"lt_attributes, lt_pct_free, lt_buffer_pool_ind, lt_load_options, lt_from_clause, lt_doc_9, lt_doc_10, "
    L"lt_doc_11, lt_doc_12, lt_doc_13, lt_doc_14, lt_doc_15, lt_doc_16, lt_primary_index_unique, lt_comments, "
    L"lt_multiset_ind, lt_fallback_ind, lt_data_block_size, lt_tablespace2, lt_indexspace, lt_script_connect_key";

// The apostrophe in the connection name is doubled inside the literal, so Dw's link is sent as
// 'Dw''s link'. UPPER on both sides makes the name match whatever its case, and the condition on
// oo_type_key keeps objects of other types with the same name out of the subquery.
const std::wstring CountByConnection =
    L"SELECT COUNT(lt_obj_key)\nFROM $vq_load_tab\nWHERE lt_connect_key IN (\n    SELECT oo_obj_key\n    FROM "
    L"$vq_obj_object\n    WHERE UPPER(oo_name) = UPPER('Dw''s link')\n    AND oo_type_key = 11)";

// The recorded statements are compared as one ordered list, so the calls and the expected texts
// must stay in the same order, and a single extra statement fails the test.
TEST(LoadTabTableSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // This one answer serves two calls, since both the check by name and type and the count by
        // connection send COUNT(lt_obj_key). The single row "1" reads as true for the first and as
        // 1 for the second.
        r.sql.When(L"COUNT(lt_obj_key)").Column(L"n", "integer").Row({L"1"});
        // The count queries start with SELECT COUNT( and so do not contain this pattern; only the
        // two lookups get the empty result.
        r.Answer<LoadTabTableRow>(L"SELECT lt_obj_key", {});
        r.sql.When(L"UPDATE").NoData();
        auto table = r.factory.CreateLoadTabTable({});
        EXPECT_TRUE(table->GetByKey(-3)->WasEmpty());
        // The result is dropped because only the text of the statement matters here: the quote in
        // the name has to arrive doubled.
        table->GetByName(L"load_o'brien");
        EXPECT_TRUE(table->ExistsOnceByNameAndType(L"load_o'brien", L"d'"));
        EXPECT_EQ(table->CountByConnectionName(L"Dw's link"), 1);
        // A key of no load table touches no row, and that is no fault.
        table->UpdateViewAndFromTable(-7, L"view 'a'", L"");

        // The text ends with a line break because each WHERE starts a line of its own. r.Sql puts
        // the prefix of the form in place of the dollar sign.
        const std::wstring select = L"SELECT " + LoadTabColumns + L"\nFROM $vq_load_tab\n";
        // The empty from table in the last statement is written as '' and not left out of SET, so
        // that call overwrites both columns each time. Negative keys go into the text as plain
        // literals, as in lt_obj_key = -7.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(select + L"WHERE lt_obj_key = -3"),
                      r.Sql(select + L"WHERE UPPER(lt_table_name) = UPPER('load_o''brien')"),
                      r.Sql(L"SELECT COUNT(lt_obj_key)\nFROM $vq_load_tab\nWHERE UPPER(lt_table_name) = "
                            L"UPPER('load_o''brien')\nAND UPPER(lt_type) = UPPER('d''')"),
                      r.Sql(CountByConnection),
                      r.Sql(L"UPDATE $vq_load_tab\nSET lt_view_table = 'view ''a''',\nlt_from_table = ''\nWHERE "
                            L"lt_obj_key = -7"),
                  }));
    }
}

// Exactly one load table of the name and type: two are as good as none. The
// count of load tables behind a connection is the database's count, 0 when
// the query gives no row.
TEST(LoadTabTableSql, CountsReadFromTheAnswer)
{
    // The answer is a function and not a value, because each case gets a factory of its own inside
    // the loop and the stand can be set up only once that exists.
    struct Case {
        std::function<void(RecordedFactory&)> answer;
        bool existsOnce;
        std::int64_t count;
    };
    // The inner lambda copies the pointer n, not the text. That holds up because the callers pass
    // string literals, which live as long as the program.
    const auto counted = [](const wchar_t* n) {
        return [n](RecordedFactory& r) { r.sql.When(L"COUNT").Column(L"n", "integer").Row({n}); };
    };
    // A count of 2 separates the two calls: it is false for the one and 2 for the other. The last
    // two cases differ in what the driver says, first no data at all, then a result with its
    // column but no row; both must read as 0 and false. 2147483647, the largest signed 32-bit
    // value, has to come through unchanged.
    const Case cases[] = {
        {counted(L"0"), false, 0},
        {counted(L"1"), true, 1},
        {counted(L"2"), false, 2},
        {counted(L"2147483647"), false, 2147483647},
        {[](RecordedFactory& r) { r.sql.When(L"COUNT").NoData(); }, false, 0},
        {[](RecordedFactory& r) { r.sql.When(L"COUNT").Column(L"n", "integer"); }, false, 0},
    };
    for (const auto& c : cases) {
        RecordedFactory r(Testing::SqlServerForm);
        c.answer(r);
        auto table = r.factory.CreateLoadTabTable({});
        // Each of the two calls sends its own COUNT query, and both get the answer set up for the
        // case.
        EXPECT_EQ(table->ExistsOnceByNameAndType(L"t", L"D"), c.existsOnce);
        EXPECT_EQ(table->CountByConnectionName(L"c"), c.count);
    }

    RecordedFactory null(Testing::OracleForm);
    // A row that holds NULL is not the same as no row: it raises an error and does not count as 0.
    null.sql.When(L"COUNT").Column(L"n", "integer").Row({std::nullopt});
    auto table = null.factory.CreateLoadTabTable({});
    EXPECT_EQ(ErrorOf([&] { table->CountByConnectionName(L"c"); }), "Can't access null object");
    // The count's buffer is unbound again: the next query reads its own rows.
    null.Answer<LoadTabTableRow>(L"WHERE lt_obj_key = 4", {{L"4", L"load_a"}});
    // The same table object is used again on purpose after the failed count, so anything the
    // failure left bound would show up in this read.
    auto rows = table->GetByKey(4);
    ASSERT_FALSE(rows->AtEnd());
    EXPECT_EQ(Rdbms::ToWString(rows->Current().lt_table_name), L"load_a");
}

TEST(LoadTableJoinsSql, BothJoinsInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The entries stand for the 30 selected columns in order: 0 to 18 are the lt_ columns and
        // 19 to 29 the dc_ columns. Index 19 is therefore dc_obj_key and index 20 dc_name. Entries
        // not set here are empty optionals, which the stand gives as NULL.
        std::vector<std::optional<std::wstring>> joined(30);
        joined[0] = L"12";
        joined[1] = L"load_customer";
        joined[19] = L"3";
        joined[20] = L"Source";
        // Each pattern fits just one of the two joins: the second statement says LEFT JOIN without
        // OUTER, and the first has no DISTINCT.
        r.Answer<ListLoadTablesWithAConnectionJoinRow>(L"LEFT OUTER JOIN", {joined});
        r.Answer<ListLoadTablesLoadingFromDwJoinRow>(L"SELECT DISTINCT", {});
        // Only the rows are kept here, not the join object that made them, so they have to be
        // readable on their own.
        auto rows = r.factory.CreateListLoadTablesWithAConnectionJoin({})->List(12);
        ASSERT_FALSE(rows->AtEnd());
        // The load table's key and the connection's key each keep their own.
        EXPECT_EQ(rows->Current().lt_obj_key.Value(), 12);
        EXPECT_EQ(rows->Current().dc_obj_key.Value(), 3);
        EXPECT_EQ(Rdbms::ToWString(rows->Current().dc_name), L"Source");
        rows.reset();
        EXPECT_TRUE(
            r.factory.CreateListLoadTablesLoadingFromDwJoin({})->List(L"dim_o'hara", L"code's", -1)->WasEmpty());

        // Spaces and line breaks count: the first select list has a space before its line break,
        // and the second statement ends with a line break. In the first, the condition on dc_type
        // also drops load tables without a matching connection, as their dc_ columns are NULL
        // after the outer join. In the second, COALESCE gives -1 where the joined target has no
        // connection key or no target was found.
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(L"SELECT lt_obj_key, lt_table_name, lt_short_name, lt_schema, lt_description, lt_tablespace, "
                      L"lt_type, lt_connect_key, lt_script_key, lt_source_schema, lt_source_table, lt_source_columns, "
                      L"lt_from_table, lt_view_table, lt_view_columns, lt_where_clause, lt_view_name, lt_view_where, "
                      L"lt_load_statement, dc_obj_key, dc_name, dc_type, dc_method, dc_host_id, dc_dblink_id, "
                      L"dc_database_id, dc_odbc_source, dc_attributes, dc_wizard_set_key, dc_db_type_ind \nFROM "
                      L"$vq_load_tab\nLEFT OUTER JOIN $vq_dbc_connect ON lt_connect_key = dc_obj_key\nWHERE "
                      L"lt_obj_key = 12\nAND lt_type = 'D' AND dc_type = 'D'"),
                r.Sql(L"SELECT DISTINCT oo_obj_key, oo_type_key, oo_name, lc_col_name \nFROM $vq_load_col\nJOIN "
                      L"$vq_load_tab ON lc_obj_key = lt_obj_key\nLEFT JOIN $vq_obj_object ON UPPER(oo_name) = "
                      L"UPPER(lc_src_table)\nLEFT JOIN $vq_dbc_target ON dt_target_key = oo_target_key\nWHERE "
                      L"UPPER(lc_src_table) = UPPER('dim_o''hara')\nAND UPPER(lc_src_column) = UPPER('code''s')\nAND "
                      L"lc_obj_key NOT IN (\n       SELECT oo_obj_key\n       FROM $vq_obj_object\n       WHERE "
                      L"UPPER(oo_name) = UPPER('dim_o''hara')\n)\nAND COALESCE(dt_connect_key, -1) = "
                      L"lt_connect_key\n"),
            }));
    }
}

// The four arguments go to ta_val_1 to ta_val_4 in that order: Mapping(2, 1, -1, 5) ends up as "2,
// 1, -1, 5" at the end of a VALUES list.
const auto Mapping = MakeDisabledLoadTypeMappingsTableRow;

// These texts are compared as they stand, without going through r.Sql, so each one spells out the
// prefix and the terminator of its form.
struct AddAllCase {
    const RdbmsForm& form;
    const wchar_t* one;  // "$" the prefix; the text as sent, terminator included
    const wchar_t* three;
};

// ta_obj_key is not part of a mapping; it is numbered from the position in the list, so the three
// rows get -1, -2 and -3. The keys have to be negative, because List and DeleteAll find the
// mappings by ta_obj_key < 0. The numbering starts again with each call, which is why the first
// row reads the same in both texts.
const AddAllCase AddAllCases[] = {
    {Testing::SqlServerForm,
     L"INSERT INTO dbo.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, ta_val_3, ta_val_4)\nVALUES "
     L"('Y', -1, 2, 1, -1, 5);",
     L"INSERT INTO dbo.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, ta_val_3, ta_val_4)\nVALUES "
     L"('Y', -1, 2, 1, -1, 5),\n\t('Y', -2, 2, 2, 8, 14),\n\t('Y', -3, 4, 2, -1, 5);"},
    {Testing::Db2Form,
     L"INSERT INTO DB2ADMIN.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, ta_val_3, ta_val_4)\n"
     L"SELECT 'Y', -1, 2, 1, -1, 5 FROM SYSIBM.SYSDUMMY1;",
     L"INSERT INTO DB2ADMIN.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, ta_val_3, ta_val_4)\n"
     L"SELECT 'Y', -1, 2, 1, -1, 5 FROM SYSIBM.SYSDUMMY1 UNION ALL\nSELECT 'Y', -2, 2, 2, 8, 14 FROM "
     L"SYSIBM.SYSDUMMY1 UNION ALL\nSELECT 'Y', -3, 4, 2, -1, 5 FROM SYSIBM.SYSDUMMY1;"},
    // Every INSERT of the request ends with the terminator, the last one too.
    {Testing::TeradataForm,
     L"INSERT INTO DW.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, ta_val_3, ta_val_4)\nVALUES "
     L"('Y', -1, 2, 1, -1, 5)\n;",
     L"INSERT INTO DW.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, ta_val_3, ta_val_4)\nVALUES "
     L"('Y', -1, 2, 1, -1, 5)\n;INSERT INTO DW.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, "
     L"ta_val_3, ta_val_4)\nVALUES ('Y', -2, 2, 2, 8, 14)\n;INSERT INTO DW.vq_table_attributes (ta_type, ta_obj_key, "
     L"ta_val_1, ta_val_2, ta_val_3, ta_val_4)\nVALUES ('Y', -3, 4, 2, -1, 5)\n;"},
    // No terminator on Oracle: the text ends with the select from DUAL.
    {Testing::OracleForm,
     L"INSERT ALL\nINTO Scott.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, ta_val_3, ta_val_4)\n"
     L"VALUES ('Y', -1, 2, 1, -1, 5)\nSELECT 1 FROM DUAL",
     L"INSERT ALL\nINTO Scott.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, ta_val_3, ta_val_4)\n"
     L"VALUES ('Y', -1, 2, 1, -1, 5)\nINTO Scott.vq_table_attributes (ta_type, ta_obj_key, ta_val_1, ta_val_2, "
     L"ta_val_3, ta_val_4)\nVALUES ('Y', -2, 2, 2, 8, 14)\nINTO Scott.vq_table_attributes (ta_type, ta_obj_key, "
     L"ta_val_1, ta_val_2, ta_val_3, ta_val_4)\nVALUES ('Y', -3, 4, 2, -1, 5)\nSELECT 1 FROM DUAL"},
};

TEST(DisabledLoadTypeMappingsSql, AddAllOneStatementInTheFormOfEachRdbms)
{
    // The first element is also sent alone below, so its values must agree with the one-row texts,
    // and all three with the three-row texts.
    const std::vector<DisabledLoadTypeMappingsTableRow> three{Mapping(2, 1, -1, 5), Mapping(2, 2, 8, 14),
                                                              Mapping(4, 2, -1, 5)};
    for (const auto& c : AddAllCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // The driver reports one row even for the insert of three, and AddAll must accept that: it
        // does not compare the reported count with the number of rows it was given.
        r.sql.When(L"INSERT").RowCount(1);
        auto table = r.factory.CreateDisabledLoadTypeMappingsTable({});
        // An empty list must send nothing, as an INSERT without rows is not valid SQL. The check
        // right after it has to come before the other calls, while the record is still empty.
        table->AddAll({});
        EXPECT_TRUE(r.sql.Statements().empty());
        table->AddAll({three.front()});
        table->AddAll(three);
        // Four rows in two calls make exactly two statements, so a list is never split into one
        // request per row.
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{c.one, c.three}));
    }
}

TEST(DisabledLoadTypeMappingsSql, ListAndDeleteAllInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The values are given in the order of the select list, so "-1" is ta_val_3 and "5" is
        // ta_val_4. The -1 has to come back as an ordinary number, not as NULL.
        r.Answer<DisabledLoadTypeMappingsTableRow>(L"SELECT ta_val_1", {{L"2", L"1", L"-1", L"5"}});
        r.sql.When(L"DELETE").NoData();
        auto table = r.factory.CreateDisabledLoadTypeMappingsTable({});
        auto rows = table->List();
        ASSERT_FALSE(rows->AtEnd());
        EXPECT_EQ(rows->Current().ta_val_3.Value(), -1);
        EXPECT_EQ(rows->Current().ta_val_4.Value(), 5);
        rows.reset();
        // Nothing to delete is no fault.
        table->DeleteAll();
        // The second call shows that DeleteAll does not remember the first one: it sends its
        // statement again.
        table->DeleteAll();
        // The SELECT has a space after the table name and the DELETE has none. Both use the same
        // condition, so what is deleted is exactly what List would show.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT ta_val_1, ta_val_2, ta_val_3, ta_val_4\nFROM $vq_table_attributes \nWHERE "
                            L"ta_type = 'Y' AND ta_obj_key < 0"),
                      r.Sql(L"DELETE FROM $vq_table_attributes\nWHERE ta_type = 'Y' AND ta_obj_key < 0"),
                      r.Sql(L"DELETE FROM $vq_table_attributes\nWHERE ta_type = 'Y' AND ta_obj_key < 0"),
                  }));
    }
}

// An insert that the database says added nothing fails; a row with a NULL
// value fails before anything is sent.
TEST(DisabledLoadTypeMappingsSql, AddAllFailures)
{
    RecordedFactory noData(Testing::TeradataForm);
    // No data on an INSERT means that no row was added. AddAll turns that into an error, while
    // DeleteAll takes the same answer as normal.
    noData.sql.When(L"INSERT").NoData();
    auto table = noData.factory.CreateDisabledLoadTypeMappingsTable({});
    EXPECT_EQ(ErrorOf([&] { table->AddAll({Mapping(4, 1, -1, 0)}); }), "Can't add disabled load type mappings");

    RecordedFactory null(Testing::SqlServerForm);
    auto incomplete = Mapping(2, 1, -1, 5);
    // The NULL sits in the second row, behind a complete one. The empty record below therefore
    // shows that the whole text is built before sending, and that the first row does not go out
    // alone.
    incomplete.ta_val_3.SetNull();
    auto nullTable = null.factory.CreateDisabledLoadTypeMappingsTable({});
    EXPECT_EQ(ErrorOf([&] { nullTable->AddAll({Mapping(2, 1, -1, 4), incomplete}); }), "Can't access null object");
    EXPECT_TRUE(null.sql.Statements().empty());
}

}  // namespace
}  // namespace Orvalin::Dao
