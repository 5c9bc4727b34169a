// The exact SQL of the procedure, script and template header and line
// tables in every RDBMS form, through the recording stand driver.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Procedures/ProLineTable.h"
#include "DaoLib/Scripts/ScrHeaderTable.h"
#include "DaoLib/Scripts/ScrLineTable.h"
#include "DaoLib/Templates/TemHeaderTable.h"
#include "DaoLib/Templates/TemLineTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::RdbmsForm;
using Testing::RecordedFactory;

// The order matters three times: the SELECT lists these columns, the version copy uses the same
// list as target and source so that values line up by position, and the full insert writes its
// values in this order. A column moved here must move in the literal values below too.
const std::wstring ProColumns =
    L"ph_obj_key, ph_name, ph_purpose, ph_type, ph_user_key, ph_created, ph_updated, ph_compiled, ph_author, "
    L"ph_status, ph_lock_ind, ph_vql_ind, ph_doc_1, ph_doc_2, ph_doc_3, ph_checkout_by, ph_checkout_till, "
    L"ph_checkout_reason, ph_modified, ph_created_by, ph_last_modify_by, ph_modify_history, ph_template_type, "
    L"ph_template_key, ph_connect_key";

// The order is not that of ProColumns: the connect key stands sixth instead of last, the lock flag
// follows the three doc columns, and the script language key closes the list.
const std::wstring ScrColumns =
    L"sh_obj_key, sh_name, sh_purpose, sh_type, sh_user_key, sh_connect_key, sh_created, sh_updated, sh_compiled, "
    L"sh_author, sh_status, sh_doc_1, sh_doc_2, sh_doc_3, sh_lock_ind, sh_checkout_by, sh_checkout_till, "
    L"sh_checkout_reason, sh_modified, sh_created_by, sh_last_modify_by, sh_modify_history, sh_template_type, "
    L"sh_template_key, sh_script_language_key";

// This is the order for reading and for the version copy. The plain insert of a template names its
// columns in another order, with author and user key ahead of the two stamps.
const std::wstring TemColumns =
    L"th_obj_key, th_name, th_purpose, th_type, th_created, th_updated, th_author, th_user_key, th_status, "
    L"th_script_language_key";

// The fraction of an ODBC timestamp counts billionths of a second, so 5000000 is 5 ms and
// 123456789 is just over 123 ms. Date and time stay fixed, which leaves the fraction as the one
// thing that differs between the stamps.
SQL_TIMESTAMP_STRUCT Stamp(SQLUINTEGER fraction)
{
    return Testing::At(2024, 5, 1, 13, 4, 5, fraction);
}

// What differs between the RDBMS in the header statements.
struct TimeCase {
    // A reference, not a copy: the form has to outlive the table of cases.
    const RdbmsForm& form;
    // An expression that goes into the statement without quotes, so the database fills in its own
    // time. The test needs no clock of its own and can compare the text exactly.
    const wchar_t* now;
    // Expected in the updated column when the flag passed to Insert is true. The step back is one
    // day, except on Teradata, where it is one second.
    const wchar_t* backDated;
    // Expected for the compiled stamp of a new row, and for the updated stamp when the Insert flag
    // is false. Db2 gets a typed NULL, the other forms a bare one.
    const wchar_t* nullStamp;
    // Stamp(0), Stamp(5000000) (5 ms) and Stamp(123456789) written as values.
    const wchar_t* stamp0;
    // Guards the leading zeros of the fraction: 5000000 billionths must come out as .005 or
    // .0050000. A fraction printed without padding would read as half a second.
    const wchar_t* stamp5;
    // Shows that surplus digits are cut, not rounded: with seven digits 123456789 becomes
    // .1234567, where rounding would give .1234568.
    const wchar_t* stampLong;
};

