// The documentation settings, naming rules, parameters, script languages and
// UI configurations on the repository test stand, in each RDBMS form: what
// the classes write is stored as given and read back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Admin/DssParameterTable.h"
#include "DaoLib/Admin/MetaDocTable.h"
#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Admin/UIConfigurationsTable.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "DaoLib/Scripts/ScriptLanguageUsageJoin.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Orvalin::Testing::ErrorOf;
using Testing::Collect;
using Testing::StandForm;
using Text = std::optional<std::wstring>;

// Each test runs one scenario for each form that StandForms yields, with the form's name in the
// trace and a StandRepository built from the tables the scenario uses. Rows are written through
// the table class under test and read back through it, and small lambdas turn them into tuples or
// texts that Collect gathers for one comparison. The steps within a form build on each other:
// later expectations count on the earlier updates, renames and deletes. Texts with apostrophes
// show that values reach the database whole. Stored empty texts are compared with
// form.EmptyText(), because Oracle keeps '' as NULL.
TEST(SettingsTablesStand, DocumentationSettingsOfAnObjectType)
{
    // Each array has one element per numbered slot, so index i belongs to slot i + 1. For i = 2
    // the values are "Label 3", "L3", "N", "U", 20 and an empty text. Since the values differ by
    // slot, a label, short text or order written to the wrong column shows up.
    IMetaDocTable::ItemTexts labels, shorts, befores, users, cascades;
    IMetaDocTable::ItemOrders orders{};
    for (std::size_t i = 0; i < 16; ++i) {
        labels[i] = L"Label " + std::to_wstring(i + 1);
        shorts[i] = L"L" + std::to_wstring(i + 1);
        befores[i] = i % 2 ? L"Y" : L"N";
        users[i] = L"U";
        orders[i] = static_cast<std::int32_t>(i) * 10;
        cascades[i] = L"";
    }
    // The first label carries an apostrophe, which would end an SQL string literal early if it
    // were not escaped.
    labels[0] = L"Owner's name";
    // A negative order in the last slot replaces the 150 from the loop, so the sign has to survive
    // as well.
    orders[15] = -1;
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_meta_doc"});
        auto table = repo.Layer().GetMetaDocTable();
        table->Insert(5, L"Y", labels, shorts, befores, users, orders, cascades);
        // Both rows get the same arrays and differ only in key and active code, so the later
        // update of row 6 can be told from an unwanted change to row 5.
        table->Insert(6, L"N", labels, shorts, befores, users, orders, cascades);
        {
            auto rows = table->GetByObjectTypeKey(5);
            const auto* row = GetOnlyRow(rows);
            // GetOnlyRow gives a null pointer when it has no row to return. The assertion leaves
            // the whole test before the dereferences below, so the remaining forms are not run
            // either.
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(Rdbms::ToWString(row->md_active), L"Y");
            for (std::size_t i = 0; i < 16; ++i) {
                // The trace counts from 1, so that a failure names the slot by its number in the
                // labels and not by its array index.
                SCOPED_TRACE(i + 1);
                EXPECT_EQ(Rdbms::ToWString(row->md_label[i]), labels[i]);
                EXPECT_EQ(Rdbms::ToWString(row->md_short[i]), shorts[i]);
                EXPECT_EQ(Rdbms::ToWString(row->md_before[i]), befores[i]);
                EXPECT_EQ(Rdbms::ToWString(row->md_user[i]), users[i]);
                EXPECT_EQ(row->md_order[i].Value(), orders[i]);
                // Written as '', not as NULL (which Oracle makes of it).
                EXPECT_EQ(Rdbms::ToOptionalWString(row->md_cascade[i]), form.EmptyText());
            }
        }
        // The arrays live outside the loop over the forms. The two values changed for this update
        // are therefore set back right after it; otherwise the next form would insert "Last 'one'"
        // and 99 from the start and its checks of row 5 and row 6 would no longer differ.
        labels[15] = L"Last 'one'";
        orders[0] = 99;
        table->Update(6, L"Y", labels, shorts, befores, users, orders, cascades);
        labels[15] = L"Label 16";
        orders[0] = 0;
        {
            auto rows = table->GetByObjectTypeKey(6);
            const auto* row = GetOnlyRow(rows);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(Rdbms::ToWString(row->md_active), L"Y");
            EXPECT_EQ(Rdbms::ToWString(row->md_label[15]), L"Last 'one'");
            EXPECT_EQ(row->md_order[0].Value(), 99);
            EXPECT_EQ(row->md_order[15].Value(), -1);
        }
        const auto keyAndLast = [](const MetaDocTableRow& row) {
            // The key with the last label is enough to tell the rows apart: only row 6 was
            // updated, so row 5 must still say "Label 16".
            return std::pair(row.md_obj_type_key.Value(), Rdbms::ToWString(row.md_label[15]));
        };
        auto all = Collect(table->GetAll(), keyAndLast);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (std::vector<std::pair<std::int32_t, std::wstring>>{{5, L"Label 16"}, {6, L"Last 'one'"}}));
        table->DeleteByObjectTypeKey(5);
        EXPECT_EQ(Collect(table->GetAll(), keyAndLast),
                  (std::vector<std::pair<std::int32_t, std::wstring>>{{6, L"Last 'one'"}}));
    }
}

