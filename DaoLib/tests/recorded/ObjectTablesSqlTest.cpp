// The exact SQL of the header tables of the object kinds (routine keys, whole
// rows, tablespaces, short names) and of vq_meta_tables, in every RDBMS form.
#include <gtest/gtest.h>

#include "DaoLib/Admin/MetaTablesTable.h"
#include "DaoLib/Catalog/TableSpaceTable.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/Objects/ShortNameJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::AllForms;
using Testing::RecordedFactory;
using Testing::SqlIn;

// The sixteen doc columns of a header table, dt_doc_1 to dt_doc_16 for the prefix dt. The last one
// also ends in a comma and a space, so whatever follows in a select list has to be another column.
std::wstring Docs(const std::wstring& prefix)
{
    std::wstring docs;
    for (int i = 1; i <= 16; ++i)
        docs += prefix + L"_doc_" + std::to_wstring(i) + L", ";
    return docs;
}

TEST(ObjectTablesSql, RoutineKeysAndWholeRowsInEachRdbmsForm)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // The width of the whole row: 13 columns, 16 docs, then the where and comments columns.
        // The key reads select three or four columns but get the same answer; as it has no rows,
        // nothing is read from it.
        repository.Answer(L"SELECT", 31);
        auto table = repository.factory.CreateObjTableTable({});

        table->GetScriptKeyProcedureKeyByObjKey(17, L"vq_load_tab", L"lt");
        table->GetBuildKeyUpdateKeyByObjKey(17, L"vq_stage_tab", L"st");
        // A negative key is not taken as a sign for no key; the query is sent with -1, and the
        // result is empty because the answer has no rows.
        EXPECT_TRUE(table->GetBuildKeyUpdateKeyGetKeyByObjKey(-1, L"vq_dim_tab", L"dt")->WasEmpty());
        table->GetScriptKeyProcedureKeyByObjKeys({17, 18}, L"vq_load_tab", L"lt");
        // A list of one key still gives IN (17), not an equality.
        table->GetBuildKeyUpdateKeyByObjKeys({17}, L"vq_stage_tab", L"st");
        table->GetBuildKeyUpdateKeyGetKeyByObjKeys({-1, 17, 19}, L"vq_dim_tab", L"dt");
        // No key: nothing is sent.
        EXPECT_TRUE(table->GetBuildKeyUpdateKeyGetKeyByObjKeys({}, L"vq_dim_tab", L"dt")->AtEnd());
        // The same method for three tables with different gaps: dt has all the columns, lt lacks
        // among others the build and update keys, and smt lacks the schema. A missing column is
        // replaced at its place by 0 for a key or a character NULL for a text, which keeps the row
        // at 31 columns.
        table->GetByObjKey(17, L"vq_dim_tab", L"dt");
        table->GetByObjKey(17, L"vq_load_tab", L"lt");
        table->GetByTableName(L"Dim'Cust", L"vq_source_mapping_tab", L"smt");
        // An absent value leaves its column out of the SET list, while 0 is a real value and gets
        // written. This call therefore sets the build key and the get key to 0 and does not touch
        // the update key.
        table->UpdateBuildKeyUpdateKeyGetKeyByObjKey(17, L"vq_dim_tab", L"dt", 0, std::nullopt, 0);
        // With the first two absent, the get key opens the SET list and must not bring a leading
        // comma.
        table->UpdateBuildKeyUpdateKeyGetKeyByObjKey(17, L"vq_dim_tab", L"dt", std::nullopt, std::nullopt, 5);
        table->UpdateBuildKeyUpdateKeyGetKeyByObjKey(17, L"vq_dim_tab", L"dt", 1, 2, 3);
        // With nothing to set no statement is sent, as SET would have no assignment. The expected
        // list has no entry for this call, nor for the later one on vq_agg_tab with two absent
        // values.
        table->UpdateBuildKeyUpdateKeyGetKeyByObjKey(17, L"vq_dim_tab", L"dt", std::nullopt, std::nullopt,
                                                     std::nullopt);
        table->UpdateBuildKeyUpdateKeyByObjKey(17, L"vq_agg_tab", L"at", std::nullopt, -4);
        table->UpdateBuildKeyUpdateKeyByObjKey(17, L"vq_agg_tab", L"at", std::nullopt, std::nullopt);
        table->UpdateScriptKeyProcedureKeyByObjKey(17, L"vq_load_tab", L"lt", 8, std::nullopt);
        table->UpdateScriptKeyProcedureKeyByObjKey(17, L"vq_load_tab", L"lt", 8, 9);

        EXPECT_EQ(
            repository.sql.Statements(),
            SqlIn(form,
                  {
                      L"SELECT lt_obj_key, lt_script_key, lt_procedure_key\nFROM $vq_load_tab\n"
                      L"WHERE lt_obj_key = 17",
                      L"SELECT st_obj_key, st_build_key, st_update_key\nFROM $vq_stage_tab\n"
                      L"WHERE st_obj_key = 17",
                      L"SELECT dt_obj_key, dt_build_key, dt_update_key, dt_get_key\nFROM $vq_dim_tab\n"
                      L"WHERE dt_obj_key = -1",
                      L"SELECT lt_obj_key, lt_script_key, lt_procedure_key\nFROM $vq_load_tab\n"
                      L"WHERE lt_obj_key IN (17, 18)",
                      L"SELECT st_obj_key, st_build_key, st_update_key\nFROM $vq_stage_tab\n"
                      L"WHERE st_obj_key IN (17)",
                      L"SELECT dt_obj_key, dt_build_key, dt_update_key, dt_get_key\nFROM $vq_dim_tab\n"
                      L"WHERE dt_obj_key IN (-1, 17, 19)",
                      L"SELECT dt_obj_key, dt_table_name, dt_display_name, dt_short_name, dt_schema, dt_description, "
                      L"dt_active, dt_build_key, dt_update_key, dt_author, dt_type_ind, dt_gen_spec, dt_attributes, " +
                          Docs(L"dt") + L"dt_where, dt_comments\nFROM $vq_dim_tab\nWHERE dt_obj_key = 17",
                      L"SELECT lt_obj_key, lt_table_name, CAST(NULL AS CHAR), lt_short_name, lt_schema, "
                      L"lt_description, lt_active, 0, 0, lt_author, CAST(NULL AS CHAR), CAST(NULL AS CHAR), "
                      L"lt_attributes, " +
                          Docs(L"lt") + L"CAST(NULL AS CHAR), lt_comments\nFROM $vq_load_tab\nWHERE lt_obj_key = 17",
                      L"SELECT smt_obj_key, smt_table_name, CAST(NULL AS CHAR), smt_short_name, CAST(NULL AS CHAR), "
                      L"smt_description, CAST(NULL AS CHAR), smt_build_key, smt_update_key, CAST(NULL AS CHAR), "
                      L"CAST(NULL AS CHAR), smt_gen_spec, smt_attributes, " +
                          Docs(L"smt") +
                          L"smt_where, CAST(NULL AS CHAR)\nFROM $vq_source_mapping_tab\n"
                          L"WHERE UPPER(smt_table_name) = UPPER('Dim''Cust')",
                      L"UPDATE $vq_dim_tab SET dt_build_key = 0\n, dt_get_key = 0\nWHERE dt_obj_key = 17",
                      L"UPDATE $vq_dim_tab SET dt_get_key = 5\nWHERE dt_obj_key = 17",
                      L"UPDATE $vq_dim_tab SET dt_build_key = 1\n, dt_update_key = 2\n, dt_get_key = 3\n"
                      L"WHERE dt_obj_key = 17",
                      L"UPDATE $vq_agg_tab SET at_update_key = -4\nWHERE at_obj_key = 17",
                      L"UPDATE $vq_load_tab SET lt_script_key = 8\nWHERE lt_obj_key = 17",
                      L"UPDATE $vq_load_tab SET lt_script_key = 8\n, lt_procedure_key = 9\n"
                      L"WHERE lt_obj_key = 17",
                  }));
    }
}

