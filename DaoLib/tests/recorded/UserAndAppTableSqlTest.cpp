// The exact SQL of the repository users (vq_user_adm) and the installed
// applications (vq_app) in each RDBMS's own class, and how each reads back
// the key it made.
#include <gtest/gtest.h>

#include "DaoLib/Admin/AppTable.h"
#include "DaoLib/Admin/UserAdmTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

// Month, day, hour, minute and second are all single digits, so the expected literals show the
// zero padding, as in 03-05 and 07:08:09.
SQL_TIMESTAMP_STRUCT LastLogin()
{
    return Testing::At(2024, 3, 5, 7, 8, 9);
}

// What one RDBMS class is expected to send. The form is held by reference, so it must live longer
// than the case; the Testing forms used here are named objects, not temporaries.
struct UserCase {
    const RdbmsForm& form;
    // A piece of the key query by which the driver knows when to answer with the new key. It must
    // not match the other statements: on Oracle "currval" keeps it apart from the insert's
    // nextval, and on Teradata "SELECT ua_user_key FROM" from the row reads, which have a comma
    // after the key.
    const wchar_t* keyQueryPattern;
    std::wstring insert;
    std::wstring keyQuery;
    // The LastLogin time as a literal of this RDBMS. SQL Server has a T and three decimals, Db2
    // seven decimals, Teradata three, and Oracle wraps whole seconds in TO_DATE.
    std::wstring lastLogin;
};

