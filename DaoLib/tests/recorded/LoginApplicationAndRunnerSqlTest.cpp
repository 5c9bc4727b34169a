// The exact SQL of the user logins, the objects of installed applications
// (one multi-row statement in the form of each RDBMS) and the runner
// settings row, and what each makes of the driver's answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Admin/ApplicationObjectTable.h"
#include "DaoLib/Admin/ScriptProcRunnerTable.h"
#include "DaoLib/Admin/UserLoginTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

// keyColumn and keyValue are put into the INSERT at the head of the column list and of the VALUES
// list. Each brings its own trailing comma and space, so empty strings leave a valid statement.
// keyPattern must occur in the query that reads the key back and not in the INSERT, or the stand
// would give the key as the answer to the wrong statement.
struct LoginCase {
    const RdbmsForm& form;
    std::wstring keyColumn;
    std::wstring keyValue;
    const wchar_t* keyPattern;
    std::wstring keyQuery;  // "$" for the prefix
};

// There are three ways to a new key. SQL Server fills it in itself, so the INSERT does not name
// the column and @@IDENTITY gives the value. Teradata gets NULL for the column, and the row is
// then looked up by user and time. Oracle takes nextval from a sequence in the INSERT and reads
// the same number back with currval. The sequence name carries no dollar sign, so it is sent
// without the prefix.
const LoginCase LoginCases[] = {
    {Testing::SqlServerForm, L"", L"", L"@@IDENTITY", L"SELECT @@IDENTITY"},
    {Testing::TeradataForm, L"ul_login_key, ", L"NULL, ", L"ul_login_ts >= CURRENT_TIMESTAMP",
     L"SELECT ul_login_key FROM $vq_user_login WHERE ul_user_key = 7 AND ul_login_ts >= CURRENT_TIMESTAMP"},
    {Testing::OracleForm, L"ul_login_key, ", L"vq_user_login_seq.nextval, ", L"currval",
     L"SELECT vq_user_login_seq.currval FROM dual"},
};

TEST(UserLoginTableSql, EveryStatementOfEachRdbmsClass)
{
    for (const auto& c : LoginCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        r.AnswerInteger(c.keyPattern, {L"41", L"40"});
        // The second column in the pattern matters: the Teradata read-back also starts with SELECT
        // ul_login_key, but goes on with FROM.
        r.Answer<UserLoginTableRow>(L"SELECT ul_login_key, ul_user_key", {});
        auto table = r.factory.CreateUserLoginTable({});
        // Only the first row read back counts.
        EXPECT_EQ(table->Insert(7, L"dbo", L"O'Neil", L"host's", L""), 41);
        const auto rows = table->SelectAll();
        // AtEnd and WasEmpty are both true for a result that had no row from the start.
        EXPECT_TRUE(rows->AtEnd());
        EXPECT_TRUE(rows->WasEmpty());
        // The login time is not an argument of Insert. The subquery copies ua_last_login of the
        // same user, so the new row gets whatever that column holds when the INSERT runs. The
        // empty last argument is written as ''.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_user_login (" + c.keyColumn +
                            L"ul_user_key, ul_login_ts, ul_db_user, ul_os_user, ul_host_name, ul_mac_address) VALUES "
                            L"(" +
                            c.keyValue +
                            L"7, (SELECT ua_last_login FROM $vq_user_adm WHERE ua_user_key = 7), 'dbo', 'O''Neil', "
                            L"'host''s', '')"),
                      r.Sql(c.keyQuery),
                      r.Sql(L"SELECT ul_login_key, ul_user_key, ul_login_ts, ul_db_user, ul_os_user, ul_host_name, "
                            L"ul_mac_address\nFROM $vq_user_login"),
                  }));
    }
}

