// The exact SQL of the view definition and replication tables and of the
// object, column and versioned object attribute tables in each RDBMS form;
// texts always written with their quotes doubled, JSON read whole or refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Attributes/ColumnAttributesTable.h"
#include "DaoLib/Attributes/ObjectAttributesTable.h"
#include "DaoLib/Attributes/ObjectAttributesVTable.h"
#include "DaoLib/Objects/ViewReplTable.h"
#include "DaoLib/Objects/ViewTabTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

// Table calls run against a recorded factory, and the SQL they send is compared text for text. A
// test registers answers under a piece of statement text, calls the table methods, then checks
// what they returned and, in most tests, the list of recorded statements. That list is compared in
// order, so calls and expected texts must be changed together. Expected texts put $ where the
// form's table prefix belongs, and r.Sql turns them into the form's own text. The two column lists
// stand here because two expected statements share each of them.
const std::wstring ViewTabColumns =
    L"vt_obj_key, vt_table_name, vt_display_name, vt_short_name, vt_mnemonic, vt_schema, vt_description, vt_active, "
    L"vt_created, vt_updated, vt_tablespace, vt_initial_kb, vt_next_kb, vt_min_extents, vt_max_extents, "
    L"vt_pct_increase, vt_build_key, vt_update_key, vt_author, vt_view_where, vt_type_ind, vt_dbcreated_dt, "
    L"vt_dbmodified_dt, vt_post_fix, vt_get_key, vt_artificial_seq, vt_gen_spec, vt_where, vt_attributes, "
    L"vt_pct_free, vt_buffer_pool_ind, vt_doc_1, vt_doc_2, vt_doc_3, vt_doc_4, vt_doc_5, vt_doc_6, vt_doc_7, "
    L"vt_doc_8, vt_doc_9, vt_doc_10, vt_doc_11, vt_doc_12, vt_doc_13, vt_doc_14, vt_doc_15, vt_doc_16, "
    L"vt_primary_index_unique, vt_comments, vt_lock_mode, vt_indexspace";

// The order of names is part of the expected text, so moving a column here without moving it in
// the query fails the comparison.
const std::wstring ViewReplColumns =
    L"vr_obj_key, vr_repl_key, vr_view_name, vr_target_key, vr_schema, vr_database, vr_description, vr_active, "
    L"vr_order, vr_created, vr_updated, vr_dbcreated_dt, vr_dbmodified_dt, vr_view_where, vr_type_ind, "
    L"vr_attributes, vr_lock_mode";

TEST(ViewTablesSql, EveryQueryInEachRdbmsForm)
{
    // A fresh factory is built for each form, so statements and answers do not carry over from one
    // form to the next.
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The answer for key 12 is registered before the general one. Its statement also contains
        // the FROM text of the next answer, and the earlier entry has to win for the row to come
        // back.
        r.AnswerNamed<ViewTabTableRow>(L"vt_obj_key = 12", {{{L"vt_obj_key", L"12"}, {L"vt_table_name", L"v_sales"}}});
        r.Answer<ViewTabTableRow>(L"FROM " + std::wstring(form.prefix) + L"vq_view_tab", {});
        // Answering by column name lets a row give just the columns the test reads, not all
        // seventeen.
        r.AnswerNamed<ViewReplTableRow>(L"vr_obj_key = 12", {{{L"vr_obj_key", L"12"}, {L"vr_repl_key", L"1"}},
                                                             {{L"vr_obj_key", L"12"}, {L"vr_repl_key", L"2"}}});
        r.Answer<ViewReplTableRow>(L"FROM " + std::wstring(form.prefix) + L"vq_view_repl", {});
        auto views = r.factory.CreateViewTabTable({});
        auto replications = r.factory.CreateViewReplTable({});
        {
            auto rows = views->GetByObjectKey(12);
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(Rdbms::ToWString(rows->Current().vt_table_name), L"v_sales");
        }
        // No answer names key -1, so the general empty one applies. The key still reaches the SQL
        // as -1 and is not turned away beforehand.
        EXPECT_TRUE(views->GetByObjectKey(-1)->WasEmpty());
        std::vector<std::int32_t> keys;
        for (auto rows = replications->GetByObjectKey(12); !rows->AtEnd(); rows->MoveNext())
            keys.push_back(rows->Current().vr_repl_key.Value());
        EXPECT_EQ(keys, (std::vector<std::int32_t>{1, 2}));
        // This statement filters on vr_repl_key and so misses the answer keyed on vr_obj_key = 12.
        // It gets the empty one, although a row with replication key 2 was returned above.
        EXPECT_TRUE(replications->GetByReplicationKey(2)->WasEmpty());
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT " + ViewTabColumns + L"\nFROM $vq_view_tab\nWHERE vt_obj_key = 12"),
                      r.Sql(L"SELECT " + ViewTabColumns + L"\nFROM $vq_view_tab\nWHERE vt_obj_key = -1"),
                      r.Sql(L"SELECT " + ViewReplColumns + L"\nFROM $vq_view_repl\nWHERE vr_obj_key = 12"),
                      r.Sql(L"SELECT " + ViewReplColumns + L"\nFROM $vq_view_repl\nWHERE vr_repl_key = 2"),
                  }));
    }
}

