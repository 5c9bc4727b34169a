// The exact SQL of the extended property values and the two joins over them
// in each RDBMS form: the lookups by scope kind with and without the values of
// indexes, the listing source with the repository's own RDBMS type, and the
// count of values in ticked scopes with its empty-list forms.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "DaoLib/ExtendedProperties/ExtPropValueJoin.h"
#include "DaoLib/ExtendedProperties/ExtPropValueTable.h"
#include "DaoLib/ExtendedProperties/ListDefinedExtendedPropertiesJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;
using Scope = IExtPropScopeTable::Scope;

// The recorded statements are compared as one whole list, so the expected vector follows the order
// of the calls above it. A call added between two others needs its statement at the same place in
// the vector.
TEST(ExtPropValueTableSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The three lookups begin with this text and so share the one canned row. Its cells stand
        // in the order of the SELECT: epv_def_key 3, epv_obj_key 42, epv_value it's.
        r.Answer<ExtPropValueTableRow>(L"SELECT epv_def_key", {{L"3", L"42", L"it's"}});
        auto table = r.factory.CreateExtPropValueTable({});

        // A value read from a row comes back with its single quote as stored; the doubling seen in
        // the expected SQL belongs to literals alone.
        EXPECT_EQ(Rdbms::ToWString(table->GetOrphansByDefKey()->Current().epv_value), L"it's");
        EXPECT_FALSE(table->GetOrphansByObjKey()->AtEnd());
        EXPECT_FALSE(table->GetByVariableName(42, L"o'var")->AtEnd());
        table->Insert(42, 3, L"it's");
        // The first key is the source and the second the target. The copy is one INSERT from a
        // SELECT, so no value passes through the client, and the negative target is written as a
        // plain number.
        table->CopyValues(42, -43);
        table->UpdateByVariableName(42, L"o'var", L"new 'one'");
        // An empty value is stored as the empty literal '' and not as NULL.
        table->Update(42, 3, L"");
        table->DeleteByVariableName(42, L"o'var");
        table->Delete(42, 3);
        table->DeleteByObjKey(42);
        // Ascending text order: 12 before 7.
        table->DeleteByDefKeys({L"7", L"12", L"-1"});

        const std::wstring select = L"SELECT epv_def_key, epv_obj_key, epv_value\nFROM $vq_ext_prop_value\n";
        // The name is turned into a definition key inside the statement, with UPPER on both sides
        // so that case does not matter. The lookup, the update and the delete by variable name
        // share this tail.
        const std::wstring byName =
            L"AND epv_def_key = (    SELECT epd_key     FROM $vq_ext_prop_def     WHERE UPPER(epd_variable_name) = "
            L"UPPER('o''var'))";
        // r.Sql puts the form's prefix in place of "$" and adds its terminator, so one expected
        // text serves every form. Newlines and runs of spaces are compared too.
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(select + L"WHERE epv_def_key NOT IN (    SELECT epd_key FROM $vq_ext_prop_def)"),
                r.Sql(select + L"WHERE epv_obj_key NOT IN (    SELECT oo_obj_key FROM $vq_obj_object)"),
                r.Sql(select + L"WHERE epv_obj_key = 42 " + byName),
                r.Sql(L"INSERT INTO $vq_ext_prop_value (epv_obj_key, epv_def_key, epv_value) VALUES (42, 3, "
                      L"'it''s')"),
                r.Sql(L"INSERT INTO $vq_ext_prop_value (epv_obj_key, epv_def_key, epv_value) SELECT  -43, "
                      L"epv_def_key, epv_value FROM $vq_ext_prop_value source WHERE source.epv_obj_key = 42"),
                r.Sql(L"UPDATE $vq_ext_prop_value SET epv_value = 'new ''one''' WHERE epv_obj_key = 42 " + byName),
                r.Sql(L"UPDATE $vq_ext_prop_value SET     epv_value = '' WHERE epv_obj_key = 42 AND "
                      L"epv_def_key = 3"),
                r.Sql(L"DELETE FROM $vq_ext_prop_value\nWHERE epv_obj_key = 42 " + byName),
                r.Sql(L"DELETE FROM $vq_ext_prop_value\nWHERE epv_obj_key = 42 AND epv_def_key = 3"),
                r.Sql(L"DELETE FROM $vq_ext_prop_value\nWHERE epv_obj_key = 42"),
                r.Sql(L"DELETE FROM $vq_ext_prop_value\nWHERE epv_def_key IN (-1,12,7)"),
            }));
    }
}