// The three Oracle stamps are equal because the value goes through TO_DATE with a mask that ends
// at seconds, so the fraction is lost. SQL Server alone has a T between date and time, and Db2
// alone writes seven fraction digits.
const TimeCase TimeCases[] = {
    {Testing::SqlServerForm, L"GETDATE()", L"GETDATE() - 1", L"NULL", L"'2024-05-01T13:04:05.000'",
     L"'2024-05-01T13:04:05.005'", L"'2024-05-01T13:04:05.123'"},
    {Testing::Db2Form, L"CURRENT TIMESTAMP", L"CURRENT TIMESTAMP - 1 DAY", L"CAST(NULL AS TIMESTAMP)",
     L"'2024-05-01 13:04:05.0000000'", L"'2024-05-01 13:04:05.0050000'", L"'2024-05-01 13:04:05.1234567'"},
    {Testing::TeradataForm, L"CURRENT_TIMESTAMP", L"CURRENT_TIMESTAMP - INTERVAL '1' SECOND", L"NULL",
     L"'2024-05-01 13:04:05.000'", L"'2024-05-01 13:04:05.005'", L"'2024-05-01 13:04:05.123'"},
    {Testing::OracleForm, L"SYSDATE", L"SYSDATE - 1", L"NULL",
     L"TO_DATE('2024-05-01 13:04:05', 'yyyy-mm-dd hh24:mi:ss')",
     L"TO_DATE('2024-05-01 13:04:05', 'yyyy-mm-dd hh24:mi:ss')",
     L"TO_DATE('2024-05-01 13:04:05', 'yyyy-mm-dd hh24:mi:ss')"},
};

bool IsTeradata(const RdbmsForm& form)
{
    // Type 4 selects the $vq_zt_ table names in the expected texts of the procedure tables. The
    // script and template tests have no such switch: their table names are the same in all forms.
    return form.rdbmsType == 4;
}