// Two of the three rules share the object "Stage", so calls by object reach two rows while calls
// by name can reach one. Lookups are spelled in another letter case than the stored text on
// purpose. The updates change the very names and objects that later calls search by, so the order
// of the steps matters.
TEST(SettingsTablesStand, NamingRulesByObjectAndByName)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_meta_names"});
        auto table = repo.Layer().GetMetaNamesTable();
        table->Insert(L"Dimension", L"Y", L"dim_", L"", L"Dimension rule");
        table->Insert(L"Stage", L"N", L"stage_", L"_o'x", L"Stage rule");
        table->Insert(L"Stage", L"Y", L"stg_", L"", L"Stage's second");
        const auto rule = [](const MetaNamesTableRow& row) {
            return std::tuple(Rdbms::ToWString(row.mn_object), Rdbms::ToWString(row.mn_default),
                              Rdbms::ToWString(row.mn_prefix), Rdbms::ToWString(row.mn_postfix),
                              Rdbms::ToWString(row.mn_name));
        };
        using Rule = std::tuple<std::wstring, std::wstring, std::wstring, std::wstring, std::wstring>;
        EXPECT_EQ(Collect(table->GetAll(), rule).size(), 3u);
        // The whole name is compared, ignoring case: "Stage's second" belongs to the same object
        // but is not returned.
        EXPECT_EQ(Collect(table->GetByName(L"STAGE RULE"), rule),
                  (std::vector<Rule>{{L"Stage", L"N", L"stage_", L"_o'x", L"Stage rule"}}));
        EXPECT_EQ(Collect(table->GetByObject(L"stage"), rule).size(), 2u);

        // Both rules of the object; the default code stays.
        EXPECT_TRUE(table->UpdateByObject(L"STAGE", L"Stage both", L"s_", L"'x'"));
        auto stage = Collect(table->GetByObject(L"Stage"), rule);
        // After the update the two rows differ only in their default code, so sorting puts the "N"
        // row first whatever order the database returned.
        std::sort(stage.begin(), stage.end());
        EXPECT_EQ(stage, (std::vector<Rule>{{L"Stage", L"N", L"s_", L"'x'", L"Stage both"},
                                            {L"Stage", L"Y", L"s_", L"'x'", L"Stage both"}}));
        // The first argument selects the rule and its stored name stays as it was, "Dimension
        // rule". The object becomes "Dim", which is why the next call searches for "dim" and no
        // longer for "Dimension".
        EXPECT_TRUE(table->UpdateByName(L"dimension RULE", L"Dim", L"N", L"d_", L"_d"));
        EXPECT_EQ(Collect(table->GetByName(L"Dimension rule"), rule),
                  (std::vector<Rule>{{L"Dim", L"N", L"d_", L"_d", L"Dimension rule"}}));
        EXPECT_TRUE(table->SetNameByObject(L"dim", L"Renamed"));
        // The result tells whether a row was matched. An unknown object or name is reported as
        // false and raises no error.
        EXPECT_FALSE(table->SetNameByObject(L"Nothing", L"x"));
        EXPECT_FALSE(table->UpdateByObject(L"Nothing", L"x", L"", L""));
        EXPECT_FALSE(table->UpdateByName(L"Nothing", L"x", L"", L"", L""));

        EXPECT_FALSE(table->DeleteByName(L"No such rule"));
        // UpdateByObject gave both Stage rules the name "Stage both", so this one call removes two
        // rows and only the renamed "Dim" rule remains.
        EXPECT_TRUE(table->DeleteByName(L"stage BOTH"));
        EXPECT_EQ(Collect(table->GetAll(), rule), (std::vector<Rule>{{L"Dim", L"N", L"d_", L"_d", L"Renamed"}}));
    }
}

