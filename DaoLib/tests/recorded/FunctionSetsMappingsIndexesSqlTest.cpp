// The exact SQL of the database function sets, database type attributes,
// data type mapping sets, names and rules, and index columns in every RDBMS
// form, through the recording stand driver; and the keys read back after
// their inserts.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DaoLib/DataTypeMappings/DatabaseTypeAttributesTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardNameTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardSetTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardTypeTable.h"
#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/Indexes/IndexColTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

SQL_TIMESTAMP_STRUCT May1(SQLUINTEGER fraction = 0)
{
    return Testing::At(2024, 5, 1, 13, 4, 5, fraction);
}

// The key comes first here because this is the column list of the SELECT statements. The SQL
// Server and DB2 inserts leave it out.
const std::wstring FunctionColumns =
    L"mdf_func_key, mdf_name, mdf_set_name, mdf_db_name, mdf_group, mdf_group_order, mdf_func_order, "
    L"mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, mdf_def_col_end, mdf_updated";

// The function-set insert as a set is written on SQL Server, whole, and the
// key the database made.
TEST(MetaDbFunctionsSql, SqlServerInsertWholeThenTheIdentity)
{
    RecordedFactory r(Testing::SqlServerForm);
    r.AnswerInteger(L"SELECT @@IDENTITY", {L"41"});
    auto table = r.factory.CreateMetaDbFunctionsTable({});
    // The result is the answer to the second statement, not something the INSERT itself returns,
    // so the key query has to follow the insert directly.
    EXPECT_EQ(table->Insert(L"LEFT", L"Set A", L"SQL Server", L"String", 1, 2, L"Left part", L"LEFT(s, n)",
                            L"LEFT(x, 1)", 0, 0, May1()),
              41);
    // These texts are written without r.Sql, so the prefix "dbo.", the closing semicolon and the
    // date form with "T" and three fraction digits are checked literally.
    EXPECT_EQ(r.sql.Statements(),
              (std::vector<std::wstring>{
                  L"INSERT INTO dbo.vq_meta_db_functions (mdf_name, mdf_set_name, mdf_db_name, mdf_group, "
                  L"mdf_group_order, mdf_func_order, mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, "
                  L"mdf_def_col_end, mdf_updated) VALUES ('LEFT', 'Set A', 'SQL Server', 'String', 1, 2, 'Left part', "
                  L"'LEFT(s, n)', 'LEFT(x, 1)', 0, 0, '2024-05-01T13:04:05.000');",
                  L"SELECT @@IDENTITY;"}));
}

// One case pairs an insert with the query that fetches its key. The form is held by reference, so
// it has to be an object that outlives the table of cases.
struct FunctionInsertCase {
    const RdbmsForm& form;
    const wchar_t* insert;  // "$" the prefix; the terminator follows
    // This text is used twice: it selects the canned answer and is the second statement expected.
    const wchar_t* keyQuery;
};

// DB2 makes the key itself and reports it through IDENTITY_VAL_LOCAL. Teradata is given NULL for
// the key and finds the row again by its three names. Oracle draws the key from a sequence and
// reads currval. The same 0.005 seconds is written as .0050000 on DB2 and .005 on Teradata, and is
// dropped by Oracle's TO_DATE.
const FunctionInsertCase FunctionInsertCases[] = {
    {Testing::Db2Form,
     L"INSERT INTO $vq_meta_db_functions (mdf_name, mdf_set_name, mdf_db_name, mdf_group, mdf_group_order, "
     L"mdf_func_order, mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, mdf_def_col_end, mdf_updated) "
     L"VALUES ('O''Neil', 'Set A', 'DB2', 'G', -1, 2, 'd', 's', 'm', 3, 4, '2024-05-01 13:04:05.0050000')",
     L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1"},
    {Testing::TeradataForm,
     L"INSERT INTO $vq_meta_db_functions (mdf_func_key, mdf_name, mdf_set_name, mdf_db_name, mdf_group, "
     L"mdf_group_order, mdf_func_order, mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, mdf_def_col_end, "
     L"mdf_updated) VALUES (NULL, 'O''Neil', 'Set A', 'DB2', 'G', -1, 2, 'd', 's', 'm', 3, 4, "
     L"'2024-05-01 13:04:05.005')",
     L"SELECT mdf_func_key FROM $vq_meta_db_functions WHERE UPPER(mdf_name) = UPPER('O''Neil') AND "
     L"UPPER(mdf_set_name) = UPPER('Set A') AND UPPER(mdf_db_name) = UPPER('DB2')"},
    {Testing::OracleForm,
     L"INSERT INTO $vq_meta_db_functions (mdf_func_key, mdf_name, mdf_set_name, mdf_db_name, mdf_group, "
     L"mdf_group_order, mdf_func_order, mdf_description, mdf_syntax, mdf_model, mdf_def_col_start, mdf_def_col_end, "
     L"mdf_updated) VALUES (vq_meta_db_functions_seq.nextval, 'O''Neil', 'Set A', 'DB2', 'G', -1, 2, 'd', 's', 'm', "
     L"3, 4, TO_DATE('2024-05-01 13:04:05', 'yyyy-mm-dd hh24:mi:ss'))",
     L"SELECT vq_meta_db_functions_seq.currval FROM dual"},
};

TEST(MetaDbFunctionsSql, InsertAndKeyQueryOfTheOtherRdbms)
{
    for (const auto& c : FunctionInsertCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // The answer is bound to the complete key query in this form's spelling, so the 7 is tied
        // to that exact text.
        r.AnswerInteger(r.Sql(c.keyQuery), {L"7"});
        EXPECT_EQ(r.factory.CreateMetaDbFunctionsTable({})->Insert(L"O'Neil", L"Set A", L"DB2", L"G", -1, 2, L"d", L"s",
                                                                   L"m", 3, 4, May1(5000000)),
                  7);
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{r.Sql(c.insert), r.Sql(c.keyQuery)}));
    }
}

