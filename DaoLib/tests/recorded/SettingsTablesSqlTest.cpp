// The exact SQL of the documentation settings, the naming rules, the
// parameters, the script languages and the UI configurations in each RDBMS
// form, through the recording stand driver; and what the changes and the
// single-row reads make of the driver's answers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Admin/DssParameterTable.h"
#include "DaoLib/Admin/MetaDocTable.h"
#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Admin/UIConfigurationsTable.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "DaoLib/Scripts/ScriptLanguageUsageJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;

// "<stem>1, <stem>2, ..., <stem>16", each item through `item`.
template <typename F>
std::wstring Sixteen(F item)
{
    // The separator goes before each item but the first, so the text has no comma at either end.
    // Callers add L", " themselves when they join two lists.
    std::wstring text;
    for (int n = 1; n <= 16; ++n)
        text += (n == 1 ? L"" : L", ") + item(std::to_wstring(n));
    return text;
}

TEST(MetaDocTableSql, EveryStatementInEachRdbmsForm)
{
    // One array of 16 for each kind of column; the index is zero-based while the column names
    // count from 1.
    IMetaDocTable::ItemTexts labels, shorts, befores, users, cascades;
    IMetaDocTable::ItemOrders orders{};
    // Index i fills column i + 1: i = 0 gives "Label 1", "s1" and 10, and i = 15 gives "Label 16",
    // "s16" and 160.
    for (int i = 0; i < 16; ++i) {
        labels[i] = L"Label " + std::to_wstring(i + 1);
        shorts[i] = L"s" + std::to_wstring(i + 1);
        befores[i] = L"B";
        users[i] = L"U";
        orders[i] = (i + 1) * 10;
        cascades[i] = L"C";
    }
    // Three values break the pattern to cover a quote, an empty text and a negative number. They
    // land in md_label_1, md_short_16 and md_order_2, and the expected texts below make the same
    // three exceptions.
    labels[0] = L"Owner's name";
    shorts[15] = L"";
    orders[1] = -1;

    // Column names and values of one kind, N = 1 to 16.
    const auto names = [](const std::wstring& stem) {
        // For the stem md_label_ this gives "md_label_1, md_label_2" and so on up to md_label_16.
        return Sixteen([&](const std::wstring& n) { return stem + n; });
    };
    // The insert groups its columns by kind: the sixteen labels, then the sixteen shorts, and so
    // on. The values below have to keep the same grouping.
    const std::wstring insertColumns = L"md_obj_type_key, md_active, " + names(L"md_label_") + L", " +
                                       names(L"md_short_") + L", " + names(L"md_before_") + L", " + names(L"md_user_") +
                                       L", " + names(L"md_order_") + L", " + names(L"md_cascade_");
    // The first label is written out because of its quote. The generated list therefore loses its
    // first item: substr skips the 11 characters of "'Label 1', " and the rest starts at 'Label
    // 2'.
    const std::wstring insertValues =
        L"5, 'Y', 'Owner''s name', " + Sixteen([](const std::wstring& n) {
                                           // Orders further down are made by adding a 0 to the
                                           // number, so 1 becomes 10 and 16 becomes 160, matching
                                           // (i + 1) * 10 in the array.
                                           return L"'Label " + n + L"'";
                                       }).substr(std::wstring(L"'Label 1', ").size()) +
        L", " + Sixteen([](const std::wstring& n) { return n == L"16" ? L"''" : L"'s" + n + L"'"; }) + L", " +
        Sixteen([](const std::wstring&) { return std::wstring(L"'B'"); }) + L", " +
        Sixteen([](const std::wstring&) { return std::wstring(L"'U'"); }) + L", " +
        Sixteen([](const std::wstring& n) { return n == L"2" ? L"-1" : n + L"0"; }) + L", " +
        Sixteen([](const std::wstring&) { return std::wstring(L"'C'"); });
    // The update goes item by item.
    std::wstring assignments = L"md_active = 'N'";
    // Here the six columns of item 1 come first, then the six of item 2, unlike the insert. Each
    // round starts with a comma because md_active already stands at the front.
    for (int n = 1; n <= 16; ++n) {
        const std::wstring N = std::to_wstring(n);
        // These choices repeat the exceptions set in the arrays above; a change to one of those
        // inputs has to be made here and in insertValues as well.
        const std::wstring label = n == 1 ? L"'Owner''s name'" : L"'Label " + N + L"'";
        const std::wstring shortLabel = n == 16 ? L"''" : L"'s" + N + L"'";
        const std::wstring order = n == 2 ? L"-1" : N + L"0";
        assignments += L", md_label_" + N + L" = " + label + L", md_short_" + N + L" = " + shortLabel +
                       L", md_before_" + N + L" = 'B', md_user_" + N + L" = 'U', md_order_" + N + L" = " + order +
                       L", md_cascade_" + N + L" = 'C'";
    }
    // Checks the expected texts themselves before they are used: in the insert the last label is
    // followed by the first short, in the update the last column of item 1 is followed by the
    // label of item 2. A slip in the building code stops the test here and not in a long
    // comparison.
    ASSERT_NE(insertColumns.find(L"md_label_16, md_short_1, "), std::wstring::npos);
    ASSERT_NE(assignments.find(L"md_cascade_1 = 'C', md_label_2 = 'Label 2'"), std::wstring::npos);

    // Same column order as the insert, but with no line break at the end, so the read by key
    // brings its own "\n" before WHERE.
    const std::wstring select = L"SELECT md_obj_type_key, md_active, " + names(L"md_label_") + L", " +
                                names(L"md_short_") + L", " + names(L"md_before_") + L", " + names(L"md_user_") +
                                L", " + names(L"md_order_") + L", " + names(L"md_cascade_") + L"\nFROM $vq_meta_doc";
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // No rows are enough here, since the test is about the statement texts.
        r.Answer<MetaDocTableRow>(L"SELECT md_obj_type_key", {});
        auto table = r.factory.CreateMetaDocTable({});
        table->Insert(5, L"Y", labels, shorts, befores, users, orders, cascades);
        EXPECT_TRUE(table->GetAll()->WasEmpty());
        // The result is dropped on purpose; the call only has to leave its statement in the
        // record.
        table->GetByObjectTypeKey(5);
        table->Update(5, L"N", labels, shorts, befores, users, orders, cascades);
        // A negative key shows that the number is written with its sign and without quotes.
        table->DeleteByObjectTypeKey(-5);
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_meta_doc (" + insertColumns + L") VALUES (" + insertValues + L")"),
                      r.Sql(select),
                      r.Sql(select + L"\nWHERE md_obj_type_key = 5"),
                      r.Sql(L"UPDATE $vq_meta_doc SET " + assignments + L"\nWHERE md_obj_type_key = 5"),
                      r.Sql(L"DELETE FROM $vq_meta_doc WHERE md_obj_type_key = -5"),
                  }));
    }
}