// Runs the calls first and compares the whole recorded list at the end, so both the text and the
// order of the statements count. A call added in the middle needs its expected text at the same
// place, and the positions 12 and 14 used at the end move with it.
TEST(ProHeaderSql, EveryStatementInEachRdbmsForm)
{
    for (const TimeCase& c : TimeCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // No rows for any read of the header, which is why GetAll is expected to be empty and
        // GetByName to find nothing.
        r.Answer<ProHeaderTableRow>(L"SELECT ph_obj_key", {});
        // The delete is told that it touched no row, yet DeleteByKey must still return normally.
        // This special answer is set before the general one for changes, and must win over it.
        r.sql.When(L"DELETE").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateProHeaderTable({});
        // The flag is true, so the updated stamp is back-dated. The quotes in name and purpose
        // must be doubled, and the user key is written as 0 although the call passes none.
        EXPECT_TRUE(table->Insert(7, L"O'Brien load", L"It's", L"P", L"Ann", L"New", true, -3));
        // The counterpart with the flag false: the updated stamp becomes NULL. Empty texts must be
        // written as '' and not as NULL.
        EXPECT_TRUE(table->Insert(8, L"Plain", L"", L"B", L"", L"", false, 0));

        // Sets each of the 25 columns, mostly to values of their own, so that two values swapped
        // in the statement show up as a different text. The empty ph_doc_2 between two filled docs
        // shows that an empty text keeps its place.
        ProHeaderColumnValues all;
        all.ph_obj_key = 9;
        all.ph_name = L"Full's";
        all.ph_purpose = L"p";
        all.ph_type = L"F";
        all.ph_user_key = -1;
        // These three stamps take the three fractions, so one statement checks zero, leading zeros
        // and surplus digits in the form's own notation.
        all.ph_created = Stamp(0);
        all.ph_updated = Stamp(5000000);
        all.ph_compiled = Stamp(123456789);
        all.ph_author = L"a";
        all.ph_status = L"s";
        all.ph_lock_ind = L"N";
        all.ph_vql_ind = L"Y";
        all.ph_doc_1 = L"d1";
        all.ph_doc_2 = L"";
        all.ph_doc_3 = L"d3";
        all.ph_checkout_by = 4;
        all.ph_checkout_till = Stamp(0);
        all.ph_checkout_reason = L"r";
        all.ph_modified = L"M";
        all.ph_created_by = L"cb";
        all.ph_last_modify_by = L"lm";
        all.ph_modify_history = L"h";
        all.ph_template_type = L"T";
        all.ph_template_key = 11;
        all.ph_connect_key = 12;
        table->InsertAllColumns(all);

        // The version number comes first and the object key second: 2 ends up as the selected
        // constant and 7 in the WHERE clause. Swapped arguments would still compile.
        table->InsertVersion(2, 7);
        EXPECT_TRUE(table->GetAll()->WasEmpty());
        table->GetByKey(-7);
        table->GetAllOrderedByName();
        // The type is passed as a single character here. The second call passes a quote, which
        // must be doubled just like one inside a longer text, giving UPPER('''').
        table->GetByType(L'p');
        table->GetByType(L'\'');
        // The name is sent in the case it was given, with only its quote doubled. UPPER on both
        // sides leaves the comparison without regard to case to the database.
        EXPECT_FALSE(table->GetByName(L"o'brien LOAD").has_value());
        table->UpdateType(7, L"'");
        table->UpdateConnectKey(7, -1);
        // The out parameter starts with text in it to show that SetCompiled replaces the content.
        // If it appended, the comparison with the recorded statement at the end would fail.
        std::wstring compiled = L"left over";
        table->SetCompiled(7, &compiled);
        table->SetCompiled(8);
        std::wstring updated;
        table->SetUpdated(7, &updated);
        // A null pointer means that the caller does not want the text; the statement must still be
        // sent.
        table->SetUpdated(8, nullptr);
        table->DeleteByKey(7);

        // On Teradata only Insert, InsertAllColumns, SetCompiled and SetUpdated go to the $vq_zt_
        // name. Reads, the version copy, UpdateType, UpdateConnectKey and the delete use
        // $vq_pro_header in all forms, so a single name for the whole test would not do.
        const std::wstring written = IsTeradata(c.form) ? L"$vq_zt_pro_header" : L"$vq_pro_header";
        const std::wstring insertColumns =
            L" (ph_obj_key, ph_name, ph_purpose, ph_type, ph_user_key, ph_created, ph_updated, ph_compiled, "
            L"ph_author, ph_status, ph_connect_key) VALUES (";
        const std::wstring select = L"SELECT " + ProColumns + L"\nFROM $vq_pro_header\n";
        // One entry for each call above, in call order. The line breaks and single blanks inside
        // the texts are part of the comparison.
        const std::vector<std::wstring> expected{
            r.Sql(L"INSERT INTO " + written + insertColumns + L"7, 'O''Brien load', 'It''s', 'P', 0, " + c.now + L", " +
                  c.backDated + L", " + c.nullStamp + L", 'Ann', 'New', -3)"),
            r.Sql(L"INSERT INTO " + written + insertColumns + L"8, 'Plain', '', 'B', 0, " + c.now + L", " +
                  c.nullStamp + L", " + c.nullStamp + L", '', '', 0)"),
            r.Sql(L"INSERT INTO " + written + L" (" + ProColumns + L") VALUES (9, 'Full''s', 'p', 'F', -1, " +
                  c.stamp0 + L", " + c.stamp5 + L", " + c.stampLong + L", 'a', 's', 'N', 'Y', 'd1', '', 'd3', 4, " +
                  c.stamp0 + L", 'r', 'M', 'cb', 'lm', 'h', 'T', 11, 12)"),
            r.Sql(L"INSERT INTO $vq_pro_header_v (ph_version_no, " + ProColumns + L") SELECT 2, " + ProColumns +
                  L" FROM $vq_pro_header WHERE ph_obj_key = 7"),
            r.Sql(select),
            r.Sql(select + L"WHERE ph_obj_key = -7"),
            r.Sql(select + L"ORDER BY UPPER(ph_name)"),
            r.Sql(select + L"WHERE UPPER(ph_type) = UPPER('p')"),
            r.Sql(select + L"WHERE UPPER(ph_type) = UPPER('''')"),
            r.Sql(select + L"WHERE UPPER(ph_name) = UPPER('o''brien LOAD')"),
            r.Sql(L"UPDATE $vq_pro_header SET ph_type = '''' WHERE ph_obj_key = 7"),
            r.Sql(L"UPDATE $vq_pro_header SET ph_connect_key = -1 WHERE ph_obj_key = 7"),
            r.Sql(L"UPDATE " + written + L"\nSET ph_compiled = " + c.now + L" WHERE ph_obj_key = 7"),
            r.Sql(L"UPDATE " + written + L"\nSET ph_compiled = " + c.now + L" WHERE ph_obj_key = 8"),
            r.Sql(L"UPDATE " + written + L" SET ph_updated = " + c.now + L" WHERE ph_obj_key = 7"),
            r.Sql(L"UPDATE " + written + L" SET ph_updated = " + c.now + L" WHERE ph_obj_key = 8"),
            r.Sql(L"DELETE FROM $vq_pro_header WHERE ph_obj_key = 7"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
        // Counting from zero, entry 12 is the first SetCompiled and entry 14 the first SetUpdated.
        // The text handed back must equal the statement as it was sent, after the form's own
        // rewriting.
        EXPECT_EQ(compiled, expected[12]);
        EXPECT_EQ(updated, expected[14]);
    }
}

// The header a procedure import writes on SQL Server, whole.
TEST(ProHeaderSql, SqlServerInsertWhole)
{
    RecordedFactory r(Testing::SqlServerForm);
    r.factory.CreateProHeaderTable({})->Insert(1042, L"load_sales", L"Loads sales", L"P", L"KEL", L"", true, 3);
    // Spelled out without r.Sql, so it also pins what the other tests take from that helper: the $
    // name becomes a dbo. name and the statement ends in a semicolon.
    EXPECT_EQ(r.sql.Statements(),
              std::vector<std::wstring>{
                  L"INSERT INTO dbo.vq_pro_header (ph_obj_key, ph_name, ph_purpose, ph_type, ph_user_key, ph_created, "
                  L"ph_updated, ph_compiled, ph_author, ph_status, ph_connect_key) VALUES (1042, 'load_sales', "
                  L"'Loads sales', 'P', 0, GETDATE(), GETDATE() - 1, NULL, 'KEL', '', 3);"});
}

// Insert reports a statement that added nothing; the others ignore it.
TEST(ProHeaderSql, OnlyInsertReportsNoData)
{
    RecordedFactory r(Testing::OracleForm);
    // Each statement is answered with no data, so a method that treated this as an error would
    // throw and fail the test.
    r.sql.Otherwise().NoData();
    auto table = r.factory.CreateProHeaderTable({});
    EXPECT_FALSE(table->Insert(1, L"n", L"", L"P", L"", L"", false, 0));
    table->InsertVersion(1, 1);
    table->UpdateType(1, L"P");
    table->UpdateConnectKey(1, 1);
    table->SetCompiled(1);
    table->SetUpdated(1);
    table->DeleteByKey(1);
    // One insert and six other changes. The count shows that each call really sent its statement
    // and did not return early.
    EXPECT_EQ(r.sql.Statements().size(), 7u);
}

TEST(ProHeaderSql, GetByNameFindsNoneOneOrFailsOnTwo)
{
    // The two answers for particular names are set up before the one for any SELECT, and the
    // expected results rely on them winning over it. The name "none" matches neither and gets the
    // empty answer.
    RecordedFactory r(Testing::SqlServerForm);
    r.Answer<ProHeaderTableRow>(L"UPPER('one')", {{L"5", L"One"}});
    r.Answer<ProHeaderTableRow>(L"UPPER('two')", {{L"6", L"Two"}, {L"7", L"TWO"}});
    r.Answer<ProHeaderTableRow>(L"SELECT", {});
    auto table = r.factory.CreateProHeaderTable({});
    EXPECT_FALSE(table->GetByName(L"none").has_value());
    const auto one = table->GetByName(L"one");
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->ph_obj_key.Value(), 5);
    EXPECT_EQ(Rdbms::ToWString(one->ph_name), L"One");
    // Two names that differ only in case both match the UPPER comparison, so GetByName has no
    // single row to return and must throw. FAIL leaves the test at once if it does not, and an
    // exception of another type would also fail the test.
    try {
        table->GetByName(L"two");
        FAIL() << "two rows were taken for one";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), MoreThanOneRowMessage);
    }
}

