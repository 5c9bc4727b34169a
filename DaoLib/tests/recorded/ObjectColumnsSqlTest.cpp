// The exact SQL of the column tables of the object kinds: a new column and
// its key read back in each RDBMS form, the joined reads, and the names and
// types of an object's columns.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DaoLib/Columns/BasicColumnInfo.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::AllForms;
using Testing::RdbmsForm;
using Testing::RecordedFactory;
using Testing::SqlIn;

// The select list of a column row with prefix p; the load and export column
// tables lack the join columns, the load column table the pre-join source.
std::wstring ColumnSelectList(const std::wstring& p)
{
    // The order is part of the expected text. Four names here, 16 suffixes, 16 doc columns, 9 more
    // suffixes, two join columns, the pre-join source and the closing column make 49, which is the
    // width of the recorded answer in the test below. A column added here needs that number raised
    // as well.
    std::wstring list = p + L"_obj_key, oo_type_key, " + p + L"_col_key, oo_name";
    for (const wchar_t* suffix :
         {L"col_name", L"display_name", L"data_type", L"nulls_flag", L"numeric_flag", L"additive_flag",
          L"attribute_flag", L"format", L"src_table", L"src_column", L"src_strategy", L"order", L"attributes",
          L"transform_type", L"transform_model", L"transform_code"})
        list += L", " + p + L"_" + suffix;
    for (int i = 1; i <= 16; ++i)
        list += L", " + p + L"_doc_" + std::to_wstring(i);
    for (const wchar_t* suffix : {L"primary_index_ind", L"default_value", L"case_flag", L"title", L"compress_flag",
                                  L"compress_value", L"comments", L"update_flag", L"display_type"})
        list += L", " + p + L"_" + suffix;
    // A missing column is replaced by a character NULL at its own place, so the width stays 49 for
    // every prefix. The prefix lc gets three such NULLs, ec just two, since ec_pre_join_source is
    // still selected.
    const bool noJoin = p == L"lc" || p == L"ec";
    list += noJoin ? L", CAST(NULL AS CHAR), CAST(NULL AS CHAR)" : L", " + p + L"_join_flag, " + p + L"_key_type";
    list += p == L"lc" ? L", CAST(NULL AS CHAR)" : L", " + p + L"_pre_join_source";
    return list + L", " + p + L"_ind_1";
}