TEST(MetaNamesTableSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The four changes below are expected to answer true, which depends on what the driver
        // reports about touched rows. The answers for other reports are checked in the next test.
        r.ChangesTouchARow();
        // The values follow the select list: mn_object, mn_default, mn_prefix, mn_postfix,
        // mn_name. So "dim_" in third place is what mn_prefix has to return.
        r.Answer<MetaNamesTableRow>(L"SELECT mn_object", {{L"Dimension", L"Y", L"dim_", L"", L"Dimension"}});
        auto table = r.factory.CreateMetaNamesTable({});
        table->Insert(L"Stage's", L"N", L"stage_", L"_'x", L"Stage table");
        {
            // The inner block ends the life of the row reader before the table runs its next
            // statement.
            auto rows = table->GetAll();
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(Rdbms::ToWString(rows->Current().mn_prefix), L"dim_");
        }
        table->GetByObject(L"stage's");
        table->GetByName(L"o'name");
        // The first argument is the name searched for; the others are the new object, default,
        // prefix and postfix. The name itself is not among the columns set.
        EXPECT_TRUE(table->UpdateByName(L"o'name", L"Obj", L"Y", L"p'", L"q"));
        // The counterpart, searched by object: it sets name, prefix and postfix and leaves
        // mn_default as it is.
        EXPECT_TRUE(table->UpdateByObject(L"Obj'", L"n", L"p", L"q'"));
        EXPECT_TRUE(table->SetNameByObject(L"Obj", L"n'ew"));
        EXPECT_TRUE(table->DeleteByName(L"N'ame"));
        const std::wstring select =
            L"SELECT mn_object, mn_default, mn_prefix, mn_postfix, mn_name\nFROM "
            L"$vq_meta_names\n";
        // Quotes are doubled inside the literal, so the value p' appears as 'p''' with the closing
        // quote last. The runs of blanks in the two updates are part of the compared text.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $vq_meta_names (mn_object, mn_default, mn_prefix, mn_postfix, mn_name) "
                            L"VALUES ('Stage''s', 'N', 'stage_', '_''x', 'Stage table')"),
                      r.Sql(select),
                      r.Sql(select + L"WHERE UPPER(mn_object) = UPPER('stage''s')"),
                      r.Sql(select + L"WHERE UPPER(mn_name) = UPPER('o''name')"),
                      r.Sql(L"UPDATE $vq_meta_names SET     mn_object = 'Obj',     mn_default = 'Y',     mn_prefix = "
                            L"'p''',     mn_postfix = 'q' WHERE UPPER(mn_name) = UPPER('o''name')"),
                      r.Sql(L"UPDATE $vq_meta_names SET     mn_name = 'n',     mn_prefix = 'p',     mn_postfix = "
                            L"'q''' WHERE UPPER(mn_object) = UPPER('Obj''')"),
                      r.Sql(L"UPDATE $vq_meta_names SET mn_name = 'n''ew' WHERE UPPER(mn_object) = UPPER('Obj')"),
                      r.Sql(L"DELETE FROM $vq_meta_names WHERE UPPER(mn_name) = UPPER('N''ame')"),
                  }));
    }
}