// Key 7 stands for lines that exist and key 8 for lines that do not: the answer for key 8 matches
// both its update and its delete, and both must return false.
TEST(ProLineSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<ProLineTableRow>(L"SELECT pl_obj_key", {{L"7", L"1", L"BEGIN"}});
        r.sql.When(L"WHERE pl_obj_key = 8").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateProLineTable({});
        table->Insert(7, 1, L"SELECT 'x' FROM y;");
        table->Insert(7, 2, L"");
        table->InsertVersion(3, 7);
        auto lines = table->GetByKey(7);
        // An ASSERT rather than an EXPECT, because the next line reads the current row and must
        // not run when there is none.
        ASSERT_FALSE(lines->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(lines->Current().pl_line), L"BEGIN");
        // The listing still stands on its first row here. It is let go before the same table sends
        // its next statement.
        lines.reset();
        EXPECT_TRUE(table->UpdateLine(7, 2, L"it's"));
        EXPECT_FALSE(table->UpdateLine(8, 9, L""));
        EXPECT_TRUE(table->DeleteByKey(7));
        EXPECT_FALSE(table->DeleteByKey(8));

        // Unlike the procedure header, the lines use the $vq_zt_ name on Teradata for everything:
        // insert, read, update, delete and, with _v added, the version copy.
        const std::wstring lineTable = IsTeradata(form) ? L"$vq_zt_pro_line" : L"$vq_pro_line";
        const std::wstring columns = L"pl_obj_key, pl_line_no, pl_line";
        // The list is wrapped in parentheses because EXPECT_EQ is a macro: the commas between the
        // braces would otherwise split it into several arguments.
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(L"INSERT INTO " + lineTable +
                      L" (pl_obj_key, pl_line_no, pl_line) VALUES (7, 1, "
                      L"'SELECT ''x'' FROM y;')"),
                r.Sql(L"INSERT INTO " + lineTable + L" (pl_obj_key, pl_line_no, pl_line) VALUES (7, 2, '')"),
                r.Sql(L"INSERT INTO " + lineTable + L"_v (pl_version_no, " + columns + L") SELECT 3, " + columns +
                      L" FROM " + lineTable + L" WHERE pl_obj_key = 7"),
                r.Sql(L"SELECT " + columns + L"\nFROM " + lineTable + L"\nWHERE pl_obj_key = 7\nORDER BY pl_line_no"),
                r.Sql(L"UPDATE " + lineTable + L"\nSET pl_line = 'it''s'\nWHERE pl_obj_key = 7 AND pl_line_no = 2"),
                r.Sql(L"UPDATE " + lineTable + L"\nSET pl_line = ''\nWHERE pl_obj_key = 8 AND pl_line_no = 9"),
                r.Sql(L"DELETE FROM " + lineTable + L" WHERE pl_obj_key = 7"),
                r.Sql(L"DELETE FROM " + lineTable + L" WHERE pl_obj_key = 8"),
            }));
    }
}