// The keys are written into the statement as given: an empty set has no
// statement, and a text that is no decimal integer none either.
TEST(ExtPropValueTableSql, DefinitionKeysThatCannotBeWrittenRunNothing)
{
    RecordedFactory r(Testing::SqlServerForm);
    auto table = r.factory.CreateExtPropValueTable({});
    // An empty set returns quietly instead of throwing, and no DELETE with an empty IN list is
    // sent.
    table->DeleteByDefKeys({});
    // The first two texts have no digit at all, and the others hold characters that a decimal
    // integer cannot have. Written into the IN list unchecked, a text like "1) OR (1=1" would
    // change which rows the DELETE removes.
    for (const wchar_t* key : {L"", L"-", L"1 OR 1=1", L"1) OR (1=1", L"0x1F", L"1.5"}) {
        // The trace gives the length of the key, which is enough to tell the cases apart: 0, 1, 8,
        // 10, 4 and 3.
        SCOPED_TRACE(testing::Message() << std::wstring(key).size());
        // The key 4 beside the bad one is valid, so the throw shows that one bad key rejects the
        // whole set. Together with the empty statement list below, it shows that key 4 is not
        // deleted on its own first.
        EXPECT_THROW(table->DeleteByDefKeys({L"4", key}), std::invalid_argument);
    }
    EXPECT_TRUE(r.sql.Statements().empty());
}

// The statement of the value join; `conditions` are the three scope lines,
// `heldBy` what follows "WHERE epv_obj_key ", `order` the ORDER BY line.
std::wstring ValueJoinSql(const std::wstring& conditions, const std::wstring& heldBy, const std::wstring& order)
{
    // The LEFT JOIN keeps a definition that is enabled for the scope but has no stored value, and
    // its epv_value is then NULL. `heldBy` brings its own line end where the statement has one: "=
    // 42" ends with a newline, while the IN form runs straight on into the closing bracket.
    return L"   SELECT epd_key, epd_variable_name, epd_display_name, epd_desc, epv_value, epd_mask, "
           L"stored_prop.oo_name\n"
           L"     FROM (SELECT *\n"
           L"             FROM $vq_ext_prop_scope\n"
           L"             JOIN $vq_ext_prop_def_scope\n"
           L"               ON eps_id = epds_scope_id\n" +
           conditions +
           L"          ) enabled_prop\n"
           L"LEFT JOIN (SELECT *\n"
           L"             FROM $vq_ext_prop_value\n"
           L"             JOIN $vq_obj_object\n"
           L"               ON epv_obj_key = oo_obj_key\n"
           L"            WHERE epv_obj_key " +
           heldBy +
           L"          ) stored_prop\n"
           L"       ON epds_def_key = epv_def_key\n"
           L"     JOIN $vq_ext_prop_def\n"
           L"       ON epds_def_key = epd_key\n" +
           order;
}