TEST(SettingsTablesStand, ParametersByNameInAnyLetterCase)
{
    // An unset text has two meanings here: Insert stores it as NULL, while Update leaves the
    // column as it is.
    const Text none;
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"dss_parameter"});
        auto table = repo.Layer().GetDssParameterTable();
        table->Insert(L"MYPARAM", L"it's", L"first");
        table->Insert(L"B_PARAM", none, L"no value");
        // The value is an empty text and the comment is unset, so the two columns must read back
        // differently on a form that keeps '' apart from NULL.
        table->Insert(L"A_PARAM", L"", none);
        const auto parameter = [](const DssParameterTableRow& row) {
            return std::tuple(Rdbms::ToWString(row.dss_parameter_name),
                              Rdbms::ToOptionalWString(row.dss_parameter_value),
                              Rdbms::ToOptionalWString(row.dss_parameter_comments));
        };
        using Parameter = std::tuple<std::wstring, Text, Text>;
        // The rows went in as MYPARAM, B_PARAM, A_PARAM and are compared without sorting, so
        // SelectAll itself must return them by name.
        EXPECT_EQ(Collect(table->SelectAll(), parameter), (std::vector<Parameter>{
                                                              {L"A_PARAM", form.EmptyText(), none},
                                                              {L"B_PARAM", none, L"no value"},
                                                              {L"MYPARAM", L"it's", L"first"},
                                                          }));
        EXPECT_EQ(Collect(table->SelectByName(L"MyParam"), parameter),
                  (std::vector<Parameter>{{L"MYPARAM", L"it's", L"first"}}));

        table->Update(L"myparam", none, L"changed");
        // Only the value is given. B_PARAM goes from NULL to "v" and keeps its comment "no value".
        table->Update(L"b_param", L"v", none);
        // With both texts unset the update changes nothing; the last comparison still expects
        // A_PARAM as it was inserted.
        table->Update(L"A_PARAM", none, none);
        EXPECT_EQ(Collect(table->SelectByName(L"MYPARAM"), parameter),
                  (std::vector<Parameter>{{L"MYPARAM", L"it's", L"changed"}}));
        EXPECT_EQ(Collect(table->SelectByName(L"b_Param"), parameter),
                  (std::vector<Parameter>{{L"B_PARAM", L"v", L"no value"}}));

        // After the rename the old name finds nothing in any letter case, and the new one can be
        // deleted under "c_param".
        table->Rename(L"MyParam", L"C_PARAM");
        EXPECT_TRUE(table->SelectByName(L"myparam")->WasEmpty());
        table->Delete(L"c_param");
        // Deleting a name that does not exist passes without an error and leaves the other rows
        // alone.
        table->Delete(L"no such");
        EXPECT_EQ(Collect(table->SelectAll(), parameter),
                  (std::vector<Parameter>{{L"A_PARAM", form.EmptyText(), none}, {L"B_PARAM", L"v", L"no value"}}));
    }
}