// The four changes answer false exactly when the database reports that they
// touched no row: by no data or by a row count of 0. A count the driver
// cannot give says nothing.
TEST(MetaNamesTableSql, ChangesThatTouchNoRowAnswerFalse)
{
    // One kind of driver answer: `give` sets it on a recorded statement, and `touched` is the
    // result the four changes must then return.
    struct Case {
        const char* answer;
        std::function<void(Stand::RecordedSql&)> give;
        bool touched;
    };
    // A count of 2 is a success like a count of 1. A count of -1 stands for a number the driver
    // cannot give and must not be taken for "no row", so it too expects true.
    const Case cases[] = {
        {"no data", [](Stand::RecordedSql& sql) { sql.NoData(); }, false},
        {"no row counted", [](Stand::RecordedSql& sql) { sql.RowCount(0); }, false},
        {"two rows counted", [](Stand::RecordedSql& sql) { sql.RowCount(2); }, true},
        {"no count", [](Stand::RecordedSql& sql) { sql.RowCount(-1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // One form is enough, because the test is about reading the answer and not about the SQL
        // text.
        RecordedFactory r(Testing::TeradataForm);
        // The UPDATE answer covers three of the changes and the DELETE answer the fourth.
        c.give(r.sql.When(L"UPDATE"));
        c.give(r.sql.When(L"DELETE"));
        auto table = r.factory.CreateMetaNamesTable({});
        EXPECT_EQ(table->UpdateByName(L"n", L"o", L"Y", L"p", L"q"), c.touched);
        EXPECT_EQ(table->UpdateByObject(L"o", L"n", L"p", L"q"), c.touched);
        EXPECT_EQ(table->SetNameByObject(L"o", L"n"), c.touched);
        EXPECT_EQ(table->DeleteByName(L"n"), c.touched);
        // Each change sends exactly one statement whatever the answer, so a false comes from the
        // driver's report and not from a second query.
        EXPECT_EQ(r.sql.Statements().size(), 4u);
    }
}

TEST(DssParameterTableSql, EveryStatementInEachRdbmsForm)
{
    // A missing value is not the same as an empty one: a missing value leaves its column out of
    // the statement, an empty text is written as ''.
    const std::optional<std::wstring> none;
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<DssParameterTableRow>(L"SELECT dss_parameter_name", {});
        auto table = r.factory.CreateDssParameterTable({});
        // With both optional values missing, the insert names only dss_parameter_name. The next
        // two calls add the comment alone and then both columns, where the value of p3 is the
        // empty text.
        table->Insert(L"p'1", none, none);
        table->Insert(L"p2", none, L"note");
        table->Insert(L"p3", L"", L"it's");
        EXPECT_TRUE(table->SelectAll()->WasEmpty());
        table->SelectByName(L"MyParam");
        // The three updates cover value alone, comment alone and both. The SET list must have a
        // comma only in the last case.
        table->Update(L"p2", L"v'2", none);
        table->Update(L"p2", none, L"c");
        table->Update(L"p2", L"v", L"c");
        // Nothing to write: no statement.
        table->Update(L"p2", none, none);
        // The old name is matched through UPPER, while the new one is stored as typed.
        table->Rename(L"myparam", L"new'name");
        table->Delete(L"O'P");
        // Ends in a line break, so ORDER BY or WHERE can follow directly.
        const std::wstring select =
            L"SELECT dss_parameter_name, dss_parameter_value, dss_parameter_comments, "
            L"dss_parameter_type\nFROM $dss_parameter\n";
        // Eleven calls but ten statements, because the update with two missing values sends
        // nothing.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"INSERT INTO $dss_parameter\n(dss_parameter_name)\nVALUES\n('p''1')"),
                      r.Sql(L"INSERT INTO $dss_parameter\n(dss_parameter_name, dss_parameter_comments)\nVALUES\n('p2', "
                            L"'note')"),
                      r.Sql(L"INSERT INTO $dss_parameter\n(dss_parameter_name, dss_parameter_value, "
                            L"dss_parameter_comments)\nVALUES\n('p3', '', 'it''s')"),
                      r.Sql(select + L"ORDER BY dss_parameter_name"),
                      r.Sql(select + L"WHERE UPPER(dss_parameter_name) = UPPER('MyParam')"),
                      r.Sql(L"UPDATE $dss_parameter SET\ndss_parameter_value = 'v''2'\nWHERE UPPER(dss_parameter_name) "
                            L"= UPPER('p2')"),
                      r.Sql(L"UPDATE $dss_parameter SET\ndss_parameter_comments = 'c'\nWHERE "
                            L"UPPER(dss_parameter_name) = UPPER('p2')"),
                      r.Sql(L"UPDATE $dss_parameter SET\ndss_parameter_value = 'v', dss_parameter_comments = "
                            L"'c'\nWHERE UPPER(dss_parameter_name) = UPPER('p2')"),
                      r.Sql(L"UPDATE $dss_parameter SET     dss_parameter_name = 'new''name' WHERE "
                            L"UPPER(dss_parameter_name) = UPPER('myparam')"),
                      r.Sql(L"DELETE FROM $dss_parameter WHERE UPPER(dss_parameter_name) = UPPER('O''P')"),
                  }));
    }
}