// The script language key is optional, and the test follows both cases. An insert without it
// leaves the column out, while an update without it writes NULL, so that an earlier language does
// not survive the change of type.
TEST(ScrHeaderSql, EveryStatementInEachRdbmsForm)
{
    for (const TimeCase& c : TimeCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        r.Answer<ScrHeaderTableRow>(L"SELECT sh_obj_key", {});
        r.ChangesTouchARow();
        auto table = r.factory.CreateScrHeaderTable({});
        EXPECT_TRUE(table->Insert(7, L"Nightly's", L"p", L"W", L"Ann", L"", true, std::nullopt, 3));
        EXPECT_TRUE(table->Insert(8, L"s", L"", L"X", L"", L"Done", false, -12, 0));
        table->InsertVersion(4, 7);
        table->GetByKey(7);
        // For scripts GetAll itself sorts by name in upper case. The procedure table sends a plain
        // SELECT for GetAll and has a separate method for the sorted listing.
        table->GetAll();
        EXPECT_FALSE(table->GetByName(L"NIGHTLY'S").has_value());
        table->UpdateTypeAndLanguage(7, L"U", std::nullopt);
        table->UpdateTypeAndLanguage(8, L"X", -12);
        table->SetUpdated(7);
        table->DeleteByKey(7);

        // Stops before the closing parenthesis, so the second insert can add
        // sh_script_language_key as the last column. Its value -12 then has to be the last value
        // too.
        const std::wstring insert =
            L"INSERT INTO $vq_scr_header (sh_obj_key, sh_name, sh_purpose, sh_type, sh_user_key, sh_created, "
            L"sh_updated, sh_compiled, sh_author, sh_status, sh_connect_key";
        const std::wstring select = L"SELECT " + ScrColumns + L"\nFROM $vq_scr_header\n";
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(insert + L")\nVALUES (7, 'Nightly''s', 'p', 'W', 0, " + c.now + L", " + c.backDated + L", " +
                      c.nullStamp + L", 'Ann', '', 3)"),
                r.Sql(insert + L", sh_script_language_key)\nVALUES (8, 's', '', 'X', 0, " + c.now + L", " +
                      c.nullStamp + L", " + c.nullStamp + L", '', 'Done', 0, -12)"),
                r.Sql(L"INSERT INTO $vq_scr_header_v (sh_version_no, " + ScrColumns + L") SELECT 4, " + ScrColumns +
                      L" FROM $vq_scr_header WHERE sh_obj_key = 7"),
                r.Sql(select + L"WHERE sh_obj_key = 7"),
                r.Sql(select + L"ORDER BY UPPER(sh_name)"),
                r.Sql(select + L"WHERE UPPER(sh_name) = UPPER('NIGHTLY''S')"),
                r.Sql(L"UPDATE $vq_scr_header SET sh_type = 'U', sh_script_language_key = NULL WHERE "
                      L"sh_obj_key = 7"),
                r.Sql(L"UPDATE $vq_scr_header SET sh_type = 'X', sh_script_language_key = -12 WHERE "
                      L"sh_obj_key = 8"),
                r.Sql(L"UPDATE $vq_scr_header SET sh_updated = " + std::wstring(c.now) + L" WHERE sh_obj_key = 7"),
                r.Sql(L"DELETE FROM $vq_scr_header WHERE sh_obj_key = 7"),
            }));
    }
}