// A key query without a row gives -1, whether it reports no data or returns
// an empty result; a NULL key fails. The statement is free again afterwards.
TEST(MetaDbFunctionsSql, KeyQueryWithoutARowGivesMinusOne)
{
    // A new table object is made for each call, but it works on the recorder passed in, whose
    // canned answers decide how the key query ends.
    const auto insert = [](RecordedFactory& r) {
        return r.factory.CreateMetaDbFunctionsTable({})->Insert(L"f", L"s", L"d", L"g", 1, 1, L"", L"", L"", 0, 0,
                                                                May1());
    };
    RecordedFactory noData(Testing::SqlServerForm);
    // Here the driver reports no data for the key query, while the Oracle case below returns a
    // result set that has its column but no row. Both have to end in -1.
    noData.sql.When(L"@@IDENTITY").NoData();
    EXPECT_EQ(insert(noData), -1);

    RecordedFactory empty(Testing::OracleForm);
    empty.AnswerInteger(L"currval", {});
    EXPECT_EQ(insert(empty), -1);

    // A row that exists but holds a NULL key is an error, unlike a missing row.
    RecordedFactory null(Testing::TeradataForm);
    null.AnswerInteger(L"SELECT mdf_func_key FROM", {std::nullopt});
    EXPECT_EQ(ErrorOf([&] { insert(null); }), "Can't access null object");
    // This second answer does not collide with the first one: in GetByKey a comma follows
    // mdf_func_key, so "SELECT mdf_func_key FROM" does not occur in its statement. The query after
    // the failure shows that the exception left nothing open.
    null.Answer<MetaDbFunctionsTableRow>(L"WHERE mdf_func_key = 3", {{L"3", L"f"}});
    auto rows = null.factory.CreateMetaDbFunctionsTable({})->GetByKey(3);
    ASSERT_FALSE(rows->AtEnd());
    EXPECT_EQ(rows->Current().mdf_func_key.Value(), 3);
}

TEST(MetaDbFunctionsSql, QueriesAndChangesInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.sql.When(L"SELECT DISTINCT mdf_set_name").Column(L"mdf_set_name", "varchar").Row({L"Set A"});
        // A column without any row makes an empty result, which is what WasEmpty reports further
        // down.
        r.sql.When(L"SELECT DISTINCT mdf_db_name").Column(L"mdf_db_name", "varchar");
        r.Answer<MetaDbFunctionsTableRow>(L"SELECT mdf_func_key", {});
        // The match includes the quotes, so it hits statements with 'gone' as a complete literal.
        // It is registered before the general answer for changes, and the rename and the delete of
        // that set then return false.
        r.sql.When(L"'gone'").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateMetaDbFunctionsTable({});
        auto sets = table->GetSetNames();
        ASSERT_FALSE(sets->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(sets->Current().mdf_set_name), L"Set A");
        // The rows are given up by hand before the next query because the pointer would otherwise
        // live until the end of the loop body.
        sets.reset();
        EXPECT_TRUE(table->GetDatabaseNames()->WasEmpty());
        table->GetByKey(-2);
        table->GetBySetName(L"SET A");
        table->Find(L"left", L"string", L"set a", L"it's");
        // The result tells whether a row was changed. The key 5 goes into the WHERE clause and is
        // not itself among the columns set.
        EXPECT_TRUE(table->Update(5, L"LEFT", L"Set A", L"SQL Server", L"String", 1, 2, L"Left's part", L"LEFT(s, n)",
                                  L"LEFT(x, 1)", -1, 0, May1()));
        // The old name is matched without regard to case, while the new one is stored exactly as
        // given: "set a" finds "Set A", and the stored text becomes Set 'B'.
        EXPECT_TRUE(table->RenameSet(L"set a", L"Set 'B'"));
        EXPECT_FALSE(table->RenameSet(L"gone", L"x"));
        EXPECT_TRUE(table->DeleteSet(L"Set 'B'"));
        EXPECT_FALSE(table->DeleteSet(L"gone"));

        // The lookup by key, the listing of a set and Find share this head. Of the three, the set
        // listing alone adds an ORDER BY, by group order and then function order.
        const std::wstring select = L"SELECT " + FunctionColumns + L"\nFROM $vq_meta_db_functions\n";
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(L"SELECT DISTINCT mdf_set_name\nFROM $vq_meta_db_functions"),
                r.Sql(L"SELECT DISTINCT mdf_db_name\nFROM $vq_meta_db_functions"),
                r.Sql(select + L"WHERE mdf_func_key = -2"),
                r.Sql(select + L"WHERE UPPER(mdf_set_name) = UPPER('SET A') ORDER BY mdf_group_order, "
                               L"mdf_func_order"),
                r.Sql(select + L"WHERE UPPER(mdf_name) = UPPER('left')\nAND UPPER(mdf_group) = UPPER('string')\n"
                               L"AND UPPER(mdf_set_name) = UPPER('set a')\nAND UPPER(mdf_db_name) = "
                               L"UPPER('it''s')"),
                // Seven fraction digits on every RDBMS, Oracle too (but SQL
                // Server, see SqlIn).
                r.Sql(L"UPDATE $vq_meta_db_functions SET     mdf_name = 'LEFT',     mdf_set_name = 'Set A',     "
                      L"mdf_db_name = 'SQL Server',     mdf_group = 'String',     mdf_group_order = 1,     "
                      L"mdf_func_order = 2,     mdf_description = 'Left''s part',     mdf_syntax = 'LEFT(s, n)',  "
                      L"   mdf_model = 'LEFT(x, 1)',     mdf_def_col_start = -1,     mdf_def_col_end = 0,     "
                      L"mdf_updated = '2024-05-01 13:04:05.0000000' WHERE mdf_func_key = 5"),
                r.Sql(L"UPDATE $vq_meta_db_functions SET mdf_set_name = 'Set ''B''' WHERE UPPER(mdf_set_name) = "
                      L"UPPER('set a')"),
                r.Sql(L"UPDATE $vq_meta_db_functions SET mdf_set_name = 'x' WHERE UPPER(mdf_set_name) = "
                      L"UPPER('gone')"),
                r.Sql(L"DELETE FROM $vq_meta_db_functions WHERE UPPER(mdf_set_name) = UPPER('Set ''B''')"),
                r.Sql(L"DELETE FROM $vq_meta_db_functions WHERE UPPER(mdf_set_name) = UPPER('gone')"),
            }));
    }
}

TEST(DatabaseTypeAttributesSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The cells follow the SELECT: key, part number, database type, value. The same row
        // answers both GetByKey and GetOne.
        r.Answer<DatabaseTypeAttributesTableRow>(L"SELECT dta_key",
                                                 {{L"dss_change_hash Data Type", L"1", L"13", L"binary(32)"}});
        // Statements that carry the literal 'missing' touch no row. This gives the false results
        // of Update and DeleteOne below, while other changes report a row.
        r.sql.When(L"'missing'").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateDatabaseTypeAttributesTable({});
        // The value is itself a piece of SQL but is stored as text, so its inner quotes are
        // doubled: 'CAST(''x'' AS DATE)'.
        table->Insert(L"LoadDateTransformation", 1, 13, L"CAST('x' AS DATE)");
        table->GetByKey(L"loaddatetransformation");
        // The key text is compared without regard to case, the part number and database type as
        // plain numbers. The upper-case request therefore has to reach the server unchanged, with
        // the folding done by UPPER in the statement.
        auto one = table->GetOne(L"DSS_CHANGE_HASH DATA TYPE", 1, 13);
        ASSERT_FALSE(one->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(one->Current().dta_value), L"binary(32)");
        one.reset();
        EXPECT_TRUE(table->Update(L"dss_change_hash Data Type", 1, 13, L"it's"));
        // The negative part number and the 0 are written as ordinary values and do not switch off
        // their conditions; the empty value becomes ''.
        EXPECT_FALSE(table->Update(L"missing", -1, 0, L""));
        // DeleteByKey has the key as its sole condition and so removes every part and database
        // type stored under it. DeleteOne narrows the delete to one part and one type.
        EXPECT_TRUE(table->DeleteByKey(L"k"));
        EXPECT_FALSE(table->DeleteOne(L"missing", 2, 3));

        const std::wstring select =
            L"SELECT dta_key, dta_part_number, dta_db_type, dta_value\nFROM $vq_database_type_attributes\n";
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_database_type_attributes (dta_key, dta_part_number, dta_db_type, "
                            L"dta_value) VALUES ('LoadDateTransformation', 1, 13, 'CAST(''x'' AS DATE)')"),
                      r.Sql(select + L"WHERE UPPER(dta_key) = UPPER('loaddatetransformation')"),
                      r.Sql(select + L"WHERE UPPER(dta_key) = UPPER('DSS_CHANGE_HASH DATA TYPE') AND dta_part_number = "
                                     L"1 AND dta_db_type = 13"),
                      r.Sql(L"UPDATE $vq_database_type_attributes SET     dta_value = 'it''s' WHERE UPPER(dta_key) = "
                            L"UPPER('dss_change_hash Data Type') AND dta_part_number = 1 AND dta_db_type = 13"),
                      r.Sql(L"UPDATE $vq_database_type_attributes SET     dta_value = '' WHERE UPPER(dta_key) = "
                            L"UPPER('missing') AND dta_part_number = -1 AND dta_db_type = 0"),
                      r.Sql(L"DELETE FROM $vq_database_type_attributes WHERE UPPER(dta_key) = UPPER('k')"),
                      r.Sql(L"DELETE FROM $vq_database_type_attributes WHERE UPPER(dta_key) = UPPER('missing') AND "
                            L"dta_part_number = 2 AND dta_db_type = 3"),
                  }));
    }
}

// A case holds three pairs, for a set, a type rule and a name rule. In each pair the insert comes
// first and then the query that finds its key, the order in which the test runs them.
struct KeyedInsertCase {
    const RdbmsForm& form;
    const wchar_t* setInsert;
    const wchar_t* setKeyQuery;
    const wchar_t* typeInsert;
    const wchar_t* typeKeyQuery;
    const wchar_t* nameInsert;
    const wchar_t* nameKeyQuery;
};

// The lookups are shared by DB2, Teradata and Oracle. Oracle also uses them although its keys come
// from sequences, unlike the function table, which reads currval.
const wchar_t* const SetLookup =
    L"SELECT mws_wizard_set_key FROM $vq_meta_wizard_set WHERE UPPER(mws_name) = UPPER('O''Neil types') AND "
    L"UPPER(mws_description) = UPPER('Types for O''Neil')";