// The script and template headers are among the tables because deleting a language also changes
// the rows that refer to it. They are filled directly through repo.check, and the language keys
// they hold come from the reads by name.
TEST(SettingsTablesStand, ScriptLanguagesAndTheirUsers)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_script_language", L"vq_scr_header", L"vq_tem_header"});
        auto table = repo.Layer().GetScriptLanguageTable();
        table->Insert(L"PowerShell", L"Windows' shell", L"ps1", L"pwsh -File $FILE$");
        table->Insert(L"Bash", L"", L"sh", L"bash -e");
        table->Insert(L"Python", L"py", L"py", L"python3");
        const auto name = [](const ScriptLanguageTableRow& row) { return Rdbms::ToWString(row.sl_name); };
        // The languages were inserted in another order, so this comparison without sorting shows
        // that GetAll returns them by name.
        EXPECT_EQ(Collect(table->GetAll(), name), (std::vector<std::wstring>{L"Bash", L"PowerShell", L"Python"}));

        const auto powerShell = table->GetByName(L"POWERSHELL");
        ASSERT_TRUE(powerShell);
        EXPECT_EQ(Rdbms::ToWString(powerShell->sl_description), L"Windows' shell");
        EXPECT_EQ(Rdbms::ToWString(powerShell->sl_command), L"pwsh -File $FILE$");
        // The database assigns the keys on insert, so they are read back and not presumed. This
        // has to happen before the update below, which renames "Bash" to "Bash 5".
        const std::int32_t ps = powerShell->sl_key.Value();
        const std::int32_t bash = table->GetByName(L"bash")->sl_key.Value();
        const std::int32_t python = table->GetByName(L"Python")->sl_key.Value();
        EXPECT_FALSE(table->GetByName(L"Perl"));
        EXPECT_FALSE(table->GetByKey(-1));
        EXPECT_EQ(Rdbms::ToWString(table->GetByKey(bash)->sl_file_extension), L"sh");

        table->Update(bash, L"Bash 5", L"GNU's", L"bash", L"bash -eu");
        const auto updated = table->GetByKey(bash);
        ASSERT_TRUE(updated);
        EXPECT_EQ(std::tuple(Rdbms::ToWString(updated->sl_name), Rdbms::ToWString(updated->sl_description),
                             Rdbms::ToWString(updated->sl_file_extension), Rdbms::ToWString(updated->sl_command)),
                  std::tuple(std::wstring(L"Bash 5"), std::wstring(L"GNU's"), std::wstring(L"bash"),
                             std::wstring(L"bash -eu")));

        // Scripts 30 and 31 and template 40 use PowerShell, script 32 bash,
        // template 41 nothing.
        const std::wstring& p = repo.prefix;
        // The key as text serves both the SQL below and the later comparison, because Query
        // returns column values as texts.
        const auto key = [](std::int32_t k) { return std::to_wstring(k); };
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_scr_header (sh_obj_key, sh_name, sh_script_language_key) VALUES "
                           L"(30, 'load', " +
                           key(ps) + L"), (31, 'unload', " + key(ps) + L"), (32, 'tidy', " + key(bash) + L")");
        repo.check.Execute(L"INSERT INTO " + p +
                           L"vq_tem_header (th_obj_key, th_name, th_script_language_key) VALUES "
                           L"(40, 'tem_ps', " +
                           key(ps) + L"), (41, 'tem_none', NULL)");
        // The join gives one row per user of a language, with type 3 for a script and 4 for a
        // template. Python has no user and still yields one row with NULLs, while template 41,
        // which has no language, does not appear.
        auto usage = Collect(
            repo.Factory().CreateScriptLanguageUsageJoin({})->GetAll(), [](const ScriptLanguageUsageJoinRow& row) {
                return std::tuple(row.sl_key.Value(), row.usage_obj_key.ToOptional(), row.usage_obj_type.ToOptional(),
                                  Rdbms::ToOptionalWString(row.usage_obj_name));
            });
        using Usage = std::tuple<std::int32_t, std::optional<std::int32_t>, std::optional<std::int32_t>, Text>;
        // Ordered by language key; the rows of one language in no order.
        ASSERT_TRUE(std::is_sorted(usage.begin(), usage.end(),
                                   [](const Usage& a, const Usage& b) { return std::get<0>(a) < std::get<0>(b); }));
        // The full sort comes only after the order by key has been checked, since it would hide a
        // wrong order. The expected rows are sorted too, because the order of the assigned keys is
        // not fixed here.
        std::sort(usage.begin(), usage.end());
        std::vector<Usage> expected{
            {ps, 30, 3, L"load"},
            {ps, 31, 3, L"unload"},
            {ps, 40, 4, L"tem_ps"},
            {bash, 32, 3, L"tidy"},
            {python, std::nullopt, std::nullopt, std::nullopt},
        };
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(usage, expected);

        // The users of a deleted language are left without one.
        table->Delete(ps);
        // An unknown key is no error.
        table->Delete(-5);
        EXPECT_FALSE(table->GetByKey(ps));
        EXPECT_EQ(Collect(table->GetAll(), name), (std::vector<std::wstring>{L"Bash 5", L"Python"}));
        const auto languages = [&](const std::wstring& sql) {
            std::vector<Text> keys;
            for (const auto& row : repo.check.Query(sql))
                keys.push_back(row[0]);
            return keys;
        };
        // Scripts 30 and 31 lose their language but stay in the table; script 32 keeps bash.
        EXPECT_EQ(languages(L"SELECT sh_script_language_key FROM " + p + L"vq_scr_header ORDER BY sh_obj_key"),
                  (std::vector<Text>{std::nullopt, std::nullopt, key(bash)}));
        EXPECT_EQ(languages(L"SELECT th_script_language_key FROM " + p + L"vq_tem_header ORDER BY th_obj_key"),
                  (std::vector<Text>{std::nullopt, std::nullopt}));
    }
}