TEST(ExtPropValueJoinSql, EachKindOfScopeInEachRdbmsForm)
{
    // For object type 10 the scope is not compared with 10 but with the type of the object that
    // owns the index. Key 42 is found as ih_index_key, its header gives ih_obj_key, and that
    // object gives oo_type_key.
    const std::wstring indexParent =
        L"= (SELECT oo_type_key FROM $vq_obj_object WHERE oo_obj_key = (SELECT ih_obj_key FROM $vq_index_header "
        L"WHERE ih_index_key = 42))";
    // The first branch gives the object itself and the second the indexes whose header names it as
    // owner, so the stored values can belong to several objects.
    const std::wstring withIndexes =
        L"IN (SELECT oo_obj_key FROM $vq_obj_object WHERE oo_obj_key = 42 UNION ALL\n"
        L"                                  SELECT ih_index_key FROM $vq_index_header\n"
        L"                                  WHERE ih_obj_key = 42)";
    // A scope row is picked by one kind of type while the other two must be NULL. For a connection
    // type that is eps_con_type = 'D' with eps_db_type and eps_obj_type both IS NULL.
    const auto scope = [](const std::wstring& con, const std::wstring& db, const std::wstring& obj) {
        return L"            WHERE eps_con_type " + con + L"\n              AND eps_db_type " + db +
               L"\n              AND eps_obj_type " + obj + L"\n";
    };
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The row has six cells for the seven selected columns. The fifth is an explicit NULL for
        // epv_value, and the missing seventh, oo_name, is read as NULL as well.
        r.Answer<ExtPropValueJoinRow>(L"stored_prop", {{L"3", L"o'var", L"V", L"d", std::nullopt, L"N"}});
        auto join = r.factory.CreateExtPropValueJoin({});
        {
            // The inner block ends the life of the rows before the next query runs on the same
            // factory.
            auto rows = join->GetForConnectionType(42, L'D');
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(rows->Current().epd_key.Value(), 3);
            EXPECT_TRUE(rows->Current().epv_value.IsNull());
            EXPECT_TRUE(rows->Current().oo_name.IsNull());
        }
        join->GetForDatabaseType(42, 5);
        join->GetForObjectType(42, 6);
        join->GetForObjectType(42, 10);
        join->GetForObjectTypeWithIndexes(42, 5);
        join->GetForObjectTypeWithIndexes(42, 10);
        // Without indexes the values belong to one object, so the definition order is enough. With
        // indexes the rows are first grouped by the name of the object that holds them.
        const std::wstring byOrder = L" ORDER BY epd_order";
        const std::wstring byName = L" ORDER BY oo_name, epd_order";
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(ValueJoinSql(scope(L"= 'D'", L"IS NULL", L"IS NULL"), L"= 42\n", byOrder)),
                      r.Sql(ValueJoinSql(scope(L"IS NULL", L"= 5", L"IS NULL"), L"= 42\n", byOrder)),
                      r.Sql(ValueJoinSql(scope(L"IS NULL", L"IS NULL", L"= 6"), L"= 42\n", byOrder)),
                      r.Sql(ValueJoinSql(scope(L"IS NULL", L"IS NULL", indexParent), L"= 42\n", byOrder)),
                      r.Sql(ValueJoinSql(scope(L"IS NULL", L"IS NULL", L"= 5"), withIndexes, byName)),
                      r.Sql(ValueJoinSql(scope(L"IS NULL", L"IS NULL", indexParent), withIndexes, byName)),
                  }));
    }
}