// The rule is found again by its set, its two data types and its order. The set key and the order
// are compared as numbers, the type names without regard to case; the other columns take no part.
const wchar_t* const TypeLookup =
    L"SELECT mwt_wizard_key FROM $vq_meta_wizard_type WHERE mwt_wizard_set_key = 12 AND UPPER(mwt_data_type_in) = "
    L"UPPER('CHAR') AND UPPER(mwt_data_type_out) = UPPER('VARCHAR') AND mwt_order = 3";
const wchar_t* const NameLookup =
    L"SELECT mwn_wizard_key FROM $vq_meta_wizard_name WHERE mwn_wizard_set_key = 12 AND UPPER(mwn_name_in) = "
    L"UPPER('cust''s') AND UPPER(mwn_name_out) = UPPER('customer') AND mwn_order = 2";

// These are macros and not constants because adjacent string literals are joined at compile time,
// which keeps each case a plain wide-character pointer. A tail starts after the key columns, which
// differ by RDBMS, and closes the bracket that the case itself opened.
#define KEL_TYPE_COLUMNS_TAIL \
    L"mwt_data_type_in, mwt_order, mwt_active_flag, mwt_data_type_out, mwt_transform_type, mwt_transform_model, " \
    L"mwt_transform_code, mwt_attributes, mwt_nulls, mwt_numeric, mwt_additive, mwt_collation_out, mwt_format_out) "
// The values match the thirteen columns of the tail above one by one, so a column added there
// needs its value at the same position here. They are the values of CharToVarchar, with '' for the
// members it leaves unset.
#define KEL_TYPE_VALUES_TAIL L"'CHAR', 3, 'Y', 'VARCHAR', 'N', '', '', '', 'Y', 'N', 'N', '', '')"
#define KEL_NAME_COLUMNS_TAIL \
    L"mwn_name_in, mwn_order, mwn_active_flag, mwn_name_out, mwn_display_name_out, mwn_attributes) "
// Six values for the six columns of the name tail, taken from CustomerName, with the quote in
// cust's doubled.
#define KEL_NAME_VALUES_TAIL L"'cust''s', 2, 'Y', 'customer', 'Customer', '')"

// The forms differ in the key column: SQL Server and DB2 leave it out, Teradata passes NULL and
// Oracle takes the sequence's nextval. In the set insert the key stands first; in the type and
// name inserts it follows the set key.
const KeyedInsertCase KeyedInsertCases[] = {
    {Testing::SqlServerForm,
     L"INSERT INTO $vq_meta_wizard_set (mws_name, mws_description) VALUES ('O''Neil types', 'Types for O''Neil')",
     L"SELECT @@IDENTITY",
     L"INSERT INTO $vq_meta_wizard_type "
     L"(mwt_wizard_set_key, " KEL_TYPE_COLUMNS_TAIL L"VALUES (12, " KEL_TYPE_VALUES_TAIL,
     L"SELECT @@IDENTITY",
     L"INSERT INTO $vq_meta_wizard_name "
     L"(mwn_wizard_set_key, " KEL_NAME_COLUMNS_TAIL L"VALUES (12, " KEL_NAME_VALUES_TAIL,
     L"SELECT @@IDENTITY"},
    {Testing::Db2Form,
     L"INSERT INTO $vq_meta_wizard_set (mws_name, mws_description) VALUES ('O''Neil types', 'Types for O''Neil')",
     SetLookup,
     L"INSERT INTO $vq_meta_wizard_type "
     L"(mwt_wizard_set_key, " KEL_TYPE_COLUMNS_TAIL L"VALUES (12, " KEL_TYPE_VALUES_TAIL,
     TypeLookup,
     L"INSERT INTO $vq_meta_wizard_name "
     L"(mwn_wizard_set_key, " KEL_NAME_COLUMNS_TAIL L"VALUES (12, " KEL_NAME_VALUES_TAIL,
     NameLookup},
    {Testing::TeradataForm,
     L"INSERT INTO $vq_meta_wizard_set (mws_wizard_set_key, mws_name, mws_description) VALUES (NULL, 'O''Neil types', "
     L"'Types for O''Neil')",
     SetLookup,
     L"INSERT INTO $vq_meta_wizard_type (mwt_wizard_set_key, "
     L"mwt_wizard_key, " KEL_TYPE_COLUMNS_TAIL L"VALUES (12, NULL, " KEL_TYPE_VALUES_TAIL,
     TypeLookup,
     L"INSERT INTO $vq_meta_wizard_name (mwn_wizard_set_key, "
     L"mwn_wizard_key, " KEL_NAME_COLUMNS_TAIL L"VALUES (12, NULL, " KEL_NAME_VALUES_TAIL,
     NameLookup},
    {Testing::OracleForm,
     L"INSERT INTO $vq_meta_wizard_set (mws_wizard_set_key, mws_name, mws_description) VALUES "
     L"(vq_meta_wizard_set_seq.nextval, 'O''Neil types', 'Types for O''Neil')",
     SetLookup,
     L"INSERT INTO $vq_meta_wizard_type (mwt_wizard_set_key, "
     L"mwt_wizard_key, " KEL_TYPE_COLUMNS_TAIL L"VALUES (12, vq_meta_wizard_type_seq.nextval, " KEL_TYPE_VALUES_TAIL,
     TypeLookup,
     L"INSERT INTO $vq_meta_wizard_name (mwn_wizard_set_key, "
     L"mwn_wizard_key, " KEL_NAME_COLUMNS_TAIL L"VALUES (12, vq_meta_wizard_name_seq.nextval, " KEL_NAME_VALUES_TAIL,
     NameLookup},
};