// Expected insert and key query for object 17 and column O'Name. The forms differ in whether the
// insert names dc_col_key and in how the new key is asked for afterwards; the rest of the text is
// shared.
std::vector<std::wstring> InsertStatements(const RdbmsForm& form)
{
    // This piece ends inside the open VALUES bracket. A form that names the key can so put
    // dc_col_key before it and the key's value after it, which gives (dc_col_key, dc_obj_key, ...)
    // VALUES (NULL, 17, ...).
    const std::wstring columns =
        L"dc_obj_key, dc_col_name, dc_display_name, dc_data_type, dc_src_table, dc_src_column, dc_order)\nVALUES\n(";
    // Quotes inside the text arguments are doubled, so O'Name is written 'O''Name', while the
    // numbers 17 and 3 stay unquoted.
    const std::wstring values = L"17, 'O''Name', 'Name''s', 'varchar(10)', 'src''t', 'src''c', 3)";
    switch (form.rdbmsType) {
        case 2:
            return SqlIn(form, {L"INSERT INTO $vq_dim_col\n(" + columns + values, L"SELECT @@IDENTITY"});
        case 3:
            return SqlIn(form, {L"INSERT INTO $vq_dim_col\n(" + columns + values,
                                L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1"});
        // The key goes in as NULL and no identity query follows. The row is found again by object
        // key and name in any letter case, which yields one key as long as a name occurs once
        // within an object.
        case 4:
            return SqlIn(form, {L"INSERT INTO $vq_dim_col\n(dc_col_key, " + columns + L"NULL, " + values,
                                L"SELECT dc_col_key FROM $vq_dim_col WHERE dc_obj_key = 17 AND "
                                L"UPPER(dc_col_name) = UPPER('O''Name')"});
        // The insert draws the key from the sequence, and currval then repeats the value drawn in
        // the same session, so it has to follow the insert.
        default:
            return SqlIn(form,
                         {L"INSERT INTO $vq_dim_col\n(dc_col_key, " + columns + L"vq_dim_col_seq.nextval, " + values,
                          L"SELECT vq_dim_col_seq.currval FROM dual"});
    }
}

TEST(ObjectColumnsSql, EveryStatementInEachRdbmsForm)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // Four patterns cover the key queries of all the forms, each with one column and the key
        // 901. They stand before the plain SELECT pattern, which fits the key queries too but
        // supplies no row, and without a row Insert would give -1.
        repository.Answer(L"SELECT @@IDENTITY", 1, {{L"901"}});
        repository.Answer(L"IDENTITY_VAL_LOCAL", 1, {{L"901"}});
        repository.Answer(L"currval", 1, {{L"901"}});
        repository.Answer(L"SELECT dc_col_key FROM", 1, {{L"901"}});
        repository.Answer(L"SELECT", 49);
        auto table = repository.factory.CreateObjColumnsTable({});

        EXPECT_EQ(table->Insert(L"vq_dim_col", L"dc", 17, L"O'Name", L"Name's", L"varchar(10)", L"src't", L"src'c", 3),
                  901);
        // These four reads cross the two choices of the method. Key 17 adds a filter on the object
        // and key 0 leaves it out, so that the columns of all objects are read; the flag adds or
        // drops the ORDER BY.
        table->GetByObjKey(17, L"vq_dim_col", L"dc", true);
        table->GetByObjKey(17, L"vq_load_col", L"lc", false);
        table->GetByObjKey(0, L"vq_export_col", L"ec", true);
        table->GetByObjKey(0, L"vq_dim_col", L"dc", false);
        table->GetByObjKeyAndColumnName(17, L"O'Name", L"vq_dim_col", L"dc");
        // Looks up where a source column is used by other objects: key 17 ends up in a NOT IN, not
        // in an equality.
        table->GetBySourceColumnExcludingObjKey(17, L"src't", L"src'c", L"vq_stage_col", L"sc");

        std::vector<std::wstring> expected = InsertStatements(form);
        const std::vector<std::wstring> reads = SqlIn(
            form, {
                      L"SELECT " + ColumnSelectList(L"dc") +
                          L"\nFROM $vq_dim_col, $vq_obj_object\nWHERE dc_obj_key = 17\nAND dc_obj_key = oo_obj_key\n"
                          L"ORDER BY dc_order",
                      L"SELECT " + ColumnSelectList(L"lc") +
                          L"\nFROM $vq_load_col, $vq_obj_object\nWHERE lc_obj_key = 17\nAND lc_obj_key = oo_obj_key",
                      L"SELECT " + ColumnSelectList(L"ec") +
                          L"\nFROM $vq_export_col, $vq_obj_object\nWHERE ec_obj_key = oo_obj_key\n"
                          L"ORDER BY ec_order",
                      L"SELECT " + ColumnSelectList(L"dc") +
                          L"\nFROM $vq_dim_col, $vq_obj_object\nWHERE dc_obj_key = oo_obj_key",
                      L"SELECT " + ColumnSelectList(L"dc") +
                          L"\nFROM $vq_dim_col, $vq_obj_object\nWHERE dc_obj_key = 17\nAND dc_obj_key = oo_obj_key\n"
                          L"AND UPPER(dc_col_name) = UPPER('O''Name')",
                      L"SELECT " + ColumnSelectList(L"sc") +
                          L"\nFROM $vq_stage_col, $vq_obj_object\nWHERE UPPER(sc_src_table) = UPPER('src''t')\n"
                          L"AND UPPER(sc_src_column) = UPPER('src''c')\nAND sc_obj_key = oo_obj_key\n"
                          L"AND sc_obj_key NOT IN (17)",
                  });
        // The driver records one list in the order of sending, so the insert and its key query
        // must come before the reads.
        expected.insert(expected.end(), reads.begin(), reads.end());
        EXPECT_EQ(repository.sql.Statements(), expected);
    }
}