// The source of the listing with the repository's RDBMS type R.
std::wstring ListingSource(const std::wstring& r)
{
    // Here the compared type is IS NOT NULL rather than a fixed value: the subquery gathers every
    // scope of one kind, and the ON line added after it matches the type of the listed object.
    const auto enabled = [](const std::wstring& con, const std::wstring& db, const std::wstring& obj,
                            const std::wstring& name) {
        return L"LEFT JOIN ( SELECT * FROM $vq_ext_prop_scope \nJOIN $vq_ext_prop_def_scope \nON eps_id = "
               L"epds_scope_id \nWHERE eps_con_type " +
               con + L" \nAND eps_db_type " + db + L" \nAND eps_obj_type " + obj + L" \n) " + name + L" \n";
    };
    // A database type of NULL or 0 on a connection stands for the repository's own type. With r =
    // 4, the values NULL and 0 become 4 while 5 stays 5. An index takes the type of its parent
    // through COALESCE, and the inner joins at the end drop objects without a value for an enabled
    // definition.
    return L"FROM $vq_obj_object obj\nLEFT JOIN $vq_index_header\nON obj.oo_obj_key = ih_index_key\nLEFT JOIN "
           L"$vq_obj_object index_parent\nON ih_obj_key = index_parent.oo_obj_key\nLEFT JOIN ( SELECT dc_obj_key, "
           L"dc_type, CASE WHEN dc_db_type_ind IS NULL THEN " +
           r + L" WHEN dc_db_type_ind = 0 THEN " + r +
           L" ELSE dc_db_type_ind END db_type FROM $vq_dbc_connect \n) connection \nON obj.oo_obj_key = dc_obj_key \n" +
           enabled(L"IS NOT NULL", L"IS NULL", L"IS NULL", L"enabled_fs_connection_prop") +
           L"ON dc_type = enabled_fs_connection_prop.eps_con_type \n" +
           enabled(L"IS NULL", L"IS NOT NULL", L"IS NULL", L"enabled_db_connection_prop") +
           L"ON connection.db_type = enabled_db_connection_prop.eps_db_type \n" +
           enabled(L"IS NULL", L"IS NULL", L"IS NOT NULL", L"enabled_table_object_prop") +
           L"ON COALESCE(index_parent.oo_type_key, obj.oo_type_key) = enabled_table_object_prop.eps_obj_type\n"
           L"JOIN $vq_ext_prop_def \nON COALESCE(enabled_fs_connection_prop.epds_def_key, "
           L"enabled_db_connection_prop.epds_def_key, enabled_table_object_prop.epds_def_key) = epd_key \n"
           L"JOIN $vq_ext_prop_value \nON obj.oo_obj_key = epv_obj_key \nAND epd_key = epv_def_key \n";
}

// The three lists are alternatives joined by OR. The database list also demands connection type
// 'D' or 'O', and the connection subquery is a LEFT JOIN because objects of other types have no
// row in it.
std::wstring CountSql(const std::wstring& r, const std::wstring& connections, const std::wstring& databases,
                      const std::wstring& objects)
{
    return L"   SELECT COUNT(epv_obj_key)\n"
           L"     FROM $vq_obj_object\n"
           L"LEFT JOIN (SELECT dc_obj_key,\n"
           L"                  dc_type,\n"
           L"                  CASE WHEN dc_db_type_ind IS NULL THEN " +
           r +
           L"\n"
           L"                       WHEN dc_db_type_ind = 0 THEN " +
           r +
           L"\n"
           L"                       ELSE dc_db_type_ind END db_type\n"
           L"             FROM $vq_dbc_connect\n"
           L"          ) connection\n"
           L"       ON oo_obj_key = dc_obj_key\n"
           L"     JOIN $vq_ext_prop_value\n"
           L"       ON oo_obj_key = epv_obj_key\n"
           L"    WHERE epv_def_key = 8\n"
           L"      AND (   (    oo_type_key = 11\n"
           L"               AND dc_type IN (" +
           connections +
           L")\n"
           L"              )\n"
           L"           OR (    oo_type_key = 11\n"
           L"               AND dc_type IN ('D', 'O')\n"
           L"               AND connection.db_type IN (" +
           databases +
           L")\n"
           L"              )\n"
           L"           OR oo_type_key IN (" +
           objects +
           L")\n"
           L"          )";
}