// Also used by GetByKey and GetByName, whose WHERE parts begin with a blank; that blank is part of
// the expected text.
const std::wstring SettingsLanguageSelect =
    L"SELECT sl_key, sl_name, sl_description, sl_file_extension, sl_command\n  FROM $vq_script_language\n";

// The insert names the key in the way of each RDBMS.
struct LanguageInsertCase {
    // A reference, so the form has to outlive the case that points to it.
    const RdbmsForm& form;
    // Goes straight between "(" and "sl_name", so a text that is not empty has to bring its own
    // comma and blank.
    const wchar_t* keyColumn;
    const wchar_t* keyValue;  // "$" the prefix
};

// The two texts of a case are either both empty or both filled; otherwise the insert would have
// unequal numbers of columns and values. For Oracle they give "(sl_key, sl_name, ..." and "VALUES
// (\n$vq_script_language_seq.nextval,\n'Bash', ...".
const LanguageInsertCase LanguageInsertCases[] = {
    {Testing::SqlServerForm, L"", L""},
    {Testing::Db2Form, L"", L""},
    {Testing::TeradataForm, L"sl_key, ", L"NULL,\n"},
    {Testing::OracleForm, L"sl_key, ", L"$vq_script_language_seq.nextval,\n"},
};

TEST(ScriptLanguageTableSql, EveryStatementInEachRdbmsForm)
{
    for (const auto& c : LanguageInsertCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // The read by key contains both this text and the wider "SELECT sl_key" below, and it has
        // to get the PowerShell row. The narrow answer is set first; the wide one serves the other
        // reads.
        r.Answer<ScriptLanguageTableRow>(L"WHERE sl_key = 3", {{L"3", L"PowerShell", L"", L"ps1", L"pwsh -File"}});
        r.Answer<ScriptLanguageTableRow>(L"SELECT sl_key", {});
        auto table = r.factory.CreateScriptLanguageTable({});
        EXPECT_TRUE(table->GetAll()->WasEmpty());
        // The single-row reads return something that tests as false when no row is found, as
        // GetByName does below, so it must be checked before use.
        const auto found = table->GetByKey(3);
        ASSERT_TRUE(found);
        EXPECT_EQ(Rdbms::ToWString(found->sl_command), L"pwsh -File");
        EXPECT_FALSE(table->GetByName(L"o'sh"));
        table->Insert(L"Bash", L"Bourne again's", L"sh", L"bash -e");
        table->Update(3, L"P'S", L"", L"ps1", L"pwsh");
        // One call, three statements: the language goes first, then the references to it in the
        // script headers and the template headers are set to NULL.
        table->Delete(-3);
        // The order matters at the end: the DELETE has to come before the two updates, which the
        // failure test below relies on.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(SettingsLanguageSelect + L"ORDER BY sl_name\n"),
                      r.Sql(SettingsLanguageSelect + L" WHERE sl_key = 3\n"),
                      r.Sql(SettingsLanguageSelect + L" WHERE UPPER(sl_name) = UPPER('o''sh')\n"),
                      r.Sql(std::wstring(L"INSERT INTO $vq_script_language\n(") + c.keyColumn +
                            L"sl_name, sl_description, sl_file_extension, sl_command)\nVALUES (\n" + c.keyValue +
                            L"'Bash',\n'Bourne again''s',\n'sh',\n'bash -e'\n)"),
                      r.Sql(L"UPDATE $vq_script_language\n   SET sl_name = 'P''S',\n       sl_description = '',\n    "
                            L"   sl_file_extension = 'ps1',\n       sl_command = 'pwsh'\n WHERE sl_key = 3"),
                      r.Sql(L"DELETE FROM $vq_script_language\n WHERE sl_key = -3"),
                      r.Sql(L"UPDATE $vq_scr_header\n   SET sh_script_language_key = NULL\n WHERE "
                            L"sh_script_language_key = -3"),
                      r.Sql(L"UPDATE $vq_tem_header\n   SET th_script_language_key = NULL\n WHERE "
                            L"th_script_language_key = -3"),
                  }));
    }
}