TEST(ObjectColumnsSql, KeyQueryWithoutRowGivesMinusOneAndNullIsAnError)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory none(form);
        // A SELECT answer of one column and no rows fits the key query of whichever form is
        // running.
        none.Answer(L"SELECT", 1);
        EXPECT_EQ(
            none.factory.CreateObjColumnsTable({})->Insert(L"vq_fact_col", L"fc", 1, L"c", L"", L"int", L"", L"", 1),
            -1);
        // A row holding NULL is not the same as no row: it throws instead of giving -1. By then
        // the insert has already been sent.
        RecordedFactory null(form);
        null.Answer(L"SELECT", 1, {{std::nullopt}});
        try {
            null.factory.CreateObjColumnsTable({})->Insert(L"vq_fact_col", L"fc", 1, L"c", L"", L"int", L"", L"", 1);
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Can't access null object");
        }
    }
}

TEST(ObjectColumnsSql, NamesAndTypesOfAnObjectsColumns)
{
    struct Case {
        std::int32_t typeKey;
        const wchar_t* sql;
    };
    // Types 6 and 12 read the same table. The name and type columns don't follow one pattern: 23
    // uses omm_name and 24 uses oda_att_name with oda_type, so they can't be built from the prefix
    // alone.
    const Case cases[] = {
        {6, L"SELECT dc_col_name, dc_data_type\nFROM $vq_dim_col\nWHERE dc_obj_key = 17\nORDER BY dc_order"},
        {12, L"SELECT dc_col_name, dc_data_type\nFROM $vq_dim_col\nWHERE dc_obj_key = 17\nORDER BY dc_order"},
        {23, L"SELECT omm_name, omm_data_type\nFROM $vq_olap_mgp_mea\nWHERE omm_obj_key = 17\nORDER BY omm_order"},
        {24, L"SELECT oda_att_name, oda_type\nFROM $vq_olap_dim_att\nWHERE oda_obj_key = 17\nORDER BY oda_order"},
        {30, L"SELECT nc_col_name, nc_data_type\nFROM $vq_normal_col\nWHERE nc_obj_key = 17\nORDER BY nc_order"},
        {69,
         L"SELECT smc_col_name, smc_data_type\nFROM $vq_source_mapping_col\nWHERE smc_obj_key = 17\n"
         L"ORDER BY smc_order"},
    };
    for (const auto& form : AllForms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << form.name << ", type " << c.typeKey);
            RecordedFactory repository(form);
            repository.Answer(L"SELECT", 2, {{L"c1", L"int"}, {L"c2", L"varchar(5)"}});
            auto rows = repository.factory.CreateBasicColumnInfo({})->GetByObjKey(17, c.typeKey);
            // An assertion that ends the test, because Current below needs a row to stand on.
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(Rdbms::ToWString(rows->Current().col_name), L"c1");
            EXPECT_EQ(Rdbms::ToWString(rows->Current().data_type), L"int");
            rows->MoveNext();
            EXPECT_EQ(Rdbms::ToWString(rows->Current().col_name), L"c2");
            EXPECT_EQ(repository.sql.Statements(), std::vector<std::wstring>{SqlIn(form, c.sql)});
        }
    }
    // One repository serves all the rejected types, so the single check after the loop shows that
    // none of them got as far as sending a statement.
    RecordedFactory repository(AllForms[0]);
    for (const std::int32_t typeKey : {1, 10, 11, 33}) {
        try {
            repository.factory.CreateBasicColumnInfo({})->GetByObjKey(17, typeKey);
            ADD_FAILURE() << "type " << typeKey << " accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Object type does not correspond to a table in the MetaData repository");
        }
    }
    EXPECT_TRUE(repository.sql.Statements().empty());
}

}  // namespace
}  // namespace Orvalin::Dao