#undef KEL_TYPE_COLUMNS_TAIL
#undef KEL_TYPE_VALUES_TAIL
#undef KEL_NAME_COLUMNS_TAIL
#undef KEL_NAME_VALUES_TAIL

// The model, code, attributes, collation and format stay unset and are expected as '' in the
// statements, not as NULL. A change here must be repeated in the value macro, the lookup text and
// the complete Teradata statement below.
MetaWizardTypeValues CharToVarchar()
{
    MetaWizardTypeValues v;
    v.dataTypeIn = L"CHAR";
    v.order = 3;
    v.activeFlag = L"Y";
    v.dataTypeOut = L"VARCHAR";
    v.transformType = L"N";
    v.nulls = L"Y";
    v.numeric = L"N";
    v.additive = L"N";
    return v;
}

// The attributes stay unset and are written as ''. The quote in the incoming name makes both the
// insert and the lookup prove that it is doubled.
MetaWizardNameValues CustomerName()
{
    MetaWizardNameValues v;
    v.nameIn = L"cust's";
    v.order = 2;
    v.activeFlag = L"Y";
    v.nameOut = L"customer";
    v.displayNameOut = L"Customer";
    return v;
}

// SQL Server asks for the identity; the others look the new row up by the
// values that identify it.
TEST(DataTypeMappingSql, InsertsAndKeyQueriesInEachRdbmsForm)
{
    for (const auto& c : KeyedInsertCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // SQL Server asks the same question three times, so each answer may be used once and they
        // are taken in the order registered: 21, 22, 23. The other forms are told apart by the
        // column they select, so the answers below need no such limit.
        r.sql.When(L"SELECT @@IDENTITY").Times(1).Column(L"key", "integer").Row({L"21"});
        r.sql.When(L"SELECT @@IDENTITY").Times(1).Column(L"key", "integer").Row({L"22"});
        r.sql.When(L"SELECT @@IDENTITY").Times(1).Column(L"key", "integer").Row({L"23"});
        r.AnswerInteger(L"SELECT mws_wizard_set_key", {L"21"});
        r.AnswerInteger(L"SELECT mwt_wizard_key", {L"22"});
        r.AnswerInteger(L"SELECT mwn_wizard_key", {L"23"});
        EXPECT_EQ(r.factory.CreateMetaWizardSetTable({})->Insert(L"O'Neil types", L"Types for O'Neil"), 21);
        EXPECT_EQ(r.factory.CreateMetaWizardTypeTable({})->Insert(12, CharToVarchar()), 22);
        EXPECT_EQ(r.factory.CreateMetaWizardNameTable({})->Insert(99, 12, CustomerName()), 23);
        // Each insert is followed at once by its own key query. On SQL Server this order matters,
        // since @@IDENTITY gives the identity made by the latest insert on the connection.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{r.Sql(c.setInsert), r.Sql(c.setKeyQuery), r.Sql(c.typeInsert),
                                             r.Sql(c.typeKeyQuery), r.Sql(c.nameInsert), r.Sql(c.nameKeyQuery)}));
    }
}

// The rule of the mapping-rules Part, whole, on Teradata with the prefix "sales.".
TEST(DataTypeMappingSql, TeradataRuleInsertAndKeyQueryWhole)
{
    RecordedFactory r(Testing::TeradataForm);
    // The recorder's form has a prefix of its own, so separate settings are built with type 4, the
    // Teradata value, and "sales." as prefix. The factory still uses the recorder's connection,
    // and its statements arrive in the same list.
    Rdbms::RepositorySettings sales(4, r.sql.Dsn(), L"u", L"p", L"sales.", L"sales.", L";", 1, 10);
    KelCli::KelCliDaoFactory factory(sales, r.connection);
    r.AnswerInteger(L"SELECT mwt_wizard_key", {});
    // The key query is answered with an empty result, so Insert gives -1 although the row was
    // sent. The statements are recorded all the same.
    EXPECT_EQ(factory.CreateMetaWizardTypeTable({})->Insert(12, CharToVarchar()), -1);
    EXPECT_EQ(r.sql.Statements(),
              (std::vector<std::wstring>{
                  L"INSERT INTO sales.vq_meta_wizard_type (mwt_wizard_set_key, mwt_wizard_key, mwt_data_type_in, "
                  L"mwt_order, mwt_active_flag, mwt_data_type_out, mwt_transform_type, mwt_transform_model, "
                  L"mwt_transform_code, mwt_attributes, mwt_nulls, mwt_numeric, mwt_additive, mwt_collation_out, "
                  L"mwt_format_out) VALUES (12, NULL, 'CHAR', 3, 'Y', 'VARCHAR', 'N', '', '', '', 'Y', 'N', 'N', '', "
                  L"'');",
                  L"SELECT mwt_wizard_key FROM sales.vq_meta_wizard_type WHERE mwt_wizard_set_key = 12 AND "
                  L"UPPER(mwt_data_type_in) = UPPER('CHAR') AND UPPER(mwt_data_type_out) = UPPER('VARCHAR') AND "
                  L"mwt_order = 3;"}));
}