// Two languages of one name (in any letter case) are a fault of the
// repository; a failing first statement of a delete leaves the references.
TEST(ScriptLanguageTableSql, FailuresOfTheReadsAndOfTheDelete)
{
    RecordedFactory r(Testing::Db2Form);
    // The two names differ only in letter case, so both match UPPER(sl_name) = UPPER('Sh'). The
    // rows give just the first two of the five columns, as no other value is looked at.
    r.Answer<ScriptLanguageTableRow>(L"UPPER(sl_name)", {{L"1", L"sh"}, {L"2", L"SH"}});
    r.sql.When(L"DELETE").Error("42000", L"refused");
    auto table = r.factory.CreateScriptLanguageTable({});
    // A second row makes the read fail rather than return the first one.
    EXPECT_EQ(ErrorOf([&] { table->GetByName(L"Sh"); }), MoreThanOneRowMessage);
    // Only a part of the message is compared, so further details from the driver may surround it.
    EXPECT_NE(ErrorOf([&] { table->Delete(1); }).find("Execution of a SQL statement returned an error"),
              std::string::npos);
    // The read and the refused DELETE make two. The updates that would clear the references are
    // never sent, so scripts and templates keep their language when it could not be deleted.
    EXPECT_EQ(r.sql.Statements().size(), 2u);
}