// The load table has no build and update keys: its row reads 0 in their
// place, and NULL for the texts it lacks.
TEST(ObjectTablesSql, ReplacedColumnsReadZeroOrNull)
{
    RecordedFactory repository(AllForms[0]);
    // The positions follow the select list: 0 is the object key, 2 the display name, 7 and 8 the
    // build and update keys, 10 the type indicator. The remaining columns hold x. The zeros and
    // NULLs are put in here because on a real database they come from the select list itself.
    std::vector<std::optional<std::wstring>> row(31, L"x");
    row[0] = L"17";
    row[2] = std::nullopt;
    row[7] = L"0";
    row[8] = L"0";
    row[10] = std::nullopt;
    repository.Answer(L"SELECT", 31, {row});
    auto rows = repository.factory.CreateObjTableTable({})->GetByObjKey(17, L"vq_load_tab", L"lt");
    ASSERT_FALSE(rows->AtEnd());
    EXPECT_EQ(rows->Current().build_key.Value(), 0);
    EXPECT_EQ(rows->Current().update_key.Value(), 0);
    EXPECT_TRUE(rows->Current().display_name.IsNull());
    EXPECT_TRUE(rows->Current().type_ind.IsNull());
    // A column next to a replaced one still gets its own value, so the replacements have not
    // shifted the row.
    EXPECT_EQ(Rdbms::ToWString(rows->Current().table_name), L"x");
}