TEST(DataTypeMappingSql, QueriesAndChangesInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The three answers have columns but no rows, because this test compares the statements
        // and not the rows read.
        r.Answer<MetaWizardSetTableRow>(L"SELECT mws_wizard_set_key, mws_name", {});
        r.Answer<MetaWizardTypeTableRow>(L"SELECT mwt_wizard_set_key", {});
        r.Answer<MetaWizardNameTableRow>(L"SELECT mwn_wizard_set_key", {});
        // Any statement with the condition "= 404" touches no row, which gives the false results
        // of the deletes by that key. It has to be registered ahead of the general answer for
        // changes.
        r.sql.When(L"= 404").NoData();
        r.ChangesTouchARow();
        auto sets = r.factory.CreateMetaWizardSetTable({});
        sets->GetAll();
        sets->GetByKey(3);
        // The second argument names a set to leave out of the search. With -1 there is no such
        // condition, with 3 the statement gains "AND mws_wizard_set_key <> 3", which finds other
        // sets of the same name.
        sets->GetByName(L"o'neil TYPES", -1);
        sets->GetByName(L"o'neil TYPES", 3);
        EXPECT_TRUE(sets->Update(3, L"n'", L"d"));
        EXPECT_FALSE(sets->DeleteByKey(404));
        EXPECT_TRUE(sets->DeleteByName(L"it's"));

        auto types = r.factory.CreateMetaWizardTypeTable({});
        // The rules of a set are read in mwt_order. The name rules of a set further down are read
        // without an ORDER BY, so their order is left to the database.
        types->GetBySetKey(12);
        types->GetByKey(-5);
        // A quote at the end of the data type gives three quotes in a row in the statement: the
        // doubled one and the one that closes the literal, 'CHAR'''.
        MetaWizardTypeValues v = CharToVarchar();
        v.dataTypeIn = L"CHAR'";
        v.formatOut = L"f";
        // The first number is the rule's own key and goes into the WHERE clause; the second is the
        // set key and is written as a column. The call therefore moves rule 5 into set 13.
        EXPECT_TRUE(types->Update(5, 13, v));
        EXPECT_FALSE(types->DeleteBySetKey(404));
        EXPECT_TRUE(types->DeleteByKey(5));

        auto names = r.factory.CreateMetaWizardNameTable({});
        names->GetBySetKey(12);
        names->GetByKey(7);
        // The three text lookups have matching deletes at the end of this block. Both sides use
        // the same UPPER comparison on the same column, so a delete covers the rows its lookup
        // would find.
        names->GetByNameIn(L"a'");
        names->GetByNameOut(L"b");
        names->GetByDisplayNameOut(L"C");
        MetaWizardNameValues n = CustomerName();
        n.attributes = L"~x~";
        // The arguments stand as in the type table, the rule key before the set key: 7 is matched
        // and 12 is written.
        EXPECT_TRUE(names->Update(7, 12, n));
        EXPECT_FALSE(names->DeleteBySetKey(404));
        EXPECT_TRUE(names->DeleteByKey(7));
        EXPECT_TRUE(names->DeleteByNameIn(L"a'"));
        EXPECT_TRUE(names->DeleteByNameOut(L"b"));
        EXPECT_TRUE(names->DeleteByDisplayNameOut(L"C"));

        const std::wstring setSelect =
            L"SELECT mws_wizard_set_key, mws_name, mws_description\nFROM $vq_meta_wizard_set\n";
        // The set key comes before the rule's own key in this list, and the same holds for the
        // name rules below. The row types read their cells in this order.
        const std::wstring typeSelect =
            L"SELECT mwt_wizard_set_key, mwt_wizard_key, mwt_data_type_in, mwt_order, mwt_active_flag, "
            L"mwt_data_type_out, mwt_transform_type, mwt_transform_model, mwt_transform_code, mwt_attributes, "
            L"mwt_nulls, mwt_numeric, mwt_additive, mwt_collation_out, mwt_format_out\nFROM $vq_meta_wizard_type\n";
        const std::wstring nameSelect =
            L"SELECT mwn_wizard_set_key, mwn_wizard_key, mwn_name_in, mwn_order, mwn_active_flag, mwn_name_out, "
            L"mwn_display_name_out, mwn_attributes\nFROM $vq_meta_wizard_name\n";
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(setSelect),
                r.Sql(setSelect + L"WHERE mws_wizard_set_key = 3"),
                r.Sql(setSelect + L"WHERE UPPER(mws_name) = UPPER('o''neil TYPES')"),
                r.Sql(setSelect + L"WHERE UPPER(mws_name) = UPPER('o''neil TYPES') AND mws_wizard_set_key <> 3"),
                r.Sql(L"UPDATE $vq_meta_wizard_set SET     mws_name = 'n''',     mws_description = 'd' WHERE "
                      L"mws_wizard_set_key = 3"),
                r.Sql(L"DELETE FROM $vq_meta_wizard_set WHERE mws_wizard_set_key = 404"),
                r.Sql(L"DELETE FROM $vq_meta_wizard_set WHERE UPPER(mws_name) = UPPER('it''s')"),
                r.Sql(typeSelect + L"WHERE mwt_wizard_set_key = 12 ORDER BY mwt_order"),
                r.Sql(typeSelect + L"WHERE mwt_wizard_key = -5"),
                r.Sql(L"UPDATE $vq_meta_wizard_type SET     mwt_wizard_set_key = 13,     mwt_data_type_in = "
                      L"'CHAR''',     mwt_order = 3,     mwt_active_flag = 'Y',     mwt_data_type_out = "
                      L"'VARCHAR',     mwt_transform_type = 'N',     mwt_transform_model = '',     "
                      L"mwt_transform_code = '',     mwt_attributes = '',     mwt_nulls = 'Y',     mwt_numeric = "
                      L"'N',     mwt_additive = 'N',     mwt_collation_out = '',     mwt_format_out = 'f' WHERE "
                      L"mwt_wizard_key = 5"),
                r.Sql(L"DELETE FROM $vq_meta_wizard_type WHERE mwt_wizard_set_key = 404"),
                r.Sql(L"DELETE FROM $vq_meta_wizard_type WHERE mwt_wizard_key = 5"),
                r.Sql(nameSelect + L"WHERE mwn_wizard_set_key = 12"),
                r.Sql(nameSelect + L"WHERE mwn_wizard_key = 7"),
                r.Sql(nameSelect + L"WHERE UPPER(mwn_name_in) = UPPER('a''')"),
                r.Sql(nameSelect + L"WHERE UPPER(mwn_name_out) = UPPER('b')"),
                r.Sql(nameSelect + L"WHERE UPPER(mwn_display_name_out) = UPPER('C')"),
                r.Sql(L"UPDATE $vq_meta_wizard_name SET     mwn_wizard_set_key = 12,     mwn_name_in = "
                      L"'cust''s',     mwn_order = 2,     mwn_active_flag = 'Y',     mwn_name_out = 'customer', "
                      L"    mwn_display_name_out = 'Customer',     mwn_attributes = '~x~' WHERE mwn_wizard_key = 7"),
                r.Sql(L"DELETE FROM $vq_meta_wizard_name WHERE mwn_wizard_set_key = 404"),
                r.Sql(L"DELETE FROM $vq_meta_wizard_name WHERE mwn_wizard_key = 7"),
                r.Sql(L"DELETE FROM $vq_meta_wizard_name WHERE UPPER(mwn_name_in) = UPPER('a''')"),
                r.Sql(L"DELETE FROM $vq_meta_wizard_name WHERE UPPER(mwn_name_out) = UPPER('b')"),
                r.Sql(L"DELETE FROM $vq_meta_wizard_name WHERE UPPER(mwn_display_name_out) = UPPER('C')"),
            }));
    }
}