// The key is made in three ways. SQL Server and Db2 leave the key column out of the insert and ask
// for the last identity. Teradata inserts NULL for the key and finds the row again by name and
// initials, without regard to case. Oracle draws nextval inside the insert and then reads currval,
// which gives the number this session drew last. The Oracle statements carry no closing semicolon,
// unlike the others.
const UserCase UserCases[] = {
    {Testing::SqlServerForm, L"@@IDENTITY",
     L"INSERT INTO dbo.vq_user_adm (ua_name, ua_initials, ua_version, ua_last_login) VALUES ('O''Neil', 'O''N', "
     L"'8.6.1.0', GETDATE());",
     L"SELECT @@IDENTITY;", L"'2024-03-05T07:08:09.000'"},
    {Testing::Db2Form, L"IDENTITY_VAL_LOCAL",
     L"INSERT INTO DB2ADMIN.vq_user_adm (ua_name, ua_initials, ua_version, ua_last_login) VALUES ('O''Neil', "
     L"'O''N', '8.6.1.0', CURRENT TIMESTAMP);",
     L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1;", L"'2024-03-05 07:08:09.0000000'"},
    {Testing::TeradataForm, L"SELECT ua_user_key FROM",
     L"INSERT INTO DW.vq_user_adm (ua_user_key, ua_name, ua_initials, ua_version, ua_last_login) VALUES (NULL, "
     L"'O''Neil', 'O''N', '8.6.1.0', CURRENT_TIMESTAMP);",
     L"SELECT ua_user_key FROM DW.vq_user_adm WHERE UPPER(ua_name) = UPPER('O''Neil') AND UPPER(ua_initials) = "
     L"UPPER('O''N');",
     L"'2024-03-05 07:08:09.000'"},
    {Testing::OracleForm, L"currval",
     L"INSERT INTO Scott.vq_user_adm (ua_user_key, ua_name, ua_initials, ua_version, ua_last_login) VALUES "
     L"(vq_user_adm_seq.nextval, 'O''Neil', 'O''N', '8.6.1.0', SYSDATE)",
     L"SELECT vq_user_adm_seq.currval FROM dual", L"TO_DATE('2024-03-05 07:08:09', 'yyyy-mm-dd hh24:mi:ss')"},
};

// The select list shared by the user reads. Its start, "SELECT ua_user_key, ua_name", is also the
// pattern under which the tests answer those reads.
const std::wstring UserColumns = L"ua_user_key, ua_name, ua_initials, ua_settings, ua_version, ua_last_login";

TEST(UserAdmTableSql, EveryStatementOfEachRdbmsClass)
{
    for (const auto& c : UserCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        r.AnswerInteger(c.keyQueryPattern, {L"41"});
        // The second row has no ua_name, which must come back as an empty name and not as an
        // error.
        r.AnswerNamed<UserAdmTableRow>(L"SELECT ua_user_key, ua_name",
                                       {{{L"ua_user_key", L"3"}, {L"ua_name", L"Ann"}}, {{L"ua_user_key", L"7"}}});
        r.sql.When(L"UPDATE").RowCount(1);
        auto table = r.factory.CreateUserAdmTable({});

        EXPECT_EQ(table->Insert(L"O'Neil", L"O'N", L"8.6.1.0"), 41);
        table->SelectByKey(-5);
        table->SelectByName(L"o'neil");
        // Three keys are asked for and two rows are answered. Key -1 has no row, so it is missing
        // from the result instead of appearing with an empty name.
        EXPECT_EQ(table->SelectNamesByKeys({3, -1, 7}),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{{3, L"Ann"}, {7, L""}}));
        // An empty list of keys gives an empty result without a query, since "IN ()" would not be
        // valid SQL. The expected statements below therefore hold nothing for this call.
        EXPECT_TRUE(table->SelectNamesByKeys({}).empty());
        EXPECT_TRUE(table->UpdateByName(L"O'Neil", L"ON'", L"8.6.1.0", LastLogin()));

        const std::wstring select = L"SELECT " + UserColumns + L"\nFROM $vq_user_adm\n";
        // In the order of the calls above, with the insert giving two statements. The insert and
        // key query are spelled out with their owner prefix in the case; the rest use $ and get
        // the form's own names through r.Sql.
        const std::vector<std::wstring> expected{
            c.insert,
            c.keyQuery,
            r.Sql(select + L"WHERE ua_user_key = -5"),
            r.Sql(select + L"WHERE UPPER(ua_name) = UPPER('o''neil')"),
            r.Sql(select + L"WHERE ua_user_key IN (3,-1,7)"),
            r.Sql(L"UPDATE $vq_user_adm SET     ua_initials = 'ON''',     ua_version = '8.6.1.0',     "
                  L"ua_last_login = " +
                  c.lastLogin + L" WHERE UPPER(ua_name) = UPPER('O''Neil')"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

// Tells apart the outcomes of reading the key back. No row and no data both give -1, while a row
// holding NULL is an error. Each block has a driver of its own, so the answers of one do not reach
// the next.
TEST(UserAdmTableSql, KeyReadBackAndUnmatchedUpdate)
{
    for (const auto& c : UserCases) {
        SCOPED_TRACE(c.form.name);
        {
            RecordedFactory r(c.form);
            // The key query succeeds but its result has no rows.
            r.AnswerInteger(c.keyQueryPattern, {});
            r.sql.When(L"UPDATE").NoData();
            auto table = r.factory.CreateUserAdmTable({});
            EXPECT_EQ(table->Insert(L"", L"", L"8.6.1.0"), -1);
            EXPECT_FALSE(table->UpdateByName(L"nobody", L"", L"", LastLogin()));
        }
        {
            RecordedFactory r(c.form);
            // Here the key query itself reports no data, a different path to the same -1.
            r.sql.When(c.keyQueryPattern).NoData();
            EXPECT_EQ(r.factory.CreateUserAdmTable({})->Insert(L"a", L"b", L"c"), -1);
        }
        {
            RecordedFactory r(c.form);
            // A single row whose value is NULL. It must not be mistaken for a missing row.
            r.AnswerInteger(c.keyQueryPattern, {std::nullopt});
            auto table = r.factory.CreateUserAdmTable({});
            EXPECT_EQ(ErrorOf([&] { table->Insert(L"a", L"b", L"c"); }), "Can't access null object");
        }
    }
}

// The anonymous user of a deployment has the empty name, which Oracle holds
// as NULL: there no comparison would find its row, and every deployment
// would add one more.
TEST(UserAdmTableSql, TheEmptyNameIsLookedForAsTheRdbmsHoldsIt)
{
    for (const auto& c : UserCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        r.AnswerNamed<UserAdmTableRow>(L"SELECT ua_user_key, ua_name", {});
        r.sql.When(L"UPDATE").RowCount(1);
        auto table = r.factory.CreateUserAdmTable({});
        EXPECT_TRUE(table->SelectByName(L"")->AtEnd());
        EXPECT_TRUE(table->UpdateByName(L"", L"", L"8.6.1.0", LastLogin()));
        // Select and update have to use the same condition, or a row found by one would be missed
        // by the other. Oracle gets "ua_name IS NULL"; the other three keep the usual comparison,
        // here UPPER(ua_name) = UPPER('').
        const std::wstring condition =
            c.form.rdbmsType == Testing::OracleForm.rdbmsType ? L"ua_name IS NULL" : L"UPPER(ua_name) = UPPER('')";
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT " + UserColumns + L"\nFROM $vq_user_adm\nWHERE " + condition),
                      r.Sql(L"UPDATE $vq_user_adm SET     ua_initials = '',     ua_version = '8.6.1.0',     "
                            L"ua_last_login = " +
                            c.lastLogin + L" WHERE " + condition)}));
    }
}

// The delete count stands last, after the user key and apart from the other counts, and the
// expected select keeps that order.
const std::wstring AppColumns =
    L"ap_app_key, ap_identifier, ap_version, ap_name, ap_description, ap_status, ap_installed, ap_add_count, "
    L"ap_replace_count, ap_create_count, ap_alter_count, ap_compile_count, ap_user_key, ap_delete_count";

// The five values each insert has in common, with the quotes in ID'1 and It's doubled. The time of
// installation follows them in the RDBMS's own expression.
const std::wstring AppValues = L"'ID''1', '1.0', 'App', 'It''s', 'Partial Install'";

TEST(AppTableSql, EveryStatementOfEachRdbmsClass)
{
    struct Case {
        const RdbmsForm& form;
        const wchar_t* keyPattern;
        // All statements that one Insert sends, in order: SQL Server and Db2 insert and then ask,
        // Oracle asks and then inserts, and Teradata asks both before and after.
        std::vector<std::wstring> insert;
    };
    // On Teradata the pattern MAX(ap_app_key) matches both key queries, so each is answered with
    // 41: the first already has the plus one in its SQL and goes into the insert, the second is
    // what Insert returns. Oracle's query gives the bare maximum 41, to which the code adds one,
    // so 42 is written and returned without a second read.
    const Case cases[] = {
        {Testing::SqlServerForm,
         L"@@IDENTITY",
         {L"INSERT INTO dbo.vq_app (ap_identifier, ap_version, ap_name, ap_description, ap_status, ap_installed) "
          L"VALUES (" +
              AppValues + L", GETDATE());",
          L"SELECT @@IDENTITY;"}},
        {Testing::Db2Form,
         L"IDENTITY_VAL_LOCAL",
         {L"INSERT INTO DB2ADMIN.vq_app (ap_identifier, ap_version, ap_name, ap_description, ap_status, "
          L"ap_installed) VALUES (" +
              AppValues + L", CURRENT TIMESTAMP);",
          L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1;"}},
        {Testing::TeradataForm,
         L"MAX(ap_app_key)",
         {L"SELECT COALESCE(MAX(ap_app_key), 0) + 1 FROM DW.vq_app;",
          L"INSERT INTO DW.vq_app (ap_app_key, ap_identifier, ap_version, ap_name, ap_description, ap_status, "
          L"ap_installed) VALUES (41, " +
              AppValues + L", CURRENT_TIMESTAMP);",
          L"SELECT COALESCE(MAX(ap_app_key), -1) FROM DW.vq_app WHERE UPPER(ap_identifier) = UPPER('ID''1') AND "
          L"UPPER(ap_version) = UPPER('1.0') AND UPPER(ap_name) = UPPER('App') ;"}},
        {Testing::OracleForm,
         L"MAX(ap_app_key)",
         {L"SELECT MAX(ap_app_key)\nFROM Scott.vq_app",
          L"INSERT INTO Scott.vq_app (ap_app_key, ap_identifier, ap_version, ap_name, ap_description, ap_status, "
          L"ap_installed) VALUES (42, " +
              AppValues + L", SYSDATE)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        r.AnswerInteger(c.keyPattern, {L"41"});
        r.Answer<AppTableRow>(L"SELECT ap_app_key, ap_identifier", {});
        r.sql.When(L"UPDATE").RowCount(1);
        auto table = r.factory.CreateAppTable({});

        // Oracle takes the maximum plus one; the others what the table tells.
        EXPECT_EQ(table->Insert(L"ID'1", L"1.0", L"App", L"It's", L"Partial Install"), c.form.rdbmsType == 5 ? 42 : 41);
        EXPECT_TRUE(table->SelectByKey(41)->WasEmpty());
        // The counts are add, replace, create, alter, compile and delete. Each has a different
        // number, so two that were swapped would show in the expected update.
        EXPECT_TRUE(table->UpdateStatusAndCounts(41, L"Install'd", 1, 2, 3, 4, 5, -6));

        std::vector<std::wstring> expected = c.insert;
        expected.push_back(r.Sql(L"SELECT " + AppColumns + L"\nFROM $vq_app\nWHERE ap_app_key = 41"));
        expected.push_back(
            r.Sql(L"UPDATE $vq_app SET     ap_status = 'Install''d',     ap_add_count = 1,     "
                  L"ap_replace_count = 2,     ap_create_count = 3,     ap_alter_count = 4,     "
                  L"ap_compile_count = 5,     ap_delete_count = -6 WHERE ap_app_key = 41"));
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

TEST(AppTableSql, KeysWhenTheTableIsEmptyOrSilent)
{
    // Oracle: an empty table (NULL maximum) and no row at all both give key 1.
    for (const std::vector<std::optional<std::wstring>>& answer :
         {std::vector<std::optional<std::wstring>>{std::nullopt}, std::vector<std::optional<std::wstring>>{}}) {
        // MAX over an empty table gives one row holding NULL, the first answer tried; the second
        // has no row at all.
        RecordedFactory r(Testing::OracleForm);
        r.AnswerInteger(L"MAX(ap_app_key)", answer);
        EXPECT_EQ(r.factory.CreateAppTable({})->Insert(L"a", L"b", L"c", L"d", L"e"), 1);
        // The key must also have reached the insert, the last statement sent, and not just the
        // return value.
        EXPECT_NE(r.sql.Statements().back().find(L"VALUES (1, 'a'"), std::wstring::npos);
    }
    // Teradata: no next key, no insert.
    {
        RecordedFactory r(Testing::TeradataForm);
        r.AnswerInteger(L"MAX(ap_app_key)", {});
        EXPECT_EQ(r.factory.CreateAppTable({})->Insert(L"a", L"b", L"c", L"d", L"e"), -1);
        // The one statement is the query for the next key. With no key to write, Insert stops
        // there and returns -1.
        EXPECT_EQ(r.sql.Statements().size(), 1u);
    }
    // SQL Server and Db2: the row stays when the key cannot be read.
    for (const auto* form : {&Testing::SqlServerForm, &Testing::Db2Form}) {
        RecordedFactory r(*form);
        // The insert goes through and just the identity query fails to give data, so -1 here does
        // not mean that nothing was written.
        r.sql.When(L"SELECT").NoData();
        EXPECT_EQ(r.factory.CreateAppTable({})->Insert(L"a", L"b", L"c", L"d", L"e"), -1);
        RecordedFactory n(*form);
        // A NULL identity is an error for these two classes, whereas Oracle above takes a NULL
        // maximum as an empty table.
        n.AnswerInteger(L"SELECT", {std::nullopt});
        auto table = n.factory.CreateAppTable({});
        EXPECT_EQ(ErrorOf([&] { table->Insert(L"a", L"b", L"c", L"d", L"e"); }), "Can't access null object");
    }
    // An update of a key no row has reports false.
    RecordedFactory r(Testing::SqlServerForm);
    r.sql.When(L"UPDATE").NoData();
    EXPECT_FALSE(r.factory.CreateAppTable({})->UpdateStatusAndCounts(9, L"", 0, 0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace Orvalin::Dao