TEST(ListDefinedExtendedPropertiesJoinSql, EveryStatementWithTheRepositorysRdbmsType)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // "SELECT DISTINCT" also occurs in the statement of GetObjectNames, so the narrower answer
        // is registered ahead of the general one.
        r.Answer<ListDefinedExtendedPropertiesJoinRow>(L"SELECT DISTINCT NULL",
                                                       {{std::nullopt, std::nullopt, std::nullopt, L"Dim'Customer"}});
        r.Answer<ListDefinedExtendedPropertiesJoinRow>(L"SELECT DISTINCT", {{L"o'var", L"V", L"6", L"Dim'Customer"}});
        r.AnswerInteger(L"COUNT(epv_obj_key)", {L"4"});
        auto join = r.factory.CreateListDefinedExtendedPropertiesJoin({});
        {
            auto rows = join->GetAll();
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(rows->Current().obj_oo_type_key.Value(), 6);
            EXPECT_EQ(Rdbms::ToWString(rows->Current().obj_oo_name), L"Dim'Customer");
        }
        join->GetByObjKey(-4);
        {
            auto rows = join->GetObjectNames();
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_TRUE(rows->Current().epd_variable_name.IsNull());
            EXPECT_EQ(Rdbms::ToWString(rows->Current().obj_oo_name), L"Dim'Customer");
        }
        // Only ticked scopes count, each kind in its own list.
        const std::vector<Scope> scopes{{1, L'D', -1, -1, true},  {2, 0, 5, -1, true},      {3, 0, -1, 7, true},
                                        {4, L'O', -1, -1, false}, {5, L'\'', -1, -1, true}, {6, 0, 9, 2, true}};
        // Scopes 1 and 5 give the connection list 'D', ''''. The fourth member gives the database
        // list 7, 2 and the third the object list 5, 9, so scope 6 appears in both. Members of 0
        // or -1 add nothing, and unticked scope 4 leaves 'O' out.
        EXPECT_EQ(join->CountValuesInScopes(8, scopes), 4);

        const std::wstring rdbms = std::to_wstring(form.rdbmsType);
        const std::wstring select =
            L"SELECT DISTINCT epd_variable_name, epd_display_name, obj.oo_type_key, "
            L"obj.oo_name \n" +
            ListingSource(rdbms);
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(select),
                      r.Sql(select + L"WHERE obj.oo_obj_key = -4 "),
                      r.Sql(L"SELECT DISTINCT NULL, NULL, NULL, obj.oo_name \n" + ListingSource(rdbms)),
                      r.Sql(CountSql(rdbms, L"'D', ''''", L"7, 2", L"5, 9")),
                  }));
    }
}

// No ticked scope: every list is NULL, on Teradata a query of NULL; the
// count is 0 when the driver gives no row.
TEST(ListDefinedExtendedPropertiesJoinSql, CountWithoutTickedScopes)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.AnswerInteger(L"COUNT(epv_obj_key)", {});
        auto join = r.factory.CreateListDefinedExtendedPropertiesJoin({});
        EXPECT_EQ(join->CountValuesInScopes(8, {}), 0);
        // An unticked scope with all three types set gives the same statement as no scope at all,
        // so the expected text is the same for both calls.
        EXPECT_EQ(join->CountValuesInScopes(8, {{1, L'D', 5, 7, false}}), 0);
        // The IN lists need some content to be valid SQL. NULL equals nothing, so such a list
        // matches no row.
        const std::wstring none = form.rdbmsType == 4 ? L"SELECT NULL" : L"NULL";
        const std::wstring expected = r.Sql(CountSql(std::to_wstring(form.rdbmsType), none, none, none));
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{expected, expected}));
    }
    RecordedFactory r(Testing::SqlServerForm);
    // A row whose count is NULL is not treated like a missing row: reading it fails instead of
    // giving 0.
    r.AnswerInteger(L"COUNT(epv_obj_key)", {std::nullopt});
    auto join = r.factory.CreateListDefinedExtendedPropertiesJoin({});
    EXPECT_EQ(ErrorOf([&] { join->CountValuesInScopes(8, {}); }), "Can't access null object");
}

}  // namespace
}  // namespace Orvalin::Dao