TEST(ObjectTablesSql, TablespaceOfEachKindAndItsAbsence)
{
    struct Case {
        std::uint32_t typeKey;
        const wchar_t* sql;  // nullptr: nothing sent
    };
    // Both the table and the column prefix depend on the type, and the name is compared in any
    // letter case with its quote doubled. Types with a null statement have no tablespace to look
    // up; 12 is among them, although the column names of 12 are read from the same table as those
    // of 6.
    const Case cases[] = {
        {5, L"SELECT ft_tablespace\nFROM $vq_fact_tab\nWHERE UPPER(ft_table_name) = UPPER('O''Fact')"},
        {6, L"SELECT dt_tablespace\nFROM $vq_dim_tab\nWHERE UPPER(dt_table_name) = UPPER('O''Fact')"},
        {7, L"SELECT st_tablespace\nFROM $vq_stage_tab\nWHERE UPPER(st_table_name) = UPPER('O''Fact')"},
        {8, L"SELECT lt_tablespace\nFROM $vq_load_tab\nWHERE UPPER(lt_table_name) = UPPER('O''Fact')"},
        {9, L"SELECT at_tablespace\nFROM $vq_agg_tab\nWHERE UPPER(at_table_name) = UPPER('O''Fact')"},
        {10, L"SELECT ih_tablespace\nFROM $vq_index_header\nWHERE UPPER(ih_table_name) = UPPER('O''Fact')"},
        {13, L"SELECT et_tablespace\nFROM $vq_export_tab\nWHERE UPPER(et_table_name) = UPPER('O''Fact')"},
        {18, L"SELECT vt_tablespace\nFROM $vq_view_tab\nWHERE UPPER(vt_table_name) = UPPER('O''Fact')"},
        {20, L"SELECT jt_tablespace\nFROM $vq_join_tab\nWHERE UPPER(jt_table_name) = UPPER('O''Fact')"},
        {21, L"SELECT rt_tablespace\nFROM $vq_retro_tab\nWHERE UPPER(rt_table_name) = UPPER('O''Fact')"},
        {26, L"SELECT ot_tablespace\nFROM $vq_ods_tab\nWHERE UPPER(ot_table_name) = UPPER('O''Fact')"},
        {27, L"SELECT nt_tablespace\nFROM $vq_normal_tab\nWHERE UPPER(nt_table_name) = UPPER('O''Fact')"},
        {2, nullptr},
        {11, nullptr},
        {12, nullptr},
        {22, nullptr},
        {28, nullptr},
        {69, nullptr},
    };
    for (const auto& form : {AllForms[0], AllForms[3]}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << form.name << ", type " << c.typeKey);
            RecordedFactory repository(form);
            // The pattern fits the column name in any of the tables. The second row is there to
            // show that the first one wins: TS_OTHER must not be returned.
            repository.Answer(L"_tablespace", 1, {{L"TS_DATA"}, {L"TS_OTHER"}});
            auto table = repository.factory.CreateTableSpaceTable({});
            const auto tablespace = table->GetTableSpace(c.typeKey, L"O'Fact");
            if (c.sql) {
                EXPECT_EQ(tablespace, std::optional<std::wstring>(L"TS_DATA"));
                EXPECT_EQ(repository.sql.Statements(), std::vector<std::wstring>{SqlIn(form, c.sql)});
            } else {
                // No value, and no statement either: the type alone settles the answer, so the
                // recorded row plays no part.
                EXPECT_FALSE(tablespace.has_value());
                EXPECT_TRUE(repository.sql.Statements().empty());
            }
        }
    }
    // No row: no value; a NULL tablespace: an empty one.
    RecordedFactory none(AllForms[0]);
    // Here the type does have a table, so the missing value comes from an answer without rows.
    // Callers can't tell this from a type without a tablespace, but they can tell both from a
    // NULL, which gives an empty text.
    none.Answer(L"_tablespace", 1);
    EXPECT_FALSE(none.factory.CreateTableSpaceTable({})->GetTableSpace(6, L"d").has_value());
    RecordedFactory null(AllForms[0]);
    null.Answer(L"_tablespace", 1, {{std::nullopt}});
    EXPECT_EQ(null.factory.CreateTableSpaceTable({})->GetTableSpace(6, L"d"), std::optional<std::wstring>(L""));
}