TEST(ScriptLanguageUsageJoinSql, OneQueryInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The first row fills all eight columns. The second stops after the five language columns
        // and plays a language that nothing uses, for which the LEFT JOIN gives no usage values.
        r.Answer<ScriptLanguageUsageJoinRow>(L"LEFT JOIN", {{L"1", L"sh", L"", L"sh", L"bash", L"20", L"3", L"load"},
                                                            {L"2", L"ps", L"", L"ps1", L"pwsh"}});
        auto rows = r.factory.CreateScriptLanguageUsageJoin({})->GetAll();
        ASSERT_FALSE(rows->AtEnd());
        // The 3 in seventh place is the usage type. The query sets it as a constant for rows from
        // the script headers, and 4 for those from the template headers, so the constant in the
        // interface has to stay equal to the number in the SQL.
        EXPECT_EQ(rows->Current().usage_obj_type.Value(), IScriptLanguageUsageJoin::ScriptUsage);
        rows->MoveNext();
        // A reader of these rows has to test for null before using the usage columns, because
        // unused languages stay in the result.
        EXPECT_TRUE(rows->Current().usage_obj_key.IsNull());
        rows.reset();
        // A language used by several scripts or templates comes back once for each of them; ORDER
        // BY sl_key keeps those rows together.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT sl_key, sl_name, sl_description, sl_file_extension, sl_command, usage_obj_key, "
                            L"usage_obj_type, usage_obj_name\n"
                            L"  FROM $vq_script_language\n"
                            L"  LEFT JOIN (\n"
                            L"              SELECT th_obj_key usage_obj_key,\n"
                            L"                     4 usage_obj_type,\n"
                            L"                     th_name usage_obj_name,\n"
                            L"                     th_script_language_key usage_script_language_key\n"
                            L"                FROM $vq_tem_header\n"
                            L"              UNION\n"
                            L"              SELECT sh_obj_key usage_obj_key,\n"
                            L"                     3 usage_obj_type,\n"
                            L"                     sh_name usage_obj_name,\n"
                            L"                     sh_script_language_key usage_script_language_key\n"
                            L"                FROM $vq_scr_header\n"
                            L"            ) usage\n"
                            L"         ON usage_script_language_key = sl_key\n"
                            L"ORDER BY sl_key\n")}));
    }
}

// Has no line break at the end, so the read with JSON can add ", uc_config_json" to the same list.
const std::wstring UiColumns = L"uc_key, uc_name, uc_type, uc_description";