// An absent key and a NULL key are told apart: no row and no data both give -1, while a row
// holding NULL raises an error. The user key is 1 here and not 7, and the Teradata pattern still
// fits because it leaves the user key out.
TEST(UserLoginTableSql, KeyThatCannotBeReadBack)
{
    for (const auto& c : LoginCases) {
        SCOPED_TRACE(c.form.name);
        {
            RecordedFactory r(c.form);
            r.AnswerInteger(c.keyPattern, {});
            // A caller gets -1 and no exception, so it has to test the result before using it as a
            // key.
            EXPECT_EQ(r.factory.CreateUserLoginTable({})->Insert(1, L"", L"", L"", L""), -1);
        }
        {
            RecordedFactory r(c.form);
            r.sql.When(c.keyPattern).NoData();
            EXPECT_EQ(r.factory.CreateUserLoginTable({})->Insert(1, L"", L"", L"", L""), -1);
        }
        {
            RecordedFactory r(c.form);
            r.AnswerInteger(c.keyPattern, {std::nullopt});
            auto table = r.factory.CreateUserLoginTable({});
            EXPECT_EQ(ErrorOf([&] { table->Insert(1, L"", L"", L"", L""); }), "Can't access null object");
            // The read-back's buffer is gone from the statement: the next
            // query binds its own row.
            r.AnswerNamed<UserLoginTableRow>(
                L"FROM " + std::wstring(c.form.prefix) + L"vq_user_login" + c.form.terminator,
                {{{L"ul_login_key", L"3"}, {L"ul_host_name", L"h"}}});
            // The pattern just above ends with the terminator where the form has one, so on
            // Teradata it cannot fit the read-back, which goes on with WHERE after the table name.
            // The same table object is used as for the failed insert.
            const auto rows = table->SelectAll();
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(rows->Current().ul_login_key.Value(), 3);
            EXPECT_EQ(Rdbms::ToWString(rows->Current().ul_host_name), L"h");
        }
    }
}

TEST(ApplicationObjectTableSql, OneStatementForAllRowsInEachRdbmsForm)
{
    // Both texts still have the dollar sign and lack the final terminator; r.Sql completes them
    // for the form.
    struct Case {
        const RdbmsForm& form;
        std::wstring one;  // the statement of the first row alone
        std::wstring two;  // of both rows
    };
    // The clause is the same in all forms. Oracle repeats it bare for each row after one INSERT
    // ALL, while Teradata repeats the whole INSERT.
    const std::wstring into = L"INTO $vq_app_obj(ao_app_key, ao_object, ao_action)\n";
    const std::wstring first = L"5, 'Dim''Customer', 'Add'";
    // This is the row whose texts are NULL. It is expected with two empty literals, not with the
    // word NULL.
    const std::wstring second = L"5, '', ''";
    // Db2 needs a table in each SELECT, hence SYSIBM.SYSDUMMY1 with its one row, where SQL Server
    // selects plain values. The Oracle form ends with a select from DUAL, which has one row too,
    // so each INTO clause runs once. On Teradata the separator between two INSERTs is part of the
    // text here, and only the last one comes from r.Sql.
    const Case cases[] = {
        {Testing::SqlServerForm, L"INSERT " + into + L"SELECT " + first,
         L"INSERT " + into + L"SELECT " + first + L" UNION ALL\nSELECT " + second},
        {Testing::Db2Form, L"INSERT " + into + L"SELECT " + first + L" FROM SYSIBM.SYSDUMMY1",
         L"INSERT " + into + L"SELECT " + first + L" FROM SYSIBM.SYSDUMMY1 UNION ALL\nSELECT " + second +
             L" FROM SYSIBM.SYSDUMMY1"},
        {Testing::TeradataForm, L"INSERT " + into + L"VALUES (" + first + L")\n",
         L"INSERT " + into + L"VALUES (" + first + L")\n;INSERT " + into + L"VALUES (" + second + L")\n"},
        {Testing::OracleForm, L"INSERT ALL\n" + into + L"VALUES (" + first + L")\nSELECT 1 FROM DUAL",
         L"INSERT ALL\n" + into + L"VALUES (" + first + L")\n" + into + L"VALUES (" + second +
             L")\nSELECT 1 FROM DUAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // Without an answer that reports a changed row this would not do, since InsertAll treats
        // an insert that added nothing as an error.
        r.ChangesTouchARow();
        auto table = r.factory.CreateApplicationObjectTable({});
        // The empty list leaves no trace: the expected record below starts with the one-row
        // statement.
        table->InsertAll({});
        const auto customer = MakeApplicationObjectTableRow(5, L"Dim'Customer", L"Add");
        table->InsertAll({customer});
        // NULL texts are written as empty ones.
        ApplicationObjectTableRow bare;
        // The key is the one column that has to be set; a NULL key is refused, as the next test
        // shows.
        bare.ao_app_key.Set(5);
        table->InsertAll({customer, bare});
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{r.Sql(c.one), r.Sql(c.two)}));
    }
}