// Script lines put a line break before ORDER BY, template lines a blank;
// template lines also change one line at a time.
TEST(ScriptAndTemplateLineSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Both tables share one recorder, so the answers are told apart by the first column: sl_
        // for script lines, tl_ for template lines.
        r.Answer<ScrLineTableRow>(L"SELECT sl_obj_key", {});
        r.Answer<TemLineTableRow>(L"SELECT tl_obj_key", {});
        // Matches the key comparison in the deletes of both tables and in the template update, so
        // key 404 means "no such row" throughout.
        r.sql.When(L"= 404").NoData();
        r.ChangesTouchARow();
        auto scripts = r.factory.CreateScrLineTable({});
        auto templates = r.factory.CreateTemLineTable({});
        scripts->Insert(5, 1, L"echo 'hi'");
        scripts->InsertVersion(2, 5);
        EXPECT_TRUE(scripts->GetByKey(5)->WasEmpty());
        EXPECT_TRUE(scripts->DeleteByKey(5));
        EXPECT_FALSE(scripts->DeleteByKey(404));
        templates->Insert(6, 3, L"");
        templates->InsertVersion(2, 6);
        EXPECT_TRUE(templates->GetByKey(6)->WasEmpty());
        // Double braces in a template line must reach the database unchanged; only the quotes
        // around x are doubled, giving {{''x''}}.
        EXPECT_TRUE(templates->UpdateLine(6, 3, L"{{'x'}}"));
        EXPECT_FALSE(templates->UpdateLine(404, 1, L"x"));
        EXPECT_TRUE(templates->DeleteByKey(6));
        EXPECT_FALSE(templates->DeleteByKey(404));

        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (5, 1, 'echo ''hi''')"),
                      r.Sql(L"INSERT INTO $vq_scr_line_v (sl_version_no, sl_obj_key, sl_line_no, sl_line) SELECT 2, "
                            L"sl_obj_key, sl_line_no, sl_line FROM $vq_scr_line WHERE sl_obj_key = 5"),
                      r.Sql(L"SELECT sl_obj_key, sl_line_no, sl_line\nFROM $vq_scr_line\nWHERE sl_obj_key = 5\n"
                            L"ORDER BY sl_line_no"),
                      r.Sql(L"DELETE FROM $vq_scr_line WHERE sl_obj_key = 5"),
                      r.Sql(L"DELETE FROM $vq_scr_line WHERE sl_obj_key = 404"),
                      r.Sql(L"INSERT INTO $vq_tem_line (tl_obj_key, tl_line_no, tl_line) VALUES (6, 3, '')"),
                      r.Sql(L"INSERT INTO $vq_tem_line_v (tl_version_no, tl_obj_key, tl_line_no, tl_line) SELECT 2, "
                            L"tl_obj_key, tl_line_no, tl_line FROM $vq_tem_line WHERE tl_obj_key = 6"),
                      r.Sql(L"SELECT tl_obj_key, tl_line_no, tl_line\nFROM $vq_tem_line\nWHERE tl_obj_key = 6 "
                            L"ORDER BY tl_line_no"),
                      r.Sql(L"UPDATE $vq_tem_line\nSET tl_line = '{{''x''}}'\nWHERE tl_obj_key = 6 AND tl_line_no = 3"),
                      r.Sql(L"UPDATE $vq_tem_line\nSET tl_line = 'x'\nWHERE tl_obj_key = 404 AND tl_line_no = 1"),
                      r.Sql(L"DELETE FROM $vq_tem_line WHERE tl_obj_key = 6"),
                      r.Sql(L"DELETE FROM $vq_tem_line WHERE tl_obj_key = 404"),
                  }));
    }
}