TEST(ObjectTablesSql, ShortNamesAndRepositoryTablesInEachRdbmsForm)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        // One answer serves all the reads here, since the short name join and vq_meta_tables both
        // select four columns.
        repository.Answer(L"SELECT", 4);
        auto shortNames = repository.factory.CreateShortNameJoin({});
        // Without a table name, every object with this short name is found. The next call gives
        // one, and the table of that name is left out, so what remains are other tables that
        // already use the short name.
        shortNames->GetByShortName(L"DC'1", std::nullopt, L"vq_dim_tab", L"dt");
        shortNames->GetByShortName(L"DC'1", L"Dim'Customer", L"vq_dim_tab", L"dt");
        repository.factory.CreateMetaTablesTable({})->GetByName(L"vq_meta");
        // The limit itself is excluded: a table at version 8610 is not returned, one at 8611 is.
        repository.factory.CreateMetaTablesTable({})->GetLaterThan(8610);
        // The start shared by both short name reads. The inner join drops header rows that have no
        // entry in the registry, and it supplies the type key, which is read from the oo_ side.
        const std::wstring join =
            L"SELECT oo_obj_key, oo_type_key, dt_table_name, dt_short_name\nFROM $vq_dim_tab\n"
            L"INNER JOIN $vq_obj_object ON oo_obj_key = dt_obj_key\nWHERE UPPER(dt_short_name) = UPPER('DC''1')";
        EXPECT_EQ(repository.sql.Statements(),
                  SqlIn(form, {
                                  join + L"",
                                  join + L" AND UPPER(dt_table_name) <> UPPER('Dim''Customer')",
                                  L"SELECT mt_name, mt_schema, mt_table, mt_version\nFROM $vq_meta_tables\n"
                                  L"WHERE UPPER(mt_name) = UPPER('vq_meta')",
                                  L"SELECT mt_name, mt_schema, mt_table, mt_version\nFROM $vq_meta_tables\n"
                                  L"WHERE mt_version > 8610\nORDER BY mt_name",
                              }));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