TEST(ApplicationObjectTableSql, NothingAddedOrANullKeyFails)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The pattern is the table name alone, so it fits the INSERT of every form, however that
        // begins.
        r.sql.When(L"vq_app_obj").NoData();
        auto table = r.factory.CreateApplicationObjectTable({});
        EXPECT_EQ(ErrorOf([&] { table->InsertAll({MakeApplicationObjectTableRow(1, L"a", L"b")}); }),
                  "Can't add application objects");
        ApplicationObjectTableRow keyless = MakeApplicationObjectTableRow(1, L"a", L"b");
        // The row without a key comes second in the list, after a valid one, so it is met only
        // while the text is being built.
        keyless.ao_app_key.SetNull();
        EXPECT_EQ(ErrorOf([&] {
                      table->InsertAll({MakeApplicationObjectTableRow(1, L"a", L"b"), keyless});
                  }),
                  "Can't access null object");
        // The one statement is from the first InsertAll. The call with the NULL key added none, so
        // the valid row in front of it was not sent either.
        EXPECT_EQ(r.sql.Statements().size(), 1u);
    }
}

// Twelve values come first, then twelve texts. In an answer given by position, index i is
// therefore ta_val[i] for 0 to 11 and ta_text[i - 12] for 12 to 23.
const std::wstring RunnerColumns =
    L"ta_val_1, ta_val_2, ta_val_3, ta_val_4, ta_val_5, ta_val_6, ta_val_7, ta_val_8, ta_val_9, ta_val_10, "
    L"ta_val_11, ta_val_12, ta_text_1, ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_6, ta_text_7, ta_text_8, "
    L"ta_text_9, ta_text_10, ta_text_11, ta_text_12";

TEST(ScriptProcRunnerTableSql, SelectAndSaveInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Two stored rows: the first counts.
        std::vector<std::optional<std::wstring>> stored(24);
        // Index 2 is ta_val[2], the column ta_val_3. Index 14 in the next line is ta_text[2], as
        // 14 - 12 = 2, so together they make slot 3 complete.
        stored[2] = L"7";
        stored[14] = L"abc";
        // Every column of the second row is set, so if it were read in place of the first, the
        // checks for NULL below would fail.
        std::vector<std::optional<std::wstring>> other(24, L"1");
        r.Answer<ScriptProcRunnerTableRow>(L"SELECT ta_val_1", {stored, other});
        r.ChangesTouchARow();
        auto table = r.factory.CreateScriptProcRunnerTable({});

        ScriptProcRunnerTableRow row = table->Select();
        EXPECT_EQ(row.ta_val[2].Value(), 7);
        EXPECT_EQ(Rdbms::ToWString(row.ta_text[2]), L"abc");
        EXPECT_TRUE(row.ta_val[0].IsNull());
        EXPECT_TRUE(row.ta_text[11].IsNull());

        // Slot 6 gets a text but no value. The row is still stored, because slot 3 has both, and
        // the lone text is saved with it.
        row.ta_text[5] = TextColumn(L"it's");
        table->Save(row);

        // SELECT and DELETE share this condition, and the INSERT writes the same key and type, so
        // Save replaces just what Select reads.
        const std::wstring where = L"\nWHERE ta_type = 'R' AND ta_obj_key = 0";
        // Save deletes first and then inserts, so it also works when nothing is stored and leaves
        // no second row behind. Unlike the application objects, NULL columns are written as NULL
        // here: 7 is the third value, 'abc' the third text and 'it''s' the sixth.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT " + RunnerColumns + L"\nFROM $vq_table_attributes " + where),
                      r.Sql(L"DELETE FROM $vq_table_attributes " + where),
                      r.Sql(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, " + RunnerColumns +
                            L")\nVALUES (0, 'R', NULL, NULL, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                            L"NULL, NULL, NULL, 'abc', NULL, NULL, 'it''s', NULL, NULL, NULL, NULL, NULL, NULL)"),
                  }));
    }
}