// The included column of the index-columns Part, whole, on SQL Server.
TEST(IndexColSql, SqlServerIncludedColumnWhole)
{
    RecordedFactory r(Testing::SqlServerForm);
    r.AnswerInteger(L"SELECT ic_obj_key FROM", {L"1042"});
    // The foreign table and column have no value here and are written as typed nulls, with no
    // space after the comma between the two casts. The include flag is fixed to 'Y'. The result is
    // ic_obj_key, read back by index key and column number.
    EXPECT_EQ(r.factory.CreateIndexColTable({})->InsertIncludedColumn(1042, 77, L"cust_code", 3), 1042);
    EXPECT_EQ(r.sql.Statements(),
              (std::vector<std::wstring>{
                  L"INSERT INTO dbo.vq_index_col (ic_obj_key, ic_index_key, ic_column, ic_column_no, ic_foreign_table, "
                  L"ic_foreign_column, ic_include_flag) VALUES (1042, 77, 'cust_code', 3, cast(null as char),cast(null "
                  L"as char), 'Y');",
                  L"SELECT ic_obj_key FROM dbo.vq_index_col WHERE ic_index_key = 77 AND ic_column_no = 3;"}));
}

// The texts are written with their quotes doubled, so a quote in a name
// cannot end its literal early.
TEST(IndexColSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The first read-back reports no data, which makes the first insert return -1. This answer
        // is used up after one call, and the later read-backs fall through to the row with 5.
        r.sql.When(L"SELECT ic_obj_key FROM").Times(1).NoData();
        r.sql.When(L"SELECT ic_obj_key FROM").Column(L"ic_obj_key", "integer").Row({L"5"});
        // This text and the read-back text do not match each other's statements, because a comma
        // follows ic_obj_key here and FROM follows it there.
        r.Answer<IndexColTableRow>(L"SELECT ic_obj_key, ic_index_key", {});
        // The update by index key and the delete by object key use 404 and so return false.
        r.sql.When(L"= 404").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateIndexColTable({});
        // The full insert writes nine columns, with the column number ahead of the name. The
        // shorter inserts put the name first, so the two column lists must not be mixed up.
        EXPECT_EQ(table->Insert(5, 6, 1, L"o'k", L"ft'", L"fc", L"ASC", L"t", L"N"), -1);
        // A plain column names the foreign columns and fills them with typed nulls, and it leaves
        // the include flag out of the statement.
        EXPECT_EQ(table->InsertColumn(5, 6, L"c'2", 2), 5);
        EXPECT_EQ(table->InsertForeignKeyColumn(5, 6, L"c3", 3, L"dim_'x'", L"k"), 5);
        EXPECT_EQ(table->InsertIncludedColumn(5, 6, L"c4", 4), 5);
        const std::wstring foreignTable = L"f't", foreignColumn = L"f'c";
        // The statement has the same shape as that of InsertForeignKeyColumn, with the quotes in
        // both foreign names doubled.
        EXPECT_EQ(table->InsertForeignKeyColumnRef(5, 6, L"c5", 5, foreignTable, foreignColumn), 5);
        // This form does not mention the foreign columns at all, where InsertColumn writes nulls
        // into them.
        EXPECT_EQ(table->InsertBasicColumn(5, 6, L"c'6", 6), 5);
        table->GetByObjectKey(5);
        table->GetByIndexKey(6);
        table->GetByIndexKeyInIncludeOrder(6);
        // Sorting by the include flag first puts 'N' before 'Y', so key columns come ahead of
        // included ones and are ordered by number within each group. The next call sorts by number
        // alone, since the index key is the same for all its rows.
        table->GetByIndexKeyInColumnOrder(6);
        table->GetByObjectKeyAndColumn(5, L"O'K");
        // An object may have more than one index header of type 'P'. The subquery takes the
        // highest index key among them, so the columns come from a single index.
        table->GetPrimaryIndexColumns(5);
        // The update by object key also writes the index key, as that is not part of its
        // condition. The update by index key uses it in the WHERE clause and does not set it.
        EXPECT_TRUE(table->UpdateByObjectKey(5, 6, 1, L"a'", L"b", L"c", L"d", L"e", L"Y"));
        EXPECT_FALSE(table->UpdateByIndexKey(404, 2, L"a", L"b'", L"c", L"d", L"e", L"N"));
        EXPECT_FALSE(table->DeleteByObjectKey(404));
        EXPECT_TRUE(table->DeleteByIndexKey(6));
        // Both keys are required here, while the two deletes before it use one key each and reach
        // further.
        EXPECT_TRUE(table->DeleteByObjectAndIndexKey(5, 6));

        // The inserts in this test write index 6, so the column number alone tells the read-backs
        // apart. They select the object key and not a key made by the insert, which is why the
        // expected result is the 5 that was answered.
        const auto readBack = [&r](int number) {
            return r.Sql(L"SELECT ic_obj_key FROM $vq_index_col WHERE ic_index_key = 6 AND ic_column_no = " +
                         std::to_wstring(number));
        };
        // InsertColumn, InsertForeignKeyColumn and InsertForeignKeyColumnRef share this head; they
        // differ in the column name, the number and the last two values.
        const std::wstring namedFirst =
            L"INSERT INTO $vq_index_col (ic_obj_key, ic_index_key, ic_column, ic_column_no, ic_foreign_table, "
            L"ic_foreign_column) VALUES (5, 6, ";
        const std::wstring select =
            L"SELECT ic_obj_key, ic_index_key, ic_column_no, ic_column, ic_foreign_table, ic_foreign_column, "
            L"ic_column_order, ic_table, ic_include_flag\nFROM $vq_index_col\n";
        // The list starts with six pairs of insert and read-back. A read-back follows its insert
        // even when it finds nothing, as after the first one.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_index_col (ic_obj_key, ic_index_key, ic_column_no, ic_column, "
                            L"ic_foreign_table, ic_foreign_column, ic_column_order, ic_table, ic_include_flag) VALUES "
                            L"(5, 6, 1, 'o''k', 'ft''', 'fc', 'ASC', 't', 'N')"),
                      readBack(1),
                      r.Sql(namedFirst + L"'c''2', 2, cast(null as char),cast(null as char))"),
                      readBack(2),
                      r.Sql(namedFirst + L"'c3', 3, 'dim_''x''', 'k')"),
                      readBack(3),
                      r.Sql(L"INSERT INTO $vq_index_col (ic_obj_key, ic_index_key, ic_column, ic_column_no, "
                            L"ic_foreign_table, ic_foreign_column, ic_include_flag) VALUES (5, 6, 'c4', 4, cast(null "
                            L"as char),cast(null as char), 'Y')"),
                      readBack(4),
                      r.Sql(namedFirst + L"'c5', 5, 'f''t', 'f''c')"),
                      readBack(5),
                      r.Sql(L"INSERT INTO $vq_index_col (ic_obj_key, ic_index_key, ic_column, ic_column_no) VALUES "
                            L"(5, 6, 'c''6', 6)"),
                      readBack(6),
                      r.Sql(select + L"WHERE ic_obj_key = 5"),
                      r.Sql(select + L"WHERE ic_index_key = 6"),
                      r.Sql(select + L"WHERE ic_index_key = 6 order by ic_include_flag, ic_column_no "),
                      r.Sql(select + L"WHERE ic_index_key = 6 order by ic_index_key, ic_column_no "),
                      r.Sql(select + L"WHERE ic_obj_key = 5 and upper(ic_column) = upper('O''K')"),
                      r.Sql(select + L"WHERE ic_obj_key = 5\nAND ic_index_key = (\n    SELECT MAX(ih_index_key)\n    "
                                     L"FROM $vq_index_header\n    WHERE ih_obj_key = 5\n    AND ih_index_type = "
                                     L"'P')\nORDER BY ic_column_no"),
                      r.Sql(L"UPDATE $vq_index_col SET     ic_index_key = 6,     ic_column_no = 1,     ic_column = "
                            L"'a''',     ic_foreign_table = 'b',     ic_foreign_column = 'c',     ic_column_order = "
                            L"'d',     ic_table = 'e',     ic_include_flag = 'Y' WHERE ic_obj_key = 5"),
                      r.Sql(L"UPDATE $vq_index_col SET     ic_column_no = 2,     ic_column = 'a',     ic_foreign_table "
                            L"= 'b''',     ic_foreign_column = 'c',     ic_column_order = 'd',     ic_table = 'e',     "
                            L"ic_include_flag = 'N' WHERE ic_index_key = 404"),
                      r.Sql(L"DELETE FROM $vq_index_col WHERE ic_obj_key = 404"),
                      r.Sql(L"DELETE FROM $vq_index_col WHERE ic_index_key = 6"),
                      r.Sql(L"DELETE FROM $vq_index_col WHERE ic_obj_key = 5 AND ic_index_key = 6"),
                  }));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