// Covers the ways to reach a template, by object key, by name and by user key, and pins which
// columns each of them may change. The statement texts differ in more than the WHERE clause.
TEST(TemHeaderSql, EveryStatementInEachRdbmsForm)
{
    for (const TimeCase& c : TimeCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        r.Answer<TemHeaderTableRow>(L"SELECT th_obj_key", {});
        r.sql.When(L"= 404").NoData();
        r.ChangesTouchARow();
        auto table = r.factory.CreateTemHeaderTable({});
        // No back-dating here: created and updated both get the current time. The missing language
        // key leaves its column out of the insert, while the next call with -4 adds it at the end.
        EXPECT_TRUE(table->Insert(7, L"dss_'load'", L"p", L"1", L"Ann", std::nullopt));
        EXPECT_TRUE(table->Insert(8, L"t", L"", L"x", L"", -4));
        table->GetAll();
        table->GetByKey(7);
        table->GetByName(L"DSS_'LOAD'");
        table->GetByUserKey(3);
        table->SetUpdated(7);
        // Without a language key the update writes NULL instead of skipping the column, so an old
        // language is cleared. The same call with 5 writes the number.
        EXPECT_TRUE(table->Update(7, L"n'", L"p", L"2", L"a", std::nullopt));
        EXPECT_TRUE(table->Update(8, L"n", L"p", L"x", L"a", 5));
        // The name only serves to find the row and is not written again. UpdateByUserKey below
        // does write the name, but leaves the language key alone.
        EXPECT_TRUE(table->UpdateByName(L"O'Neil", L"p", L"3", L"a", -5));
        EXPECT_TRUE(table->UpdateByUserKey(3, L"n", L"p'", L"4", L"a"));
        // The lock is the user key column itself: locking writes the user's key 3, unlocking
        // writes NULL. A new template starts with 0 in this column, not with NULL.
        EXPECT_TRUE(table->LockForEdit(7, 3));
        EXPECT_TRUE(table->UnlockForEdit(7));
        EXPECT_FALSE(table->DeleteByKey(404));
        EXPECT_TRUE(table->DeleteByName(L"it's"));
        EXPECT_FALSE(table->DeleteByUserKey(404));
        table->InsertVersion(9, 7);

        const std::wstring select = L"SELECT " + TemColumns + L"\nFROM $vq_tem_header\n";
        // A std::wstring copy, because two wide character pointers cannot be joined with +.
        const std::wstring now = c.now;
        // The runs of four blanks in the user key update and in the lock and unlock statements are
        // part of the exact text. They must not be tidied up here alone.
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(L"INSERT INTO $vq_tem_header (th_obj_key, th_name, th_purpose, th_type, th_author, "
                      L"th_user_key, th_created, th_updated) VALUES (7, 'dss_''load''', 'p', '1', 'Ann', 0, " +
                      now + L", " + now + L")"),
                r.Sql(L"INSERT INTO $vq_tem_header (th_obj_key, th_name, th_purpose, th_type, th_author, "
                      L"th_user_key, th_created, th_updated, th_script_language_key) VALUES (8, 't', '', 'x', '', "
                      L"0, " +
                      now + L", " + now + L", -4)"),
                r.Sql(select),
                r.Sql(select + L"WHERE th_obj_key = 7"),
                r.Sql(select + L"WHERE UPPER(th_name) = UPPER('DSS_''LOAD''')"),
                r.Sql(select + L"WHERE th_user_key = 3"),
                r.Sql(L"UPDATE $vq_tem_header SET th_updated = " + now + L" WHERE th_obj_key = 7"),
                r.Sql(L"UPDATE $vq_tem_header SET th_name = 'n''', th_purpose = 'p', th_type = '2', th_author = "
                      L"'a', th_script_language_key = NULL WHERE th_obj_key = 7"),
                r.Sql(L"UPDATE $vq_tem_header SET th_name = 'n', th_purpose = 'p', th_type = 'x', th_author = "
                      L"'a', th_script_language_key = 5 WHERE th_obj_key = 8"),
                r.Sql(L"UPDATE $vq_tem_header SET th_purpose = 'p', th_type = '3', th_author = 'a', "
                      L"th_script_language_key = -5 WHERE UPPER(th_name) = UPPER('O''Neil')"),
                r.Sql(L"UPDATE $vq_tem_header SET     th_name = 'n',     th_purpose = 'p''',     th_type = "
                      L"'4',     th_author = 'a' WHERE th_user_key = 3"),
                r.Sql(L"UPDATE $vq_tem_header SET     th_user_key = 3 WHERE th_obj_key = 7"),
                r.Sql(L"UPDATE $vq_tem_header SET     th_user_key = NULL WHERE th_obj_key = 7"),
                r.Sql(L"DELETE FROM $vq_tem_header WHERE th_obj_key = 404"),
                r.Sql(L"DELETE FROM $vq_tem_header WHERE UPPER(th_name) = UPPER('it''s')"),
                r.Sql(L"DELETE FROM $vq_tem_header WHERE th_user_key = 404"),
                r.Sql(L"INSERT INTO $vq_tem_header_v (th_version_no, " + TemColumns + L") SELECT 9, " + TemColumns +
                      L" FROM $vq_tem_header WHERE th_obj_key = 7"),
            }));
    }
}