// A row is stored only when some slot has both its value and its text; any
// other row only removes the stored one.
TEST(ScriptProcRunnerTableSql, RowsWithoutACompleteSlotAreNotStored)
{
    ScriptProcRunnerTableRow valuesOnly;
    // The first and the last slot are used, so a loop that stops one short would be noticed.
    valuesOnly.ta_val[0].Set(1);
    valuesOnly.ta_val[11].Set(2);
    ScriptProcRunnerTableRow textsOnly;
    textsOnly.ta_text[0] = TextColumn(L"a");
    textsOnly.ta_text[11] = TextColumn(L"");
    // The copy has values in slots 1 and 12 and gets a text in slot 2. It has both kinds of data
    // but no slot with both.
    ScriptProcRunnerTableRow crossed = valuesOnly;
    crossed.ta_text[1] = TextColumn(L"b");
    ScriptProcRunnerTableRow lastSlot;
    // Zero and an empty text count as present; only NULL means absent.
    lastSlot.ta_val[11].Set(0);
    lastSlot.ta_text[11] = TextColumn(L"");
    // The row member is a reference, and the first case binds it to a temporary. That is valid
    // because the braces of an aggregate extend the life of the temporary to that of the array.
    const struct {
        const char* name;
        const ScriptProcRunnerTableRow& row;
        bool stored;
    } cases[] = {
        {"no slot", ScriptProcRunnerTableRow{}, false},
        {"values only", valuesOnly, false},
        {"texts only", textsOnly, false},
        {"value and text in different slots", crossed, false},
        {"zero and empty text in slot 12", lastSlot, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScriptProcRunnerTable::IsEmpty(c.row), !c.stored);
        RecordedFactory r(Testing::OracleForm);
        r.ChangesTouchARow();
        r.factory.CreateScriptProcRunnerTable({})->Save(c.row);
        const auto statements = r.sql.Statements();
        // The DELETE is sent in either case and only the INSERT depends on the row. Saving an
        // incomplete row is thus the way to clear the settings.
        ASSERT_EQ(statements.size(), c.stored ? 2u : 1u);
        // rfind with position 0 can match only at the very start, so the result 0 means that the
        // statement begins with this text.
        EXPECT_EQ(statements[0].rfind(L"DELETE FROM Scott.vq_table_attributes", 0), 0u);
    }
}

TEST(ScriptProcRunnerTableSql, NoRowStoredOrNoneAdded)
{
    RecordedFactory r(Testing::TeradataForm);
    r.Answer<ScriptProcRunnerTableRow>(L"SELECT ta_val_1", {});
    r.sql.When(L"INSERT").NoData();
    auto table = r.factory.CreateScriptProcRunnerTable({});
    // With nothing stored, Select gives a row of NULLs and no error, so the caller cannot tell it
    // from a stored row of NULLs.
    const ScriptProcRunnerTableRow none = table->Select();
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(none.ta_val[i].IsNull());
        EXPECT_TRUE(none.ta_text[i].IsNull());
    }
    // One slot must be complete here, or Save would stop after the DELETE and never reach the
    // INSERT that is to fail.
    ScriptProcRunnerTableRow row;
    row.ta_val[0].Set(1);
    row.ta_text[0] = TextColumn(L"x");
    EXPECT_EQ(ErrorOf([&] { table->Save(row); }), "Can't add script or procedure runner row");
}

// A row whose slot cannot be read is refused before the stored row is
// deleted: saving it never loses the stored settings.
TEST(ScriptProcRunnerTableSql, UnreadableRowKeepsTheStoredOne)
{
    RecordedFactory r(Testing::SqlServerForm);
    auto table = r.factory.CreateScriptProcRunnerTable({});
    ScriptProcRunnerTableRow row;
    // Slot 1 is complete, so the row counts as one to be stored. The damaged value is in slot 5,
    // behind it, so the check must not stop at the first complete slot.
    row.ta_val[0].Set(1);
    row.ta_text[0] = TextColumn(L"x");
    *row.ta_val[4].IndicatorPointer() = 3;  // no integer's length
    EXPECT_EQ(ErrorOf([&] { table->Save(row); }), "Data is not valid");
    // Not even the DELETE may be on record. If the values were read only after it, the error would
    // come when the old row was already gone.
    EXPECT_TRUE(r.sql.Statements().empty());
}

}  // namespace
}  // namespace Orvalin::Dao