TEST(SettingsTablesStand, UiConfigurationsWithTheirJson)
{
    // A configuration as long as the column holds, with quotes in it, and
    // characters of two and three bytes in UTF-8: on Oracle far more than one
    // string literal holds.
    std::wstring json = L"{\"name\": \"o'grid\", \"pad\": \"\u00e9\u20ac";
    // The 2 leaves room for the closing quote and brace. The start is 29 characters long, so 40000
    // - 29 - 2 = 39969 letters fill the rest.
    json += std::wstring(40000 - json.size() - 2, L'x') + L"\"}";
    ASSERT_EQ(json.size(), 40000u);
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_ui_config"});
        auto table = repo.Layer().GetUIConfigurationsTable();
        // A new repository starts with an empty table, so the counts below include only this
        // test's rows.
        EXPECT_TRUE(table->GetAll()->AtEnd());
        table->Insert(L"Grid", L"layout", L"The grid's layout");
        table->Insert(L"Tree", L"layout", L"");
        const auto listed = [](const UIConfigurationsTableRow& row) {
            return std::tuple(row.uc_key.Value(), Rdbms::ToWString(row.uc_name), Rdbms::ToWString(row.uc_description));
        };
        const auto all = Collect(table->GetAll(), listed);
        ASSERT_EQ(all.size(), 2u);
        // Ordered by key; Oracle's sequence gives consecutive keys.
        const std::int32_t grid = std::get<0>(all[0]);
        EXPECT_EQ(std::get<1>(all[0]), L"Grid");
        EXPECT_EQ(std::get<2>(all[0]), L"The grid's layout");
        EXPECT_EQ(std::get<1>(all[1]), L"Tree");
        EXPECT_GT(std::get<0>(all[1]), grid);
        if (form.name == "Oracle") {
            EXPECT_EQ(std::get<0>(all[1]), grid + 1);
        }
        {
            const auto row = table->GetByNameWithJson(L"grid");
            ASSERT_TRUE(row);
            // Insert takes no JSON, so the column is NULL until UpdateByName writes it.
            EXPECT_TRUE(row->uc_config_json.IsNull());
        }

        // Found whatever the letter case, as the reads find it.
        table->UpdateByName(L"GRID", L"grid", L"it's new", json);
        {
            const auto row = table->GetByNameWithJson(L"Grid");
            ASSERT_TRUE(row);
            EXPECT_EQ(row->uc_key.Value(), grid);
            // The name given for the search is also stored, so "Grid" becomes "GRID"; the type
            // changes from "layout" to "grid" in the same call.
            EXPECT_EQ(Rdbms::ToWString(row->uc_name), L"GRID");
            EXPECT_EQ(Rdbms::ToWString(row->uc_type), L"grid");
            EXPECT_EQ(Rdbms::ToWString(row->uc_description), L"it's new");
            EXPECT_EQ(Rdbms::ToWString(row->uc_config_json), json);
        }
        // The update by key leaves the JSON.
        table->Update(grid, L"Grid", L"layout", L"back");
        EXPECT_EQ(Rdbms::ToWString(table->GetByNameWithJson(L"GRID")->uc_config_json), json);
        const auto plain = table->GetByName(L"gRID");
        ASSERT_TRUE(plain);
        EXPECT_EQ(Rdbms::ToWString(plain->uc_description), L"back");
        EXPECT_FALSE(table->GetByName(L"Nothing"));
        EXPECT_FALSE(table->GetByNameWithJson(L"Nothing"));

        // This name differs from "Tree" only in case. The insert is accepted, but a search by that
        // name now matches two rows, and both reads raise an error where they could have picked
        // one.
        table->Insert(L"TREE", L"layout", L"twin");
        EXPECT_EQ(ErrorOf([&] { table->GetByName(L"tree"); }), MoreThanOneRowMessage);
        EXPECT_EQ(ErrorOf([&] { table->GetByNameWithJson(L"tree"); }), MoreThanOneRowMessage);

        table->Delete(grid);
        table->Delete(-1);
        EXPECT_FALSE(table->GetByName(L"Grid"));
        // Of the three inserted rows only the grid is gone; "Tree" and "TREE" remain.
        EXPECT_EQ(Collect(table->GetAll(), listed).size(), 2u);
    }
}

}  // namespace
}  // namespace Orvalin::Dao
