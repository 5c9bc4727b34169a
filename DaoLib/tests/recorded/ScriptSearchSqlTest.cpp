// The exact SQL of the script search queries in every RDBMS form: the
// excluded-text lines, the blanks after the table aliases, the language join.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DaoLib/Scripts/GetScriptLineContainingObjectJoin.h"
#include "DaoLib/Scripts/ListScriptsContainingObjectJoin.h"
#include "DaoLib/Scripts/ScriptWithScriptLanguageJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::RdbmsForm;
using Testing::RecordedFactory;

// Stands between the column list and the WHERE clause of both list queries. The blanks before the
// line breaks count, because whole statements are compared character by character.
const std::wstring ListFrom =
    L" \nFROM $vq_obj_object oo \nJOIN $vq_scr_line sl  \nON sl.sl_obj_key = oo.oo_obj_key \n"
    L"JOIN $vq_scr_header sh  \nON sh.sh_obj_key = oo.oo_obj_key \n";

// Ends in a line break, so it serves as the whole statement of GetAll and takes the WHERE clause
// of GetByName directly behind it.
const std::wstring LanguageSelect =
    L"SELECT sh_obj_key, sh_name, sh_purpose, sh_type, sh_user_key, sh_connect_key, sh_author, sh_status, "
    L"sh_lock_ind, sh_template_type, sh_template_key, sh_script_language_key, sl_key, sl_name, sl_description, "
    L"sl_file_extension, sl_command\nFROM $vq_scr_header\nLEFT OUTER JOIN $vq_script_language ON sl_key = "
    L"sh_script_language_key\n";

TEST(ScriptSearchSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Both list queries begin with SELECT DISTINCT, so this one answer serves the two
        // GetByObjectName calls below. The values follow the select list: oo_name, oo_obj_key,
        // sh_updated.
        r.Answer<ListScriptsContainingObjectJoinRow>(L"SELECT DISTINCT", {{L"load", L"7", L"2024-05-01 13:04:05"}});
        r.Answer<GetScriptLineContainingObjectJoinRow>(L"SELECT sl_line", {{L"copy dim_x"}, {L"drop dim_x"}});
        r.Answer<ScriptWithScriptLanguageJoinRow>(L"SELECT sh_obj_key", {});

        auto scripts = r.factory.CreateListScriptsContainingObjectJoin({});
        auto found = scripts->GetByObjectName(L"O'Brien", {});
        ASSERT_FALSE(found->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(found->Current().oo_name), L"load");
        EXPECT_EQ(found->Current().oo_obj_key.Value(), 7);
        // Lets go of the first result before the same object runs its second query.
        found.reset();
        // Each excluded text becomes a NOT LIKE line of its own, in the order given, and the quote
        // in "it's" is doubled as in the searched name.
        EXPECT_FALSE(scripts->GetByObjectName(L"dim_x", {L"--", L"it's"})->WasEmpty());

        auto lines = r.factory.CreateGetScriptLineContainingObjectJoin({});
        std::vector<std::wstring> texts;
        // The name goes into the SQL as typed, '%Dim_X%'. Letter case is evened out by LOWER in
        // the statement, not by the caller.
        for (auto row = lines->GetByObjectName(L"Dim_X", 7); !row->AtEnd(); row->MoveNext())
            texts.push_back(Rdbms::ToWString(row->Current().sl_line));
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"copy dim_x", L"drop dim_x"}));

        auto headers = r.factory.CreateScriptWithScriptLanguageJoin({});
        EXPECT_TRUE(headers->GetAll()->WasEmpty());
        EXPECT_TRUE(headers->GetByName(L"it's")->WasEmpty());

        // One statement for each of the five calls, in call order; an additional or missing query
        // fails here too.
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT DISTINCT oo_name, oo_obj_key, sh_updated" + ListFrom +
                            L"WHERE LOWER(sl_line) LIKE LOWER('%O''Brien%')"),
                      r.Sql(L"SELECT DISTINCT oo_name, oo_obj_key, sh_updated" + ListFrom +
                            L"WHERE LOWER(sl_line) LIKE LOWER('%dim_x%')\nAND LOWER(sl_line) NOT LIKE LOWER('%--%')\n"
                            L"AND LOWER(sl_line) NOT LIKE LOWER('%it''s%')"),
                      r.Sql(L"SELECT sl_line \nFROM $vq_scr_line \nWHERE sl_obj_key = 7 AND LOWER(sl_line) LIKE "
                            L"LOWER('%Dim_X%') ORDER BY sl_line_no"),
                      r.Sql(LanguageSelect),
                      r.Sql(LanguageSelect + L"WHERE UPPER(sh_name) = UPPER('it''s')"),
                  }));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