TEST(ObjectAttributesTableSql, EveryStatementOfEachRdbmsClass)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The answer is keyed on the literal as it appears in the SQL, with the quote doubled,
        // while the row holds plain text as a database would return it.
        r.Answer<ObjectAttributesTableRow>(L"UPPER('o''type')", {{L"4", L"O'Type", L"{\"a\": \"it's\"}"}});
        r.Answer<ObjectAttributesTableRow>(L"SELECT oat_obj_key", {});
        auto table = r.factory.CreateObjectAttributesTable({});
        EXPECT_TRUE(table->GetAll()->WasEmpty());
        // The lookup passes o'type and the row says O'Type. The argument's case is left alone in
        // the statement, and UPPER on both sides makes the comparison there.
        const auto found = table->GetByKeyAndType(4, L"o'type");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(Rdbms::ToWString(found->oat_att_values_json), L"{\"a\": \"it's\"}");
        EXPECT_FALSE(table->GetByKeyAndType(5, L"x").has_value());
        // The three writes compare or store the type exactly as given. Update and Delete have no
        // UPPER, unlike the reads, so a caller has to pass the stored spelling to be sure of a
        // match.
        table->Insert(4, L"O'Type", L"{\"a\": \"it's\"}");
        table->Update(4, L"O'Type", L"{}");
        table->Delete(4, L"O'Type");

        // The three reads share this start. Its line breaks and the blank before FROM count in the
        // comparison.
        const std::wstring select =
            L"SELECT oat_obj_key, oat_att_type, oat_att_values_json\n FROM $vq_object_attributes\n";
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(select + L"ORDER BY oat_obj_key\n"),
                      r.Sql(select + L"WHERE oat_obj_key = 4 AND UPPER(oat_att_type) = UPPER('o''type')\n"),
                      r.Sql(select + L"WHERE oat_obj_key = 5 AND UPPER(oat_att_type) = UPPER('x')\n"),
                      r.Sql(L"INSERT INTO $vq_object_attributes\n(oat_obj_key, oat_att_type, oat_att_values_json)\n"
                            L"VALUES (\n4,\n'O''Type',\n'{\"a\": \"it''s\"}'\n)"),
                      r.Sql(L"UPDATE $vq_object_attributes\n SET oat_att_values_json = '{}'\n WHERE oat_obj_key = 4 "
                            L"AND oat_att_type = 'O''Type'"),
                      r.Sql(L"DELETE FROM $vq_object_attributes\n WHERE oat_obj_key = 4 AND oat_att_type = "
                            L"'O''Type'"),
                  }));
    }
}

TEST(ColumnAttributesTableSql, EveryStatementOfEachRdbmsClass)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Both reads begin with this text, so one answer serves GetAll and the keyed lookup alike.
        r.Answer<ColumnAttributesTableRow>(L"SELECT ca_obj_key", {{L"4", L"9", L"T", L"[]"}});
        auto table = r.factory.CreateColumnAttributesTable({});
        EXPECT_EQ(table->GetAll()->Current().ca_col_key.Value(), 9);
        // The value t' becomes 't''' in the statement: an opening quote, t, the doubled quote and
        // the closing quote.
        const auto found = table->GetByKeysAndType(4, 9, L"t'");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(Rdbms::ToWString(found->ca_att_values_json), L"[]");
        // A negative column key is written as a plain -9. The JSON ['x'] becomes '[''x'']', since
        // its own quotes are doubled like those of the type.
        table->Insert(4, -9, L"T'", L"['x']");
        table->Update(4, -9, L"T'", L"");
        table->Delete(4, -9, L"T'");

        const std::wstring select =
            L"SELECT ca_obj_key, ca_col_key, ca_att_type, ca_att_values_json\n FROM $vq_column_attributes\n";
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(select + L"ORDER BY ca_obj_key\n"),
                      r.Sql(select + L"WHERE ca_obj_key = 4 AND ca_col_key = 9 AND UPPER(ca_att_type) = "
                                     L"UPPER('t''')\n"),
                      r.Sql(L"INSERT INTO $vq_column_attributes\n(ca_obj_key, ca_col_key, ca_att_type, "
                            L"ca_att_values_json)\nVALUES (\n4,\n-9,\n'T''',\n'[''x'']'\n)"),
                      r.Sql(L"UPDATE $vq_column_attributes\n SET ca_att_values_json = ''\n WHERE ca_obj_key = 4 AND "
                            L"ca_col_key = -9 AND ca_att_type = 'T'''"),
                      r.Sql(L"DELETE FROM $vq_column_attributes\n WHERE ca_obj_key = 4 AND ca_col_key = -9 AND "
                            L"ca_att_type = 'T'''"),
                  }));
    }
}