TEST(UIConfigurationsTableSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The line break right after the column name picks out the read with JSON: the plain reads
        // do not name the column, and in the update a blank and "=" follow it. This answer is set
        // before the wider "SELECT uc_key", which also fits that read.
        r.Answer<UIConfigurationsJsonTableRow>(L"uc_config_json\n", {{L"7", L"Grid", L"layout", L"d", L"{}"}});
        r.Answer<UIConfigurationsTableRow>(L"SELECT uc_key", {});
        auto table = r.factory.CreateUIConfigurationsTable({});
        EXPECT_TRUE(table->GetAll()->WasEmpty());
        // Asks for "grid" and gets the row named "Grid"; the statement compares both sides through
        // UPPER.
        const auto withJson = table->GetByNameWithJson(L"grid");
        ASSERT_TRUE(withJson);
        EXPECT_EQ(Rdbms::ToWString(withJson->uc_config_json), L"{}");
        EXPECT_FALSE(table->GetByName(L"O'Grid"));
        // In the JSON text only the single quotes are doubled, while the double quotes and braces
        // pass unchanged. The update also writes the name it searches by, so a row found in
        // another letter case takes on the spelling given here.
        table->UpdateByName(L"O'Grid", L"layout", L"it's", L"{\"a\": 'b'}");
        // The empty description is written as '' and not left out. The insert does not name
        // uc_config_json.
        table->Insert(L"O'Grid", L"layout", L"");
        // The update by key sets name, description and type but not uc_config_json, so a stored
        // configuration text stays as it is. Only UpdateByName writes it.
        table->Update(7, L"n", L"t'", L"d");
        table->Delete(-7);

        // Oracle takes the key from the sequence in the repository schema.
        const std::wstring insert =
            form.rdbmsType == 5 ? L"(uc_key,uc_name, uc_type, uc_description)\nVALUES (\n$vq_ui_config_seq.nextval,\n"
                                : L"(uc_name, uc_type, uc_description)\nVALUES (\n";
        // The statements must match in call order, including the uneven blanks, such as the two
        // before "=" after uc_config_json.
        EXPECT_EQ(
            r.sql.Statements(),
            (std::vector<std::wstring>{
                r.Sql(L"SELECT " + UiColumns + L"\n FROM $vq_ui_config\nORDER BY uc_key\n"),
                r.Sql(L"SELECT " + UiColumns +
                      L", uc_config_json\n FROM $vq_ui_config\nWHERE UPPER(uc_name) = "
                      L"UPPER('grid')\n"),
                r.Sql(L"SELECT " + UiColumns +
                      L"\n FROM $vq_ui_config\nWHERE UPPER(uc_name) = "
                      L"UPPER('O''Grid')\n"),
                // Found as the reads find it, whatever the letter case.
                r.Sql(L"UPDATE $vq_ui_config\n   SET uc_name = 'O''Grid',\n       uc_description = 'it''s',\n  "
                      L"     uc_config_json  = '{\"a\": ''b''}',\n       uc_type = 'layout'\n WHERE UPPER(uc_name) "
                      L"= UPPER('O''Grid')"),
                r.Sql(L"INSERT INTO $vq_ui_config\n" + insert + L"'O''Grid',\n'layout',\n''\n)"),
                r.Sql(L"UPDATE $vq_ui_config\n   SET uc_name = 'n',\n       uc_description = 'd',\n       "
                      L"uc_type = 't'''\n WHERE uc_key = 7"),
                r.Sql(L"DELETE FROM $vq_ui_config\n WHERE uc_key = -7"),
            }));
    }
}

TEST(UIConfigurationsTableSql, TwoConfigurationsOfOneNameFailBothReads)
{
    RecordedFactory r(Testing::SqlServerForm);
    // "a" and "A" are one name to the UPPER comparison. Each of the two reads has its own row type
    // and needs its own answer.
    r.Answer<UIConfigurationsJsonTableRow>(L"uc_config_json\n", {{L"1", L"a"}, {L"2", L"A"}});
    r.Answer<UIConfigurationsTableRow>(L"SELECT uc_key", {{L"1", L"a"}, {L"2", L"A"}});
    auto table = r.factory.CreateUIConfigurationsTable({});
    // Both reads must report the doubled name with the same message, and not quietly pick one of
    // the rows.
    EXPECT_EQ(ErrorOf([&] { table->GetByNameWithJson(L"a"); }), MoreThanOneRowMessage);
    EXPECT_EQ(ErrorOf([&] { table->GetByName(L"a"); }), MoreThanOneRowMessage);
}

}  // namespace
}  // namespace Orvalin::Dao