// The usage query is the same text in every form; each row is read link by
// link, and only the links that name the template with a kind the owner's
// object type knows are uses.
TEST(TemHeaderSql, ObjectsUsingTemplateIsOneQueryReadLinkByLink)
{
    // Builds the condition "ta_val_1 = 7 OR ta_val_2 = 7" and so on up to 12, so a row is fetched
    // as soon as one of its links names the template. Which link it was is sorted out afterwards,
    // row by row.
    std::wstring links;
    for (int n = 1; n <= 12; ++n)
        links += (n == 1 ? L"" : L" OR ") + std::wstring(L"ta_val_") + std::to_wstring(n) + L" = 7";
    std::wstring kinds;
    std::wstring values;
    // All twelve kinds come first and all twelve values after them, not in pairs. With the two
    // keys in front this makes 26 columns, the layout that the row helper below must follow.
    for (int n = 1; n <= 12; ++n) {
        kinds += L", ta_ind_" + std::to_wstring(n);
        values += L", ta_val_" + std::to_wstring(n);
    }
    // Both halves of the UNION ALL need 26 columns. The second has its key, the type 69, two kinds
    // and ten typed NULLs, then two template keys and ten NULLs. A source mapping is thus read
    // like any other row, with link 1 as its update template and link 2 as its custom one.
    const std::wstring expected =
        L"SELECT ta_obj_key, oo_type_key" + kinds + values +
        L" FROM $vq_table_attributes JOIN $vq_obj_object ON ta_obj_key = oo_obj_key WHERE ta_type = 'L' AND (" + links +
        L") UNION ALL SELECT sma_source_mapping_key, 69, '1', '2', CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), "
        L"CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL AS "
        L"CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), CAST(NULL AS CHAR(1)), sma_update_template_key, "
        L"sma_custom_template_key, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM "
        L"$vq_source_mapping_att WHERE sma_update_template_key = 7 OR sma_custom_template_key = 7";

    // (object key, type key, kinds 1 to 12, values 1 to 12) as the database answers them.
    const auto row = [](const wchar_t* key, const wchar_t* type,
                        const std::map<int, std::pair<std::optional<std::wstring>, std::wstring>>& links) {
        // Columns that are not set stay empty and stand for NULL.
        std::vector<std::optional<std::wstring>> values(26);
        values[0] = key;
        values[1] = type;
        // Link n has its kind at index 1 + n and its value at 13 + n: link 1 uses 2 and 14, link
        // 12 uses 13 and 25, the last column. The map sorts by link number, so the order in which
        // a row below lists its links does not matter.
        for (const auto& [n, link] : links) {
            values[1 + n] = link.first;
            values[13 + n] = link.second;
        }
        return values;
    };
    using Info = ITemHeaderTable::ObjectInfo;
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer(L"UNION ALL", 26,
                 {
                     // Class 1: kind 2 is a use, kind 6 is none; link 4 names another template.
                     row(L"10", L"5", {{3, {L"2", L"7"}}, {5, {L"6", L"7"}}, {4, {L"1", L"8"}}}),
                     // Class 2 knows 3 but not 1.
                     row(L"11", L"11", {{1, {L"1", L"7"}}, {2, {L"3", L"7"}}}),
                     // Class 0 knows nothing.
                     row(L"12", L"4", {{1, {L"1", L"7"}}}),
                     // Two links of one object, in link order; a link without a kind is none.
                     row(L"13", L"2", {{4, {L"9", L"7"}}, {1, {L"1", L"7"}}, {6, {std::nullopt, L"7"}}}),
                     // A source mapping whose update and custom templates are both the template.
                     row(L"14", L"69", {{1, {L"1", L"7"}}, {2, {L"2", L"7"}}}),
                 });
        const auto uses = r.factory.CreateTemHeaderTable({})->GetObjectsUsingTemplate(7);
        // Object 10 keeps only link 3, since link 5 has an unknown kind and link 4 names template
        // 8. Object 12 drops out. Object 13 yields link 1 before link 4, and its link 6 has no
        // kind. The number beside each kind is the class noted at the rows: 2 for type 11,
        // otherwise 1.
        EXPECT_EQ(uses, (std::vector<Info>{{10, 5, {L'2', 1}},
                                           {11, 11, {L'3', 2}},
                                           {13, 2, {L'1', 1}},
                                           {13, 2, {L'9', 1}},
                                           {14, 69, {L'1', 1}},
                                           {14, 69, {L'2', 1}}}));
        // One statement for five rows: telling the uses apart must not cost a further query.
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{r.Sql(expected)}));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