// Types that differ only in case find two rows where one was asked for.
TEST(AttributeTablesSql, TwoRowsForOneKeyAndTypeAreRefused)
{
    // One form is enough here, because the refusal depends on the number of rows returned and not
    // on the statement text.
    RecordedFactory r(Testing::SqlServerForm);
    r.Answer<ObjectAttributesTableRow>(L"vq_object_attributes", {{L"4", L"a", L"{}"}, {L"4", L"A", L"{}"}});
    r.Answer<ColumnAttributesTableRow>(L"vq_column_attributes", {{L"4", L"1", L"a", L"{}"}, {L"4", L"1", L"A"}});
    // Held as a std::string so that the error text is compared by content.
    const std::string more = MoreThanOneRowMessage;
    EXPECT_EQ(ErrorOf([&] { r.factory.CreateObjectAttributesTable({})->GetByKeyAndType(4, L"a"); }), more);
    EXPECT_EQ(ErrorOf([&] { r.factory.CreateColumnAttributesTable({})->GetByKeysAndType(4, 1, L"a"); }), more);
}

// The main tables read 40000 characters of JSON whole; the versioned copy
// reads at most 4000 and refuses more rather than cut it.
TEST(AttributeTablesSql, JsonWidths)
{
    // Ten times the 4000 characters the versioned copy accepts, so the same text can show both
    // behaviours.
    const std::wstring json(40000, L'j');
    RecordedFactory r(Testing::OracleForm);
    // The line break in the key matters. It follows the main table's name directly, whereas the
    // versioned name goes on with _v, so this answer cannot be given to a versioned read. It also
    // comes first, since the main statement contains oat_obj_key = 4 too.
    r.Answer<ObjectAttributesTableRow>(L"vq_object_attributes\n", {{L"4", L"a", json}});
    r.Answer<ObjectAttributesVTableRow>(L"oat_obj_key = 4", {{L"1", L"4", L"a", json}});
    r.Answer<ObjectAttributesVTableRow>(L"oat_obj_key = 5", {{L"1", L"5", L"a", std::wstring(4000, L'j')}});
    const auto found = r.factory.CreateObjectAttributesTable({})->GetByKeyAndType(4, L"a");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(Rdbms::ToWString(found->oat_att_values_json), json);
    auto versions = r.factory.CreateObjectAttributesVTable({});
    // Reading and conversion both run inside the lambda, so the error is caught whichever of them
    // raises it.
    EXPECT_EQ(ErrorOf([&] { Rdbms::ToWString(versions->GetByKeyAndType(4, L"a")->Current().oat_att_values_json); }),
              "Data is not valid");
    // Exactly 4000 characters still pass, so the limit itself is allowed.
    EXPECT_EQ(Rdbms::ToWString(versions->GetByKeyAndType(5, L"a")->Current().oat_att_values_json).size(), 4000u);
}

// The versioned copy's texts are written with their quotes doubled like every
// other text, so an attribute type or JSON holding a quote stays a value.
TEST(ObjectAttributesVTableSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Two versions of one key and type are a normal result here. The method therefore returns
        // a row set, where the main table returns one optional row and refuses a second.
        r.Answer<ObjectAttributesVTableRow>(L"SELECT oat_version_no",
                                            {{L"2", L"4", L"O'Type", L"{}"}, {L"3", L"4", L"O'Type", L"[]"}});
        // The result of a write follows from what the database reports: three changed rows make
        // Update return true, and no data makes Delete return false.
        r.sql.When(L"UPDATE").RowCount(3);
        r.sql.When(L"DELETE").NoData();
        auto table = r.factory.CreateObjectAttributesVTable({});
        std::vector<std::int32_t> versions;
        for (auto rows = table->GetByKeyAndType(4, L"O'Type"); !rows->AtEnd(); rows->MoveNext())
            versions.push_back(rows->Current().oat_version_no.Value());
        EXPECT_EQ(versions, (std::vector<std::int32_t>{2, 3}));
        // The 7 is a value to store, not a filter. The WHERE clause holds only key and type, so
        // the number is written to every version row that matches them.
        EXPECT_TRUE(table->Update(4, 7, L"O'Type", L"{\"a\": \"it's\"}"));
        // With the quotes doubled the whole argument remains one literal, 'x'' OR ''a'' = ''a',
        // and adds no condition to the statement.
        EXPECT_FALSE(table->Delete(4, L"x' OR 'a' = 'a"));
        // The type is compared without UPPER here, in the read as well. The runs of blanks and the
        // blank at the end of the writes belong to the expected text.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT oat_version_no, oat_obj_key, oat_att_type, oat_att_values_json\nFROM "
                            L"$vq_object_attributes_v\nWHERE oat_obj_key = 4 AND oat_att_type = 'O''Type'"),
                      r.Sql(L"UPDATE $vq_object_attributes_v SET     oat_version_no = 7,     oat_att_values_json = "
                            L"'{\"a\": \"it''s\"}' WHERE oat_obj_key = 4 AND oat_att_type = 'O''Type' "),
                      r.Sql(L"DELETE FROM $vq_object_attributes_v WHERE oat_obj_key = 4 AND oat_att_type = 'x'' OR "
                            L"''a'' = ''a' "),
                  }));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
